// A learner whose training fails, or that refuses data it cannot handle, leaves no model, and the
// evaluation that asked for it stops with that alert: no statistics are ever printed from a placeholder.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/DataInvariants.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/regression/RegressionClasses.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "filters/FilterClasses.h"
#include "numerics/NumericsError.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

void registerLearners() {
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTreeClasses();
    registerFunctionsClasses();
    registerRegressionClasses();
}

}  // namespace

TEST(FailedTraining, TheEvaluationStopsWithTheAlertAndPrintsNoStatistics) {
    registerLearners();
    const struct {
        const char* learner;
        std::vector<std::string> options;
        std::shared_ptr<InstancesDataset> data;
        const char* title;
        const char* text;
    } cases[] = {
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
        {"HNB", {}, iris(), "Hidden Naive Bayes Error",
         "Hidden Naive Bayes handles nominal attributes and a nominal class only; the attribute \"x0\" is not nominal."},
        {"FilteredClassifier", {"-W NoSuchLearner"}, iris(), "Filtered Classifier Error",
         "No base classifiers have been set!"},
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
        // Learners that trained on a class of a kind they do not learn: the regressions gave every row the
        // distribution [0,0,0], the logistic ones predicted the first value everywhere, naive Bayes a number.
        {"LinearRegression", {}, iris(), "Linear Regression Error",
         "LinearRegression learns a numeric class; the class \"class\" is not numeric."},
        {"LeastMedianLinearRegression", {}, iris(), "Least Meadian Regression Error",
         "LeastMedianLinearRegression learns a numeric class; the class \"class\" is not numeric."},
        {"PaceRegression", {}, iris(), "Pace Regression Error",
         "PaceRegression learns a numeric class; the class \"class\" is not numeric."},
        {"MultinomialLogisticRegression", {}, mtcars(), "Multinomial Logistic Regression",
         "MultinomialLogisticRegression learns a nominal class; the class \"mpg\" is not nominal."},
        {"LogisticRegression", {}, mtcars(), "Logistic Regression Error",
         "LogisticRegression learns a nominal class; the class \"mpg\" is not nominal."},
        {"LogisticBase", {}, mtcars(), "Logistic Regression Error",
         "LogisticBase learns a nominal class; the class \"mpg\" is not nominal."},
        {"NaiveBayes", {}, mtcars(), "Naive Bayes Error",
         "NaiveBayes learns a nominal class; the class \"mpg\" is not nominal."},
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

namespace {

// A learner whose sums overflow on rows of huge weights and that says so as the numerical library does.
class OverflowingLearner : public AbstractClassifier {
public:
    std::string className() const override { return "OverflowingLearner"; }
    void buildClassifier(const InstancesDataset& data) override {
        m_Counts.assign(static_cast<std::size_t>(data.numClasses()), 0.0);
        for (const auto& row : data.enumerateInstances()) {
            if (row->weight() > 1e200) numericsFail("Ln Gamma: Overflow - NAN");
            m_Counts.at(static_cast<std::size_t>(row->classValue())) += row->weight();
        }
    }
    std::optional<std::vector<double>> distributionForInstance(const Instance& /*row*/) override { return m_Counts; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override { coder.encodeDoubles(m_Counts, "Counts"); }
    void initWithCoder(platform::KeyedUnarchiver& coder) override { m_Counts = coder.decodeDoubles("Counts"); }

private:
    std::vector<double> m_Counts;
};

}  // namespace

// A numerical failure inside a learner's training ends the evaluation with one alert naming the learner, the
// failure and the rows' weights: it was thrown out of the evaluation and past the windows that ran it, whose
// entry caught only errors in the data (a network on rows of weight 1e300).
TEST(FailedTraining, ANumericalFailureEndsTheEvaluationWithOneAlertNamingTheWeights) {
    registerLearners();
    platform::ClassRegistry::add<OverflowingLearner>();
    auto heavy = iris();
    for (const auto& row : heavy->enumerateInstances()) row->setWeight(1e300);
    for (const auto& run : {std::vector<std::string>{}, std::vector<std::string>{"-no-cv"}}) {
        SCOPED_TRACE(run.empty() ? "cross-validated" : "on its training data");
        OverflowingLearner learner;
        platform::RecordingAlerts alerts;
        std::string report = "not run";
        EXPECT_NO_THROW(report = AbstractClassifier().runClassifier(learner, heavy->copy(), run));
        EXPECT_EQ(report, "");
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Classifier Error");
        EXPECT_EQ(alerts.last().informativeText,
                  "OverflowingLearner could not be trained on the data \"" + heavy->relationName() +
                      "\": Ln Gamma: Overflow - NAN The rows weigh from 1e+300 to 1e+300.");
    }
}

namespace {

// Iris with every measurement as "lo" or "hi" against its column's middle value: nominal attributes.
std::shared_ptr<InstancesDataset> nominalIris() {
    const auto numeric = iris();
    AttributeList attributes;
    for (long a = 0; a + 1 < numeric->numAttributes(); ++a)
        attributes.push_back(AttributeProperties::nominal(numeric->attributeIndex(a)->name(), {"lo", "hi"}));
    attributes.push_back(AttributeProperties::nominal("class", {"setosa", "versicolor", "virginica"}));
    auto data = InstancesDataset::create("iris-lo-hi", attributes);
    data->setClassIndex(numeric->classIndex());
    for (const auto& row : numeric->enumerateInstances()) {
        std::vector<double> values;
        for (long a = 0; a + 1 < numeric->numAttributes(); ++a)
            values.push_back(row->valueIndex(a) > numeric->meanOrModeIndex(a) ? 1.0 : 0.0);
        values.push_back(row->classValue());
        data->add(*Instance::make(1.0, values));
    }
    return data;
}

std::shared_ptr<InstancesDataset> breastCancer() {
    auto data =
        DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/breast_cancer.csv");
    EXPECT_TRUE(data);
    data->setClassIndex(data->numAttributes() - 1);
    return data;
}

}  // namespace

// Every learner asks what kind of class it is given before it trains, and takes what it learns as it did:
// rows without a class value among others, missing measurements where the learner fills or skips them. A
// class without a single value leaves nothing to learn from and is refused by name.
TEST(FailedTraining, EveryLearnerTakesTheClassItLearnsAndRefusesOneWithoutValues) {
    registerLearners();
    const auto measured = iris();
    const auto nominal = nominalIris();
    const auto twoClasses = breastCancer();
    const auto numeric = mtcars();
    const struct {
        const char* learner;
        std::vector<std::string> options;
        std::shared_ptr<InstancesDataset> data;
        bool missingMeasurement;
    } cases[] = {
        {"ZeroR", {}, measured, true},
        {"ZeroR", {}, numeric, true},
        {"OneR", {}, measured, true},
        {"REPTree", {}, measured, true},
        {"REPTree", {}, numeric, true},
        {"NaiveBayes", {}, measured, true},
        {"NaiveBayesUpdateable", {}, measured, true},
        {"NaiveBayesMultinomial", {}, measured, false},
        {"ComplementNaiveBayes", {}, measured, false},
        {"HNB", {}, nominal, true},
        {"AODE", {}, nominal, true},
        {"AODEsr", {}, nominal, true},
        {"WAODE", {}, nominal, true},
        {"BayesianLogisticRegression", {}, twoClasses, false},
        {"SGD", {}, twoClasses, true},
        {"SGD", {"-F 2"}, numeric, true},
        {"MultinomialLogisticRegression", {}, measured, true},
        {"LogisticRegression", {}, measured, true},
        {"LogisticBase", {}, measured, false},
        {"LinearRegression", {}, numeric, true},
        {"LeastMedianLinearRegression", {}, numeric, true},
        {"PaceRegression", {}, numeric, false},
        {"SimpleLinearRegressionModels", {}, numeric, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learner);
        auto learner = AbstractClassifier::forName(c.learner, c.options);
        ASSERT_TRUE(learner);
        auto data = c.data->copy();
        data->instance(0)->setMissing(data->classIndex());
        if (c.missingMeasurement) data->instance(1)->setMissing(data->classIndex() == 0 ? 1 : 0);
        {
            platform::RecordingAlerts alerts;
            learner->buildClassifier(*data);
            EXPECT_FALSE(learner->trainingFailed());
            for (const auto& alert : alerts.alerts()) ADD_FAILURE() << alert.title << ": " << alert.informativeText;
        }
        for (const auto& row : data->enumerateInstances()) row->setMissing(data->classIndex());
        platform::RecordingAlerts alerts;
        learner->buildClassifier(*data);
        EXPECT_TRUE(learner->trainingFailed());
        const std::string className = data->classAttribute()->name();
        EXPECT_EQ(alerts.count(), 1u);
        for (const auto& alert : alerts.alerts())
            EXPECT_EQ(alert.informativeText, std::string(c.learner) + " learns from rows with a class value; the class \"" +
                                                 className + "\" is missing in every row.");
    }
}

// A string attribute (row labels whose positions follow the class) is left out of the model with a word, or
// refused with one; the tree split on it ("note < 99.5" on iris), and the simple, boosted, multinomial and
// Bayesian logistic regressions, pace regression and gradient descent weighed its positions as numbers.
TEST(AttributeKinds, AStringAttributeIsLeftOutWithAWordOrRefused) {
    registerLearners();
    const struct {
        const char* learner;
        std::vector<std::string> options;
        std::shared_ptr<InstancesDataset> data;
    } cases[] = {
        {"REPTree", {}, iris()},
        {"REPTree", {}, mtcars()},
        {"SimpleLinearRegressionModels", {}, mtcars()},
        {"LogisticRegression", {}, iris()},
        {"MultinomialLogisticRegression", {}, iris()},
        {"LinearRegression", {}, mtcars()},
        {"LeastMedianLinearRegression", {}, mtcars()},
        {"PaceRegression", {}, mtcars()},
        {"SGD", {"-F 2"}, mtcars()},
        {"OneR", {}, iris()},
        {"NaiveBayesMultinomial", {}, iris()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learner);
        norvatek::testing::expectLabelsLeftOutOrRefused(
            c.learner, [&c](const InstancesDataset&) { return AbstractClassifier::forName(c.learner, c.options); }, *c.data);
    }
    // Refused by name and kind, where the learner takes no such attribute at all.
    platform::RecordingAlerts alerts;
    auto pace = AbstractClassifier::forName("PaceRegression", {});
    pace->buildClassifier(*norvatek::testing::withRowLabels(*mtcars()));
    EXPECT_TRUE(pace->trainingFailed());
    EXPECT_TRUE(alerts.contains("Pace Regression Error",
                                "PaceRegression learns from numeric and nominal attributes only; the attribute "
                                "\"note\" is a string attribute."));
    alerts.clear();
    auto tree = AbstractClassifier::forName("REPTree", {});
    tree->buildClassifier(*norvatek::testing::withRowLabels(*iris()));
    EXPECT_FALSE(tree->trainingFailed());
    EXPECT_TRUE(alerts.contains("Regression Tree Error",
                                "REPTree leaves out the attribute \"note\": it learns from numeric and nominal "
                                "attributes only."));
}

// A row of weight 0 counts as a row removed: the multinomial logistic regression refused such data
// ("Objective function value is NaN!": 0 times an infinite log-probability), naive Bayes took the far-out
// values of such rows into its precisions, the tree into its folds. A weight that is not a number, infinite or
// below 0 is refused with a message naming the row: naive Bayes threw on every prediction and its model could
// not be copied, linear regression "trained" to predictions that were no numbers, a weight of -1 was taken.
TEST(RowWeights, RowsOfWeightZeroAreRemovedAndBadWeightsRefused) {
    registerLearners();
    const struct {
        const char* learner;
        std::shared_ptr<InstancesDataset> data;
    } cases[] = {{"MultinomialLogisticRegression", iris()},
                 {"NaiveBayes", iris()},
                 {"REPTree", mtcars()},
                 {"LinearRegression", mtcars()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.learner);
        norvatek::testing::expectWeightsKept(
            c.learner, [&c](const InstancesDataset&) { return AbstractClassifier::forName(c.learner, {}); }, *c.data);
    }
    platform::RecordingAlerts alerts;
    auto nb = AbstractClassifier::forName("NaiveBayes", {});
    nb->buildClassifier(*norvatek::testing::withRowWeight(*iris(), std::nan("")));
    EXPECT_TRUE(nb->trainingFailed());
    EXPECT_TRUE(alerts.contains("Naive Bayes Error",
                                "NaiveBayes learns from rows whose weight is a number of at least 0; the row 2 has the "
                                "weight NaN."));
    // An update by a row of such a weight leaves it out, and the model still predicts.
    auto updateable = AbstractClassifier::forName("NaiveBayesUpdateable", {});
    updateable->buildClassifier(*iris());
    auto row = iris()->instance(0)->copy();
    row->setWeight(std::numeric_limits<double>::infinity());
    alerts.clear();
    dynamic_cast<UpdateableClassifier&>(*updateable).updateClassifier(*row);
    EXPECT_TRUE(alerts.contains("Naive Bayes Error", "NaiveBayesUpdateable learns from rows whose weight is a number "
                                                     "of at least 0; a row of the weight infinity was not learnt."));
    const auto answer = updateable->distributionForInstance(*iris()->instance(0));
    ASSERT_TRUE(answer);
    for (double p : *answer) EXPECT_TRUE(std::isfinite(p));
}

// A row with every attribute missing gets the class prior from the weightily averaged estimators, as from
// AODE, HNB and naive Bayes: it threw "Cannot normalize array.", ending the evaluation.
TEST(RowsWithNothingKnown, AreAnsweredByEveryLearner) {
    registerLearners();
    auto weather = InstancesDataset::create(
        "weather", {AttributeProperties::nominal("outlook", {"sunny", "overcast", "rainy"}),
                    AttributeProperties::nominal("windy", {"FALSE", "TRUE"}), AttributeProperties::nominal("play", {"yes", "no"})});
    const double rows[6][3] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {2, 0, 0}, {2, 1, 1}, {1, 1, 0}};
    for (const auto& r : rows) weather->add(*Instance::make(1.0, {r[0], r[1], r[2]}));
    weather->setClassIndex(2);
    for (const char* learner : {"WAODE", "AODE", "HNB", "NaiveBayes"}) {
        SCOPED_TRACE(learner);
        norvatek::testing::expectEmptyRowsAnswered(
            learner, [learner](const InstancesDataset&) { return AbstractClassifier::forName(learner, {}); }, *weather);
    }
    auto waode = AbstractClassifier::forName("WAODE", {});
    waode->buildClassifier(*weather);
    const auto prior = waode->distributionForInstance(*norvatek::testing::emptyRow(*weather));
    ASSERT_TRUE(prior);
    // Three rows of each class, with the Laplace start: 1/2 each.
    EXPECT_DOUBLE_EQ((*prior)[0], 0.5);
    EXPECT_DOUBLE_EQ((*prior)[1], 0.5);
}

// A filter that removes the class, or every row, leaves the base learner nothing to learn: the filtered
// learner refuses before the base trains, and the cross-validation stops with that alert. Naive Bayes on data
// without its class alerted twice and then wrote through tables it never sized; the majority learner printed
// a whole report of such a model, and a filter that removed every row left statistics of no rows.
TEST(FailedTraining, AFilterThatLeavesNoClassOrNoRowsStopsTheEvaluation) {
    registerLearners();
    const auto data = iris();
    const struct {
        const char* filter;
        const char* base;
        const char* text;
    } cases[] = {
        {"Remove -R last", "NaiveBayes",
         "The filter Remove removes the class \"class\": the learner NaiveBayes has no class left to learn."},
        {"Remove -R last", "ZeroR",
         "The filter Remove removes the class \"class\": the learner ZeroR has no class left to learn."},
        {"RemoveRange -R 1-last", "NaiveBayes",
         "The filter RemoveRange leaves none of the 150 rows: the learner NaiveBayes has no rows left to learn "
         "from."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " with " + c.base);
        auto learner = AbstractClassifier::forName("FilteredClassifier", {std::string("-F ") + c.filter,
                                                                          std::string("-W ") + c.base});
        ASSERT_TRUE(learner);
        platform::RecordingAlerts alerts;
        EXPECT_EQ(AbstractClassifier().runClassifier(*learner, data->copy(), {"-x 10", "-s 1"}), "");
        EXPECT_TRUE(alerts.contains("Filtered Classifier Error", c.text))
            << (alerts.empty() ? std::string("no alert") : alerts.last().informativeText);
        EXPECT_TRUE(learner->trainingFailed());
    }
}
