// Writes a replay changed the way a cheat or a fault would change it, sealed
// again so that only playing it can tell:
//   replay_tamper input IN OUT   the first key pressed becomes another key
//   replay_tamper score IN OUT   the result claims 1000 points more
//   replay_tamper version IN OUT recorded by another version of the game
//   replay_tamper endless IN OUT the game paused at the first key, then
//                                ten million passes of 10 ms: a day of
//                                game time with nothing to check
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>

#include "core/Replay.h"

using namespace zendrik;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: replay_tamper input|score|version|endless IN OUT\n";
    return 2;
  }
  const std::string Mode = argv[1];
  TReplay Replay = LoadReplay(argv[2]);
  bool Changed = false;
  if (Mode == "input") {
    for (TReplayPass& Pass : Replay.Passes) {
      for (TReplayInput& Input : Pass.Inputs) {
        if (Changed || Input.Kind != TReplayInputKind::KeyDown) continue;
        // Space becomes Left, anything else Space.
        Input.Key = Input.Key == ' ' ? 0x40000050 : ' ';
        Input.Scancode = Input.Key == ' ' ? 44 : 80;
        Changed = true;
      }
    }
  } else if (Mode == "score") {
    Replay.Result.Score += 1000;
    Changed = true;
  } else if (Mode == "version") {
    Replay.Header.ProgramVersion = "0.0.1";
    Changed = true;
  } else if (Mode == "endless") {
    for (size_t I = 0; I < Replay.Passes.size() && !Changed; ++I) {
      TReplayPass& Pass = Replay.Passes[I];
      const bool Keyed = std::any_of(Pass.Inputs.begin(), Pass.Inputs.end(), [](const auto& In) {
        return In.Kind == TReplayInputKind::KeyDown;
      });
      if (!Keyed) continue;
      for (const TReplayInputKind Kind : {TReplayInputKind::KeyDown, TReplayInputKind::KeyUp}) {
        TReplayInput Pause;
        Pause.Kind = Kind;
        Pause.Key = 'p';
        Pause.Scancode = 19;
        Pass.Inputs.push_back(Pause);
      }
      Replay.Passes.resize(I + 1);
      const uint64_t From = Pass.Time;
      for (uint64_t Step = 1; Step <= 10'000'000; ++Step) {
        Replay.Passes.push_back({From + Step * 10, {}});
      }
      Replay.Checks.clear();
      std::erase_if(Replay.Controllers, [&](const TReplayControllers& C) { return C.Pass > I; });
      Changed = true;
    }
  }
  if (!Changed) {
    std::cerr << "replay_tamper: nothing to change\n";
    return 1;
  }
  std::ofstream(argv[3], std::ios::binary) << WriteReplay(Replay);
  return 0;
}
