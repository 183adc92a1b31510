/*
 * Cuts matrix text into numbered lines of tokens, reads header counts and elements from such
 * tokens, and prints a number in fixed notation. The line number that tokenLines stores goes into
 * the messages headerNotNumbers and readElement build. Refusals go back to the caller as message
 * strings, and no state is kept between calls.
 */
#include "matrix/TextFormatSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/printf.h>

#include "matrix/Messages.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

namespace norvatek {

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ';' || c == ',';
}

// Tokens between runs of separators.
std::vector<std::string_view> scanTokens(std::string_view line) {
    // A run of mixed separators counts as one break, so "1,,2" gives two tokens, not an empty
    // field between them. The tokens are views into the line, whose characters must outlive them.
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSeparator(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

std::optional<double> wholeNumber(std::string_view token) {
    return platform::readNumber(token, platform::NumberRule::Whole);
}

std::string notANumber(const TokenLine& line, std::size_t field) {
    return platform::stringWithFormat(matrixmsg::kFieldNotANumber, line.number, static_cast<long>(field + 1),
                                      std::string(line.tokens[field]));
}

}  // namespace

std::vector<TokenLine> tokenLines(std::string_view text) {
    std::vector<TokenLine> lines;
    long number = 0;
    for (std::string_view line : platform::splitLines(text, platform::CrLf::OneLineEnd)) {
        // Counted before the skip below, so blank and % lines still advance it and messages show
        // the 1-based line of the text.
        ++number;
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '%') continue;
        auto tokens = scanTokens(line.substr(first));
        // A line of only commas or semicolons gets this far but yields no token; dropping it means
        // each stored line has at least one.
        if (!tokens.empty()) lines.push_back({number, std::move(tokens)});
    }
    return lines;
}

std::optional<std::string> headerNotNumbers(const TokenLine& line, std::size_t count) {
    // A line with fewer than count tokens is not refused here; only the fields present are
    // checked.
    for (std::size_t t = 0; t < std::min(count, line.tokens.size()); ++t)
        if (!wholeNumber(line.tokens[t])) return notANumber(line, t);
    return std::nullopt;
}

// The field index must be below the token count, as it is not checked. The refusal text is written
// only when nothing is returned.
std::optional<double> readElement(const TokenLine& line, std::size_t field, std::string& refusal) {
    const std::string_view token = line.tokens[field];
    // What "%f" prints for the values that are not finite reads back as those values.
    if (token == "nan" || token == "-nan")
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), token == "nan" ? 1.0 : -1.0);
    if (token == "inf") return std::numeric_limits<double>::infinity();
    if (token == "-inf") return -std::numeric_limits<double>::infinity();
    const auto value = wholeNumber(token);
    if (!value) {
        refusal = notANumber(line, field);
    } else if (std::isinf(*value)) {
        // The spelled infinities have returned above, so an infinite value here came out of the
        // parse and is refused.
        refusal = platform::stringWithFormat(matrixmsg::kFieldBeyondRange, line.number,
                                             static_cast<long>(field + 1), std::string(token));
        return std::nullopt;
    }
    return value;
}

// A header count: the whole part of the number as a 32-bit value; negative counts are taken as 0.
long headerCount(std::string_view token) {
    const double value = platform::readNumber(token).value_or(0.0);
    // The negated test also sends NaN to 0; an unreadable token is already 0.0 by now.
    if (!(value > 0.0)) return 0;
    // Clamped while still a double, since converting an out-of-range double to an integer is
    // undefined. A value of 2.9 gives 2, and 3e9 gives 2147483647.
    return static_cast<long>(
        std::min(std::trunc(value), static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// An unreadable first token counts as 0 and so gives true, while an empty list gives false.
bool headerOfNoRows(const std::vector<std::string_view>& tokens) {
    // A fraction below 1 counts no rows as well; a negative count is left to negativeHeaderCount's refusal.
    return !tokens.empty() && !(platform::readNumber(tokens.front()).value_or(0.0) < 0.0) &&
           headerCount(tokens.front()) == 0;
}

std::optional<std::string> negativeHeaderCount(const std::vector<std::string_view>& tokens,
                                               std::initializer_list<const char*> names) {
    // Names pair with tokens by position until either runs out, and the first negative count is
    // the one reported.
    std::size_t t = 0;
    for (const char* name : names) {
        if (t >= tokens.size()) break;
        const std::string_view token = tokens[t++];
        if (platform::readNumber(token).value_or(0.0) < 0.0)
            return platform::stringWithFormat(matrixmsg::kNegativeCount, std::string(token), name);
    }
    return std::nullopt;
}

std::string fixedWidth(double value, long width, long decimals) {
    std::string text = fmt::sprintf("%.*f", static_cast<int>(decimals), value);
    const long length = static_cast<long>(text.size());
    if (length < width) text.insert(0, static_cast<std::size_t>(width - 1 - length), ' ');
    return text;
}

}  // namespace norvatek
