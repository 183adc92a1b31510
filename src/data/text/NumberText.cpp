#include "data/text/NumberText.h"
#include "platform/TextLines.h"

#include "data/text/DecimalText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace norvatek {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A text of the form -?\d*\.?\d* with at least one digit, whose digits make an integer of at most 2^53
// and of which at most 22 follow the point: the quotient of two exactly held doubles, so one division gives
// the correctly rounded value, the very double a full reading gives. Nothing for any other text.
std::optional<double> shortDecimal(std::string_view text) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    if (end - p > 19) return std::nullopt;  // too many characters to be sure the digits fit
    std::uint64_t digits = 0;
    int count = 0;
    while (p < end && isDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0'), ++count;
    int decimals = 0;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p)) digits = digits * 10 + static_cast<unsigned>(*p++ - '0'), ++decimals;
    }
    if (p != end || count + decimals == 0 || decimals > 22 || digits > (std::uint64_t{1} << 53))
        return std::nullopt;
    const double value = static_cast<double>(digits) / kTens[decimals];
    return negative ? -value : value;
}

// [+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)? over the whole text.
bool isNumberText(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == n;
}

}  // namespace

bool isAllDigits(std::string_view text) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return false;
    }
    return true;
}

bool isNumeric(std::string_view text) {
    return isNumberText(platform::trimWhiteSpace(text));
}

std::optional<double> numericValue(std::string_view text) {
    // The most common case first: a short plain decimal, read exactly as the general reading would.
    if (const auto value = shortDecimal(text)) return value;
    // Then any whole text that is a plain finite number.
    if (!text.empty() && (isDigit(text.front()) || text.front() == '-' || text.front() == '.')) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value)) return value;
    }
    std::string_view t = platform::trimWhiteSpace(text);
    if (isNumberText(t)) {
        const bool negative = t.front() == '-';
        if (t.front() == '+' || t.front() == '-') t.remove_prefix(1);
        double value = 0;
        const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (ec == std::errc::result_out_of_range) value = parseDecimal(t).value_or(0.0);
        return negative ? -value : value;
    }
    if (text.empty() || !isAllDigits(text)) return std::nullopt;
    // Decimal digits of other scripts count by their digit values.
    double value = 0;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        value = value * 10 + u_charDigitValue(c);
    }
    return value;
}

}  // namespace norvatek
