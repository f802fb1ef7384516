/*
 * Finds a projectile's stage and shooter through the unit that carries its barrel's weapon. With
 * no barrel or no carrier, there is no stage and no shooter.
 */
#include "core/Shoot.h"

#include "core/Weapon.h"

namespace zendrik {

namespace {
TStage* StageOf(const TBarrel* Barrel) {
  const TCustomUnit* Owner = Barrel ? Barrel->Weapon()->Owner() : nullptr;
  return Owner ? Owner->OwnerStage() : nullptr;
}
}  // namespace

TShoot::TShoot(TBarrel* ABarrel) : TUnit(StageOf(ABarrel)), barrel_(LinkTo(ABarrel)) {}

TCustomUnit* TShoot::Shooter() const {
  const TBarrel* B = Barrel();
  return B ? B->Weapon()->Owner() : nullptr;
}

}  // namespace zendrik
