/*
 * Keeps an ordered vector of object pointers and sends every change through the virtual Notify, so
 * descendants can react to items added, deleted or extracted. Move is the only change that reports
 * nothing, and Add, Insert, SetItem and Delete skip null items when reporting. Index-checked
 * access raises EListError through Error. Remove, Extract and Clear build on IndexOf and Delete.
 */
#include "support/List.h"

#include <algorithm>

#include "support/Exceptions.h"

namespace zendrik {

TList::~TList() {
  // Descendants clear themselves in their own destructors, where their
  // notification overrides still run; what remains is dropped silently.
  items_.clear();
}

void TList::Error(int Index) { throw EListError(Format("List index out of bounds (%d)", Index)); }

TObject* TList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) Error(Index);
  return items_[static_cast<size_t>(Index)];
}

void TList::SetItem(int Index, TObject* Item) {
  if (Index < 0 || Index >= Count()) Error(Index);
  TObject* Old = items_[static_cast<size_t>(Index)];
  // Storing the same pointer again reports nothing, so a listener never sees an item deleted that
  // is still there.
  if (Old == Item) return;
  items_[static_cast<size_t>(Index)] = Item;
  if (Old) Notify(Old, TListNotification::lnDeleted);
  if (Item) Notify(Item, TListNotification::lnAdded);
}

int TList::Add(TObject* Item) {
  items_.push_back(Item);
  if (Item) Notify(Item, TListNotification::lnAdded);
  return Count() - 1;
}

void TList::Insert(int Index, TObject* Item) {
  // Count itself is a valid position here: Insert(Count(), X) appends.
  if (Index < 0 || Index > Count()) Error(Index);
  items_.insert(items_.begin() + Index, Item);
  if (Item) Notify(Item, TListNotification::lnAdded);
}

void TList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) Error(Index);
  TObject* Item = items_[static_cast<size_t>(Index)];
  items_.erase(items_.begin() + Index);
  if (Item) Notify(Item, TListNotification::lnDeleted);
}

int TList::IndexOf(const TObject* Item) const {
  auto It = std::find(items_.begin(), items_.end(), Item);
  return It == items_.end() ? -1 : static_cast<int>(It - items_.begin());
}

TObject* TList::Extract(TObject* Item) {
  const int Index = IndexOf(Item);
  if (Index < 0) return nullptr;
  items_.erase(items_.begin() + Index);
  // Reported as extracted, not deleted, so a descendant can tell an item handed back from one to
  // release.
  Notify(Item, TListNotification::lnExtracted);
  return Item;
}

int TList::Remove(TObject* Item) {
  const int Index = IndexOf(Item);
  if (Index >= 0) Delete(Index);
  return Index;
}

void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= Count()) Error(NewIndex);
  // Items checks CurIndex. Erase then insert puts the item at NewIndex in the final order: [A,B,C]
  // with Move(0,2) gives [B,C,A].
  TObject* Item = Items(CurIndex);
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, Item);
}

// Deletes from the last slot down, so each item is reported and no element shifts.
void TList::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
  items_.shrink_to_fit();
}

void TList::Notify(TObject*, TListNotification) {}

}  // namespace zendrik
