// The score store in a PostgreSQL database: for operators who run several
// instances of the service on several hosts against one database. Tokens
// live in the database, so a token from one instance is good at any other,
// and the row a submission deletes to claim its token lets only one of
// several racing submissions store.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScoreStore.h"

typedef struct pg_conn PGconn;

namespace zendrik::scores {

class TPostgresScoreStore final : public TScoreStore {
 public:
  // Connects with the libpq connection string Url (postgresql://...),
  // making the tables when absent. Throws TStoreError with a one-line
  // reason when the database cannot be reached or used.
  explicit TPostgresScoreStore(const std::string& Url, size_t Connections = 4);
  ~TPostgresScoreStore() override;
  TPostgresScoreStore(const TPostgresScoreStore&) = delete;
  TPostgresScoreStore& operator=(const TPostgresScoreStore&) = delete;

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
  class TLease;
  PGconn* Connect();
  PGconn* Take();
  void Give(PGconn* Connection);

  std::string url_;
  std::mutex mutex_;
  std::condition_variable free_;
  std::vector<PGconn*> idle_;
  std::vector<PGconn*> all_;
  std::atomic<int64_t> tidied_ = 0;
};

// Whether Db names a PostgreSQL database rather than a SQLite file.
bool IsPostgresUrl(const std::string& Db);

// The store Db names: a PostgreSQL database for a postgresql:// (or
// postgres://) address, else the SQLite file at that path.
std::unique_ptr<TScoreStore> OpenScoreStore(const std::string& Db);

}  // namespace zendrik::scores
