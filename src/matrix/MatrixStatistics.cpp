// Econometric family of Matrix: row and column sums, means and standard deviations, centring, covariance
// and correlation matrices, column quantiles and element tests.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/printf.h>

#include <cblas.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;

// Reduces matrices to row and column summaries, covariances and quantiles, and compares their
// elements with fixed values or another matrix. The sums feed the means, the means feed the
// centring, and matrix_vcv chains centring, a cross product and a scalar division. The centring
// methods overwrite their argument, and so does matrix_vcv, whereas real_covariance_matrix centres
// in buffers of its own and leaves X as it was. Results come back in new matrices, refusals as
// null, NADBL or a code in err, and some messages are appended to the shared m_outputResults.
double Matrix::row_sum(const MatrixPtr& A, long row) {
    // A null matrix or a row outside 0 to m_m - 1 gives NADBL, the marker that matrix_row_i_mean
    // tests before it divides.
    if (!A || row < 0 || row >= A->m_m) return NADBL;
    double sum = 0.0;
    for (long j = 0; j < A->m_n; ++j) sum += A->get(row, j);
    return sum;
}

double Matrix::col_sum(const MatrixPtr& A, long col) {
    if (!A || col < 0 || col >= A->m_n) return NADBL;
    double sum = 0.0;
    for (long i = 0; i < A->m_m; ++i) sum += A->get(i, col);
    return sum;
}

// Returns a column vector in both directions: a 2 by 3 matrix gives 2 row sums when bycol is 0 and
// 3 column sums otherwise. err is written on failure alone, so a caller that tests it must clear
// it first.
MatrixPtr Matrix::matrix_sum(const MatrixPtr& A, long bycol, long* err) {
    if (isNull(A)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const long count = bycol ? A->m_n : A->m_m;
    auto out = newMatrix(count, 1);
    for (long k = 0; k < count; ++k) out->set(k, 0, bycol ? col_sum(A, k) : row_sum(A, k));
    return out;
}

MatrixPtr Matrix::matrix_row_sum(const MatrixPtr& A, long* err) {
    return matrix_sum(A, 0, err);
}

MatrixPtr Matrix::matrix_col_sum(const MatrixPtr& A, long* err) {
    return matrix_sum(A, 1, err);
}

MatrixPtr Matrix::matrix_row_mean(const MatrixPtr& A, long* err) {
    auto out = matrix_sum(A, 0, err);
    // A null result means that A was refused and err already set, so A is read for the divisor
    // only after this test.
    if (out)
        for (long i = 0; i < out->m_m; ++i) out->set(i, 0, out->get(i, 0) / static_cast<double>(A->m_n));
    return out;
}

// The rows of out stand for the columns of A, hence a loop over out->m_m with A->m_m as divisor.
// The means form a column vector, while matrix_column_sd2 returns a row vector.
MatrixPtr Matrix::matrix_column_mean(const MatrixPtr& A, long* err) {
    auto out = matrix_sum(A, 1, err);
    if (out)
        for (long j = 0; j < out->m_m; ++j) out->set(j, 0, out->get(j, 0) / static_cast<double>(A->m_m));
    return out;
}

// Takes two passes over each column, first the mean and then the squared deviations. The mean is
// divided by the row count whatever df says; df affects only the final divisor. For a column 1, 3
// the mean is 2 and the sum of squares 2, so df 0 gives 1 and df 1 gives the square root of 2.
MatrixPtr Matrix::matrix_column_sd2(const MatrixPtr& A, long df, long* err) {
    if (isNull(A)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const double divisor = static_cast<double>(df < 1 ? A->m_m : df);
    auto out = newMatrix(1, A->m_n);
    for (long j = 0; j < A->m_n; ++j) {
        const double mean = col_sum(A, j) / static_cast<double>(A->m_m);
        double ss = 0.0;
        for (long i = 0; i < A->m_m; ++i) ss += (A->get(i, j) - mean) * (A->get(i, j) - mean);
        out->set(0, j, std::sqrt(ss / divisor));
    }
    return out;
}

// A df of 0 selects the row count as divisor, so this is the form that divides by n, not by n - 1.
MatrixPtr Matrix::matrix_column_sd(const MatrixPtr& A, long* err) {
    return matrix_column_sd2(A, 0, err);
}

double Matrix::matrix_row_i_mean(const MatrixPtr& A, long row) {
    const double sum = row_sum(A, row);
    // The marker must be tested before the division, because A may be null when the sum is NADBL.
    return sum == NADBL ? NADBL : sum / static_cast<double>(A->m_n);
}

double Matrix::matrix_column_j_mean(const MatrixPtr& A, long column) {
    const double sum = col_sum(A, column);
    return sum == NADBL ? NADBL : sum / static_cast<double>(A->m_m);
}

void Matrix::matrix_demean_by_row(const MatrixPtr& A) {
    if (isNull(A)) return;
    for (long i = 0; i < A->m_m; ++i) {
        // The mean is fixed before the row is changed; taken again inside the inner loop it would
        // drift as elements are centred.
        const double mean = matrix_row_i_mean(A, i);
        for (long j = 0; j < A->m_n; ++j) A->set(i, j, A->get(i, j) - mean);
    }
}

// Works in place, so a caller that still needs the original values must copy the matrix first.
void Matrix::matrix_demean_by_column(const MatrixPtr& A) {
    if (isNull(A)) return;
    for (long j = 0; j < A->m_n; ++j) {
        const double mean = matrix_column_j_mean(A, j);
        for (long i = 0; i < A->m_m; ++i) A->set(i, j, A->get(i, j) - mean);
    }
}

// Builds the covariance matrix as X'X over the row count after centring. X stays centred after the
// call, even when the product fails. The divisor is m_m, whereas real_covariance_matrix divides by
// m_m - 1, so the two differ by the factor (m_m - 1) / m_m.
MatrixPtr Matrix::matrix_vcv(const MatrixPtr& X) {
    if (isNull(X)) return nullptr;
    // The shape is checked before the centring, so a refused X keeps its values.
    if (X->m_m < X->m_n) {
        m_outputResults += matrixmsg::kVcvRowsCols;
        return nullptr;
    }
    auto V = newMatrix(X->m_n, X->m_n);
    matrix_demean_by_column(X);
    if (matrix_multiply_mod(X, 1, X, 0, V, 0) != 0) return nullptr;
    matrix_divide_by_scalar(V, static_cast<double>(X->m_m));
    return V;
}

// Computes covariances when corr is 0 and correlations otherwise, in four steps: means, column
// units, scaled cross products, and scaling back. pxbar and pssx are optional outputs, resized
// here to k by 1; pssx receives the sums of squared deviations, without a divisor.
MatrixPtr Matrix::real_covariance_matrix(const MatrixPtr& X, long corr, const MatrixPtr& pxbar,
                                         const MatrixPtr& pssx, long* err) {
    if (isNull(X)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    setErr(err, 0);
    const long T = X->m_m, k = X->m_n;
    // The covariance divides by T - 1, so a single row would divide by zero.
    if (T < 2) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    // Column means, refined by a second pass over the deviations: a constant column then centres to exact
    // zeros, so that its correlations come out 0 rather than ratios of rounding errors.
    std::vector<double> xbar(static_cast<std::size_t>(k), 0.0), correction(static_cast<std::size_t>(k), 0.0);
    for (long t = 0; t < T; ++t)
        for (long j = 0; j < k; ++j) xbar[j] += X->get(t, j);
    for (long j = 0; j < k; ++j) xbar[j] /= static_cast<double>(T);
    for (long t = 0; t < T; ++t)
        for (long j = 0; j < k; ++j) correction[j] += X->get(t, j) - xbar[j];
    for (long j = 0; j < k; ++j) xbar[j] += correction[j] / static_cast<double>(T);
    // Each column in units of a power of two near its largest deviation from the mean (exact): products of
    // two deviations near 1e+-160 leave the range of doubles, which gave covariances and correlations of
    // inf, 0 or NaN. A column without deviations keeps the unit 1.
    // Data within 2^+-100 of 1 keep their units, and their figures the bits they always had.
    std::vector<int> unit(static_cast<std::size_t>(k), 0);
    bool far = false;
    for (long j = 0; j < k; ++j) {
        double largest = 0.0;
        for (long t = 0; t < T; ++t) largest = std::max(largest, std::fabs(X->get(t, j) - xbar[j]));
        // For a largest deviation of 1.5 times 2^200 the unit is 200 and the scaled deviation 1.5.
        // An infinite deviation keeps the unit 0, since ilogb has no usable exponent for it.
        if (largest > 0.0 && std::isfinite(largest)) unit[j] = std::ilogb(largest);
        far = far || std::abs(unit[j]) > 100;
    }
    // The choice covers the whole matrix: one column beyond the limit makes the others keep their
    // units as well, and otherwise all units return to 0.
    if (!far) std::fill(unit.begin(), unit.end(), 0);
    // S = the cross products of every pair of centred columns (upper triangle), accumulated over blocks of
    // rows so that the centred values never need a copy of the whole of X.
    constexpr long kBlockRows = 512;
    // Sized for the largest block; a matrix of fewer than 512 rows needs only its own T rows.
    std::vector<double> centred(static_cast<std::size_t>(std::min(T, kBlockRows) * k));
    std::vector<double> S(static_cast<std::size_t>(k * k), 0.0);
    for (long t0 = 0; t0 < T; t0 += kBlockRows) {
        // The last block may be shorter: 1000 rows are handled as 512 and then 488.
        const long rows = std::min(kBlockRows, T - t0);
        for (long t = 0; t < rows; ++t)
            for (long j = 0; j < k; ++j)
                centred[t * k + j] = std::ldexp(X->get(t0 + t, j) - xbar[j], -unit[j]);
        // Adds the block's C'C to S. The beta of 1.0 keeps the sums of the earlier blocks, which
        // is why S starts at zero. Only the upper triangle is written, so later reads of S must
        // use a row index no larger than the column index.
        cblas_dsyrk(CblasRowMajor, CblasUpper, CblasTrans, static_cast<int>(k), static_cast<int>(rows), 1.0,
                    centred.data(), static_cast<int>(k), 1.0, S.data(), static_cast<int>(k));
    }

    // A covariance (or a sum of squares handed back) that the units cannot bring back into the range of
    // doubles is refused, naming the column and its scale; correlations have no unit.
    const auto inRange = [](double scaled, double value) {
        // An exact zero passes because it is a true result; a nonzero figure that became infinite,
        // NaN or smaller than the least normal double does not.
        return scaled == 0.0 ||
               (std::isfinite(value) && std::fabs(value) >= std::numeric_limits<double>::min());
    };
    // Logs the column counted from 1 together with its unit as a power of two, sets err, and hands
    // back the null that the caller returns.
    const auto refuseScale = [&](long j) {
        m_outputResults += fmt::sprintf(matrixmsg::kCovarianceBeyondRange, j + 1, std::ldexp(1.0, unit[j]));
        setErr(err, matrixerr::kDataError);
        return nullptr;
    };
    auto V = newMatrix(k, k);
    for (long i = 0; i < k; ++i)
        for (long j = i; j < k; ++j) {
            // With j starting at i, this stays in the triangle that dsyrk filled.
            const double s = S[i * k + j];
            double v;
            if (!corr) {
                // Each deviation was divided by its column's unit, so the product is brought back
                // by the sum of both exponents. Units 600 and -600 cancel, while 600 and 600 ask
                // for 2^1200, which no double can hold.
                v = std::ldexp(s / static_cast<double>(T - 1), unit[i] + unit[j]);
                // Of the two columns, the one with the exponent further from 0 is named, the first
                // on a tie.
                if (!inRange(s, v)) return refuseScale(std::abs(unit[i]) >= std::abs(unit[j]) ? i : j);
            } else {
                // The units cancel between numerator and denominator, so no scaling back is
                // needed. The zero test also avoids 0 / 0 for a constant column, whose diagonal
                // correlation is therefore 0 and not 1.
                v = s != 0.0 ? s / std::sqrt(S[i * k + i] * S[j * k + j]) : 0.0;
            }
            V->set(i, j, v);
            V->set(j, i, v);
        }
    if (pxbar) {
        pxbar->matrix(k, 1, 0.0);
        for (long j = 0; j < k; ++j) pxbar->set(j, 0, xbar[j]);
    }
    if (pssx) {
        pssx->matrix(k, 1, 0.0);
        for (long j = 0; j < k; ++j) {
            // A square carries the unit twice. This check can still refuse when correlations were
            // asked for, and by then pxbar has been filled.
            const double ss = std::ldexp(S[j * k + j], 2 * unit[j]);
            if (!inRange(S[j * k + j], ss)) return refuseScale(j);
            pssx->set(j, 0, ss);
        }
    }
    return V;
}

MatrixPtr Matrix::covariance_matrix(const MatrixPtr& X, long corr, long* err) {
    return real_covariance_matrix(X, corr, nullptr, nullptr, err);
}

// Returns one row per probability and one column per column of A. Only the first column of p is
// read, and its entries need not be sorted.
MatrixPtr Matrix::matrix_quantiles(const MatrixPtr& A, const MatrixPtr& p, long* err) {
    if (isNull(A) || !p || p->m_m == 0 || p->m_n == 0) {
        setErr(err, matrixerr::kInvalidArgument);
        return nullptr;
    }
    for (long i = 0; i < p->m_m; ++i) {
        const double pi = p->get(i, 0);
        // Written as a negated range test so that a NaN probability is refused too; 0 and 1
        // themselves are excluded.
        if (!(pi > 0.0 && pi < 1.0)) {
            setErr(err, matrixerr::kInvalidArgument);
            return nullptr;
        }
    }
    auto out = newMatrix(p->m_m, A->m_n);
    std::vector<double> values;
    for (long j = 0; j < A->m_n; ++j) {
        values.clear();
        for (long t = 0; t < A->m_m; ++t) {
            // Missing values and NaN are dropped per column, so n can differ between columns.
            // Dropping NaN also keeps the plain sort below valid.
            const double x = A->get(t, j);
            if (x != NADBL && !std::isnan(x)) values.push_back(x);
        }
        std::sort(values.begin(), values.end());
        const long n = static_cast<long>(values.size());
        for (long i = 0; i < p->m_m; ++i) {
            if (n == 0) {
                out->set(i, j, NADBL);
                continue;
            }
            // Interpolates between order statistics at position (n - 1)p. For 1, 2, 3, 4 and p =
            // 0.5, h is 1.5, lo is 1 and frac is 0.5, which gives 2 + 0.5 * (3 - 2) = 2.5.
            const double h = static_cast<double>(n - 1) * p->get(i, 0);
            const long lo = static_cast<long>(std::floor(h));
            const double frac = h - static_cast<double>(lo);
            // The test keeps lo + 1 inside the vector; with a single value, h is 0 and that value
            // is the answer.
            const double q = lo + 1 < n ? values[lo] + frac * (values[lo + 1] - values[lo]) : values[lo];
            out->set(i, j, q);
        }
    }
    return out;
}

long Matrix::is_identity_matrix(const MatrixPtr& A) {
    if (isNull(A)) return 0;
    for (long i = 0; i < A->m_m; ++i)
        for (long j = 0; j < A->m_n; ++j)
            if (A->get(i, j) != (i == j ? 1.0 : 0.0)) return 0;
    return 1;
}

// The comparison is exact: a tiny rounding residue or a NaN makes the answer 0, while negative
// zero counts as zero.
long Matrix::is_zero_matrix(const MatrixPtr& A) {
    if (isNull(A)) return 0;
    for (double x : A->m_block)
        if (x != 0.0) return 0;
    return 1;
}

MatrixPtr Matrix::matrix_isfinite(const MatrixPtr& A, long* err) {
    if (!A) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    auto out = newMatrix(A->m_m, A->m_n);
    for (std::size_t i = 0; i < A->m_block.size(); ++i) out->m_block[i] = std::isnan(A->m_block[i]) ? 0.0 : 1.0;
    return out;
}

// Returns 1 for equal, 0 for different and -1 when no comparison is possible, so the result must
// not be used as a plain truth value. Equality is exact, and a NaN differs even from a NaN in the
// same place.
long Matrix::matrices_are_equal(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    if (!A || !B) {
        setErr(err, matrixerr::kDataError);
        return -1;
    }
    if (A->m_m != B->m_m || A->m_n != B->m_n) {
        setErr(err, matrixerr::kNonConformable);
        return -1;
    }
    for (long i = 0; i < A->m_m; ++i)
        for (long j = 0; j < A->m_n; ++j)
            if (!(A->get(i, j) == B->get(i, j))) {
                // Only the first difference in row order is logged, with indices counted from 0.
                appendf(m_outputResults, matrixmsg::kMatricesDiffer, i, j, A->get(i, j), i, j, B->get(i, j));
                return 0;
            }
    return 1;
}

}  // namespace norvatek
