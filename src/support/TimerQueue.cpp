/*
 * Runs periodic timers on the caller's thread against an injectable clock. timers_ holds each
 * timer by id, and schedule_ mirrors every timer as a (Due, id) pair ordered by time. The two must
 * change together, because Stop and Pump find a timer's schedule entry from its stored Due.
 * MainTimerQueue is a process-wide queue on MainClock, and SetMainClock moves both the queue and
 * MainClock to a new clock.
 */
#include "support/TimerQueue.h"

#include <vector>

#include "support/Clock.h"

namespace zendrik {

TTimerQueue::TTimerId TTimerQueue::Start(uint32_t IntervalMs, TTickProc OnTick) {
  // Ids start at 1, so 0 is free to mean refusal. A zero interval is refused.
  if (timers_.size() >= MaxTimers || IntervalMs == 0) return 0;
  const TTimerId Id = nextId_++;
  // With the clock at 1000 and an interval of 250, the first tick is due at 1250.
  const uint64_t Due = clock_->NowMs() + IntervalMs;
  timers_.emplace(Id, TTimer{Due, IntervalMs, std::move(OnTick)});
  schedule_.emplace(Due, Id);
  return Id;
}

void TTimerQueue::Stop(TTimerId Id) {
  auto It = timers_.find(Id);
  if (It == timers_.end()) return;
  schedule_.erase({It->second.Due, Id});
  timers_.erase(It);
}

size_t TTimerQueue::Pump() {
  size_t Delivered = 0;
  const uint64_t Now = clock_->NowMs();
  std::vector<TTimerId> Due;
  // Due ids are collected first, so ticks that start or stop timers cannot disturb this walk of
  // schedule_.
  for (auto It = schedule_.begin(); It != schedule_.end() && It->first <= Now; ++It) {
    Due.push_back(It->second);
  }
  for (TTimerId Id : Due) {
    auto It = timers_.find(Id);
    // Stopped, or stopped and started again, by an earlier tick of this pump.
    if (It == timers_.end() || It->second.Due > Now) continue;
    TTimer& Timer = It->second;
    schedule_.erase({Timer.Due, Id});
    Timer.Due += Timer.Interval;
    // With Due 1000, Interval 100 and Now 1350, the next due time 1100 is already past, so it
    // becomes 1450: one tick instead of three.
    if (Timer.Due <= Now) Timer.Due = Now + Timer.Interval;
    // The timer is rescheduled before its tick, so a Stop inside the tick finds a matching
    // schedule entry.
    schedule_.emplace(Timer.Due, Id);
    // A copy: the tick may stop or destroy its own timer.
    TTickProc Tick = Timer.OnTick;
    Tick();
    ++Delivered;
  }
  return Delivered;
}

std::optional<uint64_t> TTimerQueue::NextDue() const {
  if (schedule_.empty()) return std::nullopt;
  return schedule_.begin()->first;
}

void TTimerQueue::RunUntil(TManualClock& Clock, uint64_t TargetMs) {
  for (;;) {
    auto Next = NextDue();
    if (!Next || *Next > TargetMs) break;
    // The clock is set to each due time exactly, so ticks see the time they were due at, and
    // timers that ticks start before TargetMs also run.
    Clock.SetNow(*Next);
    Pump();
  }
  Clock.SetNow(TargetMs);
}

namespace {
const TRealClock& RealClock() {
  static const TRealClock Clock;
  return Clock;
}
// Null until SetMainClock, and MainClock falls back to the real clock until then.
const TClock* CurrentClock = nullptr;
}  // namespace

const TClock& MainClock() { return CurrentClock ? *CurrentClock : RealClock(); }

void SetMainClock(const TClock& Clock) {
  CurrentClock = &Clock;
  // Only a pointer is kept, so Clock must outlive its use as the main clock.
  MainTimerQueue().SetClock(Clock);
}

TTimerQueue& MainTimerQueue() {
  // Binds to whichever clock is main at the first call, and later changes arrive through
  // SetMainClock.
  static TTimerQueue Queue(MainClock());
  return Queue;
}

}  // namespace zendrik
