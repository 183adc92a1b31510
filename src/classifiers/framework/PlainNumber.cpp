#include "classifiers/framework/PlainNumber.h"

#include <array>
#include <charconv>
#include <cmath>

namespace norvatek {

std::string plainNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0";  // also -0
    // Fixed notation of the shortest round-trip digits; 330 places hold the smallest subnormal.
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace norvatek
