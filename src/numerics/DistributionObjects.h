#pragma once
// Small value objects, one per probability distribution, that check their parameters once at
// construction and precompute the log of their normalising constant. The density, cumulative and
// inverse functions of most of them belong to the distribution tables and tests built on top; kept here
// are the chi-square cumulative function and the Kolmogorov-Smirnov distribution. A refused parameter
// throws its text (numerics/Messages.h) before anything is computed. Fields are public and in the order
// the callers rely on.

#include "numerics/specfun.h"

namespace norvatek {

struct Normaldist {
    double mu, sig;
    Normaldist(double mu, double sig);
};

// Begins with the incomplete-gamma state so that gammp/gammq can be run on the object itself.
struct Chisqdist : IncompleteGamma {
    double nu, fac;
    explicit Chisqdist(double nu);
    // P(chi-square <= x2) = gammp(nu/2, x2/2).
    double cdf(double x2);
};

struct Studentdist {
    double nu, mu, sig, np, fac;
    Studentdist(double nu, double mu = 0.0, double sig = 1.0);
};

struct Binomialdist {
    long n;
    double pe, fac;
    Binomialdist(long n, double pe);
};

struct Fdist {
    double nu1, nu2, fac;
    Fdist(double nu1, double nu2);
};

// Does not check that K and n are at most N. `total` is a running sum kept by the cumulative function.
struct HyperGeometricdist {
    long popsize, successes, draws;
    double fac, total = 0.0;
    HyperGeometricdist(long N, long K, long n);
};

struct Betadist {
    double alph, bet, fac;
    Betadist(double alph, double bet);
};

struct Cauchydist {
    double mu, sig;
    Cauchydist(double mu = 0.0, double sig = 1.0);
};

// sigma = 0 is accepted (sigmainv is then infinite).
struct DoubleExpondist {
    double mu, sigma, sigmainv;
    DoubleExpondist(double mu = 0.0, double sigma = 1.0);
};

struct Expondist {
    double bet;  // rate
    explicit Expondist(double bet);
};

// Scale form: density exp((alph - 1) ln x - x/bet - fac), cumulative gammp(alph, x/bet).
struct Gammadist : IncompleteGamma {
    double alph, bet, fac;
    Gammadist(double alph, double bet);
};

struct Logisticdist {
    double mu, sig;
    Logisticdist(double mu = 0.0, double sig = 1.0);
};

struct Lognormaldist {
    double mu, sig;
    Lognormaldist(double mu = 0.0, double sig = 1.0);
};

struct Paretodist {
    double alpha;       // scale
    double paretobeta;  // shape
    double fac;
    Paretodist(double alpha, double beta);
};

struct Weibulldist {
    double gamma, lambda, ratio;
    Weibulldist(double gamma, double lambda);
};

struct Bernoullidist {
    double p;
    explicit Bernoullidist(double p);
};

struct Geometricdist {
    double p;
    explicit Geometricdist(double p);
};

struct NegativeBinomialdist {
    long r;
    double p, fac;
    NegativeBinomialdist(long r, double p);
};

struct Poissondist : IncompleteGamma {
    double lam;
    explicit Poissondist(double lam);
};

// Kolmogorov-Smirnov distribution P(z) and its complement.
struct KSdist {
    double pks(double z) const;
    double qks(double z) const;
};

}  // namespace norvatek
