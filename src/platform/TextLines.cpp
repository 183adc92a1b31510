/*
 * Trims and splits text without copying it, and finds where bytes stop being well-formed UTF-8.
 * The trimmed texts and the lines are views into the caller's buffer, which must outlive them.
 * Splitting leaves the recognition of line ends to lineEndLength.
 */
#include "platform/TextLines.h"

#include <cstdint>
#include <cstring>

namespace norvatek::platform {

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trimWhiteSpace(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isWhiteSpaceOnly(std::string_view text) {
    for (char c : text)
        if (!isWhiteSpace(c)) return false;
    return true;
}

std::vector<std::string_view> splitLines(std::string_view text, CrLf crlf) {
    std::vector<std::string_view> lines;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        // Only these lead bytes can begin a line end.
        const auto c = static_cast<unsigned char>(text[i]);
        // 0xC2 and 0xE2 also begin ordinary characters, such as the pound sign (C2 A3); the length
        // is then 0 and the scan moves on by one byte.
        const std::size_t length =
            (c == '\n' || c == '\r' || c == 0xC2 || c == 0xE2) ? lineEndLength(text, i, crlf) : 0;
        if (length == 0) {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += length;
        start = i;
    }
    // Added unconditionally, so there is at least one line: the empty text gives one empty line,
    // and "a\n" gives "a" and an empty one.
    lines.push_back(text.substr(start));
    return lines;
}

std::size_t validUtf8Length(std::string_view bytes) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII eight bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // The mask picks the top bit of each byte, clear in ASCII. The test is the same for
            // either byte order, and memcpy allows `p` to be unaligned.
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The length of the sequence and the range its second byte must lie in (which excludes overlong
        // forms, surrogates and code points beyond U+10FFFF).
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 80 80 would be an overlong form, and ED A0 80 would be the surrogate U+D800.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            // F4 90 80 80 would be U+110000, one past the last code point.
            if (c == 0xF4) high = 0x8F;
        } else {
            return static_cast<std::size_t>(p - begin);
        }
        // Must come before the reads of p[1] and beyond. A sequence cut off by the end counts as
        // malformed from its first byte.
        if (end - p < length) return static_cast<std::size_t>(p - begin);
        if (p[1] < low || p[1] > high) return static_cast<std::size_t>(p - begin);
        for (int k = 2; k < length; ++k)
            if ((p[k] & 0xC0) != 0x80) return static_cast<std::size_t>(p - begin);
        p += length;
    }
    return bytes.size();
}

bool isValidUtf8(std::string_view bytes) {
    return validUtf8Length(bytes) == bytes.size();
}

}  // namespace norvatek::platform
