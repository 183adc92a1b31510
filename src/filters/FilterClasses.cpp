/*
 * Lists the filter classes, the base included, for the platform's class registry, after the data
 * classes that their archives contain.
 */
#include "filters/FilterClasses.h"

#include "data/core/DataClasses.h"
#include "filters/AllFilter.h"
#include "filters/Center.h"
#include "filters/DiscretizeSupervised.h"
#include "filters/DiscretizeUnSupervised.h"
#include "filters/MathVariablesTransform.h"
#include "filters/NormalizeAttribute.h"
#include "filters/NumericTransform.h"
#include "filters/Remove.h"
#include "filters/RemoveRange.h"
#include "filters/RemoveUseless.h"
#include "filters/ReorderUnsupervised.h"
#include "filters/ReservoirSample.h"
#include "filters/MakePreconstructedFilter.h"
#include "filters/MultiFilter.h"
#include "filters/NominalToBinary.h"
#include "filters/NumericToBinary.h"
#include "filters/NumericToNominal.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

// A filter class added later needs its header above and a line of its own here, or it stays
// unknown to the registry.
void registerFilterClasses() {
    using platform::ClassRegistry;
    registerDataClasses();
    // The base can be created by itself and has its own class name, so it is registered like the
    // others.
    ClassRegistry::add<Filter>();
    ClassRegistry::add<AllFilter>();
    ClassRegistry::add<MultiFilter>();
    ClassRegistry::add<MakePreconstructedFilter>();
    ClassRegistry::add<NominalToBinary>();
    ClassRegistry::add<NumericToBinary>();
    ClassRegistry::add<NumericToNominal>();
    ClassRegistry::add<ReplaceMissingValues>();
    ClassRegistry::add<Remove>();
    ClassRegistry::add<RemoveUseless>();
    ClassRegistry::add<ReorderUnsupervised>();
    ClassRegistry::add<RemoveRange>();
    ClassRegistry::add<ReservoirSample>();
    ClassRegistry::add<NormalizeAttribute>();
    ClassRegistry::add<Center>();
    // No header above is named after this class; its declaration comes in through one of the
    // others, so an include that looks unused may be needed here.
    ClassRegistry::add<Standardize>();
    ClassRegistry::add<MathVariablesTransform>();
    ClassRegistry::add<NumericTransform>();
    ClassRegistry::add<DiscretizeSupervised>();
    ClassRegistry::add<DiscretizeUnSupervised>();
}

}  // namespace norvatek
