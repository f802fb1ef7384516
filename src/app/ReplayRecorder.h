// Records the game being played: the loop tells it each input it hands to
// the window, each pass that ran timers, each reading of the controllers and
// each frame; it keeps what a replay needs and nothing more.
#pragma once

#include <cstdint>
#include <optional>

#include "core/Replay.h"

namespace zendrik {

class TReplayRecorder {
 public:
  static constexpr uint64_t CheckEvery = 100;  // frames between two checks

  // A game starts at Now, in the middle of the pass whose input clicked
  // Start; Frame is the number of the frame to come.
  void Begin(TReplayHeader Header, uint64_t Now, uint64_t Frame);
  bool Recording() const { return recording_; }

  void Input(const TReplayInput& Input);
  // The controllers' states of this reading, as the game will use them.
  uint64_t ControllerReading(uint64_t States);
  // Whether the frame that just ran (numbered as at Begin) takes a check.
  bool CheckDue(uint64_t Frame) const;
  void Check(uint64_t Frame, uint64_t Digest);
  // The pass at Now ends; Ticks timers ran in it.
  void EndPass(uint64_t Now, size_t Ticks);
  // The game ended in this pass with Result (its frames are counted here).
  void End(const TReplayResult& Result, uint64_t Frame);
  // The whole game, once the pass it ended in is over; recording stops.
  std::optional<TReplay> TakeFinished();
  // Drops a game that will not end (the program is closing).
  void Abandon() { recording_ = ended_ = false; }

 private:
  TReplay replay_;
  TReplayPass pass_;
  bool recording_ = false;
  bool ended_ = false;
  uint64_t start_ = 0;
  uint64_t startFrame_ = 0;
  uint64_t readings_ = 0;
  uint64_t lastStates_ = 0;
};

}  // namespace zendrik
