/*
 * Makes score tokens from the kernel's random bytes as lowercase hex, and checks that a text has
 * exactly that shape: 32 characters, each one of the 16 digits NewToken writes.
 */
#include "Token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace zendrik::scores {
namespace {

constexpr size_t TokenBytes = 16;
constexpr std::string_view HexDigits = "0123456789abcdef";

}  // namespace

std::string NewToken() {
  std::array<unsigned char, TokenBytes> Bytes;
  size_t Filled = 0;
  while (Filled < Bytes.size()) {
    // getrandom may fill fewer bytes than asked, or be cut short by a signal (EINTR); the loop
    // goes on until all 16 bytes are filled.
    const ssize_t Got = getrandom(Bytes.data() + Filled, Bytes.size() - Filled, 0);
    if (Got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes for a token");
    }
    Filled += static_cast<size_t>(Got);
  }
  std::string Token;
  for (unsigned char B : Bytes) {
    // High half of the byte first, so the byte 0xA7 becomes "a7".
    Token += HexDigits[B >> 4];
    Token += HexDigits[B & 15];
  }
  return Token;
}

bool IsTokenShaped(std::string_view Text) {
  return Text.size() == TokenBytes * 2 &&
         Text.find_first_not_of(HexDigits) == std::string_view::npos;
}

}  // namespace zendrik::scores
