// Data that leave no row to learn from (no rows, a class missing in every row, every row with a class of
// weight 0) are refused with one alert naming the data and why: the evaluation of every registered learner
// stops before it trains, and no statistics are printed. A majority, a one-rule, a tree or a regression
// learner, a vote or a filtered learner printed a whole report of a model of nothing ("Total Number of
// Observations or Entities 0.0000"), predicting 0 or no number.

#include "DataShapes.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

using namespace norvatek::testing::sweep;

// Rows without a class stay as they are; every row with one weighs 0.
std::shared_ptr<InstancesDataset> weightless(const InstancesDataset& data) {
    auto out = data.copy();
    for (long r = 0; r < out->numInstances(); ++r) {
        if (r % 2 == 0)
            out->instance(r)->setMissing(out->classIndex());
        else
            out->instance(r)->setWeight(0.0);
    }
    return out;
}

struct Shape {
    std::string name;
    norvatek::testing::ShapeMaker make;
    // The driver's alert for the data (its relation "data", its class "class").
    std::string refusal;
};

// The driver's alert for each shape of the shared table that leaves no row to learn from (data without a
// class attribute take the last attribute as the class, and are refused by the learners themselves).
const std::map<std::string, std::string> kRefusals{
    {"no rows (a header only)",
     "The data \"data\" hold no rows: there is nothing to train the learner on or to evaluate it by."},
    {"a class missing in every row",
     "The class \"class\" is missing in every row of the data \"data\": there is nothing to train the "
     "learner on "
     "or to evaluate it by."},
};

// The shapes of the shared table that leave no row to learn from, and every row with a class of weight 0.
std::vector<Shape> shapes() {
    std::vector<Shape> out;
    for (const auto& shape : norvatek::testing::dataShapes()) {
        if (!shape.noUsableRows || std::string(shape.name) == "no class") continue;
        EXPECT_TRUE(kRefusals.contains(shape.name)) << "no refusal known for the shape " << shape.name;
        if (kRefusals.contains(shape.name)) out.push_back({shape.name, shape.make, kRefusals.at(shape.name)});
    }
    out.push_back(
        {"every row with a class of weight 0", weightless,
         "Every row of the data \"data\" with a class value weighs 0: there is nothing to train the "
         "learner on or to evaluate it by."});
    return out;
}

// The named data, its relation and class renamed so that every alert can be compared whole.
std::shared_ptr<InstancesDataset> named(const std::string& name) {
    auto data = dataNamed(name);
    data->setRelationName("data");
    data->renameAttributeIndex(data->classIndex(), "class");
    return data;
}

// Learners whose configuration the walk needs beyond their name: members and filters, as the runs.
const std::vector<std::pair<std::string, std::vector<std::string>>> kConfigured{
    {"Vote", {"-B NaiveBayes", "-B OneR", "-B NaiveBayes"}},
    {"BatchPredictorVote", {"-B NaiveBayes", "-B ZeroR"}},
    {"FilteredClassifier", {"-F ReplaceMissingValues", "-W NaiveBayes"}},
    {"FilteredClassifier", {"-F DiscretizeUnSupervised", "-W OneR"}},
    {"REPTree", {"-P"}},
    {"Vote", {"-B LinearRegression", "-B REPTree", "-R AVG"}},
};

}  // namespace

// Every registered learner, as it comes and in the configurations above, through the evaluation driver on a
// nominal and a numeric class, cross-validated and on its training data alone: one alert, no report.
TEST(NoUsableRows, TheEvaluationOfEveryLearnerStopsWithOneAlertNamingTheData) {
    registerAll();
    std::vector<std::pair<std::string, std::vector<std::string>>> learners = kConfigured;
    for (const auto& name : registered<AbstractClassifier>()) learners.push_back({name, {}});
    for (const char* dataName : {"iris", "mtcars"}) {
        const auto data = named(dataName);
        for (const auto& shape : shapes()) {
            const auto shaped = shape.make(*data);
            for (const auto& [name, options] : learners) {
                for (const auto& run : {std::vector<std::string>{}, std::vector<std::string>{"-no-cv"},
                                        std::vector<std::string>{"-split-percentage 50"}}) {
                    SCOPED_TRACE(name + " on " + dataName + " with " + shape.name +
                                 (run.empty() ? "" : " " + run.front()));
                    platform::RecordingAlerts quiet;
                    auto learner = AbstractClassifier::forName(name, options);
                    ASSERT_TRUE(learner);
                    quiet.clear();
                    platform::RecordingAlerts alerts;
                    EXPECT_EQ(AbstractClassifier().runClassifier(*learner, shaped->copy(), run), "");
                    ASSERT_EQ(alerts.count(), 1u) << alerts.last().informativeText;
                    EXPECT_EQ(alerts.last().title, "Evaluation Error");
                    EXPECT_EQ(alerts.last().informativeText, shape.refusal);
                }
            }
        }
    }
}

// Trained directly, every learner refuses such data with one alert and leaves no model; a learner that
// learns row by row takes no rows as the start of its stream.
TEST(NoUsableRows, EveryLearnerRefusesDataWithoutARowToLearnFrom) {
    registerAll();
    std::vector<std::pair<std::string, std::vector<std::string>>> learners = kConfigured;
    for (const auto& name : registered<AbstractClassifier>()) learners.push_back({name, {}});
    for (const char* dataName : {"iris", "mtcars"}) {
        const auto data = named(dataName);
        for (const auto& shape : shapes()) {
            const auto shaped = shape.make(*data);
            for (const auto& [name, options] : learners) {
                SCOPED_TRACE(name + " on " + dataName + " with " + shape.name);
                platform::RecordingAlerts alerts;
                auto learner = AbstractClassifier::forName(name, options);
                ASSERT_TRUE(learner);
                alerts.clear();
                learner->buildClassifier(*shaped);
                const bool updateable = dynamic_cast<UpdateableClassifier*>(learner.get()) != nullptr;
                if (updateable && shaped->numInstances() == 0) continue;
                if (updateable && shape.name == "every row with a class of weight 0") continue;
                EXPECT_TRUE(learner->trainingFailed());
                ASSERT_EQ(alerts.count(), 1u) << (alerts.empty() ? "" : alerts.last().informativeText);
            }
        }
    }
}
