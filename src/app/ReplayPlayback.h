// Plays a recorded game again: hands out its passes in order, answers each
// reading of the controllers as it was answered then, and compares the
// state's digest wherever the recording took one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/Replay.h"

namespace zendrik {

class TReplayPlayback {
 public:
  explicit TReplayPlayback(TReplay Replay) : replay_(std::move(Replay)) {}

  const TReplay& Replay() const { return replay_; }

  // The game starts: Now is the time its passes count from, Frame the
  // number of the frame to come.
  void Begin(uint64_t Now, uint64_t Frame);
  bool Started() const { return started_; }
  uint64_t Start() const { return start_; }

  bool PassesLeft() const { return nextPass_ < replay_.Passes.size(); }
  const TReplayPass& NextPass() const { return replay_.Passes[nextPass_]; }
  void PassDone() { ++nextPass_; }

  uint64_t ControllerReading();
  // A frame ran (numbered as at Begin); Digest is asked for only where the
  // recording took a check.
  void Frame(uint64_t Frame, const std::function<uint64_t()>& Digest);
  void End(const TReplayResult& Result, uint64_t Frame);
  bool Ended() const { return ended_; }
  const TReplayResult& Result() const { return result_; }

  // Where the game played again first differed from the recording, once
  // known: a check that differs, a game that ends early, late or otherwise.
  std::optional<uint64_t> Desync() const { return desync_; }
  // The passes ran out with the game still going.
  void RanOut(uint64_t Frame);

 private:
  void Differs(uint64_t Frame) {
    if (!desync_) desync_ = Frame;
  }

  TReplay replay_;
  bool started_ = false;
  bool ended_ = false;
  uint64_t start_ = 0;
  uint64_t startFrame_ = 0;
  size_t nextPass_ = 0;
  size_t nextCheck_ = 0;
  size_t nextControllers_ = 0;
  uint64_t readings_ = 0;
  uint64_t states_ = 0;
  TReplayResult result_;
  std::optional<uint64_t> desync_;
};

}  // namespace zendrik
