#include "attributeselection/AttributeSelectionClasses.h"

#include "attributeselection/ASEvaluation.h"
#include "attributeselection/ASSearch.h"
#include "attributeselection/AttributeSelection.h"
#include "attributeselection/BestFirst.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/Ranker.h"
#include "filters/FilterClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerAttributeSelectionClasses() {
    using platform::ClassRegistry;
    registerFilterClasses();
    ClassRegistry::add<ASEvaluation>();
    ClassRegistry::add<ASSearch>();
    ClassRegistry::add<GreedyStepwise>();
    ClassRegistry::add<BestFirst>();
    ClassRegistry::add<Ranker>();
    ClassRegistry::add<AttributeSelection>();
}

}  // namespace norvatek
