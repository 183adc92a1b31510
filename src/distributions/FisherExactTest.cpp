/*
 * Tests a table of counts for association between rows and columns by Fisher's exact method. Cells
 * are truncated and empty rows and columns dropped; what is then not 2 by 2 goes to
 * rxc_fisher_exact. A 2 by 2 remainder becomes a NoncentralHypergeometric over its top left count
 * with the margins fixed. Its log probabilities are computed once, and density reweights them for
 * each odds ratio that the tails, the mean and the root searches try.
 */
#include "distributions/FisherExactTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "distributions/FisherNetwork.h"
#include "distributions/Messages.h"
#include "numerics/specfun.h"

namespace norvatek {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Support values whose probability is within this relative distance of the observed one count as equally
// probable in the two-sided p-value (the probabilities of a symmetric table differ only by rounding).
constexpr double kEqualRelative = 1e-7;

void say(std::string& message, const char* text) {
    message += text;
    message += '\n';
}

double logChoose(long n, long k) {
    return factln(n) - factln(k) - factln(n - k);
}

// The root of f over [x1, x2] (searched in 100 segments), by bisection to 1e-13 of the segment found,
// which keeps about ten digits of a root as small as 1e-3 (an odds ratio of 1000 searched as 1/t).
template <typename F>
double searchRoot(const F& f, double x1, double x2) {
    if (!bracket_roots(f, 100, x1, x2)) numericsFail(distmsg::kRootNotBracketed);
    return rtbis(f, x1, x2, 1e-13 * (x2 - x1));
}

}  // namespace

// Support of the top left count when the columns total m and n and the first row k. With m = 4, n
// = 4, k = 6, at least 6 - 4 = 2 must fall in the first column and at most 4 fit, so it runs from
// 2 to 4.
NoncentralHypergeometric::NoncentralHypergeometric(long m, long n, long k)
    : m_lo(std::max(0L, k - n)), m_hi(std::min(k, m)) {
    const double total = logChoose(m + n, k);
    for (long j = m_lo; j <= m_hi; ++j) m_logdc.push_back(logChoose(m, j) + logChoose(n, k - j) - total);
}

std::vector<double> NoncentralHypergeometric::density(double t) const {
    std::vector<double> p(m_logdc.size(), 0.0);
    // At these ends the whole mass sits on one count, and the log formula would multiply a count
    // of 0 by an infinite log.
    if (t == 0.0 || t == kInfinity) {
        (t == 0.0 ? p.front() : p.back()) = 1.0;
        return p;
    }
    const double logT = std::log(t);
    double largest = -kInfinity;
    for (std::size_t i = 0; i < p.size(); ++i) {
        p[i] = m_logdc[i] + static_cast<double>(m_lo + static_cast<long>(i)) * logT;
        largest = std::max(largest, p[i]);
    }
    double sum = 0.0;
    // Taking off the largest log first makes that term exp(0) = 1, so no term overflows and sum
    // can't be 0.
    for (double& v : p) sum += (v = std::exp(v - largest));
    for (double& v : p) v /= sum;
    return p;
}

double NoncentralHypergeometric::mean(double t) const {
    if (t == 0.0) return static_cast<double>(m_lo);
    if (t == kInfinity) return static_cast<double>(m_hi);
    const std::vector<double> p = density(t);
    double mean = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        mean += static_cast<double>(m_lo + static_cast<long>(i)) * p[i];
    return mean;
}

double NoncentralHypergeometric::tail(long q, double t, bool upper) const {
    const std::vector<double> p = density(t);
    double sum = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const long j = m_lo + static_cast<long>(i);
        if (upper ? j >= q : j <= q) sum += p[i];
    }
    return std::min(sum, 1.0);
}

// Finds the t at which mean(t) equals x. The mean rises with t, so comparing x with mean(1) tells
// on which side of 1 the root lies.
double NoncentralHypergeometric::oddsRatioEstimate(long x) const {
    if (x == m_lo) return 0.0;
    if (x == m_hi) return kInfinity;
    const double target = static_cast<double>(x), mu = mean(1.0);
    if (target == mu) return 1.0;
    if (target < mu)
        return searchRoot([&](double t) { return t < 0.0 ? std::nan("") : mean(t) - target; }, -50.0, 50.0);
    // Above 1 the search runs on s = 1/t, which brings the root between 0 and 1.
    const double s = searchRoot(
        [&](double s) { return s < 0.0 ? std::nan("") : mean(s == 0.0 ? kInfinity : 1.0 / s) - target; },
        -50.0, 50.0);
    return 1.0 / s;
}

// Finds the t at which P(X >= x) equals alpha. That tail grows with t, so a value above alpha at t
// = 1 puts the limit below 1. At x = m_lo the tail is 1 for every t, hence the fixed 0.
double NoncentralHypergeometric::lowerLimit(long x, double alpha) const {
    if (x == m_lo) return 0.0;
    const double p = tail(x, 1.0, true);
    if (p == alpha) return 1.0;
    if (p > alpha)
        return searchRoot([&](double t) { return t < 0.0 ? std::nan("") : tail(x, t, true) - alpha; }, -50.0,
                          50.0);
    const double s = searchRoot([&](double s) { return tail(x, 1.0 / s, true) - alpha; }, 1e-6, 50.0);
    return 1.0 / s;
}

// Mirrors lowerLimit with P(X <= x), which shrinks as t grows, so the comparison with alpha is
// reversed.
double NoncentralHypergeometric::upperLimit(long x, double alpha) const {
    if (x == m_hi) return kInfinity;
    const double p = tail(x, 1.0, false);
    if (p == alpha) return 1.0;
    if (p < alpha)
        return searchRoot([&](double t) { return t < 0.0 ? std::nan("") : tail(x, t, false) - alpha; }, -50.0,
                          50.0);
    const double s = searchRoot([&](double s) { return tail(x, 1.0 / s, false) - alpha; }, 1e-6, 50.0);
    return 1.0 / s;
}

void fisher_exact_test(zoridMatrix<double>& table, long workspace, bool hybrid, double& left, double& right,
                       double& twoSided, double& oddsRatio, bool confidence, double level, double& lower,
                       double& upper, std::string& message) {
    message.clear();
    const long rows = table.nrows(), cols = table.ncols();
    if (rows < 2 || cols < 2) return say(message, distmsg::kFisherShape);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) {
            if (!std::isfinite(table[i][j]) || table[i][j] < 0.0) return say(message, distmsg::kFisherCells);
            // Changes the caller's table. The totals below see truncated cells, so a row of 0.6
            // and 0.9 counts as empty.
            table[i][j] = std::trunc(table[i][j]);
        }
    const bool twoByTwo = rows == 2 && cols == 2;
    if (twoByTwo && !(level > 0.0 && level < 1.0)) say(message, distmsg::kFisherLevel);

    // The working table: the rows and columns with a nonzero total.
    std::vector<long> keptRows, keptCols;
    for (long i = 0; i < rows; ++i) {
        double total = 0.0;
        for (long j = 0; j < cols; ++j) total += table[i][j];
        if (total > 0.0) keptRows.push_back(i);
    }
    for (long j = 0; j < cols; ++j) {
        double total = 0.0;
        for (long i = 0; i < rows; ++i) total += table[i][j];
        if (total > 0.0) keptCols.push_back(j);
    }
    if (keptRows.size() < 2 || keptCols.size() < 2) say(message, distmsg::kFisherNonZero);
    const long r = static_cast<long>(keptRows.size()), c = static_cast<long>(keptCols.size());

    if (!(r == 2 && c == 2)) {
        std::vector<double> working(std::max(r * c, 1L), 0.0);
        for (long i = 0; i < r; ++i)
            for (long j = 0; j < c; ++j) working[i * c + j] = table[keptRows[i]][keptCols[j]];
        double prt = 1.0, pre = 1.0;
        rxc_fisher_exact(r, c, working.data(), c, hybrid ? 5.0 : -1.0, hybrid ? 80.0 : 100.0,
                         hybrid ? 1.0 : 0.0, prt, pre, workspace, message);
        // A message from this call or an earlier check leaves both results as they were passed in.
        if (message.empty()) twoSided = right = std::clamp(pre, 0.0, 1.0);
        return;
    }
    if (hybrid && twoByTwo) say(message, distmsg::kFisherHybrid2x2);

    const auto cell = [&](long i, long j) { return static_cast<long>(table[keptRows[i]][keptCols[j]]); };
    const long x = cell(0, 0), m = cell(0, 0) + cell(1, 0), n = cell(0, 1) + cell(1, 1),
               k = cell(0, 0) + cell(0, 1);
    const NoncentralHypergeometric distribution(m, n, k);
    // oddsRatio comes in as the ratio to test and leaves as the estimate, so the p-values must be
    // done before it is overwritten.
    const double t = oddsRatio;
    left = distribution.tail(x, t, false);
    right = distribution.tail(x, t, true);
    if ((t == 0.0 && x == distribution.lo()) || (t == kInfinity && x == distribution.hi())) {
        twoSided = 1.0;
    } else {
        const std::vector<double> p = distribution.density(t);
        // For rows 3 1 and 1 3 at t = 1, counts 0 to 4 have probabilities 1, 16, 36, 16 and 1 over
        // 70. The observed 3 has 16/70, so the sum is 34/70, about 0.486.
        const double observed = p[x - distribution.lo()] * (1.0 + kEqualRelative);
        double sum = 0.0;
        for (double v : p)
            if (v <= observed) sum += v;
        twoSided = std::min(sum, 1.0);
    }
    oddsRatio = distribution.oddsRatioEstimate(x);
    if (confidence && level > 0.0 && level < 1.0) {
        // Half the remaining probability goes to each side: level 0.95 gives 0.025.
        const double alpha = (1.0 - level) / 2.0;
        lower = distribution.lowerLimit(x, alpha);
        upper = distribution.upperLimit(x, alpha);
    }
}

}  // namespace norvatek
