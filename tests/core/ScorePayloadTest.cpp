/*
 * Tests the score payload: a bar-separated text of fixed fields that is encoded 5 bits per symbol
 * into PayloadAlphabet, and decoded and parsed back. BuildScorePayload pads with a `z=` field of
 * zeros so the byte count is a multiple of 5. Every 5 bytes, 40 bits, then become exactly 8
 * symbols. TokenOfReply picks a token out of a server reply.
 */
#include "core/ScorePayload.h"

#include <gtest/gtest.h>

namespace zendrik {
namespace {

TEST(ScorePayloadTest, DefaultsWithScoreZeroAndNoTokenGiveTheEightyCharacterParameter) {
  const std::string P = BuildScorePayload("Player", 0, "", "USA");
  // The 50 bytes here make 400 bits, hence 80 symbols.
  EXPECT_EQ(P, "type=0|name=Player|score=0|key=X|p=|add=USA|z=0000");
  const std::string E = EncodePayload(P);
  EXPECT_EQ(E.size(), 80u);
  EXPECT_EQ(E.find_first_not_of(PayloadAlphabet), std::string::npos);
  // "type=" is the groups 14 17 28 23 0 25 9 29.
  std::string Expected;
  // Five bytes are 40 bits, exactly 8 symbols, so the first 8 symbols encode "type=" alone.
  for (int V : {14, 17, 28, 23, 0, 25, 9, 29}) Expected += PayloadAlphabet[V];
  EXPECT_EQ(E.substr(0, 8), Expected);
  EXPECT_EQ(DecodePayload(E), P);
}

TEST(ScorePayloadTest, NonAsciiNamesTravelAsTheirBytesAndComeBackWhole) {
  const std::string Name = "J\xC3\xB6rg \xE2\x98\x85";  // "Jörg ★"
  const std::string P = BuildScorePayload(Name, 123456, "tok", "\xC3\x96sterreich");
  // The fill is chosen from the byte length, so it also covers multibyte UTF-8 names.
  ASSERT_EQ(P.size() % 5, 0u);
  const std::string E = EncodePayload(P);
  EXPECT_EQ(E.size(), P.size() * 8 / 5);
  const auto Parsed = ParseScorePayload(*DecodePayload(E));
  ASSERT_TRUE(Parsed);
  EXPECT_EQ(Parsed->Name, Name);
  EXPECT_EQ(Parsed->Score, "123456");
  EXPECT_EQ(Parsed->Token, "tok");
  EXPECT_EQ(Parsed->Country, "\xC3\x96sterreich");
  EXPECT_EQ(Parsed->Type, "0");
  EXPECT_EQ(Parsed->Key, "X");
}

TEST(ScorePayloadTest, TheTokenIsTheFifthFieldOfTheReply) {
  const struct {
    const char* Reply;
    const char* Token;
  } Cases[] = {
      {"OK|1|2|3|4|5", "4"},   {"OK|1|2|3|4|5|6|7", "4"}, {"OK", ""},
      {"OK|1|2|3|4", ""},      {"", ""},                  {"OK|1|2|3||5", ""},
      {"ERR|a|b|c|tk|", "tk"}, {"||||x|", "x"},
  };
  for (const auto& C : Cases) EXPECT_EQ(TokenOfReply(C.Reply), C.Token) << C.Reply;
}

TEST(ScorePayloadTest, EncodingPadsBitCountsThatAreNotMultiplesOfFive) {
  // One byte: eight bits get two zero bits in front, so 0xFF reads 00111 11111.
  const std::string E = EncodePayload("\xFF");
  ASSERT_EQ(E.size(), 2u);
  EXPECT_EQ(E[0], PayloadAlphabet[7]);
  EXPECT_EQ(E[1], PayloadAlphabet[31]);
  // An empty input gives an empty output, not padding.
  EXPECT_EQ(EncodePayload(""), "");
}

TEST(ScorePayloadTest, MalformedTextIsRefused) {
  EXPECT_FALSE(DecodePayload("HKMPRTV"));    // not a multiple of eight
  EXPECT_FALSE(DecodePayload("HKMPRTV0"));   // '0' is not a symbol
  EXPECT_FALSE(DecodePayload("hkmprtvx"));   // symbols are upper case
  // An empty text decodes to an empty string, not to nothing.
  EXPECT_EQ(DecodePayload(""), std::string());
  for (const char* Payload : {
           "type=0|name=a|score=1|key=X|p=|add=|z=",
           "type=0|name=a|score=1|key=X|p=|add=",                 // a field missing
           "type=0|name=a|b|score=1|key=X|p=|add=|z=",            // a bar inside the name
           "name=a|type=0|score=1|key=X|p=|add=|z=",              // order
           "type=0|name=a|score=1|key=X|p=|add=|z=01",            // fill not zeros
       }) {
    // Only the first text has every field, in order, with a zero-only fill.
    const bool First = std::string_view(Payload) == "type=0|name=a|score=1|key=X|p=|add=|z=";
    EXPECT_EQ(ParseScorePayload(Payload).has_value(), First) << Payload;
  }
}

}  // namespace
}  // namespace zendrik
