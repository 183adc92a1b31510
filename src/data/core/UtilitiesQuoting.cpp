/*
 * Escapes text with backslashes, undoes those escapes, and decides when a text needs enclosing
 * marks. quote sorts texts into those to escape and those only to enclose; the escaping runs
 * through backQuoteChars, which ends in convertNewLines. unquote strips a pair of single quotes
 * and passes the inside to unbackQuoteChars. No state is shared.
 */
#include "data/core/Utilities.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace norvatek {
namespace {

// White space or a line break anywhere in the text (Unicode white space included).
bool holdsWhiteSpace(std::string_view text) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it reads and gives a negative c for ill-formed UTF-8,
        // which does not count as white space.
        U8_NEXT(text.data(), i, length, c);
        if (c >= 0 && u_isUWhiteSpace(c)) return true;
    }
    return false;
}

}  // namespace

std::string Utilities::convertNewLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Utilities::backQuoteChars(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\'':
                out += "\\'";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '%':
                out += "\\%";
                break;
            default:
                out += c;
        }
    }
    // Line breaks are converted last, because the loop above would double the backslashes that
    // this adds.
    return convertNewLines(out);
}

std::string Utilities::unbackQuoteChars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass takes each escape as a pair, so an escaped backslash followed by n gives a
    // backslash and the letter n, not a line feed. A backslash at the very end is kept.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        char decoded = 0;
        switch (next) {
            case '\\':
                decoded = '\\';
                break;
            case '\'':
                decoded = '\'';
                break;
            case 't':
                decoded = '\t';
                break;
            case '"':
                decoded = '"';
                break;
            case '%':
                decoded = '%';
                break;
            case 'n':
                decoded = '\n';
                break;
            case 'r':
                decoded = '\r';
                break;
            default:
                break;
        }
        if (decoded) {
            out += decoded;
        } else {
            out += '\\';
            out += next;
        }
        ++i;
    }
    return out;
}

std::string Utilities::quote(std::string_view text) {
    const bool special = text.find_first_of("\"%\\") != std::string_view::npos || holdsWhiteSpace(text);
    // A brace, comma or question mark asks only for the marks: a,b is enclosed unchanged, while 5%
    // is also escaped.
    const bool enclose = special || text.find_first_of("{,?\"} ") != std::string_view::npos;
    std::string out = special ? backQuoteChars(text) : std::string(text);
    return enclose ? "\"" + out + "\"" : out;
}

std::string Utilities::unquote(std::string_view text) {
    // The length test keeps a lone quote character from counting as both marks.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return unbackQuoteChars(text.substr(1, text.size() - 2));
    return std::string(text);
}

}  // namespace norvatek
