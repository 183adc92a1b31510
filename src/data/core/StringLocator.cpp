/*
 * Carries texts between headers by giving copyValues a function that transfers one string value
 * and the alert texts for strings; both overloads share the pair.
 */
#include "data/core/StringLocator.h"

#include "data/Messages.h"

namespace norvatek {
namespace {

// Matched by position with the members of CopyTexts, so the order matters; built once, on the
// first call.
const AttributeLocator::CopyTexts& stringTexts() {
    static const AttributeLocator::CopyTexts texts{
        datamsg::kStringVariableError, datamsg::kStringIndicesDiffer, datamsg::kStringLocatorIndicesDiffer,
        datamsg::kStringNoDataset, datamsg::kStringNumberOfVariablesDiffer};
    return texts;
}

// The incoming value indexes the source's list of texts. The answer indexes the destination's
// list, and the row needs that one under its new header.
long copyText(const AttributeProperties& source, AttributeProperties& dest, long value) {
    return dest.addStringValue(source, value);
}

}  // namespace

void StringLocator::copyStringValues(Instance& instance, InstancesDataset& destDataset,
                                     const AttributeLocator& strAtts) {
    copyValues(instance, destDataset, strAtts, copyText, stringTexts());
}

void StringLocator::copyStringValues(Instance& instance, bool instSrcCompat,
                                     const InstancesDataset& srcDataset, const AttributeLocator& srcLoc,
                                     InstancesDataset& destDataset, const AttributeLocator& destLoc) {
    copyValues(instance, instSrcCompat, srcDataset, srcLoc, destDataset, destLoc, copyText, stringTexts());
}

}  // namespace norvatek
