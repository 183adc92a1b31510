/*
 * Checks boosted logistic regression, and the one-attribute linear regressions it is built from,
 * against reference values from R and scikit-learn and against hand-made data. Learners come from
 * a small helper that registers the classes, applies the option strings and returns them
 * untrained, so each test trains its own. Alerts are part of the expected behaviour: a recorder
 * declared before the failing call collects them, and tests check their number or text. Later
 * checks in a test often reuse models trained earlier in it, so statement order matters.
 */
#include "classifiers/framework/Evaluation.h"
#include "classifiers/regression/LogisticBase.h"
#include "classifiers/regression/LogisticRegression.h"
#include "classifiers/regression/RegressionTestSupport.h"
#include "classifiers/regression/SimpleLinearRegressionModels.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <cmath>
#include <limits>

namespace norvatek {
namespace {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Takes the options by value, so callers can pass a braced list while setOptions still receives a
// named vector.
std::shared_ptr<LogisticRegression> logitBoost(std::vector<std::string> options) {
    registerClasses();
    auto learner = std::make_shared<LogisticRegression>();
    learner->setOptions(options);
    return learner;
}

// The class is column 7, the last one, which leaves columns 0 to 6 as predictors.
std::shared_ptr<InstancesDataset> pima() {
    return fixture("classifiers/regression/pima_tr.csv", 7);
}

TEST(SimpleLinearRegression, ChoosesTheBestSingleAttribute) {
    SimpleLinearRegressionModels line;
    // The points lie exactly on y = 2x + 1, for example 3 -> 7, so slope and intercept print
    // without rounding noise.
    line.buildClassifier(*numericData({"x", "y"}, {{1, 3}, {2, 5}, {3, 7}, {4, 9}, {5, 11}}, 1));
    EXPECT_EQ(line.toString(), std::string("Linear regression on x\n\n2 * x+ 1\n\nPredicting 0 if attribute value is missing.\n"));

    // make_logitboost_references.R: of lm(mpg ~ x_k), wt has the least RSS; summary(lm(mpg ~ wt)).
    SimpleLinearRegressionModels stats;
    std::vector<std::string> options{"-additional-stats"};
    stats.setOptions(options);
    stats.buildClassifier(*mtcars());
    ASSERT_TRUE(stats.getAttribute());
    EXPECT_EQ(stats.getAttribute()->name(), "wt");
    // The figures hang together: slope divided by its standard error is the t value, -5.3445 /
    // 0.5591 = -9.559, and with a single predictor its square is the F statistic, 91.375.
    expectNear({stats.getSlope(), stats.getSeSlope(), stats.getTstatSlope(), stats.getIntercept(), stats.getSeIntercept(),
                stats.getTstatIntercept(), stats.getRSquared(), stats.getRSquaredAdj(), stats.getFStat()},
               {-5.3444715727226777, 0.55910104509932335, -9.5590441469721128, 37.285126167342028, 1.8776273372558945,
                19.857575264020873, 0.75283279365826439, 0.74459388678020644, 91.375325003761759},
               1e-8);
    EXPECT_EQ(stats.getDf(), 30);

    // Equal errors: the lower position wins.
    SimpleLinearRegressionModels tie;
    // Columns a and b are identical, so both fit equally well and only the tie rule decides
    // between them.
    tie.buildClassifier(*numericData({"a", "b", "y"}, {{1, 1, 2}, {2, 2, 4.5}, {3, 3, 5.5}}, 2));
    EXPECT_EQ(tie.getAttributeIndex(), 0);

    platform::RecordingAlerts alerts;
    // The NaN sits at position 0, the attribute that line uses, so no prediction is possible: the
    // result is NaN and the first alert is recorded.
    auto row = Instance::make(1.0, {kNaN, 0.0});
    row->setDataset(nullptr);
    EXPECT_TRUE(std::isnan(line.classifyInstance(*row)));
    EXPECT_TRUE(alerts.contains("Linear Regression", "SimpleLinearRegression: No missing values!"));
    const double slope = tie.getSlope();
    // The two models use different attributes, a at 0 and wt at 5, so their slopes cannot be
    // added. The call must leave tie as it was and raise the second alert, which names both
    // positions and attributes.
    tie.addModel(stats);
    EXPECT_EQ(tie.getSlope(), slope);
    ASSERT_EQ(alerts.count(), 2u);
    EXPECT_EQ(alerts.alerts()[1].informativeText.rfind("Could not add models. 0 5 a wt", 0), 0u);
    // A model that was never built has no attribute to conflict with, so it takes over slope and
    // attribute from the one added.
    SimpleLinearRegressionModels fresh;
    fresh.addModel(stats);
    EXPECT_EQ(fresh.getSlope(), stats.getSlope());
    EXPECT_EQ(fresh.getAttributeIndex(), 5);
}

TEST(LogitBoost, ManyIterationsReachTheMaximumLikelihood) {
    // make_logitboost_references.R: glm(type ~ ., binomial, MASS::Pima.tr).
    const Values glm = {-9.7730615329123314,   0.10318342731910998, 0.0321168228931571,
                        -0.0047675419749906613, -0.0019166317469258658, 0.083623912054649779,
                        1.82041036745234,      0.041183528816391458};
    // A fixed, large count lets the stepwise fit converge; glm solves the same likelihood
    // directly.
    auto learner = logitBoost({"-I 1000"});
    learner->buildClassifier(*pima());
    const Matrix C = learner->getBoostedModel()->getCoefficientMatrix();
    ASSERT_EQ(C.getColumnDimension(), 9);
    Values twice;
    // The two class functions mirror each other, F0 = -F1, so the log odds F1 - F0 equal 2 * F1.
    // Row 1 must therefore be doubled before it compares with glm. Column 0 holds the intercept
    // and 1 to 7 the predictors.
    for (long k : {0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L}) twice.push_back(2.0 * C.get(1, k));
    expectNear(twice, glm, 1e-5);
    for (long k = 0; k < 9; ++k) EXPECT_NEAR(C.get(0, k), -C.get(1, k), 1e-12);

    // No iteration: 1/J each and intercepts of 0 without terms.
    LogisticBase none;
    none.logisticBase(0, false, false);
    none.setMaxIterations(0);
    none.buildClassifier(*pima());
    EXPECT_EQ(none.getNumRegressions(), 0);
    expectNear(*none.distributionForInstance(*pima()->instance(0)), {0.5, 0.5}, 0.0);
    EXPECT_EQ(none.toString(), std::string("\nClass 0 :\n0.00 + \n\nClass 1 :\n0.00 + \n"));

    // The working response (y - p) / (p(1 - p)) grows without bound as p nears 0 or 1. At p = 0.5
    // it is 2 for y = 1, but at 1e-9 it would be about 1e9, so getZ has to limit it to 3 in size.
    for (double p : {0.0, 1e-9, 0.5, 1.0}) {
        EXPECT_LE(std::fabs(none.getZ(1.0, p)), 3.0);
        EXPECT_LE(std::fabs(none.getZ(0.0, p)), 3.0);
    }
}

TEST(LogitBoost, IterationCounts) {
    const auto data = pima();
    // Trains a new learner for each option list on the same data, so differing counts can come
    // only from the options.
    const auto count = [&data](std::vector<std::string> options) {
        auto learner = logitBoost(std::move(options));
        learner->buildClassifier(*data);
        return learner->getNumRegressions();
    };
    // An explicit -I decides the count even when -S and -A are given as well.
    EXPECT_EQ(count({"-I 7", "-S", "-A"}), 7);
    // A fixed count above the maximum is fitted in full.
    EXPECT_EQ(count({"-I 60", "-M 50"}), 60);
    // Once -A is set, adding -S must not change the count.
    EXPECT_EQ(count({"-A"}), count({"-A", "-S"}));
    EXPECT_EQ(count({"-S", "-P"}), count({"-S"}));
    // Positions 1 and 2 share the lowest error, 0.2, and the earlier one wins, which keeps the
    // model smaller.
    EXPECT_EQ(LogisticBase::getBestIteration({0.3, 0.2, 0.2, 0.25}, 3), 1);
    // The second argument is the last position searched: with 0, the lower errors at 1 and 2 are
    // not considered.
    EXPECT_EQ(LogisticBase::getBestIteration({0.3, 0.2, 0.1}, 0), 0);

    // Nothing is reseeded between the two trainings, so equal text shows that the result does not
    // depend on what ran before.
    auto first = logitBoost({});
    auto second = logitBoost({});
    first->buildClassifier(*data);
    second->buildClassifier(*data);
    EXPECT_EQ(first->toString(), second->toString());
    EXPECT_GT(first->getNumRegressions(), 0);

    // A value of 0 for -H falls back to the maximum number of iterations: 100 as given by -M, or
    // 50 by default.
    EXPECT_EQ(logitBoost({"-M 100", "-H 0"})->getHeuristicStop(), 100);
    EXPECT_EQ(logitBoost({"-H 0"})->getHeuristicStop(), 50);
}

// Fewer rows than the folds that choose the number of iterations: the training fails after one alert and
// leaves no model (it alerted twice and kept a model of no iterations, which predicted the prior and saved).
TEST(LogitBoost, FewerRowsThanFoldsLeaveNoModel) {
    auto rows = pima();
    while (rows->numInstances() > 3) rows->deleteRow(rows->numInstances() - 1);
    platform::RecordingAlerts alerts;
    auto learner = logitBoost({});
    learner->buildClassifier(*rows);
    EXPECT_TRUE(learner->trainingFailed());
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_TRUE(alerts.contains("Error in the data", "Can't have more folds than instances!"));
    EXPECT_FALSE(learner->distributionForInstance(*rows->instance(0)));
    EXPECT_EQ(learner->toString(), "No model built");
    // A learner whose training failed must still survive archiving, and its copy must not gain a
    // model on the way.
    const auto copy = platform::copyByArchiving(*learner);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->distributionForInstance(*rows->instance(0)));
    // The evaluation stops with the alert and prints nothing.
    alerts.clear();
    EXPECT_EQ(AbstractClassifier().runClassifier(*learner, rows, {"-no-cv"}), "");
    EXPECT_TRUE(alerts.contains("Error in the data", "Can't have more folds than instances!"));
}

TEST(LogitBoost, DefaultsMatchLogisticRegressionAccuracy) {
    // make_logitboost_references.py: scikit-learn cross_val_score(LogisticRegression(max_iter=1000), cv=10).
    const struct {
        const char* path;
        long classIndex;
        double accuracy;
    } cases[] = {
        {"filters/iris.csv", 4, 0.9733333333333334},
        {"classifiers/breast_cancer.csv", 30, 0.9543233082706767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Seeding inside the loop gives each data set the same random start, whatever the case
        // before it consumed.
        platform::random::seed(1);
        auto data = fixture(c.path, c.classIndex);
        auto learner = logitBoost({});
        Evaluation evaluation;
        evaluation.evaluation(*data);
        ASSERT_TRUE(evaluation.crossValidateModel(*learner, *data, 10, nullptr));
        // The folds differ from scikit-learn's, so only closeness is asked for: 0.02 of the 150
        // iris rows is three rows.
        EXPECT_NEAR(1.0 - evaluation.errorRate(), c.accuracy, 0.02);
    }
}

TEST(LogitBoost, OptionsMeasuresAndArchive) {
    platform::RecordingAlerts alerts;
    std::vector<std::string> options{"-I 5", "-S", "-P", "-M 40", "-H 12", "-W 0.25", "-A"};
    const auto original = options;
    auto learner = logitBoost({});
    learner->setOptions(options);
    // setOptions must leave the caller's vector as it was.
    EXPECT_EQ(options, original);
    auto again = learner->getOptions();
    // Numbers are written with six decimals, so 0.25 comes back as 0.250000. Feeding this list to
    // a new learner must reproduce it exactly.
    EXPECT_EQ(again, (std::vector<std::string>{"-I 5", "-S", "-P", "-M 40", "-H 12", "-W 0.250000", "-A"}));
    auto copy = logitBoost(again);
    EXPECT_EQ(copy->getOptions(), again);
    EXPECT_TRUE(alerts.empty());

    EXPECT_EQ(LogisticRegression().toString(), std::string("No model built"));
    auto data = pima();
    auto trained = logitBoost({"-I 12"});
    trained->buildClassifier(*data);
    // Measure names match regardless of case. An unknown name gives NaN and an alert.
    EXPECT_EQ(trained->getMeasure("MEASURENUMITERATIONS"), 12.0);
    EXPECT_GT(trained->getMeasure("measureAttributesUsed"), 0.0);
    EXPECT_TRUE(std::isnan(trained->getMeasure("x")));
    EXPECT_TRUE(alerts.contains("Linear Regression Error", "x not supported (SimpleLogistic"));

    auto restored = archiveCopy(*trained);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->getMaxBoostingIterations(), 50);
    // Compares for exact equality, without a tolerance: archiving must keep each coefficient to
    // the last bit. Row 199 is the last of the 200.
    for (long i : {0L, 17L, 199L}) EXPECT_EQ(*restored->distributionForInstance(*data->instance(i)), *trained->distributionForInstance(*data->instance(i)));
    EXPECT_EQ(restored->toString(), trained->toString());
}

}  // namespace
}  // namespace norvatek
