/*
 * Serves random draws from one lazily seeded engine behind a mutex, unless the calling thread has
 * put its own engine in place with a ThreadGenerator. Every draw goes through engine(), which
 * makes that choice, so seed() also acts on the thread's own engine while one is installed. The
 * mutex is not recursive: public functions take it once and call helpers that do not.
 */
#include "platform/Random.h"
#include "platform/ThreadGenerator.h"

#include <limits>
#include <mutex>

namespace norvatek::platform::random {
namespace {

std::mutex g_randomMutex;
thread_local std::mt19937_64* t_engine = nullptr;

std::mt19937_64& engine() {
    if (t_engine) return *t_engine;
    static std::mt19937_64 e{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    return e;
}

// The caller holds the mutex. For a bound of 10 the largest 64-bit value leaves remainder 5, so
// limit is that value minus 5, a multiple of 10; draws from limit up are repeated.
std::uint64_t boundedUnlocked(std::uint64_t bound) {
    if (bound == 0) return 0;
    // Rejection of the short top range keeps every residue equally likely.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % bound;
    std::uint64_t x;
    do {
        x = engine()();
    } while (x >= limit);
    return x % bound;
}

}  // namespace

void seed(std::uint64_t value) {
    std::lock_guard lock(g_randomMutex);
    engine().seed(value);
}

void seedFromSystem() {
    std::random_device device;
    seed((static_cast<std::uint64_t>(device()) << 32) ^ device());
}

std::uint64_t nextUInt64() {
    std::lock_guard lock(g_randomMutex);
    return engine()();
}

double nextDouble() {
    std::lock_guard lock(g_randomMutex);
    // Keeps the top 53 bits, as many as a double holds exactly; the largest result is 1 - 2^-53,
    // so 1 is never reached.
    return static_cast<double>(engine()() >> 11) * 0x1.0p-53;
}

std::uint64_t nextBounded(std::uint64_t bound) {
    std::lock_guard lock(g_randomMutex);
    return boundedUnlocked(bound);
}

int nextInt(int bound) { return bound <= 0 ? 0 : static_cast<int>(nextBounded(static_cast<std::uint64_t>(bound))); }

bool nextBool() { return (nextUInt64() >> 63) != 0; }

double nextGaussian() {
    std::lock_guard lock(g_randomMutex);
    // A new distribution for each call carries no spare value over, so a reseed fully determines
    // what follows.
    std::normal_distribution<double> normal;
    return normal(engine());
}

std::mt19937_64& generator() { return engine(); }

// The previous engine is kept, so these objects nest; each must be destroyed on the thread that
// created it, innermost first.
ThreadGenerator::ThreadGenerator(std::uint64_t value) : m_engine(value), m_previous(t_engine) { t_engine = &m_engine; }

ThreadGenerator::~ThreadGenerator() { t_engine = m_previous; }

}  // namespace norvatek::platform::random
