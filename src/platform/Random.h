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

// The finalizer of splitmix64: neighbouring inputs give unrelated outputs (seeds derived from one seed,
// mixes of addresses whose sums tell sets apart).
constexpr std::uint64_t mixBits(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace norvatek::platform::random
