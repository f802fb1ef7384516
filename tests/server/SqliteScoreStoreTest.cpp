/*
 * Exercises the SQLite-backed score store directly. Tokens are issued with a time and an expiry,
 * then consumed once together with a score, and Best reads the ranked scores back. The tests
 * reopen one file to show what persists, and they upgrade a file of the first layout. They also
 * check that files which are no score database are refused untouched and that expired tokens are
 * dropped so the file shrinks. The rest cover noticing a removed or replaced file, and reading
 * while another connection holds the write lock.
 */
#include "SqliteScoreStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "TestHelpers.h"

namespace zendrik::scores {
namespace {

using zendrik::test::TTempDir;

std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), {}};
}

// Truncates any existing file and writes the bytes exactly.
void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

TEST(SqliteScoreStoreTest, ScoresAndTokensOutliveTheStore) {
  TTempDir Dir;
  const std::string Path = Dir.Path("scores.sqlite");
  {
    TSqliteScoreStore Store(Path);
    // Both tokens are issued at time 100 and stay good until 700.
    Store.IssueToken("first", 100, 700);
    Store.IssueToken("second", 100, 700);
    ASSERT_EQ(Store.ConsumeTokenAndAdd("first", 110, {"Ada", 5, "UK", 110}),
              TConsumeResult::Stored);
  }
  // After reopening, the stored score and the unused "second" token must both still be there.
  TSqliteScoreStore Store(Path);
  const auto Best = Store.Best(10, false);
  ASSERT_EQ(Best.size(), 1u);
  EXPECT_EQ(Best[0].Name, "Ada");
  EXPECT_EQ(Best[0].Score, 5);
  EXPECT_EQ(Best[0].Country, "UK");
  EXPECT_EQ(Best[0].Time, 110);
  // "first" was already consumed before the reopen, so it is unknown now. A token is good for one
  // score only.
  EXPECT_EQ(Store.ConsumeTokenAndAdd("first", 120, {"Bob", 6, "", 120}),
            TConsumeResult::UnknownToken);
  EXPECT_EQ(Store.ConsumeTokenAndAdd("second", 120, {"Cy", 7, "", 120}), TConsumeResult::Stored);
  EXPECT_EQ(Store.Best(10, false).size(), 2u);
}

// Builds by hand the first layout's tables, with user_version 1 and one stored score.
TEST(SqliteScoreStoreTest, AFileOfTheFirstLayoutIsBroughtUpToDateKeepingItsScores) {
  TTempDir Dir;
  const std::string Path = Dir.Path("old.sqlite");
  {
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(Path.c_str(), &Db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Db,
                           "PRAGMA auto_vacuum=INCREMENTAL;"
                           "CREATE TABLE scores(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                           "score INTEGER NOT NULL, country TEXT NOT NULL, submitted INTEGER "
                           "NOT NULL);"
                           "CREATE INDEX scores_by_rank ON scores(score DESC, id);"
                           "CREATE TABLE tokens(token TEXT PRIMARY KEY, expires INTEGER NOT "
                           "NULL) WITHOUT ROWID;"
                           "CREATE INDEX tokens_by_expiry ON tokens(expires);"
                           "INSERT INTO scores VALUES(1, 'Old', 42, 'UK', 5);"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(Db);
  }
  // Opened twice: the first opening upgrades the file, and the second must accept the already
  // upgraded file without losing the score.
  for (int Opening = 0; Opening < 2; ++Opening) {
    TSqliteScoreStore Store(Path);
    const auto Best = Store.Best(10, false);
    ASSERT_EQ(Best.size(), 1u);
    EXPECT_EQ(Best[0].Name, "Old");
    EXPECT_FALSE(Best[0].Verified);
    // A score sent before replays were taken has none to claim.
    EXPECT_EQ(Store.ClaimReplay("", "d", 6, "x").Result, TReplayClaim::TResult::NoSubmission);
  }
}

TEST(SqliteScoreStoreTest, AFileThatIsNoScoreDatabaseIsRefusedAndLeftAsItWas) {
  TTempDir Dir;
  std::string Damaged;
  {
    const std::string Path = Dir.Path("damaged.sqlite");
    {
      TSqliteScoreStore Store(Path);
      // 100 scores with 64-character names spread the score table over several pages.
      for (int I = 0; I < 100; ++I) {
        Store.IssueToken("t" + std::to_string(I), 0, 10);
        Store.ConsumeTokenAndAdd("t" + std::to_string(I), 1, {std::string(64, 'n'), I, "UK", 1});
      }
    }
    Damaged = ReadFile(Path);
    // Page 2 holds the score table's root.
    ASSERT_GT(Damaged.size(), 3 * 4096u);
    // Overwrites bytes 4096 to 8191, the second page at SQLite's usual 4096-byte page size.
    std::fill(Damaged.begin() + 4096, Damaged.begin() + 2 * 4096, '\x5A');
  }
  std::string Foreign;
  {
    const std::string Path = Dir.Path("foreign.sqlite");
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(Path.c_str(), &Db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Db, "CREATE TABLE notes(text)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(Db);
    Foreign = ReadFile(Path);
  }
  const struct {
    std::string Content;
    std::string Reason;  // a part of the error
  } Cases[] = {
      {"these are my notes, not scores\n", "not a database"},
      {std::string("SQLite format 3\0", 16) + std::string(4080, '\x5A'), "not a database"},
      {Damaged, "damaged"},
      {Foreign, "another program"},
  };
  int N = 0;
  for (const auto& C : Cases) {
    const std::string Path = Dir.Path("case" + std::to_string(++N));
    WriteFile(Path, C.Content);
    std::string Error;
    // Opening must throw TStoreError. If it does not, Error stays empty and the first find fails.
    try {
      TSqliteScoreStore Store(Path);
    } catch (const TStoreError& E) {
      Error = E.what();
    }
    EXPECT_NE(Error.find(C.Reason), std::string::npos) << N << ": " << Error;
    EXPECT_NE(Error.find(Path), std::string::npos) << Error;
    EXPECT_EQ(Error.find('\n'), std::string::npos) << Error;
    // Every refused file must keep the bytes it had before the open.
    EXPECT_TRUE(ReadFile(Path) == C.Content) << N;
  }
}

}  // namespace
}  // namespace zendrik::scores

namespace zendrik::scores {
namespace {

TEST(SqliteScoreStoreTest, ExpiredTokensAreDroppedAndTheFileShrinks) {
  TTempDir Dir;
  const std::string Path = Dir.Path("scores.sqlite");
  {
    TSqliteScoreStore Store(Path);
    // A flood of tokens in the same minute, none of them used.
    for (int I = 0; I < 20000; ++I) {
      // 20000 names of 33 to 37 characters, all issued at 1000 and expiring at 1600.
      Store.IssueToken(std::string(32, 'a') + std::to_string(I), 1000, 1600);
    }
  }
  const auto Flooded = std::filesystem::file_size(Path);
  {
    TSqliteScoreStore Store(Path);
    // At 1700 every flooded token has passed its expiry of 1600.
    Store.IssueToken("late", 1700, 2300);  // the first issue of a new minute tidies
    EXPECT_EQ(Store.ConsumeTokenAndAdd(std::string(32, 'a') + "7", 1700, {"X", 1, "", 1700}),
              TConsumeResult::UnknownToken);
    EXPECT_EQ(Store.ConsumeTokenAndAdd("late", 1700, {"Y", 1, "", 1700}), TConsumeResult::Stored);
  }
  // The file must end under a quarter of its flooded size, so the dropped rows' space is returned
  // to the filesystem.
  EXPECT_LT(std::filesystem::file_size(Path) * 4, Flooded);
}

TEST(SqliteScoreStoreTest, AFileRemovedOrReplacedWhileServingIsNoticed) {
  TTempDir Dir;
  const std::string Path = Dir.Path("scores.sqlite");
  // Covers both a file that was only removed and one replaced by an empty file.
  for (const bool Replace : {false, true}) {
    TSqliteScoreStore Store(Path);
    Store.Check();
    std::filesystem::remove(Path);
    if (Replace) WriteFile(Path, "");
    EXPECT_THROW(Store.Check(), TStoreError);
    // Nothing is answered as kept that the next start would not find.
    EXPECT_THROW(Store.IssueToken("t", 100, 700), TStoreError);
    EXPECT_THROW(Store.ConsumeTokenAndAdd("t", 100, {"Z", 1, "", 100}), TStoreError);
    // Removed again so the next pass starts with no file.
    std::filesystem::remove(Path);
  }
}

TEST(SqliteScoreStoreTest, ReadsDoNotWaitForAWriter) {
  TTempDir Dir;
  const std::string Path = Dir.Path("scores.sqlite");
  TSqliteScoreStore Store(Path);
  Store.IssueToken("t", 100, 700);
  ASSERT_EQ(Store.ConsumeTokenAndAdd("t", 100, {"Ada", 5, "", 100}), TConsumeResult::Stored);
  // Another process holds the write lock; a write of ours waits for it.
  sqlite3* Other = nullptr;
  ASSERT_EQ(sqlite3_open(Path.c_str(), &Other), SQLITE_OK);
  // BEGIN IMMEDIATE makes the other connection hold the write lock until its COMMIT.
  ASSERT_EQ(sqlite3_exec(Other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::atomic<bool> Written = false;
  std::thread Writer([&] {
    Store.IssueToken("u", 100, 700);
    Written = true;
  });
  // The 100 ms pause gives the writer thread time to block on the lock. The check relies on this
  // timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the writer is waiting
  // The page is read meanwhile, not after the writer.
  EXPECT_EQ(Store.Best(10, false).size(), 1u);
  // The writer is still blocked after the read returned, so the read did not wait behind it.
  EXPECT_FALSE(Written);
  // Committing releases the lock, so the blocked IssueToken can finish and the join returns.
  sqlite3_exec(Other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(Other);
  Writer.join();
  EXPECT_TRUE(Written);
}

}  // namespace
}  // namespace zendrik::scores
