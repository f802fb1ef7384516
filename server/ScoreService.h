// The score service's answers, apart from HTTP: what the script
// /cgi/version.pl replies to each query. Three queries exist:
//   version&prg=Zendrik            a fresh token in "OK|version|Zendrik|time|token|"
//   hs&prg=Zendrik&inf=ENCODED     one score, admitted by an unused token
//   prg=Zendrik&show&type=0        the best scores as a web page
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "QueryString.h"
#include "ScoreStore.h"

namespace zendrik::scores {

inline constexpr std::string_view ServiceVersion = ZENDRIK_SCORES_VERSION;
inline constexpr std::string_view ScriptPath = "/cgi/version.pl";
// Answers "ok" while the service can serve, for monitors and load balancers.
inline constexpr std::string_view HealthPath = "/healthz";

struct TReply {
  int Status = 200;
  std::string ContentType;
  std::string Body;  // for a refusal, one line saying why
  int RetryAfter = 0;  // seconds, for a client refused for its rate
};

class TRateLimiter;

// Seconds since the Unix epoch.
using TClock = std::function<int64_t()>;
int64_t SystemTime();

class TScoreService {
 public:
  static constexpr int64_t TokenLifetime = 600;
  static constexpr size_t ShownScores = 100;
  // Far above the game's submissions (about 200 symbols), far below what
  // would make decoding costly.
  static constexpr size_t MaxEncodedLength = 1024;
  static constexpr size_t MaxQueryLength = 4096;

  // Limits, when given, hold for token requests and submissions per
  // client address.
  explicit TScoreService(TScoreStore& Store, TClock Clock = SystemTime,
                         TRateLimiter* Limits = nullptr);

  // The reply to a raw query string, any bytes at all, from Client. A
  // failing store gives status 500, a client over its rate 429; nothing
  // else leaves this function but a reply.
  TReply HandleQuery(std::string_view RawQuery, const std::string& Client = "");
  TReply Handle(const TQueryParams& Params, const std::string& Client = "");
  // 200 "ok" while the store can serve, else 503 saying why.
  TReply Health();

 private:
  TReply Version();
  TReply Submit(const TQueryParams& Params);
  TReply Show(const TQueryParams& Params);

  TScoreStore& store_;
  TClock clock_;
  TRateLimiter* limits_;
};

}  // namespace zendrik::scores
