/*
 * Turns the server's argument list into a TCommandLine: help, version, an error with its message,
 * server options, or an admin command with a filter. Each option is accepted as --name=value or as
 * --name value. Whole-number options are driven by one table holding each option's bounds and
 * setter. Every parser refuses the whole line at the first bad value, so an Error result never
 * comes with partly filled options. A later repeat of an option overwrites the earlier one, except
 * --trusted-proxy, which adds to a list.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>

namespace zendrik::scores {
namespace {

// Builds a fresh result, so an error never carries the options parsed before it.
TCommandLine Wrong(std::string Error) {
  TCommandLine Result;
  Result.Action = TCommandLine::TAction::Error;
  Result.Error = std::move(Error);
  return Result;
}

std::optional<int> ParsePort(const std::string& Text) {
  // Five digits at most keeps the sum far below int overflow before the 65535 check; 0 is allowed.
  if (Text.empty() || Text.size() > 5) return std::nullopt;
  int Port = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return std::nullopt;
    Port = Port * 10 + (C - '0');
  }
  if (Port > 65535) return std::nullopt;
  return Port;
}

// A whole number from Min to Max, digits only.
std::optional<unsigned long> ParseCount(const std::string& Text, unsigned long Min,
                                        unsigned long Max) {
  // Nine digits cap the value below a billion, so the sum cannot overflow unsigned long before the
  // range check.
  if (Text.empty() || Text.size() > 9) return std::nullopt;
  unsigned long Value = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return std::nullopt;
    Value = Value * 10 + static_cast<unsigned long>(C - '0');
  }
  if (Value < Min || Value > Max) return std::nullopt;
  return Value;
}

// The options that take a whole number: where it goes and its bounds.
struct TCountOption {
  const char* Name;
  unsigned long Min, Max;
  // Writes the checked value into its field, converting it to that field's type.
  std::function<void(TServerOptions&, unsigned long)> Set;
};

const std::vector<TCountOption>& CountOptions() {
  // Built once on first call and shared by TakesValue and ParseCommandLine. --verify-memory is
  // read in megabytes and stored in bytes: 1024 becomes 1024 << 20 = 1073741824.
  static const std::vector<TCountOption> Options{
      {"--threads", 1, 64,
       [](TServerOptions& O, unsigned long V) { O.Limits.Threads = static_cast<unsigned>(V); }},
      {"--max-connections", 1, 1000000,
       [](TServerOptions& O, unsigned long V) {
         O.Limits.MaxConnections = static_cast<unsigned>(V);
       }},
      {"--max-per-client", 1, 1000000,
       [](TServerOptions& O, unsigned long V) {
         O.Limits.MaxPerClient = static_cast<unsigned>(V);
       }},
      {"--idle-timeout", 1, 3600,
       [](TServerOptions& O, unsigned long V) { O.Limits.IdleTimeout = static_cast<unsigned>(V); }},
      {"--request-deadline", 1, 3600,
       [](TServerOptions& O, unsigned long V) {
         O.Limits.RequestDeadline = static_cast<unsigned>(V);
       }},
      {"--max-header-bytes", 1024, 1048576,
       [](TServerOptions& O, unsigned long V) { O.Limits.MaxHeaderBytes = V; }},
      {"--max-body-bytes", 0, 1048576,
       [](TServerOptions& O, unsigned long V) { O.Limits.MaxBodyBytes = V; }},
      {"--listen-backlog", 128, 65535,
       [](TServerOptions& O, unsigned long V) {
         O.Limits.ListenBacklog = static_cast<unsigned>(V);
       }},
      {"--burst", 1, 1000000,
       [](TServerOptions& O, unsigned long V) { O.Burst = static_cast<double>(V); }},
      {"--verify-workers", 1, 64,
       [](TServerOptions& O, unsigned long V) { O.VerifyWorkers = static_cast<unsigned>(V); }},
      {"--verify-queue", 1, 100000, [](TServerOptions& O, unsigned long V) { O.VerifyQueue = V; }},
      {"--verify-cpu", 1, 3600,
       [](TServerOptions& O, unsigned long V) {
         O.Verifier.CpuSeconds = static_cast<unsigned>(V);
       }},
      {"--verify-wall", 1, 3600,
       [](TServerOptions& O, unsigned long V) {
         O.Verifier.WallSeconds = static_cast<unsigned>(V);
       }},
      {"--verify-memory", 0, 1048576,
       [](TServerOptions& O, unsigned long V) { O.Verifier.MemoryBytes = uint64_t{V} << 20; }},
  };
  return Options;
}

// A rate: a decimal number from 0 to a million, such as 2 or 0.5.
std::optional<double> ParseRate(const std::string& Text) {
  // The text is split at the first point: "0.5" gives whole "0" and part "5", while "1.2.3" leaves
  // "2.3" as the part, which ParseCount refuses.
  const size_t Point = Text.find('.');
  const std::string Whole = Text.substr(0, Point);
  const std::string Part = Point == std::string::npos ? "" : Text.substr(Point + 1);
  // Refused: no whole part (".5"), a point with nothing after it ("2."), or more than six
  // decimals.
  if (Whole.empty() || (Point != std::string::npos && Part.empty()) || Part.size() > 6) {
    return std::nullopt;
  }
  const auto Units = ParseCount(Whole, 0, 1000000);
  const auto Fraction =
      Part.empty() ? std::optional<unsigned long>(0) : ParseCount(Part, 0, 999999);
  if (!Units || !Fraction) return std::nullopt;
  // The fraction is scaled by its own digit count: part "05" is 5 / 100 = 0.05, not 0.5.
  const double Rate =
      static_cast<double>(*Units) +
      static_cast<double>(*Fraction) / std::pow(10.0, static_cast<double>(Part.size()));
  // The whole part alone may reach a million, so "1000000.5" passes ParseCount and is refused only
  // here.
  if (Rate > 1000000) return std::nullopt;
  return Rate;
}

// Names the options that consume the next argument when written without '='. A flag such as
// --verified-only does not, so the word after it is read as the next option.
bool TakesValue(const std::string& Name) {
  if (Name == "--port" || Name == "--bind" || Name == "--db" || Name == "--trusted-proxy" ||
      Name == "--rate" || Name == "--verifier" || Name == "--game-data") {
    return true;
  }
  for (const auto& Option : CountOptions()) {
    if (Name == Option.Name) return true;
  }
  return false;
}

// Seconds since the epoch at the start of a YYYY-MM-DD day, UTC.
std::optional<int64_t> ParseDay(const std::string& Text) {
  // Zero-filled, so the fields strptime does not set, such as the time of day, stand at midnight.
  std::tm Day{};
  const char* End = strptime(Text.c_str(), "%Y-%m-%d", &Day);
  // The whole text must be consumed and be ten characters long, which refuses a one-digit month or
  // day and any trailing text.
  if (!End || *End != 0 || Text.size() != 10) return std::nullopt;
  // timegm reads the fields as UTC, not local time.
  return static_cast<int64_t>(timegm(&Day));
}

std::optional<int32_t> ParseScore(const std::string& Text) {
  // Limited through ParseCount to a non-negative value that fits int32_t, so the cast keeps it.
  const auto Value = ParseCount(Text, 0, 2147483647UL);
  if (!Value) return std::nullopt;
  return static_cast<int32_t>(*Value);
}

TCommandLine ParseAdmin(const std::vector<std::string>& Args) {
  TCommandLine Result;
  Result.Action = TCommandLine::TAction::Admin;
  TAdminCommand& Admin = Result.Admin;
  bool HasCommand = false;
  // Args[0] is the word admin itself, so scanning starts after it.
  for (size_t I = 1; I < Args.size(); ++I) {
    std::string Name = Args[I];
    // A bare word is the command; only one may appear, anywhere among the options.
    if (!Name.starts_with("--")) {
      if (HasCommand) return Wrong("admin takes one command, not also '" + Name + "'");
      HasCommand = true;
      if (Name == "list") {
        Admin.What = TAdminCommand::TWhat::List;
      } else if (Name == "delete") {
        Admin.What = TAdminCommand::TWhat::Delete;
      } else if (Name == "vacuum") {
        Admin.What = TAdminCommand::TWhat::Vacuum;
      } else if (Name == "replays") {
        Admin.What = TAdminCommand::TWhat::Replays;
      } else {
        return Wrong("unknown admin command '" + Name + "' (list, delete, vacuum or replays)");
      }
      continue;
    }
    std::string Value;
    // --name=x and --name x yield the same Value. In admin mode every -- word takes a value, since
    // no admin option is a flag.
    if (const size_t Eq = Name.find('='); Eq != std::string::npos) {
      Value = Name.substr(Eq + 1);
      Name.resize(Eq);
    } else {
      // A trailing option with no word after it is an error, not an empty value.
      if (I + 1 == Args.size()) return Wrong("option " + Name + " needs a value");
      Value = Args[++I];
    }
    if (Name == "--db") {
      if (Value.empty()) return Wrong("option --db needs a file name");
      Admin.Db = Value;
    } else if (Name == "--name") {
      Admin.Filter.Name = Value;
    } else if (Name == "--since" || Name == "--until") {
      const auto Day = ParseDay(Value);
      // --until moves the bound one day (86400 seconds) on, to the start of the next day, so every
      // moment of the named day still matches.
      if (!Day) return Wrong("option " + Name + " needs a date as YYYY-MM-DD");
      // Until names the last day included.
      (Name == "--since" ? Admin.Filter.Since : Admin.Filter.Until) =
          Name == "--since" ? *Day : *Day + 86400;
    } else if (Name == "--min-score" || Name == "--max-score") {
      const auto Score = ParseScore(Value);
      if (!Score) return Wrong("option " + Name + " needs a score from 0 to 2147483647");
      (Name == "--min-score" ? Admin.Filter.MinScore : Admin.Filter.MaxScore) = *Score;
    } else {
      return Wrong("unknown admin option " + Name);
    }
  }
  if (!HasCommand) return Wrong("admin needs a command: list, delete, vacuum or replays");
  // A delete with no filter is refused, so clearing the whole table takes an explicit --min-score
  // 0.
  if (Admin.What == TAdminCommand::TWhat::Delete && !Admin.Filter.Any()) {
    return Wrong(
        "admin delete needs --name, --since, --until, --min-score or --max-score "
        "(--min-score 0 means every score)");
  }
  return Result;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  // Only a first argument of admin switches to the admin grammar; admin later in the line falls
  // through as an unknown option.
  if (!Args.empty() && Args[0] == "admin") return ParseAdmin(Args);
  TCommandLine Result;
  for (size_t I = 0; I < Args.size(); ++I) {
    std::string Name = Args[I];
    // --help and --version end parsing where they stand, so options after them are not checked,
    // while an error in an argument before them is still returned first.
    if (Name == "--help") return {TCommandLine::TAction::Help, {}, {}, {}};
    if (Name == "--version") return {TCommandLine::TAction::Version, {}, {}, {}};
    std::string Value;
    // Only a word starting with -- is split at '='. Otherwise a value is taken from the next
    // argument when the name needs one.
    if (const size_t Eq = Name.find('='); Name.starts_with("--") && Eq != std::string::npos) {
      Value = Name.substr(Eq + 1);
      Name.resize(Eq);
    } else if (TakesValue(Name)) {
      if (I + 1 == Args.size()) return Wrong("option " + Name + " needs a value");
      Value = Args[++I];
    }
    // A name found in the table is handled here and never reaches the chain of named options
    // below.
    const auto Count = std::find_if(CountOptions().begin(), CountOptions().end(),
                                    [&](const TCountOption& O) { return Name == O.Name; });
    if (Count != CountOptions().end()) {
      const auto Number = ParseCount(Value, Count->Min, Count->Max);
      // The message quotes the option's own bounds from the table; for --threads it reads 1 to 64.
      if (!Number) {
        return Wrong("option " + Name + " needs a whole number from " + std::to_string(Count->Min) +
                     " to " + std::to_string(Count->Max));
      }
      Count->Set(Result.Options, *Number);
      continue;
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
    } else if (Name == "--rate") {
      const auto Rate = ParseRate(Value);
      if (!Rate) return Wrong("option --rate needs a number from 0 to 1000000, such as 2 or 0.5");
      Result.Options.Rate = *Rate;
    } else if (Name == "--trusted-proxy") {
      if (Value.empty()) return Wrong("option --trusted-proxy needs an address");
      Result.Options.Limits.TrustedProxies.push_back(Value);
    } else if (Name == "--verifier" || Name == "--game-data") {
      // One check for both paths; the ternary picks which field receives Value.
      if (Value.empty()) return Wrong("option " + Name + " needs a path");
      (Name == "--verifier" ? Result.Options.Verifier.Program : Result.Options.Verifier.GameData) =
          Value;
    } else if (Name == "--verified-only") {
      Result.Options.VerifiedOnly = true;
    } else if (Name == "--no-access-log") {
      Result.Options.AccessLog = false;
    } else {
      // Also reached by any word without --, so stray positional arguments are reported as unknown
      // options.
      return Wrong("unknown option " + Name);
    }
  }
  // With no arguments this is a default TCommandLine, carrying whatever TCommandLine and its
  // options set up themselves.
  return Result;
}

// Fixed text. Nothing ties it to CountOptions or TakesValue, so an added option needs its line
// added here by hand.
std::string Usage() {
  return "Usage: zendrik-scores [OPTION]...\n"
         "       zendrik-scores admin [--db PATH] list|delete|vacuum|replays [FILTER]...\n"
         "Serves Zendrik's online score table over HTTP at /cgi/version.pl.\n"
         "\n"
         "  --port N      TCP port to listen on (default 8642; 0 picks a free one)\n"
         "  --bind ADDR   address to listen on (default 127.0.0.1)\n"
         "  --db PATH     SQLite file holding the scores (default scores.sqlite;\n"
         "                created when absent)\n"
         "\n"
         "Limits (see server/README.md):\n"
         "  --threads N             threads serving requests (default 4)\n"
         "  --max-connections N     open connections in all (default 1024)\n"
         "  --max-per-client N      open connections per client address (default 32)\n"
         "  --idle-timeout S        seconds a connection may stay silent (default 5)\n"
         "  --request-deadline S    seconds for a whole request (default 10)\n"
         "  --max-header-bytes N    request line and headers (default 8192)\n"
         "  --max-body-bytes N      request body (default 4096)\n"
         "  --listen-backlog N      connections waiting to be accepted (default 512)\n"
         "  --rate N                tokens, submissions and replays per second and\n"
         "                          client; 0 for no limit (default 2)\n"
         "  --burst N               of those, at once (default 20)\n"
         "  --trusted-proxy ADDR    believe X-Forwarded-For from this proxy (repeatable)\n"
         "  --no-access-log         no line per request on standard error\n"
         "\n"
         "Replays (POST /cgi/replay.pl), each checked by the game's own verifier:\n"
         "  --verifier PATH         the game's program (default: beside this one in a\n"
         "                          build folder, else the installed game)\n"
         "  --game-data DIR         the folder holding the game's Data (default: beside\n"
         "                          the verifier, else the installed data)\n"
         "  --verify-workers N      verifiers running at once (default 2)\n"
         "  --verify-queue N        replays waiting; more are answered 503 (default 32)\n"
         "  --verify-cpu S          CPU seconds for one verification (default 60)\n"
         "  --verify-wall S         seconds for one verification (default 120)\n"
         "  --verify-memory MB      address space of one verification; 0: no limit\n"
         "                          (default 1024)\n"
         "  --verified-only         show only verified scores on the page\n"
         "\n"
         "  --help        show this text and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "Prints \"listening on ADDR:PORT\" once ready; SIGTERM or SIGINT stops it.\n"
         "\n"
         "admin lists the scores a filter matches, deletes them (delete needs a\n"
         "filter), gives the database's free space back (vacuum), or lists the last\n"
         "1000 replays sent and what their checks found (replays). Filters:\n"
         "  --name NAME             exactly this name\n"
         "  --since YYYY-MM-DD      sent on or after this day (UTC)\n"
         "  --until YYYY-MM-DD      sent on or before this day (UTC)\n"
         "  --min-score N, --max-score N\n";
}

}  // namespace zendrik::scores
