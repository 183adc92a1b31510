#include "data/io/ZoridParser.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "platform/TextLines.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace norvatek {
namespace {

using platform::stringWithFormat;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}
bool isSeparator(char c) {
    return c == ',' || c == ';' || c == '|';
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isBlankLine(std::string_view line) {
    for (char c : line)
        if (!isBlank(c)) return false;
    return true;
}

[[noreturn]] void fail(const char* title, const std::string& text) {
    platform::alert(title, text);
    throw ParseError();
}

[[noreturn]] void inputError(const std::string& text) {
    fail(datamsg::kInputDatasetError, text);
}

bool refuse(const std::string& text) {
    platform::alert(datamsg::kErrorInTheData, text);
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
        while (i < m_line.size() && isBlank(m_line[i])) ++i;
        return i < m_line.size() && isSeparator(m_line[i]);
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
            while (m_pos < m_line.size() && !isBlank(m_line[m_pos]) && !isSeparator(m_line[m_pos]) &&
                   m_line[m_pos] != '{' && m_line[m_pos] != '}')
                ++m_pos;
            t.text.assign(m_line.substr(start, m_pos - start));
        }
        return true;
    }

private:
    void skip() {
        while (m_pos < m_line.size() && (isBlank(m_line[m_pos]) || isSeparator(m_line[m_pos]))) ++m_pos;
    }
    std::string_view m_line;
    std::size_t m_pos = 0;
};

// A whole number text: decimal notation, or the writer's texts for values that are not finite.
std::optional<double> parseNumber(std::string_view text) {
    if (text == "Infinity" || text == "+Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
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
        case AttributeProperties::DATE:
            return attribute.parseDate(t.text);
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
    const auto number = weight ? parseNumber(weight->text) : std::nullopt;
    if (!brace || !brace->is("{") || !number || !closing || !closing->is("}") || !tokens.atEnd()) {
        refuse(datamsg::kMisconfiguredWeight);
        return std::nullopt;
    }
    return number;
}

bool readSparseRow(InstancesDataset& dataset, LineTokens& tokens) {
    const long n = dataset.numAttributes();
    std::vector<double> values(static_cast<std::size_t>(n), 0.0);  // attributes not listed hold 0
    long previous = -1;
    while (true) {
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
    }
    dataset.addOwned(Instance::make(1.0, std::move(values)));
    return true;
}

}  // namespace

ZoridParser::ZoridParser(std::string_view text) : m_lines(platform::splitLines(text)) {}

bool ZoridParser::nextNonBlankLine(std::string_view& line) {
    while (m_next < m_lines.size()) {
        line = m_lines[m_next++];
        if (!isBlankLine(line)) return true;
    }
    return false;
}

void ZoridParser::readRelationLine(InstancesDataset& dataset) {
    std::string_view line;
    while (nextNonBlankLine(line)) {
        std::string_view trimmed = line;
        while (!trimmed.empty() && isBlank(trimmed.front())) trimmed.remove_prefix(1);
        if (trimmed.starts_with("//") || trimmed.starts_with("%") || trimmed.starts_with("/*") ||
            trimmed.starts_with("*"))
            continue;
        LineTokens tokens(line);
        const auto keyword = tokens.next();
        if (!keyword || lowerAscii(keyword->text) != "@dataset")
            fail(datamsg::kIllFormattedTitle, datamsg::kIllFormattedText);
        const auto name = tokens.next();
        if (!name)
            fail(datamsg::kDataSourceError,
                 stringWithFormat(datamsg::kUnableToDetermineStructure, datamsg::kNoRelationName));
        dataset.setRelationName(name->text);
        return;
    }
    fail(datamsg::kIllFormattedTitle, datamsg::kIllFormattedText);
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
        attributes->push_back(parseAttribute(line, static_cast<long>(attributes->size())));
    }
    if (attributes->empty()) inputError(datamsg::kNoAttributesDeclared);
    m_rowsStart = m_next;
    const std::string name = dataset.relationName();
    dataset.instances(name, std::move(attributes), 0);
}

std::shared_ptr<AttributeProperties> ZoridParser::parseAttribute(std::string_view line, long position) {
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
            inputError(datamsg::kCheckDateVariables);
        }
    } else if (word == "relational") {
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
            nested->push_back(parseAttribute(inner, static_cast<long>(nested->size())));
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
    while (true) {
        const auto result = parser.readInstance(*dataset);
        if (result == RowResult::End) return dataset;
        if (result == RowResult::Refused) throw ParseError();
    }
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
    std::string_view line;
    if (!nextNonBlankLine(line)) return RowResult::End;
    m_lastLine = line;
    return readRow(dataset, line) ? RowResult::Row : RowResult::Refused;
}

bool ZoridParser::readRow(InstancesDataset& dataset, std::string_view line) {
    const long n = dataset.numAttributes();
    if (n == 0) return refuse(datamsg::kNoHeaderInformation);
    LineTokens tokens(line);
    if (tokens.startsWithSeparator()) return refuse(datamsg::kSameValuesNotValid);
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n));
    Token token;
    for (long i = 0; i < n; ++i) {
        const bool got = tokens.next(token);
        if (i == 0 && got && token.is("{")) return readSparseRow(dataset, tokens);
        if (!got || token.is("{") || token.is("}"))
            return refuse(stringWithFormat(datamsg::kWrongNumberOfValues, i, n, line));
        const auto v = valueOf(*dataset.attributeIndex(i), i, token);
        if (!v) return false;
        values.push_back(*v);
    }
    const auto weight = weightPart(tokens, n, n, line);
    if (!weight) return false;
    dataset.addOwned(Instance::make(*weight, std::move(values)));
    return true;
}

}  // namespace norvatek
