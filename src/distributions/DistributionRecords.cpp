/*
 * Evaluates densities, masses and cumulative probabilities from records that already hold their
 * parameters and, for several, a precomputed log normalising term fac. Each function checks its
 * argument where the distribution has a bounded domain, then either uses a closed form or calls an
 * incomplete beta, incomplete gamma or erfc routine. The distributions on the whole real line need
 * no check, and the geometric one returns 0 below its support instead of throwing. The functions
 * share no state, but the gamma and Poisson cdfs take a non-const record because the record does
 * the iteration.
 */
#include "distributions/DistributionRecords.h"

#include "numerics/Constants.h"

#include <cmath>
#include <numbers>

#include "distributions/Messages.h"
#include "numerics/NumericsError.h"
#include "numerics/specfun.h"

namespace norvatek {
namespace {


// 0.5 erfc(z) for either sign of z, with erfccheb defined on z >= 0.
double halfErfc(double z) {
    // Negative z uses erfc(z) = 2 - erfc(-z): for z = -1, erfc(1) = 0.1573 gives 0.9213.
    return z >= 0.0 ? 0.5 * erfccheb(z) : 0.5 * (2.0 - erfccheb(-z));
}

}  // namespace

double pdf(const Betadist& d, double x) {
    // The ends are refused here but accepted by the cdf, because the density takes log(x) and
    // log(1 - x).
    if (x <= 0.0 || x >= 1.0) numericsFail(distmsg::kBadXBeta);
    return std::exp((d.alph - 1.0) * std::log(x) + (d.bet - 1.0) * std::log(1.0 - x) + d.fac);
}

double cdf(const Betadist& d, double x) {
    if (x < 0.0 || x > 1.0) numericsFail(distmsg::kBadXBeta);
    return betai(d.alph, d.bet, x);
}

double pdf(const Chisqdist& d, double x) {
    if (x <= 0.0) numericsFail(distmsg::kBadX2Chisq);
    // fac is subtracted here and in the gamma density, but added in the beta, F, Student and
    // binomial ones.
    return std::exp(-0.5 * (x - (d.nu - 2.0) * std::log(x)) - d.fac);
}

double cdf(const DoubleExpondist& d, double x) {
    // Both branches give 0.5 at mu, so the function is continuous there.
    if (x < d.mu) return 0.5 * std::exp((x - d.mu) / d.sigma);
    return 1.0 - 0.5 * std::exp(-(x - d.mu) / d.sigma);
}

double pdf(const Expondist& d, double x) {
    if (x < 0.0) numericsFail(distmsg::kBadXExpon);
    return d.bet * std::exp(-d.bet * x);
}

double cdf(const Expondist& d, double x) {
    if (x < 0.0) numericsFail(distmsg::kBadXExpon);
    return 1.0 - std::exp(-d.bet * x);
}

double pdf(const Fdist& d, double f) {
    if (f <= 0.0) numericsFail(distmsg::kBadFF);
    return std::exp((0.5 * d.nu1 - 1.0) * std::log(f) - 0.5 * (d.nu1 + d.nu2) * std::log(d.nu2 + d.nu1 * f) +
                    d.fac);
}

double cdf(const Fdist& d, double f) {
    if (f < 0.0) numericsFail(distmsg::kBadFF);
    return betai(0.5 * d.nu1, 0.5 * d.nu2, d.nu1 * f / (d.nu2 + d.nu1 * f));
}

double pdf(const Gammadist& d, double x) {
    if (x <= 0.0) numericsFail(distmsg::kBadXGamma);
    return std::exp((d.alph - 1.0) * std::log(x) - x / d.bet - d.fac);
}

double cdf(Gammadist& d, double x) {
    if (x < 0.0) numericsFail(distmsg::kBadXGamma);
    return d.gammp(d.alph, x / d.bet);
}

double pdf(const Lognormaldist& d, double x) {
    if (x < 0.0) numericsFail(distmsg::kBadXLognormal);
    // Without this return, x = 0 would give 0 times infinity, a NaN.
    if (x == 0.0) return 0.0;
    const double z = (std::log(x) - d.mu) / d.sig;
    return kInvSqrt2Pi / (d.sig * x) * std::exp(-0.5 * z * z);
}

double cdf(const Lognormaldist& d, double x) {
    if (x < 0.0) numericsFail(distmsg::kBadXLognormal);
    if (x == 0.0) return 0.0;
    return halfErfc(-kInvSqrt2 * (std::log(x) - d.mu) / d.sig);
}

double cdf(const Normaldist& d, double x) {
    return halfErfc(-(x - d.mu) * kInvSqrt2 / d.sig);
}

double pdf(const Studentdist& d, double t) {
    const double z = (t - d.mu) / d.sig;
    return std::exp(d.fac - d.np * std::log(1.0 + z * z / d.nu)) / (d.sig * std::sqrt(std::numbers::pi * d.nu));
}

double cdf(const Studentdist& d, double t) {
    const double z = (t - d.mu) / d.sig;
    // betai gives the probability of both tails, so half of it is one tail and the sign of z picks
    // the side. At z = 0 p is 0.5 and both sides agree.
    const double p = 0.5 * betai(0.5 * d.nu, 0.5, d.nu / (d.nu + z * z));
    return z >= 0.0 ? 1.0 - p : p;
}

double pdf(const Bernoullidist& d, long k) {
    if (k < 0) numericsFail(distmsg::kBadKBernoulliNegative);
    if (k >= 2) numericsFail(distmsg::kBadKBernoulliAbove);
    return k == 1 ? d.p : 1.0 - d.p;
}

double pdf(const Binomialdist& d, long k) {
    if (k < 0) numericsFail(distmsg::kBadKBinomial);
    if (k > d.n) return 0.0;
    const double kd = static_cast<double>(k), nd = static_cast<double>(d.n);
    return std::exp(kd * std::log(d.pe) + (nd - kd) * std::log(1.0 - d.pe) + d.fac - gammln(kd + 1.0) -
                    gammln(nd - kd + 1.0));
}

double cdf(const Binomialdist& d, long k) {
    if (k < 0) numericsFail(distmsg::kBadKBinomial);
    if (k == 0) return 0.0;
    if (k > d.n) return 1.0;
    // For n = 2, pe = 0.5 and k = 1 betai(1, 2, 0.5) is 0.75, leaving 0.25 = P(X = 0). k = 0 is
    // handled above because betai needs a positive first parameter.
    return 1.0 - betai(static_cast<double>(k), static_cast<double>(d.n - k + 1), d.pe);
}

double pdf(const Geometricdist& d, long k) {
    if (k <= 0) return 0.0;
    return std::exp(std::log(d.p) + static_cast<double>(k - 1) * std::log(1.0 - d.p));
}

double cdf(const Geometricdist& d, long k) {
    if (k <= 0) return 0.0;
    // 1 - (1 - p)^k: p = 0.25 and k = 2 give 0.4375, the sum of the masses 0.25 and 0.1875.
    return 1.0 - std::exp(static_cast<double>(k) * std::log(1.0 - d.p));
}

double pdf(const NegativeBinomialdist& d, long k) {
    if (k < 0) numericsFail(distmsg::kBadKNegativeBinomial);
    const double kd = static_cast<double>(k), r = static_cast<double>(d.r);
    // The gammln terms form the logarithm of the binomial coefficient, avoiding overflowing
    // factorials. r = 2, p = 0.5, k = 1 gives 2 * 0.25 * 0.5 = 0.25.
    return std::exp(gammln(r + kd) + kd * std::log(1.0 - d.p) + r * std::log(d.p) - gammln(kd + 1.0) -
                    gammln(r));
}

double cdf(const NegativeBinomialdist& d, long k) {
    if (k < 0) numericsFail(distmsg::kBadKNegativeBinomial);
    return betai(static_cast<double>(d.r), static_cast<double>(k) + 1.0, d.p);
}

double pdf(const Poissondist& d, long k) {
    if (k < 0) numericsFail(distmsg::kBadNPoisson);
    const double kd = static_cast<double>(k);
    return std::exp(kd * std::log(d.lam) - d.lam - gammln(kd + 1.0));
}

double cdf(Poissondist& d, long k) {
    if (k < 0) numericsFail(distmsg::kBadNPoisson);
    if (k == 0) return 0.0;
    // For k = 2 this is exp(-lam) (1 + lam), the masses at 0 and 1.
    return d.gammq(static_cast<double>(k), d.lam);
}

}  // namespace norvatek
