// Rank tests. Expected values from base R 4.x (wilcox.test, kruskal.test, friedman.test, pchisq) as noted
// per case; exact null distributions for the tail checks are computed here by dynamic programming (the
// same numbers as R pwilcox and psignrank).
#include "distributions/RankTests.h"

#include <cmath>
#include <vector>

#include "DistributionsTestSupport.h"

namespace norvatek {
namespace {

using test::relativelyClose;
using test::thrownText;
using test::Triple;
using test::vec;

// P(U = u), u = 0..ab, U the number of (x, y) pairs with x below y for samples of sizes a and b.
std::vector<double> rankSumDistribution(long a, long b) {
    // p[i][j][u] by the last value of the pooled ordered sample: from x (then it exceeds no y... ) or y.
    std::vector<std::vector<std::vector<double>>> p(a + 1, std::vector<std::vector<double>>(b + 1));
    for (long i = 0; i <= a; ++i)
        for (long j = 0; j <= b; ++j) {
            p[i][j].assign(i * j + 1, 0.0);
            if (i == 0 || j == 0) {
                p[i][j][0] = 1.0;
                continue;
            }
            // The largest pooled value is a y (probability j/(i+j)): it lies above all i x values.
            const double fromY = static_cast<double>(j) / (i + j), fromX = 1.0 - fromY;
            for (long u = 0; u <= i * (j - 1); ++u) p[i][j][u + i] += fromY * p[i][j - 1][u];
            for (long u = 0; u <= (i - 1) * j; ++u) p[i][j][u] += fromX * p[i - 1][j][u];
        }
    return p[a][b];
}

// P(W = w) for the signed-rank sum of n ranks.
std::vector<double> signedRankDistribution(long n) {
    std::vector<double> p{1.0};
    for (long k = 1; k <= n; ++k) {
        std::vector<double> next(p.size() + k, 0.0);
        for (std::size_t w = 0; w < p.size(); ++w) {
            next[w] += 0.5 * p[w];
            next[w + k] += 0.5 * p[w];
        }
        p = next;
    }
    return p;
}

// Largest |exp(tail(s_v)) - P(V >= v)| over the lattice points s_v >= 0 of a statistic with the given
// null distribution.
template <typename Tail>
double largestTailError(const std::vector<double>& pmf, double mu, double sigma, const Tail& tail) {
    double upper = 0.0, worst = 0.0;
    for (long v = static_cast<long>(pmf.size()) - 1; v >= 0; --v) {
        upper += pmf[v];
        const double s = (v - mu) / sigma;
        if (s < 0.0) break;
        worst = std::max(worst, std::fabs(std::exp(tail(s)) - upper));
    }
    return worst;
}

TEST(MannWhitney, SeparatedSamples) {
    double U = -1, both, left, right;
    long m = 0;
    mann_whitney_test(vec({1, 2, 3, 4, 5}), 5, vec({6, 7, 8, 9, 10}), m, U, both, left, right);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(U, 25.0);
    // The (5, 5) table at its scale: the sum of its coefficients, ln(1/252) to seven digits.
    EXPECT_NEAR(mann_whitney_tail(2.611165, 5, 5), -5.5294292673, 1e-9);
    EXPECT_NEAR(left, 0.0039683, 1e-7);
    EXPECT_NEAR(right, 0.9960317, 1e-7);
    EXPECT_NEAR(both, 0.0079365, 1e-7);
    // Swapped samples: U becomes n m - U, left and right trade places.
    double U2, both2, left2, right2;
    mann_whitney_test(vec({6, 7, 8, 9, 10}), 5, vec({1, 2, 3, 4, 5}), m, U2, both2, left2, right2);
    EXPECT_EQ(U2, 0.0);
    EXPECT_DOUBLE_EQ(left2, right);
    EXPECT_DOUBLE_EQ(right2, left);
}

TEST(MannWhitney, AgreesWithExactR) {
    struct Case {
        const char* call;
        std::vector<double> x, y;
        double U, left, right;
    };
    const Case cases[] = {
        // W = 76 pairs with x above y, so U = 9 * 12 - 76.
        {"wilcox.test(x, y, alternative = \"less\" / \"greater\")",
         {1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30},
         {0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.07, 3.14, 1.28, 2.2, 0.94, 1.11},
         108 - 76,
         0.94447317388493857,
         0.064267002347497715},
        // set.seed(3); xa <- round(rnorm(7), 4); ya <- round(rnorm(20, 0.8), 4): W = 35; (7, 20) is
        // interpolated in 1/b between the (7, 15), (7, 30) and (7, 100) tables.
        {"wilcox.test(xa, ya, ...)",
         {-0.9619, -0.2925, 0.2588, -1.1521, 0.1958, 0.0301, 0.0854},
         {1.9166, -0.4189, 2.0674, 0.0552, -0.3312, 0.0836, 1.0527,  0.952,  0.4923, -0.153,
          0.1518, 2.0243,  0.9998, 0.2215, -0.1423, 0.5963, -0.8665, 0.3155, 0.0589, 1.9606},
         140 - 35,
         0.027447270925531796,
         0.9761010326227717},
    };
    for (const Case& c : cases) {
        double U = 0, both, left, right;
        long m = 0;
        mann_whitney_test(vec(c.x), 0, vec(c.y), m, U, both, left, right);
        EXPECT_EQ(U, c.U) << c.call;
        EXPECT_NEAR(left, c.left, 2e-3) << c.call;
        EXPECT_NEAR(right, c.right, 2e-3) << c.call;
        EXPECT_NEAR(both, std::min(1.0, 2 * std::min(c.left, c.right)), 4e-3) << c.call;
    }
}

TEST(MannWhitney, TailsFollowTheExactDistribution) {
    // Direct tables, tables interpolated in 1/b, and the large-sample branch.
    const std::pair<long, long> sizes[] = {{5, 5},   {5, 12},  {5, 29},  {5, 40},  {6, 11},  {7, 15},
                                           {7, 16},  {8, 45},  {10, 10}, {12, 70}, {14, 14}, {14, 150},
                                           {15, 15}, {15, 22}, {20, 25}, {30, 30}, {40, 60}};
    for (const auto& [a, b] : sizes) {
        const double mu = a * b / 2.0, sigma = std::sqrt(a * b * (a + b + 1) / 12.0);
        const double error = largestTailError(rankSumDistribution(a, b), mu, sigma,
                                              [a, b](double s) { return mann_whitney_tail(s, a, b); });
        EXPECT_LT(error, 2e-3) << a << ", " << b;
        EXPECT_EQ(mann_whitney_tail(1.1, a, b), mann_whitney_tail(1.1, b, a));
    }
    // The large-sample table is reproduced at its knots, and s above 4 reads as 4.
    EXPECT_NEAR(mann_whitney_tail(0.75, 15, 15), -1.445, 1e-9);
    EXPECT_NEAR(mann_whitney_tail(3.0, 30, 100), -6.71117, 1e-9);
    EXPECT_EQ(mann_whitney_tail(5.0, 15, 15), mann_whitney_tail(4.0, 15, 15));
}

TEST(MannWhitney, SmallOrConstantSamples) {
    double U = -7, both, left, right;
    long m = 0;
    mann_whitney_test(vec({1, 2, 3, 4}), 4, vec({1, 2, 3, 4, 5, 6}), m, U, both, left, right);
    EXPECT_EQ(m, 6);
    EXPECT_EQ(U, -7);
    EXPECT_EQ(both, 1.0);
    mann_whitney_test(vec({2, 2, 2, 2, 2}), 5, vec({2, 2, 2, 2, 2}), m, U, both, left, right);
    EXPECT_EQ(U, 12.5);
    EXPECT_EQ(left, 1.0);
    EXPECT_EQ(right, 1.0);
}

TEST(Wilcoxon, OneSampleAgainstAMedian) {
    const NumVector<double> x = vec({1, 2, 3, 4, 5});
    double T = -1, both, left, right;
    wilcoxon_signed_rank(x, 5, 0.0, T, both, left, right);
    EXPECT_EQ(T, 15.0);
    EXPECT_NEAR(right, 0.031241748, 1e-9);
    EXPECT_NEAR(left, 0.968758252, 1e-9);
    EXPECT_NEAR(both, 0.062483496, 1e-9);
    EXPECT_EQ(test::values(x), (std::vector<double>{1, 2, 3, 4, 5}));
    T = -1;
    wilcoxon_signed_rank(vec({1, 2, 3, 4, 5, 5}), 6, 5.0, T, both, left, right);
    EXPECT_EQ(T, -1);
    EXPECT_EQ(both, 1.0);
    EXPECT_EQ(left, 1.0);
    EXPECT_EQ(right, 1.0);
}

TEST(Wilcoxon, TailsFollowTheExactDistribution) {
    EXPECT_EQ(wilcoxon_tail(0.0, 6), -0.6931);
    EXPECT_EQ(wilcoxon_tail(1.0, 3), 0.0);
    // The exact tables (n <= 24) hold four digits; the series from n = 25 on (fixed coefficients, not
    // generated) stay within 5e-3 of the exact tails.
    for (long n : {5L, 9L, 16L, 24L, 25L, 27L, 30L, 31L, 36L, 45L, 80L, 150L, 250L}) {
        const double mu = n * (n + 1) / 4.0, sigma = std::sqrt(n * (n + 1) * (2.0 * n + 1) / 24.0);
        const double error = largestTailError(signedRankDistribution(n), mu, sigma,
                                              [n](double s) { return wilcoxon_tail(s, n); });
        EXPECT_LT(error, n <= 24 ? 5e-4 : 5e-3) << n;
    }
    // At a tabulated size the interpolation in 1/n returns that row's series (numpy chebval at
    // x = 1.3/2 - 1 of the n = 40 and n = 200 rows).
    EXPECT_NEAR(wilcoxon_tail(1.3, 40), -2.3116727214389314, 1e-12);
    EXPECT_NEAR(wilcoxon_tail(1.3, 200), -2.331753035847, 1e-12);
}

TEST(Wilcoxon, PairedSamples) {
    // R: wilcox.test(qy, qx, paired = TRUE, alternative = "less" / "greater"), exact (n = 10).
    const NumVector<double> qx = vec({1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30, 2.2});
    const NumVector<double> qy = vec({0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29, 2.05});
    double T = 0, both, left, right;
    wilcoxon_paired(qx, qy, T, both, left, right);
    EXPECT_EQ(T, 5.0);
    EXPECT_NEAR(left, 0.009765625, 2e-4);  // the table holds four digits
    EXPECT_NEAR(right, 0.9931640625, 2e-4);

    // n = 18: the normal approximation, R wilcox.test(py, px, paired = TRUE, exact = FALSE, correct = FALSE)
    // with set.seed(5); px <- round(rnorm(18), 3); py <- round(px + rnorm(18, 0.4), 3).
    const NumVector<double> px = vec({-0.841, 1.384, -1.255, 0.07, 1.711, -0.603, -0.472, -0.635, -0.286,
                                      0.138, 1.228, -0.802, -1.08, -0.158, -1.072, -0.139, -0.597, -2.184});
    const NumVector<double> py = vec({-0.2, 1.525, 0.046, 1.412, 3.579, 0.504, 0.747, -0.528, 1.533, 2.037,
                                      0.971, -1.255, -0.364, 1.352, 1.543, 1.478, 1.282, -0.832});
    wilcoxon_paired(px, py, T, both, left, right);
    EXPECT_EQ(T, 164.0);
    EXPECT_TRUE(relativelyClose(left, 0.99968539808459433, 1e-10));
    EXPECT_TRUE(relativelyClose(right, 0.00031460191540566345, 1e-10));  // below the tables' 1e-4 floor
    EXPECT_TRUE(relativelyClose(both, 2 * 0.00031460191540566345, 1e-10));

    // Zero differences change nothing.
    NumVector<double> px2 =
        vec({-0.841, 1.384,  -1.255, 0.07,   1.711,  -0.603, -0.472, -0.635, -0.286, 0.138,
             1.228,  -0.802, -1.08,  -0.158, -1.072, -0.139, -0.597, -2.184, 7.0,    8.0});
    NumVector<double> py2 = vec({-0.2,  1.525,  0.046,  1.412, 3.579, 0.504, 0.747, -0.528, 1.533, 2.037,
                                 0.971, -1.255, -0.364, 1.352, 1.543, 1.478, 1.282, -0.832, 7.0,   8.0});
    double T2, both2, left2, right2;
    wilcoxon_paired(px2, py2, T2, both2, left2, right2);
    EXPECT_EQ(T2, T);
    EXPECT_EQ(left2, left);

    wilcoxon_paired(qx, qx, T, both, left, right);
    EXPECT_EQ(T, 0.0);
    EXPECT_EQ(both, 1.0);
    EXPECT_EQ(thrownText([&] {
                  wilcoxon_paired(vec({1, 2, 3}), vec({1, 2, 3, 4}), T, both, left, right);
              }),
              "The two vectors must have equal sizes for a paired test");
}

zoridMatrix<double> byColumns(const std::vector<std::vector<double>>& columns) {
    zoridMatrix<double> m(static_cast<long>(columns[0].size()), static_cast<long>(columns.size()));
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (std::size_t i = 0; i < columns[j].size(); ++i) m[i][j] = columns[j][i];
    return m;
}

TEST(KruskalWallis, SmallCaseAndPlantGrowth) {
    double H = 0, p = 0;
    kruskal_wallis(byColumns({{1, 2}, {3, 4}}), H, p);
    EXPECT_DOUBLE_EQ(H, 2.4);
    EXPECT_TRUE(relativelyClose(p, 0.12133525035848296, 1e-12));  // pchisq(2.4, 1, lower.tail = FALSE)

    // kruskal.test(weight ~ group, data = PlantGrowth)
    const zoridMatrix<double> plants =
        byColumns({{4.17, 5.58, 5.18, 6.11, 4.50, 4.61, 5.17, 4.53, 5.33, 5.14},
                   {4.81, 4.17, 4.41, 3.59, 5.87, 3.83, 6.03, 4.89, 4.32, 4.69},
                   {6.31, 5.12, 5.54, 5.50, 5.37, 5.29, 4.92, 6.15, 5.80, 5.26}});
    kruskal_wallis(plants, H, p);
    EXPECT_TRUE(relativelyClose(H, 7.9882287494437154, 1e-12));
    EXPECT_TRUE(relativelyClose(p, 0.01842375573147197, 1e-10));

    // A missing value leaves its group: kruskal.test on groups of 10, 9 and 10 values (trt1 without its
    // first value).
    zoridMatrix<double> missing = plants;
    missing[0][1] = std::numeric_limits<double>::quiet_NaN();
    double Hm = 0, pm = 0;
    kruskal_wallis(missing, Hm, pm);
    EXPECT_TRUE(relativelyClose(Hm, 7.2963181955051919, 1e-12));
    EXPECT_TRUE(relativelyClose(pm, 0.02603901997411635, 1e-10));

    kruskal_wallis(byColumns({{3, 3}, {3, 3}}), H, p);
    EXPECT_EQ(H, 0.0);
    EXPECT_EQ(p, 1.0);
    const char* tooSmall =
        "not enough observations in Kruskal Wallis Rank Sum Test - samples sizes and number of samples must "
        "be "
        "greater than 2";
    EXPECT_EQ(thrownText([&] { kruskal_wallis(byColumns({{1, 2, 3, 4, 5}}), H, p); }), tooSmall);
    EXPECT_EQ(thrownText([&] { kruskal_wallis(byColumns({{1}, {2}, {3}, {4}, {5}}), H, p); }), tooSmall);
    double Q, l, r, b;
    EXPECT_EQ(thrownText([&] { friedman_test(byColumns({{1, 2, 3, 4, 5}}), Q, l, r, b); }), tooSmall);
}

TEST(Friedman, SmallCasesAndRoundingTimes) {
    double Q = -1, left, right, both;
    zoridMatrix<double> m(2, 3);
    for (long i = 0; i < 2; ++i)
        for (long j = 0; j < 3; ++j) m[i][j] = j + 1.0;
    friedman_test(m, Q, left, right, both);
    EXPECT_DOUBLE_EQ(Q, 4.0);
    EXPECT_TRUE(relativelyClose(left, 0.8646647167633873, 1e-12));  // pchisq(4, 2)

    zoridMatrix<double> equal(3, 4, 2.0);
    friedman_test(equal, Q, left, right, both);
    EXPECT_NEAR(Q, 0.0, 1e-12);

    // friedman.test(RoundingTimes), the 22 x 3 matrix of its documentation example.
    const double times[22][3] = {
        {5.40, 5.50, 5.55}, {5.85, 5.70, 5.75}, {5.20, 5.60, 5.50}, {5.55, 5.50, 5.40}, {5.90, 5.85, 5.70},
        {5.45, 5.55, 5.60}, {5.40, 5.40, 5.35}, {5.45, 5.50, 5.35}, {5.25, 5.15, 5.00}, {5.85, 5.80, 5.70},
        {5.25, 5.20, 5.10}, {5.65, 5.55, 5.45}, {5.60, 5.35, 5.45}, {5.05, 5.00, 4.95}, {5.50, 5.50, 5.40},
        {5.45, 5.55, 5.50}, {5.55, 5.55, 5.35}, {5.45, 5.50, 5.55}, {5.50, 5.45, 5.25}, {5.65, 5.60, 5.40},
        {5.70, 5.65, 5.55}, {6.30, 6.30, 6.25}};
    zoridMatrix<double> rounding(22, 3);
    for (long i = 0; i < 22; ++i)
        for (long j = 0; j < 3; ++j) rounding[i][j] = times[i][j];
    friedman_test(rounding, Q, left, right, both);
    EXPECT_TRUE(relativelyClose(Q, 11.142857142857142, 1e-12));
    EXPECT_TRUE(relativelyClose(right, 0.003805040775511363, 1e-10));
    EXPECT_TRUE(relativelyClose(both, 2 * 0.003805040775511363, 1e-10));
}

TEST(RankVectors, Routines) {
    const NumVector<double> x = vec({1, 5, 3, 4}), y = vec({2, 5, 1, 4.5});
    EXPECT_EQ(test::values(paired_signs(x, y)), (std::vector<double>{1, 0, -1, 1}));
    EXPECT_EQ(test::values(paired_differences(x, y)), (std::vector<double>{1, 0, -2, 0.5}));
    EXPECT_EQ(test::values(abs_values(vec({-1, 2, -0.0}))), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(test::values(rank_values(vec({10, 30, 20, 30}))), (std::vector<double>{1, 3.5, 2, 3.5}));
    EXPECT_EQ(test::values(signed_ranks(vec({1, -1, 0}), vec({2, 3, 1}))), (std::vector<double>{2, -3, 1}));
    NumVector<double> unsorted = vec({3, 1, 3, 2, 3}), counts = vec({9});
    tie_counts(unsorted, counts);
    EXPECT_EQ(test::values(counts), (std::vector<double>{1, 1, 3}));
    NumVector<double> single = vec({1});
    tie_counts(single, counts);
    EXPECT_EQ(counts.count(), 3);
    EXPECT_EQ(sum_positive(vec({-1, 2, 3})), 5.0);
    EXPECT_EQ(sum_negative(vec({-1, 2, -3})), -4.0);
    EXPECT_EQ(count_nonzero(vec({0, 1, std::nan(""), 0})), 2);
    EXPECT_EQ(next_value_above(vec({5, 1, 3, 9}), 2.0), 3.0);
    EXPECT_EQ(next_value_above(vec({5, 1, 3, 9}), 5.0), 5.0);
    EXPECT_EQ(thrownText([&] {
                  paired_signs(vec({1}), vec({1, 2}));
              }),
              "The two vectors must have equal sizes for a paired test");
    EXPECT_EQ(thrownText([&] {
                  signed_ranks(vec({1}), vec({1, 2}));
              }),
              "The two vectors must have equal sizes for a paired test");
}

}  // namespace
}  // namespace norvatek
