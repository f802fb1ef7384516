#include "ScorePage.h"

namespace zendrik::scores {

std::string EscapeHtml(std::string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (char C : Text) {
    switch (C) {
      case '&':
        Result += "&amp;";
        break;
      case '<':
        Result += "&lt;";
        break;
      case '>':
        Result += "&gt;";
        break;
      case '"':
        Result += "&quot;";
        break;
      case '\'':
        Result += "&#39;";
        break;
      default:
        Result += C;
    }
  }
  return Result;
}

std::string RenderScorePage(const std::vector<TScoreEntry>& Entries) {
  std::string Page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>Zendrik &ndash; best scores</title>\n"
      "<style>td.n{text-align:right}td.v{text-align:center}</style>\n"
      "</head>\n"
      "<body>\n"
      "<h1>Zendrik &ndash; best scores</h1>\n";
  if (Entries.empty()) return Page + "<p>No scores yet.</p>\n</body>\n</html>\n";
  Page +=
      "<table>\n"
      "<thead><tr><th>Rank</th><th>Name</th><th>Score</th><th>Country</th><th>Verified</th>"
      "</tr></thead>\n"
      "<tbody>\n";
  int Rank = 0;
  for (const auto& E : Entries) {
    Page += "<tr><td class=\"n\">" + std::to_string(++Rank) + "</td><td>" + EscapeHtml(E.Name) +
            "</td><td class=\"n\">" + std::to_string(E.Score) + "</td><td>" +
            EscapeHtml(E.Country) + "</td><td class=\"v\">" +
            (E.Verified ? "<span title=\"proved by the service's own run of the game\">&#10003;"
                          "</span>"
                        : "") +
            "</td></tr>\n";
  }
  return Page + "</tbody>\n</table>\n</body>\n</html>\n";
}

}  // namespace zendrik::scores
