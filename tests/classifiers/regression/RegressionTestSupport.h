#pragma once
// Datasets and helpers shared by the regression model tests.

#include "classifiers/regression/RegressionClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "matrix/Matrix.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing {

using Attr = AttributeProperties;
using Values = std::vector<double>;

inline void registerClasses() {
    static const bool done = [] {
        registerRegressionClasses();
        return true;
    }();
    (void)done;
}

// A CSV fixture with the class at `classIndex`.
inline std::shared_ptr<InstancesDataset> fixture(const std::string& relativePath, long classIndex) {
    registerClasses();
    auto ds = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/" + relativePath);
    if (ds) ds->setClassIndex(classIndex);
    return ds;
}

// mtcars with mpg (attribute 0) as the class.
inline std::shared_ptr<InstancesDataset> mtcars() {
    return fixture("filters/mtcars.csv", 0);
}

// A dataset of numeric attributes named by `names`, these rows (weight 1) and the class at classIndex.
inline std::shared_ptr<InstancesDataset> numericData(const std::vector<std::string>& names,
                                                     const std::vector<Values>& rows, long classIndex) {
    registerClasses();
    AttributeList attributes;
    for (const auto& name : names) attributes.push_back(Attr::numeric(name));
    auto ds = InstancesDataset::create("data", std::move(attributes));
    for (const auto& values : rows) ds->add(*Instance::make(1.0, values));
    ds->setClassIndex(classIndex);
    return ds;
}

// A matrix of these rows, and a one-column matrix of these values.
inline Matrix matrixOf(const std::vector<Values>& rows) {
    Matrix m(static_cast<long>(rows.size()), static_cast<long>(rows.front().size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m.set(static_cast<long>(i), static_cast<long>(j), rows[i][j]);
    return m;
}

inline Matrix columnOf(const Values& values) {
    Matrix m;
    m.matrixArray(values);
    return m;
}

template <typename T>
std::shared_ptr<T> archiveCopy(const T& object) {
    return platform::copyByArchiving<T>(object);
}

inline void expectNear(const Values& actual, const Values& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << "at " << i;
        else
            EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0, std::fabs(expected[i]))) << "at " << i;
    }
}

}  // namespace norvatek::testing
