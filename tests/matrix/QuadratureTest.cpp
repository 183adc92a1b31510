// Gauss quadrature rules against numpy, the covariogram, the simulation of a vector autoregression and
// principal-component scores against R.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/reference/PcaReference.h"
#include "matrix/reference/SolverReference.h"
#include "platform/Log.h"

using namespace norvatek;
using norvatek::testing::ptr;
using norvatek::testing::rowMajor;

namespace {

// Gives 0 for an empty vector. The result scales the tolerances below, so an entry near 0, such as
// the middle node of a symmetric rule, is judged against the largest entry of its vector and not
// against itself.
double maxAbs(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

std::vector<double> column(const Matrix& M, long j) {
    std::vector<double> out;
    for (long i = 0; i < M.getRowDimension(); ++i) out.push_back(M.get(i, j));
    return out;
}

}  // namespace

TEST(Quadrature, RulesMatchNumpy) {
    Matrix s;
    for (const auto& ref : norvatek::testing::kRules) {
        SCOPED_TRACE(std::to_string(ref.method) + " " + std::to_string(ref.n));
        long err = 0;
        // Column 0 of a rule holds the nodes and column 1 the weights, one row per point. NADBL
        // stands in for both limits, so no interval is asked for here.
        const auto rule = s.quadrule_matrix_new(ref.n, ref.method, NADBL, NADBL, &err);
        ASSERT_TRUE(rule);
        const auto nodes = column(*rule, 0), weights = column(*rule, 1);
        const double nodeScale = maxAbs(ref.nodes), weightScale = maxAbs(ref.weights);
        for (long i = 0; i < ref.n; ++i) {
            EXPECT_NEAR(nodes[i], ref.nodes[i], 1e-13 * nodeScale) << i;
            EXPECT_NEAR(weights[i], ref.weights[i], 1e-13 * weightScale) << i;
        }
    }
}

TEST(Quadrature, ScalingsAndRefusals) {
    Matrix s;
    // The odd start value shows that a request for 0 points leaves err untouched and gives an
    // empty matrix, while the refusals after it return null and set err to 2.
    long err = -7;
    const auto empty = s.quadrule_matrix_new(0, 1, 0, 1, &err);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getRowDimension(), 0);
    EXPECT_EQ(err, -7);
    EXPECT_FALSE(s.quadrule_matrix_new(-1, 1, 0, 1, &err));
    EXPECT_EQ(err, 2);
    EXPECT_FALSE(s.quadrule_matrix_new(3, 4, 0, 1, &err));
    EXPECT_EQ(err, 2);

    const auto one = rowMajor(*s.gauss_hermite_matrix_new(1, &err));
    EXPECT_EQ(one[0], 0.0);
    EXPECT_NEAR(one[1], 1.0, 1e-15);
    // Read by rows, node and weight alternate. Nodes -1 and 1 with weights 0.5 have total weight
    // 1, mean 0 and variance 0.5 + 0.5 = 1, the moments of a standard normal.
    const auto two = rowMajor(*s.gauss_hermite_matrix_new(2, &err));
    const std::vector<double> twoWant = {-1, 0.5, 1, 0.5};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(two[i], twoWant[i], 1e-15);

    // The 3-point Legendre rule moved from [-1, 1] to [0, 2]: nodes shift by 1, weights stay.
    const auto legendre = s.quadrule_matrix_new(3, 2, 0, 2, &err);
    const std::vector<double> want = {1 - std::sqrt(0.6), 5.0 / 9, 1, 8.0 / 9, 1 + std::sqrt(0.6), 5.0 / 9};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(rowMajor(*legendre)[i], want[i], 1e-15);
    // Legendre weights add up to the length of the interval: 5 - (-3) = 8.
    const auto wide = column(*s.quadrule_matrix_new(7, 2, -3, 5, &err), 1);
    EXPECT_NEAR(std::accumulate(wide.begin(), wide.end(), 0.0), 8.0, 1e-14);
    // The Laguerre weights add up to the integral of exp(-x) from 0 to infinity, which is 1.
    const auto laguerre = column(*s.quadrule_matrix_new(9, 3, NADBL, NADBL, &err), 1);
    EXPECT_NEAR(std::accumulate(laguerre.begin(), laguerre.end(), 0.0), 1.0, 1e-14);

    std::string logged;
    // The sink captures the local string by reference, so the previous one must be back before the
    // test ends. The refusal is checked with EXPECT, which carries on after a failure and so still
    // reaches the restoring call.
    const auto previous = platform::setLogSink([&](platform::LogLevel, std::string_view line) { logged += line; });
    EXPECT_FALSE(s.quadrule_matrix_new(3, 2, 1, 1, &err));
    platform::setLogSink(previous);
    EXPECT_EQ(err, 2);
    EXPECT_NE(logged.find("legendre: |b - a| too small"), std::string::npos);
}

TEST(Covariogram, LagsWeightsAndRefusals) {
    Matrix s;
    long err = 0;
    const auto X = ptr({{1, 2}, {3, 4}, {5, 6}});
    // p = 0 without u and w: X'X.
    EXPECT_EQ(rowMajor(*s.matrix_covariogram(X, nullptr, nullptr, 0, &err)), (std::vector<double>{35, 44, 44, 56}));
    // By hand: lag 0 sum of u_t^2 x_t x_t' = [[62, 80], [80, 104]]; lag 1 G = 2 x_1 x_0' + 2 x_2 x_1' =
    // [[36, 52], [44, 64]], (G + G') / 2 = [[36, 48], [48, 64]].
    const auto V = s.matrix_covariogram(X, ptr({{1}, {2}, {1}}), ptr({{1}, {0.5}}), 1, &err);
    // The lag 1 weight 0.5 turns G + G' into the half sum above, and lag 0 has weight 1: 62 + 36 =
    // 98, 80 + 48 = 128, 104 + 64 = 168.
    EXPECT_EQ(rowMajor(*V), (std::vector<double>{98, 128, 128, 168}));

    // err is cleared before each call, so every 37 comes from the refusal just made: u with 2
    // entries for 3 rows, w with 1 entry where lags 0 and 1 need 2, then lag 4 on 3 rows.
    err = 0;
    EXPECT_FALSE(s.matrix_covariogram(X, ptr({{1}, {2}}), nullptr, 1, &err));
    EXPECT_EQ(err, 37);
    err = 0;
    EXPECT_FALSE(s.matrix_covariogram(X, nullptr, ptr({{1}}), 1, &err));
    EXPECT_EQ(err, 37);
    err = 0;
    EXPECT_FALSE(s.matrix_covariogram(X, nullptr, nullptr, 4, &err));
    EXPECT_EQ(err, 37);
}

TEST(VarSimulation, LagBlocksInOrder) {
    Matrix s;
    long err = -1;
    // x_t = A1 x_{t-1} + A2 x_{t-2} + u_{t-2}; x_2 = A1 (3, 4) + A2 (1, 2) + (0, 0) = (1.7, 1.1).
    const auto A = ptr({{0.5, 0, 0, 0.1}, {0, 0.2, 0.3, 0}});
    // A holds A1 in its first two columns and A2 in its last two. U has no rows for the two
    // starting observations, so its first row enters x_2.
    auto U = ptr({{0, 0}, {1, -1}});
    s.matrix_set_t1(U, 5);
    const auto X = s.matrix_varsimul(A, U, ptr({{1, 2}, {3, 4}}), &err);
    ASSERT_TRUE(X);
    EXPECT_EQ(err, 0);
    // x_3 = A1 (1.7, 1.1) + A2 (3, 4) + (1, -1) = (0.85 + 0.4 + 1, 0.22 + 0.9 - 1).
    const std::vector<double> want = {1, 2, 3, 4, 1.7, 1.1, 2.25, 0.12};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(rowMajor(*X)[i], want[i], 1e-15);
    // The two starting rows come before U's first period: 5 - 2 = 3, and four rows from there end
    // at 6.
    EXPECT_EQ(X->t1(), 3);
    EXPECT_EQ(X->t2(), 6);
    EXPECT_FALSE(s.matrix_varsimul(A, ptr({{0, 0, 0}}), ptr({{1, 2}, {3, 4}}), &err));
    EXPECT_EQ(err, 37);
}

TEST(PrincipalComponents, ScoresMatchPrcomp) {
    Matrix s;
    auto X = std::make_shared<Matrix>(30, 4);
    for (long i = 0; i < 30; ++i)
        for (long j = 0; j < 4; ++j) X->set(i, j, std::sin(0.3 * i * (j + 1) + j) + 0.05 * j * i);
    using Scores = const double (*)[30][4];
    // Pointers to whole arrays keep the 30 x 4 shape, so the loop can index either reference by
    // row and column.
    const std::vector<std::pair<int, Scores>> cases = {{0, &norvatek::testing::kPcaCorrelationScores},
                                                       {Matrix::kPcaCovariance, &norvatek::testing::kPcaCovarianceScores}};
    for (const auto& [opt, reference] : cases) {
        long err = -1;
        const auto scores = s.matrix_pca(X, 4, opt, &err);
        ASSERT_TRUE(scores);
        for (long j = 0; j < 4; ++j) {
            // Columns agree up to sign.
            const double sign = scores->get(0, j) * (*reference)[0][j] < 0 ? -1.0 : 1.0;
            // The sign is fixed once per column, from row 0, so a column that is flipped only in
            // part still fails.
            for (long i = 0; i < 30; ++i) EXPECT_NEAR(sign * scores->get(i, j), (*reference)[i][j], 1e-12) << i << " " << j;
        }
    }
    long err = 0;
    // Four columns yield at most four components, so a fifth is refused; asking for fewer just
    // narrows the result.
    EXPECT_FALSE(s.matrix_pca(X, 5, 0, &err));
    EXPECT_EQ(err, 2);
    const auto two = s.matrix_pca(X, 2, 0, &err);
    EXPECT_EQ(two->getColumnDimension(), 2);
}
