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

#include <cmath>
#include <memory>

namespace norvatek::testing {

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
