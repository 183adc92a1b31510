/*
 * Rewrites format strings for printf and reduces HTML to plain text in a single pass from left to
 * right. The HTML pass either skips markup, decodes an entity or copies a byte, and it sends all
 * output through one lambda that first writes any blank still owed. Text that the pass would leave
 * unchanged is detected beforehand and returned as it is.
 */
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace norvatek::platform {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `prefix` must be given in lower case, since only the text is lowered. `at` must not exceed the
// size of the text, or the subtraction wraps around.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[at + i]) != prefix[i]) return false;
    return true;
}

// Writes one code point as one to four bytes, six bits in each continuation byte. U+00E9 gives
// 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. The range is not checked here; decodeEntity rejects
// surrogates and values above 0x10FFFF first.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Names are matched with their case. The keys are views of string literals, so they stay valid for
// the life of the table.
const std::unordered_map<std::string_view, std::uint32_t>& namedEntities() {
    static const std::unordered_map<std::string_view, std::uint32_t> table{
        {"amp", '&'},     {"lt", '<'},      {"gt", '>'},      {"quot", '"'},    {"apos", '\''},
        {"nbsp", 0xA0},   {"copy", 0xA9},   {"reg", 0xAE},    {"trade", 0x2122}, {"hellip", 0x2026},
        {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
        {"rdquo", 0x201D}, {"laquo", 0xAB},  {"raquo", 0xBB},  {"euro", 0x20AC}, {"pound", 0xA3},
        {"yen", 0xA5},    {"cent", 0xA2},   {"sect", 0xA7},   {"deg", 0xB0},    {"plusmn", 0xB1},
        {"times", 0xD7},  {"divide", 0xF7}, {"middot", 0xB7}, {"bull", 0x2022}, {"eacute", 0xE9},
        {"egrave", 0xE8}, {"aacute", 0xE1}, {"agrave", 0xE0}, {"ouml", 0xF6},   {"uuml", 0xFC},
        {"auml", 0xE4},   {"szlig", 0xDF},  {"ccedil", 0xE7}, {"ntilde", 0xF1}, {"iexcl", 0xA1},
        {"iquest", 0xBF},
    };
    return table;
}

// Decodes the entity starting at text[at] == '&'; on success appends it and returns its length.
std::size_t decodeEntity(std::string_view text, std::size_t at, std::string& out) {
    const std::size_t semicolon = text.find(';', at + 1);
    // Leaves at most 11 characters between the ampersand and the semicolon, so an ordinary "&"
    // with a semicolon much later in the text is not taken for an entity.
    if (semicolon == std::string_view::npos || semicolon - at > 12) return 0;
    std::string_view body = text.substr(at + 1, semicolon - at - 1);
    if (body.empty()) return 0;
    std::uint32_t cp = 0;
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        std::string digits(body.substr(hex ? 2 : 1));
        if (digits.empty()) return 0;
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // strtoul stops at the first character that is no digit, so "&#12a;" fails the end test. A
        // value too large for unsigned long comes back as the largest one and fails the range
        // test.
        if (*end != '\0' || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
        cp = static_cast<std::uint32_t>(value);
    } else {
        auto it = namedEntities().find(body);
        if (it == namedEntities().end()) return 0;
        cp = it->second;
    }
    appendUtf8(out, cp);
    // Counts both delimiters: for "&amp;" the semicolon is 4 past the start, so the length is 5. A
    // success is therefore never 0, which stands for failure.
    return semicolon - at + 1;
}

bool isInlineTag(std::string_view name) {
    static constexpr std::array<std::string_view, 11> inlineTags{"a",    "b",      "i",    "q",       "span", "em",
                                                                 "strong", "cite", "abbr", "acronym", "label"};
    return std::find(inlineTags.begin(), inlineTags.end(), name) != inlineTags.end();
}

// Must stay in step with htmlToPlainText: it may return true only for text the full pass would
// reproduce exactly. "a b" qualifies; "a  b" and a tab between words do not, as they would become
// one blank. A false answer for a harmless "<" or "&" merely costs the full pass.
bool needsNoConversion(std::string_view text) {
    if (text.empty()) return true;
    if (isSpace(text.front()) || isSpace(text.back())) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' || c == '&') return false;
        if (isSpace(c) && (c != ' ' || (i + 1 < text.size() && isSpace(text[i + 1])))) return false;
    }
    return true;
}

}  // namespace

std::string translateFormat(std::string_view format) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '@') {
                out += "%s";
                ++i;
                continue;
            }
            // The pair is consumed together, so its second "%" cannot join a following "@": "%%@"
            // stays "%%@" instead of turning into "%%s".
            if (format[i + 1] == '%') {
                out += "%%";
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string htmlToPlainText(std::string_view html) {
    if (needsNoConversion(html)) return std::string(html);
    std::string out;
    out.reserve(html.size());
    bool pendingBlank = false;
    // A blank is only noted here and written by `emit` before the next text. That drops blanks at
    // the start, merges runs and leaves none at the end: "<p>One</p> <p>Two</p>" notes three
    // blanks after "One" but gives "One Two".
    auto blank = [&] { pendingBlank = !out.empty(); };
    auto emit = [&](auto&& appendText) {
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        appendText();
    };

    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (isSpace(c)) {
            blank();
            ++i;
            continue;
        }
        if (c == '<' && i + 1 < html.size()) {
            // A comment leaves no blank behind, so "a<!--x-->b" gives "ab". One that is never
            // closed takes the rest of the text with it.
            if (html.compare(i, 4, "<!--") == 0) {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            const char next = html[i + 1];
            // Any other character after "<" makes it plain text, as in "a < b", and it falls
            // through to the copy at the end of the loop.
            if (isAsciiAlpha(next) || next == '/' || next == '!' || next == '?') {
                const std::size_t close = html.find('>', i + 1);
                if (close == std::string_view::npos) {  // an unclosed "<" is text
                    emit([&] { out += c; });
                    ++i;
                    continue;
                }
                // For "<!" and "<?" the name starts at a character that is neither letter nor
                // digit and so stays empty; an empty name is not an inline tag and counts as a
                // blank.
                std::size_t nameStart = i + 1 + (next == '/' ? 1 : 0);
                std::size_t nameEnd = nameStart;
                while (nameEnd < close && (isAsciiAlpha(html[nameEnd]) || (html[nameEnd] >= '0' && html[nameEnd] <= '9')))
                    ++nameEnd;
                std::string name;
                for (std::size_t k = nameStart; k < nameEnd; ++k) name += lower(html[k]);
                // Script contents can hold "<" and ">" of their own, so the search is for the
                // closing tag and not for the next bracket. Without a closing tag `end` reaches
                // the end of the text, the find fails and the rest is dropped.
                if (next != '/' && name == "script") {
                    // The whole script block goes, contents included.
                    std::size_t end = close + 1;
                    while (end < html.size() && !startsWithNoCase(html, end, "</script")) ++end;
                    const std::size_t endClose = html.find('>', end);
                    i = endClose == std::string_view::npos ? html.size() : endClose + 1;
                    blank();
                    continue;
                }
                if (!isInlineTag(name)) blank();
                i = close + 1;
                continue;
            }
        }
        if (c == '&') {
            // Decoded into a separate string because `emit` spends the pending blank, which must
            // happen only once the entity is known to be good. Decoded characters are not scanned
            // again: "&lt;b&gt;" comes out as "<b>" and is not removed as a tag. On failure the
            // "&" is copied as text, as in "AT&T".
            std::string decoded;
            if (const std::size_t length = decodeEntity(html, i, decoded)) {
                emit([&] { out += decoded; });
                i += length;
                continue;
            }
        }
        emit([&] { out += c; });
        ++i;
    }
    return out;
}

}  // namespace norvatek::platform
