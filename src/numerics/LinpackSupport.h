#pragma once
// Element access and small helpers shared by the LINPACK routines (column-major, 1-based indices).

#include <cmath>

#include "numerics/Linpack.h"

namespace norvatek::linpack::detail {

// Element (i, j), counted from 1, of a column-major matrix with leading dimension ld.
inline double& at(double* a, Int ld, Int i, Int j) {
    return a[(i - 1) + (j - 1) * ld];
}
inline const double& at(const double* a, Int ld, Int i, Int j) {
    return a[(i - 1) + (j - 1) * ld];
}

// |magnitude| with the sign of `sign` (+ for zero).
inline double transferSign(double magnitude, double sign) {
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// Keeps det(1) in [1, 10) by powers of ten, det(2) counting them. A non-finite factor stops the scaling
// (it could never reach the interval).
inline void renormalizeDeterminant(double* det) {
    constexpr double ten = 10.0;
    if (!std::isfinite(det[0])) return;
    while (std::fabs(det[0]) < 1.0) {
        det[0] *= ten;
        det[1] -= 1.0;
    }
    while (std::fabs(det[0]) >= ten) {
        det[0] /= ten;
        det[1] += 1.0;
    }
}

// Position (from 1) of the first element of largest magnitude among x(1..n); 0 for n < 1.
inline Int idamax(Int n, const double* x) {
    if (n < 1) return 0;
    Int best = 1;
    double largest = std::fabs(x[0]);
    for (Int i = 2; i <= n; ++i)
        if (std::fabs(x[i - 1]) > largest) {
            largest = std::fabs(x[i - 1]);
            best = i;
        }
    return best;
}

}  // namespace norvatek::linpack::detail
