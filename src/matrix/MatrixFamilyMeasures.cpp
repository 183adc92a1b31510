// Econometric family of Matrix: relative comparison with a settable tolerance, symmetry and idempotency
// tests, one- and infinity-norms, determinants and log-determinants.

#include <cmath>

#include "matrix/DenseKernels.h"
#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "numerics/NumericsError.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;

namespace {

constexpr double kDefaultEqualsTolerance = 1.5e-12;

// Per thread: parallel evaluations may compare matrices at once, each with its own setting.
thread_local double equalsTolerance = kDefaultEqualsTolerance;

// Divides by the lesser of the two, which makes the order of the arguments irrelevant: 2 and 3
// give 0.5 either way. If one is 0, the size of the other is used, which avoids a division by 0.
double relativeDifference(double x, double y) {
    if (x == 0.0) return std::fabs(y);
    if (y == 0.0) return std::fabs(x);
    return x > y ? std::fabs((x - y) / y) : std::fabs((y - x) / x);
}

}  // namespace

// Holds for the calling thread alone and for every later sneq there until
// matrix_unset_equals_tolerance is called on that same thread.
void Matrix::matrix_set_equals_tolerance(double tol) {
    equalsTolerance = tol;
}

void Matrix::matrix_unset_equals_tolerance() {
    equalsTolerance = kDefaultEqualsTolerance;
}

// Returns 1 when the numbers differ, not when they agree. Every difference above the tolerance is
// also logged, even when the caller itself asked for no output.
long Matrix::sneq(double x, double y) {
    const double difference = relativeDifference(x, y);
    if (difference > equalsTolerance) {
        appendf(m_outputResults, matrixmsg::kRelativeDifference, difference);
        return 1;
    }
    return 0;
}

// Compares each element below the diagonal with its partner above and stops at the first pair that
// sneq finds different. verbose adds both values to the log.
long Matrix::real_matrix_is_symmetric(const MatrixPtr& M, long verbose) {
    if (isNull(M)) return 0;
    if (M->m_m == 1) return 1;
    // A matrix with fewer columns than rows has pairs without a partner: it is not symmetric.
    if (M->m_n < M->m_m) return 0;
    for (long i = 1; i < M->m_m; ++i)
        for (long j = 0; j < i; ++j) {
            if (!sneq(M->get(i, j), M->get(j, i))) continue;
            if (verbose) {
                appendf(m_outputResults, matrixmsg::kSymmetryMismatch, i, j, M->get(i, j), j, i, M->get(j, i));
                // Only matrices with fewer than 100 rows are printed in full, which bounds what
                // one failed test adds to the log.
                if (M->m_m < 100) matrix_print(M, matrixmsg::kSymmetryTitle);
            }
            return 0;
        }
    return 1;
}

long Matrix::matrix_is_symmetric(const MatrixPtr& M) {
    return real_matrix_is_symmetric(M, 0);
}

// Forms M times M in a separate matrix and compares it with M. A product that cannot be formed
// counts as not idempotent, so 0 does not tell the two cases apart.
long Matrix::matrix_is_idempotent(const MatrixPtr& M) {
    if (isNull(M) || M->m_m != M->m_n) return 0;
    auto P = newMatrix(M->m_m, M->m_n);
    if (matrix_multiply(M, M, P) != 0) return 0;
    return matrices_are_equal(M, P, nullptr) == 1 ? 1 : 0;
}

// Largest row sum of absolute values: rows (1, -2) and (3, 4) give 3 and 7, so 7. matrix_one_norm
// does the same by columns, here 4 and 6, so 6.
double Matrix::matrix_infinity_norm(const MatrixPtr& M) {
    if (isNull(M)) return NADBL;
    double norm = 0.0;
    for (long i = 0; i < M->m_m; ++i) {
        double sum = 0.0;
        for (long j = 0; j < M->m_n; ++j) sum += std::fabs(M->get(i, j));
        if (sum > norm) norm = sum;
    }
    return norm;
}

double Matrix::matrix_one_norm(const MatrixPtr& M) {
    if (isNull(M)) return NADBL;
    double norm = 0.0;
    for (long j = 0; j < M->m_n; ++j) {
        double sum = 0.0;
        for (long i = 0; i < M->m_m; ++i) sum += std::fabs(M->get(i, j));
        if (sum > norm) norm = sum;
    }
    return norm;
}

// Relies on the caller for a 2 x 2 matrix. err is written only on failure, so it must be cleared
// beforehand, as matrix_determinant does.
double Matrix::det_22(const MatrixPtr& M, long* err) {
    const double det = M->get(0, 0) * M->get(1, 1) - M->get(1, 0) * M->get(0, 1);
    if (std::isnan(det)) {
        setErr(err, matrixerr::kNotANumber);
        return NADBL;
    }
    return det;
}

// Expands along the first row. Testing the result for NaN is enough to catch a NaN element, since
// each element enters some product.
double Matrix::det_33(const MatrixPtr& M, long* err) {
    const auto a = [&M](long i, long j) { return M->get(i, j); };
    const double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                       a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                       a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    if (std::isnan(det)) {
        setErr(err, matrixerr::kNotANumber);
        return NADBL;
    }
    return det;
}

// Serves three callers through two flags: logdet 0 gives the determinant, logdet alone its
// logarithm, and logdet with absval the logarithm of its absolute value. Failures return NADBL,
// with the cause in err.
double Matrix::LU_determinant(const MatrixPtr& M, long logdet, long absval, long* err) {
    if (isNull(M)) {
        setErr(err, matrixerr::kDataError);
        return NADBL;
    }
    setErr(err, 0);
    if (M->m_m != M->m_n) {
        m_outputResults += matrixmsg::kLUDeterminantSquare;
        setErr(err, matrixerr::kNonConformable);
        return NADBL;
    }
    // Logs, sets err and supplies the NADBL to return, so each branch without a usable logarithm
    // can end in a single return.
    const auto notPositive = [&]() {
        m_outputResults += matrixmsg::kDeterminantNotPositive;
        setErr(err, matrixerr::kNoText);
        return NADBL;
    };
    if (M->m_m == 1) {
        const double x = M->get(0, 0);
        if (!logdet) return x;
        // With absval an element of -3 gives log 3, about 1.0986. A 0 has no logarithm even then
        // and falls through to notPositive.
        if (absval && x != 0.0) return std::log(std::fabs(x));
        return x > 0.0 ? std::log(x) : notPositive();
    }
    if (matrix_xna_check(M)) {
        setErr(err, matrixerr::kNotANumber);
        return NADBL;
    }
    try {
        if (!logdet) return dense::LuFactors(M->A(), M->m_m).determinant();
        // Sign and logarithm arrive separately, so the determinant itself need not fit in a
        // double: a 400 x 400 diagonal matrix of tens has determinant 1e400, out of range, but
        // logarithm 921.03.
        const auto lu = zoridStat().logDeterminantLU(M->A(), M->m_m);
        if (absval && lu.sign != 0.0) return lu.logAbs;
        return lu.sign > 0.0 ? lu.logAbs : notPositive();
    } catch (const NumericsError&) {
        // A row of zeros: the determinant is 0.
        return logdet ? notPositive() : 0.0;
    }
}

// Sizes 3 and 2 use the closed formulas; everything else, null and non-square matrices included,
// goes to LU_determinant, which does the checking and reporting.
double Matrix::matrix_determinant(const MatrixPtr& M, long* err) {
    if (!isNull(M) && M->m_m == 3 && M->m_n == 3) {
        setErr(err, 0);
        return det_33(M, err);
    }
    if (!isNull(M) && M->m_m == 2 && M->m_n == 2) {
        setErr(err, 0);
        return det_22(M, err);
    }
    return LU_determinant(M, 0, 0, err);
}

double Matrix::matrix_log_determinant(const MatrixPtr& M, long* err) {
    return LU_determinant(M, 1, 0, err);
}

double Matrix::matrix_log_abs_determinant(const MatrixPtr& M, long* err) {
    return LU_determinant(M, 1, 1, err);
}

// Has no err argument, so NADBL is the only sign of failure. Symmetry is tested first, in verbose
// mode so the log shows the offending pair, because a Cholesky factorization presupposes a
// symmetric matrix.
double Matrix::vcv_log_determinant(const MatrixPtr& M) {
    if (isNull(M)) return NADBL;
    if (M->m_m != M->m_n) {
        m_outputResults += matrixmsg::kVcvSquare;
        return NADBL;
    }
    if (!real_matrix_is_symmetric(M, 1)) {
        m_outputResults += matrixmsg::kVcvNotSymmetric;
        return NADBL;
    }
    try {
        return zoridStat().logDeterminantChol(M->A(), M->m_m);
    } catch (const NumericsError&) {
        // Not positive definite: no logarithm of its determinant through the Cholesky factor.
        return NADBL;
    }
}

}  // namespace norvatek
