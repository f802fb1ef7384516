#include "core/BonusClasses.h"

#include <algorithm>
#include <cstring>

#include "core/Arithmetic.h"
#include "core/Stage.h"
#include "core/Unit.h"
#include "core/Weapon.h"

namespace zendrik {

namespace {
TCustomUnit* UnitOf(const TBonus& Bonus) { return Bonus.Owner() ? Bonus.Owner()->Unit() : nullptr; }

bool SameClass(const TBonus* A, const TBonus& B) {
  return A && std::strcmp(A->ClassName(), B.ClassName()) == 0;
}

// Exchanges the weapons at Low < High by moving them: replacing a slot would
// report its weapon removed and added again, which clears the weapon's owner
// and may change the current weapon.
void ExchangeWeapons(TWeaponList& Weapons, int Low, int High) {
  Weapons.Move(High, Low);
  Weapons.Move(Low + 1, High);
}
}  // namespace

THealthBonus::THealthBonus(TBonusList* AOwner) : TBonus(AOwner) { Value = 20; }

void THealthBonus::Activate() {
  if (TCustomUnit* Unit = UnitOf(*this)) {
    Unit->SetHealth(Saturate(static_cast<int64_t>(Unit->Health()) + Value));
  }
  Free();
}

TAmmoBonus::TAmmoBonus(TBonusList* AOwner) : TBonus(AOwner) { Value = 10; }

void TAmmoBonus::Activate() {
  TCustomUnit* Unit = UnitOf(*this);
  if (Unit && Unit->Weapons().Count() > 1) {
    TWeapon* Second = Unit->Weapons().Typed(1);
    Second->SetAmmo(Saturate(static_cast<int64_t>(Second->Ammo()) + Value));
  }
  Free();
}

TDeadBonus::TDeadBonus(TBonusList* AOwner) : TBonus(AOwner) { Value = 2; }

void TDeadBonus::Activate() {
  TCustomUnit* Unit = UnitOf(*this);
  if (Unit && Value != 0) {
    const int64_t Health = Unit->Health();
    Unit->SetHealth(Saturate(Health - Health / Value));
  }
  Free();
}

TKillEmAll::TKillEmAll(TBonusList* AOwner) : TBonus(AOwner) { Value = -1000; }

void TKillEmAll::Activate() {
  TCustomUnit* Player = UnitOf(*this);
  TStage* Stage = Player ? Player->OwnerStage() : nullptr;
  if (Stage) {
    // Carriers dropped by these deaths wait in the pending list: not visited.
    const int Count = Stage->UnitCount(0);
    for (int I = 0; I < Count && I < Stage->UnitCount(0); ++I) {
      TUnit* Unit = Stage->GetUnit(I);
      if (!Unit->IsEnemy()) continue;
      auto* Enemy = static_cast<TCustomUnit*>(Unit);
      // An enemy killed earlier in this frame still waits in the list; it is
      // not credited a second time.
      const bool WasDead = Enemy->IsDead();
      Enemy->SetHealth(Value);
      if (WasDead || !Enemy->IsDead()) continue;
      Player->SetFrags(Saturate(static_cast<int64_t>(Player->Frags()) + 1));
      Player->SetScores(Saturate(static_cast<int64_t>(Player->Scores()) + Enemy->Scores()));
    }
  }
  Free();
}

TUpgradeWeaponBonus::~TUpgradeWeaponBonus() {
  if (!weapons_) return;
  // Undone in reverse, so every weapon returns to its own place.
  if (secondUpgrade_ && weapons_->Count() > 3) ExchangeWeapons(*weapons_, 0, 3);
  if (weapons_->Count() > 2) ExchangeWeapons(*weapons_, 0, 2);
  if (weapons_->IndexOf(oldWeapon_) >= 0) oldWeapon_->MakeCurrent();
}

void TUpgradeWeaponBonus::Activate() {
  TCustomUnit* Unit = UnitOf(*this);
  if (!Unit || Unit->Weapons().Count() < 3) {
    Free();  // no upgrade to swap in
    return;
  }
  weapons_ = &Unit->Weapons();
  oldWeapon_ = weapons_->Typed(0);
  upgradeWeapon_ = weapons_->Typed(2);
  ExchangeWeapons(*weapons_, 0, 2);
  // The unit's image follows the shots of the weapon in use.
  upgradeWeapon_->OnShot = oldWeapon_->OnShot;
  upgradeWeapon_->MakeCurrent();
}

void TUpgradeWeaponBonus::BonusAdded(TBonus* NewBonus, bool& Accept) {
  if (!SameClass(NewBonus, *this)) return;
  Accept = false;
  if (secondUpgrade_ || !weapons_ || weapons_->Count() < 4) return;
  secondUpgrade_ = weapons_->Typed(3);
  secondUpgrade_->OnShot = oldWeapon_->OnShot;
  secondUpgrade_->MakeCurrent();
  ExchangeWeapons(*weapons_, 0, 3);
}

void TUpgradeWeaponBonus::LivesChanged(int OldValue, int NewValue) {
  if (NewValue < OldValue) ScheduleRemoval();
}

void TUpgradeWeaponBonus::UnitDied() { ScheduleRemoval(); }

TArmorBonus::TArmorBonus(TBonusList* AOwner) : TBonus(AOwner) { Value = 2; }

void TArmorBonus::Activate() {
  timer_ = std::make_unique<TDevTimer>();
  timer_->SetInterval(1000);
  timer_->SetOnTimer([this](TObject*) { Tick(); });
}

void TArmorBonus::Tick() {
  if (++ArmorTicks >= Duration) Free();
}

void TArmorBonus::SetActive(bool Active) {
  if (timer_) timer_->SetEnabled(Active);
}

void TArmorBonus::BonusAdded(TBonus* NewBonus, bool& Accept) {
  if (!SameClass(NewBonus, *this)) return;
  ArmorTicks = 0;
  Accept = false;
}

void TArmorBonus::BeforeHit(int& Damage, bool&) {
  // A shot that hurts at all still hurts: armour never turns damage into none.
  if (Value > 0 && Damage > 0) Damage = std::max(1, Damage / Value);
}

void TLiveBonus::Activate() {
  if (TCustomUnit* Unit = UnitOf(*this)) {
    Unit->SetLives(Saturate(static_cast<int64_t>(Unit->Lives()) + 1));
  }
  Free();
}

namespace {
template <class TClass>
void AddClass(TBonusClassList& Classes) {
  Classes.Add(TClass(nullptr).ClassName(), [](TBonusList* Owner) -> std::unique_ptr<TBonus> {
    return std::make_unique<TClass>(Owner);
  });
}
}  // namespace

void RegisterBonusClasses(TBonusClassList& Classes) {
  AddClass<THealthBonus>(Classes);
  AddClass<TAmmoBonus>(Classes);
  AddClass<TDeadBonus>(Classes);
  AddClass<TKillEmAll>(Classes);
  AddClass<TUpgradeWeaponBonus>(Classes);
  AddClass<TArmorBonus>(Classes);
  AddClass<TLiveBonus>(Classes);
}

}  // namespace zendrik
