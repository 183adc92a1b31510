#pragma once
// The small text helpers every reader of files needs, defined once: blanks and white space, trimming,
// line ends (including the Unicode line and paragraph separators) and the UTF-8 check.

#include <cstddef>
#include <string_view>
#include <vector>

namespace norvatek::platform {

// A space or a tab.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A blank, line feed, carriage return, form feed or vertical tab (the C locale's white space).
constexpr bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without the blanks at either end.
std::string_view trimBlanks(std::string_view text);
// The text without the white space at either end.
std::string_view trimWhiteSpace(std::string_view text);
// Whether the text holds nothing but white space (the empty text does).
bool isWhiteSpaceOnly(std::string_view text);

// How line ends are counted: a carriage return followed by a line feed is one line end (files), or two
// (texts whose every break character ends a line).
enum class CrLf { OneLineEnd, TwoLineEnds };

// The length in bytes of the line end at position `i` (line feed, carriage return, U+0085 NEXT LINE,
// U+2028 LINE SEPARATOR, U+2029 PARAGRAPH SEPARATOR), or 0 when none starts there.
inline std::size_t lineEndLength(std::string_view text, std::size_t i, CrLf crlf = CrLf::OneLineEnd) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') return 1;
    if (c == '\r') return crlf == CrLf::OneLineEnd && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == 0xC2) return i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85 ? 2 : 0;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        const auto d = static_cast<unsigned char>(text[i + 2]);
        return d == 0xA8 || d == 0xA9 ? 3 : 0;
    }
    return 0;
}

// The lines of the text, cut at every line end as `crlf` counts them; the text after the last line end
// is the last line (empty when the text ends with one).
std::vector<std::string_view> splitLines(std::string_view text, CrLf crlf = CrLf::TwoLineEnds);

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// Where the bytes stop being well-formed UTF-8: the start of the first sequence that is not, or the size of
// the bytes when all are.
std::size_t validUtf8Length(std::string_view bytes);

}  // namespace norvatek::platform
