// The score store in one SQLite file: fine for one machine serving the
// game's players. Durable on every answered submission (WAL, full sync).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScoreStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zendrik::scores {

class TSqliteScoreStore final : public TScoreStore {
 public:
  // Opens Path, creating the file and the tables when absent. Throws
  // TStoreError with a one-line reason when the file is not a usable score
  // database; such a file is left as it was.
  explicit TSqliteScoreStore(const std::string& Path);
  ~TSqliteScoreStore() override;
  TSqliteScoreStore(const TSqliteScoreStore&) = delete;
  TSqliteScoreStore& operator=(const TSqliteScoreStore&) = delete;

  void IssueToken(const std::string& Token, int64_t Now, int64_t ExpiresAt) override;
  TConsumeResult ConsumeTokenAndAdd(const std::string& Token, int64_t Now,
                                    const TScoreEntry& Entry) override;
  TBestPage BestPage(const TBestQuery& Query) override;
  std::vector<std::string> Countries(bool VerifiedOnly) override;
  TReplayClaim ClaimReplay(const std::string& Token, const std::string& Digest, int64_t Now,
                           const std::string& Client) override;
  void SettleReplay(int64_t Upload, TReplayState State, const std::string& Detail) override;
  std::optional<TReplayRecord> ReplayOf(const std::string& Token) override;
  std::vector<TReplayRecord> Replays(size_t Count) override;
  void Check() override;
  std::vector<TStoredScore> Find(const TScoreFilter& Filter) override;
  size_t Delete(const TScoreFilter& Filter) override;
  void Vacuum() override;

 private:
  class TStatement;
  struct TReader;

  void Close();
  // Drops expired tokens and gives the pages they took back to the file
  // system; runs once a minute as tokens are issued.
  void Tidy(int64_t Now);
  void CheckWritable(int Layout);
  bool IncrementalVacuum();
  // One sync setting for the next transaction: a token that a crash loses
  // costs its client one more request, a score must survive it.
  void SetSync(bool Full);
  std::unique_ptr<TReader> TakeReader();
  void ReturnReader(std::unique_ptr<TReader> Reader);
  void CheckIntact();
  // The file's layout version, 0 for a new, empty file; throws for a file
  // of a layout this program does not know.
  int ReadLayout();
  // Brings a file of layout From (0: a new one) to the current layout.
  void CreateSchema(int From);
  void Execute(TStatement& Statement);
  void RollBack();
  // Binds Filter to ?1..?5 of a statement selecting by it.
  static void BindFilter(sqlite3_stmt* Statement, const TScoreFilter& Filter);
  [[noreturn]] void Fail(const std::string& What);

  // One connection for the writes, one statement at a time; reads go to
  // connections of their own (WAL lets them read beside the writer), so a
  // page never waits for a write's sync.
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string path_;
  std::unique_ptr<TStatement> begin_, commit_, rollback_, syncFull_, syncNormal_, vacuum_;
  std::unique_ptr<TStatement> purgeTokens_, addToken_, takeToken_, addScore_;
  bool fullSync_ = true;
  std::atomic<int64_t> tidied_ = 0;
  // The file as it was opened: another one in its place, or none, means
  // what is written would be lost.
  unsigned long long device_ = 0, inode_ = 0;
  std::mutex readersMutex_;
  std::vector<std::unique_ptr<TReader>> readers_;
};

}  // namespace zendrik::scores
