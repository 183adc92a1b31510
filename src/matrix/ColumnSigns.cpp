/*
 * Two passes over the rows find each column's largest magnitude, then the first component to reach
 * it within the tolerance; its sign is what turnColumns multiplies in, in place.
 */
#include "matrix/ColumnSigns.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

namespace {

constexpr double kSignTie = 0x1p-20;

}  // namespace

std::vector<double> columnSigns(const Matrix& M) {
    const long rows = M.getRowDimension(), cols = M.getColumnDimension();
    std::vector<double> largest(static_cast<std::size_t>(cols), 0.0), signs(static_cast<std::size_t>(cols), 0.0);
    for (long i = 0; i < rows; ++i) {
        const double* row = M.A()[i];
        // std::max keeps its first argument when the second is NaN, so a NaN never becomes the
        // bound.
        for (long j = 0; j < cols; ++j) largest[j] = std::max(largest[j], std::fabs(row[j]));
    }
    // A largest of 1.0 becomes about 0.99999905, so an earlier -0.9999999 decides and gives -1.
    for (double& x : largest) x *= 1.0 - kSignTie;
    long undecided = cols;
    for (long i = 0; i < rows && undecided > 0; ++i) {
        const double* row = M.A()[i];
        for (long j = 0; j < cols; ++j)
            if (signs[j] == 0.0 && std::fabs(row[j]) >= largest[j]) {
                // A column of zeros gets +1 from its first row, as 0 >= 0.
                signs[j] = row[j] < 0.0 ? -1.0 : 1.0;
                --undecided;
            }
    }
    for (double& x : signs)
        if (x == 0.0) x = 1.0;  // a column of NaN
    return signs;
}

void turnColumns(Matrix& M, const std::vector<double>& signs) {
    if (std::find(signs.begin(), signs.end(), -1.0) == signs.end()) return;
    const long cols = std::min(M.getColumnDimension(), static_cast<long>(signs.size()));
    for (long i = 0; i < M.getRowDimension(); ++i) {
        double* row = M.A()[i];
        for (long j = 0; j < cols; ++j) row[j] *= signs[j];
    }
}

}  // namespace norvatek
