#pragma once
// Conventions shared by the whole econometrics engine: the missing-value marker, variable lists and the
// packed layout of symmetric matrices.

#include <cfloat>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// The engine's missing value: the largest finite double, compared exactly. Data that arrive with NaN
// for a missing value are mapped to it where they enter the engine.
inline constexpr double NA = DBL_MAX;
inline bool na(double x) { return x == NA; }

// A variable list: series numbers of a dataset, element 0 the dependent variable, LISTSEP between the
// sections of lists that have several. The list's own size is its count.
using RozivList = std::vector<std::int64_t>;
inline constexpr std::int64_t LISTSEP = -100;

// Position of the first separator; 0 when the list has none (position 0 is never a separator of a
// well-formed list, so 0 doubles as "not found").
std::int64_t dizo_list_separator_position(const RozivList& list);
// The members from `pos` to the end; empty when `pos` lies beyond the last member.
RozivList roziv_list_copy_from_pos(const RozivList& list, std::int64_t pos);

// UTF-8 helpers for the engine's fixed-width text fields.
// The number of code points of a UTF-8 text.
std::int64_t utf8Length(std::string_view text);
// At most `maxBytes` bytes of the text, never ending inside a multi-byte character.
std::string utf8Truncate(std::string_view text, std::size_t maxBytes);

}  // namespace norvatek

namespace norvatek {

// The leading number of a text, read with "." as the decimal point whatever the process locale
// (blanks before it skipped); `consumed` gets the number of characters read, 0 when the text does not
// start with a number (the result is then 0).
double leadingDouble(std::string_view text, std::size_t* consumed = nullptr);
// The leading base-10 integer of a text (blanks and a sign allowed); 0 when there is none.
std::int64_t leadingInteger(std::string_view text, std::size_t* consumed = nullptr);

}  // namespace norvatek

