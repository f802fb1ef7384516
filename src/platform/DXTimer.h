// The frame timer: ticks on the main timer queue once at least one interval
// has passed since its previous tick, hands each tick the lag count (whole
// intervals since the previous tick, at least 1) and measures the frame rate
// once a second.
#pragma once

#include <cstdint>
#include <functional>

#include "support/Object.h"
#include "support/TimerQueue.h"

namespace zendrik {

class TDXTimer : public TObject {
 public:
  explicit TDXTimer(TTimerQueue& Queue = MainTimerQueue());
  ~TDXTimer() override;
  const char* ClassName() const override { return "TDXTimer"; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  int Interval() const { return interval_; }
  void SetInterval(int Value);
  // Ticks only while the window is active when ActiveOnly is set.
  bool ActiveOnly = true;
  bool WindowActive() const { return windowActive_; }
  void SetWindowActive(bool Value) { windowActive_ = Value; }
  int FrameRate() const { return frameRate_; }

  std::function<void(TObject* Sender, int LagCount)> OnTimer;

 private:
  void Restart();
  // Due one interval from now.
  void Schedule();
  void Tick();

  TTimerQueue& queue_;
  TTimerQueue::TTimerId id_ = 0;
  bool enabled_ = false;
  bool windowActive_ = true;
  int interval_ = 10;
  uint64_t lastTick_ = 0;
  uint64_t lastMeasure_ = 0;
  int ticks_ = 0;
  int frameRate_ = 0;
};

}  // namespace zendrik
