// The query string of a request to the score script, read by the service
// itself so that what it checks is exactly the bytes the client sent.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace zendrik::scores {

// Parameter names to values, both with their %XX escapes and '+' decoded.
// A name given without "=" has the empty value.
using TQueryParams = std::map<std::string, std::string, std::less<>>;

struct TQuery {
  TQueryParams Params;
  std::string Error;  // why the text is not a query; empty when it is one
};

// Splits "a=1&b&c=x%20y" into its parameters. A broken escape, a parameter
// without a name or a name given twice makes it an error: a client that
// sends such a query is not one of ours, and guessing its meaning would
// only hide that.
TQuery ParseQueryString(std::string_view Text);

}  // namespace zendrik::scores
