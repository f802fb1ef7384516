// The game's own client against the real score service, started on a free
// loopback port for each test: a finished game's score reaches the online
// table, refused submissions store nothing, many players at once lose
// nothing, and a killed service keeps what it stored.
#include <signal.h>

#include <atomic>
#include <set>
#include <thread>

#include "MainFormFixture.h"
#include "ServerProcess.h"
#include "SqliteScoreStore.h"
#include "core/ScorePayload.h"
#include "dlglib/Dialog.h"

using namespace zendrik;
using namespace zendrik::test;
using scores::test::TServerProcess;

namespace {

// Asks the service for a token to send with one score.
constexpr const char* VersionQuery = "/cgi/version.pl?version&prg=Zendrik";
// Asks for the online table page.
constexpr const char* ShowQuery = "/cgi/version.pl?prg=Zendrik&show&type=0";

class OnlineScoresTest : public MainFormTest {
 protected:
  // The database lives in the test's home folder, so each test starts with none.
  std::string Db() const { return Home.Path("scores.sqlite"); }

  // Starts the service on Db; its address. Every player of these tests
  // comes from one address, so no rate limit.
  std::string StartService() {
    // Port 0 lets the service choose a free port, and WaitForPort reports it. The service's error
    // output goes to a file in the home folder.
    Service = std::make_unique<TServerProcess>(
        std::vector<std::string>{"--port", "0", "--db", Db(), "--rate", "0"},
        Home.Path("service.err"));
    const int Port = Service->WaitForPort();
    EXPECT_GT(Port, 0);
    return "http://127.0.0.1:" + std::to_string(Port);
  }

  // The payload travels encoded in the inf parameter.
  static std::string SubmitQuery(const std::string& Payload) {
    return "/cgi/version.pl?hs&prg=Zendrik&inf=" + EncodePayload(Payload);
  }

  // A token from the service, then the score with it; whether stored.
  static bool Submit(TScoreClient& Client, const std::string& Base, const std::string& Name,
                     int32_t Score) {
    // A failed token or submission request gives false.
    const auto Reply = Client.Get(Base, VersionQuery);
    if (!Reply) return false;
    return Client.Get(Base, SubmitQuery(BuildScorePayload(Name, Score, TokenOfReply(*Reply), "UK")))
        .has_value();
  }

  // Reads the entries straight from the database, not through the service's pages.
  std::vector<scores::TScoreEntry> Stored() {
    scores::TSqliteScoreStore Store(Db());
    return Store.Best(100000, false);
  }

  std::unique_ptr<TServerProcess> Service;
};

// A name with markup and non-ASCII text must appear HTML-escaped on the page. After the game, the
// name dialog comes first and then the offer to send the score. The settings are set back
// afterwards because they are the program's one object, shared across tests.
TEST_F(OnlineScoresTest, AQualifyingGamesScoreAppearsOnThePageUnderTheSettingsName) {
  Form->ScoreServerAddress = StartService();
  Settings().PlayerName = "Zo\u00eb <Ace>";
  Settings().Country = "\u00cdsland";
  ToPlay();
  Form->Player()->SetScores(123456);
  LoseLastLife();
  ASSERT_TRUE(RunUntil([&] { return Form->Dialog != nullptr; }, 5000));
  KeyDown(VK_RETURN);  // the name dialog: the name as it stands
  ASSERT_NE(Form->Dialog, nullptr);  // now the offer to send it
  KeyDown(VK_RETURN);
  EXPECT_EQ(Form->Dialog, nullptr);
  EXPECT_EQ(Form->OnlineCaption, "Sending the score...");
  Form->ScoreClient.Finish();
  Settings().PlayerName = "Player";
  Settings().Country = "USA";

  const auto Page = Form->ScoreClient.Get(Form->ScoreServerAddress, ShowQuery);
  ASSERT_TRUE(Page);
  EXPECT_NE(Page->find("Zo\u00eb &lt;Ace&gt;"), std::string::npos) << *Page;
  EXPECT_NE(Page->find("123456"), std::string::npos);
  EXPECT_NE(Page->find("\u00cdsland"), std::string::npos);
}

// Sending the same query twice is refused with status 400. The forged queries are refused as well:
// a token not taken from the service, an empty token, an inf that is not base-32, and a payload
// without the usual fields. Only "Once" is stored.
TEST_F(OnlineScoresTest, ReplayedAndForgedSubmissionsStoreNothing) {
  const std::string Base = StartService();
  TScoreClient Client;
  const auto Reply = Client.Get(Base, VersionQuery);
  ASSERT_TRUE(Reply);
  const std::string Token = TokenOfReply(*Reply);
  ASSERT_FALSE(Token.empty());
  const std::string Query = SubmitQuery(BuildScorePayload("Once", 500, Token, "UK"));
  ASSERT_TRUE(Client.Get(Base, Query));
  EXPECT_FALSE(Client.Get(Base, Query)) << "a replay was accepted";
  EXPECT_EQ(Client.LastError(), "HTTP status 400");
  for (const std::string& Forged :
       {SubmitQuery(BuildScorePayload("Forger", 900, "0123456789abcdef0123456789abcdef", "UK")),
        SubmitQuery(BuildScorePayload("Forger", 900, "", "UK")),
        std::string("/cgi/version.pl?hs&prg=Zendrik&inf=NOT-BASE-32"),
        std::string("/cgi/version.pl?hs&prg=Zendrik&inf=") + EncodePayload("type=0|name=F|z=0")}) {
    EXPECT_FALSE(Client.Get(Base, Forged)) << Forged;
  }
  const auto Entries = Stored();
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_EQ(Entries[0].Name, "Once");
}

// Eight threads send 200 scores each, with names P0 to P7 and scores P*1000+I. Every name and
// score pair is distinct, so 1600 distinct stored entries show that nothing was lost or merged.
TEST_F(OnlineScoresTest, EightPlayersSendingAtOnceLoseNoScore) {
  const std::string Base = StartService();
  constexpr int Players = 8, Each = 200;
  std::atomic<int> Failed{0};
  std::vector<std::thread> Threads;
  for (int P = 0; P < Players; ++P) {
    Threads.emplace_back([&, P] {
      TScoreClient Client;
      for (int I = 0; I < Each; ++I) {
        if (!Submit(Client, Base, "P" + std::to_string(P), P * 1000 + I)) ++Failed;
      }
    });
  }
  for (auto& Thread : Threads) Thread.join();
  EXPECT_EQ(Failed, 0);
  const auto Entries = Stored();
  ASSERT_EQ(Entries.size(), static_cast<size_t>(Players * Each));
  std::set<std::pair<std::string, int32_t>> Distinct;
  for (const auto& Entry : Entries) Distinct.emplace(Entry.Name, Entry.Score);
  EXPECT_EQ(Distinct.size(), Entries.size());
}

TEST_F(OnlineScoresTest, AKilledServiceRestartedKeepsEveryStoredScore) {
  std::string Base = StartService();
  TScoreClient Client;
  for (int I = 0; I < 20; ++I) ASSERT_TRUE(Submit(Client, Base, "Kept", 100 + I));
  // SIGKILL ends the service without any shutdown of its own. The new service opens the same
  // database.
  Service->Stop(SIGKILL);
  Base = StartService();
  for (int I = 0; I < 5; ++I) ASSERT_TRUE(Submit(Client, Base, "After", 10 + I));
  const auto Page = Client.Get(Base, ShowQuery);
  ASSERT_TRUE(Page);
  for (int I = 0; I < 20; ++I) {
    EXPECT_NE(Page->find(std::to_string(100 + I)), std::string::npos) << 100 + I;
  }
  // The 20 scores from before the kill and the 5 from after: 25 in all.
  EXPECT_EQ(Stored().size(), 25u);
}

}  // namespace
