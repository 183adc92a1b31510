// Sign, t, F and variance test kernels against base R 4.x on one fixed pair of samples:
//   x <- c(5.1, 4.9, 6.2, 5.7, 6.0, 5.5, 4.8, 5.9); y <- c(4.2, 5.0, 4.7, 5.3, 4.4, 4.9, 5.1)
// Each row lists the R call with alternative = "two.sided", "less" and "greater" in that order.
#include "distributions/ParametricTests.h"

#include <functional>
#include <limits>

#include "DistributionsTestSupport.h"

namespace norvatek {
namespace {

using test::relativelyClose;
using test::Triple;
using test::vec;

const NumVector<double> kX = vec({5.1, 4.9, 6.2, 5.7, 6.0, 5.5, 4.8, 5.9});
const NumVector<double> kY = vec({4.2, 5.0, 4.7, 5.3, 4.4, 4.9, 5.1});

using Kernel = std::function<void(double&, double&, double&)>;

Triple run(const Kernel& kernel) {
    Triple t;
    kernel(t.both, t.left, t.right);
    return t;
}

struct ParametricCase {
    const char* call;
    Kernel kernel;
    Triple expected;
};

TEST(ParametricTests, AgreeWithR) {
    const ParametricCase cases[] = {
        {"t.test(x, mu = 5.2)",
         [](double& b, double& l, double& r) { ttest_one_sample(kX, 8, 5.2, b, l, r); },
         {0.13780416588793154, 0.93109791705603429, 0.06890208294396577}},
        {"t.test(x, y, var.equal = TRUE)",
         [](double& b, double& l, double& r) { ttest_two_sample(kX, 8, kY, 7, b, l, r); },
         {0.011699572187874818, 0.99415021390606262, 0.0058497860939374091}},
        {"t.test(x, y) (Welch)",
         [](double& b, double& l, double& r) { ttest_unequal_var(kX, 8, kY, 7, b, l, r); },
         {0.010620720817812205, 0.99468963959109391, 0.0053103604089061026}},
        // Two-tailed: 1 - (pf(1/Fmin, 7, 6) - pf(Fmin, 7, 6)); var.test's own two-sided value doubles the
        // smaller tail instead, which agrees only for equal sample sizes.
        {"var.test(x, y), less and greater",
         [](double& b, double& l, double& r) { variance_ratio_test(kX, 8, kY, 7, b, l, r); },
         {0.4689299730832468, 0.75759818548587787, 0.24240181451412213}},
        // 5 of 8 values above 5.3.
        {"binom.test(5, 8)",
         [](double& b, double& l, double& r) { sign_test(kX, 8, 5.3, b, l, r); },
         {0.72656250000000033, 0.85546875, 0.36328125000000017}},
        // pchisq(7 * var(x) / 0.25, 7) and its upper tail.
        {"pchisq(7 * var(x) / 0.25, 7)",
         [](double& b, double& l, double& r) { variance_test(kX, 8, 0.25, b, l, r); },
         {2 * 0.35101737646608511, 0.64898262353391489, 0.35101737646608511}},
    };
    for (const ParametricCase& c : cases) {
        const Triple t = run(c.kernel);
        EXPECT_TRUE(relativelyClose(t.both, c.expected.both, 1e-10)) << c.call << " two-tailed";
        EXPECT_TRUE(relativelyClose(t.left, c.expected.left, 1e-10)) << c.call << " left";
        EXPECT_TRUE(relativelyClose(t.right, c.expected.right, 1e-10)) << c.call << " right";
    }
}

TEST(ParametricTests, DegenerateSamplesGiveOnes) {
    const NumVector<double> one = vec({3.0});
    const NumVector<double> two = vec({3.0, 4.0});
    const NumVector<double> constant = vec({2.0, 2.0, 2.0, 2.0});
    const NumVector<double> spread = vec({1.0, 2.0, 4.0, 7.0});
    const Kernel degenerate[] = {
        [&](double& b, double& l, double& r) { sign_test(one, 1, 0.0, b, l, r); },
        [&](double& b, double& l, double& r) { ttest_one_sample(one, 1, 0.0, b, l, r); },
        [&](double& b, double& l, double& r) { variance_test(one, 1, 1.0, b, l, r); },
        [&](double& b, double& l, double& r) { ttest_two_sample(one, 1, spread, 4, b, l, r); },
        [&](double& b, double& l, double& r) { ttest_unequal_var(spread, 4, one, 1, b, l, r); },
        [&](double& b, double& l, double& r) { variance_ratio_test(spread, 4, two, 2, b, l, r); },
        [&](double& b, double& l, double& r) { ttest_one_sample(constant, 4, 1.0, b, l, r); },
        [&](double& b, double& l, double& r) { variance_test(constant, 4, 1.0, b, l, r); },
        [&](double& b, double& l, double& r) { ttest_two_sample(constant, 4, constant, 4, b, l, r); },
        [&](double& b, double& l, double& r) { ttest_unequal_var(spread, 4, constant, 4, b, l, r); },
        [&](double& b, double& l, double& r) { variance_ratio_test(constant, 4, spread, 4, b, l, r); },
        [&](double& b, double& l, double& r) { sign_test(constant, 4, 2.0, b, l, r); },
    };
    int i = 0;
    for (const Kernel& kernel : degenerate) {
        const Triple t = run(kernel);
        EXPECT_EQ(t.both, 1.0) << i;
        EXPECT_EQ(t.left, 1.0) << i;
        EXPECT_EQ(t.right, 1.0) << i;
        ++i;
    }
    // One constant sample is enough spread for the pooled test.
    const Triple pooled =
        run([&](double& b, double& l, double& r) { ttest_two_sample(constant, 4, spread, 4, b, l, r); });
    EXPECT_LT(pooled.both, 1.0);
}

TEST(ParametricTests, SignTestTails) {
    // Two above, two below: both = 2 P(X <= 2) = 1.375 would exceed 1 and is capped.
    Triple t = run([](double& b, double& l, double& r) { sign_test(vec({1, 2, 4, 5}), 4, 3.0, b, l, r); });
    EXPECT_EQ(t.both, 1.0);
    EXPECT_DOUBLE_EQ(t.left, 0.6875);
    EXPECT_DOUBLE_EQ(t.right, 0.6875);
    // Every value above: left 1, right 0.5^d, both 2 * 0.5^d. A value equal to the median is dropped,
    // NaN counts as different but not above.
    t = run([](double& b, double& l, double& r) { sign_test(vec({4, 5, 6, 7, 8, 3}), 6, 3.0, b, l, r); });
    EXPECT_DOUBLE_EQ(t.left, 1.0);
    EXPECT_TRUE(relativelyClose(t.right, 1.0 / 32, 1e-13));
    EXPECT_TRUE(relativelyClose(t.both, 2.0 / 32, 1e-13));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    t = run([&](double& b, double& l, double& r) { sign_test(vec({4, 5, nan}), 3, 3.0, b, l, r); });
    EXPECT_TRUE(relativelyClose(t.right, 0.5, 1e-13));  // P(X >= 2), X ~ binomial(3, 1/2)
}

TEST(ParametricTests, TinyTailsKeepTheirDigits) {
    // Sixty values above the median: right = 0.5^60, not 1 - (1 - 0.5^60) = 0.
    NumVector<double> above(60, 2.0);
    for (long i = 0; i < 60; ++i) above[i] = 2.0 + static_cast<double>(i);
    Triple t = run([&](double& b, double& l, double& r) { sign_test(above, 60, 1.0, b, l, r); });
    EXPECT_TRUE(relativelyClose(t.right, std::ldexp(1.0, -60), 1e-12));
    // R: x <- (1:30)/3; t.test(x, mu = -40, alternative = "greater")$p.value
    NumVector<double> thirds(30);
    for (long i = 0; i < 30; ++i) thirds[i] = (i + 1.0) / 3.0;
    t = run([&](double& b, double& l, double& r) { ttest_one_sample(thirds, 30, -40.0, b, l, r); });
    EXPECT_TRUE(relativelyClose(t.right, 1.5714477828315478e-36, 1e-9));
    EXPECT_EQ(t.left, 1.0);
}

TEST(ParametricTests, TailsFarFromTheNullAreZeroOrOne) {
    // Large samples put the statistic far into a tail, where the incomplete integrals' quadrature
    // underflows: the tails are 0 and 1 there, not -0 (and a left tail of -0 beside a right tail of 0).
    // scipy: x = [i % 10 for i in range(1000)]; stats.chi2.cdf(999 * var(x) / 0.1, 999) = 1.0, sf = 0.0
    NumVector<double> digits(1000);
    for (long i = 0; i < 1000; ++i) digits[i] = static_cast<double>(i % 10);
    Triple t = run([&](double& b, double& l, double& r) { variance_test(digits, 1000, 0.1, b, l, r); });
    EXPECT_EQ(t.left, 1.0);
    EXPECT_EQ(t.right, 0.0);
    EXPECT_FALSE(std::signbit(t.right));
    // 5,000 of 20,000 values above the median: scipy stats.binom.cdf(5000, 20000, 0.5) = 0.0 and
    // stats.binom.sf(4999, 20000, 0.5) = 1.0
    NumVector<double> quarter(20000);
    for (long i = 0; i < 20000; ++i) quarter[i] = i < 5000 ? 2.0 : 0.0;
    t = run([&](double& b, double& l, double& r) { sign_test(quarter, 20000, 1.0, b, l, r); });
    EXPECT_EQ(t.left, 0.0);
    EXPECT_FALSE(std::signbit(t.left));
    EXPECT_EQ(t.right, 1.0);
    EXPECT_EQ(t.both, 0.0);
}

TEST(ParametricTests, SecondSampleNeverReadPastItsEnd) {
    // A count larger than the vector is not trusted: the vector's own length is used.
    Triple a = run([](double& b, double& l, double& r) { ttest_two_sample(kX, 8, kY, 100, b, l, r); });
    Triple b = run([](double& b2, double& l, double& r) { ttest_two_sample(kX, 8, kY, 7, b2, l, r); });
    EXPECT_EQ(a.both, b.both);
    // A count equal to the first sample's size takes the first values of a longer second sample.
    const NumVector<double> longer = vec({4.2, 5.0, 4.7, 5.3, 4.4, 4.9, 5.1, 100.0, 200.0});
    a = run([&](double& b2, double& l, double& r) { ttest_unequal_var(kX, 8, longer, 8, b2, l, r); });
    const NumVector<double> head = vec({4.2, 5.0, 4.7, 5.3, 4.4, 4.9, 5.1, 100.0});
    b = run([&](double& b2, double& l, double& r) { ttest_unequal_var(kX, 8, head, 8, b2, l, r); });
    EXPECT_EQ(a.left, b.left);
}

TEST(ParametricTests, NegativeHypothesisedVarianceThrows) {
    double b = -1, l = -1, r = -1;
    EXPECT_EQ(test::thrownText([&] { variance_test(kX, 8, -1.0, b, l, r); }), "bad x2 in Chisqdist");
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(r, 0.0);
}

}  // namespace
}  // namespace norvatek
