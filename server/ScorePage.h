// The score table as a web page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ScoreStore.h"

namespace zendrik::scores {

// Text with &, <, >, " and ' replaced by entities, safe both between tags
// and inside quoted attributes.
std::string EscapeHtml(std::string_view Text);

// A UTF-8 HTML page with one row per entry (rank, name, score, country),
// ranked in the order given.
std::string RenderScorePage(const std::vector<TScoreEntry>& Entries);

}  // namespace zendrik::scores
