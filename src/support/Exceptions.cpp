/*
 * Builds printf-style messages into strings, and gives the exception family its formatting
 * constructors and the class-name lookup used in logs.
 */
#include "support/Exceptions.h"

#include <cstdarg>
#include <cstdio>

namespace zendrik {

std::string Format(const char* Fmt, ...) {
  va_list Args;
  va_start(Args, Fmt);
  va_list Copy;
  va_copy(Copy, Args);
  // A first pass without a buffer measures the text, using a copy because use consumes a va_list.
  // For example, "%d" with 42 measures 2, gets a buffer of 3 for the null, and is cut back to 2.
  const int Length = std::vsnprintf(nullptr, 0, Fmt, Copy);
  va_end(Copy);
  std::string Result;
  // A length of zero or an encoding failure leaves the result empty.
  if (Length > 0) {
    Result.resize(static_cast<size_t>(Length) + 1);
    std::vsnprintf(Result.data(), Result.size(), Fmt, Args);
    Result.resize(static_cast<size_t>(Length));
  }
  va_end(Args);
  return Result;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
ExException::ExException(const char* Fmt, int Arg) : Exception(Format(Fmt, Arg)) {}
ExException::ExException(const char* Fmt, int Arg1, int Arg2)
    : Exception(Format(Fmt, Arg1, Arg2)) {}
#pragma GCC diagnostic pop

const char* ErrorClassName(const std::exception& E) {
  if (auto* Own = dynamic_cast<const Exception*>(&E)) return Own->ClassName();
  return "Exception";
}

}  // namespace zendrik
