/*
 * Drives TDevTimer on a TTimerQueue with a manual clock, so time passes only when Run or Advance
 * moves it, and ticks fire as the queue runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/DevTimer.h"
#include "support/ErrorReport.h"
#include "support/Exceptions.h"

using namespace zendrik;

namespace {

class TimerTest : public ::testing::Test {
 protected:
  TManualClock Clock;
  TTimerQueue Queue{Clock};
  // Runs relative to the clock's current time, so successive calls add up.
  void Run(uint64_t Ms) { Queue.RunUntil(Clock, Clock.NowMs() + Ms); }
};

}  // namespace

TEST_F(TimerTest, RepeatingTimerTicksEachInterval) {
  TDevTimer Timer(false, Queue);
  std::vector<int> Ticks;
  int Timers = 0;
  Timer.OnTick = [&](TObject* Sender, int N) {
    EXPECT_EQ(Sender, &Timer);
    Ticks.push_back(N);
  };
  Timer.SetInterval(100);
  Timer.SetOnTimer([&](TObject*) { ++Timers; });
  Run(350);
  // Interval 100 over 350 ms gives ticks at 100, 200 and 300; OnTick gets the running count.
  EXPECT_EQ(Ticks, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Timers, 3);
  EXPECT_EQ(Timer.TickCount(), 3);
}

TEST_F(TimerTest, OneShotTicksOnceThenRestartsFromZero) {
  TDevTimer Timer(true, Queue);
  int Ticks = 0;
  Timer.OnTick = [&](TObject*, int) { ++Ticks; };
  Timer.SetInterval(50);  // a one-shot timer runs even without OnTimer
  Run(500);
  EXPECT_EQ(Ticks, 1);
  EXPECT_FALSE(Timer.Enabled());
  // After its tick the one-shot disables itself, and its count returns to 0.
  EXPECT_EQ(Timer.TickCount(), 0);
  Timer.SetEnabled(true);
  EXPECT_EQ(Timer.TickCount(), 0);
  Run(49);
  EXPECT_EQ(Ticks, 1);
  Run(1);
  // Re-enabled at 500, it waits a full 50 ms: nothing at 549, a tick at 550.
  EXPECT_EQ(Ticks, 2);
}

TEST_F(TimerTest, NeverStartsWithoutOnTimerOrOneShotOrInterval) {
  TDevTimer Timer(false, Queue);
  int Ticks = 0;
  Timer.OnTick = [&](TObject*, int) { ++Ticks; };
  Timer.SetInterval(10);
  Timer.SetEnabled(false);
  Timer.SetEnabled(true);
  // A repeating timer with no OnTimer stays off, even when enabled with an interval.
  EXPECT_FALSE(Timer.Running());
  EXPECT_EQ(Queue.ActiveCount(), 0u);
  Run(100);
  EXPECT_EQ(Ticks, 0);

  Timer.SetOnTimer([](TObject*) {});
  EXPECT_TRUE(Timer.Running());
  Timer.SetInterval(0);
  // An interval of 0 stops it again.
  EXPECT_FALSE(Timer.Running());
}

TEST_F(TimerTest, ChangingSettingsRestartsTheCount) {
  TDevTimer Timer(false, Queue);
  Timer.SetOnTimer([](TObject*) {});
  Run(2500);
  // The default interval is 1000, as the same-value call below shows: 2500 ms gives 2 ticks.
  EXPECT_EQ(Timer.TickCount(), 2);
  Timer.SetInterval(1000);  // same value: nothing happens
  EXPECT_EQ(Timer.TickCount(), 2);
  Timer.SetInterval(500);
  EXPECT_EQ(Timer.TickCount(), 0);
  Run(500);
  EXPECT_EQ(Timer.TickCount(), 1);
}

TEST_F(TimerTest, RefusedTimerRaisesOutOfResources) {
  Queue.MaxTimers = 1;
  TDevTimer First(false, Queue), Second(false, Queue);
  First.SetOnTimer([](TObject*) {});
  try {
    Second.SetOnTimer([](TObject*) {});
    FAIL();
  } catch (const EOutOfResources& E) {
    EXPECT_STREQ(E.what(), "Not enough timers available");
  }
}

TEST_F(TimerTest, LateQueueTicksOnceAndTimersMayDestroyThemselves) {
  auto Self = std::make_unique<TDevTimer>(false, Queue);
  int Ticks = 0;
  Self->SetInterval(10);
  Self->SetOnTimer([&](TObject*) {
    if (++Ticks == 2) Self.reset();
  });
  // Advance moves the clock without running the queue; Pump then delivers the nine missed
  // intervals as a single tick.
  Clock.Advance(95);  // nine intervals late: one tick, as a message timer would
  Queue.Pump();
  EXPECT_EQ(Ticks, 1);
  Run(10);
  EXPECT_EQ(Ticks, 2);
  // The callback destroyed its own timer on the second tick, and the queue drops it.
  EXPECT_EQ(Self, nullptr);
  Run(100);
  EXPECT_EQ(Ticks, 2);
  EXPECT_EQ(Queue.ActiveCount(), 0u);
}

TEST_F(TimerTest, ErrorInATickGoesToTheApplicationHandler) {
  std::string Seen;
  TObject* SeenSender = nullptr;
  SetApplicationExceptionHandler([&](TObject* Sender, const std::exception& E) {
    SeenSender = Sender;
    Seen = E.what();
  });
  TDevTimer Timer(true, Queue);
  Timer.SetInterval(10);
  Timer.SetOnTimer([](TObject*) { throw ExException("tick %d failed", 1); });
  Run(10);
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(Seen, "tick 1 failed");
  // The exception never escapes Run; it reaches the handler with the timer as sender.
  EXPECT_EQ(SeenSender, &Timer);
}
