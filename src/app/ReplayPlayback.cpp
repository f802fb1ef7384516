/*
 * Steps through a recorded TReplay while the game runs again. Begin fixes the start time and
 * frame, and ControllerReading replays the recorded controller states. Frame compares digests, and
 * End and RanOut compare how the game finished. Differs keeps only the first frame where playback
 * and recording part.
 */
#include "app/ReplayPlayback.h"

namespace zendrik {

void TReplayPlayback::Begin(uint64_t Now, uint64_t Frame) {
  started_ = true;
  start_ = Now;
  startFrame_ = Frame;
}

uint64_t TReplayPlayback::ControllerReading() {
  const auto& Records = replay_.Controllers;
  // Records hold only changes. A record takes effect at the reading it names, and its states
  // repeat for later readings until the next record.
  if (nextControllers_ < Records.size() && Records[nextControllers_].Reading == readings_) {
    states_ = Records[nextControllers_++].States;
  }
  ++readings_;
  return states_;
}

void TReplayPlayback::Frame(uint64_t Frame, const std::function<uint64_t()>& Digest) {
  if (!started_ || ended_) return;
  // Played counts frames since Begin, the same numbering the recorder used for its checks.
  const uint64_t Played = Frame - startFrame_;
  const auto& Checks = replay_.Checks;
  if (nextCheck_ < Checks.size() && Checks[nextCheck_].Frame == Played) {
    if (Digest() != Checks[nextCheck_].Digest) Differs(Played);
    ++nextCheck_;
  } else if (nextCheck_ < Checks.size() && Checks[nextCheck_].Frame < Played) {
    // A check the recording took was never reached at its frame.
    Differs(Checks[nextCheck_].Frame);
    ++nextCheck_;
  }
}

void TReplayPlayback::End(const TReplayResult& Result, uint64_t Frame) {
  if (!started_ || ended_) return;
  ended_ = true;
  result_ = Result;
  result_.Frames = Frame - startFrame_;
  // The game must end where it ended, as it ended, with every check met.
  if (nextCheck_ < replay_.Checks.size()) Differs(replay_.Checks[nextCheck_].Frame);
  // The game must end during the last pass. With 3 passes, nextPass_ must be 2 when End runs.
  if (result_ != replay_.Result || nextPass_ + 1 != replay_.Passes.size()) Differs(result_.Frames);
}

void TReplayPlayback::RanOut(uint64_t Frame) {
  // Nothing is recorded before Begin or after End.
  if (started_ && !ended_) Differs(Frame - startFrame_);
}

}  // namespace zendrik
