// Every registered filter may be given its options after its input format, as the command-style runs and
// the option windows do: the options set the format again, and the filter then filters as one given its
// options first, on its first batch and on later ones, and again when started anew after a first use. Setting the format
// again from the filter's own header read that header after it had been let go.

#include "data/core/Utilities.h"
#include "filters/FilterCases.h"
#include "filters/FilterClasses.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace norvatek;
using namespace norvatek::testing;

namespace {

// The filter's output for the data as a first batch, then for each row as a later batch.
std::vector<std::vector<double>> outputOf(Filter& filter, const InstancesDataset& data) {
    std::vector<std::vector<double>> out;
    const auto first = Filter::useFilter(data, filter);
    EXPECT_TRUE(first);
    if (!first) return out;
    for (const auto& row : first->enumerateInstances()) out.push_back(row->toDoubleArray());
    for (auto& row : laterBatches(filter, data)) out.push_back(std::move(row));
    return out;
}

// The same rows, value for value (two missing values count as equal).
bool sameRows(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size()) return false;
        for (std::size_t k = 0; k < a[r].size(); ++k)
            if (!(a[r][k] == b[r][k] || (std::isnan(a[r][k]) && std::isnan(b[r][k])))) return false;
    }
    return true;
}

}  // namespace

// Settings of every option each registered filter lists, away from its default: given after the format, a
// range learns its bounds from the format and a seed seeds the sample (a range of the math transform once
// left the column it named transformed, a sample's seed was 1 whatever it was given).
const std::vector<FilterCase>& everyOption() {
    static const std::vector<FilterCase> cases{
        {"DiscretizeSupervised", "iris", {"-R 1,3", "-V"}},
        {"DiscretizeSupervised", "iris", {"-D", "-E", "-K"}},
        {"DiscretizeUnSupervised", "mtcars", {"-B 4", "-M -1", "-R 1-3", "-V", "-O"}},
        {"DiscretizeUnSupervised", "mtcars", {"-F", "-D", "-Y"}},
        {"MakePreconstructedFilter", "iris", {"-filter MultiFilter"}},
        {"MathVariablesTransform", "mtcars", {"-E X*2", "-R 1,3"}},
        {"MathVariablesTransform", "mtcars", {"-E X-MEAN", "-R 2", "-V"}},
        {"MultiFilter", "iris", {"-F Remove \"-R 2\"", "-F Center", "-D"}},
        {"NominalToBinary", "weather", {"-N", "-A", "-R 1", "-V"}},
        {"NumericToBinary", "iris", {"-N", "-A", "-R 1-2", "-V"}},
        {"NumericToNominal", "mtcars", {"-R 2,8", "-V"}},
        {"NormalizeAttribute", "mtcars", {"-S 2", "-T -1"}},
        {"NumericTransform", "mtcars", {"-R 2-4", "-V", "-C Math", "-M sqrt:"}},
        {"Remove", "iris", {"-R 2", "-V"}},
        {"RemoveRange", "iris", {"-R 3-7", "-V"}},
        {"RemoveUseless", "mtcars", {"-M 50"}},
        {"ReorderUnsupervised", "iris", {"-R 3,1,2,4-last"}},
        {"ReservoirSample", "iris", {"-S 7", "-Z 20"}},
    };
    return cases;
}

// The option names a case gives ("-R 2" and "-R" name R).
std::set<std::string> optionNames(const FilterCase& c) {
    std::set<std::string> names;
    for (const auto& option : c.options)
        if (option.size() > 1 && option[0] == '-') names.insert(option.substr(1, option.find(' ') - 1));
    return names;
}

TEST(FilterOptionOrder, OptionsGivenAfterTheInputFormatFilterAsOptionsGivenBefore) {
    registerFilterClasses();
    std::set<std::string> covered;
    std::vector<FilterCase> cases = filterCases();
    cases.insert(cases.end(), everyOption().begin(), everyOption().end());
    std::map<std::string, std::set<std::string>> given;
    for (const auto& c : cases) {
        covered.insert(c.name);
        given[c.name].merge(optionNames(c));
        if (c.make) continue;  // made otherwise than by its options
        SCOPED_TRACE(c.name + std::string(" ") + (c.options.empty() ? "" : c.options.front()));
        platform::RecordingAlerts alerts;
        const auto data = dataNamed(c.data);
        const auto expected = outputOf(*configuredFilter(c, *data), *data);
        ASSERT_FALSE(expected.empty());

        auto filter = platform::ClassRegistry::createAs<Filter>(c.name);
        ASSERT_TRUE(filter);
        filter->setInputFormat(*data);
        auto options = c.options;
        filter->setOptions(options);
        // The options applied are taken out, as an owner that checks for leftovers (a filtered learner)
        // expects: none is reported as conflicting.
        Utilities::checkForRemainingOptions(options);
        EXPECT_TRUE(sameRows(outputOf(*filter, *data), expected));
        // Once more after the first use: the format and then the options start a new run.
        filter->setInputFormat(*data);
        options = c.options;
        filter->setOptions(options);
        EXPECT_TRUE(sameRows(outputOf(*filter, *data), expected));
        EXPECT_TRUE(alerts.empty()) << alerts.last().title << ": " << alerts.last().informativeText;
    }
    for (const auto& name : registeredOf<Filter>()) {
        EXPECT_TRUE(notFilters().contains(name) || covered.contains(name)) << name << " has no case";
        // Every option the filter lists is given after the format in some case.
        for (const auto& option : platform::ClassRegistry::createAs<Filter>(name)->listOptions())
            EXPECT_TRUE(given[name].contains(option.name().substr(option.name().find_first_not_of('-'))))
                << name << " -" << option.name() << " is never given";
    }
}
