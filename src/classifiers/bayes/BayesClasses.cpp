/*
 * Enters the Bayes learners in the platform's class registry, together with the estimator row and
 * prior types that are not learners themselves. The data, filter and classifier framework
 * registrations run first, so one call here covers those groups as well as the types added below.
 * A new type of this group needs its own add line here.
 */
#include "classifiers/bayes/BayesClasses.h"

#include "classifiers/bayes/AODE.h"
#include "classifiers/bayes/BayesianLogisticRegression.h"
#include "classifiers/bayes/HNB.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/bayes/NaiveBayesMultinomial.h"
#include "classifiers/bayes/Prior.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "data/core/DataClasses.h"
#include "filters/FilterClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerBayesClasses() {
    registerDataClasses();
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    using platform::ClassRegistry;
    ClassRegistry::add<EstimatorRow>();
    ClassRegistry::add<NaiveBayes>();
    ClassRegistry::add<NaiveBayesUpdateable>();
    ClassRegistry::add<NaiveBayesMultinomial>();
    ClassRegistry::add<ComplementNaiveBayes>();
    ClassRegistry::add<HNB>();
    ClassRegistry::add<AODE>();
    ClassRegistry::add<AODEsr>();
    ClassRegistry::add<WAODE>();
    ClassRegistry::add<BayesianLogisticRegression>();
    ClassRegistry::add<Prior>();
    ClassRegistry::add<GaussianPriorImpl>();
    ClassRegistry::add<LaplacePriorImpl>();
}

}  // namespace norvatek
