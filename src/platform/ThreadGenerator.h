#pragma once
// A generator of the thread's own in place of the process-wide one (platform/Random.h).

#include <cstdint>
#include <random>

namespace norvatek::platform::random {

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
