// The recorder and the player of replays, without the game: what one keeps
// of a game, the other compares, and any difference is found at its frame.
#include <gtest/gtest.h>

#include "app/ReplayPlayback.h"
#include "app/ReplayRecorder.h"

using namespace zendrik;

namespace {

// A game of Frames frames, one per pass, from frame 1000 at 5000 ms; the
// controllers change at the 3rd reading. Digest(frame) is the state.
TReplay Record(uint64_t Frames, uint64_t (*Digest)(uint64_t)) {
  TReplayRecorder Recorder;
  Recorder.Begin({}, 5000, 1000);
  for (uint64_t Frame = 1001; Frame <= 1000 + Frames; ++Frame) {
    Recorder.ControllerReading(Frame >= 1003 ? 4 : 0);
    // The game ends inside its last frame; the check comes after a frame.
    if (Frame == 1000 + Frames)
      Recorder.End({1200, 1, 2, 0, TGameEnding::GameOver, false, 0}, Frame);
    if (Recorder.CheckDue(Frame)) Recorder.Check(Frame, Digest(Frame));
    Recorder.EndPass(5000 + (Frame - 1000) * 10, 1);
  }
  return *Recorder.TakeFinished();
}

uint64_t Same(uint64_t Frame) { return Frame * 31; }

// Plays Replay against a game whose state is Digest and which ends after
// EndsAfter frames; where it first differs.
std::optional<uint64_t> Play(const TReplay& Replay, uint64_t (*Digest)(uint64_t),
                             uint64_t EndsAfter, int32_t Score = 1200) {
  TReplayPlayback Playback(Replay);
  Playback.Begin(70000, 500);
  uint64_t Frame = 500;
  while (Playback.PassesLeft() && !Playback.Ended()) {
    ++Frame;
    EXPECT_EQ(Playback.ControllerReading(), Frame - 500 >= 3 ? 4u : 0u);
    if (Frame - 500 == EndsAfter) {
      Playback.End({Score, 1, 2, 0, TGameEnding::GameOver, false, 0}, Frame);
    }
    Playback.Frame(Frame, [&] { return Digest(Frame + 500); });
    Playback.PassDone();
  }
  Playback.RanOut(Frame);
  return Playback.Desync();
}

}  // namespace

TEST(ReplayPlaybackTest, AGameThatEndsOnACheckFrameVerifies) {
  // The last frame is the 300th: no check is kept after the end.
  const TReplay Replay = Record(300, Same);
  EXPECT_EQ(Replay.Checks.size(), 2u);
  EXPECT_EQ(Replay.Controllers.size(), 1u);
  EXPECT_EQ(Replay.Result.Frames, 300u);
  EXPECT_EQ(Replay.Passes.back().Time, 3000u);
  EXPECT_EQ(Play(Replay, Same, 300), std::nullopt);
}

TEST(ReplayPlaybackTest, EveryDifferenceIsFoundAtItsFrame) {
  const TReplay Replay = Record(350, Same);
  EXPECT_EQ(Play(Replay, Same, 350), std::nullopt);
  EXPECT_EQ(Play(
                Replay, [](uint64_t Frame) { return Frame > 1150 ? Frame : Frame * 31; }, 350),
            200u);                                  // the state went its own way
  EXPECT_EQ(Play(Replay, Same, 250), 300u);         // ended before a check it owed
  EXPECT_EQ(Play(Replay, Same, 320), 320u);         // ended early between checks
  EXPECT_EQ(Play(Replay, Same, 1000), 350u);        // still going when the passes ran out
  EXPECT_EQ(Play(Replay, Same, 350, 99999), 350u);  // ended otherwise
}
