/*
 * Ties a bonus's lifetime to its list. However a bonus is freed, it first leaves the list, and
 * removals asked for during a notification wait in PendingRemoval until the notification ends.
 * Purge marks such a bonus Removed before taking it out, so TypedNotify leaves its owner and queue
 * entry alone. PendingRemoval then frees it.
 */
#include "core/Bonus.h"

#include <memory>

#include "core/BonusUnit.h"
#include "core/Events.h"
#include "core/Stage.h"
#include "core/Unit.h"

namespace zendrik {

TBonus::~TBonus() { Leave(); }

void TBonus::operator delete(TBonus* Bonus, std::destroying_delete_t) {
  Bonus->Leave();
  // Taken before the destructor runs, while the dynamic type is still known: it gives the start of
  // the whole derived object, which is the block to free.
  void* Whole = dynamic_cast<void*>(Bonus);
  Bonus->~TBonus();
  ::operator delete(Whole);
}

void TBonus::Leave() {
  if (!owner_ || Removed) return;
  // Taken off the queue first, so that Purge cannot free it a second time.
  owner_->PendingRemoval.Extract(this);
  NotifySafely(this, [this] { owner_->Remove(this); });
}

void TBonus::SetStage(TStage* Value) { stage_ = LinkTo(Value); }

void TBonus::Drop(TCustomUnit& Unit) {
  // Owned from the start, so every early return frees the bonus.
  std::unique_ptr<TBonus> Self(this);
  SetStage(Unit.OwnerStage());
  std::unique_ptr<TBonusUnit> Carrier = CreateCarrier(*this, Unit);
  if (!Carrier || !Stage()) return;
  Carrier->SetCarriedBonus(std::move(Self));
  Stage()->AddPending(Carrier.release());
}

void TBonus::Free() {
  std::unique_ptr<TBonus> Self(this);
  if (owner_ && !Removed) owner_->Remove(this);
}

void TBonus::ScheduleRemoval() {
  // A bonus is queued only once, however often it asks.
  if (!owner_ || owner_->PendingRemoval.IndexOf(this) >= 0) return;
  owner_->PendingRemoval.Add(this);
}

TBonusList::TBonusList(TCustomUnit* AUnit, std::function<void(TBonus* ABonus)> OnRemoved)
    : TTypedNotifyingList<TBonus>("TBonus", nullptr, false),
      unit_(AUnit),
      onRemoved_(std::move(OnRemoved)) {}

TBonusList::~TBonusList() {
  // Bonuses still here outlive the list: they must not name it any more.
  Clear();
}

void TBonusList::TypedNotify(TBonus* Item, TListNotification Action) {
  if (Action == TListNotification::lnAdded) {
    // A bonus joining the list takes the unit's stage and the list as its owner.
    Item->SetStage(unit_ ? unit_->OwnerStage() : nullptr);
    Item->owner_ = this;
  } else {
    if (!Item->Removed) {
      Item->owner_ = nullptr;
      // Leaving the list otherwise than by Purge cancels a queued removal,
      // so that the queue never frees a bonus that someone else frees.
      PendingRemoval.Extract(Item);
    }
    if (onRemoved_) onRemoved_(Item);
  }
  TTypedNotifyingList<TBonus>::TypedNotify(Item, Action);
}

template <class TCall>
void TBonusList::NotifyAll(TCall&& Call) {
  const int N = Count();
  // Bonuses added during the call are not asked, and I < Count() stops early when the list
  // shrinks.
  for (int I = 0; I < N && I < Count(); ++I) Call(Typed(I));
  Purge();
}

void TBonusList::NotifyHit(int& Damage, bool& Apply) {
  NotifyAll([&](TBonus* B) { B->BeforeHit(Damage, Apply); });
}

void TBonusList::NotifyDied() {
  NotifyAll([](TBonus* B) { B->UnitDied(); });
}

void TBonusList::NotifyLivesChanged(int OldValue, int NewValue) {
  NotifyAll([&](TBonus* B) { B->LivesChanged(OldValue, NewValue); });
}

void TBonusList::NotifyBonusAdded(TBonus* NewBonus, bool& Accept) {
  NotifyAll([&](TBonus* B) { B->BonusAdded(NewBonus, Accept); });
}

void TBonusList::NotifyActive(bool Active) {
  NotifyAll([&](TBonus* B) { B->SetActive(Active); });
}

void TBonusList::Purge() {
  while (PendingRemoval.Count() > 0) {
    auto* Last = static_cast<TBonus*>(PendingRemoval.Last());
    // Removed is set first, so TypedNotify keeps the queue entry, which RemoveAndRelease then
    // frees.
    Last->Removed = true;
    Remove(Last);
    PendingRemoval.RemoveAndRelease(Last);
  }
}

}  // namespace zendrik
