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

namespace norvatek {

// Lines end at LF, CR, NEL (U+0085) and the Unicode line and paragraph separators (U+2028, U+2029).
std::vector<std::string_view> scanLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t terminator = 0;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') {
            terminator = 1;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            terminator = 2;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            terminator = 3;
        }
        if (terminator == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += terminator;
        start = i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

namespace {
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ';' || c == ',';
}
}  // namespace

// Tokens between runs of separators.
std::vector<std::string_view> scanTokens(std::string_view line) {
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

// A header count: the whole part of the number as a 32-bit value; negative counts are taken as 0.
long headerCount(std::string_view token) {
    const double value = platform::readNumber(token).value_or(0.0);
    if (!(value > 0.0)) return 0;
    return static_cast<long>(
        std::min(std::trunc(value), static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

bool headerOfNoRows(const std::vector<std::string_view>& tokens) {
    // A fraction below 1 counts no rows as well; a negative count is left to negativeHeaderCount's refusal.
    return !tokens.empty() && !(platform::readNumber(tokens.front()).value_or(0.0) < 0.0) &&
           headerCount(tokens.front()) == 0;
}

std::optional<std::string> negativeHeaderCount(const std::vector<std::string_view>& tokens,
                                               std::initializer_list<const char*> names) {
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
