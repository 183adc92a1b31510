#pragma once
// The lines and tokens of the matrix text formats, and the fixed-width number text of the printed forms
// (shared by Matrix and Matrix3D). Numbers are read with platform::readNumber.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// The lines of a text: they end at LF, CR, NEL (U+0085) and the Unicode line and paragraph separators.
std::vector<std::string_view> scanLines(std::string_view text);
// The tokens of a line between runs of separators (blank, tab, ";", ",").
std::vector<std::string_view> scanTokens(std::string_view line);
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
