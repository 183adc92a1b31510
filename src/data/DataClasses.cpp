#include "data/DataClasses.h"

#include "data/Count.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerDataClasses() {
    using platform::ClassRegistry;
    ClassRegistry::add<Count>();
}

}  // namespace norvatek
