/*
 * Checks isotonic regression against reference numbers from other tools, hand-worked poolings and
 * simulated null distributions. Most fits run through fit, which seeds the generator, calls
 * multiso with the training points also serving as the points to predict, and returns the whole
 * learner. The learner holds its answer in the order of its sorted rows, so inInputOrder must put
 * the fitted values back before they are compared with expectations written in row order. The
 * static steps (project, getpred, getpredd) and sparsebasis are also tested alone on tiny inputs.
 * Tests that use random draws set their own seed first, which keeps the tolerances on p-values
 * repeatable.
 */
#include "classifiers/regression/MultipleIsotonicRegression.h"
#include "classifiers/regression/RegressionTestSupport.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <cmath>
#include <limits>

namespace norvatek {
namespace {

using namespace testing;

// The fitted values back in the order of the input rows.
Values inInputOrder(const MultipleIsotonicRegression& iso) {
    // Entry q of theta belongs to input row rank[q], so the values are scattered, not gathered:
    // with rank {1, 0, 2} the first fitted value goes to row 1. Reading theta[rank[q]] instead
    // would apply the inverse order, which goes unnoticed for such a swap but fails for longer
    // cycles.
    const auto& answer = iso.getIsotonicAnswer();
    const auto& rank = iso.sparseBasisAns().rank;
    Values theta(answer.theta.size());
    for (std::size_t q = 0; q < rank.size(); ++q) theta[static_cast<std::size_t>(rank[q])] = answer.theta[q];
    return theta;
}

MultipleIsotonicRegression fit(const Matrix& X, const Values& y, bool decreasing) {
    // Seeded on each call so that a fit does not depend on which tests drew random numbers before
    // it.
    platform::random::seed(7);
    MultipleIsotonicRegression iso;
    iso.multiso(X, columnOf(y), X, decreasing);
    return iso;
}

TEST(IsotonicRegression, OnePredictorAgreesWithThePeers) {
    // make_isotonic_references.py (scikit-learn IsotonicRegression; the increasing fit also R isoreg).
    const Values x = {3.0, 1.0, 4.0, 1.5, 5.0, 9.0, 2.0, 6.0, 5.5, 3.5};
    const Matrix X = columnOf(x);
    const struct {
        const char* name;
        Values y;
        bool decreasing;
        // Left empty when the fit must return the responses untouched; the loop then uses x both
        // as the response and as the expectation.
        Values expected;
    } cases[] = {
        {"increasing", {2.0, 1.0, 0.5, 3.0, 4.0, 3.5, 2.5, 6.0, 5.0, 1.0}, false,
         {1.8, 1, 1.8, 1.8, 4, 4.833333333333333, 1.8, 4.833333333333333, 4.833333333333333, 1.8}},
        {"decreasing", {5.0, 6.0, 1.0, 4.0, 2.0, 0.5, 3.0, 1.5, 2.5, 4.5}, true,
         {4.125, 6, 1.8333333333333333, 4.125, 1.8333333333333333, 0.5, 4.125, 1.5, 1.8333333333333333, 4.125}},
        {"monotone data keep their values", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false, {}},
        {"a decreasing fit of increasing data is the mean", {3, 1, 4, 2, 5, 9, 1.5, 7, 6, 3.5}, true,
         Values(10, 4.2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Values y = c.y;
        // "monotone" responses follow x itself.
        if (c.expected.empty()) y = x;
        const auto iso = fit(X, y, c.decreasing);
        expectNear(inInputOrder(iso), c.expected.empty() ? x : c.expected, 1e-12);
        if (c.expected.empty()) {
            // Nothing is pooled, so each of the ten values is a level of its own and counts as one
            // degree of freedom.
            EXPECT_EQ(iso.getIsotonicAnswer().df, 10);
        }
        // One predictor with distinct values: the relations link consecutive values only.
        EXPECT_EQ(iso.sparseBasisAns().amat.getRowDimension(), 9);
    }
    const auto first = fit(X, cases[0].y, false);
    const auto& answer = first.getIsotonicAnswer();
    // In order of x the responses are 1, 3, 2.5, 2, 1, 0.5, 4, 5, 6, 3.5. The five from 3 to 0.5
    // pool to 9 / 5 = 1.8 and the last three to 14.5 / 3 = 4.83, which leaves the four levels 1,
    // 1.8, 4 and 4.83.
    EXPECT_EQ(answer.df, 4);
    EXPECT_EQ(answer.thetap.size(), 10u);
    EXPECT_EQ(answer.y.getRowDimension(), 10);
    EXPECT_EQ(answer.xmat.getColumnDimension(), 1);
    EXPECT_GE(answer.cf.size(), 10u);
    EXPECT_EQ(answer.ytest.size(), 10u);
    EXPECT_TRUE(answer.pval >= 0.0 && answer.pval <= 1.0);
}

TEST(IsotonicRegression, EqualPredictorsAreOrderedByRowAndLinked) {
    MultipleIsotonicRegression iso;
    const Matrix Z = matrixOf({{2.0, 5.0}, {1.0, 1.0}, {2.0, 3.0}});
    const auto basis = iso.sparsebasis(Z, 1);
    // Row 1 has the smallest first value; rows 0 and 2 tie at 2 and keep their row order. The
    // second column (5 against 3) would have put row 2 before row 0, so it plays no part here.
    EXPECT_EQ(basis.rank, (std::vector<long>{1, 0, 2}));
    ASSERT_EQ(basis.amat.getRowDimension(), 2);
    // Relations name positions in the sorted order, not input rows: this one links sorted places 1
    // and 2, the tied pair.
    EXPECT_EQ(basis.amat.get(1, 0), 1.0);
    EXPECT_EQ(basis.amat.get(1, 1), 2.0);
    // The later of the two is not fitted below the earlier: both pool to 4.
    const auto projection = MultipleIsotonicRegression::project({1.0, 5.0, 3.0}, {{0, 1}, {1, 2}});
    expectNear(projection.theta, {1.0, 4.0, 4.0}, 1e-15);
    EXPECT_EQ(projection.df, 2);
    // The relation {1, 2} is the one that binds: its coefficient 1 is the amount by which 5 comes
    // down and 3 goes up to meet at 4. The relation {0, 1} is slack, 1 being below 4, and has 0.
    EXPECT_EQ(projection.cf, (Values{0.0, 1.0, 0.0}));
}

TEST(IsotonicRegression, TwoPredictors) {
    // make_isotonic_references.py: y - Q' scipy.optimize.nnls(Q', y) over every comparable pair.
    const Values expected = {
        0, 11.605883937204407, 9.8783277163793066, 9.1748142555568695, 12.772242098335425, 2.4437453763484362,
        11.605883937204409, 10.402917241898207, 15.157289534408692, 13.629200347503597, 2.4437453763484354,
        13.100233546086312, 16.869084835186815, 3.7428743791799457, 13.629200347503597, 5.9143077305150147,
        15.920206542478956, 3.7251716709854135, 3.7428743791799457, 18.154255211816992, 6.5551932771734043,
        15.920206542478956, 6.2104464425570418, 9.0140378028107637, 18.154255211816988, 6.5551932771734043,
        9.0323250905420593, 9.1748142555568606, 9.0140378028107637, 6.8848192052666199, 11.605883937204409,
        10.280143994831914, 9.174814255556857, 9.3403952476596519, 2.4437453763484291, 11.853986754099211,
        10.280143994831914, 12.135876499559792, 13.629200347503595, 2.4437453763484278};
    std::vector<Values> rows;
    Values y;
    for (int i = 0; i < 40; ++i) {
        // Multiples of irrational numbers taken modulo 1 spread the points over the square without
        // a random generator, so the reference script can form the same rows.
        const double a = std::fmod(i * 0.6180339887498949, 1.0) * 10.0;
        const double b = std::fmod(i * 0.41421356237309515, 1.0) * 10.0;
        rows.push_back({a, b});
        // The trend rises in both predictors, while the sine term breaks the order often enough
        // that many points have to be pooled.
        y.push_back(a + b + 3.0 * std::sin(1.7 * i));
    }
    const auto iso = fit(matrixOf(rows), y, false);
    expectNear(inInputOrder(iso), expected, 1e-8);

    // Incomparable points leave each other free; a point repeated among the hinges would make the
    // face singular (responses of size 10^9 defeat a fixed tolerance).
    const Matrix square = matrixOf({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    // The corner (0, 0) lies below the other three. Its 0 pools with -3e9 and -2e9 to -5e9 / 3,
    // and (1, 1) keeps -1e9 because that is already above the pool.
    const auto big = fit(square, {0.0, -3e9, -2e9, -1e9}, false);
    expectNear(inInputOrder(big), {-5e9 / 3, -5e9 / 3, -5e9 / 3, -1e9}, 1e-12);
    const auto free = fit(matrixOf({{0, 1}, {1, 0}}), {5.0, 1.0}, false);
    expectNear(inInputOrder(free), {5.0, 1.0}, 0.0);
}

TEST(IsotonicRegression, ACellWithoutANumberIsRefusedBeforeTheFit) {
    // A missing response used to be pooled with a neighbour (3.5 where the other rows give 3.75) without a word.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        // The messages count observations from 1: the NaN at index 2 is observation 3, and the
        // infinity at index 1 is observation 2.
        Values x, y;
        const char* text;
    } cases[] = {
        {"missing response", {1, 2, 3, 4}, {1, 4, nan, 3.5},
         "Observation 3 has no number for the response (missing or infinite): isotonic regression needs a number "
         "in every cell. Remove or replace such observations first."},
        {"infinite predictor", {1, inf, 3, 4}, {1, 4, 2, 3.5},
         "Observation 2 has no number for predictor (missing or infinite): isotonic regression needs a number in "
         "every cell. Remove or replace such observations first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        MultipleIsotonicRegression iso;
        EXPECT_FALSE(iso.multiso(columnOf(c.x), columnOf(c.y), columnOf(c.x), false));
        EXPECT_TRUE(alerts.contains("Isotonic Regression Error", c.text));
        // A refusal returns false and also leaves no fitted values behind that a caller could take
        // for a result.
        EXPECT_TRUE(iso.getIsotonicAnswer().theta.empty());
    }
}

TEST(IsotonicRegression, Predictions) {
    const Matrix xmat = columnOf({1.0, 2.0, 3.0});
    const Values theta = {1.0, 2.0, 4.0};
    const Matrix points = columnOf({0.0, 2.0, 2.5, 7.0});
    const double inf = std::numeric_limits<double>::infinity();
    // A point outside the observed range takes the nearest end value, 1 for 0.0 and 4 for 7.0. The
    // point 2.5, halfway between 2 and 3, gets (2 + 4) / 2 = 3.
    expectNear(MultipleIsotonicRegression::getpred(points, xmat, theta), {1.0, 2.0, 3.0, 4.0}, 1e-15);
    const Values falling = {4.0, 2.0, 1.0};
    expectNear(MultipleIsotonicRegression::getpredd(points, xmat, falling), {4.0, 2.0, 1.5, 1.0}, 1e-15);
    // A point comparable with no observation.
    const Matrix plane = matrixOf({{0, 1}, {1, 0}});
    const Matrix lone = matrixOf({{0.5, 0.5}});
    // (-1, 0) lies below both observations, so it has only upper neighbours and takes the smaller
    // of their values, 1.
    EXPECT_EQ(MultipleIsotonicRegression::getpred(matrixOf({{-1, 0}}), plane, {1.0, 2.0})[0], 1.0);
    // (0.5, 0.5) is larger in one coordinate and smaller in the other than each observation, so
    // nothing bounds it. The result is then infinite, positive from getpred and negative from
    // getpredd, and a caller has to expect that.
    EXPECT_EQ(MultipleIsotonicRegression::getpred(lone, plane, {1.0, 2.0})[0], inf);
    EXPECT_EQ(MultipleIsotonicRegression::getpredd(lone, plane, {1.0, 2.0})[0], -inf);
}

TEST(MonotonicityTest, PValues) {
    MultipleIsotonicRegression iso;
    {
        SCOPED_TRACE("n = 6 against the exact null distribution");
        // make_isotonic_references.py: levels weighted by |s(6, l)| / 6!, Beta((l - 1)/2, (6 - l)/2).
        platform::random::seed(11);
        const auto test = iso.monotest(columnOf({1, 2, 3, 4, 5, 6}), columnOf({0.3, -0.2, 0.9, 0.4, 1.1, 0.8}), false, 20000);
        // A share near 0.11 estimated from 20000 draws has a standard error of about 0.002, so the
        // tolerance of 0.01 leaves room for more than four of them.
        EXPECT_NEAR(test.pval, 0.11086415802922957, 0.01);
    }
    {
        SCOPED_TRACE("pure noise rejects at 5% about 5% of the time");
        platform::random::seed(3);
        const Matrix X = columnOf({1, 2, 3, 4, 5, 6, 7, 8});
        int rejected = 0;
        for (int sample = 0; sample < 1000; ++sample) {
            Values y(8);
            for (double& v : y) v = Utilities::nextGaussian();
            if (iso.monotest(X, columnOf(y), false, 100).pval <= 0.05) ++rejected;
        }
        // Over 1000 samples a true rate of 5% varies with a standard error of about 0.007; the
        // tolerance is nearly three of these.
        EXPECT_NEAR(rejected / 1000.0, 0.05, 0.02);
    }
    {
        SCOPED_TRACE("a strong trend");
        platform::random::seed(5);
        EXPECT_LT(iso.monotest(columnOf({1, 2, 3, 4, 5, 6, 7, 8}), columnOf({1, 2.2, 2.9, 4.1, 5, 6.2, 6.8, 8}), false, 100).pval,
                  0.05);
    }
    {
        SCOPED_TRACE("two increasing points: 1 - h[0]");
        platform::random::seed(9);
        // Two noise values are in rising order half of the time, and then they fit as perfectly as
        // the observed pair does, hence 0.5.
        EXPECT_NEAR(iso.monotest(columnOf({1, 2}), columnOf({1, 2}), false, 4000).pval, 0.5, 0.03);
    }
    {
        SCOPED_TRACE("constant responses");
        const auto constant = fit(columnOf({1, 2, 3, 4}), {2.5, 2.5, 2.5, 2.5}, false);
        // Equal responses have no variation for a trend to explain, so the p-value is NaN rather
        // than 0 or 1, while the fit itself still returns the constant exactly.
        EXPECT_TRUE(std::isnan(constant.getIsotonicAnswer().pval));
        expectNear(constant.getIsotonicAnswer().theta, Values(4, 2.5), 0.0);
    }
}

}  // namespace
}  // namespace norvatek
