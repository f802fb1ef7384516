// The text the game sends to the online score service and the service reads
// back: the payload of a submission, its base-32 encoding with the shared
// alphabet, and the token taken from the version reply. Both the game and
// the score service use this one definition of the format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zendrik {

// The 32 symbols of the encoding, symbol v at index v.
inline constexpr std::string_view PayloadAlphabet = "HKMPRTVXZACEFJLNQSUWYBD897654321";

// Eight bits per byte, most significant first, cut into groups of five and
// written as alphabet symbols. P's length must be a multiple of 5 (a bit
// count not divisible by five is padded with zero bits in front).
std::string EncodePayload(std::string_view P);
// The inverse for any text whose length is a multiple of 8 made only of
// alphabet symbols; none otherwise.
std::optional<std::string> DecodePayload(std::string_view Encoded);

// The fifth "|"-separated field of the version reply, or the empty text
// when the reply has fewer than five "|".
std::string TokenOfReply(std::string_view Reply);

struct TScoreSubmission {
  std::string Type;
  std::string Name;
  std::string Score;  // decimal digits as sent
  std::string Key;
  std::string Token;
  std::string Country;
};

// "type=0|name=…|score=…|key=X|p=…|add=…|z=" filled with "0" to a multiple
// of five characters. The name and country are sent as their UTF-8 bytes.
std::string BuildScorePayload(const std::string& Name, int32_t Score, const std::string& Token,
                              const std::string& Country);
// Splits a decoded payload into its fields; none when the fields are not
// exactly those BuildScorePayload writes, in its order, or the fill after
// "z=" is anything but zeros.
std::optional<TScoreSubmission> ParseScorePayload(std::string_view Payload);

}  // namespace zendrik
