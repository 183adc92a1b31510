#pragma once
// Small text helpers of the big-data tasks: trimming white space and splitting at one character.

#include <string>
#include <string_view>
#include <vector>

namespace norvatek::bigdatatext {

// The text without blanks, tabs and line breaks at either end.
inline std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Every piece between separators, empty pieces included ("a,,b" gives three pieces).
inline std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

}  // namespace norvatek::bigdatatext
