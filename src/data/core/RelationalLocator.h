#pragma once
// Locates the relational attributes of a header and carries relational values (nested datasets) from one
// header to another: the nested dataset is added to the destination attribute's list and the row's index
// rewritten. Relational values inside nested datasets are carried too. Missing values stay missing.

#include "data/core/AttributeLocator.h"

namespace norvatek {

class RelationalLocator : public AttributeLocator {
public:
    void relationalLocator(std::shared_ptr<InstancesDataset> data) {
        attributeLocator(std::move(data), AttributeProperties::RELATIONAL);
    }
    void relationalLocator(std::shared_ptr<InstancesDataset> data, long fromIndex, long toIndex) {
        attributeLocator(std::move(data), AttributeProperties::RELATIONAL, fromIndex, toIndex);
    }
    void relationalLocator(std::shared_ptr<InstancesDataset> data, std::vector<long> indices) {
        attributeLocator(std::move(data), AttributeProperties::RELATIONAL, std::move(indices));
    }

    // As StringLocator's copies, with the alerts titled "Relational Attribute Error".
    static void copyRelationalValues(Instance& instance, InstancesDataset& destDataset,
                                     const AttributeLocator& strAtts);
    static void copyRelationalValues(Instance& instance, bool instSrcCompat,
                                     const InstancesDataset& srcDataset, const AttributeLocator& srcLoc,
                                     InstancesDataset& destDataset, const AttributeLocator& destLoc);

    std::string className() const override { return "RelationalLocator"; }

protected:
    std::shared_ptr<AttributeLocator> makeEmpty() const override {
        return std::make_shared<RelationalLocator>();
    }
};

}  // namespace norvatek
