/*
 * Converts between UTF-8 and UTF-16, maps case, and tests or trims characters, with ICU doing the
 * Unicode work. Plain ASCII input bypasses ICU in both conversions and in lower-casing. A
 * CharacterSet keeps code points up to U+FFFF in a bitmap and higher ones in a sorted vector; add
 * maintains both, and the code-point test and the member listing rely on that order.
 */
#include "text/TextUnits.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cctype>

namespace norvatek {

std::u16string toUnits(std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) return std::u16string(utf8.begin(), utf8.end());
    const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

std::string fromUnits(std::u16string_view units) {
    const bool ascii = std::all_of(units.begin(), units.end(), [](char16_t c) { return c < 0x80; });
    if (ascii) return std::string(units.begin(), units.end());
    // This is a read-only alias of the caller's units, not a copy; false says that they need not
    // end in a null.
    const icu::UnicodeString u(false, units.data(), static_cast<int32_t>(units.size()));
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::u16string lowerCaseUnits(std::u16string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
        std::u16string out(text);
        for (auto& c : out)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        return out;
    }
    icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    u.toLower(icu::Locale::getRoot());
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

std::string lowerCase(std::string_view text) {
    return fromUnits(lowerCaseUnits(toUnits(text)));
}

std::u16string upperCaseUnits(std::u16string_view text) {
    icu::UnicodeString u(text.data(), static_cast<int32_t>(text.size()));
    u.toUpper(icu::Locale::getRoot());
    return std::u16string(u.getBuffer(), static_cast<std::size_t>(u.length()));
}

CharacterSet CharacterSet::fromText(std::u16string_view text) {
    CharacterSet set;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = text[i];
        // A proper pair becomes one code point, D83D DE00 giving U+1F600; an unpaired surrogate is
        // added as it is.
        if (U16_IS_LEAD(text[i]) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(text[i], text[i + 1]));
            ++i;
        }
        ++i;
        set.add(c);
    }
    return set;
}

bool CharacterSet::containsCodePoint(char32_t c) const {
    if (c <= 0xFFFF) return contains(static_cast<char16_t>(c));
    return std::binary_search(m_supplementary.begin(), m_supplementary.end(), c);
}

void CharacterSet::add(char32_t c) {
    if (c <= 0xFFFF) {
        // The upper bits pick the word and the low six the bit: 'A' is 65, so word 1, bit 1.
        m_bits[c >> 6] |= std::uint64_t{1} << (c & 63);
        return;
    }
    // Inserting at the lower bound keeps the vector sorted and free of duplicates, which the
    // binary search and the member-wise equality need.
    const auto at = std::lower_bound(m_supplementary.begin(), m_supplementary.end(), c);
    if (at == m_supplementary.end() || *at != c) m_supplementary.insert(at, c);
}

void CharacterSet::addSet(const CharacterSet& other) {
    for (std::size_t i = 0; i < m_bits.size(); ++i) m_bits[i] |= other.m_bits[i];
    for (char32_t c : other.m_supplementary) add(c);
}

bool CharacterSet::empty() const {
    return m_supplementary.empty() && std::all_of(m_bits.begin(), m_bits.end(), [](auto w) { return w == 0; });
}

std::u16string CharacterSet::members() const {
    std::u16string out;
    for (std::size_t word = 0; word < m_bits.size(); ++word) {
        // Each turn emits the lowest set bit and clears it, so bits 1 and 2 of word 1 give 65 and
        // 66 in order; the zero test also keeps __builtin_ctzll from its undefined case.
        for (std::uint64_t bits = m_bits[word]; bits != 0; bits &= bits - 1)
            out += static_cast<char16_t>(word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
    }
    for (char32_t c : m_supplementary) {
        out += static_cast<char16_t>(U16_LEAD(c));
        out += static_cast<char16_t>(U16_TRAIL(c));
    }
    return out;
}

const CharacterSet& whitespaceAndNewlineSet() {
    static const CharacterSet set = [] {
        CharacterSet s;
        for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x2028, 0x2029}) s.add(c);
        // The counter is 32 bits wide; a 16-bit one would wrap after 0xFFFF and the loop would not
        // end.
        for (char32_t c = 0; c <= 0xFFFF; ++c)
            if (u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR) s.add(c);
        return s;
    }();
    return set;
}

bool isAlphaNumeric(char32_t c) {
    constexpr std::uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

// The result is a view into the caller's text, which must outlive it; a text made only of members
// gives an empty view.
std::u16string_view trimUnits(std::u16string_view text, const CharacterSet& set) {
    while (!text.empty() && set.contains(text.front())) text.remove_prefix(1);
    while (!text.empty() && set.contains(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace norvatek
