/*
 * Checks that ParseCommandLine turns an argument list into a TCommandLine whose Action picks
 * serving, help, version, an admin command or an error, with the server options or the admin
 * filter filled in alongside. The first test fixes the defaults and shows each option taking its
 * value either as the next argument or after '='. The second covers the admin subcommands and
 * their filter. The third lists inputs that must give an Error whose message contains the
 * offending option or argument. Options are read only from Serve results and Admin only from Admin
 * results.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace zendrik::scores {
namespace {

using TAction = TCommandLine::TAction;

TEST(CommandLineTest, OptionsTakeTheirValueAfterASpaceOrAnEqualsSign) {
  // An empty argument list gives Serve with the defaults checked here;
  // Defaults.Options.VerifiedOnly is compared again further down.
  const TCommandLine Defaults = ParseCommandLine({});
  EXPECT_EQ(Defaults.Action, TAction::Serve);
  EXPECT_EQ(Defaults.Options.Port, 8642);
  EXPECT_EQ(Defaults.Options.Bind, "127.0.0.1");
  EXPECT_EQ(Defaults.Options.Db, "scores.sqlite");

  // Both spellings are mixed in one list; the Db value shows that a value given as its own
  // argument is taken whole even when it contains an '='. Port 0 is accepted.
  const TCommandLine Given = ParseCommandLine({"--port", "0", "--bind=::1", "--db", "x=y.sqlite"});
  EXPECT_EQ(Given.Action, TAction::Serve);
  EXPECT_EQ(Given.Options.Port, 0);
  EXPECT_EQ(Given.Options.Bind, "::1");
  EXPECT_EQ(Given.Options.Db, "x=y.sqlite");
  // 65535 is accepted as a port, while 65536 is an error in the last test.
  EXPECT_EQ(ParseCommandLine({"--port=65535"}).Options.Port, 65535);

  // Every limit option at once, with --trusted-proxy given twice: the repeats collect in order
  // rather than replacing each other, and --no-access-log takes no value.
  const TServerOptions Limited = ParseCommandLine({"--threads",
                                                   "2",
                                                   "--max-connections=100",
                                                   "--max-per-client",
                                                   "5",
                                                   "--idle-timeout",
                                                   "3",
                                                   "--request-deadline",
                                                   "7",
                                                   "--max-header-bytes",
                                                   "2048",
                                                   "--max-body-bytes",
                                                   "0",
                                                   "--listen-backlog",
                                                   "1024",
                                                   "--rate",
                                                   "0",
                                                   "--burst",
                                                   "9",
                                                   "--trusted-proxy",
                                                   "127.0.0.1",
                                                   "--trusted-proxy=::1",
                                                   "--no-access-log"})
                                     .Options;
  EXPECT_EQ(Limited.Limits.Threads, 2u);
  EXPECT_EQ(Limited.Limits.MaxConnections, 100u);
  EXPECT_EQ(Limited.Limits.MaxPerClient, 5u);
  EXPECT_EQ(Limited.Limits.IdleTimeout, 3u);
  EXPECT_EQ(Limited.Limits.RequestDeadline, 7u);
  EXPECT_EQ(Limited.Limits.MaxHeaderBytes, 2048u);
  // A zero body limit and a zero rate are accepted, unlike zero threads or zero verify workers,
  // which are errors in the last test.
  EXPECT_EQ(Limited.Limits.MaxBodyBytes, 0u);
  EXPECT_EQ(Limited.Limits.ListenBacklog, 1024u);
  EXPECT_EQ(Limited.Rate, 0);
  EXPECT_EQ(Limited.Burst, 9);
  EXPECT_EQ(Limited.Limits.TrustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_FALSE(Limited.AccessLog);

  // Rate takes a decimal fraction or an integer, while the forms '1.' and '.5' are rejected.
  EXPECT_DOUBLE_EQ(ParseCommandLine({"--rate", "0.25"}).Options.Rate, 0.25);
  EXPECT_DOUBLE_EQ(ParseCommandLine({"--rate=12"}).Options.Rate, 12);

  const TServerOptions Verifying =
      ParseCommandLine({"--verifier", "/opt/zendrik", "--game-data=/opt/data", "--verify-workers",
                        "3", "--verify-queue", "5", "--verify-cpu", "7", "--verify-wall=9",
                        "--verify-memory", "256", "--verified-only"})
          .Options;
  EXPECT_EQ(Verifying.Verifier.Program, "/opt/zendrik");
  EXPECT_EQ(Verifying.Verifier.GameData, "/opt/data");
  EXPECT_EQ(Verifying.VerifyWorkers, 3u);
  EXPECT_EQ(Verifying.VerifyQueue, 5u);
  EXPECT_EQ(Verifying.Verifier.CpuSeconds, 7u);
  EXPECT_EQ(Verifying.Verifier.WallSeconds, 9u);
  // --verify-memory is read in mebibytes and stored in bytes, so 256 becomes 256 << 20 =
  // 268435456.
  EXPECT_EQ(Verifying.Verifier.MemoryBytes, 256u << 20);
  EXPECT_TRUE(Verifying.VerifiedOnly);
  EXPECT_FALSE(Defaults.Options.VerifiedOnly);
  // Zero memory passes through as zero, whereas a zero --verify-cpu is an error.
  EXPECT_EQ(ParseCommandLine({"--verify-memory", "0"}).Options.Verifier.MemoryBytes, 0u);

  // --help wins over options before it, so the action is Help even after a valid --port.
  EXPECT_EQ(ParseCommandLine({"--port", "1", "--help"}).Action, TAction::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).Action, TAction::Version);
}

TEST(CommandLineTest, AdminCommandsTakeADatabaseAndAFilter) {
  // The word admin comes first, then options and one subcommand in any order: --db precedes list
  // here and the filter options follow it. Dates are written as YYYY-MM-DD.
  const TCommandLine List =
      ParseCommandLine({"admin", "--db", "x.sqlite", "list", "--name=Ada", "--since", "2026-12-01",
                        "--until", "2026-12-13", "--min-score", "5", "--max-score", "9"});
  ASSERT_EQ(List.Action, TAction::Admin) << List.Error;
  EXPECT_EQ(List.Admin.What, TAdminCommand::TWhat::List);
  EXPECT_EQ(List.Admin.Db, "x.sqlite");
  EXPECT_EQ(List.Admin.Filter.Name, "Ada");
  EXPECT_EQ(List.Admin.Filter.Since, 1796083200);  // 2026-12-01 00:00 UTC
  // Until is 1123200 s, exactly 13 days, after Since, so it marks the start of the following day
  // and the whole of the 13th is inside the range.
  EXPECT_EQ(List.Admin.Filter.Until, 1797206400);  // the end of 2026-12-13
  EXPECT_EQ(List.Admin.Filter.MinScore, 5);
  EXPECT_EQ(List.Admin.Filter.MaxScore, 9);
  EXPECT_EQ(ParseCommandLine({"admin", "vacuum"}).Admin.What, TAdminCommand::TWhat::Vacuum);
  EXPECT_EQ(ParseCommandLine({"admin", "replays"}).Admin.What, TAdminCommand::TWhat::Replays);
  // delete is accepted once any filter is given, even a bound as wide as a minimum score of 0; a
  // bare delete is an error below.
  EXPECT_EQ(ParseCommandLine({"admin", "delete", "--min-score", "0"}).Action, TAction::Admin);

  for (const auto& Args : std::vector<std::vector<std::string>>{
           {"admin"},
           {"admin", "purge"},
           {"admin", "list", "delete"},
           {"admin", "delete"},  // every score only when asked for by a filter
           {"admin", "list", "--since", "13.12.2026"},
           {"admin", "list", "--min-score", "-1"},
           {"admin", "list", "--colour", "red"},
       }) {
    // Each list must fail: no subcommand, an unknown one, two at once, delete with no filter, a
    // date not in YYYY-MM-DD form, a negative score bound, or an unknown option.
    EXPECT_EQ(ParseCommandLine(Args).Action, TAction::Error) << Args.back();
  }
}

TEST(CommandLineTest, AnUnknownOptionOrBadValueIsAnErrorNamingTheOption) {
  // The cases cover a missing value at the end of the list, an empty value after '=', overflow (a
  // twenty-digit port), trailing junk such as '80a' or '1h', and values under a minimum such as a
  // backlog of 5 or a header limit of 100.
  const struct {
    std::vector<std::string> Args;
    std::string Named;
  } Cases[] = {
      {{"--port"}, "--port"},
      {{"--port", "65536"}, "--port"},
      {{"--port", "-1"}, "--port"},
      {{"--port", "80a"}, "--port"},
      {{"--port="}, "--port"},
      {{"--port", "99999999999999999999"}, "--port"},
      {{"--bind", ""}, "--bind"},
      {{"--db="}, "--db"},
      {{"--db"}, "--db"},
      {{"--verbose"}, "--verbose"},
      {{"--threads", "0"}, "--threads"},
      {{"--listen-backlog", "5"}, "--listen-backlog"},  // a queue that drops connections
      {{"--max-header-bytes", "100"}, "--max-header-bytes"},
      {{"--rate", "fast"}, "--rate"},
      {{"--rate", "-1"}, "--rate"},
      {{"--rate", "1."}, "--rate"},
      {{"--rate", ".5"}, "--rate"},
      {{"--burst"}, "--burst"},
      {{"--trusted-proxy="}, "--trusted-proxy"},
      {{"--verifier="}, "--verifier"},
      {{"--game-data"}, "--game-data"},
      {{"--verify-workers", "0"}, "--verify-workers"},
      {{"--verify-queue", "0"}, "--verify-queue"},
      {{"--verify-cpu", "0"}, "--verify-cpu"},
      {{"--verify-wall", "1h"}, "--verify-wall"},
      {{"--verify-memory", "-1"}, "--verify-memory"},
      {{"scores.sqlite"}, "scores.sqlite"},
  };
  for (const auto& C : Cases) {
    const TCommandLine Line = ParseCommandLine(C.Args);
    EXPECT_EQ(Line.Action, TAction::Error) << C.Named;
    // The message must contain the name; for a stray positional argument the argument itself is
    // what gets named.
    EXPECT_NE(Line.Error.find(C.Named), std::string::npos) << Line.Error;
  }
}

}  // namespace
}  // namespace zendrik::scores
