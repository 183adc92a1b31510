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

// While alive, every draw and reseed made on the constructing thread uses a generator of its own, seeded
// with `value`, instead of the process-wide one. Work split over threads (the chunks of a big-data job)
// thus draws the same numbers on any thread. Scopes nest; each must end on the thread that made it.
class ThreadGenerator {
public:
    explicit ThreadGenerator(std::uint64_t value);
    ~ThreadGenerator();
    ThreadGenerator(const ThreadGenerator&) = delete;
    ThreadGenerator& operator=(const ThreadGenerator&) = delete;

private:
    std::mt19937_64 m_engine;
    std::mt19937_64* m_previous;
};

}  // namespace norvatek::platform::random
