/*
 * Builds release, notification and storage behaviour on TList's Notify hook. TReleaseList hands
 * items to ReleaseProc, and TCustomNotifyingList turns each notification into the matching event.
 * TStorageList wraps file reading and writing around OnSave and OnLoad, and TThreadReleaseList
 * puts one TReleaseList behind a mutex. An item leaves the list before ReleaseProc gets it, so
 * listeners see the deletion first.
 */
#include "support/ReleaseList.h"

#include <cstdint>
#include <fstream>

#include "support/Exceptions.h"
#include "support/FileUtils.h"

namespace zendrik {

TReleaseList::TReleaseList(TReleaseProc ReleaseProc, bool ReleaseItems)
    : ReleaseItems(ReleaseItems), ReleaseProc(std::move(ReleaseProc)) {}

TReleaseList::~TReleaseList() { TReleaseList::Clear(); }

void TReleaseList::Clear() {
  if (ReleaseItems) {
    // Only an overriding ReleaseAll can throw here; the list is emptied before the error
    // propagates.
    try {
      ReleaseAll();
    } catch (...) {
      TList::Clear();
      throw;
    }
  }
  TList::Clear();
}

void TReleaseList::ReleaseAll() {
  if (!ReleaseProc || Count() == 0) return;
  try {
    for (int I = 0; I < Count(); ++I) {
      TObject* Item = Items(I);
      if (!Item) continue;
      // Emptying the slot first reports the item deleted while it still exists.
      SetItem(I, nullptr);
      ReleaseProc(Item);
    }
  } catch (...) {
    // A failing release ends the pass; the remaining slots keep their items.
  }
}

void TReleaseList::DeleteAndRelease(int Index) {
  TObject* Item = nullptr;
  if (ReleaseItems && ReleaseProc) Item = Items(Index);
  Delete(Index);
  if (!Item) return;
  try {
    ReleaseProc(Item);
  } catch (...) {
    throw ERelaeseListErr("ReleaseItemProc Error.");
  }
}

// IndexOf gives -1 for an absent item, so this raises EListError rather than doing nothing.
void TReleaseList::RemoveAndRelease(TObject* Item) { DeleteAndRelease(IndexOf(Item)); }

void TReleaseList::FreeObjectProc(TObject*& Item) {
  delete Item;
  Item = nullptr;
}

TCustomNotifyingList::~TCustomNotifyingList() {
  // Cleared here so that the deletions are still reported to listeners.
  TCustomNotifyingList::Clear();
}

void TCustomNotifyingList::ItemAdded(TObject* Item) {
  if (OnItemAdded) OnItemAdded(this, Item);
}

void TCustomNotifyingList::ItemDeleted(TObject* Item) {
  if (OnItemDeleted) OnItemDeleted(this, Item);
}

void TCustomNotifyingList::ItemExtracted(TObject* Item) {
  if (OnItemExtracted) OnItemExtracted(this, Item);
}

void TCustomNotifyingList::Notify(TObject* Item, TListNotification Action) {
  switch (Action) {
    case TListNotification::lnAdded:
      ItemAdded(Item);
      break;
    case TListNotification::lnExtracted:
      ItemExtracted(Item);
      break;
    case TListNotification::lnDeleted:
      ItemDeleted(Item);
      break;
  }
  TReleaseList::Notify(Item, Action);
}

bool TStorageList::SaveToFile(const std::string& Path) {
  if (Count() == 0 || !OnSave) return false;
  try {
    WriteFileAtomically(Path, [this](std::ostream& Stream) { OnSave(this, Stream); });
    return true;
  } catch (...) {
    return false;
  }
}

bool TStorageList::LoadFromFile(const std::string& Path) {
  if (!OnLoad) return false;
  // The list is emptied before the file is opened, so a missing file also leaves it empty.
  Clear();
  try {
    std::ifstream Stream(Path, std::ios::binary);
    if (!Stream) return false;
    // Only hard stream failures throw. A short read at end of file sets just failbit, which
    // ReadRecord turns into EReadError.
    Stream.exceptions(std::ios::badbit);
    OnLoad(this, Stream);
    return true;
  } catch (...) {
    return false;
  }
}

void TStorageList::ReadRecord(std::istream& Stream, void* Buffer, size_t Size) {
  Stream.read(static_cast<char*>(Buffer), static_cast<std::streamsize>(Size));
  if (static_cast<size_t>(Stream.gcount()) != Size) throw EReadError("Stream read error");
}

TThreadReleaseList::TThreadReleaseList() : list_(new TReleaseList(nullptr, true)) {}

TThreadReleaseList::~TThreadReleaseList() {
  std::lock_guard<std::mutex> Guard(lock_);
  delete list_;
  list_ = nullptr;
}

void TThreadReleaseList::Add(TObject* Item) {
  std::lock_guard<std::mutex> Guard(lock_);
  // dupIgnore drops a duplicate silently; dupError raises.
  if (Duplicates == TDuplicates::dupAccept || list_->IndexOf(Item) < 0) {
    list_->Add(Item);
  } else if (Duplicates == TDuplicates::dupError) {
    throw EListError(Format("List does not allow duplicates ($0%lx)",
                            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(Item))));
  }
}

TReleaseList* TThreadReleaseList::LockList() {
  // Returns with the mutex held, so UnlockList must follow. Calling Add from the same thread in
  // between would wait on this same non-recursive mutex.
  lock_.lock();
  return list_;
}

void TThreadReleaseList::UnlockList() { lock_.unlock(); }

}  // namespace zendrik
