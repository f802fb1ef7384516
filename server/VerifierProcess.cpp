/*
 * Runs the game's verifier on one replay in a forked child and turns how it ended into a
 * TVerification. RunVerifier writes the replay into a fresh per-run folder and builds the
 * arguments and environment before forking. It then reads the child's output through a pipe, waits
 * for it under one wall-time deadline, kills its process group when the deadline passes, and hands
 * the exit status and output to Judge. FindGame fills in the program and data paths that the
 * options leave empty; callers run it before any run.
 */
#include "VerifierProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace zendrik::scores {
namespace {

namespace fs = std::filesystem;
using TSteady = std::chrono::steady_clock;

// What the verifier says is a line or two; a flood is cut off.
constexpr size_t MaxOutput = 16 * 1024;

// Builds a verification with no Result, which only a Verified outcome sets.
TVerification Outcome(TVerification::TOutcome Outcome, std::string Detail) {
  TVerification Result;
  Result.Outcome = Outcome;
  Result.Detail = std::move(Detail);
  return Result;
}

// The lines of Text, empty ones left out.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  size_t Start = 0;
  // For "a\n\nb" this yields "a" and "b": the empty piece between the two newlines is skipped, and
  // a trailing newline adds nothing.
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    if (End > Start) Result.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Result;
}

// The environment of a run: headless drivers, the run's own folders, and
// the sanitizers' settings of a test build.
std::vector<std::string> Environment(const fs::path& Folder) {
  std::vector<std::string> Result = {
      "SDL_VIDEODRIVER=offscreen",
      "SDL_AUDIODRIVER=dummy",
      "LANG=C.UTF-8",
      "PATH=/usr/bin:/bin",
      "HOME=" + (Folder / "home").string(),
      "TMPDIR=" + Folder.string(),
  };
  for (const char* Name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // Only the sanitizer settings pass through from the service's own environment; everything else
    // the child sees is the fixed list above.
    if (const char* Value = std::getenv(Name)) Result.push_back(std::string(Name) + "=" + Value);
  }
  return Result;
}

// The char pointers point into Strings, so Strings must outlive the result and must not change
// size; the final nullptr ends the list as execve expects.
std::vector<char*> Pointers(std::vector<std::string>& Strings) {
  std::vector<char*> Result;
  for (std::string& S : Strings) Result.push_back(S.data());
  Result.push_back(nullptr);
  return Result;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void Exec(const TVerifierOptions& Options, int Output, char** Argv, char** Envp) {
  // Makes the child leader of its own process group, so that the parent can kill the whole group
  // with kill(-Child).
  setpgid(0, 0);
  const int Null = open("/dev/null", O_RDONLY);
  // Stdin reads /dev/null, while stdout and stderr both go into the pipe; any failure ends the
  // child with 127, which Judge reports as a program that cannot be run.
  if (Null < 0 || dup2(Null, 0) < 0 || dup2(Output, 1) < 0 || dup2(Output, 2) < 0) _exit(127);
  // The service's sockets and database stay with the service.
  close_range(3, ~0u, 0);
  // The soft CPU limit raises SIGXCPU after CpuSeconds; the hard limit, one second later, kills
  // with SIGKILL.
  const rlimit Cpu{Options.CpuSeconds, Options.CpuSeconds + 1};
  const rlimit NoCore{0, 0};
  setrlimit(RLIMIT_CPU, &Cpu);
  setrlimit(RLIMIT_CORE, &NoCore);
  // A MemoryBytes of 0 leaves the address space unlimited.
  if (Options.MemoryBytes > 0) {
    const rlimit Memory{Options.MemoryBytes, Options.MemoryBytes};
    setrlimit(RLIMIT_AS, &Memory);
  }
  execve(Argv[0], Argv, Envp);
  // Reached only when execve failed; 127 is the status Judge reads as "cannot be run".
  _exit(127);
}

// Reads Output until the child closes it or Deadline passes; false then.
bool ReadUntil(int Output, TSteady::time_point Deadline, std::string& Text) {
  char Buffer[4096];
  for (;;) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TSteady::now());
    // The deadline is shared with WaitUntil, so the reading and the waiting together stay within
    // WallSeconds.
    if (Left.count() <= 0) return false;
    pollfd Poll{Output, POLLIN, 0};
    // Polls for at most a second at a time; an interrupted poll or a timeout goes round again, and
    // the deadline is checked on the next turn.
    const int Ready = poll(&Poll, 1, static_cast<int>(std::min<int64_t>(Left.count(), 1000)));
    if (Ready < 0 && errno != EINTR) return false;
    if (Ready <= 0) continue;
    const ssize_t Got = read(Output, Buffer, sizeof Buffer);
    // End of file: every copy of the write end is closed, so the child has exited or closed its
    // output.
    if (Got == 0) return true;
    if (Got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // A read error other than an interruption counts as closed output, and the caller then waits
      // for the child as usual.
      return true;
    }
    // Appending stops once MaxOutput is reached, but reading goes on, so a chatty child never
    // blocks on a full pipe.
    if (Text.size() < MaxOutput) Text.append(Buffer, static_cast<size_t>(Got));
  }
}

// Waits for the child until Deadline; false when it is still running.
bool WaitUntil(pid_t Child, TSteady::time_point Deadline, int& Status) {
  for (;;) {
    const pid_t Done = waitpid(Child, &Status, WNOHANG);
    if (Done == Child) return true;
    // A waitpid error other than EINTR ends the wait as if the child were done, and Status stays
    // as the caller set it.
    if (Done < 0 && errno != EINTR) return true;
    if (TSteady::now() >= Deadline) return false;
    // It closed its output, so it is on its way out: a few short naps.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TVerification Judge(const TVerifierOptions& Options, int Status, const std::string& Output) {
  using enum TVerification::TOutcome;
  if (WIFSIGNALED(Status)) {
    const int Signal = WTERMSIG(Status);
    // SIGXCPU at the soft limit, SIGKILL at the hard one a second later
    // (or from the kernel, out of memory).
    if (Signal == SIGXCPU || Signal == SIGKILL) {
      return Outcome(OverLimit, "stopped at its CPU time limit of " +
                                    std::to_string(Options.CpuSeconds) + " s or out of memory");
    }
    return Outcome(Failed, "the verifier ended with signal " + std::to_string(Signal));
  }
  // A status that is neither a signal nor an exit becomes -1 and falls to the default case.
  const int Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  const std::vector<std::string> Said = Lines(Output);
  switch (Code) {
    case 0: {
      static constexpr std::string_view Mark = ": verified";
      for (const std::string& Line : Said) {
        // A Verified outcome needs exit code 0 and a line like "<result>: verified" whose result
        // text ParseResultText accepts; the first such line wins.
        if (!Line.ends_with(Mark)) continue;
        const std::string Text = Line.substr(0, Line.size() - Mark.size());
        if (auto Result = ParseResultText(Text)) {
          TVerification Verified = Outcome(TVerification::TOutcome::Verified, Text);
          Verified.Result = Result;
          return Verified;
        }
      }
      return Outcome(Failed, "the verifier's answer could not be read");
    }
    case 1:
      for (const std::string& Line : Said) {
        if (Line.starts_with("desync at frame ")) return Outcome(Desync, Line);
      }
      return Outcome(Failed, "the verifier's answer could not be read");
    case 2: {
      // The verifier's last line is taken as the reason; the "zendrik: " prefix (9 characters) is
      // dropped and the text is cut to 200 bytes.
      std::string Why = Said.empty() ? "the game would not play it" : Said.back();
      if (Why.starts_with("zendrik: ")) Why.erase(0, 9);
      return Outcome(Refused, Why.substr(0, 200));
    }
    case 127:
      return Outcome(Failed, "the verifier " + Options.Program + " cannot be run");
    default:
      return Outcome(Failed, "the verifier ended with status " + std::to_string(Code));
  }
}

}  // namespace

void FindGame(TVerifierOptions& Options) {
  std::error_code Ec;
  // If the link cannot be read, Ec is set and both candidates below are skipped in favour of
  // ZENDRIK_INSTALLED_GAME.
  const fs::path Self = fs::read_symlink("/proc/self/exe", Ec).parent_path();
  if (Options.Program.empty()) {
    // A build folder (build/server/zendrik-scores, build/zendrik), else the
    // game installed beside this program, under whatever prefix.
    const fs::path Built = Self.parent_path() / "zendrik";
    const fs::path Installed = (Self / ZENDRIK_GAME_FROM_SCORES / "zendrik").lexically_normal();
    // A program already built beside this one's folder wins over an installed one.
    if (!Ec && fs::is_regular_file(Built)) {
      Options.Program = Built.string();
    } else {
      Options.Program =
          !Ec && fs::is_regular_file(Installed) ? Installed.string() : ZENDRIK_INSTALLED_GAME;
    }
  }
  if (Options.GameData.empty()) {
    // Beside a built game, or where the installed game keeps it.
    const fs::path Game = fs::path(Options.Program).parent_path();
    // If the check fails, the error code reports false, so the installed data location is used.
    Options.GameData = fs::is_directory(Game / "Data", Ec)
                           ? Game.string()
                           : (Game / ZENDRIK_DATA_FROM_BIN).lexically_normal().string();
  }
}

TVerification RunVerifier(const TVerifierOptions& Options, const std::string& Replay, uint64_t Id) {
  using enum TVerification::TOutcome;
  // Distinct ids give concurrent runs distinct folders, and anything left from an earlier run with
  // the same id is removed first.
  const fs::path Folder = fs::path(Options.WorkFolder) / ("run-" + std::to_string(Id));
  std::error_code Ec;
  fs::remove_all(Folder, Ec);
  fs::create_directories(Folder / "home", Ec);
  if (Ec) return Outcome(Failed, "cannot make a folder for the verifier: " + Ec.message());
  struct TRemove {
    fs::path Folder;
    ~TRemove() {
      std::error_code Ignored;
      fs::remove_all(Folder, Ignored);
    }
  } Remove{Folder};
  const fs::path File = Folder / "upload.zrp";
  {
    std::ofstream Out(File, std::ios::binary);
    Out.write(Replay.data(), static_cast<std::streamsize>(Replay.size()));
    // A failed flush means the file on disk may be incomplete, so no run is attempted.
    if (!Out.flush()) return Outcome(Failed, "cannot write the replay for the verifier");
  }
  std::vector<std::string> Args = {
      Options.Program, "--verify-replay",         File.string(), "--data", Options.GameData,
      "--home",        (Folder / "home").string()};
  std::vector<std::string> Env = Environment(Folder);
  // Argv and Envp are built before fork, so the child only hands over pointers that already exist
  // and allocates nothing.
  std::vector<char*> Argv = Pointers(Args), Envp = Pointers(Env);

  int Pipe[2];
  // O_CLOEXEC keeps the read end out of the child's program; the copies made by dup2 onto stdout
  // and stderr do not carry the flag and stay open.
  if (pipe2(Pipe, O_CLOEXEC) != 0) {
    return Outcome(Failed, std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  // The deadline starts before fork, so process start-up counts toward WallSeconds.
  const auto Deadline = TSteady::now() + std::chrono::seconds(Options.WallSeconds);
  const pid_t Child = fork();
  if (Child == 0) Exec(Options, Pipe[1], Argv.data(), Envp.data());
  // The parent must close its write end, or ReadUntil would never see end of file.
  close(Pipe[1]);
  if (Child < 0) {
    close(Pipe[0]);
    return Outcome(Failed, std::string("cannot start the verifier: ") + std::strerror(errno));
  }
  std::string Output;
  const bool Closed = ReadUntil(Pipe[0], Deadline, Output);
  close(Pipe[0]);
  int Status = 0;
  if (!Closed || !WaitUntil(Child, Deadline, Status)) {
    // Its whole group: nothing it started outlives it.
    kill(-Child, SIGKILL);
    // The child itself is also killed, in case it had not yet made itself a group leader; the
    // blocking waitpid then reaps it.
    kill(Child, SIGKILL);
    waitpid(Child, &Status, 0);
    return Outcome(OverLimit, "stopped at its wall time limit of " +
                                  std::to_string(Options.WallSeconds) + " s");
  }
  return Judge(Options, Status, Output);
}

}  // namespace zendrik::scores
