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

struct TReply {
  int Status = 200;
  std::string ContentType;
  std::string Body;  // for a refusal, one line saying why
};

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

  explicit TScoreService(TScoreStore& Store, TClock Clock = SystemTime);

  // The reply to a raw query string, any bytes at all. A failing store
  // gives status 500; nothing else leaves this function but a reply.
  TReply HandleQuery(std::string_view RawQuery);
  TReply Handle(const TQueryParams& Params);

 private:
  TReply Version();
  TReply Submit(const TQueryParams& Params);
  TReply Show(const TQueryParams& Params);

  TScoreStore& store_;
  TClock clock_;
};

}  // namespace zendrik::scores
