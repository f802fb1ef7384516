// Where the score service keeps its tokens and scores. The service talks to
// storage only through this interface, so a server database can take the
// place of the SQLite file without touching the request handling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zendrik::scores {

// One stored score. Time is in seconds since the Unix epoch.
struct TScoreEntry {
  std::string Name;
  int32_t Score = 0;
  std::string Country;
  int64_t Time = 0;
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

  // The best Count scores, highest first, equal scores in the order they
  // were stored.
  virtual std::vector<TScoreEntry> Best(size_t Count) = 0;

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
