/*
 * Builds the parameter objects of the distributions and evaluates the chi-square cumulative
 * function and the Kolmogorov-Smirnov pair. The constructors check first and store afterwards,
 * either through require in an initialiser list or by a test that opens the body, and some then
 * derive terms that do not depend on the variate. A NaN parameter passes these tests, because each
 * is a comparison that NaN makes false. KSdist holds no state, and its two functions switch series
 * at the same z.
 */
#include "numerics/DistributionObjects.h"

#include <cmath>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {
namespace {
constexpr double kLn2 = 0.6931471805599453;

// Checks a parameter before any member is set, so a refused object never exists.
double require(bool ok, double value, const char* text) {
    if (!ok) numericsFail(text);
    return value;
}
}  // namespace

Normaldist::Normaldist(double mu_, double sig_)
    : mu(mu_), sig(require(!(sig_ <= 0.0), sig_, messages::kBadSigNormal)) {}

Chisqdist::Chisqdist(double nu_) : nu(require(!(nu_ <= 0.0), nu_, messages::kBadNuChisq)) {
    // The log of 2^(nu/2) Gamma(nu/2), the divisor of the density: nu = 2 gives ln 2, about 0.693.
    fac = kLn2 * nu / 2.0 + gammln(nu / 2.0);
}

double Chisqdist::cdf(double x2) {
    if (x2 < 0.0) numericsFail(messages::kBadX2Chisq);
    return gammp(nu / 2.0, x2 / 2.0);
}

Studentdist::Studentdist(double nu_, double mu_, double sig_) {
    if (sig_ <= 0.0 || nu_ <= 0.0) numericsFail(messages::kBadSigNuStudent);
    nu = nu_;
    mu = mu_;
    sig = sig_;
    np = (nu + 1.0) / 2.0;
    // Leaves out the sqrt(nu pi) sig part of the density's divisor, so fac alone is not the whole
    // constant.
    fac = gammln(np) - gammln(nu / 2.0);
}

Binomialdist::Binomialdist(long n_, double pe_) {
    if (pe_ >= 1.0 || n_ <= 0 || pe_ <= 0.0) numericsFail(messages::kBadArgsBinomial);
    n = n_;
    pe = pe_;
    fac = gammln(n + 1.0);
}

Fdist::Fdist(double nu1_, double nu2_) {
    if (nu1_ <= 0.0 || nu2_ <= 0.0) numericsFail(messages::kBadNuF);
    nu1 = nu1_;
    nu2 = nu2_;
    fac = 0.5 * (nu1 * std::log(nu1) + nu2 * std::log(nu2)) + gammln(0.5 * (nu1 + nu2)) - gammln(0.5 * nu1) -
          gammln(0.5 * nu2);
}

HyperGeometricdist::HyperGeometricdist(long N, long K, long n) {
    if (N <= 0 || K <= 0 || n <= 0) numericsFail(messages::kBadArgsHyperGeometric);
    popsize = N;
    successes = K;
    draws = n;
    // This is ln C(N, n): N = 5 and n = 2 give ln 10, about 2.303.
    fac = gammln(N + 1.0) - gammln(n + 1.0) - gammln(static_cast<double>(N - n) + 1.0);
}

Betadist::Betadist(double alph_, double bet_) {
    if (alph_ <= 0.0 || bet_ <= 0.0) numericsFail(messages::kBadAlphBetBeta);
    alph = alph_;
    bet = bet_;
    fac = gammln(alph + bet) - gammln(alph) - gammln(bet);
}

Cauchydist::Cauchydist(double mu_, double sig_)
    : mu(mu_), sig(require(!(sig_ <= 0.0), sig_, messages::kBadSigCauchy)) {}

// Members initialise in declaration order, so sigma has been checked before sigmainv divides by
// it.
DoubleExpondist::DoubleExpondist(double mu_, double sigma_)
    : mu(mu_),
      sigma(require(!(sigma_ < 0.0), sigma_, messages::kBadSigmaDoubleExpon)),
      sigmainv(1.0 / sigma) {}

Expondist::Expondist(double bet_) : bet(require(!(bet_ <= 0.0), bet_, messages::kBadBetExpon)) {}

Gammadist::Gammadist(double alph_, double bet_) {
    if (alph_ <= 0.0 || bet_ <= 0.0) numericsFail(messages::kBadAlphBetGamma);
    alph = alph_;
    bet = bet_;
    fac = gammln(alph) + alph * std::log(bet);
}

Logisticdist::Logisticdist(double mu_, double sig_)
    : mu(mu_), sig(require(!(sig_ <= 0.0), sig_, messages::kBadSigLogistic)) {}

Lognormaldist::Lognormaldist(double mu_, double sig_)
    : mu(mu_), sig(require(!(sig_ <= 0.0), sig_, messages::kBadSigLognormal)) {}

Paretodist::Paretodist(double alpha_, double beta_) {
    if (alpha_ <= 0.0) numericsFail(messages::kBadAlphaPareto);
    if (beta_ <= 0.0) numericsFail(messages::kBadBetaPareto);
    alpha = alpha_;
    paretobeta = beta_;
    // A plain value, not a logarithm: alpha = 2 and beta = 3 give 3 * 8 = 24.
    fac = paretobeta * std::pow(alpha, paretobeta);
}

Weibulldist::Weibulldist(double gamma_, double lambda_) {
    // lambda is tested first, so it is the one reported when both parameters are bad.
    if (lambda_ <= 0.0) numericsFail(messages::kBadLambdaWeibull);
    if (gamma_ <= 0.0) numericsFail(messages::kBadGammaWeibull);
    gamma = gamma_;
    lambda = lambda_;
    ratio = gamma / lambda;
}

Bernoullidist::Bernoullidist(double p_)
    : p(require(!(p_ <= 0.0 || p_ >= 1.0), p_, messages::kBadArgsBernoulli)) {}

Geometricdist::Geometricdist(double p_)
    : p(require(!(p_ <= 0.0 || p_ >= 1.0), p_, messages::kBadArgsGeometric)) {}

NegativeBinomialdist::NegativeBinomialdist(long r_, double p_) {
    if (p_ >= 1.0 || r_ <= 0 || p_ <= 0.0) numericsFail(messages::kBadArgsNegativeBinomial);
    r = r_;
    p = p_;
    fac = gammln(r + 1.0);
}

Poissondist::Poissondist(double lam_) : lam(require(!(lam_ <= 0.0), lam_, messages::kBadLamPoisson)) {}

double KSdist::pks(double z) const {
    if (z < 0.0) numericsFail(messages::kBadZKS);
    if (z == 0.0) return 0.0;
    // For small z the exponents are the odd squares; even at z = 1.18, where y is about 0.41, the
    // next term y^81 is below 1e-30.
    if (z < 1.18) {
        const double y = std::exp(-1.2337005501361697 / (z * z));
        return 2.256758334191025 * std::sqrt(-std::log(y)) *
               (y + std::pow(y, 9) + std::pow(y, 25) + std::pow(y, 49));
    }
    // From 1.18 up x is at most about 0.062, so the omitted term x^16 is below 1e-19.
    const double x = std::exp(-2.0 * z * z);
    return 1.0 - 2.0 * (x - std::pow(x, 4) + std::pow(x, 9));
}

double KSdist::qks(double z) const {
    if (z < 0.0) numericsFail(messages::kBadZKS);
    if (z == 0.0) return 1.0;
    if (z < 1.18) return 1.0 - pks(z);
    const double x = std::exp(-2.0 * z * z);
    // Summing the tail directly keeps values that 1 - pks(z) would round to 0, such as about
    // 3.9e-22 at z = 5.
    return 2.0 * (x - std::pow(x, 4) + std::pow(x, 9));
}

}  // namespace norvatek
