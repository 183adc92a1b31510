#pragma once
// Polynomial and Chebyshev-series evaluators of the special-function routines.

#include <array>
#include <cstddef>

namespace norvatek::cephes {

// coef[0] x^N + coef[1] x^(N-1) + ... + coef[N].
inline double polevl(double x, const double* coef, int N) {
    double ans = coef[0];
    for (int i = 1; i <= N; ++i) ans = ans * x + coef[i];
    return ans;
}

// x^N + coef[0] x^(N-1) + ... + coef[N-1].
inline double p1evl(double x, const double* coef, int N) {
    double ans = x + coef[0];
    for (int i = 1; i < N; ++i) ans = ans * x + coef[i];
    return ans;
}

// Chebyshev series of n coefficients, highest order first.
inline double chbevl(double x, const double* array, int n) {
    double b0 = array[0], b1 = 0.0, b2 = 0.0;
    for (int i = 1; i < n; ++i) {
        b2 = b1;
        b1 = b0;
        b0 = x * b1 - b2 + array[i];
    }
    return 0.5 * (b0 - b2);
}

template <std::size_t M>
double polevl(double x, const std::array<double, M>& coef) {
    return polevl(x, coef.data(), static_cast<int>(M) - 1);
}

template <std::size_t M>
double p1evl(double x, const std::array<double, M>& coef) {
    return p1evl(x, coef.data(), static_cast<int>(M));
}

}  // namespace norvatek::cephes
