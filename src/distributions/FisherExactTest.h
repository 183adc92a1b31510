#pragma once
// Fisher's exact test of a contingency table. A 2 x 2 table is tested through the conditional
// (noncentral hypergeometric) distribution of its top-left cell given all margins: left, right and
// two-sided p-values for a hypothesised odds ratio, the conditional maximum-likelihood estimate of the
// odds ratio and its confidence limits. Larger tables go to the network algorithm (FisherNetwork.h).
//
// Problems are reported as lines of the caller's message text (the entry empties it when it starts); a
// non-empty text means the test failed and its results must not be used.

#include <string>
#include <vector>

#include "numerics/zoridMatrix.h"

namespace norvatek {

// table: counts (truncated to whole numbers in place). workspace: units for the network algorithm.
// oddsRatio: the hypothesised odds ratio on entry, the estimate on return (2 x 2 only). The confidence
// limits have two-sided coverage `level` (alpha/2 in each tail). For a table larger than 2 x 2 only the
// p-value is computed; it is written to both `twoSided` and `right`, and `left` is left unchanged.
void fisher_exact_test(zoridMatrix<double>& table, long workspace, bool hybrid, double& left, double& right,
                       double& twoSided, double& oddsRatio, bool confidence, double level, double& lower,
                       double& upper, std::string& message);

// The conditional distribution of the top-left cell x of a 2 x 2 table with first column total m,
// second column total n and first row total k: support lo..hi, lo = max(0, k - n), hi = min(k, m).
class NoncentralHypergeometric {
public:
    NoncentralHypergeometric(long m, long n, long k);

    long lo() const { return m_lo; }
    long hi() const { return m_hi; }
    // Probabilities of lo..hi under odds ratio t (t = 0 and t = infinity put all mass on lo or hi).
    std::vector<double> density(double t) const;
    double mean(double t) const;
    // P(X <= q), or P(X >= q) when `upper`, under odds ratio t.
    double tail(long q, double t, bool upper) const;

    // Conditional maximum-likelihood estimate of the odds ratio for x (0 at lo, infinity at hi).
    double oddsRatioEstimate(long x) const;
    // Confidence limits of the odds ratio for x with `alpha` in the tail (0 at lo, infinity at hi).
    double lowerLimit(long x, double alpha) const;
    double upperLimit(long x, double alpha) const;

private:
    long m_lo, m_hi;
    std::vector<double> m_logdc;  // ln P(X = j) at odds ratio 1, j = lo..hi
};

// The first of n equal segments of [x1, x2] on whose ends f changes sign (product <= 0); false if none.
template <typename F>
bool bracket_roots(const F& f, int n, double& x1, double& x2);

// The root of f in [x1, x2] by bisection to `accuracy`; throws "Root must be bracketed for bisection in
// rtbis" when f does not change sign on the interval. After 50 halvings the midpoint reached is returned.
template <typename F>
double rtbis(const F& f, double x1, double x2, double accuracy);

}  // namespace norvatek

#include "distributions/FisherRootFinding.h"
