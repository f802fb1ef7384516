// The program's command line. The first argument "allow_trainer" switches
// the cheat keys on, as it always did; the options after it serve players
// (where the data and the player's files are) and tests and benchmarks
// (virtual time, scripted input, screenshots, a fixed seed), and replays
// (watch one, verify one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zendrik {

struct TProgramOptions {
  bool CheatsEnabled = false;
  bool Help = false;
  bool Version = false;
  bool VirtualTime = false;
  bool Trace = false;
  std::optional<uint64_t> Frames;
  std::string ScriptFile;
  std::vector<std::pair<uint64_t, std::string>> Screenshots;  // frame, PNG file
  std::optional<uint32_t> Seed;
  std::optional<uint32_t> RandomPlayerSeed;
  std::string DataDir;  // holds "Data"; empty: as GameFolders.h decides
  std::string HomeDir;  // Scores.dat, settings.cfg, Debug.txt; empty: as GameFolders.h decides
  std::string Site;     // the home page the Visit button opens
  std::string ScoreServer;  // scheme and host of the online score table
  std::string ReplayFile;   // a replay to watch
  std::string VerifyFile;   // a replay to verify headless
};

// Reads Args (without the program name). A wrong option or value raises
// EConvertError with a one-line message naming it.
TProgramOptions ParseCommandLine(const std::vector<std::string>& Args);

// The score service's base address: the option, else the environment's,
// else the local default; closing "/" removed.
std::string ScoreServerAddress(const std::string& Option, const char* Environment);

// The text of --help.
std::string UsageText();

}  // namespace zendrik
