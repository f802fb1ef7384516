/*
 * Exercises the movement program of a unit: a list of commands, each a duration in ticks and a set
 * of directions, that Step plays a number of ticks at a time, with a range of commands that may
 * repeat. The fixture's enemy moves one unit per tick on each axis, so positions read as tick
 * counts, and its OnMove handler records each notified position in Moves. The tests cover ticks
 * carried past a command's end, entry commands before a repeated range, a program that stops,
 * leaving the field, copying with Assign, and settings that point past the commands.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "core/Enemy.h"
#include "core/Shoot.h"
#include "core/Stage.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

constexpr TDirections Down = TDirection::Down;
constexpr TDirections Up = TDirection::Up;
constexpr TDirections Left = TDirection::Left;
constexpr TDirections Right = TDirection::Right;

using TPoints = std::vector<std::pair<double, double>>;

class ActionControlTest : public ModelTest {
 protected:
  TEnemy Unit{nullptr};
  // A reference into Unit, which is declared first so it exists when this is bound.
  TActionControl& Program = Unit.ActionControl();
  TPoints Moves;

  void SetUp() override {
    ModelTest::SetUp();
    Unit.SetSpeedX(1);
    Unit.SetSpeedY(1);
    Unit.OnMove = [this](TObject*, double X, double Y) { Moves.emplace_back(X, Y); };
  }
  // The positions after each of Frames steps of Ticks.
  TPoints Run(int Frames, int Ticks = 1) {
    TPoints Result;
    for (int I = 0; I < Frames; ++I) {
      Program.Step(Ticks);
      Result.emplace_back(Program.X(), Program.Y());
    }
    return Result;
  }
};

}  // namespace

TEST_F(ActionControlTest, AFinishedCommandPassesTheRestOfTheFrameOn) {
  Program.Commands = {{10, Right}, {5, Down}};
  Program.Step(8);
  EXPECT_EQ(Program.X(), 8);
  // 12 of 10 ticks: the command is over, its last 2 ticks are not applied,
  // and the next command gets the 2 ticks beyond it.
  Program.Step(4);
  EXPECT_EQ(Program.X(), 8);
  EXPECT_EQ(Program.Y(), 2);
  // The new command counts the 2 carried ticks as already elapsed.
  EXPECT_EQ(Program.CurIndex, 1);
  EXPECT_EQ(Program.Elapsed, 2);
}

TEST_F(ActionControlTest, CommandsLastWhileTheirTicksAreAtMostTheDuration) {
  Program.Commands = {{0, Right}, {3, Down}, {2, Left}};
  EXPECT_EQ(Run(1, 3), (TPoints{{0, 3}}));  // the 0-tick command is skipped at once
  EXPECT_EQ(Program.CurIndex, 1);
  EXPECT_EQ(Run(1, 2), (TPoints{{-2, 3}}));  // 5 of 3 ticks: 2 go to the next command
  EXPECT_EQ(Program.CurIndex, 2);
}

TEST_F(ActionControlTest, EntryCommandsRunOnceThenTheRangeRepeats) {
  Program.Commands = {{1, Right}, {1, Down}, {1, Up}, {1, Left}};
  Program.LoopPos = 1;
  Program.LoopCount = 2;
  Program.Autolooped = true;
  // Right runs once; then the two-command range from LoopPos 1, Down and Up, alternates, and Left
  // at index 3 never runs.
  EXPECT_EQ(Run(6), (TPoints{{1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}}));

  // A LoopCount of 0 repeats the whole program.
  TEnemy Whole(nullptr);
  Whole.SetSpeedY(1);
  TActionControl& P = Whole.ActionControl();
  P.Commands = {{2, Down}, {1, Up}};
  P.Autolooped = true;
  for (int I = 0; I < 6; ++I) P.Step(1);
  EXPECT_EQ(P.Y(), 2);  // two rounds of down 2, up 1
}

TEST_F(ActionControlTest, WithoutAutoloopTheProgramStopsAtTheEndOfItsRange) {
  Program.Commands = {{1, Right}, {1, Down}, {1, Left}};
  EXPECT_EQ(Run(5), (TPoints{{1, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 1}}));
  // Only three moves are notified: once stopped, further steps move nothing and say nothing.
  EXPECT_EQ(Moves.size(), 3u);
  EXPECT_EQ(Program.CurIndex, 2);
  EXPECT_EQ(Program.Elapsed, 3);  // a stopped program only counts ticks
}

TEST_F(ActionControlTest, StandingStillNeitherNotifiesNorTestsTheField) {
  TStage Stage;
  auto* Enemy = new TEnemy(&Stage);
  Stage.AddUnit(Enemy);
  // Though the unit sits at 5000, 5000, it stays alive: with no direction it does not move, so the
  // field is never checked.
  Enemy->ActionControl().SetPosition(5000, 5000);
  Enemy->ActionControl().Commands = {{10, TDirections()}};
  int Notified = 0;
  Enemy->OnMove = [&](TObject*, double, double) { ++Notified; };
  Enemy->Move(5);
  EXPECT_EQ(Notified, 0);
  EXPECT_FALSE(Enemy->IsDead());
}

TEST_F(ActionControlTest, AnEnemyIsKilledWhenItsRoundedPositionLeavesTheField) {
  TStage Stage;
  Stage.FieldRect = {-200, -200, 900, 700};
  auto* Enemy = new TEnemy(&Stage);
  Stage.AddUnit(Enemy);
  Enemy->SetSpeedX(0.5);
  Enemy->ActionControl().SetPosition(898, 0);
  Enemy->ActionControl().Commands = {{100, Right}};
  Enemy->Move(1);  // 898.5 rounds to 898
  Enemy->Move(1);  // 899
  EXPECT_FALSE(Enemy->IsDead());
  Enemy->Move(1);  // 899.5 rounds to 900, which is outside
  EXPECT_TRUE(Enemy->IsDead());
  EXPECT_TRUE(Enemy->LeftField);

  // Other units only learn that they left: their images end them.
  auto* Shot = new TShoot(nullptr);
  Stage.AddUnit(Shot);
  Shot->SetSpeedY(3);
  Shot->ActionControl().SetPosition(0, -199);
  Shot->ActionControl().Commands = {{100, Up}};
  // One tick at speed 3 takes the shot from -199 to -202, past the field's top at -200.
  Shot->Move(1);
  EXPECT_TRUE(Shot->LeftField);
  EXPECT_FALSE(Shot->IsDead());
}

TEST_F(ActionControlTest, AssignCopiesTheProgramButNotTheCurrentCommand) {
  TEnemy Source(nullptr);
  TActionControl& From = Source.ActionControl();
  From.Commands = {{4, Down}, {6, Up}};
  From.Elapsed = 3;
  From.Autolooped = true;
  From.LoopPos = 1;
  From.LoopCount = 1;
  From.CurIndex = 1;
  From.SetPosition(7, 9);
  Program.CurIndex = 0;
  // Assign takes the commands, elapsed ticks, loop settings and position from From, but Program
  // stays on command 0.
  Program.Assign(&From);
  From.Commands[0].Duration = 99;  // the copy is independent
  EXPECT_EQ(Program.Commands, (std::vector<MoveCommand>{{4, Down}, {6, Up}}));
  EXPECT_EQ(Program.Elapsed, 3);
  EXPECT_TRUE(Program.Autolooped);
  EXPECT_EQ(Program.LoopPos, 1);
  EXPECT_EQ(Program.LoopCount, 1);
  EXPECT_EQ(Program.CurIndex, 0);
  // The copied position reaches the target through its own OnMove, once.
  EXPECT_EQ(Moves, (TPoints{{7, 9}}));
}

TEST_F(ActionControlTest, DamagedProgramsNeverHangOrReadPastTheirCommands) {
  struct TCase {
    const char* What;
    std::vector<MoveCommand> Commands;
    int LoopPos, LoopCount, CurIndex;
    TPoints Expected;  // after three frames of 2 ticks
  };
  // Each row gives the commands, LoopPos, LoopCount and CurIndex to start from; at one unit per
  // tick on both axes, a frame of 2 ticks on one command moves 2.
  const TCase Cases[] = {
      {"only commands without time", {{0, Right}, {0, Down}}, 0, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
      {"negative durations", {{-5, Right}, {-1, Down}}, 0, 0, 0, {{0, 0}, {0, 0}, {0, 0}}},
      {"range past the last command", {{2, Right}, {2, Down}}, 1, 5, 0, {{2, 0}, {2, 2}, {2, 4}}},
      {"range starting past the end", {{2, Right}, {2, Down}}, 7, 0, 0, {{2, 0}, {2, 2}, {2, 4}}},
      {"current command past the end", {{2, Right}, {2, Down}}, 0, 0, 9, {{0, 2}, {2, 2}, {2, 4}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TEnemy Damaged(nullptr);
    Damaged.SetSpeedX(1);
    Damaged.SetSpeedY(1);
    TActionControl& P = Damaged.ActionControl();
    P.Commands = C.Commands;
    P.LoopPos = C.LoopPos;
    P.LoopCount = C.LoopCount;
    P.CurIndex = C.CurIndex;
    // Autoloop is on, so a bad range is entered again each round; in the rows, time-less commands
    // leave the unit still, both bad ranges end up repeating Down, the last command, and a current
    // index of 9 moves Down, then Right, then Down again.
    P.Autolooped = true;
    TPoints Seen;
    for (int I = 0; I < 3; ++I) {
      P.Step(2);
      Seen.emplace_back(P.X(), P.Y());
    }
    EXPECT_EQ(Seen, C.Expected);
  }
}
