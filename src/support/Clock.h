// The one clock of the program: monotonic milliseconds. The real clock reads
// the system; the manual clock moves only when told, for tests and for
// virtual-time runs.
#pragma once

#include <cstdint>

namespace zendrik {

class TClock {
 public:
  virtual ~TClock() = default;
  virtual uint64_t NowMs() const = 0;
};

class TRealClock : public TClock {
 public:
  uint64_t NowMs() const override;
};

class TManualClock : public TClock {
 public:
  explicit TManualClock(uint64_t StartMs = 0) : now_(StartMs) {}
  uint64_t NowMs() const override { return now_; }
  void Advance(uint64_t Ms) { now_ += Ms; }
  // Moves to Ms; the clock never runs backwards.
  void SetNow(uint64_t Ms) {
    if (Ms > now_) now_ = Ms;
  }

 private:
  uint64_t now_;
};

}  // namespace zendrik
