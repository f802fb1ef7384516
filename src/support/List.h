// The class library's list of object references, with change notifications
// that descendants hook into.
#pragma once

#include <vector>

#include "support/Object.h"

namespace zendrik {

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
 public:
  ~TList() override;
  const char* ClassName() const override { return "TList"; }

  int Count() const { return static_cast<int>(items_.size()); }
  TObject* Items(int Index) const;
  // Replaces the slot's item; reports the old item deleted and the new one added.
  void SetItem(int Index, TObject* Item);
  int Add(TObject* Item);
  void Insert(int Index, TObject* Item);
  void Delete(int Index);
  int IndexOf(const TObject* Item) const;
  // Removes Item without releasing it; returns it, or nullptr when absent.
  TObject* Extract(TObject* Item);
  int Remove(TObject* Item);
  void Move(int CurIndex, int NewIndex);
  TObject* First() const { return Items(0); }
  TObject* Last() const { return Items(Count() - 1); }
  virtual void Clear();

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  virtual void Notify(TObject* Item, TListNotification Action);
  [[noreturn]] static void Error(int Index);

 private:
  std::vector<TObject*> items_;
};

}  // namespace zendrik
