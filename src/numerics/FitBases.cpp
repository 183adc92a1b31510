/*
 * Evaluates, at one x, powers, Legendre polynomials or a sum of Gaussians with its parameter
 * derivatives, and copies out matrix rows. fpoly and fleg take their length from the shared
 * basis_count, which has to be set first.
 */
#include "numerics/FitBases.h"

#include <cmath>

namespace norvatek {

NumVector<double> fpoly(double x) {
    NumVector<double> p(basis_count);
    p[0] = 1.0;
    for (long j = 1; j < basis_count; ++j) p[j] = p[j - 1] * x;
    return p;
}

NumVector<double> fleg(double x) {
    NumVector<double> pl(basis_count);
    pl[0] = 1.0;
    // Written unconditionally, so basis_count must be at least 2.
    pl[1] = x;
    for (long j = 2; j < basis_count; ++j)
        pl[j] = ((2.0 * j - 1.0) * x * pl[j - 1] - (j - 1.0) * pl[j - 2]) / static_cast<double>(j);
    return pl;
}

void fgauss(double x, const NumVector<double>& a, double& y, NumVector<double>& dyda) {
    const long na = a.count();
    y = 0.0;
    // Only whole triples: a trailing pair or single parameter has no width to divide by.
    for (long i = 0; i + 2 < na; i += 3) {
        const double arg = (x - a[i + 1]) / a[i + 2];
        const double ex = std::exp(-arg * arg);
        // Common factor of the derivatives by centre and width; the exponent has no factor 1/2, so
        // the width is not a standard deviation.
        const double fac = a[i] * ex * 2.0 * arg;
        y += a[i] * ex;
        dyda[i] = ex;
        dyda[i + 1] = fac / a[i + 2];
        dyda[i + 2] = fac * arg / a[i + 2];
    }
}

NumVector<double> matrixRow(const zoridMatrix<double>& a, long i) {
    NumVector<double> row(a.ncols());
    for (long j = 0; j < a.ncols(); ++j) row[j] = a[i][j];
    return row;
}

}  // namespace norvatek
