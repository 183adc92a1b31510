// Every registered learner, filter and estimator of the classifier libraries, trained and then copied
// through its keyed archive, predicts exactly as the original: copies for cross-validation, saved models
// and the big-data jobs' models all travel that way. A learner's prediction for a row does not depend on
// whether the row's own class value is present.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/ArchiveEdits.h"
#include "classifiers/framework/ConfigurationWalk.h"
#include "classifiers/framework/SweepData.h"
#include "classifiers/framework/ConditionalEstimator.h"
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/Estimator.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/Vote.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/MahalanobisEstimator.h"
#include "classifiers/framework/NDConditionalEstimator.h"
#include "classifiers/framework/NNConditionalEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/regression/RegressionClasses.h"
#include "classifiers/trees/REPTree.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "filters/Filter.h"
#include "filters/FilterClasses.h"
#include "filters/MakePreconstructedFilter.h"
#include "filters/MultiFilter.h"
#include "filters/FilterCases.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

using norvatek::testing::sweep::registerAll;
using norvatek::testing::sweep::registered;

// The same numbers bit for bit (two missing values count as equal), and a list of numbers as text.
using norvatek::testing::listText;
using norvatek::testing::sameBits;

using norvatek::testing::dataNamed;
using norvatek::testing::preconstructedChain;

struct LearnerCase {
    const char* name;
    const char* data;  // iris (3 classes), cancer (2 classes), weather (nominal attributes), mtcars (numeric class)
    std::vector<std::string> options;
    // Set-up beyond the options, before training.
    std::function<void(AbstractClassifier&, const InstancesDataset&)> setup = {};
};

// The big-data classifier job's wrapping of its default learner.
void jobWrapper(AbstractClassifier& learner, const InstancesDataset& data) {
    auto& wrapper = dynamic_cast<AggregateableFilteredClassifier&>(learner);
    wrapper.setClassifier(std::make_shared<REPTree>());
    wrapper.setPreConstructedFilter(preconstructedChain(data));
}

const std::vector<LearnerCase>& learnerCases() {
    static const std::vector<LearnerCase> cases{
        {"ZeroR", "iris", {}},
        {"OneR", "iris", {}},
        {"Vote", "iris", {}},
        {"BatchPredictorVote", "iris", {}},
        {"FilteredClassifier", "iris", {}},
        {"FilteredClassifierUpdateable", "iris", {}},
        {"AggregateableFilteredClassifier", "iris", {}, jobWrapper},
        {"AggregateableFilteredClassifierUpdateable", "iris", {},
         [](AbstractClassifier& learner, const InstancesDataset& data) {
             dynamic_cast<AggregateableFilteredClassifier&>(learner).setPreConstructedFilter(preconstructedChain(data));
         }},
        {"NaiveBayes", "iris", {}},
        {"NaiveBayes", "iris", {"-K"}},
        {"NaiveBayes", "iris", {"-D"}},
        {"NaiveBayesUpdateable", "iris", {}},
        {"NaiveBayesMultinomial", "iris", {}},
        {"ComplementNaiveBayes", "iris", {}},
        {"HNB", "weather", {}},
        {"AODE", "weather", {}},
        {"AODEsr", "weather", {}},
        {"WAODE", "weather", {}},
        {"BayesianLogisticRegression", "cancer", {}},
        {"REPTree", "iris", {}},
        {"REPTree", "mtcars", {}},
        {"SGD", "cancer", {}},
        {"SGD", "mtcars", {"-F 2"}},
        {"LinearRegression", "mtcars", {}},
        {"LeastMedianLinearRegression", "mtcars", {}},
        {"PaceRegression", "mtcars", {}},
        {"MultinomialLogisticRegression", "iris", {}},
        {"LogisticRegression", "iris", {}},
    };
    return cases;
}

// Bases and parts that are not used on their own: a learner of these classes has nothing to train.
const std::set<std::string> kNotLearners{"AbstractClassifier",          "SingleClassifierEnhancer",
                                         "IteratedSingleClassifierEnhancer", "MultipleClassifiersCombiner",
                                         "RandomizableMultipleClassifiersCombiner", "LogisticBase",
                                         "SimpleLinearRegressionModels"};

std::string caseName(const LearnerCase& c) {
    std::string name = std::string(c.name) + " on " + c.data;
    for (const auto& o : c.options) name += " " + o;
    return name;
}

std::shared_ptr<AbstractClassifier> trained(const LearnerCase& c, const InstancesDataset& data) {
    auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(c.name);
    EXPECT_TRUE(learner) << c.name;
    if (!learner) return nullptr;
    auto options = c.options;
    learner->setOptions(options);
    if (c.setup) c.setup(*learner, data);
    learner->buildClassifier(data);
    return learner;
}

}  // namespace

namespace {

// The copy's model text, distributions and predictions against the original's, row by row.
void expectSameLearner(const LearnerCase& c) {
    platform::RecordingAlerts alerts;
    const auto data = dataNamed(c.data);
    const auto learner = trained(c, *data);
    ASSERT_TRUE(learner);
    const auto copy = platform::copyByArchiving(*learner);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->className(), learner->className());
    EXPECT_EQ(copy->toString(), learner->toString());
    for (long r = 0; r < data->numInstances(); ++r) {
        const Instance& row = *data->instance(r);
        const auto expected = learner->distributionForInstance(row);
        const auto got = copy->distributionForInstance(row);
        ASSERT_TRUE(expected.has_value()) << "row " << r;
        ASSERT_TRUE(got.has_value()) << "row " << r;
        ASSERT_EQ(got->size(), expected->size()) << "row " << r;
        bool equal = true;
        for (std::size_t k = 0; k < got->size(); ++k) equal = equal && sameBits((*got)[k], (*expected)[k]);
        ASSERT_TRUE(equal) << "row " << r << ": " << listText(*got) << " against " << listText(*expected);
        ASSERT_TRUE(sameBits(copy->classifyInstance(row), learner->classifyInstance(row))) << "row " << r;
    }
}

}  // namespace

TEST(ArchiveRoundTrip, EveryRegisteredLearnerPredictsAsBeforeAfterArchiving) {
    registerAll();
    std::set<std::string> covered;
    for (const auto& c : learnerCases()) {
        SCOPED_TRACE(caseName(c));
        covered.insert(c.name);
        expectSameLearner(c);
    }
    // Every learner the libraries register has a case (or is a base that trains nothing).
    for (const auto& name : registered<AbstractClassifier>())
        EXPECT_TRUE(kNotLearners.contains(name) || covered.contains(name)) << name << " has no archive case";
}

namespace {

// The data of a learner's case with its values changed (every row and attribute given).
std::shared_ptr<InstancesDataset> changed(const char* name, const std::function<void(InstancesDataset&)>& change) {
    auto data = dataNamed(name);
    change(*data);
    return data;
}

}  // namespace

// A model that trains comes back from its archive predicting as it did; a fit the data cannot give is refused
// with a message and leaves no model, and the learner without one comes back as such. Values near 1e300
// overflowed the spread of naive Bayes's normal densities (it trained, predicted 1/3 everywhere, and its
// archive was refused: "StandardDev is not a finite number"); pace regression on no more rows than parameters
// printed "-nan" coefficients without a word and wrote an archive it refused; a multinomial naive Bayes of a
// negative count alerted, trained on, and wrote logarithms of negative numbers.
TEST(ArchiveRoundTrip, AFitTheDataCannotGiveIsRefusedAndEveryLearnerReadsBack) {
    registerAll();
    const auto huge = [](InstancesDataset& data) {
        for (const auto& row : data.enumerateInstances())
            for (long a = 0; a < 4; ++a) row->setValue(a, row->valueIndex(a) * 1e300);
    };
    const auto negative = [](InstancesDataset& data) { data.instance(0)->setValue(0, -1e6); };
    const auto elevenRows = [](InstancesDataset& data) {
        while (data.numInstances() > 11) data.deleteRow(data.numInstances() - 1);
    };
    struct Case {
        LearnerCase learner;
        std::shared_ptr<InstancesDataset> data;
        std::string refusal;  // empty: the learner trains
    };
    const std::vector<Case> cases{
        {{"NaiveBayes", "iris", {}}, changed("iris", huge),
         "The values of the attribute \"x0\" are too large for a normal density"},
        {{"NaiveBayes", "iris", {"-K"}}, changed("iris", huge), ""},
        {{"NaiveBayes", "iris", {"-D"}}, changed("iris", huge), ""},
        {{"PaceRegression", "mtcars", {}}, changed("mtcars", elevenRows),
         "Pace regression needs more rows than parameters (rows: 11, parameters: 11)"},
        {{"NaiveBayesMultinomial", "iris", {}}, changed("iris", negative),
         "Numeric attribute values must all be greater or equal to zero."},
        {{"ComplementNaiveBayes", "iris", {}}, changed("iris", negative),
         "Numeric attribute values must all be greater or equal to zero."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(caseName(c.learner));
        platform::RecordingAlerts alerts;
        const auto learner = trained(c.learner, *c.data);
        ASSERT_TRUE(learner);
        EXPECT_EQ(learner->trainingFailed(), !c.refusal.empty());
        if (c.refusal.empty()) {
            EXPECT_EQ(alerts.count(), 0u);
        } else {
            ASSERT_EQ(alerts.count(), 1u);
            EXPECT_EQ(alerts.last().informativeText.substr(0, c.refusal.size()), c.refusal);
        }
        const auto copy = platform::copyByArchiving(*learner);
        ASSERT_TRUE(copy);
        for (const auto& row : c.data->enumerateInstances()) {
            const auto expected = learner->distributionForInstance(*row);
            const auto got = copy->distributionForInstance(*row);
            ASSERT_EQ(got.has_value(), expected.has_value());
            if (c.refusal.empty()) {
                ASSERT_TRUE(expected.has_value());
                for (std::size_t k = 0; k < got->size(); ++k) ASSERT_TRUE(sameBits((*got)[k], (*expected)[k]));
            }
        }
        if (!c.refusal.empty()) {
            EXPECT_EQ(copy->toString(), learner->toString());
        }
    }
}

namespace {

void expectNoClassEvidence(const LearnerCase& c) {
    platform::RecordingAlerts alerts;
    const auto data = dataNamed(c.data);
    const auto learner = trained(c, *data);
    ASSERT_TRUE(learner);
    for (long r = 0; r < data->numInstances(); ++r) {
        const auto withClass = data->instance(r)->copy();
        withClass->setDataset(data.get());
        const auto withoutClass = withClass->copy();
        withoutClass->setDataset(data.get());
        withoutClass->setClassMissing();
        const auto a = learner->distributionForInstance(*withClass);
        const auto b = learner->distributionForInstance(*withoutClass);
        ASSERT_EQ(a.has_value(), b.has_value()) << "row " << r;
        if (!a) continue;
        ASSERT_EQ(a->size(), b->size()) << "row " << r;
        for (std::size_t k = 0; k < a->size(); ++k)
            ASSERT_NEAR((*a)[k], (*b)[k], 1e-12 * std::max(1.0, std::fabs((*b)[k])))
                << "row " << r << ": " << listText(*a) << " with its class, " << listText(*b) << " without";
    }
}

}  // namespace

TEST(ArchiveRoundTrip, NoLearnerUsesTheRowsOwnClassAsEvidence) {
    registerAll();
    for (const auto& c : learnerCases()) {
        SCOPED_TRACE(caseName(c));
        expectNoClassEvidence(c);
    }
}

namespace {

using norvatek::testing::FilterCase;
using norvatek::testing::filterCases;
using norvatek::testing::laterBatches;

}  // namespace

namespace {

// The filter after its first batch and its copy, given the same later rows, give the same output rows.
void expectSameFilter(const FilterCase& c) {
    platform::RecordingAlerts alerts;
    const auto data = dataNamed(c.data);
    auto filter = c.make ? c.make(*data) : platform::ClassRegistry::createAs<Filter>(c.name);
    ASSERT_TRUE(filter);
    if (!c.make) {
        auto options = c.options;
        filter->setOptions(options);
        filter->setInputFormat(*data);
    }
    ASSERT_TRUE(Filter::useFilter(*data, *filter));
    const auto copy = platform::copyByArchiving(*filter);
    ASSERT_TRUE(copy);
    const auto expected = laterBatches(*filter, *data);
    const auto got = laterBatches(*copy, *data);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), expected[r].size()) << "row " << r;
        for (std::size_t k = 0; k < got[r].size(); ++k)
            ASSERT_TRUE(sameBits(got[r][k], expected[r][k]))
                << "row " << r << ": " << listText(got[r]) << " against " << listText(expected[r]);
    }
}

}  // namespace

TEST(ArchiveRoundTrip, EveryRegisteredFilterFiltersAsBeforeAfterArchiving) {
    registerAll();
    std::set<std::string> covered;
    for (const auto& c : filterCases()) {
        SCOPED_TRACE(c.name);
        covered.insert(c.name);
        expectSameFilter(c);
    }
    for (const auto& name : registered<Filter>())
        EXPECT_TRUE(norvatek::testing::notFilters().contains(name) || covered.contains(name)) << name << " has no archive case";
}

namespace {

// Each case trains an estimator on a column of iris (the conditional ones on two).
struct EstimatorCase {
    const char* name;
    std::function<std::shared_ptr<Estimator>()> make;
};

const std::vector<EstimatorCase>& estimatorCases() {
    static const auto iris = dataNamed("iris");
    static const auto column = [](std::shared_ptr<Estimator> e, long attribute) {
        for (const auto& row : iris->enumerateInstances()) e->addValue(row->valueIndex(attribute), row->weight());
        return e;
    };
    static const std::vector<EstimatorCase> cases{
        {"DiscreteEstimator", [] { return column(std::make_shared<DiscreteEstimator>(3, true), 4); }},
        {"NormalEstimator", [] { return column(std::make_shared<NormalEstimator>(0.1), 0); }},
        {"KernelEstimator", [] { return column(std::make_shared<KernelEstimator>(0.1), 2); }},
        {"MahalanobisEstimator",
         [] {
             auto e = std::make_shared<MahalanobisEstimator>();
             Matrix covariance(2, 2);
             covariance.set(0, 0, 2.0);
             covariance.set(0, 1, 0.5);
             covariance.set(1, 0, 0.5);
             covariance.set(1, 1, 1.0);
             e->mahalanobisEstimator(covariance, 0.3, 1.2);
             return e;
         }},
        {"NDConditionalEstimator",
         [] {
             auto e = std::make_shared<NDConditionalEstimator>();
             e->ndConditionalEstimator(3, 0.1);
             for (const auto& row : iris->enumerateInstances()) e->addValue(row->valueIndex(0), row->valueIndex(4), 1.0);
             return e;
         }},
        {"NNConditionalEstimator",
         [] {
             auto e = std::make_shared<NNConditionalEstimator>();
             for (const auto& row : iris->enumerateInstances()) e->addValue(row->valueIndex(2), row->valueIndex(3), 1.0);
             return e;
         }},
    };
    return cases;
}

// Where the estimators are asked: values (and given values for the conditional ones).
const std::vector<double> kProbes{-1.0, 0.0, 0.2, 1.0, 1.3, 2.0, 3.5, 5.1, 7.9, 12.0};
const std::vector<double> kGivens{0.0, 1.0, 2.0, 1.7};

}  // namespace

TEST(ArchiveRoundTrip, EveryRegisteredEstimatorEstimatesAsBeforeAfterArchiving) {
    registerAll();
    const auto& cases = estimatorCases();
    const auto& probes = kProbes;
    std::set<std::string> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        covered.insert(c.name);
        const auto estimator = c.make();
        const auto copy = platform::copyByArchiving(*estimator);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->toString(), estimator->toString());
        const auto* conditional = dynamic_cast<ConditionalEstimator*>(estimator.get());
        auto* conditionalCopy = dynamic_cast<ConditionalEstimator*>(copy.get());
        for (double x : probes) {
            ASSERT_TRUE(sameBits(copy->getProbability(x), estimator->getProbability(x))) << "at " << x;
            if (!conditional) continue;
            for (double given : kGivens)
                ASSERT_TRUE(sameBits(conditionalCopy->getProbability(x, given),
                                 const_cast<ConditionalEstimator*>(conditional)->getProbability(x, given)))
                    << "at " << x << " given " << given;
        }
    }
    for (const auto& name : registered<Estimator>())
        EXPECT_TRUE(name == "Estimator" || covered.contains(name)) << name << " has no archive case";
}

// ---- Edited archives ---------------------------------------------------------------------------------------

namespace {

// One value of a trained learner's archive, edited as a hand-edited or damaged model file would hold it.
struct EditedValue {
    const char* learner;
    const char* data;
    const char* objectClass;  // the first object of this class holding `key` is edited
    const char* key;
    std::function<void(platform::Json& object)> edit;
    const char* refusal;  // what the refusal says, the value's name in double quotes first
    std::vector<std::string> options = {};  // the learner's
};

platform::Json& objectHolding(platform::Json& tree, const std::string& objectClass, const std::string& key) {
    for (auto& object : tree["$objects"])
        if (object["$class"] == objectClass && object.contains(key)) return object;
    throw std::runtime_error("the archive holds no " + objectClass + " with " + key);
}

}  // namespace

TEST(ArchiveEdits, AValueNoModelHoldsIsRefusedWithItsName) {
    registerAll();
    using platform::Json;
    const auto set = [](const char* key, Json value) {
        return [=](Json& object) { object[key] = value; };
    };
    const auto setFirst = [](const char* key, Json value) {
        return [=](Json& object) { object[key][0] = value; };
    };
    const std::vector<EditedValue> cases{
        // An attribute index of -1 was looked up when the first row was predicted (std::out_of_range).
        {"LogisticRegression", "iris", "StringLocator", "AllowedIndices", setFirst("AllowedIndices", -1),
         "\"AllowedIndices\" is not a whole number from 0 to"},
        {"LinearRegression", "mtcars", "StringLocator", "AllowedIndices", setFirst("AllowedIndices", -1),
         "\"AllowedIndices\" is not a whole number from 0 to"},
        // Every probability divided by a total of 0: the class distribution could not be normalised.
        {"NaiveBayes", "iris", "DiscreteEstimator", "SumOfCounts", set("SumOfCounts", 0),
         "\"SumOfCounts\" is not the sum of the counts"},
        {"NaiveBayes", "iris", "DiscreteEstimator", "Counts", setFirst("Counts", -2),
         "\"Counts\" holds a number that is not finite or is below 0"},
        {"ZeroR", "iris", "ZeroR", "Counts", setFirst("Counts", 0.5),
         "\"Counts\" are not probabilities summing to 1"},
        {"ZeroR", "iris", "ZeroR", "ClassValue", set("ClassValue", 3), "\"ClassValue\" is not a whole number from 0 to 2"},
        // A leaf predicting -1 for a class gave a distribution that was not one.
        {"REPTree", "iris", "REPTree", "TreeNodes",
         [](Json& object) {
             for (auto& node : object["TreeNodes"])
                 if (node.contains("ClassProbs")) node["ClassProbs"][0] = -1;
         },
         "\"TreeNodes\" holds a node whose \"ClassProbs\" are not probabilities"},
        {"REPTree", "mtcars", "REPTree", "TreeNodes",
         [](Json& object) {
             for (auto& node : object["TreeNodes"])
                 if (node.contains("ClassProbs")) node["ClassProbs"].push_back(1);
         },
         "\"TreeNodes\" holds a node whose \"ClassProbs\" is not one finite number"},
        // Numbers beyond the range of the integer they are read into were converted regardless.
        {"LogisticRegression", "iris", "SimpleLinearRegressionModels", "df", set("df", 1e300),
         "\"df\" is not a whole number from"},
        {"LinearRegression", "mtcars", "LinearRegression", "df", set("df", std::numeric_limits<double>::infinity()),
         "\"df\" is not a whole number from"},
        // One more attribute selected than the coefficients cover: every prediction was missing.
        {"LinearRegression", "mtcars", "LinearRegression", "SelectedAttributes",
         [](Json& object) {
             auto& flags = object["SelectedAttributes"];
             for (std::size_t i = 0; i < flags.size(); ++i)
                 if (flags[i] == 0 && object["ClassIndex"] != static_cast<long>(i)) {
                     flags[i] = 1;
                     return;
                 }
             throw std::runtime_error("the model selects every attribute");
         },
         "\"SelectedAttributes\" selects another number of attributes than the model has coefficients for"},
        {"LogisticRegression", "iris", "SimpleLinearRegressionModels", "AttributeIndex", set("AttributeIndex", 3),
         "\"AttributeIndex\" is not the index of the model's attribute"},
        {"NaiveBayes", "iris", "InstancesDataset", "ClassIndex", set("ClassIndex", 1e300),
         "\"ClassIndex\" is not a whole number from"},
        // A header whose class index is past its attributes ended the program when a tree read its class.
        {"REPTree", "iris", "InstancesDataset", "ClassIndex", set("ClassIndex", 1000),
         "\"ClassIndex\" is not a whole number from -1 to 4"},
        // More boosting iterations than the table of functions holds were read past its end.
        {"LogisticRegression", "iris", "LogisticBase", "NumRegressions", set("NumRegressions", 1000),
         "\"NumRegressions\" is more than the iterations of the table of functions"},
        {"LogisticRegression", "iris", "SimpleLinearRegressionModels", "Slope",
         set("Slope", std::numeric_limits<double>::quiet_NaN()), "\"Slope\" is not a finite number"},
        {"MultinomialLogisticRegression", "iris", "Matrix", "m", set("m", 1000),
         "\"ArrayA\" holds 10 elements for a 1000 x 2 matrix"},
        // A precision that is not a number rounded every value to one; a negative attribute weight raised a
        // probability of 0 to an infinite score.
        {"NaiveBayes", "iris", "NormalEstimator", "Precision",
         set("Precision", std::numeric_limits<double>::quiet_NaN()),
         "\"Precision\" is not a finite number above 0"},
        // A precision of 0 made every probability NaN.
        {"NaiveBayes", "iris", "NormalEstimator", "Precision", set("Precision", 0),
         "\"Precision\" is not a finite number above 0"},
        // Rows converted into binary attributes that the output format does not have: the learner reading
        // them aborted.
        {"FilteredClassifier", "iris", "DiscretizeUnSupervised", "MakeBinary", set("MakeBinary", true),
         "\"MakeBinary\" is not the setting the output format was made with", {"-F DiscretizeUnSupervised"}},
        {"FilteredClassifier", "iris", "DiscretizeUnSupervised", "MakeBinary", set("MakeBinary", false),
         "\"MakeBinary\" is not the setting the output format was made with", {"-F DiscretizeUnSupervised -D"}},
        {"FilteredClassifier", "iris", "DiscretizeSupervised", "MakeBinary", set("MakeBinary", true),
         "\"MakeBinary\" is not the setting the output format was made with"},
        // A rule the table does not hold was voted as the average.
        {"Vote", "iris", "Vote", "CombinationRule", set("CombinationRule", 0),
         "\"CombinationRule\" is not a whole number from 1 to 6"},
        {"Vote", "iris", "Vote", "CombinationRule", set("CombinationRule", 7),
         "\"CombinationRule\" is not a whole number from 1 to 6"},
        {"Vote", "iris", "Vote", "CombinationRule", set("CombinationRule", -1),
         "\"CombinationRule\" is not a whole number from 1 to 6"},
        {"Vote", "iris", "Vote", "CombinationRule", set("CombinationRule", 1099511627776.0),
         "\"CombinationRule\" is not a whole number from 1 to 6"},
        // A cut point that is not a number placed values by a binary search over an unordered list.
        {"FilteredClassifierUpdateable", "iris", "DiscretizeSupervised", "CutPoints",
         [](Json& object) { object["CutPoints"][0][0] = std::numeric_limits<double>::quiet_NaN(); },
         "\"CutPoints\" holds cut points that are not finite numbers in ascending order"},
        // A threshold that is not a number classed every row as the first class.
        {"BayesianLogisticRegression", "cancer", "BayesianLogisticRegression", "Threshold",
         set("Threshold", std::numeric_limits<double>::quiet_NaN()), "\"Threshold\" is not a finite number"},
        // A class count below 0 gave probabilities that were not numbers; a loss of another kind than the
        // header's class made the gradient descent learner answer one number for its two classes.
        {"WAODE", "weather", "WAODE", "ClassAttCounts", setFirst("ClassAttCounts", -1),
         "\"ClassAttCounts\" holds a number that is not finite or is below 0"},
        {"SGD", "cancer", "SGD", "loss", set("loss", 2), "\"data\" is not a header whose class the model's loss learns"},
        {"NaiveBayes", "iris", "AttributeProperties", "Weight", set("Weight", -1),
         "\"Weight\" of the attribute \"x0\" is below 0"},
        // A vote among learners one of which is the vote itself recursed without end when it predicted.
        {"Vote", "iris", "Vote", "Classifiers", setFirst("Classifiers", Json{{"$ref", 0}}),
         "\"Classifiers\" refers to an object that holds it"},
        // Another learner's name on a naive Bayes model loaded as an empty tree.
        {"NaiveBayes", "iris", "NaiveBayes", "Distributions", set("$class", "REPTree"),
         "does not belong to an object of class \"REPTree\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.learner) + " " + c.objectClass + "." + c.key + ": " + c.refusal);
        platform::RecordingAlerts quiet;
        const auto data = dataNamed(c.data);
        const auto learner = trained(LearnerCase{c.learner, c.data, c.options}, *data);
        ASSERT_TRUE(learner);
        auto tree = platform::KeyedArchiver::archivedTree(*learner);
        c.edit(objectHolding(tree, c.objectClass, c.key));
        try {
            platform::KeyedUnarchiver::unarchiveWithData<AbstractClassifier>(Json::to_cbor(tree));
            ADD_FAILURE() << "the edited archive loaded";
        } catch (const platform::ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        }
    }
}

// ---- Every value of every archive, edited ------------------------------------------------------------------

namespace {

using platform::Json;
using norvatek::testing::Answers;
using norvatek::testing::EditedUse;
using norvatek::testing::expectEditsRefusedOrHarmless;
using norvatek::testing::loaderOf;

EditedUse learnerUse(const LearnerCase& c) {
    auto data = dataNamed(c.data);
    return norvatek::testing::distributionsUse([c, data] { return trained(c, *data); }, data);
}

// A filter after its first batch: its output for every row as a later batch, each row led by its length. An
// edited filter answers soundly with rows of the same lengths.
EditedUse filterUse(const FilterCase& c) {
    auto data = dataNamed(c.data);
    return {[c, data]() -> std::shared_ptr<platform::Codable> {
                auto filter = c.make ? c.make(*data) : platform::ClassRegistry::createAs<Filter>(c.name);
                if (!c.make) {
                    auto options = c.options;
                    filter->setOptions(options);
                    filter->setInputFormat(*data);
                }
                Filter::useFilter(*data, *filter);
                return filter;
            },
            loaderOf<Filter>(),
            [data](platform::Codable& object) {
                Answers out;
                for (const auto& row : laterBatches(dynamic_cast<Filter&>(object), *data)) {
                    out.push_back(static_cast<double>(row.size()));
                    out.insert(out.end(), row.begin(), row.end());
                }
                return out;
            },
            [](const Answers& got, const Answers& original) {
                if (got.size() != original.size()) return false;
                for (std::size_t i = 0; i < got.size(); i += static_cast<std::size_t>(got[i]) + 1)
                    if (got[i] != original[i]) return false;
                return true;
            }};
}


}  // namespace

TEST(ArchiveEdits, EveryEditedValueOfEveryLearnerIsRefusedByNameOrHarmless) {
    registerAll();
    for (const auto& c : learnerCases()) {
        SCOPED_TRACE(caseName(c));
        expectEditsRefusedOrHarmless(caseName(c), [&c] { return learnerUse(c); });
    }
}

TEST(ArchiveEdits, EveryEditedValueOfEveryFilterIsRefusedByNameOrHarmless) {
    registerAll();
    for (const auto& c : filterCases()) {
        SCOPED_TRACE(c.name);
        expectEditsRefusedOrHarmless(c.name, [&c] { return filterUse(c); });
    }
}

namespace {

// An estimator's probabilities at the probes (and given values). An edited estimator answers soundly with
// probabilities that are finite and not below 0.
EditedUse estimatorUse(const EstimatorCase& c) {
    return {[c] { return std::static_pointer_cast<platform::Codable>(c.make()); },
            loaderOf<Estimator>(),
            [](platform::Codable& object) {
                auto& estimator = dynamic_cast<Estimator&>(object);
                auto* conditional = dynamic_cast<ConditionalEstimator*>(&estimator);
                Answers out;
                for (double x : kProbes) {
                    out.push_back(estimator.getProbability(x));
                    if (conditional)
                        for (double given : kGivens) out.push_back(conditional->getProbability(x, given));
                }
                return out;
            },
            [](const Answers& got, const Answers& original) {
                return got.size() == original.size() &&
                       std::all_of(got.begin(), got.end(), [](double p) { return std::isfinite(p) && p >= 0; });
            }};
}

}  // namespace

TEST(ArchiveEdits, EveryEditedValueOfEveryEstimatorIsRefusedByNameOrHarmless) {
    registerAll();
    for (const auto& c : estimatorCases()) {
        SCOPED_TRACE(c.name);
        expectEditsRefusedOrHarmless(c.name, [&c] { return estimatorUse(c); });
    }
}

// ---- Every configuration of the class-valued options ---------------------------------------------------

namespace {

// A learner of the case, configured and untrained.
std::shared_ptr<AbstractClassifier> configuredLearner(const LearnerCase& c, const InstancesDataset& data) {
    auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(c.name);
    EXPECT_TRUE(learner) << c.name;
    if (!learner) return nullptr;
    auto options = c.options;
    learner->setOptions(options);
    if (c.setup) c.setup(*learner, data);
    return learner;
}

bool numericClass(const InstancesDataset& data) {
    return data.classAttribute() && data.classAttribute()->isNumeric();
}

}  // namespace

// Every learner case: a copy made before training keeps the options, the trained learner read back and
// copied predicts as the original, and the same configuration gives the same model twice whatever the
// process-wide generator holds.
TEST(LearnerConfigurations, EveryLearnerRepeatsAndComesBack) {
    registerAll();
    for (const auto& c : learnerCases()) {
        SCOPED_TRACE(caseName(c));
        const auto data = dataNamed(c.data);
        norvatek::testing::expectConfigurationComesBack([&] { return configuredLearner(c, *data); }, *data);
    }
}

// A filtered learner with each filter the library registers, around a learner of the data's class.
TEST(LearnerConfigurations, AFilteredLearnerWithEveryFilter) {
    registerAll();
    std::set<std::string> covered;
    for (const auto& c : filterCases()) {
        covered.insert(c.name);
        for (const char* wrapper : {"FilteredClassifier", "FilteredClassifierUpdateable"}) {
            SCOPED_TRACE(std::string(wrapper) + " with " + c.name);
            const auto data = dataNamed(c.data);
            const char* base = numericClass(*data) ? "LinearRegression"
                               : std::string(wrapper) == "FilteredClassifierUpdateable" ? "NaiveBayesUpdateable"
                                                                                         : "NaiveBayes";
            norvatek::testing::expectConfigurationComesBack(
                [&] {
                    auto learner = platform::ClassRegistry::createAs<FilteredClassifier>(wrapper);
                    auto filter = c.make ? c.make(*data) : platform::ClassRegistry::createAs<Filter>(c.name);
                    if (!c.make) {
                        auto options = c.options;
                        filter->setOptions(options);
                    }
                    learner->setFilter(filter);
                    learner->setClassifier(AbstractClassifier::forName(base, {}));
                    return learner;
                },
                *data);
        }
    }
    for (const auto& name : registered<Filter>())
        EXPECT_TRUE(norvatek::testing::notFilters().contains(name) || covered.contains(name)) << name << " has no case";
}

// The aggregating filtered learners of the big-data jobs, with each filter the library registers, trained on
// the data and made into a pre-constructed filter (the only kind they take), around a learner of the data's
// class.
TEST(LearnerConfigurations, AnAggregatingFilteredLearnerWithEveryFilter) {
    registerAll();
    for (const auto& c : filterCases()) {
        for (const char* wrapper : {"AggregateableFilteredClassifier", "AggregateableFilteredClassifierUpdateable"}) {
            SCOPED_TRACE(std::string(wrapper) + " with " + c.name);
            const auto data = dataNamed(c.data);
            const bool updateable = std::string(wrapper) == "AggregateableFilteredClassifierUpdateable";
            const char* base = numericClass(*data) ? "LinearRegression"
                               : updateable        ? "NaiveBayesUpdateable"
                                                   : "NaiveBayes";
            if (updateable && numericClass(*data)) continue;  // no learner of a numeric class learns row by row
            norvatek::testing::expectConfigurationComesBack(
                [&] {
                    auto learner = platform::ClassRegistry::createAs<AggregateableFilteredClassifier>(wrapper);
                    std::shared_ptr<Filter> filter;
                    if (c.make) {
                        filter = c.make(*data);
                    } else {
                        auto inner = platform::ClassRegistry::createAs<Filter>(c.name);
                        auto options = c.options;
                        inner->setOptions(options);
                        inner->setInputFormat(*data);
                        EXPECT_TRUE(Filter::useFilter(*data, *inner));
                        auto made = std::make_shared<MakePreconstructedFilter>();
                        made->makePreconstructedFilter(inner);
                        made->setConstructed();
                        filter = made;
                    }
                    learner->setPreConstructedFilter(filter);
                    learner->setClassifier(AbstractClassifier::forName(base, {}));
                    return learner;
                },
                *data);
        }
    }
}

// A vote with each learner case as a member (beside OneR, or beside linear regression for a numeric class),
// each under one of the rules in turn, and every rule over the same members: ties of the majority vote
// among them included.
TEST(LearnerConfigurations, AVoteWithEveryMemberAndEveryRule) {
    registerAll();
    const auto rules = Vote::TAGS_RULES();
    const auto voteOf = [&rules](std::vector<std::shared_ptr<AbstractClassifier>> members, long rule,
                                 const char* kind = "Vote") {
        auto vote = platform::ClassRegistry::createAs<Vote>(kind);
        std::vector<std::string> none;
        vote->setOptions(none);
        vote->setClassifiers(std::move(members));
        SelectedTag tag;
        tag.selectedTag(rule, rules);
        vote->setCombinationRule(tag);
        return vote;
    };
    long rule = 0;
    for (const auto& c : learnerCases()) {
        if (kNotLearners.contains(c.name)) continue;
        const auto data = dataNamed(c.data);
        const long r = 1 + rule++ % 6;
        SCOPED_TRACE(caseName(c) + " under rule " + std::to_string(r));
        const char* other = numericClass(*data) ? "LinearRegression" : "OneR";
        norvatek::testing::expectConfigurationComesBack(
            [&] { return voteOf({configuredLearner(c, *data), AbstractClassifier::forName(other, {})}, r); }, *data);
    }
    const auto iris = dataNamed("iris");
    const auto kinds = registered<Vote>();
    ASSERT_GE(kinds.size(), 2u);  // the vote and the one the big-data jobs combine their models with
    for (const auto& kind : kinds) {
        for (long r = 1; r <= 6; ++r) {
            SCOPED_TRACE(kind + ", every member under rule " + std::to_string(r));
            norvatek::testing::expectConfigurationComesBack(
                [&] {
                    return voteOf({AbstractClassifier::forName("NaiveBayes", {}), AbstractClassifier::forName("OneR", {}),
                                   AbstractClassifier::forName("REPTree", {}), AbstractClassifier::forName("ZeroR", {})},
                                  r, kind.c_str());
                },
                *iris);
        }
    }
}
