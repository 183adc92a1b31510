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
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace norvatek {

namespace platform {
class DateFormatter;
}
class InstancesDataset;
class Utilities;

using Json = nlohmann::ordered_json;

// The value list of a nominal, string or relational attribute: the labels or string values in index
// order, or the nested datasets. Copies of an attribute share it.
struct AttributeValueList {
    std::vector<std::string> values;
    std::vector<std::shared_ptr<InstancesDataset>> relations;
};

// The value-to-index map that goes with a value list, shared by the copies in the same way. It holds the
// indexes alone and reads each text from its list, so that a value, a whole document for a string
// attribute, is kept once; a text is looked up without being copied. Each index it holds is that of an
// entry with the text it is found by; a text listed twice is found at the index it was last mapped to.
struct AttributeValueMap {
    // An index of the list; it may move to another entry of the same text, which hashes and compares alike.
    struct Slot {
        mutable long index;
    };
    // Hash and equality of slots and texts through the list's entries. Not noexcept: the table then keeps
    // each entry's hash beside it, so growing it or searching a bucket reads no other text.
    struct ByText {
        using is_transparent = void;
        const std::vector<std::string>* values;
        std::string_view text(Slot slot) const { return (*values)[static_cast<std::size_t>(slot.index)]; }
        static std::string_view text(std::string_view text) { return text; }
        template <typename Key>
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string_view>{}(text(key));
        }
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return text(a) == text(b);
        }
    };
    using Slots = std::unordered_set<Slot, ByText, ByText>;

    explicit AttributeValueMap(std::shared_ptr<const AttributeValueList> values);
    // The same entries in the same order over `values`, a copy of this map's list: the archive writes a
    // map's entries in its order, so a detached copy writes what the shared one did.
    AttributeValueMap copyOver(std::shared_ptr<const AttributeValueList> values) const;
    std::string_view text(Slot slot) const { return map.hash_function().text(slot); }

    std::shared_ptr<const AttributeValueList> list;  // the list the indexes point into
    Slots map;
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
    long type() const { return m_Type_; }
    void setType(long type) { m_Type_ = type; }
    bool isNumeric() const { return m_Type_ == NUMERIC || m_Type_ == DATE; }
    bool isNominal() const { return m_Type_ == NOMINAL; }
    bool isString() const { return m_Type_ == STRING; }
    bool isDate() const { return m_Type_ == DATE; }
    bool isRelationValued() const { return m_Type_ == RELATIONAL; }
    static std::string typeToStringType(long type);
    static std::string typeToStringShort(long type);
    static std::string typeToString(const AttributeProperties& attribute) {
        return typeToStringType(attribute.type());
    }
    const std::string& name() const { return m_Name_; }
    long index() const { return m_Index_; }
    void setIndex(long index) { m_Index_ = index; }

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
    const std::optional<Json>& getMetadata() const { return m_Metadata_.get(); }
    long ordering() const { return m_Ordering_; }
    bool isRegular() const { return m_IsRegular_; }
    bool isAveragable() const { return m_IsAveragable_; }
    bool hasZeropoint() const { return m_HasZeropoint_; }
    double weight() const { return m_Weight_; }
    // Stores the weight and records it under "weight" in the metadata.
    void setWeight(double weight);
    double getLowerNumericBound() const { return m_LowerBound_; }
    bool lowerNumericBoundIsOpen() const { return m_LowerBoundIsOpen_; }
    double getUpperNumericBound() const { return m_UpperBound_; }
    bool upperNumericBoundIsOpen() const { return m_UpperBoundIsOpen_; }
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

    // ---- The stored fields as they are ------------------------------------------------------------------
    // Each setter stores the value given and nothing else: no metadata is derived, object fields are
    // shared, not copied. A window that assembles an attribute field by field uses these.
    const std::string& m_Name() const { return m_Name_; }
    void setM_Name(std::string name) { m_Name_ = std::move(name); }
    long m_Type() const { return m_Type_; }
    void setM_Type(long type) { m_Type_ = type; }
    // The value list and the value map (null for numeric and date attributes); a map goes with the list it
    // was made over.
    const std::shared_ptr<AttributeValueList>& m_Values() const { return m_Values_; }
    void setM_Values(std::shared_ptr<AttributeValueList> values) { m_Values_ = std::move(values); }
    const std::optional<Json>& m_Metadata() const { return m_Metadata_.get(); }
    void setM_Metadata(std::optional<Json> metadata);
    const std::shared_ptr<AttributeValueMap>& m_Hashtable() const { return m_Hashtable_; }
    void setM_Hashtable(std::shared_ptr<AttributeValueMap> map) { m_Hashtable_ = std::move(map); }
    const std::shared_ptr<InstancesDataset>& m_Header() const { return m_Header_; }
    void setM_Header(std::shared_ptr<InstancesDataset> header) { m_Header_ = std::move(header); }
    const std::shared_ptr<platform::DateFormatter>& m_DateFormat() const { return m_DateFormat_; }
    void setM_DateFormat(std::shared_ptr<platform::DateFormatter> format) { m_DateFormat_ = std::move(format); }
    long m_Index() const { return m_Index_; }
    void setM_Index(long index) { m_Index_ = index; }
    long m_Ordering() const { return m_Ordering_; }
    void setM_Ordering(long ordering) { m_Ordering_ = ordering; }
    bool m_IsRegular() const { return m_IsRegular_; }
    void setM_IsRegular(bool regular) { m_IsRegular_ = regular; }
    bool m_IsAveragable() const { return m_IsAveragable_; }
    void setM_IsAveragable(bool averagable) { m_IsAveragable_ = averagable; }
    bool m_HasZeropoint() const { return m_HasZeropoint_; }
    void setM_HasZeropoint(bool zeropoint) { m_HasZeropoint_ = zeropoint; }
    double m_Weight() const { return m_Weight_; }
    void setM_Weight(double weight) { m_Weight_ = weight; }
    double m_LowerBound() const { return m_LowerBound_; }
    void setM_LowerBound(double bound) { m_LowerBound_ = bound; }
    bool m_LowerBoundIsOpen() const { return m_LowerBoundIsOpen_; }
    void setM_LowerBoundIsOpen(bool open) { m_LowerBoundIsOpen_ = open; }
    double m_UpperBound() const { return m_UpperBound_; }
    void setM_UpperBound(double bound) { m_UpperBound_ = bound; }
    bool m_UpperBoundIsOpen() const { return m_UpperBoundIsOpen_; }
    void setM_UpperBoundIsOpen(bool open) { m_UpperBoundIsOpen_ = open; }
    // The helper the declaration writer uses; a new one after construction.
    const std::shared_ptr<Utilities>& m_Utils() const { return m_Utils_; }
    void setM_Utils(std::shared_ptr<Utilities> utils) { m_Utils_ = std::move(utils); }

    // ---- Keyed archive ------------------------------------------------------------------------------
    std::string className() const override { return "AttributeProperties"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void resetIdentity(std::string name, long type);
    // A private copy of the value list, and of the map over it when asked, so that a change is not seen by
    // the copies sharing them.
    void detachValues(bool withMap);
    bool deriveFlagsFromMetadata();
    void rebuildRelationMap();
    // The text at the position of a nominal or string attribute's list; "" for other kinds or positions.
    std::string_view valueText(long position) const;

    std::string m_Name_;
    long m_Type_ = NUMERIC;
    std::shared_ptr<AttributeValueList> m_Values_;
    platform::OptionalJson m_Metadata_;
    std::shared_ptr<AttributeValueMap> m_Hashtable_;
    std::shared_ptr<InstancesDataset> m_Header_;
    std::shared_ptr<platform::DateFormatter> m_DateFormat_;
    long m_Index_ = 0;
    long m_Ordering_ = ORDERING_SYMBOLIC;
    bool m_IsRegular_ = false;
    bool m_IsAveragable_ = false;
    bool m_HasZeropoint_ = false;
    double m_Weight_ = 0.0;
    double m_LowerBound_ = 0.0;
    bool m_LowerBoundIsOpen_ = false;
    double m_UpperBound_ = 0.0;
    bool m_UpperBoundIsOpen_ = false;
    std::shared_ptr<Utilities> m_Utils_;
};

}  // namespace norvatek
