/*
 * Runs the estimator test harness on estimators whose behaviour is known and reads its verdicts
 * back from the text log. The fixture registers the classes and seeds the random generator before
 * each test, so that estimators can be made by name and runs repeat. Some tests run the whole
 * harness and others call a single check, with alerts recorded along the way. A "no" in the log
 * can be the expected result, as for the estimator here that ignores weights.
 */
#include "classifiers/framework/CheckEstimator.h"
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/KernelEstimator.h"
#include "data/core/DataClasses.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

namespace norvatek {
namespace {

// A kernel estimator that counts every value once, whatever its weight.
class WeightBlindEstimator : public KernelEstimator {
public:
    WeightBlindEstimator() : KernelEstimator(0.01) {}
    // A name of its own keeps this class apart from KernelEstimator in the class registry.
    std::string className() const override { return "WeightBlindEstimator"; }
    void addValue(double data, double /*weight*/) override { KernelEstimator::addValue(data, 1); }
};

// The answer logged after a test's label ("yes" or "no").
std::string answer(const std::string& log, const std::string& label) {
    // Takes the first line holding the label and returns what follows the last "..." on it:
    // "options...yes" has its dots at 7 and its end at 13, so 13 - 7 - 3 = 3 characters are read
    // from 10. The label's line must contain dots. An unknown label gives "absent", which matches
    // neither verdict.
    const auto at = log.find(label);
    if (at == std::string::npos) return "absent";
    const auto end = log.find('\n', at);
    const auto dots = log.rfind("...", end);
    return log.substr(dots + 3, end - dots - 3);
}

class CheckEstimatorTest : public ::testing::Test {
protected:
    // Runs before each test, so the registrations must bear being repeated.
    void SetUp() override {
        registerDataClasses();
        registerClassifierFrameworkClasses();
        platform::ClassRegistry::add<WeightBlindEstimator>();
        platform::random::seed(5);
    }
};

TEST_F(CheckEstimatorTest, KernelEstimatorCapabilities) {
    CheckEstimator check;
    std::vector<std::string> options{"-W KernelEstimator", "-N 40"};
    check.setOptions(options);
    EXPECT_EQ(check.getEstimator()->className(), "KernelEstimator");
    platform::RecordingAlerts alerts;
    check.doTests();
    const std::string& log = check.log();
    EXPECT_NE(log.find("\n=== Check on Estimator: KernelEstimator ===\n"), std::string::npos);
    EXPECT_EQ(answer(log, "options..."), "yes");
    EXPECT_EQ(answer(log, "incremental estimator..."), "yes");
    EXPECT_EQ(answer(log, "weighted instances estimator..."), "yes");
    // A label may stop before the dots or include them, as answer looks for the last dots of the
    // line. It must be long enough that no earlier line matches first.
    EXPECT_EQ(answer(log, "basic estimation numeric attribute(s) (nominal class)"), "yes");
    EXPECT_EQ(answer(log, "incremental training produces the same results as batch training numeric"), "yes");
    EXPECT_EQ(answer(log, "estimator uses instance weights numeric"), "yes");
    EXPECT_EQ(answer(log, "estimator doesn't alter original datasets numeric"), "yes");
    // Adding data again does not start over: a second build answers differently.
    EXPECT_EQ(answer(log, "correct initialisation during buildEstimator numeric"), "no");
    // The two spaces are part of the logged label; with one, the search would give "absent".
    EXPECT_EQ(answer(log, "split per class type  numeric"), "yes");
}

TEST_F(CheckEstimatorTest, AnEstimatorIgnoringWeightsIsCaught) {
    CheckEstimator check;
    check.setEstimator(std::make_shared<KernelEstimator>(0.01));
    check.setNumInstances(30);
    platform::RecordingAlerts alerts;
    EXPECT_TRUE(check.instanceWeights(AttrTypes(0), 1));
    check.setSilent(true);
    // A copy, so text added to the log later cannot change what it is compared with.
    const std::string before = check.log();
    check.println("quiet");
    EXPECT_EQ(check.log(), before);
    check.setSilent(false);

    // An estimator that answers the same whatever the weights gets "no".
    CheckEstimator blind;
    blind.setEstimator(std::make_shared<WeightBlindEstimator>());
    blind.setNumInstances(30);
    // Forgets the alerts of the first harness, so that the failure found below must come from the
    // weight-blind one.
    alerts.clear();
    EXPECT_FALSE(blind.instanceWeights(AttrTypes(0), 1));
    EXPECT_TRUE(alerts.contains("Error estimator setting up for tests", "evalFail"));
    EXPECT_EQ(answer(blind.log(), "estimator uses instance weights"), "no");
}

TEST_F(CheckEstimatorTest, OptionsAndRecords) {
    CheckEstimator check;
    platform::RecordingAlerts alerts;
    std::vector<std::string> none;
    check.setOptions(none);
    EXPECT_TRUE(alerts.contains("Estimator Error", "A estimator must be specified with the -W option."));
    // One "-D" stands before "--" and one after it. Both must come back in their own places, so
    // the two groups may not be merged.
    std::vector<std::string> options{"-D", "-N 20", "-W DiscreteEstimator", "--", "-D"};
    check.setOptions(options);
    EXPECT_EQ(check.getOptions(),
              (std::vector<std::string>{"-D", "-N 20", "-W DiscreteEstimator", "--", "-D"}));

    AttrTypes both(1);
    // Adds a second type to the set. getSetType can name only a lone type, so with two it answers
    // -1 and raises an alert.
    both.attrTypes(0);
    EXPECT_EQ(both.getVectorOfAttrTypes(), (std::vector<long>{1, 0}));
    alerts.clear();
    EXPECT_EQ(both.getSetType(), -1);
    EXPECT_TRUE(alerts.contains("Estimator Error", "Expected to have only one type set used wrongly."));
    EXPECT_EQ(AttrTypes(3).getSetType(), 3);
    // Only the first number has a space before it; 0.5 and 0.25 then run together.
    EXPECT_EQ(CheckEstimator::probsToString({0.5, 0.25}), " 0.50.25");
}

// Every registered estimator, new and untouched, takes a symbol or value just below 0 and is asked for it
// (a new discrete estimator truncated -0.5 to the symbol 0 and wrote through its empty count list), and goes
// through every check of the harness.
TEST_F(CheckEstimatorTest, EveryEstimatorTakesValuesBelowZeroNewAndThroughTheHarness) {
    const auto estimators = testing::registeredOf<Estimator>();
    // Guards the loop: with an empty list the test would pass without trying an estimator.
    ASSERT_GE(estimators.size(), 4u);
    for (const auto& name : estimators) {
        SCOPED_TRACE(name);
        platform::RecordingAlerts alerts;
        auto estimator = platform::ClassRegistry::createAs<Estimator>(name);
        ASSERT_TRUE(estimator);
        // All three values truncate to 0, the first two from below. Only NaN is ruled out, since
        // the probabilities differ by estimator.
        for (const double value : {-0.5, -1e-300, 0.5}) {
            estimator->addValue(value, 1.0);
            EXPECT_FALSE(std::isnan(estimator->getProbability(value))) << value;
        }
        CheckEstimator check;
        // A new instance, so the values added above do not affect the harness run.
        check.setEstimator(platform::ClassRegistry::createAs<Estimator>(name));
        check.setNumInstances(20);
        check.doTests();
        // Checks only that the report for this estimator was started; single verdicts may be "no".
        EXPECT_NE(check.log().find("=== Check on Estimator: " + name + " ==="), std::string::npos);
    }
}

}  // namespace
}  // namespace norvatek
