#pragma once
// What counts as a value in a summary, a test or an estimate. NaN is the missing value; an infinite value
// (the "Inf", "-Inf" or "Infinity" other tools write for one) is read as a number, yet it is missing to every
// summary, test and estimator, so that no sum, mean, rank or pair ever meets it. Every place that takes the
// values of a column for such work asks here, so that the rule cannot differ between two of them.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace norvatek {

inline bool isPresentValue(double value) noexcept { return std::isfinite(value); }

// The present values of a column, in row order.
inline std::vector<double> presentValues(std::span<const double> column) {
    std::vector<double> present;
    present.reserve(column.size());
    for (const double v : column)
        if (isPresentValue(v)) present.push_back(v);
    return present;
}

inline std::size_t presentCount(std::span<const double> column) noexcept {
    std::size_t n = 0;
    for (const double v : column) n += isPresentValue(v) ? 1 : 0;
    return n;
}

// Two columns paired by row: a pair is a row, so a measure of two columns (a paired test, a correlation, a
// contingency of two columns) takes the rows where both values are present. A row that only the longer
// column has is a row whose other value is missing.
struct CompletePairs {
    std::vector<double> first;
    std::vector<double> second;
    std::vector<std::size_t> rows;  // the row of each pair
    std::size_t size() const noexcept { return rows.size(); }
};

inline CompletePairs completePairs(std::span<const double> a, std::span<const double> b) {
    CompletePairs pairs;
    const std::size_t n = std::min(a.size(), b.size());
    pairs.first.reserve(n);
    pairs.second.reserve(n);
    pairs.rows.reserve(n);
    for (std::size_t r = 0; r < n; ++r) {
        if (!isPresentValue(a[r]) || !isPresentValue(b[r])) continue;
        pairs.first.push_back(a[r]);
        pairs.second.push_back(b[r]);
        pairs.rows.push_back(r);
    }
    return pairs;
}

}  // namespace norvatek
