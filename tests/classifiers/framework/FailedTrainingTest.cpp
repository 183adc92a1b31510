// A learner whose training fails, or that refuses data it cannot handle, leaves no model, and the
// evaluation that asked for it stops with that alert: no statistics are ever printed from a placeholder.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/regression/RegressionClasses.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "filters/FilterClasses.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

std::shared_ptr<InstancesDataset> iris() {
    auto data = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/iris.csv");
    EXPECT_TRUE(data);
    data->setClassIndex(data->numAttributes() - 1);
    return data;
}

// Miles per gallon, a numeric class, from ten numeric attributes.
std::shared_ptr<InstancesDataset> mtcars() {
    auto data = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/filters/mtcars.csv");
    EXPECT_TRUE(data);
    data->setClassIndex(0);
    return data;
}

}  // namespace

TEST(FailedTraining, TheEvaluationStopsWithTheAlertAndPrintsNoStatistics) {
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTreeClasses();
    registerFunctionsClasses();
    registerRegressionClasses();
    auto huge = iris();
    huge->instance(7)->setValue(1, 1e300);
    const struct {
        const char* learner;
        std::vector<std::string> options;
        std::shared_ptr<InstancesDataset> data;
        const char* title;
        const char* text;
    } cases[] = {
        {"MultinomialLogisticRegression", {}, huge, "Optimization Error",
         "Objective function value is NaN! - Review your model settings or the data"},
        {"BayesianLogisticRegression", {}, iris(), "Bayes Logistic Regression Error",
         "Bayesian logistic regression learns a nominal class of two values; the class \"class\" has 3 values."},
        {"SGD", {}, iris(), "Stochastic gradient descent (SGD) Error",
         "The hinge and log losses learn a nominal class of two values; the class \"class\" has 3 values."},
        {"SGD", {"-F 2"}, iris(), "Stochastic gradient descent (SGD) Error",
         "The squared, epsilon-insensitive and Huber losses learn a numeric class; the class \"class\" is not "
         "numeric."},
        {"REPTree", {"-N 1"}, iris(), "Error in the data", "Number of folds must be at least 2!"},
        // Learners that alerted and then answered as if trained: every prediction was then invalid.
        {"AODE", {}, iris(), "Aggregating One-Dependence Estimators Error",
         "This learner handles nominal attributes and a nominal class only; the attribute \"x0\" is not nominal."},
        {"WAODE", {}, iris(), "Weightily Averaged One-Dependence Estimators (WAODE)",
         "This learner handles nominal attributes and a nominal class only; the attribute \"x0\" is not nominal."},
        {"HNB", {}, iris(), "Hidden Naive Bayes Error", "Hidden Naive Bayes handles nominal attributes and a nominal class only."},
        {"FilteredClassifier", {"-W NoSuchLearner"}, iris(), "Filtered Classifier Error",
         "No base classifiers have been set!"},
        {"FilteredClassifier", {"-F NoSuchFilter"}, iris(), "Filtered Classifier Error", "No filter set!"},
        {"FilteredClassifier", {}, mtcars(), "Error in DiscretizeSupervised",
         "Supervised discretization needs a nominal class attribute."},
        {"AggregateableFilteredClassifier", {}, iris(), "Filter error", "No filter set!"},
        {"IteratedSingleClassifierEnhancer", {}, iris(), "Classifier Error",
         "The learner IteratedSingleClassifierEnhancer defines neither a prediction nor a class distribution."},
        {"IteratedSingleClassifierEnhancer", {"-W NoSuchLearner"}, iris(), "Error in Iterated Classifier",
         "A base classifier has not been specified!"},
        {"MultipleClassifiersCombiner", {}, iris(), "Classifier Error",
         "The learner MultipleClassifiersCombiner defines neither a prediction nor a class distribution."},
        // Its rules count rows per class value: on a numeric class it wrote past its tables.
        {"OneR", {}, mtcars(), "One R Model Error", "OneR learns a nominal class; the class \"mpg\" is not nominal."},
    };
    for (const auto& c : cases) {
        for (const auto& run : {std::vector<std::string>{}, std::vector<std::string>{"-no-cv"}}) {
            SCOPED_TRACE(std::string(c.learner) + (run.empty() ? " cross-validated" : " on its training data"));
            auto learner = AbstractClassifier::forName(c.learner, c.options);
            ASSERT_TRUE(learner);
            platform::RecordingAlerts alerts;
            EXPECT_EQ(AbstractClassifier().runClassifier(*learner, c.data->copy(), run), "");
            EXPECT_TRUE(alerts.contains(c.title, c.text));
            EXPECT_TRUE(learner->trainingFailed());
        }
    }
}
