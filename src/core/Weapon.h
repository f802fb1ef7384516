// Weapons: ammunition, damage, rate of fire and barrels. Firing makes every
// barrel create a projectile in the owner's stage; a cooldown timer, measured
// in clock time, holds the next firing back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/ActionControl.h"
#include "core/Link.h"
#include "core/TypedList.h"
#include "support/DevTimer.h"
#include "support/Object.h"

namespace zendrik {

class TCustomUnit;
class TShoot;
class TWeapon;
class TWeaponList;

class TBarrel : public TPersistent {
 public:
  explicit TBarrel(TWeapon* AWeapon) : weapon_(AWeapon) {}
  const char* ClassName() const override { return "TBarrel"; }

  int32_t ShotImageIndex = 0;
  int32_t OffsetY = 0;  // muzzle position relative to the owner's position
  int32_t OffsetX = 0;
  std::vector<MoveCommand> Commands;  // the projectile's path
  int32_t ShotTag = 0;
  int32_t SoundIndex = 0;
  double ShotSpeedY = 0;
  double ShotSpeedX = 0;

  TWeapon* Weapon() const { return weapon_; }
  const TLinkAnchor<TBarrel>& Anchor() const { return anchor_; }

  // Creates one projectile at the muzzle, active in the owner's stage at
  // once. Without an owner in a stage there is nowhere to put it: nothing.
  void Fire();

 private:
  TWeapon* weapon_;
  TLinkAnchor<TBarrel> anchor_{this};
};

class TWeapon : public TPersistent {
 public:
  TWeapon();
  // Frees the cooldown and the barrels, last first, then leaves its list.
  ~TWeapon() override;
  const char* ClassName() const override { return "TWeapon"; }

  int32_t Damage = 0;  // of each projectile
  std::function<void(TWeapon* Sender, int Ammo)> OnAmmoChanged;
  std::function<void(TWeapon* Sender, TBarrel* Barrel, TShoot* Shot)> OnShot;
  int32_t AmmoPerShot = 0;  // 0 fires without end while Ammo > 0

  TCustomUnit* Owner() const { return owner_; }
  TWeaponList* List() const { return list_; }
  int Ammo() const { return ammo_; }
  void SetAmmo(int Value);
  // Lowers Ammo to a capacity below it.
  int MaxAmmo() const { return maxAmmo_; }
  void SetMaxAmmo(int Value);
  // Firings per minute; the cooldown takes the rounded interval, 0 ms for 0.
  uint16_t Rate() const { return rate_; }
  void SetRate(uint16_t Value);
  // One-shot; while it is enabled the weapon cannot fire.
  TDevTimer& Cooldown() const { return *cooldown_; }

  int BarrelCount() const { return static_cast<int>(barrels_.size()); }
  TBarrel* Barrels(int Index) const { return barrels_.at(static_cast<size_t>(Index)).get(); }
  // A new barrel of this weapon, after the others.
  TBarrel& AddBarrel();

  virtual void Fire();
  // Becomes its list's current weapon.
  void MakeCurrent();

 protected:
  // Fires OnAmmoChanged while the ammunition is below a positive capacity.
  virtual void DoAmmoChanged();

 private:
  friend class TWeaponList;
  TCustomUnit* owner_ = nullptr;
  int32_t ammo_ = 0;
  int32_t maxAmmo_ = 0;
  uint16_t rate_ = 0;
  std::unique_ptr<TDevTimer> cooldown_;
  TWeaponList* list_ = nullptr;
  std::vector<std::unique_ptr<TBarrel>> barrels_;
};

// Owns its weapons. Weapon 0 is the main weapon.
class TWeaponList : public TTypedNotifyingList<TWeapon> {
 public:
  explicit TWeaponList(TCustomUnit* AOwner);
  ~TWeaponList() override;
  const char* ClassName() const override { return "TWeaponList"; }

  TCustomUnit* Owner() const { return owner_; }
  TWeapon* CurrentWeapon() const { return currentWeapon_; }
  void SetCurrentWeapon(TWeapon* Value) { currentWeapon_ = Value; }

 protected:
  // A weapon that joins takes the list's owner and becomes current if none
  // is; one that leaves has no owner any more, and if it was current the
  // last weapon left takes its place.
  void TypedNotify(TWeapon* Item, TListNotification Action) override;

 private:
  TCustomUnit* owner_;
  TWeapon* currentWeapon_ = nullptr;
};

}  // namespace zendrik
