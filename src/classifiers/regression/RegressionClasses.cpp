#include "classifiers/regression/RegressionClasses.h"

#include "classifiers/regression/LeastMedianLinearRegression.h"
#include "classifiers/regression/LinearRegression.h"
#include "filters/FilterClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerRegressionClasses() {
    using platform::ClassRegistry;
    registerFilterClasses();
    ClassRegistry::add<LinearRegression>();
    ClassRegistry::add<LeastMedianLinearRegression>();
}

}  // namespace norvatek
