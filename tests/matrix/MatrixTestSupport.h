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
