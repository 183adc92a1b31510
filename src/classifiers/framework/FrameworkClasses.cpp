#include "classifiers/framework/FrameworkClasses.h"

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/AbstractOutput.h"
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/MahalanobisEstimator.h"
#include "classifiers/framework/NDConditionalEstimator.h"
#include "classifiers/framework/NNConditionalEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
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
    ClassRegistry::add<AbstractClassifier>();
    ClassRegistry::add<PlainText>();
}

}  // namespace norvatek
