#pragma once
// A recursive-descent parser of comma-separated text held in memory. Records end at line ends (a run of
// line ends is one, so blank lines vanish); fields are separated by a separator of one or more
// characters; a field in double quotes keeps separators and line ends and reads a doubled double quote
// as one. Each record is a map from field name to text: names come from a header record or, past the
// known names, are generated from the position ("FIELD_0000000001"). Failures are answered with
// nothing; only an unusable separator raises CSVParserError.

#include "platform/Errors.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class CSVParserError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

class CSVParser {
public:
    using Record = std::map<std::string, std::string>;

    // The separator must not be empty nor hold a double quote or a line end. The names given are not
    // kept: records read with parseRecord get generated names.
    CSVParser(std::string csvString, std::string separator, bool hasHeader,
              const std::vector<std::string>& fieldNames = {});

    // Every record of the text (after the header when there is one), or nothing when not even one
    // record can be read.
    std::optional<std::vector<Record>> arrayOfParsedRows();
    // As arrayOfParsedRows, handing each record to the receiver as soon as it is read.
    void parseRowsForReceiver(const std::function<void(const Record&)>& receiver);

    // The grammar's rules, each reading at the current position.
    std::optional<std::vector<Record>> parseFile();
    std::optional<std::vector<std::string>> parseHeader();
    std::optional<Record> parseRecord();
    std::optional<std::string> parseName() { return parseField(); }
    std::optional<std::string> parseField();
    std::optional<std::string> parseEscaped();
    std::optional<std::string> parseNonEscaped() { return parseTextData(); }
    std::optional<std::string> parseTextData();
    std::optional<std::string> parseTwoDoubleQuotes();
    std::optional<std::string> parseDoubleQuote();
    std::optional<std::string> parseSeparator();
    std::optional<std::string> parseLineSeparator();

    // Stores the settings; only the separator affects parsing (the end of plain text stays as the
    // constructor's separator set it).
    void setParserOptions(std::string separator = ",", std::string quoteChar = "\"",
                          std::string escape = "\\", bool strictQuotes = false,
                          bool ignoreLeadingWhiteSpace = true);

    // The names read from the header plus the generated ones added since; nothing before a header.
    const std::optional<std::vector<std::string>>& fieldNames() const { return m_fieldNames; }
    const std::string& separator() const { return m_separator; }

private:
    std::size_t lineEndAt(std::size_t i) const;
    bool endsText(std::size_t i) const;
    bool startsWith(std::size_t i, std::string_view text) const;
    std::string nameOfField(std::size_t position);
    // The scanner's position, made at the start of the text when there is none.
    std::size_t& position();
    std::optional<std::vector<Record>> parseFileWith(const std::function<void(const Record&)>* receiver);

    std::string m_csvString;
    std::string m_separator;
    std::optional<std::size_t> m_scanner;
    bool m_hasHeader;
    std::optional<std::vector<std::string>> m_fieldNames;
    // The first character of the separator given to the constructor: it ends a run of plain text.
    std::string m_separatorFirst;
    bool m_separatorIsSingleChar;
    std::string m_quotechar = "\"";
    std::string m_escape = "\\";
    bool m_strictQuotes = false;
    bool m_ignoreLeadingWhiteSpace = true;
};

}  // namespace norvatek
