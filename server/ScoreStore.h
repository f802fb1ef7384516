// Where the score service keeps its tokens and scores. The service talks to
// storage only through this interface, so a server database can take the
// place of the SQLite file without touching the request handling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::scores {

// One stored score. Time is in seconds since the Unix epoch.
struct TScoreEntry {
  std::string Name;
  int32_t Score = 0;
  std::string Country;
  int64_t Time = 0;
  // The service's own run of the game's replay came out as this score.
  bool Verified = false;
};

// Which of the best scores a page shows: Count of them from the Offset-th
// on (0: the best), only verified ones or only those of Country if asked.
struct TBestQuery {
  size_t Count = 0;
  size_t Offset = 0;
  bool VerifiedOnly = false;
  std::optional<std::string> Country;
};

struct TBestPage {
  std::vector<TScoreEntry> Entries;
  size_t Total = 0;  // the scores the query's filters admit, on every page
};

// A stored score as the operator sees it, with its row number.
struct TStoredScore {
  int64_t Id = 0;
  TScoreEntry Entry;
};

// Which stored scores an administrative command means; an unset field
// matches every score. Times are seconds since the Unix epoch, Until
// exclusive.
struct TScoreFilter {
  std::optional<std::string> Name;
  std::optional<int64_t> Since, Until;
  std::optional<int32_t> MinScore, MaxScore;
  bool Any() const { return Name || Since || Until || MinScore || MaxScore; }
};

enum class TConsumeResult {
  Stored,
  UnknownToken,  // never issued, already used, or purged after expiring
  ExpiredToken,
};

// Where the check of an uploaded replay stands. A dropped one was never
// checked (the service stopped first) and may be sent again.
enum class TReplayState { Queued, Verified, Refused, Dropped };

std::string_view StateName(TReplayState State);
std::optional<TReplayState> StateNamed(std::string_view Name);

// An uploaded replay as the store records it.
struct TReplayRecord {
  int64_t Id = 0;
  int64_t Submission = 0;  // the score row it was checked against; 0 for none
  int64_t Received = 0;
  std::string Client;
  TReplayState State = TReplayState::Queued;
  std::string Detail;  // the verified result, or why it was refused
};

// The outcome of presenting a replay for the submission its token admitted.
struct TReplayClaim {
  enum class TResult {
    Claimed,       // recorded as queued: it is to be checked
    NoSubmission,  // no score was stored with the token
    // Its score has a replay already, or these bytes are queued or verified
    // for another score (a refused replay may be sent for another score).
    Duplicate,
  };
  TResult Result = TResult::NoSubmission;
  int64_t Upload = 0;      // the record of this upload
  TScoreEntry Submission;  // what the token's submission stored, when there is one
};

// Storage that cannot do what was asked (I/O error, damaged file, ...).
class TStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// All members may be called from several threads at once; each throws
// TStoreError when the storage fails.
class TScoreStore {
 public:
  virtual ~TScoreStore() = default;

  // Records Token as valid until ExpiresAt (exclusive). Tokens that expired
  // at or before Now may be dropped on the way.
  virtual void IssueToken(const std::string& Token, int64_t Now, int64_t ExpiresAt) = 0;

  // Uses up Token and stores Entry as one step: of any number of calls with
  // the same token, at most one stores its entry. Stored means the entry is
  // durable.
  virtual TConsumeResult ConsumeTokenAndAdd(const std::string& Token, int64_t Now,
                                            const TScoreEntry& Entry) = 0;

  // A page of the best scores: highest first, equal scores in the order
  // they were stored; with how many there are in all.
  virtual TBestPage BestPage(const TBestQuery& Query) = 0;
  // The best Count scores; only verified ones when VerifiedOnly.
  std::vector<TScoreEntry> Best(size_t Count, bool VerifiedOnly) {
    return BestPage({Count, 0, VerifiedOnly, std::nullopt}).Entries;
  }
  // The countries the scores name (only verified ones when VerifiedOnly),
  // in byte order, at most MaxCountries of them.
  static constexpr size_t MaxCountries = 300;
  virtual std::vector<std::string> Countries(bool VerifiedOnly) = 0;

  // Records a replay sent with Token (Digest: the SHA-256 of its bytes, in
  // hex) and, as one step with that record, tells whether it is to be
  // checked: of uploads racing for one submission, at most one is claimed.
  // Refusals are recorded too.
  virtual TReplayClaim ClaimReplay(const std::string& Token, const std::string& Digest, int64_t Now,
                                   const std::string& Client) = 0;
  // How the check of a claimed upload ended; Verified marks its score.
  virtual void SettleReplay(int64_t Upload, TReplayState State, const std::string& Detail) = 0;
  // The latest upload made with Token, for its sender asking how it went.
  virtual std::optional<TReplayRecord> ReplayOf(const std::string& Token) = 0;
  // The latest Count uploads, newest first, for the operator.
  virtual std::vector<TReplayRecord> Replays(size_t Count) = 0;

  // Throws TStoreError when the store can no longer keep what it is given
  // (its file gone or replaced, say).
  virtual void Check() = 0;

  // For the operator: the scores Filter matches, best first; deleting
  // them (the number deleted); giving free space back to the system.
  virtual std::vector<TStoredScore> Find(const TScoreFilter& Filter) = 0;
  virtual size_t Delete(const TScoreFilter& Filter) = 0;
  virtual void Vacuum() = 0;
};

}  // namespace zendrik::scores
