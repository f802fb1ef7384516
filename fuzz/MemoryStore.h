// A score store in memory for the service's fuzz targets: it admits every
// token, so that requests get past the token to storage, and has a
// submission for half the tokens a replay may come with.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ScoreStore.h"

namespace zendrik::scores {

// State lives in the containers the calls fill themselves: Entries from ConsumeTokenAndAdd,
// Records from ClaimReplay, and Claimed and Digests as the replay tokens and digests seen so far.
class TMemoryStore final : public TScoreStore {
 public:
  void IssueToken(const std::string&, int64_t, int64_t) override {}
  TConsumeResult ConsumeTokenAndAdd(const std::string& Token, int64_t,
                                    const TScoreEntry& Entry) override {
    // Every other token reads as expired, so both refusals are reached too.
    if (Token.size() % 2 == 1) return TConsumeResult::ExpiredToken;
    // At most 200 entries are kept, and the oldest goes first, so a long run stays small.
    if (Entries.size() >= 200) Entries.erase(Entries.begin());
    Entries.push_back(Entry);
    return TConsumeResult::Stored;
  }
  TBestPage BestPage(const TBestQuery& Query) override {
    TBestPage Page;
    for (const TScoreEntry& E : Entries) {
      if ((Query.VerifiedOnly && !E.Verified) || (Query.Country && E.Country != *Query.Country)) {
        continue;
      }
      // Total counts every entry that passes the filter, and the post-increment compares its
      // earlier value: with Offset 2, Count 1 and matches A, B, C, the page holds only C and Total
      // ends at 3.
      if (Page.Total++ >= Query.Offset && Page.Entries.size() < Query.Count) {
        Page.Entries.push_back(E);
      }
    }
    return Page;
  }
  std::vector<std::string> Countries(bool) override {
    std::vector<std::string> Names;
    for (const TScoreEntry& E : Entries) Names.push_back(E.Country);
    std::sort(Names.begin(), Names.end());
    Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
    return Names;
  }
  TReplayClaim ClaimReplay(const std::string& Token, const std::string& Digest, int64_t,
                           const std::string&) override {
    TReplayClaim Claim;
    // Upload is one past the current record count, and a blank record is pushed before any check,
    // so even a refused token adds one.
    Claim.Upload = static_cast<int64_t>(Records.size()) + 1;
    Records.push_back({});
    // An empty token, or one whose first character is '8' or above, gets back only the upload
    // number, with no submission.
    if (Token.empty() || Token[0] >= '8') return Claim;
    Claim.Submission = {"Player", 0, "UK", 0};
    // The token is inserted first, and the digest is tried only if the token was new, so a
    // repeated token leaves the digest set unchanged.
    const bool Seen = !Claimed.insert(Token).second || !Digests.insert(Digest).second;
    Claim.Result = Seen ? TReplayClaim::TResult::Duplicate : TReplayClaim::TResult::Claimed;
    if (Records.size() > 1000) Records.erase(Records.begin());
    return Claim;
  }
  void SettleReplay(int64_t, TReplayState State, const std::string& Detail) override {
    // Settles the last record whatever upload is named, and marks the newest score verified.
    Records.back() = {0, 0, 0, "", State, Detail};
    if (State == TReplayState::Verified && !Entries.empty()) Entries.back().Verified = true;
  }
  std::optional<TReplayRecord> ReplayOf(const std::string&) override {
    if (Records.empty()) return std::nullopt;
    return Records.back();
  }
  std::vector<TReplayRecord> Replays(size_t Count) override {
    return {Records.begin(), Records.begin() + std::min(Count, Records.size())};
  }
  void Check() override {}
  std::vector<TStoredScore> Find(const TScoreFilter&) override { return {}; }
  size_t Delete(const TScoreFilter&) override { return 0; }
  void Vacuum() override {}

  std::vector<TScoreEntry> Entries;
  std::vector<TReplayRecord> Records;
  std::set<std::string> Claimed, Digests;
};

}  // namespace zendrik::scores
