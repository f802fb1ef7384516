// Projectiles: units created by a barrel, carrying its weapon's damage. A
// projectile has no health: one hit ends it.
#pragma once

#include <cstdint>

#include "core/Link.h"
#include "core/Unit.h"

namespace zendrik {

class TBarrel;

class TShoot : public TUnit {
 public:
  // In the stage of the unit that carries ABarrel's weapon.
  explicit TShoot(TBarrel* ABarrel);
  const char* ClassName() const override { return "TShoot"; }

  int32_t Damage = 0;
  int32_t ShotTag = 0;
  int32_t SoundIndex = 0;  // the firing sound played when it becomes active
  int32_t ShotImageIndex = 0;

  // The barrel that fired it; none once that barrel's weapon is gone.
  TBarrel* Barrel() const { return barrel_.Get(); }
  // The unit carrying the weapon that fired it, while there is one.
  TCustomUnit* Shooter() const;
  bool IsShot() const override { return true; }

 private:
  TLink<TBarrel> barrel_;
};

}  // namespace zendrik
