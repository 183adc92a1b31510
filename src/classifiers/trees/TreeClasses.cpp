/*
 * Adds REPTree to the class registry when registerTreeClasses is called.
 */
#include "classifiers/trees/TreeClasses.h"

#include "classifiers/trees/REPTree.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerTreeClasses() {
    platform::ClassRegistry::add<REPTree>();
}

}  // namespace norvatek
