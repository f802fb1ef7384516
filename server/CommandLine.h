// The options of zendrik-scores.
#pragma once

#include <string>
#include <vector>

#include "HttpServer.h"
#include "ScoreStore.h"
#include "VerifierProcess.h"

namespace zendrik::scores {

struct TServerOptions {
  int Port = 8642;  // 0: any free port
  std::string Bind = "127.0.0.1";
  std::string Db = "scores.sqlite";
  THttpLimits Limits;
  // Tokens and submissions per client address: a steady rate and a burst.
  double Rate = 2;
  double Burst = 20;
  bool AccessLog = true;
  // Checking uploaded replays: the game's program and data (empty: found
  // as FindGame says) and its limits; how many run at once, how many wait.
  TVerifierOptions Verifier;
  unsigned VerifyWorkers = 2;
  size_t VerifyQueue = 32;
  // Scores no replay proved are kept but not shown.
  bool VerifiedOnly = false;
};

// zendrik-scores admin [--db PATH] list|delete|vacuum|replays [FILTER]...
struct TAdminCommand {
  enum class TWhat { List, Delete, Vacuum, Replays };
  TWhat What = TWhat::List;
  std::string Db = "scores.sqlite";
  TScoreFilter Filter;
};

struct TCommandLine {
  enum class TAction { Serve, Admin, Help, Version, Error };
  TAction Action = TAction::Serve;
  TServerOptions Options;
  std::string Error;  // one line naming the option at fault
  TAdminCommand Admin;
};

// Reads the arguments after the program name. Each option takes its value
// as the next argument or after "=" ("--port 80", "--port=80").
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// The --help text.
std::string Usage();

}  // namespace zendrik::scores
