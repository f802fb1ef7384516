#include "CommandLine.h"

#include <gtest/gtest.h>

namespace zendrik::scores {
namespace {

using TAction = TCommandLine::TAction;

TEST(CommandLineTest, OptionsTakeTheirValueAfterASpaceOrAnEqualsSign) {
  const TCommandLine Defaults = ParseCommandLine({});
  EXPECT_EQ(Defaults.Action, TAction::Serve);
  EXPECT_EQ(Defaults.Options.Port, 8642);
  EXPECT_EQ(Defaults.Options.Bind, "127.0.0.1");
  EXPECT_EQ(Defaults.Options.Db, "scores.sqlite");

  const TCommandLine Given = ParseCommandLine({"--port", "0", "--bind=::1", "--db", "x=y.sqlite"});
  EXPECT_EQ(Given.Action, TAction::Serve);
  EXPECT_EQ(Given.Options.Port, 0);
  EXPECT_EQ(Given.Options.Bind, "::1");
  EXPECT_EQ(Given.Options.Db, "x=y.sqlite");
  EXPECT_EQ(ParseCommandLine({"--port=65535"}).Options.Port, 65535);

  EXPECT_EQ(ParseCommandLine({"--port", "1", "--help"}).Action, TAction::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).Action, TAction::Version);
}

TEST(CommandLineTest, AnUnknownOptionOrBadValueIsAnErrorNamingTheOption) {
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
      {{"scores.sqlite"}, "scores.sqlite"},
  };
  for (const auto& C : Cases) {
    const TCommandLine Line = ParseCommandLine(C.Args);
    EXPECT_EQ(Line.Action, TAction::Error) << C.Named;
    EXPECT_NE(Line.Error.find(C.Named), std::string::npos) << Line.Error;
  }
}

}  // namespace
}  // namespace zendrik::scores
