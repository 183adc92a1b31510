#pragma once
// A few rows of the orthogonal matrix that an iteration builds by plane rotations, followed without
// building the rest. A decomposition that LAPACK makes from the same reduced form can so take, vector by
// vector, the sign that the iteration would have given it (EigenvalueDecomposition from the order where
// LAPACK takes over).

#include <utility>
#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

class FollowedRows {
public:
    // Rows of a component this large decide a vector's sign robustly; below kDecides none decides it.
    static constexpr double kCovered = 0x1p-20;
    static constexpr double kDecides = 0x1p-26;

    // The iteration starts from the n x n identity. Followed: row `first`, and, for every vector (column of
    // the column-major n x n `reference`: the same vectors as LAPACK found them) without a component of
    // kCovered on the rows taken so far, the row of its largest component.
    FollowedRows(const std::vector<double>& reference, long n, long first);

    // Columns i and j become (a x_i + b x_j, c x_i + d x_j).
    void combine(long i, long j, double a, double b, double c, double d) {
        for (std::vector<double>& row : m_values) {
            const double xi = row[i], xj = row[j];
            row[i] = a * xi + b * xj;
            row[j] = c * xi + d * xj;
        }
    }
    void negate(long k) {
        for (std::vector<double>& row : m_values) row[k] = -row[k];
    }
    void exchange(long i, long k) {
        for (std::vector<double>& row : m_values) std::swap(row[i], row[k]);
    }

    // +1 or -1: the sign that turns vector k of `reference` into the iteration's, where coordinate t of the
    // iteration's reduced form is coordinateSigns[t] times LAPACK's; 0 when no followed row decides it.
    int signOf(long k, const std::vector<double>& reference, const std::vector<double>& coordinateSigns) const;

private:
    long m_n;
    std::vector<long> m_rows;
    std::vector<std::vector<double>> m_values;  // the followed rows, in the order of m_rows
};

// The first of the largest magnitudes of column k of M: positive in a vector whose sign no followed row
// decides.
double largestOfColumn(const Matrix& M, long k);

}  // namespace norvatek
