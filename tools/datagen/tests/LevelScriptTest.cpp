/*
 * Tests the level script parser and the source expander that feeds it. ParseLevelScript turns
 * script text into levels, stages and units with their movement commands. Here it is checked field
 * by field against an example file and against the game's token rules, and a table of malformed
 * scripts must each throw EParserError naming the offending line. ExpandLevelSource is tested on
 * its own. It drops # comments and path definitions, writes each named path out as its braced
 * commands, and reports its errors as "file:line:".
 */
#include <gtest/gtest.h>

#include "LevelScript.h"
#include "LevelSource.h"
#include "core/Parser.h"
#include "support/Exceptions.h"

namespace zendrik::gamedata {
namespace {

using enum TDirection;

// The example file of the level format, as the game accepts it.
const char* const kExample = R"(levels_count = 2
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
unit boss  name boss  start_x 200  start_y -100  movements { 150 V ; 200 < ; 200 > ; }  loop_pos 1  autolooped true  end
end
end
level 2
stages_count 1
stage 1
enemies_count 0
end
end
)";

TEST(LevelScript, ReadsTheExampleFile) {
  const LevelScript S = ParseLevelScript(kExample);
  EXPECT_EQ(S.LevelsCount, 2);
  ASSERT_EQ(S.Levels.size(), 2u);
  const ScriptLevel& L1 = S.Levels[0];
  EXPECT_EQ(L1.StagesCount, 2);
  ASSERT_EQ(L1.Stages.size(), 2u);
  ASSERT_EQ(L1.Stages[0].Units.size(), 2u);
  const ScriptUnit& F1 = L1.Stages[0].Units[0];
  EXPECT_EQ(F1.Line, 6);
  EXPECT_EQ(F1.Kind, "fighter");
  EXPECT_EQ(F1.Name, "f1");
  EXPECT_EQ(F1.StartX, 120);
  EXPECT_EQ(F1.StartY, -40);
  EXPECT_EQ(F1.SpeedX, 2);  // a new enemy's speed
  EXPECT_EQ(F1.SpeedY, 1.5);
  EXPECT_EQ(F1.TimeToEnabled, 2);
  EXPECT_EQ(F1.TimeLive, 30);
  EXPECT_EQ(F1.Movements, (std::vector<MoveCommand>{
                              {300, Down}, {100, Down | Left}, {100, Down | Right}, {400, Up}}));
  EXPECT_EQ(F1.LoopPos, 1);
  EXPECT_EQ(F1.LoopCount, 2);
  EXPECT_TRUE(F1.Autolooped);
  EXPECT_EQ(F1.Bonus, "TAmmoBonus");
  const ScriptUnit& F2 = L1.Stages[0].Units[1];
  // An absent time_live reads as -1 and an absent autolooped as false; an absent loop_count reads
  // as 0 (checked just below).
  EXPECT_EQ(F2.TimeLive, -1);
  EXPECT_FALSE(F2.Autolooped);
  EXPECT_EQ(L1.Stages[1].Units[0].LoopCount, 0);
  EXPECT_TRUE(S.Levels[1].Stages[0].Units.empty());
}

// Shows the token rules: "=" needs no spaces, $ marks a hexadecimal integer, and reals take
// exponents. A number given for a Boolean, such as autolooped 2, is accepted as true. Commands
// need no spaces, and "0;" is a zero-length command with no direction.
TEST(LevelScript, TokensFollowTheGameRules) {
  const LevelScript S = ParseLevelScript(
      "levels_count=1 level 1 stages_count 1 stage $1 enemies_count 1\n"
      "unit fighter name x start_x $FFFFFFFF start_y -5 speed_x 1.25e1 speed_y 3\n"
      "  autolooped 2 movements {20 V<;0;} end\n"
      "end end");
  ASSERT_EQ(S.Levels.size(), 1u);
  const ScriptUnit& U = S.Levels[0].Stages[0].Units[0];
  EXPECT_EQ(S.Levels[0].Stages[0].Number, 1);
  EXPECT_EQ(U.StartX, -1);  // the low 32 bits
  EXPECT_EQ(U.StartY, -5);
  EXPECT_EQ(U.SpeedX, 12.5);
  EXPECT_EQ(U.SpeedY, 3);
  EXPECT_TRUE(U.Autolooped);
  EXPECT_EQ(U.Movements, (std::vector<MoveCommand>{{20, Down | Left}, {0, {}}}));
  // A NUL ends the text.
  EXPECT_EQ(ParseLevelScript(std::string("levels_count = 0\n\0garbage", 25)).LevelsCount, 0);
}

// One malformed script, and a fragment its EParserError message must contain.
struct BadScript {
  const char* Name;
  std::string Text;
  const char* Message;
};

// Cases show by their names in test listings.
void PrintTo(const BadScript& Case, std::ostream* Out) { *Out << Case.Name; }

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

// Only EParserError is caught; a parse that returns, or any other exception, fails the test.
TEST_P(BadScriptTest, FailsWithTheLine) {
  try {
    ParseLevelScript(GetParam().Text);
    FAIL() << "accepted";
  } catch (const EParserError& E) {
    EXPECT_NE(std::string(E.what()).find(GetParam().Message), std::string::npos) << E.what();
  }
}

std::string InUnit(const std::string& Body) {
  return "levels_count = 1\nlevel 1\nstages_count 1\nstage 1\nenemies_count 1\nunit fighter\n" +
         Body + "\nend\nend\nend\n";
}

INSTANTIATE_TEST_SUITE_P(
    Script, BadScriptTest,
    ::testing::Values(
        BadScript{"NoHeader", "level 1", "\"levels_count\" expected but \"level\" found on line 1"},
        BadScript{"StagesCountWithEquals", "levels_count = 1\nlevel 1\nstages_count = 2\n",
                  "Digit expected but \"=\" found on line 3"},
        BadScript{"StageWithoutEnemiesCount",
                  "levels_count = 1\nlevel 1\nstages_count 1\nstage 1\nunit f end\nend\nend",
                  "\"enemies_count\" expected but \"unit\" found on line 5"},
        BadScript{"UnknownKeyword", InUnit("time_to_enable 3"),
                  "unknown unit keyword \"time_to_enable\" on line 7"},
        BadScript{"RealWhereAnIntegerBelongs", InUnit("start_x 1.5"),
                  "'1.5' is not a valid integer value on line 7"},
        BadScript{"CommaInASpeed", InUnit("speed_y 1,5"), "on line 7"},
        BadScript{"NotABoolean", InUnit("autolooped yes"), "a Boolean expected"},
        BadScript{"KeywordTwice", InUnit("name a\nname b"), "name given twice on line 8"},
        BadScript{"CommandNotClosed", InUnit("movements { 50 V }"),
                  "a command not closed by \";\" before \"}\" on line 7"},
        BadScript{"TwoDurations", InUnit("movements { 10 20 < ; }"),
                  "a command with two durations on line 7"},
        BadScript{"LowerCaseDirection", InUnit("movements { 10 v ; }"),
                  "\"v\" is not part of a movement command on line 7"},
        BadScript{"DirectionTwice", InUnit("movements { 10 V V ; }"), "direction V given twice"},
        BadScript{"NoDuration", InUnit("movements { V ; }"), "a command without its duration"},
        BadScript{"StringName", InUnit("name 'f1'"), "a name expected"},
        BadScript{"UnclosedString", InUnit("name 'f1"), "Invalid string constant on line 7"},
        BadScript{"UnitNotClosed",
                  "levels_count = 1\nlevel 1\nstages_count 1\nstage 1\nenemies_count 1\nunit f\n",
                  "\"end\" of the unit expected on line 7"},
        BadScript{"LineTooLong", "levels_count = 1\n" + std::string(4096, ' ') + "\n",
                  "Line too long on line 2"}),
    [](const ::testing::TestParamInfo<BadScript>& Info) { return std::string(Info.param.Name); });

// In the expected text, the header comment, the path definition and both trailing comments are
// gone. Of the two blank lines one is left, and "movements down" becomes the path's commands in
// braces.
TEST(LevelSource, CommentsGoAndPathsAreWrittenOut) {
  const std::string Source =
      "# The header comment.\n"
      "path down { 100 V ;\n"
      "            50 V < ; }   # a path over two lines\n"
      "levels_count = 1  # trailing\n"
      "\n"
      "\n"
      "unit f name a movements down loop_pos 1 end\n"
      "unit f name b movements { 1 ^ ; } end\n";
  EXPECT_EQ(ExpandLevelSource(Source, "levels.txt"),
            "levels_count = 1\n"
            "\n"
            "unit f name a movements { 100 V ; 50 V < ; } loop_pos 1 end\n"
            "unit f name b movements { 1 ^ ; } end\n");
}

TEST(LevelSource, BadPathsFailWithTheLine) {
  struct Case {
    const char* Source;
    const char* Message;
  };
  for (const Case& C :
       {Case{"levels_count = 1\nunit f movements dwn end", "levels.txt:2: no path \"dwn\""},
        Case{"path a { 1 V ; }\npath a { 2 V ; }", "levels.txt:2: path \"a\" is defined twice"},
        Case{"\npath a { 1 V ;\nunit f end", "levels.txt:2: path without its \"}\""},
        Case{"path { 1 V ; }", "levels.txt:1: a path is written"},
        Case{"unit f name 'a' end", "levels.txt:1: quoted strings"}}) {
    try {
      ExpandLevelSource(C.Source, "levels.txt");
      ADD_FAILURE() << C.Source;
    } catch (const ExException& E) {
      EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos) << E.what();
    }
  }
}

}  // namespace
}  // namespace zendrik::gamedata
