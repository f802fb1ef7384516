/*
 * Builds the HTML of the best-scores page from a TScorePageView: a header, a form to choose the
 * country, then either a notice or a table of ranked rows with page navigation. Every text that
 * comes from the store passes through ShownText, which masks bidirectional control characters and
 * then HTML-escapes. Links carry the country percent-encoded and are escaped again for use in
 * attributes.
 */
#include "ScorePage.h"

#include <ctime>

#include "ScoreService.h"

namespace zendrik::scores {

namespace {

// The address of another page of the same table, ready for an attribute.
std::string PageLink(const TScorePageView& View, size_t Page) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Link = std::string(ScriptPath) + "?prg=Zendrik&show&type=0";
  if (View.VerifiedAsked) Link += "&verified=1";
  if (View.Country) {
    Link += "&country=";
    // Unreserved characters stay as they are. Every other byte, including each byte of a multibyte
    // character, becomes %XX in uppercase hex; for example, a space becomes %20.
    for (const unsigned char C : *View.Country) {
      const bool Plain = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
                         (C >= '0' && C <= '9') || C == '-' || C == '.' || C == '_' || C == '~';
      if (Plain) {
        Link += static_cast<char>(C);
      } else {
        Link += '%';
        Link += Hex[C >> 4];
        Link += Hex[C & 15];
      }
    }
  }
  // Page 1 gets no page parameter, so its link is the table's plain address.
  if (Page > 1) Link += "&page=" + std::to_string(Page);
  // Escaped because the '&' separators must not be read as entities inside the href attribute.
  return EscapeHtml(Link);
}

std::string Day(int64_t Time) {
  const std::time_t T = static_cast<std::time_t>(Time);
  std::tm Utc{};
  char Text[32] = "";
  // If gmtime_r fails, the date stays empty rather than holding undefined text.
  if (gmtime_r(&T, &Utc)) std::strftime(Text, sizeof Text, "%Y-%m-%d", &Utc);
  return Text;
}

// Name and country sit inside bdi so that right-to-left text cannot reorder the neighbouring
// cells.
std::string Row(const TScoreEntry& E, size_t Rank) {
  return "<tr><td class=\"rank\">" + std::to_string(Rank) + "</td><td class=\"name\"><bdi>" +
         ShownText(E.Name) + "</bdi></td><td class=\"country\"><bdi>" + ShownText(E.Country) +
         "</bdi></td><td class=\"score\">" + std::to_string(E.Score) +
         "</td><td class=\"date\"><time datetime=\"" + Day(E.Time) + "\">" + Day(E.Time) +
         "</time></td><td class=\"v\">" +
         (E.Verified ? "<span title=\"proved by the service's own run of the game\">&#10003;"
                       "<span class=\"hidden\"> verified</span></span>"
                     : "") +
         "</td></tr>\n";
}

// The hidden fields repeat the fixed parameters so the form reaches the same table. No page is
// sent, so a new choice starts at page 1.
std::string CountryChoice(const TScorePageView& View) {
  std::string Form = "<form method=\"get\" action=\"" + std::string(ScriptPath) +
                     "\">\n<input type=\"hidden\" name=\"prg\" value=\"Zendrik\">"
                     "<input type=\"hidden\" name=\"show\" value=\"\">"
                     "<input type=\"hidden\" name=\"type\" value=\"0\">";
  if (View.VerifiedAsked) Form += "<input type=\"hidden\" name=\"verified\" value=\"1\">";
  Form +=
      "\n<label for=\"country\">Country</label>\n<select id=\"country\" name=\"country\">"
      "<option value=\"\">All countries</option>";
  for (const std::string& Name : View.Countries) {
    Form += "<option value=\"" + EscapeHtml(Name) + "\"" +
            (View.Country == Name ? " selected" : "") + ">" + ShownText(Name) + "</option>";
  }
  return Form + "</select>\n<button type=\"submit\">Show</button>\n</form>\n";
}

std::string Navigation(const TScorePageView& View) {
  std::string Nav = "<nav aria-label=\"Pages of the table\">\n";
  // The previous link appears only on pages 2 through Pages. Past the end, the right-hand slot
  // links to the first page instead.
  Nav += View.Page > 1 && View.Page <= View.Pages
             ? "<a rel=\"prev\" href=\"" + PageLink(View, View.Page - 1) +
                   "\">&larr; Better scores</a>"
             : std::string("<span></span>");
  Nav +=
      "<span>Page " + std::to_string(View.Page) + " of " + std::to_string(View.Pages) + "</span>";
  if (View.Page < View.Pages) {
    Nav += "<a rel=\"next\" href=\"" + PageLink(View, View.Page + 1) + "\">More scores &rarr;</a>";
  } else if (View.Page > View.Pages) {
    Nav += "<a href=\"" + PageLink(View, 1) + "\">First page</a>";
  } else {
    Nav += "<span></span>";
  }
  return Nav + "\n</nav>\n";
}

}  // namespace

// Escapes both quote characters, so the result fits in text and in attributes quoted either way.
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

std::string ShownText(std::string_view Text) {
  // U+061C, U+200E, U+200F, U+202A-U+202E and U+2066-U+2069 in UTF-8.
  std::string Plain;
  Plain.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    const auto Byte = [&](size_t K) { return static_cast<unsigned char>(Text[K]); };
    size_t Length = 0;
    // A sequence is matched only when all of its bytes lie within Text; one cut off at the end is
    // copied unchanged.
    if (I + 1 < Text.size() && Byte(I) == 0xD8 && Byte(I + 1) == 0x9C) {
      Length = 2;
    } else if (I + 2 < Text.size() && Byte(I) == 0xE2) {
      const unsigned char B1 = Byte(I + 1), B2 = Byte(I + 2);
      if ((B1 == 0x80 && (B2 == 0x8E || B2 == 0x8F || (B2 >= 0xAA && B2 <= 0xAE))) ||
          (B1 == 0x81 && B2 >= 0xA6 && B2 <= 0xA9)) {
        Length = 3;
      }
    }
    if (Length == 0) {
      Plain += Text[I];
      continue;
    }
    // Each masked sequence, whether two or three bytes long, becomes these same three bytes.
    Plain += "\xEF\xBF\xBD";
    I += Length - 1;
  }
  return EscapeHtml(Plain);
}

std::string RenderScorePage(const TScorePageView& View) {
  // Escaped once here and placed directly in front of each asset file name.
  const std::string Assets = EscapeHtml(View.Assets);
  std::string Page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Zendrik &ndash; best scores</title>\n"
      "<link rel=\"stylesheet\" href=\"" +
      Assets + "zendrik.css\">\n<link rel=\"icon\" href=\"" + Assets +
      "zendrik.png\">\n"
      "</head>\n"
      "<body>\n"
      "<header>\n<img src=\"" +
      Assets +
      "zendrik.png\" alt=\"\" width=\"64\" height=\"64\">\n"
      "<div><h1>Zendrik</h1><p>The best pilots of the Zendrik interceptor</p></div>\n"
      "</header>\n<main>\n" +
      CountryChoice(View);
  const std::string Whose = View.Country ? " from " + ShownText(*View.Country) : "";
  // Checked before the empty case, so a page beyond the last, for example page 3 of 2, gets a
  // notice and a link back to page 1 instead of a table.
  if (View.Page > View.Pages) {
    return Page + "<p class=\"empty\">The table has no page " + std::to_string(View.Page) +
           ".</p>\n" + Navigation(View) + "</main>\n</body>\n</html>\n";
  }
  if (View.Entries.empty()) {
    return Page + "<p class=\"empty\">No scores" + Whose + " yet.</p>\n</main>\n</body>\n</html>\n";
  }
  Page += "<table>\n<caption>Best scores" + Whose + (View.VerifiedAsked ? ", verified" : "") +
          ": page " + std::to_string(View.Page) + " of " + std::to_string(View.Pages) + ", " +
          std::to_string(View.Total) + (View.Total == 1 ? " score" : " scores") +
          "</caption>\n"
          "<colgroup><col class=\"rank\"><col class=\"name\"><col class=\"country\">"
          "<col class=\"score\"><col class=\"date\"><col class=\"v\"></colgroup>\n"
          "<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Name</th>"
          "<th scope=\"col\">Country</th><th scope=\"col\" class=\"score\">Score</th>"
          "<th scope=\"col\">Date</th><th scope=\"col\"><abbr title=\"Verified\">&#10003;</abbr>"
          "</th></tr></thead>\n<tbody>\n";
  // Ranks continue from FirstRank, which the view sets for this page, and go up by one for each
  // row.
  size_t Rank = View.FirstRank;
  for (const TScoreEntry& E : View.Entries) Page += Row(E, Rank++);
  return Page + "</tbody>\n</table>\n" + Navigation(View) + "</main>\n</body>\n</html>\n";
}

}  // namespace zendrik::scores
