/*
 * Computes association and entropy measures from a table of counts. Most functions first build
 * Totals, the row, column and grand totals, and then combine them with the cells. The entropy
 * family rests on sums of x ln x through lnFunc, which lets one pass over raw counts replace
 * separate probabilities. The chi-square functions instead compare each cell with the count
 * expected from its row and column totals. No state is kept between calls, and tables are only
 * read.
 */
#include "data/core/ContingencyTables.h"

#include "data/core/Utilities.h"
#include "numerics/Statistics.h"

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

using Table = ContingencyTables::Table;

std::size_t columnCount(const Table& table) {
    return table.empty() ? 0 : table.front().size();
}

double cell(const Table& table, std::size_t i, std::size_t j) {
    const auto& row = table[i];
    return j < row.size() ? row[j] : 0.0;
}

// Row totals, column totals (over the first row's width) and the grand total.
struct Totals {
    std::vector<double> rows;
    std::vector<double> columns;
    double n = 0.0;

    // Cells beyond the first row's width enter neither total, and short rows are filled with
    // zeros, so the row totals and the column totals add up to the same n.
    explicit Totals(const Table& table) : rows(table.size(), 0.0), columns(columnCount(table), 0.0) {
        for (std::size_t i = 0; i < table.size(); ++i)
            for (std::size_t j = 0; j < columns.size(); ++j) {
                const double c = cell(table, i, j);
                rows[i] += c;
                columns[j] += c;
            }
        for (double r : rows) n += r;
    }
};

double sumOfLnFunc(std::span<const double> values) {
    double s = 0.0;
    for (double v : values) s += ContingencyTables::lnFunc(v);
    return s;
}

// Sum of lnFunc over every cell within the first row's width.
double cellsLnFunc(const Table& table) {
    double s = 0.0;
    const std::size_t cols = columnCount(table);
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = 0; j < cols; ++j) s += ContingencyTables::lnFunc(cell(table, i, j));
    return s;
}

// The sums of x ln x behind the information measures, each -n ln 2 times an entropy in bits: of the
// columns, of the columns given the rows, and of the rows. Their ratios need no division by ln 2.
struct InformationSums {
    double columns, conditional, rows;

    explicit InformationSums(const Table& table) {
        const Totals t(table);
        const double rowsLn = sumOfLnFunc(t.rows), nLn = ContingencyTables::lnFunc(t.n);
        columns = sumOfLnFunc(t.columns) - nLn;
        conditional = cellsLnFunc(table) - rowsLn;
        rows = rowsLn - nLn;
    }
};

double degreesOfFreedom(const Table& table) {
    return (static_cast<double>(table.size()) - 1.0) * (static_cast<double>(columnCount(table)) - 1.0);
}

// ln(x!) for whole x, from the same ln Gamma that the statistical functions use.
double lnFactorial(double x) {
    return Statistics{}.lnGamma(x + 1.0);
}

}  // namespace

// The cutoff gives 0 ln 0 its limit of 0; std::log(0) times 0 would be NaN and spread through
// every sum built on this.
double ContingencyTables::lnFunc(double x) {
    return x < 1e-6 ? 0.0 : x * std::log(x);
}

double ContingencyTables::chiSquared(const Table& table, bool yates) {
    return Statistics{}.chiSquaredProbability(chiVal(table, yates), degreesOfFreedom(table));
}

// For {{10,20},{30,40}} the expected counts are 12, 18, 28 and 42, each 2 away from its cell, so
// the value is 4/12 + 4/18 + 4/28 + 4/42, about 0.794. With Yates' correction each distance
// becomes 1.5 and the value about 0.446.
double ContingencyTables::chiVal(const Table& table, bool useYates) {
    const Totals t(table);
    // Taken from the full dimensions, including rows and columns the loops skip: a 2 by 3 table
    // with an empty column still has 2 degrees of freedom and gets no correction.
    const double df = degreesOfFreedom(table);
    bool correct = false;
    if (useYates) {
        if (df < 1.0) return 0.0;
        correct = df == 1.0;
    }
    double value = 0.0;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        // Skipping rows without a positive total also keeps an all-zero table from reaching the
        // division of 0 by t.n.
        if (!Utilities::gr(t.rows[i], 0.0)) continue;
        for (std::size_t j = 0; j < t.columns.size(); ++j) {
            if (!Utilities::gr(t.columns[j], 0.0)) continue;
            value += chiCell(cell(table, i, j), t.columns[j] * t.rows[i] / t.n, correct);
        }
    }
    return value;
}

double ContingencyTables::chiCell(double freq, double expected, bool yates) {
    if (Utilities::smOrEq(expected, 0.0)) return 0.0;
    double d = std::fabs(freq - expected);
    // Without the floor at 0, a distance of 0.2 would become -0.3 and still add 0.09 / expected
    // once squared.
    if (yates) d = std::max(d - 0.5, 0.0);
    return d * d / expected;
}

bool ContingencyTables::cochransCriterion(const Table& table) {
    const Totals t(table);
    auto positive = [](const std::vector<double>& totals) {
        return static_cast<double>(
            std::count_if(totals.begin(), totals.end(), [](double v) { return Utilities::gr(v, 0.0); }));
    };
    // A fifth of the cells in non-empty rows and columns. A 3 by 5 table tolerates 3 small
    // expected counts and fails at the fourth; a 2 by 2 table has a limit of 0.8, so a single one
    // fails it.
    const double limit = positive(t.rows) * positive(t.columns) / 5.0;
    long small = 0;
    for (double r : t.rows) {
        if (!Utilities::gr(r, 0.0)) continue;
        for (double c : t.columns) {
            if (!Utilities::gr(c, 0.0)) continue;
            const double expected = c * r / t.n;
            if (!Utilities::sm(expected, 5.0)) continue;
            if (Utilities::sm(expected, 1.0)) return false;
            if (static_cast<double>(++small) > limit) return false;
        }
    }
    return true;
}

double ContingencyTables::CramersV(const Table& table) {
    const double k = static_cast<double>(std::min(table.size(), columnCount(table)));
    const double n = Totals(table).n;
    // Either case would make the divisor below zero.
    if (k == 1.0 || Utilities::eq(n, 0.0)) return 0.0;
    return std::sqrt(chiVal(table, false) / ((k - 1.0) * n));
}

// Uses H = (n ln n - sum of c ln c) / (n ln 2), which equals the usual sum over c / n. For counts
// {1,3} that is (5.545 - 3.296) / 2.773, about 0.811 bits.
double ContingencyTables::entropy(std::span<const double> counts) {
    const double total = Utilities::sum(counts);
    if (Utilities::eq(total, 0.0)) return 0.0;
    return (lnFunc(total) - sumOfLnFunc(counts)) / (total * Utilities::kLn2);
}

double ContingencyTables::entropyOverRows(const Table& table) {
    const Totals t(table);
    if (Utilities::eq(t.n, 0.0)) return 0.0;
    return (lnFunc(t.n) - sumOfLnFunc(t.rows)) / (t.n * Utilities::kLn2);
}

double ContingencyTables::entropyOverColumns(const Table& table) {
    const Totals t(table);
    if (Utilities::eq(t.n, 0.0)) return 0.0;
    return (lnFunc(t.n) - sumOfLnFunc(t.columns)) / (t.n * Utilities::kLn2);
}

double ContingencyTables::entropyConditionedOnRows(const Table& table) {
    const Totals t(table);
    if (Utilities::eq(t.n, 0.0)) return 0.0;
    // Each row contributes r ln r minus its cells' c ln c, which is its own entropy already
    // weighted by its total r; dividing by n then gives the weighted mean.
    return -(cellsLnFunc(table) - sumOfLnFunc(t.rows)) / (t.n * Utilities::kLn2);
}

double ContingencyTables::entropyConditionedOnColumns(const Table& table) {
    const Totals t(table);
    if (Utilities::eq(t.n, 0.0)) return 0.0;
    return -(cellsLnFunc(table) - sumOfLnFunc(t.columns)) / (t.n * Utilities::kLn2);
}

// Each test count in column j costs -log2((m + 1) / (trainRow + numClasses)), with m the training
// cell. The numerator logs are subtracted cell by cell and the denominator log is added once per
// row, times the row's test count. With training row {3,1}, test row {1,0} and 2 classes, the cost
// is log2(6 / 4), about 0.585 bits.
double ContingencyTables::entropyConditionedOnRows(const Table& train, const Table& test, double numClasses) {
    const std::size_t cols = columnCount(test);
    double value = 0.0, testTotal = 0.0;
    for (std::size_t i = 0; i < test.size(); ++i) {
        double trainRow = 0.0, testRow = 0.0;
        for (std::size_t j = 0; j < cols; ++j) {
            // A test row beyond the training table reads as all zeros, so each of its counts costs
            // log2(numClasses) bits.
            const double m = i < train.size() ? cell(train, i, j) : 0.0;
            const double t = cell(test, i, j);
            value -= t * std::log(m + 1.0);
            trainRow += m;
            testRow += t;
        }
        value += testRow * std::log(trainRow + numClasses);
        testTotal += testRow;
    }
    // Bits per test count: the code length of the whole test table over its whole count.
    return value / (testTotal * Utilities::kLn2);
}

// The shared factor -n ln 2 cancels in the ratio. For {{2,0},{0,2}} columns and rows are both -4
// ln 2 and conditional is 0, so the ratio is 1.
double ContingencyTables::gainRatio(const Table& table) {
    const InformationSums sums(table);
    if (Utilities::eq(sums.rows, 0.0)) return 0.0;
    return (sums.columns - sums.conditional) / sums.rows;
}

double ContingencyTables::symmetricalUncertainty(const Table& table) {
    const InformationSums sums(table);
    if (Utilities::eq(sums.columns, 0.0) || Utilities::eq(sums.rows, 0.0)) return 0.0;
    return 2.0 * (sums.columns - sums.conditional) / (sums.columns + sums.rows);
}

// Measures how many of the errors made by guessing the largest column disappear when the row is
// known. For {{10,20},{30,5}} the row maxima sum to 50, the largest column is 40 and n is 65,
// giving (50 - 40) / (65 - 40) = 0.4.
double ContingencyTables::tauVal(const Table& table) {
    const Totals t(table);
    double maxTotal = 0.0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        double rowMax = 0.0;
        for (std::size_t j = 0; j < t.columns.size(); ++j) {
            const double c = cell(table, i, j);
            if (Utilities::gr(c, rowMax)) rowMax = c;
        }
        maxTotal += rowMax;
    }
    // Must come before maxIndex, since an empty table has no column to index.
    if (Utilities::eq(t.n, 0.0)) return 0.0;
    const double maxCol = t.columns[static_cast<std::size_t>(Utilities::maxIndex(t.columns))];
    return (maxTotal - maxCol) / (t.n - maxCol);
}

// Builds ln P as the log factorials of the row and column totals minus those of the cells and of
// n. For {{1,0},{0,1}} only -ln 2! remains, so the result is 1 bit.
double ContingencyTables::log2MultipleHypergeometric(const Table& table) {
    double s = 0.0, n = 0.0;
    for (const auto& row : table) {
        double rowTotal = 0.0;
        for (double c : row) {
            rowTotal += c;
            s -= lnFactorial(c);
        }
        s += lnFactorial(rowTotal);
        n += rowTotal;
    }
    for (double c : Totals(table).columns) s += lnFactorial(c);
    s -= lnFactorial(n);
    return -s / Utilities::kLn2;
}

Table ContingencyTables::reduceMatrix(const Table& table) {
    const Totals t(table);
    // Chosen once from the whole table, so every row of the result has the same width:
    // {{1,0,2},{0,0,0},{3,0}} becomes {{1,2},{3,0}}, with the short last row filled up.
    std::vector<std::size_t> keptColumns;
    for (std::size_t j = 0; j < t.columns.size(); ++j)
        if (Utilities::gr(t.columns[j], 0.0)) keptColumns.push_back(j);
    Table reduced;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!Utilities::gr(t.rows[i], 0.0)) continue;
        std::vector<double> row;
        row.reserve(keptColumns.size());
        for (std::size_t j : keptColumns) row.push_back(cell(table, i, j));
        reduced.push_back(std::move(row));
    }
    return reduced;
}

}  // namespace norvatek
