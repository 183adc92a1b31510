/*
 * Keeps a dataset as columns in one of two forms: a joined text with the end of each cell, or one
 * string per cell. Appending and join() fill the joined form, while edits and string access go
 * through strings(), which turns the column over; cell() reads both. Parsed numbers are cached per
 * column and dropped when cells change, and each change takes a fresh version number. numbers()
 * locks its cache, but strings() converts without a lock, so columns that another thread will read
 * must be prepared beforehand.
 */
#include "workspace/RowTable.h"

#include "workspace/WorkspaceCsvReader.h"

#include "data/text/NumberText.h"
#include "platform/Memory.h"
#include "platform/NumberText.h"
#include "platform/ParallelFor.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

namespace norvatek {

RowTable::RowTable(std::vector<std::string> keys)
    : m_keys(std::move(keys)), m_columns(m_keys.size()), m_version(nextVersion()) {}

// One counter serves every table in the process, so two tables that change separately never
// receive the same number. A copied table carries the version along with its equal contents.
std::uint64_t RowTable::nextVersion() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Searches from the left, so of two equal keys the first column is found.
std::optional<std::size_t> RowTable::columnIndex(std::string_view key) const {
    for (std::size_t c = 0; c < m_keys.size(); ++c)
        if (m_keys[c] == key) return c;
    return std::nullopt;
}

// Goes through strings(), so the first lookup turns the column into strings. The row is not
// checked and must be below the row count.
const std::string* RowTable::value(std::size_t row, std::string_view key) const {
    const auto c = columnIndex(key);
    return c ? &strings(*c)[row] : nullptr;
}

std::string_view RowTable::cell(std::size_t row, std::size_t column) const {
    const Cells& cells = m_columns[column];
    if (cells.asStrings) return cells.strings[row];
    // A cell starts where the one above it ends. The cells "7", "12" and "." are held as "712."
    // with ends 1, 3, 4, so row 1 is the two characters from 1 up to 3.
    const std::size_t begin = row == 0 ? 0 : cells.ends[row - 1];
    return std::string_view(cells.text).substr(begin, cells.ends[row] - begin);
}

const std::vector<std::string>& RowTable::strings(std::size_t c) const {
    Cells& cells = m_columns[c];
    if (!cells.asStrings) {
        cells.strings.reserve(m_rows);
        // cell() must still find the joined form here, so the flag is set and the text emptied
        // only after the last cell is copied.
        for (std::size_t r = 0; r < m_rows; ++r) cells.strings.emplace_back(cell(r, c));
        cells.asStrings = true;
        cells.text = {};
        cells.ends = {};
    }
    return cells.strings;
}

// Callers raise m_rows only after the last column has its cell. If strings() converts a column in
// the middle of a row, m_rows then still matches the cells that column holds.
void RowTable::appendCell(std::size_t c, std::string_view text) {
    Cells& cells = m_columns[c];
    // A column whose text would outgrow the 32-bit ends keeps its cells as strings instead.
    if (!cells.asStrings && cells.text.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        strings(c);
    if (cells.asStrings) {
        cells.strings.emplace_back(text);
        return;
    }
    cells.text.append(text);
    cells.ends.push_back(static_cast<std::uint32_t>(cells.text.size()));
}

void RowTable::setValue(std::size_t row, std::size_t column, std::string text) {
    // The column has to be in string form before one cell can be replaced; in the joined text a
    // longer cell would shift every end after it.
    strings(column);
    m_columns[column].strings[row] = std::move(text);
    // The cache has no slots until numbers() is first called, hence the bound. Only this column is
    // parsed again; the others keep their numbers.
    if (column < m_numbers.size()) m_numbers[column].reset();
    m_version = nextVersion();
}

void RowTable::insertRow(std::size_t at, std::vector<std::string> values) {
    // A position past the end appends the row.
    at = std::min(at, m_rows);
    values.resize(m_columns.size());
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        strings(c);
        m_columns[c].strings.insert(m_columns[c].strings.begin() + static_cast<std::ptrdiff_t>(at),
                                    std::move(values[c]));
    }
    // Counted only now, because strings() above copies m_rows cells and would read past the ends
    // if the new row were already included.
    ++m_rows;
    // Every cached column is now one number short, so all are dropped, not just one.
    m_numbers.clear();
    m_version = nextVersion();
}

std::vector<std::string> RowTable::removeRow(std::size_t at) {
    std::vector<std::string> removed;
    // A row that does not exist gives an empty list and leaves the contents and the version alone.
    if (at >= m_rows) return removed;
    removed.reserve(m_columns.size());
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        strings(c);
        auto& cells = m_columns[c].strings;
        removed.push_back(std::move(cells[at]));
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(at));
    }
    --m_rows;
    m_numbers.clear();
    m_version = nextVersion();
    return removed;
}

// Builds the texts without inserting them. In a table of 12 rows the numbered cell is "13",
// whatever numbers the column already holds.
std::vector<std::string> RowTable::newObservation() const {
    std::vector<std::string> values(m_keys.size(), ".");
    for (std::size_t c = 0; c < m_keys.size(); ++c)
        if (capitalizeWords(m_keys[c]) == "Observation") values[c] = std::to_string(m_rows + 1);
    return values;
}

// String columns take over the passed text, joined columns copy it. Unlike insertRow(), nothing is
// padded, so `values` needs a text for every column.
void RowTable::appendRow(std::vector<std::string>&& values) {
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].asStrings)
            m_columns[c].strings.push_back(std::move(values[c]));
        else
            appendCell(c, values[c]);
    }
    ++m_rows;
    m_numbers.clear();
    m_version = nextVersion();
}

// The views must point outside this table, since growing or converting a column can move the text
// they refer to.
void RowTable::appendRowTexts(const std::vector<std::string_view>& values) {
    for (std::size_t c = 0; c < m_columns.size(); ++c) appendCell(c, values[c]);
    ++m_rows;
    m_numbers.clear();
    m_version = nextVersion();
}

namespace {

// Guards the tables' parsed columns: a column may be asked for on the interface thread while a test reads
// the table on a helper thread (platform/BackgroundWork.h). Parsing itself runs outside it.
std::mutex& parsedColumnsMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Looks in the cache under the lock, parses without it, then locks again to store. The returned
// reference lasts until the column's cached numbers are dropped by a change.
const std::vector<double>& RowTable::numbers(std::size_t column) const {
    {
        std::lock_guard lock(parsedColumnsMutex());
        if (m_numbers.size() != m_columns.size()) m_numbers.assign(m_columns.size(), nullptr);
        if (const auto& cached = m_numbers[column]) return *cached;
    }
    auto values = std::make_shared<std::vector<double>>();
    platform::reserveHugePaged(*values, m_rows);
    for (std::size_t r = 0; r < m_rows; ++r) {
        const std::string_view text = cell(r, column);
        auto number = platform::readNumber(text, platform::NumberRule::DataCell);
        // The infinities other programs write ("Inf", "-inf") are numbers, as every reader of delimited text
        // takes them.
        if (!number) number = infinityText(platform::trimWhiteSpace(text));
        values->push_back(number.value_or(std::numeric_limits<double>::quiet_NaN()));
    }
    std::lock_guard lock(parsedColumnsMutex());
    auto& cached = m_numbers[column];
    // Another thread may have parsed the same column meanwhile. The first result stays, because a
    // reference to it may already be in use, and this one is discarded.
    if (!cached) cached = std::move(values);
    return *cached;
}

void RowTable::readAllNumbers() const {
    // Each column fills its own slot; only the cells are shared, and they are only read.
    const long threads = m_rows * m_columns.size() >= (std::size_t{1} << 16)
                             ? static_cast<long>(std::max(1U, std::thread::hardware_concurrency()))
                             : 1;
    // From 65,536 cells on, all cores are used: 10,000 rows of 7 columns qualify, 9,000 rows do
    // not. The first call sizes the cache under the lock, so later calls find their slots in
    // place.
    platform::parallelFor(0, static_cast<long>(m_columns.size()), threads,
                          [this](long c) { numbers(static_cast<std::size_t>(c)); });
}

void RowTable::prepareColumns(const std::vector<std::string>& keys) const {
    for (const std::string& key : keys)
        if (const auto c = columnIndex(key)) {
            // The conversion has to happen here, before a second thread reads the column, because
            // it replaces the column's storage without a lock.
            strings(*c);
            numbers(*c);
        }
}

const std::vector<double>* RowTable::numbers(const std::string& key) const {
    const auto c = columnIndex(key);
    return c ? &numbers(*c) : nullptr;
}

void RowTable::reserve(std::size_t rows, std::size_t textBytes) {
    // Large columns are asked for in huge pages, as first touching them in small pages costs more than
    // filling them.
    const std::size_t share = m_columns.empty() ? 0 : textBytes / m_columns.size();
    // The bytes are shared out evenly: 30 MB over three columns reserves 10 MB each, and a column
    // that needs more simply grows. No contents change, so the version stays.
    for (Cells& cells : m_columns) {
        if (cells.asStrings) {
            cells.strings.reserve(rows);
            continue;
        }
        platform::reserveHugePaged(cells.ends, rows);
        platform::reserveHugePaged(cells.text, share);
    }
}

// `width` must be set first. The ends count through the whole piece, not per column, and the byte
// totals let join() place each column without scanning the cells.
void RowTable::RowCells::appendRow(const std::vector<std::string_view>& values) {
    columnBytes.resize(width);
    for (std::size_t c = 0; c < width; ++c) {
        text.append(values[c]);
        ends.push_back(static_cast<std::uint32_t>(text.size()));
        columnBytes[c] += values[c].size();
    }
}

RowTable RowTable::join(std::vector<std::string> keys, std::vector<RowCells>& pieces, bool numbered) {
    RowTable table(std::move(keys));
    // With numbering, the last key belongs to the row numbers, so the pieces supply one column
    // less than there are keys.
    const std::size_t joined = table.m_columns.size() - (numbered ? 1 : 0);
    const auto digits = [](std::size_t n) {
        std::size_t count = 1;
        for (; n >= 10; n /= 10) ++count;
        return count;
    };
    // Where each piece's rows and each piece's part of a column (the numbering among them) start.
    const std::size_t columns = table.m_columns.size();
    std::vector<std::size_t> firstRow(pieces.size() + 1, 0);
    std::vector<std::vector<std::size_t>> firstByte(pieces.size() + 1, std::vector<std::size_t>(columns, 0));
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        // A piece that never received a row has no byte totals yet; this gives it zeros.
        pieces[p].columnBytes.resize(joined);
        // Running totals: pieces of 3 and 2 rows start at rows 0 and 3, with 5 in all. If a column
        // takes 4 and 6 bytes in them, its parts start at bytes 0 and 4.
        firstRow[p + 1] = firstRow[p] + pieces[p].rows();
        for (std::size_t c = 0; c < joined; ++c) firstByte[p + 1][c] = firstByte[p][c] + pieces[p].columnBytes[c];
        if (numbered) {
            firstByte[p + 1][joined] = firstByte[p][joined];
            // Sums the length of the row numbers: rows 9 to 11 take 1 + 2 + 2 = 5 bytes.
            for (std::size_t r = firstRow[p] + 1; r <= firstRow[p + 1]; ++r) firstByte[p + 1][joined] += digits(r);
        }
    }
    table.m_rows = firstRow.back();
    const long threads = table.m_rows * joined >= (std::size_t{1} << 16)
                             ? static_cast<long>(std::max(1U, std::thread::hardware_concurrency()))
                             : 1;
    // The columns are made at their full size (in large pages where the system offers them), then each
    // piece copies its rows into its own part of every column: every thread reads its piece's text once,
    // from start to end.
    platform::parallelFor(0, static_cast<long>(columns), threads, [&](long column) {
        Cells& cells = table.m_columns[static_cast<std::size_t>(column)];
        const std::size_t bytes = firstByte.back()[static_cast<std::size_t>(column)];
        platform::reserveHugePaged(cells.text, bytes);
        cells.text.resize(bytes);
        platform::reserveHugePaged(cells.ends, table.m_rows);
        cells.ends.resize(table.m_rows);
    });
    // Needs no lock, as each piece writes only to its own rows and its own byte range in every
    // column, both fixed by the totals above.
    platform::parallelFor(0, static_cast<long>(pieces.size()), threads, [&](long k) {
        const auto p = static_cast<std::size_t>(k);
        const RowCells& piece = pieces[p];
        std::vector<std::size_t> at = firstByte[p];
        std::size_t begin = 0;
        for (std::size_t r = 0; r < piece.rows(); ++r) {
            const std::size_t row = firstRow[p] + r;
            for (std::size_t c = 0; c < joined; ++c) {
                const std::size_t end = piece.ends[r * piece.width + c];
                Cells& cells = table.m_columns[c];
                std::copy(piece.text.data() + begin, piece.text.data() + end, cells.text.data() + at[c]);
                at[c] += end - begin;
                // `at` started at the piece's offset, so the end counts from the start of the
                // whole column, as cell() expects.
                cells.ends[row] = static_cast<std::uint32_t>(at[c]);
                begin = end;
            }
            if (numbered) {
                Cells& cells = table.m_columns[joined];
                const std::string number = std::to_string(row + 1);
                std::copy(number.begin(), number.end(), cells.text.data() + at[joined]);
                at[joined] += number.size();
                cells.ends[row] = static_cast<std::uint32_t>(at[joined]);
            }
        }
    });
    pieces.clear();
    return table;
}

void RowTable::clear() {
    // The keys stay, and every column returns to the joined form, ready for appending.
    for (auto& column : m_columns) column = Cells();
    m_numbers.clear();
    m_rows = 0;
    m_version = nextVersion();
}

TextRow RowTable::rowDictionary(std::size_t row) const {
    TextRow dictionary;
    for (std::size_t c = 0; c < m_keys.size(); ++c) dictionary.emplace(m_keys[c], std::string(cell(row, c)));
    return dictionary;
}

// Compares texts through cell(), so a joined column equals the same column held as strings.
// Versions play no part, and "1" differs from "1.0".
bool RowTable::operator==(const RowTable& other) const {
    if (m_keys != other.m_keys || m_rows != other.m_rows) return false;
    for (std::size_t c = 0; c < m_keys.size(); ++c)
        for (std::size_t r = 0; r < m_rows; ++r)
            if (cell(r, c) != other.cell(r, c)) return false;
    return true;
}

std::vector<TextRow> RowTable::rowDictionaries() const {
    std::vector<TextRow> rows;
    rows.reserve(m_rows);
    for (std::size_t r = 0; r < m_rows; ++r) rows.push_back(rowDictionary(r));
    return rows;
}

// The match is exact: an empty text, "NAN" or a "." with a blank beside it does not count as
// missing here.
bool isMissingText(std::string_view text) {
    return text == "." || text == "?" || text == "NaN" || text == "nan" || text == "-nan";
}

}  // namespace norvatek
