#pragma once
// The values of the big-data benchmarks' generated CSV files: standard normal values from a 64-bit LCG
// (Box-Muller), so the files are the same on every run.

#include <cmath>
#include <cstdint>

namespace norvatek::bench {

struct Draws {
    std::uint64_t state = 42;
    double uniform() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) + 0.5) * 0x1.0p-53;
    }
    double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform()); }
};

}  // namespace norvatek::bench
