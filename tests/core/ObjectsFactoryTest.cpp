/*
 * Tests the objects factory against unit, weapon and level files it reads from disk, which each
 * test writes into its own temporary folder. SetUp writes binary unit and weapon records with the
 * RecordBytes helpers and points the factory at them. Script writes a text level file, opens it
 * and reads its header. Stages are then loaded with LoadStage, and the tests check the enemies
 * each stage holds or the error message LoadStage throws. The Registry tests use the shared
 * factory and player creators rather than the fixture's own factory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "RecordBytes.h"
#include "core/Enemy.h"
#include "core/ObjectsFactory.h"
#include "core/Registry.h"
#include "core/Stage.h"
#include "core/Weapon.h"
#include "support/Exceptions.h"

using namespace zendrik;
using namespace zendrik::testdata;

namespace {

// Direction bits as WeaponRecord stores them, one byte per bit, so Down | Left is 5.
constexpr uint8_t Down = 1, Up = 2, Left = 4, Right = 8;

class ObjectsFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unit file holds two records back to back. The fighter's gun gets three offset pairs but
    // has only two barrels, and the bomb gets one. The boss record is last, and LoadUnit falls
    // back to it for names it does not know.
    WriteFile(Units, UnitRecord({.Name = "fighter",
                                 .Image = 3,
                                 .MaxHealth = 40,
                                 .Health = 30,
                                 .Scores = 150,
                                 .Lives = 2,
                                 .FireProbability = 25,
                                 .Weapons = {{"gun", {{-4, 10}, {4, 10}, {99, 99}}},
                                             {"bomb", {{0, 20}}}}}) +
                          UnitRecord({.Name = "boss", .Image = 9}));
    // Rate 120 per minute comes back as a 500 ms cooldown interval, since 60000 / 120 = 500. The
    // bomb's `{{}}` is one barrel with every field left at zero.
    WriteFile(Weapons,
              WeaponRecord({.Name = "gun",
                            .Damage = 12,
                            .Rate = 120,
                            .Barrels = {{.Image = 2, .Sound = 3, .SpeedY = 4,
                                         .Commands = {{Down, 200}, {Down | Left, 5}}},
                                        {.Image = 2, .SpeedX = 1, .SpeedY = 4}}}) +
                  WeaponRecord({.Name = "bomb", .Ammo = 5, .MaxAmmo = 9, .Barrels = {{}}}));
    Factory.UnitsPath = Units;
    Factory.WeaponsPath = Weapons;
  }
  void TearDown() override {
    // Removes the level file too, even in tests that never wrote it; std::remove then just fails
    // without effect.
    for (const std::string* P : {&Units, &Weapons, &Levels}) std::remove(P->c_str());
  }
  // Opens Text as the level file and reads its header.
  void Script(const std::string& Text) {
    // The order matters: the file must exist before OpenLevels, and ReadHeader sets LevelsCount
    // from the header line.
    WriteFile(Levels, Text);
    Factory.OpenLevels(Levels);
    Factory.ReadHeader();
  }
  // Always loads from level 1. Returns the exception's text, or "no error" when LoadStage returns
  // normally.
  std::string LoadError(int Stage) {
    try {
      Factory.LoadStage(1, Stage);
    } catch (const std::exception& E) {
      return E.what();
    }
    return "no error";
  }

  // One set of files per test: CTest runs the cases in parallel processes.
  std::string Base = ::testing::TempDir() +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string Units = Base + "_Units.dat", Weapons = Base + "_Weapons.dat",
              Levels = Base + "_Levels.dat";
  TObjectsFactory Factory;
};

// Casts without checking, so it relies on every pending item of a loaded stage being a TEnemy.
TEnemy* Pending(TStage& Stage, int Index) { return static_cast<TEnemy*>(Stage.Pending.Items(Index)); }

}  // namespace

TEST_F(ObjectsFactoryTest, LoadUnitCopiesTheRecordAndItsWeapons) {
  TEnemy Enemy(nullptr);
  Factory.LoadUnit(Enemy, "fighter");
  EXPECT_EQ(Enemy.KindName, "fighter");
  EXPECT_EQ(Enemy.ImageIndex, 3);
  EXPECT_EQ(Enemy.MaxHealth, 40);
  EXPECT_EQ(Enemy.Health(), 30);
  EXPECT_EQ(Enemy.Scores(), 150);
  // The record's Lives of 2 is not used.
  EXPECT_EQ(Enemy.Lives(), 0);  // an enemy's MaxLives is 0
  EXPECT_EQ(Enemy.FireProbability, 25);
  ASSERT_EQ(Enemy.Weapons().Count(), 2);
  TWeapon* Gun = Enemy.Weapons().Typed(0);
  EXPECT_EQ(Enemy.CurrentWeapon(), Gun);
  EXPECT_EQ(Gun->Damage, 12);
  // 60000 / 120 = 500 ms.
  EXPECT_EQ(Gun->Cooldown().Interval(), 500);
  ASSERT_EQ(Gun->BarrelCount(), 2);  // the third offset pair is not used
  EXPECT_EQ(Gun->Barrels(0)->OffsetX, -4);
  EXPECT_EQ(Gun->Barrels(1)->OffsetX, 4);
  EXPECT_EQ(Gun->Barrels(0)->SoundIndex, 3);
  ASSERT_EQ(Gun->Barrels(0)->Commands.size(), 2u);
  // MoveCommand holds the duration first, then the direction bits: 5 ms Down | Left, matching the
  // record's {Down | Left, 5}.
  EXPECT_EQ(Gun->Barrels(0)->Commands[1],
            (MoveCommand{5, TDirection::Down | TDirection::Left}));
  EXPECT_EQ(Enemy.Weapons().Typed(1)->Ammo(), 5);
  EXPECT_EQ(Enemy.Weapons().Typed(1)->Barrels(0)->OffsetY, 20);

  // The same Enemy is loaded again, and its old weapons are replaced rather than added to, since
  // the boss has none.
  Factory.LoadUnit(Enemy, "nobody");  // unknown kinds take the last record
  EXPECT_EQ(Enemy.KindName, "boss");
  EXPECT_EQ(Enemy.Weapons().Count(), 0);
}

TEST_F(ObjectsFactoryTest, ReadsStagesInFileOrder) {
  // Within `movements`, each command is a duration, then direction symbols, ended by ';'. For
  // example `100 V <` gives 100 with Down | Left.
  Script(R"(levels_count = 2
level 1
stages_count 2
stage 1
enemies_count 2
unit fighter
  name f1  start_x 120  start_y -40  speed_y 1.5
  time_to_enabled 2  time_live 30
  movements { 300 V ; 100 V < ; 100 V > ; 400 ^ ; }
  loop_pos 1  loop_count 2  autolooped true
  bonus TAmmoBonus
end
unit fighter  name f2  start_x 360  start_y -40  movements { 600 V ; }  end
end
stage 2
enemies_count 1
unit boss  name boss  start_x 200  start_y -100  movements { 150 V ; 200 < ; 200 > ; }  loop_pos 1  autolooped 1  end
end
end
level 2
stages_count 1
stage 1
enemies_count 0
end
end
)");
  EXPECT_EQ(Factory.LevelsCount, 2);
  std::unique_ptr<TStage> S1 = Factory.LoadStage(1, 1);
  ASSERT_NE(S1, nullptr);
  // StagesCount comes from the level being read, so it is 2 here and becomes 1 after level 2 is
  // loaded.
  EXPECT_EQ(Factory.StagesCount, 2);
  EXPECT_EQ(S1->Number, 1);
  EXPECT_EQ(S1->EnemiesCount, 2);
  ASSERT_EQ(S1->Pending.Count(), 2);
  TEnemy* F1 = Pending(*S1, 0);
  EXPECT_EQ(F1->Name, "f1");
  EXPECT_EQ(F1->GetX(), 120);
  EXPECT_EQ(F1->GetY(), -40);
  EXPECT_DOUBLE_EQ(F1->SpeedY(), 1.5);
  // speed_x is not in f1's script, yet 2 is expected.
  EXPECT_DOUBLE_EQ(F1->SpeedX(), 2);
  EXPECT_EQ(F1->TimeToEnabled, 2);
  EXPECT_EQ(F1->TimeLive, 30);
  EXPECT_EQ(F1->Bonus(), "TAmmoBonus");
  const TActionControl& P = F1->ActionControl();
  EXPECT_EQ(P.Commands, (std::vector<MoveCommand>{
                            {300, TDirection::Down},
                            {100, TDirection::Down | TDirection::Left},
                            {100, TDirection::Down | TDirection::Right},
                            {400, TDirection::Up}}));
  EXPECT_EQ(P.LoopPos, 1);
  EXPECT_EQ(P.LoopCount, 2);
  EXPECT_TRUE(P.Autolooped);
  EXPECT_EQ(Pending(*S1, 1)->Name, "f2");
  EXPECT_EQ(F1->OwnerStage(), S1.get());

  std::unique_ptr<TStage> S2 = Factory.LoadStage(1, 2);
  ASSERT_EQ(S2->Pending.Count(), 1);
  EXPECT_TRUE(Pending(*S2, 0)->ActionControl().Autolooped);
  EXPECT_EQ(Pending(*S2, 0)->KindName, "boss");

  std::unique_ptr<TStage> S3 = Factory.LoadStage(2, 1);
  EXPECT_EQ(Factory.StagesCount, 1);
  EXPECT_EQ(S3->EnemiesCount, 0);
  EXPECT_EQ(S3->Pending.Count(), 0);
  EXPECT_EQ(LoadError(2), "Not found \"stage 2 \". End of file found on line 26");
}

TEST_F(ObjectsFactoryTest, GrammarEdgeCases) {
  // No "level" line is needed before the first stage, and "levels_count=3" parses without spaces.
  Script(
      "levels_count=3\nstages_count = 2\nstage 1\nenemies_count 1\n"
      "unit fighter movements { 50 V } end\n"
      "unit fighter movements { 10 20 < ; 5 v ; 7 V V > x ; } autolooped TRUE end\n"
      "end\n");
  EXPECT_EQ(Factory.LevelsCount, 3);
  std::unique_ptr<TStage> S = Factory.LoadStage(1, 1);
  EXPECT_EQ(Factory.StagesCount, 0);  // "=" stands where the number should
  ASSERT_EQ(S->Pending.Count(), 2);
  // `{ 50 V }` has no closing ';', so no command is stored.
  EXPECT_TRUE(Pending(*S, 0)->ActionControl().Commands.empty());
  // In `10 20 <` the later number wins. Lower-case `v` adds no direction, so the command keeps an
  // empty set. `V V >` is still just Down | Right, and `x` is skipped.
  EXPECT_EQ(Pending(*S, 1)->ActionControl().Commands,
            (std::vector<MoveCommand>{{20, TDirection::Left},
                                      {5, {}},
                                      {7, TDirection::Down | TDirection::Right}}));
  EXPECT_TRUE(Pending(*S, 1)->ActionControl().Autolooped);
}

TEST_F(ObjectsFactoryTest, BooleansReadTheValueOfTheirToken) {
  // Any nonzero number reads as true. `$100000000` has zero low 32 bits, so it is false. Only the
  // word "true", in any case, reads true; other words and malformed numbers read false.
  const std::pair<const char*, bool> Cases[] = {
      {"true", true}, {"tRuE", true},  {"false", false},      {"7", true},    {"0", false},
      {"-1", true},   {"$1", true},    {"$0", false},         {"1.0d", true}, {"0.0d", false},
      {"2.5", true},  {"0e5", false},  {"$100000000", false},  // the low 32 bits
      {"yes", false}, {"1.2.3", false}};                       // neither word nor number
  for (const auto& [Token, Expected] : Cases) {
    // Closes the previous case's file so Script can open the rewritten one.
    Factory.CloseLevels();
    Script(std::string("levels_count = 1\nstage 1\nenemies_count 1\nunit fighter autolooped ") +
           Token + " end\nend\n");
    std::unique_ptr<TStage> S = Factory.LoadStage(1, 1);
    ASSERT_EQ(S->Pending.Count(), 1) << Token;
    EXPECT_EQ(Pending(*S, 0)->ActionControl().Autolooped, Expected) << Token;
  }
}

TEST_F(ObjectsFactoryTest, ErrorsNameTheLine) {
  struct {
    const char* Text;
    const char* Message;
  } Cases[] = {
      {"levels_count = 1\nstage 1\nunit fighter end\nend\n", "\"unit\" expected on line 3"},
      {"levels_count = 1\nstage x\n", "Digit expected but x found on line 2"},
      {"levels_count = 1\nstage 1\nenemies_count 1\nunit fighter\n start_x 1.5 end\nend\n",
       "'1.5' is not a valid integer value on line 5"},
      {"levels_count = 1\nstage 1\nenemies_count 1\nunit fighter speed_x fast end\nend\n",
       "'fast' is not a valid floating point value on line 4"},
      {"levels_count = 1\nstage 1\nenemies_count 1\nunit fighter movements 5 end\nend\n",
       "Expected { on line 4"},
  };
  for (auto& C : Cases) {
    Factory.CloseLevels();
    Script(C.Text);
    EXPECT_EQ(LoadError(1), C.Message) << C.Text;
  }
}

TEST_F(ObjectsFactoryTest, BadHeadersLeaveNoLevels) {
  // The cases are a misspelled key, a missing "=", a value that is not a number, and an empty
  // file.
  for (const char* Text : {"level_count = 2\n", "levels_count 2\n", "levels_count = x\n", ""}) {
    Factory.CloseLevels();
    // Resetting the count makes each case start from 0, so the check reads only what that header
    // set.
    Factory.LevelsCount = 0;
    Script(Text);
    EXPECT_EQ(Factory.LevelsCount, 0) << Text;
    EXPECT_FALSE(Factory.LevelsOpen()) << Text;
    // Without an open level file, LoadStage returns null rather than throwing.
    EXPECT_EQ(Factory.LoadStage(1, 1), nullptr);
  }
  Factory.OpenLevels(Levels + ".missing");
  EXPECT_FALSE(Factory.LevelsOpen());
}

TEST(Registry, PlayerCreatorsRefuseEmptyAndUnknownSlots) {
  try {
    // 12 is within range but has no creator, while 71 is above the limit of 70; each gets its own
    // message.
    CreatePlayerByID(12);
    FAIL();
  } catch (const EIDError& E) {
    EXPECT_STREQ(E.what(), "No player assigned with ID = 12.");
  }
  try {
    CreatePlayerByID(71);
    FAIL();
  } catch (const EIDError& E) {
    EXPECT_STREQ(E.what(), "player ID = 71 maybe rather than MAX_ID = 70");
  }
}

TEST(Registry, FactoryStartsFromThePlainFileNames) {
  // Dropping the shared factory first makes ObjectsFactory build a fresh one. Dropping it again at
  // the end keeps the state from leaking into later tests.
  DropObjectsFactory();
  TObjectsFactory& Factory = ObjectsFactory();
  EXPECT_EQ(Factory.UnitsPath, "Units.dat");
  EXPECT_EQ(Factory.WeaponsPath, "Weapons.dat");
  EXPECT_EQ(Factory.LevelsCount, 0);  // no level file in the working folder
  DropObjectsFactory();
}
