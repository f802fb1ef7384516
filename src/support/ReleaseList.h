// Lists that release their items, report changes, or store fixed-size
// records in a file; and a list shared between threads.
#pragma once

#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

#include "support/List.h"

namespace zendrik {

// Releases one item and clears the reference.
using TReleaseProc = std::function<void(TObject*& Item)>;

class TReleaseList : public TList {
 public:
  TReleaseList() = default;
  TReleaseList(TReleaseProc ReleaseProc, bool ReleaseItems);
  ~TReleaseList() override;
  const char* ClassName() const override { return "TReleaseList"; }

  bool ReleaseItems = false;
  TReleaseProc ReleaseProc;

  // Releases every item when ReleaseItems is set, then empties the list,
  // also when a release failed.
  void Clear() override;
  // Calls ReleaseProc on every item and empties its slot; the slots stay.
  // A failing release ends the pass silently.
  virtual void ReleaseAll();
  void DeleteAndRelease(int Index);
  void RemoveAndRelease(TObject* Item);

  static void FreeObjectProc(TObject*& Item);
};

class TCustomNotifyingList : public TReleaseList {
 public:
  using TReleaseList::TReleaseList;
  ~TCustomNotifyingList() override;
  const char* ClassName() const override { return "TCustomNotifyingList"; }

  std::function<void(TObject* Sender, TObject* Item)> OnItemAdded;
  std::function<void(TObject* Sender, TObject* Item)> OnItemDeleted;
  std::function<void(TObject* Sender, TObject* Item)> OnItemExtracted;

 protected:
  virtual void ItemAdded(TObject* Item);
  virtual void ItemDeleted(TObject* Item);
  virtual void ItemExtracted(TObject* Item);
  void Notify(TObject* Item, TListNotification Action) override;
};

class TNotifyingList : public TCustomNotifyingList {
 public:
  using TCustomNotifyingList::TCustomNotifyingList;
  const char* ClassName() const override { return "TNotifyingList"; }
};

// A list of fixed-size records that a descendant writes and reads through
// OnSave and OnLoad.
class TStorageList : public TReleaseList {
 public:
  using TReleaseList::TReleaseList;
  const char* ClassName() const override { return "TStorageList"; }

  int RecordSize = 0;
  std::function<void(TObject* Sender, std::ostream& Stream)> OnSave;
  std::function<void(TObject* Sender, std::istream& Stream)> OnLoad;

  // False without touching the file when the list is empty or OnSave is
  // unset. The records go to a temporary file that then replaces Path, so a
  // failure never leaves a truncated file behind.
  virtual bool SaveToFile(const std::string& Path);
  // Clears the list and reads Path through OnLoad; false on any error, with
  // the list kept as far as it was filled.
  virtual bool LoadFromFile(const std::string& Path);
  virtual long long DataSize() const { return static_cast<long long>(Count()) * RecordSize; }

  // Reads exactly Size bytes or fails: a record cut short is a damaged file.
  static void ReadRecord(std::istream& Stream, void* Buffer, size_t Size);
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TThreadReleaseList : public TObject {
 public:
  TThreadReleaseList();
  ~TThreadReleaseList() override;
  const char* ClassName() const override { return "TThreadReleaseList"; }

  TDuplicates Duplicates = TDuplicates::dupIgnore;

  void Add(TObject* Item);
  TReleaseList* LockList();
  void UnlockList();

 private:
  std::mutex lock_;
  TReleaseList* list_;
};

}  // namespace zendrik
