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

// Log-likelihoods and means print in fixed notation, the precision counting decimals: at three significant
// digits the fit report printed the log-likelihood -943.846 as "-944", and at six the means 999999.905541
// and 1000003.140426 of two segments both as "1e+06", in the estimates report and the final summary alike.
TEST(FiniteMixReports, LogLikelihoodsAndMeansPrintInFixedNotation) {
    testing::EngineHarness h(std::vector<double>(8, 0.0), 2);
    h.engine.options[2] = 1;
    fm::EmWorkspace fit = smallFit(2);
    fit.mu = {999999.905541, 2.25, 1000003.140426, 0.1875};
    fit.L[3] = -943.846;
    h.engine.writeEstimates(2, 2, 2, fit.mu, fit.sigma, fit.pi, fit.nu);
    h.engine.writeFinalSummary(fit, 2);
    h.engine.listDensitiesAndGrouping(fit, 3);
    const std::string report = h.read("zoridFMStandardOutput.out");
    for (const char* line :
         {"  Estimated mean (as a row vector) for component:  0\n  999999.905541        2.250000 \n",
          "  Estimated mean (as a row vector) for component:  1\n 1000003.140426        0.187500 \n",
          // The final summary's precision is 3, set by its proportions.
          "  Estimated mean (as a row vector) for component: 0\n999999.906 2.250 \n",
          "  Estimated mean (as a row vector) for component: 1\n1000003.140 0.188 \n",
          "\t\t\t  3 Log likelihood is        -943.846\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

// Means below 0.1 in magnitude keep their significant digits: in small units fixed notation printed
// "-0.000000" and "0.000000" for every mean.
TEST(FiniteMixReports, SmallMeansPrintTheirDigits) {
    testing::EngineHarness h(std::vector<double>(8, 0.0), 2);
    h.engine.options[2] = 1;
    fm::EmWorkspace fit = smallFit(2);
    fit.mu = {-5.84333e-6, 3.05733e-7, 0.0123456789, 0.0};
    h.engine.writeEstimates(2, 2, 2, fit.mu, fit.sigma, fit.pi, fit.nu);
    h.engine.writeFinalSummary(fit, 2);
    const std::string report = h.read("zoridFMStandardOutput.out");
    for (const char* line :
         {"  Estimated mean (as a row vector) for component:  0\n   -5.84333e-06     3.05733e-07 \n",
          "  Estimated mean (as a row vector) for component:  1\n      0.0123457        0.000000 \n",
          "  Estimated mean (as a row vector) for component: 0\n-5.84e-06 3.06e-07 \n",
          "  Estimated mean (as a row vector) for component: 1\n0.0123 0.000 \n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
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
