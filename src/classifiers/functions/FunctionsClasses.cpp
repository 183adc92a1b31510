/*
 * Adds SGD to the class registry after the data, filter and framework classes, whose objects an
 * SGD archive holds: header, filters and members.
 */
#include "classifiers/functions/FunctionsClasses.h"

#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/functions/SGD.h"
#include "data/core/DataClasses.h"
#include "filters/FilterClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerFunctionsClasses() {
    registerDataClasses();
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    platform::ClassRegistry::add<SGD>();
}

}  // namespace norvatek
