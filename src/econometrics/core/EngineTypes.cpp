/*
 * Cuts variable lists at their separators, measures and shortens UTF-8 text, and reads leading
 * numbers. The functions keep no state. Both text functions rest on the same continuation-byte
 * test, and both number readers skip blanks and one plus sign before handing the rest to
 * std::from_chars.
 */
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

std::int64_t dizo_list_separator_position(const RozivList& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == LISTSEP) return static_cast<std::int64_t>(i);
    return 0;
}

// A position outside the list, negative ones included, gives an empty list. The member at pos is
// kept, so passing a separator's position leaves the separator at the front.
RozivList roziv_list_copy_from_pos(const RozivList& list, std::int64_t pos) {
    if (pos < 0 || pos >= static_cast<std::int64_t>(list.size())) return {};
    return RozivList(list.begin() + pos, list.end());
}

namespace {
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::int64_t utf8Length(std::string_view text) {
    std::int64_t count = 0;
    for (char c : text)
        if (!continuationByte(c)) ++count;
    return count;
}

std::string utf8Truncate(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[end] is the first byte cut off; while it continues a character, the cut moves back.
    // With maxBytes 1, a single two-byte character gives an empty text.
    std::size_t end = maxBytes;
    while (end > 0 && continuationByte(text[end])) --end;
    return std::string(text.substr(0, end));
}

}  // namespace norvatek

#include <charconv>

namespace norvatek {
namespace {
std::size_t skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    return i;
}
}  // namespace

double leadingDouble(std::string_view text, std::size_t* consumed) {
    std::size_t i = skipBlanks(text);
    // from_chars rejects a leading plus, so it is stepped over, but not in "+-5", which must stay
    // unreadable.
    if (i < text.size() && text[i] == '+' && (i + 1 == text.size() || text[i + 1] != '-')) ++i;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument) {
        if (consumed) *consumed = 0;
        return 0.0;
    }
    // The count starts at the beginning of the text, so " +5" gives 3. A number out of range also
    // arrives here: value stays 0 while its characters are counted.
    if (consumed) *consumed = static_cast<std::size_t>(result.ptr - text.data());
    return value;
}

std::int64_t leadingInteger(std::string_view text, std::size_t* consumed) {
    std::size_t i = skipBlanks(text);
    if (i < text.size() && text[i] == '+' && (i + 1 == text.size() || text[i + 1] != '-')) ++i;
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument) {
        if (consumed) *consumed = 0;
        return 0;
    }
    if (consumed) *consumed = static_cast<std::size_t>(result.ptr - text.data());
    return value;
}

}  // namespace norvatek
