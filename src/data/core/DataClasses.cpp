/*
 * Registers the data classes with platform::ClassRegistry in one place, from records such as Count
 * to the loaders, savers and generators. Nothing is registered on its own at program start; it
 * happens only when registerDataClasses is called, so that call has to precede any use of the
 * registry that depends on these classes.
 */
#include "data/core/DataClasses.h"

#include "data/core/AttributeProperties.h"
#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/generators/ClassificationGenerator.h"
#include "data/core/Count.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/options/Range.h"
#include "data/core/RelationalLocator.h"
#include "data/core/StringLocator.h"
#include "data/options/Tag.h"
#include "data/generators/TestInstances.h"
#include "data/io/TextDirectoryConverter.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

// Each class is passed as a template argument, so a new entry needs both its add line and an
// include that declares the class.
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
