/*
 * Drives TDXTimer on a timer queue. Restart cancels any pending timer and, when enabled, resets
 * the clock marks and schedules one; each Tick reschedules itself an interval ahead, works out the
 * lag and the frame rate, and calls OnTimer, whose std::exception errors go to the application's
 * handler.
 */
#include "platform/DXTimer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "support/ErrorReport.h"

namespace zendrik {

TDXTimer::TDXTimer(TTimerQueue& Queue) : queue_(Queue) {}

TDXTimer::~TDXTimer() { queue_.Stop(id_); }

void TDXTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Restart();
}

void TDXTimer::SetInterval(int Value) {
  // Intervals below 1 ms become 1, so Tick never divides by zero.
  if (Value < 1) Value = 1;
  if (Value == interval_) return;
  interval_ = Value;
  Restart();
}

void TDXTimer::Restart() {
  queue_.Stop(id_);
  id_ = 0;
  if (!enabled_) return;
  lastTick_ = lastMeasure_ = queue_.Clock().NowMs();
  ticks_ = 0;
  Schedule();
}

void TDXTimer::Schedule() {
  queue_.Stop(id_);
  id_ = queue_.Start(static_cast<uint32_t>(interval_), [this] { Tick(); });
}

void TDXTimer::Tick() {
  // A skipped tick leaves lastTick_ alone, so the next tick's lag counts the time inactive.
  if (ActiveOnly && !windowActive_) return;
  const uint64_t Now = queue_.Clock().NowMs();
  // With interval 10: 25 ms since the last tick gives 2; 5 ms gives 0, raised to 1.
  const uint64_t Lag =
      std::clamp<uint64_t>((Now - lastTick_) / static_cast<uint64_t>(interval_), 1, INT_MAX);
  lastTick_ = Now;
  // The next tick is due a whole interval after this one, however late this
  // one came: the queue's own rhythm would bring it early.
  Schedule();
  ++ticks_;
  if (Now - lastMeasure_ >= 1000) {
    // For example, 62 ticks in 1010 ms give lround(61.39) = 61.
    frameRate_ =
        static_cast<int>(std::lround(ticks_ * 1000.0 / static_cast<double>(Now - lastMeasure_)));
    ticks_ = 0;
    lastMeasure_ = Now;
  }
  if (!OnTimer) return;
  try {
    // The clamp to INT_MAX keeps this cast in range.
    OnTimer(this, static_cast<int>(Lag));
  } catch (const std::exception& E) {
    HandleApplicationException(this, E);
  }
}

}  // namespace zendrik
