// What the record targets ask of every whole record in the input, besides
// not crashing: what the game decodes from it is a record the tools can
// write, and writing and decoding that again changes nothing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

namespace zendrik::fuzz {

template <size_t Size, class TDecode, class TEncode>
void CheckRecordsRoundTrip(const uint8_t* Data, size_t Count, TDecode Decode, TEncode Encode) {
  for (size_t I = 0; I + Size <= Count; I += Size) {
    const auto Once = Encode(Decode(std::span<const uint8_t, Size>(Data + I, Size)));
    const auto Twice = Encode(Decode(std::span<const uint8_t, Size>(Once)));
    if (Once != Twice) {
      std::fprintf(stderr, "record at byte %zu changes when written and read again\n", I);
      std::abort();
    }
  }
}

}  // namespace zendrik::fuzz
