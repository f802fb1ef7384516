/*
 * Turns score submissions into text and back. BuildScorePayload joins the fields, and
 * EncodePayload writes the bytes as symbols of five bits each. DecodePayload does the reverse, and
 * ParseScorePayload splits the decoded text into fields again. TokenOfReply takes the token from
 * the version reply.
 */
#include "core/ScorePayload.h"

#include <array>
#include <vector>

namespace zendrik {

std::string EncodePayload(std::string_view P) {
  std::string Result;
  Result.reserve(P.size() * 8 / 5 + 1);
  // Bits waiting to be written; the front padding makes the count a multiple
  // of five before the first group is taken.
  const size_t BitCount = P.size() * 8;
  unsigned Pending = 0;
  // Zero bits go in front so that the total bit count is a multiple of five. For example, 3 bytes
  // are 24 bits, and 24 % 5 is 4, so 1 bit is added. That makes 25 bits, which is 5 symbols.
  int PendingBits = static_cast<int>((5 - BitCount % 5) % 5);
  for (unsigned char C : P) {
    Pending = (Pending << 8) | C;
    PendingBits += 8;
    while (PendingBits >= 5) {
      PendingBits -= 5;
      Result += PayloadAlphabet[(Pending >> PendingBits) & 31u];
    }
    // Only the bits not yet written are kept, so Pending holds at most 4 + 8 = 12 bits.
    Pending &= (1u << PendingBits) - 1;
  }
  return Result;
}

std::optional<std::string> DecodePayload(std::string_view Encoded) {
  // Eight symbols make 40 bits, which is exactly 5 bytes, so a valid length never leaves part of a
  // byte behind.
  if (Encoded.size() % 8 != 0) return std::nullopt;
  std::array<int, 256> Index;
  Index.fill(-1);
  for (size_t I = 0; I < PayloadAlphabet.size(); ++I)
    Index[static_cast<unsigned char>(PayloadAlphabet[I])] = static_cast<int>(I);
  std::string Result;
  Result.reserve(Encoded.size() * 5 / 8);
  unsigned Pending = 0;
  int PendingBits = 0;
  for (unsigned char C : Encoded) {
    const int V = Index[C];
    if (V < 0) return std::nullopt;
    Pending = (Pending << 5) | static_cast<unsigned>(V);
    PendingBits += 5;
    if (PendingBits >= 8) {
      PendingBits -= 8;
      Result += static_cast<char>((Pending >> PendingBits) & 0xFFu);
      Pending &= (1u << PendingBits) - 1;
    }
  }
  return Result;
}

std::string TokenOfReply(std::string_view Reply) {
  std::string_view S = Reply, T;
  // Each round takes the next field. Once a round finds no bar, T is empty, and every later round
  // leaves it empty too.
  for (int Round = 0; Round < 5; ++Round) {
    const size_t P = S.find('|');
    if (P == std::string_view::npos) {
      T = {};
    } else {
      T = S.substr(0, P);
      S = S.substr(P + 1);
    }
  }
  return std::string(T);
}

std::string BuildScorePayload(const std::string& Name, int32_t Score, const std::string& Token,
                              const std::string& Country) {
  std::string P = "type=0|name=" + Name + "|score=" + std::to_string(Score) + "|key=X|p=" + Token +
                  "|add=" + Country + "|z=";
  // The padding makes the length a multiple of five bytes. For example, 37 characters get 3 zeros
  // and become 40 bytes, which encode to 64 symbols: a multiple of 8, so DecodePayload accepts
  // them.
  P.append((5 - P.size() % 5) % 5, '0');
  return P;
}

std::optional<TScoreSubmission> ParseScorePayload(std::string_view Payload) {
  std::vector<std::string_view> Fields;
  for (size_t Start = 0;;) {
    const size_t Bar = Payload.find('|', Start);
    // When there is no bar, npos takes the rest of the text as the last field.
    Fields.push_back(Payload.substr(Start, Bar == std::string_view::npos ? Bar : Bar - Start));
    if (Bar == std::string_view::npos) break;
    Start = Bar + 1;
  }
  static constexpr std::array<std::string_view, 7> Keys = {"type=", "name=", "score=", "key=",
                                                           "p=",    "add=",  "z="};
  if (Fields.size() != Keys.size()) return std::nullopt;
  std::array<std::string, 7> Values;
  for (size_t I = 0; I < Keys.size(); ++I) {
    if (!Fields[I].starts_with(Keys[I])) return std::nullopt;
    Values[I] = std::string(Fields[I].substr(Keys[I].size()));
  }
  // An empty fill after "z=" also passes this check.
  if (Values[6].find_first_not_of('0') != std::string::npos) return std::nullopt;
  return TScoreSubmission{Values[0], Values[1], Values[2], Values[3], Values[4], Values[5]};
}

}  // namespace zendrik
