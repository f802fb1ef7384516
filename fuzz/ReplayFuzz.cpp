// Feeds a replay file to the reader twice: as it comes (the digest guards
// the rest), and sealed with its own digest, so that every field behind the
// digest meets the fuzzer. What reads must write back to the same replay.
#include <cstdint>
#include <string>

#include "core/Replay.h"
#include "support/Sha256.h"

using namespace zendrik;

namespace {

void Read(const std::string& Bytes) {
  TReplay Replay;
  try {
    Replay = ReadReplay(Bytes);
  } catch (const EReplayError&) {
    return;
  }
  ResultText(Replay.Result);
  if (ReadReplay(WriteReplay(Replay)) != Replay) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  Read(Bytes);
  const TSha256Digest Digest = Sha256(Bytes);
  Bytes.append(reinterpret_cast<const char*>(Digest.data()), Digest.size());
  Read(Bytes);
  return 0;
}
