#pragma once
// Positions and counts are signed throughout the library (they are compared with -1 and subtracted);
// containers are indexed by std::size_t. One conversion at the subscript, instead of a cast at each use.

#include <cstddef>
#include <cstdint>

namespace norvatek {

constexpr std::size_t at(std::int64_t i) noexcept { return static_cast<std::size_t>(i); }

}  // namespace norvatek
