#pragma once
// Reading a number from the text of a cell, a field or a token: one reader, with the rule of each kind of
// reader named. The decimal point is always "."; "inf", "nan" and hexadecimal texts are never numbers; a
// magnitude beyond the double range reads as an infinity and one below it as 0.

#include <optional>
#include <string_view>

namespace norvatek::platform {

enum class NumberRule {
    // The decimal number at the start of the text (optional sign, digits, optional point, optional
    // exponent; or a point and digits): what follows it is ignored ("12abc" is 12). Blanks and tabs
    // before it are skipped. The rule of data cells and matrix tokens.
    Leading,
    // The whole text, blanks and tabs around it aside, is one such number ("12abc" is none).
    Whole,
};

std::optional<double> readNumber(std::string_view text, NumberRule rule = NumberRule::Leading);

}  // namespace norvatek::platform
