// The evaluation's seed (-s, 1 when not given) alone decides its split and its folds. A learner or filter
// that reseeded the process-wide generator while it trained (the reservoir sample, least median of squares)
// fixed the folds drawn after it, so that -s 1, 2, 5 and 9 gave one report; without -s the folds came from
// whatever state the process was in, so that three runs gave three reports.

#include "ReportMask.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

using namespace norvatek::testing::sweep;

// The masked report of a run, with the process-wide generator in the state `state` gives it.
std::string reportOf(const std::string& learnerName, const std::vector<std::string>& learnerOptions,
                     const std::string& dataName, std::vector<std::string> options, std::uint64_t state) {
    platform::RecordingAlerts quiet;
    platform::random::seed(state);
    auto learner = AbstractClassifier::forName(learnerName, learnerOptions);
    EXPECT_TRUE(learner);
    const std::string report = AbstractClassifier().runClassifier(*learner, dataNamed(dataName), options);
    EXPECT_NE(report, "") << (quiet.empty() ? "" : quiet.last().informativeText);
    return norvatek::testing::maskMeasured(report);
}

}  // namespace

TEST(EvaluationSeeds, TheSplitAndTheFoldsFollowTheSeedAlone) {
    registerAll();
    const struct {
        const char* learner;
        std::vector<std::string> options;
        const char* data;
    } cases[] = {
        {"FilteredClassifier", {"-F ReservoirSample -Z 80", "-W NaiveBayes"}, "iris"},
        {"LeastMedianLinearRegression", {}, "mtcars"},
        {"NaiveBayes", {}, "iris"},
    };
    for (const auto& c : cases) {
        for (const std::string validation : {"-x 4", "-split-percentage 60"}) {
            SCOPED_TRACE(std::string(c.learner) + " " + validation);
            std::set<std::string> reports;
            std::string first;
            for (const char* seed : {"1", "2", "5", "9"}) {
                const std::vector<std::string> options{validation, std::string("-s ") + seed};
                const std::string report = reportOf(c.learner, c.options, c.data, options, 17);
                // Whatever state the process is in.
                EXPECT_EQ(reportOf(c.learner, c.options, c.data, options, 4242), report) << "-s " << seed;
                if (first.empty()) first = report;
                reports.insert(report);
            }
            EXPECT_GE(reports.size(), 3u) << "the seed does not decide the rows evaluated";
            // No seed is the seed 1.
            for (const std::uint64_t state : {3u, 33u, 333u})
                EXPECT_EQ(reportOf(c.learner, c.options, c.data, {validation}, state), first);
        }
    }
}
