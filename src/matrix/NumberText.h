#pragma once
// Reading numbers from text the way the system's readers do: the decimal number at the start of a text.

#include <optional>
#include <string_view>

namespace norvatek {

// The number at the start of `text` (optional sign, digits, point, exponent; "." as decimal point
// whatever the process locale), or nothing when the text does not begin with one. A magnitude beyond the
// double range reads as an infinity, one below it as 0.
std::optional<double> leadingNumber(std::string_view text);

}  // namespace norvatek
