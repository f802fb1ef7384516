/*
 * Splits a query string on '&' into name-value pairs and decodes each half with Unescape. A broken
 * escape, an empty name or a repeated name rejects the whole query, and the error text never
 * includes the name.
 */
#include "QueryString.h"

#include <optional>

namespace zendrik::scores {
namespace {

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '+') {
      Result += ' ';
    } else if (C != '%') {
      Result += C;
    } else {
      if (I + 2 >= Text.size()) return std::nullopt;
      const int High = HexValue(Text[I + 1]), Low = HexValue(Text[I + 2]);
      if (High < 0 || Low < 0) return std::nullopt;
      // For "%4a", High is 4 and Low is 10, so the byte added is 74.
      Result += static_cast<char>(High * 16 + Low);
      I += 2;
    }
  }
  return Result;
}

}  // namespace

TQuery ParseQueryString(std::string_view Text) {
  TQuery Query;
  while (!Text.empty()) {
    const size_t Amp = Text.find('&');
    const std::string_view Part = Text.substr(0, Amp);
    Text = Amp == std::string_view::npos ? std::string_view() : Text.substr(Amp + 1);
    // Empty parts, from "&&" or a trailing '&', are skipped rather than rejected.
    if (Part.empty()) continue;
    const size_t Eq = Part.find('=');
    const auto Name = Unescape(Part.substr(0, Eq));
    const auto Value = Unescape(Eq == std::string_view::npos ? "" : Part.substr(Eq + 1));
    if (!Name || !Value) return {{}, "broken %-escape in the query"};
    if (Name->empty()) return {{}, "query parameter without a name"};
    // The name is not echoed: the reason must stay one clean line.
    if (!Query.Params.emplace(*Name, *Value).second)
      return {{}, "a query parameter is given twice"};
  }
  return Query;
}

}  // namespace zendrik::scores
