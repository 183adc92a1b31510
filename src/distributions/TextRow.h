#pragma once
// The data a hypothesis test reads: rows of a data window as dictionaries of cell texts, and the interface
// through which the test dispatcher reads them column by column, as numbers. Kept apart from the
// distribution object so that tables of rows compile without it.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvatek {

// One row of a data window: column name -> cell text ("." marks a missing value).
using TextRow = std::map<std::string, std::string>;

// A table whose columns are read as numbers: each cell's leading number, NaN where the cell holds none
// (".", a text that does not begin with a number, a cell the row lacks).
class NumberColumns {
public:
    virtual ~NumberColumns() = default;
    virtual std::size_t rowCount() const = 0;
    // One number per row; nullptr when the table has no column of that name. The vector stays valid as
    // long as the table is not changed.
    virtual const std::vector<double>* numbers(const std::string& name) const = 0;
};

// Rows given as dictionaries, read column by column (each column parsed once, when first asked for). A
// column that no row holds is all missing, as a cell that one row lacks is missing.
class TextRowColumns final : public NumberColumns {
public:
    explicit TextRowColumns(const std::vector<TextRow>& rows) : m_rows(rows) {}
    std::size_t rowCount() const override { return m_rows.size(); }
    const std::vector<double>* numbers(const std::string& name) const override;

private:
    const std::vector<TextRow>& m_rows;
    mutable std::unordered_map<std::string, std::vector<double>> m_parsed;
};

}  // namespace norvatek
