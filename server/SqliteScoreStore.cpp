/*
 * Keeps the score service's tokens, scores and replay uploads in one SQLite file. The constructor
 * opens a writing connection, checks that the file is intact, a score database and writable,
 * migrates its layout and prepares the writing statements. Every later write runs on that
 * connection under mutex_, in an IMMEDIATE transaction where the method begins one, with full sync
 * only where an answer promises durability. Page reads take separate read-only connections from a
 * pool through TakeReader and ReturnReader, so showing the table never waits for mutex_. Issuing
 * tokens also purges expired ones, at most once every TidySeconds.
 */
#include "SqliteScoreStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

namespace zendrik::scores {

// A statement prepared once for the life of the connection; every use ends
// with a reset so no read stays open between requests.
class TSqliteScoreStore::TStatement {
 public:
  // Our SQL is fixed, so preparing fails only when the file's schema cannot
  // be read.
  TStatement(TSqliteScoreStore& Store, const char* Sql) {
    // A failed prepare may still leave a handle to free, and finalizing a null one does nothing.
    // Fail then throws, so no half-built TStatement survives.
    if (sqlite3_prepare_v3(Store.db_, Sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
        SQLITE_OK) {
      sqlite3_finalize(stmt_);
      Store.Fail("cannot be read");
    }
  }
  ~TStatement() { sqlite3_finalize(stmt_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  // Hands out the raw handle for sqlite3 calls; ownership stays with the TStatement.
  sqlite3_stmt* operator*() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Resets and unbinds a statement on every way out of a scope, returned or thrown. A failed step
// therefore never leaves a read open or an old binding behind for the next use.
class TResetOnExit {
 public:
  explicit TResetOnExit(sqlite3_stmt* S) : s_(S) {}
  ~TResetOnExit() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  TResetOnExit(const TResetOnExit&) = delete;
  TResetOnExit& operator=(const TResetOnExit&) = delete;

 private:
  sqlite3_stmt* s_;
};

// sqlite3_column_text gives null for a NULL column, which becomes empty text. The length comes
// from column_bytes, so embedded zero bytes are kept.
std::string ColumnText(sqlite3_stmt* S, int Column) {
  const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(S, Column));
  return Text ? std::string(Text, static_cast<size_t>(sqlite3_column_bytes(S, Column))) : "";
}

// The layout this build writes and reads, kept in the file's user_version.
// Layout 1 had no replays; it is brought up to date when opened.
constexpr int LayoutVersion = 2;

// The page's filter: ?1 verified only, ?2 the country or NULL.
#define ZENDRIK_PAGE_FILTER "(?1 = 0 OR verified = 1) AND (?2 IS NULL OR country = ?2)"
// Equal scores go to the lower id, the earlier row, matching the scores_by_rank index. ?3 is the
// page size and ?4 the offset.
constexpr const char* BestSql =
    "SELECT name, score, country, submitted, verified FROM scores WHERE " ZENDRIK_PAGE_FILTER
    " ORDER BY score DESC, id ASC LIMIT ?3 OFFSET ?4";
// Shares the filter text and bindings with BestSql, so Total counts the same rows the pages walk
// through.
constexpr const char* CountSql = "SELECT count(*) FROM scores WHERE " ZENDRIK_PAGE_FILTER;
#undef ZENDRIK_PAGE_FILTER
// Empty countries are left out, and ?2 caps the length of the list.
constexpr const char* CountriesSql =
    "SELECT DISTINCT country FROM scores WHERE (?1 = 0 OR verified = 1) AND country <> '' "
    "ORDER BY country LIMIT ?2";

// Ends with a space so that a WHERE or an ORDER BY can be appended. A replay without a submission
// reads back as 0.
constexpr const char* ReplaySql =
    "SELECT id, coalesce(submission, 0), received, client, state, detail FROM replays ";

// The scores an administrative filter selects (see BindFilter).
constexpr const char* FilterSql =
    "(?1 IS NULL OR name = ?1) AND (?2 IS NULL OR submitted >= ?2) AND "
    "(?3 IS NULL OR submitted < ?3) AND (?4 IS NULL OR score >= ?4) AND (?5 IS NULL OR score <= "
    "?5)";

// Expired tokens are dropped and their pages given back this often.
constexpr int64_t TidySeconds = 60;

}  // namespace

// A read-only connection with the page's queries.
struct TSqliteScoreStore::TReader {
  // One read-only connection with its three page statements. The destructor finalizes them before
  // closing, because a connection with live statements does not close.
  sqlite3* Db = nullptr;
  sqlite3_stmt* Best = nullptr;
  sqlite3_stmt* Count = nullptr;
  sqlite3_stmt* Countries = nullptr;
  ~TReader() {
    sqlite3_finalize(Best);
    sqlite3_finalize(Count);
    sqlite3_finalize(Countries);
    sqlite3_close(Db);
  }
};

// NOMUTEX leaves locking to this class: the writing connection is used only under mutex_, and each
// reader by one caller at a time. Any failure after opening closes everything before rethrowing,
// because a throwing constructor runs no destructor.
TSqliteScoreStore::TSqliteScoreStore(const std::string& Path) : path_(Path) {
  const int Rc =
      sqlite3_open_v2(Path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (Rc != SQLITE_OK) {
    // Without a handle there is no connection to ask, so SQLite's generic text for the code is
    // used.
    const std::string Why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(Rc);
    sqlite3_close(db_);
    throw TStoreError("score database '" + Path + "' cannot be opened: " + Why);
  }
  try {
    sqlite3_extended_result_codes(db_, 1);
    // Writers wait for each other instead of failing, also across processes.
    sqlite3_busy_timeout(db_, 5000);
    // The device and inode recorded here are what Check compares against later; if stat fails,
    // they are not set.
    struct stat File;
    if (stat(Path.c_str(), &File) == 0) {
      device_ = File.st_dev;
      inode_ = File.st_ino;
    }
    // Read before anything is written: a damaged file must stay as it is.
    CheckIntact();
    // The transaction statements are prepared after the integrity check and before any step that
    // writes.
    begin_ = std::make_unique<TStatement>(*this, "BEGIN IMMEDIATE");
    commit_ = std::make_unique<TStatement>(*this, "COMMIT");
    rollback_ = std::make_unique<TStatement>(*this, "ROLLBACK");
    // 0 means a new, empty file and 1 or 2 a score database; any other layout has already thrown.
    const int Layout = ReadLayout();
    const bool Fresh = Layout == 0;
    // A fresh file is written by the schema step anyway, while an existing one must prove it can
    // be written before any setting changes it.
    if (!Fresh) CheckWritable(Layout);
    // Pages that expired tokens free go back to the file system: the
    // file does not keep the size of the busiest ten minutes.
    if (Fresh || !IncrementalVacuum()) {
      // On a file that already has pages, auto_vacuum takes effect only through a VACUUM, which
      // rewrites the whole file once.
      for (const char* Setting : {"PRAGMA auto_vacuum=INCREMENTAL", "VACUUM"}) {
        TStatement S(*this, Setting);
        Execute(S);
      }
    }
    // WAL keeps readers and the writer apart; a full sync on the commit of
    // every score makes an answered "OK" survive a crash of the machine,
    // not only of the process. The log is kept to a megabyte.
    for (const char* Setting : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                "PRAGMA journal_size_limit=1048576"}) {
      TStatement S(*this, Setting);
      Execute(S);
    }
    // Both sync levels are prepared once, so SetSync can move between normal sync for tokens and
    // full sync for scores and replays.
    syncFull_ = std::make_unique<TStatement>(*this, "PRAGMA synchronous=FULL");
    syncNormal_ = std::make_unique<TStatement>(*this, "PRAGMA synchronous=NORMAL");
    vacuum_ = std::make_unique<TStatement>(*this, "PRAGMA incremental_vacuum");
    // Migration runs after WAL is switched on. From is the current layout, 0 or 1.
    if (Layout < LayoutVersion) CreateSchema(Layout);
    // Statements on the tokens and scores tables are prepared only now, because preparing checks
    // that their tables exist.
    purgeTokens_ = std::make_unique<TStatement>(*this, "DELETE FROM tokens WHERE expires <= ?1");
    addToken_ =
        std::make_unique<TStatement>(*this, "INSERT INTO tokens(token, expires) VALUES(?1, ?2)");
    // RETURNING yields the deleted row's expiry, so taking the token and reading its expiry are
    // one statement.
    takeToken_ = std::make_unique<TStatement>(
        *this, "DELETE FROM tokens WHERE token = ?1 RETURNING expires");
    addScore_ = std::make_unique<TStatement>(
        *this,
        "INSERT INTO scores(name, score, country, submitted, token) VALUES(?1, ?2, ?3, ?4, ?5)");
    // Any reader now finds the schema whole.
    ReturnReader(TakeReader());
  } catch (...) {
    Close();
    throw;
  }
}

TSqliteScoreStore::~TSqliteScoreStore() { Close(); }

// The readers go first so that each closes its own connection. Setting db_ to null makes a
// repeated Close harmless, since sqlite3_close ignores null.
void TSqliteScoreStore::Close() {
  readers_.clear();
  // Statements first: a connection with live statements does not close.
  for (auto* S : {&begin_, &commit_, &rollback_, &syncFull_, &syncNormal_, &vacuum_, &purgeTokens_,
                  &addToken_, &takeToken_, &addScore_})
    S->reset();
  sqlite3_close(db_);
  db_ = nullptr;
}

void TSqliteScoreStore::CheckWritable(int Layout) {
  // A file that can be read but not written would be served and then
  // answer every score with an error: refuse it at start instead.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    throw TStoreError("score database '" + path_ + "' is read-only");
  }
  // Rewriting user_version with its own value is a real write under the write lock, so a file that
  // refuses writes fails here, at start.
  Execute(*begin_);
  try {
    TStatement Touch(*this, ("PRAGMA user_version = " + std::to_string(Layout)).c_str());
    Execute(Touch);
    Execute(*commit_);
  } catch (const TStoreError& E) {
    RollBack();
    throw TStoreError(std::string(E.what()) + " (it must be writable)");
  }
}

// auto_vacuum reads 0 for none, 1 for full and 2 for incremental.
bool TSqliteScoreStore::IncrementalVacuum() {
  TStatement Mode(*this, "PRAGMA auto_vacuum");
  TResetOnExit Reset(*Mode);
  return sqlite3_step(*Mode) == SQLITE_ROW && sqlite3_column_int(*Mode, 0) == 2;
}

void TSqliteScoreStore::SetSync(bool Full) {
  if (fullSync_ == Full) return;
  Execute(Full ? *syncFull_ : *syncNormal_);
  fullSync_ = Full;
}

// The check uses stat on the path, not on the open handle. If the path was removed or now names
// another file, writes would go to a file that the path no longer reaches.
void TSqliteScoreStore::Check() {
  struct stat File;
  if (stat(path_.c_str(), &File) != 0) {
    throw TStoreError("score database '" + path_ + "' was removed while the service ran");
  }
  if (File.st_dev != device_ || File.st_ino != inode_) {
    throw TStoreError("score database '" + path_ + "' was replaced while the service ran");
  }
}

// tidied_ is set before the purge, so even a failed purge waits another TidySeconds before the
// next try. The purge runs with normal sync, and the incremental vacuum runs after the commit,
// outside the transaction.
void TSqliteScoreStore::Tidy(int64_t Now) {
  std::lock_guard Lock(mutex_);
  tidied_ = Now;
  SetSync(false);
  Execute(*begin_);
  try {
    sqlite3_bind_int64(**purgeTokens_, 1, Now);
    Execute(*purgeTokens_);
    Execute(*commit_);
  } catch (const TStoreError&) {
    RollBack();
    throw;
  }
  Execute(*vacuum_);
}

// A free reader is reused under readersMutex_. Only when none is free is a new read-only
// connection opened, outside the lock. The pool keeps as many connections as were ever in use at
// once, less any dropped after an error.
std::unique_ptr<TSqliteScoreStore::TReader> TSqliteScoreStore::TakeReader() {
  {
    std::lock_guard Lock(readersMutex_);
    if (!readers_.empty()) {
      auto Reader = std::move(readers_.back());
      readers_.pop_back();
      return Reader;
    }
  }
  auto Reader = std::make_unique<TReader>();
  const auto Prepare = [&](const char* Sql, sqlite3_stmt** Statement) {
    return sqlite3_prepare_v3(Reader->Db, Sql, -1, SQLITE_PREPARE_PERSISTENT, Statement, nullptr) ==
           SQLITE_OK;
  };
  if (sqlite3_open_v2(path_.c_str(), &Reader->Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK ||
      !Prepare(BestSql, &Reader->Best) || !Prepare(CountSql, &Reader->Count) ||
      !Prepare(CountriesSql, &Reader->Countries)) {
    // On this throw, Reader is destroyed and closes whatever it had opened.
    throw TStoreError("score database '" + path_ + "' cannot be read: " +
                      (Reader->Db ? sqlite3_errmsg(Reader->Db) : "out of memory"));
  }
  // Readers also wait up to five seconds on a lock, like the writer.
  sqlite3_busy_timeout(Reader->Db, 5000);
  return Reader;
}

void TSqliteScoreStore::ReturnReader(std::unique_ptr<TReader> Reader) {
  std::lock_guard Lock(readersMutex_);
  readers_.push_back(std::move(Reader));
}

// quick_check(1) stops at the first problem and returns a single row, "ok" when there is none. A
// longer verdict may span lines and is flattened into one.
void TSqliteScoreStore::CheckIntact() {
  TStatement Check(*this, "PRAGMA quick_check(1)");
  TResetOnExit Reset(*Check);
  if (sqlite3_step(*Check) != SQLITE_ROW) Fail("cannot be read");
  std::string Verdict = ColumnText(*Check, 0);
  if (Verdict == "ok") return;
  std::replace(Verdict.begin(), Verdict.end(), '\n', ' ');
  throw TStoreError("score database '" + path_ + "' is damaged: " + Verdict);
}

// Layouts 1 and 2 are accepted. user_version 0 means either a new empty file or another program's
// database, told apart by whether sqlite_schema lists any object.
int TSqliteScoreStore::ReadLayout() {
  TStatement Version(*this, "PRAGMA user_version");
  TResetOnExit ResetVersion(*Version);
  if (sqlite3_step(*Version) != SQLITE_ROW) Fail("cannot be read");
  const int Layout = sqlite3_column_int(*Version, 0);
  if (Layout == LayoutVersion || Layout == 1) return Layout;
  if (Layout != 0)
    throw TStoreError("score database '" + path_ + "' has layout version " +
                      std::to_string(Layout) + ", this program knows only version " +
                      std::to_string(LayoutVersion));
  TStatement Objects(*this, "SELECT count(*) FROM sqlite_schema");
  TResetOnExit ResetObjects(*Objects);
  if (sqlite3_step(*Objects) != SQLITE_ROW) Fail("cannot be read");
  // Someone else's database: even switching it to WAL would be a write its
  // owner did not ask for.
  if (sqlite3_column_int(*Objects, 0) != 0)
    throw TStoreError("'" + path_ + "' is a database of another program, not a score database");
  return 0;
}

// Each inner list lifts the file by one layout, starting from step From: a layout 1 file gets only
// the second list, and a new file gets both. All of it commits together with the new user_version,
// so a failed upgrade leaves the old layout whole.
void TSqliteScoreStore::CreateSchema(int From) {
  static const std::vector<std::vector<const char*>> Steps = {
      // To layout 1: scores and tokens.
      {
          "CREATE TABLE scores(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
          "score INTEGER NOT NULL, country TEXT NOT NULL, submitted INTEGER NOT NULL)",
          // The score page reads the best rows in this order.
          "CREATE INDEX scores_by_rank ON scores(score DESC, id)",
          "CREATE TABLE tokens(token TEXT PRIMARY KEY, expires INTEGER NOT NULL) WITHOUT ROWID",
          // Purging expired tokens walks this instead of the whole table.
          "CREATE INDEX tokens_by_expiry ON tokens(expires)",
      },
      // To layout 2: a score remembers its token, which its replay is sent
      // with, and whether the replay proved it; every upload is recorded.
      {
          "ALTER TABLE scores ADD COLUMN token TEXT",
          "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0",
          "CREATE INDEX scores_by_token ON scores(token)",
          "CREATE TABLE replays(id INTEGER PRIMARY KEY, submission INTEGER, token TEXT NOT NULL, "
          "digest TEXT NOT NULL, received INTEGER NOT NULL, client TEXT NOT NULL, "
          "state TEXT NOT NULL, detail TEXT NOT NULL)",
          "CREATE INDEX replays_by_token ON replays(token)",
          "CREATE INDEX replays_by_digest ON replays(digest)",
          "CREATE INDEX replays_by_submission ON replays(submission)",
      },
  };
  Execute(*begin_);
  try {
    for (size_t Step = static_cast<size_t>(From); Step < Steps.size(); ++Step) {
      for (const char* Sql : Steps[Step]) {
        TStatement S(*this, Sql);
        Execute(S);
      }
    }
    TStatement Version(*this, ("PRAGMA user_version = " + std::to_string(LayoutVersion)).c_str());
    Execute(Version);
    Execute(*commit_);
  } catch (const TStoreError&) {
    RollBack();
    throw;
  }
}

void TSqliteScoreStore::Execute(TStatement& Statement) {
  TResetOnExit Reset(*Statement);
  int Rc;
  while ((Rc = sqlite3_step(*Statement)) == SQLITE_ROW) {
  }
  if (Rc != SQLITE_DONE) Fail(std::string("cannot run \"") + sqlite3_sql(*Statement) + "\"");
}

// The rollback's own result is ignored, since the caller is already throwing. The reset on exit
// leaves the statement reusable.
void TSqliteScoreStore::RollBack() {
  // A failed COMMIT may have ended the transaction already.
  if (sqlite3_get_autocommit(db_)) return;
  TResetOnExit Reset(**rollback_);
  sqlite3_step(**rollback_);
}

// Always throws, with a message naming the file and carrying the connection's latest error.
void TSqliteScoreStore::Fail(const std::string& What) {
  throw TStoreError("score database '" + path_ + "' " + What + ": " + sqlite3_errmsg(db_));
}

// Tidy takes mutex_ itself, so it runs before the lock here: with tidied_ at 1000, a call at 1059
// skips tidying and one at 1060 purges. Tokens are written with normal sync, so a token lost in a
// crash only means the client has to ask for a new one.
void TSqliteScoreStore::IssueToken(const std::string& Token, int64_t Now, int64_t ExpiresAt) {
  if (Now - tidied_ >= TidySeconds) Tidy(Now);
  Check();
  std::lock_guard Lock(mutex_);
  SetSync(false);
  Execute(*begin_);
  try {
    sqlite3_bind_text(**addToken_, 1, Token.data(), static_cast<int>(Token.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(**addToken_, 2, ExpiresAt);
    Execute(*addToken_);
    Execute(*commit_);
  } catch (const TStoreError&) {
    RollBack();
    throw;
  }
}

TConsumeResult TSqliteScoreStore::ConsumeTokenAndAdd(const std::string& Token, int64_t Now,
                                                     const TScoreEntry& Entry) {
  Check();
  std::lock_guard Lock(mutex_);
  SetSync(true);
  // Deleting the token is the claim: of connections racing for it, only one
  // gets a row back. IMMEDIATE takes the write lock up front, so waiting
  // for another writer is the busy timeout's job, never a failed upgrade.
  Execute(*begin_);
  try {
    bool Found = false;
    int64_t ExpiresAt = 0;
    {
      sqlite3_stmt* Take = **takeToken_;
      TResetOnExit Reset(Take);
      sqlite3_bind_text(Take, 1, Token.data(), static_cast<int>(Token.size()), SQLITE_TRANSIENT);
      int Rc;
      while ((Rc = sqlite3_step(Take)) == SQLITE_ROW) {
        Found = true;
        ExpiresAt = sqlite3_column_int64(Take, 0);
      }
      if (Rc != SQLITE_DONE) Fail("cannot take a token");
    }
    // An unknown token changed nothing, so the transaction is rolled back instead of committed.
    if (!Found) {
      RollBack();
      return TConsumeResult::UnknownToken;
    }
    // ExpiresAt is exclusive: a token expiring at 1600 is refused at 1600 and accepted at 1599.
    if (ExpiresAt <= Now) {
      // The expired token goes all the same: it can never be good again.
      Execute(*commit_);
      return TConsumeResult::ExpiredToken;
    }
    // The token is stored with the score so that a later replay upload can find the score by it.
    sqlite3_stmt* Add = **addScore_;
    sqlite3_bind_text(Add, 1, Entry.Name.data(), static_cast<int>(Entry.Name.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(Add, 2, Entry.Score);
    sqlite3_bind_text(Add, 3, Entry.Country.data(), static_cast<int>(Entry.Country.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(Add, 4, Entry.Time);
    sqlite3_bind_text(Add, 5, Token.data(), static_cast<int>(Token.size()), SQLITE_TRANSIENT);
    Execute(*addScore_);
    // The commit runs with full sync, set above, so Stored is returned only once the score is on
    // disk.
    Execute(*commit_);
    return TConsumeResult::Stored;
  } catch (const TStoreError&) {
    RollBack();
    throw;
  }
}

TBestPage TSqliteScoreStore::BestPage(const TBestQuery& Query) {
  std::unique_ptr<TReader> Reader = TakeReader();
  TBestPage Page;
  const auto BindFilter = [&Query](sqlite3_stmt* S) {
    sqlite3_bind_int(S, 1, Query.VerifiedOnly ? 1 : 0);
    if (Query.Country) {
      sqlite3_bind_text(S, 2, Query.Country->data(), static_cast<int>(Query.Country->size()),
                        SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(S, 2);
    }
  };
  int Rc;
  {
    TResetOnExit Reset(Reader->Best);
    sqlite3_stmt* S = Reader->Best;
    BindFilter(S);
    // Sizes are bound as 64-bit values capped at INT64_MAX, so a huge size_t cannot turn negative.
    sqlite3_bind_int64(S, 3, static_cast<sqlite3_int64>(std::min<size_t>(Query.Count, INT64_MAX)));
    sqlite3_bind_int64(S, 4, static_cast<sqlite3_int64>(std::min<size_t>(Query.Offset, INT64_MAX)));
    while ((Rc = sqlite3_step(S)) == SQLITE_ROW)
      Page.Entries.push_back({ColumnText(S, 0), sqlite3_column_int(S, 1), ColumnText(S, 2),
                              sqlite3_column_int64(S, 3), sqlite3_column_int(S, 4) != 0});
  }
  // The count runs only if the page read finished. Its row turns Rc back into DONE, so one check
  // below covers both statements.
  if (Rc == SQLITE_DONE) {
    TResetOnExit Reset(Reader->Count);
    BindFilter(Reader->Count);
    Rc = sqlite3_step(Reader->Count);
    if (Rc == SQLITE_ROW) {
      Page.Total = static_cast<size_t>(sqlite3_column_int64(Reader->Count, 0));
      Rc = SQLITE_DONE;
    }
  }
  // After an error the reader is not returned; it is destroyed with the exception, which takes
  // that connection out of the pool.
  if (Rc != SQLITE_DONE) {
    throw TStoreError("score database '" + path_ +
                      "' cannot list the best scores: " + sqlite3_errmsg(Reader->Db));
  }
  ReturnReader(std::move(Reader));
  return Page;
}

// The list is capped at MaxCountries (300), so the filter's choice stays bounded however many
// countries the scores name.
std::vector<std::string> TSqliteScoreStore::Countries(bool VerifiedOnly) {
  std::unique_ptr<TReader> Reader = TakeReader();
  std::vector<std::string> Result;
  int Rc;
  {
    TResetOnExit Reset(Reader->Countries);
    sqlite3_bind_int(Reader->Countries, 1, VerifiedOnly ? 1 : 0);
    sqlite3_bind_int64(Reader->Countries, 2, static_cast<sqlite3_int64>(MaxCountries));
    while ((Rc = sqlite3_step(Reader->Countries)) == SQLITE_ROW)
      Result.push_back(ColumnText(Reader->Countries, 0));
  }
  if (Rc != SQLITE_DONE) {
    throw TStoreError("score database '" + path_ +
                      "' cannot list the countries: " + sqlite3_errmsg(Reader->Db));
  }
  ReturnReader(std::move(Reader));
  return Result;
}

// An unset field stays unbound, and an unbound parameter reads as NULL, which FilterSql treats as
// matching every score.
void TSqliteScoreStore::BindFilter(sqlite3_stmt* Statement, const TScoreFilter& Filter) {
  if (Filter.Name) {
    sqlite3_bind_text(Statement, 1, Filter.Name->data(), static_cast<int>(Filter.Name->size()),
                      SQLITE_TRANSIENT);
  }
  if (Filter.Since) sqlite3_bind_int64(Statement, 2, *Filter.Since);
  if (Filter.Until) sqlite3_bind_int64(Statement, 3, *Filter.Until);
  if (Filter.MinScore) sqlite3_bind_int(Statement, 4, *Filter.MinScore);
  if (Filter.MaxScore) sqlite3_bind_int(Statement, 5, *Filter.MaxScore);
}

// The statement is prepared for each call rather than kept, and it runs on the writing connection
// under mutex_.
std::vector<TStoredScore> TSqliteScoreStore::Find(const TScoreFilter& Filter) {
  std::lock_guard Lock(mutex_);
  TStatement Select(*this, (std::string("SELECT id, name, score, country, submitted, verified FROM "
                                        "scores WHERE ") +
                            FilterSql + " ORDER BY score DESC, id ASC")
                               .c_str());
  TResetOnExit Reset(*Select);
  BindFilter(*Select, Filter);
  std::vector<TStoredScore> Result;
  int Rc;
  while ((Rc = sqlite3_step(*Select)) == SQLITE_ROW) {
    Result.push_back(
        {sqlite3_column_int64(*Select, 0),
         {ColumnText(*Select, 1), sqlite3_column_int(*Select, 2), ColumnText(*Select, 3),
          sqlite3_column_int64(*Select, 4), sqlite3_column_int(*Select, 5) != 0}});
  }
  if (Rc != SQLITE_DONE) Fail("cannot list scores");
  return Result;
}

// Runs as a single autocommit statement with full sync; sqlite3_changes gives the number of rows
// this DELETE removed. A filter with no field set matches, and deletes, every score.
size_t TSqliteScoreStore::Delete(const TScoreFilter& Filter) {
  Check();
  std::lock_guard Lock(mutex_);
  SetSync(true);
  TStatement Remove(*this, (std::string("DELETE FROM scores WHERE ") + FilterSql).c_str());
  BindFilter(*Remove, Filter);
  Execute(Remove);
  return static_cast<size_t>(sqlite3_changes(db_));
}

// VACUUM rewrites the file without its free pages. The TRUNCATE checkpoint then copies the log
// into the file and cuts the log down to zero bytes.
void TSqliteScoreStore::Vacuum() {
  std::lock_guard Lock(mutex_);
  TStatement Whole(*this, "VACUUM");
  Execute(Whole);
  TStatement Log(*this, "PRAGMA wal_checkpoint(TRUNCATE)");
  Execute(Log);
}

}  // namespace zendrik::scores

namespace zendrik::scores {
namespace {

// Empty text too, never NULL.
void BindText(sqlite3_stmt* S, int Index, std::string_view Text) {
  // An empty view may hold a null data pointer, which would bind NULL; binding a literal "" keeps
  // NOT NULL columns satisfied.
  sqlite3_bind_text(S, Index, Text.empty() ? "" : Text.data(), static_cast<int>(Text.size()),
                    SQLITE_TRANSIENT);
}

// Reads the columns in ReplaySql's order. A state word that StateNamed does not know reads as
// refused.
TReplayRecord ReplayRow(sqlite3_stmt* S) {
  return {sqlite3_column_int64(S, 0),
          sqlite3_column_int64(S, 1),
          sqlite3_column_int64(S, 2),
          ColumnText(S, 3),
          StateNamed(ColumnText(S, 4)).value_or(TReplayState::Refused),
          ColumnText(S, 5)};
}

}  // namespace

// The lookup, the duplicate check and the insert share one IMMEDIATE transaction. Two racing
// uploads for one score are therefore serialized, and the second sees the first one's row.
TReplayClaim TSqliteScoreStore::ClaimReplay(const std::string& Token, const std::string& Digest,
                                            int64_t Now, const std::string& Client) {
  Check();
  std::lock_guard Lock(mutex_);
  SetSync(true);
  Execute(*begin_);
  try {
    TReplayClaim Claim;
    int64_t Submission = 0;
    {
      TStatement Find(*this,
                      "SELECT id, name, score, country, submitted, verified FROM scores "
                      "WHERE token = ?1");
      TResetOnExit Reset(*Find);
      BindText(*Find, 1, Token);
      if (sqlite3_step(*Find) == SQLITE_ROW) {
        Submission = sqlite3_column_int64(*Find, 0);
        Claim.Submission = {ColumnText(*Find, 1), sqlite3_column_int(*Find, 2),
                            ColumnText(*Find, 3), sqlite3_column_int64(*Find, 4),
                            sqlite3_column_int(*Find, 5) != 0};
      }
    }
    std::string_view Refusal;
    // With no score for the token, the upload is still recorded, with nullif storing its
    // submission as NULL.
    if (Submission == 0) {
      Claim.Result = TReplayClaim::TResult::NoSubmission;
      Refusal = "no score was sent with this token";
    } else {
      // Any earlier upload for this score that was not dropped blocks the claim, refused ones
      // included. The same digest blocks only while that upload is queued or verified.
      TStatement Seen(*this,
                      "SELECT count(*) FROM replays WHERE (submission = ?1 AND state <> "
                      "'dropped') OR (digest = ?2 AND state IN ('queued', 'verified'))");
      TResetOnExit Reset(*Seen);
      sqlite3_bind_int64(*Seen, 1, Submission);
      BindText(*Seen, 2, Digest);
      if (sqlite3_step(*Seen) != SQLITE_ROW) Fail("cannot read the replays");
      if (sqlite3_column_int64(*Seen, 0) > 0) {
        Claim.Result = TReplayClaim::TResult::Duplicate;
        Refusal = "this score has its replay, or this replay was sent before";
      } else {
        Claim.Result = TReplayClaim::TResult::Claimed;
      }
    }
    TStatement Add(*this,
                   "INSERT INTO replays(submission, token, digest, received, client, state, "
                   "detail) VALUES(nullif(?1, 0), ?2, ?3, ?4, ?5, ?6, ?7)");
    sqlite3_bind_int64(*Add, 1, Submission);
    BindText(*Add, 2, Token);
    BindText(*Add, 3, Digest);
    sqlite3_bind_int64(*Add, 4, Now);
    BindText(*Add, 5, Client);
    // Refusal is empty only for a claim, so the row is either queued with an empty detail or
    // refused with the reason.
    BindText(*Add, 6, StateName(Refusal.empty() ? TReplayState::Queued : TReplayState::Refused));
    BindText(*Add, 7, Refusal);
    Execute(Add);
    // Read before the commit and still under mutex_, so no other insert on this connection can
    // change the last rowid first.
    Claim.Upload = sqlite3_last_insert_rowid(db_);
    Execute(*commit_);
    return Claim;
  } catch (const TStoreError&) {
    RollBack();
    throw;
  }
}

// The state and the score's verified flag change in one transaction. The score is found through
// the upload's submission, so an upload without one marks nothing.
void TSqliteScoreStore::SettleReplay(int64_t Upload, TReplayState State,
                                     const std::string& Detail) {
  Check();
  std::lock_guard Lock(mutex_);
  SetSync(true);
  Execute(*begin_);
  try {
    TStatement Settle(*this, "UPDATE replays SET state = ?2, detail = ?3 WHERE id = ?1");
    sqlite3_bind_int64(*Settle, 1, Upload);
    BindText(*Settle, 2, StateName(State));
    BindText(*Settle, 3, Detail);
    Execute(Settle);
    if (State == TReplayState::Verified) {
      TStatement Mark(*this,
                      "UPDATE scores SET verified = 1 WHERE id = "
                      "(SELECT submission FROM replays WHERE id = ?1)");
      sqlite3_bind_int64(*Mark, 1, Upload);
      Execute(Mark);
    }
    Execute(*commit_);
  } catch (const TStoreError&) {
    RollBack();
    throw;
  }
}

// Reads on the writing connection under mutex_; the highest id is the latest upload.
std::optional<TReplayRecord> TSqliteScoreStore::ReplayOf(const std::string& Token) {
  std::lock_guard Lock(mutex_);
  TStatement Select(*this,
                    (std::string(ReplaySql) + "WHERE token = ?1 ORDER BY id DESC LIMIT 1").c_str());
  TResetOnExit Reset(*Select);
  BindText(*Select, 1, Token);
  const int Rc = sqlite3_step(*Select);
  if (Rc == SQLITE_ROW) return ReplayRow(*Select);
  if (Rc != SQLITE_DONE) Fail("cannot read the replays");
  return std::nullopt;
}

// Newest first by id, at most Count rows.
std::vector<TReplayRecord> TSqliteScoreStore::Replays(size_t Count) {
  std::lock_guard Lock(mutex_);
  TStatement Select(*this, (std::string(ReplaySql) + "ORDER BY id DESC LIMIT ?1").c_str());
  TResetOnExit Reset(*Select);
  sqlite3_bind_int64(*Select, 1, static_cast<sqlite3_int64>(Count));
  std::vector<TReplayRecord> Result;
  int Rc;
  while ((Rc = sqlite3_step(*Select)) == SQLITE_ROW) Result.push_back(ReplayRow(*Select));
  if (Rc != SQLITE_DONE) Fail("cannot read the replays");
  return Result;
}

}  // namespace zendrik::scores
