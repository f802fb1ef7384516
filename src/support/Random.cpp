/*
 * Keeps one Mersenne Twister engine, created on first use, behind every function here, so all
 * callers share one sequence and reseeding restarts it for everyone.
 */
#include "support/Random.h"

#include <random>
#include <sstream>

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

uint64_t RandomStateDigest() {
  std::ostringstream State;
  // The engine's text form holds its whole state.
  State << Generator();
  uint64_t Hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char Ch : State.str()) Hash = (Hash ^ Ch) * 1099511628211ull;
  return Hash;
}

}  // namespace zendrik
