#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "LocaleFree.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/StatusLine.h"
#include "segmentation/mixlib/MXLOutput.h"
#include "segmentation/mixlib/MixLib.h"
#include "segmentation/mixlib/MixlibTestSupport.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {
namespace {

using testing::codeOf;

std::string mixlibFixture(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/" + name;
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<double> numbers(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<double> values;
    for (double v; file >> v;) values.push_back(v);
    return values;
}

// A folder holding copies of the faithful run's files (the results go next to the keyword file).
struct RunFolder : testing::TempFolder {
    explicit RunFolder(const std::string& keywordFile = "faithful_run.mxl") {
        for (const char* name : {"faithful.txt", "faithful_hc2.txt"}) write(name, contents(mixlibFixture(name)));
        keywords = write("run.mxl", contents(mixlibFixture(keywordFile)));
    }
    std::string keywords;
};

// Labels agree up to a renaming of the two clusters.
bool sameUpToRenaming(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    bool same = true, swapped = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        same = same && a[i] == b[i];
        swapped = swapped && a[i] == 3 - b[i];
    }
    return same || swapped;
}

TEST(MixLib, FaithfulRunMatchesThePeer) {
    // faithful_run.R: -bic and -icl of me() from hclass(hc(X), 2) for VEE and VVV, and map(z).
    const auto reference = testing::loadReference("faithful_run.txt");
    RunFolder folder;
    MXLInput input;
    MXLInputControler(input).readInputFile(folder.keywords);
    MXLMain driver(input);
    driver.runEstimations(nullptr, true);
    ASSERT_EQ(driver.selections.size(), 2u);
    const char* names[] = {"Gaussian_pk_Lk_C", "Gaussian_pk_Lk_Ck"};
    for (int m = 0; m < 2; ++m) {
        const std::string name = names[m];
        EXPECT_NEAR(driver.selections[0]->criterionValues[m], reference.at("bic_" + name)[0], 1e-6 * 2322)
            << name;
        EXPECT_NEAR(driver.selections[1]->criterionValues[m], reference.at("icl_" + name)[0], 1e-6 * 2322)
            << name;
    }
    EXPECT_EQ(driver.selections[0]->bestIndex, 1);
    EXPECT_EQ(driver.selections[1]->bestIndex, 1);

    // The same through the bridge: result files and the read-back.
    std::ostringstream console;
    MixLib lib(&console);
    lib.setQuietMode(true);
    platform::RecordingAlerts alerts;
    lib.openModelFile(folder.keywords);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(console.str(), "");
    ASSERT_EQ(lib.xmodmix.size(), 272u);
    EXPECT_EQ(lib.xmodmix.at(0), (std::vector<double>{3.6, 79.0, lib.xmodmix.at(0)[2]}));
    std::vector<double> labels;
    for (const auto& [key, row] : lib.xmodmix) labels.push_back(row.back());
    EXPECT_TRUE(sameUpToRenaming(labels, reference.at("labels_Gaussian_pk_Lk_Ck")));
    EXPECT_EQ(numbers(folder.path("ZoridGMBIClabel.txt")), labels);
    const auto standard = numbers(folder.path("ZoridGMBICnumericStandard.txt"));
    ASSERT_GE(standard.size(), 4u);
    EXPECT_EQ(standard[0], 2);  // clusters
    EXPECT_EQ(standard[1], 2);  // model index
    EXPECT_EQ(standard[2], 1);  // strategy index
    EXPECT_NEAR(standard[3], 2322.191743, 1e-6 * 2322);
    EXPECT_EQ(contents(folder.path("ZoridGMerrorMixlib.txt")), "0\n");
    EXPECT_EQ(contents(folder.path("ZoridGMBICError.txt")), "0\n0\n");
    EXPECT_EQ(contents(folder.path("ZoridGMerrorModel.txt")), "0\n0\n");
    // All 52 files exist; those of the unused criteria are empty.
    for (int slot = 0; slot < MXLOutputControler::nbOutputFile; ++slot) {
        const std::string name = MXLOutputControler::fileName(slot);
        ASSERT_TRUE(std::filesystem::exists(folder.path(name.substr(1)))) << name;
        const bool unused = name.find("GMCV") != std::string::npos ||
                            name.find("GMNEC") != std::string::npos ||
                            name.find("GMDCV") != std::string::npos;
        if (unused) {
            EXPECT_EQ(std::filesystem::file_size(folder.path(name.substr(1))), 0u) << name;
        }
    }
    // Golden copies of a few result files of this run.
    for (const char* name : {"ZoridGMBICstandard.txt", "ZoridGMBIClikelihood.txt", "ZoridGMICLnumericStandard.txt",
                             "ZoridGMerrorModel.txt"})
        EXPECT_EQ(contents(folder.path(name)), contents(mixlibFixture(std::string("golden/") + name))) << name;
    const std::string report = contents(folder.path("ZoridGMBICstandard.txt"));
    EXPECT_NE(report.find("Number of samples : 272.000000\n\n"), std::string::npos);
    EXPECT_NE(report.find("\t\t\tModel Type : Gaussian Ellipsoidal Model : pk_Lk_Ck\n"), std::string::npos);
}

// Iris with every sample weighted 66,667 (a population of ten million): the fit of the unit weights with
// every log-likelihood 66,667 times as large (mclust me(X, "VVV", unmap(species)) gives -180.185477 for the
// unit weights: iris_mixtures.R, loglik_Gaussian_pk_Lk_Ck). Weight totals beyond 1e7 were refused as "Wrong
// weight file name".
TEST(MixLib, PopulationWeightsAreFitted) {
    testing::TempFolder folder;
    folder.write("iris.txt", contents(mixlibFixture("iris.txt")));
    folder.write("species.txt", contents(mixlibFixture("iris_species.txt")));
    std::string weights;
    for (int i = 0; i < 150; ++i) weights += "66667\n";
    folder.write("weights.txt", weights);
    const std::string keywords = folder.write(
        "run.mxl",
        "NbLines\n150\nPbDimension\n4\nNbNbCluster\n1\nListNbCluster\n3\nDataFile\niris.txt\nWeightFile\n"
        "weights.txt\nNbModel\n1\nListModel\nGaussian_pk_Lk_"
        "Ck\nNbCriterion\n1\nListCriterion\nBIC\nNbStrategy\n1\n"
        "InitType\nUSER_PARTITION\nInitFile\nspecies.txt\nNbAlgorithm\n1\nAlgorithm\nEM\nStopRule\n"
        "NBITERATION_EPSILON\nStopRuleValue\n100000 0.000001\n");
    MXLInput input;
    MXLInputControler(input).readInputFile(keywords);
    MXLMain driver(input);
    driver.runEstimations(nullptr, true);
    ASSERT_EQ(driver.selections.size(), 1u);
    ASSERT_EQ(driver.selections[0]->criterionErrors[0], 0);
    const double W = 150.0 * 66667.0, L = 66667.0 * -180.185477131;
    EXPECT_NEAR(driver.selections[0]->criterionValues[0], -2 * L + 44 * std::log(W), 1e-8 * 2 * std::abs(L));

    MixLib lib;
    lib.setQuietMode(true);
    platform::RecordingAlerts alerts;
    lib.openModelFile(keywords);
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    EXPECT_EQ(lib.xmodmix.size(), 150u);
}

// Iris with the first row weighted `heavy` and every other 1, three clusters of `model` from the species
// (or the start given), EM for at most `iterations` iterations; the keyword file's path.
std::string heavyRowIris(testing::TempFolder& folder, double heavy, const std::string& model, int iterations,
                         const std::string& start = "USER_PARTITION\nInitFile\nspecies.txt") {
    folder.write("iris.txt", contents(mixlibFixture("iris.txt")));
    folder.write("species.txt", contents(mixlibFixture("iris_species.txt")));
    std::string weights = fmt::format("{:.15g}\n", heavy);
    for (int i = 1; i < 150; ++i) weights += "1\n";
    folder.write("weights.txt", weights);
    return folder.write(
        "run.mxl",
        "NbLines\n150\nPbDimension\n4\nNbNbCluster\n1\nListNbCluster\n3\nDataFile\niris.txt\n"
        "WeightFile\nweights.txt\nNbModel\n1\nListModel\n" +
            model + "\nNbCriterion\n1\nListCriterion\nBIC\nNbStrategy\n1\nInitType\n" + start +
            "\nNbAlgorithm\n1\nAlgorithm\nEM\nStopRule\nNBITERATION_EPSILON\nStopRuleValue\n" +
            std::to_string(iterations) + " 0.000001\n");
}

// One row weighted 1e6 draws a component of its own onto it: with a covariance of its own the component
// shrinks onto that one point and the likelihood grows without bound, so the model has no fit. The run is
// refused in one alert naming the component, the row and its weight, from the species or from small EM
// starts (whose every try collapses); it opened the near-singular alert, which said "pivot zero" and advised
// excluding a classification variable (once for each try of small EM), and then "All estimations generate
// error" or "in all tries occurs an error".
TEST(MixLib, OneHeavyRowNamesTheComponentThatCollapsedOntoIt) {
    const std::string collapsed =
        "component 1 of 3 of Gaussian_pk_Lk_Ck collapsed onto row 1 of the data (weight 1000000): all of its "
        "weight of 1000000 lies there, so its covariance shrinks to nothing and the likelihood grows without "
        "bound";
    const struct {
        const char* start;
        std::string said;
    } cases[] = {
        {"USER_PARTITION\nInitFile\nspecies.txt",
         "All estimations generate error. so, no selection have been done: " + collapsed},
        {"SMALL_EM",
         "All estimations generate error. so, no selection have been done: Error : error in SMALL_EM "
         "initialization : in all tries occurs an error (the last try: component "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        testing::TempFolder folder;
        const std::string keywords = heavyRowIris(folder, 1e6, "Gaussian_pk_Lk_Ck", 1000, c.start);
        MixLib lib;
        lib.setQuietMode(true);
        lib.setSeed(20261217);
        platform::RecordingAlerts alerts;
        lib.openModelFile(keywords);
        ASSERT_EQ(alerts.count(), 1u) << alerts.alerts().front().informativeText;
        EXPECT_EQ(alerts.last().title, "General Mixed Model Error!");
        const std::string& text = alerts.last().informativeText;
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_NE(text.find("collapsed onto row 1 of the data (weight 1000000)"), std::string::npos) << text;
        EXPECT_EQ(text.find("pivot zero"), std::string::npos) << text;
        EXPECT_TRUE(lib.xmodmix.empty());
    }
}

// One heavy row, 1e2 to 1e8, under models with their own and with common volumes: each fit either ends
// with a finite log-likelihood no lower than its first iteration's, or is refused naming the component
// that collapsed onto that row (or onto the rows that share its value of a variable: iris is measured in
// steps of a millimetre), never with the near-singular alert.
TEST(MixLib, AHeavyRowIsFittedOrRefusedNamingTheCollapse) {
    int fitted = 0, refused = 0;
    for (const char* model : {"Gaussian_pk_Lk_Ck", "Gaussian_pk_L_C", "Gaussian_pk_Lk_I", "Gaussian_pk_Lk_Bk",
                              "Gaussian_pk_L_Ck", "Gaussian_pk_Lk_C"})
        for (const double heavy : {1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8}) {
            SCOPED_TRACE(fmt::format("{} with a row weighted {:g}", model, heavy));
            const auto run = [&](int iterations, platform::RecordingAlerts& alerts) {
                testing::TempFolder folder;
                MXLInput input;
                MXLInputControler(input).readInputFile(heavyRowIris(folder, heavy, model, iterations));
                MXLMain driver(input);
                for (auto& estimation : driver.estimations) {
                    try {
                        estimation->run();
                    } catch (const MixtureError& error) {
                        estimation->setError(error);
                    }
                }
                EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
                const MXLEstimation& estimation = *driver.estimations[0];
                return std::make_pair(estimation.errorType == 0
                                          ? driver.estimations[0]->getModel().logLikelihood(false)
                                          : std::nan(""),
                                      estimation.errorReason);
            };
            platform::RecordingAlerts alerts;
            const auto [start, startReason] = run(1, alerts);
            const auto [end, reason] = run(1000, alerts);
            if (!std::isnan(end)) {
                ++fitted;
                EXPECT_TRUE(std::isfinite(end));
                ASSERT_FALSE(std::isnan(start)) << startReason;
                EXPECT_GE(end, start - 1e-9 * std::abs(start));
                continue;
            }
            ++refused;
            // Onto the heavy row itself, or onto the rows that share its value of a variable.
            const std::string weight = fmt::format("weight {:.15g}", heavy);
            EXPECT_TRUE(reason.find(fmt::format("of {} collapsed onto row 1 of the data ({})", model,
                                                weight)) != std::string::npos ||
                        (reason.find(fmt::format("of {} collapsed onto the rows of the data whose variable",
                                                 model)) != std::string::npos &&
                         reason.find(fmt::format("(row 1, {}, among them)", weight)) != std::string::npos))
                << reason;
        }
    // Both roads are taken.
    EXPECT_GT(fitted, 0);
    EXPECT_GT(refused, 0);
}

TEST(MixLib, EachCriterionHandsBackItsOwnClusters) {
    // The faithful run with other criteria in place of "BIC ICL": the clusters read back are those of
    // the label file the run filled (BIC's whenever BIC ran), never a failure for want of BIC's.
    const struct {
        const char* criteria;
        const char* labelFile;
    } cases[] = {
        {"1\nListCriterion\nICL\n", "ZoridGMICLlabel.txt"},
        {"1\nListCriterion\nNEC\n", "ZoridGMNEClabel.txt"},
        {"2\nListCriterion\nICL\nBIC\n", "ZoridGMBIClabel.txt"},
    };
    const auto reference = testing::loadReference("faithful_run.txt");
    for (const auto& c : cases) {
        RunFolder folder;
        std::string text = contents(folder.keywords);
        const auto from = text.find("NbCriterion\n") + std::string("NbCriterion\n").size();
        text.replace(from, text.find("NbStrategy") - from, c.criteria);
        const std::string keywords = folder.write("criteria.mxl", text);
        MixLib lib;
        lib.setQuietMode(true);
        platform::RecordingAlerts alerts;
        lib.openModelFile(keywords);
        EXPECT_TRUE(alerts.empty()) << c.labelFile << ": " << alerts.last().informativeText;
        ASSERT_EQ(lib.xmodmix.size(), 272u) << c.labelFile;
        std::vector<double> labels;
        for (const auto& [key, row] : lib.xmodmix) labels.push_back(row.back());
        EXPECT_EQ(numbers(folder.path(c.labelFile)), labels) << c.labelFile;
        EXPECT_TRUE(sameUpToRenaming(labels, reference.at("labels_Gaussian_pk_Lk_Ck"))) << c.labelFile;
    }
}

TEST(MixLib, ReadBackKeysEverySampleByItsRow) {
    // Three samples of two variables, one cluster: keys 0, 1, 2 holding the values and the cluster.
    testing::TempFolder folder;
    folder.write("three.txt", "1 2\n3 5\n6 4\n");
    const std::string keywords = folder.write(
        "run.mxl", "NbLines 3\nPbDimension 2\nNbNbCluster 1\nListNbCluster 1\nDataFile three.txt\n"
                   "NbModel 1\nListModel Gaussian_pk_Lk_C\n");
    MixLib lib;
    lib.setQuietMode(true);
    platform::RecordingAlerts alerts;
    lib.openModelFile(keywords);
    ASSERT_TRUE(alerts.empty()) << alerts.last().informativeText;
    std::vector<long> keys;
    for (const auto& [key, row] : lib.xmodmix) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(lib.xmodmix.at(1), (std::vector<double>{3, 5, 1}));
}

TEST(MixLib, SeededRandomStartRepeatsExactly) {
    RunFolder folder("faithful_random.mxl");
    const auto run = [&] {
        MXLInput input;
        MXLInputControler(input).readInputFile(folder.keywords);
        MXLMain driver(input);
        setMixtureRandomState(42, 7);
        driver.runEstimations(nullptr, true);
        return driver.selections[0]->criterionValues[0];
    };
    const double first = run();
    EXPECT_EQ(run(), first);
    EXPECT_NEAR(first, 2322.19, 0.5);
}

TEST(MixLib, AClockSeededRunWritesItsSeedAndThatSeedRepeatsIt) {
    // faithful_run.R: -bic of me() for VVV from the two-cluster start (the peer's optimum).
    const double peerBic = testing::loadReference("faithful_run.txt").at("bic_Gaussian_pk_Lk_Ck")[0];
    RunFolder folder("faithful_random.mxl");
    const auto labelsOf = [](const MixLib& lib) {
        std::vector<double> labels;
        for (const auto& [key, row] : lib.xmodmix) labels.push_back(row.back());
        return labels;
    };
    MixLib lib;
    lib.setQuietMode(true);
    lib.openModelFile(folder.keywords);  // seeded from the clock
    ASSERT_TRUE(lib.usedSeed());
    const std::uint64_t clockSeed = *lib.usedSeed();
    EXPECT_EQ(contents(folder.path(MixLib::kSeedFileName)), std::to_string(clockSeed) + "\n");
    const auto clockLabels = labelsOf(lib);
    const auto clockNumbers = numbers(folder.path("ZoridGMBICnumericStandard.txt"));
    ASSERT_EQ(clockLabels.size(), 272u);

    // The seed read back from the run's file repeats the run exactly.
    MixLib again;
    again.setQuietMode(true);
    again.setSeed(std::stoull(contents(folder.path(MixLib::kSeedFileName))));
    again.openModelFile(folder.keywords);
    EXPECT_EQ(labelsOf(again), clockLabels);
    EXPECT_EQ(numbers(folder.path("ZoridGMBICnumericStandard.txt")), clockNumbers);

    // An injected seed gives one result on every run, at the peer's optimum.
    std::vector<double> first;
    for (int run = 0; run < 2; ++run) {
        MixLib seeded;
        seeded.setQuietMode(true);
        seeded.setSeed(20260101);
        seeded.openModelFile(folder.keywords);
        EXPECT_EQ(contents(folder.path(MixLib::kSeedFileName)), "20260101\n");
        const auto standard = numbers(folder.path("ZoridGMBICnumericStandard.txt"));
        ASSERT_GE(standard.size(), 4u);
        EXPECT_NEAR(standard[3], peerBic, 0.5);
        if (run == 0) first = labelsOf(seeded);
        else EXPECT_EQ(labelsOf(seeded), first);
    }
}

// The criterion whose clusters a run hands back may choose no model while another criterion of the run
// does: the run then says that this selection failed and why (it reported a result file it could not open).
// Two clusters started from halves holding the same values stay alike, so NEC cannot compare them with one.
TEST(MixLib, ACriterionThatChoosesNoModelSaysWhy) {
    testing::TempFolder folder;
    folder.write("same.txt", "1\n2\n3\n4\n1\n2\n3\n4\n");
    folder.write("halves.txt", "1 0\n1 0\n1 0\n1 0\n0 1\n0 1\n0 1\n0 1\n");
    const std::string keywords = folder.write(
        "run.mxl",
        "NbLines\n8\nPbDimension\n1\nNbNbCluster\n1\nListNbCluster\n2\nDataFile\nsame.txt\nNbModel\n1\n"
        "ListModel\nGaussian_pk_Lk_C\nNbCriterion\n2\nListCriterion\nNEC\nICL\nNbStrategy\n1\nInitType\n"
        "USER_PARTITION\nInitFile\nhalves.txt\nNbAlgorithm\n1\nAlgorithm\nEM\nStopRule\nNBITERATION_EPSILON\n"
        "StopRuleValue\n100 0.000001\n");
    MixLib lib;
    lib.setQuietMode(true);
    platform::RecordingAlerts alerts;
    lib.openModelFile(keywords);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "General Mixed Model Error!");
    EXPECT_EQ(alerts.last().informativeText,
              "The following Error was found: the selection by the NEC criterion failed: NEC criterion, the "
              "diferrence between log-likelihood for k and 1 cluster is null.  Review the model setup and rerun "
              "again.");
    EXPECT_TRUE(lib.xmodmix.empty());
}

TEST(MixLib, FailedRunsAlertOnceAndLeaveNothing) {
    RunFolder folder;
    MixLib lib;
    lib.setQuietMode(true);
    lib.openModelFile(folder.keywords);
    ASSERT_FALSE(lib.xmodmix.empty());

    // No "NbLines": one alert with the message of 33, 33 in the error file, and no result left over.
    std::string text = contents(folder.keywords);
    const std::string broken = folder.write("broken.mxl", text.substr(text.find("PbDimension")));
    platform::RecordingAlerts alerts;
    lib.openModelFile(broken);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "General Mixed Model Error!");
    EXPECT_EQ(alerts.last().informativeText,
              "The following Error was found: Bad writing \"NbLines\" key word.  Review the model setup and "
              "rerun again.");
    EXPECT_TRUE(lib.xmodmix.empty());

    // A data file with a word among its numbers: the alert says where and why, the error file keeps 59.
    std::string data = contents(folder.path("faithful.txt"));
    data.replace(data.find(" 3.333 74.000"), 1, "x");
    folder.write("faithful.txt", data);
    alerts.clear();
    lib.openModelFile(folder.keywords);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().informativeText,
              "The following Error was found: line 3, field 1 of faithful.txt: \"x3.333\" is not a number.  Review "
              "the model setup and rerun again.");

    // A bare file name runs nothing.
    MixLib bare;
    bare.openModelFile("run.mxl");
    EXPECT_TRUE(bare.xmodmix.empty());
}

// The faithful run in units 10^k: the same clusters where the library's determinants stay within its
// limits, and beyond a refusal that names the variable and its scale (it was refused as a singular matrix,
// with advice about the choice of the variables, or fitted to nothing).
TEST(MixLib, DataInAnyUnitsClusterAlikeOrAreRefusedNamingTheirScale) {
    const std::vector<double> faithful = numbers(mixlibFixture("faithful.txt"));
    const auto runIn = [&](int k) {
        RunFolder folder;
        std::ostringstream data;
        data.precision(17);
        for (std::size_t i = 0; i < faithful.size(); i += 2)
            data << faithful[i] * std::pow(10.0, k) << " " << faithful[i + 1] * std::pow(10.0, k) << "\n";
        folder.write("faithful.txt", data.str());
        MixLib lib;
        lib.setQuietMode(true);
        lib.openModelFile(folder.keywords);
        std::vector<double> labels;
        for (const auto& [key, row] : lib.xmodmix) labels.push_back(row.back());
        return labels;
    };
    platform::RecordingAlerts none;
    const std::vector<double> unit = runIn(0);
    ASSERT_EQ(unit.size(), 272u);
    for (int k : {-20, -6, 6, 20, 60}) {
        platform::RecordingAlerts alerts;
        EXPECT_TRUE(sameUpToRenaming(runIn(k), unit)) << k;
        EXPECT_TRUE(alerts.empty()) << k;
    }
    struct Refusal {
        int k;
        const char* named;
    };
    for (const Refusal& r : {Refusal{-30, "variable 2 is of the order 1.36e-29 (1e-29)"},
                             Refusal{80, "variable 2 is of the order 1.36e+81 (1e81)"},
                             Refusal{160, "variable 1 is of the order 5.1e+160 (1e160)"}}) {
        platform::RecordingAlerts alerts;
        EXPECT_TRUE(runIn(r.k).empty()) << r.k;
        ASSERT_EQ(alerts.count(), 1u) << r.k;
        EXPECT_NE(alerts.last().informativeText.find(r.named), std::string::npos)
            << alerts.last().informativeText;
    }
}

TEST(MixLib, ADeviceOrTheDataFileItselfInPlaceOfAnInputFileIsRefused) {
    const struct {
        const char* name;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        // Once read for ever until the memory ran out: refused saying what it is.
        {"data from /dev/zero", "DataFile\nfaithful.txt", "DataFile\n/dev/zero",
         "Wrong data file name: /dev/zero is a device, not a file: only a file can be read as input"},
        // Once taken as the starting partition.
        {"data file as initialization file", "InitFile\nfaithful_hc2.txt", "InitFile\nfaithful.txt",
         "Wrong label file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder folder;
        std::string text = contents(folder.keywords);
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        const std::string keywords = folder.write("changed.mxl", text);
        MixLib lib;
        lib.setQuietMode(true);
        platform::RecordingAlerts alerts;
        lib.openModelFile(keywords);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText, std::string("The following Error was found: ") + c.message +
                                                     ".  Review the model setup and rerun again.");
        EXPECT_TRUE(lib.xmodmix.empty());
    }
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> folderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = contents(entry.path());
    return files;
}

// A run that fails on a full disk, or is stopped, leaves the earlier run's result files (and its seed) as
// they were, and no file of its own beside them.
TEST(MixLib, AFailedOrStoppedRunLeavesTheEarlierRunsFilesAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void()> fail;  // makes the second run fail
        std::function<void()> undo;
        std::vector<platform::AlertRequest> alerts;
    };
    RunFolder folder("faithful_random.mxl");
    const std::string labels = folder.path("ZoridGMBIClabel.txt");
    const platform::AlertRequest fullDisk{
        "General Mixed Model Error!",
        "The following Error was found: the result files could not be written (" +
            testing::systemMessage(ENOSPC) + ").  Review the model setup and rerun again.",
        {"Ok"}};
    // The stop button pressed as the first estimation begins.
    struct StopAtEstimation : platform::StatusHandler {
        void setMessage(std::string_view text) override {
            if (text.starts_with("Mixture estimation")) platform::requestStop();
        }
        void clearMessage(std::string_view) override {}
        void startProgress() override {}
        void stopProgress() override {}
    };
    std::shared_ptr<platform::StatusHandler> previousStatus;
    const Case cases[] = {
        // A full disk shows as the labels' file is flushed (injected: no small file system can be mounted
        // here without privileges).
        {"a full disk",
         [&] {
             platform::setWriteFailureForTesting([&](const std::string& path) {
                 return path == labels ? std::optional<int>(ENOSPC) : std::nullopt;
             });
         },
         [] { platform::setWriteFailureForTesting({}); },
         {fullDisk}},
        {"a stop",
         [&] { previousStatus = platform::setStatusHandler(std::make_shared<StopAtEstimation>()); },
         [&] {
             platform::setStatusHandler(previousStatus);
             platform::clearStopRequest();
         },
         {}},
    };
    MixLib earlier;
    earlier.setQuietMode(true);
    earlier.setSeed(1);
    earlier.openModelFile(folder.keywords);
    ASSERT_FALSE(earlier.xmodmix.empty());
    const auto before = folderContents(folder.path(""));
    ASSERT_EQ(before.size(),
              3u + MXLOutputControler::nbOutputFile + 1u);  // data, start, keywords, results, seed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixLib lib;
        lib.setQuietMode(true);
        lib.setSeed(2);
        platform::RecordingAlerts alerts;
        c.fail();
        lib.openModelFile(folder.keywords);
        c.undo();
        EXPECT_EQ(alerts.alerts(), c.alerts);
        EXPECT_TRUE(lib.xmodmix.empty());  // once every row labelled 0
        EXPECT_EQ(folderContents(folder.path("")), before);
    }
}

// A run that its checks refuse has no result: its alert says why, and the earlier run's result files stay
// as they were, none of them emptied nor replaced by the refused run's error file (a tolerance of 1e-7, a
// word on line 200 of the data and 400 lines said of a data file of 272 emptied the earlier results).
TEST(MixLib, ARunRefusedByItsChecksLeavesTheEarlierRunsFilesAsTheyWere) {
    RunFolder folder("faithful_random.mxl");
    const std::string keywords = contents(folder.keywords);
    const std::string data = contents(folder.path("faithful.txt"));
    MixLib earlier;
    earlier.setQuietMode(true);
    earlier.setSeed(1);
    earlier.openModelFile(folder.keywords);
    ASSERT_FALSE(earlier.xmodmix.empty());
    const auto results = [&] {
        auto files = folderContents(folder.path(""));
        files.erase("run.mxl");
        files.erase("faithful.txt");
        return files;
    };
    const auto before = results();
    std::string wordOnLine200 = data;
    std::size_t at = 0;
    for (int line = 1; line < 200; ++line) at = wordOnLine200.find('\n', at) + 1;
    wordOnLine200.replace(at, wordOnLine200.find('\n', at) - at, "abc 78.000");
    const struct {
        const char* what;
        std::string keywords, data;
        std::string reason;
    } cases[] = {
        {"a tolerance below 1e-6",
         keywords.substr(0, keywords.find("StopRule NBITERATION")) + "StopRule EPSILON\nStopRuleValue 1e-7\n", data,
         "Value of epsilon (set tolerance fit) too small"},
        {"a word on line 200 of the data", keywords, wordOnLine200,
         "line 200, field 1 of faithful.txt: \"abc\" is not a number"},
        {"more lines said than the data hold", "NbLines 400" + keywords.substr(keywords.find('\n')), data, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("run.mxl", c.keywords);
        folder.write("faithful.txt", c.data);
        MixLib lib;
        lib.setQuietMode(true);
        lib.setSeed(2);
        platform::RecordingAlerts alerts;
        lib.openModelFile(folder.keywords);
        ASSERT_EQ(alerts.count(), 1u);
        if (!c.reason.empty()) {
            EXPECT_EQ(alerts.last().informativeText,
                      "The following Error was found: " + c.reason + ".  Review the model setup and rerun again.");
        }
        EXPECT_TRUE(lib.xmodmix.empty());
        EXPECT_EQ(results(), before);
    }
}

TEST(MixLib, StopEndsTheRunBetweenEstimations) {
    RunFolder folder;
    MixLib lib;
    lib.setQuietMode(true);
    const auto previous = platform::setResponsivenessHook([] { platform::requestStop(); });
    platform::RecordingAlerts alerts;
    lib.openModelFile(folder.keywords);
    platform::setResponsivenessHook(previous);
    // The request outlives the run, as the stop button's does; the next test starts without one.
    platform::clearStopRequest();
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(lib.xmodmix.empty());
    EXPECT_EQ(platform::currentStatusMessage(), "Stopped by the user.");
}

TEST(MixLib, NonAsciiFolderRuns) {
    testing::TempFolder base;
    const std::filesystem::path folder = std::filesystem::u8path(base.path("données été"));
    std::filesystem::create_directories(folder);
    for (const char* name : {"faithful.txt", "faithful_hc2.txt", "faithful_run.mxl"})
        std::ofstream(folder / name) << contents(mixlibFixture(name));
    MixLib lib;
    lib.setQuietMode(true);
    platform::RecordingAlerts alerts;
    lib.openModelFile((folder / "faithful_run.mxl").string());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(lib.xmodmix.size(), 272u);
}

TEST(MixLib, BinaryRunWritesOneLinePerSample) {
    // 40 samples of 3 binary variables with many repeated rows: the fit runs on the distinct rows and the
    // result files and the read-back have one line per sample.
    testing::TempFolder folder;
    std::string rows;
    for (int i = 0; i < 40; ++i)
        rows += i < 20 ? (i % 5 == 0 ? "1 1 2\n" : "1 1 1\n") : (i % 7 == 0 ? "2 1 2\n" : "2 2 2\n");
    folder.write("binary.txt", rows);
    const std::string keywords =
        folder.write("run.mxl",
                     "NbLines 40\nPbDimension 3\nNbNbCluster 1\nListNbCluster 2\nNbModality 2 2 2\n"
                     "DataFile binary.txt\nNbStrategy 1 InitType RANDOM NbAlgorithm 1 Algorithm EM StopRule "
                     "NBITERATION StopRuleValue 30\n");
    MixLib lib;
    lib.setQuietMode(true);
    platform::RecordingAlerts alerts;
    lib.openModelFile(keywords);
    ASSERT_TRUE(alerts.empty()) << alerts.last().informativeText;
    ASSERT_EQ(lib.xmodmix.size(), 40u);
    const auto labels = numbers(folder.path("ZoridGMBIClabel.txt"));
    ASSERT_EQ(labels.size(), 40u);
    // Equal rows get equal labels, and the two halves are told apart.
    EXPECT_EQ(labels[1], labels[2]);
    EXPECT_NE(labels[1], labels[21]);
    EXPECT_EQ(numbers(folder.path("ZoridGMBICpartition.txt")).size(), 80u);
    EXPECT_EQ(lib.xmodmix.at(21).back(), labels[21]);
}

TEST(MixLib, QRDecompositionOfARectangularMatrix) {
    // numpy.linalg.qr([[1, 2], [3, 4], [5, 6]]) gives |r| = [[5.9160797831, 7.4373574416], [0,
    // 0.8280786712]].
    const std::vector<std::vector<double>> x = {{1, 2}, {3, 4}, {5, 6}};
    std::vector<std::vector<double>> q(3, std::vector<double>(2)), r(2, std::vector<double>(2, -7.0));
    EXPECT_EQ(MixLib::QR_Solve(x, 3, 2, q, r), 0);
    EXPECT_NEAR(std::abs(r[0][0]), 5.9160797831, 1e-9);
    EXPECT_NEAR(std::abs(r[0][1]), 7.4373574416, 1e-9);
    EXPECT_NEAR(std::abs(r[1][1]), 0.8280786712, 1e-9);
    EXPECT_EQ(r[1][0], -7.0);  // below the diagonal nothing is written
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(q[i][0] * r[0][j] + (j == 1 ? q[i][1] * r[1][1] : 0.0), x[i][j], 1e-12);

    // Rank-deficient matrices (a column twice another, a column of zeros): still 0 and x = q r, the
    // columns of q orthonormal and r zero on the diagonal where the rank falls short.
    for (const auto& deficient : {std::vector<std::vector<double>>{{1, 2}, {2, 4}, {3, 6}},
                                  std::vector<std::vector<double>>{{0, 1}, {0, 2}, {0, 5}}}) {
        std::vector<std::vector<double>> dq(3, std::vector<double>(2)), dr(2, std::vector<double>(2, 0.0));
        EXPECT_EQ(MixLib::QR_Solve(deficient, 3, 2, dq, dr), 0);
        EXPECT_NEAR(std::abs(dr[0][0]) * std::abs(dr[1][1]), 0.0, 1e-12);
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                double dot = 0.0;
                for (int i = 0; i < 3; ++i) dot += dq[i][a] * dq[i][b];
                EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12);
            }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_NEAR(dq[i][0] * dr[0][j] + (j == 1 ? dq[i][1] * dr[1][1] : 0.0), deficient[i][j],
                            1e-12);
    }
}

}  // namespace
}  // namespace norvatek
