/*
 * Builds a TReplay during one game. Begin resets everything, Input collects into the current pass,
 * and EndPass closes the pass with its time since the start. ControllerReading logs changed
 * states, Check stores digests and End stores the result. TakeFinished hands the replay over only
 * once the pass the game ended in has been closed.
 */
#include "app/ReplayRecorder.h"

#include <utility>

namespace zendrik {

void TReplayRecorder::Begin(TReplayHeader Header, uint64_t Now, uint64_t Frame) {
  replay_ = TReplay{};
  replay_.Header = std::move(Header);
  pass_ = TReplayPass{};
  recording_ = true;
  ended_ = false;
  start_ = Now;
  startFrame_ = Frame;
  readings_ = 0;
  lastStates_ = 0;
}

void TReplayRecorder::Input(const TReplayInput& Input) {
  if (recording_) pass_.Inputs.push_back(Input);
}

uint64_t TReplayRecorder::ControllerReading(uint64_t States) {
  // Nothing after the end counts: a replay stops comparing there.
  if (!recording_ || ended_) return States;
  // Only changes are kept: the states hold until the next record.
  if (States != lastStates_) {
    // Each record names its reading and the number of closed passes. States that change on the 7th
    // reading, while two passes are closed, give {6, States, 2}.
    replay_.Controllers.push_back({readings_, States, replay_.Passes.size()});
    lastStates_ = States;
  }
  ++readings_;
  return States;
}

bool TReplayRecorder::CheckDue(uint64_t Frame) const {
  // Frame > startFrame_ rules out a check at played frame 0. With CheckEvery at 100, checks fall
  // at played frames 100, 200 and so on.
  return recording_ && !ended_ && Frame > startFrame_ && (Frame - startFrame_) % CheckEvery == 0;
}

void TReplayRecorder::Check(uint64_t Frame, uint64_t Digest) {
  replay_.Checks.push_back({Frame - startFrame_, Digest, replay_.Passes.size()});
}

void TReplayRecorder::EndPass(uint64_t Now, size_t Ticks) {
  if (!recording_) return;
  // A pass with neither timers nor input is dropped, and its time is not recorded.
  if (Ticks > 0 || !pass_.Inputs.empty()) {
    pass_.Time = Now - start_;
    replay_.Passes.push_back(std::move(pass_));
  }
  pass_ = TReplayPass{};
}

void TReplayRecorder::End(const TReplayResult& Result, uint64_t Frame) {
  if (!recording_) return;
  replay_.Result = Result;
  replay_.Result.Frames = Frame - startFrame_;
  ended_ = true;
}

std::optional<TReplay> TReplayRecorder::TakeFinished() {
  // The ended game is held back while the current pass still holds input that EndPass has not
  // closed.
  if (!recording_ || !ended_ || !pass_.Inputs.empty()) return std::nullopt;
  recording_ = ended_ = false;
  return std::move(replay_);
}

}  // namespace zendrik
