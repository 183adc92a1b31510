#pragma once
// One configured case of every filter the filter library registers, on small data that the filter changes,
// and the named datasets they run on. The invariants that walk the registry (archives, option order, the
// filtered learners) share it, so a filter added to the library needs one row here and is then checked by
// all of them.

#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "filters/Filter.h"
#include "filters/MakePreconstructedFilter.h"
#include "filters/MultiFilter.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace norvatek::testing {

inline std::shared_ptr<InstancesDataset> fixtureData(const std::string& path, long classIndex) {
    auto data = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/" + path);
    EXPECT_TRUE(data) << path;
    if (data) data->setClassIndex(classIndex < 0 ? data->numAttributes() - 1 : classIndex);
    return data;
}

// The 14 rows of the classic nominal weather table; play is the class.
inline std::shared_ptr<InstancesDataset> weatherData() {
    AttributeList attributes{AttributeProperties::nominal("outlook", {"sunny", "overcast", "rainy"}),
                             AttributeProperties::nominal("temperature", {"hot", "mild", "cool"}),
                             AttributeProperties::nominal("humidity", {"high", "normal"}),
                             AttributeProperties::nominal("windy", {"FALSE", "TRUE"}),
                             AttributeProperties::nominal("play", {"yes", "no"})};
    auto data = InstancesDataset::create("weather", std::move(attributes));
    const double rows[14][5] = {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 1}, {1, 0, 0, 0, 0}, {2, 1, 0, 0, 0}, {2, 2, 1, 0, 0},
                                {2, 2, 1, 1, 1}, {1, 2, 1, 1, 0}, {0, 1, 0, 0, 1}, {0, 2, 1, 0, 0}, {2, 1, 1, 0, 0},
                                {0, 1, 1, 1, 0}, {1, 1, 0, 1, 0}, {1, 0, 1, 0, 0}, {2, 1, 0, 1, 1}};
    for (const auto& row : rows) data->add(*Instance::make(1.0, std::vector<double>(row, row + 5)));
    data->setClassIndex(4);
    return data;
}

// A fresh copy of a named dataset: iris (3 classes), cancer (2 classes), weather (nominal attributes),
// mtcars (numeric class first), holes (iris with missing values).
inline std::shared_ptr<InstancesDataset> dataNamed(const std::string& name) {
    static std::map<std::string, std::shared_ptr<InstancesDataset>> cache;
    auto& data = cache[name];
    if (!data) {
        if (name == "iris") data = fixtureData("classifiers/iris.csv", -1);
        if (name == "cancer") data = fixtureData("classifiers/breast_cancer.csv", -1);
        if (name == "mtcars") data = fixtureData("filters/mtcars.csv", 0);
        if (name == "holes") data = fixtureData("filters/iris_holes.csv", -1);
        if (name == "weather") data = weatherData();
    }
    EXPECT_TRUE(data) << name;
    return data ? data->copy() : nullptr;
}

struct FilterCase {
    const char* name;
    const char* data;
    std::vector<std::string> options;
    // A filter made otherwise than by its class name and options, ready for its first batch.
    std::function<std::shared_ptr<Filter>(const InstancesDataset&)> make = {};
};

// A constructed stream filter (an empty chain), as the big-data jobs hand their wrapped learners.
inline std::shared_ptr<Filter> preconstructedChain(const InstancesDataset& header) {
    auto chain = std::make_shared<MultiFilter>();
    chain->setFilters({});
    auto made = std::make_shared<MakePreconstructedFilter>();
    made->makePreconstructedFilter(chain);
    made->setInputFormat(header);
    return made;
}

inline const std::vector<FilterCase>& filterCases() {
    static const std::vector<FilterCase> cases{
        {"AllFilter", "iris", {}},
        {"MultiFilter", "iris", {}},
        {"NominalToBinary", "weather", {}},
        {"NumericToBinary", "iris", {}},
        {"NumericToNominal", "mtcars", {}},
        {"ReplaceMissingValues", "holes", {}},
        {"Remove", "iris", {"-R 2"}},
        {"RemoveUseless", "mtcars", {}},
        {"ReorderUnsupervised", "iris", {"-R 3,1,2,4-last"}},
        {"RemoveRange", "iris", {"-R 3-7"}},
        {"ReservoirSample", "iris", {"-Z 20"}},
        {"NormalizeAttribute", "mtcars", {"-S 2"}},
        {"Center", "mtcars", {}},
        {"Standardize", "mtcars", {}},
        {"MathVariablesTransform", "mtcars", {"-E (X-MEAN)/SD"}},
        {"NumericTransform", "mtcars", {"-R 2-4", "-M sqrt:"}},
        {"DiscretizeSupervised", "iris", {}},
        {"DiscretizeUnSupervised", "mtcars", {}},
        {"MakePreconstructedFilter", "iris", {}, preconstructedChain},
    };
    return cases;
}

// The bases, which filter nothing of their own.
inline const std::set<std::string>& notFilters() {
    static const std::set<std::string> names{"Filter"};
    return names;
}

// A library class of the registry (norvatek::Name), not one a test program registers.
inline bool libraryClass(const platform::Object& object) {
    const std::string name = object.className();
    return typeid(object).name() == "N8norvatek" + std::to_string(name.size()) + name + "E";
}

// The library classes of the registry that are T.
template <typename T>
std::vector<std::string> registeredOf() {
    std::vector<std::string> out;
    for (const auto& name : platform::ClassRegistry::names())
        if (const auto object = platform::ClassRegistry::createAs<T>(name); object && libraryClass(*object))
            out.push_back(name);
    return out;
}

// The case's filter with its options set and its input format given.
inline std::shared_ptr<Filter> configuredFilter(const FilterCase& c, const InstancesDataset& data) {
    if (c.make) return c.make(data);
    auto filter = platform::ClassRegistry::createAs<Filter>(c.name);
    EXPECT_TRUE(filter) << c.name;
    if (!filter) return nullptr;
    auto options = c.options;
    filter->setOptions(options);
    filter->setInputFormat(data);
    return filter;
}

// Every row of `data` through the filter as a later batch, one row at a time.
inline std::vector<std::vector<double>> laterBatches(Filter& filter, const InstancesDataset& data) {
    std::vector<std::vector<double>> out;
    for (const auto& row : data.enumerateInstances()) {
        filter.input(*row);
        filter.batchFinished();
        while (const auto result = filter.output()) {
            const auto& values = result->toDoubleArray();
            out.emplace_back(values.begin(), values.end());
        }
    }
    return out;
}

}  // namespace norvatek::testing
