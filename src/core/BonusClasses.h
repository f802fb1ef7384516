// The seven bonuses a destroyed unit may leave behind. One-shot bonuses apply
// their effect and end inside Activate; the armour and the weapon upgrade
// stay in their unit's list until they end.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Bonus.h"
#include "core/Registry.h"
#include "support/DevTimer.h"

namespace zendrik {

class TWeapon;
class TWeaponList;

// Raises health by Value; no cap at MaxHealth.
class THealthBonus : public TBonus {
 public:
  explicit THealthBonus(TBonusList* AOwner);
  const char* ClassName() const override { return "THealthBonus"; }
  void Activate() override;
};

// Adds Value rounds to the second weapon.
class TAmmoBonus : public TBonus {
 public:
  explicit TAmmoBonus(TBonusList* AOwner);
  const char* ClassName() const override { return "TAmmoBonus"; }
  void Activate() override;
};

// Takes away the Value-th part of the health (a half), truncated.
class TDeadBonus : public TBonus {
 public:
  explicit TDeadBonus(TBonusList* AOwner);
  const char* ClassName() const override { return "TDeadBonus"; }
  void Activate() override;
};

// Sets every enemy of the stage to health Value; each one destroyed is
// credited to the unit that took the bonus.
class TKillEmAll : public TBonus {
 public:
  explicit TKillEmAll(TBonusList* AOwner);
  const char* ClassName() const override { return "TKillEmAll"; }
  void Activate() override;
};

// Swaps the third weapon (and on a second pick-up the fourth) in as the
// weapon in use until the unit loses a life or dies; then the list order is
// restored exactly.
class TUpgradeWeaponBonus : public TBonus {
 public:
  explicit TUpgradeWeaponBonus(TBonusList* AOwner) : TBonus(AOwner) {}
  ~TUpgradeWeaponBonus() override;
  const char* ClassName() const override { return "TUpgradeWeaponBonus"; }

  void Activate() override;
  void BonusAdded(TBonus* NewBonus, bool& Accept) override;
  void LivesChanged(int OldValue, int NewValue) override;
  void UnitDied() override;

 private:
  // Where the weapons were swapped; the list outlives the bonus, which its
  // unit frees first.
  TWeaponList* weapons_ = nullptr;
  TWeapon* oldWeapon_ = nullptr;
  TWeapon* upgradeWeapon_ = nullptr;
  TWeapon* secondUpgrade_ = nullptr;
};

// Lasts 22 seconds of running time; pauses with its unit. A second armour
// restarts the count and is refused. While it lasts, every shot does the
// Value-th part of its damage (at least 1); rams do not go through hits and
// keep their full cost.
class TArmorBonus : public TBonus {
 public:
  static constexpr int32_t Duration = 22;  // timer ticks of one second

  explicit TArmorBonus(TBonusList* AOwner);
  const char* ClassName() const override { return "TArmorBonus"; }

  int32_t ArmorTicks = 0;
  // None until the bonus is activated.
  TDevTimer* Timer() const { return timer_.get(); }

  void Activate() override;
  void SetActive(bool Active) override;
  void BonusAdded(TBonus* NewBonus, bool& Accept) override;
  void BeforeHit(int& Damage, bool& Apply) override;

 private:
  void Tick();

  std::unique_ptr<TDevTimer> timer_;
};

// One life more, within MaxLives.
class TLiveBonus : public TBonus {
 public:
  explicit TLiveBonus(TBonusList* AOwner) : TBonus(AOwner) {}
  const char* ClassName() const override { return "TLiveBonus"; }
  void Activate() override;
};

// Adds the seven classes in the order in which name lookups find them.
void RegisterBonusClasses(TBonusClassList& Classes);

}  // namespace zendrik
