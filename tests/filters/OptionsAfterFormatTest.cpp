// Every registered filter may be given its options after its input format, as the command-style runs and
// the option windows do: the options set the format again, and the filter then filters as one given its
// options first, on its first batch and on later ones, and again when started anew after a first use. Setting the format
// again from the filter's own header read that header after it had been let go.

#include "filters/FilterCases.h"
#include "filters/FilterClasses.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(FilterOptionOrder, OptionsGivenAfterTheInputFormatFilterAsOptionsGivenBefore) {
    registerFilterClasses();
    std::set<std::string> covered;
    for (const auto& c : filterCases()) {
        covered.insert(c.name);
        if (c.make) continue;  // made otherwise than by its options
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        const auto data = dataNamed(c.data);
        const auto expected = outputOf(*configuredFilter(c, *data), *data);
        ASSERT_FALSE(expected.empty());

        auto filter = platform::ClassRegistry::createAs<Filter>(c.name);
        ASSERT_TRUE(filter);
        filter->setInputFormat(*data);
        auto options = c.options;
        filter->setOptions(options);
        EXPECT_TRUE(sameRows(outputOf(*filter, *data), expected));
        // Once more after the first use: the format and then the options start a new run.
        filter->setInputFormat(*data);
        options = c.options;
        filter->setOptions(options);
        EXPECT_TRUE(sameRows(outputOf(*filter, *data), expected));
        EXPECT_TRUE(alerts.empty()) << alerts.last().title << ": " << alerts.last().informativeText;
    }
    for (const auto& name : registeredOf<Filter>())
        EXPECT_TRUE(notFilters().contains(name) || covered.contains(name)) << name << " has no case";
}
