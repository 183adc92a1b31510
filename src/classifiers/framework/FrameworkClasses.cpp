/*
 * Enters the classifier framework's classes in the platform's registry through one function that
 * passes only types and creates no objects of them itself. The list is written out by hand:
 * estimators first, then the plain text output, the base learners and the meta classifiers. A
 * class added to the framework gets in only through its own line here, with its header included
 * above.
 */
#include "classifiers/framework/FrameworkClasses.h"

#include "classifiers/framework/AbstractOutput.h"
#include "classifiers/framework/CheckEstimator.h"
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/MahalanobisEstimator.h"
#include "classifiers/framework/MultipleClassifiersCombiner.h"
#include "classifiers/framework/NDConditionalEstimator.h"
#include "classifiers/framework/NNConditionalEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "classifiers/framework/OneR.h"
#include "classifiers/framework/SingleClassifierEnhancer.h"
#include "classifiers/framework/Vote.h"
#include "classifiers/framework/ZeroR.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerClassifierFrameworkClasses() {
    using platform::ClassRegistry;
    ClassRegistry::add<Estimator>();
    ClassRegistry::add<DiscreteEstimator>();
    ClassRegistry::add<NormalEstimator>();
    ClassRegistry::add<KernelEstimator>();
    ClassRegistry::add<MahalanobisEstimator>();
    ClassRegistry::add<NDConditionalEstimator>();
    ClassRegistry::add<NNConditionalEstimator>();
    ClassRegistry::add<PlainText>();
    ClassRegistry::add<AbstractClassifier>();
    ClassRegistry::add<ZeroR>();
    ClassRegistry::add<OneR>();
    // Registration goes type by type, so this helper of the OneR header needs its own line beside
    // OneR.
    ClassRegistry::add<OneRRule>();
    ClassRegistry::add<SingleClassifierEnhancer>();
    ClassRegistry::add<IteratedSingleClassifierEnhancer>();
    ClassRegistry::add<MultipleClassifiersCombiner>();
    ClassRegistry::add<RandomizableMultipleClassifiersCombiner>();
    ClassRegistry::add<Vote>();
    ClassRegistry::add<BatchPredictorVote>();
    ClassRegistry::add<CheckEstimator>();
    // A registered base class does not stand in for its subclasses: FilteredClassifierUpdateable
    // derives from FilteredClassifier and is still listed, as are both aggregateable variants.
    ClassRegistry::add<FilteredClassifier>();
    ClassRegistry::add<FilteredClassifierUpdateable>();
    ClassRegistry::add<AggregateableFilteredClassifier>();
    ClassRegistry::add<AggregateableFilteredClassifierUpdateable>();
}

}  // namespace norvatek
