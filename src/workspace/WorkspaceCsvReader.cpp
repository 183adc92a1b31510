#include "workspace/WorkspaceCsvReader.h"

#include "data/io/FieldScanner.h"

#include "data/text/NextStepEncoding.h"
#include "data/Messages.h"
#include "data/text/UnicodeText.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <unicode/unistr.h>

namespace norvatek {
namespace {

// Fields end at ",", ";", "|" or a tab; double quotes enclose; backslashes are text.
const FieldSyntax& workspaceSyntax() {
    static const FieldSyntax syntax{",;|\t", "\"", false};
    return syntax;
}

// A field as the workspace keeps it: "." for an empty one, a stray closing quote dropped.
std::string_view cellText(const ScannedField& field) {
    std::string_view text = field.text;
    if (!field.quoted && !text.empty() && text.back() == '"') text.remove_suffix(1);
    return text.empty() ? std::string_view(".") : text;
}

void cellTexts(const std::vector<ScannedField>& fields, std::vector<std::string_view>& values) {
    values.clear();
    for (const ScannedField& field : fields) values.push_back(cellText(field));
}

bool isObservationKey(const std::string& key) {
    return upperCase(key) == "OBSERVATION";
}

// Room in the table for the rows of the text from `from` on, judged from the length of the first of them.
void reserveRows(RowTable& table, std::string_view text, std::size_t from) {
    const std::size_t firstEnd = text.find('\n', from);
    if (firstEnd == std::string_view::npos || text.size() < (std::size_t{1} << 20)) return;
    const std::size_t rows = (text.size() - from) / (firstEnd + 1 - from) + 64;
    table.reserve(rows, text.size() - from);
}

}  // namespace

bool splitsOnBlanks(std::string_view text) {
    return FieldScanner(text, workspaceSyntax()).splitsOnBlanks();
}

std::vector<std::string> splitWorkspaceLine(std::string_view line, bool onBlanks) {
    FieldScanner scanner(line, workspaceSyntax(), onBlanks);
    std::vector<ScannedField> fields;
    std::vector<std::string_view> values;
    if (scanner.next(fields)) cellTexts(fields, values);
    return {values.begin(), values.end()};
}

std::string capitalizeWords(std::string_view text) {
    std::string result;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const icu::UnicodeString word = toUnicode(text.substr(start, end - start));
        if (!word.isEmpty()) {
            const int32_t first = word.moveIndex32(0, 1);
            icu::UnicodeString head = word.tempSubString(0, first);
            icu::UnicodeString tail = word.tempSubString(first);
            head.toUpper();
            tail.toLower();
            result += toUtf8(head + tail);
        }
        if (end == text.size()) break;
        result.push_back(' ');
        start = end + 1;
    }
    return result;
}

std::string decodeDataFile(std::string bytes) {
    if (platform::isValidUtf8(bytes)) return bytes;
    return decodeNextStep(bytes);
}

WorkspaceCsvResult readWorkspaceCsv(std::string_view text, bool headerRow,
                                    const std::function<bool()>& acceptNumbering) {
    WorkspaceCsvResult result;
    FieldScanner scanner(text, workspaceSyntax());
    std::vector<ScannedField> fields;
    std::vector<std::string_view> values;
    std::string observation;  // the number of a numbered row
    bool numbered = false;
    bool haveKeys = false;
    std::size_t lineNumber = 0;
    long running = 0;
    std::vector<std::string_view> numberFields;
    while (true) {
        // The quick path once the keys are known: a record of plain numbers only, split as next() splits
        // it, with each field its own cell.
        const std::size_t width = result.table.columnCount() - (numbered ? 1 : 0);
        if (haveKeys && width > 0) {
            numberFields.resize(width);
            if (scanner.nextRecordStart() < text.size() &&
                scanner.nextNumberFields(width, numberFields.data())) {
                if (++lineNumber % 65536 == 0) {
                    platform::setMessage(
                        platform::stringWithFormat(datamsg::kReadingRows, static_cast<long>(lineNumber)));
                    if (platform::pollStopRequest()) throw platform::StopRequestedError();
                }
                if (numbered) {
                    observation = std::to_string(++running);
                    numberFields.push_back(observation);
                }
                result.table.appendRowTexts(numberFields);
                continue;
            }
        }
        try {
            if (!scanner.next(fields)) break;
        } catch (const UnclosedQuoteError&) {
            // A double quote that never closes is refused as a line of the wrong length is.
            result.outcome = WorkspaceCsvResult::Outcome::BadLine;
            result.badLine = lineNumber + 1;
            return result;
        }
        // A file of millions of lines shows how far it is and honours the stop button.
        if (++lineNumber % 65536 == 0) {
            platform::setMessage(
                platform::stringWithFormat(datamsg::kReadingRows, static_cast<long>(lineNumber)));
            if (platform::pollStopRequest()) throw platform::StopRequestedError();
        }
        cellTexts(fields, values);
        if (!haveKeys) {
            haveKeys = true;
            std::vector<std::string> keys;
            if (headerRow) {
                bool hasObservation = false;
                for (const std::string_view value : values) {
                    keys.push_back(capitalizeWords(value));
                    hasObservation = hasObservation || isObservationKey(keys.back());
                }
                for (auto& key : keys)
                    if (isObservationKey(key)) key = "Observation";
                if (!hasObservation) {
                    if (!acceptNumbering()) {
                        result.outcome = WorkspaceCsvResult::Outcome::Cancelled;
                        return result;
                    }
                    keys.emplace_back("Observation");
                    numbered = true;
                }
                result.table = RowTable(std::move(keys));
                reserveRows(result.table, text, scanner.nextRecordStart());
                continue;
            }
            for (std::size_t i = 0; i < values.size(); ++i) keys.push_back("Var_" + std::to_string(i));
            keys.emplace_back("Observation");
            numbered = true;
            result.table = RowTable(std::move(keys));
            reserveRows(result.table, text, 0);
        }
        if (numbered) {
            observation = std::to_string(++running);
            values.push_back(observation);
        }
        if (values.size() != result.table.columnCount()) {
            result.outcome = WorkspaceCsvResult::Outcome::BadLine;
            result.badLine = lineNumber;
            return result;
        }
        result.table.appendRowTexts(values);
    }
    if (!haveKeys) result.outcome = WorkspaceCsvResult::Outcome::Empty;
    // Every statistic reads the columns as numbers: read once here, on all cores.
    result.table.readAllNumbers();
    return result;
}

}  // namespace norvatek
