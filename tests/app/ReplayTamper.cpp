// Writes a replay changed the way a cheat or a fault would change it, sealed
// again so that only playing it can tell:
//   replay_tamper input IN OUT   the first key pressed becomes another key
//   replay_tamper score IN OUT   the result claims 1000 points more
#include <fstream>
#include <iostream>
#include <string>

#include "core/Replay.h"

using namespace zendrik;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: replay_tamper input|score IN OUT\n";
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
  }
  if (!Changed) {
    std::cerr << "replay_tamper: nothing to change\n";
    return 1;
  }
  std::ofstream(argv[3], std::ios::binary) << WriteReplay(Replay);
  return 0;
}
