/*
 * Checks the matrix routines, mixture distributions and discrete functions used for pace
 * regression against R, SciPy and values worked out by hand. The least-squares routines change
 * their arguments in place: they transform matrix and response together and reorder or shorten a
 * list of column numbers. Results are therefore in list order, and tests map them back through
 * that list before comparing. A failed computation returns an empty result and raises an alert,
 * which differs from a valid solution that has no coefficients.
 */
#include "classifiers/regression/MixtureDistribution.h"
#include "classifiers/regression/PaceMatrix.h"
#include "classifiers/regression/PaceRegression.h"
#include "classifiers/regression/RegressionTestSupport.h"
#include "platform/Alert.h"

#include <cmath>
#include <numeric>

namespace norvatek {
namespace {

using namespace testing;

// R: d <- read.csv("mtcars.csv"); f <- lm(mpg ~ ., data = d); c(coef(f), deviance(f))
const Values kLmWithConstantFirst = {12.303374155996153,  -0.11144047788686239, 0.013335239913341115,
                                     -0.02148211898913642, 0.78711097223611715, -3.7153039283274794,
                                     0.82104074967463125,  0.31776281418541441, 2.5202268872084286,
                                     0.65541301708179145,  -0.19941925485626427};
constexpr double kLmRss = 147.49443001665065;

// Lists the columns 0 to n - 1 in order. The solvers permute this list and drop columns from it,
// so each call needs a new one.
PaceMatrix::ColumnList allColumns(long n) {
    PaceMatrix::ColumnList pvt(static_cast<std::size_t>(n));
    std::iota(pvt.begin(), pvt.end(), 0L);
    return pvt;
}

// Hands back the mpg column through response and returns the predictors with a constant in column
// 0, eleven columns in all.
PaceMatrix mtcarsDesign(PaceMatrix& response) {
    auto data = mtcars();
    response = PaceMatrix::column(data->attributeToDoubleArray(0));
    return PaceMatrix(PaceRegression::getTransformedDataMatrix(*data, 0));
}

// The fixture of make_pace_references.py, nnls_fixture.
PaceMatrix nnlsMatrix(long rows, long cols, int seed, PaceMatrix& b) {
    PaceMatrix A(rows, cols);
    // Replaces whatever b held before, so callers may pass an empty matrix, and a b prepared
    // before the call is lost.
    b = PaceMatrix(rows, 1);
    // The entries depend only on position and seed, without a random generator, so the reference
    // script can compute the same numbers. Changing a constant here invalidates the expected
    // solutions.
    for (long i = 0; i < rows; ++i) {
        for (long j = 0; j < cols; ++j)
            A.set(i, j, std::sin(0.37 * static_cast<double>((i + 1) * (j + 1)) + 0.11 * seed) +
                            0.5 * std::cos(1.3 * static_cast<double>(i) - 0.7 * static_cast<double>(j * seed)));
        b.set(i, 0, std::sin(0.5 * static_cast<double>(i) + seed) * 3.0);
    }
    return A;
}

TEST(PaceMatrix, DecompositionLeavesTheResidualInTheHiddenRows) {
    PaceMatrix y;
    PaceMatrix X = mtcarsDesign(y);
    // Has to be read before lsqr, which cuts the visible row count down to the number of columns
    // kept.
    const long n = X.getRowDimension();
    auto pvt = allColumns(X.getColumnDimension());
    X.lsqr(y, pvt, 1);
    ASSERT_EQ(pvt.size(), 11u);
    EXPECT_EQ(y.getRowDimension(), 11);
    double rss = 0.0;
    // The transformations preserve length, so the part of y that the eleven columns cannot explain
    // ends up in rows 11 to n - 1, and its sum of squares is the residual sum of squares. Those
    // rows lie beyond the reported row count but stay readable.
    for (long i = 11; i < n; ++i) rss += y.get(i, 0) * y.get(i, 0);
    EXPECT_NEAR(rss, kLmRss, 1e-9 * kLmRss);

    // Back substitution gives the least-squares solution.
    PaceMatrix c = y.copyVisible();
    // Overwrites c with the solution; as c is a copy of the visible rows, y keeps its values.
    X.rsolve(c, pvt, 11);
    Values solution(11);
    // Row i of the solution belongs to column pvt[i], so each value goes back to its original
    // position before the comparison with R.
    for (long i = 0; i < 11; ++i) solution[static_cast<std::size_t>(pvt[static_cast<std::size_t>(i)])] = c.get(i, 0);
    expectNear(solution, kLmWithConstantFirst, 1e-9);

    // kp = 0 changes nothing but the row count.
    PaceMatrix untouched = PaceMatrix::column({1.0, 2.0});
    X.rsolve(untouched, pvt, 0);
    EXPECT_EQ(untouched.getRowDimension(), 0);
    // Only the reported size shrank to 0; the stored value is still there.
    EXPECT_EQ(untouched.get(1, 0), 2.0);
}

TEST(PaceMatrix, NullColumnsLeaveTheList) {
    PaceMatrix X(6, 3);
    PaceMatrix b(6, 1);
    for (long i = 0; i < 6; ++i) {
        // Column 1 is never set and stays zero. It has no direction to fit, so lsqr must drop it
        // instead of dividing by its zero length.
        X.set(i, 0, 1.0);
        X.set(i, 2, static_cast<double>(i * i));
        b.set(i, 0, static_cast<double>(i));
    }
    auto pvt = allColumns(3);
    X.lsqr(b, pvt, 1);
    EXPECT_EQ(pvt, (PaceMatrix::ColumnList{0, 2}));
    // The visible rows equal the number of columns kept, here 2 rather than 3.
    EXPECT_EQ(X.getRowDimension(), 2);
}

TEST(PaceMatrix, SelectionOrdersColumnsByWhatTheyExplain) {
    // The arguments are rows, then columns. Forward selection is needed with more columns than
    // rows, as in 4 by 5, or with more than 200 columns: 201 needs it, 200 does not.
    EXPECT_TRUE(PaceMatrix::needsForwardSelection(300, 201));
    EXPECT_TRUE(PaceMatrix::needsForwardSelection(4, 5));
    EXPECT_FALSE(PaceMatrix::needsForwardSelection(10, 3));
    EXPECT_FALSE(PaceMatrix::needsForwardSelection(300, 200));

    // More columns than rows: the response is column 4 alone, which the list order would leave out of R.
    // Forward selection takes it in and only the columns in R stay in the list.
    const double cols[4][5] = {{1, 0.3, 2.0, -1.0, 0.5}, {1, 1.7, -0.4, 0.8, 2.5}, {1, -0.9, 1.1, 0.2, -1.5},
                               {1, 0.4, 0.6, 1.9, 3.0}};
    PaceMatrix X(4, 5);
    PaceMatrix y(4, 1);
    for (long i = 0; i < 4; ++i) {
        for (long j = 0; j < 5; ++j) X.set(i, j, cols[i][j]);
        // The response is exactly twice column 4, so that column alone explains it fully.
        y.set(i, 0, 2.0 * cols[i][4]);
    }
    auto pvt = allColumns(5);
    X.lsqrSelection(y, pvt, 1);
    // Four rows can support at most four independent columns, so one of the five has to go, and it
    // must not be column 4. The constant keeps the first place.
    ASSERT_EQ(pvt.size(), 4u);
    EXPECT_EQ(pvt[0], 0);
    EXPECT_NE(std::find(pvt.begin(), pvt.end(), 4L), pvt.end());

    // Backward elimination keeps a permutation and puts the strongest column right after the constant.
    PaceMatrix response;
    // With 32 rows and 11 columns this takes the backward path. Columns eliminated early end up at
    // the back: cyl, column 1, goes first and comes last, while wt, column 5, survives longest and
    // follows the constant.
    PaceMatrix design = mtcarsDesign(response);
    auto order = allColumns(11);
    design.lsqrSelection(response, order, 1);
    // make_pace_references.py: backward_order
    EXPECT_EQ(order, (PaceMatrix::ColumnList{0, 5, 6, 8, 3, 2, 4, 9, 10, 7, 1}));
}

TEST(PaceMatrix, SmallSteps) {
    // A rotation for two zeros would divide by their length, 0. The identity rotation, cosine 1
    // and sine 0, is returned instead.
    EXPECT_EQ(PaceMatrix::g1(0.0, 0.0), (std::array<double, 2>{1.0, 0.0}));
    EXPECT_EQ(PaceMatrix(0, 3).toText(), "null matrix");
    platform::RecordingAlerts alerts;
    PaceMatrix m(2, 2);
    // Three values cannot fill a 2 by 2 matrix, so the call raises an alert.
    m.setMatrix({1.0, 2.0, 3.0}, true);
    EXPECT_TRUE(alerts.contains("Matrix Error", "Sizes not match"));
    // With false the values fill column by column: 1 and 2 go down column 0, and 3 is the top of
    // column 1.
    m.setMatrix({1.0, 2.0, 3.0, 4.0}, false);
    EXPECT_EQ(m.get(0, 1), 3.0);
}

TEST(NonNegativeLeastSquares, AgreesWithScipy) {
    // make_pace_references.py: scipy.optimize.nnls(A, b) on nnls_fixture(30, 10, seed)
    const Values expected[] = {
        {0, 0.35752206666179953, 0.037445066621179399, 0.034118915780459808, 0.065855320859425664,
         0.069655708456545631, 0.043814555048165019, 0.01203964092289719, 0, 0},
        {0, 0.30639449896505611, 0.062866477400792833, 0.12004847235142213, 0.15247947909781304,
         0.11286285743367634, 0.11339063185203378, 0, 0, 0.11481159955242845},
        {0, 0, 0, 0.14619284853799588, 0.24333021407269206, 0.037486427731745861, 0.0070041969828005517, 0, 0,
         0.093865835684858248},
    };
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        PaceMatrix b;
        PaceMatrix A = nnlsMatrix(30, 10, seed, b);
        auto pvt = allColumns(10);
        const auto x = A.nnls(b, pvt);
        ASSERT_TRUE(x);
        // On return pvt holds just the columns with a positive coefficient, and x has one value
        // for each, in the same order.
        ASSERT_EQ(x->size(), pvt.size());
        Values full(10, 0.0);
        // Columns absent from pvt keep the 0 that full starts with, which gives the full-length
        // vector SciPy reports.
        for (std::size_t i = 0; i < pvt.size(); ++i) full[static_cast<std::size_t>(pvt[i])] = (*x)[i];
        expectNear(full, expected[seed - 1], 1e-10);
        // The active set: exactly the columns scipy leaves at 0.
        for (long j = 0; j < 10; ++j)
            EXPECT_EQ(std::find(pvt.begin(), pvt.end(), j) != pvt.end(), expected[seed - 1][static_cast<std::size_t>(j)] > 0.0);
    }
}

TEST(NonNegativeLeastSquares, EdgeCases) {
    platform::RecordingAlerts alerts;
    {
        SCOPED_TRACE("b = 0: no column enters");
        PaceMatrix b(5, 1);
        PaceMatrix A = nnlsMatrix(5, 3, 1, b);
        // nnlsMatrix has just filled b, so the zeros must be put in after that call.
        b = PaceMatrix(5, 1);
        auto pvt = allColumns(3);
        const auto x = A.nnls(b, pvt);
        // An empty solution is a success: x exists but holds no values, unlike the failures below,
        // where no result comes back.
        ASSERT_TRUE(x);
        EXPECT_TRUE(x->empty());
        EXPECT_TRUE(pvt.empty());
    }
    {
        SCOPED_TRACE("a solution reached in the last allowed pass is returned");
        PaceMatrix A = PaceMatrix::column({1.0, 2.0, 2.0});
        PaceMatrix b = PaceMatrix::column({1.0, 1.0, 3.0});
        auto pvt = allColumns(1);
        // The last argument limits the passes. With A = (1, 2, 2) and b = (1, 1, 3) the solution
        // is A.b / A.A = (1 + 2 + 6) / 9 = 1, found in the single pass allowed.
        const auto x = A.nnls(b, pvt, 1);
        ASSERT_TRUE(x);
        EXPECT_NEAR((*x)[0], 9.0 / 9.0, 1e-15);
        EXPECT_TRUE(alerts.empty());
        PaceMatrix A0 = PaceMatrix::column({1.0, 2.0, 2.0});
        PaceMatrix b0 = PaceMatrix::column({1.0, 1.0, 3.0});
        auto pvt0 = allColumns(1);
        // With no pass allowed there is no solution, and the column list stays as it was.
        EXPECT_FALSE(A0.nnls(b0, pvt0, 0));
        EXPECT_EQ(pvt0.size(), 1u);
        EXPECT_TRUE(alerts.contains("Linear Squares Model Error", "Linear squares model did not converge"));
    }
    {
        SCOPED_TRACE("an empty column list");
        // The block before left the same alert in the recorder, so without clearing it the check
        // below would pass even if no alert came.
        alerts.clear();
        PaceMatrix A(3, 0);
        PaceMatrix b(3, 1);
        PaceMatrix::ColumnList pvt;
        EXPECT_FALSE(A.nnls(b, pvt));
        EXPECT_TRUE(alerts.contains("Linear Squares Model Error", "Linear squares model did not converge"));
    }
    {
        SCOPED_TRACE("coefficients that sum to 1");
        PaceMatrix b;
        PaceMatrix A = nnlsMatrix(8, 2, 2, b);
        auto pvt = allColumns(2);
        const auto x = A.nnlse1(b, pvt);
        ASSERT_TRUE(x);
        // The sum does not depend on the order of the coefficients, so pvt need not be consulted.
        EXPECT_NEAR(std::accumulate(x->begin(), x->end(), 0.0), 1.0, 1e-8);
    }
}

TEST(Mixtures, IntervalsAndSupportPoints) {
    ChiSquareMixture chi;
    const struct {
        double x;
        double rows[4];
    } cases[] = {
        {16.0, {1.0, 16.0, 16.0, 20.25}},
        {9.0, {0.0, 9.0, 9.0, 12.25}},
        {0.2, {0.0, 0.5, 0.0, (std::sqrt(0.2) + 0.5) * (std::sqrt(0.2) + 0.5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Each value gives two intervals, one ending at it and one starting at it, with distances
        // taken on the square-root scale. For 16 the root is 4, so they run from (4 - 3)^2 = 1 to
        // 16 and from 16 to (4 + 0.5)^2 = 20.25. For 9 the lower end is (3 - 3)^2 = 0. A value as
        // small as 0.2 is treated as near zero: its first interval extends to 0.5 and its second
        // starts at 0.
        const PaceMatrix intervals = chi.fittingIntervals({c.x});
        ASSERT_EQ(intervals.getRowDimension(), 2);
        EXPECT_DOUBLE_EQ(intervals.get(0, 0), c.rows[0]);
        EXPECT_DOUBLE_EQ(intervals.get(0, 1), c.rows[1]);
        EXPECT_DOUBLE_EQ(intervals.get(1, 0), c.rows[2]);
        EXPECT_DOUBLE_EQ(intervals.get(1, 1), c.rows[3]);
    }
    // Values below 0.5 are represented by the point 0, so 0.2 turns into 0.
    EXPECT_EQ(chi.supportPoints({0.2, 1.0, 3.0}, 0), (Values{0.0, 1.0, 3.0}));
    EXPECT_EQ(chi.supportPoints({1.0, 3.0}, 0), (Values{1.0, 3.0}));
    // A nonzero second argument adds the point 0 even when no value is small.
    EXPECT_EQ(chi.supportPoints({1.0, 3.0}, 1), (Values{0.0, 1.0, 3.0}));
    // Exactly 0.5 falls between the two rules: it neither brings in the point 0 nor becomes a
    // point itself.
    EXPECT_EQ(chi.supportPoints({0.5, 1.0}, 0), (Values{1.0}));

    platform::RecordingAlerts alerts;
    Values many(200);
    std::iota(many.begin(), many.end(), 1.0);
    // The values 1 to 200 each become a support point, and 200 is still accepted. Adding 500 makes
    // 201, which is refused with an alert.
    EXPECT_TRUE(chi.supportPoints(many, 0));
    many.push_back(500.0);
    EXPECT_FALSE(chi.supportPoints(many, 0));
    EXPECT_TRUE(alerts.contains("Chi Square Mixture Distribution Error", "Too many support points"));
    NormalMixture normal;
    EXPECT_FALSE(normal.supportPoints({1.0}, 0));
    EXPECT_TRUE(alerts.contains("Normal Mixture Error", "Too small dataset; size <2"));
}

TEST(Mixtures, FitsAndEstimates) {
    NormalMixture normal;
    // supportPoints refuses a single value, yet fit must cope with one: it becomes the only point
    // and carries the full weight of 1.
    normal.fit({4.0});
    ASSERT_TRUE(normal.getMixingDistribution());
    EXPECT_EQ(normal.getMixingDistribution()->getPointValues(), Values{4.0});
    EXPECT_EQ(normal.getMixingDistribution()->getFunctionValues(), Values{1.0});
    // One support point: every estimate up to 10 in size is that point; beyond it the value itself.
    EXPECT_DOUBLE_EQ(normal.empiricalBayesEstimate(-3.0), 4.0);
    EXPECT_DOUBLE_EQ(normal.empiricalBayesEstimate(10.0), 4.0);
    EXPECT_EQ(normal.empiricalBayesEstimate(12.0), 12.0);
    EXPECT_EQ(normal.empiricalBayesEstimate(-10.5), -10.5);

    Values trimmed = {0.7, -0.7, 0.71};
    // Trimming sets values of size 0.7 or less to 0, whatever their sign; the bound itself is
    // included.
    normal.trim(trimmed);
    EXPECT_EQ(trimmed, (Values{0.0, 0.0, 0.71}));
    ChiSquareMixture chi;
    Values squares = {0.5, -1.0, 0.51};
    // Here the bound is 0.5 and the sign is not ignored, so -1 is set to 0 as well.
    chi.trim(squares);
    EXPECT_EQ(squares, (Values{0.0, 0.0, 0.51}));
    EXPECT_EQ(chi.h(0.0), 0.0);

    // Two tight groups far apart: two clusters, each with its share of the values.
    NormalMixture groups;
    groups.fit({0.0, 0.1, 0.2, 0.05, 50.0, 50.1, 50.2});
    const auto& mixing = *groups.getMixingDistribution();
    double low = 0.0;
    double high = 0.0;
    // Adds up the weights on either side of 25, because a group may be spread over several support
    // points. Four of the seven values lie near 0 and three near 50.
    for (long i = 0; i < mixing.size(); ++i) (mixing.getPointValue(i) < 25.0 ? low : high) += mixing.getFunctionValue(i);
    EXPECT_NEAR(low, 4.0 / 7.0, 1e-12);
    EXPECT_NEAR(high, 3.0 / 7.0, 1e-12);

    // A value on the shared end of two intervals counts half in each.
    PaceMatrix intervals(2, 2);
    intervals.setMatrix({0.0, 1.0, 1.0, 2.0}, true);
    const PaceMatrix counts = MixtureDistribution::empiricalProbability({1.0, 0.5}, intervals);
    // The first interval gets 0.5 from the shared value 1.0 and 1 from the value 0.5, which makes
    // 1.5. These are counts, not divided by the number of values.
    EXPECT_EQ(counts.get(0, 0), 1.5);
    EXPECT_EQ(counts.get(1, 0), 0.5);
}

TEST(DiscreteFunction, Arithmetic) {
    DiscreteFunction f({3.0, 1.0, 2.0});
    // Points given without weights share a total of 1 equally.
    EXPECT_EQ(f.getFunctionValues(), (Values{1.0 / 3, 1.0 / 3, 1.0 / 3}));
    DiscreteFunction g({3.0, 1.0, 2.0}, {0.5, 1.0, 0.5});
    g.sort();
    EXPECT_EQ(g.getPointValues(), (Values{1.0, 2.0, 3.0}));
    // Sorting moves each weight along with its point: 1.0 belonged to point 1 and now comes first.
    EXPECT_EQ(g.getFunctionValues(), (Values{1.0, 0.5, 0.5}));
    g.normalize();
    // The weights summed to 2, so each is halved.
    EXPECT_EQ(g.getFunctionValues(), (Values{0.5, 0.25, 0.25}));
    DiscreteFunction zero({1.0, 2.0}, {1.0, -1.0});
    // The weights sum to 0, so they cannot be scaled to 1 and have to stay unchanged.
    zero.normalize();
    EXPECT_EQ(zero.getFunctionValues(), (Values{1.0, -1.0}));
    DiscreteFunction copy = g.clone();
    // Doubling the clone must not reach g, so the two cannot share storage.
    copy.timesEquals(2.0);
    EXPECT_EQ(g.getFunctionValues(), (Values{0.5, 0.25, 0.25}));
    DiscreteFunction runs({1.0, 1.0, 2.0}, {0.2, 0.3, 0.5});
    // Equal neighbouring points merge into one and their weights add up: 0.2 + 0.3 = 0.5 for point
    // 1.
    runs.unique();
    EXPECT_EQ(runs.getPointValues(), (Values{1.0, 2.0}));
    EXPECT_EQ(runs.getFunctionValues(), (Values{0.5, 0.5}));
}

}  // namespace
}  // namespace norvatek
