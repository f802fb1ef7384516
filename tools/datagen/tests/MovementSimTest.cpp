// The checker runs programs on the game's own movement code; the rules of
// that code are tested with it in the core tests.
#include <gtest/gtest.h>

#include "MovementSim.h"

namespace zendrik::gamedata {
namespace {

using enum TDirection;

TEST(MovementSim, TimeLiveEndRunsTheLastCommand) {
  const Program Hover{{{10, Down}, {10, Left}, {10, Right}, {1000, Up}}, 1, 2, true};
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
  struct Case {
    double X, Y;
    bool Outside;
  };
  for (const Case C :
       {Case{899.4, 0, false}, Case{899.5, 0, true}, Case{898.5, 0, false}, Case{-200, -200, false},
        Case{-200.6, 0, true}, Case{0, 699.5, true}, Case{0, 698.5, false}}) {
    EXPECT_EQ(OutsideField(C.X, C.Y), C.Outside) << C.X << "," << C.Y;
  }
}

TEST(MovementSim, ProgramFaults) {
  EXPECT_FALSE(ProgramFault({{{1, Down}, {1, Up}, {1, Left}}, 1, 2, true}));
  EXPECT_TRUE(ProgramFault({{}, 0, 0, false}));
  // loop_pos 1 with loop_count 0 repeats 1..3 of a program of 3.
  EXPECT_TRUE(ProgramFault({{{1, Down}, {1, Up}, {1, Left}}, 1, 0, true}));
  EXPECT_TRUE(ProgramFault({{{1, Down}, {1, Up}}, -1, 1, true}));
  EXPECT_TRUE(ProgramFault({{{1, Down}, {0, Up}, {0, Left}}, 1, 2, true}));
  EXPECT_FALSE(ProgramFault({{{1, Down}, {0, Up}, {0, Left}}, 1, 2, false}));
}

TEST(MovementSim, ShotsLeaveTheBandOnlyWhenTheirPathDrifts) {
  const TBarrelRecord Falling{0, 0, 0, 0, 4, {{100, Down}}};
  EXPECT_EQ(TicksToLeaveBand(Falling, 0, 1000), 201);
  EXPECT_EQ(TicksToLeaveBand(Falling, 800, 1000), 1);
  const TBarrelRecord Sideways{0, 0, 0, 3, 0, {{100, Right}}};
  EXPECT_FALSE(TicksToLeaveBand(Sideways, 400, 10000));
  const TBarrelRecord Circle{0, 0, 0, 1, 1, {{10, Down}, {10, Right}, {10, Up}, {10, Left}}};
  EXPECT_FALSE(TicksToLeaveBand(Circle, 400, 10000));
}

}  // namespace
}  // namespace zendrik::gamedata
