/*
 * Computes rank statistics from raw samples and turns them into probabilities. The unpaired tests
 * send their values through midranksInPlace, which yields ranks in the input order and a tie sum;
 * the paired test builds signed ranks with the vector routines of RankTests.h instead.
 * Mann-Whitney and the smaller Wilcoxon cases then standardize the statistic and pass it to
 * rankTailProbabilities with a log-tail function backed by tables, whose results are floored.
 * Larger paired samples use the normal distribution, Kruskal-Wallis and Friedman the chi-square
 * distribution. The tail functions expect s >= 0, and the tests return 1, 1, 1 for tiny samples
 * before calling them.
 */
#include "distributions/RankTests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "distributions/DistributionRecords.h"
#include "distributions/Messages.h"
#include "distributions/RankTailTables.h"
#include "numerics/DistributionObjects.h"
#include "numerics/NumericsError.h"
#include "numerics/RankTestTails.h"
#include "numerics/Sorting.h"

namespace norvatek {
namespace {

constexpr double kProbabilityFloor = 1e-4;

// The polynomial through (xs[i], ys[i]) at t, by Neville's scheme.
template <std::size_t N>
double neville(const std::array<double, N>& xs, std::array<double, N> ys, double t) {
    // After each level ys[i] holds the value at t of the polynomial through points i to i + level.
    // Updating in place works because i ascends, so ys[i + 1] is still the previous level's value.
    // The abscissae must be distinct. With xs = {0, 1}, ys = {2, 4} and t = 0.5 the single step
    // gives (-0.5 * 2 - 0.5 * 4) / -1 = 3.
    for (std::size_t level = 1; level < N; ++level)
        for (std::size_t i = 0; i + level < N; ++i)
            ys[i] = ((t - xs[i + level]) * ys[i] + (xs[i] - t) * ys[i + 1]) / (xs[i] - xs[i + level]);
    return ys[0];
}

// The quadratic in 1/n through (1/15, f15), (1/30, f30), (1/100, f100), at 1/n.
double interpolateInverseSize(double f15, double f30, double f100, double n) {
    // Working in 1/n keeps large sizes near the nodes: past n = 100 the argument only moves from
    // 0.01 towards 0. At 15, 30 or 100 the matching input comes back, up to rounding.
    return neville<3>({1.0 / 15.0, 1.0 / 30.0, 1.0 / 100.0}, {f15, f30, f100}, 1.0 / n);
}

// The left and right probabilities of a rank statistic from its standardized tail: pl approximates
// P(stat <= observed), pg P(stat >= observed). `tail` is ln P(S >= s).
template <typename Tail>
void rankTailProbabilities(double stat, double mu, double sigma, const Tail& tail, double& pl, double& pg) {
    // The tail is only asked for s >= 0, so the side of the mean decides which probability is read
    // directly. The other one is 1 minus the tail one unit further out, because the observed value
    // belongs to both. With mu = 12.5 and stat = 10, pl uses s = 2.5 / sigma and pg uses 3.5 /
    // sigma. Hence pl + pg exceeds 1 by about the probability of the observed value.
    const double z = (stat - mu) / sigma;
    if (z <= 0.0) {
        pl = std::exp(tail(-z));
        pg = 1.0 - std::exp(tail(-(stat - 1.0 - mu) / sigma));
    } else {
        pg = std::exp(tail(z));
        pl = 1.0 - std::exp(tail((stat + 1.0 - mu) / sigma));
    }
}

// Applied after a two-tailed value has been doubled, not before: a tail of 0.00003 doubles to
// 0.00006 and is reported as 0.0001, not 0.0002.
double floored(double p) {
    return std::max(kProbabilityFloor, p);
}

// ---- Mann-Whitney tables --------------------------------------------------------------------------------

using LibraryTail = double (*)(const double*);
// Indexed by a - 5, so the order must follow the smaller sample size from 5 to 14.
constexpr LibraryTail kLibraryTails[] = {mwu_tail_n5,  mwu_tail_n6,  mwu_tail_n7,  mwu_tail_n8,
                                         mwu_tail_n9,  mwu_tail_n10, mwu_tail_n11, mwu_tail_n12,
                                         mwu_tail_n13, mwu_tail_n14};

// One tabulated (a, b), a in 5..14: the library's table for b = 15, else the generated one.
double mannWhitneyTable(double s, long a, long b) {
    if (b == 15) return kLibraryTails[a - 5](&s);
    // The series runs over [-1, 1], so s from 0 to table.scale is mapped there by 2s / scale - 1.
    // A larger s is held at 1 and gets the table's end value, since the series means nothing
    // outside its interval.
    for (long i = 0; i < rank_tail_tables::kMannWhitneyTableCount; ++i) {
        const auto& table = rank_tail_tables::kMannWhitneyTables[i];
        if (table.a == a && table.b == b)
            return chebyshevSeries(table.c, std::min(2.0 * s / table.scale - 1.0, 1.0));
    }
    return 0.0;  // not reached: every (a, b) asked for is tabulated
}

// Large-sample log tails at s = 0, 0.75, 1.5, 2.25, 3, 3.333333, 3.666667, 4 for the sizes
// (15,15) (15,30) (15,100) (30,30) (30,100) (100,100); the row s = 3 is the library's mwu_tail_node3.
constexpr std::array<double, 8> kLargeAbscissae = {0.0, 0.75, 1.5, 2.25, 3.0, 3.333333, 3.666667, 4.0};
// The zeros in the fifth row are never read: largeSampleNode answers k = 4 from mwu_tail_node3
// before it touches this table.
constexpr double kLargeTable[8][6] = {
    {-0.676984, -0.6837, -0.689873, -0.687311, -0.690957, -0.692175},
    {-1.445, -1.45906, -1.47063, -1.46856, -1.47644, -1.481},
    {-2.6538, -2.67352, -2.69011, -2.68591, -2.69659, -2.70192},
    {-4.41465, -4.4226, -4.43702, -4.41639, -4.41928, -4.4103},
    {0, 0, 0, 0, 0, 0},
    {-8.31272, -8.17096, -8.13125, -8.00156, -7.93245, -7.82502},
    {-9.98837, -9.70844, -9.62087, -9.41156, -9.28998, -9.11686},
    {-12.025, -11.4911, -11.3231, -10.9927, -10.7937, -10.5285},
};

double largeSampleNode(int k, long a, long b) {
    if (k == 4) return mwu_tail_node3(a, b);
    const double* row = kLargeTable[k];
    // Sizes 15, 30, 100 for the larger sample, at each of the three sizes of the smaller one.
    const double at15 = interpolateInverseSize(row[0], row[1], row[2], static_cast<double>(b));
    // The tail does not depend on which sample is the larger, so the (15,30) column also serves as
    // (30,15), and (15,100) and (30,100) are reused the same way. Six columns therefore fill the 3
    // by 3 grid of sizes.
    const double at30 = interpolateInverseSize(row[1], row[3], row[4], static_cast<double>(b));
    const double at100 = interpolateInverseSize(row[2], row[4], row[5], static_cast<double>(b));
    // The larger size has been interpolated for each grid size of the smaller one; this last pass
    // interpolates over the smaller.
    return interpolateInverseSize(at15, at30, at100, static_cast<double>(a));
}

double largeSampleTail(double s, long a, long b) {
    const double clipped = std::min(s, 4.0);
    std::array<double, 8> nodes{};
    for (int k = 0; k < 8; ++k) nodes[k] = largeSampleNode(k, a, b);
    // A quartic through the first five nodes serves s below 3 and a cubic through the last four
    // serves the rest. Both pass through the node at s = 3, which keeps the tail continuous where
    // they meet.
    if (clipped < 3.0)
        return neville<5>({kLargeAbscissae[0], kLargeAbscissae[1], kLargeAbscissae[2], kLargeAbscissae[3],
                           kLargeAbscissae[4]},
                          {nodes[0], nodes[1], nodes[2], nodes[3], nodes[4]}, clipped);
    return neville<4>({kLargeAbscissae[4], kLargeAbscissae[5], kLargeAbscissae[6], kLargeAbscissae[7]},
                      {nodes[4], nodes[5], nodes[6], nodes[7]}, clipped);
}

// ---- Wilcoxon tables --------------------------------------------------------------------------------------

using WilcoxonSeries = std::array<double, 11>;
// Rows for n = 25..29, 40, 60, 120, 200; n = 30 is the library's wsr_tail_cheb.
constexpr WilcoxonSeries kWilcoxon25 = {-5.150509,    -5.695528,    -1.437637,    -0.2611906,
                                        -0.07625722,  -0.02579892,  -0.01086876,  -0.002906543,
                                        -0.002354881, 0.0001007195, -0.0008437327};
constexpr WilcoxonSeries kWilcoxon26 = {-5.117622,    -5.635159,    -1.395167,    -0.2382823,
                                        -0.06531987,  -0.02060112,  -0.008203697, -0.001516523,
                                        -0.001431364, 0.0006384553, -0.0003238369};
constexpr WilcoxonSeries kWilcoxon27 = {-5.089731,    -5.584248,    -1.359966,    -0.2203696,
                                        -0.05753344,  -0.01761891,  -0.007096897, -0.001419108,
                                        -0.001581214, 0.0003033766, -0.0005901441};
constexpr WilcoxonSeries kWilcoxon28 = {-5.065046,    -5.539163,    -1.328939,    -0.2046376,
                                        -0.05061515,  -0.01469271,  -0.005711578, -0.0008389153,
                                        -0.001250575, 0.0004047245, -0.0005128555};
constexpr WilcoxonSeries kWilcoxon29 = {-5.043413,    -5.499756,    -1.302137,    -0.1915129,
                                        -0.04516329,  -0.01260064,  -0.004817269, -0.000547813,
                                        -0.001111668, 0.0004093451, -0.000513586};
constexpr WilcoxonSeries kWilcoxon40 = {-4.904809,     -5.248327,    -1.136698,    -0.1170982,
                                        -0.01824427,   -0.003888648, -0.001344929, 0.0002790407,
                                        -0.0004619858, 0.0003359121, -0.0002883026};
constexpr WilcoxonSeries kWilcoxon60 = {-4.809656,     -5.077191,    -1.029402,     -0.07507931,
                                        -0.006506226,  -0.001391278, -0.0004263635, 0.0002302271,
                                        -0.0002384348, 0.0001865587, -0.0001622355};
constexpr WilcoxonSeries kWilcoxon120 = {-4.729426,    -4.934426,     -0.9433231,    -0.04492504,
                                         1.673948e-05, -0.0006077014, -7.215768e-05, 9.086734e-05,
                                         -8.44798e-05, 6.705028e-05,  -5.828507e-05};
constexpr WilcoxonSeries kWilcoxon200 = {-4.70024,      -4.88308,      -0.9132168,    -0.03512684,
                                         0.001726342,   -0.0005189796, -1.628659e-06, 4.261786e-05,
                                         -4.002498e-05, 3.146287e-05,  -2.727576e-05};
constexpr const WilcoxonSeries* kWilcoxon25To29[] = {&kWilcoxon25, &kWilcoxon26, &kWilcoxon27, &kWilcoxon28,
                                                     &kWilcoxon29};

double wilcoxonSeries(const WilcoxonSeries& c, double s) {
    // Maps s from 0 to 4 onto [-1, 1], for example s = 1 to -0.5; anything above 4 takes the value
    // at 4.
    return chebyshevSeries(c, std::min(s / 2.0 - 1.0, 1.0));
}

double wilcoxonExact(double s, long n) {
    // Undoes the standardization to find a whole rank sum in the lower half, then looks up its log
    // probability; by symmetry that equals the upper tail at s. For n = 5, mu is 7.5 and sigma
    // about 3.708, so T = 2 arrives as s = 1.483 and comes back as w = 2. Rounding absorbs small
    // floating-point differences. The rows start at n = 5, so n must be 5 to 24.
    const auto& row = rank_tail_tables::kWilcoxonRows[n - 5];
    const double mu = n * (n + 1) / 4.0;
    // Nearest integer, halves upward; negative (or NaN) counts as 0.
    const double w = std::floor(mu - s * rank_tail_tables::kWilcoxonSigma[n - 5] + 0.5);
    // Keeps the index inside the row at both ends: an s far out in the tail reads entry 0, the
    // smallest rank sum.
    const long index = w > 0.0 ? static_cast<long>(std::min(w, static_cast<double>(row.count - 1))) : 0;
    return row.logCdf[index];
}

// Ranks 1..n (midranks for ties) of the values, in their own order; returns the tie sum of t^3 - t.
double midranksInPlace(NumVector<double>& values, NumVector<double>& ranks) {
    const long n = values.count();
    // The original positions travel through the sort with the values, so the ranks can be put back
    // in input order. For 5, 2, 5 the sorted values are 2, 5, 5 with ranks 1, 2.5, 2.5; the result
    // is 2.5, 1, 2.5 and the tie sum 2^3 - 2 = 6. The order of equal values in the sort does not
    // matter, as they share one rank. The contents of `values` are lost: it ends up holding the
    // sorted ranks.
    NumVector<double> positions(n);
    for (long i = 0; i < n; ++i) positions[i] = static_cast<double>(i);
    sort2(values, positions);
    double ties = 0.0;
    crank(values, ties);
    ranks.resize(n);
    for (long i = 0; i < n; ++i) ranks[static_cast<long>(positions[i])] = values[i];
    return ties;
}

}  // namespace

// ---- Mann-Whitney
// ------------------------------------------------------------------------------------------

double mann_whitney_tail(double s, long n1, long n2) {
    // The tables are keyed with the smaller size first.
    const long a = std::min(n1, n2), b = std::max(n1, n2);
    if (a >= 5 && a <= 14) {
        // Size 5 has its own tables up to b = 29, sizes 6 to 14 only b = 15. Beyond that the
        // tables for 15, 30 and 100 are interpolated, so (5, 29) is read directly and (6, 16) is
        // interpolated.
        const long lastDirect = a == 5 ? 29 : 15;
        if (b <= lastDirect) return mannWhitneyTable(s, a, b);
        return interpolateInverseSize(mannWhitneyTable(s, a, 15), mannWhitneyTable(s, a, 30),
                                      mannWhitneyTable(s, a, 100), static_cast<double>(b));
    }
    return largeSampleTail(s, a, b);
}

void mann_whitney_test(const NumVector<double>& x, long, const NumVector<double>& y, long& m, double& U,
                       double& both, double& left, double& right) {
    both = left = right = 0.0;
    const long n1 = x.count();
    m = y.count();
    // The smallest tabulated size is 5, so smaller samples must leave here; mann_whitney_tail
    // would otherwise send them to the large-sample table.
    if (n1 < 5 || m < 5) {
        both = left = right = 1.0;
        return;
    }
    const long N = n1 + m;
    NumVector<double> pooled(N), ranks;
    std::copy(x.begin(), x.end(), pooled.begin());
    std::copy(y.begin(), y.end(), pooled.begin() + n1);
    // x fills the first n1 places of the pool and the ranks keep that order, so the first n1 ranks
    // are those of x. The pooled values are gone after this call.
    const double ties = midranksInPlace(pooled, ranks);
    double r1 = 0.0;
    for (long i = 0; i < n1; ++i) r1 += ranks[i];
    const double n1d = static_cast<double>(n1), md = static_cast<double>(m), Nd = static_cast<double>(N);
    // r1 - n1(n1 + 1)/2 counts the pairs with x above y; taking it from n1 * m leaves those with x
    // below y. For x = 1..5 and y = 6..10, r1 = 15 and U = 25 + 15 - 15 = 25, the maximum.
    U = n1d * md + n1d * (n1d + 1.0) / 2.0 - r1;
    const double mu = n1d * md / 2.0;
    // Ties reduce the variance. Without them sigma squared comes to n1 m (N + 1) / 12: for two
    // samples of 5, V = 82.5 and sigma squared = 25 / 90 * 82.5 = 22.92. When all ten values are
    // equal the tie sum is 990 and V is 0.
    const double V = Nd * (Nd * Nd - 1.0) / 12.0 - ties / 12.0;
    const double sigma = std::sqrt(n1d * md / Nd / (Nd - 1.0) * V);
    // Written as a negation so that a NaN sigma also takes this exit, before the division by
    // sigma.
    if (!(sigma > 0.0)) {
        both = left = right = 1.0;  // every value equal: no evidence either way
        return;
    }
    double pl = 0.0, pg = 0.0;
    rankTailProbabilities(
        U, mu, sigma, [&](double s) { return mann_whitney_tail(s, n1, m); }, pl, pg);
    both = std::min(1.0, floored(2.0 * std::min(pl, pg)));
    // The sides swap here because a large U means that x lies below y: the upper tail of U is the
    // left-tail evidence.
    left = floored(pg);
    right = floored(pl);
}

// ---- Wilcoxon
// ----------------------------------------------------------------------------------------------

double wilcoxon_tail(double s, long n) {
    // A log tail of 0 is a probability of 1, that is, no evidence.
    if (n < 5) return 0.0;
    if (n <= 24) return wilcoxonExact(s, n);
    if (n < 30) return wilcoxonSeries(*kWilcoxon25To29[n - 25], s);
    if (n == 30) return wsr_tail_cheb(&s);
    // A quartic in 1/n through five sizes. Past n = 200 the argument moves only from 0.005 towards
    // 0, so the extrapolation stays short.
    const double f30 = wsr_tail_cheb(&s);
    return neville<5>({1.0 / 30, 1.0 / 40, 1.0 / 60, 1.0 / 120, 1.0 / 200},
                      {f30, wilcoxonSeries(kWilcoxon40, s), wilcoxonSeries(kWilcoxon60, s),
                       wilcoxonSeries(kWilcoxon120, s), wilcoxonSeries(kWilcoxon200, s)},
                      1.0 / static_cast<double>(n));
}

namespace {

// Table probabilities of a signed-rank sum T of n nonzero differences (n >= 5).
void signedRankTableProbabilities(double T, long n, double& both, double& left, double& right) {
    // Mean and sigma depend on n alone. wilcoxonExact recovers T from s with its own mean and
    // sigma table, so a change to either formula here would make it read the wrong entry.
    const double nd = static_cast<double>(n);
    const double mu = nd * (nd + 1.0) / 4.0;
    const double sigma = std::sqrt(nd * (nd + 1.0) * (2.0 * nd + 1.0) / 24.0);
    double pl = 0.0, pg = 0.0;
    rankTailProbabilities(
        T, mu, sigma, [n](double s) { return wilcoxon_tail(s, n); }, pl, pg);
    both = std::min(1.0, floored(2.0 * std::min(pl, pg)));
    // No swap as in the Mann-Whitney test: a small T means that the values lie below the
    // reference, which is the left side already.
    left = floored(pl);
    right = floored(pg);
}

}  // namespace

void wilcoxon_signed_rank(const NumVector<double>& x, long, double e, double& T, double& both, double& left,
                          double& right) {
    both = left = right = 0.0;
    long n = 0;
    // This count sizes the vectors below, so it must use the same comparison as the filling loop,
    // or that loop would run past their end.
    for (double v : x) n += v == e ? 0 : 1;
    if (x.count() < 5 || n <= 4) {
        both = left = right = 1.0;
        return;
    }
    NumVector<double> deviations(n), ranks;
    NumVector<double> above(n);
    long k = 0;
    for (double v : x) {
        if (v == e) continue;
        // Both vectors share the index k, which advances only with the second store.
        deviations[k] = std::fabs(v - e);
        above[k++] = v > e ? 1.0 : 0.0;
    }
    midranksInPlace(deviations, ranks);
    double sum = 0.0;
    // For x = 1, 3, 6, 7, 9 and e = 4 the deviations 3, 1, 2, 3, 5 rank 3.5, 1, 2, 3.5, 5; the
    // last three values lie above e, so T = 2 + 3.5 + 5 = 10.5.
    for (long i = 0; i < n; ++i) sum += above[i] * ranks[i];
    T = sum;
    signedRankTableProbabilities(T, n, both, left, right);
}

void wilcoxon_paired(const NumVector<double>& x, const NumVector<double>& y, double& T, double& both,
                     double& left, double& right) {
    both = left = right = 0.0;
    if (x.count() != y.count()) numericsFail(distmsg::kPairedSizes);
    const NumVector<double> signs = paired_signs(x, y);
    const NumVector<double> differences = paired_differences(x, y);
    long n = 0;
    // Zero differences must go before ranking, since they would take the lowest ranks and shift
    // the others; signs and absolute values are compacted together to stay aligned.
    for (double d : differences) n += d == 0.0 ? 0 : 1;
    NumVector<double> keptSigns(n), keptAbs(n);
    long k = 0;
    for (long i = 0; i < differences.count(); ++i) {
        if (differences[i] == 0.0) continue;
        keptSigns[k] = signs[i];
        keptAbs[k++] = std::fabs(differences[i]);
    }
    const NumVector<double> signedRanks = signed_ranks(keptSigns, rank_values(keptAbs));
    const double sum = sum_positive(signedRanks);
    const double nd = static_cast<double>(n);
    // Unlike the one-sample test, T is still reported when there are too few differences for a
    // probability.
    if (n <= 4) {
        both = left = right = 1.0;
    } else if (n >= 15) {
        const double mu = nd * (nd + 1.0) / 4.0;
        const double z = (sum - mu) / std::sqrt(nd * (nd + 1.0) * (2.0 * nd + 1.0) / 24.0);
        const Normaldist normal(0.0, 1.0);
        left = cdf(normal, z);
        // Taken at -z rather than as 1 - left, which would lose the digits of a very small right
        // tail.
        right = cdf(normal, -z);
        both = std::min(1.0, 2.0 * std::min(left, right));
    } else {
        signedRankTableProbabilities(sum, n, both, left, right);
    }
    T = sum;
}

// ---- Kruskal-Wallis and Friedman --------------------------------------------------------------------------

void kruskal_wallis(const zoridMatrix<double>& M, double& H, double& p) {
    const long r = M.nrows(), k = M.ncols();
    if (r < 2 || k < 2) numericsFail(distmsg::kRankTestTooSmall);
    // Pool the present values column by column; the companion keeps each value's group.
    long N = 0;
    // Counted first because the pool is allocated once at its exact size; the filling loop must
    // skip the same NaN entries.
    for (long i = 0; i < r; ++i)
        for (long j = 0; j < k; ++j) N += std::isnan(M[i][j]) ? 0 : 1;
    if (N < 2) numericsFail(distmsg::kRankTestTooSmall);
    NumVector<double> pooled(N), groups(N), ranks;
    long at = 0;
    for (long j = 0; j < k; ++j)
        for (long i = 0; i < r; ++i)
            if (!std::isnan(M[i][j])) {
                pooled[at] = M[i][j];
                groups[at++] = static_cast<double>(j);
            }
    // The ranks come back in pool order, so ranks[i] still belongs to groups[i].
    const double ties = midranksInPlace(pooled, ranks);
    std::vector<double> rankSums(k, 0.0), sizes(k, 0.0);
    for (long i = 0; i < N; ++i) {
        rankSums[static_cast<long>(groups[i])] += ranks[i];
        sizes[static_cast<long>(groups[i])] += 1.0;
    }
    double G = 0.0;
    // A column with no present value would give 0 / 0, so it adds nothing.
    for (long j = 0; j < k; ++j)
        if (sizes[j] > 0.0) G += rankSums[j] * rankSums[j] / sizes[j];
    const double Nd = static_cast<double>(N);
    // This is 1 without ties and falls to 0 when every value is equal: for N = 4 the tie sum is 60
    // and so is N^3 - N. The check below prevents a division by zero.
    const double correction = 1.0 - ties / (Nd * Nd * Nd - Nd);
    if (!(correction > 0.0)) {
        H = 0.0;  // every value equal
        p = 1.0;
        return;
    }
    // For columns {1, 2} and {3, 4} the rank sums are 3 and 7, G = 4.5 + 24.5 = 29 and H = 12 * 29
    // / 20 - 15 = 2.4. Rounding could push a zero H slightly negative, hence the lower limit.
    H = std::max(0.0, (12.0 * G / (Nd * (Nd + 1.0)) - 3.0 * (Nd + 1.0)) / correction);
    Chisqdist chisq(static_cast<double>(k - 1));
    // The upper incomplete gamma function at half the degrees of freedom and half of H is the
    // chi-square upper tail, computed directly so that small p-values keep their digits.
    p = H <= 0.0 ? 1.0 : chisq.gammq(0.5 * chisq.nu, 0.5 * H);
}

void friedman_test(const zoridMatrix<double>& M, double& Q, double& left, double& right, double& both) {
    Q = 0.0;
    const long b = M.nrows(), k = M.ncols();
    if (b < 2 || k < 2) numericsFail(distmsg::kRankTestTooSmall);
    std::vector<double> rankSums(k, 0.0);
    double cubes = 0.0;
    NumVector<double> block(k), ranks, counts;
    for (long i = 0; i < b; ++i) {
        // Refilled for each row because ranking overwrites it; ranks are taken within a row, never
        // across rows.
        std::copy_n(M[i], k, block.begin());
        midranksInPlace(block, ranks);
        for (long j = 0; j < k; ++j) rankSums[j] += ranks[j];
        NumVector<double> sortedRanks = ranks;
        // tie_counts finds runs of neighbours, and its own sort is triggered only by the first two
        // values, so the ranks are sorted here first.
        sort(sortedRanks);
        tie_counts(sortedRanks, counts);
        // An untied value counts as a run of 1, so a row without ties adds exactly k.
        for (double c : counts) cubes += c * c * c;
    }
    const double bd = static_cast<double>(b), kd = static_cast<double>(k);
    double squares = 0.0;
    for (double R : rankSums) squares += R * R;
    // Without ties, cubes equals b k and D reduces to b k (k + 1). Two rows both ranked 1, 2, 3
    // give column sums 2, 4, 6, squares = 56, A = 672 - 576 = 96, D = 24 and Q = 4, the maximum
    // b(k - 1).
    const double A = 12.0 * squares - 3.0 * bd * bd * kd * (kd + 1.0) * (kd + 1.0);
    const double D = (bd * kd - cubes) / (kd - 1.0) + bd * kd * (kd + 1.0);
    // If every row is fully tied, D is 0; the untied form then gives 0 as well, because the column
    // sums are all equal.
    Q = A >= 0.0 && D > 0.0 ? A / D : 12.0 * squares / (bd * kd * (kd + 1.0)) - 3.0 * bd * (kd + 1.0);
    Q = std::max(Q, 0.0);  // a sum of squares; rounding must not make it negative
    Chisqdist chisq(kd - 1.0);
    left = chisq.cdf(Q);
    right = chisq.gammq(0.5 * chisq.nu, 0.5 * Q);
    both = std::min(1.0, 2.0 * std::min(left, right));
}

}  // namespace norvatek
