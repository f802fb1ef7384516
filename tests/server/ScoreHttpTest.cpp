/*
 * Runs the HTTP front end of the score service on a loopback port in a thread of its own and sends
 * it real requests: concurrent submissions from several clients must all be stored, and other
 * paths and methods get a one-line refusal. SetUp registers the routes with ServeScores, binds to
 * a free port, starts listening in a background thread and waits for one answer. TearDown stops
 * the server and joins that thread.
 */
#include "ScoreHttp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "ScoreTestSupport.h"
#include "SqliteScoreStore.h"
#include "TestHelpers.h"

namespace zendrik::scores {
namespace {

using zendrik::test::TTempDir;

class ScoreHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServeScores(Server, Service);
    // bind_to_any_port returns the chosen port, or a negative value when binding fails.
    Port = Server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(Port, 0);
    Serving = std::thread([this] { Server.listen_after_bind(); });
    // A reply means the server runs, so stop() in TearDown will reach it.
    ASSERT_TRUE(httplib::Client("127.0.0.1", Port).Get("/cgi/version.pl?prg=Zendrik&show&type=0"));
  }
  void TearDown() override {
    Server.stop();
    if (Serving.joinable()) Serving.join();
  }

  TTempDir Dir;
  TSqliteScoreStore Store{Dir.Path("scores.sqlite")};
  // Members are built in order: the store needs Dir's path and the service needs the store; they
  // are destroyed in reverse, after TearDown has joined the serving thread.
  TScoreService Service{Store};
  httplib::Server Server;
  int Port = 0;
  std::thread Serving;
};

TEST_F(ScoreHttpTest, EightClientsSubmittingAtOnceAllGetTheirScoresStored) {
  // 8 clients of 25 submissions each make 200 scores.
  constexpr int Clients = 8, Submissions = 25;
  std::atomic<int> Ok = 0;
  std::vector<std::thread> Threads;
  for (int C = 0; C < Clients; ++C)
    Threads.emplace_back([&, C] {
      httplib::Client Client("127.0.0.1", Port);
      for (int S = 0; S < Submissions; ++S) {
        const auto Version = Client.Get("/cgi/version.pl?version&prg=Zendrik");
        // A failed token request skips that submission, which then is missing from Ok, and the
        // count check fails.
        if (!Version || Version->status != 200) continue;
        // Each name is unique per client and submission, so the set below has one entry per stored
        // score.
        const std::string Name = "c" + std::to_string(C) + "-" + std::to_string(S);
        const std::string Query = test::SubmitQuery(
            BuildScorePayload(Name, C * 100 + S, TokenOfReply(Version->body), "NZ"));
        const auto Stored = Client.Get(std::string(ScriptPath) + "?" + Query);
        if (Stored && Stored->status == 200 && Stored->body == "OK") ++Ok;
      }
    });
  for (auto& T : Threads) T.join();
  EXPECT_EQ(Ok, Clients * Submissions);
  std::set<std::string> Names;
  // 1000 is more than the 200 sent, so every stored score is read back.
  for (const auto& E : Store.Best(1000)) Names.insert(E.Name);
  EXPECT_EQ(Names.size(), static_cast<size_t>(Clients * Submissions));
}

TEST_F(ScoreHttpTest, OtherAddressesAndMethodsAreRefusedWithOneLine) {
  httplib::Client Client("127.0.0.1", Port);
  const auto Other = Client.Get("/cgi/other.pl?version&prg=Zendrik");
  ASSERT_TRUE(Other);
  EXPECT_EQ(Other->status, 404);
  // A HEAD would get a token or store a score without anyone reading it.
  const auto Head = Client.Head("/cgi/version.pl?version&prg=Zendrik");
  ASSERT_TRUE(Head);
  EXPECT_EQ(Head->status, 405);
  const auto Post = Client.Post("/cgi/version.pl?version&prg=Zendrik", "x", "text/plain");
  ASSERT_TRUE(Post);
  EXPECT_GE(Post->status, 400);
  // A HEAD reply carries no body, so only the 404 and the POST reply are checked for a single
  // non-empty line.
  for (const auto* R : {&Other, &Post}) {
    EXPECT_FALSE((*R)->body.empty());
    EXPECT_EQ((*R)->body.find('\n'), std::string::npos) << (*R)->body;
  }
}

}  // namespace
}  // namespace zendrik::scores
