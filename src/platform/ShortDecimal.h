#pragma once

#include <optional>
#include <string_view>

namespace norvatek::platform {

// The value of a text of the form -?\d*\.?\d* (at least one digit) whose digits make an integer of at
// most 2^53 and of which at most 22 follow the point; nothing for any other text. Such a value is the
// quotient of two exactly held doubles, so one division gives the correctly rounded double: the very
// value a full reading of the text gives, at a fraction of its cost.
std::optional<double> shortDecimal(std::string_view text);

}  // namespace norvatek::platform
