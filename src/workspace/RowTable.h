#pragma once
// The rows of the current dataset: ordered column keys and one text per cell, held column by column so
// that a column is read without touching the others. "." marks a missing value in rows read from text
// files; rows built from a dataset hold the text of the stored number ("NaN" when missing).
//
// A column keeps its cells as one text with the end of each cell, so that a file of millions of cells
// costs its own size and not a string per cell; it is turned into strings (once, and for good) only when
// it is asked for as strings or a cell of it is changed.

#include "distributions/ZoridStatDistributions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class RowTable final : public NumberColumns {
public:
    RowTable() : m_version(nextVersion()) {}
    explicit RowTable(std::vector<std::string> keys);

    const std::vector<std::string>& keys() const { return m_keys; }
    std::size_t columnCount() const { return m_keys.size(); }
    std::size_t rowCount() const override { return m_rows; }
    bool empty() const { return m_rows == 0; }

    std::optional<std::size_t> columnIndex(std::string_view key) const;
    // The text of one cell, valid until the table changes; reading it never turns the column into strings.
    std::string_view cell(std::size_t row, std::size_t column) const;
    const std::vector<std::string>& column(std::size_t c) const { return strings(c); }
    const std::string& value(std::size_t row, std::size_t column) const { return strings(column)[row]; }
    // The cell under `key`, or nullptr when there is no such column.
    const std::string* value(std::size_t row, std::string_view key) const;
    void setValue(std::size_t row, std::size_t column, std::string text);
    // Inserts a row before position `at` (at most the row count); `values` holds one text per key, a
    // shorter list is padded with empty texts.
    void insertRow(std::size_t at, std::vector<std::string> values);
    // Removes the row at `at` and answers its texts, which insertRow(at, ...) puts back.
    std::vector<std::string> removeRow(std::size_t at);
    // A new observation: every cell missing ("."), an "Observation" column numbered after the last row.
    std::vector<std::string> newObservation() const;

    // Each cell's leading number, NaN where it holds none ("." and other texts), the infinities as the
    // dataset savers write them ("Infinity", "-Infinity") included: the one reading of cells that every
    // statistic of the workspace shares.
    const std::vector<double>& numbers(std::size_t column) const;
    // The same by key; nullptr when there is no such column.
    const std::vector<double>* numbers(const std::string& key) const override;
    // Reads the numbers of every column not yet read, the columns side by side on the cores.
    void readAllNumbers() const;
    // Readies the columns under `keys` (keys that name no column are passed over) for readers on another
    // thread: their strings and numbers are made now, so that reading them there changes nothing in the
    // table while this thread reads it too.
    void prepareColumns(const std::vector<std::string>& keys) const;

    // Appends a row; `values` holds one text per key.
    void appendRow(std::vector<std::string>&& values);
    // The same from views of the texts, each copied straight into its column (readers of large files).
    void appendRowTexts(const std::vector<std::string_view>& values);
    // Room for `rows` rows whose texts take about `textBytes` bytes in all.
    void reserve(std::size_t rows, std::size_t textBytes = 0);
    // The cells of whole rows, one row after another: what a reader of one stretch of a file collects
    // (one buffer instead of one per column, so that a stretch's text fills large pages).
    struct RowCells {
        std::size_t width = 0;
        std::string text;
        std::vector<std::uint32_t> ends;          // the end of each cell in `text`
        std::vector<std::size_t> columnBytes;     // the bytes of each column's cells
        std::size_t rows() const { return width == 0 ? 0 : ends.size() / width; }
        void appendRow(const std::vector<std::string_view>& values);
    };
    // The rows of the pieces one after another under `keys`; with `numbered`, a last column numbers the
    // rows from 1. The pieces (whose texts take less than 4 GB in all) are emptied.
    static RowTable join(std::vector<std::string> keys, std::vector<RowCells>& pieces, bool numbered);
    void clear();

    // One row as a dictionary from key to text, as the test dispatcher takes them.
    TextRow rowDictionary(std::size_t row) const;
    std::vector<TextRow> rowDictionaries() const;

    // Changes with every change of the contents and is never the same for two different states, also
    // when a whole table is assigned over this one: readers that keep numbers computed from the cells
    // compare it to know when to compute them again.
    std::uint64_t version() const { return m_version; }

    bool operator==(const RowTable& other) const;

private:
    // The cells of a column: one text and the end of each cell in it, or, once turned, one string each.
    struct Cells {
        std::string text;
        std::vector<std::uint32_t> ends;
        std::vector<std::string> strings;
        bool asStrings = false;
    };

    static std::uint64_t nextVersion();
    const std::vector<std::string>& strings(std::size_t c) const;
    void appendCell(std::size_t c, std::string_view text);

    std::vector<std::string> m_keys;
    mutable std::vector<Cells> m_columns;
    std::size_t m_rows = 0;
    std::uint64_t m_version = 0;
    // Parsed columns; an empty pointer is a column not read yet (or changed since).
    mutable std::vector<std::shared_ptr<const std::vector<double>>> m_numbers;
};

// Whether a cell holds a missing value: ".", the missing mark "?" of the CSV files (as the CSV saver writes
// a missing value and the CSV loader reads it), or the text of a missing number.
bool isMissingText(std::string_view text);

}  // namespace norvatek
