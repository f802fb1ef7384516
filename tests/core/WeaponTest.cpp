/*
 * Tests TWeapon and TWeaponList. The rate sets a cooldown interval in clock milliseconds. Each
 * Fire spends ammunition and starts the cooldown, and each barrel creates a TShoot that becomes
 * active in the owner's stage. A shot keeps working after its shooter is freed, and the list keeps
 * a current weapon as weapons come and go. The fixture puts an enemy with a 10-shot weapon into
 * Stage and only then hooks OnAddUnit, so Added holds only the projectiles.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "core/Enemy.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "support/Exceptions.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

class WeaponTest : public ModelTest {
 protected:
  TStage Stage;
  TEnemy* Owner = nullptr;
  TWeapon* Weapon = nullptr;
  std::vector<TUnit*> Added;

  void SetUp() override {
    ModelTest::SetUp();
    Owner = new TEnemy(&Stage);
    Stage.AddUnit(Owner);
    Weapon = new TWeapon;
    Owner->Weapons().Add(Weapon);
    Weapon->SetAmmo(10);
    Stage.OnAddUnit = [this](TStage*, TUnit* Unit) { Added.push_back(Unit); };
  }
};

}  // namespace

// Interval is 60000 / Rate ms, rounded half to even: 7 gives 8571.4 and 8571, 64 gives 937.5 and
// 938, 192 gives 312.5 and 312. Rate 0 gives 0.
TEST_F(WeaponTest, RateSetsTheCooldownIntervalRoundedHalfToEven) {
  const std::pair<int, int> Cases[] = {{20, 3000}, {7, 8571},  {60, 1000},
                                       {64, 938},  {192, 312}, {0, 0}};
  for (auto [Rate, Interval] : Cases) {
    Weapon->SetRate(static_cast<uint16_t>(Rate));
    EXPECT_EQ(Weapon->Cooldown().Interval(), Interval) << Rate;
  }
  TWeapon Fresh;
  EXPECT_EQ(Fresh.Rate(), 20);
  EXPECT_EQ(Fresh.Cooldown().Interval(), 3000);
  EXPECT_FALSE(Fresh.Cooldown().Enabled());
}

TEST_F(WeaponTest, FiringSpendsAmmunition) {
  struct TCase {
    int Ammo, MaxAmmo, AmmoPerShot;
    int AmmoAfter;
    std::vector<int> Notified;
  };
  // Shown cases: 3 ammo with 5 per shot leaves 0. An AmmoPerShot of 0 spends nothing, and notifies
  // only when ammo is below capacity. A capacity of 0 means no limit and no notification.
  const TCase Cases[] = {
      {3, 10, 5, 0, {0}},  // takes what is left
      {1, 1, 0, 1, {}},    // unlimited, and not below the capacity
      {1, 2, 0, 1, {1}},
      {5, 0, 1, 4, {}},  // no capacity: no notification
  };
  for (const TCase& C : Cases) {
    TWeapon W;
    // Capacity is set before ammo because a capacity above 0 clamps the ammo, as Capped shows with
    // 10 cut to 4.
    W.SetMaxAmmo(C.MaxAmmo);
    W.SetAmmo(C.Ammo);
    W.AmmoPerShot = C.AmmoPerShot;
    std::vector<int> Notified;
    W.OnAmmoChanged = [&](TWeapon* Sender, int Ammo) {
      EXPECT_EQ(Sender, &W);
      Notified.push_back(Ammo);
    };
    W.Fire();
    EXPECT_EQ(W.Ammo(), C.AmmoAfter) << C.Ammo << "/" << C.AmmoPerShot;
    EXPECT_EQ(Notified, C.Notified) << C.Ammo << "/" << C.AmmoPerShot;
    EXPECT_TRUE(W.Cooldown().Enabled());
  }

  TWeapon Empty;
  // A new weapon holds no ammunition, so Fire does nothing and starts no cooldown.
  Empty.Fire();
  EXPECT_FALSE(Empty.Cooldown().Enabled());

  TWeapon Capped;
  Capped.SetAmmo(10);
  Capped.SetMaxAmmo(4);
  EXPECT_EQ(Capped.Ammo(), 4);
}

TEST_F(WeaponTest, TheCooldownRunsInClockTime) {
  Weapon->AddBarrel();
  Weapon->SetRate(60);
  Weapon->Fire();
  // At rate 60 a second shot is refused at 999 ms and allowed at 1000 ms.
  Run(999);
  Weapon->Fire();
  EXPECT_EQ(Added.size(), 1u);
  Run(1);
  Weapon->Fire();
  EXPECT_EQ(Added.size(), 2u);

  // Rate 0: the weapon fires once and its cooldown never ends.
  auto* Once = new TWeapon;
  Owner->Weapons().Add(Once);
  Once->SetAmmo(10);
  Once->AddBarrel();
  // Interval 0 marks a cooldown that never ends, not one that ends at once.
  Once->SetRate(0);
  Once->Fire();
  Run(1000000);
  Once->Fire();
  EXPECT_EQ(Added.size(), 3u);
}

TEST_F(WeaponTest, AWeaponWithoutBarrelsSpendsAndCoolsDownButMakesNothing) {
  Weapon->AmmoPerShot = 1;
  Weapon->Fire();
  EXPECT_EQ(Weapon->Ammo(), 9);
  EXPECT_TRUE(Weapon->Cooldown().Enabled());
  EXPECT_TRUE(Added.empty());
}

TEST_F(WeaponTest, EveryBarrelMakesAProjectileActiveInTheOwnersStage) {
  // Shots start at the rounded owner position plus the barrel offset: (100 + 5, 200 - 10) = (105,
  // 190), and the second barrel gives X 95.
  Owner->ActionControl().SetPosition(100.4, 200.5);  // rounds to (100, 200)
  Weapon->Damage = 25;
  TBarrel& Barrel = Weapon->AddBarrel();
  Barrel.OffsetX = 5;
  Barrel.OffsetY = -10;
  Barrel.Commands = {{30, TDirection::Up}, {10, TDirection::Left}};
  Barrel.ShotImageIndex = 3;
  Barrel.ShotTag = 7;
  Barrel.SoundIndex = 2;
  Barrel.ShotSpeedX = 1.5;
  Barrel.ShotSpeedY = 4;
  Weapon->AddBarrel().OffsetX = -5;
  std::vector<std::string> Events;
  Stage.OnAddUnit = [&](TStage*, TUnit* Unit) {
    Events.push_back("active");
    Added.push_back(Unit);
  };
  Weapon->OnShot = [&](TWeapon* Sender, TBarrel* From, TShoot* Shot) {
    EXPECT_EQ(Sender, Weapon);
    EXPECT_EQ(Shot->Barrel(), From);
    Events.push_back("shot");
  };
  Weapon->Fire();

  // Each shot becomes active in the stage before OnShot reports it.
  EXPECT_EQ(Events, (std::vector<std::string>{"active", "shot", "active", "shot"}));
  ASSERT_EQ(Stage.UnitCount(0), 3);
  auto* Shot = static_cast<TShoot*>(Stage.GetUnit(1));
  EXPECT_TRUE(Shot->IsShot());
  EXPECT_EQ(Shot->OwnerStage(), &Stage);
  EXPECT_EQ(Shot->Shooter(), Owner);
  EXPECT_EQ(Shot->Damage, 25);
  EXPECT_EQ(Shot->ImageIndex, 3);
  EXPECT_EQ(Shot->ShotImageIndex, 3);
  EXPECT_EQ(Shot->ShotTag, 7);
  EXPECT_EQ(Shot->SoundIndex, 2);
  EXPECT_EQ(Shot->SpeedX(), 1.5);
  EXPECT_EQ(Shot->SpeedY(), 4);
  EXPECT_EQ(Shot->ActionControl().X(), 105);
  EXPECT_EQ(Shot->ActionControl().Y(), 190);
  const TActionControl& Path = Shot->ActionControl();
  EXPECT_EQ(Path.Commands, Barrel.Commands);
  EXPECT_TRUE(Path.Autolooped);
  EXPECT_EQ(Path.LoopPos, 0);
  // A shot plays its barrel's commands on an autolooped path from index 0 with two loops.
  EXPECT_EQ(Path.LoopCount, 2);
  EXPECT_EQ(static_cast<TShoot*>(Stage.GetUnit(2))->ActionControl().X(), 95);
}

TEST_F(WeaponTest, AShotOutlivesItsShooterAndThenCreditsNobody) {
  Weapon->Damage = 500;
  Weapon->AddBarrel();
  Owner->SetScores(10);
  Weapon->Fire();
  auto* Shot = static_cast<TShoot*>(Stage.GetUnit(1));
  Stage.SetActive(true);
  Owner->Kill();
  // Freeing the shooter clears the shot's Barrel and Shooter, but the shot keeps its damage of
  // 500.
  Stage.Update(1);  // frees the shooter, its weapon and barrel
  EXPECT_EQ(Stage.UnitCount(0), 1);
  EXPECT_EQ(Shot->Barrel(), nullptr);
  EXPECT_EQ(Shot->Shooter(), nullptr);
  TCustomUnit Target(nullptr);
  Target.SetHealth(100);
  Target.HitBy(Shot);
  EXPECT_TRUE(Target.IsDead());
}

TEST_F(WeaponTest, AWeaponOfAUnitOutsideAnyStageMakesNoProjectile) {
  TEnemy Loner(nullptr);
  auto* W = new TWeapon;
  Loner.Weapons().Add(W);
  W->AddBarrel();
  W->SetAmmo(1);
  W->AmmoPerShot = 1;
  int Shots = 0;
  W->OnShot = [&](TWeapon*, TBarrel*, TShoot*) { ++Shots; };
  // Without a stage the ammunition is still spent, but no shot is made or reported.
  W->Fire();
  EXPECT_EQ(W->Ammo(), 0);
  EXPECT_EQ(Shots, 0);
}

TEST_F(WeaponTest, TheListKeepsACurrentWeapon) {
  TWeaponList& List = Owner->Weapons();
  auto* Second = new TWeapon;
  auto* Third = new TWeapon;
  List.Add(Second);
  List.Add(Third);
  // The first weapon added stays current, and Add sets each weapon's Owner and List.
  EXPECT_EQ(List.CurrentWeapon(), Weapon);
  EXPECT_EQ(Third->Owner(), Owner);
  EXPECT_EQ(Third->List(), &List);
  Second->MakeCurrent();
  EXPECT_EQ(Owner->CurrentWeapon(), Second);

  // Removing the current weapon makes the last one left current, not the first.
  delete Second;
  EXPECT_EQ(List.CurrentWeapon(), Third);
  EXPECT_EQ(List.Count(), 2);
  std::unique_ptr<TWeapon> Taken(static_cast<TWeapon*>(List.Extract(Weapon)));
  EXPECT_EQ(Taken->Owner(), nullptr);
  EXPECT_EQ(Taken->List(), nullptr);
  EXPECT_EQ(List.CurrentWeapon(), Third);
  // Once the list holds no weapon, CurrentWeapon is null.
  List.Delete(0);
  delete Third;
  EXPECT_EQ(List.CurrentWeapon(), nullptr);
}

TEST_F(WeaponTest, AWeaponListTakesOnlyWeapons) {
  TWeaponList& List = Owner->Weapons();
  TStage Foreign;
  try {
    // Add refuses any object that is not a TWeapon with an ExException and leaves the list
    // unchanged.
    List.Add(&Foreign);
    FAIL();
  } catch (const ExException& E) {
    EXPECT_STREQ(E.what(), "TStage is not a TWeapon");
  }
  EXPECT_EQ(List.Count(), 1);  // refused, so the list never frees it
}
