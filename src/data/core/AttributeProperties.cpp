/*
 * Describes one dataset column: its name, its kind, the table of its labels, strings or nested
 * datasets, and the weight, ordering, flags and range read from its metadata. The initializing
 * messages funnel into a few that call resetIdentity, set up what the kind needs and pass the
 * metadata to setMetadata. The table is a value list plus a map whose slots hold positions and are
 * hashed by the text found there, so list and map have to change together. Copies share the table:
 * adding a value grows it in place, while deleting or renaming one first detaches it.
 */
#include "data/core/AttributeProperties.h"
#include "platform/NumberText.h"

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/Messages.h"
#include "platform/TextLines.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <typeinfo>

namespace norvatek {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Bytes outside A to Z pass through untouched, so multi-byte UTF-8 characters stay whole.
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

// A bound of the range: a number or an infinity by name; 0 when it is neither.
double boundValue(std::string_view text) {
    return platform::readNumber(text, platform::NumberRule::AttributeBound).value_or(0.0);
}

// The weight: a JSON number, or a text that begins with one (0 when it does not); 1 when it is neither.
double metadataNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string())
        return platform::readNumber(value.get<std::string>(), platform::NumberRule::AttributeMetadata).value_or(0.0);
    return 1.0;
}

void rangeAlert(const char* title) {
    platform::alert(title, datamsg::kCheckDataFormat);
}

}  // namespace

// ---- The value map -----------------------------------------------------------------------------------

AttributeValueMap::AttributeValueMap(std::shared_ptr<const AttributeValueList> values)
    : list(std::move(values)), map(0, ByText{&list->values}, ByText{&list->values}) {}

// `values` has to hold the same texts at the same positions as this map's own list: the slots
// carry over their positions alone and are hashed by the text the new list has there.
AttributeValueMap AttributeValueMap::copyOver(std::shared_ptr<const AttributeValueList> values) const {
    AttributeValueMap copy(std::move(values));
    copy.relationMap = relationMap;
    // As many buckets as here, with the entries put in from the last: each goes in front of the one that
    // followed it here, in its bucket or at the head, so the copy lists them in this map's order.
    const std::size_t buckets = map.bucket_count();
    copy.map = Slots(buckets > 1 ? buckets : 0, copy.map.hash_function(), copy.map.key_eq());
    std::vector<long> order;
    order.reserve(map.size());
    for (const Slot slot : map) order.push_back(slot.index);
    for (auto it = order.rbegin(); it != order.rend(); ++it) copy.map.insert(Slot{*it});
    return copy;
}

AttributeProperties::AttributeProperties() : m_Utils_(std::make_shared<Utilities>()) {}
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
    // With duplicate labels this call is refused after an alert, and the attribute returned is
    // still in its initial state, without the name or the labels.
    a->attributeValuesMetadata(std::move(name), std::move(labels), Json::object());
    return a;
}

std::shared_ptr<AttributeProperties> AttributeProperties::string(std::string name) {
    auto a = std::make_shared<AttributeProperties>();
    // Passing no label list makes a string attribute; an empty list would make a nominal one
    // without labels.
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
    // A header that already has rows is refused with an alert, and the attribute returned then
    // lacks this name and kind.
    a->attributeHeader(std::move(name), std::move(header));
    return a;
}

// ---- Initializing messages ---------------------------------------------------------------------------

void AttributeProperties::resetIdentity(std::string name, long type) {
    // The tables are let go of rather than emptied, so attributes that share them through copy()
    // keep their values.
    m_Name_ = std::move(name);
    m_Index_ = -1;
    m_Type_ = type;
    m_Values_.reset();
    m_Hashtable_.reset();
    m_Header_.reset();
}

void AttributeProperties::attribute(std::string name) { attributeMetadata(std::move(name), Json::object()); }

void AttributeProperties::attributeDateFormat(std::string name, std::optional<std::string> pattern) {
    attributeDateFormatMetadata(std::move(name), std::move(pattern), Json::object());
}

void AttributeProperties::attributeValues(std::string name, std::optional<std::vector<std::string>> labels) {
    // Hands on the metadata the attribute has now, where the other short forms pass an empty
    // object. Weight and ordering are thus derived again from the same entries.
    attributeValuesMetadata(std::move(name), std::move(labels), m_Metadata_.get());
}

void AttributeProperties::attributeHeader(std::string name, std::shared_ptr<InstancesDataset> header) {
    attributeHeaderMetadata(std::move(name), std::move(header), Json::object());
}

void AttributeProperties::attributeMetadata(std::string name, std::optional<Json> metadata) {
    resetIdentity(std::move(name), NUMERIC);
    // Without metadata, the entries, weight, flags and range stay as they were; an empty object
    // instead sets the weight to 1 and removes the limits of the range.
    if (metadata) setMetadata(std::move(metadata));
}

void AttributeProperties::attributeDateFormatMetadata(std::string name, std::optional<std::string> pattern,
                                                      std::optional<Json> metadata) {
    // The formatter is made first: an invalid pattern throws and leaves the attribute as it was.
    auto formatter = std::make_shared<platform::DateFormatter>(pattern.value_or(kDefaultDateFormat));
    resetIdentity(std::move(name), DATE);
    m_DateFormat_ = std::move(formatter);
    setMetadata(std::move(metadata));
}

void AttributeProperties::attributeValuesMetadata(std::string name,
                                                  std::optional<std::vector<std::string>> labels,
                                                  std::optional<Json> metadata) {
    // List and map are built in locals and put into the attribute once every label has been
    // accepted. The map is made over the list, as it finds its texts there.
    auto list = std::make_shared<AttributeValueList>();
    auto map = std::make_shared<AttributeValueMap>(list);
    if (!labels) {
        list->values.reserve(200);
        map->map.reserve(200);
    } else {
        list->values.reserve(labels->size());
        map->map.reserve(labels->size());
        for (auto& label : *labels) {
            // The text goes into the list before its slot goes into the map, which reads it from
            // there. For the labels a, b, a the third insert fails, because slot 0 already stands
            // for the same text.
            list->values.push_back(std::move(label));
            if (!map->map.insert({static_cast<long>(list->values.size()) - 1}).second) {
                // Refused whole: the attribute keeps what it was before this call.
                platform::alert(
                    datamsg::kNominalAttributeError,
                    platform::stringWithFormat(datamsg::kDuplicateLabels, name, list->values.back()));
                return;
            }
        }
    }
    // The strings have been moved out, but `labels` itself still counts as present, so it can
    // decide the kind here.
    resetIdentity(std::move(name), labels ? NOMINAL : STRING);
    m_Values_ = std::move(list);
    m_Hashtable_ = std::move(map);
    setMetadata(std::move(metadata));
}

void AttributeProperties::attributeHeaderMetadata(std::string name, std::shared_ptr<InstancesDataset> header,
                                                  std::optional<Json> metadata) {
    // The header describes the layout of the nested datasets and must have no rows of its own. A
    // null header is accepted, but addRelation then refuses every dataset.
    if (header && header->numInstances() >= 1) {
        platform::alert(datamsg::kHeaderError, datamsg::kHeaderHasInstances);
        return;
    }
    resetIdentity(std::move(name), RELATIONAL);
    m_Values_ = std::make_shared<AttributeValueList>();
    m_Values_->relations.reserve(10);
    m_Hashtable_ = std::make_shared<AttributeValueMap>(m_Values_);
    m_Hashtable_->relationMap.reserve(10);
    m_Header_ = std::move(header);
    setMetadata(std::move(metadata));
}

void AttributeProperties::attributeIndex(std::string name, long index) {
    attribute(std::move(name));
    // Set last, because the call above resets the index to -1. The other messages that take an
    // index keep the same order.
    m_Index_ = index;
}

void AttributeProperties::attributeDateFormatIndex(std::string name, std::optional<std::string> pattern,
                                                   long index) {
    attributeDateFormat(std::move(name), std::move(pattern));
    m_Index_ = index;
}

void AttributeProperties::attributeValuesIndex(std::string name,
                                               std::optional<std::vector<std::string>> labels, long index) {
    attributeValues(std::move(name), std::move(labels));
    m_Index_ = index;
}

void AttributeProperties::attributeHeaderIndex(std::string name, std::shared_ptr<InstancesDataset> header,
                                               long index) {
    attributeHeader(std::move(name), std::move(header));
    m_Index_ = index;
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
    // Numeric and date attributes have no table and count as 0.
    if (!m_Values_) return 0;
    if (m_Type_ == NOMINAL || m_Type_ == STRING) return static_cast<long>(m_Values_->values.size());
    if (m_Type_ == RELATIONAL) return static_cast<long>(m_Values_->relations.size());
    return 0;
}

// The view points into the value list and lasts until that list changes; value() returns a copy
// for callers that need to keep it. A position out of range gives the same empty text as an empty
// label does.
std::string_view AttributeProperties::valueText(long position) const {
    if ((m_Type_ != NOMINAL && m_Type_ != STRING) || !m_Values_) return "";
    if (position < 0 || position >= static_cast<long>(m_Values_->values.size())) return "";
    return m_Values_->values[static_cast<std::size_t>(position)];
}

std::string AttributeProperties::value(long position) const {
    return std::string(valueText(position));
}

// A hash lookup by text, not a scan of the list. The result -1 means either an unknown text or a
// kind without labels.
long AttributeProperties::indexOfValue(std::string_view value) const {
    if ((m_Type_ != NOMINAL && m_Type_ != STRING) || !m_Hashtable_) return -1;
    const auto it = m_Hashtable_->map.find(value);
    return it == m_Hashtable_->map.end() ? -1 : it->index;
}

// The pointer leads into the attribute's own table, so it must not be kept past a call that
// replaces or detaches the table. Kinds without labels give null.
const std::vector<std::string>* AttributeProperties::enumerateValues() const {
    if ((m_Type_ != NOMINAL && m_Type_ != STRING) || !m_Values_) return nullptr;
    return &m_Values_->values;
}

std::shared_ptr<InstancesDataset> AttributeProperties::relation() const {
    return m_Type_ == RELATIONAL ? m_Header_ : nullptr;
}

// Gives the nested dataset stored at the position, where the overload without a position gives the
// header they share.
std::shared_ptr<InstancesDataset> AttributeProperties::relation(long position) const {
    if (m_Type_ != RELATIONAL || !m_Values_) return nullptr;
    if (position < 0 || position >= static_cast<long>(m_Values_->relations.size())) return nullptr;
    return m_Values_->relations[static_cast<std::size_t>(position)];
}

// Stores equal texts once: adding x, y, x to an empty list returns 0, 1, 0. The list grows in
// place, so copies that share the table see the new text too. Nominal attributes are refused with
// -1, as their labels are fixed when they are made.
long AttributeProperties::addStringValue(std::string_view value) {
    if (m_Type_ != STRING || !m_Values_ || !m_Hashtable_) return -1;
    auto& map = m_Hashtable_->map;
    if (const auto it = map.find(value); it != map.end()) return it->index;
    auto& values = m_Values_->values;
    values.emplace_back(value);
    const long index = static_cast<long>(values.size()) - 1;
    map.insert({index});
    return index;
}

long AttributeProperties::addStringValue(const AttributeProperties& source, long position) {
    // A position out of range in the source reads as empty text, which is then added like any
    // other. If both attributes share one list, the text is found there before the list could
    // grow.
    if (m_Type_ != STRING) return -1;
    // The source's own text: a copy of it would be a document made and freed for every row copied.
    return addStringValue(source.valueText(position));
}

// Leaves a single text at position 0, for this attribute and for those that share its table.
// `value` must not be a view of one of the attribute's own texts, as they are cleared before it is
// added.
void AttributeProperties::setStringValue(std::string_view value) {
    if (m_Type_ != STRING || !m_Values_ || !m_Hashtable_) return;
    m_Values_->values.clear();
    m_Hashtable_->map.clear();
    addStringValue(value);
}

// Adds the text even when the list already has it, and lets the map lead to the newest entry. With
// a, b in the list, forcing a gives a, b, a, and indexOfValue then returns 2 for a instead of 0.
// The kind is not checked, so nominal attributes can grow this way as well.
void AttributeProperties::forceAddValue(std::string_view value) {
    if (!m_Values_ || !m_Hashtable_) return;
    auto& values = m_Values_->values;
    values.emplace_back(value);
    // Looked up by the new entry: `value` may have been a view of an entry the growth has moved.
    const AttributeValueMap::Slot last{static_cast<long>(values.size()) - 1};
    auto& map = m_Hashtable_->map;
    // The index can be changed inside the map because both positions hold equal text, so the
    // slot's hash stays the same.
    if (const auto it = map.find(last); it != map.end())
        it->index = last.index;
    else
        map.insert(last);
}

// Another kind gives -1. A missing dataset, or one whose header differs from the attribute's,
// gives 0 after the alert, and nothing is stored.
long AttributeProperties::addRelation(std::shared_ptr<InstancesDataset> dataset) {
    if (m_Type_ != RELATIONAL || !m_Values_ || !m_Hashtable_) return -1;
    if (!dataset || !m_Header_ || !m_Header_->equalHeaders(*dataset)) {
        platform::alert(datamsg::kRelationAttributeError, datamsg::kIncompatibleRelationValue);
        return 0;
    }
    auto& relations = m_Values_->relations;
    // Datasets are told apart by address, not content: the same object added again returns its
    // first position, while an equal but separate one gets a new entry. The size is read before
    // the list grows, so it is the position the dataset is about to take.
    const auto [it, inserted] =
        m_Hashtable_->relationMap.emplace(dataset.get(), static_cast<long>(relations.size()));
    if (inserted) relations.push_back(std::move(dataset));
    return it->second;
}

// Gives the attribute tables of its own before a change that its copies must not see. The list is
// copied first, because the new map has to read its texts from it. Without `withMap` the old map
// is left in place, still reading the old list, and the caller has to replace it, as deleteValue
// does.
void AttributeProperties::detachValues(bool withMap) {
    m_Values_ = std::make_shared<AttributeValueList>(m_Values_ ? *m_Values_ : AttributeValueList{});
    if (!withMap) return;
    m_Hashtable_ = std::make_shared<AttributeValueMap>(m_Hashtable_ ? m_Hashtable_->copyOver(m_Values_)
                                                                    : AttributeValueMap(m_Values_));
}

void AttributeProperties::deleteValue(long position) {
    if (m_Type_ != NOMINAL && m_Type_ != STRING && m_Type_ != RELATIONAL) {
        platform::alert(datamsg::kUpdateError, datamsg::kCannotRemoveValue);
        return;
    }
    // A position outside the table is ignored without an alert, unlike a wrong kind.
    if (position < 0 || position >= numValues()) return;
    if (m_Type_ == RELATIONAL) {
        // What is copied is the list of pointers; the nested datasets themselves stay shared with
        // the other attributes.
        detachValues(true);
        auto& relations = m_Values_->relations;
        relations.erase(relations.begin() + position);
        // Datasets behind the deleted one have moved down by one, so the stored positions are
        // counted anew.
        rebuildRelationMap();
        return;
    }
    // The map is made anew over the shortened list, its entries renumbered in the shared map's order.
    const auto shared = m_Hashtable_;
    detachValues(false);
    auto& values = m_Values_->values;
    // Erased before the new map is filled, since the renumbered slots are hashed by the texts at
    // their new positions.
    values.erase(values.begin() + position);
    auto renumbered = std::make_shared<AttributeValueMap>(m_Values_);
    if (shared) {
        renumbered->relationMap = shared->relationMap;
        renumbered->map.reserve(shared->map.size());
        // With a, b, c and position 1 deleted, slot 0 stays, slot 1 is dropped and slot 2 becomes
        // 1, where c now stands.
        for (const auto slot : shared->map)
            if (slot.index != position)
                renumbered->map.insert({slot.index > position ? slot.index - 1 : slot.index});
    }
    m_Hashtable_ = std::move(renumbered);
}

// Both tables must exist. If one dataset stands in the list twice, its last position wins.
void AttributeProperties::rebuildRelationMap() {
    auto& relationMap = m_Hashtable_->relationMap;
    const auto& relations = m_Values_->relations;
    relationMap.clear();
    for (std::size_t i = 0; i < relations.size(); ++i) relationMap[relations[i].get()] = static_cast<long>(i);
}

void AttributeProperties::setValueString(long position, std::string_view text) {
    if (m_Type_ != NOMINAL && m_Type_ != STRING) {
        platform::alert(datamsg::kUpdateError, datamsg::kCannotSetStringValue);
        return;
    }
    if (position < 0 || position >= numValues()) return;
    // Both the list and the map are detached: attributes sharing them keep the old text.
    detachValues(true);
    auto& map = m_Hashtable_->map;
    // Equal texts share one slot, which may belong to another position. With a, b, a and the slot
    // at 2, renaming position 0 leaves the slot alone, so the last a can still be found.
    const AttributeValueMap::Slot renamed{position};
    // Out of the map while its text changes, as its place there follows from its text.
    if (auto it = map.find(renamed); it != map.end() && it->index == position) map.erase(it);
    m_Values_->values[static_cast<std::size_t>(position)] = std::string(text);
    // If another label already has the new text, its slot is turned to this position: with a, b,
    // renaming position 1 to a makes indexOfValue return 1 for a.
    if (const auto it = map.find(renamed); it != map.end())
        it->index = position;
    else
        map.insert(renamed);
}

void AttributeProperties::setValueData(long position, std::shared_ptr<InstancesDataset> dataset) {
    if (m_Type_ != RELATIONAL) {
        platform::alert(datamsg::kUpdateError, datamsg::kCannotSetRelationValue);
        return;
    }
    if (!dataset || !m_Header_ || !dataset->equalHeaders(*m_Header_)) {
        platform::alert(datamsg::kUpdateError, datamsg::kRelationHeadersNotCompatible);
        return;
    }
    if (position < 0 || position >= numValues()) return;
    m_Values_->relations[static_cast<std::size_t>(position)] = std::move(dataset);
}

// ---- Dates -------------------------------------------------------------------------------------------

std::string AttributeProperties::getDateFormat() const {
    return (m_Type_ == DATE && m_DateFormat_) ? m_DateFormat_->pattern() : std::string();
}

std::optional<std::string> AttributeProperties::formatDate(double secondsSince1970) const {
    if (m_Type_ != DATE || !m_DateFormat_) {
        platform::alert(datamsg::kFormatError, datamsg::kCannotFormatDate);
        return std::nullopt;
    }
    return m_DateFormat_->format(secondsSince1970);
}

std::optional<double> AttributeProperties::parseDate(std::string_view text) const {
    std::optional<double> seconds;
    if (m_Type_ == DATE && m_DateFormat_) seconds = m_DateFormat_->parse(text);
    // One alert covers both cases: an attribute that is not a date, and a text that the pattern
    // does not fit.
    if (!seconds) platform::alert(datamsg::kFormatError, datamsg::kCannotParseDate);
    return seconds;
}

// ---- Metadata ----------------------------------------------------------------------------------------

void AttributeProperties::setMetadata(std::optional<Json> metadata) {
    // A new attribute has no dictionary yet; one is made so that its metadata is kept.
    Json entries = (metadata && metadata->is_object()) ? std::move(*metadata) : Json::object();
    m_Metadata_ = std::move(entries);
    // When the flags contradict one another, the new entries and flags are already stored, but the
    // weight and the range keep their earlier values.
    if (!deriveFlagsFromMetadata()) return;

    m_Weight_ = 1.0;
    // An absent weight counts as 1, and the text "2.5" gives the same weight as the number 2.5.
    if (auto it = m_Metadata_->find("weight"); it != m_Metadata_->end()) m_Weight_ = metadataNumber(*it);
    if (m_Type_ == NUMERIC) {
        // Without a range given as text, the attribute accepts all numbers, and limits from
        // earlier metadata are removed.
        const auto it = m_Metadata_->find("range");
        if (it != m_Metadata_->end() && it->is_string())
            setNumericRange(it->get_ref<const std::string&>());
        else
            setNumericRange(std::nullopt);
    }
}

// Ordering and flags from the metadata; false (after the alert) when they contradict one another.
bool AttributeProperties::deriveFlagsFromMetadata() {
    const Json& md = *m_Metadata_;
    // A date's ordering and flags are fixed; entries for them in the metadata are not read.
    if (m_Type_ == DATE) {
        m_Ordering_ = ORDERING_ORDERED;
        m_IsRegular_ = true;
        m_IsAveragable_ = false;
        m_HasZeropoint_ = false;
    } else {
        auto flag = [&md](const char* key, bool& field) {
            // A missing key leaves the field as it was; a key that is present sets it to true for
            // the exact text "TRUE" and to false for anything else.
            if (auto it = md.find(key); it != md.end())
                field = it->is_string() && it->get<std::string>() == "TRUE";
        };
        flag("averageable", m_IsAveragable_);
        flag("zeropoint", m_HasZeropoint_);
        flag("regular", m_IsRegular_);
        std::string ordering;
        if (auto it = md.find("ordering"); it != md.end() && it->is_string())
            ordering = lowerAscii(it->get<std::string>());
        // A missing or unknown ordering is chosen from kind and flags: a nominal attribute becomes
        // symbolic, but ordered once it is averageable or has a zero point.
        if (ordering == "symbolic")
            m_Ordering_ = ORDERING_SYMBOLIC;
        else if (ordering == "ordered")
            m_Ordering_ = ORDERING_ORDERED;
        else if (ordering == "modulo")
            m_Ordering_ = ORDERING_MODULO;
        else
            m_Ordering_ = (m_Type_ == NUMERIC || m_IsAveragable_ || m_HasZeropoint_) ? ORDERING_ORDERED
                                                                                 : ORDERING_SYMBOLIC;
    }
    const char* problem = nullptr;
    // The first contradiction found is the one shown. A nominal attribute with "regular" set to
    // "TRUE" and nothing else ends at the symbolic test, since its ordering defaults to symbolic.
    // The last two tests can be met with a modulo ordering alone: a symbolic one has been caught
    // by then, as these attributes are known to be regular.
    if (m_IsAveragable_ && !m_IsRegular_)
        problem = datamsg::kAveragableNotRegular;
    else if (m_HasZeropoint_ && !m_IsRegular_)
        problem = datamsg::kZeropointNotRegular;
    else if (m_IsRegular_ && m_Ordering_ == ORDERING_SYMBOLIC)
        problem = datamsg::kSymbolicRegular;
    else if (m_IsAveragable_ && m_Ordering_ != ORDERING_ORDERED)
        problem = datamsg::kAveragableNotOrdered;
    else if (m_HasZeropoint_ && m_Ordering_ != ORDERING_ORDERED)
        problem = datamsg::kZeropointNotOrdered;
    if (problem) platform::alert(datamsg::kInputDatasetError, problem);
    return problem == nullptr;
}

// Stores the entries as given and derives nothing from them; weight, flags and range change
// through setMetadata.
void AttributeProperties::setM_Metadata(std::optional<Json> metadata) { m_Metadata_ = std::move(metadata); }

// Keeps the field and the "weight" entry in step. attributeValues passes the stored metadata back
// through setMetadata, which reads the weight from there and would fall back to 1 without the
// entry.
void AttributeProperties::setWeight(double weight) {
    m_Weight_ = weight;
    Json md = Json::object();
    if (m_Metadata_ && m_Metadata_->is_object())
        for (const auto& [key, value] : m_Metadata_->items())
            if (key != "weight") md[key] = value;
    md["weight"] = weight;
    m_Metadata_ = std::move(md);
}

void AttributeProperties::setNumericRange(std::optional<std::string_view> range) {
    // Starts from a range without limits, which is also the result for no range or blank text. A
    // format error below returns at once, and the bounds read up to that point stay set.
    m_LowerBound_ = -kInf;
    m_UpperBound_ = kInf;
    m_LowerBoundIsOpen_ = m_UpperBoundIsOpen_ = false;
    if (!range) return;

    // Reads the parts from left to right. For "[0,10)" the lower bound becomes 0 and is included,
    // the upper bound becomes 10 and is excluded. Several lines are read in turn, and a later one
    // replaces the bounds of an earlier one.
    for (std::string_view line : platform::splitLines(*range)) {
        std::size_t i = 0;
        auto skipBlanks = [&] {
            while (i < line.size() && isBlank(line[i])) ++i;
        };
        // Takes the longest run of matching characters from `i` and moves past it. Since the whole
        // run is compared, a doubled bracket such as "[[" is refused rather than read as one.
        auto runOf = [&](auto member) {
            const std::size_t start = i;
            while (i < line.size() && member(line[i])) ++i;
            return line.substr(start, i - start);
        };
        skipBlanks();
        if (i == line.size()) continue;  // blank line

        const auto open = runOf([](char c) { return c == '[' || c == '('; });
        if (open != "[" && open != "(") return rangeAlert(datamsg::kRangeNoOpeningBrace);
        m_LowerBoundIsOpen_ = open == "(";

        skipBlanks();
        const auto low = runOf([](char c) { return !isRangeSeparator(c); });
        if (low.empty()) return rangeAlert(datamsg::kRangeNoLowBound);
        m_LowerBound_ = boundValue(low);

        skipBlanks();
        // The whole run of separators has to be a single comma, so "0;10" and "0,,10" are both
        // refused.
        if (runOf(isRangeSeparator) != ",") return rangeAlert(datamsg::kRangeNoComma);

        skipBlanks();
        const auto high = runOf([](char c) { return c != ']' && c != ')'; });
        if (high.empty()) return rangeAlert(datamsg::kRangeNoUpperBound);
        // "inf" as an upper bound means plus infinity: an upper bound of minus infinity admits nothing.
        m_UpperBound_ = boundValue(high);

        const auto close = runOf([](char c) { return c == ']' || c == ')'; });
        if (close != "]" && close != ")") return rangeAlert(datamsg::kRangeNoClosingBrace);
        m_UpperBoundIsOpen_ = close == ")";
    }
    // The reversed bounds stay set after the alert. With "[5,1]", isInRange then refuses every
    // number, as none is both at least 5 and at most 1.
    if (m_LowerBound_ > m_UpperBound_)
        platform::alert(datamsg::kRangeReversedTitle,
                        platform::stringWithFormat(datamsg::kRangeReversedText, m_UpperBound_, m_LowerBound_));
}

bool AttributeProperties::isInRange(double value) const {
    // NaN has to be let through here, since the position test for labels further down would refuse
    // it.
    if (m_Type_ == DATE || std::isnan(value)) return true;
    if (m_Type_ == NUMERIC) {
        // An open bound excludes its own value: with "[0,10)", 0 is accepted and 10 is not.
        if (m_LowerBoundIsOpen_ ? value <= m_LowerBound_ : value < m_LowerBound_) return false;
        if (m_UpperBoundIsOpen_ ? value >= m_UpperBound_ : value > m_UpperBound_) return false;
        return true;
    }
    if (m_Type_ == NOMINAL || m_Type_ == STRING || m_Type_ == RELATIONAL) {
        if (!m_Hashtable_) return false;
        // Cuts off the fraction, as a conversion to a position would: with three labels, 2.9
        // counts as position 2 and is accepted, while 3 is refused.
        const double truncated = std::trunc(value);
        const double size = static_cast<double>(m_Type_ == RELATIONAL ? m_Hashtable_->relationMap.size()
                                                                      : m_Hashtable_->map.size());
        return truncated >= 0 && truncated < size;
    }
    return false;
}

// ---- Equality and copies -----------------------------------------------------------------------------

std::optional<std::string> AttributeProperties::equalsMsg(const AttributeProperties* other) const {
    using platform::stringWithFormat;
    // An empty result means equal; otherwise the text names the first difference found. The exact
    // classes are compared, so an object of a subclass does not equal one of this class.
    if (!other) return datamsg::kComparingWithNull;
    if (typeid(*other) != typeid(*this)) return datamsg::kWrongClass;
    if (m_Name_ != other->m_Name_) return stringWithFormat(datamsg::kNamesDiffer, m_Name_, other->m_Name_);
    if (isNominal() && other->isNominal()) {
        const long n = numValues(), m = other->numValues();
        if (n != m) return stringWithFormat(datamsg::kDifferentNumberOfLabels, n, m);
        // Labels have to agree in order as well: a, b against b, a differs at once, reported as
        // label 1 because the text counts from 1.
        for (long i = 0; i < n; ++i)
            if (value(i) != other->value(i))
                return stringWithFormat(datamsg::kLabelsDiffer, i + 1, value(i), m);
        return std::nullopt;
    }
    if (isRelationValued() && other->isRelationValued()) {
        // Two missing headers count as equal. If one side alone has a header, the message about
        // differing types is used.
        if (!m_Header_ || !other->m_Header_) {
            if (m_Header_ == other->m_Header_) return std::nullopt;
            return stringWithFormat(datamsg::kTypesDiffer, typeToStringType(m_Type_),
                                    typeToStringType(other->m_Type_));
        }
        return m_Header_->equalHeadersMsg(*other->m_Header_);
    }
    // String attributes are compared by name and kind alone, so their stored texts may differ.
    if (m_Type_ != other->m_Type_)
        return stringWithFormat(datamsg::kTypesDiffer, typeToStringType(m_Type_),
                                typeToStringType(other->m_Type_));
    return std::nullopt;
}

// A quicker and stricter test than equalsMsg for labels and nested headers: it compares the
// addresses of the tables, not their content. Attributes made by copy() pass while they share a
// table; two built separately from the same labels do not, unless there are no labels at all.
bool AttributeProperties::equalsMsgNull(const AttributeProperties* other) const {
    if (!other || !dynamic_cast<const AttributeProperties*>(other)) return false;
    if (m_Name_ != other->m_Name_) return false;
    if (isNominal() && other->isNominal())
        return numValues() == other->numValues() && (numValues() == 0 || m_Values_ == other->m_Values_);
    if (isRelationValued()) return other->isRelationValued() && m_Header_ == other->m_Header_;
    return m_Type_ == other->m_Type_;
}

std::shared_ptr<AttributeProperties> AttributeProperties::copy() const {
    return copy(m_Name_);
}

std::shared_ptr<AttributeProperties> AttributeProperties::copy(std::string newName) const {
    // Member-wise: the value table, nested header and formatter are shared; metadata and everything
    // derived from it (weight, bounds, ordering, flags) are carried over as they are.
    auto c = std::make_shared<AttributeProperties>(*this);
    c->m_Name_ = std::move(newName);
    return c;
}

// ---- Keyed archive -----------------------------------------------------------------------------------

void AttributeProperties::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(m_Name_, "Name");
    coder.encodeInt(m_Type_, "Type");
    coder.encodeDouble(m_Weight_, "Weight");
    if (m_Values_) {
        coder.encodeStrings(m_Values_->values, "Values");
        coder.encodeObjects(m_Values_->relations, "Relations");
    }
    if (m_Hashtable_) {
        // Written as text to position, so the labels a, b become a: 0 and b: 1. Equal texts have a
        // single slot in the map, so no key comes up twice.
        Json map = Json::object();
        for (const auto slot : m_Hashtable_->map) map[std::string(m_Hashtable_->text(slot))] = slot.index;
        coder.encodeJson(map, "Hashtable");
    }
    if (m_Metadata_) coder.encodeJson(*m_Metadata_, "Metadata");
    coder.encodeObject(m_Header_.get(), "Header");
    if (m_DateFormat_) coder.encodeString(m_DateFormat_->pattern(), "DateFormat");
    coder.encodeInt(m_Index_, "Index");
    // Ordering and flags are written even though they follow from the metadata, because
    // initWithCoder stores the metadata without running setMetadata.
    coder.encodeInt(m_Ordering_, "Ordering");
    coder.encodeBool(m_IsRegular_, "Regular");
    coder.encodeBool(m_IsAveragable_, "Averagable");
    coder.encodeBool(m_HasZeropoint_, "ZeroPoint");
    // The numeric range is archived too: a restored attribute must accept the values it accepted.
    coder.encodeDouble(m_LowerBound_, "LowerBound");
    coder.encodeBool(m_LowerBoundIsOpen_, "LowerBoundIsOpen");
    coder.encodeDouble(m_UpperBound_, "UpperBound");
    coder.encodeBool(m_UpperBoundIsOpen_, "UpperBoundIsOpen");
}

void AttributeProperties::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Name_ = coder.decodeString("Name");
    m_Type_ = static_cast<long>(coder.decodeIntInRange("Type", NUMERIC, RELATIONAL));
    m_Weight_ = coder.decodeFinite("Weight");
    // An archive with neither key comes from an attribute without a table, and none is made for it
    // here.
    if (coder.containsValueForKey("Values") || coder.containsValueForKey("Relations")) {
        m_Values_ = std::make_shared<AttributeValueList>();
        m_Values_->values = coder.decodeStrings("Values");
        m_Values_->relations = coder.decodeObjects<InstancesDataset>("Relations");
        // Made after the texts are in the list, because each slot inserted below is hashed by the
        // text at its position.
        m_Hashtable_ = std::make_shared<AttributeValueMap>(m_Values_);
        const Json map = coder.decodeJson("Hashtable");
        // Each label's position among the values, which a nominal value is read back by; the map holds
        // positions only, so a string value's entry is held to its place as well.
        if (map.is_object())
            for (const auto& [text, i] : map.items()) {
                // Anything that is not a number becomes -1 and so fails the check that follows.
                const double position = i.is_number() ? i.get<double>() : -1.0;
                // Checked while still a floating-point number, since converting a negative or
                // oversized one to an index would be undefined: 2.5 fails the comparison with its
                // floor.
                const bool whole = position >= 0 && position <= INT32_MAX && position == std::floor(position);
                // The conditions run from left to right, so the list is not read before the
                // position is known to lie inside it. With the values a, b, the entry b: 1 passes
                // and b: 0 does not, as a stands there.
                coder.require(
                    whole && position < static_cast<double>(m_Values_->values.size()) &&
                        m_Values_->values[static_cast<std::size_t>(position)] == text,
                    "Hashtable",
                    "holds a label \"" + text + "\" whose position is not its place among the values");
                m_Hashtable_->map.insert({static_cast<long>(position)});
            }
        // The nested datasets are mapped by identity, which only the restored objects have.
        rebuildRelationMap();
    }
    // Assigned directly, so nothing is derived from it; weight, ordering, flags and bounds come
    // from their own keys.
    if (coder.containsValueForKey("Metadata")) m_Metadata_ = coder.decodeJson("Metadata");
    m_Header_ = coder.decodeObjectOfClass<InstancesDataset>("Header");
    if (coder.containsValueForKey("DateFormat"))
        m_DateFormat_ = std::make_shared<platform::DateFormatter>(coder.decodeString("DateFormat"));
    m_Index_ = static_cast<long>(coder.decodeInt("Index"));
    m_Ordering_ = static_cast<long>(coder.decodeInt("Ordering"));
    m_IsRegular_ = coder.decodeBool("Regular");
    m_IsAveragable_ = coder.decodeBool("Averagable");
    m_HasZeropoint_ = coder.decodeBool("ZeroPoint");
    // Read with decodeDouble, not with decodeFinite as the weight is, because a bound without a
    // limit is an infinity.
    m_LowerBound_ = coder.decodeDouble("LowerBound");
    m_LowerBoundIsOpen_ = coder.decodeBool("LowerBoundIsOpen");
    m_UpperBound_ = coder.decodeDouble("UpperBound");
    m_UpperBoundIsOpen_ = coder.decodeBool("UpperBoundIsOpen");
}

}  // namespace norvatek
