#pragma once
// The lines and tokens of the matrix text formats, and the fixed-width number text of the printed forms
// (shared by Matrix and Matrix3D). Numbers are read with platform::readNumber, whole tokens only.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// A line of a text format that holds tokens: its number in the text (1 for the first) and its tokens, the
// runs between separators (blank, tab, ";", ",").
struct TokenLine {
    long number = 0;
    std::vector<std::string_view> tokens;
};
// The lines of a text that hold tokens, comment lines (a "%" first, after blanks and tabs) left out. Lines
// end at LF, CR (a CR and LF end one line), NEL (U+0085) and the Unicode line and paragraph separators.
std::vector<TokenLine> tokenLines(std::string_view text);
// The refusal of a header line whose first `count` tokens are not all numbers, naming the line and field of
// the first that is not ("Line 1, field 2: \"x\" is not a number"), or nothing.
std::optional<std::string> headerNotNumbers(const TokenLine& line, std::size_t count);
// Token `field` (0 for the first) of a line as an element: a decimal number, or "nan", "-nan", "inf" or
// "-inf" as the writers print a value that is not finite. Any other token ("x", "12abc", "NaN") is refused,
// and so is a number beyond the range of a double: nothing then, and `refusal` names the line and field.
std::optional<double> readElement(const TokenLine& line, std::size_t field, std::string& refusal);
// A count of a text format's header: the whole part of the number as a 32-bit value; negative counts 0 (the
// readers refuse them first, see negativeHeaderCount).
long headerCount(std::string_view token);
// Whether the header's first count, the row count, is 0 (0 or a fraction below 1): such a line
// is ignored, as every line whose leading number is 0.
bool headerOfNoRows(const std::vector<std::string_view>& tokens);
// The refusal of a header with a negative count among the first `names.size()` tokens ("The header declares
// -1 columns: a count cannot be negative"), or nothing.
std::optional<std::string> negativeHeaderCount(const std::vector<std::string_view>& tokens,
                                               std::initializer_list<const char*> names);
// The system's fixed-width number text: "%lf" with the given decimals, then width - 1 - length blanks in
// front (so a padded text is width - 1 characters long; a longer one is never cut).
std::string fixedWidth(double value, long width, long decimals);

}  // namespace norvatek
