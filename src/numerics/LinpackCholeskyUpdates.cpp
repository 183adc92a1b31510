// Updating, downdating and column exchange of an upper triangular Cholesky factor R (R^T R = X^T X) by plane
// rotations, with the same rotations applied to the columns of z (for example Q^T y of a least-squares
// problem) and the residual norms rho brought up to date.

#include <cblas.h>

#include <cmath>

#include "numerics/Blas1.h"
#include "numerics/Linpack.h"
#include "numerics/LinpackSupport.h"

namespace norvatek::linpack {

using detail::at;

namespace {

// (x, y) <- (c x + s y, c y - s x).
inline void rotate(double c, double s, double& x, double& y) {
    const double t = c * x + s * y;
    y = c * y - s * x;
    x = t;
}

// sqrt(a^2 + b^2) with the larger magnitude factored out.
inline double scaledNorm(double a, double b) {
    const double scale = std::fabs(a) + std::fabs(b);
    if (scale == 0.0) return 0.0;
    return scale * std::sqrt((a / scale) * (a / scale) + (b / scale) * (b / scale));
}

}  // namespace

void dchud(double* r, Int ldr, Int p, const double* x, double* z, Int ldz, Int nz, const double* y, double* rho,
           double* c, double* s) {
    for (Int j = 1; j <= p; ++j) {
        double xj = x[j - 1];
        for (Int i = 1; i <= j - 1; ++i) rotate(c[i - 1], s[i - 1], at(r, ldr, i, j), xj);
        cblas_drotg(&at(r, ldr, j, j), &xj, &c[j - 1], &s[j - 1]);
    }
    for (Int j = 1; j <= nz; ++j) {
        double zeta = y[j - 1];
        for (Int i = 1; i <= p; ++i) rotate(c[i - 1], s[i - 1], at(z, ldz, i, j), zeta);
        const double azeta = std::fabs(zeta);
        if (azeta != 0.0 && rho[j - 1] >= 0.0) rho[j - 1] = scaledNorm(azeta, rho[j - 1]);
    }
}

Int dchdd(double* r, Int ldr, Int p, const double* x, double* z, Int ldz, Int nz, const double* y, double* rho,
          double* c, double* s) {
    // Solve R^T a = x into s.
    s[0] = x[0] / at(r, ldr, 1, 1);
    for (Int j = 2; j <= p; ++j) s[j - 1] = (x[j - 1] - blas::ddot(j - 1, &at(r, ldr, 1, j), s)) / at(r, ldr, j, j);
    const double norm = blas::dnrm2(p, s);
    if (!(norm < 1.0)) return -1;  // R is left unchanged
    double alpha = std::sqrt(1.0 - norm * norm);
    // The rotations, from the bottom up.
    for (Int i = p; i >= 1; --i) {
        const double scale = alpha + std::fabs(s[i - 1]);
        const double a = alpha / scale, b = s[i - 1] / scale;
        const double len = std::sqrt(a * a + b * b);
        c[i - 1] = a / len;
        s[i - 1] = b / len;
        alpha = scale * len;
    }
    for (Int j = 1; j <= p; ++j) {
        double xx = 0.0;
        for (Int i = j; i >= 1; --i) {
            const double t = c[i - 1] * xx + s[i - 1] * at(r, ldr, i, j);
            at(r, ldr, i, j) = c[i - 1] * at(r, ldr, i, j) - s[i - 1] * xx;
            xx = t;
        }
    }
    Int info = 0;
    for (Int j = 1; j <= nz; ++j) {
        double zeta = y[j - 1];
        for (Int i = 1; i <= p; ++i) {
            double& zij = at(z, ldz, i, j);
            zij = (zij - s[i - 1] * zeta) / c[i - 1];
            zeta = c[i - 1] * zeta - s[i - 1] * zij;
        }
        const double azeta = std::fabs(zeta);
        if (azeta > rho[j - 1]) {
            info = 1;
            rho[j - 1] = -1.0;
        } else {
            const double q = azeta / rho[j - 1];
            rho[j - 1] *= std::sqrt(1.0 - q * q);
        }
    }
    return info;
}

void dchex(double* r, Int ldr, Int p, Int k, Int l, double* z, Int ldz, Int nz, double* c, double* s, Int job) {
    const Int lmk = l - k;
    if (job == 1) {
        // Right circular shift: column l moves to position k.
        for (Int i = 1; i <= l; ++i) s[i - 1] = at(r, ldr, l - i + 1, l);
        for (Int j = l - 1; j >= k; --j) {
            for (Int i = 1; i <= j; ++i) at(r, ldr, i, j + 1) = at(r, ldr, i, j);
            at(r, ldr, j + 1, j + 1) = 0.0;
        }
        for (Int i = 1; i <= k - 1; ++i) at(r, ldr, i, k) = s[l - i];
        // The rotations that bring the spike of column k back into the triangle.
        double t = s[0];
        for (Int i = 1; i <= lmk; ++i) {
            cblas_drotg(&s[i], &t, &c[i - 1], &s[i - 1]);
            t = s[i];
        }
        at(r, ldr, k, k) = t;
        for (Int j = k + 1; j <= p; ++j)
            for (Int ii = i8_max(1, l - j + 1); ii <= lmk; ++ii) {
                const Int i = l - ii;
                rotate(c[ii - 1], s[ii - 1], at(r, ldr, i, j), at(r, ldr, i + 1, j));
            }
        for (Int j = 1; j <= nz; ++j)
            for (Int ii = 1; ii <= lmk; ++ii) {
                const Int i = l - ii;
                rotate(c[ii - 1], s[ii - 1], at(z, ldz, i, j), at(z, ldz, i + 1, j));
            }
        return;
    }
    // Left circular shift: column k moves to position l.
    for (Int i = 1; i <= k; ++i) s[lmk + i - 1] = at(r, ldr, i, k);
    for (Int j = k; j <= l - 1; ++j) {
        for (Int i = 1; i <= j; ++i) at(r, ldr, i, j) = at(r, ldr, i, j + 1);
        s[j - k] = at(r, ldr, j + 1, j + 1);
    }
    for (Int i = 1; i <= k; ++i) at(r, ldr, i, l) = s[lmk + i - 1];
    for (Int i = k + 1; i <= l; ++i) at(r, ldr, i, l) = 0.0;
    for (Int j = k; j <= p; ++j) {
        if (j != k)
            for (Int i = k; i <= i8_min(j - 1, l - 1); ++i) {
                const Int ii = i - k + 1;
                rotate(c[ii - 1], s[ii - 1], at(r, ldr, i, j), at(r, ldr, i + 1, j));
            }
        if (j < l) {
            const Int jj = j - k + 1;
            double t = s[jj - 1];
            cblas_drotg(&at(r, ldr, j, j), &t, &c[jj - 1], &s[jj - 1]);
        }
    }
    for (Int j = 1; j <= nz; ++j)
        for (Int i = k; i <= l - 1; ++i) {
            const Int ii = i - k + 1;
            rotate(c[ii - 1], s[ii - 1], at(z, ldz, i, j), at(z, ldz, i + 1, j));
        }
}

}  // namespace norvatek::linpack
