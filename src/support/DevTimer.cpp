/*
 * Runs a timer through a timer queue: each change of the enabled state, interval or handler
 * restarts it. Every tick counts, calls OnTick and then OnTimer, and disables a one-shot timer. A
 * shared alive flag lets a tick stop once a handler has destroyed its timer.
 */
#include "support/DevTimer.h"

#include "support/ErrorReport.h"
#include "support/Exceptions.h"

namespace zendrik {

TDevTimer::TDevTimer(bool OneShot, TTimerQueue& Queue) : queue_(Queue), oneShot_(OneShot) {}

TDevTimer::~TDevTimer() {
  *alive_ = false;
  enabled_ = false;
  queue_.Stop(id_);
}

void TDevTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  UpdateTimer();
}

void TDevTimer::SetInterval(int Value) {
  if (Value == interval_) return;
  interval_ = Value;
  UpdateTimer();
}

void TDevTimer::SetOnTimer(std::function<void(TObject* Sender)> Value) {
  onTimer_ = std::move(Value);
  UpdateTimer();
}

void TDevTimer::UpdateTimer() {
  tickCount_ = 0;
  queue_.Stop(id_);
  id_ = 0;
  // A one-shot timer starts even without a handler, so OnTick can still fire.
  if (interval_ != 0 && enabled_ && (onTimer_ || oneShot_)) {
    // A negative interval reads as the unsigned value a platform timer would take.
    id_ = queue_.Start(static_cast<uint32_t>(interval_), [this] { HandleTick(); });
    if (id_ == 0) throw EOutOfResources("Not enough timers available");
  }
}

void TDevTimer::HandleTick() {
  // The copy keeps the flag alive if Timer frees this object, and the report then passes a null
  // sender.
  std::shared_ptr<bool> Alive = alive_;
  try {
    Timer();
  } catch (const std::exception& E) {
    HandleApplicationException(*Alive ? this : nullptr, E);
  }
}

void TDevTimer::Timer() {
  std::shared_ptr<bool> Alive = alive_;
  ++tickCount_;
  if (OnTick) OnTick(this, tickCount_);
  if (!*Alive) return;
  if (onTimer_) {
    auto Handler = onTimer_;  // the handler may replace itself
    Handler(this);
  }
  if (!*Alive) return;
  if (oneShot_) SetEnabled(false);
}

}  // namespace zendrik
