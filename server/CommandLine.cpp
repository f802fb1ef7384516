#include "CommandLine.h"

#include <optional>

namespace zendrik::scores {
namespace {

TCommandLine Wrong(std::string Error) {
  TCommandLine Result;
  Result.Action = TCommandLine::TAction::Error;
  Result.Error = std::move(Error);
  return Result;
}

std::optional<int> ParsePort(const std::string& Text) {
  if (Text.empty() || Text.size() > 5) return std::nullopt;
  int Port = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return std::nullopt;
    Port = Port * 10 + (C - '0');
  }
  if (Port > 65535) return std::nullopt;
  return Port;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  TCommandLine Result;
  for (size_t I = 0; I < Args.size(); ++I) {
    std::string Name = Args[I];
    if (Name == "--help") return {TCommandLine::TAction::Help, {}, {}};
    if (Name == "--version") return {TCommandLine::TAction::Version, {}, {}};
    std::string Value;
    if (const size_t Eq = Name.find('='); Name.starts_with("--") && Eq != std::string::npos) {
      Value = Name.substr(Eq + 1);
      Name.resize(Eq);
    } else if (Name == "--port" || Name == "--bind" || Name == "--db") {
      if (I + 1 == Args.size()) return Wrong("option " + Name + " needs a value");
      Value = Args[++I];
    }
    if (Name == "--port") {
      const auto Port = ParsePort(Value);
      if (!Port) return Wrong("option --port needs a number from 0 to 65535");
      Result.Options.Port = *Port;
    } else if (Name == "--bind") {
      if (Value.empty()) return Wrong("option --bind needs an address");
      Result.Options.Bind = Value;
    } else if (Name == "--db") {
      if (Value.empty()) return Wrong("option --db needs a file name");
      Result.Options.Db = Value;
    } else {
      return Wrong("unknown option " + Name);
    }
  }
  return Result;
}

std::string Usage() {
  return "Usage: zendrik-scores [OPTION]...\n"
         "Serves Zendrik's online score table over HTTP at /cgi/version.pl.\n"
         "\n"
         "  --port N      TCP port to listen on (default 8642; 0 picks a free one)\n"
         "  --bind ADDR   address to listen on (default 127.0.0.1)\n"
         "  --db PATH     SQLite file holding the scores (default scores.sqlite;\n"
         "                created when absent)\n"
         "  --help        show this text and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "Prints \"listening on ADDR:PORT\" once ready; SIGTERM or SIGINT stops it.\n";
}

}  // namespace zendrik::scores
