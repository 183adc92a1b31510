// Econometric family of Matrix: conversions between matrices and plain arrays (vectors from arrays, the
// regressand and regressors of a plot fit, matrices from row arrays and scalars, rows to arrays, columns
// one by one), the transfer of a sample range, and the counts of selections and masks.

#include <cmath>
#include <istream>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "platform/Log.h"

namespace norvatek {

using family::isNull;
using family::newMatrix;
using family::setErr;

long Matrix::count_selection(const char* sel, long n) {
    long count = 0;
    for (long i = 0; sel && i < n; ++i)
        if (sel[i]) ++count;
    return count;
}

long Matrix::get_mask_count(const char* mask, long n) {
    return count_selection(mask, n);
}

MatrixPtr Matrix::vector_from_array(std::span<const double> x, long n, long mod, long* err) {
    // The array must hold n values that are not missing; a shorter one is refused, never read past.
    if (n < 1) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    auto v = newMatrix(n, 1);
    long r = 0;
    for (std::size_t i = 0; i < x.size() && r < n; ++i) {
        if (x[i] == NADBL) continue;
        v->set(r++, 0, mod == 2 ? x[i] * x[i] : x[i]);
    }
    if (r < n) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    return v;
}

long Matrix::roziv_plotfit_matrices(std::span<const double> yvar, std::span<const double> xvar, int fit,
                                    long t1, long t2, MatrixPtr* py, MatrixPtr* pX) {
    const bool hasX = !xvar.empty();
    if (t2 < t1 || t1 < 0 || t2 >= static_cast<long>(yvar.size()) ||
        (hasX && t2 >= static_cast<long>(xvar.size())))
        return matrixerr::kDataError;
    if (fit == 6)
        for (long t = t1; t <= t2; ++t)
            if (yvar[t] <= 0.0) {
                platform::logWarning("Non-positive values encountered");
                return matrixerr::kDataError;
            }
    const auto xAt = [&](long t) { return hasX ? xvar[t] : static_cast<double>(t - t1); };
    // An inverse fit has no regressor at x = 0: that observation is left out like a missing one.
    const auto kept = [&](long t) {
        if (yvar[t] == NADBL || (hasX && xvar[t] == NADBL)) return false;
        return fit != 4 || xAt(t) != 0.0;
    };
    long T = 0;
    for (long t = t1; t <= t2; ++t)
        if (kept(t)) ++T;
    if (T == 0) return matrixerr::kMissingValues;

    const long c = fit == 2 ? 3 : fit == 3 ? 4 : fit == 5 ? 1 : 2;
    auto y = newMatrix(T, 1), X = newMatrix(T, c);
    long s = 0;
    for (long t = t1; t <= t2; ++t) {
        if (!kept(t)) continue;
        const double x = xAt(t);
        y->set(s, 0, fit == 6 ? std::log(yvar[t]) : yvar[t]);
        switch (fit) {
            case 4:
                X->set(s, 0, 1.0);
                X->set(s, 1, 1.0 / x);
                break;
            case 5:
                X->set(s, 0, x);
                break;
            default:
                // 1, x, x^2, ... up to the order of the fit.
                for (long j = 0; j < c; ++j) X->set(s, j, j == 0 ? 1.0 : X->get(s, j - 1) * x);
        }
        ++s;
    }
    *py = y;
    *pX = X;
    return 0;
}

MatrixPtr Matrix::matrix_from_2d_array(const double* const* X, long nrows, long cols) {
    auto M = std::make_shared<Matrix>();
    M->matrixRowCol(X, nrows, cols);
    return M;
}

MatrixPtr Matrix::matrix_from_scalar(double x) {
    return newMatrix(1, 1, x);
}

long Matrix::matrix_row_to_array(const MatrixPtr& M, long i, std::span<double> x) {
    if (!M || i < 0 || i >= M->m_m || static_cast<long>(x.size()) < M->m_n) return matrixerr::kDataError;
    for (long j = 0; j < M->m_n; ++j) x[j] = M->get(i, j);
    return 0;
}

std::vector<MatrixPtr> Matrix::matrix_get_columns(const MatrixPtr& M, long* err) {
    // Rows are contiguous in the element block, columns are not: each column is handed out as a copy.
    std::vector<MatrixPtr> columns;
    if (isNull(M)) {
        setErr(err, matrixerr::kDataError);
        return columns;
    }
    columns.reserve(static_cast<std::size_t>(M->m_n));
    for (long j = 0; j < M->m_n; ++j) {
        auto c = newMatrix(M->m_m, 1);
        for (long i = 0; i < M->m_m; ++i) c->set(i, 0, M->get(i, j));
        columns.push_back(std::move(c));
    }
    return columns;
}

void Matrix::matrix_transcribe_obs_info(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src || targ->m_m == 0 || targ->m_m != src->m_m) return;
    targ->m_t1 = src->m_t1;
    targ->m_t2 = src->m_t2;
}

long Matrix::skip_matrix_comment(std::istream& /*fp*/, long* /*err*/) {
    return 0;
}

}  // namespace norvatek
