#include "workspace/WorkspaceCsvReader.h"

#include "data/io/FieldScanner.h"
#include "data/text/NumberText.h"
#include "data/io/RowReadProgress.h"

#include "data/text/NextStepEncoding.h"
#include "data/Messages.h"
#include "workspace/Messages.h"
#include "data/text/UnicodeText.h"
#include "platform/Files.h"
#include "platform/ParallelFor.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <optional>
#include <thread>

namespace norvatek {
namespace {

// Fields end at ",", ";", "|" or a tab; double quotes enclose; backslashes are text.
const FieldSyntax& workspaceSyntax() {
    static const FieldSyntax syntax{",;|\t", "\"", false};
    return syntax;
}

// What a field becomes in a cell beyond the defaults: the missing-value text read as ".", a number written
// with a comma given a point.
struct CellRules {
    std::string_view missingValue;  // empty: nothing beyond the defaults
    char decimalMark = '.';
    bool changesCells() const { return !missingValue.empty() || decimalMark != '.'; }
};

// A field as the workspace keeps it: "." for an empty one, a stray closing quote dropped, then the rules
// (a converted number goes into `scratch`).
std::string_view cellText(const ScannedField& field, const CellRules& rules, std::string& scratch) {
    std::string_view text = field.text;
    if (!field.quoted && !text.empty() && text.back() == '"') text.remove_suffix(1);
    if (text.empty()) return ".";
    if (field.quoted || !rules.changesCells()) return text;
    if (text == rules.missingValue) return ".";
    if (rules.decimalMark != '.' && text.find(rules.decimalMark) != std::string_view::npos)
        if (auto pointed = withDecimalPoint(text, rules.decimalMark)) {
            scratch = std::move(*pointed);
            return scratch;
        }
    return text;
}

void cellTexts(const std::vector<ScannedField>& fields, std::vector<std::string_view>& values,
               const CellRules& rules, std::vector<std::string>& scratch) {
    values.clear();
    if (scratch.size() < fields.size()) scratch.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) values.push_back(cellText(fields[i], rules, scratch[i]));
}

// The plain number fields of the quick path, through the same rules.
void applyRules(std::vector<std::string_view>& values, std::size_t count, const CellRules& rules,
                std::vector<std::string>& scratch) {
    if (!rules.changesCells()) return;
    if (scratch.size() < count) scratch.resize(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = cellText({values[i], false}, rules, scratch[i]);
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

// The records of `part` (whole records, starting at its first byte) as rows of `width` cells; nothing when
// one of them is not such a row (the sequential reading then finds and reports it).
std::optional<RowTable::RowCells> readStretch(std::string_view part, std::size_t width, bool onBlanks,
                                              const FieldSyntax& syntax, const CellRules& rules,
                                              RowReadProgress& progress) {
    RowTable::RowCells cells;
    cells.width = width;
    platform::reserveHugePaged(cells.text, part.size());
    FieldScanner scanner(part, syntax, onBlanks);
    std::vector<ScannedField> fields;
    std::vector<std::string_view> values(width);
    std::vector<std::string> scratch;
    // The rows of the stretch not yet counted in the progress; the last of them are counted at its end, so
    // that the rows the read says it read are all of them.
    long pending = 0;
    const auto counted = [&] {
        if (++pending == RowReadProgress::kBatch) {
            progress.add(pending);
            pending = 0;
        }
    };
    while (true) {
        values.resize(width);
        if (scanner.nextRecordStart() < part.size() && scanner.nextNumberFields(width, values.data())) {
            applyRules(values, width, rules, scratch);
            cells.appendRow(values);
            counted();
            continue;
        }
        try {
            if (!scanner.next(fields)) break;
        } catch (const UnclosedQuoteError&) {
            return std::nullopt;
        }
        cellTexts(fields, values, rules, scratch);
        if (values.size() != width) return std::nullopt;
        cells.appendRow(values);
        counted();
    }
    progress.add(pending);
    return cells;
}

// A large file without double quotes is read in stretches cut after line ends, side by side on the cores:
// without quotes a record never spans a line end, so each stretch holds exactly the records the sequential
// reading finds there. Nothing when the file is small, has quotes or has a record of the wrong length:
// the sequential reading then reads it (and reports the bad record as always).
std::optional<RowTable> readInStretches(std::string_view text, std::size_t start, std::vector<std::string> keys,
                                        bool numbered, bool onBlanks, const FieldSyntax& syntax,
                                        const CellRules& rules) {
    constexpr std::size_t kStretch = std::size_t{4} << 20;
    const long cores = static_cast<long>(std::max(1U, std::thread::hardware_concurrency()));
    if (cores < 2 || start >= text.size() || text.size() - start < 2 * kStretch ||
        text.size() > std::numeric_limits<std::uint32_t>::max() ||
        text.find('"', start) != std::string_view::npos)
        return std::nullopt;
    std::vector<std::size_t> cuts{start};
    for (std::size_t at = start + kStretch; at < text.size(); at += kStretch) {
        const std::size_t lineEnd = text.find('\n', std::max(at, cuts.back()));
        if (lineEnd == std::string_view::npos || lineEnd + 1 >= text.size()) break;
        cuts.push_back(lineEnd + 1);
        at = lineEnd + 1;
    }
    cuts.push_back(text.size());
    const std::size_t width = keys.size() - (numbered ? 1 : 0);
    std::vector<RowTable::RowCells> pieces(cuts.size() - 1);
    std::atomic<bool> usable{true};
    RowReadProgress progress;
    platform::parallelFor(0, static_cast<long>(pieces.size()), cores, [&](long k) {
        const auto i = static_cast<std::size_t>(k);
        if (!usable) return;
        auto piece =
            readStretch(text.substr(cuts[i], cuts[i + 1] - cuts[i]), width, onBlanks, syntax, rules, progress);
        if (piece) pieces[i] = std::move(*piece);
        else usable = false;
    });
    if (!usable) return std::nullopt;
    return RowTable::join(std::move(keys), pieces, numbered);
}

}  // namespace

bool splitsOnBlanks(std::string_view text) {
    return FieldScanner(text, workspaceSyntax()).splitsOnBlanks();
}

std::vector<std::string> splitWorkspaceLine(std::string_view line, bool onBlanks) {
    FieldScanner scanner(line, workspaceSyntax(), onBlanks);
    std::vector<ScannedField> fields;
    std::vector<std::string_view> values;
    std::vector<std::string> scratch;
    if (scanner.next(fields)) cellTexts(fields, values, {}, scratch);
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

std::optional<WorkspaceFileText> WorkspaceFileText::open(const std::string& path, std::string* reason) {
    WorkspaceFileText file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        file.m_mapped = platform::MappedFile::open(path);
        if (file.m_mapped && platform::isValidUtf8(file.m_mapped->bytes())) return file;
        file.m_mapped.reset();
    }
    auto bytes = platform::readTextFile(path, reason);
    if (!bytes) return std::nullopt;
    file.m_decoded = decodeDataFile(std::move(*bytes));
    return file;
}

namespace {

WorkspaceCsvResult readWithSyntax(std::string_view text, bool headerRow,
                                  const std::function<bool()>& acceptNumbering, const FieldSyntax& syntax,
                                  const CellRules& rules) {
    WorkspaceCsvResult result;
    FieldScanner scanner(text, syntax);
    std::vector<ScannedField> fields;
    std::vector<std::string_view> values;
    std::vector<std::string> scratch;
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
                applyRules(numberFields, width, rules, scratch);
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
        } catch (const UnclosedQuoteError& error) {
            // A double quote that never closes is refused as a line of the wrong length is.
            result.outcome = WorkspaceCsvResult::Outcome::BadLine;
            result.badLine = lineNumber + 1;
            result.problem = platform::stringWithFormat(datamsg::kCsvUnclosedQuote, error.line());
            return result;
        }
        // A file of millions of lines shows how far it is and honours the stop button.
        if (++lineNumber % 65536 == 0) {
            platform::setMessage(
                platform::stringWithFormat(datamsg::kReadingRows, static_cast<long>(lineNumber)));
            if (platform::pollStopRequest()) throw platform::StopRequestedError();
        }
        cellTexts(fields, values, rules, scratch);
        if (!haveKeys) {
            haveKeys = true;
            std::vector<std::string> keys;
            if (headerRow) {
                bool hasObservation = false;
                for (const std::string_view value : values) {
                    // A column without a name (the index column a data frame library writes under an
                    // empty header) is named by its place, as a file without a header names them all, and
                    // as the CSV loader names it.
                    keys.push_back(value == "." ? unnamedColumnName(keys.size()) : capitalizeWords(value));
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
                if (auto table = readInStretches(text, scanner.nextRecordStart(), keys, numbered,
                                                 scanner.splitsOnBlanks(), syntax, rules)) {
                    result.table = std::move(*table);
                    break;
                }
                result.table = RowTable(std::move(keys));
                reserveRows(result.table, text, scanner.nextRecordStart());
                continue;
            }
            for (std::size_t i = 0; i < values.size(); ++i) keys.push_back(unnamedColumnName(i));
            keys.emplace_back("Observation");
            numbered = true;
            result.table = RowTable(std::move(keys));
            reserveRows(result.table, text, 0);
        }
        const std::size_t expected = result.table.columnCount() - (numbered ? 1 : 0);
        if (values.size() != expected) {
            result.outcome = WorkspaceCsvResult::Outcome::BadLine;
            result.badLine = lineNumber;
            result.wrongCount = true;
            result.problem = platform::stringWithFormat(datamsg::kCsvWrongNumberOfValues,
                                                        static_cast<long>(values.size()),
                                                        static_cast<long>(expected)) +
                             platform::stringWithFormat(datamsg::kCsvOnLine, scanner.recordLine());
            return result;
        }
        if (numbered) {
            observation = std::to_string(++running);
            values.push_back(observation);
        }
        result.table.appendRowTexts(values);
    }
    if (!haveKeys) {
        result.outcome = WorkspaceCsvResult::Outcome::Empty;
        result.problem = text.empty() ? workspacemsg::kFileIsEmpty : workspacemsg::kFileHoldsBlankLinesOnly;
    }
    // A read long enough to have shown how far it was says how many rows it read in all (the line kept
    // "Reading the data: 65536 rows" after 100,000).
    if (result.outcome == WorkspaceCsvResult::Outcome::Read && lineNumber >= 65536)
        platform::setMessage(
            platform::stringWithFormat(datamsg::kReadRows, static_cast<long>(result.table.rowCount())));
    // Every statistic reads the columns as numbers: read once here, on all cores.
    result.table.readAllNumbers();
    return result;
}

}  // namespace

WorkspaceCsvResult readWorkspaceCsv(std::string_view text, bool headerRow,
                                    const std::function<bool()>& acceptNumbering,
                                    const WorkspaceCsvOptions& options) {
    text = withoutByteOrderMark(text);
    // Binary data (or text in a 16-bit encoding) is refused before its bytes are taken for names.
    if (text.find('\0') != std::string_view::npos) {
        WorkspaceCsvResult result;
        result.outcome = WorkspaceCsvResult::Outcome::NotText;
        result.problem = workspacemsg::kFileIsNotText;
        return result;
    }
    FieldSyntax syntax = workspaceSyntax();
    syntax.decimalMark = options.decimalMark;
    if (!options.separators.empty())
        syntax.separators = options.separators;
    else if (options.decimalMark == ',')
        syntax.separators = ";|\t";  // the comma is the numbers' own
    CellRules rules;
    if (!isMissingText(options.missingValue)) rules.missingValue = options.missingValue;
    rules.decimalMark = options.decimalMark;
    // Asked once, whichever way the file is read.
    std::optional<bool> numbering;
    const auto askOnce = [&] {
        if (!numbering) numbering = acceptNumbering();
        return *numbering;
    };
    WorkspaceCsvResult result = readWithSyntax(text, headerRow, askOnce, syntax, rules);
    // Records of different lengths: a spreadsheet where the decimal mark is the comma writes ";" between
    // the fields and "," in the numbers. Read so when that alone reads every record whole.
    if (result.outcome == WorkspaceCsvResult::Outcome::BadLine && result.wrongCount &&
        options.separators.empty() && options.decimalMark == '.')
        if (const auto semicolon = semicolonSyntax(text, syntax)) {
            CellRules commaRules = rules;
            commaRules.decimalMark = semicolon->decimalMark;
            auto again = readWithSyntax(text, headerRow, askOnce, *semicolon, commaRules);
            if (again.outcome != WorkspaceCsvResult::Outcome::BadLine) return again;
        }
    return result;
}

}  // namespace norvatek
