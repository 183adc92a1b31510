#pragma once
// The workspace's cross-classification of the current rows by two variables: for every combination of a
// value c of the column variable C and a value r of the row variable R that occurs, the share of all
// rows, the count of rows or the average of a dependent variable. Built in one hashed pass over the rows.
//
// A cell is keyed by the pair (c, r) itself; its printed keys are "C_c" and "R_r", and rows and columns
// are ordered by their values in natural order (runs of digits by their numeric value). A missing value
// of C or R is a value of its own; in the averages a missing or non-numeric dependent value is left out
// (a cell without any usable value has no average).

#include "workspace/ResultsText.h"
#include "workspace/RowTable.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class WorkspaceContingencyTable {
public:
    enum class Grouping { Share = 0, Count = 1, Averages = 2 };

    // Groups `rows` by `column` and `row`; `dependent` is read by the averages only.
    static WorkspaceContingencyTable group(const RowTable& rows, const std::string& column,
                                           const std::string& row, Grouping grouping,
                                           const std::string& dependent = {});

    const std::vector<std::string>& rowKeys() const { return m_rowKeys; }
    const std::vector<std::string>& columnKeys() const { return m_columnKeys; }
    // The value of a cell (row and column positions in key order); nothing when no row has that
    // combination, NaN for an average without values.
    std::optional<double> cell(std::size_t row, std::size_t column) const;
    bool empty() const { return m_rowKeys.empty(); }

    // The rows as dictionaries from column key to the value's decimal text (absent cells left out).
    std::vector<std::map<std::string, std::string>> rowDictionaries() const;

    // The table text: heading, column line and one line per row key.
    std::vector<TextPiece> tableText(const std::string& heading) const;

    // Natural order of labels: runs of decimal digits by numeric value, other characters one by one.
    static bool naturalLess(std::string_view a, std::string_view b);

private:
    std::vector<std::string> m_rowKeys, m_columnKeys;
    std::map<std::pair<std::size_t, std::size_t>, double> m_cells;  // (row, column) positions
};

}  // namespace norvatek
