/*
 * Converts between UTF-8 and ICU strings, changes case by a round trip through ICU, and brings
 * file bytes of either encoding to UTF-8.
 */
#include "data/text/UnicodeText.h"

#include "platform/TextLines.h"

#include <unicode/locid.h>
#include <unicode/utf8.h>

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
    // The root locale keeps the result independent of the user's language, such as the Turkish
    // dotted i.
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string foldCase(std::string_view text) {
    icu::UnicodeString u = toUnicode(text);
    u.foldCase();
    return toUtf8(u);
}

namespace {

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A Latin-1 byte is its own code point, so two bytes are enough: E9 gives C0 | 3 = C3,
            // then 80 | 29 = A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string decodeUtf8OrLatin1(std::string bytes) {
    // Just one branch runs, so the bytes are still intact when latin1ToUtf8 reads them.
    return platform::isValidUtf8(bytes) ? std::move(bytes) : latin1ToUtf8(bytes);
}

}  // namespace norvatek
