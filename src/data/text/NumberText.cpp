/*
 * Decides whether a text is a number and gives its value. The plain numericValue tries the cheap
 * readings first, then the signed decimal grammar on the trimmed text, then the decimal digits of
 * other scripts. The forms with a decimal mark turn the mark into a point and hand over to that
 * same reading, so both agree on what a number is. delimitedNumber tries the spelled infinities
 * last.
 */
#include "data/text/NumberText.h"
#include "platform/ShortDecimal.h"
#include "platform/TextLines.h"

#include "data/text/DecimalText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace norvatek {
namespace {

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// [+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)? over the whole text.
bool isNumberText(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDecimalDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDecimalDigit(text[i])) ++i, ++digits;
    }
    // The count covers both sides of the point, so "5." and ".5" pass while "." and "+" fail.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && isDecimalDigit(text[i])) ++i, ++exponentDigits;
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
        // U8_NEXT moves i past a whole character and gives a negative c for ill-formed UTF-8,
        // which is therefore refused before its type is asked for.
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return false;
    }
    return true;
}

std::optional<double> writtenInfinity(std::string_view text) {
    if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<double> infinityText(std::string_view text) {
    double sign = 1.0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '-' ? -1.0 : 1.0;
        text.remove_prefix(1);
    }
    static constexpr std::string_view kSpellings[] = {"Inf",      "inf",      "INF",
                                                      "Infinity", "infinity", "INFINITY"};
    for (const std::string_view spelling : kSpellings)
        if (text == spelling) return sign * std::numeric_limits<double>::infinity();
    return std::nullopt;
}

std::optional<double> delimitedNumber(std::string_view text, char decimalMark) {
    // A number too large for a double, such as "1e999", already returns from here as an infinity,
    // so infinityText sees just the texts that are not numbers.
    if (auto number = numericValue(text, decimalMark)) return number;
    return infinityText(text);
}

bool isNumeric(std::string_view text) {
    return isNumberText(platform::trimWhiteSpace(text));
}

std::optional<double> numericValue(std::string_view text) {
    // The most common case first: a short plain decimal, read exactly as the general reading would.
    if (const auto value = platform::shortDecimal(text)) return value;
    // A text that begins with a Latin letter is no number of any form below (a label, the usual other case).
    if (!text.empty() && ((text.front() | 0x20) >= 'a' && (text.front() | 0x20) <= 'z')) return std::nullopt;
    // Then any whole text that is a plain finite number.
    if (!text.empty() && (isDecimalDigit(text.front()) || text.front() == '-' || text.front() == '.')) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars also accepts "-inf" and "-nan", which isfinite turns away. A value out of
        // range is not settled here either: it falls through to the grammar below, which picks
        // infinity or 0.
        if (ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(value)) return value;
    }
    std::string_view t = platform::trimWhiteSpace(text);
    if (isNumberText(t)) {
        const bool negative = t.front() == '-';
        // from_chars takes no "+" and parseDecimal takes no sign at all, so the sign is removed
        // here and put back on the result: "-1e999" becomes minus infinity.
        if (t.front() == '+' || t.front() == '-') t.remove_prefix(1);
        double value = 0;
        const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        // On this error from_chars leaves value unchanged at 0, so parseDecimal has to tell too
        // large from too small.
        if (ec == std::errc::result_out_of_range) value = parseDecimal(t).value_or(0.0);
        return negative ? -value : value;
    }
    // The empty text needs its own test because isAllDigits answers true for it. The untrimmed
    // text is tested, so digits of another script with blanks around them are not a number.
    if (text.empty() || !isAllDigits(text)) return std::nullopt;
    // Decimal digits of other scripts count by their digit values.
    double value = 0;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        // The digits 2 and 1 of another script give 0 * 10 + 2 = 2, then 2 * 10 + 1 = 21. The
        // isAllDigits test above ensures that each character has a digit value.
        value = value * 10 + u_charDigitValue(c);
    }
    return value;
}

std::optional<std::string> withDecimalPoint(std::string_view text, char decimalMark) {
    if (decimalMark == '.') {
        if (!numericValue(text)) return std::nullopt;
        return std::string(text);
    }
    // Must come before the replacement: afterwards a point already in the text could not be told
    // from a converted mark, and "21.5" would pass as a number written with ",".
    if (text.find('.') != std::string_view::npos) return std::nullopt;
    std::string pointed(text);
    std::replace(pointed.begin(), pointed.end(), decimalMark, '.');
    // Each mark becomes a point, so "1,234,567" ends up with two and is refused.
    if (std::count(pointed.begin(), pointed.end(), '.') > 1 || !numericValue(pointed)) return std::nullopt;
    return pointed;
}

std::optional<double> numericValue(std::string_view text, char decimalMark) {
    if (decimalMark == '.' || text.find(decimalMark) == std::string_view::npos) {
        // A text without the mark needs no rewritten copy, but a point in it still refuses it when
        // the mark is another character.
        if (decimalMark != '.' && text.find('.') != std::string_view::npos) return std::nullopt;
        return numericValue(text);
    }
    const auto pointed = withDecimalPoint(text, decimalMark);
    if (!pointed) return std::nullopt;
    return numericValue(*pointed);
}

}  // namespace norvatek
