/*
 * Parses integers, reals and booleans from text in the same way whatever the locale, and compares
 * or lowercases text by ASCII letter case only. Each Try function returns false on bad input, and
 * its Str counterpart throws EConvertError quoting the input as given. The integer and real
 * parsers strip blanks with Trimmed and then insist that from_chars consumes every remaining
 * character. TryStrToBool tries TryStrToFloat first and only then the words True and False.
 */
#include "support/StrUtils.h"

#include <charconv>
#include <cstdint>

#include "support/Exceptions.h"

namespace zendrik {

namespace {

// Only A to Z are folded, so bytes of UTF-8 sequences (0x80 and above) compare exactly.
char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string Trimmed(const std::string& S) {
  // Every byte at or below space, control characters included, counts as blank, and an all-blank
  // string gives "".
  size_t B = 0, E = S.size();
  while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
  while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return S.substr(B, E - B);
}

}  // namespace

bool SameText(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    if (Lower(A[I]) != Lower(B[I])) return false;
  }
  return true;
}

std::string LowerCase(std::string S) {
  for (char& C : S) C = Lower(C);
  return S;
}

bool TryStrToInt(const std::string& S, int32_t& Value) {
  const std::string T = Trimmed(S);
  size_t Pos = 0;
  bool Negative = false;
  // The sign comes before any hex prefix, so "-$10" gives -16, while "$-10" fails because
  // from_chars into an unsigned type takes no sign.
  if (Pos < T.size() && (T[Pos] == '-' || T[Pos] == '+')) Negative = T[Pos++] == '-';
  int Base = 10;
  if (Pos < T.size() && T[Pos] == '$') {
    Base = 16;
    ++Pos;
  } else if (Pos + 1 < T.size() && T[Pos] == '0' && Lower(T[Pos + 1]) == 'x') {
    Base = 16;
    Pos += 2;
  }
  if (Pos >= T.size()) return false;
  uint64_t Magnitude = 0;
  const char* Last = T.data() + T.size();
  // Parsing into 64 bits lets values just past the 32-bit range be measured before the limit
  // check. End must reach Last, so inner blanks or trailing letters fail.
  auto [End, Error] = std::from_chars(T.data() + Pos, Last, Magnitude, Base);
  if (Error != std::errc() || End != Last) return false;
  // Hexadecimal literals name the 32 bits directly ($FFFFFFFF is -1).
  const uint64_t Limit = Base == 16 ? 0xFFFFFFFFull : (Negative ? 0x80000000ull : 0x7FFFFFFFull);
  // "-2147483648" passes because the negative limit is one larger, and "2147483648" fails.
  if (Magnitude > Limit) return false;
  const auto Bits = static_cast<uint32_t>(Magnitude);
  // Negation is done in unsigned arithmetic: "-$1" gives 0xFFFFFFFF, which is -1, and 0x80000000
  // stays itself and casts to INT32_MIN.
  Value = static_cast<int32_t>(Negative ? 0u - Bits : Bits);
  return true;
}

int32_t StrToInt(const std::string& S) {
  int32_t Value = 0;
  if (!TryStrToInt(S, Value)) {
    throw EConvertError(Format("'%s' is not a valid integer value", S.c_str()));
  }
  return Value;
}

bool TryStrToFloat(const std::string& S, double& Value) {
  const std::string T = Trimmed(S);
  if (T.empty()) return false;
  const char* First = T.data();
  // The '+' is skipped by hand because from_chars accepts only '-'.
  if (*First == '+') ++First;
  const char* Last = T.data() + T.size();
  // Only digits make a number: no "inf" or "nan".
  const char* Digits = First < Last && *First == '-' ? First + 1 : First;
  if (Digits == Last || !((*Digits >= '0' && *Digits <= '9') || *Digits == '.')) return false;
  // General format takes both "1.5" and "1e3"; a value out of double's range makes from_chars
  // report an error, and the result is false.
  auto [End, Error] = std::from_chars(First, Last, Value, std::chars_format::general);
  return Error == std::errc() && End == Last;
}

double StrToFloat(const std::string& S) {
  double Value = 0;
  if (!TryStrToFloat(S, Value)) {
    throw EConvertError(Format("'%s' is not a valid floating point value", S.c_str()));
  }
  return Value;
}

bool TryStrToBool(const std::string& S, bool& Value) {
  double Number = 0;
  if (TryStrToFloat(S, Number)) {
    // "0", "0.0" and "-0" read as false, and "2" or "0.5" as true.
    Value = Number != 0;
    return true;
  }
  // The words are matched against S as given, without the trimming that the numeric path applies.
  if (SameText(S, "True")) {
    Value = true;
    return true;
  }
  if (SameText(S, "False")) {
    Value = false;
    return true;
  }
  return false;
}

bool StrToBool(const std::string& S) {
  bool Value = false;
  if (!TryStrToBool(S, Value)) {
    throw EConvertError(Format("'%s' is not a valid boolean value", S.c_str()));
  }
  return Value;
}

}  // namespace zendrik
