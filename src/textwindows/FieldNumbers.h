#pragma once
// The number a text window takes from a field or a pop-up title: the whole text, blanks around it aside, is
// one number written with "." (the runs have named a field that holds other text before they read it), and
// an empty field is 0. Whole-number fields drop the fraction; a value beyond the range of long is none. A
// field whose text must be a count and nothing else is read by wholeFieldCount.

#include "platform/NumberText.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace norvatek::textwindow {

inline double fieldReal(std::string_view text) {
    const auto value = platform::readNumber(text, platform::NumberRule::Whole);
    return value && std::isfinite(*value) ? *value : 0.0;
}

// A field that holds a whole number of 0 or more and nothing else: the number, or none for any other text
// ("12abc", "abc", "1.5", "-3" and the empty field alike).
inline std::optional<long> wholeFieldCount(std::string_view text) {
    const auto value = platform::readNumber(text, platform::NumberRule::Whole);
    constexpr double kBeyond = -static_cast<double>(std::numeric_limits<long>::min());  // 2^63
    if (!value || !(*value >= 0 && *value < kBeyond) || std::trunc(*value) != *value) return std::nullopt;
    return static_cast<long>(*value);
}

inline long fieldInteger(std::string_view text) {
    const double value = std::trunc(fieldReal(text));
    constexpr double kBeyond = -static_cast<double>(std::numeric_limits<long>::min());  // 2^63
    return value >= -kBeyond && value < kBeyond ? static_cast<long>(value) : 0;
}

}  // namespace norvatek::textwindow
