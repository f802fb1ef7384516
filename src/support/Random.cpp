#include "support/Random.h"

#include <random>

#include "support/TimerQueue.h"

namespace zendrik {

namespace {
std::mt19937& Generator() {
  static std::mt19937 Engine;
  return Engine;
}
}  // namespace

int Random(int Range) {
  if (Range < 1) return 0;
  return std::uniform_int_distribution<int>(0, Range - 1)(Generator());
}

void Randomize() { RandSeed(static_cast<uint32_t>(MainClock().NowMs())); }

void RandSeed(uint32_t Seed) { Generator().seed(Seed); }

}  // namespace zendrik
