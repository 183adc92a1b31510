#include "segmentation/mixlib/MixtureRandom.h"

#include <chrono>
#include <cmath>

namespace norvatek {

namespace {

// Any fixed key serves; these are the first words of the fractional part of pi.
constexpr std::uint32_t kKey[4] = {0x243F6A88u, 0x85A308D3u, 0x13198A2Eu, 0x03707344u};
constexpr std::uint32_t kDelta = 0x9E3779B9u;

struct State {
    std::uint32_t w0 = 123456789u;
    std::uint32_t w1 = 987654321u;
};

thread_local State tState;

}  // namespace

double mixtureRandom() {
    std::uint32_t w0 = tState.w0;
    std::uint32_t w1 = tState.w1;
    std::uint32_t sum = 0;
    for (int round = 0; round < 8; ++round) {
        sum += kDelta;
        w0 += ((w1 << 4) + kKey[0]) ^ (w1 + sum) ^ ((w1 >> 5) + kKey[1]);
        w1 += ((w0 << 4) + kKey[2]) ^ (w0 + sum) ^ ((w0 >> 5) + kKey[3]);
    }
    tState.w0 = w0;
    tState.w1 = w1;
    constexpr double kTwo32 = 4294967296.0;
    const double value = (static_cast<double>(w1) + static_cast<double>(w0) / kTwo32) / kTwo32;
    // With w1 = 2^32 - 1 and w0 close to 2^32 the sum rounds up to exactly 1; keep the half-open range.
    return value < 1.0 ? value : std::nextafter(1.0, 0.0);
}

std::uint64_t seedMixtureRandom() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    const std::uint64_t seconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(millis / 1000));
    const std::uint64_t seed = seconds << 32 | static_cast<std::uint64_t>(millis % 1000);
    seedMixtureRandom(seed);
    return seed;
}

void seedMixtureRandom(std::uint64_t seed) {
    tState.w0 = static_cast<std::uint32_t>(seed >> 32);
    tState.w1 = static_cast<std::uint32_t>(seed);
    mixtureRandom();
}

void setMixtureRandomState(std::uint32_t w0, std::uint32_t w1) {
    tState.w0 = w0;
    tState.w1 = w1;
}

}  // namespace norvatek
