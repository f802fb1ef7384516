/*
 * Tables of conversions: booleans, integers and floats that ignore the locale, plus case-blind
 * comparison with SameText. It also covers UTF-8 trimming that cuts on character boundaries by
 * byte count, or drops a character left incomplete at the end.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "support/Exceptions.h"
#include "support/StrUtils.h"
#include "support/Utf8.h"

using namespace zendrik;

TEST(StrUtils, BooleanConversionTable) {
  struct {
    const char* Text;
    bool Valid, Value;
  } Cases[] = {
      {"0", true, false},     {"-1", true, true},     {"1", true, true},
      {"2.5", true, true},    {"0.0", true, false},   {"True", true, true},
      {"tRUE", true, true},   {"FALSE", true, false}, {"yes", false, false},
      {"", false, false},     {"nan", false, false},  {"1x", false, false},
  };
  for (auto& C : Cases) {
    // Starting from the opposite value shows the call really wrote the result.
    bool Value = !C.Value;
    // Numbers convert by zero or not, so 2.5 is true and 0.0 false; True and False match in any
    // case, while nan and trailing text are refused.
    EXPECT_EQ(TryStrToBool(C.Text, Value), C.Valid) << C.Text;
    if (C.Valid) {
      EXPECT_EQ(Value, C.Value) << C.Text;
    }
  }
}

TEST(StrUtils, IntegerConversionTable) {
  struct {
    const char* Text;
    bool Valid;
    int32_t Value;
  } Cases[] = {
      {"42", true, 42},          {" -7 ", true, -7},
      {"$ff", true, 255},        {"0x10", true, 16},
      {"$FFFFFFFF", true, -1},   {"2147483647", true, 2147483647},
      {"2147483648", false, 0},  {"-2147483648", true, INT32_MIN},
      {"", false, 0},            {"$", false, 0},
      {"12a", false, 0},         {"1.5", false, 0},
  };
  for (auto& C : Cases) {
    int32_t Value = 0;
    // Spaces around the number are allowed, and $ and 0x mark hex. An eight-digit hex value wraps
    // into the sign bit, so $FFFFFFFF is -1, while a decimal 2147483648 is out of range.
    EXPECT_EQ(TryStrToInt(C.Text, Value), C.Valid) << C.Text;
    if (C.Valid) {
      EXPECT_EQ(Value, C.Value) << C.Text;
    }
  }
  try {
    StrToInt("abc");
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "'abc' is not a valid integer value");
  }
}

TEST(StrUtils, FloatsIgnoreTheUserLocale) {
  // This locale's decimal mark is a comma; StrToFloat still wants a point.
  const char* Old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_DOUBLE_EQ(StrToFloat("1.25"), 1.25);
  EXPECT_DOUBLE_EQ(StrToFloat("-3e2"), -300);
  EXPECT_THROW(StrToFloat("1,25"), EConvertError);
  // Old is null when that locale is not installed, and then nothing was changed.
  if (Old) std::setlocale(LC_NUMERIC, "C");
  EXPECT_TRUE(SameText("TLiveBonus", "tlivebonus"));
  EXPECT_FALSE(SameText("abc", "abd"));
}

TEST(StrUtils, Utf8CutKeepsWholeCharacters) {
  struct {
    const char* Text;
    size_t Max;
    const char* Cut;
  } Cases[] = {
      {"Hans", 16, "Hans"},
      {"Hans", 2, "Ha"},
      {"日本", 5, "日"},
      {"日本", 6, "日本"},
      {"aé", 2, "a"},
      {"😀", 3, ""},
      {"a\xA9\xA9\x62", 3, "a\xA9\xA9"},  // malformed bytes count one by one
      {"ab\xE6\x97", 3, "ab\xE6"},        // so does a cut-off sequence
      {"", 0, ""},
  };
  // Max counts bytes: 日 and 本 take three each, so 5 keeps one and 6 keeps both; é takes two, so 2
  // keeps only a.
  for (auto& C : Cases) EXPECT_EQ(CutUtf8(C.Text, C.Max), C.Cut) << C.Text << " " << C.Max;
}

TEST(StrUtils, ACharacterCutShortAtTheEndIsDropped) {
  struct {
    const char* Text;
    const char* Left;
  } Cases[] = {
      {"ab\xE6\x97", "ab"},    // two of three bytes
      {"ab\xE6", "ab"},        // a lead byte alone
      {"a\xF0\x9F\x98", "a"},  // three of four
      {"ab日", "ab日"},        // whole
      {"a\xA9", "a\xA9"},      // a stray continuation byte is not a cut
      {"a\xFF", "a\xFF"},      // nor a byte that starts nothing
      {"", ""},
  };
  // Only a lead byte with too few continuation bytes after it is removed.
  for (auto& C : Cases) EXPECT_EQ(WithoutCutCharacter(C.Text), C.Left) << C.Text;
}
