// The score table as a web page: the game's colours and font, one page of
// the table at a time, a filter by country; no script and nothing from
// another host.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScoreStore.h"

namespace zendrik::scores {

// Text with &, <, >, " and ' replaced by entities, safe both between tags
// and inside quoted attributes.
std::string EscapeHtml(std::string_view Text);

// A name or a country as the page shows it: escaped, with the controls of
// writing direction (which could turn the rest of its row around) shown as
// U+FFFD. The page also isolates it in a <bdi>.
std::string ShownText(std::string_view Text);

// What one page of the table shows.
struct TScorePageView {
  std::vector<TScoreEntry> Entries;
  size_t FirstRank = 1;                // the rank of the first entry
  size_t Page = 1;                     // from 1
  size_t Pages = 1;                    // at least 1, also for an empty table
  size_t Total = 0;                    // the scores on all pages
  std::optional<std::string> Country;  // the filter, if any
  std::vector<std::string> Countries;  // for the filter's choice
  bool VerifiedAsked = false;          // verified=1 was asked: links keep it
  std::string Assets;                  // where the style sheet, font and icon are
};

// The page, in UTF-8.
std::string RenderScorePage(const TScorePageView& View);

}  // namespace zendrik::scores
