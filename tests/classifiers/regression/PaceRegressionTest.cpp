/*
 * Trains a pace regression learner on small datasets and compares its coefficients, thresholds,
 * texts and alerts with known results. The tests build learners through pace(), which registers
 * the classes and applies the options before training supplies rows. Coefficient lists start with
 * the constant, followed by the predictors in column order. Where a refusal is expected, an alert
 * recorder is set up first, so the message can be checked along with the state the learner is left
 * in.
 */
#include "classifiers/regression/PaceRegression.h"
#include "classifiers/regression/RegressionTestSupport.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <cmath>
#include <limits>

namespace norvatek {
namespace {

using namespace testing;

// Each option and its value travel as one string, such as "-E eb". The list is taken by value, so
// callers can pass a braced list while setOptions still gets a named vector.
std::shared_ptr<PaceRegression> pace(std::vector<std::string> options) {
    registerClasses();
    auto learner = std::make_shared<PaceRegression>();
    learner->setOptions(options);
    return learner;
}

TEST(PaceRegression, EstimatorsOnMtcars) {
    // Constant first, then cyl ... carb. "ols": R lm(mpg ~ ., mtcars); the others: make_pace_references.py.
    const struct {
        const char* word;
        // A 0 marks a predictor the estimator dropped: "nested" and "subset" keep only wt and qsec
        // (places 5 and 6), and the three pace variants keep wt alone.
        Values expected;
    } cases[] = {
        {"ols",
         {12.303374155996153, -0.11144047788686239, 0.013335239913341115, -0.02148211898913642, 0.78711097223611715,
          -3.7153039283274794, 0.82104074967463125, 0.31776281418541441, 2.5202268872084286, 0.65541301708179145,
          -0.19941925485626427}},
        {"eb", {16.581054337105382, 0, 0, 0, 0, -4.6068677855681432, 1.0000470859299753, 0, 1.185047682513461, 0, 0}},
        {"nested", {19.746222596481225, 0, 0, 0, 0, -5.047981982843277, 0.92919797956839112, 0, 0, 0, 0}},
        {"subset", {19.746222596481225, 0, 0, 0, 0, -5.047981982843277, 0.92919797956839112, 0, 0, 0, 0}},
        {"pace2", {37.285126167342057, 0, 0, 0, 0, -5.3444715727226786, 0, 0, 0, 0, 0}},
        {"pace4", {37.285126167342057, 0, 0, 0, 0, -5.3444715727226786, 0, 0, 0, 0, 0}},
        {"pace6", {37.285126167342057, 0, 0, 0, 0, -5.3444715727226786, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto learner = pace({std::string("-E ") + c.word});
        learner->buildClassifier(*mtcars());
        ASSERT_TRUE(learner->getCoefficients());
        // Comparing with a std::string compares the text, not the pointers. The tolerance grows
        // with the expected value: 1e-8 allows about 3.7e-7 on 37.285 but stays 1e-8 on the zeros.
        expectNear(*learner->getCoefficients(), c.expected, c.word == std::string("ols") ? 1e-9 : 1e-8);
        // The count is the same for each estimator, so it covers the predictors offered, without
        // the constant, not the nonzero coefficients.
        EXPECT_EQ(learner->numParameters(), 10);
    }
}

TEST(PaceRegression, ExactAndSaturatedFits) {
    // An exact line: every estimator gives the line itself.
    std::vector<Values> line;
    // The noise column has no part in y = 1 + 2x, so its coefficient must come out as 0.
    for (int i = 0; i < 8; ++i) line.push_back({1.0 * i, std::sin(i * 1.0), 1.0 + 2.0 * i});
    for (const char* word : {"eb", "pace6", "ols", "olsc"}) {
        SCOPED_TRACE(word);
        auto learner = pace({std::string("-E ") + word});
        learner->buildClassifier(*numericData({"x", "noise", "y"}, line, 2));
        expectNear(*learner->getCoefficients(), {1.0, 2.0, 0.0}, 1e-12);
    }
    // As many parameters as rows: no residual part, so no noise level; refused, and no coefficients.
    platform::RecordingAlerts alerts;
    auto saturated = pace({"-E eb"});
    saturated->buildClassifier(*numericData({"x", "y"}, {{1.0, 2.0}, {2.0, 3.5}}, 1));
    EXPECT_FALSE(saturated->getCoefficients());
    EXPECT_TRUE(saturated->trainingFailed());
    EXPECT_TRUE(alerts.contains("Pace Regression Error", "Pace regression needs more rows than parameters (rows: 2, "
                                                         "parameters: 2): the noise level cannot be estimated."));
}

TEST(PaceRegression, Thresholds) {
    std::vector<Values> rows;
    for (int i = 0; i < 20; ++i) rows.push_back({std::sin(i * 1.0), std::cos(i * 0.7), 2.0 * i + std::sin(i * 3.1)});
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> names;
        // The threshold is a whole number cut down, not rounded: ln 20 is 2.996 and still gives 2.
        // Under "aic" the 7 passed with -S has no effect, while "olsc" takes its threshold from
        // -S, 2.9 becoming 2.
        long threshold;
    } cases[] = {
        {{"-E bic"}, {"a", "b", "y"}, 2},           // floor(ln 20)
        {{"-E ric"}, {"a", "b", "y"}, 2},           // floor(2 ln 3) with three columns
        {{"-E aic", "-S 7"}, {"a", "b", "y"}, 2},
        {{"-E olsc", "-S 2.9"}, {"a", "b", "y"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0]);
        auto learner = pace(c.options);
        learner->buildClassifier(*numericData(c.names, rows, 2));
        // Read after training, because "bic" and "ric" depend on row and column counts that the
        // options alone do not give.
        EXPECT_EQ(learner->getOlscThreshold(), c.threshold);
    }
    // "ric" with four columns: floor(2 ln 4) = 2.
    std::vector<Values> wide;
    for (int i = 0; i < 20; ++i) wide.push_back({std::sin(i * 1.0), std::cos(i * 0.7), std::sin(i * 0.3), 1.0 * i});
    auto ric = pace({"-E ric"});
    ric->buildClassifier(*numericData({"a", "b", "c", "y"}, wide, 3));
    // 2 ln 4 is 2.77, so rounding to the nearest number would fail here with 3.
    EXPECT_EQ(ric->getOlscThreshold(), 2);
}

TEST(PaceRegression, ZeroColumnAndModelText) {
    std::vector<Values> rows;
    for (int i = 0; i < 12; ++i) rows.push_back({1.0 * i, 0.0, 3.0 + 2.0 * i + 0.1 * std::sin(i * 2.0)});
    auto learner = pace({"-E ols"});
    learner->buildClassifier(*numericData({"x", "zero", "y"}, rows, 2));
    // The column of zeros is no part of the fit: coefficient 0, named as left out, not among the fitted.
    ASSERT_TRUE(learner->coefficients());
    // coefficients() keeps a place for the omitted column, at index 2 after the constant and x;
    // getCoefficients() holds just the two fitted values. aliasedColumns() uses the same
    // numbering, with the constant at 0.
    EXPECT_EQ((*learner->coefficients())[2], 0.0);
    EXPECT_EQ(learner->getCoefficients()->size(), 2u);
    EXPECT_EQ(learner->aliasedColumns(), (std::vector<long>{2}));
    const std::string text = *learner->toString();
    EXPECT_EQ(text.find("* zero"), std::string::npos);
    EXPECT_NE(text.find("\nOmitted due to exact collinearity: zero"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("\nPace Regression Model\n\ny =\n\n \n", 0), 0u);
    EXPECT_NE(text.find(" * x +\n"), std::string::npos);
    EXPECT_EQ(PaceRegression().toString(), std::string("Pace Regression: No model built yet."));
}

TEST(PaceRegression, Options) {
    platform::RecordingAlerts alerts;
    // The threshold is written out for "olsc"; "pace4" and the default "eb" list no -S.
    EXPECT_EQ(pace({"-E olsc", "-S 3"})->getOptions(), (std::vector<std::string>{"-E olsc", "-S 3"}));
    EXPECT_EQ(pace({"-E pace4"})->getOptions(), (std::vector<std::string>{"-E pace4"}));
    EXPECT_EQ(pace({})->getOptions(), (std::vector<std::string>{"-E eb"}));
    EXPECT_EQ(pace({"-D"})->getOptions(), (std::vector<std::string>{"-D", "-E eb"}));
    EXPECT_TRUE(alerts.empty());

    auto learner = pace({"-E olsc", "-S 5"});
    std::vector<std::string> bogus{"-E bogus", "-S 2.9"};
    learner->setOptions(bogus);
    EXPECT_TRUE(alerts.contains("Pace Regression Error", "unknown estimator bogus for -E option"));
    EXPECT_EQ(learner->getPaceEstimator(), PaceRegression::OLSC);
    // The unknown estimator does not stop the rest of the list: OLSC stays, yet -S 2.9 replaces
    // the earlier 5 with 2.
    EXPECT_EQ(learner->getOlscThreshold(), 2);
    std::vector<std::string> blank{"-E olsc", "-S  "};
    learner->setOptions(blank);
    // A blank value for -S leaves the threshold at 2.
    EXPECT_EQ(learner->getOlscThreshold(), 2);
}

TEST(PaceRegression, PredictionAndArchive) {
    auto data = mtcars();
    auto learner = pace({"-E eb"});
    learner->buildClassifier(*data);
    auto restored = archiveCopy(*learner);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->getPaceEstimator(), PaceRegression::EB);
    const Values coefficients = *learner->getCoefficients();
    for (long i : {0L, 7L, 31L}) {
        auto row = data->instance(i);
        double expected = coefficients[0];
        // The class is attribute 0, so the constant takes its place in the list and coefficient a
        // belongs to attribute a.
        for (long a = 1; a < data->numAttributes(); ++a) expected += coefficients[static_cast<std::size_t>(a)] * row->valueIndex(a);
        EXPECT_NEAR(learner->classifyInstance(*row), expected, 1e-12);
        // Compared exactly, since archiving must not change a prediction in its last digit; the
        // hand-made sum above is allowed 1e-12 for rounding.
        EXPECT_EQ(restored->classifyInstance(*row), learner->classifyInstance(*row));
    }
    EXPECT_EQ(restored->toString(), learner->toString());

    // A missing class is predicted normally; a missing predictor is refused.
    platform::RecordingAlerts alerts;
    auto row = data->instance(2);
    const double prediction = learner->classifyInstance(*row);
    row->setValue(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(learner->classifyInstance(*row), prediction);
    EXPECT_TRUE(alerts.empty());
    // Attribute 3 is hp, whose coefficient under "eb" is 0, so a missing predictor is refused even
    // where it would add nothing. The 0.0 returned is told from a real prediction by the alert.
    row->setValue(3, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(learner->classifyInstance(*row), 0.0);
    EXPECT_TRUE(alerts.contains("Pace Regression Error", "missing values not supported!"));
}

}  // namespace
}  // namespace norvatek
