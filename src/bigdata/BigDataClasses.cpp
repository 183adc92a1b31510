#include "bigdata/BigDataClasses.h"

#include "bigdata/PreConstructedPCA.h"
#include "bigdata/ScoringModel.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/regression/RegressionClasses.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/DataClasses.h"
#include "filters/FilterClasses.h"
#include "platform/ClassRegistry.h"
#include "text/TextClasses.h"

namespace norvatek {

void registerBigDataClasses() {
    registerDataClasses();
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    registerTreeClasses();
    registerFunctionsClasses();
    registerRegressionClasses();
    // The text learners and the word-vector filter, which the classifier job makes by their class names.
    registerTextClasses();
    // The principal-components filter of the jobs' summaries, which a filtered learner names.
    platform::ClassRegistry::add<PreConstructedPCA>();
    platform::ClassRegistry::add<ScoringModel>();
    platform::ClassRegistry::add<ClassifierScoringModel>();
}

}  // namespace norvatek
