#pragma once
// Reading decimal numbers written by people ("12", "0.125", ".5", "1.5e-3") the same way whatever the
// process locale, for the tokenizer and the two expression languages.

#include <optional>
#include <string_view>

namespace norvatek {

// The whole text as a decimal number: digits with at most one point and an optional exponent (e or E,
// an optional sign, digits); no sign in front, no blanks, no "inf" or "nan". A value beyond the range of
// a double is an infinity; one too small to represent is 0. Nothing for any other text.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace norvatek
