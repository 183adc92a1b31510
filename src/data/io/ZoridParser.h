#pragma once
// Reads the native dataset format: the relation line, the attribute declarations up to "@data", then one
// row per line. Every text the writer produces reads back to the same dataset: a value in double quotes
// is taken whole with its escapes decoded (never missing, never converted from HTML); an unquoted value
// ends at a separator ("," ";" "|") or white space, "?" and "." are missing, and unquoted string values
// are converted from HTML to plain text.
//
// Every failure shows its alert and raises ParseError (header) or refuses the row (rows).

#include "data/core/InstancesDataset.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class ZoridParser {
public:
    // The text must outlive the parser.
    explicit ZoridParser(std::string_view text);
    // The file the text was read from, which the messages name ("the text" when none is set).
    void setSourceName(std::string name) { m_sourceName = std::move(name); }

    // Reads the header into the dataset (relation name, attributes, no class). Throws ParseError.
    void readHeader(InstancesDataset& dataset);

    // How many bytes of a text its header spans when it reads: up to and with the first line whose first
    // word is "@data" (a byte-order mark in front counted). The text's size when the lines before such a
    // line could not make a header.
    static std::size_t headerBytes(std::string_view text);
    // The bytes from `offset` (counted in the text given to the constructor) on are not yet known to be
    // text (UTF-8 without NUL bytes): a read of the rows proves each byte it takes, and answers NotText
    // (having read no row) when one is not. A row of numbers alone is proved by being read as one.
    void setUnprovedFrom(std::size_t offset);

    enum class RowResult { Row, End, Refused, NotText };
    // Reads the next row and appends it. After a refusal, lastLine() is the refused line, lastLineNumber()
    // its number in the text (from 1) and lastField() the number of the value refused on it (from 1; in a
    // sparse row the pair, and one past the last value for the weight or a value too many). Lines are counted
    // as an editor counts them, a carriage return and line feed ending one.
    RowResult readInstance(InstancesDataset& dataset);
    std::string_view lastLine() const { return m_lastLine; }
    long lastLineNumber() const;
    long lastField() const { return m_lastField; }
    // Why the last row read on this thread was refused (empty when no reason was given); no alert has said
    // it: the reader says it once, with the line.
    static const std::string& lastRefusal();
    // Back to the first row, to read the rows again.
    void rewindToRows() { m_next = m_rowsStart; }

    // Reads every row from the first into the dataset (which holds the header). When every attribute is
    // numeric or nominal, stretches of about `chunkBytes` (0: fitted to the text and the cores) are read
    // side by side on the cores; the rows, their order, the alerts and the refused row are those of
    // readInstance called row after row. Throws platform::StopRequestedError when the user stops the read
    // (the dataset then holds no rows).
    RowResult readAllRows(InstancesDataset& dataset, std::size_t chunkBytes = 0);

    // A dataset read from a whole text in the native format: the header and every row. Throws ParseError
    // (after the alert) on a header error or a refused row.
    static std::shared_ptr<InstancesDataset> instancesScanner(std::string_view text);
    // The header alone (no rows); a negative capacity alerts and answers nothing. Throws ParseError on a
    // header error.
    static std::shared_ptr<InstancesDataset> instancesScanner(std::string_view text, long capacity);

    // Reads one row from a line of text into the dataset (appended); false, with the reason in lastRefusal().
    static bool readRow(InstancesDataset& dataset, std::string_view line);
    // The same, with the number of the field being read when the row is refused in `field`.
    static bool readRow(InstancesDataset& dataset, std::string_view line, long& field);

private:
    // The next line that is not blank, or nothing at the end of the text.
    bool nextNonBlankLine(std::string_view& line);
    void readRelationLine(InstancesDataset& dataset);
    [[noreturn]] void failNotNative() const;
    // `depth` counts the relational declarations this one sits in (0 at the top of the header).
    std::shared_ptr<AttributeProperties> parseAttribute(std::string_view line, long position, long depth);

    std::string_view m_text;
    // Where the next line starts; past the end of the text once its last line was read.
    std::size_t m_next = 0;
    std::size_t m_rowsStart = 0;
    std::string_view m_lastLine;
    long m_lastField = 0;
    std::string m_sourceName;
    // Where the bytes not yet known to be text start in m_text (npos: none).
    std::size_t m_unproved = std::string_view::npos;
    std::size_t m_skipped = 0;  // the byte-order mark's bytes in front of m_text
    // Proves the bytes from m_unproved on (side by side on the cores); false when they are not text.
    bool proveRest();
};

}  // namespace norvatek
