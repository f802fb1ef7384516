// The score service's verification throughput: how many game-minutes of
// replays its pool of verifiers proves per wall-second on this machine.
// The replay given is queued Runs times (the pool, unlike the service,
// does not refuse a replay it has seen) to the pool the service runs, with
// the real game as the verifier, once for each number of workers.
// Usage: verify_throughput_bench REPLAY [RUNS] [WORKERS...]
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VerifierPool.h"

using namespace zendrik;
using namespace zendrik::scores;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: verify_throughput_bench REPLAY [RUNS] [WORKERS...]\n");
    return 2;
  }
  std::ifstream File(argv[1], std::ios::binary);
  const std::string Replay{std::istreambuf_iterator<char>(File), {}};
  const double GameMinutes = static_cast<double>(ReadReplay(Replay).Result.Frames) / 6000.0;
  const int Runs = argc > 2 ? std::atoi(argv[2]) : 20;
  std::vector<unsigned> Workers;
  for (int I = 3; I < argc; ++I) Workers.push_back(static_cast<unsigned>(std::atoi(argv[I])));
  if (Workers.empty()) Workers = {1, 2};

  char Folder[] = "/tmp/zendrik-verify-bench-XXXXXX";
  if (!mkdtemp(Folder)) return 1;
  TVerifierOptions Options;
  Options.WorkFolder = Folder;
  FindGame(Options);
  std::printf("verifier %s on %s; replay of %.2f game-minutes, %d runs\n", Options.Program.c_str(),
              Options.GameData.c_str(), GameMinutes, Runs);
  for (const unsigned Count : Workers) {
    std::atomic<int> Verified = 0;
    const auto Start = std::chrono::steady_clock::now();
    {
      TVerifierPool Pool(Options, Count, static_cast<size_t>(Runs));
      for (int Run = 0; Run < Runs; ++Run) {
        Pool.Enqueue(Replay, [&](const TVerification& V) {
          if (V.Outcome == TVerification::TOutcome::Verified) ++Verified;
        });
      }
      // The pool finishes what it runs; wait for the queue to drain first.
      while (Verified < Runs &&
             std::chrono::steady_clock::now() - Start < std::chrono::minutes(30)) {
        usleep(20000);
      }
    }
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::printf("%u worker%s: %d of %d verified in %.2f s: %.2f replays/s, %.1f game-minutes/s\n",
                Count, Count == 1 ? "" : "s", Verified.load(), Runs, Seconds, Runs / Seconds,
                Runs * GameMinutes / Seconds);
  }
  std::filesystem::remove_all(Folder);
  return 0;
}
