// Whole games through the scene, without a screen: tiny data files built
// byte by byte, a scripted input source and the manual clock. Collisions
// belong to the sprite engine; here a small referee hits units through
// HitBy and SetHealth as the images will.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "RecordBytes.h"
#include "core/Bonus.h"
#include "core/BonusUnit.h"
#include "core/Enemy.h"
#include "core/ObjectsFactory.h"
#include "core/Player.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/Shoot.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

using namespace zendrik;
using namespace zendrik::testdata;

namespace {

constexpr uint8_t Down = 1, Up = 2, Left = 4, Right = 8;

class TScriptedInput : public TPlayerInput {
 public:
  TInputStates Held;
  TInputStates States() const override { return Held; }
};

class WholeGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainClock(Clock);
    RandSeed(1);
    WriteFile(Units,
              UnitRecord({.Name = "Player",
                          .MaxHealth = 100,
                          .Health = 100,
                          .Lives = 5,  // more than the player may hold
                          .Weapons = {{"player_weapon", {{0, -20}}},
                                      {"rockets", {{0, -20}}},
                                      {"twin", {{-8, -20}, {8, -20}}},
                                      {"fan", {{0, -20}}}}}) +
                  UnitRecord({.Name = "fighter",
                              .MaxHealth = 20,
                              .Health = 20,
                              .Scores = 100,
                              .FireProbability = 1000,
                              .Weapons = {{"gun", {{0, 20}}}}}));
    const TTestBarrel UpShot{.SpeedY = 8, .Commands = {{Up, 1000}}};
    const TTestBarrel DownShot{.SpeedY = 4, .Commands = {{Down, 1000}}};
    WriteFile(Weapons, WeaponRecord({.Name = "player_weapon", .Damage = 20, .Rate = 600,
                                     .Barrels = {UpShot}}) +
                           WeaponRecord({.Name = "rockets", .AmmoPerShot = 1, .Ammo = 3,
                                         .Damage = 50, .MaxAmmo = 3, .Barrels = {UpShot}}) +
                           WeaponRecord({.Name = "twin", .Damage = 20, .Rate = 600,
                                         .Barrels = {UpShot, UpShot}}) +
                           WeaponRecord({.Name = "fan", .Damage = 20, .Barrels = {UpShot}}) +
                           WeaponRecord({.Name = "gun", .Damage = 25, .Rate = 30,
                                         .Barrels = {DownShot}}));
    // Fighters come down over the player's column (x 280) and leave below;
    // they start inside the band where carriers live.
    WriteFile(Levels, R"(levels_count = 2
level 1
stages_count 2
stage 1
enemies_count 2
unit fighter name a start_x 280 start_y 30 speed_y 1 movements { 800 V ; } end
unit fighter name b start_x 290 start_y 30 speed_y 1 time_to_enabled 1 movements { 800 V ; } bonus THealthBonus end
end
stage 2
enemies_count 1
unit fighter name c start_x 270 start_y 30 speed_y 1 movements { 800 V ; } end
end
end
level 2
stages_count 1
stage 1
enemies_count 1
unit fighter name d start_x 290 start_y 30 speed_y 1 movements { 800 V ; } end
end
end
)");
    InitModel();
    DropObjectsFactory();
    LoadGameData(Units, Weapons, Levels);
    Player = ObjectsFactory().CreatePlayer();
    Control.Unit = Player.get();
    Control.Bounds = {0, 0, 800, 600};
    Control.Input = &Input;
  }

  void TearDown() override {
    Scene.Reset();
    Player.reset();
    SetMainClock(RealClock);
    for (const std::string* P : {&Units, &Weapons, &Levels}) std::remove(P->c_str());
  }

  // What the images do in the collision pass: shots that touch a target hit
  // it and end, shots and carriers that leave the band 0..800 of Y end, and
  // the player takes the carriers it touches.
  void Referee() {
    TStage* Stage = Scene.Stage();
    std::vector<TUnit*> Active;
    for (int I = 0; I < Stage->UnitCount(0); ++I) Active.push_back(Stage->GetUnit(I));
    auto Near = [](const TUnit* A, const TUnit* B) {
      return std::abs(A->GetX() - B->GetX()) < 20 && std::abs(A->GetY() - B->GetY()) < 20;
    };
    for (TUnit* U : Active) {
      if (U->IsDead()) continue;
      if (U->GetY() < 0 || U->GetY() > 800) {
        if (!U->IsEnemy()) U->Kill();
        continue;
      }
      if (auto* Shot = dynamic_cast<TShoot*>(U)) {
        const bool FromPlayer = Shot->Shooter() == Player.get();
        if (FromPlayer) {
          for (TUnit* T : Active) {
            if (T->IsEnemy() && !T->IsDead() && Near(Shot, T)) {
              static_cast<TCustomUnit*>(T)->HitBy(Shot);
              Shot->Kill();
              break;
            }
          }
        } else if (!Player->IsDead() && Near(Shot, Player.get())) {
          Player->HitBy(Shot);
          Shot->Kill();
        }
      } else if (U->IsBonusCarrier() && Near(U, Player.get())) {
        auto* Carrier = static_cast<TBonusUnit*>(U);
        Player->AddBonus(Carrier->TakeBonus());
        Carrier->Kill();
      }
    }
  }

  // The player holds fire while enemies remain: shots in flight keep a stage
  // from finishing.
  bool EnemiesLeft() {
    TStage* Stage = Scene.Stage();
    if (Stage->UnitCount(1) > 0) return true;
    for (int I = 0; I < Stage->UnitCount(0); ++I) {
      if (Stage->GetUnit(I)->IsEnemy()) return true;
    }
    return false;
  }

  // Plays the stage until it reports that it is finished or the player dies;
  // false when the time runs out.
  bool PlayStage(int MaxFrames) {
    TStage* Stage = Scene.Stage();
    bool Finished = false;
    Stage->FieldRect = {-200, -200, 900, 700};
    Stage->OnFinished = [&](TObject*) { Finished = true; };
    Scene.SetActive(true);
    for (int Frame = 0; Frame < MaxFrames && !Finished && !PlayerDead; ++Frame) {
      Clock.Advance(10);
      MainTimerQueue().Pump();
      if (FireAtEnemies) Input.Held = EnemiesLeft() ? TInputStates{TInputState::Button1} : TInputStates{};
      Scene.Update(1);
      Referee();
    }
    Scene.SetActive(false);
    return Finished || PlayerDead;
  }

  std::string Base = ::testing::TempDir() +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string Units = Base + "_Units.dat", Weapons = Base + "_Weapons.dat",
              Levels = Base + "_Levels.dat";
  TManualClock Clock{1000};
  TRealClock RealClock;
  TScriptedInput Input;
  TZKPlayerControl Control{nullptr};
  TScene Scene{{0, 0, 800, 600}, &Control};
  std::unique_ptr<TCustomUnit> Player;
  bool PlayerDead = false;
  bool FireAtEnemies = false;
};

}  // namespace

TEST_F(WholeGameTest, PlaysThroughEveryLevelToTheEndOfTheFile) {
  ASSERT_EQ(Player->Lives(), 3);  // the record's 5 is beyond MaxLives
  ASSERT_EQ(Player->Weapons().Count(), 4);
  FireAtEnemies = true;  // stand still and fire while enemies remain
  int BonusesTaken = 0;
  Player->OnSetBonus = [&](TObject*, TBonus* Bonus) {
    EXPECT_STREQ(Bonus->ClassName(), "THealthBonus");
    ++BonusesTaken;
  };
  std::vector<std::pair<int, int>> Played;
  while (TStage* Stage = Scene.NextStage()) {
    Played.emplace_back(Scene.LevelNumber, Stage->Number);
    ASSERT_TRUE(PlayStage(30000)) << "stage " << Stage->Number << " stalled";
  }
  EXPECT_EQ(Played, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}}));
  EXPECT_FALSE(Player->IsDead());
  EXPECT_EQ(Player->Frags(), 4);
  EXPECT_EQ(Player->Scores(), 400);
  EXPECT_EQ(BonusesTaken, 1);  // the carrier fell onto the ship
  EXPECT_EQ(Scene.NextStage(), nullptr);  // still the end
}

TEST_F(WholeGameTest, ThePlayerLosesEveryLifeAndTheSceneReportsIt) {
  int Reports = 0;
  Scene.OnPlayerDead = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &Scene);
    ++Reports;
    PlayerDead = true;
  };
  std::vector<std::pair<int, int>> LivesChanges;
  Player->OnLivesChanged = [&](TObject*, int Old, int New) { LivesChanges.emplace_back(Old, New); };
  Input.Held = {};  // the player never fires
  ASSERT_NE(Scene.NextStage(), nullptr);
  // The stage's fighters shoot down at the idle player, twice a second.
  for (int Round = 0; Round < 20 && !PlayerDead; ++Round) {
    if (!PlayStage(3000) || PlayerDead) break;
    if (!Scene.NextStage()) {
      Scene.Reset();
      ASSERT_NE(Scene.NextStage(), nullptr);
    }
  }
  ASSERT_TRUE(PlayerDead);
  EXPECT_EQ(Reports, 1);
  EXPECT_TRUE(Player->IsDead());
  EXPECT_EQ(Player->Lives(), 0);
  EXPECT_EQ(LivesChanges, (std::vector<std::pair<int, int>>{{3, 2}, {2, 1}, {1, 0}}));
  // The scene goes on reporting while the player stays dead.
  Scene.SetActive(true);
  Scene.Update(1);
  EXPECT_EQ(Reports, 2);
}
