#include "mixed/SplineSmoother.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MixedTestSupport.h"

namespace norvatek::additive {
namespace {

// The fixture's term (additive_models.R): 80 observations on 60 distinct values, with their ranks.
struct Term {
    std::vector<double> x, y, w, distinct;
    std::vector<Int> match;
    Int n = 0, nu = 0;

    Term() {
        const auto& ref = test::additiveReference();
        x = ref.at("sm_x");
        y = ref.at("sm_y");
        w = ref.at("sm_w");
        n = static_cast<Int>(x.size());
        distinct = x;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        nu = static_cast<Int>(distinct.size());
        for (double v : x)
            match.push_back(std::lower_bound(distinct.begin(), distinct.end(), v) - distinct.begin() + 1);
    }

    struct Result {
        double spar, df, c;
        std::vector<double> s, var;
        Int code;
    };
    Result smooth(double spar, double df) const {
        Result r{spar, df, 0.0, std::vector<double>(n), std::vector<double>(nu + 1), 0};
        std::vector<double> work(spline_work_size(n, nu));
        BsplineState state;
        r.code = spline_smoother(x.data(), y.data(), w.data(), n, match.data(), nu, r.spar, r.df, r.s.data(),
                                 r.c, r.var.data(), work.data(), state);
        return r;
    }
};

TEST(SplineSmoother, KnotPositions) {
    struct Case {
        Int nu, positions;
    };
    // 800 gives 139 where the base-2 logarithm of 140, rounded to single precision, falls just short.
    for (const auto& c :
         {Case{4, 4}, Case{49, 49}, Case{50, 49}, Case{51, 50}, Case{199, 99}, Case{200, 99}, Case{201, 100},
          Case{799, 139}, Case{800, 139}, Case{801, 140}, Case{3199, 199}, Case{3200, 200}, Case{10000, 205}})
        EXPECT_EQ(spline_knot_positions(c.nu), c.positions) << c.nu;

    // Both ends four times, interior positions xbar(1 + floor(i (nu - 1) / (m - 1))).
    std::vector<double> xbar(60);
    for (int k = 0; k < 60; ++k) xbar[k] = k / 59.0;
    std::vector<double> knots(66);
    Int count = 0;
    spline_knots(xbar.data(), 60, knots.data(), count);
    ASSERT_EQ(count, 52 + 6);
    EXPECT_EQ(std::count(knots.begin(), knots.begin() + count, 0.0), 4);
    EXPECT_EQ(std::count(knots.begin(), knots.begin() + count, 1.0), 4);
    EXPECT_EQ(knots[3 + 1], xbar[59 / 51]);
    EXPECT_EQ(knots[3 + 50], xbar[(50 * 59) / 51]);
}

TEST(SplineSmoother, AtAGivenSparMatchesSmoothSplineAfterCentring) {
    const Term term;
    ASSERT_EQ(term.nu, 60);
    for (int tenths : {4, 12}) {
        SCOPED_TRACE(tenths);
        const auto r = term.smooth(tenths / 10.0, 0.0);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.spar, tenths / 10.0);
        const auto& ref = test::additiveReference();
        const std::string tag = "sm_spar_" + std::to_string(tenths);
        const auto& s = ref.at(tag + "_s");
        const auto& var = ref.at(tag + "_var");
        for (Int i = 0; i < term.n; ++i) EXPECT_NEAR(r.s[i], s[term.match[i] - 1], 1e-8) << i;
        for (Int k = 0; k < term.nu; ++k) EXPECT_NEAR(r.var[k], var[k], 1e-8 * std::max(1.0, var[k])) << k;
        EXPECT_EQ(r.var[term.nu], 0.0);
        EXPECT_NEAR(r.df, ref.at(tag + "_df")[0], 1e-8 * r.df);
        double sw = 0, swy = 0;
        for (Int i = 0; i < term.n; ++i) sw += term.w[i], swy += term.w[i] * term.y[i];
        EXPECT_NEAR(r.c, swy / sw, 1e-15);
    }
}

TEST(SplineSmoother, TargetDegreesOfFreedomAndTheStraightLineLimit) {
    // smooth.spline(df = df + 1, control.spar = list(low = 1e-10, high = 1.5, tol = 1e-3, eps = 2.44e-4)):
    // its spar and trace.
    const Term term;
    for (int target : {3, 7}) {
        SCOPED_TRACE(target);
        const auto& want = test::additiveReference().at("sm_df_" + std::to_string(target));
        const auto r = term.smooth(0.0, target);
        EXPECT_NEAR(r.spar, want[0], 1e-3);
        EXPECT_NEAR(r.df + 1.0, target + 1.0, 0.02);  // the trace matches the target (df = trace - 1)
        EXPECT_NEAR(r.df + 1.0, want[1], 0.02);
    }
    // The largest spar of the search leaves nearly a straight line, which the centring removes: df near 1
    // (R: trace 2.001 at spar 1.5), s near 0.
    const auto straight = term.smooth(1.5, 0.0);
    EXPECT_NEAR(straight.df, 1.0, 0.005);
    for (double v : straight.s) EXPECT_NEAR(v, 0.0, 0.01);
    // Neither given: cross-validation chooses a spar inside the search interval.
    const auto cv = term.smooth(0.0, 0.0);
    EXPECT_GT(cv.spar, 0.0);
    EXPECT_LT(cv.spar, 1.5);
    EXPECT_GT(cv.df, 1.0);
}

TEST(SplineSmoother, MissingValuesGetZeroAndTooFewValuesAreRefused) {
    Term term;
    const auto full = term.smooth(0.6, 0.0);
    // A ninth observation whose value is missing: rank nu + 1, smooth 0, the fit of the others unchanged.
    term.x.push_back(NAN);
    term.y.push_back(100.0);
    term.w.push_back(1.0);
    term.match.push_back(term.nu + 1);
    term.n += 1;
    const auto withMissing = term.smooth(0.6, 0.0);
    ASSERT_EQ(withMissing.code, 0);
    EXPECT_EQ(withMissing.s.back(), 0.0);
    for (Int i = 0; i + 1 < term.n; ++i) EXPECT_EQ(withMissing.s[i], full.s[i]);
    EXPECT_EQ(withMissing.df, full.df);

    // Three distinct values cannot carry a penalized cubic spline: refused, nothing written.
    const std::vector<double> x = {1, 2, 3, 1}, y = {1, 0, 2, 1}, w(4, 1.0);
    const std::vector<Int> match = {1, 2, 3, 1};
    std::vector<double> s(4, 7.0), var(4, 7.0), work(spline_work_size(4, 3));
    double spar = 0, df = 2, c = 7.0;
    BsplineState state;
    EXPECT_EQ(spline_smoother(x.data(), y.data(), w.data(), 4, match.data(), 3, spar, df, s.data(), c,
                              var.data(), work.data(), state),
              kTooFewDistinctValues);
    EXPECT_EQ(s, std::vector<double>(4, 7.0));
    EXPECT_EQ(df, 2.0);
}

}  // namespace
}  // namespace norvatek::additive
