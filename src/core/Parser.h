// The tokenizer of the level script: identifiers, integers, floats, strings
// and single-character tokens, with line numbers for messages.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "support/Exceptions.h"

namespace zendrik {

class EParserError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EParserError"; }
};

class TParser {
 public:
  // Token kinds; any other token is its own character.
  static constexpr char toEOF = 0;
  static constexpr char toSymbol = 1;
  static constexpr char toString = 2;
  static constexpr char toInteger = 3;
  static constexpr char toFloat = 4;

  // Reads the whole stream and moves to the first token at once.
  explicit TParser(std::istream& Stream);

  char Token() const { return token_; }
  // The token as written; strings decoded.
  const std::string& TokenString() const { return text_; }
  // The token read as a 64-bit number, low 32 bits kept.
  int32_t TokenInt() const;
  double TokenFloat() const;
  bool TokenSymbolIs(const std::string& Symbol) const {
    return token_ == toSymbol && text_ == Symbol;
  }
  int SourceLine() const { return line_; }

  char NextToken();
  // Raises "<Message> on line <n>".
  [[noreturn]] void Error(const std::string& Message) const;

 private:
  char Peek(size_t Ahead = 0) const {
    return pos_ + Ahead < text_end_ ? source_[pos_ + Ahead] : '\0';
  }
  void SkipBlanks();
  void CheckLineLength();

  std::string source_;
  size_t text_end_ = 0;  // a character 0 ends the text
  size_t pos_ = 0;
  size_t checked_to_ = 0;  // lines up to here are known to be short enough
  int line_ = 1;
  char token_ = toEOF;
  std::string text_;
  std::string number_;  // float text without its type letter
};

}  // namespace zendrik
