/*
 * Turns the program's arguments into TProgramOptions, checking each value as it reads it and
 * throwing EConvertError with a one-line message at the first bad one. Numeric values go through a
 * strict helper that accepts only a whole, in-range number. ScoreServerAddress picks the score
 * service's base address by precedence, and UsageText holds the --help text, which should be kept
 * in step with the options parsed here.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "core/Replay.h"
#include "support/Exceptions.h"

namespace zendrik {

namespace {

// Accepts only text that is a complete number for T. "12x" fails because parsing stops at the x.
// An empty string fails, and so do "-1" for unsigned types and any value outside T's range, since
// from_chars reports those as errors.
template <class T>
T Number(const std::string& Option, const std::string& Text) {
  T Value{};
  const char* End = Text.data() + Text.size();
  const auto Result = std::from_chars(Text.data(), End, Value);
  if (Text.empty() || Result.ec != std::errc() || Result.ptr != End) {
    throw EConvertError(Format("%s: '%s' is not a valid number", Option.c_str(), Text.c_str()));
  }
  return Value;
}

}  // namespace

// "allow_trainer" counts only as the first argument. Anywhere else it reaches the final branch and
// is rejected as unknown. When an option appears more than once, the last value wins, except that
// screenshots accumulate.
TProgramOptions ParseCommandLine(const std::vector<std::string>& Args) {
  TProgramOptions Options;
  size_t I = 0;
  if (!Args.empty() && Args[0] == "allow_trainer") {
    Options.CheatsEnabled = true;
    I = 1;
  }
  for (; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    // Consumes the next argument as the current option's value by advancing I, so the loop resumes
    // after it. It throws when the option is last.
    auto Value = [&]() -> const std::string& {
      if (I + 1 >= Args.size()) throw EConvertError(Format("%s needs a value", Arg.c_str()));
      return Args[++I];
    };
    if (Arg == "--help" || Arg == "-h") {
      Options.Help = true;
    } else if (Arg == "--version") {
      Options.Version = true;
    } else if (Arg == "--virtual-time") {
      Options.VirtualTime = true;
    } else if (Arg == "--trace") {
      Options.Trace = true;
    } else if (Arg == "--frames") {
      Options.Frames = Number<uint64_t>(Arg, Value());
    } else if (Arg == "--script") {
      Options.ScriptFile = Value();
    } else if (Arg == "--screenshot-at") {
      const std::string& Shot = Value();
      // Splits at the first colon. "120:shot.png" gives frame 120 and file "shot.png". "120:" is
      // rejected here, and ":shot.png" fails in Number because the frame text is empty.
      const size_t Colon = Shot.find(':');
      if (Colon == std::string::npos || Colon + 1 == Shot.size()) {
        throw EConvertError(Format("--screenshot-at: '%s' is not FRAME:FILE.png", Shot.c_str()));
      }
      Options.Screenshots.emplace_back(Number<uint64_t>(Arg, Shot.substr(0, Colon)),
                                       Shot.substr(Colon + 1));
    } else if (Arg == "--seed") {
      Options.Seed = Number<uint32_t>(Arg, Value());
    } else if (Arg == "--random-player") {
      Options.RandomPlayerSeed = Number<uint32_t>(Arg, Value());
    } else if (Arg == "--replay") {
      Options.ReplayFile = Value();
    } else if (Arg == "--verify-replay") {
      Options.VerifyFile = Value();
    } else if (Arg == "--data") {
      Options.DataDir = Value();
    } else if (Arg == "--home") {
      Options.HomeDir = Value();
    } else if (Arg == "--site") {
      Options.Site = Value();
    } else if (Arg == "--score-server") {
      Options.ScoreServer = Value();
      // Only the scheme is checked here. Trailing slashes are removed later by ScoreServerAddress.
      if (!Options.ScoreServer.starts_with("http://") &&
          !Options.ScoreServer.starts_with("https://")) {
        throw EConvertError(
            Format("--score-server needs an http:// or https:// address, not '%s'",
                   Options.ScoreServer.c_str()));
      }
    } else if (!Arg.starts_with("-") && Arg.ends_with(ReplayFileExtension) &&
               Options.ReplayFile.empty()) {
      // A file handed over by the desktop (a replay opened in a file
      // manager) is watched.
      Options.ReplayFile = Arg;
    } else {
      throw EConvertError(Format("unknown option '%s'", Arg.c_str()));
    }
  }
  // Checked after the loop, so the two options clash in whichever order they were given.
  if (!Options.ReplayFile.empty() && !Options.VerifyFile.empty()) {
    throw EConvertError("--replay and --verify-replay exclude each other");
  }
  return Options;
}

// The option wins, then a non-empty environment value, then the built-in default. An empty
// environment variable counts as unset. All trailing slashes are removed, so an address ending in
// "//" loses both.
std::string ScoreServerAddress(const std::string& Option, const char* Environment) {
  std::string Address = !Option.empty()                      ? Option
                        : (Environment && *Environment != 0) ? Environment
                                                             : "http://127.0.0.1:8642";
  while (Address.ends_with('/')) Address.pop_back();
  return Address;
}

// Printed by the caller for --help. Its statuses for --verify-replay match the exit codes that
// ApplicationReplay.cpp uses.
std::string UsageText() {
  return "Usage: zendrik [allow_trainer] [OPTION]... [REPLAY.zrp]\n"
         "Zendrik, a space shooter. Fly with the arrow keys (or H J K L, or the numeric\n"
         "pad), fire with Space or Ctrl, switch weapons with Shift or Enter, pause with P,\n"
         "Alt+Enter for full screen, Escape to leave.\n"
         "\n"
         "  allow_trainer        first argument only: cheat keys on, scores not recorded\n"
         "  --data DIR           read the game's archives from DIR/Data (default: the\n"
         "                       current folder when it holds Data, else the installed\n"
         "                       data)\n"
         "  --home DIR           keep Scores.dat, settings.cfg and Debug.txt in DIR\n"
         "                       (default: the current folder when it holds Data, else\n"
         "                       $XDG_DATA_HOME/zendrik or ~/.local/share/zendrik)\n"
         "  --site URL           the home page the Visit button opens\n"
         "                       (default: $ZENDRIK_SITE)\n"
         "  --score-server URL   scheme and host of the online score table\n"
         "                       (default: $ZENDRIK_SCORE_SERVER, else\n"
         "                       http://127.0.0.1:8642)\n"
         "  --replay FILE        watch a recorded game (.zrp): Escape ends, P pauses,\n"
         "                       + and - change the speed (x1, x2, x4, x8)\n"
         "  --verify-replay FILE play a recorded game again headless, as fast as the\n"
         "                       machine allows, and print its result and 'verified'\n"
         "                       (status 0), 'desync at frame N' (status 1) or why the\n"
         "                       file cannot be played (status 2)\n"
         "  --seed N             seed the random generator for a reproducible run\n"
         "  --virtual-time       the clock advances one 10-ms tick per loop pass and\n"
         "                       nothing sleeps: runs as fast as the machine allows\n"
         "  --frames N           end after N frames through the normal shut-down\n"
         "  --script FILE        timed input, one event per line:\n"
         "                         FRAME key down|up KEYNAME   (SDL key names: Return,\n"
         "                                                      Escape, Left, Left Ctrl, A)\n"
         "                         FRAME text TEXT\n"
         "                         FRAME mouse down|up X Y [left|right|middle]\n"
         "                         FRAME mouse move X Y\n"
         "                       lines starting with # are comments\n"
         "  --random-player N    a random player with seed N plays game after game\n"
         "                       (for long unattended runs)\n"
         "  --trace              print each change of the game's state, menu screen,\n"
         "                       caption and open dialog, and the resident memory every\n"
         "                       10 game-seconds\n"
         "  --screenshot-at FRAME:FILE.png\n"
         "                       write the picture of frame FRAME (repeatable)\n"
         "  --help               this text\n"
         "  --version            the program's version\n";
}

}  // namespace zendrik
