// What recording a game costs the loop per frame, beside the frame itself:
// the recorder's bookkeeping of a pass with the controllers read and, now
// and then, a key, and the file made of a whole game at its end.
#include <benchmark/benchmark.h>

#include "app/ReplayRecorder.h"
#include "core/Replay.h"

namespace {

using namespace zendrik;

TReplayInput Key(bool Down) {
  TReplayInput Input;
  Input.Kind = Down ? TReplayInputKind::KeyDown : TReplayInputKind::KeyUp;
  Input.Key = ' ';
  Input.Scancode = 44;
  return Input;
}

// One 10-ms frame of play as the loop reports it; a key every half second.
void RecordFrame(TReplayRecorder& Recorder, uint64_t Frame) {
  if (Frame % 50 == 0) Recorder.Input(Key(Frame % 100 == 0));
  Recorder.ControllerReading(Frame % 300 < 150 ? 0 : 8);
  if (Recorder.CheckDue(Frame)) Recorder.Check(Frame, Frame * 2654435761u);
  Recorder.EndPass(Frame * 10, 1);
}

void BM_RecorderFrame(benchmark::State& State) {
  TReplayRecorder Recorder;
  Recorder.Begin({}, 0, 0);
  uint64_t Frame = 0;
  for (auto _ : State) {
    RecordFrame(Recorder, ++Frame);
    // A game lasts at most a few hours: start again now and then so that
    // memory stays bounded.
    if (Frame % 1000000 == 0) Recorder.Begin({}, Frame * 10, Frame);
  }
}
BENCHMARK(BM_RecorderFrame);

// The end of a 20-minute game: the stream written, compressed and sealed.
void BM_WriteTwentyMinutes(benchmark::State& State) {
  TReplayRecorder Recorder;
  Recorder.Begin({}, 0, 0);
  const uint64_t Frames = 120000;
  for (uint64_t Frame = 1; Frame <= Frames; ++Frame) RecordFrame(Recorder, Frame);
  Recorder.End({}, Frames);
  Recorder.EndPass(Frames * 10, 1);
  const TReplay Game = *Recorder.TakeFinished();
  size_t Bytes = 0;
  for (auto _ : State) Bytes = WriteReplay(Game).size();
  State.counters["bytes"] = static_cast<double>(Bytes);
}
BENCHMARK(BM_WriteTwentyMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
