// The score service's answers, apart from HTTP: what the script
// /cgi/version.pl replies to each query. Three queries exist:
//   version&prg=Zendrik            a fresh token in "OK|version|Zendrik|time|token|"
//   hs&prg=Zendrik&inf=ENCODED     one score, admitted by an unused token
//   prg=Zendrik&show&type=0        the best scores as a web page (&verified=1:
//                                  only those the service proved; &page=N: the
//                                  N-th hundred; &country=C: only C's)
// and /cgi/replay.pl takes the replay of a sent score:
//   POST prg=Zendrik&p=TOKEN       the replay file as the body, with the token
//                                  its score was sent with; checked later
//   GET prg=Zendrik&p=TOKEN        how the check of that replay went
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "QueryString.h"
#include "ScoreStore.h"

namespace zendrik::scores {

inline constexpr std::string_view ServiceVersion = ZENDRIK_SCORES_VERSION;
inline constexpr std::string_view ScriptPath = "/cgi/version.pl";
inline constexpr std::string_view ReplayPath = "/cgi/replay.pl";
// Answers "ok" while the service can serve, for monitors and load balancers.
inline constexpr std::string_view HealthPath = "/healthz";

struct TReply {
  int Status = 200;
  std::string ContentType;
  std::string Body;  // for a refusal, one line saying why
  int RetryAfter = 0;  // seconds, for a client refused for its rate
  std::string CacheControl = "no-store";
  // A tag of the body: a request that names it (If-None-Match) is answered
  // 304 without the body.
  std::string ETag{};
};

class TRateLimiter;
class TReplayChecker;
struct TVerification;

// Seconds since the Unix epoch.
using TClock = std::function<int64_t()>;
int64_t SystemTime();

class TScoreService {
 public:
  static constexpr int64_t TokenLifetime = 600;
  static constexpr size_t ShownScores = 100;  // a page of the table
  static constexpr size_t MaxPage = 100000;
  // Far above the game's submissions (about 200 symbols), far below what
  // would make decoding costly.
  static constexpr size_t MaxEncodedLength = 1024;
  static constexpr size_t MaxQueryLength = 4096;
  // A replay of a whole game is some kilobytes; this is far beyond.
  static constexpr size_t MaxReplayBytes = 1 << 20;

  // Limits, when given, hold for token requests, submissions and replays
  // per client address. Replays go to Checker; without one they are not
  // taken. VerifiedOnly leaves unverified scores off the page.
  explicit TScoreService(TScoreStore& Store, TClock Clock = SystemTime,
                         TRateLimiter* Limits = nullptr, TReplayChecker* Checker = nullptr,
                         bool VerifiedOnly = false);

  // The reply to a raw query string, any bytes at all, from Client. A
  // failing store gives status 500, a client over its rate 429; nothing
  // else leaves this function but a reply.
  TReply HandleQuery(std::string_view RawQuery, const std::string& Client = "");
  TReply Handle(const TQueryParams& Params, const std::string& Client = "");
  // The replay of a sent score (POST), and how its check went (GET).
  TReply HandleReplay(std::string_view RawQuery, std::string_view Body,
                      const std::string& Client = "");
  TReply ReplayStatus(std::string_view RawQuery);
  // 200 "ok" while the store can serve, else 503 saying why.
  TReply Health();
  // A file of the score page (a path under /scores/).
  TReply StaticFile(std::string_view Path);

 private:
  TReply Version();
  TReply Submit(const TQueryParams& Params);
  TReply Show(const TQueryParams& Params);
  // Whether Client may make one more costly request; the refusal if not.
  bool TakeShare(const std::string& Client);
  TReply TooMany(const std::string& Client);
  // The token of a replay query, or the refusal.
  std::variant<std::string, TReply> ReplayToken(std::string_view RawQuery);
  TReply TakeReplay(const std::string& Token, std::string_view Body, const std::string& Client);
  // Records what the check of Upload, claimed for Submission, came to.
  void Settle(int64_t Upload, const TScoreEntry& Submission, const std::string& Name,
              const TVerification& Verification);

  TScoreStore& store_;
  TClock clock_;
  TRateLimiter* limits_;
  TReplayChecker* checker_;
  bool verifiedOnly_;
};

}  // namespace zendrik::scores
