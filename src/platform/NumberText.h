#pragma once
// Reading a number from the text of a cell, a field or a token: one reader, with the rule of each kind of
// reader named. The decimal point is always "."; "nan" and hexadecimal texts are never numbers, nor is
// "inf" but where a rule names the infinities; a magnitude beyond the double range reads as an infinity
// and one below it as 0.

#include <optional>
#include <string_view>

namespace norvatek::platform {

// What a reader takes for a number: the decimal number (optional sign, digits, optional point, optional
// exponent; or a point and digits) after the text's leading space, with the rule saying which space is
// skipped, whether text may follow the number and whether infinity is written as a word. Each kind of
// reader names its rule below.
struct NumberRule {
    enum class Space { Blanks, WhiteSpace };
    // What is skipped before the number: blanks and tabs, or any white space (line ends, form feeds too).
    Space skipped = Space::Blanks;
    // Whether the number is the whole text, blanks and tabs after it aside ("12abc" is none), or only its
    // start ("12abc" is 12).
    bool whole = false;
    // Whether "inf", "+inf" and "-inf" in any letter case, with nothing before them and only blanks and
    // tabs after them, are the infinities.
    bool infinityWords = false;
    // Whether "Infinity", "+Infinity" and "-Infinity", as the dataset writers spell the infinities, after
    // the skipped space and with only blanks and tabs after them, are the infinities.
    bool writtenInfinities = false;

    // Data cells and matrix tokens: the number at the start, after blanks and tabs.
    static const NumberRule Leading;
    // Typed values, option values and candidate lists: the whole text is one number.
    static const NumberRule Whole;
    // An attribute's metadata number (its weight): the number at the start, after any white space.
    static const NumberRule AttributeMetadata;
    // A bound of an attribute's numeric range: as its metadata, and the infinities by name.
    static const NumberRule AttributeBound;
    // The cells of a table read from a data file: as Leading, and the infinities as the writers spell them,
    // so that a file the dataset savers wrote reads back.
    static const NumberRule DataCell;
    // A data cell that must hold a number and nothing else: as Whole, with the writers' infinities.
    static const NumberRule WholeDataCell;

    friend constexpr bool operator==(const NumberRule&, const NumberRule&) = default;
};

inline constexpr NumberRule NumberRule::Leading{};
inline constexpr NumberRule NumberRule::Whole{NumberRule::Space::Blanks, true, false};
inline constexpr NumberRule NumberRule::AttributeMetadata{NumberRule::Space::WhiteSpace, false, false};
inline constexpr NumberRule NumberRule::AttributeBound{NumberRule::Space::WhiteSpace, false, true};
inline constexpr NumberRule NumberRule::DataCell{NumberRule::Space::Blanks, false, false, true};
inline constexpr NumberRule NumberRule::WholeDataCell{NumberRule::Space::Blanks, true, false, true};

std::optional<double> readNumber(std::string_view text, NumberRule rule = NumberRule::Leading);

}  // namespace norvatek::platform
