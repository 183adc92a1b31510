/*
 * Carries nested datasets between headers by giving copyValues the two things particular to
 * relational values: copyRelation, which transfers one value, and the alert texts. Both overloads
 * pass the same pair and differ only in how the source side is described.
 */
#include "data/core/RelationalLocator.h"

#include "data/Messages.h"

namespace norvatek {
namespace {

// The texts are matched by position, so their order must follow that of CopyTexts. The static is
// built on the first call and the reference stays valid afterwards.
const AttributeLocator::CopyTexts& relationalTexts() {
    static const AttributeLocator::CopyTexts texts{
        datamsg::kRelationalAttributeError, datamsg::kRelationalAttributesDiffer,
        datamsg::kRelationalIndicesDiffer, datamsg::kRelationalNoDataset,
        datamsg::kRelationalNumberOfAttributesDiffer};
    return texts;
}

// The nested dataset itself moves into the destination's list (once: equal objects share an index).
long copyRelation(const AttributeProperties& source, AttributeProperties& dest, long value) {
    // The incoming value is a position in the source attribute's list only, so the position in the
    // destination's list is handed back to replace it.
    return dest.addRelation(source.relation(value));
}

}  // namespace

void RelationalLocator::copyRelationalValues(Instance& instance, InstancesDataset& destDataset,
                                             const AttributeLocator& strAtts) {
    copyValues(instance, destDataset, strAtts, copyRelation, relationalTexts());
}

void RelationalLocator::copyRelationalValues(Instance& instance, bool instSrcCompat,
                                             const InstancesDataset& srcDataset,
                                             const AttributeLocator& srcLoc, InstancesDataset& destDataset,
                                             const AttributeLocator& destLoc) {
    copyValues(instance, instSrcCompat, srcDataset, srcLoc, destDataset, destLoc, copyRelation,
               relationalTexts());
}

}  // namespace norvatek
