#pragma once
// Conversions between UTF-8 text and ICU strings, and the case operations the data layer needs.

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace norvatek {

icu::UnicodeString toUnicode(std::string_view text);
std::string toUtf8(const icu::UnicodeString& text);
// Upper case in the root locale ("straße" -> "STRASSE").
std::string upperCase(std::string_view text);
// Unicode case folding, for comparisons that ignore case.
std::string foldCase(std::string_view text);
// The bytes of a text file as UTF-8: unchanged when they are valid UTF-8, else read as Latin-1.
std::string decodeUtf8OrLatin1(std::string bytes);

}  // namespace norvatek
