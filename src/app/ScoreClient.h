// The HTTP client of the online score table: plain GET requests that hand
// back the reply body, with the headers the service expects and the cookies
// it sets kept for the client's life. A request never waits longer than
// its limits, so a silent service cannot freeze the game.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zendrik {

class TScoreClient {
 public:
  static constexpr long ConnectLimitMs = 5000;
  static constexpr long TotalLimitMs = 10000;
  static constexpr size_t MaxReplyBytes = 64 * 1024;

  TScoreClient();
  ~TScoreClient();
  TScoreClient(const TScoreClient&) = delete;
  TScoreClient& operator=(const TScoreClient&) = delete;

  // GET of Base + PathAndQuery. The body of a 2xx reply; none when the
  // service cannot be reached, answers another status, breaks the protocol,
  // sends more than MaxReplyBytes or runs over a limit.
  std::optional<std::string> Get(const std::string& Base, const std::string& PathAndQuery);

  // Why the last request failed, for the debug log; empty after a success.
  const std::string& LastError() const { return lastError_; }

 private:
  struct THandle;
  std::unique_ptr<THandle> handle_;
  std::string lastError_;
};

}  // namespace zendrik
