#pragma once
// Helpers shared by the files of the econometric family of Matrix (not part of its interface).

#include <fmt/printf.h>

#include <memory>
#include <string>

#include "matrix/Matrix.h"

namespace norvatek::family {

// Nil, or a dimension of 0.
inline bool isNull(const MatrixPtr& M) {
    return !M || M->getRowDimension() == 0 || M->getColumnDimension() == 0;
}

inline MatrixPtr newMatrix(long rows, long cols, double value = 0.0) {
    return std::make_shared<Matrix>(rows, cols, value);
}

// Appends a printf-style text to a message log.
template <typename... Args>
void appendf(std::string& log, const char* format, const Args&... args) {
    log += fmt::sprintf(format, args...);
}

// Elements of a vector in its own orientation (rows of a column, columns of a row); 0 for anything else.
inline long vectorLength(const Matrix& v) {
    if (v.getColumnDimension() == 1) return v.getRowDimension();
    if (v.getRowDimension() == 1) return v.getColumnDimension();
    return 0;
}

inline void setErr(long* err, long code) {
    if (err) *err = code;
}

}  // namespace norvatek::family
