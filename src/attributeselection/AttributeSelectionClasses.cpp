/*
 * Fills the class registry with the searches, the evaluators and the selection filter, together
 * with the filter, classifier framework and matrix classes they rely on.
 */
#include "attributeselection/AttributeSelectionClasses.h"

#include "attributeselection/ASEvaluation.h"
#include "attributeselection/ASSearch.h"
#include "attributeselection/AttributeSelection.h"
#include "attributeselection/BestFirst.h"
#include "attributeselection/CfsSubsetEval.h"
#include "attributeselection/CorrelationAttributeEval.h"
#include "attributeselection/GainRatioAttributeEval.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/InfoGainAttributeEval.h"
#include "attributeselection/OneRattributeEval.h"
#include "attributeselection/PrincipalComponents.h"
#include "attributeselection/Ranker.h"
#include "attributeselection/ReliefFAttributeEval.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "filters/FilterClasses.h"
#include "matrix/MatrixClasses.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

// Must run before an evaluator or search is created by name or read from an archive. A new
// evaluator or search has to be registered too, or its name will not be found.
void registerAttributeSelectionClasses() {
    using platform::ClassRegistry;
    registerFilterClasses();
    registerClassifierFrameworkClasses();
    // A built principal-components transformer archives its matrices.
    registerMatrixClasses();
    ClassRegistry::add<ASEvaluation>();
    ClassRegistry::add<ASSearch>();
    ClassRegistry::add<GreedyStepwise>();
    ClassRegistry::add<BestFirst>();
    ClassRegistry::add<Ranker>();
    ClassRegistry::add<AttributeSelection>();
    // AttributeSelection::resetOptions creates its default evaluator under this class's name, so
    // the filter depends on this entry.
    ClassRegistry::add<CfsSubsetEval>();
    ClassRegistry::add<InfoGainAttributeEval>();
    ClassRegistry::add<GainRatioAttributeEval>();
    ClassRegistry::add<OneRattributeEval>();
    ClassRegistry::add<CorrelationAttributeEval>();
    ClassRegistry::add<ReliefFAttributeEval>();
    ClassRegistry::add<PrincipalComponents>();
}

}  // namespace norvatek
