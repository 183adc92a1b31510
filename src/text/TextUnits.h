#pragma once
// Texts of the text-analytics code are UTF-16 inside (positions, lengths and n-grams count 16-bit code
// units) and UTF-8 outside. This file holds the conversions, the case mapping and the character sets the
// tokenizers, stemmers and word lists share.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// UTF-8 to UTF-16; an invalid byte sequence becomes U+FFFD.
std::u16string toUnits(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string fromUnits(std::u16string_view units);

// The full Unicode lower-case mapping of the root locale (independent of the user's locale); the length
// may change ("İ" gives two units). Pure ASCII takes a fast path.
std::u16string lowerCaseUnits(std::u16string_view text);
std::string lowerCase(std::string_view text);
// The full Unicode upper-case mapping of the root locale ("ß" gives "SS").
std::u16string upperCaseUnits(std::u16string_view text);

// A set of characters, tested one code unit at a time. Members outside the basic multilingual plane are
// kept (they show in the member text) but never match a unit: such a character is two surrogate units,
// neither of which is a member.
class CharacterSet {
public:
    CharacterSet() = default;
    // The characters of a text, each code point once.
    static CharacterSet fromText(std::u16string_view text);

    bool contains(char16_t unit) const { return (m_bits[unit >> 6] >> (unit & 63)) & 1U; }
    bool containsCodePoint(char32_t c) const;
    void add(char32_t c);
    void addSet(const CharacterSet& other);
    bool empty() const;
    bool operator==(const CharacterSet&) const = default;

    // Every member once, in code-point order.
    std::u16string members() const;

private:
    std::array<std::uint64_t, 1024> m_bits{};
    std::vector<char32_t> m_supplementary;  // sorted
};

// Tab, the space separators (category Zs), U+000A to U+000D, U+0085, U+2028 and U+2029.
const CharacterSet& whitespaceAndNewlineSet();

// Letters, marks and numbers (the categories L*, M* and N*), by code point.
bool isAlphaNumeric(char32_t c);

// The text without leading and trailing members of the set.
std::u16string_view trimUnits(std::u16string_view text, const CharacterSet& set);

}  // namespace norvatek
