#include <gtest/gtest.h>

#include <cmath>

#include "numerics/NumericsError.h"
#include "segmentation/finitemixture/FiniteMixNumerics.h"

namespace norvatek::fm {
namespace {

TEST(FiniteMixRandom, SeededStreamsRepeatAndStayInside) {
    FiniteMixRandom a(123, 456, 789), b(123, 456, 789), c(124, 456, 789);
    double mean = 0.0;
    bool differs = false;
    for (int i = 0; i < 10000; ++i) {
        const double u = a.next();
        EXPECT_EQ(u, b.next());
        differs = differs || u != c.next();
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        mean += u / 10000;
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(mean, 0.5, 0.01);  // uniform, not the mean of three draws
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
