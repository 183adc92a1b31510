#pragma once
// Numbers in option strings: the six-decimal form ("%lf") when it reads back as the same value, otherwise
// the shortest form that does ("1e-08"), so that handing getOptions back to setOptions restores every
// setting exactly.

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cstdlib>
#include <string>

namespace norvatek {

inline std::string optionNumberText(double value) {
    std::string fixed = fmt::sprintf("%lf", value);
    if (std::strtod(fixed.c_str(), nullptr) == value) return fixed;
    return fmt::format("{}", value);
}

}  // namespace norvatek
