// Every registered learner of the classifier libraries, in the configurations its class-valued options take
// (each registered filter under the filtered learner, each voting rule), keeps the data invariants of
// DataInvariants.h: data scaled by a power of ten, an attribute of row labels, rows of weight 0 and weights
// no sum can take, rows with nothing known, and a class of one value or of three. A learner added to the libraries without a case here fails.

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/DataInvariants.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "data/core/InstancesDataset.h"
#include "filters/Filter.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

using namespace norvatek::testing::sweep;

struct Config {
    std::string name;
    const char* data;  // iris (3 classes), iris2 (2 classes), weather (nominal attributes), mtcars (numeric class)
    std::vector<std::string> options;
    // Set-up beyond the options, before training, on the header of the data it will train on.
    std::function<void(AbstractClassifier&, const InstancesDataset&)> setup = {};
};

// The big-data jobs' wrapping of a learner: a constructed (here empty) chain of filters.
void preconstructed(AbstractClassifier& learner, const InstancesDataset& header) {
    dynamic_cast<AggregateableFilteredClassifier&>(learner).setPreConstructedFilter(
        norvatek::testing::preconstructedChain(header));
}

std::string caseName(const Config& c) {
    std::string name = c.name + " on " + c.data;
    for (const auto& o : c.options) name += " " + o;
    return name;
}

// The configurations: every learner with its defaults on data it learns, the settings that change what it
// computes, and a filtered learner for each registered filter.
std::vector<Config> configurations() {
    std::vector<Config> cases{
        {"ZeroR", "iris", {}},
        {"ZeroR", "mtcars", {}},
        {"OneR", "iris", {}},
        {"Vote", "iris", {"-B NaiveBayes", "-B REPTree", "-R AVG"}},
        {"Vote", "iris", {"-B NaiveBayes", "-B REPTree", "-R PROD"}},
        // Three members: two that disagree tie, and a tie is a draw.
        {"Vote", "iris", {"-B NaiveBayes", "-B REPTree", "-B OneR", "-R MAJ"}},
        {"Vote", "mtcars", {"-B LinearRegression", "-B REPTree", "-R MED"}},
        {"BatchPredictorVote", "iris", {"-B NaiveBayes", "-B OneR"}},
        {"FilteredClassifier", "iris", {"-W REPTree"}},
        // Two classes: the supervised discretisation cuts each attribute once or twice.
        {"FilteredClassifier", "iris2", {"-F DiscretizeSupervised", "-W NaiveBayes"}},
        {"FilteredClassifierUpdateable", "iris", {}},
        {"AggregateableFilteredClassifier", "iris", {"-W NaiveBayes"}, preconstructed},
        {"AggregateableFilteredClassifierUpdateable", "iris", {}, preconstructed},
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
        {"BayesianLogisticRegression", "iris2", {}},
        {"BayesianLogisticRegression", "iris2", {"-N"}},
        {"REPTree", "iris", {}},
        {"REPTree", "mtcars", {}},
        {"SGD", "iris2", {}},
        {"SGD", "iris2", {"-F 1"}},
        {"SGD", "mtcars", {"-F 2"}},
        {"LinearRegression", "mtcars", {}},
        {"LeastMedianLinearRegression", "mtcars", {}},
        {"PaceRegression", "mtcars", {}},
        {"SimpleLinearRegressionModels", "mtcars", {}},
        {"MultinomialLogisticRegression", "iris", {}},
        {"LogisticRegression", "iris", {}},
        {"LogisticRegression", "iris", {"-I 10"}},
    };
    for (const auto& filter : registered<Filter>()) {
        if (norvatek::testing::notFilters().contains(filter)) continue;
        if (filter == "MakePreconstructedFilter") {
            // Made from a constructed filter, not by its name.
            cases.push_back({"FilteredClassifier", "iris", {"-W NaiveBayes"},
                             [](AbstractClassifier& learner, const InstancesDataset& header) {
                                 dynamic_cast<FilteredClassifier&>(learner).setFilter(
                                     norvatek::testing::preconstructedChain(header));
                             }});
            continue;
        }
        // The range of rows to remove is required, and by default every row: a learner given none refuses.
        const std::string settings = filter == "RemoveRange" ? " -R 1-10" : "";
        cases.push_back({"FilteredClassifier", "iris", {"-F " + filter + settings, "-W NaiveBayes"}});
    }
    return cases;
}

// Bases that train nothing of their own.
const std::set<std::string> kBases{"AbstractClassifier",          "SingleClassifierEnhancer",
                                   "IteratedSingleClassifierEnhancer", "MultipleClassifiersCombiner",
                                   "RandomizableMultipleClassifiersCombiner", "LogisticBase"};

norvatek::testing::LearnerMaker maker(const Config& c) {
    return [c](const InstancesDataset& data) {
        auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(c.name);
        EXPECT_TRUE(learner) << c.name;
        auto options = c.options;
        if (learner) learner->setOptions(options);
        if (learner && c.setup) c.setup(*learner, *InstancesDataset::createFrom(data, 0));
        return learner;
    };
}

template <typename Check>
void sweep(Check check) {
    registerAll();
    std::set<std::string> covered;
    for (const auto& c : configurations()) {
        SCOPED_TRACE(caseName(c));
        covered.insert(c.name);
        const auto data = dataNamed(c.data);
        check(caseName(c), maker(c), *data);
    }
    for (const auto& name : registered<AbstractClassifier>())
        EXPECT_TRUE(kBases.contains(name) || covered.contains(name)) << name << " has no case";
}

}  // namespace

// Learners whose model is not the same in other units: the multinomial and complement naive Bayes count words
// (scaled counts are other evidence); Bayesian logistic regression on data it does not normalise penalises its
// intercept, a column of 1, like the slopes (with -N it is the same at every scale, and is checked so); the
// regression losses of gradient descent learn a numeric class in units of its spread, so they are checked as
// the others. Those above train soundly at every scale or refuse naming it.
const std::set<std::string> kUnitBound{"NaiveBayesMultinomial on iris", "ComplementNaiveBayes on iris",
                                       "BayesianLogisticRegression on iris2"};

TEST(DataInvariants, EveryLearnerGivesTheRescaledModelOrRefusesNamingTheScale) {
    sweep([](const std::string& name, const norvatek::testing::LearnerMaker& make, const InstancesDataset& data) {
        if (kUnitBound.contains(name))
            norvatek::testing::expectSoundOrRefused(name, make, data);
        else
            norvatek::testing::expectRescaledOrRefused(name, make, data);
    });
}

// Learners that learn the class alone: they read no attribute.
const std::set<std::string> kClassOnly{"ZeroR"};

TEST(DataInvariants, EveryLearnerLeavesOutOrRefusesAnAttributeOfRowLabels) {
    sweep([](const std::string& name, const norvatek::testing::LearnerMaker& make, const InstancesDataset& data) {
        norvatek::testing::expectLabelsLeftOutOrRefused(name, make, data,
                                                         !kClassOnly.contains(name.substr(0, name.find(' '))));
    });
}

TEST(DataInvariants, EveryLearnerCountsRowsOfWeightZeroAsRemovedAndRefusesBadWeights) {
    sweep(norvatek::testing::expectWeightsKept);
}

TEST(DataInvariants, EveryLearnerAnswersOrRefusesWhenEveryRowWeighsAnExtreme) {
    sweep(norvatek::testing::expectExtremeWeightsAnsweredOrRefused);
}

// Learners whose model is not the same from another origin by design: counts of words (a count plus 1.7e9 is
// other evidence), a penalty on an intercept that is not taken about the data's means, and naive Bayes with
// its normal and kernel estimators (alone, in a vote or behind a filter), which round every value to a
// multiple of a precision worked out from the gaps between the values: a grid anchored at 0, on which values
// counted from a far origin, with the last digits they lose, land on other points. Behind a filter that makes
// the values labels (a discretisation, numbers to labels) naive Bayes counts labels, and is walked.
bool originBound(const std::string& name) {
    static const std::set<std::string> names{"NaiveBayesMultinomial on iris", "ComplementNaiveBayes on iris",
                                             "BayesianLogisticRegression on iris2",
                                             "AggregateableFilteredClassifierUpdateable on iris"};
    const bool labelsOnly = name.find("-F Discretize") != std::string::npos ||
                            name.find("-F NumericToNominal") != std::string::npos;
    return names.contains(name) || (name.find("NaiveBayes") != std::string::npos && !labelsOnly);
}

TEST(DataInvariants, EveryLearnerAnswersFromAFarOriginAsOnTheDataOrRefusesNamingIt) {
    sweep([](const std::string& name, const norvatek::testing::LearnerMaker& make, const InstancesDataset& data) {
        if (!originBound(name)) norvatek::testing::expectFarOriginAnsweredAsTheData(name, make, data);
    });
}

TEST(DataInvariants, EveryLearnerAnswersOrRefusesDataOfHundredsOfNominalAttributes) {
    sweep(norvatek::testing::expectWideDataAnsweredOrRefused);
}

TEST(DataInvariants, EveryLearnerAnswersARowWithNothingKnown) {
    sweep(norvatek::testing::expectEmptyRowsAnswered);
}

TEST(DataInvariants, EveryLearnerOnEveryShapeOfDataReadsBackAsItAnswers) {
    sweep(norvatek::testing::expectEveryShapeReadsBack);
}

TEST(DataInvariants, EveryLearnerAnswersEachValueOfItsClassOrRefuses) {
    sweep(norvatek::testing::expectEveryClassAnsweredOrRefused);
}

// Data without a class: every learner refuses it with a message, whatever its configuration, and the learners
// that no configuration covers (the bases) too.
TEST(DataInvariants, EveryLearnerRefusesDataWithoutAClass) {
    sweep(norvatek::testing::expectNoClassRefused);
    for (const auto& name : registered<AbstractClassifier>()) {
        SCOPED_TRACE(name + " as it comes");
        norvatek::testing::expectNoClassRefused(
            name, [&name](const InstancesDataset&) { return platform::ClassRegistry::createAs<AbstractClassifier>(name); },
            *dataNamed("iris"));
    }
}
