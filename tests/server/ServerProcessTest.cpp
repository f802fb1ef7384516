// The program itself: start, stop, SIGKILL, a damaged file, bad options.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "PostgresServer.h"
#include "ScoreService.h"
#include "ScoreTestSupport.h"
#include "ServerProcess.h"
#include "TestHelpers.h"

namespace zendrik::scores {
namespace {

using test::RowsOfPage;
using test::TServerProcess;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream iterator starts at end-of-stream.
std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), {}};
}

// Each test gets a fresh temporary folder holding the database and the server's captured standard
// error. Errors() is appended to failed assertions so that a server that never came up shows its
// own message.
class ServerProcessTest : public ::testing::Test {
 protected:
  std::string Db() const { return Dir.Path("scores.sqlite"); }
  std::string ErrorFile() const { return Dir.Path("stderr.txt"); }
  // Rereads the error file on every call, so it shows what the process has written up to that
  // moment.
  std::string Errors() const { return ReadFile(ErrorFile()); }

  // Asks for a token and sends a score with it; true when answered "OK".
  static bool Submit(httplib::Client& Client, const std::string& Name, int32_t Score) {
    // A submission takes two requests. The version request issues a token, TokenOfReply takes it
    // from the body, and the score payload with country "UK" is padded and encoded by SubmitQuery.
    // A failed connection gives an empty result, so this returns false.
    const auto Version = Client.Get(std::string(ScriptPath) + "?version&prg=Zendrik");
    if (!Version || Version->status != 200) return false;
    const auto Stored = Client.Get(
        std::string(ScriptPath) + "?" +
        test::SubmitQuery(BuildScorePayload(Name, Score, TokenOfReply(Version->body), "UK")));
    // Only the exact body "OK" counts as stored. Any other body is a refusal, even with status
    // 200.
    return Stored && Stored->status == 200 && Stored->body == "OK";
  }

  zendrik::test::TTempDir Dir;
};

TEST_F(ServerProcessTest, ServesOnAFreePortAndStopsCleanlyOnSigterm) {
  // Port 0 lets the system choose a free port, and WaitForPort reports it. A value not above 0
  // means the server never listened, so the test stops and prints its standard error.
  TServerProcess Server({"--port", "0", "--db", Db()}, ErrorFile());
  const int Port = Server.WaitForPort();
  ASSERT_GT(Port, 0) << Errors();
  {
    // The client lives in an inner scope, so its connection is closed before the server is
    // stopped.
    httplib::Client Client("127.0.0.1", Port);
    ASSERT_TRUE(Submit(Client, "Ada", 77));
    const auto Page = Client.Get(std::string(ScriptPath) + "?prg=Zendrik&show&type=0");
    ASSERT_TRUE(Page);
    EXPECT_EQ(Page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The comparison uses TRow's defaulted ==, which includes Verified. A score sent without a
    // replay must show as rank 1 with no verified mark.
    EXPECT_EQ(RowsOfPage(Page->body), (std::vector<test::TRow>{{1, "Ada", 77, "UK"}}));
  }
  // SIGTERM must end the process through a normal exit with status 0, not through the signal.
  const int Status = Server.Stop(SIGTERM);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << " " << Errors();
  // The last connection to close folds the log back into the database.
  EXPECT_FALSE(std::filesystem::exists(Db() + "-wal"));
}

TEST_F(ServerProcessTest, EveryScoreAnsweredOkOutlivesSigkill) {
  // Sends scores 1000 to 1019 under the names killed0 to killed19.
  constexpr int Scores = 20;
  std::set<std::string> Sent;
  {
    // One client sends them all, faster than a player's share.
    TServerProcess Server({"--port", "0", "--db", Db(), "--rate", "0"}, ErrorFile());
    const int Port = Server.WaitForPort();
    ASSERT_GT(Port, 0) << Errors();
    httplib::Client Client("127.0.0.1", Port);
    // Each score is answered before the next is sent, so every name in Sent was acknowledged
    // before the kill.
    for (int I = 0; I < Scores; ++I) {
      const std::string Name = "killed" + std::to_string(I);
      ASSERT_TRUE(Submit(Client, Name, 1000 + I));
      Sent.insert(Name);
    }
    // SIGKILL gives the process no chance to flush or close anything. WIFSIGNALED confirms it died
    // from the signal.
    const int Status = Server.Stop(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(Status));
  }
  // A second process on the same file must find everything the first one acknowledged.
  TServerProcess Server({"--port", "0", "--db", Db()}, ErrorFile());
  const int Port = Server.WaitForPort();
  ASSERT_GT(Port, 0) << Errors();
  const auto Page =
      httplib::Client("127.0.0.1", Port).Get(std::string(ScriptPath) + "?prg=Zendrik&show&type=0");
  ASSERT_TRUE(Page);
  std::set<std::string> Kept;
  for (const auto& Row : RowsOfPage(Page->body)) Kept.insert(Row.Name);
  // A set comparison ignores rank and order. It fails on a missing acknowledged name and also on
  // any extra name.
  EXPECT_EQ(Kept, Sent);
}

TEST_F(ServerProcessTest, ADamagedDatabaseEndsTheStartWithOneLineAndIsLeftAsItWas) {
  // 200 copies of a 28-byte line make 5600 bytes of text with no database header.
  std::string Junk;
  for (int I = 0; I < 200; ++I) Junk += "these are notes, not scores\n";
  std::ofstream(Db(), std::ios::binary) << Junk;
  TServerProcess Server({"--port", "0", "--db", Db()}, ErrorFile());
  // Nothing may reach standard output; the message goes only to standard error.
  EXPECT_EQ(Server.ReadAll(), "");
  const int Status = Server.Wait();
  // A start that fails on its database exits with 1, which is kept apart from the 2 used for bad
  // options.
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << Status;
  const std::string Error = Errors();
  EXPECT_NE(Error.find(Db()), std::string::npos) << Error;
  EXPECT_NE(Error.find("not a database"), std::string::npos) << Error;
  // Exactly one newline: the message is a single line naming the path and the reason.
  EXPECT_EQ(std::count(Error.begin(), Error.end(), '\n'), 1) << Error;
  // The file must be byte-for-byte what was written, so the failed start neither repairs nor
  // overwrites it.
  EXPECT_EQ(ReadFile(Db()), Junk);
}

TEST_F(ServerProcessTest, ADatabaseItCannotWriteEndsTheStartWithOneLine) {
  {
    // The first run creates a real score database, and Before keeps its bytes for the final
    // comparison.
    TServerProcess Server({"--port", "0", "--db", Db()}, ErrorFile());
    ASSERT_GT(Server.WaitForPort(), 0) << Errors();
  }
  const std::string Before = ReadFile(Db());
  // Root writes any file: root runs the program as nobody instead.
  std::vector<std::string> AsUser;
  // Permission bits do not stop root from writing, so a read-only file proves nothing unless the
  // server runs as another user.
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to drop root";
    // Nobody must reach the program and the folder (a build under /root,
    // say, it cannot).
    for (const std::filesystem::path& Path :
         {std::filesystem::path(ZENDRIK_SCORES_BINARY).parent_path(),
          std::filesystem::path(Dir.Folder()).parent_path()}) {
      // Walks each path up to the root. A directory without the others-execute bit cannot be
      // entered by the unprivileged user, so the test skips instead of failing for an unrelated
      // reason.
      for (auto Up = Path; Up != Up.root_path(); Up = Up.parent_path()) {
        if ((std::filesystem::status(Up).permissions() & std::filesystem::perms::others_exec) ==
            std::filesystem::perms::none) {
          GTEST_SKIP() << "nobody cannot enter " << Up;
        }
      }
    }
    // This prefix runs the server through setpriv with the given uid and gid and no supplementary
    // groups.
    AsUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // The folder is opened to everyone, so the only thing refusing writes is the database file's
    // own mode.
    std::filesystem::permissions(Dir.Folder(), std::filesystem::perms::all);
  }
  // Read permission for owner, group and others, and write permission for none.
  std::filesystem::permissions(Db(), std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  TServerProcess Server({"--port", "0", "--db", Db()}, ErrorFile(), AsUser);
  EXPECT_EQ(Server.ReadAll(), "");
  const int Status = Server.Wait();
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << Status;
  const std::string Error = Errors();
  EXPECT_NE(Error.find("read-only"), std::string::npos) << Error;
  EXPECT_EQ(std::count(Error.begin(), Error.end(), '\n'), 1) << Error;
  // The refused start must leave the file exactly as the first run left it.
  EXPECT_EQ(ReadFile(Db()), Before);
}

TEST_F(ServerProcessTest, EachRequestIsLoggedOnStandardError) {
  TServerProcess Server({"--port", "0", "--db", Db()}, ErrorFile());
  const int Port = Server.WaitForPort();
  ASSERT_GT(Port, 0) << Errors();
  ASSERT_TRUE(httplib::Client("127.0.0.1", Port).Get("/healthz"));
  // The server is stopped before its standard error is read, so the access log line has been
  // written.
  Server.Stop(SIGTERM);
  // Looks for the client address, the quoted request line, status 200 and then 2. The spaces on
  // both sides keep a longer field from matching.
  EXPECT_NE(Errors().find(" 127.0.0.1 \"GET /healthz\" 200 2 "), std::string::npos) << Errors();
}

TEST_F(ServerProcessTest, AdminListsAndDeletesScoresWhileTheServiceRuns) {
  // --rate 0 is passed wherever one client sends several scores in a row, as in the SIGKILL test.
  TServerProcess Server({"--port", "0", "--db", Db(), "--rate", "0"}, ErrorFile());
  const int Port = Server.WaitForPort();
  ASSERT_GT(Port, 0) << Errors();
  httplib::Client Client("127.0.0.1", Port);
  // Ada sends twice (5 and 9) and Bob once (7), so filters on name and score can be told apart.
  for (const auto& [Name, Score] :
       std::vector<std::pair<std::string, int>>{{"Ada", 5}, {"Bob", 7}, {"Ada", 9}})
    ASSERT_TRUE(Submit(Client, Name, Score));
  // Runs the same binary's admin command on the same database while the server keeps it open. It
  // returns standard output and puts the exit status in Status.
  const auto Admin = [&](const std::vector<std::string>& Args, int& Status) {
    std::vector<std::string> Line{"admin", "--db", Db()};
    Line.insert(Line.end(), Args.begin(), Args.end());
    TServerProcess Command(Line, Dir.Path("admin.err"));
    const std::string Out = Command.ReadAll();
    Status = Command.Wait();
    return Out;
  };
  int Status = 0;
  const std::string Listed = Admin({"list", "--name", "Ada"}, Status);
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  // Two lines, one for each of Ada's scores. The one scoring 9 must appear as tab-separated score,
  // name, country and "unverified".
  EXPECT_EQ(std::count(Listed.begin(), Listed.end(), '\n'), 2) << Listed;
  EXPECT_NE(Listed.find("\t9\tAda\tUK\tunverified\n"), std::string::npos) << Listed;
  // Of 5, 7 and 9, only Bob's 7 lies between 6 and 8.
  const std::string Middle = Admin({"list", "--min-score", "6", "--max-score", "8"}, Status);
  EXPECT_EQ(std::count(Middle.begin(), Middle.end(), '\n'), 1) << Middle;
  EXPECT_NE(Middle.find("\t7\tBob\t"), std::string::npos) << Middle;
  // Both of Ada's scores go, leaving only Bob's.
  EXPECT_EQ(Admin({"delete", "--name", "Ada"}, Status), "deleted 2 scores\n");
  // Vacuum prints nothing and exits 0 even though the server has the file open.
  EXPECT_EQ(Admin({"vacuum"}, Status), "");
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  // The page the service shows has what is left.
  const auto Page = Client.Get(std::string(ScriptPath) + "?prg=Zendrik&show&type=0");
  ASSERT_TRUE(Page);
  // The running server's page reflects the admin's deletions at once, with Bob now at rank 1.
  EXPECT_EQ(RowsOfPage(Page->body), (std::vector<test::TRow>{{1, "Bob", 7, "UK"}}));
  // Deleting everything takes a filter that says so.
  Admin({"delete"}, Status);
  // A delete with no filter is refused with status 2 and removes nothing.
  EXPECT_EQ(WEXITSTATUS(Status), 2);
}

TEST_F(ServerProcessTest, TwoInstancesOnOnePostgresDatabaseShareTokensAndStoreOnce) {
  auto& Postgres = test::TPostgresServer::Shared();
  // The test is skipped, with the reason the shared server gives, when no PostgreSQL server is
  // running.
  if (!Postgres.Running()) GTEST_SKIP() << Postgres.Why();
  // A fresh database for this test, so rows from other tests cannot change the counts.
  const std::string Url = Postgres.NewDatabase();
  TServerProcess A({"--port", "0", "--db", Url, "--rate", "0"}, ErrorFile());
  TServerProcess B({"--port", "0", "--db", Url, "--rate", "0"}, Dir.Path("b.err"));
  const int PortA = A.WaitForPort(), PortB = B.WaitForPort();
  ASSERT_GT(PortA, 0) << Errors();
  ASSERT_GT(PortB, 0) << ReadFile(Dir.Path("b.err"));
  httplib::Client AtA("127.0.0.1", PortA), AtB("127.0.0.1", PortB);
  // A token from one is good at the other.
  const auto Issued = AtA.Get(std::string(ScriptPath) + "?version&prg=Zendrik");
  ASSERT_TRUE(Issued && Issued->status == 200);
  const auto Taken =
      AtB.Get(std::string(ScriptPath) + "?" +
              test::SubmitQuery(BuildScorePayload("across", 99, TokenOfReply(Issued->body), "UK")));
  ASSERT_TRUE(Taken);
  EXPECT_EQ(Taken->body, "OK");
  // Each token is sent to both at once; of every pair exactly one stores.
  constexpr int Tokens = 20;
  // Atomic, because both racing threads may increment it at the same time.
  std::atomic<int> Stored = 0;
  for (int T = 0; T < Tokens; ++T) {
    // Alternates the issuer: odd T asks A and even T asks B.
    const auto Version = (T % 2 ? AtA : AtB).Get(std::string(ScriptPath) + "?version&prg=Zendrik");
    ASSERT_TRUE(Version && Version->status == 200);
    const std::string Query = std::string(ScriptPath) + "?" +
                              test::SubmitQuery(BuildScorePayload(
                                  "p" + std::to_string(T), T, TokenOfReply(Version->body), "UK"));
    // Two threads send the identical query, one to each server, each with its own client.
    std::vector<std::thread> Racers;
    for (const int Port : {PortA, PortB}) {
      Racers.emplace_back([&, Port] {
        const auto Reply = httplib::Client("127.0.0.1", Port).Get(Query);
        if (Reply && Reply->status == 200 && Reply->body == "OK") ++Stored;
      });
    }
    for (auto& R : Racers) R.join();
  }
  // Exactly 20 means one store per token. 21 or more would mean a token was redeemed twice, and
  // fewer would mean both servers refused some token.
  EXPECT_EQ(Stored, Tokens);
  const auto Page = AtB.Get(std::string(ScriptPath) + "?prg=Zendrik&show&type=0");
  ASSERT_TRUE(Page);
  // 21 rows: the 20 raced scores plus the "across" score.
  EXPECT_EQ(RowsOfPage(Page->body).size(), static_cast<size_t>(Tokens) + 1);
}

TEST_F(ServerProcessTest, ABadOptionEndsTheProgramWithStatusTwoNamingIt) {
  // Each case gives the arguments and the option name its one-line error must contain.
  const struct {
    std::vector<std::string> Args;
    std::string Named;
  } Cases[] = {
      {{"--port", "70000"}, "--port"},
      {{"--db", Db(), "--colour", "blue"}, "--colour"},
  };
  for (const auto& C : Cases) {
    TServerProcess Server(C.Args, ErrorFile());
    EXPECT_EQ(Server.ReadAll(), "");
    const int Status = Server.Wait();
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 2) << C.Named << " " << Status;
    const std::string Error = Errors();
    EXPECT_NE(Error.find(C.Named), std::string::npos) << Error;
    EXPECT_EQ(std::count(Error.begin(), Error.end(), '\n'), 1) << Error;
  }
  // Neither case may create the database file, although the second one names it. Options are
  // therefore rejected before the file is opened.
  EXPECT_FALSE(std::filesystem::exists(Db()));
}

TEST_F(ServerProcessTest, HelpListsEveryOption) {
  // --help writes to standard output and exits 0.
  TServerProcess Server({"--help"}, ErrorFile());
  const std::string Help = Server.ReadAll();
  const int Status = Server.Wait();
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
  for (const char* Option :
       {"--port", "--bind", "--db", "--threads", "--max-connections", "--max-per-client",
        "--idle-timeout", "--request-deadline", "--max-header-bytes", "--max-body-bytes",
        "--listen-backlog", "--rate", "--burst", "--trusted-proxy", "--no-access-log", "--help",
        "--version"})
    EXPECT_NE(Help.find(Option), std::string::npos) << Option;
}

}  // namespace
}  // namespace zendrik::scores
