#pragma once
// Small helpers of the matrix tests: literal matrices and their elements read back through get().

#include <vector>

#include "matrix/Matrix.h"

namespace norvatek::testing {

inline Matrix rows(const std::vector<std::vector<double>>& values) {
    Matrix m(static_cast<long>(values.size()), values.empty() ? 0 : static_cast<long>(values[0].size()));
    for (long i = 0; i < m.getRowDimension(); ++i)
        for (long j = 0; j < m.getColumnDimension(); ++j) m.set(i, j, values[i][j]);
    return m;
}

inline std::vector<double> rowMajor(const Matrix& m) {
    std::vector<double> out;
    for (long i = 0; i < m.getRowDimension(); ++i)
        for (long j = 0; j < m.getColumnDimension(); ++j) out.push_back(m.get(i, j));
    return out;
}

}  // namespace norvatek::testing

#include <algorithm>
#include <cmath>
#include <memory>

namespace norvatek::testing {

// m with every element times 2^power, exactly as far as the results stay normal doubles.
inline Matrix timesPowerOfTwo(const Matrix& m, int power) {
    Matrix out(m.getRowDimension(), m.getColumnDimension());
    for (long i = 0; i < m.getRowDimension(); ++i)
        for (long j = 0; j < m.getColumnDimension(); ++j) out.set(i, j, std::ldexp(m.get(i, j), power));
    return out;
}

// m scaled by a power of two so that its largest |element| lies in [1/2, 1).
inline Matrix largestNearOne(const Matrix& m) {
    double largest = 0.0;
    for (const double x : m.elements()) largest = std::max(largest, std::fabs(x));
    int exponent = 0;
    std::frexp(largest, &exponent);
    return timesPowerOfTwo(m, -exponent);
}

// A shared matrix of the econometric family from literal rows.
inline MatrixPtr ptr(const std::vector<std::vector<double>>& values) {
    return std::make_shared<Matrix>(rows(values));
}

// The formula fixture of reference/make_family_reference.py.
inline MatrixPtr fixture(long nrows, long ncols, double seed) {
    auto m = std::make_shared<Matrix>(nrows, ncols);
    for (long i = 0; i < nrows; ++i)
        for (long j = 0; j < ncols; ++j)
            m->set(i, j, std::sin(seed + 0.37 * i + 1.13 * j) + 0.01 * ((i * 7 + j * 13) % 11));
    return m;
}

}  // namespace norvatek::testing
