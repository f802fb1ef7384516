// The HTTP client of the online score table. Requests run beside the
// game's loop: Start hands one over, and Pump, called once a loop pass,
// moves every request on without waiting and reports those that ended.
// The headers the service expects go with each, and the cookies it sets
// are kept for the client's life. A request never runs longer than its
// limits, so a silent service cannot hold anything up.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zendrik {

class TScoreClient {
 public:
  static constexpr long ConnectLimitMs = 5000;
  static constexpr long TotalLimitMs = 10000;
  static constexpr size_t MaxReplyBytes = 64 * 1024;

  // How a request ended.
  struct TResult {
    long Status = 0;    // the HTTP status; 0 when none came
    std::string Body;   // the reply's body, whatever its status
    std::string Error;  // why it failed, for the debug log; empty for a 2xx reply
    bool Ok() const { return Error.empty(); }
  };
  using TDone = std::function<void(const TResult& Result)>;

  TScoreClient();
  ~TScoreClient();
  TScoreClient(const TScoreClient&) = delete;
  TScoreClient& operator=(const TScoreClient&) = delete;

  // Starts a GET of Base + PathAndQuery, or a POST of Body when given.
  // Done is called from Pump once it ends, and never after the client is
  // gone.
  void Start(const std::string& Base, const std::string& PathAndQuery,
             std::optional<std::string> Body, TDone Done);
  // Moves the requests on without waiting and calls Done for each that
  // ended.
  void Pump();
  // Whether a request is under way.
  bool Busy() const;
  // Waits for every request, and those their Done starts, to end.
  void Finish();

  // A GET that waits for its end (and for every other request), for tools
  // and tests: the body of a 2xx reply, none otherwise (see LastError).
  std::optional<std::string> Get(const std::string& Base, const std::string& PathAndQuery);
  // Why the last Get failed; empty after a success.
  const std::string& LastError() const { return lastError_; }

 private:
  struct TState;
  std::unique_ptr<TState> state_;
  std::string lastError_;
};

}  // namespace zendrik
