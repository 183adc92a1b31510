// A fit that its iteration limit stopped before it converged says so in its model text, in the evaluation's
// report and in a copy read back from its archive: the multinomial logistic regression stopped at -M 3
// reported its coefficients as the estimates (0.3377 / 0.7342 / 0.6033 where the optimum is 0.6579 / 0.6789 /
// 0.5957), and the Bayesian logistic regression stopped at its 100 sweeps without a word.

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace norvatek;

TEST(IterationLimits, AFitStoppedByItsLimitSaysSo) {
    norvatek::testing::sweep::registerAll();
    const struct {
        const char* learner;
        std::vector<std::string> options;
        const char* data;
        const char* said;  // nothing for a fit that converges
    } cases[] = {
        {"MultinomialLogisticRegression",
         {"-M 3"},
         "iris",
         "iterations at its limit (-M 3), short of the optimum. These coefficients are not the estimates; "
         "set -M -1 "
         "to fit until convergence.\n"},
        {"MultinomialLogisticRegression", {}, "iris", nullptr},
        {"MultinomialLogisticRegression", {"-M 500"}, "iris", nullptr},
        {"BayesianLogisticRegression",
         {"-I 2"},
         "iris2",
         "Not converged: the sweeps stopped at their limit of 2 (-I)"},
        {"BayesianLogisticRegression",
         {"-I 1", "-N"},
         "iris2",
         "Not converged: the sweeps stopped at their limit of 1 (-I)"},
        {"BayesianLogisticRegression", {}, "iris2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.learner) + (c.options.empty() ? "" : " " + c.options.front()));
        platform::RecordingAlerts alerts;
        auto learner = AbstractClassifier::forName(c.learner, c.options);
        ASSERT_TRUE(learner);
        const std::string report = AbstractClassifier().runClassifier(
            *learner, norvatek::testing::sweep::dataNamed(c.data), {"-x 3", "-s 1"});
        ASSERT_NE(report, "") << (alerts.empty() ? "" : alerts.last().informativeText);
        const std::string text = learner->toString().value_or("");
        const auto copy = platform::copyByArchiving(*learner);
        ASSERT_TRUE(copy);
        if (!c.said) {
            EXPECT_EQ(text.find("Not converged"), std::string::npos) << text;
            EXPECT_EQ(report.find("Not converged"), std::string::npos);
            continue;
        }
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        // The report holds the model text, with the evaluation's statistics.
        EXPECT_NE(report.find(std::string("Estimation Statistics for: ") + c.learner + "\n" + text),
                  std::string::npos)
            << report;
        EXPECT_EQ(copy->toString(), learner->toString());
    }
}
