// Every registered filter keeps the data invariants: data scaled by a power of ten through it gives the
// data's output or its output scaled, column by column, or a refusal naming the scale.

#include "classifiers/framework/DataInvariants.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/SweepData.h"
#include "filters/Filter.h"
#include "filters/FilterCases.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace norvatek;
using namespace norvatek::testing::sweep;

namespace {

// Settings beyond the shared cases that change what a filter computes.
const std::vector<norvatek::testing::FilterCase>& moreSettings() {
    static const std::vector<norvatek::testing::FilterCase> cases{
        {"DiscretizeUnSupervised", "mtcars", {"-O"}},
        {"DiscretizeUnSupervised", "mtcars", {"-F"}},
        {"DiscretizeUnSupervised", "mtcars", {"-D"}},
        // Two classes: one or two cut points for each attribute.
        {"DiscretizeSupervised", "iris2", {}},
        {"NormalizeAttribute", "mtcars", {}},
        {"NumericTransform", "mtcars", {}},
    };
    return cases;
}

}  // namespace

TEST(DataInvariants, EveryFilterGivesTheRescaledOutputOrRefusesNamingTheScale) {
    registerAll();
    std::set<std::string> covered;
    auto cases = norvatek::testing::filterCases();
    cases.insert(cases.end(), moreSettings().begin(), moreSettings().end());
    for (const auto& c : cases) {
        std::string name = std::string(c.name) + " on " + c.data;
        for (const auto& o : c.options) name += " " + o;
        SCOPED_TRACE(name);
        covered.insert(c.name);
        norvatek::testing::expectFilterRescaledOrRefused(
            name, [&c](const InstancesDataset& d) { return norvatek::testing::configuredFilter(c, d); },
            *dataNamed(c.data));
    }
    for (const auto& name : registered<Filter>())
        EXPECT_TRUE(norvatek::testing::notFilters().contains(name) || covered.contains(name)) << name << " has no case";
}

// The filters whose rows out are chosen by position or by draw rather than computed from the values: rows of
// weight 0 among the others move which rows they are.
const std::set<std::string> kChoosesRowsByPosition{"RemoveRange", "ReservoirSample"};

// Every registered filter applied alone: rows of weight 0 change no other row's output, and a row whose weight
// no sum can take is refused with a message.
TEST(DataInvariants, EveryFilterLeavesOutRowsOfWeightZeroAndRefusesBadWeights) {
    registerAll();
    std::set<std::string> covered;
    auto cases = norvatek::testing::filterCases();
    cases.insert(cases.end(), moreSettings().begin(), moreSettings().end());
    for (const auto& c : cases) {
        std::string name = std::string(c.name) + " on " + c.data;
        for (const auto& o : c.options) name += " " + o;
        SCOPED_TRACE(name);
        covered.insert(c.name);
        const auto make = [&c](const InstancesDataset& d) { return norvatek::testing::configuredFilter(c, d); };
        if (!kChoosesRowsByPosition.contains(c.name))
            norvatek::testing::expectFilterLeavesOutRowsOfWeightZero(name, make, *dataNamed(c.data));
        norvatek::testing::expectFilterRefusesBadWeights(name, make, *dataNamed(c.data));
    }
    for (const auto& name : registered<Filter>())
        EXPECT_TRUE(norvatek::testing::notFilters().contains(name) || covered.contains(name)) << name << " has no case";
}

// Filters whose output is not the same from another origin by design: a function of the value itself (a
// square root), and the test of a value against 0.
const std::set<std::string> kOriginBound{"NumericTransform", "NumericToBinary"};

// Every registered filter on numbers counted from a far origin: the output of the data itself, or it plus the
// origin where values pass through.
TEST(DataInvariants, EveryFilterGivesTheDataSOutputFromAFarOrigin) {
    registerAll();
    auto cases = norvatek::testing::filterCases();
    cases.insert(cases.end(), moreSettings().begin(), moreSettings().end());
    for (const auto& c : cases) {
        if (kOriginBound.contains(c.name)) continue;
        std::string name = std::string(c.name) + " on " + c.data;
        for (const auto& o : c.options) name += " " + o;
        SCOPED_TRACE(name);
        norvatek::testing::expectFilterShiftedOrRefused(
            name, [&c](const InstancesDataset& d) { return norvatek::testing::configuredFilter(c, d); },
            *dataNamed(c.data));
    }
}

// Every registered filter inside a filtered learner, on data where it may take the class or every row away
// (the class last, the class first, a class of one value), and the settings that do take them away: the
// learner learns a class or refuses with a message.
TEST(DataInvariants, EveryFilterInsideAFilteredLearnerLeavesItAClassOrIsRefused) {
    registerAll();
    const auto iris = dataNamed("iris");
    const std::vector<std::pair<std::string, std::shared_ptr<InstancesDataset>>> datasets{
        {"iris", iris},
        {"iris with the class first", norvatek::testing::withClassFirst(*iris)},
        {"iris with a class of one value", norvatek::testing::withClassOfValues(*iris, 1)}};
    std::vector<std::pair<std::string, std::string>> filters;  // filter with its options, data
    for (const auto& name : registered<Filter>())
        if (!norvatek::testing::notFilters().contains(name))
            for (const auto& [dataName, data] : datasets) filters.emplace_back(name, dataName);
    for (const auto& [spec, dataName] : std::vector<std::pair<std::string, std::string>>{
             {"Remove -R last", "iris"},
             {"Remove -R first", "iris with the class first"},
             {"Remove -V -R 1", "iris"},
             {"RemoveRange -R 1-last", "iris"},
             {"RemoveUseless", "iris with a class of one value"}})
        filters.emplace_back(spec, dataName);
    for (const auto& [spec, dataName] : filters) {
        const std::string name = "FilteredClassifier -F \"" + spec + "\" -W NaiveBayes on " + dataName;
        SCOPED_TRACE(name);
        const auto& data = std::ranges::find(datasets, dataName, [](const auto& d) { return d.first; })->second;
        norvatek::testing::expectClassLearntOrRefused(
            name,
            [spec](const InstancesDataset& header) -> std::shared_ptr<AbstractClassifier> {
                auto learner = std::make_shared<FilteredClassifier>();
                if (spec == "MakePreconstructedFilter") {
                    // Made from a constructed filter, not by its name.
                    learner->setFilter(norvatek::testing::preconstructedChain(*InstancesDataset::createFrom(header, 0)));
                    learner->setClassifier(AbstractClassifier::forName("NaiveBayes", {}));
                    return learner;
                }
                std::vector<std::string> options{"-F " + spec, "-W NaiveBayes"};
                learner->setOptions(options);
                return learner;
            },
            *data);
    }
}
