// Feeds the online client's reply parsing: the token of the version reply,
// and the decoding and splitting of a submission's payload. A text that
// decodes must encode back to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/ScorePayload.h"

using namespace zendrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TokenOfReply(Text);
  ParseScorePayload(Text);
  if (const auto Decoded = DecodePayload(Text)) {
    if (EncodePayload(*Decoded) != Text) {
      std::fprintf(stderr, "a decoded payload does not encode back to its text\n");
      std::abort();
    }
    ParseScorePayload(*Decoded);
  }
  return 0;
}
