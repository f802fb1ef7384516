// The built game played by the playtest's scripted players, one seed: every
// stage ends, every boss and each of its parts can be hurt by a player who
// fires, and the armour taken in play halves the game's own shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "Playtest.h"
#include "core/BonusClasses.h"
#include "core/Enemy.h"
#include "core/ObjectsFactory.h"
#include "core/Registry.h"
#include "core/Shoot.h"
#include "core/Unit.h"
#include "core/Weapon.h"

using namespace zendrik;
using namespace zendrik::playtest;

namespace {

const std::string Dir = ZENDRIK_GAME_FILES_DIR;
constexpr uint32_t Seed = 1;

std::string StageName(const TStageResult& R) {
  return std::to_string(R.Level) + "." + std::to_string(R.Stage);
}

}  // namespace

TEST(Playtest, EveryStageEndsAndEveryBossPieceCanBeHurt) {
  TPlaytest Playtest(Dir);
  std::map<std::string, int> PieceDamage;  // "4.4 B4G": the most either player did
  for (const TPolicyKind Policy : {TPolicyKind::Idle, TPolicyKind::Turret, TPolicyKind::Dodger}) {
    const std::vector<TStageResult> Results = Playtest.PlayEachStage(Policy, Seed);
    ASSERT_GE(Results.size(), 12u);
    for (const TStageResult& R : Results) {
      SCOPED_TRACE(std::string(PolicyName(Policy)) + " in stage " + StageName(R));
      EXPECT_NE(R.End, TStageResult::TimedOut);
      EXPECT_LE(R.Destroyed, R.Enemies);
      for (const TBossResult& B : R.Bosses) {
        int& Most = PieceDamage[StageName(R) + " " + B.Name];
        if (Policy != TPolicyKind::Idle) Most = std::max(Most, B.Damage);
      }
    }
  }
  EXPECT_FALSE(PieceDamage.empty());
  for (const auto& [Piece, Damage] : PieceDamage) EXPECT_GT(Damage, 0) << Piece;
}

TEST(Playtest, TheArmourHalvesTheGamesOwnShots) {
  InitModel();
  DropObjectsFactory();
  LoadGameData(Dir + "/Units.dat", Dir + "/Weapons.dat", Dir + "/Levels.dat");
  std::unique_ptr<TCustomUnit> Player = ObjectsFactory().CreatePlayer();
  TEnemy Bomber(nullptr);
  ObjectsFactory().LoadUnit(Bomber, "bomber");
  ASSERT_GT(Bomber.Weapons().Count(), 0);
  TWeapon* Cannon = Bomber.Weapons().Typed(0);
  TShoot Shell(Cannon->Barrels(0));
  Shell.Damage = Cannon->Damage;
  ASSERT_GE(Shell.Damage, 2);

  const int Before = Player->Health();
  Player->HitBy(&Shell);
  EXPECT_EQ(Player->Health(), Before - Shell.Damage);
  Player->AddBonus(BonusClasses().FindClassByName("TArmorBonus")->Create(nullptr));
  ASSERT_TRUE(Player->HasBonus("TArmorBonus"));
  Player->HitBy(&Shell);
  EXPECT_EQ(Player->Health(), Before - Shell.Damage - Shell.Damage / 2);
  DropObjectsFactory();
}
