#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "segmentation/finitemixture/FiniteMixTestSupport.h"

namespace norvatek {
namespace {

// Compares a report with its golden copy in tests/fixtures/segmentation/engine/golden/; with
// NORVATEK_WRITE_GOLDEN set the report replaces the copy instead (see the README there).
void expectGolden(const std::string& actual, const std::string& name) {
    const std::string path = std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/engine/golden/" + name;
    if (std::getenv("NORVATEK_WRITE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(actual, text.str()) << name;
}

// Four entities of two variables in two components whose posteriors are not all 0 or 1.
fm::EmWorkspace smallFit(long g) {
    fm::EmWorkspace fit(4, 2, g);
    fit.x = {1.25, 2, 1.5, 2.5, 4, 0.125, 4.5, 0.25};
    if (g == 2) {
        fit.tau = {0.9, 0.1, 0.6, 0.4, 0.2, 0.8, 0.3, 0.7};
        fit.labels = {0, 0, 1, 1};
        fit.pi = {0.5, 0.5};
        fit.mu = {1.375, 2.25, 4.25, 0.1875};
        fit.sigma = {0.015625, 0.03125, 0.03125, 0.0625, 0.0625, 0.0078125, 0.0078125, 0.00390625};
    } else {
        fit.tau = {1, 1, 1, 1};
        fit.labels = {0, 0, 0, 0};
        fit.pi = {1.0};
        fit.mu = {2.8125, 1.21875};
        fit.sigma = {2.2, -1.4, -1.4, 1.3};
    }
    return fit;
}

TEST(FiniteMixReports, AnalysisSummaries) {
    for (const bool boot : {false, true}) {
        testing::EngineHarness h(std::vector<double>(8, 0.0), 2);
        h.engine.run.size(4, 2, 4);
        h.engine.run.rangeLogLikelihood = {-1130.26396, 0.0, -1101.5, 0, 0};
        h.engine.run.rangeLambda = {0.0, 0.0, 57.52792, 0, 0};
        h.engine.run.rangeAIC = {2282.52792, 0.0, 2237.0, 0, 0};
        h.engine.run.rangeBIC = {2322.19174, 0.0, 2300.125, 0, 0};
        h.engine.run.rangePValue = {0.0, 0.0, -0.04, 0, 0};
        h.engine.options[9] = boot ? 19 : 0;
        h.engine.writeAnalysisSummary(2, 4);
        expectGolden(h.read("zoridFMStandardOutput.out"), boot ? "summary_bootstrap.out" : "summary.out");
    }
}

TEST(FiniteMixReports, EstimatesAndFinalSummaries) {
    testing::EngineHarness h(std::vector<double>(8, 0.0), 2);
    h.engine.options[2] = 1;
    const fm::EmWorkspace two = smallFit(2), one = smallFit(1);
    // The common matrix first: its precision of 8 stays in force for what follows.
    h.engine.writeEstimates(2, 2, 1, two.mu, two.sigma, two.pi, two.nu);
    h.engine.writeEstimates(2, 2, 2, two.mu, two.sigma, two.pi, two.nu);
    h.engine.writeFinalSummary(two, 2);
    // The allocation rates come from this fit's posteriors: (0.9 + 0.6)/(4 x 0.5) for each component.
    using Averages = ZoridStatDistributions::SegmentAverages;
    auto averages = ZoridStatDistributions::getAverageSegments();
    ASSERT_TRUE(averages);
    EXPECT_EQ(*averages, (Averages{{1.375, 2.25, 0.5, 0.0}, {4.25, 0.1875, 0.5, 1.0}}));
    h.engine.writeFinalSummary(one, 1);
    averages = ZoridStatDistributions::getAverageSegments();
    EXPECT_EQ(*averages, (Averages{{2.8125, 1.21875, 0.0, 0.0}}));  // one component: proportion 0
    expectGolden(h.read("zoridFMStandardOutput.out"), "estimates_and_summaries.out");
    EXPECT_EQ(h.read("zoridFMFinlogfile.out"), "");
}

TEST(FiniteMixReports, InputSummaryAndClassLabels) {
    testing::EngineHarness h({1.25, 2, 1.5, 2.5, 4, 0.125}, 2);
    // Mode 1 always writes the range line; with the test the range is g to g + 1.
    h.engine.options = {};
    h.engine.options[7] = 1;
    h.engine.options[3] = 3;
    h.engine.options[25] = 2;
    h.engine.options[4] = 1;
    h.engine.options[9] = 19;
    h.engine.options[10] = 1;
    h.engine.options[11] = 1;
    h.engine.options[6] = 2;
    h.engine.options[17] = 1;
    h.engine.options[16] = 19;
    h.engine.run.covarianceType = 3;
    h.engine.seeds = {1, 2, 3};
    std::ostringstream summary;
    h.engine.writeInputSummary(summary, 2, 3, true);
    expectGolden(summary.str(), "input_summary.out");

    h.engine.options[7] = 2;
    h.engine.run.size(3, 2, 2);
    h.engine.run.data = {1.25, 2, 1.5, 2.5, 4, 0.125};
    h.engine.run.groups = {1, 1, 0};
    h.engine.writeClassLabels(2, 2);
    expectGolden(h.read("zoridFMClassLabel.out"), "class_labels.out");
    h.engine.options[7] = 3;
    h.engine.writeClassLabels(2, 2);
    EXPECT_EQ(h.read("zoridFMClassLabel.out"), "");  // other modes leave the file empty
}

}  // namespace
}  // namespace norvatek
