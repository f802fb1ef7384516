// The program's one random generator. It is seeded once at start, from the
// clock or, for reproducible runs, with a given seed.
#pragma once

#include <cstdint>

namespace zendrik {

// A whole number drawn uniformly from 0 .. Range - 1; 0 when Range < 1.
int Random(int Range);
// Seeds the generator from the main clock.
void Randomize();
// Seeds the generator with Seed: the same seed gives the same draws.
void RandSeed(uint32_t Seed);
// A digest of the generator's whole state: two runs that drew the same
// numbers from the same seed agree on it.
uint64_t RandomStateDigest();

}  // namespace zendrik
