#pragma once
// The statistics workspace's own reader of delimited text: each record is one observation, fields end at a
// ",", ";", "|" or tab, and a file none of whose lines holds one of those is split on runs of blanks when
// every line then has as many fields (else each line is one field). Fields are split by the data layer's
// field scanner (data/io/FieldScanner.h), as the CSV loader splits them: blanks around a field are
// trimmed; an empty field is the missing value "."; a field enclosed in double quotes keeps its
// separators, blanks and line ends and reads a doubled quote as one; a quote that never closes refuses the
// file as a line of the wrong length does. Values stay texts.
//
// A byte-order mark before the first line is skipped. The separators, the decimal mark and the text of a
// missing value may be chosen (WorkspaceCsvOptions); a number written with the comma is kept with a point,
// and a field that holds the missing-value text is the missing value ".". A file that the default
// separators split into records of different lengths but ";" alone splits whole is read that way, with the
// comma as decimal mark when its numbers are so written (a spreadsheet's file where the comma is the
// decimal mark).
//
// The first line is either the header (names capitalized word by word, an "Observation" column appended
// and numbered from 1 when the file has none and the user agrees) or data (keys "Var_0", "Var_1", ... and
// "Observation"). The whole text is read into a new table, so a failure never touches the caller's rows.

#include "platform/Memory.h"
#include "workspace/RowTable.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

struct WorkspaceCsvResult {
    enum class Outcome {
        Read,       // `table` holds the file
        Empty,      // no line at all
        NotText,    // the text holds a NUL byte: binary data, not a delimited text
        Cancelled,  // the user declined numbering
        BadLine,    // record `badLine` (1-based, counting non-empty lines) has the wrong number of values or
                    // opens a double quote that never closes
    };
    Outcome outcome = Outcome::Read;
    RowTable table;
    std::size_t badLine = 0;
    bool wrongCount = false;  // the bad record has the wrong number of values
    // What was found, for the user, when the outcome is Empty, NotText or BadLine: the line of the quote
    // that never closes, or the line and both counts of a record of the wrong length.
    std::string problem;
};

// How the fields are read: the defaults are those of the workspace.
struct WorkspaceCsvOptions {
    std::string separators;  // the separator characters; empty: ",", ";", "|" and tab
    char decimalMark = '.';
    std::string missingValue;  // a field that holds it is missing; "." and "?" always are
};

// Whether the lines of `text` are split on blanks (none holds ",", ";", "|" or a tab).
bool splitsOnBlanks(std::string_view text);
// The values of one line.
std::vector<std::string> splitWorkspaceLine(std::string_view line, bool onBlanks);
// First letter of each blank-separated word upper case, the rest lower case.
std::string capitalizeWords(std::string_view text);
// The bytes of a data file as UTF-8: unchanged when valid UTF-8, otherwise read in the 8-bit NeXTSTEP set.
std::string decodeDataFile(std::string bytes);

// The text of a data file as UTF-8: a file that is UTF-8 already is mapped rather than copied (a large file
// then costs no second copy of itself, and its pages are read from the system's cache), any other is read
// and decoded.
class WorkspaceFileText {
public:
    // Nothing, and the reason in `reason`, when the file cannot be read.
    static std::optional<WorkspaceFileText> open(const std::string& path, std::string* reason = nullptr);
    std::string_view text() const { return m_mapped ? m_mapped->bytes() : std::string_view(m_decoded); }
    // False when another program changed a mapped file since it was opened: what was read from it is
    // then not to be trusted.
    bool intact() const { return !m_mapped || m_mapped->intact(); }

private:
    std::optional<platform::MappedFile> m_mapped;
    std::string m_decoded;
};

// Reads the text. A text that holds a NUL byte is refused before anything is asked. `acceptNumbering` is
// asked (once) when a header names no observation column. Shows the
// count of lines read in the status line and throws platform::StopRequestedError on a stop request.
WorkspaceCsvResult readWorkspaceCsv(std::string_view text, bool headerRow,
                                    const std::function<bool()>& acceptNumbering,
                                    const WorkspaceCsvOptions& options = {});

}  // namespace norvatek
