// Econometric family of Matrix: sequences, random matrices, row resampling for bootstraps, the matrix
// exponential and the roots of a polynomial.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/core/Utilities.h"
#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "platform/Random.h"

namespace norvatek {

using family::isNull;
using family::newMatrix;
using family::setErr;
using family::vectorLength;

// ---- Sequences and random matrices ---------------------------------------------------------------------------

MatrixPtr Matrix::matrix_seq(long start, long end, long step, long* err) {
    // The step is a positive size only; the direction comes from comparing start with end, so a
    // negative step is refused even for a falling sequence.
    if (step <= 0) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    // start, start +- step, ... towards end.
    const long rows = std::labs(end - start) / step + 1;
    // The end value appears only when the step divides the distance: 1 to 6 by 2 gives 5 / 2 + 1 =
    // 3 rows, 1, 3, 5, while 5 to 1 by 2 gives 5, 3, 1.
    const long direction = end >= start ? 1 : -1;
    auto v = newMatrix(rows, 1);
    for (long i = 0; i < rows; ++i) v->set(i, 0, static_cast<double>(start + direction * i * step));
    setErr(err, 0);
    return v;
}

// Returns 1 for a null matrix or an unknown distribution and 0 otherwise; a matrix without
// elements counts as filled.
long Matrix::matrix_random_fill(const MatrixPtr& M, int dist) {
    if (!M || (dist != kUniform && dist != kNormal)) return 1;
    const long k = M->m_m * M->m_n;
    if (k == 0) return 0;
    const auto values = dist == kUniform ? Utilities::runiform(k, 0.0, static_cast<double>(k - 1))
                                         : Utilities::rnorm(k, 0.0, 1.0);
    if (values) M->m_block = *values;
    return 0;
}

// Negative dimensions and unknown distributions give a null pointer, whereas a zero dimension
// gives an empty matrix of the requested shape.
MatrixPtr Matrix::random_matrix_new(long rows, long cols, int dist) {
    if (rows < 0 || cols < 0 || (dist != kUniform && dist != kNormal)) return nullptr;
    if (rows == 0 || cols == 0) return newMatrix(rows, cols);
    if (dist == kUniform) return std::make_shared<Matrix>(Matrix::random(rows, cols));
    auto M = newMatrix(rows, cols);
    for (long i = 0; i < rows; ++i) {
        // Normal draws are made one row at a time and copied to offset i * cols, which relies on
        // the block being stored row by row.
        const auto row = Utilities::rnorm(cols, 0.0, 1.0);
        std::copy(row->begin(), row->end(), M->m_block.begin() + i * cols);
    }
    return M;
}

// ---- Resampling ------------------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_resample(const MatrixPtr& M, long* err) {
    if (isNull(M)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    // Rows drawn with replacement, each with probability 1 / rows.
    auto R = newMatrix(M->m_m, M->m_n);
    for (long k = 0; k < M->m_m; ++k) {
        const auto row = static_cast<long>(platform::random::nextBounded(static_cast<std::uint64_t>(M->m_m)));
        std::copy_n(M->m_block.begin() + row * M->m_n, M->m_n, R->m_block.begin() + k * M->m_n);
    }
    return R;
}

// Moving block bootstrap: runs of b consecutive rows are copied from random starting rows, which
// keeps the dependence between neighbouring rows within a run. With b equal to 1 this is plain row
// resampling.
MatrixPtr Matrix::matrix_block_resample(const MatrixPtr& M, long b, long* err) {
    if (isNull(M) || b <= 0) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (b == 1) return matrix_resample(M, err);
    const long rows = M->m_m, cols = M->m_n;
    // nb is rows / b rounded up and smax is the last start from which a full block fits. With 10
    // rows and b = 4 there are 3 blocks and starts run no further than 6, whose block ends at row
    // 9.
    const long nb = rows / b + (rows % b != 0 ? 1 : 0), smax = rows - b;
    if (smax < 0) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    auto R = newMatrix(rows, cols);
    const auto starts = Utilities::runiform(nb, 0.0, static_cast<double>(smax));
    long k = 0;
    for (double u : *starts) {
        const long s = static_cast<long>(u);
        // The test on k cuts the last block short once R is full: 10 rows in blocks of 4 are
        // filled as 4, 4 and 2.
        for (long i = 0; i < b && k < rows; ++i, ++k)
            std::copy_n(M->m_block.begin() + (s + i) * cols, cols, R->m_block.begin() + k * cols);
    }
    return R;
}

// ---- Matrix exponential ----------------------------------------------------------------------------------------

double Matrix::mexp_error_eps(int q) {
    const auto factorial = [](long n) { return static_cast<double>(Utilities::getFactorial(static_cast<std::uint64_t>(n))); };
    // The bound is 2^(3-2q) (q!)^2 / ((2q)! (2q+1)!), with (2q+1)! written as (2q+1) times (2q)!.
    // For q = 1 that is 2 / (3 * 4) = 1/6, for q = 2 about 0.0007.
    const double qf = factorial(q), q2f = factorial(2 * q);
    return std::pow(2.0, 3 - 2 * q) * qf * qf / ((2 * q + 1) * q2f * q2f);
}

MatrixPtr Matrix::matrix_exp(const MatrixPtr& M, long* err) {
    if (isNull(M) || M->m_m != M->m_n) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    // Pade approximation of order q with scaling and squaring: exp(A) = (D^-1 N)^(2^j) for A / 2^j.
    const long n = M->m_n;
    auto A = matrix_copy(M), X = identity_matrix_new(n), N = identity_matrix_new(n), D = identity_matrix_new(n);
    auto W = newMatrix(n, n);
    const double norm = matrix_infinity_norm(A);
    // A norm of 10 gives j = 3, so A is divided by 8 and its norm falls to 1.25. A norm of at most
    // 1, or one that is not finite, leaves A unscaled.
    const long j = norm > 1.0 && std::isfinite(norm) ? static_cast<long>(std::floor(std::log2(norm))) : 0;
    matrix_divide_by_scalar(A, std::ldexp(1.0, static_cast<int>(j)));
    // The order grows until the error bound times the norm before scaling is no more than 1e-13,
    // and stops at 16 at the latest.
    int q = 1;
    while (q <= 15 && mexp_error_eps(q) * norm > 1e-13) ++q;
    // c is the running Pade coefficient, updated from its predecessor: for q = 2 it is 1/2 at k =
    // 1 and 1/2 * 1/6 = 1/12 at k = 2. X holds the matching power of the scaled A.
    double c = 1.0;
    for (int k = 1; k <= q; ++k) {
        matrix_copy_values(X, std::make_shared<Matrix>(A->timesMatrix(*X)));
        c *= static_cast<double>(q - k + 1) / static_cast<double>((2 * q - k + 1) * k);
        matrix_copy_values(W, X);
        matrix_multiply_by_scalar(W, c);
        matrix_add_to(N, W);
        // The denominator is the numerator evaluated at -A, so its odd powers enter with a minus
        // sign.
        if (k % 2 == 0)
            matrix_add_to(D, W);
        else
            matrix_subtract_from(D, W);
    }
    // LU_solve overwrites N with D^-1 N, so the squarings below start from the approximation for
    // the scaled matrix.
    const long code = LU_solve(D, N);
    setErr(err, code);
    if (code != 0) return nullptr;
    for (long k = 0; k < j; ++k) {
        // Each pass doubles the exponent and so undoes one halving of A; j = 3 yields the eighth
        // power. The product goes to W first because N is both operands.
        matrix_multiply(N, N, W);
        matrix_copy_values(N, W);
    }
    return N;
}

// ---- Polynomial roots ------------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_polroots(const MatrixPtr& v, long* err) {
    setErr(err, 0);
    const long len = isNull(v) ? 0 : vectorLength(*v);
    if (len < 2) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const long degree = len - 1;
    std::vector<double> work(static_cast<std::size_t>(len));
    std::vector<cmplx> roots(static_cast<std::size_t>(degree));
    if (Utilities::polrt(v->m_block, work, degree, roots) != 0) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    // One root with a nonzero imaginary part, compared exactly, switches the whole result from one
    // column to two, real parts first.
    bool real = true;
    for (const cmplx& z : roots) real = real && z.i == 0.0;
    auto out = newMatrix(degree, real ? 1 : 2);
    for (long k = 0; k < degree; ++k) {
        out->set(k, 0, roots[k].r);
        if (!real) out->set(k, 1, roots[k].i);
    }
    return out;
}

}  // namespace norvatek
