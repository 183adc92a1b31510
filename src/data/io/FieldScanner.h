#pragma once
// The one scanner of delimited text, shared by the data layer's CSV loader and the statistics workspace's
// own reader, so that both split fields alike. A field ends at the next separator or line end; blanks
// around it are trimmed and an empty field is empty (each reader says what that means). A field enclosed
// in one of the enclosure characters keeps its separators and blanks, and a doubled enclosure inside it is
// one; backslash escapes are decoded inside enclosed fields only, and only when asked. Double quotes may
// enclose line ends; an apostrophe that never closes on its line is just an apostrophe. A text that holds
// no separator at all is split on runs of blanks when every line then has the same number of fields;
// otherwise each line is one field.
//
// Every reader of delimited text (the loader, the workspace's reader, the jobs) starts from the same bytes
// and the same rules: withoutByteOrderMark drops the mark a spreadsheet writes before the text, and a text
// that a spreadsheet wrote where the decimal mark is the comma (";" between fields, "," in numbers) is
// recognised by semicolonSyntax.

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// The name of a column whose header field is empty, `index` being its place from 0 ("Var_0"): every reader
// names such a column alike (a data frame library writes its row index under an empty header), as the
// workspace names every column of a file without a header.
inline std::string unnamedColumnName(std::size_t index) {
    return "Var_" + std::to_string(index);
}

// The number (from 1) of the line of `text` in which the byte at `end` stands, a carriage return and line
// feed ending one line.
long lineNumberAt(std::string_view text, std::size_t end);

struct ScannedField {
    std::string_view text;
    bool quoted = false;
};

struct FieldSyntax {
    std::string separators = ",;\t";
    std::string enclosures = "\"";
    bool decodeEscapes = true;  // backslash escapes inside enclosed fields
    // The decimal mark of the numbers, "." or ",": with "," a field is a number when it is one with its
    // comma taken for the point (NumberText.h). The scanner only lets the mark into its plain-number path;
    // the readers convert the fields.
    char decimalMark = '.';
};

// The text without the UTF-8 byte-order mark that spreadsheet programs write before it.
std::string_view withoutByteOrderMark(std::string_view text);

// The separators typed for a reader ("," or ";" or "\t" for a tab, or several of these side by side) as the
// characters they stand for; nothing when the text holds a character that cannot separate fields (a
// letter, a digit, a point, a quote or a blank other than the tab). The empty text is nothing too.
std::optional<std::string> separatorCharacters(std::string_view typed);

// The syntax of a text that splits whole only on ";": what a spreadsheet writes where the decimal mark is
// the comma. Answered when `syntax` separates on both "," and ";", the first record of the text holds a ";",
// and every record split on ";" alone has as many fields as that first one, two or more. Its decimal mark
// is the comma when a field then reads as a number written with a comma, and none reads as one written
// with a point. A reader tries it on a text whose records its own syntax splits into different lengths.
std::optional<FieldSyntax> semicolonSyntax(std::string_view text, const FieldSyntax& syntax);

// A double quote that never closes: it would swallow every later line into one text and turn numeric
// columns into categories, so the file is refused as a ragged row is.
class UnclosedQuoteError : public std::runtime_error {
public:
    explicit UnclosedQuoteError(long line) : std::runtime_error("unclosed double quote"), m_line(line) {}
    long line() const { return m_line; }

private:
    long m_line;
};

class FieldScanner {
public:
    // Decides whether the text is split on blank runs (see above).
    FieldScanner(std::string_view text, const FieldSyntax& syntax);
    // Splits on blank runs exactly when `blankSplit` (a single line, a check of the field counts).
    FieldScanner(std::string_view text, const FieldSyntax& syntax, bool blankSplit);

    // The fields of the next line that is not blank; false at the end of the text. The views stay valid
    // until the next call. Throws UnclosedQuoteError.
    bool next(std::vector<ScannedField>& fields);
    // The line (from 1) on which the last record began.
    long recordLine() const;
    // Where the next record would begin, blank lines skipped (the size of the text when none is left).
    // Together with seek this lets a text be read in pieces from positions known to start a record.
    std::size_t nextRecordStart();
    // The next record when it is exactly `count` fields of number characters (digits, signs, points and
    // exponent letters), each but the last ending at one separator and the last at a line end or the end
    // of the text: their views go to `out` and the answer is true, as next() would have read them. Any
    // other record (blanks, quotes, other characters, another count) is left unread and the answer is
    // false. Call it where a record starts (after nextRecordStart).
    bool nextNumberFields(std::size_t count, std::string_view* out);
    // The next record when it is exactly `count` short decimals (an optional minus, digits and at most one
    // point: platform::shortDecimal's texts, within its limits), separated and ended as nextNumberFields
    // asks: their values, those shortDecimal gives, go to `out` and the answer is true. Any other record is
    // left unread and the answer is false. Reads the text once, where the two calls read it twice.
    bool nextShortDecimals(std::size_t count, double* out);
    void seek(std::size_t position) { m_pos = position; }
    // Where reading stopped: past the line end of the last record read.
    std::size_t position() const { return m_pos; }
    // Reads `text` from its start with the same syntax and the same choice of blank splitting, so that one
    // scanner serves the lines of a file one after another without being made anew for each.
    void setText(std::string_view text);
    bool splitsOnBlanks() const { return m_blankSplit; }
    // Whether the text holds none of the separators (and so is a candidate for splitting on blanks).
    static bool holdsNoSeparator(std::string_view text, const FieldSyntax& syntax);

private:
    enum : unsigned char { kPlain = 0, kSeparator, kLineEnd, kMaybeLineEnd };

    static bool fieldCountsAgree(std::string_view text, const FieldSyntax& syntax);
    bool isBlank(char c) const { return c == ' ' || c == '\f' || c == '\v' || (c == '\t' && m_tabIsBlank); }
    bool isFieldEnd(std::size_t i) const;
    bool skipBlankLines();
    std::string& scratch();
    void readPlain(std::size_t& i, ScannedField& field);
    bool readEnclosed(std::size_t& i, ScannedField& field);
    // The common record read in one pass: plain fields and fields in double quotes with neither a doubled
    // quote nor a backslash inside, each ended by a separator, the record by a line feed, a carriage return
    // (and line feed) or the end of the text. False, with nothing read, for any other record.
    bool nextCommonRecord(std::vector<ScannedField>& fields);
    // The first byte from `at` on that may end a plain field (a separator or the lead byte of a line end),
    // or `end`.
    const char* plainEnd(const char* at, const char* end) const;
    // The first double quote or (when escapes are decoded) backslash from `at` on, or `end`.
    const char* quoteEnd(const char* at, const char* end) const;

    std::string_view m_s;
    std::size_t m_pos = 0;
    std::size_t m_recordStart = 0;
    bool m_blankSplit = false;
    bool m_tabIsBlank = false;
    bool m_decodeEscapes = true;
    std::array<unsigned char, 256> m_class{};
    std::array<bool, 256> m_enclosure{};
    std::array<bool, 256> m_numberChar{};
    // The bytes that may end a plain field, repeated to fill the array, for a scan of sixteen bytes at a
    // time; none (m_fieldEndCount 0) when there are more of them than it holds.
    alignas(16) std::array<std::array<char, 16>, 8> m_fieldEnds{};
    std::size_t m_fieldEndCount = 0;
    bool m_commonRecords = false;  // whether nextCommonRecord may be tried
    bool m_shortDecimalChars = false;  // whether digits, the minus and the point are all number characters
    std::array<std::size_t, 256> m_unclosedFrom{};
    bool m_anyUnclosed = false;  // whether some entry of m_unclosedFrom is set
    std::deque<std::string> m_pool;
    std::size_t m_used = 0;
};

}  // namespace norvatek
