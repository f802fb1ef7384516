#include "RateLimiter.h"

#include <gtest/gtest.h>

namespace zendrik::scores {
namespace {

TEST(RateLimiterTest, EachClientHasABurstThenTheSteadyRate) {
  double Now = 100;
  TRateLimiter Limits(2, 20, 1000, [&] { return Now; });
  for (int I = 0; I < 20; ++I) EXPECT_TRUE(Limits.Take("a")) << I;
  EXPECT_FALSE(Limits.Take("a"));
  EXPECT_DOUBLE_EQ(Limits.Wait("a"), 0.5);
  EXPECT_TRUE(Limits.Take("b"));  // another client is not affected
  Now += 0.5;
  EXPECT_TRUE(Limits.Take("a"));
  EXPECT_FALSE(Limits.Take("a"));
  Now += 1000;  // refills up to the burst, no further
  for (int I = 0; I < 20; ++I) EXPECT_TRUE(Limits.Take("a"));
  EXPECT_FALSE(Limits.Take("a"));
  // No rate: no limit.
  TRateLimiter Off(0, 1, 10, [&] { return Now; });
  for (int I = 0; I < 100; ++I) EXPECT_TRUE(Off.Take("a"));
}

TEST(RateLimiterTest, AFloodOfAddressesTakesBoundedMemory) {
  double Now = 0;
  TRateLimiter Limits(1, 5, 100, [&] { return Now; });
  for (int I = 0; I < 10000; ++I) {
    Now += 0.001;
    Limits.Take("client-" + std::to_string(I));
  }
  EXPECT_LE(Limits.Clients(), 100u);
  // A client that spent its burst just now is not forgotten for a newcomer.
  for (int I = 0; I < 5; ++I) Limits.Take("greedy");
  Limits.Take("newcomer");
  EXPECT_FALSE(Limits.Take("greedy"));
}

}  // namespace
}  // namespace zendrik::scores
