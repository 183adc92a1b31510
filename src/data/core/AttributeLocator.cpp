/*
 * Builds a locator's flags and nested locators from a dataset header, and uses them to rewrite the
 * index values of rows that move to another header. The attributeLocator overloads all end in
 * initialize, which stores the inputs, runs locate and then derives the two position lists.
 * copyValues walks the lists of source and destination in step, pairing entries by their order,
 * and calls itself for the rows of nested datasets. Decoding an archive that holds a header runs
 * initialize again.
 */
#include "data/core/AttributeLocator.h"

#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <numeric>

namespace norvatek {

void AttributeLocator::attributeLocator(std::shared_ptr<InstancesDataset> data, long type) {
    // Read before `data` is moved from below. A null dataset gives -1, so the range 0 to -1 comes
    // out empty.
    const long last = data ? data->numAttributes() - 1 : -1;
    attributeLocator(std::move(data), type, 0, last);
}

void AttributeLocator::attributeLocator(std::shared_ptr<InstancesDataset> data, long type, long fromIndex,
                                        long toIndex) {
    // Clamped at 0, as a negative length would turn into a huge unsigned size: 2 to 4 gives the
    // three indices 2, 3, 4, and 3 to 1 gives none.
    std::vector<long> indices(static_cast<std::size_t>(std::max(toIndex - fromIndex + 1, 0L)));
    std::iota(indices.begin(), indices.end(), fromIndex);
    initialize(std::move(data), type, std::move(indices));
}

void AttributeLocator::attributeLocator(std::shared_ptr<InstancesDataset> data, long type,
                                        std::vector<long> indices) {
    initialize(std::move(data), type, std::move(indices));
}

void AttributeLocator::initialize(std::shared_ptr<InstancesDataset> data, long type,
                                  std::vector<long> indices) {
    m_Data = std::move(data);
    m_Type = type;
    m_AllowedIndices = std::move(indices);
    // The order matters: locate reads the three fields set above, and find reads the flags and
    // locators that locate fills.
    locate();
    m_Indices = find(true);
    m_LocatorIndices = find(false);
}

void AttributeLocator::locate() {
    m_Attributes.clear();
    m_Locators.clear();
    if (!m_Data) return;
    for (long index : m_AllowedIndices) {
        const auto& attribute = m_Data->attributeIndex(index);
        std::shared_ptr<AttributeLocator> nested;
        // The nested locator looks for the same kind among all attributes of the nested header,
        // and so on down through deeper relations. Other attributes get a null entry, which keeps
        // m_Locators and m_Attributes aligned with m_AllowedIndices.
        if (attribute->isRelationValued() && attribute->relation()) {
            nested = std::make_shared<AttributeLocator>();
            nested->attributeLocator(attribute->relation(), m_Type);
        }
        m_Locators.push_back(std::move(nested));
        m_Attributes.push_back(attribute->type() == m_Type);
    }
}

std::vector<long> AttributeLocator::find(bool findAtts) const {
    std::vector<long> positions;
    for (std::size_t p = 0; p < m_Attributes.size(); ++p)
        if (findAtts ? m_Attributes[p] : m_Locators[p] != nullptr) positions.push_back(static_cast<long>(p));
    return positions;
}

const std::shared_ptr<AttributeLocator>& AttributeLocator::getLocator(long position) const {
    return m_Locators.at(static_cast<std::size_t>(position));
}

// With allowed indices 2, 5, 7, position 1 gives 5. A position outside the list throws
// std::out_of_range.
long AttributeLocator::getActualIndex(long position) const {
    return m_AllowedIndices.at(static_cast<std::size_t>(position));
}

// The header takes no part in the order. Length counts before content, so the list 9 comes before
// the list 1, 2.
int AttributeLocator::compareTo(const AttributeLocator& other) const {
    if (m_Type != other.m_Type) return m_Type < other.m_Type ? -1 : 1;
    if (m_AllowedIndices.size() != other.m_AllowedIndices.size())
        return m_AllowedIndices.size() < other.m_AllowedIndices.size() ? -1 : 1;
    for (std::size_t p = 0; p < m_AllowedIndices.size(); ++p)
        if (m_AllowedIndices[p] != other.m_AllowedIndices[p])
            return m_AllowedIndices[p] < other.m_AllowedIndices[p] ? -1 : 1;
    return 0;
}

std::string AttributeLocator::toString() const {
    std::string out;
    for (bool located : m_Attributes) out += located ? '1' : '0';
    return out;
}

std::shared_ptr<AttributeLocator> AttributeLocator::copy() const {
    // makeEmpty is virtual, so a subclass can supply the object; the fields are then copied
    // directly, without running locate again.
    auto copy = makeEmpty();
    copy->m_AllowedIndices = m_AllowedIndices;
    copy->m_Attributes = m_Attributes;
    copy->m_Type = m_Type;
    copy->m_Data = m_Data;
    copy->m_Indices = m_Indices;
    copy->m_LocatorIndices = m_LocatorIndices;
    for (const auto& nested : m_Locators) copy->m_Locators.push_back(nested ? nested->copy() : nullptr);
    return copy;
}

void AttributeLocator::copyValues(Instance& instance, InstancesDataset& destDataset,
                                  const AttributeLocator& locator, const CopyValue& copyValue,
                                  const CopyTexts& texts) {
    const InstancesDataset* source = instance.dataset();
    // One locator serves both sides here, so its indices have to exist in both headers.
    if (!source) {
        platform::alert(texts.title, texts.noDataset);
    } else if (source->numAttributes() != destDataset.numAttributes()) {
        platform::alert(texts.title, texts.numberDiffers);
    } else {
        copyValues(instance, true, *source, locator, destDataset, locator, copyValue, texts);
    }
}

void AttributeLocator::copyValues(Instance& instance, bool instSrcCompat, const InstancesDataset& srcDataset,
                                  const AttributeLocator& srcLoc, InstancesDataset& destDataset,
                                  const AttributeLocator& destLoc, const CopyValue& copyValue,
                                  const CopyTexts& texts) {
    if (&srcDataset == &destDataset) return;
    // The loops below use one counter for both lists, so unequal lengths would read past the end
    // of the shorter one.
    if (srcLoc.m_Indices.size() != destLoc.m_Indices.size()) {
        platform::alert(texts.title, texts.attributesDiffer);
        return;
    }
    if (srcLoc.m_LocatorIndices.size() != destLoc.m_LocatorIndices.size()) {
        platform::alert(texts.title, texts.locatorsDiffer);
        return;
    }
    // The locator whose positions match the row's layout.
    const AttributeLocator& layout = instSrcCompat ? srcLoc : destLoc;

    for (std::size_t i = 0; i < srcLoc.m_Indices.size(); ++i) {
        // m_Indices holds positions, not attribute indices: with allowed indices 1 and 4, position
        // 1 leads to attribute 4.
        const long k = layout.getActualIndex(layout.m_Indices[i]);
        if (instance.isMissing(k)) continue;
        const auto& source = srcDataset.attributeIndex(srcLoc.getActualIndex(srcLoc.m_Indices[i]));
        const auto& dest = destDataset.attributeIndex(destLoc.getActualIndex(destLoc.m_Indices[i]));
        // The row's index is replaced by the destination's: if the text at 3 in the source stands
        // at 0 in the destination, the row's 3 becomes 0.
        instance.setValue(
            k, static_cast<double>(copyValue(*source, *dest, static_cast<long>(instance.valueIndex(k)))));
    }

    for (std::size_t i = 0; i < srcLoc.m_LocatorIndices.size(); ++i) {
        const long k = layout.getActualIndex(layout.m_LocatorIndices[i]);
        if (instance.isMissing(k)) continue;
        const long destPosition = destLoc.m_LocatorIndices[i];
        const auto nested = destDataset.attributeIndex(destLoc.getActualIndex(destPosition))
                                ->relation(static_cast<long>(instance.valueIndex(k)));
        const AttributeLocator& nestedSource = *srcLoc.getLocator(srcLoc.m_LocatorIndices[i]);
        const AttributeLocator& nestedDest = *destLoc.getLocator(destPosition);
        // relation() gives null when the row's index lies outside the destination's list; such a
        // value is passed over and the loop goes on.
        if (!nested || !nestedSource.m_Data || !nestedDest.m_Data) continue;
        for (const auto& row : nested->enumerateInstances())
            if (row)
                copyValues(*row, instSrcCompat, *nestedSource.m_Data, nestedSource, *nestedDest.m_Data,
                           nestedDest, copyValue, texts);
    }
}

void AttributeLocator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_Type, "Type");
    const std::vector<int> indices(m_AllowedIndices.begin(), m_AllowedIndices.end());
    coder.encodeInts(indices, "AllowedIndices");
    coder.encodeObject(m_Data.get(), "Data");
}

void AttributeLocator::initWithCoder(platform::KeyedUnarchiver& coder) {
    // Decoded ahead of the indices, because its attribute count is the bound they are read with.
    auto data = coder.decodeObjectOfClass<InstancesDataset>("Data");
    // Each index names an attribute of the data it locates in.
    const auto indices = data ? coder.decodeIndices("AllowedIndices", data->numAttributes())
                              : coder.decodeInts("AllowedIndices");
    const long type = static_cast<long>(coder.decodeInt("Type"));
    if (data) {
        initialize(std::move(data), type, std::vector<long>(indices.begin(), indices.end()));
    } else {
        // With no header there is nothing to locate in, so the flags and position lists are not
        // rebuilt.
        m_Type = type;
        m_AllowedIndices.assign(indices.begin(), indices.end());
    }
}

}  // namespace norvatek
