/*
 * Cuts UTF-8 text at its line breaks by scanning bytes. The lines are views into the caller's
 * text, which must outlive them.
 */
#include "data/text/TextLines.h"

namespace norvatek {
namespace {

// Length of the line break starting at i, or 0.
std::size_t lineBreakAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\r') return 1;
    // U+0085 is the two bytes C2 85, and U+2028 and U+2029 are E2 80 A8 and E2 80 A9. The length
    // tests keep a sequence cut off at the end of the text from being read past it.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        const auto d = static_cast<unsigned char>(text[i + 2]);
        if (d == 0xA8 || d == 0xA9) return 3;
    }
    return 0;
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        // Only the three lead bytes can begin a line break.
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length =
            (c == '\n' || c == '\r' || c == 0xC2 || c == 0xE2) ? lineBreakAt(text, i) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += length;
        start = i;
    }
    // What follows the last break is a line even when empty: "a\n" gives "a" and "", and the empty
    // text gives one empty line.
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace norvatek
