#pragma once
// Density, mass and cumulative functions of the numerical library's distribution records, for the
// distribution explorer's tables, the interval probabilities and the test kernels. Each function is the
// closed formula of its distribution, evaluated in logarithms where counts grow large; iterative work is
// left to betai, gammp, gammq and erfccheb. An argument outside the domain throws its text
// (distributions/Messages.h) as NumericsError; texts of the routines underneath pass through.
//
// Cumulative conventions the callers rely on: cdf(Binomialdist, k) and cdf(Poissondist, k) are P(X < k);
// every other cdf is P(X <= x). The geometric distribution counts the trial of the first success
// (support 1, 2, ...); Gammadist's bet is a scale and Expondist's bet a rate.

#include "numerics/DistributionObjects.h"

namespace norvatek {

double pdf(const Betadist& d, double x);
double cdf(const Betadist& d, double x);

double pdf(const Chisqdist& d, double x);

double cdf(const DoubleExpondist& d, double x);

double pdf(const Expondist& d, double x);
double cdf(const Expondist& d, double x);

double pdf(const Fdist& d, double f);
// I_z(nu1/2, nu2/2) with z = nu1 f / (nu2 + nu1 f).
double cdf(const Fdist& d, double f);

double pdf(const Gammadist& d, double x);
// gammp(alph, x/bet); the record is the incomplete-gamma work state.
double cdf(Gammadist& d, double x);

// 0 at x = 0.
double pdf(const Lognormaldist& d, double x);
double cdf(const Lognormaldist& d, double x);

// 0.5 erfc(-(x - mu) / (sqrt(2) sig)) through erfccheb.
double cdf(const Normaldist& d, double x);

double pdf(const Studentdist& d, double t);
// P(T <= t) for T = mu + sig * (Student t with nu degrees of freedom), through betai.
double cdf(const Studentdist& d, double t);

double pdf(const Bernoullidist& d, long k);

double pdf(const Binomialdist& d, long k);
// P(X < k): 0 at k = 0, 1 above n.
double cdf(const Binomialdist& d, long k);

// p (1 - p)^(k - 1) on k >= 1, 0 below.
double pdf(const Geometricdist& d, long k);
double cdf(const Geometricdist& d, long k);

// C(k + r - 1, k) p^r (1 - p)^k: k failures before the r-th success.
double pdf(const NegativeBinomialdist& d, long k);
// P(X <= k) of that mass function, I_p(r, k + 1).
double cdf(const NegativeBinomialdist& d, long k);

double pdf(const Poissondist& d, long k);
// P(X < k) = Q(k, lam): 0 at k = 0, exp(-lam) at k = 1.
double cdf(Poissondist& d, long k);

}  // namespace norvatek
