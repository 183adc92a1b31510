#pragma once
// General linear least squares by singular value decomposition: the coefficients a of the basis
// functions f_j minimising sum_i ((y_i - sum_j a_j f_j(x_i)) / sig_i)^2, with their covariance and the
// weighted residual sum of squares. Singular values at or below tol times the largest are dropped, so a
// rank-deficient design gets the minimum-norm solution. The regression analysis, the ridge solve and the
// rank-deficient least squares of the solver back end run on it.

#include <functional>
#include <vector>

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// The basis value vectors of the regression models. `linearBasis` and `quadraticBasis` start with
// `regressionIntercept` (the intercept argument of the last regression run on this thread) as a double.
extern thread_local long regressionIntercept;
// regressionIntercept, then r[0], ..., r[k-1].
NumVector<double> linearBasis(const NumVector<double>& r);
// regressionIntercept, r0, r1, r0^2, r0 r1, r1^2.
NumVector<double> quadraticBasis(const NumVector<double>& r);
// A copy of the row.
NumVector<double> identityBasis(const NumVector<double>& r);

struct Fitsvd {
    using ScalarBasis = std::function<NumVector<double>(double)>;
    using RowBasis = std::function<NumVector<double>(const NumVector<double>&)>;

    long ndat;
    long ma = 0;
    double tol;
    const NumVector<double>* x = nullptr;  // scalar abscissae, or null when xmd is used
    const NumVector<double>& y;
    const NumVector<double>& sig;
    ScalarBasis funcs;
    NumVector<double> a;
    zoridMatrix<double> covar;
    double chisq = 0.0;
    // Directions of the design whose singular values fell at or below the threshold: left out of the fit.
    long dropped = 0;
    const zoridMatrix<double>* xmd = nullptr;  // one row of abscissae per observation, or null
    RowBasis funcsmd;

    // A tol of 0 or below selects the decomposition's default threshold.
    Fitsvd(const NumVector<double>& xx, const NumVector<double>& yy, const NumVector<double>& ssig,
           ScalarBasis f, double tol = 1e-12);
    Fitsvd(const zoridMatrix<double>& xx, const NumVector<double>& yy, const NumVector<double>& ssig,
           RowBasis f, double tol = 1e-12);

    // Fills ma, a, covar and chisq.
    void fit();

    // The coefficients that fit() gives for the basis values already laid out column after column in
    // `columns` (ndat rows, ma columns, every sig 1), without the covariance and the residual sum: the one
    // solve of a caller that reads nothing else skips their passes and every copy of the design, which
    // is scaled and factorised in place.
    static NumVector<double> coefficientsOfColumns(std::vector<double>& columns, long ndat, long ma,
                                                   const NumVector<double>& b, double tol);

private:
    NumVector<double> basisAt(long i) const;
};

}  // namespace norvatek
