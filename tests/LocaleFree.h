#pragma once
// Number texts in the tests, read and written in the "C" locale whatever the process locale is. The test
// programs take the locale from the environment as the application does, so the suite can run under one
// with a decimal comma; the C library's readers (std::stod, strtod, atof, sscanf's %lf) and writers
// (std::to_string of a double, printf's %f) would then read "1.5" as 1 and write "1,500000", and a test would
// fail, or pass, for its own conversions rather than the product's.

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace norvatek::testing {

// The number at the start of text after any blanks, as std::stod reads it in the "C" locale: a leading "+"
// is allowed, what follows the number is ignored, and a text without one throws std::invalid_argument
// (std::out_of_range for a number beyond a double). If `used` is given it receives the count of characters
// read, blanks included.
inline double toDouble(std::string_view text, std::size_t* used = nullptr) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    std::size_t digits = start;
    if (digits < text.size() && text[digits] == '+' &&
        !(digits + 1 < text.size() && (text[digits + 1] == '-' || text[digits + 1] == '+')))
        ++digits;
    double value = 0.0;
    const char* first = text.data() + digits;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec == std::errc::invalid_argument)
        throw std::invalid_argument("toDouble: no number in \"" + std::string(text) + "\"");
    if (ec == std::errc::result_out_of_range) throw std::out_of_range("toDouble: " + std::string(text));
    if (used) *used = static_cast<std::size_t>(end - text.data());
    return value;
}

// std::strtod's contract in the "C" locale: the number at the start of text (after blanks), with *end set
// past it, or 0 with *end at text when there is none.
inline double readDouble(const char* text, const char** end = nullptr) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = toDouble(text, &used);
    } catch (const std::invalid_argument&) {
        used = 0;
    }
    if (end) *end = text + used;
    return value;
}

// std::to_string(double) as it writes in the "C" locale ("%f": six decimals, "." as the point).
inline std::string fixedText(double value) {
    return fmt::format("{:f}", value);
}

// The system's own message for an error number, as the product appends it to its alerts: in the process
// locale's language.
inline std::string systemMessage(int error) {
    return std::strerror(error);
}

}  // namespace norvatek::testing
