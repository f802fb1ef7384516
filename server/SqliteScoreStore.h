// The score store in one SQLite file: fine for one machine serving the
// game's players. Durable on every answered submission (WAL, full sync).
#pragma once

#include <memory>
#include <mutex>
#include <string>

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
  std::vector<TScoreEntry> Best(size_t Count) override;

 private:
  class TStatement;

  void Close();
  void CheckIntact();
  // True for a new, empty file; throws for a file of another layout.
  bool IsFresh();
  void CreateSchema();
  void Execute(TStatement& Statement);
  void RollBack();
  [[noreturn]] void Fail(const std::string& What);

  // One connection shared by the request threads, one statement at a time.
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string path_;
  std::unique_ptr<TStatement> begin_, commit_, rollback_;
  std::unique_ptr<TStatement> purgeTokens_, addToken_, takeToken_, addScore_, best_;
};

}  // namespace zendrik::scores
