#pragma once
// Finds, among a chosen set of attribute positions of a dataset header, the attributes of one kind, and
// keeps a nested locator for every relational attribute among them so that values inside nested datasets
// are reached too. Filters use string and relational locators to carry string and relational values from
// one header to another (StringLocator, RelationalLocator).
//
// "Positions" below are indices into the list of allowed attribute indices; getActualIndex turns one into
// the attribute's index in the header.
//
// A locator's state follows from its header, kind and allowed indices, so copies and archives keep those
// three and rebuild or copy the rest.

#include "data/core/InstancesDataset.h"
#include "platform/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class AttributeLocator : public platform::Codable {
public:
    AttributeLocator() = default;

    // ---- Initializing messages ------------------------------------------------------------------------
    // Among all attributes of the header.
    void attributeLocator(std::shared_ptr<InstancesDataset> data, long type);
    // Among the attributes fromIndex .. toIndex (none when toIndex < fromIndex).
    void attributeLocator(std::shared_ptr<InstancesDataset> data, long type, long fromIndex, long toIndex);
    // Among the attributes at these indices, in this order.
    void attributeLocator(std::shared_ptr<InstancesDataset> data, long type, std::vector<long> indices);
    void initialize(std::shared_ptr<InstancesDataset> data, long type, std::vector<long> indices);
    // Rebuilds the flags and nested locators from the header.
    void locate();

    // ---- Questions --------------------------------------------------------------------------------------
    // true: the positions whose attribute is of the located kind; false: the positions that hold a nested
    // locator; both ascending.
    std::vector<long> find(bool findAtts) const;
    long getType() const { return m_Type; }
    const std::vector<long>& getAllowedIndices() const { return m_AllowedIndices; }
    const std::shared_ptr<InstancesDataset>& getData() const { return m_Data; }
    const std::vector<long>& getAttributeIndices() const { return m_Indices; }
    const std::vector<long>& getLocatorIndices() const { return m_LocatorIndices; }
    // The nested locator at the position, nullptr when it holds none.
    const std::shared_ptr<AttributeLocator>& getLocator(long position) const;
    long getActualIndex(long position) const;
    // Orders by kind, then by the number of allowed indices, then by the indices themselves.
    int compareTo(const AttributeLocator& other) const;
    bool equals(const AttributeLocator& other) const { return compareTo(other) == 0; }
    // One digit per position: 1 when its attribute is of the located kind, else 0.
    std::string toString() const;

    // ---- Copies and keyed archive: "Type", "AllowedIndices", "Data" ------------------------------------
    // A locator of the same class over the same header, kind and indices, with nested locators of its own.
    std::shared_ptr<AttributeLocator> copy() const;
    std::string className() const override { return "AttributeLocator"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    // Rebuilds the located attributes from the archived header.
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // The alerts of one kind of value copy.
    struct CopyTexts {
        const char* title;
        const char* attributesDiffer;  // the locators locate different numbers of attributes
        const char* locatorsDiffer;    // ... or hold different numbers of nested locators
        const char* noDataset;         // the row has no dataset
        const char* numberDiffers;     // the row's dataset and the destination differ in size
    };
    // The destination's index for the source attribute's value at `value`.
    using CopyValue =
        std::function<long(const AttributeProperties& source, AttributeProperties& dest, long value)>;

protected:
    virtual std::shared_ptr<AttributeLocator> makeEmpty() const {
        return std::make_shared<AttributeLocator>();
    }

    // The value copy shared by string and relational locators: every located value that is present is
    // rewritten by `copyValue`, then the rows of nested datasets are copied the same way. Relational values
    // are carried before string values, so a nested dataset is looked up in the destination's list.
    static void copyValues(Instance& instance, bool instSrcCompat, const InstancesDataset& srcDataset,
                           const AttributeLocator& srcLoc, InstancesDataset& destDataset,
                           const AttributeLocator& destLoc, const CopyValue& copyValue,
                           const CopyTexts& texts);
    // From the row's own dataset, with one locator for both sides.
    static void copyValues(Instance& instance, InstancesDataset& destDataset, const AttributeLocator& locator,
                           const CopyValue& copyValue, const CopyTexts& texts);

private:
    std::vector<long> m_AllowedIndices;
    std::vector<bool> m_Attributes;
    std::vector<std::shared_ptr<AttributeLocator>> m_Locators;
    long m_Type = -1;
    std::shared_ptr<InstancesDataset> m_Data;
    std::vector<long> m_Indices;
    std::vector<long> m_LocatorIndices;
};

}  // namespace norvatek
