#pragma once
// Applied Statistics algorithms: normal tail area (AS 66), log-gamma (AS 245), incomplete gamma integral
// (AS 239), noncentral chi-square distribution (AS 275, single precision), normal quantile (AS 111) and
// the studentized range distribution with its quantile (AS 190). Kept apart from the library's other
// log-gamma and normal routines: these follow the published algorithms to the last constant.

#include "platform/Errors.h"

namespace norvatek {

// alngam and ppnd report a refused argument with a text built from the value (in the stream's default
// six-digit notation, ending in a line end); the other routines throw the library's fixed texts as
// NumericsError.
class AppliedStatisticsTextError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

namespace as {

// P(Z > x) when upper, else P(Z <= x).
double alnorm(double x, bool upper);
// ln Gamma(x) for 0 < x < 1e305.
double alngam(double x);
// Regularized lower incomplete gamma P(p, x).
double gammad(double x, double p);
// P(X <= x) for the noncentral chi-square with f degrees of freedom and noncentrality theta.
float chi2nc(float x, float f, float theta);
// z with Phi(z) = p, 0 < p < 1.
double ppnd(double p);
// P(Q <= q) of the studentized range of r samples with v degrees of freedom.
double prtrng(double q, double v, double r);
// Initial estimate of the studentized-range quantile.
double qtrng0(double p, double v, double r);
// q with prtrng(q, v, r) = p, for 0.9 <= p <= 0.99.
double qtrng(double p, double v, double r);

}  // namespace as
}  // namespace norvatek
