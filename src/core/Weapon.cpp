/*
 * Turns a weapon's firing into projectiles and keeps weapons tied to their owning unit.
 * TWeapon::Fire returns early while the cooldown is enabled or the ammunition is spent. Otherwise
 * it spends AmmoPerShot, has each barrel build a TShoot from its path, speeds and muzzle offset,
 * and enables the cooldown. TWeaponList's notifications set or clear each weapon's owner_ and
 * list_ as it joins or leaves, and choose the current weapon.
 */
#include "core/Weapon.h"

#include <cmath>

#include "core/Arithmetic.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Unit.h"

namespace zendrik {

void TBarrel::Fire() {
  TCustomUnit* Owner = weapon_->Owner();
  TStage* Stage = Owner ? Owner->OwnerStage() : nullptr;
  if (!Stage) return;
  auto* Shot = new TShoot(this);
  Shot->ImageIndex = ShotImageIndex;
  Shot->ShotTag = ShotTag;
  Shot->SoundIndex = SoundIndex;
  Shot->ShotImageIndex = ShotImageIndex;
  // The projectile repeats its whole path for ever.
  TActionControl& Program = Shot->ActionControl();
  Program.Autolooped = true;
  Program.Commands = Commands;
  Program.LoopPos = 0;
  // The loop spans every command from position 0, so the whole path repeats.
  Program.LoopCount = static_cast<int32_t>(Commands.size());
  Shot->SetSpeedX(ShotSpeedX);
  Shot->SetSpeedY(ShotSpeedY);
  Shot->Damage = weapon_->Damage;
  // Example: an owner at x 100.6 rounds to 101; with OffsetX -4 the shot starts at 97.
  Program.SetPosition(static_cast<double>(Owner->GetX()) + OffsetX,
                      static_cast<double>(Owner->GetY()) + OffsetY);
  Stage->AddUnit(Shot);
  // Called after AddUnit, so the handler finds the shot already in the stage.
  if (weapon_->OnShot) weapon_->OnShot(weapon_, this, Shot);
}

TWeapon::TWeapon() : cooldown_(std::make_unique<TDevTimer>(true)) {
  // Starts disabled so the first Fire goes off at once; SetRate(20) then sets 60000 / 20 = 3000
  // ms, since rate_ is still 0.
  cooldown_->SetEnabled(false);
  SetRate(20);
}

TWeapon::~TWeapon() {
  cooldown_.reset();
  while (!barrels_.empty()) barrels_.pop_back();
  // The list's removal notice clears owner_ and list_.
  if (list_) list_->Remove(this);
}

void TWeapon::SetAmmo(int Value) {
  if (Value == ammo_) return;
  ammo_ = Value;
  DoAmmoChanged();
}

void TWeapon::SetMaxAmmo(int Value) {
  if (Value == maxAmmo_) return;
  maxAmmo_ = Value;
  // Goes through SetAmmo so that the lowered ammunition is reported.
  if (maxAmmo_ < ammo_) SetAmmo(maxAmmo_);
}

void TWeapon::SetRate(uint16_t Value) {
  if (Value == rate_) return;
  rate_ = Value;
  // Example: rate 7 gives 60000 / 7 = 8571.43, rounded to 8571 ms.
  cooldown_->SetInterval(Value == 0 ? 0 : RoundHalfEven(60000.0 / Value));
}

TBarrel& TWeapon::AddBarrel() {
  barrels_.push_back(std::make_unique<TBarrel>(this));
  return *barrels_.back();
}

void TWeapon::DoAmmoChanged() {
  if (ammo_ < maxAmmo_ && maxAmmo_ > 0 && OnAmmoChanged) OnAmmoChanged(this, ammo_);
}

void TWeapon::Fire() {
  if (cooldown_->Enabled() || ammo_ <= 0) return;
  const int64_t Left = static_cast<int64_t>(ammo_) - AmmoPerShot;
  // Example: 3 rounds with AmmoPerShot 5 leaves 0, never negative.
  ammo_ = Left < 0 ? 0 : Saturate(Left);
  DoAmmoChanged();
  for (size_t I = 0; I < barrels_.size(); ++I) barrels_[I]->Fire();
  // Enabled after every barrel has fired; until the one-shot timer has run, Fire returns at once.
  cooldown_->SetEnabled(true);
}

void TWeapon::MakeCurrent() {
  if (list_) list_->SetCurrentWeapon(this);
}

TWeaponList::TWeaponList(TCustomUnit* AOwner)
    : TTypedNotifyingList<TWeapon>("TWeapon", &TReleaseList::FreeObjectProc, true),
      owner_(AOwner) {}

TWeaponList::~TWeaponList() {
  // Cleared here, where the weapons still hear that they leave.
  Clear();
}

void TWeaponList::TypedNotify(TWeapon* Item, TListNotification Action) {
  if (Action == TListNotification::lnAdded) {
    // Owner and list are set before the base notification, so the list's handlers see a fully
    // joined weapon.
    Item->owner_ = owner_;
    Item->list_ = this;
    if (!currentWeapon_) currentWeapon_ = Item;
  } else {
    // A weapon out of the list must not name a unit that may be gone.
    Item->owner_ = nullptr;
    Item->list_ = nullptr;
    if (Item == currentWeapon_) {
      currentWeapon_ = nullptr;
      // Releasing the list empties slots before it drops them.
      for (int I = Count() - 1; I >= 0 && !currentWeapon_; --I) currentWeapon_ = Typed(I);
    }
  }
  // Runs last, so the list's events see the updated current weapon.
  TTypedNotifyingList<TWeapon>::TypedNotify(Item, Action);
}

}  // namespace zendrik
