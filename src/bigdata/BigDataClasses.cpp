#include "bigdata/BigDataClasses.h"

#include "bigdata/ScoringModel.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/regression/RegressionClasses.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/DataClasses.h"
#include "filters/FilterClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerBigDataClasses() {
    registerDataClasses();
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTreeClasses();
    registerFunctionsClasses();
    registerRegressionClasses();
    platform::ClassRegistry::add<ScoringModel>();
    platform::ClassRegistry::add<ClassifierScoringModel>();
}

}  // namespace norvatek
