/*
 * Reads a decimal number from the front of a text with std::from_chars and ignores whatever
 * follows it, so "12.5abc" gives 12.5. The sign is handled apart from the digits, because
 * std::from_chars accepts no leading plus.
 */
#include "matrix/NumberText.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

namespace norvatek {

std::optional<double> leadingNumber(std::string_view text) {
    std::size_t skip = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        skip = 1;
    }
    const std::string_view body = text.substr(skip);
    // A digit, or a point followed by a digit, must come first. This keeps out "inf" and "nan",
    // which std::from_chars would accept, and a second sign as in "+-5".
    const bool digitFirst = !body.empty() && std::isdigit(static_cast<unsigned char>(body[0]));
    const bool pointFirst =
        body.size() > 1 && body[0] == '.' && std::isdigit(static_cast<unsigned char>(body[1]));
    if (!digitFirst && !pointFirst) return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range: too small reads as 0, too large as an infinity.
        const std::string_view consumed = body.substr(0, static_cast<std::size_t>(result.ptr - body.data()));
        const auto e = consumed.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < consumed.size() && consumed[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace norvatek
