/*
 * Tests the tokenizer that reads level scripts from a stream. Tokens drains a parser into kind,
 * text and line triples. The tests then check how symbols, punctuation, integers, floats and
 * quoted strings split. They also cover integers keeping their low 32 bits, conversion errors from
 * TokenInt and TokenFloat, and the line numbers carried by parser errors.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/Parser.h"

using namespace zendrik;

namespace {

struct TTok {
  char Kind;
  std::string Text;
  int Line;
  bool operator==(const TTok&) const = default;
};

std::ostream& operator<<(std::ostream& O, const TTok& T) {
  return O << int(T.Kind) << ":'" << T.Text << "'@" << T.Line;
}

// The parser already stands on the first token once constructed. Each token is recorded before
// NextToken moves on, and the loop stops at toEOF.
std::vector<TTok> Tokens(const std::string& Text) {
  std::istringstream In(Text);
  TParser P(In);
  std::vector<TTok> Result;
  while (P.Token() != TParser::toEOF) {
    Result.push_back({P.Token(), P.TokenString(), P.SourceLine()});
    P.NextToken();
  }
  return Result;
}

// Punctuation tokens have the character itself as their kind, so only these four need names.
constexpr char Sym = TParser::toSymbol, Int = TParser::toInteger, Flt = TParser::toFloat,
               Str = TParser::toString;

}  // namespace

TEST(Parser, SplitsTheTokenKinds) {
  EXPECT_EQ(Tokens("levels_count=3\nunit fighter_2 { 10 20 < ; }"),
            (std::vector<TTok>{{Sym, "levels_count", 1},
                               {'=', "=", 1},
                               {Int, "3", 1},
                               {Sym, "unit", 2},
                               {Sym, "fighter_2", 2},
                               {'{', "{", 2},
                               {Int, "10", 2},
                               {Int, "20", 2},
                               {'<', "<", 2},
                               {';', ";", 2},
                               {'}', "}", 2}}));
  // `3x` splits into the integer 3 and the symbol x. `$1F` stays one integer token with its `$`.
  // The `d` suffix belongs to the float. `^` is punctuation, but `V` and `v` are symbols.
  EXPECT_EQ(Tokens("1.5 -2 -0.25e+1d 3x $1F V ^ v"),
            (std::vector<TTok>{{Flt, "1.5", 1},
                               {Int, "-2", 1},
                               {Flt, "-0.25e+1d", 1},
                               {Int, "3", 1},
                               {Sym, "x", 1},
                               {Int, "$1F", 1},
                               {Sym, "V", 1},
                               {'^', "^", 1},
                               {Sym, "v", 1}}));
  EXPECT_EQ(Tokens("'it''s'#65'b' 'x'\r\n\n#9"),
            (std::vector<TTok>{{Str, "it's" "Ab", 1}, {Str, "x", 1}, {Str, "\t", 3}}));
  // A NUL byte ends the input, so `b` is never read.
  EXPECT_EQ(Tokens(std::string("a\0b", 3)), (std::vector<TTok>{{Sym, "a", 1}}));
}

TEST(Parser, NumbersKeepTheLowBitsAndIgnoreTheLocale) {
  struct {
    const char* Text;
    int32_t Int;
  } Cases[] = {{"42", 42},
               {"-7", -7},
               {"$FFFFFFFF", -1},
               {"4294967297", 1},
               {"$100000005", 5}};
  for (auto& C : Cases) {
    std::istringstream In(C.Text);
    TParser P(In);
    EXPECT_EQ(P.TokenInt(), C.Int) << C.Text;
  }
  // `1.5.3` is one token that is not a valid float. `- 12` is two tokens, so `-` alone fails as an
  // integer.
  std::istringstream In("-0.25e+1d 1.5.3 - 12");
  TParser P(In);
  EXPECT_DOUBLE_EQ(P.TokenFloat(), -2.5);
  P.NextToken();
  EXPECT_THROW(P.TokenFloat(), EConvertError);
  P.NextToken();
  try {
    P.TokenInt();
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "'-' is not a valid integer value");
  }
  P.NextToken();
  EXPECT_DOUBLE_EQ(P.TokenFloat(), 12.0);
}

TEST(Parser, ErrorsCarryTheLine) {
  try {
    Tokens("a\nb 'open\n'");
    FAIL();
  } catch (const EParserError& E) {
    EXPECT_STREQ(E.what(), "Invalid string constant on line 2");
  }
  try {
    // A line of 4096 characters is refused, while 4095 still reads (see the last check).
    Tokens("ok\n" + std::string(4096, 'x') + "\n");
    FAIL();
  } catch (const EParserError& E) {
    EXPECT_STREQ(E.what(), "Line too long on line 2");
  }
  EXPECT_EQ(Tokens(std::string(4095, 'y') + "\nz").size(), 2u);
}
