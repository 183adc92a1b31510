#include "mixed/BSplines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixedTestSupport.h"
#include "numerics/Linpack.h"

namespace norvatek::additive {
namespace {

// The fixture's knots (additive_models.R): eight cubic B-splines on [0, 1].
const std::vector<double> kKnots = {0, 0, 0, 0, 0.2, 0.45, 0.5, 0.8, 1, 1, 1, 1};
constexpr Int kCoefficients = 8;

void expectClose(double actual, double wanted, double relative) {
    EXPECT_NEAR(actual, wanted, relative * std::max(1.0, std::fabs(wanted)));
}

TEST(BSplines, ValuesOnTheSingleInterval) {
    const std::vector<double> t = {0, 0, 0, 0, 1, 1, 1, 1};
    BsplineState state;
    Int flag = 0;
    const Int left = knot_interval(t.data(), 5, 0.5, flag, state);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(flag, 0);
    double b[4];
    bspline_values(t.data(), 4, 1, 0.5, left, b, state);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{0.125, 0.375, 0.375, 0.125}));
    // Raising the order step by step with index 2 gives the same values.
    bspline_values(t.data(), 2, 1, 0.5, left, b, state);
    bspline_values(t.data(), 4, 2, 0.5, left, b, state);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{0.125, 0.375, 0.375, 0.125}));
}

TEST(BSplines, KnotIntervalFromAnyStartingGuess) {
    struct Case {
        double x;
        Int left, flag;
    };
    const std::vector<Case> cases = {{-0.1, 1, -1}, {0.0, 4, 0}, {0.3, 5, 0}, {0.45, 6, 0},
                                     {0.99, 8, 0},  {1.0, 9, 1}, {1.5, 9, 1}};
    for (Int start : {1, 5, 9}) {
        for (const auto& c : cases) {
            BsplineState state;
            state.lastInterval = start;
            Int flag = 7;
            EXPECT_EQ(knot_interval(kKnots.data(), 9, c.x, flag, state), c.left) << c.x << " from " << start;
            EXPECT_EQ(flag, c.flag);
        }
    }
}

TEST(BSplines, DerivativesAndSplineValuesMatchSplineDesign) {
    // bs_design_d: splineDesign(knots, x, 4, derivs = d), row by row; bs_value_d = design %*% coef.
    const auto& ref = test::additiveReference();
    const auto& xs = ref.at("bs_x");
    const auto& coef = ref.at("bs_coef");
    const Int points = static_cast<Int>(xs.size());
    BsplineState state;
    for (Int p = 0; p < points; ++p) {
        const double x = xs[p];
        const bool lastKnot = x == 1.0;
        SCOPED_TRACE(x);
        Int flag = 0;
        Int left = knot_interval(kKnots.data(), kCoefficients + 1, x, flag, state);
        if (flag == 1) --left;  // the last knot belongs to the last interval
        double work[16], d[16];
        bspline_derivs(kKnots.data(), 4, x, left, work, d, 4, state);
        for (Int order = 0; order < 4; ++order) {
            const auto& design = ref.at("bs_design_" + std::to_string(order));
            // The third derivative is constant on an interval; R gives 0 on the last knot, the last
            // interval's constant is what the spline has there.
            const double* row = &design[(lastKnot && order == 3 ? p - 1 : p) * kCoefficients];
            for (Int a = 0; a < 4; ++a) expectClose(d[a + 4 * order], row[left - 4 + a], 1e-14);
            const auto& values = ref.at("bs_value_" + std::to_string(order));
            const double want = lastKnot && order == 3 ? values[p - 1] : values[p];
            expectClose(bspline_value(kKnots.data(), coef.data(), kCoefficients, 4, x, order, state), want,
                        1e-14);
        }
    }
    EXPECT_EQ(bspline_value(kKnots.data(), coef.data(), kCoefficients, 4, 1.2, 0, state), 0.0);
    EXPECT_EQ(bspline_value(kKnots.data(), coef.data(), kCoefficients, 4, 0.5, 4, state), 0.0);
}

TEST(BSplines, WeightedGramIsBTransposeWB) {
    const auto& ref = test::additiveReference();
    const auto& xs = ref.at("bs_x");
    const auto& design = ref.at("bs_design_0");
    const Int points = static_cast<Int>(xs.size());
    std::vector<double> w(points), y(points);
    for (Int i = 0; i < points; ++i) {
        w[i] = 1.0 + 0.1 * i;
        y[i] = std::sin(3.0 * xs[i]);
    }
    std::vector<double> xwy(kCoefficients), hs[4];
    for (auto& h : hs) h.assign(kCoefficients, -1.0);
    BsplineState state;
    weighted_gram(xs.data(), y.data(), w.data(), points, kKnots.data(), kCoefficients, xwy.data(),
                  hs[0].data(), hs[1].data(), hs[2].data(), hs[3].data(), state);
    for (Int j = 0; j < kCoefficients; ++j) {
        double right = 0.0;
        for (Int i = 0; i < points; ++i) right += w[i] * y[i] * design[i * kCoefficients + j];
        EXPECT_NEAR(xwy[j], right, 1e-14);
        for (Int r = 0; r < 4; ++r) {
            double g = 0.0;
            for (Int i = 0; i < points && j + r < kCoefficients; ++i)
                g += w[i] * design[i * kCoefficients + j] * design[i * kCoefficients + j + r];
            EXPECT_NEAR(hs[r][j], g, 1e-14) << j << " " << r;
        }
    }
    // A point more than 1e-10 beyond the last knot ends the accumulation: the point after it is left out.
    const std::vector<double> x2 = {0.3, 1.0 + 1e-11, 1.5, 0.7}, ones(4, 1.0);
    std::vector<double> full(kCoefficients), cut(kCoefficients), h1(kCoefficients), h2(kCoefficients),
        h3(kCoefficients), h0(kCoefficients);
    weighted_gram(x2.data(), ones.data(), ones.data(), 4, kKnots.data(), kCoefficients, cut.data(), h0.data(),
                  h1.data(), h2.data(), h3.data(), state);
    weighted_gram(x2.data(), ones.data(), ones.data(), 2, kKnots.data(), kCoefficients, full.data(),
                  h0.data(), h1.data(), h2.data(), h3.data(), state);
    EXPECT_EQ(cut, full);
    EXPECT_NEAR(cut.back(), 1.0, 1e-9);  // the point at the last knot counted in the last interval
}

TEST(BSplines, PenaltyGramIntegratesSquaredSecondDerivatives) {
    // The coefficients of 1, x, x^2 and x^3 in the cubic B-spline basis are the symmetric functions of the
    // three inner knots of each B-spline. The penalty of a spline is c^T G c = integral f''^2, exact for
    // f'' constant; for f = x^3 (f'' = 6x) the weight 0.333 of the slope product leaves
    // 12 - 36 sum h^3 (1/3 - 0.333f).
    BsplineState state;
    std::vector<double> sg[4];
    for (auto& g : sg) g.assign(kCoefficients, -1.0);
    penalty_gram(sg[0].data(), sg[1].data(), sg[2].data(), sg[3].data(), kKnots.data(), kCoefficients, state);
    const auto penalty = [&](const std::vector<double>& c) {
        double sum = 0.0;
        for (Int j = 0; j < kCoefficients; ++j) {
            sum += sg[0][j] * c[j] * c[j];
            for (Int r = 1; r < 4 && j + r < kCoefficients; ++r) sum += 2 * sg[r][j] * c[j] * c[j + r];
        }
        return sum;
    };
    std::vector<double> linear(kCoefficients), square(kCoefficients), cube(kCoefficients);
    for (Int j = 0; j < kCoefficients; ++j) {
        const double a = kKnots[j + 1], b = kKnots[j + 2], c = kKnots[j + 3];
        linear[j] = (a + b + c) / 3;
        square[j] = (a * b + a * c + b * c) / 3;
        cube[j] = a * b * c;
    }
    double cubes = 0.0;
    for (size_t i = 0; i + 1 < kKnots.size(); ++i) cubes += std::pow(kKnots[i + 1] - kKnots[i], 3);
    EXPECT_NEAR(penalty(linear), 0.0, 1e-12);
    EXPECT_NEAR(penalty(square), 4.0, 1e-12);
    EXPECT_NEAR(penalty(cube), 12.0 - 36.0 * cubes * (1.0 / 3.0 - 0.3330000042915344), 1e-11);
}

TEST(BSplines, BandInverseMatchesSolve) {
    // A: 9 x 9, three super-diagonals (additive_models.R); band_sigma = Sigma(j, j + r) of solve(A).
    constexpr Int n = 9;
    std::vector<double> abd(4 * n, 0.0);
    for (Int j = 1; j <= n; ++j) {
        abd[3 + (j - 1) * 4] = 4.0 + j / 10.0;
        for (Int r = 1; r <= 3 && j - r >= 1; ++r) {
            const Int i = j - r;
            abd[(3 - r) + (j - 1) * 4] = r == 1 ? -1.0 + i / 20.0 : r == 2 ? 0.3 : -0.1;
        }
    }
    const auto a = abd;
    ASSERT_EQ(linpack::dpbfa(abd.data(), 4, n, 3), 0);
    std::vector<double> p1ip(4 * n), p2ip(n * n);
    band_inverse(abd.data(), 4, n, p1ip.data(), p2ip.data(), 1);
    const auto& want = test::additiveReference().at("band_sigma");
    for (Int k = 0; k < 4 * n; ++k) EXPECT_NEAR(p1ip[k], want[k], 1e-12) << k;
    // The whole inverse times A is the identity.
    const auto A = [&](Int i, Int j) {
        if (i > j) std::swap(i, j);
        return j - i > 3 ? 0.0 : a[(3 - (j - i)) + (j - 1) * 4];
    };
    for (Int i = 1; i <= n; ++i)
        for (Int j = 1; j <= n; ++j) {
            double s = 0.0;
            for (Int l = 1; l <= n; ++l) s += p2ip[(i - 1) + (l - 1) * n] * A(l, j);
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-13) << i << "," << j;
        }

    // A leading 2 x 2 block (1 2 / 2 4) that is singular stops the factorization at column 2.
    std::vector<double> singular(4 * 3, 0.0);
    singular[3] = 1.0;
    singular[2 + 4] = 2.0;
    singular[3 + 4] = 4.0;
    singular[3 + 8] = 5.0;
    EXPECT_EQ(linpack::dpbfa(singular.data(), 4, 3, 3), 2);
}

TEST(BSplines, MatchHelpers) {
    const std::vector<Int> match = {2, 1, 3, 2, 4};  // 3 distinct values, one missing (4 = nu + 1)
    const std::vector<double> v = {1.0, 2.0, 4.0, 8.0, 16.0};
    std::vector<double> sums(3);
    collapse_by_match(5, 3, match.data(), v.data(), sums.data());
    EXPECT_EQ(sums, (std::vector<double>{2.0, 9.0, 4.0}));
    std::vector<double> s = {10, 20, 30, 99}, out(5);
    expand_by_match(5, 3, match.data(), s.data(), out.data());
    EXPECT_EQ(out, (std::vector<double>{20, 10, 30, 20, 0}));
    const std::vector<double> zero(5, 0.0);
    EXPECT_EQ(weighted_mean(5, v.data(), zero.data()), 0.0);
}

}  // namespace
}  // namespace norvatek::additive
