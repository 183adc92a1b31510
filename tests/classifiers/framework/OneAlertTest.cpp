// One evaluation is one action: an alert it meets again is shown once, a failure it cannot go on from is
// said once and ends it, and a figure that is no number prints as NA. The split's warning came nine times,
// the cost matrix's refusal twice (once per evaluation), a vote whose member file was missing alerted six
// times and then reported a vote of no members, a filtered learner whose wrapper wrapped no filter failed
// without a word, data without a class index alerted once for each of their rows before the run took the
// last attribute as the class, and the relative errors of a constant numeric class printed "-nan".

#include "DataShapes.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

using namespace norvatek::testing::sweep;

// Iris whose every row has the first species: no split can give both parts two classes.
std::shared_ptr<InstancesDataset> oneSpecies() {
    auto data = dataNamed("iris");
    for (const auto& row : data->enumerateInstances()) row->setValue(data->classIndex(), 0.0);
    return data;
}

// Miles per gallon set to 21 in every car.
std::shared_ptr<InstancesDataset> constantMileage() {
    auto data = dataNamed("mtcars");
    for (const auto& row : data->enumerateInstances()) row->setValue(data->classIndex(), 21.0);
    return data;
}

std::shared_ptr<InstancesDataset> classless() {
    auto data = dataNamed("iris");
    data->setClassIndex(-1);
    return data;
}

std::string twoByTwoCosts() {
    const auto path = std::filesystem::temp_directory_path() / "one-alert-two-classes.cost";
    std::ofstream(path) << "2 2\n0 1\n1 0\n";
    return path.string();
}

}  // namespace

TEST(OneAlert, ARunShowsEachAlertOnceAndEndsWhereItCannotGoOn) {
    registerAll();
    const std::string missing = (std::filesystem::temp_directory_path() / "no-such-member.model").string();
    const struct {
        const char* name;
        const char* learner;
        std::vector<std::string> learnerOptions;
        std::shared_ptr<InstancesDataset> data;
        std::vector<std::string> options;
        bool reported;  // the run goes on to its report
        platform::AlertRequest said;
    } cases[] = {
        {"a split that never gives two classes",
         "NaiveBayes",
         {},
         oneSpecies(),
         {"-split-percentage 50"},
         true,
         {"Evaluation Warning",
          "Percentage split not successful. One set contains class values with just one value. Randomizing "
          "the "
          "split....",
          {"Ok"}}},
        {"a cost matrix of another size",
         "NaiveBayes",
         {},
         dataNamed("iris"),
         {"-m " + twoByTwoCosts()},
         false,
         {"Evaluation Error", "Cost matrix not compatible with data!", {"Ok"}}},
        {"a vote whose member file is missing",
         "Vote",
         {"-P " + missing},
         dataNamed("iris"),
         {"-x 3"},
         false,
         {"Vote Error", "\"" + missing + "\" does not seem to be a valid file!", {"Ok"}}},
        {"data without a class index (the run takes the last attribute)",
         "NaiveBayes",
         {},
         classless(),
         {"-x 3"},
         true,
         {}},
        {"a wrapper that wraps no filter",
         "FilteredClassifier",
         {"-F MakePreconstructedFilter", "-W NaiveBayes"},
         dataNamed("iris"),
         {"-x 3"},
         false,
         {"Preconstructor Filter error ",
          "MakePreconstructedFilter wraps no filter, so it has no rows to give: name the filter to wrap with "
          "-filter.",
          {"Ok"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        auto learner = AbstractClassifier::forName(c.learner, c.learnerOptions);
        ASSERT_TRUE(learner);
        alerts.clear();
        const std::string report = AbstractClassifier().runClassifier(*learner, c.data->copy(), c.options);
        EXPECT_EQ(report.empty(), !c.reported);
        EXPECT_EQ(alerts.alerts(), c.said.title.empty() ? std::vector<platform::AlertRequest>{}
                                                        : std::vector<platform::AlertRequest>{c.said});
    }
}

// The relative errors of a class that does not vary compare with no error of the priors: NA, as every figure
// of the summary that is no number.
TEST(OneAlert, AFigureThatIsNoNumberPrintsAsNA) {
    registerAll();
    platform::RecordingAlerts alerts;
    auto learner = AbstractClassifier::forName("ZeroR", {});
    const std::string report =
        AbstractClassifier().runClassifier(*learner, constantMileage(), {"-x 4", "-s 1"});
    ASSERT_NE(report, "");
    EXPECT_EQ(report.find("nan"), std::string::npos) << report;
    EXPECT_NE(report.find("Relative absolute error                     NA\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Root relative squared error                 NA\n"), std::string::npos) << report;
    // A nominal class of one value.
    auto bayes = AbstractClassifier::forName("NaiveBayes", {});
    const std::string oneClass = AbstractClassifier().runClassifier(
        *bayes, norvatek::testing::dataShape("a class of one value").make(*dataNamed("iris")),
        {"-x 4", "-s 1", "-i", "-k"});
    ASSERT_NE(oneClass, "");
    EXPECT_EQ(oneClass.find("nan"), std::string::npos) << oneClass;
}
