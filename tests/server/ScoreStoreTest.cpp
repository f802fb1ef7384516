// What every score store promises, held against both: the SQLite file and a
// PostgreSQL database (on a server the test starts; skipped with a message
// where PostgreSQL is not installed). Two store objects on one database
// stand for two service instances.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "PostgresScoreStore.h"
#include "PostgresServer.h"
#include "SqliteScoreStore.h"
#include "TestHelpers.h"

namespace zendrik::scores {
namespace {

// Parameterized by store kind; SetUp picks a new database for each test: a fresh database on the
// shared PostgreSQL server, or a SQLite file in the test's temporary directory.
class ScoreStoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      auto& Server = test::TPostgresServer::Shared();
      // GTEST_SKIP in SetUp skips the test's body, with the server's reason as the message.
      if (!Server.Running()) GTEST_SKIP() << Server.Why();
      Url = Server.NewDatabase();
    } else {
      Url = Dir.Path("scores.sqlite");
    }
  }
  // A store on the test's database; each call is another instance.
  std::unique_ptr<TScoreStore> Open() { return OpenScoreStore(Url); }

  // Dir lives as long as the fixture, and with it the SQLite file every Open reaches.
  zendrik::test::TTempDir Dir;
  std::string Url;
};

TEST_P(ScoreStoreTest, ATokenAdmitsOneScoreUntilItExpires) {
  const auto Store = Open();
  // Both tokens are issued at 100 and good until 700.
  Store->IssueToken("good", 100, 700);
  Store->IssueToken("late", 100, 700);
  EXPECT_EQ(Store->ConsumeTokenAndAdd("good", 699, {"Ada", 5, "UK", 699}), TConsumeResult::Stored);
  // A used token is gone, so its second use reports it unknown.
  EXPECT_EQ(Store->ConsumeTokenAndAdd("good", 699, {"Ada", 6, "UK", 699}),
            TConsumeResult::UnknownToken);
  // At 700 the token has expired, so it is good only before 700; it is removed even so, and the
  // second try reports it unknown.
  EXPECT_EQ(Store->ConsumeTokenAndAdd("late", 700, {"Bob", 7, "", 700}),
            TConsumeResult::ExpiredToken);
  EXPECT_EQ(Store->ConsumeTokenAndAdd("late", 700, {"Bob", 7, "", 700}),
            TConsumeResult::UnknownToken);
  EXPECT_EQ(Store->ConsumeTokenAndAdd("never", 100, {"Cy", 8, "", 100}),
            TConsumeResult::UnknownToken);
  const auto Best = Store->Best(10, false);
  ASSERT_EQ(Best.size(), 1u);
  EXPECT_EQ(Best[0].Name, "Ada");
  EXPECT_EQ(Best[0].Score, 5);
  EXPECT_EQ(Best[0].Country, "UK");
  EXPECT_EQ(Best[0].Time, 699);
  Store->Check();
}

TEST_P(ScoreStoreTest, TheBestComeHighestFirstEqualScoresInOrderOfArrival) {
  const auto Store = Open();
  // a and c tie at 5; d holds the largest int32 and e zero.
  const std::pair<const char*, int32_t> Sent[] = {
      {"a", 5}, {"b", 9}, {"c", 5}, {"d", 2147483647}, {"e", 0}};
  int T = 0;
  for (const auto& [Name, Score] : Sent) {
    const std::string Token = "t" + std::to_string(T++);
    Store->IssueToken(Token, 1, 100);
    ASSERT_EQ(Store->ConsumeTokenAndAdd(Token, 2, {Name, Score, "", 2}), TConsumeResult::Stored);
  }
  std::string Order;
  for (const auto& E : Store->Best(4, false)) Order += E.Name;
  // Best(4) gives d, then b with 9, then a and c in order of arrival; e, with 0, is fifth and left
  // out.
  EXPECT_EQ(Order, "dbac");
}

TEST_P(ScoreStoreTest, OfInstancesRacingForATokenExactlyOneStores) {
  // Two store objects on one database, as two service instances would have.
  const auto A = Open(), B = Open();
  constexpr int Tokens = 20, Threads = 8;
  for (int T = 0; T < Tokens; ++T) A->IssueToken("token" + std::to_string(T), 0, 1000);
  std::atomic<int> Stored = 0;
  std::vector<std::thread> Racers;
  for (int R = 0; R < Threads; ++R)
    Racers.emplace_back([&, R] {
      // Odd racers use A and even ones B, so the two instances compete for every token.
      TScoreStore& Store = R % 2 ? *A : *B;
      for (int T = 0; T < Tokens; ++T)
        if (Store.ConsumeTokenAndAdd("token" + std::to_string(T), 1,
                                     {"racer" + std::to_string(R), T, "", 1}) ==
            TConsumeResult::Stored)
          ++Stored;
    });
  for (auto& R : Racers) R.join();
  // 160 attempts on 20 tokens: each token stores exactly once.
  EXPECT_EQ(Stored, Tokens);
  // B reads the rows stored through A as well.
  EXPECT_EQ(B->Best(1000, false).size(), static_cast<size_t>(Tokens));
}

TEST_P(ScoreStoreTest, TheOperatorFindsAndDeletesByNameDateAndScore) {
  const auto Store = Open();
  const TScoreEntry Sent[] = {{"Ada", 5, "UK", 1000}, {"Bob", 7, "", 2000}, {"Ada", 9, "", 3000}};
  int T = 0;
  for (const TScoreEntry& Entry : Sent) {
    const std::string Token = "t" + std::to_string(T++);
    Store->IssueToken(Token, 1, 5000);
    ASSERT_EQ(Store->ConsumeTokenAndAdd(Token, 2, Entry), TConsumeResult::Stored);
  }
  const auto Names = [&](const TScoreFilter& Filter) {
    std::string Found;
    for (const TStoredScore& S : Store->Find(Filter))
      Found += S.Entry.Name + std::to_string(S.Entry.Score) + " ";
    return Found;
  };
  TScoreFilter Ada, Second, Middle, Hostile, Low;
  Ada.Name = "Ada";
  // Only Bob at 2000 matches, so Since is inclusive and Until excludes Ada's 3000.
  Second.Since = 2000;
  Second.Until = 3000;
  Middle.MinScore = 6;
  // Both bounds are inclusive: 7 and 9 match, 5 does not.
  Middle.MaxScore = 9;
  // The name is matched as plain text: no row has it, and the queries after it still find the
  // table.
  Hostile.Name = "Ada'; DROP TABLE scores; --";
  Low = Ada;
  Low.MaxScore = 5;
  // Find returns the highest score first.
  EXPECT_EQ(Names({}), "Ada9 Bob7 Ada5 ");
  EXPECT_EQ(Names(Ada), "Ada9 Ada5 ");
  EXPECT_EQ(Names(Second), "Bob7 ");
  EXPECT_EQ(Names(Middle), "Ada9 Bob7 ");
  EXPECT_EQ(Names(Hostile), "");
  // Ada with at most 5 matches only Ada5; Delete returns how many rows it removed.
  EXPECT_EQ(Store->Delete(Low), 1u);
  EXPECT_EQ(Names({}), "Ada9 Bob7 ");
  Store->Vacuum();
  EXPECT_EQ(Store->Best(10, false).size(), 2u);
}

// A score stored with Token, as a submission does.
void Submit(TScoreStore& Store, const std::string& Token, const TScoreEntry& Entry) {
  // The token is good from 1 to 5000 and consumed at 2.
  Store.IssueToken(Token, 1, 5000);
  ASSERT_EQ(Store.ConsumeTokenAndAdd(Token, 2, Entry), TConsumeResult::Stored);
}

TEST_P(ScoreStoreTest, AReplayIsClaimedOnceForTheScoreItsTokenSent) {
  using enum TReplayClaim::TResult;
  const auto Store = Open();
  Submit(*Store, "ada", {"Ada", 500, "UK", 2});
  Submit(*Store, "bob", {"Bob", 700, "", 2});
  Submit(*Store, "cy", {"Cy", 900, "", 2});
  // The claim takes the submission's token, the replay's digest, the time received and the
  // client's address.
  const TReplayClaim Claim = Store->ClaimReplay("ada", "d1", 10, "10.0.0.1");
  ASSERT_EQ(Claim.Result, Claimed);
  EXPECT_EQ(Claim.Submission.Name, "Ada");
  EXPECT_EQ(Claim.Submission.Score, 500);
  const struct {
    const char* Token;
    const char* Digest;
    TReplayClaim::TResult Expected;
  } Cases[] = {
      {"ada", "d2", Duplicate},  // its score has a replay
      {"bob", "d1", Duplicate},  // these bytes are being checked for Ada
      {"nobody", "d3", NoSubmission},
      {"bob", "d4", Duplicate},  // one try per score: Bob's was the last
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Store->ClaimReplay(Case.Token, Case.Digest, 11, "x").Result, Case.Expected)
        << Case.Token << " " << Case.Digest;
  }
  // Refused bytes may prove another score; dropped ones may come again.
  Store->SettleReplay(Claim.Upload, TReplayState::Refused, "desync at frame 300");
  const TReplayClaim Cy = Store->ClaimReplay("cy", "d1", 12, "x");
  EXPECT_EQ(Cy.Result, Claimed);
  Store->SettleReplay(Cy.Upload, TReplayState::Dropped, "not checked");
  EXPECT_EQ(Store->ClaimReplay("cy", "d1", 13, "x").Result, Claimed);

  const auto Ada = Store->ReplayOf("ada");
  ASSERT_TRUE(Ada);
  EXPECT_EQ(Ada->State, TReplayState::Refused);  // the later refusal as a duplicate
  // An upload under an unknown token is recorded with submission 0.
  EXPECT_EQ(Store->ReplayOf("nobody")->Submission, 0);
  EXPECT_FALSE(Store->ReplayOf("never"));
  const auto All = Store->Replays(100);
  // Seven uploads: Ada's claim, the four refused cases and Cy's two claims.
  ASSERT_EQ(All.size(), 7u);
  // The oldest upload comes last; its record keeps the settle detail, the client and the time
  // received.
  EXPECT_EQ(All.back().Id, Claim.Upload);
  EXPECT_EQ(All.back().Detail, "desync at frame 300");
  EXPECT_EQ(All.back().Client, "10.0.0.1");
  EXPECT_EQ(All.back().Received, 10);
}

TEST_P(ScoreStoreTest, AVerifiedReplayMarksItsScoreAndOnlyThat) {
  const auto Store = Open();
  Submit(*Store, "ada", {"Ada", 500, "UK", 2});
  Submit(*Store, "bob", {"Bob", 700, "", 2});
  const TReplayClaim Claim = Store->ClaimReplay("ada", "d1", 10, "x");
  Store->SettleReplay(Claim.Upload, TReplayState::Verified, "score 500, level 1");
  EXPECT_EQ(Store->ReplayOf("ada")->Detail, "score 500, level 1");
  const auto All = Store->Best(10, false);
  ASSERT_EQ(All.size(), 2u);
  // Bob's 700 comes first, unverified; Ada's 500 is marked.
  EXPECT_FALSE(All[0].Verified);
  EXPECT_TRUE(All[1].Verified);
  const auto Verified = Store->Best(10, true);
  ASSERT_EQ(Verified.size(), 1u);
  EXPECT_EQ(Verified[0].Name, "Ada");
  // Find also orders highest first, so index 1 is Ada's score.
  EXPECT_TRUE(Store->Find({})[1].Entry.Verified);
}

TEST_P(ScoreStoreTest, APageOfTheBestCountsWhatItsFiltersAdmit) {
  const auto Store = Open();
  // 25 scores, 25 down to 1; every third from "Åland", every fifth verified.
  for (int I = 0; I < 25; ++I) {
    const std::string Country = I % 3 == 0 ? "\xC3\x85land" : (I % 3 == 1 ? "UK" : "");
    Submit(*Store, "t" + std::to_string(I), {"p" + std::to_string(I), 25 - I, Country, 2});
    // I = 0, 5, 10, 15 and 20 are verified.
    if (I % 5 == 0) {
      Store->SettleReplay(
          Store->ClaimReplay("t" + std::to_string(I), "d" + std::to_string(I), 3, "x").Upload,
          TReplayState::Verified, "");
    }
  }
  const auto Names = [](const TBestPage& Page) {
    std::string Text;
    for (const TScoreEntry& E : Page.Entries) Text += E.Name + " ";
    return Text;
  };
  struct TCase {
    size_t Count, Offset;
    bool VerifiedOnly;
    const char* Country;  // none: every country
    std::string Names;
    size_t Total;
  };
  // An offset past the end gives no entries, even SIZE_MAX, while Total always counts every score
  // the filters admit: 9 for Åland (I = 0, 3, ..., 24, the first skipped by the offset), and 1
  // verified UK score, I = 10.
  const TCase Cases[] = {
      {3, 0, false, nullptr, "p0 p1 p2 ", 25},
      {3, 21, false, nullptr, "p21 p22 p23 ", 25},
      {10, 23, false, nullptr, "p23 p24 ", 25},
      {10, 25, false, nullptr, "", 25},
      {10, SIZE_MAX, false, nullptr, "", 25},
      {3, 1, false, "\xC3\x85land", "p3 p6 p9 ", 9},
      {10, 0, true, nullptr, "p0 p5 p10 p15 p20 ", 5},
      {10, 0, true, "UK", "p10 ", 1},
      {10, 0, false, "Nowhere", "", 0},
      {10, 0, false, "' OR 1=1 --", "", 0},
  };
  for (const TCase& Case : Cases) {
    // No country means every country.
    TBestQuery Query{Case.Count, Case.Offset, Case.VerifiedOnly, std::nullopt};
    if (Case.Country) Query.Country = Case.Country;
    const TBestPage Page = Store->BestPage(Query);
    EXPECT_EQ(Names(Page), Case.Names) << Case.Offset << " " << (Case.Country ? Case.Country : "");
    EXPECT_EQ(Page.Total, Case.Total) << Case.Offset << " " << (Case.Country ? Case.Country : "");
  }
  // The empty country is not listed; with verified only, both still appear, from I = 0 and I = 10.
  EXPECT_EQ(Store->Countries(false), (std::vector<std::string>{"UK", "\xC3\x85land"}));
  EXPECT_EQ(Store->Countries(true), (std::vector<std::string>{"UK", "\xC3\x85land"}));
}

TEST_P(ScoreStoreTest, OfInstancesRacingWithOneReplayExactlyOneClaims) {
  const auto A = Open(), B = Open();
  Submit(*A, "ada", {"Ada", 500, "", 2});
  std::atomic<int> Claimed = 0;
  std::vector<std::thread> Racers;
  for (int R = 0; R < 8; ++R)
    Racers.emplace_back([&, R] {
      TScoreStore& Store = R % 2 ? *A : *B;
      // Half send the same bytes, half bytes of their own.
      const std::string Digest = R % 4 < 2 ? "same" : "own" + std::to_string(R);
      if (Store.ClaimReplay("ada", Digest, 3, "x").Result == TReplayClaim::TResult::Claimed)
        ++Claimed;
    });
  for (auto& R : Racers) R.join();
  // One try per score: whatever the digest, exactly one claim succeeds.
  EXPECT_EQ(Claimed, 1);
  // All eight attempts are recorded, the refused ones included.
  EXPECT_EQ(A->Replays(100).size(), 8u);
}

// The parameter names each instance of the suite.
INSTANTIATE_TEST_SUITE_P(Stores, ScoreStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& Info) { return Info.param; });

}  // namespace
}  // namespace zendrik::scores
