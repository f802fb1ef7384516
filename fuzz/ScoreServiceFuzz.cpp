// Feeds the score service's request decoding: any bytes as the query string
// of /cgi/version.pl. The store is a small one in memory that admits every
// token, so that submissions get past the token to storage and the score
// page is drawn from what the inputs stored.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ScoreService.h"

using namespace zendrik::scores;

namespace {

class TMemoryStore final : public TScoreStore {
 public:
  void IssueToken(const std::string&, int64_t, int64_t) override {}
  TConsumeResult ConsumeTokenAndAdd(const std::string& Token, int64_t,
                                    const TScoreEntry& Entry) override {
    // Every other token reads as expired, so both refusals are reached too.
    if (Token.size() % 2 == 1) return TConsumeResult::ExpiredToken;
    if (Entries.size() >= 200) Entries.erase(Entries.begin());
    Entries.push_back(Entry);
    return TConsumeResult::Stored;
  }
  std::vector<TScoreEntry> Best(size_t Count) override {
    return {Entries.begin(), Entries.begin() + std::min(Count, Entries.size())};
  }
  void Check() override {}
  std::vector<TStoredScore> Find(const TScoreFilter&) override { return {}; }
  size_t Delete(const TScoreFilter&) override { return 0; }
  void Vacuum() override {}

  std::vector<TScoreEntry> Entries;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TMemoryStore Store;
  static TScoreService Service(Store, [] { return int64_t{1'700'000'000}; });
  const TReply Reply = Service.HandleQuery({reinterpret_cast<const char*>(Data), Size});
  // Refusals are one line; nothing else may come out of a bad request.
  if (Reply.Status == 400 && Reply.Body.find('\n') != std::string::npos) std::abort();
  if (Reply.Status != 200 && Reply.Status != 400) std::abort();
  return 0;
}
