/*
 * Checks the ridge solver and the regression statistics against reference values, hand-worked
 * cases and refused input. The solver tests share one weighted problem of seven rows and three
 * columns, and reach the solver through the regression() shortcuts or by calling a solver object
 * directly. The statistics tests call static functions with plain numbers or small datasets.
 * Refusals are judged by the recorded alert together with the value returned or the coefficients
 * kept.
 */
#include "classifiers/regression/LinearRidgeRegression.h"
#include "classifiers/regression/RegressionAnalysis.h"
#include "platform/Alert.h"
#include "classifiers/regression/RegressionTestSupport.h"

namespace norvatek {
namespace {

using namespace testing;

// The weighted problem of make_linear_references.py.
const std::vector<Values> kX = {{1.0, 2.0, 0.5},  {2.0, -1.0, 1.5}, {3.0, 0.5, -2.0}, {4.0, 1.0, 0.0},
                                {-1.0, 3.0, 1.0}, {0.5, 0.5, 0.5},  {2.5, -2.0, 3.0}};
const Values kY = {3.0, 1.0, -2.0, 4.5, 2.0, 1.0, 0.0};
// One target and one weight for each row of kX, in the same order. Tests that alter a row work on
// copies, as these are shared.
const Values kW = {1.0, 2.0, 0.5, 1.5, 1.0, 3.0, 0.25};

// No constant is fitted, so there is one coefficient for each column of X.
TEST(LinearRidgeRegression, WeightedSolvesAgreeWithTheRidgePeer) {
    // sklearn Ridge(alpha, fit_intercept=False, solver="svd").fit(X, y, sample_weight=w)
    const struct {
        // The tiny ridge is still told apart from 0: the second coefficient moves by about 5e-10,
        // beyond the 1e-10 allowed. A ridge of 1000 pulls the first from 0.637 down to 0.029.
        double ridge;
        Values expected;
    } cases[] = {
        {0.0, {0.6374188412389895, 0.9314410074025059, 0.6480082502791451}},
        {1e-8, {0.6374188411715858, 0.931441006892259, 0.6480082496966149}},
        {1000.0, {0.029235128748936804, 0.017396237649662742, 0.009749709645880886}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ridge);
        const auto solver = regression(matrixOf(kX), columnOf(kY), kW, c.ridge);
        ASSERT_TRUE(solver->getCoefficients());
        expectNear(*solver->getCoefficients(), c.expected, 1e-10);
    }
}

TEST(LinearRidgeRegression, ShortcutsAndWeightsOfOneGiveTheSameSolve) {
    const Values ones(kY.size(), 1.0);
    const auto plain = regression(matrixOf(kX), columnOf(kY), 0.0)->getCoefficients();
    const auto weighted = regression(matrixOf(kX), columnOf(kY), ones, 0.0)->getCoefficients();
    // The MatrixCore forms hand back the coefficients themselves, while the Matrix forms return a
    // solver to ask for them.
    const auto wrapped = regression(MatrixCore(matrixOf(kX)), MatrixCore(columnOf(kY)), ones, 0.0);
    const auto wrappedPlain = regression(MatrixCore(matrixOf(kX)), MatrixCore(columnOf(kY)), 0.0);
    ASSERT_TRUE(plain && weighted && wrapped && wrappedPlain);
    expectNear(*weighted, *plain, 1e-12);
    expectNear(*wrapped, *plain, 1e-12);
    expectNear(*wrappedPlain, *plain, 1e-12);
    // An empty predictor matrix gives no coefficients.
    EXPECT_FALSE(regression(MatrixCore(), MatrixCore(columnOf(kY)), 0.0));
}

TEST(LinearRidgeRegression, IdenticalColumnsShareTheEffectEqually) {
    // y = 3 x exactly; x given twice: minimum norm gives 1.5 each.
    const std::vector<Values> X = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // Any two coefficients adding up to 3 fit exactly, and with ridge 0 no penalty chooses between
    // them. The smallest sum of squares does: 1.5 and 1.5 give 4.5, where 3 and 0 give 9.
    const auto c = regression(matrixOf(X), columnOf({3, 6, 9, 12}), 0.0)->getCoefficients();
    ASSERT_TRUE(c);
    EXPECT_NEAR((*c)[0], 1.5, 1e-12);
    EXPECT_NEAR((*c)[1], 1.5, 1e-12);
}

TEST(LinearRidgeRegression, ZeroWeightDropsTheRow) {
    Values w = kW;
    w[2] = 0.0;
    std::vector<Values> X = kX;
    Values y = kY;
    const auto withZero = regression(matrixOf(X), columnOf(y), w, 0.0)->getCoefficients();
    // The row, its target and its weight must go together, or the later rows would be paired with
    // the wrong values.
    X.erase(X.begin() + 2);
    y.erase(y.begin() + 2);
    w.erase(w.begin() + 2);
    const auto without = regression(matrixOf(X), columnOf(y), w, 0.0)->getCoefficients();
    expectNear(*withZero, *without, 1e-10);
}

TEST(LinearRidgeRegression, RefusedSolvesLeaveTheCoefficients) {
    platform::RecordingAlerts alerts;
    LinearRidgeRegression solver;
    // Three weights for seven rows: refused before any solve, so this new solver still has no
    // coefficients.
    solver.linearRegression(matrixOf(kX), columnOf(kY), Values(3, 1.0), 0.0);
    EXPECT_FALSE(solver.getCoefficients());
    EXPECT_TRUE(alerts.contains("LinearRidge  Regression Error", "Incorrect number of weights provided."));

    solver.linearRegression(matrixOf(kX), columnOf(kY), 0.0);
    // Copied after a successful solve, so that the refused call below, with two target columns,
    // has something it could wrongly overwrite.
    const auto before = *solver.getCoefficients();
    solver.calculate(matrixOf(kX), matrixOf(std::vector<Values>(kY.size(), Values{1.0, 2.0})), 0.0);
    EXPECT_TRUE(alerts.contains("Linear Regression Error",
                                " Data Error: Only one dependent variable allowed. Check Data and Model Setup and "
                                "try again"));
    EXPECT_EQ(*solver.getCoefficients(), before);
}

TEST(RegressionAnalysis, AdjustedRSquaredAndFStatistic) {
    platform::RecordingAlerts alerts;
    EXPECT_NEAR(RegressionAnalysis::calculateAdjRSquared(0.5, 10, 3), 1.0 - 9.0 * 0.5 / 7.0, 1e-15);
    // The constant counts in k, giving 2 and 7 degrees of freedom: (0.5 / 2) / (0.5 / 7) = 3.5.
    EXPECT_NEAR(RegressionAnalysis::calculateFStat(0.5, 10, 3), 3.5, 1e-15);
    EXPECT_TRUE(alerts.empty());
    // k = 1, n = k, n = 0: each an alert and a missing value.
    const struct {
        // k = 1 leaves no predictor besides the constant, and n = k leaves no residual degrees of
        // freedom.
        long n, k;
    } refused[] = {{10, 1}, {4, 4}, {0, 3}};
    for (const auto& c : refused) {
        // Cleared for each case, so an alert from the previous one cannot satisfy the checks.
        alerts.clear();
        EXPECT_TRUE(std::isnan(RegressionAnalysis::calculateAdjRSquared(0.5, c.n, c.k)));
        EXPECT_TRUE(std::isnan(RegressionAnalysis::calculateFStat(0.5, c.n, c.k)));
        EXPECT_TRUE(alerts.contains("Regression Error", "Cannot calculate Adjusted R^2."));
        EXPECT_TRUE(alerts.contains("Regression Error", "Cannot calculate F-stat."));
    }
}

TEST(RegressionAnalysis, SimpleRegressionOfAnExactLine) {
    auto data = numericData({"x", "y"}, {{1, 3}, {2, 5}, {3, 7}, {4, 9}, {5, 11}}, 1);
    const auto& x = *data->attributeIndex(0);
    // Slope 2 and intercept 1 reproduce these small whole numbers without rounding, so exact
    // comparison with 0 holds.
    EXPECT_EQ(RegressionAnalysis::calculateSSR(*data, x, 2.0, 1.0), 0.0);
    EXPECT_EQ(RegressionAnalysis::calculateRSquared(*data, 0.0), 1.0);
    const auto errors = RegressionAnalysis::calculateStdErrorOfCoefChosen(*data, x, 2.0, 1.0, 3);
    ASSERT_TRUE(errors);
    EXPECT_EQ(*errors, (Values{0.0, 0.0}));
    // A constant class: R^2 undefined, no alert.
    platform::RecordingAlerts alerts;
    auto flat = numericData({"x", "y"}, {{1, 2}, {2, 2}, {3, 2}}, 1);
    // With no spread in the class the total sum of squares is 0, and dividing by it gives no
    // finite number.
    EXPECT_FALSE(std::isfinite(RegressionAnalysis::calculateRSquared(*flat, 0.0)));
    EXPECT_TRUE(alerts.empty());
}

TEST(RegressionAnalysis, SingularDesignReportsTheInverseError) {
    platform::RecordingAlerts alerts;
    // Two identical selected attributes: X'X cannot be inverted.
    auto data = numericData({"a", "b", "y"}, {{1, 1, 2}, {2, 2, 3}, {3, 3, 5}, {4, 4, 4}, {5, 5, 7}}, 2);
    // The flags select a and b and leave out the class.
    const auto errors = RegressionAnalysis::calculateStdErrorOfCoefSelected(*data, {true, true, false}, 1.0, 5, 3);
    EXPECT_FALSE(errors);
    EXPECT_TRUE(alerts.contains("Regression Error", "Inverse error."));
    const auto t = RegressionAnalysis::calculateTStats({1.0, -2.0, 0.0}, errors, 3);
    // Without standard errors the results are those of dividing by 0: 1 and -2 become infinite,
    // and 0 / 0 is not a number. isinf accepts either sign.
    EXPECT_TRUE(std::isinf(t[0]) && std::isinf(t[1]) && std::isnan(t[2]));
}

}  // namespace
}  // namespace norvatek
