#include <gtest/gtest.h>

#include "MovementSim.h"

namespace zendrik::gamedata {
namespace {

TEST(MovementSim, LeftoverTicksOfAFrameGoToTheNextCommand) {
  // 10 ticks right, then down; a frame of 4 ticks from tick 8 ends the first
  // command without applying its last 2 ticks and gives 2 to the next.
  MovementRunner R({{{10, kRight}, {10, kDown}}, 0, 0, false}, 0, 0, 1, 1);
  R.Step(8);
  EXPECT_EQ(R.X(), 8);
  R.Step(4);
  EXPECT_EQ(R.X(), 8);
  EXPECT_EQ(R.Y(), 2);
}

TEST(MovementSim, ZeroDurationIsSkippedAndFullDurationStillApplies) {
  MovementRunner R({{{0, kUp}, {3, kDown}, {5, kLeft}}, 0, 0, false}, 0, 0, 1, 1);
  R.Step(3);  // all three ticks go to the second command, which lasts exactly 3
  EXPECT_EQ(R.Y(), 3);
  EXPECT_EQ(R.X(), 0);
}

TEST(MovementSim, ProgramStopsAtTheEndOfItsRangeUnlessAutolooped) {
  MovementRunner Once({{{2, kDown}}, 0, 0, false}, 0, 0, 1, 1);
  EXPECT_TRUE(Once.Step(2));
  EXPECT_FALSE(Once.Step(1));
  EXPECT_FALSE(Once.Step(5));
  EXPECT_EQ(Once.Y(), 2);

  MovementRunner Looped({{{2, kDown}, {1, kUp}}, 0, 0, true}, 0, 0, 1, 1);
  for (int I = 0; I < 6; ++I) Looped.Step(1);
  EXPECT_EQ(Looped.Y(), 2);  // two rounds of down 2, up 1
}

TEST(MovementSim, TimeLiveEndRunsTheLastCommand) {
  const Program Hover{{{10, kDown}, {10, kLeft}, {10, kRight}, {1000, kUp}}, 1, 2, true};
  EXPECT_FALSE(TicksToLeaveField(Hover, 0, 0, 1, 1, -1, 10000));
  // Down 10, sway; at the third stage tick up from y 10, one pixel a tick
  // from that tick on, until y -201 is outside.
  const std::optional<int> Ticks = TicksToLeaveField(Hover, 0, 0, 1, 1, 3, 10000);
  ASSERT_TRUE(Ticks);
  EXPECT_EQ(*Ticks, 300 + 210);
  // time_live 0 takes the exit path at the first stage tick.
  EXPECT_EQ(TicksToLeaveField(Hover, 0, 0, 1, 1, 0, 10000), 100 + 210);
}

TEST(MovementSim, FieldEdgeUsesRoundedPosition) {
  const FieldRect Field;
  struct Case {
    double X, Y;
    bool Outside;
  };
  for (const Case C :
       {Case{899.4, 0, false}, Case{899.5, 0, true}, Case{898.5, 0, false}, Case{-200, -200, false},
        Case{-200.6, 0, true}, Case{0, 699.5, true}, Case{0, 698.5, false}}) {
    EXPECT_EQ(MovementRunner({}, C.X, C.Y, 0, 0).Outside(Field), C.Outside) << C.X << "," << C.Y;
  }
}

TEST(MovementSim, ProgramFaults) {
  EXPECT_FALSE(ProgramFault({{{1, kDown}, {1, kUp}, {1, kLeft}}, 1, 2, true}));
  EXPECT_TRUE(ProgramFault({{}, 0, 0, false}));
  // loop_pos 1 with loop_count 0 repeats 1..3 of a program of 3.
  EXPECT_TRUE(ProgramFault({{{1, kDown}, {1, kUp}, {1, kLeft}}, 1, 0, true}));
  EXPECT_TRUE(ProgramFault({{{1, kDown}, {1, kUp}}, -1, 1, true}));
  EXPECT_TRUE(ProgramFault({{{1, kDown}, {0, kUp}, {0, kLeft}}, 1, 2, true}));
  EXPECT_FALSE(ProgramFault({{{1, kDown}, {0, kUp}, {0, kLeft}}, 1, 2, false}));
}

TEST(MovementSim, ShotsLeaveTheBandOnlyWhenTheirPathDrifts) {
  BarrelRecord Down{0, 0, 0, 0, 4, {{100, kDown}}};
  EXPECT_EQ(TicksToLeaveBand(Down, 0, 1000), 201);
  EXPECT_EQ(TicksToLeaveBand(Down, 800, 1000), 1);
  BarrelRecord Sideways{0, 0, 0, 3, 0, {{100, kRight}}};
  EXPECT_FALSE(TicksToLeaveBand(Sideways, 400, 10000));
  BarrelRecord Circle{0, 0, 0, 1, 1, {{10, kDown}, {10, kRight}, {10, kUp}, {10, kLeft}}};
  EXPECT_FALSE(TicksToLeaveBand(Circle, 400, 10000));
}

}  // namespace
}  // namespace zendrik::gamedata
