// A timer on the main thread's queue that ticks while the loop pumps it.
#pragma once

#include <functional>
#include <memory>

#include "support/Object.h"
#include "support/TimerQueue.h"

namespace zendrik {

class TDevTimer : public TObject {
 public:
  explicit TDevTimer(bool OneShot = false, TTimerQueue& Queue = MainTimerQueue());
  ~TDevTimer() override;
  const char* ClassName() const override { return "TDevTimer"; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  int Interval() const { return interval_; }
  void SetInterval(int Value);
  const std::function<void(TObject* Sender)>& OnTimer() const { return onTimer_; }
  // Always restarts the timer, even with the same handler.
  void SetOnTimer(std::function<void(TObject* Sender)> Value);
  bool OneShot() const { return oneShot_; }
  int TickCount() const { return tickCount_; }
  // Whether the queue holds a running timer for this object.
  bool Running() const { return id_ != 0; }

  std::function<void(TObject* Sender, int TickNumber)> OnTick;

 protected:
  // Counts the tick, fires OnTick and OnTimer, and ends a one-shot timer.
  virtual void Timer();
  void UpdateTimer();

 private:
  void HandleTick();

  TTimerQueue& queue_;
  TTimerQueue::TTimerId id_ = 0;
  bool enabled_ = true;
  bool oneShot_;
  int interval_ = 1000;
  int tickCount_ = 0;
  std::function<void(TObject* Sender)> onTimer_;
  // Cleared on destruction so a tick that destroys its timer stops touching it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zendrik
