/*
 * Turns level-script text into tokens, one per NextToken call, counting lines for error messages.
 * The constructor reads the whole stream, ends the text at its first character 0 and reads the
 * first token at once. NextToken picks each token's kind from its first character and keeps its
 * text. TokenInt and TokenFloat convert that text only when asked, and throw EConvertError when it
 * does not fit.
 */
#include "core/Parser.h"

#include <charconv>

#include "support/FileUtils.h"
#include "support/StrUtils.h"

namespace zendrik {

namespace {

// Lines are read in blocks of this size that end at a line end.
constexpr size_t MaxLine = 4096;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHexDigit(char C) {
  return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}
bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; }
// The sign characters are included, so 3-4 is read as one float token rather than as three tokens.
bool IsFloatChar(char C) {
  return IsDigit(C) || C == '.' || C == '+' || C == '-' || C == 'e' || C == 'E';
}
bool IsFloatType(char C) {
  return C == 'c' || C == 'C' || C == 'd' || C == 'D' || C == 's' || C == 'S';
}

}  // namespace

TParser::TParser(std::istream& Stream)
    : source_(ReadRest<std::string>(Stream)) {
  text_end_ = source_.find('\0');
  if (text_end_ == std::string::npos) text_end_ = source_.size();
  NextToken();
}

void TParser::Error(const std::string& Message) const {
  throw EParserError(Format("%s on line %d", Message.c_str(), line_));
}

void TParser::CheckLineLength() {
  // Each line is measured once: checked_to_ moves past its line end, so later calls within that
  // line return at once. A line of 4096 characters or more raises "Line too long on line n".
  if (pos_ < checked_to_) return;
  size_t End = source_.find('\n', pos_);
  if (End == std::string::npos || End > text_end_) End = text_end_;
  if (End - pos_ >= MaxLine) Error("Line too long");
  checked_to_ = End + 1;
}

void TParser::SkipBlanks() {
  for (;;) {
    CheckLineLength();
    const char C = Peek();
    // Every byte at or below space is blank. The unsigned cast keeps bytes of 128 and above from
    // reading as negative and being skipped.
    if (pos_ >= text_end_ || static_cast<unsigned char>(C) > ' ') return;
    if (C == '\n') ++line_;
    ++pos_;
  }
}

char TParser::NextToken() {
  SkipBlanks();
  text_.clear();
  number_.clear();
  if (pos_ >= text_end_) return token_ = toEOF;
  const size_t Start = pos_;
  const char C = Peek();
  if (IsLetter(C)) {
    while (IsLetter(Peek()) || IsDigit(Peek())) ++pos_;
    token_ = toSymbol;
  } else if (C == '\'' || C == '#') {
    while (Peek() == '\'' || Peek() == '#') {
      if (Peek() == '#') {
        ++pos_;
        unsigned Code = 0;
        while (IsDigit(Peek())) {
          Code = Code * 10 + static_cast<unsigned>(Peek() - '0');
          ++pos_;
        }
        text_ += static_cast<char>(Code & 0xFF);
        continue;
      }
      ++pos_;
      for (;;) {
        const char D = Peek();
        if (pos_ >= text_end_ || D == '\n' || D == '\r') Error("Invalid string constant");
        ++pos_;
        if (D == '\'') {
          if (Peek() != '\'') break;
          ++pos_;
        }
        text_ += D;
      }
    }
    return token_ = toString;
  } else if (C == '$') {
    ++pos_;
    while (IsHexDigit(Peek())) ++pos_;
    token_ = toInteger;
  } else if (C == '-' || IsDigit(C)) {
    ++pos_;
    while (IsDigit(Peek())) ++pos_;
    token_ = toInteger;
    if (IsFloatChar(Peek())) {
      while (IsFloatChar(Peek())) ++pos_;
      token_ = toFloat;
      number_ = source_.substr(Start, pos_ - Start);
      if (IsFloatType(Peek())) ++pos_;
    }
  } else {
    ++pos_;
    token_ = C;
  }
  text_ = source_.substr(Start, pos_ - Start);
  return token_;
}

int32_t TParser::TokenInt() const {
  const std::string& T = text_;
  int64_t Value = 0;
  bool Ok = false;
  // Hex is read unsigned and decimal signed into 64 bits, and the whole text must be used, so a
  // lone $ fails. Only the low 32 bits are kept: $FFFFFFFF gives -1 and 4294967296 gives 0.
  if (!T.empty() && T[0] == '$') {
    uint64_t U = 0;
    auto [End, Err] = std::from_chars(T.data() + 1, T.data() + T.size(), U, 16);
    Ok = T.size() > 1 && Err == std::errc() && End == T.data() + T.size();
    Value = static_cast<int64_t>(U);
  } else {
    auto [End, Err] = std::from_chars(T.data(), T.data() + T.size(), Value, 10);
    Ok = !T.empty() && Err == std::errc() && End == T.data() + T.size();
  }
  if (!Ok) throw EConvertError(Format("'%s' is not a valid integer value", T.c_str()));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Value)));
}

double TParser::TokenFloat() const {
  const std::string& Number = token_ == toFloat ? number_ : text_;
  double Value = 0;
  if (!TryStrToFloat(Number, Value)) {
    throw EConvertError(Format("'%s' is not a valid floating point value", text_.c_str()));
  }
  return Value;
}

}  // namespace zendrik
