#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "LocaleFree.h"
#include "data/DeviceNodes.h"
#include "platform/Alert.h"
#include "segmentation/finitemixture/FiniteMixErrors.h"
#include "segmentation/finitemixture/FiniteMixNumerics.h"
#include "segmentation/finitemixture/FiniteMixTestSupport.h"

namespace norvatek {
namespace {

using Outcome = FiniteMixEngine::SetupOutcome;

const auto& reference() {
    static const auto ref = testing::loadReference("engine/engine_reference.txt");
    return ref;
}

std::vector<double> faithful(long rows = 272) {
    std::vector<double> x = testing::loadNumbers("faithful.txt");
    x.resize(rows * 2);
    return x;
}

// The faithful fit of the reference as the user's parameters of an input file.
std::string faithfulParameters() {
    const auto& r = reference();
    std::ostringstream text;
    text.precision(17);
    for (double v : r.at("faithful_mean")) text << v << " ";
    for (int k = 0; k < 2; ++k)
        text << r.at("faithful_sigma")[4 * k] << " " << r.at("faithful_sigma")[4 * k + 1] << " "
             << r.at("faithful_sigma")[4 * k + 3] << "\n";
    for (double v : r.at("faithful_pro")) text << v << " ";
    return text.str();
}

TEST(FiniteMixFit, AutomaticStartOfFaithfulMatchesThePeer) {
    testing::EngineHarness h(faithful(), 2);
    h.engine.prefs.extraOptionsFlag = true;
    h.engine.prefs.extraOptionsArray = {2};
    h.engine.prefs.finalEMTolerance = 1e-12;
    h.engine.prefs.finalEMIterations = 5000;
    ASSERT_EQ(h.setup(2), Outcome::Ready);
    h.engine.runAnalysis();
    ASSERT_EQ(h.engine.run.code, 0);
    // mclust me(X, "VVV", unmap(hclass(hc(X), 2))): the best automatic start reaches the same fit; the
    // criteria use ln n in single precision.
    EXPECT_NEAR(h.engine.run.rangeLogLikelihood[0], reference().at("faithful_loglik")[0], 1e-7 * 1130.3);
    EXPECT_NEAR(h.engine.run.rangeBIC[0], -reference().at("faithful_bic")[0], 1e-7 * 2322.2);
    const std::string log = h.read("ZoridLogNumericComplete.out");
    EXPECT_NE(
        log.find("  Best initial grouping (corresponding to the highest value of likelihood) found by the: "),
        std::string::npos);
    EXPECT_NE(h.read("zoridFMClassLabel.out").find("------------ALLOCATION:X"), std::string::npos);
    // Every entity gets a segment.
    for (long j = 0; j < 272; ++j) ASSERT_GE(h.engine.classification[j], 0);
}

TEST(FiniteMixFit, DiscriminantAnalysisOfIrisFromTheSpecies) {
    const std::vector<double> iris = testing::loadNumbers("iris.txt");
    const std::vector<double> species = testing::loadNumbers("iris_species.txt");
    testing::EngineHarness h(iris, 4);
    std::ostringstream known;
    for (long j = 0; j < 150; ++j)
        for (int k = 0; k < 3; ++k)
            if (species[j * 3 + k] == 1.0) known << j << " " << k << "\n";
    h.input(known.str() + "-1 -1\n");
    h.engine.prefs.ng0 = 3;
    ASSERT_EQ(h.setup(4), Outcome::Ready);
    fm::EmWorkspace fit = h.engine.makeFit(3);
    h.engine.options[2] = 1;
    h.engine.classifyWithUserParameters(fit, 2);
    ASSERT_EQ(fit.error, 0);
    // mclust estep("VVV") with the parameters of mstep("VVV", X, unmap(species)).
    const auto& z = reference().at("iris_z");
    for (long e = 0; e < 450; ++e) ASSERT_NEAR(fit.tau[e], z[e], 1e-10) << e;
    EXPECT_NE(h.read("zoridFMStandardOutput.out").find("(specified component membership)"),
              std::string::npos);
}

TEST(FiniteMixStandardErrors, InformationMatrixOfTheFaithfulFit) {
    const auto& r = reference();
    testing::EngineHarness h(faithful(), 2);
    fm::EmWorkspace fit(272, 2, 2);
    fit.x = faithful();
    fit.pi = r.at("faithful_pro");
    fit.mu = r.at("faithful_mean");
    fit.sigma = r.at("faithful_sigma");
    fm::invertCovariances(fit, 2);
    fm::eStep(fit, fm::EmControl{}, 0);
    std::vector<double> pro(2), means(4), cov(8);
    h.engine.informationStandardErrors(fit, pro, means, cov);
    // numDeriv::jacobian of the per-entity log-density, sqrt(diag(solve(crossprod(J)))).
    const std::vector<double> got = {pro[0], means[0], means[1], means[2], means[3], cov[0],
                                     cov[2], cov[3],   cov[4],   cov[6],   cov[7]};
    const auto& want = r.at("faithful_se");
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6 * want[i]) << i;
    EXPECT_EQ(pro[1], 0.0);
}

// The same fit in units 10^k: the standard errors of the means scale by 10^k, those of the covariances by
// 10^2k, those of the proportions not at all (the information matrix was taken for singular outside
// 1e-3..1e3, and its pseudo-inverse gave errors of the covariances 10 times too small and then all alike).
TEST(FiniteMixStandardErrors, InformationMatrixInAnyUnits) {
    const auto& r = reference();
    const auto& want = r.at("faithful_se");
    testing::EngineHarness h(faithful(), 2);
    for (int k : {-120, -60, -8, -4, 4, 8, 60, 120}) {
        const double s = std::pow(10.0, k);
        fm::EmWorkspace fit(272, 2, 2);
        fit.x = faithful();
        for (double& v : fit.x) v *= s;
        fit.pi = r.at("faithful_pro");
        fit.mu = r.at("faithful_mean");
        for (double& v : fit.mu) v *= s;
        fit.sigma = r.at("faithful_sigma");
        for (double& v : fit.sigma) v *= s * s;
        fm::invertCovariances(fit, 2);
        fm::eStep(fit, fm::EmControl{}, 0);
        std::vector<double> pro(2), means(4), cov(8);
        h.engine.informationStandardErrors(fit, pro, means, cov);
        const std::vector<double> got = {pro[0],         means[0] / s,   means[1] / s,   means[2] / s,
                                         means[3] / s,   cov[0] / s / s, cov[2] / s / s, cov[3] / s / s,
                                         cov[4] / s / s, cov[6] / s / s, cov[7] / s / s};
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6 * want[i]) << k << " " << i;
    }
}

TEST(FiniteMixStandardErrors, InformationMatrixOfFortyVariablesAndTenComponents) {
    // N = 10 * 40 * 41 / 2 + 10 * 40 + 9 = 8609 parameters from 60 entities: sized to the fit, and singular.
    const long n = 60, p = 40, g = 10;
    fm::EmWorkspace fit(n, p, g);
    for (long j = 0; j < n; ++j)
        for (long a = 0; a < p; ++a) fit.x[j * p + a] = std::sin(0.7 * j + 1.3 * a) + 0.1 * (j % (g + 1));
    for (long i = 0; i < g; ++i) {
        fit.pi[i] = 1.0 / g;
        for (long a = 0; a < p; ++a) {
            fit.mu[i * p + a] = fit.x[i * p + a];
            fit.winv[(i * p + a) * p + a] = 1.0;
        }
    }
    for (long j = 0; j < n; ++j) fit.Tau(j, j % g) = 1.0;
    testing::EngineHarness h(faithful(), 2);
    std::vector<double> pro(g), means(g * p), cov(g * p * p);
    h.engine.informationStandardErrors(fit, pro, means, cov);
    EXPECT_FALSE(h.engine.run.failed);
    for (long i = 0; i + 1 < g; ++i) EXPECT_TRUE(std::isfinite(pro[i]) && pro[i] > 0.0);
    EXPECT_EQ(pro[g - 1], 0.0);
    EXPECT_TRUE(std::isfinite(cov[(9 * p + 39) * p + 39]) && cov[(9 * p + 39) * p + 39] > 0.0);
    EXPECT_EQ(cov[(9 * p + 0) * p + 39], 0.0);  // the upper triangle is not a parameter
}

TEST(FiniteMixBootstrap, SamplersKeepTheirInvariants) {
    testing::EngineHarness h(faithful(10), 2);
    h.engine.options[10] = 2;
    fm::seedUniform(5, 6, 7);
    for (long n : {3L, 50L}) {
        std::vector<double> w(n, 0.0);
        h.engine.resampleWithReplacement(n, w);
        double sum = 0.0;
        for (double v : w) {
            EXPECT_EQ(v, std::floor(v));
            sum += v;
        }
        EXPECT_EQ(sum, static_cast<double>(n));
        h.engine.randomLikelihoodWeights(n, w);
        sum = 0.0;
        for (double v : w) {
            EXPECT_GE(v, 0.0);
            sum += v;
        }
        EXPECT_NEAR(sum, static_cast<double>(n), 1e-12 * n);
    }
    std::vector<long> counts;
    long error = -1;
    h.engine.drawComponentCounts(100, 2, {0.5, 0.5}, counts, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(counts[0] + counts[1], 100);
    h.engine.drawComponentCounts(100, 2, {1.0, 0.0}, counts, error);  // a component without two points
    EXPECT_EQ(error, 23);
}

TEST(FiniteMixBootstrap, PValueCountsTheDataAmongTheReplicates) {
    // 99 replicates, k of them at or above the observed statistic: (k + 1)/100, in single precision.
    for (const auto& [k, p] :
         std::vector<std::pair<int, float>>{{0, 0.01f}, {1, 0.02f}, {5, 0.06f}, {99, 1.0f}}) {
        std::vector<double> d(99, 1.0);
        for (int i = 0; i < k; ++i) d[i] = 10.0 + i;
        EXPECT_EQ(bootstrapPValue(d, 10.0), static_cast<double>(p)) << k;
    }
    EXPECT_EQ(bootstrapTestFileName(2), "boot2vs3.out");
    EXPECT_EQ(bootstrapTestFileName(9), "boot09vs10.out");
    EXPECT_EQ(sortIndicesDescending({1.0, 3.0, 2.0}), (std::vector<long>{1, 2, 0}));
}

TEST(FiniteMixBootstrap, TwoReplicatesGiveHalfTheirDifferenceTimesRootTwo) {
    testing::EngineHarness h(faithful(), 2);
    h.input(faithfulParameters());
    h.engine.prefs.bootstrapSEMethod = 2;
    h.engine.prefs.estimationMethod = 1;  // resampling
    h.engine.prefs.seReplications = 2;
    platform::RecordingAlerts alerts;
    ASSERT_EQ(h.setup(1), Outcome::Ready);
    h.engine.runAnalysis();
    // The replicate estimates of the listing: "U grp<j> " and the means.
    std::istringstream listing(h.read("zoridFMbootStrap.out"));
    std::vector<std::vector<double>> replicates;
    for (std::string line; std::getline(listing, line);) {
        if (line.rfind("              SIMULATION", 0) == 0) replicates.emplace_back();
        if (line.rfind("U grp", 0) == 0) {
            std::istringstream values(line.substr(7));
            for (double v; values >> v;) replicates.back().push_back(v);
        }
    }
    ASSERT_EQ(replicates.size(), 2u);
    ASSERT_EQ(replicates[0].size(), 4u);
    for (int e = 0; e < 4; ++e)
        EXPECT_NEAR(h.engine.run.seMeans[e], std::abs(replicates[0][e] - replicates[1][e]) / std::sqrt(2.0),
                    1e-5 * std::abs(replicates[0][e]))
            << e;
    EXPECT_NE(h.read("ZoridLogNumericComplete.out").find("             STANDARD ERRORS"), std::string::npos);
}

TEST(FiniteMixBootstrap, FailedReplicatesCountAsZeroWithOneAlert) {
    // Every parametric sample leaves the second component empty: five failed replicates, one alert, and
    // the test's table in the home folder.
    testing::EngineHarness h(faithful(), 2);
    h.input("0 0 3 3\n1 0 1\n1 0 1\n1 0\n");
    h.engine.prefs.bootstrapSEMethod = 1;
    h.engine.prefs.bootstrapReplications = 5;
    platform::RecordingAlerts alerts;
    ASSERT_EQ(h.setup(1), Outcome::Ready);
    h.engine.runAnalysis();
    long shown = 0;
    for (const auto& a : alerts.alerts())
        if (a.informativeText.find("23 - Problem in the generation of a bootstrap sample") !=
            std::string::npos)
            ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(h.engine.run.rangePValue[0], static_cast<double>(1.0f));  // all five reach the statistic 0
    const std::string table = h.read("zoridFMstandardErr.out");
    EXPECT_NE(table.find("      Input Summary:"), std::string::npos);
    EXPECT_NE(table.find("0 0 0 \n0 0 0 \n"), std::string::npos);
}

// A mode-3 engine on the first 80 rows of faithful with the given range, significance and replicates.
struct RangeRun {
    RangeRun(long first, long last, long level, long replicates, long mode = 3) : h(faithful(80), 2) {
        h.engine.prefs.ng0 = first;
        h.engine.prefs.ng1 = last;
        h.engine.prefs.levelSignificance = level;
        h.engine.prefs.bootstrapSEMethod = replicates > 0 ? 1 : 0;
        h.engine.prefs.bootstrapTestReplications = replicates;
        h.engine.prefs.randomStart = 2;
        h.engine.prefs.kmeansStart = 1;
        h.engine.prefs.seedX = 11;
        EXPECT_EQ(h.setup(mode), Outcome::Ready);
        h.engine.runAnalysis();
    }
    long summaryRows() {
        const std::string text = h.read("zoridFMStandardOutput.out");
        const std::size_t at = text.find(" ANALYSIS SUMMARY");
        long rows = 0;
        for (std::size_t pos = text.find("\n", at); pos != std::string::npos; pos = text.find("\n", pos + 1))
            if (text.compare(pos + 1, 3, " | ") == 0 || text.compare(pos + 1, 4, "  | ") == 0) ++rows;
        return rows;
    }
    testing::EngineHarness h;
};

TEST(FiniteMixAnalysis, RangesOfComponents) {
    struct Case {
        const char* name;
        long first, last, level, replicates, mode;
        long lastFitted, rows;
    };
    const Case cases[] = {
        {"2 to 4", 2, 4, 0, 0, 3, 4, 3},
        {"1 to 3", 1, 3, 0, 0, 3, 3, 3},
        {"mode 9 is mode 3", 2, 3, 0, 0, 9, 3, 2},
        {"level 0 fits every g", 2, 4, 0, 3, 3, 4, 3},
        // Four replicates cannot give a p-value below 1/5: the search ends after the test of 2 against 3.
        {"level 5 stops at 3", 2, 6, 5, 4, 3, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangeRun r(c.first, c.last, c.level, c.replicates, c.mode);
        EXPECT_EQ(r.h.engine.run.code, 0);
        EXPECT_EQ(r.h.engine.run.lastComponents, c.lastFitted);
        EXPECT_EQ(r.h.engine.run.rangeLambda[0], 0.0);
        EXPECT_EQ(r.h.engine.run.rangePValue[0], 0.0);
        EXPECT_EQ(r.summaryRows(), c.rows);
        EXPECT_EQ(r.h.read("zoridFMClassLabel.out"), "");  // the allocation table is mode 2's
        if (c.replicates > 0) {
            EXPECT_TRUE(r.h.exists("boot2vs3.out"));
            EXPECT_NE(r.h.read("zoridFMStandardOutput.out").find("P-VAL"), std::string::npos);
        }
    }
}

TEST(FiniteMixAnalysis, SameSeedsWriteTheSameFiles) {
    const auto files = [](RangeRun& r) {
        EXPECT_EQ(r.h.engine.putFilesInPlace(), std::nullopt);
        std::map<std::string, std::string> contents;
        for (const auto& entry : std::filesystem::directory_iterator(r.h.home.folder()))
            contents[entry.path().filename().string()] = r.h.read(entry.path().filename().string());
        return contents;
    };
    RangeRun a(2, 3, 0, 3), b(2, 3, 0, 3);
    EXPECT_EQ(files(a), files(b));
    EXPECT_NE(files(a).at("boot2vs3.out"), "");
}

TEST(FiniteMixAnalysis, LogLikelihoodsPrintWithThreeDecimalsInTheirField) {
    // The iteration lines (with the accelerated estimates), the closing line of every fit and the rows of
    // the bootstrap test show each value with three decimals in its field of 15: at three significant
    // digits the faithful fits printed "-301" or "-1.11e+03" and the statistic "0.418" beside them.
    testing::EngineHarness h(faithful(80), 2);
    h.engine.prefs.ng0 = 2;
    h.engine.prefs.ng1 = 3;
    h.engine.prefs.bootstrapSEMethod = 1;
    h.engine.prefs.bootstrapTestReplications = 3;
    h.engine.prefs.randomStart = 2;
    h.engine.prefs.kmeansStart = 1;
    h.engine.prefs.seedX = 11;
    ASSERT_EQ(h.setup(3), Outcome::Ready);
    h.engine.options[20] = 1;  // the bootstrap refits then run accelerated
    h.engine.runAnalysis();
    ASSERT_EQ(h.engine.run.code, 0);
    const std::regex field(" *-?[0-9]+\\.[0-9]{3}");
    const auto threeDecimals = [&](const std::string& f) { return f.size() == 15 && std::regex_match(f, field); };
    const std::string log = h.read("ZoridLogNumericComplete.out");
    for (const std::string lead :
         {"the log likelihood = ", "  Aitkins accelerated estimate= ", "  Final Log-likelihood is "}) {
        long lines = 0;
        for (std::size_t at = log.find(lead); at != std::string::npos; at = log.find(lead, at + 1), ++lines) {
            const std::size_t from = at + lead.size();
            const std::string f = log.substr(from, log.find('\n', from) - from);
            EXPECT_TRUE(threeDecimals(f)) << lead << "[" << f << "]";
        }
        EXPECT_GT(lines, 0) << lead;
    }
    // The rows of boot2vs3.out: replicate number (width 4), in the sorted table four blanks, then L0, L1
    // and -2 log lambda to the end of the line (as each replicate ends, the determinants of the one before
    // lead its line).
    std::istringstream table(h.read("boot2vs3.out"));
    const std::regex row("[ 0-9]{3}[0-9](    )?(.{15})(.{15})(.{15})(  <Problem)?$");
    long rows = 0;
    for (std::string line; std::getline(table, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, row)) continue;
        ++rows;
        for (int k = 2; k <= 4; ++k) EXPECT_TRUE(threeDecimals(m[k].str())) << line;
    }
    EXPECT_EQ(rows, 6);  // three replicates as they end, then in sorted order
}

TEST(FiniteMixAnalysis, InformationStandardErrorsAlone) {
    // Mode 1 with the information method and no test: no replicate runs.
    testing::EngineHarness h(faithful(), 2);
    h.input(faithfulParameters());
    h.engine.prefs.bootstrapSEMethod = 2;
    h.engine.prefs.estimationMethod = 4;
    platform::RecordingAlerts alerts;
    ASSERT_EQ(h.setup(1), Outcome::Ready);
    h.engine.runAnalysis();
    EXPECT_EQ(h.engine.run.code, 0);
    EXPECT_NEAR(h.engine.run.seMeans[0], reference().at("faithful_se")[1], 1e-6);
    EXPECT_EQ(h.read("zoridFMbootStrap.out"), "");
    EXPECT_NE(h.read("ZoridLogNumericComplete.out").find("  SE of Mixing Proportions"), std::string::npos);
}

// The segments numbered in order of first appearance: fits that reach one optimum from starts whose
// log-likelihoods tie to rounding may number their components differently.
std::vector<long> firstSeen(const std::vector<long>& segments) {
    std::map<long, long> number;
    std::vector<long> out;
    for (long s : segments) out.push_back(number.emplace(s, static_cast<long>(number.size())).first->second);
    return out;
}

// A fit of three components to iris in units 10^k: the same segments, and the log-likelihood of the
// unit fit less n p ln(10^k) (each of the 150 x 4 values is 10^k times its unit value).
TEST(FiniteMixFit, IrisInAnyUnitsGivesTheSameSegmentation) {
    const std::vector<double> iris = testing::loadNumbers("iris.txt");
    struct Fit {
        long code;
        double logLik;
        std::vector<long> segments;
    };
    const auto fitIn = [&](int k) {
        std::vector<double> x = iris;
        for (double& v : x) v *= std::pow(10.0, k);
        testing::EngineHarness h(x, 4);
        h.engine.prefs.ng0 = 3;
        h.engine.prefs.extraOptionsFlag = true;
        h.engine.prefs.extraOptionsArray = {2};
        h.engine.prefs.finalEMTolerance = 1e-12;
        h.engine.prefs.finalEMIterations = 5000;
        platform::RecordingAlerts alerts;
        EXPECT_EQ(h.setup(2), Outcome::Ready) << k;
        h.engine.runAnalysis();
        return Fit{h.engine.run.code, h.engine.run.rangeLogLikelihood[0],
                   std::vector<long>(h.engine.classification.begin(), h.engine.classification.begin() + 150)};
    };
    const Fit unit = fitIn(0);
    ASSERT_EQ(unit.code, 0);
    for (int k : {-139, -100, -30, -6, -3, 3, 7, 8, 30, 100, 139}) {
        const Fit scaled = fitIn(k);
        ASSERT_EQ(scaled.code, 0) << k;
        const double shift = 150.0 * 4.0 * k * std::log(10.0);
        EXPECT_NEAR(scaled.logLik, unit.logLik - shift, 1e-6 * (std::abs(unit.logLik) + std::abs(shift)))
            << k;
        EXPECT_EQ(firstSeen(scaled.segments), firstSeen(unit.segments)) << k;
    }
    // Beyond, the sums of squares leave the range of doubles: refused, naming the variable and its scale.
    for (int k : {-150, 150}) {
        std::vector<double> x = iris;
        for (double& v : x) v *= std::pow(10.0, k);
        testing::EngineHarness h(x, 4);
        h.engine.prefs.ng0 = 3;
        platform::RecordingAlerts alerts;
        EXPECT_EQ(h.setup(2), Outcome::Failed) << k;
        ASSERT_EQ(alerts.count(), 1u) << k;
        EXPECT_NE(alerts.last().informativeText.find("Variable 1 lies at the scale"), std::string::npos);
        EXPECT_NE(alerts.last().informativeText.find("(1e" + std::to_string(k) + ")"), std::string::npos);
    }
}

TEST(FiniteMixFit, AFullDiskEndsTheRunWithCode60AndNoResultFiles) {
    // The numeric log goes to a full device made in the home folder: every write to it fails as on a full
    // disk.
    testing::EngineHarness h(faithful(120), 2);
    if (!testing::makeCharacterDevice(h.home.path("full"), 1, 7))
        GTEST_SKIP() << "no privilege to make a device";
    h.engine.files[4].close();
    h.engine.files[4].open(h.home.path("full"));
    ASSERT_EQ(h.setup(2), Outcome::Ready);
    ASSERT_TRUE(h.exists("zoridFMfileinput.out"));
    platform::RecordingAlerts alerts;
    h.engine.runAnalysis();
    EXPECT_EQ(h.engine.run.code, 60);
    EXPECT_EQ(h.engine.filesNotWritten, testing::systemMessage(ENOSPC));
    EXPECT_TRUE(alerts.contains("Input or Output Error", "The files of the run could not be written (" +
                                                             testing::systemMessage(ENOSPC) +
                                                             "); the run has no result."));
    for (const char* name : {"zoridFMfileinput.out", "zoridFMClassLabel.out"}) {
        EXPECT_FALSE(h.home.exists(name)) << name;
        EXPECT_FALSE(h.exists(name)) << name;  // nor under its temporary name
    }
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

struct TFit {
    long code = 0;
    double bestStart = 0.0;  // the largest log-likelihood the starts list (three decimals)
    double logLik = 0.0;     // the final fit's
    std::string failure;     // what ended the run otherwise, and the alerts
};

// A fit of g components of t in units `unit`, its degrees of freedom by `method` (0 fixed at the user's 10,
// 1 unequal and 2 equal from them, 3 unequal from moments) and the covariance structure given.
TFit fitT(const std::vector<double>& data, long p, long g, double unit, long method, long covariance) {
    std::vector<double> x = data;
    for (double& v : x) v *= unit;
    testing::EngineHarness h(x, p);
    h.engine.prefs.ng0 = g;
    h.engine.prefs.covariance = covariance;
    h.engine.prefs.extraOptionsFlag = true;
    h.engine.prefs.extraOptionsArray = {9};
    h.engine.prefs.tNUEstimationMethod = method;
    h.engine.prefs.tNUValueText = "10,10,10,10";
    platform::RecordingAlerts alerts;
    TFit fit;
    EXPECT_EQ(h.setup(2), Outcome::Ready);
    try {
        h.engine.runAnalysis();
    } catch (const std::exception& e) {
        fit.failure = e.what();
    }
    for (const auto& a : alerts.alerts()) fit.failure += a.informativeText + "; ";
    fit.code = h.engine.run.code;
    fit.logLik = h.engine.run.rangeLogLikelihood[0];
    const std::string log = h.read("ZoridLogNumericComplete.out");
    const std::size_t at = log.find(" Final log likelihood values from each initial grouping-");
    if (at == std::string::npos) return fit;
    const std::size_t values = log.find("  \n", at) + 3;
    std::istringstream line(log.substr(values, log.find('\n', values) - values));
    fit.bestStart = -std::numeric_limits<double>::infinity();
    for (double v; line >> v;)
        if (v != 0.0) fit.bestStart = std::max(fit.bestStart, v);
    return fit;
}

// Every covariance structure and degrees-of-freedom method of iris (three components), and faithful (four,
// unrestricted, the user's degrees of freedom), in units 0.1 to 1000: the fit ends, and at or above the best
// of its own starts (which the log lists with three decimals). The M-step after the starts weighed the
// entities by the distances of the last start tried (iris ended at -191.127 with two species merged from
// starts that reached -181.935, faithful stopped with "Nullity = 0"), degrees of freedom by moments were
// taken afresh from the starting partition (0.01 below the start), and a root of the degrees-of-freedom
// equations below 0 ended the run with "bad arg in gammln".
TEST(FiniteMixFit, TComponentsEndAtOrAboveTheirBestStartInAnyUnit) {
    const std::vector<double> iris = testing::loadNumbers("iris.txt"), geysers = faithful();
    const struct {
        const char* name;
        const std::vector<double>* data;
        long p, g;
        std::vector<long> covariances, methods;
    } sets[] = {{"iris", &iris, 4, 3, {1, 2, 3, 4}, {0, 1, 2, 3}}, {"faithful", &geysers, 2, 4, {2}, {0}}};
    for (const auto& set : sets)
        for (long covariance : set.covariances)
            for (long method : set.methods)
                for (double unit : {0.1, 1.0, 10.0, 100.0, 1000.0}) {
                    SCOPED_TRACE(
                        fmt::format("{} covariance {} method {} x {:g}", set.name, covariance, method, unit));
                    const TFit fit = fitT(*set.data, set.p, set.g, unit, method, covariance);
                    EXPECT_LT(fit.code, 1);
                    EXPECT_EQ(fit.failure, "");
                    EXPECT_GE(fit.logLik, fit.bestStart - 5e-4);
                }
}

}  // namespace
}  // namespace norvatek
