/*
 * Follows a few rows of an orthogonal matrix through plane rotations and compares them with a
 * finished reference to find which of its columns point the opposite way. The constructor chooses
 * the rows from the reference and starts them as identity rows; the caller's rotations must have
 * been applied to them before signOf is asked.
 */
#include "matrix/FollowedRows.h"

#include <cmath>
#include <cstddef>

namespace norvatek {

FollowedRows::FollowedRows(const std::vector<double>& reference, long n, long first) : m_n(n) {
    const auto at = [&](long row, long k) { return reference[static_cast<std::size_t>(row + k * n)]; };
    std::vector<bool> covered(static_cast<std::size_t>(n), false);
    const auto take = [&](long row) {
        m_rows.push_back(row);
        std::vector<double> values(static_cast<std::size_t>(n), 0.0);
        values[static_cast<std::size_t>(row)] = 1.0;
        m_values.push_back(std::move(values));
        for (long k = 0; k < n; ++k)
            if (std::fabs(at(row, k)) >= kCovered) covered[static_cast<std::size_t>(k)] = true;
    };
    // Taken unconditionally, so m_rows is never empty when signOf indexes it.
    take(first);
    for (long k = 0; k < n; ++k) {
        if (covered[static_cast<std::size_t>(k)]) continue;
        long largest = 0;
        for (long i = 1; i < n; ++i)
            if (std::fabs(at(i, k)) > std::fabs(at(largest, k))) largest = i;
        take(largest);
    }
}

int FollowedRows::signOf(long k, const std::vector<double>& reference,
                         const std::vector<double>& coordinateSigns) const {
    // The followed row where vector k is largest decides.
    std::size_t best = 0;
    double bestSize = -1.0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const double size = std::fabs(reference[static_cast<std::size_t>(m_rows[r] + k * m_n)]);
        if (size > bestSize) {
            best = r;
            bestSize = size;
        }
    }
    const long row = m_rows[best];
    const double theirs = coordinateSigns[static_cast<std::size_t>(row)] *
                          reference[static_cast<std::size_t>(row + k * m_n)];
    const double mine = m_values[best][static_cast<std::size_t>(k)];
    // Written as a negation so that a NaN on either side also gives 0.
    if (!(std::fabs(theirs) >= kDecides && std::fabs(mine) >= kDecides)) return 0;
    // With theirs = -0.6 and mine = 0.6 this gives -1.
    return (theirs < 0.0) == (mine < 0.0) ? 1 : -1;
}

// The strict comparison keeps the first of equal magnitudes, sign included: (-3, 3) gives -3.
double largestOfColumn(const Matrix& M, long k) {
    double best = 0.0;
    for (long i = 0; i < M.getRowDimension(); ++i)
        if (std::fabs(M.get(i, k)) > std::fabs(best)) best = M.get(i, k);
    return best;
}

}  // namespace norvatek
