// The evaluation of a second file: a test file is read in the training header's label order, each label by
// its text. A delimited text file numbers the labels of a nominal column as its rows first show them, so a
// test file split at random from the training data was refused as "Train and test file not compatible!"
// while the same rows in the training order gave 44 of 45 right. Every registered learner is walked with a
// test file whose labels come in another order (as a delimited text file and as a native file that declares
// them), and must give the report of the file in the training order.

#include "DataShapes.h"
#include "ReportMask.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "data/TempFolder.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

using namespace norvatek::testing::sweep;

struct Evaluated {
    std::string report;
    std::vector<std::string> alerts;
};

Evaluated evaluate(const std::string& learnerName, const std::shared_ptr<InstancesDataset>& training,
             const std::vector<std::string>& options) {
    platform::RecordingAlerts alerts;
    Evaluated run;
    auto learner = AbstractClassifier::forName(learnerName, {});
    if (!learner) return run;
    run.report = norvatek::testing::maskMeasured(AbstractClassifier().runClassifier(*learner, training->copy(), options));
    for (const auto& a : alerts.alerts()) run.alerts.push_back(a.title + ": " + a.informativeText);
    return run;
}

// The rows of iris that a seeded draw sets aside as test rows (45 of them), in the order drawn.
std::shared_ptr<InstancesDataset> randomTestRows(const InstancesDataset& iris) {
    auto rows = iris.copy();
    std::uint64_t state = 7;
    for (long i = rows->numInstances() - 1; i > 0; --i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        rows->swap(i, static_cast<long>((state >> 33) % static_cast<std::uint64_t>(i + 1)));
    }
    auto test = InstancesDataset::createFrom(iris, 45);
    for (long r = 0; r < 45; ++r) test->add(*rows->instance(r));
    return test;
}

}  // namespace

TEST(SecondFiles, ATestFileSplitAtRandomIsReadInTheTrainingLabelOrder) {
    registerAll();
    norvatek::testing::TempFolder folder;
    const auto iris = dataNamed("iris");
    const auto test = randomTestRows(*iris);
    // As drawn, the file's class labels first appear in another order than the training file's.
    const std::string drawn = folder.path("drawn.csv");
    ASSERT_TRUE(DataSourcesConverters().write(drawn, test));
    auto sorted = InstancesDataset::createFrom(*iris, 45);
    for (long c = 0; c < 3; ++c)
        for (const auto& row : test->enumerateInstances())
            if (row->classValue() == static_cast<double>(c)) sorted->add(*row);
    const std::string ordered = folder.path("ordered.csv");
    ASSERT_TRUE(DataSourcesConverters().write(ordered, sorted));
    const auto asRead = DataSourcesConverters::read(drawn);
    ASSERT_TRUE(asRead);
    ASSERT_NE(asRead->attributeIndex(4)->value(0), "setosa");

    const Evaluated expected = evaluate("NaiveBayes", iris, {"-T " + ordered});
    ASSERT_NE(expected.report.find("=== Error on test data ==="), std::string::npos) << expected.report;
    const Evaluated got = evaluate("NaiveBayes", iris, {"-T " + drawn});
    EXPECT_EQ(got.alerts, expected.alerts);
    const auto summary = [](const std::string& report) { return report.substr(report.find("=== Error on test data ===")); };
    ASSERT_NE(got.report.find("=== Error on test data ==="), std::string::npos) << got.report;
    EXPECT_EQ(summary(got.report), summary(expected.report));
}

// A label the training data never had is refused by name, the run ends there.
TEST(SecondFiles, ATestLabelTheTrainingNeverHadIsRefusedByName) {
    registerAll();
    norvatek::testing::TempFolder folder;
    const auto iris = dataNamed("iris");
    const std::string file = folder.path("unseen.csv");
    {
        std::ofstream out(file);
        out << "x0,x1,x2,x3,class\n5.1,3.5,1.4,0.2,setosa\n6.0,2.2,5.0,1.5,virginica\n5.0,3.0,1.6,0.2,tulip\n";
    }
    const Evaluated run = evaluate("NaiveBayes", iris, {"-T " + file});
    EXPECT_EQ(run.report, "");
    EXPECT_EQ(run.alerts, std::vector<std::string>{
                              "Evaluation Error: The test file's attribute \"class\" holds the label \"tulip\", which "
                              "the training data do not have: train and test file are not compatible."});
}

// Every registered learner, as it comes, trained on iris and tested on a file of its rows whose labels come in
// another order, as a delimited text file and as a native file: the report of the file in the training order.
TEST(SecondFiles, EveryLearnerEvaluatesATestFileWhoseLabelsComeInAnotherOrderAsInTheTrainingOrder) {
    registerAll();
    norvatek::testing::TempFolder folder;
    const auto iris = dataNamed("iris");
    const auto& shape = norvatek::testing::dataShape("labels listed in another order");
    ASSERT_TRUE(shape.secondFile);
    const std::string same = folder.path("same.csv"), otherText = folder.path("other.csv"),
                      otherNative = folder.path("other.zorid");
    ASSERT_TRUE(DataSourcesConverters().write(same, iris));
    const auto other = shape.make(*iris);
    ASSERT_TRUE(DataSourcesConverters().write(otherText, other));
    ASSERT_TRUE(DataSourcesConverters().write(otherNative, other));
    long tested = 0;
    for (const auto& name : registered<AbstractClassifier>()) {
        SCOPED_TRACE(name);
        const Evaluated expected = evaluate(name, iris, {"-T " + same});
        if (expected.report.find("=== Error on test data ===") != std::string::npos) ++tested;
        for (const auto& file : {otherText, otherNative}) {
            SCOPED_TRACE(file);
            const Evaluated got = evaluate(name, iris, {"-T " + file});
            EXPECT_EQ(got.alerts, expected.alerts);
            EXPECT_EQ(got.report, expected.report);
        }
    }
    // Those of a nominal class and without a setting they need were tested on the file (the others refused
    // iris alike on every road).
    EXPECT_GE(tested, 12);
}

// Every registered learner through the evaluation driver on data whose every row weighs 1e300 or 1e-300: a
// report, or a refusal with a message; nothing thrown out of the run (a network's discretisation threw
// "Ln Gamma: Overflow - NAN" out of it, past the windows' entry, which catches only data errors).
TEST(SecondFiles, EveryLearnerEvaluatedOnExtremeWeightsReportsOrRefuses) {
    registerAll();
    for (const char* dataName : {"iris", "mtcars"}) {
        const auto data = dataNamed(dataName);
        for (const auto& shape : norvatek::testing::dataShapes()) {
            if (!shape.extremeWeights) continue;
            const auto weighed = shape.make(*data);
            for (const auto& name : registered<AbstractClassifier>()) {
                SCOPED_TRACE(name + " on " + dataName + ", " + shape.name);
                Evaluated run;
                ASSERT_NO_THROW(run = evaluate(name, weighed, {"-no-cv"}));
                if (run.report.empty()) {
                    EXPECT_FALSE(run.alerts.empty()) << "no report and no word";
                }
            }
        }
    }
}
