/*
 * Turns separated text held in memory into records, with one small reading function per grammar
 * rule, all moving the same scanner position. Control runs from parseFileWith through parseRecord
 * and parseField to the readers of quoted and plain text. A token reader that finds no match
 * returns nothing and leaves the position alone, so its caller can try the next alternative. The
 * whole-text entry points start the scanner at 0 and drop it afterwards, whereas a rule called
 * directly carries on from where the last one stopped.
 */
#include "data/io/CSVParser.h"

#include "data/Messages.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

namespace norvatek {
namespace {

// Length of the line-end character at i (line feed, carriage return, U+0085, U+2028, U+2029), or 0.
std::size_t csvLineEndLength(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    const auto c = static_cast<unsigned char>(s[i]);
    // A carriage return and line feed count as two line ends here; parseLineSeparator joins them
    // by taking the whole run.
    if (c == '\n' || c == '\r') return 1;
    if (s.substr(i).starts_with("\xC2\x85")) return 2;
    if (s.substr(i).starts_with("\xE2\x80\xA8") || s.substr(i).starts_with("\xE2\x80\xA9")) return 3;
    return 0;
}

bool holdsLineEnd(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (csvLineEndLength(s, i) > 0) return true;
    return false;
}

}  // namespace

CSVParser::CSVParser(std::string csvString, std::string separator, bool hasHeader,
                     const std::vector<std::string>& /*fieldNames*/)
    : m_csvString(std::move(csvString)), m_separator(std::move(separator)), m_hasHeader(hasHeader) {
    // An empty separator would match everywhere without moving the scanner, so the field loop in
    // parseRecord would never end.
    if (m_separator.empty() || m_separator.find('"') != std::string::npos || holdsLineEnd(m_separator))
        throw CSVParserError(datamsg::kCsvSeparatorInvalid);
    int32_t end = 0;
    UChar32 c;
    // U8_NEXT moves end past one whole code point, so a first character of several bytes is not
    // cut. For "::" end becomes 1 and the separator is not a single character.
    U8_NEXT(m_separator.data(), end, static_cast<int32_t>(m_separator.size()), c);
    (void)c;
    m_separatorFirst = m_separator.substr(0, static_cast<std::size_t>(end));
    m_separatorIsSingleChar = m_separatorFirst.size() == m_separator.size();
}

void CSVParser::setParserOptions(std::string separator, std::string quoteChar, std::string escape,
                                 bool strictQuotes, bool ignoreLeadingWhiteSpace) {
    m_separator = std::move(separator);
    m_quotechar = std::move(quoteChar);
    m_escape = std::move(escape);
    m_strictQuotes = strictQuotes;
    m_ignoreLeadingWhiteSpace = ignoreLeadingWhiteSpace;
}

// ---- Character tests at a position -------------------------------------------------------------------

std::size_t CSVParser::lineEndAt(std::size_t i) const {
    return csvLineEndLength(m_csvString, i);
}

bool CSVParser::startsWith(std::size_t i, std::string_view text) const {
    return std::string_view(m_csvString).substr(i).starts_with(text);
}

// Needs i below the text's size. Only the separator's first character is tested; parseTextData
// then decides whether the whole separator follows.
bool CSVParser::endsText(std::size_t i) const {
    return m_csvString[i] == '"' || lineEndAt(i) > 0 || startsWith(i, m_separatorFirst);
}

// ---- Whole text ----------------------------------------------------------------------------------------

std::size_t& CSVParser::position() {
    if (!m_scanner) m_scanner = 0;
    return *m_scanner;
}

std::optional<std::vector<CSVParser::Record>> CSVParser::parseFileWith(
    const std::function<void(const Record&)>* receiver) {
    if (m_hasHeader) {
        m_fieldNames = parseHeader();
        if (!m_fieldNames || !parseLineSeparator()) return std::nullopt;
    }
    auto record = parseRecord();
    if (!record) return std::nullopt;
    std::optional<std::vector<Record>> records;
    if (!receiver) records.emplace();
    while (record) {
        if (receiver)
            (*receiver)(*record);
        else
            records->push_back(std::move(*record));
        // A record must be followed by a line end. At the end of the text, or at stray text after
        // a closing quote, reading stops and the records read so far are kept.
        if (!parseLineSeparator()) break;
        record = parseRecord();
    }
    return records;
}

std::optional<std::vector<CSVParser::Record>> CSVParser::arrayOfParsedRows() {
    m_scanner = 0;
    auto records = parseFileWith(nullptr);
    m_scanner.reset();
    return records;
}

void CSVParser::parseRowsForReceiver(const std::function<void(const Record&)>& receiver) {
    m_scanner = 0;
    parseFileWith(&receiver);
    m_scanner.reset();
}

// Starts at the current position and leaves the scanner where reading stopped, so a second call
// after a full read returns nothing.
std::optional<std::vector<CSVParser::Record>> CSVParser::parseFile() {
    return parseFileWith(nullptr);
}

// ---- Rules -----------------------------------------------------------------------------------------------

std::optional<std::vector<std::string>> CSVParser::parseHeader() {
    auto name = parseName();
    if (!name) return std::nullopt;
    std::vector<std::string> names{std::move(*name)};
    while (parseSeparator()) {
        name = parseName();
        if (!name) break;
        names.push_back(std::move(*name));
    }
    return names;
}

// Positions count from 1 and must be asked for in rising order, so that an added name lands at its
// own index. With a header of two names, a third field gets "FIELD_0000000003", which is stored
// and reused by later records.
std::string CSVParser::nameOfField(std::size_t position) {
    if (m_fieldNames && position <= m_fieldNames->size()) return (*m_fieldNames)[position - 1];
    std::string generated = fmt::format("FIELD_{:010d}", position);
    if (m_fieldNames) m_fieldNames->push_back(generated);
    return generated;
}

std::optional<CSVParser::Record> CSVParser::parseRecord() {
    if (parseLineSeparator()) return std::nullopt;
    // parseField would answer an empty field at the end of the text, so without this test a final
    // line end would produce one more record.
    if (position() >= m_csvString.size()) return std::nullopt;
    auto field = parseField();
    if (!field) return std::nullopt;
    Record record;
    std::size_t j = 1;
    record[nameOfField(j)] = std::move(*field);
    while (parseSeparator()) {
        field = parseField();
        if (!field) break;
        ++j;
        record[nameOfField(j)] = std::move(*field);
    }
    return record;
}

std::optional<std::string> CSVParser::parseField() {
    if (auto escaped = parseEscaped()) return escaped;
    if (auto text = parseTextData()) return text;
    // An empty field is recognised by what follows it, then the position is put back because the
    // caller has to read that separator or line end itself. In "a,,b" the second field is found
    // this way.
    const std::size_t start = position();
    const bool empty = parseSeparator() || parseLineSeparator() || position() >= m_csvString.size();
    m_scanner = start;
    if (empty) return std::string();
    return std::nullopt;
}

std::optional<std::string> CSVParser::parseEscaped() {
    if (!parseDoubleQuote()) return std::nullopt;
    std::string value;
    // Separators and line ends are kept as text here, and the loop stops at a lone quote or at the
    // end of the text. The input "a,""b" with its outer quotes gives a,"b.
    while (true) {
        if (auto text = parseTextData())
            value += *text;
        else if (auto separator = parseSeparator())
            value += *separator;
        else if (auto lineEnd = parseLineSeparator())
            value += *lineEnd;
        else if (parseTwoDoubleQuotes())
            value += '"';
        else
            break;
    }
    if (!parseDoubleQuote()) return std::nullopt;
    return value;
}

std::optional<std::string> CSVParser::parseTextData() {
    std::size_t& i = position();
    std::string value;
    while (true) {
        const std::size_t start = i;
        while (i < m_csvString.size() && !endsText(i)) ++i;
        value.append(m_csvString, start, i - start);
        if (m_separatorIsSingleChar || i >= m_csvString.size() || !startsWith(i, m_separatorFirst)) break;
        // A first character of a longer separator is text unless the whole separator follows.
        if (startsWith(i, m_separator)) break;
        // With the separator "::", the text "a:b::c" takes "a", adds the single colon, takes "b"
        // and stops at the full separator, giving "a:b".
        value += m_separatorFirst;
        i += m_separatorFirst.size();
    }
    // Answering nothing instead of an empty text lets the loop in parseEscaped move on to its
    // other alternatives rather than repeat this one forever.
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<std::string> CSVParser::parseTwoDoubleQuotes() {
    if (!startsWith(position(), "\"\"")) return std::nullopt;
    *m_scanner += 2;
    return "\"\"";
}

std::optional<std::string> CSVParser::parseDoubleQuote() {
    if (!startsWith(position(), "\"")) return std::nullopt;
    *m_scanner += 1;
    return "\"";
}

std::optional<std::string> CSVParser::parseSeparator() {
    if (!startsWith(position(), m_separator)) return std::nullopt;
    *m_scanner += m_separator.size();
    return m_separator;
}

std::optional<std::string> CSVParser::parseLineSeparator() {
    std::size_t& i = position();
    const std::size_t start = i;
    while (const std::size_t length = lineEndAt(i)) i += length;
    if (i == start) return std::nullopt;
    // The exact characters are returned because parseEscaped puts them back into a quoted field
    // unchanged.
    return m_csvString.substr(start, i - start);
}

}  // namespace norvatek
