// The backtracking line search the econometric maximisers and the finite-mixture solvers share: the steps it
// tries under each set of rules, points without a value, and directions that do not descend.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numerics/LineSearch.h"

namespace norvatek {
namespace {

// One unknown from 0 along p = 1 with slope -1 (g = -1, f(0) = 0); `value` gives f at each trial step,
// and the steps tried are kept.
struct Search {
    std::vector<double> steps;
    double x = 0.0, f = 0.0;
    bool check = false;

    template <typename Value>
    void run(Value value, LineSearchRules rules) {
        NumVector<double> xold = {0.0}, g = {-1.0}, p = {1.0}, out(1);
        lnsrch(xold, 0.0, g, p, out, f, 100.0, check,
               [&](const NumVector<double>& at) {
                   steps.push_back(at[0]);
                   return value(at[0]);
               },
               rules);
        x = out[0];
    }
};

constexpr LineSearchRules kCapped{}, kUncapped{.capQuadraticCut = false, .oldValueWhenStuck = false};

TEST(LineSearch, RulesOfTheFirstCutAndOfAStuckSearch) {
    // f(1) = -5e-5 misses the sufficient decrease (-1e-4); the quadratic model's minimum lies at
    // 1 / (2 (1 - 5e-5)), just over a half: one rule caps it at 0.5, the other keeps it.
    const auto justMissing = [](double s) { return s == 1.0 ? -5e-5 : -s / 2; };
    for (const auto& [rules, second] : {std::pair{kCapped, 0.5}, std::pair{kUncapped, 1 / (2 * (1 - 5e-5))}}) {
        Search search;
        search.run(justMissing, rules);
        ASSERT_EQ(search.steps.size(), 2u);
        EXPECT_EQ(search.steps[1], second);
        EXPECT_EQ(search.x, second);
        EXPECT_EQ(search.f, -second / 2);
        EXPECT_FALSE(search.check);
    }
    // A value that never falls: the search gives up with the old point, and f is its value or the last
    // trial's.
    for (const auto& rules : {kCapped, kUncapped}) {
        Search search;
        search.run([](double s) { return 1.0 + s; }, rules);
        EXPECT_TRUE(search.check);
        EXPECT_EQ(search.x, 0.0);
        EXPECT_GT(search.steps.size(), 10u);
        EXPECT_LT(search.steps.back(), 1e-15);
        EXPECT_EQ(search.f, rules.oldValueWhenStuck ? 0.0 : 1.0 + search.steps.back());
    }
}

TEST(LineSearch, StepsBackFromPointsWithoutAValue) {
    // f(s) = (s - 0.003)^2 - 0.003^2, with no value (NaN, or +infinity) beyond s = 0.05: every rule cuts
    // the step by ten from such a point (1, 0.1), and after the finite miss at 0.01 takes the quadratic
    // model through finite values only, which ends at a decrease.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double none : {nan, inf})
        for (const auto& rules : {kCapped, kUncapped}) {
            Search search;
            search.run([none](double s) { return s > 0.05 ? none : (s - 0.003) * (s - 0.003) - 9e-6; }, rules);
            ASSERT_EQ(search.steps.size(), 4u);
            EXPECT_EQ(search.steps[1], 0.1);
            EXPECT_DOUBLE_EQ(search.steps[2], 0.01);
            const double f = 0.007 * 0.007 - 9e-6;  // at 0.01
            EXPECT_DOUBLE_EQ(search.steps[3], 0.01 * 0.01 / (2 * (f + 0.01)));
            EXPECT_EQ(search.x, search.steps[3]);
            EXPECT_FALSE(search.check);
            EXPECT_TRUE(std::isfinite(search.f));
            EXPECT_LE(search.f, -1e-4 * search.x);
        }
}

TEST(LineSearch, RefusesADirectionThatDoesNotDescend) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double slope : {1.0, 0.0, nan}) {
        NumVector<double> xold = {0.0}, g = {slope}, p = {1.0}, x(1);
        double f = 0.0;
        bool check = false;
        try {
            lnsrch(xold, 0.0, g, p, x, f, 100.0, check, [](const NumVector<double>&) { return 0.0; });
            FAIL() << slope;
        } catch (const NumericsError& error) {
            EXPECT_STREQ(error.what(), "Roundoff problem in lnsrch.");
        }
    }
    // A direction longer than stpmax is shortened to it first.
    NumVector<double> xold = {0.0, 0.0}, g = {-1.0, 0.0}, p = {30.0, 40.0}, x(2);
    double f = 0.0;
    bool check = false;
    lnsrch(xold, 0.0, g, p, x, f, 5.0, check, [](const NumVector<double>& at) { return -at[0]; });
    EXPECT_EQ(p[0], 3.0);
    EXPECT_EQ(p[1], 4.0);
    EXPECT_EQ(x[0], 3.0);
}

}  // namespace
}  // namespace norvatek
