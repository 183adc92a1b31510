#pragma once
// The registry and the small datasets the sweeps of the data invariants walk: the shared named datasets of
// the registry walks (filters/FilterCases.h) and a two-class one.

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/regression/RegressionClasses.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/InstancesDataset.h"
#include "filters/FilterCases.h"
#include "filters/FilterClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing::sweep {

inline void registerAll() {
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTreeClasses();
    registerFunctionsClasses();
    registerRegressionClasses();
}

template <typename T>
std::vector<std::string> registered() {
    return registeredOf<T>();
}

// The two iris species that overlap (versicolor, virginica): a two-class problem of 100 rows.
inline std::shared_ptr<InstancesDataset> twoSpecies() {
    const auto iris = testing::dataNamed("iris");
    AttributeList attributes;
    for (long a = 0; a < 4; ++a) attributes.push_back(AttributeProperties::numeric(iris->attributeIndex(a)->name()));
    attributes.push_back(AttributeProperties::nominal("class", {"versicolor", "virginica"}));
    auto data = InstancesDataset::create("iris2", std::move(attributes));
    for (const auto& row : iris->enumerateInstances()) {
        if (row->classValue() < 1.0) continue;
        auto values = row->toDoubleArray();
        values[4] -= 1.0;
        data->add(*Instance::make(1.0, std::vector<double>(values.begin(), values.end())));
    }
    data->setClassIndex(4);
    return data;
}

// A copy of the named data: those of filters/FilterCases.h (iris, cancer, weather, mtcars, holes) and iris2.
inline std::shared_ptr<InstancesDataset> dataNamed(const std::string& name) {
    return name == "iris2" ? twoSpecies() : testing::dataNamed(name);
}

}  // namespace norvatek::testing::sweep
