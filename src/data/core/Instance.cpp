/*
 * Builds rows of doubles and gives them typed access, class handling, text conversion, resizing
 * and archiving. A position leads straight to a value, while whatever needs meaning goes through
 * an attribute, which is passed in or looked up in the dataset the row refers to. Methods that
 * cannot work without that dataset call requireDataset or requireClass first and, after the alert,
 * answer a fallback such as the missing value, null or -1. The building methods leave the row
 * free, so the reference has to be set after them. deleteAttributeAt and insertAttributeAt refuse
 * while it is set, because a row must stay as long as its header.
 */
#include "data/core/Instance.h"
#include "platform/NumberText.h"

#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "data/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdlib>
#include "platform/Index.h"

namespace norvatek {
namespace {

// The value truncated to a position of a value list.
long valuePosition(double value) {
    // Callers rule out NaN first, as converting it to an integer is undefined. A stored 2.0 gives
    // position 2, and a fraction is cut toward zero, so 2.9 gives 2 as well.
    return static_cast<long>(std::trunc(value));
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------

void Instance::instance(const Instance& source) {
    m_AttValues = source.m_AttValues;
    m_Weight = source.m_Weight;
    m_Dataset = nullptr;
}

void Instance::instance(double weight, std::vector<double> attValues) {
    m_AttValues.assign(attValues);
    m_Weight = weight;
    m_Dataset = nullptr;
}

void Instance::instanceInBlock(double weight, std::span<double> storage) {
    m_AttValues.borrow(storage);
    m_Weight = weight;
    m_Dataset = nullptr;
}

void Instance::instanceAttribute(long numValues) {
    m_AttValues = RowValues(at(std::max(numValues, 0L)), MISSING_VALUE);
    m_Weight = 1.0;
    m_Dataset = nullptr;
}

std::shared_ptr<Instance> Instance::make(double weight, std::vector<double> attValues) {
    auto row = std::make_shared<Instance>();
    row->instance(weight, std::move(attValues));
    return row;
}

std::shared_ptr<Instance> Instance::copy() const {
    auto row = std::make_shared<Instance>();
    row->instance(*this);
    // instance() has just cleared the reference, so it is restored last. The hold is not carried
    // over: the copy names the dataset without keeping it alive.
    row->m_Dataset = m_Dataset;
    return row;
}

std::shared_ptr<Instance> Instance::mergeInstance(const Instance& other) const {
    // The values [1, 2] and [3] become [1, 2, 3]. Neither source weight is used, and the positions
    // of the other row move up by this row's length.
    std::vector<double> values;
    values.reserve(m_AttValues.size() + other.m_AttValues.size());
    values.insert(values.end(), m_AttValues.begin(), m_AttValues.end());
    values.insert(values.end(), other.m_AttValues.begin(), other.m_AttValues.end());
    return make(1.0, std::move(values));
}

// ---- Values ------------------------------------------------------------------------------------------

double Instance::outsideRow(long position) const {
    // Shared fallback of valueIndex and setValue: the reader passes the missing value on, the
    // writer ignores it, so through them a bad position reaches no element.
    platform::alert(datamsg::kInstanceError,
                    platform::stringWithFormat(datamsg::kPositionOutsideRow, position, numAttributes()));
    return MISSING_VALUE;
}

double Instance::valueAttribute(const AttributeProperties& attribute) const {
    return valueIndex(attribute.index());
}

void Instance::setValueAttribute(const AttributeProperties& attribute, double value) {
    setValue(attribute.index(), value);
}

void Instance::setValueIndex(long position, std::string_view text) {
    if (!requireDataset()) return;
    setValueAttributeString(*m_Dataset->attributeIndex(position), text);
}

void Instance::setValueAttributeString(AttributeProperties& attribute, std::string_view text) {
    if (!attribute.isNominal() && !attribute.isString()) {
        platform::alert(datamsg::kInstanceError, datamsg::kNeitherNominalNorString);
        return;
    }
    // -1 stands for a text the attribute does not list. A nominal attribute has a fixed set of
    // labels and the row stays unchanged, while a string attribute grows.
    long index = attribute.indexOfValue(text);
    if (index == -1) {
        if (attribute.isNominal()) {
            platform::alert(datamsg::kInstanceError, datamsg::kValueNotDefined);
            return;
        }
        attribute.forceAddValue(text);
        index = attribute.indexOfValue(text);
    }
    setValue(attribute.index(), static_cast<double>(index));
}

// ---- Missing values ----------------------------------------------------------------------------------

bool Instance::isMissingAttribute(const AttributeProperties& attribute) const {
    return isMissing(attribute.index());
}

void Instance::setMissingAttribute(const AttributeProperties& attribute) {
    setMissing(attribute.index());
}

bool Instance::hasMissingValue() const {
    if (!requireDataset()) return false;
    // The class index is -1 when no class is set, which equals no position, so then every value is
    // examined. With class index 2 the row [1, 5, NaN] counts as complete.
    const long classPosition = m_Dataset->classIndex();
    for (long i = 0; i < numAttributes(); ++i)
        if (i != classPosition && isMissing(i)) return true;
    return false;
}

void Instance::replaceMissingValues(std::span<const double> values) {
    if (values.size() != m_AttValues.size()) {
        platform::alert(datamsg::kInstanceError, datamsg::kUnequalNumberOfAttributes);
        return;
    }
    // A replacement that is itself NaN leaves the value missing. [1, NaN] with [7, 8] becomes [1,
    // 8].
    for (std::size_t i = 0; i < m_AttValues.size(); ++i)
        if (isMissingValue(m_AttValues[i])) m_AttValues[i] = values[i];
}

// ---- Attributes and class ----------------------------------------------------------------------------

bool Instance::requireDataset() const {
    // Gate for what the dataset has to answer. Callers must return their own fallback on false and
    // may dereference m_Dataset only after true.
    if (m_Dataset) return true;
    platform::alert(datamsg::kInstanceError, datamsg::kNoDataset);
    return false;
}

std::shared_ptr<AttributeProperties> Instance::attribute(long position) const {
    return requireDataset() ? m_Dataset->attributeIndex(position) : nullptr;
}

std::shared_ptr<AttributeProperties> Instance::classAttribute() const {
    return requireDataset() ? m_Dataset->classAttribute() : nullptr;
}

long Instance::classIndex() const {
    return requireDataset() ? m_Dataset->classIndex() : -1;
}

long Instance::numClasses() const {
    return requireDataset() ? m_Dataset->numClasses() : 0;
}

const std::vector<std::shared_ptr<AttributeProperties>>* Instance::enumerateAttributes() const {
    return requireDataset() ? &m_Dataset->enumerateAttributes() : nullptr;
}

bool Instance::equalHeaders(const Instance& other) const {
    if (!requireDataset()) return false;
    if (!other.m_Dataset) return false;
    return m_Dataset->equalHeaders(*other.m_Dataset);
}

// A class position of the row's dataset, or nothing after the alert.
bool Instance::requireClass(const char* title, const char* text) const {
    // The class index is checked against the row's length too, so that the callers' access lands
    // inside the row: with 3 values, index 3 fails here. Title and text come from the caller
    // because reading and setting raise different alerts.
    if (m_Dataset && m_Dataset->classIndex() >= 0 && m_Dataset->classIndex() < numAttributes()) return true;
    platform::alert(title, text);
    return false;
}

double Instance::classValue() const {
    if (!requireClass(datamsg::kInstanceError, datamsg::kClassValueNotSet)) return MISSING_VALUE;
    return valueIndex(m_Dataset->classIndex());
}

bool Instance::classIsMissing() const {
    // Without a class the dependent variable counts as missing, as the alert says.
    if (!requireClass(datamsg::kRecordError, datamsg::kClassMissingNotSet)) return true;
    return isMissing(m_Dataset->classIndex());
}

void Instance::setClassValue(double value) {
    if (!requireClass(datamsg::kRecordError, datamsg::kCannotSetClassValue)) return;
    setValue(m_Dataset->classIndex(), value);
}

void Instance::setClassValueString(std::string_view text) {
    if (!requireClass(datamsg::kInstanceError, datamsg::kClassValueNotSet)) return;
    // The text's leading number, 0 when it holds none: the one reading of number texts.
    setValue(m_Dataset->classIndex(), platform::readNumber(text).value_or(0.0));
}

void Instance::setClassMissing() {
    if (!requireClass(datamsg::kRecordError, datamsg::kClassMissingCannotSet)) return;
    setMissing(m_Dataset->classIndex());
}

// ---- Text and nested values --------------------------------------------------------------------------

std::optional<std::string> Instance::stringValueAttribute(const AttributeProperties& attribute) const {
    const long position = attribute.index();
    // The range is tested before isMissing, which would raise the outside-row alert. Here such a
    // position just reads as "?".
    if (position < 0 || position >= numAttributes() || isMissing(position)) return "?";
    const double v = valueIndex(position);
    switch (attribute.type()) {
        case AttributeProperties::NOMINAL:
        case AttributeProperties::STRING:
            return attribute.value(valuePosition(v));
        case AttributeProperties::DATE:
            return attribute.formatDate(v);
        case AttributeProperties::RELATIONAL: {
            const auto nested = attribute.relation(valuePosition(v));
            // A position for which the attribute has no nested rows gives an empty text, which
            // differs from the "?" of a missing value.
            return nested ? nested->stringWithoutHeader() : std::string();
        }
        default:
            platform::alert(datamsg::kInstanceError, datamsg::kNotNominalStringOrDate);
            return std::nullopt;
    }
}

std::optional<std::string> Instance::stringValueIndex(long position) const {
    if (!requireDataset()) return std::nullopt;
    return stringValueAttribute(*m_Dataset->attributeIndex(position));
}

std::optional<std::string> Instance::stringValue(const AttributeProperties& attribute) const {
    if (!requireDataset()) return std::nullopt;
    return stringValueAttribute(attribute);
}

std::shared_ptr<InstancesDataset> Instance::relationalValueAttribute(
    const AttributeProperties& attribute) const {
    if (!attribute.isRelationValued()) {
        platform::alert(datamsg::kInstanceError, datamsg::kNotRelationValued);
        return nullptr;
    }
    const double v = valueIndex(attribute.index());
    // A position outside the row also ends in null, since valueIndex answers the missing value for
    // it after its alert. NaN must be caught before valuePosition.
    return isMissingValue(v) ? nullptr : attribute.relation(valuePosition(v));
}

std::shared_ptr<InstancesDataset> Instance::relationalValueIndex(long position) const {
    if (!requireDataset()) return nullptr;
    return relationalValueAttribute(*m_Dataset->attributeIndex(position));
}

// ---- Number of values --------------------------------------------------------------------------------

void Instance::deleteAttributeAt(long position) {
    // A row in a dataset must match its header in length. The dataset therefore detaches its rows
    // before it calls this, and attaches them again afterwards.
    if (m_Dataset) {
        platform::alert(datamsg::kInstanceError, datamsg::kHasDataset);
        return;
    }
    forceDeleteAttributeAt(position);
}

void Instance::forceDeleteAttributeAt(long position) {
    if (position >= 0 && position < numAttributes()) m_AttValues.erase(at(position));
}

void Instance::insertAttributeAt(long position) {
    if (m_Dataset) {
        platform::alert(datamsg::kInstanceError, datamsg::kHasDataset);
        return;
    }
    // The position equal to the length is allowed and appends: a row of 2 values accepts 0 to 2.
    if (position < 0 || position > numAttributes()) {
        platform::alert(datamsg::kInstanceError, datamsg::kInsertOutOfRange);
        return;
    }
    forceInsertAttributeAt(position);
}

void Instance::forceInsertAttributeAt(long position) {
    // [1, 2] with position 1 becomes [1, missing, 2]. An outside position is ignored here without
    // an alert.
    if (position >= 0 && position <= numAttributes()) m_AttValues.insert(at(position), MISSING_VALUE);
}

// ---- Header comparison -------------------------------------------------------------------------------

std::optional<std::string> Instance::equalHeadersMsg(const InstancesDataset& dataset) const {
    using platform::stringWithFormat;
    // The row's own header is that of its dataset; a free row has class position 0 and no attributes.
    const long ownClass = m_Dataset ? m_Dataset->classIndex() : 0;
    const long ownCount = m_Dataset ? m_Dataset->numAttributes() : 0;
    // The first difference found is reported, in the order class, count, attributes. Indices are
    // shown from 1: class positions 2 and 0 appear as 3 and 1.
    if (ownClass != dataset.classIndex())
        return stringWithFormat(datamsg::kRowClassIndexDiffer, ownClass + 1, dataset.classIndex() + 1);
    if (ownCount != dataset.numAttributes())
        return stringWithFormat(datamsg::kRowDifferentNumberOfAttributes, ownCount, dataset.numAttributes());
    for (long i = 0; i < ownCount; ++i)
        if (auto msg = m_Dataset->attributeIndex(i)->equalsMsg(dataset.attributeIndex(i).get()))
            return stringWithFormat(datamsg::kRowAttributesDiffer, i + 1, *msg);
    return std::nullopt;
}

// ---- Keyed archive -----------------------------------------------------------------------------------

void Instance::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDoubles(std::span<const double>(m_AttValues.data(), m_AttValues.size()), "AttributeValues");
    coder.encodeObject(m_Dataset, "Dataset");
    coder.encodeDouble(m_Weight, "Weight");
}

void Instance::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_AttValues.assign(coder.decodeDoubles("AttributeValues"));
    m_Weight = coder.decodeDouble("Weight");
    auto dataset = coder.decodeOwner<InstancesDataset>("Dataset");
    // The row refers to its dataset through a plain pointer; the local owner keeps the dataset
    // alive until the hold takes over at the end.
    m_Dataset = dataset.get();
    if (!dataset) return;
    // A row unarchived on its own keeps its dataset alive. When that dataset holds this very row, it
    // gets a copy in its place, so that the two do not keep each other alive for ever.
    for (auto& row : dataset->m_Instances)
        if (row.get() == this) {
            // copy() takes the values, weight and reference decoded above, so those must be set
            // before this loop. The row being unarchived gets the hold, while the list keeps the
            // copy.
            row = copy();
            row->releaseDatasetHold();
        }
    m_DatasetHold = std::move(dataset);
}

}  // namespace norvatek
