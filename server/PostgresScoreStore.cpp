/*
 * Implements the score store on PostgreSQL through libpq, with a fixed pool of connections opened
 * in the constructor. Each public operation takes a connection through a TLease, which blocks in
 * Take until one is idle and hands it back through Give when its scope ends, resetting and
 * re-preparing a connection that broke. Most operations run the named statements that Prepare
 * registers on every pooled connection, pass C++ values as text parameters, and read text results
 * back through EntryOf and ReplayRow. The filtered administrative queries send FilterSql as
 * parameterised plain text instead. Every failure throws TStoreError carrying libpq's message
 * folded onto one line.
 */
#include "PostgresScoreStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>

#include "SqliteScoreStore.h"

namespace zendrik::scores {
namespace {

// Expired tokens are dropped this often.
constexpr int64_t TidySeconds = 60;

// The scores an administrative filter selects: $1 name, $2 since, $3 until,
// $4 min score, $5 max score, each NULL when unset.
constexpr const char* FilterSql =
    "($1::text IS NULL OR name = $1) AND ($2::bigint IS NULL OR submitted >= $2) AND "
    "($3::bigint IS NULL OR submitted < $3) AND ($4::integer IS NULL OR score >= $4) AND "
    "($5::integer IS NULL OR score <= $5)";

// Prepare registers Sql under Name on each connection, and Run later refers to the statement only
// by that name, so each name must be unique and must match the names used in the Run calls below.
struct TStatementText {
  const char* Name;
  const char* Sql;
};

// Prepared on every connection as it is made.
const TStatementText Statements[] = {
    {"add_token", "INSERT INTO tokens(token, expires) VALUES($1, $2)"},
    {"purge_tokens", "DELETE FROM tokens WHERE expires <= $1"},
    // Deleting the token is the claim; the score goes in only with a token
    // that was there and had not expired, in the same statement.
    {"consume",
     "WITH taken AS (DELETE FROM tokens WHERE token = $1 RETURNING expires), "
     "added AS (INSERT INTO scores(name, score, country, submitted, token) "
     "SELECT $2, $3, $4, $5, $1 FROM taken WHERE expires > $6 RETURNING id) "
     "SELECT (SELECT expires FROM taken), (SELECT count(*) FROM added)"},
    {"best",
     "SELECT name, score, country, submitted, verified FROM scores WHERE (NOT $1 OR verified) "
     "AND ($2::text IS NULL OR country = $2) ORDER BY score DESC, id ASC LIMIT $3 OFFSET $4"},
    {"count_best",
     "SELECT count(*) FROM scores WHERE (NOT $1 OR verified) AND ($2::text IS NULL OR country = "
     "$2)"},
    {"countries",
     "SELECT country FROM scores WHERE (NOT $1 OR verified) AND country <> '' GROUP BY country "
     "ORDER BY country COLLATE \"C\" LIMIT $2"},
    {"submission_of",
     "SELECT id, name, score, country, submitted, verified FROM scores WHERE token = $1"},
    {"replay_seen",
     "SELECT count(*) FROM replays WHERE (submission = $1 AND state <> 'dropped') OR "
     "(digest = $2 AND state IN ('queued', 'verified'))"},
    {"add_replay",
     "INSERT INTO replays(submission, token, digest, received, client, state, detail) "
     "VALUES(nullif($1::bigint, 0), $2, $3, $4, $5, $6, $7) RETURNING id"},
    {"settle_replay",
     "WITH settled AS (UPDATE replays SET state = $2, detail = $3 WHERE id = $1 "
     "RETURNING submission) "
     "UPDATE scores SET verified = true WHERE $2 = 'verified' AND id IN (SELECT submission "
     "FROM settled)"},
    {"replay_of",
     "SELECT id, coalesce(submission, 0), received, client, state, detail FROM replays "
     "WHERE token = $1 ORDER BY id DESC LIMIT 1"},
    {"replays",
     "SELECT id, coalesce(submission, 0), received, client, state, detail FROM replays "
     "ORDER BY id DESC LIMIT $1"},
};

// Owns a result and clears it however the scope ends.
class TResult {
 public:
  explicit TResult(PGresult* R) : r_(R) {}
  ~TResult() { PQclear(r_); }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  PGresult* operator*() const { return r_; }
  // Both kinds of success count: a command that returns no rows (INSERT, BEGIN, COMMIT) and a
  // query that returns rows; any other status, such as a fatal error, is a failure.
  bool Ok() const {
    const ExecStatusType S = PQresultStatus(r_);
    return S == PGRES_COMMAND_OK || S == PGRES_TUPLES_OK;
  }

 private:
  PGresult* r_;
};

// libpq messages may span several lines and end with a newline. Each newline becomes a space and
// trailing spaces are dropped, so "ERROR: x\nDETAIL: y\n" becomes "ERROR: x DETAIL: y".
std::string OneLine(std::string Text) {
  std::replace(Text.begin(), Text.end(), '\n', ' ');
  while (!Text.empty() && Text.back() == ' ') Text.pop_back();
  return Text;
}

// Prepares our statements on a new (or newly reset) connection.
// A score from the columns name, score, country, submitted, verified,
// starting at First.
TScoreEntry EntryOf(PGresult* R, int Row, int First) {
  // Reads all five columns from text: score with atoi, time with atoll, and verified from
  // PostgreSQL's boolean text, where only a leading 't' counts as true. Find and ClaimReplay pass
  // First as 1 because their column 0 holds the id.
  return {PQgetvalue(R, Row, First), std::atoi(PQgetvalue(R, Row, First + 1)),
          PQgetvalue(R, Row, First + 2), std::atoll(PQgetvalue(R, Row, First + 3)),
          PQgetvalue(R, Row, First + 4)[0] == 't'};
}

// The column order follows the replay_of and replays statements: id, then submission (0 where it
// is NULL, thanks to coalesce), received, client, state and detail. A state name that StateNamed
// does not know is read as Refused rather than failing the read.
TReplayRecord ReplayRow(PGresult* R, int Row) {
  return {std::atoll(PQgetvalue(R, Row, 0)),
          std::atoll(PQgetvalue(R, Row, 1)),
          std::atoll(PQgetvalue(R, Row, 2)),
          PQgetvalue(R, Row, 3),
          StateNamed(PQgetvalue(R, Row, 4)).value_or(TReplayState::Refused),
          PQgetvalue(R, Row, 5)};
}

// Stops at the first statement that fails and leaves the rest unprepared. The constructor throws
// on false; the lease ignores it, and the next Run then fails.
bool Prepare(PGconn* Connection) {
  for (const TStatementText& S : Statements) {
    TResult Prepared(PQprepare(Connection, S.Name, S.Sql, 0, nullptr));
    if (!Prepared.Ok()) return false;
  }
  return true;
}

}  // namespace

// A connection taken from the pool for one operation; a connection that
// broke is reset before it goes back.
class TPostgresScoreStore::TLease {
 public:
  // Blocks in Take until a connection is idle; the lease alone uses that connection until its
  // destructor gives it back.
  explicit TLease(TPostgresScoreStore& Store) : store_(Store), c_(Store.Take()) {}
  ~TLease() {
    // A connection the database dropped (a restart, say) is made again
    // for the next operation; this one has failed already.
    if (PQstatus(c_) != CONNECTION_OK) {
      // PQreset reconnects with the same parameters. Prepared statements belong to a session, so
      // they must be prepared again on the new session before any Run can name them.
      PQreset(c_);
      if (PQstatus(c_) == CONNECTION_OK) Prepare(c_);
    }
    // The connection goes back whether or not the reset worked; if it is still broken, the next
    // operation on it fails and the reset is tried again.
    store_.Give(c_);
  }
  TLease(const TLease&) = delete;
  TLease& operator=(const TLease&) = delete;

  // Values go as text, and a null pointer among them sends SQL NULL, which is how an unset country
  // reaches the "$n IS NULL" tests. Result format 0 returns every column as text, which the atoi
  // and atoll reads rely on.
  PGresult* Run(const char* Statement, const std::vector<const char*>& Values) {
    return PQexecPrepared(c_, Statement, static_cast<int>(Values.size()), Values.data(), nullptr,
                          nullptr, 0);
  }
  // Sends the whole SQL each time instead of a prepared name. Null types let the server infer each
  // parameter's type from the casts written in the SQL.
  PGresult* RunText(const std::string& Sql, const std::vector<const char*>& Values = {}) {
    return PQexecParams(c_, Sql.c_str(), static_cast<int>(Values.size()), nullptr, Values.data(),
                        nullptr, nullptr, 0);
  }
  // Reads the connection's latest error message, so it must be called right after the failing
  // call, before another statement replaces that message.
  [[noreturn]] void Fail(const std::string& What) {
    throw TStoreError("score database " + What + ": " + OneLine(PQerrorMessage(c_)));
  }

 private:
  TPostgresScoreStore& store_;
  PGconn* c_;
};

// Only these two prefixes select PostgreSQL, and they are matched case-sensitively; anything else,
// including a key=value connection string, is opened as a SQLite path.
bool IsPostgresUrl(const std::string& Db) {
  return Db.starts_with("postgresql://") || Db.starts_with("postgres://");
}

std::unique_ptr<TScoreStore> OpenScoreStore(const std::string& Db) {
  if (IsPostgresUrl(Db)) return std::make_unique<TPostgresScoreStore>(Db);
  return std::make_unique<TSqliteScoreStore>(Db);
}

// Creates the schema on the first connection, opens more connections until the pool holds
// Connections (at least one), then prepares every statement on each of them. A throw at any step
// closes every connection opened so far before it is rethrown, because a constructor that throws
// never runs the destructor.
TPostgresScoreStore::TPostgresScoreStore(const std::string& Url, size_t Connections) : url_(Url) {
  try {
    // Connect has already added this connection to all_ and idle_, so it counts towards the pool
    // size below.
    PGconn* First = Connect();
    // Several instances may start at once: one of them makes the tables.
    TResult Made(PQexec(First,
                        "BEGIN; SELECT pg_advisory_xact_lock(424242); "
                        "CREATE TABLE IF NOT EXISTS scores(id BIGSERIAL PRIMARY KEY, "
                        "name TEXT NOT NULL, score INTEGER NOT NULL, country TEXT NOT NULL, "
                        "submitted BIGINT NOT NULL); "
                        "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(score DESC, id); "
                        "CREATE TABLE IF NOT EXISTS tokens(token TEXT PRIMARY KEY, "
                        "expires BIGINT NOT NULL); "
                        "CREATE INDEX IF NOT EXISTS tokens_by_expiry ON tokens(expires); "
                        // A score remembers its token, which its replay is sent with,
                        // and whether the replay proved it; every upload is recorded.
                        "ALTER TABLE scores ADD COLUMN IF NOT EXISTS token TEXT; "
                        "ALTER TABLE scores ADD COLUMN IF NOT EXISTS verified BOOLEAN NOT NULL "
                        "DEFAULT false; "
                        "CREATE INDEX IF NOT EXISTS scores_by_token ON scores(token); "
                        "CREATE TABLE IF NOT EXISTS replays(id BIGSERIAL PRIMARY KEY, "
                        "submission BIGINT, token TEXT NOT NULL, digest TEXT NOT NULL, "
                        "received BIGINT NOT NULL, client TEXT NOT NULL, state TEXT NOT NULL, "
                        "detail TEXT NOT NULL); "
                        "CREATE INDEX IF NOT EXISTS replays_by_token ON replays(token); "
                        "CREATE INDEX IF NOT EXISTS replays_by_digest ON replays(digest); "
                        "CREATE INDEX IF NOT EXISTS replays_by_submission ON replays(submission); "
                        "COMMIT"));
    // PQexec sends the whole string as one multi-statement call. The transaction-scoped advisory
    // lock makes instances that start together wait here until the first one commits, and the IF
    // NOT EXISTS forms turn the later runs into no-ops.
    if (!Made.Ok()) {
      throw TStoreError("score database cannot be set up: " + OneLine(PQerrorMessage(First)));
    }
    while (all_.size() < std::max<size_t>(Connections, 1)) Connect();
    for (PGconn* C : all_) {
      if (!Prepare(C)) {
        throw TStoreError("score database cannot be used: " + OneLine(PQerrorMessage(C)));
      }
    }
  } catch (...) {
    for (PGconn* C : all_) PQfinish(C);
    throw;
  }
}

// Closes every connection, idle or leased, so no lease may still be running when the store is
// destroyed.
TPostgresScoreStore::~TPostgresScoreStore() {
  for (PGconn* C : all_) PQfinish(C);
}

PGconn* TPostgresScoreStore::Connect() {
  // Even a failed connection object holds the error message, so the message is copied before
  // PQfinish frees the object.
  PGconn* C = PQconnectdb(url_.c_str());
  if (PQstatus(C) != CONNECTION_OK) {
    const std::string Why = OneLine(PQerrorMessage(C));
    PQfinish(C);
    throw TStoreError("score database cannot be reached: " + Why);
  }
  // Notices ("relation already exists, skipping") are not for the log.
  PQsetNoticeProcessor(
      C, [](void*, const char*) {}, nullptr);
  // Runs only while the constructor is building the pool, before any lease exists, which is why
  // the pool vectors are changed here without mutex_.
  all_.push_back(C);
  idle_.push_back(C);
  return C;
}

// Waits on free_ with no time limit while every connection is leased. Connections are taken from
// the back, so the one returned most recently is reused first.
PGconn* TPostgresScoreStore::Take() {
  std::unique_lock Lock(mutex_);
  free_.wait(Lock, [&] { return !idle_.empty(); });
  PGconn* C = idle_.back();
  idle_.pop_back();
  return C;
}

void TPostgresScoreStore::Give(PGconn* Connection) {
  {
    std::lock_guard Lock(mutex_);
    idle_.push_back(Connection);
  }
  // Notifies after the lock is released, so the woken thread does not block on mutex_ straight
  // away.
  free_.notify_one();
}

// The purge runs before the insert at most about once per TidySeconds of the caller's clock. For
// example, with tidied_ at 100, a call at Now 150 skips the purge; a call at 160 purges and sets
// tidied_ to 160. Because tidied_ starts at 0, the first call purges whenever Now is at least 60.
void TPostgresScoreStore::IssueToken(const std::string& Token, int64_t Now, int64_t ExpiresAt) {
  TLease Lease(*this);
  if (Now - tidied_ >= TidySeconds) {
    tidied_ = Now;
    const std::string When = std::to_string(Now);
    TResult Purged(Lease.Run("purge_tokens", {When.c_str()}));
    if (!Purged.Ok()) Lease.Fail("cannot drop expired tokens");
  }
  const std::string Expires = std::to_string(ExpiresAt);
  TResult Added(Lease.Run("add_token", {Token.c_str(), Expires.c_str()}));
  // tokens.token is the primary key, so issuing a token that is already stored fails the insert,
  // and this throws.
  if (!Added.Ok()) Lease.Fail("cannot keep a token");
}

// A single statement both deletes the token and inserts the score. When two submissions race with
// the same token, only the one whose DELETE returns the row can insert.
TConsumeResult TPostgresScoreStore::ConsumeTokenAndAdd(const std::string& Token, int64_t Now,
                                                       const TScoreEntry& Entry) {
  TLease Lease(*this);
  const std::string Score = std::to_string(Entry.Score), Time = std::to_string(Entry.Time),
                    When = std::to_string(Now);
  TResult R(Lease.Run("consume", {Token.c_str(), Entry.Name.c_str(), Score.c_str(),
                                  Entry.Country.c_str(), Time.c_str(), When.c_str()}));
  // The final SELECT of consume always yields exactly one row, so any other row count means the
  // statement failed.
  if (!R.Ok() || PQntuples(*R) != 1) Lease.Fail("cannot take a token");
  // A NULL expiry means the DELETE found no such token. Otherwise the token is gone either way,
  // because an expired token is still deleted, but then no row is inserted. For example, expires
  // 100 with Now 100 fails "expires > $6", the count is 0, and the result is ExpiredToken.
  if (PQgetisnull(*R, 0, 0)) return TConsumeResult::UnknownToken;
  return std::atoll(PQgetvalue(*R, 0, 1)) == 1 ? TConsumeResult::Stored
                                               : TConsumeResult::ExpiredToken;
}

// Entries receives one page; Total counts every score that passes the same verified and country
// tests, regardless of Count and Offset.
TBestPage TPostgresScoreStore::BestPage(const TBestQuery& Query) {
  TLease Lease(*this);
  // Beyond the bigint range nothing is listed anyway.
  const auto Clamped = [](size_t N) { return std::to_string(std::min<size_t>(N, INT64_MAX)); };
  const std::string Limit = Clamped(Query.Count), Offset = Clamped(Query.Offset);
  const char* Verified = Query.VerifiedOnly ? "true" : "false";
  // Without a country the parameter is NULL, which the "$2::text IS NULL" test reads as any
  // country.
  const char* Country = Query.Country ? Query.Country->c_str() : nullptr;
  TBestPage Page;
  {
    // This result is cleared at the end of its block, before the count runs on the same
    // connection.
    TResult R(Lease.Run("best", {Verified, Country, Limit.c_str(), Offset.c_str()}));
    if (!R.Ok()) Lease.Fail("cannot list the best scores");
    for (int Row = 0; Row < PQntuples(*R); ++Row) Page.Entries.push_back(EntryOf(*R, Row, 0));
  }
  TResult R(Lease.Run("count_best", {Verified, Country}));
  if (!R.Ok()) Lease.Fail("cannot count the best scores");
  // count(*) always returns one row, so row 0 is read without checking PQntuples.
  Page.Total = static_cast<size_t>(std::atoll(PQgetvalue(*R, 0, 0)));
  return Page;
}

// Returns the distinct non-empty countries in byte order (the C collation), at most MaxCountries
// of them.
std::vector<std::string> TPostgresScoreStore::Countries(bool VerifiedOnly) {
  TLease Lease(*this);
  const std::string Limit = std::to_string(MaxCountries);
  TResult R(Lease.Run("countries", {VerifiedOnly ? "true" : "false", Limit.c_str()}));
  if (!R.Ok()) Lease.Fail("cannot list the countries");
  std::vector<std::string> Result;
  for (int Row = 0; Row < PQntuples(*R); ++Row) Result.emplace_back(PQgetvalue(*R, Row, 0));
  return Result;
}

void TPostgresScoreStore::Check() {
  TLease Lease(*this);
  // A round trip on one pooled connection. If the connection is broken this throws, and the lease
  // resets the connection for later calls.
  TResult R(Lease.RunText("SELECT 1"));
  if (!R.Ok()) Lease.Fail("cannot be reached");
}

namespace {

// The filter's values as text parameters, NULL where unset.
struct TFilterValues {
  // Pointers point into Text, so a TFilterValues must stay where it is and stay alive for as long
  // as the query it feeds is running.
  explicit TFilterValues(const TScoreFilter& Filter) {
    if (Filter.Name) Text[0] = *Filter.Name;
    if (Filter.Since) Text[1] = std::to_string(*Filter.Since);
    if (Filter.Until) Text[2] = std::to_string(*Filter.Until);
    if (Filter.MinScore) Text[3] = std::to_string(*Filter.MinScore);
    if (Filter.MaxScore) Text[4] = std::to_string(*Filter.MaxScore);
    const bool Set[] = {Filter.Name.has_value(), Filter.Since.has_value(), Filter.Until.has_value(),
                        Filter.MinScore.has_value(), Filter.MaxScore.has_value()};
    for (size_t I = 0; I < 5; ++I) Pointers[I] = Set[I] ? Text[I].c_str() : nullptr;
  }
  std::string Text[5];
  // Five entries, in the order $1 to $5 of FilterSql: name, since, until, min score, max score.
  std::vector<const char*> Pointers = std::vector<const char*>(5, nullptr);
};

}  // namespace

// Sent as text rather than prepared, because Delete shares FilterSql. The order matches the best
// statement: highest score first, and the lower id first among equal scores.
std::vector<TStoredScore> TPostgresScoreStore::Find(const TScoreFilter& Filter) {
  TLease Lease(*this);
  const TFilterValues Values(Filter);
  TResult R(Lease.RunText(std::string("SELECT id, name, score, country, submitted, verified "
                                      "FROM scores WHERE ") +
                              FilterSql + " ORDER BY score DESC, id ASC",
                          Values.Pointers));
  if (!R.Ok()) Lease.Fail("cannot list scores");
  std::vector<TStoredScore> Result;
  for (int Row = 0; Row < PQntuples(*R); ++Row) {
    // Column 0 is the id, so the entry's columns start at 1.
    Result.push_back({std::atoll(PQgetvalue(*R, Row, 0)), EntryOf(*R, Row, 1)});
  }
  return Result;
}

size_t TPostgresScoreStore::Delete(const TScoreFilter& Filter) {
  TLease Lease(*this);
  const TFilterValues Values(Filter);
  TResult R(Lease.RunText(std::string("DELETE FROM scores WHERE ") + FilterSql, Values.Pointers));
  if (!R.Ok()) Lease.Fail("cannot delete scores");
  // PQcmdTuples gives the affected row count as text. With no filter field set every test is true,
  // so every score is deleted.
  return static_cast<size_t>(std::atoll(PQcmdTuples(*R)));
}

void TPostgresScoreStore::Vacuum() {
  TLease Lease(*this);
  // PostgreSQL refuses VACUUM inside a transaction block, so it is sent on its own.
  TResult R(Lease.RunText("VACUUM scores, tokens, replays"));
  if (!R.Ok()) Lease.Fail("cannot be vacuumed");
}

// Runs in one transaction under an advisory lock shared by all instances, so the duplicate check
// and the insert of the upload cannot interleave with another claim. Every call records an upload
// row, refused ones included, and returns its id in Upload.
TReplayClaim TPostgresScoreStore::ClaimReplay(const std::string& Token, const std::string& Digest,
                                              int64_t Now, const std::string& Client) {
  TLease Lease(*this);
  // Claims are few (each costs a run of the game): one at a time, across
  // every instance, makes "at most one per submission" plain.
  TResult Begun(Lease.RunText("BEGIN"));
  if (!Begun.Ok()) Lease.Fail("cannot record a replay");
  try {
    // A transaction-scoped advisory lock is released at COMMIT or ROLLBACK, so it ends with this
    // call.
    TResult Locked(Lease.RunText("SELECT pg_advisory_xact_lock(424243)"));
    TResult Found(Lease.Run("submission_of", {Token.c_str()}));
    if (!Locked.Ok() || !Found.Ok()) Lease.Fail("cannot record a replay");
    TReplayClaim Claim;
    // Stays "0" when the token has no score; nullif in add_replay turns that into a NULL
    // submission.
    std::string Submission = "0";
    std::string Refusal;
    if (PQntuples(*Found) == 0) {
      Claim.Result = TReplayClaim::TResult::NoSubmission;
      Refusal = "no score was sent with this token";
    } else {
      Submission = PQgetvalue(*Found, 0, 0);
      Claim.Submission = EntryOf(*Found, 0, 1);
      TResult Seen(Lease.Run("replay_seen", {Submission.c_str(), Digest.c_str()}));
      if (!Seen.Ok()) Lease.Fail("cannot read the replays");
      // A duplicate is a submission that already has a replay which is not dropped, or a digest
      // that is queued or verified under any submission. A dropped replay therefore leaves room
      // for a new one.
      if (std::atoll(PQgetvalue(*Seen, 0, 0)) > 0) {
        Claim.Result = TReplayClaim::TResult::Duplicate;
        Refusal = "this score has its replay, or this replay was sent before";
      } else {
        Claim.Result = TReplayClaim::TResult::Claimed;
      }
    }
    const std::string When = std::to_string(Now);
    // Only a Claimed result leaves Refusal empty, so only a claim is stored as Queued.
    const std::string State(
        StateName(Refusal.empty() ? TReplayState::Queued : TReplayState::Refused));
    TResult Added(
        Lease.Run("add_replay", {Submission.c_str(), Token.c_str(), Digest.c_str(), When.c_str(),
                                 Client.c_str(), State.c_str(), Refusal.c_str()}));
    if (!Added.Ok()) Lease.Fail("cannot record a replay");
    Claim.Upload = std::atoll(PQgetvalue(*Added, 0, 0));
    TResult Committed(Lease.RunText("COMMIT"));
    if (!Committed.Ok()) Lease.Fail("cannot record a replay");
    return Claim;
  } catch (const TStoreError&) {
    // Fail throws from inside the open transaction. Rolling back ends the transaction and its
    // lock, so the connection returns to the pool outside any transaction.
    TResult Undone(Lease.RunText("ROLLBACK"));
    throw;
  }
}

// Sets the upload's state and detail. Only when the state's name is the text 'verified' does it
// also mark the linked score as verified; an upload with a NULL submission marks no score.
void TPostgresScoreStore::SettleReplay(int64_t Upload, TReplayState State,
                                       const std::string& Detail) {
  TLease Lease(*this);
  const std::string Id = std::to_string(Upload);
  const std::string Name(StateName(State));
  TResult R(Lease.Run("settle_replay", {Id.c_str(), Name.c_str(), Detail.c_str()}));
  if (!R.Ok()) Lease.Fail("cannot record how a replay was checked");
}

// Returns the most recent upload for the token, the one with the highest id, or nullopt when there
// is none.
std::optional<TReplayRecord> TPostgresScoreStore::ReplayOf(const std::string& Token) {
  TLease Lease(*this);
  TResult R(Lease.Run("replay_of", {Token.c_str()}));
  if (!R.Ok()) Lease.Fail("cannot read the replays");
  if (PQntuples(*R) == 0) return std::nullopt;
  return ReplayRow(*R, 0);
}

// Returns at most Count uploads, newest first.
std::vector<TReplayRecord> TPostgresScoreStore::Replays(size_t Count) {
  TLease Lease(*this);
  const std::string Limit = std::to_string(Count);
  TResult R(Lease.Run("replays", {Limit.c_str()}));
  if (!R.Ok()) Lease.Fail("cannot read the replays");
  std::vector<TReplayRecord> Result;
  for (int Row = 0; Row < PQntuples(*R); ++Row) Result.push_back(ReplayRow(*R, Row));
  return Result;
}

}  // namespace zendrik::scores
