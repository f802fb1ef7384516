// Text conversions that read the same whatever the user's locale.
#pragma once

#include <cstdint>
#include <string>

namespace zendrik {

// Equal ignoring ASCII letter case.
bool SameText(const std::string& A, const std::string& B);
std::string LowerCase(std::string S);

// Decimal, or hexadecimal after "$" or "0x"; surrounding blanks allowed;
// must fit in 32 bits.
bool TryStrToInt(const std::string& S, int32_t& Value);
int32_t StrToInt(const std::string& S);  // "'%s' is not a valid integer value"
// A decimal real with "." as separator and an optional exponent.
bool TryStrToFloat(const std::string& S, double& Value);
double StrToFloat(const std::string& S);  // "'%s' is not a valid floating point value"
// A number (true when not zero) or True/False in any case.
bool TryStrToBool(const std::string& S, bool& Value);
bool StrToBool(const std::string& S);  // "'%s' is not a valid boolean value"

}  // namespace zendrik
