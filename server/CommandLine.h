// The options of zendrik-scores.
#pragma once

#include <string>
#include <vector>

#include "HttpServer.h"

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
};

struct TCommandLine {
  enum class TAction { Serve, Help, Version, Error };
  TAction Action = TAction::Serve;
  TServerOptions Options;
  std::string Error;  // one line naming the option at fault
};

// Reads the arguments after the program name. Each option takes its value
// as the next argument or after "=" ("--port 80", "--port=80").
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// The --help text.
std::string Usage();

}  // namespace zendrik::scores
