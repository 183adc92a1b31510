#pragma once
// The two number tests that readers of delimited text apply to a field, and the number such a field
// holds.

#include <optional>
#include <string>
#include <string_view>

namespace norvatek {

// True when the text holds nothing but Unicode decimal digits; the empty text answers true.
bool isAllDigits(std::string_view text);

// True when the text, blanks and line ends around it aside, is one decimal number: an optional sign,
// digits with an optional point (always "."), or a point and digits, then an optional exponent. "inf",
// "nan" and hexadecimal texts are not numbers.
bool isNumeric(std::string_view text);

// The number of a text that isNumeric or isAllDigits, in double precision; nothing for any other text.
// A number beyond the range of a double is an infinity, one too small to represent is 0.
std::optional<double> numericValue(std::string_view text);

// The number of a field whose numbers are written with `decimalMark`, "." or ",". With "," a field is a
// number when it holds no "." and is one with its commas taken for the point ("21,5" is 21.5, "1,5e3" is
// 1500); with "." this is numericValue(text).
std::optional<double> numericValue(std::string_view text, char decimalMark);

// A field written with the decimal mark `decimalMark` that is a number, written with "." instead (the text
// itself when the mark is "."); nothing when the field is not a number so written.
std::optional<std::string> withDecimalPoint(std::string_view text, char decimalMark);

// The infinities as the dataset writers spell them: "Infinity", "+Infinity" or "-Infinity", exactly; nothing
// for any other text. Readers take these, and refuse a number beyond the range of a double.
std::optional<double> writtenInfinity(std::string_view text);

// The infinities as programs write them in delimited text, with an optional sign: "Inf" and "inf" (one
// statistics language and one data-frame library), "INF", and "Infinity" as the dataset writers spell it
// ("infinity" and "INFINITY" too); nothing for any other text ("in", "Infinite", "infinityx").
std::optional<double> infinityText(std::string_view text);

// The number a field of delimited text holds, whether it was enclosed in quotes or not ("21.0" and 21.0 are
// the same value): a decimal number written with `decimalMark` (numericValue), or an infinity as
// infinityText reads it. A number beyond the range of a double comes back infinite, as from numericValue: a
// reader that refuses such a number tells it from a written infinity by infinityText. Every reader of
// delimited text decides a column's kind with this one test, so that no two roads disagree on a column.
std::optional<double> delimitedNumber(std::string_view text, char decimalMark = '.');

}  // namespace norvatek
