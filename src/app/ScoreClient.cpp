#include "app/ScoreClient.h"

#include <curl/curl.h>

#include <mutex>

namespace zendrik {

struct TScoreClient::THandle {
  CURL* Easy = nullptr;
  curl_slist* Headers = nullptr;
  ~THandle() {
    curl_slist_free_all(Headers);
    if (Easy) curl_easy_cleanup(Easy);
  }
};

namespace {

struct TReply {
  std::string Body;
  bool TooLong = false;
};

size_t Collect(char* Data, size_t, size_t Bytes, void* User) {
  auto* Reply = static_cast<TReply*>(User);
  if (Reply->Body.size() + Bytes > TScoreClient::MaxReplyBytes) {
    Reply->TooLong = true;
    return 0;  // curl ends the transfer with a write error
  }
  Reply->Body.append(Data, Bytes);
  return Bytes;
}

}  // namespace

TScoreClient::TScoreClient() : handle_(std::make_unique<THandle>()) {
  static std::once_flag Initialised;
  std::call_once(Initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* Easy = curl_easy_init();
  handle_->Easy = Easy;
  if (!Easy) return;
  for (const char* Header : {"Accept: text/html, */*", "Content-Type: text/html"}) {
    handle_->Headers = curl_slist_append(handle_->Headers, Header);
  }
  curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, handle_->Headers);
  curl_easy_setopt(Easy, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
  // An empty cookie file turns on the cookie store of this handle only.
  curl_easy_setopt(Easy, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(Easy, CURLOPT_PROXY, "");
  curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(Easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT_MS, ConnectLimitMs);
  curl_easy_setopt(Easy, CURLOPT_TIMEOUT_MS, TotalLimitMs);
  curl_easy_setopt(Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxReplyBytes));
  curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, Collect);
}

TScoreClient::~TScoreClient() = default;

std::optional<std::string> TScoreClient::Get(const std::string& Base,
                                             const std::string& PathAndQuery) {
  CURL* Easy = handle_->Easy;
  if (!Easy) {
    lastError_ = "the HTTP client could not be created";
    return std::nullopt;
  }
  const std::string Address = Base + PathAndQuery;
  TReply Reply;
  curl_easy_setopt(Easy, CURLOPT_URL, Address.c_str());
  curl_easy_setopt(Easy, CURLOPT_WRITEDATA, &Reply);
  const CURLcode Code = curl_easy_perform(Easy);
  curl_easy_setopt(Easy, CURLOPT_WRITEDATA, nullptr);
  if (Code != CURLE_OK) {
    lastError_ = Reply.TooLong ? "the reply is longer than 64 KiB" : curl_easy_strerror(Code);
    return std::nullopt;
  }
  long Status = 0;
  curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &Status);
  if (Status < 200 || Status > 299) {
    lastError_ = "HTTP status " + std::to_string(Status);
    return std::nullopt;
  }
  lastError_.clear();
  return std::move(Reply.Body);
}

}  // namespace zendrik
