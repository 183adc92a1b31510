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

NumVector<double> Fitsvd::basisAt(long i) const {
    return x ? funcs((*x)[i]) : funcsmd(matrixRow(*xmd, i));
}

void Fitsvd::fit() {
    if (ndat < 1) {  // nothing to fit: no coefficients
        ma = 0;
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
    // Each column is scaled to unit length before the decomposition, so that the relative threshold
    // judges the directions of the design and not the units of its columns (a constant beside x^2 in the
    // millions would otherwise be dropped as "small"); the coefficients and covariance are scaled back.
    NumVector<double> scale(ma, 1.0);
    for (long j = 0; j < ma; ++j) {
        double norm = 0.0;
        for (long i = 0; i < ndat; ++i) norm = std::hypot(norm, design[i][j]);
        if (norm > 0.0 && std::isfinite(norm)) scale[j] = norm;
        for (long i = 0; i < ndat; ++i) design[i][j] /= scale[j];
    }
    // A long design is first reduced by a QR factorisation to its ma x ma triangle, which has the same
    // singular values and least-squares solutions, so the decomposition works on a small matrix (some
    // fifteen times faster at 10^5 rows; small designs keep the direct decomposition, which is a little
    // more accurate). The default threshold stays that of the whole design (its row count enters it).
    const bool reduce = ndat > 1000 && ndat > 4 * ma;
    ReducedLeastSquares reduced;
    if (reduce) reduced = reduceLeastSquares(design, b);
    SVD svd(reduce ? reduced.r : design);
    const double eps = std::numeric_limits<double>::epsilon();
    const double thresh =
        tol > 0.0 ? tol * svd.w[0] : 0.5 * std::sqrt(static_cast<double>(ndat + ma + 1)) * svd.w[0] * eps;
    svd.solve(reduce ? reduced.c : b, a, thresh);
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

}  // namespace norvatek
