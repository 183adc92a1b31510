#include "platform/NumberText.h"
#include "platform/ShortDecimal.h"
#include "platform/TextLines.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace norvatek::platform {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<double> shortDecimal(std::string_view text) {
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
    return shortDecimalValue(digits, decimals, negative);
}

namespace {

// "00" to "99": two digits written at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void writePair(char* out, std::uint32_t pair) {
    std::memcpy(out, kDigitPairs + 2 * pair, 2);
}

}  // namespace

char* writeShortDecimal(char* out, double value) {
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e9)) return nullptr;
    // The six-decimal grid point nearest the value: below 1e15 the product is within a tenth of it, so the
    // rounding finds it. Any text of at most six decimals that reads back is this point with its trailing
    // zeros dropped; grid points 1e-6 apart are more than a unit in the last place apart here, so at most
    // one reads back, and the fewest decimals are also the fewest digits.
    const auto scaled = static_cast<std::uint64_t>(magnitude * 1e6 + 0.5);
    if (static_cast<double>(scaled) / 1e6 != magnitude) return nullptr;
    auto whole = static_cast<std::uint32_t>(scaled / 1000000);
    auto fraction = static_cast<std::uint32_t>(scaled % 1000000);
    if (value < 0) *out++ = '-';
    const int wholeDigits = whole < 10          ? 1
                            : whole < 100       ? 2
                            : whole < 1000      ? 3
                            : whole < 10000     ? 4
                            : whole < 100000    ? 5
                            : whole < 1000000   ? 6
                            : whole < 10000000  ? 7
                            : whole < 100000000 ? 8
                                                : 9;
    char* at = out + wholeDigits;
    for (; whole >= 100; whole /= 100) writePair(at -= 2, whole % 100);
    if (whole >= 10)
        writePair(at - 2, whole);
    else
        at[-1] = static_cast<char>('0' + whole);
    out += wholeDigits;
    if (fraction == 0) return out;
    *out = '.';
    writePair(out + 5, fraction % 100);
    writePair(out + 3, fraction / 100 % 100);
    writePair(out + 1, fraction / 10000);
    char* end = out + 7;
    while (end[-1] == '0') --end;
    return end;
}

namespace {

// "inf", "+inf" or "-inf" in any letter case, blanks and tabs after it aside.
std::optional<double> infinityWord(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (text.size() != 3 || lower(text[0]) != 'i' || lower(text[1]) != 'n' || lower(text[2]) != 'f')
        return std::nullopt;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

}  // namespace

std::optional<double> readNumber(std::string_view text, NumberRule rule) {
    // The most common cell first: a short plain decimal and nothing else.
    if (const auto value = shortDecimal(text)) return value;
    if (rule.infinityWords)
        if (const auto value = infinityWord(text)) return value;
    const auto skipped = rule.skipped == NumberRule::Space::Blanks ? isBlank : isWhiteSpace;
    while (!text.empty() && skipped(text.front())) text.remove_prefix(1);
    if (rule.whole)
        while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only a digit, or a point and a digit, starts a number: this keeps out "inf", "nan", "0x" forms
    // are cut at the x, and a second sign is no number.
    const bool digitFirst = !text.empty() && isDigit(text[0]);
    const bool pointFirst = text.size() > 1 && text[0] == '.' && isDigit(text[1]);
    if (!digitFirst && !pointFirst) {
        if (!rule.writtenInfinities) return std::nullopt;
        while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
        if (text != "Infinity") return std::nullopt;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        const std::string_view consumed = text.substr(0, static_cast<std::size_t>(end - text.data()));
        const auto e = consumed.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < consumed.size() && consumed[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (rule.whole && end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace norvatek::platform
