/*
 * Checks the built data files against each other and against the loader: every unit record loads
 * through the objects factory and names only weapons of the weapon file, every unit block of the
 * level file has a unit record, and the scene hands out every stage level by level. Before each
 * test the fixture sets up the model, drops the factory and loads the three files afresh, and it
 * drops the factory again afterwards, so no test sees data another one loaded.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Enemy.h"
#include "core/GameRecords.h"
#include "core/ObjectsFactory.h"
#include "core/Parser.h"
#include "core/Player.h"
#include "core/PlayerControl.h"
#include "core/Registry.h"
#include "core/Scene.h"
#include "core/Stage.h"
#include "core/Weapon.h"

using namespace zendrik;

namespace {

// The trailing slash lets the file names below be appended directly.
const std::string Dir = ZENDRIK_GAME_FILES_DIR "/";
const std::string Units = Dir + "Units.dat", Weapons = Dir + "Weapons.dat",
                  Levels = Dir + "Levels.dat";

// The names of all records of a file.
template <class TRecord>
std::vector<std::string> RecordNames(const std::vector<TRecord>& Records) {
  std::vector<std::string> Names;
  for (const TRecord& Record : Records) Names.push_back(Record.Name);
  return Names;
}

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitModel();
    DropObjectsFactory();
    LoadGameData(Units, Weapons, Levels);
  }
  void TearDown() override { DropObjectsFactory(); }
};

}  // namespace

TEST_F(GameDataTest, EveryRecordLoadsWithTheWeaponsItNames) {
  const auto UnitNames = RecordNames(ReadUnitRecords(Units));
  const auto WeaponNames = RecordNames(ReadWeaponRecords(Weapons));
  ASSERT_GE(UnitNames.size(), 9u);  // the player and at least 8 enemy kinds
  const std::set<std::string> WeaponSet(WeaponNames.begin(), WeaponNames.end());
  EXPECT_TRUE(WeaponSet.count("player_weapon"));
  for (const std::string& Name : UnitNames) {
    // A bare enemy with no stage takes each record in turn, the player's record included.
    TEnemy Unit(nullptr);
    ObjectsFactory().LoadUnit(Unit, Name);
    EXPECT_EQ(Unit.KindName, Name);
    // The weapon slots are read from the record itself, not from the loaded unit.
    for (const TUnitWeaponSlot& Slot : FindUnitRecord(Units, Name).Weapons) {
      EXPECT_TRUE(WeaponSet.count(Slot.Name)) << Name << " names the missing weapon " << Slot.Name;
    }
  }
  std::unique_ptr<TCustomUnit> Player = ObjectsFactory().CreatePlayer();
  EXPECT_EQ(Player->KindName, "Player");
  ASSERT_GE(Player->Weapons().Count(), 4);  // main, rockets, two upgrades
  EXPECT_GT(Player->Weapons().Typed(1)->MaxAmmo(), 0);
  EXPECT_GT(Player->Weapons().Typed(1)->Ammo(), 0);
}

TEST_F(GameDataTest, EveryUnitKindOfTheLevelFileHasItsRecord) {
  std::ifstream File(Levels, std::ios::binary);
  TParser Parser(File);
  int UnitBlocks = 0;
  while (Parser.Token() != TParser::toEOF) {
    if (Parser.TokenSymbolIs("unit")) {
      // After the word unit the next token is the kind's name; the outer NextToken then steps past
      // it.
      Parser.NextToken();
      EXPECT_EQ(FindUnitRecord(Units, Parser.TokenString()).Name, Parser.TokenString())
          << "line " << Parser.SourceLine();
      ++UnitBlocks;
    }
    Parser.NextToken();
  }
  EXPECT_GT(UnitBlocks, 0);
}

TEST_F(GameDataTest, TheSceneLoadsEveryStageInOrder) {
  TZKPlayerControl Control(nullptr);
  std::unique_ptr<TCustomUnit> Player = ObjectsFactory().CreatePlayer();
  Control.Unit = Player.get();
  TScene Scene({0, 0, 800, 600}, &Control);
  // These locals hide the file's Levels and Units paths for the rest of the test.
  const int Levels = ObjectsFactory().LevelsCount;
  EXPECT_GE(Levels, 4);
  std::vector<int> StagesPerLevel;
  int Units = 0;
  while (TStage* Stage = Scene.NextStage()) {
    // A level number above the count of levels seen so far opens a new level with no stages yet,
    // so stage numbers are expected to restart at 1 in each level.
    if (Scene.LevelNumber > static_cast<int>(StagesPerLevel.size())) StagesPerLevel.push_back(0);
    ++StagesPerLevel.back();
    EXPECT_EQ(Stage->Number, StagesPerLevel.back());
    EXPECT_GT(Stage->Pending.Count(), 0);
    EXPECT_EQ(Stage->EnemiesCount, Stage->Pending.Count()) << "level " << Scene.LevelNumber;
    Units += Stage->Pending.Count();
  }
  EXPECT_EQ(static_cast<int>(StagesPerLevel.size()), Levels);
  for (int Count : StagesPerLevel) EXPECT_GE(Count, 3);
  EXPECT_GT(Units, 0);
}
