// What a score submission must hold before it is stored. The game never
// sends anything else, so whatever breaks a rule is refused, not repaired.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ScorePayload.h"

namespace zendrik::scores {

// The game's names are at most 16 characters; this leaves room for any
// script while keeping rows and pages small.
inline constexpr size_t MaxTextBytes = 64;

// Valid UTF-8 (shortest forms only, no surrogates) without control
// characters (C0, DEL, C1), which have no place on the score page.
bool IsCleanText(std::string_view Text);

// The value of decimal digits that fit a non-negative int32; none for a
// sign, any other character, the empty text or a larger number.
std::optional<int32_t> ParseScoreValue(std::string_view Digits);

// Why Submission breaks a rule, or the empty text when it keeps them all.
// The token is only checked for its shape here; whether it is valid is the
// store's business.
std::string SubmissionFault(const TScoreSubmission& Submission);

}  // namespace zendrik::scores
