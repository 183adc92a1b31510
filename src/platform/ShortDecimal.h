#pragma once

#include <optional>
#include <string_view>

namespace norvatek::platform {

// The value of a text of the form -?\d*\.?\d* (at least one digit) whose digits make an integer of at
// most 2^53 and of which at most 22 follow the point; nothing for any other text. Such a value is the
// quotient of two exactly held doubles, so one division gives the correctly rounded double: the very
// value a full reading of the text gives, at a fraction of its cost.
std::optional<double> shortDecimal(std::string_view text);

// The converse, for the savers' most common value: when the shortest decimal text that reads back to
// `value` has at most six decimals and 1e-4 <= |value| < 1e9, writes that text at `out` in plain notation
// (an optional minus, the whole digits, then a point and the decimals when there are any: "-12.5", "3",
// "0.0001") and answers where it ends; answers nullptr, writing nothing, for every other value (0, NaN,
// infinities, 1/3, 1e-7, 1e12 ...). Such a text is unique, so it is the very text every shortest
// round-trip formatter writes for the value; it takes one multiplication and one division to find.
// `out` needs room for kShortDecimalRoom characters.
inline constexpr int kShortDecimalRoom = 24;
char* writeShortDecimal(char* out, double value);

}  // namespace norvatek::platform
