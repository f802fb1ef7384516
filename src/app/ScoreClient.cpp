/*
 * Runs HTTP requests through one curl multi handle without blocking. Start sets up and adds a
 * transfer, Pump advances all transfers and calls each finished one's Done, and Finish pumps until
 * none is left. Get combines Start and Finish into a blocking GET. Each TTransfer owns its easy
 * handle, headers, body and reply, and TState's list owns it until it ends. A shared cookie store
 * carries cookies from one request to later ones.
 */
#include "app/ScoreClient.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace zendrik {

namespace {

struct TTransfer {
  CURL* Easy = nullptr;
  curl_slist* Headers = nullptr;
  std::string Body;  // what a POST sends; curl reads it from here
  std::string Reply;
  bool TooLong = false;
  TScoreClient::TDone Done;
  // The headers are freed only here, after the easy handle that uses them is cleaned up.
  ~TTransfer() {
    if (Easy) curl_easy_cleanup(Easy);
    curl_slist_free_all(Headers);
  }
};

// curl's write callback. curl passes 1 as the size, so Bytes is the byte count. Past MaxReplyBytes
// the transfer is flagged TooLong, so Pump can report the cause.
size_t Collect(char* Data, size_t, size_t Bytes, void* User) {
  auto* Transfer = static_cast<TTransfer*>(User);
  if (Transfer->Reply.size() + Bytes > TScoreClient::MaxReplyBytes) {
    Transfer->TooLong = true;
    return 0;  // curl ends the transfer with a write error
  }
  Transfer->Reply.append(Data, Bytes);
  return Bytes;
}

}  // namespace

struct TScoreClient::TState {
  CURLM* Multi = nullptr;
  // Cookies are the client's, whichever request they came with.
  CURLSH* Share = nullptr;
  std::vector<std::unique_ptr<TTransfer>> Transfers;
  ~TState() {
    // Each easy handle leaves the multi before its transfer frees it, and the multi is cleaned up
    // only after that.
    for (auto& Transfer : Transfers) curl_multi_remove_handle(Multi, Transfer->Easy);
    Transfers.clear();
    if (Multi) curl_multi_cleanup(Multi);
    if (Share) curl_share_cleanup(Share);
  }
};

TScoreClient::TScoreClient() : state_(std::make_unique<TState>()) {
  static std::once_flag Initialised;
  // curl_global_init runs once per process, however many clients are made.
  std::call_once(Initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  state_->Multi = curl_multi_init();
  state_->Share = curl_share_init();
  if (state_->Share) curl_share_setopt(state_->Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

TScoreClient::~TScoreClient() = default;

void TScoreClient::Start(const std::string& Base, const std::string& PathAndQuery,
                         std::optional<std::string> Body, TDone Done) {
  auto Transfer = std::make_unique<TTransfer>();
  Transfer->Done = std::move(Done);
  // Without a multi handle no transfer is made. The failure reaches Done inside Start, before
  // Start returns.
  CURL* Easy = state_->Multi ? curl_easy_init() : nullptr;
  Transfer->Easy = Easy;
  if (!Easy) {
    TResult Failed;
    Failed.Error = "the HTTP client could not be created";
    Transfer->Done(Failed);
    return;
  }
  const bool Post = Body.has_value();
  // A GET passes nullptr as its third header, which the loop skips.
  for (const char* Header :
       {"Accept: text/html, */*",
        Post ? "Content-Type: application/octet-stream" : "Content-Type: text/html",
        // A replay goes at once, without waiting for "100 Continue".
        Post ? "Expect:" : nullptr}) {
    if (Header) Transfer->Headers = curl_slist_append(Transfer->Headers, Header);
  }
  const std::string Address = Base + PathAndQuery;
  // curl copies the URL string, so the local Address may go out of scope.
  curl_easy_setopt(Easy, CURLOPT_URL, Address.c_str());
  curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, Transfer->Headers);
  curl_easy_setopt(Easy, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
  // An empty cookie file turns the cookie store on.
  curl_easy_setopt(Easy, CURLOPT_COOKIEFILE, "");
  if (state_->Share) curl_easy_setopt(Easy, CURLOPT_SHARE, state_->Share);
  // An empty proxy turns off any proxy set in the environment.
  curl_easy_setopt(Easy, CURLOPT_PROXY, "");
  curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed, so a 3xx reply ends as a status error in Pump.
  curl_easy_setopt(Easy, CURLOPT_FOLLOWLOCATION, 0L);
  // curl uses no signals for its timeouts.
  curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT_MS, ConnectLimitMs);
  curl_easy_setopt(Easy, CURLOPT_TIMEOUT_MS, TotalLimitMs);
  // A reply that announces a larger size is refused up front. Collect catches a reply that grows
  // past the limit without announcing its size.
  curl_easy_setopt(Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxReplyBytes));
  curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(Easy, CURLOPT_WRITEDATA, Transfer.get());
  // The same pointer serves the write callback and Pump's lookup through CURLINFO_PRIVATE.
  curl_easy_setopt(Easy, CURLOPT_PRIVATE, Transfer.get());
  if (Post) {
    Transfer->Body = std::move(*Body);
    curl_easy_setopt(Easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(Transfer->Body.size()));
    // curl reads POSTFIELDS in place without copying, so the body must live in the transfer until
    // the transfer ends.
    curl_easy_setopt(Easy, CURLOPT_POSTFIELDS, Transfer->Body.data());
  }
  curl_multi_add_handle(state_->Multi, Easy);
  state_->Transfers.push_back(std::move(Transfer));
}

bool TScoreClient::Busy() const { return !state_->Transfers.empty(); }

void TScoreClient::Pump() {
  if (state_->Transfers.empty()) return;
  int Running = 0;
  // Running is not used. Finished transfers are found through curl_multi_info_read instead.
  curl_multi_perform(state_->Multi, &Running);
  // The ended ones leave the list before their Done runs: a Done may start
  // the next request.
  std::vector<std::pair<std::unique_ptr<TTransfer>, TResult>> Ended;
  int Left = 0;
  while (CURLMsg* Message = curl_multi_info_read(state_->Multi, &Left)) {
    if (Message->msg != CURLMSG_DONE) continue;
    TTransfer* Transfer = nullptr;
    curl_easy_getinfo(Message->easy_handle, CURLINFO_PRIVATE, &Transfer);
    TResult Result;
    // Status stays 0 when no reply arrived.
    curl_easy_getinfo(Transfer->Easy, CURLINFO_RESPONSE_CODE, &Result.Status);
    const CURLcode Code = Message->data.result;
    if (Code != CURLE_OK) {
      Result.Error =
          Transfer->TooLong ? "the reply is longer than 64 KiB" : curl_easy_strerror(Code);
    } else if (Result.Status < 200 || Result.Status > 299) {
      Result.Error = "HTTP status " + std::to_string(Result.Status);
    }
    // A failed transfer still hands over whatever part of the reply arrived.
    Result.Body = std::move(Transfer->Reply);
    curl_multi_remove_handle(state_->Multi, Transfer->Easy);
    auto& List = state_->Transfers;
    for (auto It = List.begin(); It != List.end(); ++It) {
      if (It->get() != Transfer) continue;
      Ended.emplace_back(std::move(*It), std::move(Result));
      List.erase(It);
      break;
    }
  }
  // Each Done runs while its transfer is still alive. The transfers are freed when Ended goes out
  // of scope.
  for (auto& [Transfer, Result] : Ended) Transfer->Done(Result);
}

void TScoreClient::Finish() {
  while (Busy()) {
    // Sleeps until a socket is ready or a limit's time comes.
    curl_multi_poll(state_->Multi, nullptr, 0, 100, nullptr);
    Pump();
  }
}

std::optional<std::string> TScoreClient::Get(const std::string& Base,
                                             const std::string& PathAndQuery) {
  std::optional<TResult> Outcome;
  Start(Base, PathAndQuery, std::nullopt, [&](const TResult& Result) { Outcome = Result; });
  Finish();
  // Outcome is set by now: Done either ran inside Start, or Finish pumped until every transfer had
  // ended, other pending requests included.
  lastError_ = Outcome->Error;
  // On failure nothing is returned, and the reason stays in lastError_.
  if (!Outcome->Ok()) return std::nullopt;
  return std::move(Outcome->Body);
}

}  // namespace zendrik
