#pragma once
// One attribute (variable, column) of a dataset: its name, kind, value list with a value-to-index map,
// date pattern, nested header of a relational attribute, metadata with the properties derived from it
// (ordering, regularity, averageability, zero point, weight, numeric range) and its position.
//
// A row stores a nominal, string or relational value as an index into the value list, a date as seconds
// since 1970 and a number as itself. Copies of an attribute share the value list and map (and the nested
// header and date formatter): adding a value through one is seen by all. Removing or renaming a value
// detaches the list and map first, so that change is the attribute's own.

#include "platform/KeyedArchive.h"
#include "platform/Object.h"
#include "platform/OptionalJson.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvatek {

namespace platform {
class DateFormatter;
}
class InstancesDataset;

using Json = nlohmann::ordered_json;

// The value list and value map of a nominal, string or relational attribute, shared by its copies.
struct AttributeValueTable {
    std::vector<std::string> values;  // labels or string values, in index order
    std::unordered_map<std::string, long> map;
    std::vector<std::shared_ptr<InstancesDataset>> relations;  // nested datasets of a relational attribute
    std::unordered_map<const InstancesDataset*, long> relationMap;
};

class AttributeProperties : public platform::Codable {
public:
    enum Kind : long { NUMERIC = 0, NOMINAL = 1, STRING = 2, DATE = 3, RELATIONAL = 4 };
    enum Ordering : long { ORDERING_SYMBOLIC = 0, ORDERING_ORDERED = 1, ORDERING_MODULO = 2 };
    static constexpr const char* kDefaultDateFormat = "yyyy-MM-dd'T'HH:mm:ss";

    AttributeProperties();
    ~AttributeProperties() override;

    // ---- Convenience constructors ------------------------------------------------------------------
    static std::shared_ptr<AttributeProperties> numeric(std::string name);
    // Nominal with these labels (alerts on a duplicate label, see attributeValuesMetadata).
    static std::shared_ptr<AttributeProperties> nominal(std::string name, std::vector<std::string> labels);
    static std::shared_ptr<AttributeProperties> string(std::string name);
    static std::shared_ptr<AttributeProperties> date(std::string name,
                                                     std::optional<std::string> pattern = {});
    static std::shared_ptr<AttributeProperties> relational(std::string name,
                                                           std::shared_ptr<InstancesDataset> header);

    // ---- Initializing messages (one per attribute, after construction) -------------------------------
    // Numeric.
    void attribute(std::string name);
    void attributeMetadata(std::string name, std::optional<Json> metadata);
    // Date, with the default pattern when none is given; strict parsing.
    void attributeDateFormat(std::string name, std::optional<std::string> pattern);
    void attributeDateFormatMetadata(std::string name, std::optional<std::string> pattern,
                                     std::optional<Json> metadata);
    // Nominal with the labels; string when there are none (nullopt). Uses the current metadata.
    void attributeValues(std::string name, std::optional<std::vector<std::string>> labels);
    // A repeated label shows "Nominal Attribute Error" and leaves the attribute as it was before the call
    // (nothing half built).
    void attributeValuesMetadata(std::string name, std::optional<std::vector<std::string>> labels,
                                 std::optional<Json> metadata);
    // Relational; a header with rows is refused with "Header Error".
    void attributeHeader(std::string name, std::shared_ptr<InstancesDataset> header);
    void attributeHeaderMetadata(std::string name, std::shared_ptr<InstancesDataset> header,
                                 std::optional<Json> metadata);
    // The same, then the position is stored.
    void attributeIndex(std::string name, long index);
    void attributeDateFormatIndex(std::string name, std::optional<std::string> pattern, long index);
    void attributeValuesIndex(std::string name, std::optional<std::vector<std::string>> labels, long index);
    void attributeHeaderIndex(std::string name, std::shared_ptr<InstancesDataset> header, long index);

    // ---- Kind, name and position --------------------------------------------------------------------
    long type() const { return m_Type; }
    void setType(long type) { m_Type = type; }
    bool isNumeric() const { return m_Type == NUMERIC || m_Type == DATE; }
    bool isNominal() const { return m_Type == NOMINAL; }
    bool isString() const { return m_Type == STRING; }
    bool isDate() const { return m_Type == DATE; }
    bool isRelationValued() const { return m_Type == RELATIONAL; }
    static std::string typeToStringType(long type);
    static std::string typeToStringShort(long type);
    static std::string typeToString(const AttributeProperties& attribute) {
        return typeToStringType(attribute.type());
    }
    const std::string& name() const { return m_Name; }
    void setM_Name(std::string name) { m_Name = std::move(name); }
    long index() const { return m_Index; }
    void setIndex(long index) { m_Index = index; }

    // ---- Values -------------------------------------------------------------------------------------
    // Length of the value list (nominal, string, relational), else 0.
    long numValues() const;
    // Label or string value at the position; "" for other kinds or a position outside the list.
    std::string value(long position) const;
    // Index of the label or string value, -1 when absent or for other kinds.
    long indexOfValue(std::string_view value) const;
    // The value list of a nominal or string attribute, nullptr for the others.
    const std::vector<std::string>* enumerateValues() const;
    // The nested header of a relational attribute / the nested dataset at a position; nullptr otherwise.
    std::shared_ptr<InstancesDataset> relation() const;
    std::shared_ptr<InstancesDataset> relation(long position) const;
    // String attributes: index of the value, appended first when new; -1 for other kinds.
    long addStringValue(std::string_view value);
    long addStringValue(const AttributeProperties& source, long position);
    // String attributes: exactly this one value at index 0.
    void setStringValue(std::string_view value);
    // Appends the value and maps it to its new index, without looking for an earlier equal value.
    void forceAddValue(std::string_view value);
    void addValue(std::string_view value) { forceAddValue(value); }
    // Relational attributes: index of the dataset, appended first when new; the dataset's header must
    // equal the nested header (alert and 0 otherwise); -1 for other kinds.
    long addRelation(std::shared_ptr<InstancesDataset> dataset);
    // Removes the value at the position from a private copy of the list (and map), renumbering the map.
    void deleteValue(long position);
    // Puts the text at the position of a private copy of the list and map.
    void setValueString(long position, std::string_view text);
    // Relational: the dataset replaces the one at the position when its header matches.
    void setValueData(long position, std::shared_ptr<InstancesDataset> dataset);
    // The shared table (nullptr for numeric and date attributes).
    const std::shared_ptr<AttributeValueTable>& m_Values() const { return m_ValueTable; }

    // ---- Dates --------------------------------------------------------------------------------------
    std::string getDateFormat() const;
    // The moment printed with the attribute's pattern; alert and nothing for other kinds.
    std::optional<std::string> formatDate(double secondsSince1970) const;
    // Seconds since 1970 of the text parsed strictly; alert and nothing for other kinds or a text that does
    // not parse (the epoch itself parses to 0).
    std::optional<double> parseDate(std::string_view text) const;

    // ---- Metadata and derived properties ------------------------------------------------------------
    // Stores the entries and derives ordering, flags, weight and (numeric) range from them.
    void setMetadata(std::optional<Json> metadata);
    const std::optional<Json>& getMetadata() const { return m_Metadata.get(); }
    long ordering() const { return m_Ordering; }
    bool isRegular() const { return m_IsRegular; }
    bool isAveragable() const { return m_IsAveragable; }
    bool hasZeropoint() const { return m_HasZeropoint; }
    double weight() const { return m_Weight; }
    // Stores the weight and records it under "weight" in the metadata.
    void setWeight(double weight);
    double getLowerNumericBound() const { return m_LowerBound; }
    bool lowerNumericBoundIsOpen() const { return m_LowerBoundIsOpen; }
    double getUpperNumericBound() const { return m_UpperBound; }
    bool upperNumericBoundIsOpen() const { return m_UpperBoundIsOpen; }
    // Parses "[low,high]" / "(low,high)" lines ("inf", "+inf", "-inf" allowed); nothing = unbounded.
    void setNumericRange(std::optional<std::string_view> range);
    bool isInRange(double value) const;

    // ---- Equality and copies ------------------------------------------------------------------------
    // Nothing when equal, else a text naming the first difference.
    std::optional<std::string> equalsMsg(const AttributeProperties* other) const;
    bool equals(const AttributeProperties* other) const { return !equalsMsg(other).has_value(); }
    // Same name and kind; nominal: the very same value list; relational: the very same nested header.
    bool equalsMsgNull(const AttributeProperties* other) const;
    // A copy sharing the value list and map, nested header and date formatter; metadata, weight, bounds,
    // ordering and flags are carried over.
    std::shared_ptr<AttributeProperties> copy() const;
    std::shared_ptr<AttributeProperties> copy(std::string newName) const;

    // The declaration line of the native format ("@variable name numeric"), without a line feed.
    std::string toString() const;

    // ---- Keyed archive ------------------------------------------------------------------------------
    std::string className() const override { return "AttributeProperties"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void resetIdentity(std::string name, long type);
    void detachValueTable();
    bool deriveFlagsFromMetadata();
    void rebuildRelationMap();

    std::string m_Name;
    long m_Type = NUMERIC;
    std::shared_ptr<AttributeValueTable> m_ValueTable;
    platform::OptionalJson m_Metadata;
    std::shared_ptr<InstancesDataset> m_Header;
    std::shared_ptr<platform::DateFormatter> m_DateFormat;
    long m_Index = 0;
    long m_Ordering = ORDERING_SYMBOLIC;
    bool m_IsRegular = false;
    bool m_IsAveragable = false;
    bool m_HasZeropoint = false;
    double m_Weight = 0.0;
    double m_LowerBound = 0.0;
    bool m_LowerBoundIsOpen = false;
    double m_UpperBound = 0.0;
    bool m_UpperBoundIsOpen = false;
};

}  // namespace norvatek
