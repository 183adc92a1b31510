/*
 * Changes the case of UTF-8 text by decoding it to ICU's UTF-16 strings, mapping it there and
 * encoding the result again.
 */
#include "data/UnicodeText.h"

#include <unicode/locid.h>

namespace norvatek {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string upperCase(std::string_view text) {
    icu::UnicodeString u = toUnicode(text);
    // The root locale keeps the result independent of the user's language.
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string foldCase(std::string_view text) {
    icu::UnicodeString u = toUnicode(text);
    u.foldCase();
    return toUtf8(u);
}

}  // namespace norvatek
