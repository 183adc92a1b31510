#pragma once
// Small datasets and fixture loading shared by the filter tests.

#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "filters/FilterClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace norvatek::testing {

using Attr = AttributeProperties;
using Values = std::vector<double>;
inline const double NA = std::nan("");

// Registers the classes once per test program (archives and class lookup need them).
inline void registerClasses() {
    static const bool done = [] {
        registerFilterClasses();
        return true;
    }();
    (void)done;
}

// A dataset named "data" with these attributes and rows (weight 1).
inline std::shared_ptr<InstancesDataset> dataset(AttributeList attributes, const std::vector<Values>& rows,
                                                 long classIndex = -1) {
    auto ds = InstancesDataset::create("data", std::move(attributes));
    for (const auto& values : rows) ds->add(*Instance::make(1.0, values));
    ds->setClassIndex(classIndex);
    return ds;
}

// One numeric column "x".
inline std::shared_ptr<InstancesDataset> column(const Values& values) {
    std::vector<Values> rows;
    for (double v : values) rows.push_back({v});
    return dataset({Attr::numeric("x")}, rows);
}

inline std::shared_ptr<InstancesDataset> fixture(const std::string& name) {
    registerClasses();
    return DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/filters/" + name);
}

// Every row's values, in order.
inline std::vector<Values> rowsOf(const InstancesDataset& ds) {
    std::vector<Values> rows;
    for (const auto& row : ds.enumerateInstances()) rows.push_back(row->toDoubleArray());
    return rows;
}

inline std::vector<std::string> namesOf(const InstancesDataset& ds) {
    std::vector<std::string> names;
    for (const auto& a : ds.enumerateAttributes()) names.push_back(a->name());
    return names;
}

// Equal values, NaN matching NaN.
inline void expectSameValues(const Values& actual, const Values& expected, double tolerance = 0.0) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << "at " << i;
        else
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
    }
}

}  // namespace norvatek::testing
