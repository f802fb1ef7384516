// One run of the game's own verifier (zendrik --verify-replay) on one
// uploaded replay, in a process of its own held to limits on CPU time,
// memory and wall time: whatever the replay makes the game do, the
// service only waits for it so long.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Replay.h"

namespace zendrik::scores {

struct TVerifierOptions {
  std::string Program;     // the game's program
  std::string GameData;    // the folder holding the game's Data folder
  std::string WorkFolder;  // where each run gets a folder of its own
  unsigned CpuSeconds = 60;
#if defined(__SANITIZE_ADDRESS__)
  // A sanitized game reserves terabytes of address space for its shadow.
  uint64_t MemoryBytes = 0;
#else
  uint64_t MemoryBytes = 1024ull << 20;  // address space; 0: no limit
#endif
  unsigned WallSeconds = 120;
};

// Fills in what Options leave empty: the game's program beside this one in
// a build folder, else the game installed with this program; its data
// beside the program when a Data folder is there, else where the installed
// game keeps it.
void FindGame(TVerifierOptions& Options);

struct TVerification {
  enum class TOutcome {
    Verified,   // Result is what the run computed
    Desync,     // the run went its own way
    Refused,    // the game would not play it (damaged, other version or data)
    OverLimit,  // stopped at a limit
    Failed,     // the verifier could not run or broke
    Dropped,    // never run: the service stopped first
  };
  TOutcome Outcome = TOutcome::Failed;
  std::optional<TReplayResult> Result;
  std::string Detail;  // one line: the result, or what went wrong
};

// Runs the verifier on Replay (the file's bytes) as Options say; Id tells
// concurrent runs' folders apart. Never throws for what the replay does.
TVerification RunVerifier(const TVerifierOptions& Options, const std::string& Replay, uint64_t Id);

}  // namespace zendrik::scores
