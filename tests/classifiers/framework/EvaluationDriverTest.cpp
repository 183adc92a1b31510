#include "LocaleFree.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/EvaluationFixtures.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/TestLearners.h"
#include "data/TempFolder.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>

namespace norvatek {
namespace {

using testing::TableLearner;

// Rows with an id (attribute 0) and a class of k labels, `perClass` rows of each; the learner's table
// predicts each row's own class with probability 0.8.
std::shared_ptr<InstancesDataset> labelled(long k, long perClass) {
    std::vector<std::string> labels;
    for (long i = 0; i < k; ++i) labels.push_back("c" + std::to_string(i));
    auto data = InstancesDataset::create(
        "labelled", {AttributeProperties::numeric("id"), AttributeProperties::nominal("class", labels)});
    data->setClassIndex(1);
    double id = 0;
    for (long c = 0; c < k; ++c) {
        for (long i = 0; i < perClass; ++i) {
            data->add(*Instance::make(1, {id, static_cast<double>(c)}));
            std::vector<double> d(static_cast<std::size_t>(k), 0.2 / static_cast<double>(k - 1));
            d[static_cast<std::size_t>(c)] = 0.8;
            TableLearner::table()[id++] = d;
        }
    }
    return data;
}

// Learns the weighted class counts of the rows it is given and answers them for every row, noting whether
// those rows name the dataset it was given, as copies do. One that does not say it only reads its rows then
// spoils each of them (weight 0, class missing), as a learner that reweights or relabels its data in place
// would.
template <bool OnlyReads>
class FoldRowsLearner : public AbstractClassifier {
public:
    static std::vector<bool>& rowsCopied() {
        static std::vector<bool> copied;
        return copied;
    }
    std::string className() const override {
        return OnlyReads ? "ReadingFoldRowsLearner" : "SpoilingFoldRowsLearner";
    }
    bool trainingOnlyReadsRows() const override { return OnlyReads; }
    void buildClassifier(const InstancesDataset& data) override {
        m_Counts.assign(static_cast<std::size_t>(data.numClasses()), 0.0);
        bool copied = true;
        for (const auto& row : data.enumerateInstances()) {
            copied = copied && row->dataset() == &data;
            if (!row->classIsMissing())
                m_Counts.at(static_cast<std::size_t>(row->classValue())) += row->weight();
            if (!OnlyReads) {
                row->setWeight(0);
                row->setClassMissing();
            }
        }
        rowsCopied().push_back(copied);
    }
    std::optional<std::vector<double>> distributionForInstance(const Instance& /*row*/) override {
        return m_Counts;
    }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeDoubles(m_Counts, "Counts");
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override {
        m_Counts = coder.decodeDoubles("Counts");
    }

private:
    std::vector<double> m_Counts;
};

class EvaluationDriver : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataClasses();
        registerClassifierFrameworkClasses();
        TableLearner::registerClass();
        TableLearner::reset();
        platform::random::seed(3);
    }
};

TEST_F(EvaluationDriver, CrossValidationTestsEachRowOnce) {
    // 212 / 357 rows of two classes, as in the breast-cancer data.
    auto data = InstancesDataset::create(
        "bc",
        {AttributeProperties::numeric("id"), AttributeProperties::nominal("class", {"malignant", "benign"})});
    data->setClassIndex(1);
    for (long i = 0; i < 569; ++i) {
        data->add(*Instance::make(1, {static_cast<double>(i), i < 212 ? 0.0 : 1.0}));
        TableLearner::table()[static_cast<double>(i)] = {0.5, 0.5};
    }
    TableLearner learner;
    Evaluation e;
    e.evaluation(*data);
    std::string output;
    ASSERT_TRUE(e.crossValidateModel(learner, *data, 10, &output));
    EXPECT_EQ(e.numInstances(), 569.0);
    EXPECT_EQ(e.m_NumFolds(), 10);
    EXPECT_FALSE(learner.trained());
    ASSERT_EQ(TableLearner::runs().size(), 10u);
    for (const auto& run : TableLearner::runs()) {
        // The test fold holds the rest; stratified folds keep each class within one row of n_c / 10.
        EXPECT_NEAR(212 - run.classCounts[0], 21.2, 1.0);
        EXPECT_NEAR(357 - run.classCounts[1], 35.7, 1.0);
    }
    EXPECT_NE(output.find("\nFold Number: 9\n========================================\n"), std::string::npos);

    for (long folds : {1L, 570L}) {
        TableLearner::runs().clear();
        platform::RecordingAlerts alerts;
        EXPECT_FALSE(e.crossValidateModel(learner, *data, folds, nullptr));
        EXPECT_EQ(alerts.count(), 1u);
        EXPECT_TRUE(TableLearner::runs().empty());
    }
}

TEST_F(EvaluationDriver, CrossValidationRecordsWhatFoldsOfCopiesGive) {
    // A learner that only reads its rows trains on the shuffled rows themselves; every other one on copies,
    // which it may change. Either way each row is predicted, weighed and summed exactly as by a model
    // trained on a fold of copies and tested on copies, in the same order after the same draws.
    registerBayesClasses();
    platform::ClassRegistry::add<FoldRowsLearner<true>>();
    platform::ClassRegistry::add<FoldRowsLearner<false>>();
    const auto numeric = InstancesDataset::create(
        "numeric", {AttributeProperties::numeric("x"), AttributeProperties::numeric("y"),
                    AttributeProperties::nominal("class", {"a", "b", "c"})});
    numeric->setClassIndex(2);
    const auto nominal =
        InstancesDataset::create("nominal", {AttributeProperties::nominal("colour", {"red", "green"}),
                                             AttributeProperties::nominal("size", {"small", "large", "huge"}),
                                             AttributeProperties::nominal("class", {"yes", "no"})});
    nominal->setClassIndex(2);
    std::uint64_t state = 7;
    const auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    const double missing = Instance::missingValue();
    for (int i = 0; i < 300; ++i) {
        const double c = i % 3, weight = i % 4 == 0 ? 0.25 + uniform() : 1.0;
        numeric->add(*Instance::make(weight, {i % 11 == 0 ? missing : c + 2 * uniform(),
                                              std::floor(4 * uniform()) + c, i % 37 == 0 ? missing : c}));
        const double k = uniform() < 0.7 ? c > 0 : uniform() < 0.5;
        nominal->add(
            *Instance::make(weight, {i % 13 == 0 ? missing : std::floor(2 * uniform()),
                                     k == 1 ? std::floor(3 * uniform()) : 0, i % 29 == 0 ? missing : k}));
    }
    // Whole weights, and a last attribute of distinct values.
    const auto whole = InstancesDataset::create(
        "whole", {AttributeProperties::numeric("x"), AttributeProperties::numeric("y"),
                  AttributeProperties::nominal("class", {"a", "b", "c"})});
    whole->setClassIndex(2);
    for (int i = 0; i < 300; ++i) {
        const double c = i % 3;
        whole->add(*Instance::make(i % 4 == 0 ? 2.0 : 1.0, {i % 11 == 0 ? missing : c + 2 * uniform(),
                                                            c + 2 * uniform(), i % 37 == 0 ? missing : c}));
    }
    const struct {
        const char* learner;
        std::vector<std::string> options;
        const InstancesDataset* data;
        long folds;
    } cases[] = {
        {"NaiveBayes", {}, numeric.get(), 10},
        {"NaiveBayes", {"-K"}, numeric.get(), 7},
        {"NaiveBayes", {"-D"}, numeric.get(), 10},
        {"NaiveBayes", {}, nominal.get(), 10},
        {"NaiveBayes", {}, whole.get(), 10},
        {"NaiveBayes", {}, whole.get(), 3},
        {"NaiveBayes", {"-K"}, whole.get(), 10},
        {"ReadingFoldRowsLearner", {}, numeric.get(), 10},
        {"SpoilingFoldRowsLearner", {}, numeric.get(), 10},
        {"SpoilingFoldRowsLearner", {}, nominal.get(), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.learner) + " on " + c.data->relationName());
        const auto learner = AbstractClassifier::forName(c.learner, c.options);
        ASSERT_TRUE(learner);
        const auto before = c.data->toString();
        FoldRowsLearner<true>::rowsCopied().clear();
        FoldRowsLearner<false>::rowsCopied().clear();
        platform::random::seed(11);
        Evaluation evaluation;
        evaluation.evaluation(*c.data);
        ASSERT_TRUE(evaluation.crossValidateModel(*learner, *c.data, c.folds, nullptr));
        EXPECT_EQ(c.data->toString(), before);
        EXPECT_EQ(FoldRowsLearner<true>::rowsCopied(),
                  std::vector<bool>(std::string(c.learner) == "ReadingFoldRowsLearner" ? c.folds : 0, false));
        EXPECT_EQ(FoldRowsLearner<false>::rowsCopied(),
                  std::vector<bool>(std::string(c.learner) == "SpoilingFoldRowsLearner" ? c.folds : 0, true));

        platform::random::seed(11);
        const auto ordered = c.data->copy();
        ordered->randomize();
        ordered->stratify(c.folds);
        Evaluation copies;
        copies.evaluation(*c.data);
        for (long fold = 0; fold < c.folds; ++fold) {
            const auto train = ordered->trainCVRand(c.folds, fold);
            copies.setPriors(*train);
            const auto model = AbstractClassifier::makeCopy(*learner);
            model->buildClassifier(*train);
            copies.evaluateModelClassifier(*model, *ordered->testCV(c.folds, fold), nullptr);
        }
        copies.setM_NumFolds(c.folds);
        ASSERT_TRUE(evaluation.predictions() && copies.predictions());
        const auto& got = *evaluation.predictions();
        const auto& expected = *copies.predictions();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto bits = [](const NominalPrediction& p) {
                std::vector<std::uint64_t> b{std::bit_cast<std::uint64_t>(p.actual()),
                                             std::bit_cast<std::uint64_t>(p.weight())};
                for (const double v : p.distribution()) b.push_back(std::bit_cast<std::uint64_t>(v));
                return b;
            };
            ASSERT_EQ(bits(got[i]), bits(expected[i])) << "row " << i;
        }
        EXPECT_EQ(evaluation.toSummaryString(true), copies.toSummaryString(true));
        EXPECT_EQ(evaluation.toClassDetailsString(), copies.toClassDetailsString());
        EXPECT_EQ(evaluation.toMatrixString(), copies.toMatrixString());
    }
}

TEST_F(EvaluationDriver, ReportWithoutCrossValidation) {
    auto data = labelled(2, 5);
    TableLearner learner;
    const std::vector<std::string> options{"-no-cv"};
    const std::string report = AbstractClassifier().runClassifier(learner, data, options);
    EXPECT_EQ(options, (std::vector<std::string>{"-no-cv"}));
    EXPECT_TRUE(learner.trained());
    EXPECT_EQ(report.rfind("\nTableLearner model\n", 0), 0u);
    for (const char* part : {"\nTime taken to build model: ", "\nTime taken to test model on training data: ",
                             "=== Error on training data ===", "   <-- classified as\n",
                             "Estimation Statistics for: TableLearner\nTableLearner model\n\n"})
        EXPECT_NE(report.find(part), std::string::npos) << part;
    EXPECT_EQ(report.find("Cross-Validation"), std::string::npos);
    EXPECT_EQ(report.find("test data"), std::string::npos);
}

TEST_F(EvaluationDriver, DefaultRunCrossValidatesInTwoFolds) {
    auto data = labelled(3, 4);
    TableLearner learner;
    const std::string report = AbstractClassifier().runClassifier(learner, data, {});
    EXPECT_NE(report.find("=== Stratified Cross-Validation ==="), std::string::npos);
    // The training rows are listed once each before the timing lines.
    EXPECT_EQ(report.find("    1  1.000000:c0"), report.rfind("    1  1.000000:c0"));
    EXPECT_LT(report.find("   12  3.000000:c2"), report.find("Time taken to build model"));
    // One training run on the whole data, then one per fold.
    ASSERT_EQ(TableLearner::runs().size(), 3u);
    EXPECT_EQ(TableLearner::runs()[0].rows, 12);
    EXPECT_EQ(TableLearner::runs()[1].rows + TableLearner::runs()[2].rows, 12);

    // The seed fixes the folds: the listing under cross-validation follows the shuffled rows.
    const auto listing = [&](const std::string& seed) {
        const std::string r =
            AbstractClassifier().runClassifier(learner, data, {"-p first-last", "-s " + seed});
        return r.substr(r.find("=== Predictions under cross-validation ==="));
    };
    EXPECT_EQ(listing("5"), listing("5"));
    EXPECT_NE(listing("5"), listing("6"));

    // With the listing, the folds' figures still stand before it, and every run of listing lines (of the
    // training rows, of each fold) under its column headings.
    const std::string listed = AbstractClassifier().runClassifier(learner, data, {"-p first-last"});
    const std::size_t summary = listed.find("=== Stratified Cross-Validation ===");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_LT(summary, listed.find("=== Predictions under cross-validation ==="));
    EXPECT_TRUE(std::regex_search(listed.substr(summary),
                                  std::regex("Total Number of Observations or Entities +12\\.0000\n")))
        << listed.substr(summary, 900);
    const std::string heading = " Obs#     actual  predicted error distribution (id)\n";
    const std::string rule(40, '=');
    for (const std::string& before :
         std::vector<std::string>{"=== Predictions on training data ===\n\n",
                                  "\nFold Number: 0\n" + rule + "\n", "\nFold Number: 1\n" + rule + "\n"}) {
        const std::size_t at = listed.find(before);
        ASSERT_NE(at, std::string::npos) << before;
        EXPECT_EQ(listed.substr(at + before.size(), heading.size()), heading) << before;
    }
}

TEST_F(EvaluationDriver, PercentageSplit) {
    auto data = labelled(2, 50);
    TableLearner learner;
    const std::string report = AbstractClassifier().runClassifier(learner, data, {"-split-percentage 66.6"});
    ASSERT_EQ(TableLearner::runs().size(), 1u);
    EXPECT_EQ(TableLearner::runs()[0].rows, 66);
    EXPECT_NE(report.find("=== Error on test split ==="), std::string::npos);
    // The caller's rows keep their order.
    for (long i = 0; i < data->numInstances(); ++i)
        EXPECT_EQ(data->instance(i)->valueIndex(0), static_cast<double>(i));

    // The same seed gives the same split.
    TableLearner::runs().clear();
    const std::string again =
        AbstractClassifier().runClassifier(learner, data, {"-split-percentage 66.6", "-s 5"});
    const std::string same =
        AbstractClassifier().runClassifier(learner, data, {"-split-percentage 66.6", "-s 5"});
    const auto tail = [](const std::string& r) { return r.substr(r.find("Estimation Statistics")); };
    EXPECT_EQ(tail(again), tail(same));
}

// A run that lists its predictions gives every summary a run without the listing gives, word for word and in
// the same place, and the rows its own summary counts are the lines it lists, each run of them under the
// columns' headings; the per-class details and the confusion matrix stay out beside a listing. A listed
// percentage split, test file or training-rows run gave the lines and no figures.
TEST_F(EvaluationDriver, AListedRunKeepsItsSummaries) {
    testing::TempFolder folder;
    const auto numeric = [] {
        auto data = InstancesDataset::create(
            "measured", {AttributeProperties::numeric("id"), AttributeProperties::numeric("y")});
        data->setClassIndex(1);
        for (double id = 0; id < 20; ++id) {
            data->add(*Instance::make(1, {id, 0.5 * id + std::fmod(id, 3.0)}));
            TableLearner::table()[id] = {0.5 * id + 1 + (std::fmod(id, 2.0) == 0 ? 0.25 : -0.5)};
        }
        return data;
    };
    const std::vector<std::string> summaries{
        "=== Error on training data ===", "=== Error on training split ===",
        "=== Error on test data ===",     "=== Error on test split ===",
        "=== Cross-Validation ===",       "=== Stratified Cross-Validation ==="};
    // From a summary's title to the end of its count of rows; empty when the report has no such summary.
    const auto block = [](const std::string& report, const std::string& title) {
        const std::size_t at = report.find(title);
        if (at == std::string::npos) return std::string();
        const std::string total = "Total Number of Observations or Entities";
        const std::size_t end = report.find('\n', report.find(total, at));
        return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    static const std::regex listingLine(R"( *\d+ +\S.* \([^()]*\))");
    const struct {
        const char* mode;
        std::vector<std::string> options;
        const char* summary[2];  // of a nominal class, of a numeric one
        const char* listing;
    } modes[] = {
        {"training rows",
         {"-no-cv"},
         {"=== Error on training data ===", "=== Error on training data ==="},
         "=== Predictions on training data ==="},
        {"percentage split",
         {"-split-percentage 60"},
         {"=== Error on test split ===", "=== Error on test split ==="},
         "=== Predictions on test data ==="},
        {"test file",
         {"-T "},
         {"=== Error on test data ===", "=== Error on test data ==="},
         "=== Predictions on test data ==="},
        {"cross-validation",
         {"-x 4"},
         {"=== Stratified Cross-Validation ===", "=== Cross-Validation ==="},
         "=== Predictions under cross-validation ==="},
    };
    for (const bool nominal : {true, false}) {
        for (const auto& m : modes) {
            SCOPED_TRACE(std::string(m.mode) + (nominal ? ", nominal class" : ", numeric class"));
            TableLearner::reset();
            const auto data = nominal ? labelled(2, 10) : numeric();
            std::vector<std::string> plain = m.options;
            if (plain.front() == "-T ") {
                // The test rows: the last eight, in a file of their own.
                auto test = InstancesDataset::createFrom(*data, 0);
                for (long i = 12; i < 20; ++i) test->add(*data->instance(i));
                const std::string file = folder.path(nominal ? "nominal.zorid" : "numeric.zorid");
                ASSERT_TRUE(DataSourcesConverters().write(file, test));
                plain.front() += file;
            }
            plain.insert(plain.end(), {"-s 4", "-i"});
            std::vector<std::string> listedOptions = plain;
            listedOptions.emplace_back("-p first-last");
            TableLearner first, second;
            const std::string unlisted = AbstractClassifier().runClassifier(first, data, plain);
            const std::string listed = AbstractClassifier().runClassifier(second, data, listedOptions);

            const std::string summary = m.summary[nominal ? 0 : 1];
            const auto estimation = [](const std::string& r, const std::string& title) {
                return r.find(title) < r.find("Estimation Statistics for:");
            };
            for (const std::string& title : summaries) {
                EXPECT_EQ(block(listed, title), block(unlisted, title)) << title;
                if (!block(unlisted, title).empty()) {
                    EXPECT_EQ(estimation(listed, title), estimation(unlisted, title)) << title;
                }
            }
            const std::string own = block(listed, summary);
            const std::size_t listing = listed.find(m.listing);
            if (own.empty() || listing == std::string::npos) {
                ADD_FAILURE() << "no summary or no listing";
                continue;
            }
            EXPECT_LT(listed.find(summary), listing);
            for (const char* detail : {"=== Confusion Matrix ===", "=== Detailed Accuracy By Class ==="}) {
                EXPECT_EQ(listed.find(detail), std::string::npos) << detail;
            }

            // Every run of listing lines stands under the headings; those after the mode's title are counted.
            // (The folds list each row's whole distribution.)
            const std::vector<std::string> headings =
                nominal ? std::vector<std::string>{" Obs#     actual  predicted error prediction (id)",
                                                   " Obs#     actual  predicted error distribution (id)"}
                        : std::vector<std::string>{" Obs#     actual  predicted      error (id)"};
            std::istringstream lines(listed);
            long counted = 0;
            bool headed = false;
            std::size_t at = 0;
            for (std::string line; std::getline(lines, line); at += line.size() + 1) {
                if (std::find(headings.begin(), headings.end(), line) != headings.end()) {
                    headed = true;
                } else if (std::regex_match(line, listingLine)) {
                    if (!headed) {
                        ADD_FAILURE() << "no heading over: " << line;
                    }
                    if (at > listing) ++counted;
                } else {
                    headed = false;
                }
            }
            EXPECT_GT(counted, 0);
            std::smatch total;
            ASSERT_TRUE(std::regex_search(own, total,
                                          std::regex("Total Number of Observations or Entities +([0-9.]+)")));
            EXPECT_EQ(testing::toDouble(total[1].str()), static_cast<double>(counted)) << own;
        }
    }
}

TEST_F(EvaluationDriver, RefusedOptions) {
    auto data = labelled(2, 5);
    const struct {
        std::vector<std::string> options;
        const char* title;
        const char* text;
    } cases[] = {
        {{"-split-percentage 0.5"}, "Evaluation Error", "Percentage split value needs be >0 and <100."},
        {{"-preserve-order"}, "Evaluation Error", "Percentage split is missing."},
        {{"-split-percentage 50", "-x 5"},
         "Evaluation Error",
         "Percentage split cannot be used in conjunction with cross-validation"},
        {{"-distribution"}, "Evaluation error", "Cannot print distribution!"},
        {{"-x 1"}, "Error in the data", "Number of folds must be at least 2!"},
        {{"-x 11"}, "Error in the data", "Can't have more folds than instances!"},
        {{"-threshold-file /dev/null", "-threshold-label c7"}, "Evaluation Error", "Class label 'c7'"},
        // Numbers are read whole and within their domain; a test file that cannot be read is named.
        {{"-x 1e20"},
         "Illegal Option Value!",
         "The option -x cannot take the value 1e20: a whole number from 0 to 100000 is expected."},
        {{"-x 99999999999999999999"},
         "Illegal Option Value!",
         "The option -x cannot take the value 99999999999999999999: a whole number from 0 to 100000 is "
         "expected."},
        {{"-split-percentage nan"},
         "Illegal Option Value!",
         "The option -split-percentage cannot take the value nan: a finite number from the most negative "
         "number "
         "to the largest number is expected."},
        {{"-T /nonexistent/test.csv"},
         "Evaluation Error",
         "The test file /nonexistent/test.csv cannot be read as a dataset."},
    };
    for (const auto& c : cases) {
        TableLearner learner;
        TableLearner::runs().clear();
        platform::RecordingAlerts alerts;
        EXPECT_EQ(AbstractClassifier().runClassifier(learner, data, c.options), "") << c.text;
        EXPECT_TRUE(alerts.contains(c.title, c.text)) << c.text;
        if (std::string(c.title) == "Error in the data") {
            EXPECT_TRUE(TableLearner::runs().empty());
        }
    }
    // Help gives nothing; an unknown option is reported and the run goes on.
    TableLearner learner;
    platform::RecordingAlerts alerts;
    EXPECT_EQ(AbstractClassifier().runClassifier(learner, data, {"-h"}), "");
    EXPECT_NE(AbstractClassifier().runClassifier(learner, data, {"-cv", "-no-cv"}), "");
    EXPECT_TRUE(alerts.contains("Conflicting Options Found!"));
}

TEST_F(EvaluationDriver, CostFilesInBothForms) {
    testing::TempFolder folder;
    const std::string matrix = folder.write("m.cost", "% costs\n2 2\n0 5\n1 0\n");
    const std::string triples = folder.write("t.cost", "% actual predicted cost\n0 1 5\n");
    auto data = labelled(2, 5);
    for (const std::string& file : {matrix, triples}) {
        // Through a learner's run, whose evaluation has seen the rows, and through a driver that has seen
        // nothing before it reads the file (the triple form takes its size from the rows' class).
        for (const bool fresh : {false, true}) {
            SCOPED_TRACE(fresh ? "fresh driver" : "learner's run");
            TableLearner learner;
            platform::RecordingAlerts alerts;
            const std::vector<std::string> options{"-no-cv", "-m " + file};
            const std::string report =
                fresh ? Evaluation().evaluateModelClassifier(learner, data, options).value_or("")
                      : AbstractClassifier().runClassifier(learner, data, options);
            EXPECT_TRUE(alerts.empty()) << file;
            EXPECT_NE(report.find("\n=== Evaluation Cost Matrix ===\n\n 0 5\n 1 0\n"), std::string::npos)
                << file;
            EXPECT_NE(report.find("Total Cost"), std::string::npos);
        }
    }
}

TEST_F(EvaluationDriver, ACostFileThatDoesNotReadStopsTheRun) {
    // Each used to alert and then run on with the default costs. Three classes, so that a matrix without its
    // "rows cols" line reads as triples.
    testing::TempFolder folder;
    const struct {
        const char* name;
        const char* text;
        const char* title;
        const char* alert;
    } cases[] = {
        {"matrix without its size line", "0 5 10\n5 0 10\n10 5 0\n", "Cost Matrix Error",
         "Class index out of range!"},
        {"short matrix", "3 3\n0 1 1\n1 0 1\n", "Cost Matrix Error Data Input",
         "too few matrix elements provided"},
        {"triple with a zero cost", "0 1 0\n", "Cost Matrix Error", "Only positive weights allowed!"},
    };
    auto data = labelled(3, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.write("bad.cost", c.text);
        TableLearner learner;
        platform::RecordingAlerts alerts;
        EXPECT_EQ(AbstractClassifier().runClassifier(learner, data, {"-no-cv", "-m " + file}), "");
        EXPECT_TRUE(alerts.contains(c.title, c.alert));
        EXPECT_TRUE(alerts.contains(
            "Evaluation Error",
            "The cost file " + file +
                " could not be read as costs, so the run stops. A matrix file begins with a line holding its "
                "numbers "
                "of rows and columns; a file of triples holds one \"actual predicted cost\" line per cost."));
        EXPECT_FALSE(learner.trained());
    }
}

// With R's fitted values of lm(mpg ~ ., mtcars) and its 11 coefficients, the ANOVA block gives R's R-squared.
TEST_F(EvaluationDriver, AnovaOfANumericClass) {
    std::ifstream in(NORVATEK_FIXTURES_DIR "/classifiers/anova_mtcars.txt");
    std::ifstream cars(NORVATEK_FIXTURES_DIR "/classifiers/mtcars.csv");
    ASSERT_TRUE(in && cars);
    std::string key, line;
    long coefficients = 0;
    double rSquared = 0, adjusted = 0;
    std::vector<double> fitted;
    while (in >> key) {
        double v;
        in >> v;
        if (key == "coefficients") coefficients = static_cast<long>(v);
        if (key == "r_squared") rSquared = v;
        if (key == "adj_r_squared") adjusted = v;
        if (key == "fitted") fitted.push_back(v);
    }
    auto data = InstancesDataset::create(
        "mtcars", {AttributeProperties::numeric("id"), AttributeProperties::numeric("mpg")});
    data->setClassIndex(1);
    std::getline(cars, line);
    for (double id = 0; std::getline(cars, line); ++id) {
        data->add(*Instance::make(1, {id, testing::toDouble(line.substr(0, line.find(',')))}));
        TableLearner::table()[id] = {fitted[static_cast<std::size_t>(id)]};
    }
    TableLearner::coefficients() = coefficients;
    TableLearner learner;
    const std::string report = AbstractClassifier().runClassifier(learner, data, {"-no-cv"});
    const auto figure = [&](const std::string& label) {
        const auto at = report.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return testing::toDouble(report.substr(at + label.size()));
    };
    EXPECT_NEAR(figure("Coefficient of Multiple Determination:   "), rSquared, 1e-4);
    EXPECT_NEAR(figure("Adjusted Coefficient of Multiple Determination:   "), adjusted, 1e-4);
    Evaluation e;
    e.evaluation(*data);
    for (const auto& row : data->enumerateInstances()) e.evaluateModelOnceClassifier(learner, *row);
    const double sst = e.m_SumSqrClass() - e.m_SumClass() * e.m_SumClass() / e.m_WithClass();
    EXPECT_NEAR(1 - e.m_SumSqrErr() / sst, rSquared, 1e-10);
    EXPECT_NEAR(1 - e.m_SumSqrErr() / sst * 31 / (32 - coefficients), adjusted, 1e-10);
    EXPECT_NE(report.find("ANOVA Table"), std::string::npos);
}

// The ANOVA block of mpg and R's fitted values counted from 1e8 (both moved alike): the total sum of squares,
// and so R-squared, are those of the data as they are. It came from the sum of squares less the squared sum,
// rounding alone there.
TEST_F(EvaluationDriver, AnovaDoesNotDependOnTheOrigin) {
    std::ifstream in(NORVATEK_FIXTURES_DIR "/classifiers/anova_mtcars.txt");
    std::ifstream cars(NORVATEK_FIXTURES_DIR "/classifiers/mtcars.csv");
    ASSERT_TRUE(in && cars);
    constexpr double origin = 1e8;
    std::string key, line;
    double rSquared = 0;
    std::vector<double> fitted;
    while (in >> key) {
        double v;
        in >> v;
        if (key == "coefficients") TableLearner::coefficients() = static_cast<long>(v);
        if (key == "r_squared") rSquared = v;
        if (key == "fitted") fitted.push_back(v);
    }
    auto data = InstancesDataset::create(
        "mtcars", {AttributeProperties::numeric("id"), AttributeProperties::numeric("mpg")});
    data->setClassIndex(1);
    std::getline(cars, line);
    for (double id = 0; std::getline(cars, line); ++id) {
        data->add(*Instance::make(1, {id, testing::toDouble(line.substr(0, line.find(','))) + origin}));
        TableLearner::table()[id] = {fitted[static_cast<std::size_t>(id)] + origin};
    }
    TableLearner learner;
    const std::string report = AbstractClassifier().runClassifier(learner, data, {"-no-cv"});
    const std::string label = "Coefficient of Multiple Determination:   ";
    const auto at = report.find(label);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_NEAR(testing::toDouble(report.substr(at + label.size())), rSquared, 1e-4) << report;
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// The report's figure after the label, or NaN when the label is missing.
double figureAfter(const std::string& report, const std::string& label) {
    const auto at = report.find(label);
    if (at == std::string::npos) return std::nan("");
    return testing::toDouble(report.substr(at + label.size()));
}

}  // namespace

// mpg and R's fitted values of lm(mpg ~ ., mtcars), both scaled by 10^k up to 1e300 and down to 1e-300: the
// correlation, the relative squared error and R-squared are those of the data as they are, the root mean
// squared error scaled by 10^k, and no "not least squares" note. Beyond 1e154 and below 1e-154 the squares
// overflowed or vanished: inf and NA, a correlation of 0.0000, and a false note.
TEST_F(EvaluationDriver, ErrorsCorrelationAndDeterminationDoNotDependOnTheScaleOfTheClass) {
    std::ifstream in(NORVATEK_FIXTURES_DIR "/classifiers/anova_mtcars.txt");
    std::ifstream cars(NORVATEK_FIXTURES_DIR "/classifiers/mtcars.csv");
    ASSERT_TRUE(in && cars);
    std::string key, line;
    std::vector<double> fitted, mpg;
    while (in >> key) {
        double v;
        in >> v;
        if (key == "coefficients") TableLearner::coefficients() = static_cast<long>(v);
        if (key == "fitted") fitted.push_back(v);
    }
    std::getline(cars, line);
    while (std::getline(cars, line)) mpg.push_back(testing::toDouble(line.substr(0, line.find(','))));
    const auto dataAt = [&](double scale) {
        auto data = InstancesDataset::create(
            "mtcars", {AttributeProperties::numeric("id"), AttributeProperties::numeric("mpg")});
        data->setClassIndex(1);
        for (std::size_t i = 0; i < mpg.size(); ++i) {
            const auto id = static_cast<double>(i);
            data->add(*Instance::make(1, {id, mpg[i] * scale}));
            TableLearner::table()[id] = {fitted[i] * scale};
        }
        return data;
    };
    const auto reportAt = [&](double scale) {
        TableLearner learner;
        return AbstractClassifier().runClassifier(learner, dataAt(scale), {"-no-cv"});
    };
    // The root mean squared error, which the report prints in four decimals.
    const auto rootMeanSquaredErrorAt = [&](double scale) {
        const auto data = dataAt(scale);
        TableLearner learner;
        Evaluation e;
        e.evaluation(*data);
        for (const auto& row : data->enumerateInstances()) e.evaluateModelOnceClassifier(learner, *row);
        return e.rootMeanSquaredError();
    };
    const std::string plain = reportAt(1.0);
    const std::vector<std::string> sameLabels{"Correlation coefficient            ",
                                              "Root relative squared error        ",
                                              "Coefficient of Multiple Determination:   ",
                                              "Adjusted Coefficient of Multiple Determination:   "};
    for (const int power : {-300, -200, -160, 160, 200, 300}) {
        SCOPED_TRACE("scaled by 1e" + std::to_string(power));
        const double scale = std::pow(10.0, power);
        const std::string report = reportAt(scale);
        for (const auto& label : sameLabels)
            EXPECT_NEAR(figureAfter(report, label), figureAfter(plain, label), 1e-4) << label << "\n" << report;
        EXPECT_NEAR(rootMeanSquaredErrorAt(scale) / scale / rootMeanSquaredErrorAt(1.0), 1.0, 1e-9);
        EXPECT_EQ(report.find("squared errors"), std::string::npos) << report;
    }
    EXPECT_NEAR(figureAfter(plain, sameLabels[0]), 0.9322, 1e-4);  // R: cor(fitted(lm(mpg ~ ., mtcars)), mtcars$mpg)
}

}  // namespace norvatek
