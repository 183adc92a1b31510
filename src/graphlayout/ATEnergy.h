#pragma once
// The energy summary of one simulation step: sum, largest and mean of the particles' squared speeds.

#include <cstdint>

namespace norvatek {

struct ATEnergy {
    double sum = 0.0;
    double max = 0.0;
    double mean = 0.0;
    std::uint64_t count = 0;

    bool operator==(const ATEnergy&) const = default;
};

}  // namespace norvatek
