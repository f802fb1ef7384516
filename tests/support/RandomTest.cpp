/*
 * Checks the global generator: Random(Range) gives values from 0 to Range minus 1, the same seed
 * repeats the same draws, and Randomize seeds from the main clock's time.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/Clock.h"
#include "support/Random.h"
#include "support/TimerQueue.h"

using namespace zendrik;

namespace {
std::vector<int> Draws(int Count, int Range) {
  std::vector<int> Result;
  for (int I = 0; I < Count; ++I) Result.push_back(Random(Range));
  return Result;
}
}  // namespace

TEST(RandomTest, DrawsCoverTheRangeAndNothingElse) {
  RandSeed(7);
  std::set<int> Seen;
  for (int Value : Draws(2000, 10)) {
    ASSERT_GE(Value, 0);
    ASSERT_LT(Value, 10);
    Seen.insert(Value);
  }
  EXPECT_EQ(Seen.size(), 10u);
  // A range of one or less always gives 0.
  EXPECT_EQ(Random(1), 0);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
}

TEST(RandomTest, SameSeedSameDraws) {
  RandSeed(12345);
  const std::vector<int> First = Draws(50, 1001);
  RandSeed(12345);
  EXPECT_EQ(Draws(50, 1001), First);
  RandSeed(54321);
  EXPECT_NE(Draws(50, 1001), First);
}

TEST(RandomTest, RandomizeSeedsFromTheMainClock) {
  static TManualClock Clock(5000);  // stays installed for the rest of the process
  SetMainClock(Clock);
  Randomize();
  const std::vector<int> First = Draws(20, 1001);
  // The manual clock still reads 5000, so Randomize must have seeded with exactly that value.
  RandSeed(static_cast<uint32_t>(Clock.NowMs()));
  EXPECT_EQ(Draws(20, 1001), First);
}
