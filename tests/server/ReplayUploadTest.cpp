// The service's side of replays, with a stand-in for the verifier: what an
// upload is answered, what is recorded, and which outcome of the game's own
// run makes a score verified.
#include <gtest/gtest.h>

#include "ScoreService.h"
#include "ScoreTestSupport.h"
#include "SqliteScoreStore.h"
#include "TestHelpers.h"

namespace zendrik::scores {
namespace {

using test::RowsOfPage;
using test::SubmitQuery;
using test::TFakeChecker;
using enum TVerification::TOutcome;

// A replay file of Name's game; its stream does not matter here.
std::string ReplayOf(const std::string& Name) {
  // One pass with no input is enough for WriteReplay to give bytes the service takes as a replay,
  // and equal names give equal bytes, which the job comparison and the duplicate refusal below
  // rely on.
  TReplay Replay;
  Replay.Header.ProgramVersion = "1.0.0";
  Replay.Header.PlayerName = Name;
  Replay.Passes.push_back({0, {}});
  return WriteReplay(Replay);
}

// The result a verifier run reports: the service compares its Score with the score sent and
// refuses the upload when Cheated is set.
TReplayResult Scored(int32_t Score, bool Cheated = false) {
  TReplayResult Result;
  Result.Score = Score;
  Result.Cheated = Cheated;
  return Result;
}

// Each test gets a fresh SQLite file in its own temporary directory and a service with a fixed
// clock whose replay jobs go to Checker, so the test decides when and how each check ends by
// calling Checker.Finish.
class ReplayUploadTest : public ::testing::Test {
 protected:
  // A score sent as the game sends it; the token it went with.
  std::string Submit(const std::string& Name, int32_t Score) {
    // The token comes from the version reply, as the game gets it; the score must be stored (body
    // "OK") before its token can carry an upload.
    const std::string Token = TokenOfReply(Service.HandleQuery("version&prg=Zendrik").Body);
    EXPECT_EQ(Service.HandleQuery(SubmitQuery(BuildScorePayload(Name, Score, Token, ""))).Body,
              "OK");
    return Token;
  }
  TReply Upload(const std::string& Token, const std::string& Bytes) {
    // "prg" names the program and "p" the token whose score the replay is to prove; the address is
    // recorded with the upload.
    return Service.HandleReplay("prg=Zendrik&p=" + Token, Bytes, "10.0.0.1");
  }
  std::string Status(const std::string& Token) {
    // The body reads OK|state|detail, with an empty detail while the replay waits in the queue.
    return Service.ReplayStatus("prg=Zendrik&p=" + Token).Body;
  }

  zendrik::test::TTempDir Dir;
  TSqliteScoreStore Store{Dir.Path("scores.sqlite")};
  TFakeChecker Checker;
  // The third argument is null and the checker is passed by address, so this service accepts
  // replay uploads and hands them to Checker.
  TScoreService Service{Store, [] { return int64_t{1'700'000'000}; }, nullptr, &Checker};
};

TEST_F(ReplayUploadTest, AReplayThatProvesItsScoreMarksItOnThePage) {
  const std::string Token = Submit("Ada", 500);
  Submit("Bob", 400);
  // 202 means queued, not yet checked; exactly one job reaches the checker, holding the uploaded
  // bytes.
  const TReply Reply = Upload(Token, ReplayOf("Ada"));
  EXPECT_EQ(Reply.Status, 202);
  EXPECT_EQ(Reply.Body, "OK|queued");
  ASSERT_EQ(Checker.Jobs.size(), 1u);
  EXPECT_EQ(Checker.Jobs[0].first, ReplayOf("Ada"));
  EXPECT_EQ(Status(Token), "OK|queued|");
  // A Verified outcome whose score, 500, matches the submission is what marks Ada's row; Bob never
  // uploads, so his row stays unmarked.
  Checker.Finish(Verified, "score 500, level 2, stage 1, lives 0, game over", Scored(500));
  EXPECT_EQ(Status(Token), "OK|verified|score 500, level 2, stage 1, lives 0, game over");
  const auto Rows = RowsOfPage(Service.HandleQuery("prg=Zendrik&show&type=0").Body);
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_TRUE(Rows[0].Verified);
  EXPECT_FALSE(Rows[1].Verified);
  // verified=1 keeps only proved scores; any other value of verified is a bad request.
  const auto Proved = RowsOfPage(Service.HandleQuery("prg=Zendrik&show&type=0&verified=1").Body);
  ASSERT_EQ(Proved.size(), 1u);
  EXPECT_EQ(Proved[0].Name, "Ada");
  EXPECT_EQ(Service.HandleQuery("prg=Zendrik&show&type=0&verified=yes").Status, 400);
  // Sent twice: refused, and recorded as such.
  EXPECT_EQ(Upload(Token, ReplayOf("Ada")).Status, 409);
  // The refused second upload is recorded against the token too, so its status now reports that
  // refusal instead of the verification.
  EXPECT_EQ(Status(Token), "OK|refused|this score has its replay, or this replay was sent before");
}

TEST_F(ReplayUploadTest, OnlyARunThatMatchesTheSubmissionWithoutCheatsVerifies) {
  const struct {
    const char* ReplayName;
    TVerification::TOutcome Outcome;
    std::string Detail;
    std::optional<TReplayResult> Result;
    std::string Expected;
  } Cases[] = {
      {"Ada", Verified, "score 400, ...", Scored(400),
       "OK|refused|the game came out as score 400 by \"Ada\", not as the score sent, 500 by "
       "\"Ada\""},
      {"Bob\nOK|verified", Verified, "score 500, ...", Scored(500),
       "OK|refused|the game came out as score 500 by \"Bob?OK|verified\", not as the score "
       "sent, 500 by \"Ada\""},
      {"Ada", Verified, "score 500, ..., cheats", Scored(500, true),
       "OK|refused|made with cheats: score 500, ..., cheats"},
      {"Ada", Desync, "desync at frame 300", std::nullopt, "OK|refused|desync at frame 300"},
      {"Ada", Refused, "the replay was recorded by Zendrik 0.0.1", std::nullopt,
       "OK|refused|the replay was recorded by Zendrik 0.0.1"},
      {"Ada", OverLimit, "stopped at its wall time limit of 120 s", std::nullopt,
       "OK|refused|stopped at its wall time limit of 120 s"},
      {"Ada", Failed, "the verifier ended with signal 11", std::nullopt,
       "OK|refused|the verifier ended with signal 11"},
      {"Ada", Dropped, "not checked", std::nullopt, "OK|dropped|not checked"},
  };
  // Every case submits a fresh 500 by Ada under a new token; the replay bytes repeat across cases,
  // which is allowed only because each case ends refused or dropped.
  for (const auto& Case : Cases) {
    const std::string Token = Submit("Ada", 500);
    ASSERT_EQ(Upload(Token, ReplayOf(Case.ReplayName)).Status, 202);
    // Verified counts only when the reported score and name match what was sent and Cheated is
    // false; any other outcome passes its detail to the status, and a newline in the replay's name
    // is shown as '?', so it adds no line to the reply.
    Checker.Finish(Case.Outcome, Case.Detail, Case.Result);
    EXPECT_EQ(Status(Token), Case.Expected);
  }
  // No case verifies, so the proved-only page stays empty.
  EXPECT_TRUE(RowsOfPage(Service.HandleQuery("prg=Zendrik&show&type=0&verified=1").Body).empty());
}

TEST_F(ReplayUploadTest, BadUploadsAreRefusedWithTheirReason) {
  const std::string Token = Submit("Ada", 500);
  const std::string Good = ReplayOf("Ada");
  const struct {
    std::string Query;
    std::string Body;
    int Status;
    std::string Reason;
  } Cases[] = {
      {"prg=Zendrik", Good, 400, "missing p"},
      {"prg=Other&p=" + Token, Good, 400, "unknown program"},
      {"prg=Zendrik&p=../../etc", Good, 400, "bad token"},
      {"prg=Zendrik&p=" + Token, "", 400, "missing replay"},
      {"prg=Zendrik&p=" + Token, std::string(TScoreService::MaxReplayBytes + 1, 'Z'), 413,
       "the replay is larger than 1 MiB"},
      {"prg=Zendrik&p=0123456789abcdef0123456789abcdef", Good, 400,
       "no score was sent with this token"},
  };
  for (const auto& Case : Cases) {
    // Each case fails on its query or body before any job is queued, as the empty job list below
    // shows.
    const TReply Reply = Service.HandleReplay(Case.Query, Case.Body, "x");
    EXPECT_EQ(Reply.Status, Case.Status) << Case.Query;
    EXPECT_EQ(Reply.Body, Case.Reason) << Case.Query;
  }
  EXPECT_TRUE(Checker.Jobs.empty());
  // Noise costs its score the one try, and is recorded.
  const TReply Noise = Upload(Token, std::string(1000, '\x5A'));
  EXPECT_EQ(Noise.Status, 400);
  EXPECT_EQ(Noise.Body, "not a replay file");
  EXPECT_EQ(Status(Token), "OK|refused|not a replay file");
  // Only two of the seven uploads were recorded, the noise being one of them.
  EXPECT_EQ(Store.Replays(10).size(), 2u);
}

TEST_F(ReplayUploadTest, AFullQueueAnswersAtOnceAndTheReplayMayComeAgain) {
  const std::string Token = Submit("Ada", 500);
  // With no room the service answers 503 with a positive RetryAfter without using up the token, as
  // the later 202 for the same token shows.
  Checker.Room = false;
  const TReply Busy = Upload(Token, ReplayOf("Ada"));
  EXPECT_EQ(Busy.Status, 503);
  EXPECT_GT(Busy.RetryAfter, 0);
  Checker.Room = true;
  // Here the queue has room but does not take the job: the upload is settled as dropped, which
  // leaves the token free to send its replay again.
  Checker.Takes = false;
  EXPECT_EQ(Upload(Token, ReplayOf("Ada")).Status, 503);
  EXPECT_EQ(Status(Token), "OK|dropped|not checked: the queue was full");
  Checker.Takes = true;
  EXPECT_EQ(Upload(Token, ReplayOf("Ada")).Status, 202);
}

TEST_F(ReplayUploadTest, AServiceWithoutAVerifierOrShowingOnlyProvedScores) {
  // Built with the store alone, with no checker, so replay uploads get 503.
  TScoreService Plain(Store);
  const std::string Token = Submit("Ada", 500);
  EXPECT_EQ(Plain.HandleReplay("prg=Zendrik&p=" + Token, ReplayOf("Ada")).Status, 503);
  // The final true makes this service show only verified scores; it shares the store with Service,
  // so the verification done through Service's checker shows on both pages.
  TScoreService Proved(Store, SystemTime, nullptr, &Checker, true);
  EXPECT_TRUE(RowsOfPage(Proved.HandleQuery("prg=Zendrik&show&type=0").Body).empty());
  ASSERT_EQ(Upload(Token, ReplayOf("Ada")).Status, 202);
  Checker.Finish(Verified, "score 500", Scored(500));
  EXPECT_EQ(RowsOfPage(Proved.HandleQuery("prg=Zendrik&show&type=0").Body).size(), 1u);
  EXPECT_EQ(RowsOfPage(Service.HandleQuery("prg=Zendrik&show&type=0").Body).size(), 1u);
}

}  // namespace
}  // namespace zendrik::scores
