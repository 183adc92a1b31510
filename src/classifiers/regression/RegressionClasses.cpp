#include "classifiers/regression/RegressionClasses.h"

#include "classifiers/regression/LeastMedianLinearRegression.h"
#include "classifiers/regression/LinearRegression.h"
#include "classifiers/regression/PaceRegression.h"
#include "filters/FilterClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerRegressionClasses() {
    using platform::ClassRegistry;
    registerFilterClasses();
    ClassRegistry::add<LinearRegression>();
    ClassRegistry::add<LeastMedianLinearRegression>();
    ClassRegistry::add<PaceRegression>();
}

}  // namespace norvatek
