// The attribute-selection filter in every configuration its class-valued options can take: each evaluator
// the library registers with each search that serves it, the filter inside a filtered naive Bayes. Read
// back from its archive (as a saved model or an evaluation's copy), the learner predicts as the original:
// the filter comes back with its selection and, for a transforming evaluator, with the transformation it
// built (it came back with its options only and filtered nothing, so naive Bayes answered 1/3 for every
// iris). An evaluator or search added to the library is walked without a new test.

#include "TestEvaluators.h"
#include "attributeselection/AttributeSelection.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/ConfigurationWalk.h"
#include "classifiers/framework/DataInvariants.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace norvatek {
namespace {

using testing::Strings;

// Settings that make a configuration select something less than everything.
const std::map<std::string, Strings>& settingsOf() {
    static const std::map<std::string, Strings> settings{{"Ranker", {"-N 2"}}, {"ReliefFAttributeEval", {"-M 40"}}};
    return settings;
}

Strings settings(const std::string& name) {
    return settingsOf().contains(name) ? settingsOf().at(name) : Strings{};
}

std::shared_ptr<AttributeSelection> selection(const std::string& evaluator, const std::string& search) {
    auto filter = std::make_shared<AttributeSelection>();
    filter->resetOptions();
    filter->setEvaluator(ASEvaluation::forName(evaluator, settings(evaluator)));
    filter->setSearch(ASSearch::forName(search, settings(search)));
    return filter;
}

}  // namespace

TEST(SelectionConfigurations, EveryEvaluatorWithEverySearchComesBackTrained) {
    registerAttributeSelectionClasses();
    registerBayesClasses();
    const auto data = testing::dataNamed("iris");
    std::set<std::string> evaluators, searches;
    for (const auto& evaluator : testing::registeredOf<ASEvaluation>())
        for (const auto& search : testing::registeredOf<ASSearch>()) {
            SCOPED_TRACE(evaluator + " with " + search);
            {
                // A pairing the selection takes (a ranking search for a single-attribute evaluator, ...).
                platform::RecordingAlerts quiet;
                auto trial = selection(evaluator, search);
                if (!trial->getEvaluator() || !trial->getSearch()) continue;
                trial->setInputFormat(*data);
                if (!Filter::useFilter(*data, *trial) || !quiet.empty()) continue;
            }
            evaluators.insert(evaluator);
            searches.insert(search);
            testing::expectConfigurationComesBack(
                [&] {
                    auto learner = std::make_shared<FilteredClassifier>();
                    learner->setFilter(selection(evaluator, search));
                    learner->setClassifier(AbstractClassifier::forName("NaiveBayes", {}));
                    return learner;
                },
                *data);
        }
    // Every evaluator and search served in some pairing (the bases serve in none).
    for (const auto& name : testing::registeredOf<ASEvaluation>())
        EXPECT_TRUE(name == "ASEvaluation" || evaluators.contains(name)) << name << " was not walked";
    for (const auto& name : testing::registeredOf<ASSearch>())
        EXPECT_TRUE(name == "ASSearch" || searches.contains(name)) << name << " was not walked";
}

// An attribute of row labels (a string whose positions follow the class) is refused or left out with a word
// by every evaluator with every search: the information-gain and gain-ratio rankings put it first, the
// principal components took its positions as numbers, and the filtered naive Bayes then learnt other
// attributes than it learns without it.
TEST(SelectionConfigurations, EveryEvaluatorWithEverySearchRefusesOrLeavesOutAStringAttribute) {
    registerAttributeSelectionClasses();
    registerBayesClasses();
    const auto data = testing::dataNamed("iris");
    for (const auto& evaluator : testing::registeredOf<ASEvaluation>())
        for (const auto& search : testing::registeredOf<ASSearch>()) {
            if (evaluator == "ASEvaluation" || search == "ASSearch") continue;  // the bases
            SCOPED_TRACE(evaluator + " with " + search);
            {
                platform::RecordingAlerts quiet;
                auto trial = selection(evaluator, search);
                if (!trial->getEvaluator() || !trial->getSearch()) continue;
                trial->setInputFormat(*data);
                if (!Filter::useFilter(*data, *trial) || !quiet.empty()) continue;
            }
            testing::expectLabelsLeftOutOrRefused(
                evaluator + " with " + search,
                [&](const InstancesDataset&) {
                    auto learner = std::make_shared<FilteredClassifier>();
                    learner->setFilter(selection(evaluator, search));
                    learner->setClassifier(AbstractClassifier::forName("NaiveBayes", {}));
                    return learner;
                },
                *data);
        }
}

}  // namespace norvatek
