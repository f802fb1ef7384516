// The main thread's timer queue. Every timer of the program lives here and
// ticks only when the loop pumps the queue; nothing ticks from another thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "support/Clock.h"

namespace zendrik {

class TManualClock;

class TTimerQueue {
 public:
  using TTimerId = uint64_t;
  using TTickProc = std::function<void()>;

  explicit TTimerQueue(const TClock& Clock) : clock_(&Clock) {}
  TTimerQueue(const TTimerQueue&) = delete;
  TTimerQueue& operator=(const TTimerQueue&) = delete;

  const TClock& Clock() const { return *clock_; }
  void SetClock(const TClock& Clock) { clock_ = &Clock; }

  // How many timers may run at once; starting one more is refused.
  size_t MaxTimers = 10000;

  // Starts a periodic timer that first ticks IntervalMs from now; returns 0
  // when the queue refuses it.
  TTimerId Start(uint32_t IntervalMs, TTickProc OnTick);
  void Stop(TTimerId Id);
  size_t ActiveCount() const { return timers_.size(); }

  // Delivers one tick to every timer that is due, in order of due time. A
  // timer that fell behind ticks once and is rescheduled from now, as a
  // window-message timer would. Ticks may start and stop timers. Returns
  // how many ticks it delivered.
  size_t Pump();
  // The due time of the earliest timer, if any.
  std::optional<uint64_t> NextDue() const;
  // Moves Clock forward to TargetMs through each due time on the way,
  // pumping at each: the manual-time equivalent of a running loop.
  void RunUntil(TManualClock& Clock, uint64_t TargetMs);

 private:
  struct TTimer {
    uint64_t Due;
    uint32_t Interval;
    TTickProc OnTick;
  };
  const TClock* clock_;
  TTimerId nextId_ = 1;
  std::map<TTimerId, TTimer> timers_;
  std::set<std::pair<uint64_t, TTimerId>> schedule_;
};

// The program's clock and timer queue. Tests and virtual-time runs install a
// manual clock with SetMainClock.
const TClock& MainClock();
void SetMainClock(const TClock& Clock);
TTimerQueue& MainTimerQueue();

}  // namespace zendrik
