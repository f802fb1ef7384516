// The online client against stand-in services: what it sends, what it
// keeps, and every way a reply can fail. SendScore on the main window is
// tested against the same stand-in.
#include "app/ScoreClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "FakeService.h"
#include "MainFormFixture.h"
#include "core/ObjectsFactory.h"
#include "core/ScorePayload.h"

using namespace zendrik;
using namespace zendrik::test;

namespace {

TEST(ScoreClientTest, SendsTheHeadersAndKeepsTheServicesCookies) {
  TFakeHttpService Service;
  std::vector<std::string> Seen;
  // The handler records the User-Agent, Accept and Cookie headers of each request and sets a
  // session cookie on every reply; the first request must arrive without a cookie and the second
  // with the one set by the first.
  Service.Server.Get("/cgi/version.pl", [&](const httplib::Request& Request,
                                            httplib::Response& Reply) {
    Seen.push_back(Request.get_header_value("User-Agent") + " / " +
                   Request.get_header_value("Accept") + " / " +
                   Request.get_header_value("Cookie"));
    Reply.set_header("Set-Cookie", "session=abc; Path=/");
    // The body echoes the request target, so the first result shows the path and query arrive
    // unchanged.
    Reply.set_content("OK|" + Request.target, "text/plain");
  });
  Service.Start();
  TScoreClient Client;
  EXPECT_EQ(Client.Get(Service.Base(), "/cgi/version.pl?version&prg=Zendrik"),
            "OK|/cgi/version.pl?version&prg=Zendrik");
  EXPECT_TRUE(Client.Get(Service.Base(), "/cgi/version.pl?hs"));
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Mozilla/3.0 (compatible; Indy Library) / text/html, */* / ",
                      "Mozilla/3.0 (compatible; Indy Library) / text/html, */* / session=abc"}));
}

TEST(ScoreClientTest, ErrorStatusesAndOversizedRepliesAreFailures) {
  TFakeHttpService Service;
  // A 500 status fails even with an OK body, and the redirect leads to that same 500, so it fails
  // whether or not it is followed.
  Service.Server.Get("/status", [](const httplib::Request&, httplib::Response& Reply) {
    Reply.status = 500;
    Reply.set_content("OK|but an error status", "text/plain");
  });
  Service.Server.Get("/redirect", [](const httplib::Request&, httplib::Response& Reply) {
    Reply.set_redirect("/status");
  });
  Service.Server.Get("/limit", [](const httplib::Request&, httplib::Response& Reply) {
    Reply.set_content(std::string(TScoreClient::MaxReplyBytes, 'x'), "text/plain");
  });
  Service.Server.Get("/huge", [](const httplib::Request&, httplib::Response& Reply) {
    // A 4 MiB body with a declared length must be refused.
    Reply.set_content(std::string(4 << 20, 'x'), "text/plain");
  });
  // Without a declared length the client has to count for itself.
  Service.Server.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& Reply) {
    // Sixty-four blocks of 16 KiB go out without a declared length, and the provider stops as soon
    // as a write fails.
    Reply.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& Sink) {
      const std::string Block(16 * 1024, 'y');
      for (int I = 0; I < 64; ++I) {
        if (!Sink.write(Block.data(), Block.size())) return false;
      }
      Sink.done();
      return true;
    });
  });
  Service.Start();
  TScoreClient Client;
  // A reply of exactly MaxReplyBytes is accepted, so the limit includes its own size.
  EXPECT_EQ(Client.Get(Service.Base(), "/limit")->size(), TScoreClient::MaxReplyBytes);
  for (const char* Path : {"/status", "/redirect", "/huge", "/huge-chunked", "/missing"}) {
    EXPECT_FALSE(Client.Get(Service.Base(), Path)) << Path;
    // Every failure, a missing path among them, leaves a message in LastError.
    EXPECT_FALSE(Client.LastError().empty()) << Path;
  }
  // The handle is still good after the failures.
  EXPECT_TRUE(Client.Get(Service.Base(), "/limit"));
  // A success afterwards clears LastError.
  EXPECT_TRUE(Client.LastError().empty());
}

TEST(ScoreClientTest, GarbageAndNothingAtAllAreFailuresNotCrashes) {
  std::string Noise;
  // The noise is a fixed byte pattern, so any failure it triggers repeats on every run.
  for (int I = 0; I < 3000; ++I) Noise += static_cast<char>((I * 7919) % 256);
  // The raw replies are byte noise, a Content-Length too large for 64 bits, a chunk size that is
  // not hex, a 200000-byte header line, and nothing at all; each must yield a failed Get.
  for (const std::string& Reply :
       {Noise, std::string("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nOK"),
        std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
        std::string("HTTP/1.1 200 OK\r\n") + std::string(200000, 'H') + "\r\n\r\n",
        std::string()}) {
    TRawService Service(Reply, true);
    TScoreClient Client;
    EXPECT_FALSE(Client.Get(Service.Base(), "/cgi/version.pl?version&prg=Zendrik"))
        << Reply.substr(0, 40);
  }
  TScoreClient Client;
  EXPECT_FALSE(Client.Get("http://127.0.0.1:1", "/"));  // nobody listens
  EXPECT_FALSE(Client.Get("file:///etc", "/passwd"));   // not a web address
}

// --- SendScore on the main window ---

class SendScoreTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    // Error boxes are collected rather than shown, the name holds a non-ASCII letter so the
    // encoded payload is tested with it, and the player has 4321 points to send.
    SetErrorBoxHandler([this](const std::string& Message) { Boxes.push_back(Message); });
    Settings().PlayerName = "Ren\u00e9";
    Settings().Country = "France";
    ToMenu();
    Form->PlayerUnit = ObjectsFactory().CreatePlayer();
    Form->PlayerUnit->SetScores(4321);
  }
  void TearDown() override {
    // The handler is cleared and the name and country are set to Player and USA, so no later test
    // sees this fixture's values.
    SetErrorBoxHandler(nullptr);
    Settings().PlayerName = "Player";
    Settings().Country = "USA";
    MainFormTest::TearDown();
  }
  // A service that answers the version request with VersionReply (or the
  // status), records the decoded submissions and answers them
  // SubmissionReply, and records the replays, answering ReplayStatus with
  // ReplayReply.
  void Serve(std::string VersionReply, int Status = 200, std::string SubmissionReply = "OK",
             int ReplayStatus = 202, std::string ReplayReply = "OK|queued") {
    Service.Server.Get(
        "/cgi/version.pl", [=, this](const httplib::Request& Request, httplib::Response& Reply) {
          // Version requests are told apart from submissions by the version parameter; a
          // submission whose inf does not decode is recorded as "?".
          if (Request.has_param("version")) {
            Reply.status = Status;
            Reply.set_content(VersionReply, "text/plain");
          } else {
            // The handlers run on the server's threads while the test reads these lists, hence the
            // lock.
            std::lock_guard<std::mutex> Lock(Mutex);
            Submissions.push_back(DecodePayload(Request.get_param_value("inf")).value_or("?"));
            Reply.set_content(SubmissionReply, "text/plain");
          }
        });
    Service.Server.Post("/cgi/replay.pl",
                        [=, this](const httplib::Request& Request, httplib::Response& Reply) {
                          std::lock_guard<std::mutex> Lock(Mutex);
                          // Each upload is kept as token, colon and raw body.
                          Uploads.push_back(Request.get_param_value("p") + ":" + Request.body);
                          Reply.status = ReplayStatus;
                          Reply.set_content(ReplayReply, "text/plain");
                        });
    Service.Start();
    Form->ScoreServerAddress = Service.Base();
  }
  // The game's replay as the loop keeps it.
  void KeepReplay(const std::string& Bytes) {
    // The folder is created first because an ofstream does not create missing directories.
    std::filesystem::create_directories(Form->Replays.Folder());
    std::ofstream(Form->Replays.LastPath(), std::ios::binary) << Bytes;
  }
  void Send() {
    // SendScore only starts the request, and Finish waits for it, so the checks that follow see
    // its outcome.
    Form->SendScore();
    Form->ScoreClient.Finish();
  }

  TFakeHttpService Service;
  std::mutex Mutex;
  std::vector<std::string> Submissions, Uploads, Boxes;
};

TEST_F(SendScoreTest, TheTokenOfTheReplyTravelsWithTheSettingsNameAndCountry) {
  // From the reply OK|1|2|3|4|5 the payload carries the token 4, with the settings' name and
  // country.
  Serve("OK|1|2|3|4|5");
  Send();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Submissions, std::vector<std::string>{
                             BuildScorePayload("Ren\u00e9", 4321, "4", "France")});
  EXPECT_TRUE(Uploads.empty()) << "no game was recorded, so no replay goes";
  EXPECT_EQ(Form->OnlineCaption, "Score sent");
}

TEST_F(SendScoreTest, TheGamesReplayFollowsTheScoreWithItsToken) {
  Serve("OK|1|2|3|4|5");
  // The replay bytes contain a NUL, so the length 12 is passed to the string constructor.
  KeepReplay(std::string("ZRPL\0\x01replay", 12));
  Send();
  EXPECT_TRUE(Boxes.empty());
  // The upload's p parameter is the token 4, and the body is the replay bytes unchanged.
  EXPECT_EQ(Uploads, std::vector<std::string>{"4:" + std::string("ZRPL\0\x01replay", 12)});
  EXPECT_EQ(Form->OnlineCaption, "Score and replay sent");
  // After 3000 ms on the clock and one pump, the caption is cleared.
  Clock.Advance(3000);
  Form->PumpOnline();
  EXPECT_EQ(Form->OnlineCaption, "");
}

TEST_F(SendScoreTest, ARefusedReplayIsReportedInTheServicesWords) {
  Serve("OK|1|2|3|4|5", 200, "OK", 409,
        "this score has its replay, or this replay was sent before");
  KeepReplay("ZRPL");
  Send();
  // The 409 reply's body is shown after "Can't send the replay: ", and no success caption remains.
  EXPECT_EQ(Boxes, std::vector<std::string>{
                       "Can't send the replay: this score has its replay, or this replay was "
                       "sent before"});
  EXPECT_EQ(Form->OnlineCaption, "");
}

TEST_F(SendScoreTest, AScoreTheServiceDidNotTakeSendsNoReplay) {
  // A submission reply other than OK sends no replay and shows no box.
  Serve("OK|1|2|3|4|5", 200, "bad token");
  KeepReplay("ZRPL");
  Send();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(Uploads.empty());
}

TEST_F(SendScoreTest, TheWindowGoesOnWhileTheServiceIsSilentUntilTheTimeLimit) {
  TRawService Silent("", false);
  Form->ScoreServerAddress = Silent.Base();
  const uint64_t Frames = Form->FrameNumber;
  // The silent service never answers, yet SendScore returns at once with Busy set and a progress
  // caption while fifty ticks go on running frames.
  Form->SendScore();
  EXPECT_TRUE(Form->ScoreClient.Busy());
  EXPECT_EQ(Form->OnlineCaption, "Sending the score...");
  for (int I = 0; I < 50; ++I) {
    Tick();
    Form->PumpOnline();
  }
  EXPECT_GT(Form->FrameNumber, Frames) << "frames ran while the request waited";
  EXPECT_TRUE(Boxes.empty());
  Form->ScoreClient.Finish();  // the limit ends the wait
  EXPECT_EQ(Boxes, std::vector<std::string>{"Can't connect to server!"});
}

TEST_F(SendScoreTest, AReplyWithoutOkIsReportedAndTheScoreStillSent) {
  // A version reply without OK shows an error box, but the score is still sent, with an empty
  // token.
  Serve("Maintenance");
  Send();
  EXPECT_EQ(Boxes, std::vector<std::string>{"Can't connect to server!"});
  EXPECT_EQ(Submissions,
            std::vector<std::string>{BuildScorePayload("Ren\u00e9", 4321, "", "France")});
}

TEST_F(SendScoreTest, AFailedVersionRequestIsReportedAndNothingSent) {
  // A 503 on the version request stops before any submission is made.
  Serve("OK|1|2|3|4|5", 503);
  Send();
  EXPECT_EQ(Boxes, std::vector<std::string>{"Can't connect to server!"});
  EXPECT_TRUE(Submissions.empty());
}

}  // namespace
