#pragma once
// One row of a dataset: one double per attribute (numbers as themselves, nominal, string and relational
// values as indices into the attribute's value list, dates as seconds since 1970, NaN for missing), a
// weight and a reference to the dataset that holds it. The dataset owns its rows; the reference only
// lets a row reach its attributes and class, and a row never outlives its dataset.

#include "data/core/RowValues.h"
#include "platform/Object.h"

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace norvatek {

class AttributeProperties;
class InstancesDataset;

class Instance : public platform::Codable {
public:
    static constexpr double MISSING_VALUE = std::numeric_limits<double>::quiet_NaN();

    Instance() = default;

    // ---- Initializing messages ----------------------------------------------------------------------
    // The source row's values and weight; no dataset.
    void instance(const Instance& source);
    // These values and this weight; no dataset.
    void instance(double weight, std::vector<double> attValues);
    // These values and this weight, the values kept in storage that outlives the row (the block of rows
    // a loader makes together): changes are written there, a copy or a change of length owns its values.
    void instanceInBlock(double weight, std::span<double> storage);
    // n missing values, weight 1; no dataset.
    void instanceAttribute(long numValues);
    // Convenience: a free row with these values and weight.
    static std::shared_ptr<Instance> make(double weight, std::vector<double> attValues);

    // A new row with the same values and weight that keeps the dataset reference.
    std::shared_ptr<Instance> copy() const;
    // A free row (weight 1) with this row's values followed by the other's.
    std::shared_ptr<Instance> mergeInstance(const Instance& other) const;

    // ---- Dataset reference and weight -------------------------------------------------------------
    InstancesDataset* dataset() const { return m_Dataset; }
    void setDataset(InstancesDataset* dataset) { m_Dataset = dataset; }
    double weight() const { return m_Weight; }
    void setWeight(double weight) { m_Weight = weight; }

    // ---- Values by position -------------------------------------------------------------------------
    long numAttributes() const { return static_cast<long>(m_AttValues.size()); }
    long numValues() const { return numAttributes(); }
    long index(long position) const { return position; }
    // A position outside the row (an attribute not yet in a dataset has position -1) alerts; reads
    // answer the missing value and writes change nothing.
    double valueIndex(long position) const {
        return holds(position) ? m_AttValues[static_cast<std::size_t>(position)] : outsideRow(position);
    }
    double valueSparse(long position) const { return valueIndex(position); }
    double valueAttribute(const AttributeProperties& attribute) const;
    void setValue(long position, double value) {
        if (holds(position)) m_AttValues[static_cast<std::size_t>(position)] = value;
        else outsideRow(position);
    }
    void setValueSparse(long position, double value) { setValue(position, value); }
    void setValueAttribute(const AttributeProperties& attribute, double value);
    // Stores the index of the text under the nominal or string attribute at the position of the row's
    // dataset; a string attribute learns a new text, a nominal one refuses it with an alert.
    void setValueIndex(long position, std::string_view text);
    void setValueAttributeString(AttributeProperties& attribute, std::string_view text);
    const RowValues& toDoubleArray() const { return m_AttValues; }
    // Direct access for bulk writes (readers, filters).
    std::span<double> mutableValues() { return {m_AttValues.data(), m_AttValues.size()}; }
    // Values are always held as doubles; kept for callers that ask for the conversion.
    void freshAttributeVector() {}

    // ---- Missing values -----------------------------------------------------------------------------
    static double missingValue() { return MISSING_VALUE; }
    static double getNaN() { return MISSING_VALUE; }
    static bool isMissingValue(double value) { return value != value; }
    bool isMissing(long position) const { return isMissingValue(valueIndex(position)); }
    bool isMissingSparse(long position) const { return isMissing(position); }
    bool isMissingAttribute(const AttributeProperties& attribute) const;
    void setMissing(long position) { setValue(position, MISSING_VALUE); }
    void setMissingAttribute(const AttributeProperties& attribute);
    // Any value but the class value missing; needs a dataset.
    bool hasMissingValue() const;
    // Every missing value replaced by the element at its position; the lengths must agree.
    void replaceMissingValues(std::span<const double> values);

    // ---- Attributes and class, answered by the dataset (alert without one) ---------------------------
    std::shared_ptr<AttributeProperties> attribute(long position) const;
    std::shared_ptr<AttributeProperties> attributeSparse(long position) const { return attribute(position); }
    std::shared_ptr<AttributeProperties> classAttribute() const;
    long classIndex() const;
    long numClasses() const;
    const std::vector<std::shared_ptr<AttributeProperties>>* enumerateAttributes() const;
    bool equalHeaders(const Instance& other) const;

    // ---- Class value --------------------------------------------------------------------------------
    double classValue() const;
    bool classIsMissing() const;
    void setClassValue(double value);
    // The text read as a decimal number (not looked up as a label).
    void setClassValueString(std::string_view text);
    void setClassMissing();

    // ---- Text and nested values ---------------------------------------------------------------------
    // "?" for a missing value; the label, string value, date text or nested rows; alert and nothing for
    // numeric attributes.
    std::optional<std::string> stringValueAttribute(const AttributeProperties& attribute) const;
    std::optional<std::string> stringValueIndex(long position) const;
    std::optional<std::string> stringValue(const AttributeProperties& attribute) const;
    std::shared_ptr<InstancesDataset> relationalValueAttribute(const AttributeProperties& attribute) const;
    std::shared_ptr<InstancesDataset> relationalValueIndex(long position) const;

    // ---- Number of values (free rows only; the dataset changes its rows through the force forms) ------
    void deleteAttributeAt(long position);
    void forceDeleteAttributeAt(long position);
    void insertAttributeAt(long position);
    void forceInsertAttributeAt(long position);

    // ---- Text of the native format ------------------------------------------------------------------
    // The values separated by ",", then ",{,weight}" when the weight is not 1.
    std::string toString() const;
    std::string toStringNoWeight() const;
    // The same texts appended to `out`, for writers that build many rows in one buffer.
    void appendText(std::string& out) const;
    void appendValuesText(std::string& out) const;
    // One value: "?" when missing, a number with six decimals at most, or the quoted label, string, date
    // or nested rows; alert and nothing for an attribute of unknown kind.
    std::optional<std::string> toStringIndex(long position) const;
    // toStringIndex(position) appended to `out` ("?" where it gives none), without a text of its own for a
    // number.
    void appendTextIndex(std::string& out, long position) const;
    std::optional<std::string> toString(const AttributeProperties& attribute) const {
        return toStringIndex(attributeIndexOf(attribute));
    }

    // Compares the header of the row's dataset with `dataset`; nothing when they match.
    std::optional<std::string> equalHeadersMsg(const InstancesDataset& dataset) const;

    // ---- Keyed archive: "AttributeValues", "Dataset", "Weight" ---------------------------------------
    std::string className() const override { return "Instance"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // A row handed out alone (unarchived on its own, or read one by one by a loader) keeps its dataset
    // alive through this hold; a dataset that holds the row itself drops it.
    void holdDataset(std::shared_ptr<platform::Codable> dataset) { m_DatasetHold = std::move(dataset); }
    void releaseDatasetHold() { m_DatasetHold.reset(); }

private:
    bool holds(long position) const {
        return position >= 0 && static_cast<std::size_t>(position) < m_AttValues.size();
    }
    // Alerts that the position is outside the row; answers the missing value.
    double outsideRow(long position) const;
    static long attributeIndexOf(const AttributeProperties& attribute);
    bool requireDataset() const;
    bool requireClass(const char* title, const char* text) const;

    InstancesDataset* m_Dataset = nullptr;
    RowValues m_AttValues;
    double m_Weight = 0.0;
    // Keeps the dataset of a row handed out alone alive; empty otherwise.
    std::shared_ptr<platform::Codable> m_DatasetHold;
};

}  // namespace norvatek
