/*
 * Enters the value, loader, saver, locator and generator classes of the data layer in the
 * platform's class registry, in one function that takes no input and returns nothing.
 */
#include "data/DataClasses.h"

#include "data/AttributeProperties.h"
#include "data/CSVLoader.h"
#include "data/CSVSaver.h"
#include "data/ClassificationGenerator.h"
#include "data/Count.h"
#include "data/Instance.h"
#include "data/InstancesDataset.h"
#include "data/Range.h"
#include "data/RelationalLocator.h"
#include "data/StringLocator.h"
#include "data/Tag.h"
#include "data/TestInstances.h"
#include "data/TextDirectoryConverter.h"
#include "data/ZoridLoader.h"
#include "data/ZoridSaver.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

// Each class is handed over as a template argument, so its declaration must be visible here
// through one of the headers above. A class added to the list needs both its include and its own
// add line.
void registerDataClasses() {
    using platform::ClassRegistry;
    ClassRegistry::add<Count>();
    ClassRegistry::add<AttributeProperties>();
    ClassRegistry::add<Instance>();
    ClassRegistry::add<InstancesDataset>();
    ClassRegistry::add<Tag>();
    ClassRegistry::add<SelectedTag>();
    ClassRegistry::add<Range>();
    ClassRegistry::add<ZoridLoader>();
    ClassRegistry::add<ZoridSaver>();
    ClassRegistry::add<TextDirectoryConverter>();
    ClassRegistry::add<AttributeLocator>();
    ClassRegistry::add<StringLocator>();
    ClassRegistry::add<RelationalLocator>();
    ClassRegistry::add<DataGenerator>();
    ClassRegistry::add<ClassificationGenerator>();
    ClassRegistry::add<TestInstances>();
    ClassRegistry::add<CSVLoader>();
    ClassRegistry::add<CSVSaver>();
}

}  // namespace norvatek
