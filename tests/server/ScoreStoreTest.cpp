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

class ScoreStoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      auto& Server = test::TPostgresServer::Shared();
      if (!Server.Running()) GTEST_SKIP() << Server.Why();
      Url = Server.NewDatabase();
    } else {
      Url = Dir.Path("scores.sqlite");
    }
  }
  // A store on the test's database; each call is another instance.
  std::unique_ptr<TScoreStore> Open() { return OpenScoreStore(Url); }

  zendrik::test::TTempDir Dir;
  std::string Url;
};

TEST_P(ScoreStoreTest, ATokenAdmitsOneScoreUntilItExpires) {
  const auto Store = Open();
  Store->IssueToken("good", 100, 700);
  Store->IssueToken("late", 100, 700);
  EXPECT_EQ(Store->ConsumeTokenAndAdd("good", 699, {"Ada", 5, "UK", 699}), TConsumeResult::Stored);
  EXPECT_EQ(Store->ConsumeTokenAndAdd("good", 699, {"Ada", 6, "UK", 699}),
            TConsumeResult::UnknownToken);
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
  EXPECT_EQ(Order, "dbac");
}

TEST_P(ScoreStoreTest, OfInstancesRacingForATokenExactlyOneStores) {
  const auto A = Open(), B = Open();
  constexpr int Tokens = 20, Threads = 8;
  for (int T = 0; T < Tokens; ++T) A->IssueToken("token" + std::to_string(T), 0, 1000);
  std::atomic<int> Stored = 0;
  std::vector<std::thread> Racers;
  for (int R = 0; R < Threads; ++R)
    Racers.emplace_back([&, R] {
      TScoreStore& Store = R % 2 ? *A : *B;
      for (int T = 0; T < Tokens; ++T)
        if (Store.ConsumeTokenAndAdd("token" + std::to_string(T), 1,
                                     {"racer" + std::to_string(R), T, "", 1}) ==
            TConsumeResult::Stored)
          ++Stored;
    });
  for (auto& R : Racers) R.join();
  EXPECT_EQ(Stored, Tokens);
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
  Second.Since = 2000;
  Second.Until = 3000;
  Middle.MinScore = 6;
  Middle.MaxScore = 9;
  Hostile.Name = "Ada'; DROP TABLE scores; --";
  Low = Ada;
  Low.MaxScore = 5;
  EXPECT_EQ(Names({}), "Ada9 Bob7 Ada5 ");
  EXPECT_EQ(Names(Ada), "Ada9 Ada5 ");
  EXPECT_EQ(Names(Second), "Bob7 ");
  EXPECT_EQ(Names(Middle), "Ada9 Bob7 ");
  EXPECT_EQ(Names(Hostile), "");
  EXPECT_EQ(Store->Delete(Low), 1u);
  EXPECT_EQ(Names({}), "Ada9 Bob7 ");
  Store->Vacuum();
  EXPECT_EQ(Store->Best(10, false).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& Info) { return Info.param; });

}  // namespace
}  // namespace zendrik::scores
