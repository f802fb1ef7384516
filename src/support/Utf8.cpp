/*
 * Converts between code points and UTF-8, and finds character boundaries for editing and length
 * limits. SequenceLength is the single strict validator: it rejects truncated, overlong, surrogate
 * and out-of-range sequences. Every reader walks the text with it. DecodeUtf8 turns each byte that
 * starts no valid sequence into U+FFFD and moves on by one byte. LastCharStart and CutUtf8 find
 * boundaries from the end and at a byte limit, and WithoutCutCharacter drops a sequence whose lead
 * byte announces more bytes than remain.
 */
#include "support/Utf8.h"

#include <algorithm>

namespace zendrik {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char Byte) { return (Byte & 0xC0) == 0x80; }

// The length of the well-formed sequence starting at Text[At], 0 when none
// starts there (overlong forms and surrogates are not well-formed).
size_t SequenceLength(const std::string& Text, size_t At, char32_t& Ch) {
  const auto Lead = static_cast<unsigned char>(Text[At]);
  size_t Length;
  char32_t Min;
  if (Lead < 0x80) {
    Ch = Lead;
    return 1;
  } else if ((Lead & 0xE0) == 0xC0) {
    Length = 2, Min = 0x80, Ch = Lead & 0x1F;
  } else if ((Lead & 0xF0) == 0xE0) {
    Length = 3, Min = 0x800, Ch = Lead & 0x0F;
  } else if ((Lead & 0xF8) == 0xF0) {
    Length = 4, Min = 0x10000, Ch = Lead & 0x07;
  } else {
    // Continuation bytes and bytes 0xF8 to 0xFF start no sequence.
    return 0;
  }
  // A sequence cut off by the end of the text is not well-formed.
  if (At + Length > Text.size()) return 0;
  for (size_t I = 1; I < Length; ++I) {
    const auto Byte = static_cast<unsigned char>(Text[At + I]);
    if (!IsContinuation(Byte)) return 0;
    Ch = Ch << 6 | (Byte & 0x3F);
  }
  // The overlong C0 80 decodes to 0, below Min 0x80, and is rejected, and F4 90 80 80 decodes to
  // 0x110000, above the maximum.
  if (Ch < Min || Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) return 0;
  return Length;
}

}  // namespace

std::string EncodeUtf8(char32_t Ch) {
  if (Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) Ch = Replacement;
  std::string Out;
  if (Ch < 0x80) {
    Out += static_cast<char>(Ch);
  } else if (Ch < 0x800) {
    // U+00E9 gives 0xC0|3 = C3, then 0x80|0x29 = A9.
    Out += static_cast<char>(0xC0 | Ch >> 6);
    Out += static_cast<char>(0x80 | (Ch & 0x3F));
  } else if (Ch < 0x10000) {
    Out += static_cast<char>(0xE0 | Ch >> 12);
    Out += static_cast<char>(0x80 | (Ch >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Ch & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | Ch >> 18);
    Out += static_cast<char>(0x80 | (Ch >> 12 & 0x3F));
    Out += static_cast<char>(0x80 | (Ch >> 6 & 0x3F));
    Out += static_cast<char>(0x80 | (Ch & 0x3F));
  }
  return Out;
}

std::u32string DecodeUtf8(const std::string& Text) {
  std::u32string Chars;
  size_t At = 0;
  while (At < Text.size()) {
    char32_t Ch = 0;
    const size_t Length = SequenceLength(Text, At, Ch);
    Chars += Length ? Ch : Replacement;
    // A bad byte consumes only itself, so "\xC3A" decodes to U+FFFD followed by 'A'.
    At += Length ? Length : 1;
  }
  return Chars;
}

size_t LastCharStart(const std::string& Text) {
  if (Text.empty()) return 0;
  // A sequence is at most four bytes: try the starts that could end exactly
  // at the end of the text.
  for (size_t Back = 1; Back <= 4 && Back <= Text.size(); ++Back) {
    const size_t At = Text.size() - Back;
    char32_t Ch = 0;
    // For "a\xC3\xA9", Back 1 finds only the continuation A9, and Back 2 finds C3 A9 of length 2,
    // so the result is 1.
    if (SequenceLength(Text, At, Ch) == Back) return At;
    // A byte that is not a continuation cannot lie inside a longer sequence, so looking further
    // back is pointless.
    if (!IsContinuation(static_cast<unsigned char>(Text[At]))) break;
  }
  // The text ends in a malformed byte, which is treated as one character of its own.
  return Text.size() - 1;
}

std::string CutUtf8(const std::string& Text, size_t MaxBytes) {
  if (Text.size() <= MaxBytes) return Text;
  size_t End = 0;
  // Well-formed sequences are kept whole; a malformed byte counts alone.
  for (size_t At = 0; At < MaxBytes;) {
    char32_t Ch = 0;
    // The floor of 1 makes a malformed byte advance by one, like DecodeUtf8.
    const size_t Length = std::max<size_t>(SequenceLength(Text, At, Ch), 1);
    // "aé" (3 bytes) with MaxBytes 2 keeps 'a', stops because é would end at byte 3, and returns
    // "a".
    if (At + Length > MaxBytes) break;
    At += Length;
    End = At;
  }
  return Text.substr(0, End);
}

std::string WithoutCutCharacter(const std::string& Text) {
  // A cut four-byte sequence leaves at most three of its bytes, so three steps back suffice.
  for (size_t Back = 1; Back <= 3 && Back <= Text.size(); ++Back) {
    const auto Byte = static_cast<unsigned char>(Text[Text.size() - Back]);
    if (IsContinuation(Byte)) continue;
    const size_t Announced = (Byte & 0xF8) == 0xF0   ? 4
                             : (Byte & 0xF0) == 0xE0 ? 3
                             : (Byte & 0xE0) == 0xC0 ? 2
                                                     : 1;
    // "a\xE2\x82" finds E2 two bytes back announcing 3, so the result is "a", while a complete
    // sequence or an ASCII byte stays as it is.
    return Announced > Back ? Text.substr(0, Text.size() - Back) : Text;
  }
  return Text;
}

}  // namespace zendrik
