// Feeds the score service's request decoding: any bytes as the query string
// of /cgi/version.pl. The store is a small one in memory (MemoryStore.h),
// so that submissions get past the token to storage and the score page is
// drawn from what the inputs stored.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "MemoryStore.h"
#include "ScoreService.h"

using namespace zendrik::scores;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TMemoryStore Store;
  static TScoreService Service(Store, [] { return int64_t{1'700'000'000}; });
  const TReply Reply = Service.HandleQuery({reinterpret_cast<const char*>(Data), Size});
  // Refusals are one line; nothing else may come out of a bad request.
  if (Reply.Status == 400 && Reply.Body.find('\n') != std::string::npos) std::abort();
  // 404: a page of the table past its last.
  if (Reply.Status != 200 && Reply.Status != 400 && Reply.Status != 404) std::abort();
  if (Reply.Status == 404 && Reply.ContentType != "text/html; charset=utf-8") std::abort();
  return 0;
}
