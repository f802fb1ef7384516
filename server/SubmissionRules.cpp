/*
 * Validates a score submission field by field and returns the first fault's message, or an empty
 * string when all fields pass.
 */
#include "SubmissionRules.h"

#include "Token.h"

namespace zendrik::scores {

bool IsCleanText(std::string_view Text) {
  size_t I = 0;
  while (I < Text.size()) {
    const auto Lead = static_cast<unsigned char>(Text[I]);
    uint32_t Code;
    size_t Length;
    uint32_t Smallest;  // below it the sequence is an overlong form
    // The lead byte gives the sequence length and its payload bits; a continuation byte or a lead
    // of 0xF8 and up falls to the else and fails.
    if (Lead < 0x80) {
      Code = Lead, Length = 1, Smallest = 0;
    } else if ((Lead & 0xE0) == 0xC0) {
      Code = Lead & 0x1Fu, Length = 2, Smallest = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
      Code = Lead & 0x0Fu, Length = 3, Smallest = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
      Code = Lead & 0x07u, Length = 4, Smallest = 0x10000;
    } else {
      return false;
    }
    if (Text.size() - I < Length) return false;
    for (size_t K = 1; K < Length; ++K) {
      const auto Next = static_cast<unsigned char>(Text[I + K]);
      if ((Next & 0xC0) != 0x80) return false;
      Code = (Code << 6) | (Next & 0x3Fu);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and
    // surrogates; the next line also rejects C0 and C1 controls and DEL, tab included.
    if (Code < Smallest || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return false;
    if (Code < 0x20 || (Code >= 0x7F && Code <= 0x9F)) return false;
    I += Length;
  }
  return true;
}

std::optional<int32_t> ParseScoreValue(std::string_view Digits) {
  if (Digits.empty()) return std::nullopt;
  int64_t Value = 0;
  for (char C : Digits) {
    if (C < '0' || C > '9') return std::nullopt;
    Value = Value * 10 + (C - '0');
    // Checked after each digit, so Value never exceeds INT32_MAX*10+9 and the int64 cannot
    // overflow; 2147483648 fails, while leading zeros pass.
    if (Value > INT32_MAX) return std::nullopt;
  }
  return static_cast<int32_t>(Value);
}

std::string SubmissionFault(const TScoreSubmission& S) {
  if (S.Type != "0") return "unknown score table type";
  if (S.Name.empty()) return "name is empty";
  // MaxTextBytes counts bytes, not characters, and this length check runs before any decoding.
  if (S.Name.size() > MaxTextBytes) return "name is too long";
  if (!IsCleanText(S.Name)) return "name is not clean UTF-8 text";
  if (!ParseScoreValue(S.Score)) return "score is not a number from 0 to 2147483647";
  if (S.Key != "X") return "unknown key";
  if (!IsTokenShaped(S.Token)) return "bad token";
  // Unlike the name, the country may be empty.
  if (S.Country.size() > MaxTextBytes) return "country is too long";
  if (!IsCleanText(S.Country)) return "country is not clean UTF-8 text";
  return "";
}

}  // namespace zendrik::scores
