/*
 * Factors a symmetric positive-definite matrix inside its own copy, then answers from that factor.
 * Solving and inverting each run a forward pass with L and a backward pass with its transpose; the
 * log-determinant needs just the diagonal.
 */
#include "numerics/Cholesky.h"

#include <cmath>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {

Cholesky::Cholesky(const zoridMatrix<double>& a) : n(a.nrows()), el(a) {
    if (el.ncols() != n) {
        status = 2;
        numericsFail(messages::kNeedSquare);
    }
    // Reads only the diagonal and upper triangle of a, so asymmetry goes unnoticed. Rows (4, 2)
    // and (2, 3) give L[0][0] = 2, L[1][0] = 2/2 = 1, L[1][1] = sqrt(3 - 1).
    for (long i = 0; i < n; ++i) {
        for (long j = i; j < n; ++j) {
            double sum = el[i][j];
            for (long k = i - 1; k >= 0; --k) sum -= el[i][k] * el[j][k];
            if (i == j) {
                // A NaN pivot is refused like a non-positive one rather than spread through the factor.
                if (!(sum > 0.0)) {
                    status = 3;
                    numericsFail(messages::kCholeskyFailed);
                }
                el[i][i] = std::sqrt(sum);
            } else {
                el[j][i] = sum / el[i][i];
            }
        }
    }
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < i; ++j) el[j][i] = 0.0;
}

void Cholesky::solve(const NumVector<double>& b, NumVector<double>& x) {
    if (b.count() != n || x.count() != n) {
        status = 4;
        numericsFail(messages::kCholeskyLengths);
    }
    for (long i = 0; i < n; ++i) {
        double sum = b[i];
        for (long k = 0; k < i; ++k) sum -= el[i][k] * x[k];
        // b[i] is read before x[i] is written, so b and x may be the same vector.
        x[i] = sum / el[i][i];
    }
    for (long i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (long k = i + 1; k < n; ++k) sum -= el[k][i] * x[k];
        x[i] = sum / el[i][i];
    }
}

void Cholesky::inverse(zoridMatrix<double>& ainv) const {
    ainv.resize(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j <= i; ++j) {
            double sum = i == j ? 1.0 : 0.0;
            for (long k = i - 1; k >= j; --k) sum -= el[i][k] * ainv[j][k];
            ainv[j][i] = sum / el[i][i];
        }
    // Row j now holds column j of L^-1 from the diagonal on. Descending i makes ainv[j][k] final
    // for k > i, and the mirrored write misses pending values.
    for (long i = n - 1; i >= 0; --i)
        for (long j = 0; j <= i; ++j) {
            double sum = ainv[j][i];
            for (long k = i + 1; k < n; ++k) sum -= el[k][i] * ainv[j][k];
            ainv[i][j] = ainv[j][i] = sum / el[i][i];
        }
}

double Cholesky::logdet() const {
    double sum = 0.0;
    // Summing logs avoids the overflow or underflow of a long product.
    for (long i = 0; i < n; ++i) sum += std::log(el[i][i]);
    return 2.0 * sum;
}

}  // namespace norvatek
