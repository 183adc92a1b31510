/*
 * Enters the regression model types in the platform's class registry through one function, which
 * first has the filter and matrix classes registered by their own functions.
 */
#include "classifiers/regression/RegressionClasses.h"

#include "classifiers/regression/LeastMedianLinearRegression.h"
#include "classifiers/regression/LinearRegression.h"
#include "classifiers/regression/LogisticBase.h"
#include "classifiers/regression/LogisticRegression.h"
#include "classifiers/regression/MultinomialLogisticRegression.h"
#include "classifiers/regression/PaceRegression.h"
#include "classifiers/regression/SimpleLinearRegressionModels.h"
#include "filters/FilterClasses.h"
#include "matrix/MatrixClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerRegressionClasses() {
    using platform::ClassRegistry;
    registerFilterClasses();
    registerMatrixClasses();
    // Each model type has its own line here; a new one that is left out is not registered by this
    // function, even if its header is included.
    ClassRegistry::add<LinearRegression>();
    ClassRegistry::add<LeastMedianLinearRegression>();
    ClassRegistry::add<PaceRegression>();
    ClassRegistry::add<MultinomialLogisticRegression>();
    ClassRegistry::add<SimpleLinearRegressionModels>();
    ClassRegistry::add<LogisticBase>();
    ClassRegistry::add<LogisticRegression>();
}

}  // namespace norvatek
