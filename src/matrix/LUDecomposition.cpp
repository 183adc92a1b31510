/*
 * Factors a matrix with row pivoting and answers determinants and linear systems from the stored
 * factors. The factoring step fills one array with both triangles, U on and above the diagonal and
 * the multipliers of L below it, and records the row order in piv and its parity in pivsign. The
 * other methods only read that state, so it must run before them, and a new call replaces the
 * state.
 */
#include "matrix/LUDecomposition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "matrix/DenseKernels.h"
#include "matrix/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

void LUDecomposition::luDecomposition(const Matrix& A) {
    LU = A;
    m = A.getRowDimension();
    n = A.getColumnDimension();
    piv.resize(static_cast<std::size_t>(m));
    std::iota(piv.begin(), piv.end(), 0L);
    pivsign = 1;
    double** lu = LU.A();
    // A large finite matrix in blocks: the same pivots (the first of tied largest magnitudes) and factors up
    // to rounding. NaN keeps the loops below, whose comparisons decide what it does.
    const auto& elements = LU.elements();
    // Both paths leave the same layout in LU, piv and pivsign, so later calls need not know which
    // one ran.
    if (std::max(m, n) >= dense::kLapackOrder && std::min(m, n) >= 1 &&
        std::all_of(elements.begin(), elements.end(), [](double x) { return std::isfinite(x); })) {
        std::vector<long> interchanges;
        dense::luInPlace(lu[0], m, n, interchanges);
        // The interchanges are replayed in order because each swap acts on the result of the
        // earlier ones. For three rows, interchanges 2, 2, 2 turn piv 0, 1, 2 into 2, 1, 0 and
        // then 2, 0, 1; the last is no swap, so pivsign ends at 1.
        for (long j = 0; j < static_cast<long>(interchanges.size()); ++j) {
            if (interchanges[j] == j) continue;
            std::swap(piv[interchanges[j]], piv[j]);
            pivsign = -pivsign;
        }
        return;
    }
    std::vector<double> column(static_cast<std::size_t>(m));
    for (long j = 0; j < n; ++j) {
        for (long i = 0; i < m; ++i) column[i] = lu[i][j];
        // Column j brought up to date with the columns before it.
        for (long i = 0; i < m; ++i) {
            // Row i needs column[k] only for k < i, already final because i ascends.
            const long kmax = std::min(i, j);
            double s = 0.0;
            for (long k = 0; k < kmax; ++k) s += lu[i][k] * column[k];
            column[i] -= s;
            lu[i][j] = column[i];
        }
        long p = j;
        for (long i = j + 1; i < m; ++i)
            if (std::fabs(column[i]) > std::fabs(column[p])) p = i;
        if (p != j && j < m) {
            // Whole rows are exchanged, stored multipliers included, so L stays in step with piv.
            std::swap_ranges(lu[p], lu[p] + n, lu[j]);
            std::swap(piv[p], piv[j]);
            pivsign = -pivsign;
        }
        if (j < m && lu[j][j] != 0.0)
            for (long i = j + 1; i < m; ++i) lu[i][j] /= lu[j][j];
    }
}

bool LUDecomposition::isNonsingular() const {
    // Checked first, since the diagonal read below would run past the last row.
    if (m < n) return false;
    for (long j = 0; j < n; ++j)
        if (LU.get(j, j) == 0.0) return false;
    return true;
}

Matrix LUDecomposition::getL() const {
    Matrix L(m, n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j) L.set(i, j, i > j ? LU.get(i, j) : i == j ? 1.0 : 0.0);
    return L;
}

Matrix LUDecomposition::getU() const {
    Matrix U(n, n);
    for (long i = 0; i < std::min(m, n); ++i)
        for (long j = i; j < n; ++j) U.set(i, j, LU.get(i, j));
    return U;
}

double LUDecomposition::det() const {
    if (m != n) {
        platform::alert(matrixmsg::kLinearRegressionError, matrixmsg::kMatrixMustBeSquare);
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Each row swap flips the sign. For rows (2, 1) and (4, 4), one swap gives the diagonal 4, -1,
    // so the result is -1 * 4 * -1 = 4.
    double d = static_cast<double>(pivsign);
    for (long j = 0; j < n; ++j) d *= LU.get(j, j);
    return d;
}

std::shared_ptr<Matrix> LUDecomposition::solve(const Matrix& B) const {
    if (B.getRowDimension() != m) {
        platform::alert(matrixmsg::kLinearRegressionError, matrixmsg::kRowDimensionsMustAgree);
        return nullptr;
    }
    if (!isNonsingular()) {
        platform::alert(matrixmsg::kLinearRegressionError, matrixmsg::kMatrixIsSingular);
        return nullptr;
    }
    const long nx = B.getColumnDimension();
    // The rows of B in pivot order; only the first n take part (m >= n here).
    auto X = std::make_shared<Matrix>(n, nx);
    for (long i = 0; i < n; ++i)
        for (long c = 0; c < nx; ++c) X->set(i, c, B.get(piv[i], c));
    // Forward substitution with L; its diagonal is an implied 1, so nothing is divided.
    for (long k = 0; k < n; ++k)
        for (long i = k + 1; i < n; ++i)
            for (long c = 0; c < nx; ++c) X->set(i, c, X->get(i, c) - X->get(k, c) * LU.get(i, k));
    // Back substitution with U from the last row up; the singularity test above rules out a zero
    // divisor.
    for (long k = n - 1; k >= 0; --k) {
        for (long c = 0; c < nx; ++c) X->set(k, c, X->get(k, c) / LU.get(k, k));
        for (long i = 0; i < k; ++i)
            for (long c = 0; c < nx; ++c) X->set(i, c, X->get(i, c) - X->get(k, c) * LU.get(i, k));
    }
    return X;
}

}  // namespace norvatek
