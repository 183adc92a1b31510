/*
 * Cross-tabulates two text columns of a row table and prints the result. The group function turns
 * each column into small integer codes, tallies the rows by pair of codes, then sorts the distinct
 * values with naturalLess and stores each cell under its sorted row and column positions. The key
 * lists and the cell map share those positions, so an index into one must mean the same in the
 * other. The cell, rowDictionaries and tableText methods only read that finished state.
 */
#include "workspace/WorkspaceContingencyTable.h"

#include "platform/NumberText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace norvatek {

namespace {

// Tallies of one combination. The averages divide the sum by the usable rows, not by all rows, so
// missing dependent values don't pull a mean towards zero.
struct Cell {
    double sum = 0.0;
    long count = 0;  // rows of the combination
    long used = 0;   // rows with a usable dependent value
};

// Positions of the distinct values of a column, values in order of first appearance.
std::vector<std::size_t> codes(const std::vector<std::string>& column, std::vector<std::string>& values) {
    // The views point into the column's own strings, not into the growing list of values, whose
    // reallocation would leave them dangling.
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<std::size_t> out(column.size());
    for (std::size_t r = 0; r < column.size(); ++r) {
        // The size before the push is the new value's code: "b", "a", "b" gives the codes 0, 1, 0
        // and the values b, a.
        const auto [it, inserted] = index.try_emplace(column[r], values.size());
        if (inserted) values.push_back(column[r]);
        out[r] = it->second;
    }
    return out;
}

// The positions of `values` in natural order.
std::vector<std::size_t> naturalOrder(const std::vector<std::string>& values) {
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // Labels such as "01" and "1" compare as equal; the stable sort keeps them in order of first
    // appearance.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return WorkspaceContingencyTable::naturalLess(values[a], values[b]);
    });
    return order;
}

// Only ASCII digits count, and a negative char is harmless here, unlike in std::isdigit.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool WorkspaceContingencyTable::naturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            // Compare by value: leading zeros dropped, then length, then digits.
            std::string_view x = a.substr(i, ei - i), y = b.substr(j, ej - j);
            // A run of zeros only gives npos, which the minimum turns into the whole length: "000"
            // becomes empty and equals "0".
            x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
            y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
            // With the zeros gone, the longer run is the larger number, so 9 comes before 10 and
            // no run is too long to compare.
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = ei, j = ej;
            continue;
        }
        // Compared as unsigned, bytes above 127 sort after ASCII whether or not char is signed.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i, ++j;
    }
    // One label is used up here. What remains is compared, not the full lengths, since dropped
    // zeros can make them differ: "01" against "1b" leaves 0 and 1, so "01" comes first.
    return a.size() - i < b.size() - j;
}

WorkspaceContingencyTable WorkspaceContingencyTable::group(const RowTable& rows, const std::string& column,
                                                           const std::string& row, Grouping grouping,
                                                           const std::string& dependent) {
    // Static because the lambda below returns a reference to it for an unknown column.
    static const std::vector<std::string> none;
    const auto columnOf = [&](const std::string& name) -> const std::vector<std::string>& {
        const auto index = rows.columnIndex(name);
        return index ? rows.column(*index) : none;
    };
    std::vector<std::string> columnValues, rowValues;
    const auto columnCode = codes(columnOf(column), columnValues);
    const auto rowCode = codes(columnOf(row), rowValues);
    static const std::vector<double> noNumbers;
    const std::vector<double>* dependentNumbers = grouping == Grouping::Averages ? rows.numbers(dependent) : nullptr;
    const auto& y = dependentNumbers ? *dependentNumbers : noNumbers;

    std::unordered_map<std::uint64_t, Cell> cells;
    const std::size_t n = std::min(columnCode.size(), rowCode.size());
    for (std::size_t r = 0; r < n; ++r) {
        // The row code fills the upper 32 bits and the column code the lower, so column codes must
        // stay below 2^32. The loop that fills the table unpacks them the same way.
        Cell& cell = cells[(static_cast<std::uint64_t>(rowCode[r]) << 32) | columnCode[r]];
        ++cell.count;
        if (r < y.size() && !std::isnan(y[r])) {
            cell.sum += y[r];
            ++cell.used;
        }
    }

    WorkspaceContingencyTable table;
    // Only values that occur in some cell become keys (every value does, since each row makes a cell).
    const auto rowOrder = naturalOrder(rowValues), columnOrder = naturalOrder(columnValues);
    // Inverse of the sorted order, from code to position: with "10" seen before "2", the order is
    // {1, 0} and code 0 goes to position 1.
    std::vector<std::size_t> rowPosition(rowValues.size()), columnPosition(columnValues.size());
    for (std::size_t p = 0; p < rowOrder.size(); ++p) {
        rowPosition[rowOrder[p]] = p;
        table.m_rowKeys.push_back(row + "_" + rowValues[rowOrder[p]]);
    }
    for (std::size_t p = 0; p < columnOrder.size(); ++p) {
        columnPosition[columnOrder[p]] = p;
        table.m_columnKeys.push_back(column + "_" + columnValues[columnOrder[p]]);
    }
    // Shares are of all rows, those with missing values included: 3 rows of 12 give 0.25. Without
    // rows there are no cells, so nothing is divided by zero.
    const double N = static_cast<double>(rows.rowCount());
    for (const auto& [key, cell] : cells) {
        double value = 0.0;
        switch (grouping) {
            case Grouping::Share:
                value = static_cast<double>(cell.count) / N;
                break;
            case Grouping::Count:
                value = static_cast<double>(cell.count);
                break;
            case Grouping::Averages:
                // NaN keeps a combination that occurs but has no usable value distinct from one
                // that never occurs.
                value = cell.used > 0 ? cell.sum / static_cast<double>(cell.used)
                                      : std::numeric_limits<double>::quiet_NaN();
                break;
        }
        table.m_cells[{rowPosition[key >> 32], columnPosition[key & 0xffffffffu]}] = value;
    }
    return table;
}

std::optional<double> WorkspaceContingencyTable::cell(std::size_t row, std::size_t column) const {
    const auto it = m_cells.find({row, column});
    if (it == m_cells.end()) return std::nullopt;
    return it->second;
}

// Entries follow the string order of the column keys, not the natural order: "C_10" comes before
// "C_2".
std::vector<std::map<std::string, std::string>> WorkspaceContingencyTable::rowDictionaries() const {
    std::vector<std::map<std::string, std::string>> out(m_rowKeys.size());
    for (const auto& [position, value] : m_cells)
        out[position.first][m_columnKeys[position.second]] = ResultsText::numberText(value);
    return out;
}

std::vector<TextPiece> WorkspaceContingencyTable::tableText(const std::string& heading) const {
    std::size_t W = 0;
    for (const auto& key : m_rowKeys) W = std::max(W, key.size());
    std::vector<std::string> texts(m_rowKeys.size() * m_columnKeys.size());
    std::vector<std::size_t> width(m_columnKeys.size());
    // Every text is formatted before a line is built, because a column's width depends on its key
    // and all its values: key "C_1" with value "12.50" needs 5.
    for (std::size_t c = 0; c < m_columnKeys.size(); ++c) {
        width[c] = m_columnKeys[c].size();
        for (std::size_t r = 0; r < m_rowKeys.size(); ++r) {
            const auto v = cell(r, c);
            std::string text = !v ? "0.00" : std::isnan(*v) ? "." : platform::stringWithFormat("%.2f", *v);
            width[c] = std::max(width[c], text.size());
            texts[r * m_columnKeys.size() + c] = std::move(text);
        }
    }
    const auto padRight = [](std::string text, std::size_t w) {
        if (text.size() < w) text.append(w - text.size(), ' ');
        return text;
    };
    const auto padLeft = [](const std::string& text, std::size_t w) {
        return text.size() < w ? std::string(w - text.size(), ' ') + text : text;
    };
    std::vector<TextPiece> pieces{{heading, TextStyle::Heading}};
    // Padded to the width of the row keys, or cut to it.
    std::string columnLine = padRight(" Row: Column: ", W).substr(0, W);
    for (std::size_t c = 0; c < m_columnKeys.size(); ++c)
        columnLine += " " + padLeft(m_columnKeys[c], width[c]) + " ";
    pieces.push_back({columnLine + " \n", TextStyle::Heading});
    for (std::size_t r = 0; r < m_rowKeys.size(); ++r) {
        std::string line = padRight(m_rowKeys[r], W) + " ";
        for (std::size_t c = 0; c < m_columnKeys.size(); ++c)
            line += " " + padLeft(texts[r * m_columnKeys.size() + c], width[c]) + " ";
        pieces.push_back({line + " \n", TextStyle::Body});
    }
    return pieces;
}

}  // namespace norvatek
