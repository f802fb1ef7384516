// Bonuses: objects that change a fighting unit's state. A unit holds its
// active bonuses in a TBonusList, which asks them through their hooks about
// hits, lives, death, pauses and newcomers.
#pragma once

#include <cstdint>
#include <functional>
#include <new>

#include "core/Link.h"
#include "core/TypedList.h"
#include "support/Object.h"

namespace zendrik {

class TBonusList;
class TCustomUnit;
class TStage;

class TBonus : public TPersistent {
 public:
  explicit TBonus(TBonusList* AOwner) : owner_(AOwner) {}
  // A bonus freed while it is still in its list takes itself out (its end is
  // announced); one removed by Purge is no longer looked up there. Whoever
  // deletes it (Free, a unique_ptr, its unit), it leaves before any
  // destructor runs, so that the end is announced while the bonus is whole
  // and tells its own class name; ~TBonus takes out only a bonus that ends
  // without delete.
  ~TBonus() override;
  void operator delete(TBonus* Bonus, std::destroying_delete_t);
  const char* ClassName() const override { return "TBonus"; }

  int32_t Value = 0;     // amount or divisor, per class
  bool Removed = false;  // set when the list removes it through Purge

  TBonusList* Owner() const { return owner_; }
  TStage* Stage() const { return stage_.Get(); }
  void SetStage(TStage* Value);

  // Hooks; nothing in the base.
  virtual void SetActive(bool) {}
  // Leaves the bonus behind at the dying Unit. The bonus passes into Drop's
  // care: its falling carrier, queued in the unit's stage, owns it from then
  // on; without a carrier or a stage to fall in, it is freed.
  virtual void Drop(TCustomUnit& Unit);
  // Another bonus is about to join the same list; clearing Accept refuses it.
  virtual void BonusAdded(TBonus*, bool& /*Accept*/) {}
  // The unit is about to take Damage from a shot; may change it or clear Apply.
  virtual void BeforeHit(int& /*Damage*/, bool& /*Apply*/) {}
  virtual void UnitDied() {}
  virtual void LivesChanged(int /*OldValue*/, int /*NewValue*/) {}
  // Applies the bonus.
  virtual void Activate() {}

  // Ends the bonus: it leaves its list, announcing its end while it is still
  // whole, and is freed. What a bonus does to free itself.
  void Free();
  // Queues the bonus for removal at the end of the list's current
  // notification; nothing without an owner.
  void ScheduleRemoval();

 private:
  friend class TBonusList;
  // Leaves the list, announcing the end; nothing once removed.
  void Leave();

  TBonusList* owner_;
  TLink<TStage> stage_;
};

class TBonusList : public TTypedNotifyingList<TBonus> {
 public:
  // OnRemoved hears of every bonus that leaves the list: the unit's end of bonus.
  TBonusList(TCustomUnit* AUnit, std::function<void(TBonus* ABonus)> OnRemoved);
  ~TBonusList() override;
  const char* ClassName() const override { return "TBonusList"; }

  TCustomUnit* Unit() const { return unit_; }
  // Bonuses queued for removal; owns them.
  TReleaseList PendingRemoval{&TReleaseList::FreeObjectProc, true};

  // Each notification asks every bonus in list order (the count taken first)
  // and then purges.
  void NotifyHit(int& Damage, bool& Apply);
  void NotifyDied();
  void NotifyLivesChanged(int OldValue, int NewValue);
  void NotifyBonusAdded(TBonus* NewBonus, bool& Accept);
  void NotifyActive(bool Active);
  // Removes and frees every bonus queued for removal, last queued first.
  void Purge();

 protected:
  void TypedNotify(TBonus* Item, TListNotification Action) override;

 private:
  template <class TCall>
  void NotifyAll(TCall&& Call);

  TCustomUnit* unit_;
  std::function<void(TBonus* ABonus)> onRemoved_;
};

}  // namespace zendrik
