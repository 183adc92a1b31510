#include "filters/FilterClasses.h"

#include "data/core/DataClasses.h"
#include "filters/AllFilter.h"
#include "filters/MakePreconstructedFilter.h"
#include "filters/MultiFilter.h"
#include "filters/NominalToBinary.h"
#include "filters/NumericToBinary.h"
#include "filters/NumericToNominal.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerFilterClasses() {
    using platform::ClassRegistry;
    registerDataClasses();
    ClassRegistry::add<Filter>();
    ClassRegistry::add<AllFilter>();
    ClassRegistry::add<MultiFilter>();
    ClassRegistry::add<MakePreconstructedFilter>();
    ClassRegistry::add<NominalToBinary>();
    ClassRegistry::add<NumericToBinary>();
    ClassRegistry::add<NumericToNominal>();
    ClassRegistry::add<ReplaceMissingValues>();
}

}  // namespace norvatek
