// Running the verifier in a process of its own, with stand-in verifiers
// (small scripts) for every way a run can end, and the pool that feeds it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestHelpers.h"
#include "VerifierPool.h"

namespace zendrik::scores {
namespace {

using enum TVerification::TOutcome;

class VerifierTest : public ::testing::Test {
 protected:
  // The work folder must exist before any run, and each case checks that it is empty afterwards.
  void SetUp() override { std::filesystem::create_directories(Dir.Path("work")); }
  // A verifier that runs Body as a shell script.
  TVerifierOptions Verifier(const std::string& Body) {
    // Each call writes a new numbered script, so earlier verifiers stay in place on disk.
    const std::string Path = Dir.Path("verifier" + std::to_string(++scripts_));
    std::ofstream(Path) << "#!/bin/sh\n" << Body << "\n";
    // Mode 0755 makes the script executable.
    chmod(Path.c_str(), 0755);
    TVerifierOptions Options;
    Options.Program = Path;
    Options.GameData = Dir.Path("data");
    Options.WorkFolder = Dir.Path("work");
    Options.CpuSeconds = 1;
    // A 1-second CPU limit and a 2-second wall limit keep the runaway cases short.
    Options.WallSeconds = 2;
    return Options;
  }

  zendrik::test::TTempDir Dir;

 private:
  int scripts_ = 0;
};

TEST_F(VerifierTest, EveryWayARunEndsHasItsOutcome) {
  // The first script succeeds only when argument 1 is --verify-replay and argument 2 is a file
  // holding REPLAY. Arguments 3 and 4 must be --data and the data path, argument 5 --home and
  // argument 6 an existing directory, and SDL_VIDEODRIVER must be offscreen. Its warning on
  // standard error must not spoil the verdict.
  const struct {
    std::string Script;
    TVerification::TOutcome Outcome;
    std::string Detail;
  } Cases[] = {
      // The replay, the data and a home of its own, headless.
      {"[ \"$1 $3 $4 $5\" = \"--verify-replay --data " + Dir.Path("data") +
           " --home\" ] && [ \"$(cat \"$2\")\" = REPLAY ] && [ -d \"$6\" ] &&\n"
           "[ \"$SDL_VIDEODRIVER\" = offscreen ] && echo 'zendrik: a warning' >&2 &&\n"
           "echo 'score 1200, level 2, stage 3, lives 1, game over: verified'",
       Verified, "score 1200, level 2, stage 3, lives 1, game over"},
      {"echo 'desync at frame 400'; exit 1", Desync, "desync at frame 400"},
      {"echo 'zendrik: the replay was recorded by Zendrik 0.0.1' >&2; exit 2", Refused,
       "the replay was recorded by Zendrik 0.0.1"},
      {"echo verified", Failed, "the verifier's answer could not be read"},
      {"exit 3", Failed, "the verifier ended with status 3"},
      {"kill -SEGV $$", Failed, "the verifier ended with signal 11"},
      {"while :; do :; done", OverLimit, "stopped at its CPU time limit of 1 s or out of memory"},
      {"exec sleep 30", OverLimit, "stopped at its wall time limit of 2 s"},
      // What it leaves running is stopped with it.
      {"sleep 30 & echo 'desync at frame 1'; exit 1", OverLimit,
       "stopped at its wall time limit of 2 s"},
  };
  uint64_t Run = 0;
  for (const auto& Case : Cases) {
    const TVerification Result = RunVerifier(Verifier(Case.Script), "REPLAY", ++Run);
    EXPECT_EQ(Result.Outcome, Case.Outcome) << Case.Script << ": " << Result.Detail;
    EXPECT_EQ(Result.Detail, Case.Detail) << Case.Script;
    EXPECT_EQ(Result.Result.has_value(), Case.Outcome == Verified);
    // The work folder must be empty again after every run, including those that were killed.
    EXPECT_TRUE(std::filesystem::is_empty(Dir.Path("work"))) << "a run left its folder";
  }
  TVerifierOptions Missing = Verifier("");
  Missing.Program = Dir.Path("no-such-program");
  // A program path that does not exist must be reported as Failed.
  EXPECT_EQ(RunVerifier(Missing, "REPLAY", 99).Outcome, Failed);
}

TEST_F(VerifierTest, TheResultIsWhatTheRunPrinted) {
  const TVerification Result = RunVerifier(
      Verifier("echo 'score 77, level 4, stage 2, lives 0, victory, cheats: verified'"), "R", 1);
  ASSERT_TRUE(Result.Result);
  EXPECT_EQ(Result.Result->Score, 77);
  EXPECT_EQ(Result.Result->Level, 4);
  EXPECT_EQ(Result.Result->Ending, TGameEnding::Victory);
  EXPECT_TRUE(Result.Result->Cheated);
}

TEST_F(VerifierTest, AFullQueueRefusesAndWhatWaitsAtTheEndIsDropped) {
  std::vector<TVerification::TOutcome> Outcomes(3, Failed);
  {
    // Each run takes half a second, so A is still running while B and C arrive.
    TVerifierPool Pool(Verifier("sleep 0.5; echo 'score 1, level 1, stage 1, lives 3, left: "
                                "verified'"),
                       1, 1);
    ASSERT_TRUE(Pool.Enqueue("A", [&](const TVerification& V) { Outcomes[0] = V.Outcome; }));
    // Once the worker has taken A, one more may wait.
    for (int I = 0; I < 200 && !Pool.HasRoom(); ++I) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(Pool.Enqueue("B", [&](const TVerification& V) { Outcomes[1] = V.Outcome; }));
    EXPECT_FALSE(Pool.HasRoom());
    // C is refused. Its callback never runs, so its outcome keeps the initial Failed.
    EXPECT_FALSE(Pool.Enqueue("C", [&](const TVerification& V) { Outcomes[2] = V.Outcome; }));
  }
  // Leaving the pool's scope lets A finish as Verified, while B, still waiting, is reported as
  // Dropped.
  EXPECT_EQ(Outcomes[0], Verified);
  EXPECT_EQ(Outcomes[1], Dropped);
  EXPECT_EQ(Outcomes[2], Failed) << "a refused replay is never reported";
}

}  // namespace
}  // namespace zendrik::scores
