#pragma once
// Lines of a text, cut at every line-break character: line feed, carriage return, U+0085, U+2028 and
// U+2029 (a carriage return and line feed pair gives an empty line between them).

#include <string_view>
#include <vector>

namespace norvatek {

std::vector<std::string_view> splitLines(std::string_view text);

}  // namespace norvatek
