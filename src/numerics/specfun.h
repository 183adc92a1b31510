#pragma once
// Scalar special functions of the numerical library: log-gamma (Lanczos), factorials and binomial
// coefficients, the beta function, complementary error functions and an inverse, the regularized
// incomplete gamma functions P and Q, the regularized incomplete beta function, and the inverses of P
// and of x ln x. Bad arguments throw the texts of numerics/Messages.h as NumericsError.
//
// The incomplete-gamma routines keep ln Gamma(a) of their last call in `gln`; the chi-square, gamma and
// Poisson distribution objects derive from IncompleteGamma and call these routines on themselves.

namespace norvatek {

// ln Gamma(x), x > 0 ("bad arg in gammln").
double gammln(double x);
// n! for 0 <= n <= 170 from a cache.
double factrl(long n);
// ln n!, from a cache below 2000.
double factln(long n);
// Binomial coefficient C(n, k) as a whole double.
double bico(long n, long k);
// B(z, w).
double beta(double z, double w);
// erfc(x) to a fractional error below 1.2e-7, any sign.
double erfcc(double x);
// erfc(z) for z >= 0 by a 28-term Chebyshev expansion.
double erfccheb(double z);
// x with erfc(x) = p; -100 for p >= 2 and 100 for p <= 0.
double inverfc(double p);

struct IncompleteGamma {
    double gln = 0.0;  // ln Gamma(a) of the last call

    double gammp(double a, double x);
    double gammq(double a, double x);
    // Series for P (x < a + 1).
    double gser(double a, double x);
    // Continued fraction for Q (x >= a + 1).
    double gcf(double a, double x);
    // 18-point quadrature around the peak for a >= 100; `wantP` chooses P or Q.
    double gammpapprox(double a, double x, bool wantP);
    // x with P(a, x) = p.
    double invgammap(double p, double a);
};

// Regularized incomplete gamma functions on a temporary state.
double gammp(double a, double x);
double gammq(double a, double x);
double invgammap(double p, double a);

// Regularized incomplete beta function I_x(a, b).
double betai(double a, double b, double x);
// Continued fraction of betai (modified Lentz, at most 9999 steps).
double betacf(double a, double b, double x);
// 18-point quadrature of betai for a, b > 3000.
double betaiapprox(double a, double b, double x);

// x in (0, 1/e) with x ln x = y, for -1/e < y < 0.
double invxlogx(double y);

}  // namespace norvatek
