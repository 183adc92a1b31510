#pragma once
// Reading option values of attribute selection: surrounding blanks are ignored, and a value is read whole
// (the shared option-value checks: not a number, not finite or not whole where a whole number is asked
// for is refused with an alert naming the option, and OptionValueError).

#include "data/options/OptionValues.h"

#include <limits>
#include <string>
#include <string_view>

namespace norvatek::asopt {

inline std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

inline double toDouble(std::string_view name, std::string_view text, double min = std::numeric_limits<double>::lowest(),
                       double max = std::numeric_limits<double>::max()) {
    return numberOptionValue(name, trimmed(text), min, max);
}

inline long toLong(std::string_view name, std::string_view text, long min = std::numeric_limits<long>::min(),
                   long max = std::numeric_limits<long>::max()) {
    return integerOptionValue(name, trimmed(text), min, max);
}

}  // namespace norvatek::asopt
