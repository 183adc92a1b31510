#include "data/io/FieldScanner.h"

#include "data/core/Utilities.h"
#include "data/text/NumberText.h"
#include "platform/ShortDecimal.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norvatek {
using platform::lineEndLength;

long lineNumberAt(std::string_view s, std::size_t end) {
    long line = 1;
    for (std::size_t i = 0; i < end;) {
        const std::size_t length = lineEndLength(s, i);
        if (length > 0) {
            ++line;
            i += length;
        } else {
            ++i;
        }
    }
    return line;
}

FieldScanner::FieldScanner(std::string_view text, const FieldSyntax& syntax)
    : FieldScanner(text, syntax, holdsNoSeparator(text, syntax)) {
    if (m_blankSplit && !fieldCountsAgree(text, syntax)) *this = FieldScanner(text, syntax, false);
}

FieldScanner::FieldScanner(std::string_view text, const FieldSyntax& syntax, bool blankSplit)
    : m_s(text), m_blankSplit(blankSplit), m_decodeEscapes(syntax.decodeEscapes) {
    for (char c : syntax.separators) m_class[static_cast<unsigned char>(c)] = kSeparator;
    m_tabIsBlank = m_class[static_cast<unsigned char>('\t')] != kSeparator;
    if (m_blankSplit) m_class[static_cast<unsigned char>(' ')] = kSeparator;
    m_class[static_cast<unsigned char>('\n')] = kLineEnd;
    m_class[static_cast<unsigned char>('\r')] = kLineEnd;
    m_class[0xC2] = kMaybeLineEnd;
    m_class[0xE2] = kMaybeLineEnd;
    for (char c : syntax.enclosures) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && m_class[u] == kPlain && !isBlank(c) && c != '\\') m_enclosure[u] = true;
    }
    m_unclosedFrom.fill(std::string_view::npos);
    // Characters that may make up a plain number field: neither separators nor enclosures nor blanks.
    const char numberChars[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '-', 'e', 'E',
                                syntax.decimalMark, '\0'};
    if (!m_blankSplit)
        for (const char c : std::string_view(numberChars)) {
            const auto u = static_cast<unsigned char>(c);
            m_numberChar[u] = m_class[u] == kPlain && !m_enclosure[u] && !isBlank(c);
        }
    std::string fieldEnds;
    for (int c = 0; c < 256; ++c)
        if (m_class[static_cast<std::size_t>(c)] != kPlain) fieldEnds.push_back(static_cast<char>(c));
    if (fieldEnds.size() <= m_fieldEnds.size()) {
        m_fieldEndCount = fieldEnds.size();
        for (std::size_t k = 0; k < m_fieldEnds.size(); ++k) m_fieldEnds[k].fill(fieldEnds[k % fieldEnds.size()]);
    }
    m_commonRecords = !m_blankSplit;
    const std::string_view shortDecimalChars = "0123456789-.";
    m_shortDecimalChars = std::all_of(shortDecimalChars.begin(), shortDecimalChars.end(),
                                      [&](char c) { return m_numberChar[static_cast<unsigned char>(c)]; });
}

std::string_view withoutByteOrderMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::optional<std::string> separatorCharacters(std::string_view typed) {
    std::string separators;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        if (c == '\\' && i + 1 < typed.size() && typed[i + 1] == 't') {
            c = '\t';
            ++i;
        }
        const auto u = static_cast<unsigned char>(c);
        const bool separates = c == '\t' || (u > 0x20 && u < 0x7F && !std::isalnum(u) && c != '.' &&
                                              c != '"' && c != '\'' && c != '\\' && c != '+' && c != '-');
        if (!separates) return std::nullopt;
        if (separators.find(c) == std::string::npos) separators.push_back(c);
    }
    if (separators.empty()) return std::nullopt;
    return separators;
}

std::optional<FieldSyntax> semicolonSyntax(std::string_view text, const FieldSyntax& syntax) {
    if (syntax.separators.find(',') == std::string::npos || syntax.separators.find(';') == std::string::npos)
        return std::nullopt;
    FieldSyntax semicolon = syntax;
    semicolon.separators = ";";
    semicolon.decimalMark = '.';
    FieldScanner reader(text, semicolon, false);
    std::vector<ScannedField> fields;
    bool commaNumbers = false, pointNumbers = false;
    try {
        if (!reader.next(fields) || fields.size() < 2) return std::nullopt;
        const std::size_t width = fields.size();
        while (reader.next(fields)) {
            if (fields.size() != width) return std::nullopt;
            for (const ScannedField& field : fields) {
                if (field.quoted || field.text.empty()) continue;
                if (field.text.find(',') != std::string_view::npos)
                    commaNumbers = commaNumbers || numericValue(field.text, ',').has_value();
                else if (field.text.find('.') != std::string_view::npos)
                    pointNumbers = pointNumbers || numericValue(field.text).has_value();
            }
        }
    } catch (const UnclosedQuoteError&) {
        return std::nullopt;
    }
    if (commaNumbers && !pointNumbers) semicolon.decimalMark = ',';
    return semicolon;
}

void FieldScanner::setText(std::string_view text) {
    m_s = text;
    m_pos = m_recordStart = m_used = 0;
    if (m_anyUnclosed) m_unclosedFrom.fill(std::string_view::npos);
    m_anyUnclosed = false;
}

bool FieldScanner::holdsNoSeparator(std::string_view text, const FieldSyntax& syntax) {
    return text.find_first_of(syntax.separators) == std::string_view::npos;
}

long FieldScanner::recordLine() const {
    return lineNumberAt(m_s, m_recordStart);
}

std::size_t FieldScanner::nextRecordStart() {
    return skipBlankLines() ? m_pos : m_s.size();
}

// The fields of the next non-blank line; false at the end of the text. The views stay valid until the
// next call.
bool FieldScanner::next(std::vector<ScannedField>& fields) {
    m_used = 0;
    if (!skipBlankLines()) {
        fields.clear();
        return false;
    }
    m_recordStart = m_pos;
    // The common reading writes over the fields of the record before, and so keeps their room.
    if (m_commonRecords && nextCommonRecord(fields)) return true;
    fields.clear();
    std::size_t i = m_pos;
    const std::size_t n = m_s.size();
    while (true) {
        while (i < n && (isBlank(m_s[i]) || (m_blankSplit && m_s[i] == ' '))) ++i;
        ScannedField field;
        if (i >= n || !m_enclosure[static_cast<unsigned char>(m_s[i])] || !readEnclosed(i, field))
            readPlain(i, field);
        fields.push_back(field);
        while (i < n && (isBlank(m_s[i]) || (m_blankSplit && m_s[i] == ' '))) ++i;
        if (i >= n) break;
        if (const std::size_t length = lineEndLength(m_s, i)) {
            i += length;
            break;
        }
        if (!m_blankSplit && m_class[static_cast<unsigned char>(m_s[i])] == kSeparator) ++i;
    }
    m_pos = i;
    return true;
}

// Inlined where the common record is read, so that the bytes it looks for stay in registers.
__attribute__((always_inline)) inline const char* FieldScanner::plainEnd(const char* at, const char* end) const {
#if defined(__SSE2__)
    if (m_fieldEndCount > 0) {
        __m128i ends[8];
        for (std::size_t k = 0; k < 8; ++k) ends[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(m_fieldEnds[k].data()));
        for (; end - at >= 16; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, ends[0]), _mm_cmpeq_epi8(bytes, ends[1]));
            hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(bytes, ends[2]), _mm_cmpeq_epi8(bytes, ends[3])));
            hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(bytes, ends[4]), _mm_cmpeq_epi8(bytes, ends[5])));
            hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(bytes, ends[6]), _mm_cmpeq_epi8(bytes, ends[7])));
            if (const int mask = _mm_movemask_epi8(hit)) return at + std::countr_zero(static_cast<unsigned>(mask));
        }
    }
#endif
    while (at < end && m_class[static_cast<unsigned char>(*at)] == kPlain) ++at;
    return at;
}

__attribute__((always_inline)) inline const char* FieldScanner::quoteEnd(const char* at, const char* end) const {
    const char escape = m_decodeEscapes ? '\\' : '"';
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8(escape);
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash));
        if (const int mask = _mm_movemask_epi8(hit)) return at + std::countr_zero(static_cast<unsigned>(mask));
    }
#endif
    while (at < end && *at != '"' && *at != escape) ++at;
    return at;
}

bool FieldScanner::nextCommonRecord(std::vector<ScannedField>& fields) {
    const char* const text = m_s.data();
    const char* const end = text + m_s.size();
    const char* p = text + m_pos;
    // The fields go straight into the vector's room, grown as needed and cut to the count read.
    std::size_t count = 0;
    while (true) {
        while (p < end && isBlank(*p)) ++p;
        if (count == fields.size()) fields.resize(std::max<std::size_t>(8, 2 * count));
        ScannedField& field = fields[count];
        if (p < end && m_enclosure[static_cast<unsigned char>(*p)]) {
            if (*p != '"') break;
            // Closed by the first quote when a separator or line end follows it, blanks aside; a doubled
            // quote, a backslash or a quote inside the text is the general reading's.
            const char* const close = quoteEnd(p + 1, end);
            if (close == end || *close != '"' || (close + 1 < end && close[1] == '"')) break;
            field.text = std::string_view(p + 1, static_cast<std::size_t>(close - p - 1));
            field.quoted = true;
            p = close + 1;
            while (p < end && isBlank(*p)) ++p;
            if (p < end && m_class[static_cast<unsigned char>(*p)] != kSeparator && *p != '\n' && *p != '\r') break;
        } else {
            const char* const start = p;
            p = plainEnd(p, end);
            // A lead byte of a line end that begins some other character (a degree sign, a euro sign).
            while (p < end && m_class[static_cast<unsigned char>(*p)] == kMaybeLineEnd &&
                   lineEndLength(m_s, static_cast<std::size_t>(p - text)) == 0)
                p = plainEnd(p + 1, end);
            const char* last = p;
            while (last > start && isBlank(last[-1])) --last;
            field.text = std::string_view(start, static_cast<std::size_t>(last - start));
            field.quoted = false;
        }
        ++count;
        if (p == end) {
            fields.resize(count);
            m_pos = m_s.size();
            return true;
        }
        const char c = *p++;
        if (c == '\n' || c == '\r') {
            if (c == '\r') p += p < end && *p == '\n';
            fields.resize(count);
            m_pos = static_cast<std::size_t>(p - text);
            return true;
        }
        if (m_class[static_cast<unsigned char>(c)] != kSeparator) break;  // a lead byte of a line end, maybe
    }
    fields.clear();
    return false;
}

bool FieldScanner::nextNumberFields(std::size_t count, std::string_view* out) {
    const std::size_t n = m_s.size();
    const char* const s = m_s.data();
    std::size_t i = m_pos;
    for (std::size_t c = 0; c < count; ++c) {
        const std::size_t start = i;
        while (i < n && m_numberChar[static_cast<unsigned char>(s[i])]) ++i;
        if (i == start) return false;
        out[c] = std::string_view(s + start, i - start);
        if (c + 1 < count) {
            if (i >= n || m_class[static_cast<unsigned char>(s[i])] != kSeparator) return false;
            ++i;
        } else if (i < n) {
            if (s[i] != '\n' && s[i] != '\r') return false;
            i += lineEndLength(m_s, i);
        }
    }
    m_recordStart = m_pos;
    m_pos = i;
    return true;
}

bool FieldScanner::nextShortDecimals(std::size_t count, double* out) {
    if (!m_shortDecimalChars || m_blankSplit) return false;
    const char* const text = m_s.data();
    const char* const end = text + m_s.size();
    const char* p = text + m_pos;
    for (std::size_t c = 0; c < count; ++c) {
        p = platform::readShortDecimal(p, end, out[c]);
        if (!p) return false;
        if (c + 1 < count) {
            if (p >= end || m_class[static_cast<unsigned char>(*p)] != kSeparator) return false;
            ++p;
        } else if (p < end) {
            if (*p != '\n' && *p != '\r') return false;
            p += lineEndLength(m_s, static_cast<std::size_t>(p - text));
        }
    }
    m_recordStart = m_pos;
    m_pos = static_cast<std::size_t>(p - text);
    return true;
}

// True when every line split on blank runs has as many fields as the first. A double quote that never
// closes answers false: this is only a look at the layout, and the reading proper meets the same quote
// and refuses the file where its caller reports it.
bool FieldScanner::fieldCountsAgree(std::string_view text, const FieldSyntax& syntax) {
    FieldScanner reader(text, syntax, true);
    std::vector<ScannedField> fields;
    std::optional<std::size_t> width;
    try {
        while (reader.next(fields)) {
            if (!width) width = fields.size();
            if (fields.size() != *width) return false;
        }
    } catch (const UnclosedQuoteError&) {
        return false;
    }
    return true;
}

bool FieldScanner::isFieldEnd(std::size_t i) const {
    const unsigned char k = m_class[static_cast<unsigned char>(m_s[i])];
    return k == kSeparator || k == kLineEnd || (k == kMaybeLineEnd && lineEndLength(m_s, i) > 0);
}

bool FieldScanner::skipBlankLines() {
    const std::size_t n = m_s.size();
    while (true) {
        std::size_t j = m_pos;
        while (j < n && (isBlank(m_s[j]) || m_s[j] == '\t')) ++j;
        if (j >= n) return false;
        const std::size_t length = lineEndLength(m_s, j);
        if (length == 0) return true;
        m_pos = j + length;
    }
}

std::string& FieldScanner::scratch() {
    if (m_used == m_pool.size()) m_pool.emplace_back();
    std::string& out = m_pool[m_used++];
    out.clear();
    return out;
}

// An unenclosed field: up to the next separator or line end, blanks at its end trimmed. Backslashes
// stay as written ("C:\new\table" is a path, not a line break).
void FieldScanner::readPlain(std::size_t& i, ScannedField& field) {
    const std::size_t start = i;
    const std::size_t n = m_s.size();
    while (i < n && !isFieldEnd(i)) ++i;
    std::size_t end = i;
    while (end > start && isBlank(m_s[end - 1])) --end;
    field.text = m_s.substr(start, end - start);
    field.quoted = false;
}

// An enclosed field starting at i. It closes at an enclosure character followed (blanks aside) by a
// separator, a line end or the end of the text; a doubled enclosure and a backslash escape stand for
// one character. An apostrophe that never closes on its line leaves i unchanged and answers false: the
// field is then read as plain text. A double quote that never closes refuses the file.
bool FieldScanner::readEnclosed(std::size_t& i, ScannedField& field) {
    const char q = m_s[i];
    const auto qi = static_cast<unsigned char>(q);
    if (m_unclosedFrom[qi] <= i) return false;
    const std::size_t n = m_s.size();
    bool decode = false;
    std::size_t j = i + 1;
    // Only double quotes may enclose line breaks: an apostrophe that opens a field is far more often
    // just an apostrophe, and must not swallow the lines after it.
    const bool multiLine = q == '"';
    const auto isEscape = [this](char c) { return m_decodeEscapes && c == '\\'; };
    while (true) {
        while (j < n && m_s[j] != q && !isEscape(m_s[j]) &&
               (multiLine || m_class[static_cast<unsigned char>(m_s[j])] != kLineEnd))
            ++j;
        if (j >= n) {
            // A double quote that never closes would swallow every line after it into one text and
            // turn numeric columns into categories: the file is refused, as a ragged row is.
            if (multiLine) throw UnclosedQuoteError(lineNumberAt(m_s, i));
            m_unclosedFrom[qi] = i;
            m_anyUnclosed = true;
            return false;
        }
        if (m_s[j] != q && !isEscape(m_s[j])) return false;
        if (isEscape(m_s[j])) {
            decode = true;
            j += 2;
            continue;
        }
        if (j + 1 < n && m_s[j + 1] == q) {
            decode = true;
            j += 2;
            continue;
        }
        std::size_t k = j + 1;
        while (k < n && isBlank(m_s[k]) && !m_blankSplit) ++k;
        if (k >= n || isFieldEnd(k)) break;
        ++j;
    }
    const std::string_view content = m_s.substr(i + 1, j - i - 1);
    i = j + 1;
    field.quoted = true;
    field.text = content;
    if (!decode) return true;
    std::string& out = scratch();
    for (std::size_t k = 0; k < content.size(); ++k) {
        const char c = content[k];
        if (c == q && k + 1 < content.size() && content[k + 1] == q) {
            out += q;
            ++k;
        } else if (isEscape(c) && k + 1 < content.size()) {
            out += Utilities::unbackQuoteChars(content.substr(k, 2));
            ++k;
        } else {
            out += c;
        }
    }
    field.text = out;
    return true;
}

}  // namespace norvatek
