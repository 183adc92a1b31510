#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "distributions/ZoridStatDistributions.h"
#include "numerics/NumericsError.h"
#include "numerics/specfun.h"
#include "segmentation/SegmentationTestSupport.h"
#include "segmentation/finitemixture/FiniteMixNumerics.h"

namespace norvatek::fm {
namespace {

TEST(FiniteMixRandom, SeededStreamsRepeatAndStayInside) {
    const auto draws = [](long x, long y, long z) {
        seedUniform(x, y, z);
        std::vector<double> u(10000);
        for (double& v : u) v = uniform();
        return u;
    };
    const std::vector<double> a = draws(123, 456, 789);
    EXPECT_EQ(a, draws(123, 456, 789));
    EXPECT_NE(a, draws(124, 456, 789));
    double mean = 0.0;
    for (double u : a) {
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        mean += u / 10000;
    }
    EXPECT_NEAR(mean, 0.5, 0.01);  // uniform, not the mean of three draws
}

TEST(FiniteMixSpecialFunctions, MatchR) {
    const auto ref = testing::loadReference("engine/engine_reference.txt");
    const auto& x = ref.at("digamma_x");
    for (std::size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(x[i]);
        long flag = -1;
        // The series stops at the x^-6 term: from 8.5 on the next term, 1/(240 x^8), is below 1.5e-10.
        EXPECT_NEAR(digamma(x[i], flag), ref.at("digamma")[i],
                    1.5e-10 * std::max(1.0, std::abs(ref.at("digamma")[i])));
        EXPECT_EQ(flag, 0);
        EXPECT_NEAR(gammln(x[i]), ref.at("lgamma")[i], 1e-10 * std::max(1.0, std::abs(ref.at("lgamma")[i])));
    }
    long flag = 0;
    EXPECT_EQ(digamma(0.0, flag), 0.0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(digamma(-1.0, flag), 0.0);
    EXPECT_EQ(flag, 1);
    EXPECT_DOUBLE_EQ(digamma(1e-5, flag), -0.5772156649 - 1.0 / 1e-5);  // the pole term alone
    try {
        gammln(0.0);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad arg in gammln");
    }
}

TEST(FiniteMixSolvers, MatchScipy) {
    // scipy.optimize.minimize(f, [-1.2, 1], method="BFGS", gtol=1e-10) on Rosenbrock: (1, 1) to 1e-5;
    // on (x0 - 3)^2 + 2 (x1 + 1)^2 + x0 x1 from (0, 0): (4, -2).
    const struct {
        Function f;
        NumVector<double> start;
        double x0, x1, tolerance;
    } minima[] = {
        {[](const NumVector<double>& x) {
             return (1 - x[0]) * (1 - x[0]) + 100 * std::pow(x[1] - x[0] * x[0], 2);
         },
         {-1.2, 1.0},
         1.0,
         1.0,
         1e-4},
        {[](const NumVector<double>& x) {
             return std::pow(x[0] - 3, 2) + 2 * std::pow(x[1] + 1, 2) + x[0] * x[1];
         },
         {0.0, 0.0},
         4.0,
         -2.0,
         1e-6},
    };
    for (const auto& m : minima) {
        NumVector<double> p = m.start;
        int iterations = 0;
        double fret = 0.0;
        dfpmin(p, 1e-10, iterations, fret, m.f);
        EXPECT_NEAR(p[0], m.x0, m.tolerance);
        EXPECT_NEAR(p[1], m.x1, m.tolerance);
    }
    // scipy.optimize.root(F, [1, -1.7], method="hybr"): (1.0041687384746592, -1.72963728702587).
    const VectorFunction F = [](const NumVector<double>& x) {
        return NumVector<double>{x[0] * x[0] + x[1] * x[1] - 4, std::exp(x[0]) + x[1] - 1};
    };
    NumVector<double> x = {1.0, -1.7};
    bool check = true;
    broydn(x, check, F);
    EXPECT_FALSE(check);
    EXPECT_NEAR(x[0], 1.0041687384746592, 1e-9);
    EXPECT_NEAR(x[1], -1.72963728702587, 1e-9);
    // Started at an exact root it returns at once.
    NumVector<double> root = {2.0, 0.0};
    const VectorFunction G = [](const NumVector<double>& v) { return NumVector<double>{v[0] - 2.0, v[1]}; };
    broydn(root, check, G);
    EXPECT_EQ(root[0], 2.0);
    EXPECT_FALSE(check);
}

TEST(FiniteMixSolvers, StepBackFromValuesThatOverflow) {
    // From (10, 10) the minimiser's long first steps reach points where exp overflows: the line search steps
    // back from the infinite values (it used to turn them into a step of NaN and search on for ever) and
    // the minimum (log 5, 2) is still found.
    NumVector<double> p = {10.0, 10.0};
    int iterations = 0;
    double fret = 0.0;
    dfpmin(p, 1e-10, iterations, fret,
           [](const NumVector<double>& x) { return std::exp(x[0]) - 5 * x[0] + std::cosh(x[1] - 2); });
    EXPECT_NEAR(p[0], std::log(5.0), 1e-5);
    EXPECT_NEAR(p[1], 2.0, 1e-5);
    EXPECT_NEAR(fret, 6 - 5 * std::log(5.0), 1e-9);
}

TEST(FiniteMixSolvers, Failures) {
    // A function that does not depend on the point has no descent direction.
    NumVector<double> p = {1.0, 2.0};
    int iterations = 0;
    double fret = 0.0;
    try {
        dfpmin(p, 1e-10, iterations, fret, [](const NumVector<double>&) { return 3.0; });
        FAIL();
    } catch (const NumericsError& error) {
        EXPECT_STREQ(error.what(), "Roundoff problem in lnsrch.");
    }
    NumVector<double> x = {1.0, 1.0};
    bool check = false;
    try {
        // The second unknown does not enter: a zero column.
        broydn(x, check, [](const NumVector<double>& v) { return NumVector<double>{v[0] - 3.0, 2 * v[0]}; });
        FAIL();
    } catch (const NumericsError& error) {
        EXPECT_STREQ(error.what(), "singular Jacobian in broydn");
    }
}

}  // namespace
}  // namespace norvatek::fm
