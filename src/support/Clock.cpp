/*
 * Reads std::chrono::steady_clock, which never runs backwards, and truncates its time since epoch
 * to whole milliseconds.
 */
#include "support/Clock.h"

#include <chrono>

namespace zendrik {

uint64_t TRealClock::NowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace zendrik
