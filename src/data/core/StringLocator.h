#pragma once
// Locates the string attributes of a header and carries string values from one header to another: a
// row's string values are indices into its attribute's own list of texts, so passing the row to a header
// with lists of its own adds the texts there and rewrites the indices. Texts inside nested datasets of
// relational attributes are carried too; as relational values are carried first
// (RelationalLocator::copyRelationalValues), a row's nested dataset is looked up in the destination's list.
// Missing values stay missing and add nothing.

#include "data/core/AttributeLocator.h"

namespace norvatek {

class StringLocator : public AttributeLocator {
public:
    void stringLocator(std::shared_ptr<InstancesDataset> data) {
        attributeLocator(std::move(data), AttributeProperties::STRING);
    }
    void stringLocator(std::shared_ptr<InstancesDataset> data, long fromIndex, long toIndex) {
        attributeLocator(std::move(data), AttributeProperties::STRING, fromIndex, toIndex);
    }
    void stringLocator(std::shared_ptr<InstancesDataset> data, std::vector<long> indices) {
        attributeLocator(std::move(data), AttributeProperties::STRING, std::move(indices));
    }

    // From the row's own dataset into the destination, with one locator for both sides. The row's
    // dataset must have as many attributes as the destination ("String Variable Error" otherwise).
    static void copyStringValues(Instance& instance, InstancesDataset& destDataset,
                                 const AttributeLocator& strAtts);
    // From the source header into the destination header. instSrcCompat tells whether the row's values
    // are laid out like the source (true) or like the destination (false). Nothing happens when source and
    // destination are one dataset; locators of different shapes are refused with an alert.
    static void copyStringValues(Instance& instance, bool instSrcCompat, const InstancesDataset& srcDataset,
                                 const AttributeLocator& srcLoc, InstancesDataset& destDataset,
                                 const AttributeLocator& destLoc);

    std::string className() const override { return "StringLocator"; }

protected:
    std::shared_ptr<AttributeLocator> makeEmpty() const override { return std::make_shared<StringLocator>(); }
};

}  // namespace norvatek
