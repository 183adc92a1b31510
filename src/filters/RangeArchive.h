#pragma once
// Reads a Range back from a filter's archive into the filter's own Range field.

#include "data/options/Range.h"
#include "platform/KeyedArchive.h"

#include <string_view>

namespace norvatek {

inline void restoreRange(platform::KeyedUnarchiver& coder, std::string_view key, Range& range) {
    auto stored = coder.decodeObjectOfClass<Range>(key);
    if (!stored) return;
    range.setRanges(stored->getRanges());
    range.setInvert(stored->getInvert());
    if (stored->getUpper() >= 0) range.setUpper(stored->getUpper());
}

}  // namespace norvatek
