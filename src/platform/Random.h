#pragma once
// The one process-wide random generator. Seeded from the system at start; a Part that takes a seed, and
// every test, reseeds it. Draws are serialised, so parallel evaluations may share it safely.

#include <cstdint>
#include <random>

namespace norvatek::platform::random {

void seed(std::uint64_t value);
// Reseeds from the system's entropy source.
void seedFromSystem();

std::uint64_t nextUInt64();
// Uniform in [0, 1).
double nextDouble();
// Uniform in [0, bound) without modulo bias; bound must be > 0 (0 gives 0).
std::uint64_t nextBounded(std::uint64_t bound);
int nextInt(int bound);
bool nextBool();
// Standard normal.
double nextGaussian();

// Direct access for bulk work on the interface thread (std::shuffle and the like); not serialised.
std::mt19937_64& generator();

}  // namespace norvatek::platform::random
