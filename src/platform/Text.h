#pragma once
// Text helpers: printf-style formatting of the system's format strings and HTML-to-plain-text.

#include <fmt/printf.h>

#include <string>
#include <string_view>

namespace norvatek::platform {

// "%@" (a text argument) becomes "%s"; every other conversion keeps its printf meaning.
std::string translateFormat(std::string_view format);

// printf-style formatting ("%ld", "%.4f", "%@"), always with "." as the decimal point whatever the
// process locale.
template <typename... Args>
std::string stringWithFormat(std::string_view format, const Args&... args) {
    return fmt::sprintf(translateFormat(format), args...);
}

// Markup tags, comments and script blocks removed; an inline tag (a, b, i, q, span, em, strong, cite, abbr,
// acronym, label) removed without a trace, any other tag and every run of white space turned into one
// blank, no blank at either end; character entities decoded.
std::string htmlToPlainText(std::string_view html);

}  // namespace norvatek::platform
