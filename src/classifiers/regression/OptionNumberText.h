#pragma once
// Helpers of the learners' options.
//
// Numbers in option strings: the six-decimal form ("%lf") when it reads back as the same value, otherwise
// the shortest form that does ("1e-08"), so that handing getOptions back to setOptions restores every
// setting exactly.

#include "data/options/Tag.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <charconv>
#include <string>
#include <system_error>

namespace norvatek {

inline std::string optionNumberText(double value) {
    std::string fixed = fmt::sprintf("%lf", value);
    double back = 0;
    const auto read = std::from_chars(fixed.data(), fixed.data() + fixed.size(), back);
    if (read.ec == std::errc() && back == value) return fixed;
    return fmt::format("{}", value);
}

// Two tag dictionaries are equal when they hold the same keys with tags of equal ID and text.
inline bool sameTagSets(const TagSet& a, const TagSet& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, tag] : a) {
        const auto other = b.find(key);
        if (other == b.end() || !tag || !other->second) return false;
        if (tag->getID() != other->second->getID() || tag->getReadable() != other->second->getReadable())
            return false;
    }
    return true;
}

}  // namespace norvatek
