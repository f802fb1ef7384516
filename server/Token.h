// The tokens the version reply hands out: each lets one score in.
#pragma once

#include <string>
#include <string_view>

namespace zendrik::scores {

// 128 bits from the kernel's random source as 32 lowercase hex digits:
// not guessable, so a score cannot be sent without asking for a token.
// Throws std::runtime_error when the kernel gives no random bytes.
std::string NewToken();

// Whether Text could be a token NewToken made.
bool IsTokenShaped(std::string_view Text);

}  // namespace zendrik::scores
