// Small helpers shared by the test suites.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace zendrik::test {

// The message of what Action throws; empty when it throws nothing.
inline std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "";
}

}  // namespace zendrik::test
