#include "matrix/Fitsvd.h"

#include <cmath>
#include <limits>
#include <utility>

#include "matrix/HouseholderQR.h"
#include "numerics/FitBases.h"
#include "numerics/SVD.h"

namespace norvatek {

thread_local long regressionIntercept = 0;

NumVector<double> linearBasis(const NumVector<double>& r) {
    NumVector<double> out(r.count() + 1);
    out[0] = static_cast<double>(regressionIntercept);
    for (long j = 0; j < r.count(); ++j) out[j + 1] = r[j];
    return out;
}

NumVector<double> quadraticBasis(const NumVector<double>& r) {
    const double x1 = r[0], x2 = r[1];
    return NumVector<double>{static_cast<double>(regressionIntercept), x1, x2, x1 * x1, x1 * x2, x2 * x2};
}

NumVector<double> identityBasis(const NumVector<double>& r) {
    return r;
}

Fitsvd::Fitsvd(const NumVector<double>& xx, const NumVector<double>& yy, const NumVector<double>& ssig,
               ScalarBasis f, double tol_)
    : ndat(yy.count()), tol(tol_), x(&xx), y(yy), sig(ssig), funcs(std::move(f)) {}

Fitsvd::Fitsvd(const zoridMatrix<double>& xx, const NumVector<double>& yy, const NumVector<double>& ssig,
               RowBasis f, double tol_)
    : ndat(yy.count()), tol(tol_), y(yy), sig(ssig), xmd(&xx), funcsmd(std::move(f)) {}

namespace {

// Each column is scaled to unit length before the decomposition, so that the relative threshold judges the
// directions of the design and not the units of its columns (a constant beside x^2 in the millions would
// otherwise be dropped as "small"); the coefficients and covariance are scaled back. `at(i, j)` is the
// design's entry, written in place.
template <typename At>
NumVector<double> scaleColumns(At at, long ndat, long ma) {
    NumVector<double> scale(ma, 1.0);
    for (long j = 0; j < ma; ++j) {
        double norm = 0.0;
        for (long i = 0; i < ndat; ++i) norm = std::hypot(norm, at(i, j));
        if (norm > 0.0 && std::isfinite(norm)) scale[j] = norm;
        for (long i = 0; i < ndat; ++i) at(i, j) /= scale[j];
    }
    return scale;
}

// A long design is first reduced by a QR factorisation to its ma x ma triangle, which has the same
// singular values and least-squares solutions, so the decomposition works on a small matrix (some fifteen
// times faster at 10^5 rows; small designs keep the direct decomposition, which is a little more
// accurate). The default threshold stays that of the whole design (its row count enters it).
bool reduces(long ndat, long ma) {
    return ndat > 1000 && ndat > 4 * ma;
}

// The solve of the scaled design (the whole design, or its reduction when given); the coefficients of the
// scaled columns go to `a`, and the decomposition is returned for the covariance.
SVD solveScaled(const zoridMatrix<double>& design, const ReducedLeastSquares* reduced, const NumVector<double>& b,
                long ndat, long ma, double tol, NumVector<double>& a) {
    SVD svd(reduced ? reduced->r : design);
    const double eps = std::numeric_limits<double>::epsilon();
    const double thresh =
        tol > 0.0 ? tol * svd.w[0] : 0.5 * std::sqrt(static_cast<double>(ndat + ma + 1)) * svd.w[0] * eps;
    svd.solve(reduced ? reduced->c : b, a, thresh);
    return svd;
}

}  // namespace

NumVector<double> Fitsvd::basisAt(long i) const {
    return x ? funcs((*x)[i]) : funcsmd(matrixRow(*xmd, i));
}

void Fitsvd::fit() {
    if (ndat < 1) {  // nothing to fit: no coefficients
        ma = 0;
        dropped = 0;
        a.resize(0);
        covar.resize(0, 0);
        chisq = 0.0;
        return;
    }
    ma = basisAt(0).count();
    a.resize(ma);
    covar.resize(ma, ma);
    zoridMatrix<double> design(ndat, ma);
    NumVector<double> b(ndat);
    for (long i = 0; i < ndat; ++i) {
        const NumVector<double> f = basisAt(i);
        const double t = 1.0 / sig[i];
        for (long j = 0; j < ma; ++j) design[i][j] = f[j] * t;
        b[i] = y[i] * t;
    }
    const NumVector<double> scale = scaleColumns([&](long i, long j) -> double& { return design[i][j]; }, ndat, ma);
    ReducedLeastSquares reduced;
    if (reduces(ndat, ma)) reduced = reduceLeastSquares(design, b);
    const SVD svd = solveScaled(design, reduces(ndat, ma) ? &reduced : nullptr, b, ndat, ma, tol, a);
    dropped = 0;
    for (long k = 0; k < ma; ++k)
        if (!(svd.w[k] > svd.tsh)) ++dropped;
    chisq = 0.0;
    for (long i = 0; i < ndat; ++i) {
        double sum = 0.0;
        for (long j = 0; j < ma; ++j) sum += design[i][j] * a[j];
        chisq += (sum - b[i]) * (sum - b[i]);
    }
    for (long i = 0; i < ma; ++i) {
        for (long j = 0; j < i + 1; ++j) {
            double sum = 0.0;
            for (long k = 0; k < ma; ++k)
                if (svd.w[k] > svd.tsh) sum += svd.v[i][k] * svd.v[j][k] / (svd.w[k] * svd.w[k]);
            covar[j][i] = covar[i][j] = sum / (scale[i] * scale[j]);
        }
    }
    for (long j = 0; j < ma; ++j) a[j] /= scale[j];
}

NumVector<double> Fitsvd::coefficientsOfColumns(std::vector<double>& columns, long ndat, long ma,
                                                const NumVector<double>& b, double tol) {
    if (ndat < 1 || ma < 1) return NumVector<double>(0);
    const auto at = [&](long i, long j) -> double& { return columns[static_cast<std::size_t>(j * ndat + i)]; };
    const NumVector<double> scale = scaleColumns(at, ndat, ma);
    NumVector<double> a(ma);
    if (reduces(ndat, ma)) {
        const ReducedLeastSquares reduced = reduceLeastSquaresOfColumns(columns, ndat, ma, b);
        solveScaled(zoridMatrix<double>(), &reduced, b, ndat, ma, tol, a);
    } else {
        zoridMatrix<double> design(ndat, ma);
        for (long i = 0; i < ndat; ++i)
            for (long j = 0; j < ma; ++j) design[i][j] = at(i, j);
        solveScaled(design, nullptr, b, ndat, ma, tol, a);
    }
    for (long j = 0; j < ma; ++j) a[j] /= scale[j];
    return a;
}

}  // namespace norvatek
