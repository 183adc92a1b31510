/*
 * Reads a decimal number in two steps: a grammar check of the whole text, then std::from_chars,
 * which does not depend on the locale. When from_chars reports a value out of range, a rough power
 * of ten taken from the text decides between infinity and 0.
 */
#include "data/text/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace norvatek {
namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with at most one point and at least one digit, then nothing or a well-formed exponent.
bool isDecimalText(std::string_view text) {
    std::size_t i = 0;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isAsciiDigit(text[i])) {
            digit = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Stops ".", the empty text and a text with a sign in front; "inf" and "nan" also end here,
    // which from_chars would accept.
    if (!digit) return false;
    if (i == text.size()) return true;
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // "1e" and "1e+" have to be refused here, because all_of answers true for an empty range.
    if (i == text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), isAsciiDigit);
}

// The power of ten of the first significant digit, roughly: enough to tell overflow from underflow.
long decimalMagnitude(std::string_view text) {
    const std::size_t e = std::min(text.find_first_of("eE"), text.size());
    const std::string_view mantissa = text.substr(0, e);
    long exponent = 0;
    if (e < text.size()) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
        // A huge exponent only needs its sign and size.
        while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
        // Nine digits fit even a 32-bit long, so from_chars cannot overflow and leave the exponent
        // at 0. Leading zeros go first so that they do not use up the nine places.
        if (digits.size() > 9) digits = digits.substr(0, 9);
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = std::min(mantissa.find_first_of("123456789"), mantissa.size());
    // "1e400" gives 1 - 0 + 400 = 401, an overflow; "0.001e-400" gives 1 - 4 - 400 = -403, an
    // underflow.
    return static_cast<long>(point) - static_cast<long>(first) + exponent;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
    if (!isDecimalText(text)) return std::nullopt;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        return decimalMagnitude(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace norvatek
