// The game's real data, compiled from its sources in content/data, passes
// every check; and the checks catch the faults that would stall a stage or
// load the wrong record.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "ContentCheck.h"
#include "LevelSource.h"
#include "TableSource.h"
#include "core/GameRecords.h"
#include "support/Exceptions.h"

namespace zendrik::gamedata {
namespace {

// The four source texts the build compiles, one per file; PlantedFaultTest chooses which one to
// edit through the pointer to member Fault::File.
struct Sources {
  std::string Images, Weapons, Units, Levels;
};

// The files are read once per test process, on the first call, through a function-local static.
// Later tests copy or compile from these texts without reading the disk again. A file that cannot
// be read makes ReadTextFile throw EFOpenError in whichever test asks first.
const Sources& RealSources() {
  static const Sources S = [] {
    // ZENDRIK_CONTENT_DATA_DIR must be defined when this file is compiled, as a string naming the
    // directory that holds the content sources.
    const std::string Dir = ZENDRIK_CONTENT_DATA_DIR;
    return Sources{ReadTextFile(Dir + "/images.tbl"), ReadTextFile(Dir + "/weapons.tbl"),
                   ReadTextFile(Dir + "/units.tbl"), ReadTextFile(Dir + "/levels.txt")};
  }();
  return S;
}

// Compiled as the build compiles them, and read back from the record bytes.
struct Compiled {
  std::vector<TUnitRecord> Units;
  std::vector<TWeaponRecord> Weapons;
  LevelScript Script;
  CheckReport Report;
};

// Parses in dependency order: the catalogue first, since weapons and units look pictures up in it,
// then weapons before units, since units name weapons. Each record is encoded to bytes and decoded
// with TFieldBounds::Refuse. The checks therefore see the values as read back from the record
// bytes, and a value too large for its field throws here.
Compiled Compile(const Sources& S) {
  Compiled C;
  const ImageCatalog Images = ParseImageCatalog(S.Images, "images.tbl");
  const std::vector<TWeaponRecord> Weapons = ParseWeaponTable(S.Weapons, "weapons.tbl", Images);
  for (const TWeaponRecord& W : Weapons) {
    C.Weapons.push_back(DecodeWeaponRecord(EncodeWeaponRecord(W), TFieldBounds::Refuse));
  }
  for (const TUnitRecord& U : ParseUnitTable(S.Units, "units.tbl", Images, Weapons)) {
    C.Units.push_back(DecodeUnitRecord(EncodeUnitRecord(U), TFieldBounds::Refuse));
  }
  // The level source is expanded first (comments dropped, named paths written out) and only then
  // handed to the script parser.
  C.Script = ParseLevelScript(ExpandLevelSource(S.Levels, "levels.txt"));
  // From here on content faults arrive as entries in C.Report.Problems, which the tests inspect,
  // rather than as exceptions.
  C.Report = CheckContent(C.Units, C.Weapons, C.Script, &Images);
  return C;
}

// Precondition: a unit named Name exists in C.Units; the first one with that name is returned.
const TUnitRecord& Kind(const Compiled& C, const std::string& Name) {
  return *std::find_if(C.Units.begin(), C.Units.end(),
                       [&](const TUnitRecord& U) { return U.Name == Name; });
}

TEST(RealContent, PassesEveryCheck) {
  const Compiled C = Compile(RealSources());
  // Printing the whole problem list on failure shows every fault in one run.
  EXPECT_TRUE(C.Report.Problems.empty()) << ::testing::PrintToString(C.Report.Problems);
}

TEST(RealContent, HasTheLevelsAndKindsThePlayNeeds) {
  const Compiled C = Compile(RealSources());
  ASSERT_GE(C.Script.Levels.size(), 4u);
  // Difficulty rises: each level sends more enemy health than the one before.
  long long Previous = 0;
  for (const ScriptLevel& L : C.Script.Levels) {
    SCOPED_TRACE(L.Number);
    EXPECT_GE(L.Stages.size(), 3u);
    long long Health = 0;
    for (const ScriptStage& S : L.Stages) {
      // A level's health is the sum of MaxHealth over the kind of every unit in every one of its
      // stages; e.g. stages holding three units of kinds with 10, 10 and 40 health give 60, and
      // the next level must give more than 60.
      for (const ScriptUnit& U : S.Units) Health += Kind(C, U.Kind).MaxHealth;
    }
    EXPECT_GT(Health, Previous);
    Previous = Health;
  }
  // Every stage summary from the report must end by kStageTimeLimit.
  for (const StageSummary& S : C.Report.Stages) {
    EXPECT_LE(S.EndsBy, kStageTimeLimit) << S.Level << "." << S.Stage;
  }
  std::set<std::string> EnemyKinds;
  for (const ScriptLevel& L : C.Script.Levels) {
    for (const ScriptStage& S : L.Stages) {
      for (const ScriptUnit& U : S.Units) EnemyKinds.insert(U.Kind);
    }
  }
  // Counted over all stages of all levels: at least eight distinct kinds, with the five named
  // below among them.
  EXPECT_GE(EnemyKinds.size(), 8u);
  for (const char* Needed : {"fighter", "bomber", "interceptor", "turret", "mine"}) {
    EXPECT_TRUE(EnemyKinds.contains(Needed)) << Needed;
  }
  // The player: main gun, rockets with limited rounds, two upgrades.
  const TUnitRecord& Player = Kind(C, "Player");
  // The player carries exactly four weapons. Slot 0 must be player_weapon, and the weapon named in
  // slot 1 is looked up below as the rockets.
  ASSERT_EQ(Player.Weapons.size(), 4u);
  EXPECT_EQ(Player.Weapons[0].Name, "player_weapon");
  EXPECT_EQ(Player.ImageIndex, 0);
  // The weapon named in slot 1 must exist in C.Weapons for this dereference to be valid.
  const TWeaponRecord& Rockets =
      *std::find_if(C.Weapons.begin(), C.Weapons.end(),
                    [&](const TWeaponRecord& W) { return W.Name == Player.Weapons[1].Name; });
  EXPECT_GT(Rockets.AmmoPerShot, 0);
  // The rockets cost ammo per shot and start below their maximum.
  EXPECT_GT(Rockets.MaxAmmo, Rockets.Ammo);
}

// The art is drawn from the README's tables: they must number the pictures
// as the records do.
TEST(RealContent, ReadmeNumbersThePicturesAsTheCatalogue) {
  const std::string Readme = ReadTextFile(std::string(ZENDRIK_CONTENT_DATA_DIR) + "/README.md");
  const ImageCatalog Images = ParseImageCatalog(RealSources().Images, "images.tbl");
  for (const auto& [List, Items] : Images.Lists) {
    // Section is where the list's heading begins. A row counts only if it is found after that
    // heading and before the next "### " heading. Section + 4 steps past the current heading's own
    // "### ".
    const size_t Section = Readme.find("### " + List);
    ASSERT_NE(Section, std::string::npos) << List;
    for (size_t I = 0; I < Items.size(); ++I) {
      // For item 0 named X, 32 wide, 16 high, 4 frames the row must read "| 0 | X | 32×16 | 4 |".
      // The separator is the multiplication sign, not the letter x.
      const std::string Row = "| " + std::to_string(I) + " | " + Items[I].Name + " | " +
                              std::to_string(Items[I].Width) + "×" +
                              std::to_string(Items[I].Height) + " | " +
                              std::to_string(Items[I].Frames) + " |";
      const size_t At = Readme.find(Row, Section);
      // In the last section there is no later heading, so find returns npos, the largest size_t,
      // and the comparison still holds.
      EXPECT_TRUE(At != std::string::npos && Readme.find("### ", Section + 4) > At)
          << List << ": " << Row;
    }
  }
}

// One planted fault: a text edit to a copy of the real sources, and a fragment that must appear in
// one of the reported problems.
struct Fault {
  const char* Name;
  // Pointer to member choosing which of the four texts is edited.
  std::string Sources::*File;
  std::string From;  // its first occurrence is replaced
  std::string To;
  const char* Problem;  // part of one of the problems found
};

// Cases show by their names in test listings.
void PrintTo(const Fault& Case, std::ostream* Out) { *Out << Case.Name; }

class PlantedFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(PlantedFaultTest, IsFound) {
  const Fault& F = GetParam();
  Sources S = RealSources();
  std::string& Text = S.*F.File;
  // Only the first occurrence is replaced. If From is absent, the real content has drifted from
  // the case, and the test stops here instead of checking an unedited source.
  const size_t At = Text.find(F.From);
  ASSERT_NE(At, std::string::npos) << "the content changed: " << F.From;
  Text.replace(At, F.From.size(), F.To);
  // Each fault must surface as a report entry; an exception from Compile escapes and fails the
  // test.
  const std::vector<std::string> Problems = Compile(S).Report.Problems;
  EXPECT_TRUE(std::any_of(Problems.begin(), Problems.end(), [&](const std::string& P) {
    return P.find(F.Problem) != std::string::npos;
  })) << ::testing::PrintToString(Problems);
}

// The last argument names each instance by Fault::Name, so failures show as
// Content/PlantedFaultTest.IsFound/<Name>.
INSTANTIATE_TEST_SUITE_P(
    Content, PlantedFaultTest,
    ::testing::Values(
        // The loop range of the format's own example: loop_pos without loop_count.
        Fault{"LoopRangePastTheEnd", &Sources::Levels,
              "movements boss_sway loop_pos 1 loop_count 3", "movements boss_sway loop_pos 1",
              "unit B1 repeats commands 1..5 of a program of 5 commands (0..4)"},
        Fault{"UnknownUnitKind", &Sources::Levels, "unit fighter name f01 start_x 110",
              "unit fightr name f01 start_x 110", "is of kind fightr, which Units.dat lacks"},
        Fault{"ShotThatStaysInTheBand", &Sources::Weapons,
              "shot blaster  sound EnemyBlaster  speed 0 4  path { 100 V ; }",
              "shot blaster  sound EnemyBlaster  speed 2 4  path { 100 > ; }",
              "weapon \"blaster\", barrel 1: a shot fired at Y = 0 stays in the band 0..800 of Y"},
        Fault{"ShotCirclingOnTheSpot", &Sources::Weapons,
              "path { 14 V ; 12 V > ; 8 > ; 4 ^ > ; 2 ^ ; 4 ^ < ; 8 < ; 12 V < ; }",
              "path { 14 V ; 12 V > ; 8 > ; 12 ^ > ; 14 ^ ; 12 ^ < ; 8 < ; 12 V < ; }",
              "weapon \"spiral4\", barrel 1: a shot fired at Y = 30 stays in the band"},
        Fault{"HoverWithoutTimeLive", &Sources::Levels, "time_live 8 movements hover",
              "movements hover", "unit a01 never leaves the field"},
        Fault{"ExitPathThatStaysOnTheField", &Sources::Levels,
              "path boss_sway { 180 V ; 120 < ; 240 > ; 120 < ; 2000 ^ ; }",
              "path boss_sway { 180 V ; 120 < ; 240 > ; 120 < ; 2000 ; }",
              "unit B1 never leaves the field"},
        Fault{"NeverEnabled", &Sources::Levels, "time_to_enabled 16 movements dive",
              "time_to_enabled -1 movements dive", "unit f10 has a negative time_to_enabled"},
        Fault{"WrongEnemiesCount", &Sources::Levels, "enemies_count 10", "enemies_count 9",
              "enemies_count 9 but 10 units"},
        Fault{"UnknownBonusClass", &Sources::Levels, "bonus TKillEmAll", "bonus TKillThemAll",
              "drops TKillThemAll, which is no bonus class"},
        // An escort that comes at the last moment, with a bonus to drop.
        Fault{"StageLongerThanFiveMinutes", &Sources::Levels, "time_to_enabled 48",
              "time_to_enabled 290", "level 1 stage 3 may run 304 s, more than 300 s"},
        Fault{"LevelWithoutBoss", &Sources::Levels, "unit boss1 name B1", "unit bomber name B1",
              "the last stage of level 1 has no boss"},
        Fault{"PartOutOfStepWithItsBoss", &Sources::Levels,
              "name B3R start_x 346 start_y -130 speed_x 0.5 speed_y 0.5 time_to_enabled 1 "
              "time_live 90",
              "name B3R start_x 346 start_y -130 speed_x 0.5 speed_y 0.5 time_to_enabled 1 "
              "time_live 70",
              "part B3R does not move with its boss B3"},
        Fault{"NameThatExtendsAnotherFromLevelThree", &Sources::Levels,
              "unit ace name a01 start_x 440 start_y -60 speed_x 2 speed_y 2 time_to_enabled 15",
              "unit ace name a0 start_x 440 start_y -60 speed_x 2 speed_y 2 time_to_enabled 15",
              "destroying a0 would destroy a02"},
        // The Fortress's gun hung over the core's lower edge, as it once did.
        Fault{"PartCoveringItsCore", &Sources::Levels, "name B4G start_x 206 start_y -36",
              "name B4G start_x 206 start_y -60", "part B4G covers its boss B4 for"},
        Fault{"NameUsedTwice", &Sources::Levels, "name f02", "name f01",
              "the name f01 is used twice in the stage"},
        Fault{"PlayerWithoutRockets", &Sources::Units, "  weapon player_rockets  6,8  44,8\n", "",
              "the player carries 3 weapons"}),
    [](const ::testing::TestParamInfo<Fault>& Info) { return std::string(Info.param.Name); });

// Every occurrence is removed, not just the first, so no unit drops a TKillEmAll. The report must
// then hold exactly that one problem and nothing else.
TEST(PlantedFault, BonusClassNobodyDropsIsFound) {
  Sources S = RealSources();
  // Each pass searches from the start of the text again; the loop ends once no occurrence remains.
  for (size_t At; (At = S.Levels.find("bonus TKillEmAll")) != std::string::npos;) {
    S.Levels.erase(At, std::string("bonus TKillEmAll").size());
  }
  const std::vector<std::string> Problems = Compile(S).Report.Problems;
  EXPECT_EQ(Problems, std::vector<std::string>{"no enemy drops a TKillEmAll"});
}

// Renames the boss's two parts, so the problem list must hold a single entry saying B3 has no
// parts.
TEST(PlantedFault, BossWithoutPartsFromLevelThreeIsFound) {
  Sources S = RealSources();
  for (const char* Part : {"name B3L", "name B3R"}) {
    // Part + 6 skips "name B", so "name B3L" (8 characters) becomes "name P3L". Both names must be
    // present: a failed find gives npos, and replace then throws std::out_of_range.
    S.Levels.replace(S.Levels.find(Part), 8, std::string("name P") + (Part + 6));
  }
  const std::vector<std::string> Problems = Compile(S).Report.Problems;
  ASSERT_EQ(Problems.size(), 1u) << ::testing::PrintToString(Problems);
  EXPECT_NE(Problems[0].find("the boss B3 of level 3 has no parts"), std::string::npos);
}

}  // namespace
}  // namespace zendrik::gamedata
