#include "data/io/ZoridParser.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/io/FieldScanner.h"
#include "data/io/RowBlocks.h"
#include "data/io/RowReadProgress.h"
#include "data/io/TextBytes.h"
#include "data/text/DecimalText.h"
#include "data/text/NumberText.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/ParallelFor.h"
#include "platform/ShortDecimal.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace norvatek {
namespace {

using platform::stringWithFormat;

bool isBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}
bool isFieldSeparator(char c) {
    return c == ',' || c == ';' || c == '|';
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A line before the relation line that says nothing to the reader.
bool isCommentLine(std::string_view line) {
    while (!line.empty() && isBlankChar(line.front())) line.remove_prefix(1);
    return line.starts_with("//") || line.starts_with("%") || line.starts_with("/*") || line.starts_with("*");
}

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (!isBlankChar(c)) return false;
    return true;
}

[[noreturn]] void fail(const char* title, const std::string& text) {
    platform::alert(title, text);
    throw ParseError();
}

[[noreturn]] void inputError(const std::string& text) {
    fail(datamsg::kInputDatasetError, text);
}

// Why the last row read on this thread was refused: the reader says it in its one alert, with the line.
thread_local std::string t_refusal;

bool refuse(const std::string& text) {
    t_refusal = text;
    return false;
}

struct Token {
    std::string text;
    bool quoted = false;
    bool is(std::string_view s) const { return !quoted && text == s; }
};

// The tokens of one line. Separators and white space between tokens are skipped; "{" and "}" stand
// alone; a double-quoted token runs to the closing quote that no backslash escapes.
class LineTokens {
public:
    explicit LineTokens(std::string_view line) : m_line(line) {}

    bool atEnd() {
        skip();
        return m_pos >= m_line.size();
    }
    bool startsWithSeparator() const {
        std::size_t i = 0;
        while (i < m_line.size() && isBlankChar(m_line[i])) ++i;
        return i < m_line.size() && isFieldSeparator(m_line[i]);
    }
    std::string_view rest() {
        skip();
        return m_line.substr(std::min(m_pos, m_line.size()));
    }
    std::optional<Token> next() {
        Token t;
        if (!next(t)) return std::nullopt;
        return t;
    }
    // The next token into `t`, whose text keeps its storage from one token to the next: a row of numbers
    // is read without a string made per value.
    bool next(Token& t) {
        if (atEnd()) return false;
        t.quoted = false;
        const char c = m_line[m_pos];
        if (c == '{' || c == '}') {
            t.text.assign(1, c);
            ++m_pos;
        } else if (c == '"') {
            const std::size_t start = ++m_pos;
            while (m_pos < m_line.size() && m_line[m_pos] != '"')
                m_pos += (m_line[m_pos] == '\\' && m_pos + 1 < m_line.size()) ? 2 : 1;
            t.text =
                Utilities::unbackQuoteChars(m_line.substr(start, std::min(m_pos, m_line.size()) - start));
            t.quoted = true;
            if (m_pos < m_line.size()) ++m_pos;
        } else {
            const std::size_t start = m_pos;
            while (m_pos < m_line.size() && !isBlankChar(m_line[m_pos]) && !isFieldSeparator(m_line[m_pos]) &&
                   m_line[m_pos] != '{' && m_line[m_pos] != '}')
                ++m_pos;
            t.text.assign(m_line.substr(start, m_pos - start));
        }
        return true;
    }

private:
    void skip() {
        while (m_pos < m_line.size() && (isBlankChar(m_line[m_pos]) || isFieldSeparator(m_line[m_pos]))) ++m_pos;
    }
    std::string_view m_line;
    std::size_t m_pos = 0;
};

// A whole number text: decimal notation, or the writer's texts for values that are not finite.
std::optional<double> parseNumber(std::string_view text) {
    if (const auto infinity = writtenInfinity(text)) return infinity;
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // A number too small to represent is 0 with its sign, as the CSV loader reads it; one too large
        // is refused below.
        const bool negative = !text.empty() && text.front() == '-';
        const auto magnitude = parseDecimal(negative ? text.substr(1) : text);
        if (magnitude && *magnitude == 0.0) return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    // Only the spelled-out forms ("inf", "nan" and the like) read as a value that is not finite, and only
    // the writer's own spellings above are taken.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

bool isMissingToken(const Token& t) {
    return t.is("?") || t.is(".");
}

// The stored value of one token under an attribute; nothing (after the alert) when it is refused.
std::optional<double> valueOf(AttributeProperties& attribute, long column, const Token& t) {
    if (isMissingToken(t)) return Instance::missingValue();
    switch (attribute.type()) {
        case AttributeProperties::NUMERIC: {
            const auto v = parseNumber(t.text);
            if (!v) refuse(stringWithFormat(datamsg::kNotANumber, t.text));
            return v;
        }
        case AttributeProperties::NOMINAL: {
            const long index = attribute.indexOfValue(t.text);
            if (index < 0) {
                refuse(datamsg::kNominalNotDeclared);
                return std::nullopt;
            }
            return static_cast<double>(index);
        }
        case AttributeProperties::STRING:
            return static_cast<double>(
                attribute.addStringValue(t.quoted ? t.text : platform::htmlToPlainText(t.text)));
        case AttributeProperties::DATE: {
            // A date that would not read back once written (its zone's offset in seconds, say) is refused
            // here: the dataset could be read, but not saved and read again.
            const auto date = attribute.parseDate(t.text);
            if (date && !attribute.m_DateFormat()->holds(*date, t.text)) {
                refuse(stringWithFormat(datamsg::kDateFormatNotReadBack, attribute.getDateFormat(), attribute.name(),
                                        attribute.m_DateFormat()->format(*date)));
                return std::nullopt;
            }
            return date;
        }
        case AttributeProperties::RELATIONAL: {
            const auto header = attribute.relation();
            if (!header) return std::nullopt;
            auto nested = InstancesDataset::createFrom(*header, 100);
            for (std::string_view line : platform::splitLines(t.text))
                if (!isBlankLine(line) && !ZoridParser::readRow(*nested, line)) return std::nullopt;
            return static_cast<double>(attribute.addRelation(nested));
        }
        default:
            refuse(stringWithFormat(datamsg::kUnknownAttributeTypeInColumn, column));
            return std::nullopt;
    }
}

// "{ weight }" after the last value; nothing (after the alert) for anything else.
std::optional<double> weightPart(LineTokens& tokens, long declared, long valuesRead, std::string_view line) {
    const std::string_view rest = tokens.rest();
    if (rest.empty()) return 1.0;
    const bool open = rest.find('{') != std::string_view::npos,
               close = rest.find('}') != std::string_view::npos;
    if (open != close) {
        refuse(datamsg::kMisconfiguredWeight);
        return std::nullopt;
    }
    if (!open) {
        long extra = 0;
        while (tokens.next()) ++extra;
        refuse(stringWithFormat(datamsg::kWrongNumberOfValues, valuesRead + extra, declared, line));
        return std::nullopt;
    }
    const auto brace = tokens.next();
    const auto weight = tokens.next();
    const auto closing = tokens.next();
    if (!brace || !brace->is("{") || !weight || weight->is("}") || !closing || !closing->is("}") ||
        !tokens.atEnd()) {
        refuse(datamsg::kMisconfiguredWeight);
        return std::nullopt;
    }
    // The braces hold together: what is between them is a weight or says why not.
    const auto number = parseNumber(weight->text);
    if (!number) refuse(stringWithFormat(datamsg::kWeightNotANumber, weight->text));
    return number;
}

// The line that starts at `from` and where the next one starts (past the end of the text after the last
// line). Every line feed, carriage return, U+0085, U+2028 and U+2029 ends a line, so a carriage return and
// line feed end two, the second blank.
std::pair<std::string_view, std::size_t> lineAt(std::string_view text, std::size_t from) {
    // The next line feed is found at once; the line up to it is then looked at eight bytes at a time for
    // the other line ends, which only a carriage return or a byte above 127 can begin.
    const char* const begin = text.data();
    const auto* feed = static_cast<const char*>(std::memchr(begin + from, '\n', text.size() - from));
    const std::size_t stop = feed ? static_cast<std::size_t>(feed - begin) : text.size();
    std::size_t i = from;
    for (; i + 8 <= stop; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, begin + i, 8);
        const std::uint64_t cr = word ^ 0x0D0D0D0D0D0D0D0DULL;
        if ((word & 0x8080808080808080ULL) != 0 ||
            ((cr - 0x0101010101010101ULL) & ~cr & 0x8080808080808080ULL) != 0)
            break;
    }
    for (; i < stop; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '\r' && c != 0xC2 && c != 0xE2) continue;
        if (const std::size_t length = platform::lineEndLength(text, i, platform::CrLf::TwoLineEnds))
            return {text.substr(from, i - from), i + length};
    }
    if (feed) return {text.substr(from, stop - from), stop + 1};
    return {text.substr(from), text.size() + 1};
}

// Which bytes end an unquoted value, and which lie between values.
struct ByteKinds {
    bool endsValue[256] = {};
    bool between[256] = {};
    constexpr ByteKinds() {
        for (const char c : {' ', '\t', '\f', '\v', ',', ';', '|'})
            endsValue[static_cast<unsigned char>(c)] = between[static_cast<unsigned char>(c)] = true;
        endsValue[static_cast<unsigned char>('{')] = endsValue[static_cast<unsigned char>('}')] = true;
    }
};
constexpr ByteKinds kBytes;

// The values of a row of numbers and declared labels, each value read as readRow reads it, into `out`
// (`nominal` holds each nominal column's attribute, null for a numeric one). False for every other line
// (a sparse row, a weight, a value readRow would refuse), which is left to readRow.
bool quickRow(std::string_view line, const std::vector<const AttributeProperties*>& nominal, double* out,
              std::string& decoded) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && isBlankChar(*p)) ++p;
    if (p < end && isFieldSeparator(*p)) return false;
    for (std::size_t i = 0; i < nominal.size(); ++i) {
        while (p < end && kBytes.between[static_cast<unsigned char>(*p)]) ++p;
        if (p == end || *p == '{' || *p == '}') return false;
        std::string_view token;
        bool quoted = false;
        if (*p == '"') {
            const char* const start = ++p;
            while (p < end && *p != '"') p += (*p == '\\' && p + 1 < end) ? 2 : 1;
            decoded =
                Utilities::unbackQuoteChars(std::string_view(start, static_cast<std::size_t>(p - start)));
            token = decoded;
            quoted = true;
            if (p < end) ++p;
        } else {
            const char* const start = p;
            while (p < end && !kBytes.endsValue[static_cast<unsigned char>(*p)]) ++p;
            token = std::string_view(start, static_cast<std::size_t>(p - start));
        }
        if (!quoted && (token == "?" || token == ".")) {
            out[i] = Instance::missingValue();
        } else if (!nominal[i]) {
            // The short decimal reads to the very double the full reading gives, at a fraction of its cost.
            auto number = platform::shortDecimal(token);
            if (!number) number = parseNumber(token);
            if (!number) return false;
            out[i] = *number;
        } else {
            const long index = nominal[i]->indexOfValue(token);
            if (index < 0) return false;
            out[i] = static_cast<double>(index);
        }
    }
    while (p < end && (isBlankChar(*p) || isFieldSeparator(*p))) ++p;
    return p == end;
}

// A row of short decimals alone, read straight from the text at `p` (no further than `end`) as quickRow reads
// such a line: blanks first but no separator, each value after the blanks and separators before it and
// ended by one of them or the line feed, then blanks and separators up to a line feed or the end. Where the
// row ends, past its line feed, with its values in `out`; nullptr for any other line (another line end, a
// missing value, a number in another notation, a blank line), which is left to lineAt and quickRow. The
// common row of numbers is then read in one pass, where finding its line end first read it twice.
const char* quickNumberRow(const char* p, const char* const end, std::size_t width, double* out) {
    // The writer's own row first, with nothing to look at but the one comma after each value and the line
    // feed after the last; any other row is read again below.
    const char* const start = p;
    for (std::size_t i = 0; i < width; ++i) {
        p = platform::readShortDecimal(p, end, out[i]);
        if (!p) break;
        if (i + 1 < width) {
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            break;
        }
        if (p == end) return p;
        if (*p == '\n') return p + 1;
        break;
    }
    p = start;
    while (p < end && isBlankChar(*p)) ++p;
    if (p < end && isFieldSeparator(*p)) return nullptr;
    for (std::size_t i = 0; i < width; ++i) {
        while (p < end && kBytes.between[static_cast<unsigned char>(*p)]) ++p;
        p = platform::readShortDecimal(p, end, out[i]);
        if (!p) return nullptr;
        // The writer's own row: one comma before the next value, taken without another look.
        if (p + 1 < end && *p == ',' && !kBytes.between[static_cast<unsigned char>(p[1])]) {
            ++p;
            continue;
        }
        if (p < end && *p != '\n' && !kBytes.between[static_cast<unsigned char>(*p)]) return nullptr;
    }
    while (p < end && kBytes.between[static_cast<unsigned char>(*p)]) ++p;
    if (p == end) return p;
    return *p == '\n' ? p + 1 : nullptr;
}

// A stretch of the rows, read on a thread of its own: the quick rows' values, and the lines left to
// readRow (in the calling thread, in file order) with room kept for their values.
struct Stretch {
    std::size_t begin = 0;
    std::size_t end = 0;
    StretchValues values;
    std::vector<std::pair<std::size_t, std::string_view>> left;  // row, its line
    bool notText = false;  // a line holds bytes that are not text: the stretch was left there
    std::vector<std::pair<std::size_t, double>> weights;         // the rows whose weight is not 1
};

// A bound on the stretch's rows, its line feeds and one: what its room in the values' block is sized by.
std::size_t lineFeedBound(std::string_view text, const Stretch& stretch) {
    return lineCount(text.substr(stretch.begin, stretch.end - stretch.begin));
}

// With `proving`, every line that quickNumberRow does not take is proved text (with its line end) before it
// is read; the bytes that quickNumberRow takes are text already.
void readStretch(std::string_view text, Stretch& stretch,
                 const std::vector<const AttributeProperties*>& nominal, RowReadProgress& progress, bool proving) {
    std::string decoded;
    long count = 0;
    const bool numbersOnly = std::none_of(nominal.begin(), nominal.end(), [](const auto* n) { return n != nullptr; });
    const char* const stretchEnd = text.data() + stretch.end;
    for (std::size_t at = stretch.begin; at < stretch.end;) {
        if (numbersOnly) {
            double* const room = stretch.values.addRow();
            if (const char* const after = quickNumberRow(text.data() + at, stretchEnd, nominal.size(), room)) {
                at = static_cast<std::size_t>(after - text.data());
                if (++count % RowReadProgress::kBatch == 0) progress.add(RowReadProgress::kBatch);
                continue;
            }
            stretch.values.removeLastRow();
        }
        const auto [line, after] = lineAt(text, at);
        if (proving && !isText(text.substr(at, std::min(after, stretch.end) - at))) {
            stretch.notText = true;
            return;
        }
        at = after;
        if (isBlankLine(line)) continue;
        const std::size_t row = stretch.values.rows();
        if (!quickRow(line, nominal, stretch.values.addRow(), decoded)) stretch.left.emplace_back(row, line);
        if (++count % RowReadProgress::kBatch == 0) progress.add(RowReadProgress::kBatch);
    }
    progress.add(count % RowReadProgress::kBatch);
}

// `field` is set to the number of the pair being read (1 for the first), the field a refusal names.
bool readSparseRow(InstancesDataset& dataset, LineTokens& tokens, long& field) {
    const long n = dataset.numAttributes();
    std::vector<double> values(static_cast<std::size_t>(n), 0.0);  // attributes not listed hold 0
    std::vector<bool> listed(static_cast<std::size_t>(n), false);
    long previous = -1;
    for (field = 1;; ++field) {
        const auto index = tokens.next();
        if (!index) return refuse(datamsg::kNotAValidValue);
        if (index->is("}")) break;
        const auto position = parseNumber(index->text);
        // A number no long can hold (1e30, NaN, infinity) is refused before it is converted.
        if (position && !(std::fabs(*position) < 9.0e15))
            return refuse(platform::stringWithFormat(datamsg::kIndexNotAPosition, std::string(index->text)));
        const long i = position ? static_cast<long>(*position) : -1;
        if (position && i <= previous) return refuse(datamsg::kIndicesOrdered);
        if (!position || i < 0 || i >= n) return refuse(datamsg::kIndexOutOfBounds);
        const auto value = tokens.next();
        if (!value || value->is("{") || value->is("}")) return refuse(datamsg::kNotAValidValue);
        const auto v = valueOf(*dataset.attributeIndex(i), i, *value);
        if (!v) return false;
        values[static_cast<std::size_t>(i)] = *v;
        previous = i;
        listed[static_cast<std::size_t>(i)] = true;
    }
    // A date not listed is the date 0 (1970-01-01T00:00:00Z), read as every listed date is: one its pattern
    // would not give back once written is refused.
    for (long i = 0; i < n; ++i) {
        const auto& attribute = *dataset.attributeIndex(i);
        if (listed[static_cast<std::size_t>(i)] || !attribute.isDate() || !attribute.m_DateFormat()) continue;
        const auto back = attribute.m_DateFormat()->readBack(0.0);
        if (back && *back == 0.0) continue;
        field = i + 1;
        return refuse(stringWithFormat(datamsg::kDateFormatNotReadBack, attribute.getDateFormat(), attribute.name(),
                                       attribute.m_DateFormat()->format(0.0)));
    }
    dataset.addOwned(Instance::make(1.0, std::move(values)));
    return true;
}

}  // namespace

// A UTF-8 byte-order mark in front of the text is no part of it, as the CSV loader takes it.
ZoridParser::ZoridParser(std::string_view text)
    : m_text(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text), m_skipped(text.size() - m_text.size()) {}

std::size_t ZoridParser::headerBytes(std::string_view text) {
    // The lines are those readHeader takes; a line that holds no keyword (but for a comment) ends every
    // header in an error, so the search stops there.
    ZoridParser parser(text);
    std::string_view line;
    while (parser.nextNonBlankLine(line)) {
        if (isCommentLine(line)) continue;
        LineTokens tokens(line);
        const std::string keyword = lowerAscii(tokens.next().value_or(Token{}).text);
        if (keyword == "@data") return parser.m_skipped + std::min(parser.m_next, parser.m_text.size());
        if (!keyword.starts_with("@")) break;
    }
    return text.size();
}

void ZoridParser::setUnprovedFrom(std::size_t offset) {
    m_unproved = offset > m_skipped ? std::min(offset - m_skipped, m_text.size()) : 0;
    if (m_unproved == m_text.size()) m_unproved = std::string_view::npos;
}

bool ZoridParser::proveRest() {
    if (m_unproved >= m_text.size()) return true;
    if (!findTextOnCores(m_text.substr(m_unproved)).text()) return false;
    m_unproved = std::string_view::npos;
    return true;
}

long ZoridParser::lastLineNumber() const {
    return lineNumberAt(m_text, static_cast<std::size_t>(m_lastLine.data() - m_text.data()));
}

bool ZoridParser::nextNonBlankLine(std::string_view& line) {
    while (m_next <= m_text.size()) {
        const auto [next, after] = lineAt(m_text, m_next);
        m_next = after;
        if (!isBlankLine(next)) {
            line = next;
            return true;
        }
    }
    return false;
}

void ZoridParser::readRelationLine(InstancesDataset& dataset) {
    std::string_view line;
    while (nextNonBlankLine(line)) {
        if (isCommentLine(line)) continue;
        LineTokens tokens(line);
        const auto keyword = tokens.next();
        if (!keyword || lowerAscii(keyword->text) != "@dataset") failNotNative();
        const auto name = tokens.next();
        if (!name)
            fail(datamsg::kDataSourceError,
                 stringWithFormat(datamsg::kUnableToDetermineStructure, datamsg::kNoRelationName));
        dataset.setRelationName(name->text);
        return;
    }
    failNotNative();
}

void ZoridParser::failNotNative() const {
    fail(datamsg::kIllFormattedTitle,
         stringWithFormat(datamsg::kCsvWhatWasFound, datamsg::kIllFormattedText,
                          stringWithFormat(datamsg::kNotNativeDataset,
                                           m_sourceName.empty() ? std::string(datamsg::kNotNativeText) : m_sourceName)));
}

void ZoridParser::readHeader(InstancesDataset& dataset) {
    readRelationLine(dataset);
    auto attributes = std::make_shared<AttributeList>();
    attributes->reserve(1000);
    std::string_view line;
    bool first = true;
    while (true) {
        if (!nextNonBlankLine(line)) inputError(datamsg::kPrematureEndOfFile);
        LineTokens tokens(line);
        const std::string keyword = lowerAscii(tokens.next().value_or(Token{}).text);
        if (keyword == "@data") {
            if (first) inputError(stringWithFormat(datamsg::kKeywordNotExpected, "@data"));
            break;
        }
        if (first && keyword != "@variable")
            inputError(stringWithFormat(datamsg::kKeywordExpected, "@variable"));
        first = false;
        attributes->push_back(parseAttribute(line, static_cast<long>(attributes->size()), 0));
    }
    if (attributes->empty()) inputError(datamsg::kNoAttributesDeclared);
    m_rowsStart = m_next;
    const std::string name = dataset.relationName();
    dataset.instances(name, std::move(attributes), 0);
}

std::shared_ptr<AttributeProperties> ZoridParser::parseAttribute(std::string_view line, long position, long depth) {
    LineTokens tokens(line);
    tokens.next();  // the keyword
    auto name = tokens.next();
    auto type = name ? tokens.next() : std::nullopt;
    if (!type) fail(datamsg::kErrorInDataset, datamsg::kPrematureEndOfLine);
    if (!name->quoted && name->text.size() >= 2 && name->text.front() == '\'' && name->text.back() == '\'')
        name->text = name->text.substr(1, name->text.size() - 2);
    else if (name->is("?"))
        name->text = ".";

    auto attribute = std::make_shared<AttributeProperties>();
    if (type->is("{")) {
        std::vector<std::string> labels;
        while (true) {
            const auto label = tokens.next();
            if (!label) inputError(datamsg::kBraceExpectedAtEnd);
            if (label->is("}")) break;
            labels.push_back(label->text);
        }
        attribute->attributeValuesIndex(name->text, std::move(labels), position);
        if (!attribute->isNominal()) throw ParseError();  // a repeated label, already reported
        return attribute;
    }
    if (type->quoted || type->is("}")) inputError(datamsg::kBraceExpectedAtBeginning);
    const std::string word = lowerAscii(type->text);
    if (word == "real" || word == "integer" || word == "numeric") {
        attribute->attributeIndex(name->text, position);
    } else if (word == "string") {
        attribute->attributeValuesIndex(name->text, std::nullopt, position);
    } else if (word == "date") {
        const auto format = tokens.next();
        try {
            attribute->attributeDateFormatIndex(
                name->text, format ? std::optional<std::string>(format->text) : std::nullopt, position);
        } catch (const NorvatekError&) {
            // A pattern that could never give back its dates says why; one that formats nothing does not.
            const auto fault = format ? platform::datePatternFault(format->text) : std::nullopt;
            if (fault) inputError(stringWithFormat(datamsg::kDateFormatRefused, format->text, name->text, *fault));
            inputError(datamsg::kCheckDateVariables);
        }
    } else if (word == "relational") {
        if (depth + 1 > datamsg::kMaxRelationalDepth)
            inputError(stringWithFormat(datamsg::kRelationalTooDeep, name->text, depth + 1, datamsg::kMaxRelationalDepth));
        auto nested = std::make_shared<AttributeList>();
        nested->reserve(30);
        std::string_view inner;
        while (true) {
            if (!nextNonBlankLine(inner)) inputError(datamsg::kPrematureEndOfFile);
            LineTokens innerTokens(inner);
            const std::string keyword = lowerAscii(innerTokens.next().value_or(Token{}).text);
            if (keyword == "@end") {
                const auto endName = innerTokens.next();
                if (endName && lowerAscii(endName->text) == lowerAscii(name->text)) break;
                inputError(stringWithFormat(datamsg::kSubrelationNotTerminated, name->text));
            }
            if (keyword != "@variable")
                inputError(stringWithFormat(datamsg::kSubrelationNotTerminated, name->text));
            nested->push_back(parseAttribute(inner, static_cast<long>(nested->size()), depth + 1));
        }
        auto header = std::make_shared<InstancesDataset>();
        header->instances(name->text, std::move(nested), 0);
        attribute->attributeHeaderIndex(name->text, std::move(header), position);
    } else {
        inputError(datamsg::kNoValidType);
    }
    return attribute;
}

std::shared_ptr<InstancesDataset> ZoridParser::instancesScanner(std::string_view text) {
    ZoridParser parser(text);
    auto dataset = std::make_shared<InstancesDataset>();
    parser.readHeader(*dataset);
    if (parser.readAllRows(*dataset) == RowResult::Refused) {
        platform::alert(datamsg::kErrorInTheData, t_refusal);
        throw ParseError();
    }
    return dataset;
}

const std::string& ZoridParser::lastRefusal() {
    return t_refusal;
}

std::shared_ptr<InstancesDataset> ZoridParser::instancesScanner(std::string_view text, long capacity) {
    if (capacity < 0) {
        platform::alert(datamsg::kCannotOpenTitle, datamsg::kCapacityPositive);
        return nullptr;
    }
    ZoridParser parser(text);
    auto dataset = std::make_shared<InstancesDataset>();
    parser.readHeader(*dataset);
    return dataset;
}

ZoridParser::RowResult ZoridParser::readInstance(InstancesDataset& dataset) {
    // Row by row, the rest of the text is proved at once: no row goes out before the text is known to be
    // text (the whole text is decoded otherwise when it is not UTF-8).
    if (!proveRest()) return RowResult::NotText;
    std::string_view line;
    if (!nextNonBlankLine(line)) return RowResult::End;
    m_lastLine = line;
    return readRow(dataset, line, m_lastField) ? RowResult::Row : RowResult::Refused;
}

ZoridParser::RowResult ZoridParser::readAllRows(InstancesDataset& dataset, std::size_t chunkBytes) {
    const long width = dataset.numAttributes();
    std::vector<const AttributeProperties*> nominal(static_cast<std::size_t>(std::max(width, 0L)));
    // Texts, dates and relations are read in file order: their values are numbered as they are met.
    bool quick = width > 0;
    for (long i = 0; i < width && quick; ++i) {
        const auto& attribute = dataset.attributeIndex(i);
        if (attribute->type() == AttributeProperties::NOMINAL)
            nominal[static_cast<std::size_t>(i)] = attribute.get();
        else
            quick = attribute->type() == AttributeProperties::NUMERIC;
    }
    RowReadProgress progress;
    if (!quick) {
        for (long count = 1;; ++count) {
            const auto result = readInstance(dataset);
            if (result != RowResult::Row) return result;
            if (count % RowReadProgress::kBatch == 0) progress.add(RowReadProgress::kBatch);
        }
    }

    // The rows cut at line feeds into stretches about `stride` long, read side by side on the cores.
    // A header whose last line ends the file without a line feed leaves the next position one past the end.
    const std::size_t bodyStart = std::min(m_next, m_text.size());
    const std::string_view body = m_text.substr(bodyStart);
    // The rows not yet proved text are proved as they are read, in the same pass.
    const bool proving = m_unproved < m_text.size();
    if (proving && m_unproved < bodyStart && !isText(m_text.substr(m_unproved, bodyStart - m_unproved)))
        return RowResult::NotText;
    const long cores = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    const std::size_t stride =
        chunkBytes > 0
            ? chunkBytes
            : std::max<std::size_t>(std::size_t{1} << 20, body.size() / static_cast<std::size_t>(4 * cores));
    std::vector<Stretch> stretches;
    const auto cuts = lineCuts(body, stride);
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        Stretch& stretch = stretches.emplace_back();
        stretch.begin = bodyStart + cuts[k];
        stretch.end = k + 1 < cuts.size() ? bodyStart + cuts[k + 1] : m_text.size();
    }
    // The values of every stretch go into one block, each stretch's room sized by its line feeds, counted
    // first side by side.
    const long slots = stretches.size() > 1 ? cores : 1;
    std::vector<std::size_t> bounds(stretches.size());
    platform::parallelFor(0, static_cast<long>(stretches.size()), slots, [&](long k) {
        bounds[static_cast<std::size_t>(k)] = lineFeedBound(m_text, stretches[static_cast<std::size_t>(k)]);
    });
    auto rooms = StretchValues::inOneBlock(bounds, static_cast<std::size_t>(width));
    for (std::size_t k = 0; k < stretches.size(); ++k) stretches[k].values = std::move(rooms[k]);
    platform::parallelFor(0, static_cast<long>(stretches.size()), slots, [&](long k) {
        readStretch(m_text, stretches[static_cast<std::size_t>(k)], nominal, progress, proving);
    });
    if (std::any_of(stretches.begin(), stretches.end(), [](const Stretch& s) { return s.notText; })) {
        m_next = m_rowsStart;
        return RowResult::NotText;
    }
    if (proving) m_unproved = std::string_view::npos;
    m_next = m_text.size() + 1;

    // The lines left are read here in file order, so that the alerts and the refused row are those of a
    // read row after row.
    const auto scratch = InstancesDataset::createFrom(dataset, 1);
    const auto columns = static_cast<std::size_t>(width);
    for (Stretch& stretch : stretches) {
        for (const auto& [row, line] : stretch.left) {
            m_lastLine = line;
            if (!readRow(*scratch, line, m_lastField)) return RowResult::Refused;
            const Instance& read = *scratch->instance(0);
            for (std::size_t c = 0; c < columns; ++c)
                stretch.values.row(row)[c] = read.valueIndex(static_cast<long>(c));
            if (read.weight() != 1.0) stretch.weights.emplace_back(row, read.weight());
            scratch->deleteAll();
        }
    }
    std::vector<StretchRows::Stretch> read;
    read.reserve(stretches.size());
    for (Stretch& stretch : stretches)
        read.push_back({std::move(stretch.values), std::move(stretch.weights)});
    const auto rows = StretchRows::make(std::move(read), columns, cores);
    if (dataset.numInstances() == 0 && dataset.classIndex() < 0) {
        // Room for every row at once: the header is set again as it stands, with that capacity.
        dataset.instances(dataset.relationName(), dataset.m_AttributesList(),
                          static_cast<long>(rows->rows().size()));
    }
    for (Instance& row : rows->rows()) dataset.addOwned(std::shared_ptr<Instance>(rows, &row));
    return RowResult::End;
}

bool ZoridParser::readRow(InstancesDataset& dataset, std::string_view line) {
    long field = 0;
    return readRow(dataset, line, field);
}

bool ZoridParser::readRow(InstancesDataset& dataset, std::string_view line, long& field) {
    t_refusal.clear();
    const long n = dataset.numAttributes();
    field = 1;
    if (n == 0) return refuse(datamsg::kNoHeaderInformation);
    LineTokens tokens(line);
    if (tokens.startsWithSeparator()) return refuse(datamsg::kSameValuesNotValid);
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n));
    Token token;
    for (long i = 0; i < n; ++i) {
        field = i + 1;
        const bool got = tokens.next(token);
        if (i == 0 && got && token.is("{")) return readSparseRow(dataset, tokens, field);
        if (!got || token.is("{") || token.is("}"))
            return refuse(stringWithFormat(datamsg::kWrongNumberOfValues, i, n, line));
        const auto v = valueOf(*dataset.attributeIndex(i), i, token);
        if (!v) return false;
        values.push_back(*v);
    }
    field = n + 1;  // what follows the values: the weight, or a value too many
    const auto weight = weightPart(tokens, n, n, line);
    if (!weight) return false;
    dataset.addOwned(Instance::make(*weight, std::move(values)));
    return true;
}

}  // namespace norvatek
