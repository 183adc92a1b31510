#include "data/core/AttributeProperties.h"
#include "platform/NumberText.h"

#include "data/core/InstancesDataset.h"
#include "data/Messages.h"
#include "platform/TextLines.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <typeinfo>

namespace norvatek {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isRangeSeparator(char c) {
    return c == ',' || c == ';' || c == '|' || isBlank(c);
}

// The longest leading part of the text that reads as a decimal number; 0 when there is none.
double leadingNumber(std::string_view text) {
    return platform::readNumber(platform::trimWhiteSpace(text)).value_or(0.0);
}

double boundValue(std::string_view text) {
    std::string t = lowerAscii(text);
    while (!t.empty() && isBlank(t.back())) t.pop_back();
    if (t == "-inf") return -kInf;
    if (t == "inf" || t == "+inf") return kInf;
    return leadingNumber(t);
}

double metadataNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return leadingNumber(value.get<std::string>());
    return 1.0;
}

void rangeAlert(const char* title) {
    platform::alert(title, datamsg::kCheckDataFormat);
}

}  // namespace

AttributeProperties::AttributeProperties() = default;
AttributeProperties::~AttributeProperties() = default;

// ---- Convenience constructors ------------------------------------------------------------------------

std::shared_ptr<AttributeProperties> AttributeProperties::numeric(std::string name) {
    auto a = std::make_shared<AttributeProperties>();
    a->attribute(std::move(name));
    return a;
}

std::shared_ptr<AttributeProperties> AttributeProperties::nominal(std::string name,
                                                                  std::vector<std::string> labels) {
    auto a = std::make_shared<AttributeProperties>();
    a->attributeValuesMetadata(std::move(name), std::move(labels), Json::object());
    return a;
}

std::shared_ptr<AttributeProperties> AttributeProperties::string(std::string name) {
    auto a = std::make_shared<AttributeProperties>();
    a->attributeValuesMetadata(std::move(name), std::nullopt, Json::object());
    return a;
}

std::shared_ptr<AttributeProperties> AttributeProperties::date(std::string name,
                                                               std::optional<std::string> pattern) {
    auto a = std::make_shared<AttributeProperties>();
    a->attributeDateFormat(std::move(name), std::move(pattern));
    return a;
}

std::shared_ptr<AttributeProperties> AttributeProperties::relational(
    std::string name, std::shared_ptr<InstancesDataset> header) {
    auto a = std::make_shared<AttributeProperties>();
    a->attributeHeader(std::move(name), std::move(header));
    return a;
}

// ---- Initializing messages ---------------------------------------------------------------------------

void AttributeProperties::resetIdentity(std::string name, long type) {
    m_Name = std::move(name);
    m_Index = -1;
    m_Type = type;
    m_ValueTable.reset();
    m_Header.reset();
}

void AttributeProperties::attribute(std::string name) { attributeMetadata(std::move(name), Json::object()); }

void AttributeProperties::attributeDateFormat(std::string name, std::optional<std::string> pattern) {
    attributeDateFormatMetadata(std::move(name), std::move(pattern), Json::object());
}

void AttributeProperties::attributeValues(std::string name, std::optional<std::vector<std::string>> labels) {
    attributeValuesMetadata(std::move(name), std::move(labels), m_Metadata.get());
}

void AttributeProperties::attributeHeader(std::string name, std::shared_ptr<InstancesDataset> header) {
    attributeHeaderMetadata(std::move(name), std::move(header), Json::object());
}

void AttributeProperties::attributeMetadata(std::string name, std::optional<Json> metadata) {
    resetIdentity(std::move(name), NUMERIC);
    if (metadata) setMetadata(std::move(metadata));
}

void AttributeProperties::attributeDateFormatMetadata(std::string name, std::optional<std::string> pattern,
                                                      std::optional<Json> metadata) {
    // The formatter is made first: an invalid pattern throws and leaves the attribute as it was.
    auto formatter = std::make_shared<platform::DateFormatter>(pattern.value_or(kDefaultDateFormat));
    resetIdentity(std::move(name), DATE);
    m_DateFormat = std::move(formatter);
    setMetadata(std::move(metadata));
}

void AttributeProperties::attributeValuesMetadata(std::string name,
                                                  std::optional<std::vector<std::string>> labels,
                                                  std::optional<Json> metadata) {
    auto table = std::make_shared<AttributeValueTable>();
    if (!labels) {
        table->values.reserve(200);
        table->map.reserve(200);
    } else {
        table->values.reserve(labels->size());
        table->map.reserve(labels->size());
        for (auto& label : *labels) {
            if (table->map.count(label)) {
                // Refused whole: the attribute keeps what it was before this call.
                platform::alert(datamsg::kNominalAttributeError,
                                platform::stringWithFormat(datamsg::kDuplicateLabels, name, label));
                return;
            }
            table->map.emplace(label, static_cast<long>(table->values.size()));
            table->values.push_back(std::move(label));
        }
    }
    resetIdentity(std::move(name), labels ? NOMINAL : STRING);
    m_ValueTable = std::move(table);
    setMetadata(std::move(metadata));
}

void AttributeProperties::attributeHeaderMetadata(std::string name, std::shared_ptr<InstancesDataset> header,
                                                  std::optional<Json> metadata) {
    if (header && header->numInstances() >= 1) {
        platform::alert(datamsg::kHeaderError, datamsg::kHeaderHasInstances);
        return;
    }
    resetIdentity(std::move(name), RELATIONAL);
    m_ValueTable = std::make_shared<AttributeValueTable>();
    m_ValueTable->relations.reserve(10);
    m_Header = std::move(header);
    setMetadata(std::move(metadata));
}

void AttributeProperties::attributeIndex(std::string name, long index) {
    attribute(std::move(name));
    m_Index = index;
}

void AttributeProperties::attributeDateFormatIndex(std::string name, std::optional<std::string> pattern,
                                                   long index) {
    attributeDateFormat(std::move(name), std::move(pattern));
    m_Index = index;
}

void AttributeProperties::attributeValuesIndex(std::string name,
                                               std::optional<std::vector<std::string>> labels, long index) {
    attributeValues(std::move(name), std::move(labels));
    m_Index = index;
}

void AttributeProperties::attributeHeaderIndex(std::string name, std::shared_ptr<InstancesDataset> header,
                                               long index) {
    attributeHeader(std::move(name), std::move(header));
    m_Index = index;
}

// ---- Kinds -------------------------------------------------------------------------------------------

std::string AttributeProperties::typeToStringType(long type) {
    switch (type) {
        case NUMERIC:
            return "numeric";
        case NOMINAL:
            return "nominal";
        case STRING:
            return "string";
        case DATE:
            return "date";
        case RELATIONAL:
            return "relational";
        default:
            return platform::stringWithFormat("unknown( %ld )", type);
    }
}

std::string AttributeProperties::typeToStringShort(long type) {
    switch (type) {
        case NUMERIC:
            return "Num";
        case NOMINAL:
            return "Nom";
        case STRING:
            return "Str";
        case DATE:
            return "Dat";
        case RELATIONAL:
            return "Rel";
        default:
            return platform::stringWithFormat("unknown( %ld )", type);
    }
}

// ---- Values ------------------------------------------------------------------------------------------

long AttributeProperties::numValues() const {
    if (!m_ValueTable) return 0;
    if (m_Type == NOMINAL || m_Type == STRING) return static_cast<long>(m_ValueTable->values.size());
    if (m_Type == RELATIONAL) return static_cast<long>(m_ValueTable->relations.size());
    return 0;
}

std::string AttributeProperties::value(long position) const {
    if ((m_Type != NOMINAL && m_Type != STRING) || !m_ValueTable) return "";
    if (position < 0 || position >= static_cast<long>(m_ValueTable->values.size())) return "";
    return m_ValueTable->values[static_cast<std::size_t>(position)];
}

long AttributeProperties::indexOfValue(std::string_view value) const {
    if ((m_Type != NOMINAL && m_Type != STRING) || !m_ValueTable) return -1;
    const auto it = m_ValueTable->map.find(std::string(value));
    return it == m_ValueTable->map.end() ? -1 : it->second;
}

const std::vector<std::string>* AttributeProperties::enumerateValues() const {
    if ((m_Type != NOMINAL && m_Type != STRING) || !m_ValueTable) return nullptr;
    return &m_ValueTable->values;
}

std::shared_ptr<InstancesDataset> AttributeProperties::relation() const {
    return m_Type == RELATIONAL ? m_Header : nullptr;
}

std::shared_ptr<InstancesDataset> AttributeProperties::relation(long position) const {
    if (m_Type != RELATIONAL || !m_ValueTable) return nullptr;
    if (position < 0 || position >= static_cast<long>(m_ValueTable->relations.size())) return nullptr;
    return m_ValueTable->relations[static_cast<std::size_t>(position)];
}

long AttributeProperties::addStringValue(std::string_view value) {
    if (m_Type != STRING || !m_ValueTable) return -1;
    auto& table = *m_ValueTable;
    const auto [it, inserted] = table.map.emplace(std::string(value), static_cast<long>(table.values.size()));
    if (inserted) table.values.emplace_back(value);
    return it->second;
}

long AttributeProperties::addStringValue(const AttributeProperties& source, long position) {
    if (m_Type != STRING) return -1;
    return addStringValue(source.value(position));
}

void AttributeProperties::setStringValue(std::string_view value) {
    if (m_Type != STRING || !m_ValueTable) return;
    m_ValueTable->values.clear();
    m_ValueTable->map.clear();
    addStringValue(value);
}

void AttributeProperties::forceAddValue(std::string_view value) {
    if (!m_ValueTable) return;
    auto& table = *m_ValueTable;
    table.values.emplace_back(value);
    table.map[std::string(value)] = static_cast<long>(table.values.size()) - 1;
}

long AttributeProperties::addRelation(std::shared_ptr<InstancesDataset> dataset) {
    if (m_Type != RELATIONAL || !m_ValueTable) return -1;
    if (!dataset || !m_Header || !m_Header->equalHeaders(*dataset)) {
        platform::alert(datamsg::kRelationAttributeError, datamsg::kIncompatibleRelationValue);
        return 0;
    }
    auto& table = *m_ValueTable;
    const auto [it, inserted] =
        table.relationMap.emplace(dataset.get(), static_cast<long>(table.relations.size()));
    if (inserted) table.relations.push_back(std::move(dataset));
    return it->second;
}

void AttributeProperties::detachValueTable() {
    m_ValueTable =
        std::make_shared<AttributeValueTable>(m_ValueTable ? *m_ValueTable : AttributeValueTable{});
}

void AttributeProperties::deleteValue(long position) {
    if (m_Type != NOMINAL && m_Type != STRING && m_Type != RELATIONAL) {
        platform::alert(datamsg::kUpdateError, datamsg::kCannotRemoveValue);
        return;
    }
    if (position < 0 || position >= numValues()) return;
    detachValueTable();
    auto& table = *m_ValueTable;
    if (m_Type == RELATIONAL) {
        table.relations.erase(table.relations.begin() + position);
        rebuildRelationMap();
        return;
    }
    table.values.erase(table.values.begin() + position);
    std::unordered_map<std::string, long> renumbered;
    renumbered.reserve(table.map.size());
    for (const auto& [text, i] : table.map) {
        if (i == position) continue;
        renumbered.emplace(text, i > position ? i - 1 : i);
    }
    table.map = std::move(renumbered);
}

void AttributeProperties::rebuildRelationMap() {
    auto& table = *m_ValueTable;
    table.relationMap.clear();
    for (std::size_t i = 0; i < table.relations.size(); ++i)
        table.relationMap[table.relations[i].get()] = static_cast<long>(i);
}

void AttributeProperties::setValueString(long position, std::string_view text) {
    if (m_Type != NOMINAL && m_Type != STRING) {
        platform::alert(datamsg::kUpdateError, datamsg::kCannotSetStringValue);
        return;
    }
    if (position < 0 || position >= numValues()) return;
    // Both the list and the map are detached: attributes sharing them keep the old text.
    detachValueTable();
    auto& table = *m_ValueTable;
    auto& slot = table.values[static_cast<std::size_t>(position)];
    if (auto it = table.map.find(slot); it != table.map.end() && it->second == position) table.map.erase(it);
    slot = std::string(text);
    table.map[slot] = position;
}

void AttributeProperties::setValueData(long position, std::shared_ptr<InstancesDataset> dataset) {
    if (m_Type != RELATIONAL) {
        platform::alert(datamsg::kUpdateError, datamsg::kCannotSetRelationValue);
        return;
    }
    if (!dataset || !m_Header || !dataset->equalHeaders(*m_Header)) {
        platform::alert(datamsg::kUpdateError, datamsg::kRelationHeadersNotCompatible);
        return;
    }
    if (position < 0 || position >= numValues()) return;
    m_ValueTable->relations[static_cast<std::size_t>(position)] = std::move(dataset);
}

// ---- Dates -------------------------------------------------------------------------------------------

std::string AttributeProperties::getDateFormat() const {
    return (m_Type == DATE && m_DateFormat) ? m_DateFormat->pattern() : std::string();
}

std::optional<std::string> AttributeProperties::formatDate(double secondsSince1970) const {
    if (m_Type != DATE || !m_DateFormat) {
        platform::alert(datamsg::kFormatError, datamsg::kCannotFormatDate);
        return std::nullopt;
    }
    return m_DateFormat->format(secondsSince1970);
}

std::optional<double> AttributeProperties::parseDate(std::string_view text) const {
    std::optional<double> seconds;
    if (m_Type == DATE && m_DateFormat) seconds = m_DateFormat->parse(text);
    if (!seconds) platform::alert(datamsg::kFormatError, datamsg::kCannotParseDate);
    return seconds;
}

// ---- Metadata ----------------------------------------------------------------------------------------

void AttributeProperties::setMetadata(std::optional<Json> metadata) {
    // A new attribute has no dictionary yet; one is made so that its metadata is kept.
    Json entries = (metadata && metadata->is_object()) ? std::move(*metadata) : Json::object();
    m_Metadata = std::move(entries);
    if (!deriveFlagsFromMetadata()) return;

    m_Weight = 1.0;
    if (auto it = m_Metadata->find("weight"); it != m_Metadata->end()) m_Weight = metadataNumber(*it);
    if (m_Type == NUMERIC) {
        const auto it = m_Metadata->find("range");
        if (it != m_Metadata->end() && it->is_string())
            setNumericRange(it->get_ref<const std::string&>());
        else
            setNumericRange(std::nullopt);
    }
}

// Ordering and flags from the metadata; false (after the alert) when they contradict one another.
bool AttributeProperties::deriveFlagsFromMetadata() {
    const Json& md = *m_Metadata;
    if (m_Type == DATE) {
        m_Ordering = ORDERING_ORDERED;
        m_IsRegular = true;
        m_IsAveragable = false;
        m_HasZeropoint = false;
    } else {
        auto flag = [&md](const char* key, bool& field) {
            if (auto it = md.find(key); it != md.end())
                field = it->is_string() && it->get<std::string>() == "TRUE";
        };
        flag("averageable", m_IsAveragable);
        flag("zeropoint", m_HasZeropoint);
        flag("regular", m_IsRegular);
        std::string ordering;
        if (auto it = md.find("ordering"); it != md.end() && it->is_string())
            ordering = lowerAscii(it->get<std::string>());
        if (ordering == "symbolic")
            m_Ordering = ORDERING_SYMBOLIC;
        else if (ordering == "ordered")
            m_Ordering = ORDERING_ORDERED;
        else if (ordering == "modulo")
            m_Ordering = ORDERING_MODULO;
        else
            m_Ordering = (m_Type == NUMERIC || m_IsAveragable || m_HasZeropoint) ? ORDERING_ORDERED
                                                                                 : ORDERING_SYMBOLIC;
    }
    const char* problem = nullptr;
    if (m_IsAveragable && !m_IsRegular)
        problem = datamsg::kAveragableNotRegular;
    else if (m_HasZeropoint && !m_IsRegular)
        problem = datamsg::kZeropointNotRegular;
    else if (m_IsRegular && m_Ordering == ORDERING_SYMBOLIC)
        problem = datamsg::kSymbolicRegular;
    else if (m_IsAveragable && m_Ordering != ORDERING_ORDERED)
        problem = datamsg::kAveragableNotOrdered;
    else if (m_HasZeropoint && m_Ordering != ORDERING_ORDERED)
        problem = datamsg::kZeropointNotOrdered;
    if (problem) platform::alert(datamsg::kInputDatasetError, problem);
    return problem == nullptr;
}

void AttributeProperties::setWeight(double weight) {
    m_Weight = weight;
    Json md = Json::object();
    if (m_Metadata && m_Metadata->is_object())
        for (const auto& [key, value] : m_Metadata->items())
            if (key != "weight") md[key] = value;
    md["weight"] = weight;
    m_Metadata = std::move(md);
}

void AttributeProperties::setNumericRange(std::optional<std::string_view> range) {
    m_LowerBound = -kInf;
    m_UpperBound = kInf;
    m_LowerBoundIsOpen = m_UpperBoundIsOpen = false;
    if (!range) return;

    for (std::string_view line : platform::splitLines(*range)) {
        std::size_t i = 0;
        auto skipBlanks = [&] {
            while (i < line.size() && isBlank(line[i])) ++i;
        };
        auto runOf = [&](auto member) {
            const std::size_t start = i;
            while (i < line.size() && member(line[i])) ++i;
            return line.substr(start, i - start);
        };
        skipBlanks();
        if (i == line.size()) continue;  // blank line

        const auto open = runOf([](char c) { return c == '[' || c == '('; });
        if (open != "[" && open != "(") return rangeAlert(datamsg::kRangeNoOpeningBrace);
        m_LowerBoundIsOpen = open == "(";

        skipBlanks();
        const auto low = runOf([](char c) { return !isRangeSeparator(c); });
        if (low.empty()) return rangeAlert(datamsg::kRangeNoLowBound);
        m_LowerBound = boundValue(low);

        skipBlanks();
        if (runOf(isRangeSeparator) != ",") return rangeAlert(datamsg::kRangeNoComma);

        skipBlanks();
        const auto high = runOf([](char c) { return c != ']' && c != ')'; });
        if (high.empty()) return rangeAlert(datamsg::kRangeNoUpperBound);
        // "inf" as an upper bound means plus infinity: an upper bound of minus infinity admits nothing.
        m_UpperBound = boundValue(high);

        const auto close = runOf([](char c) { return c == ']' || c == ')'; });
        if (close != "]" && close != ")") return rangeAlert(datamsg::kRangeNoClosingBrace);
        m_UpperBoundIsOpen = close == ")";
    }
    if (m_LowerBound > m_UpperBound)
        platform::alert(datamsg::kRangeReversedTitle,
                        platform::stringWithFormat(datamsg::kRangeReversedText, m_UpperBound, m_LowerBound));
}

bool AttributeProperties::isInRange(double value) const {
    if (m_Type == DATE || std::isnan(value)) return true;
    if (m_Type == NUMERIC) {
        if (m_LowerBoundIsOpen ? value <= m_LowerBound : value < m_LowerBound) return false;
        if (m_UpperBoundIsOpen ? value >= m_UpperBound : value > m_UpperBound) return false;
        return true;
    }
    if (m_Type == NOMINAL || m_Type == STRING || m_Type == RELATIONAL) {
        if (!m_ValueTable) return false;
        const double truncated = std::trunc(value);
        const double size = static_cast<double>(m_Type == RELATIONAL ? m_ValueTable->relationMap.size()
                                                                     : m_ValueTable->map.size());
        return truncated >= 0 && truncated < size;
    }
    return false;
}

// ---- Equality and copies -----------------------------------------------------------------------------

std::optional<std::string> AttributeProperties::equalsMsg(const AttributeProperties* other) const {
    using platform::stringWithFormat;
    if (!other) return datamsg::kComparingWithNull;
    if (typeid(*other) != typeid(*this)) return datamsg::kWrongClass;
    if (m_Name != other->m_Name) return stringWithFormat(datamsg::kNamesDiffer, m_Name, other->m_Name);
    if (isNominal() && other->isNominal()) {
        const long n = numValues(), m = other->numValues();
        if (n != m) return stringWithFormat(datamsg::kDifferentNumberOfLabels, n, m);
        for (long i = 0; i < n; ++i)
            if (value(i) != other->value(i))
                return stringWithFormat(datamsg::kLabelsDiffer, i + 1, value(i), m);
        return std::nullopt;
    }
    if (isRelationValued() && other->isRelationValued()) {
        if (!m_Header || !other->m_Header) {
            if (m_Header == other->m_Header) return std::nullopt;
            return stringWithFormat(datamsg::kTypesDiffer, typeToStringType(m_Type),
                                    typeToStringType(other->m_Type));
        }
        return m_Header->equalHeadersMsg(*other->m_Header);
    }
    if (m_Type != other->m_Type)
        return stringWithFormat(datamsg::kTypesDiffer, typeToStringType(m_Type),
                                typeToStringType(other->m_Type));
    return std::nullopt;
}

bool AttributeProperties::equalsMsgNull(const AttributeProperties* other) const {
    if (!other || !dynamic_cast<const AttributeProperties*>(other)) return false;
    if (m_Name != other->m_Name) return false;
    if (isNominal() && other->isNominal())
        return numValues() == other->numValues() && (numValues() == 0 || m_ValueTable == other->m_ValueTable);
    if (isRelationValued()) return other->isRelationValued() && m_Header == other->m_Header;
    return m_Type == other->m_Type;
}

std::shared_ptr<AttributeProperties> AttributeProperties::copy() const {
    return copy(m_Name);
}

std::shared_ptr<AttributeProperties> AttributeProperties::copy(std::string newName) const {
    // Member-wise: the value table, nested header and formatter are shared; metadata and everything
    // derived from it (weight, bounds, ordering, flags) are carried over as they are.
    auto c = std::make_shared<AttributeProperties>(*this);
    c->m_Name = std::move(newName);
    return c;
}

// ---- Keyed archive -----------------------------------------------------------------------------------

void AttributeProperties::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(m_Name, "Name");
    coder.encodeInt(m_Type, "Type");
    coder.encodeDouble(m_Weight, "Weight");
    if (m_ValueTable) {
        coder.encodeStrings(m_ValueTable->values, "Values");
        Json map = Json::object();
        for (const auto& [text, i] : m_ValueTable->map) map[text] = i;
        coder.encodeJson(map, "Hashtable");
        coder.encodeObjects(m_ValueTable->relations, "Relations");
    }
    if (m_Metadata) coder.encodeJson(*m_Metadata, "Metadata");
    coder.encodeObject(m_Header.get(), "Header");
    if (m_DateFormat) coder.encodeString(m_DateFormat->pattern(), "DateFormat");
    coder.encodeInt(m_Index, "Index");
    coder.encodeInt(m_Ordering, "Ordering");
    coder.encodeBool(m_IsRegular, "Regular");
    coder.encodeBool(m_IsAveragable, "Averagable");
    coder.encodeBool(m_HasZeropoint, "ZeroPoint");
    // The numeric range is archived too: a restored attribute must accept the values it accepted.
    coder.encodeDouble(m_LowerBound, "LowerBound");
    coder.encodeBool(m_LowerBoundIsOpen, "LowerBoundIsOpen");
    coder.encodeDouble(m_UpperBound, "UpperBound");
    coder.encodeBool(m_UpperBoundIsOpen, "UpperBoundIsOpen");
}

void AttributeProperties::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Name = coder.decodeString("Name");
    m_Type = static_cast<long>(coder.decodeInt("Type"));
    m_Weight = coder.decodeDouble("Weight");
    if (coder.containsValueForKey("Values") || coder.containsValueForKey("Relations")) {
        m_ValueTable = std::make_shared<AttributeValueTable>();
        m_ValueTable->values = coder.decodeStrings("Values");
        const Json map = coder.decodeJson("Hashtable");
        if (map.is_object())
            for (const auto& [text, i] : map.items()) m_ValueTable->map[text] = i.get<long>();
        m_ValueTable->relations = coder.decodeObjects<InstancesDataset>("Relations");
        rebuildRelationMap();
    }
    if (coder.containsValueForKey("Metadata")) m_Metadata = coder.decodeJson("Metadata");
    m_Header = coder.decodeObjectOfClass<InstancesDataset>("Header");
    if (coder.containsValueForKey("DateFormat"))
        m_DateFormat = std::make_shared<platform::DateFormatter>(coder.decodeString("DateFormat"));
    m_Index = static_cast<long>(coder.decodeInt("Index"));
    m_Ordering = static_cast<long>(coder.decodeInt("Ordering"));
    m_IsRegular = coder.decodeBool("Regular");
    m_IsAveragable = coder.decodeBool("Averagable");
    m_HasZeropoint = coder.decodeBool("ZeroPoint");
    m_LowerBound = coder.decodeDouble("LowerBound");
    m_LowerBoundIsOpen = coder.decodeBool("LowerBoundIsOpen");
    m_UpperBound = coder.decodeDouble("UpperBound");
    m_UpperBoundIsOpen = coder.decodeBool("UpperBoundIsOpen");
}

}  // namespace norvatek
