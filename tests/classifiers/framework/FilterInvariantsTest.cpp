// Every registered filter keeps the data invariants: data scaled by a power of ten through it gives the
// data's output or its output scaled, column by column, or a refusal naming the scale.

#include "classifiers/framework/DataInvariants.h"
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
