/*
 * Keeps a table of rows under a list of attributes and changes both together. Datasets built from
 * one another can share that list, so a header change builds a new list with copies of the
 * attributes it alters and swaps it in, leaving the other datasets as they were. Where rows are
 * affected they are reshaped after the swap, and a class index that has to move follows last. Rows
 * enter through add, addOwned, listRows or the bulk copies, which compare their length with the
 * header first. The bulk copies end in copyRows, which puts all values into one block.
 */
#include "data/core/InstancesDataset.h"

#include "data/Messages.h"
#include "data/io/RowBlocks.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Memory.h"
#include "platform/Text.h"

#include <algorithm>
#include "platform/Index.h"

namespace norvatek {
namespace {

void dataError(const std::string& text) {
    platform::alert(datamsg::kErrorInTheData, text);
}

}  // namespace

InstancesDataset::InstancesDataset() : m_Attributes(std::make_shared<AttributeList>()) {}

InstancesDataset::~InstancesDataset() = default;

// ---- Construction ------------------------------------------------------------------------------------

void InstancesDataset::instances(const InstancesDataset& source) {
    // The header has to be in place first, because copyInstances measures each row against the
    // header of the destination. Empty slots of the source are not copied, so the row count can
    // come out smaller.
    instances(source, source.numInstances());
    source.copyInstances(0, *this, source.numInstances());
    m_ClassIndex = source.m_ClassIndex;
}

void InstancesDataset::instances(const InstancesDataset& source, long /*capacity*/) {
    m_ClassIndex = source.m_ClassIndex;
    m_RelationName = source.m_RelationName;
    // Both datasets now share one attribute list. Inserting, deleting or renaming attributes swaps
    // in a new list instead of editing this one, so neither dataset sees such changes made to the
    // other.
    m_Attributes = source.m_Attributes;
    m_NameIndex = source.m_NameIndex;
    m_Instances.clear();
}

void InstancesDataset::instances(const InstancesDataset& source, long first, long toCopy) {
    // The header is taken over before the range is tested, so a refused range leaves a dataset
    // with this header and no rows. With 10 source rows, first 8 and toCopy 3 is refused, as 11
    // exceeds 10.
    instances(source, toCopy);
    if (first >= 0 && toCopy >= 0 && first + toCopy <= source.numInstances())
        source.copyInstances(first, *this, toCopy);
    else
        dataError(datamsg::kFirstToCopyOutOfRange);
}

void InstancesDataset::instances(std::string name, std::shared_ptr<AttributeList> attInfo, long capacity) {
    m_RelationName = std::move(name);
    m_ClassIndex = -1;
    m_Attributes = attInfo ? std::move(attInfo) : std::make_shared<AttributeList>();
    // The numbering is written into the attribute objects themselves. An attribute that another
    // dataset lists at a different position must therefore be passed in as a copy, as
    // mergeInstances does.
    for (std::size_t i = 0; i < m_Attributes->size(); ++i) (*m_Attributes)[i]->setIndex(static_cast<long>(i));
    rebuildNameIndex();
    m_Instances.clear();
    // A loader's million rows are listed here one after another on one thread: room taken in small pages
    // would stop that thread at every 4 KB of it for a page fault.
    platform::reserveHugePaged(m_Instances, at(std::max(capacity, 0L)));
}

std::shared_ptr<InstancesDataset> InstancesDataset::create(std::string name, AttributeList attributes,
                                                           long capacity) {
    auto ds = std::make_shared<InstancesDataset>();
    ds->instances(std::move(name), std::make_shared<AttributeList>(std::move(attributes)), capacity);
    return ds;
}

std::shared_ptr<InstancesDataset> InstancesDataset::createFrom(const InstancesDataset& source,
                                                               long capacity) {
    auto ds = std::make_shared<InstancesDataset>();
    ds->instances(source, capacity);
    return ds;
}

std::shared_ptr<InstancesDataset> InstancesDataset::copy() const {
    auto ds = std::make_shared<InstancesDataset>();
    ds->m_Attributes = std::make_shared<AttributeList>(*m_Attributes);
    // The copy owns copies of the rows: a row shared with the source would keep naming the source and
    // outlive it.
    ds->m_Instances.reserve(m_Instances.size());
    for (const auto& row : m_Instances) {
        if (!row) {
            // An empty slot stays a slot, so every row keeps its position, unlike in the block
            // copies, which leave such slots out.
            ds->m_Instances.push_back(nullptr);
            continue;
        }
        auto own = row->copy();
        own->setDataset(ds.get());
        ds->m_Instances.push_back(std::move(own));
    }
    ds->m_RelationName = m_RelationName;
    ds->m_ClassIndex = m_ClassIndex;
    ds->m_ValueBuffer = m_ValueBuffer;
    ds->m_IndicesBuffer = m_IndicesBuffer;
    ds->m_NameIndex = m_NameIndex;
    return ds;
}

// ---- Header access -----------------------------------------------------------------------------------

const std::shared_ptr<AttributeProperties>& InstancesDataset::attributeIndex(long i) const {
    return m_Attributes->at(at(i));
}

std::shared_ptr<AttributeProperties> InstancesDataset::attributeName(std::string_view name) const {
    const auto it = m_NameIndex.find(std::string(name));
    if (it == m_NameIndex.end() || it->second < 0 || it->second >= numAttributes()) return nullptr;
    return (*m_Attributes)[at(it->second)];
}

void InstancesDataset::setClassIndex(long index) {
    if (index >= numAttributes()) {
        dataError(platform::stringWithFormat(datamsg::kInvalidClassIndex, index));
        return;
    }
    m_ClassIndex = index;
}

std::shared_ptr<AttributeProperties> InstancesDataset::classAttribute() const {
    if (m_ClassIndex < 0) {
        dataError(datamsg::kClassIndexNegative);
        return nullptr;
    }
    return m_ClassIndex < numAttributes() ? (*m_Attributes)[at(m_ClassIndex)] : nullptr;
}

long InstancesDataset::numClasses() const {
    // No class gives 0. A nominal class counts its labels; other kinds count the entries of their
    // value table, and an empty or absent table gives 1.
    const auto attribute = classAttribute();
    if (!attribute) return 0;
    if (attribute->isNominal()) return attribute->numValues();
    const auto& map = attribute->m_Hashtable();
    const std::size_t entries = !map ? 0 : (attribute->isRelationValued() ? map->relationMap.size() : map->map.size());
    return entries == 0 ? 1 : static_cast<long>(entries);
}

bool InstancesDataset::checkForAttributeType(long type) const {
    return std::any_of(m_Attributes->begin(), m_Attributes->end(),
                       [type](const auto& a) { return a->type() == type; });
}

// ---- Header changes ----------------------------------------------------------------------------------

void InstancesDataset::rebuildNameIndex() {
    m_NameIndex.clear();
    m_NameIndex.reserve(static_cast<std::size_t>(static_cast<double>(m_Attributes->size()) / 0.75));
    for (std::size_t i = 0; i < m_Attributes->size(); ++i)
        m_NameIndex[(*m_Attributes)[i]->name()] = static_cast<long>(i);
}

void InstancesDataset::replaceHeader(std::shared_ptr<AttributeList> attributes) {
    // The list and the name index are changed together, or attributeName would answer positions of
    // the old list. The class index is left to the caller.
    m_Attributes = std::move(attributes);
    rebuildNameIndex();
}

// Each row is detached while it is changed, because Instance refuses to change its length as long
// as it names a dataset. Afterwards it names this dataset, whichever one it named before. Empty
// slots are passed over.
template <typename Change>
void InstancesDataset::changeEveryRow(Change change) {
    for (auto& row : m_Instances) {
        if (!row) continue;
        row->setDataset(nullptr);
        change(*row);
        row->setDataset(this);
    }
}

// True (after the alert) when another attribute than the one at `position` is called `name`.
bool InstancesDataset::nameTakenElsewhere(const std::string& name, long position, const char* title) {
    const auto it = m_NameIndex.find(name);
    // A new attribute passes position -1, which equals no entry, so any use of the name counts as
    // taken. An attribute already in the list passes its own position and may keep its name.
    if (it == m_NameIndex.end() || it->second == position) return false;
    platform::alert(title, platform::stringWithFormat(datamsg::kNameAlreadyPresent, name, it->second));
    return true;
}

void InstancesDataset::insertAttributeAt(const AttributeProperties& attribute, long position) {
    if (position < 0 || position > numAttributes()) {
        dataError(datamsg::kIndexOutRange);
        return;
    }
    if (nameTakenElsewhere(attribute.name(), -1, datamsg::kErrorInTheData)) return;
    auto list = std::make_shared<AttributeList>();
    list->reserve(m_Attributes->size() + 1);
    // Attributes before the position keep their index and can be shared with the old list. Those
    // from it on are copied, since their index changes and other datasets may still use the old
    // objects.
    list->insert(list->end(), m_Attributes->begin(), m_Attributes->begin() + position);
    auto inserted = attribute.copy();
    inserted->setIndex(position);
    list->push_back(std::move(inserted));
    for (long i = position; i < numAttributes(); ++i) {
        auto moved = (*m_Attributes)[at(i)]->copy();
        moved->setIndex(i + 1);
        list->push_back(std::move(moved));
    }
    replaceHeader(std::move(list));
    changeEveryRow([position](Instance& row) { row.insertAttributeAt(position); });
    // A class at or behind the position moves up: position 1 turns class 1 into 2 and leaves class
    // 0. An unset class, -1, is below every valid position.
    if (m_ClassIndex >= position) ++m_ClassIndex;
}

void InstancesDataset::deleteAttributeAt(long position) {
    if (position < 0 || position >= numAttributes()) {
        dataError(datamsg::kIndexOutOfRange);
        return;
    }
    if (position == m_ClassIndex) {
        platform::alert(datamsg::kErrorUpdatingData, datamsg::kCannotDeleteClass);
        return;
    }
    auto list = std::make_shared<AttributeList>(m_Attributes->begin(), m_Attributes->begin() + position);
    for (long i = position + 1; i < numAttributes(); ++i) {
        auto moved = (*m_Attributes)[at(i)]->copy();
        moved->setIndex(i - 1);
        list->push_back(std::move(moved));
    }
    replaceHeader(std::move(list));
    changeEveryRow([position](Instance& row) { row.deleteAttributeAt(position); });
    // Equality was ruled out above. Deleting position 1 turns class 3 into 2, while class 0 or an
    // unset class stays.
    if (position < m_ClassIndex) --m_ClassIndex;
}

void InstancesDataset::deleteAttributeType(long type) {
    // The class attribute is never deleted, so the walk passes over it.
    long i = 0;
    // After a deletion the next attribute has moved to i, so i advances only when nothing was
    // deleted; otherwise the second of two neighbours of the type would be skipped.
    while (i < numAttributes()) {
        if (i != m_ClassIndex && (*m_Attributes)[at(i)]->type() == type)
            deleteAttributeAt(i);
        else
            ++i;
    }
}

void InstancesDataset::replaceAttributeAt(const AttributeProperties& attribute, long position) {
    if (position < 0 || position >= numAttributes()) {
        dataError(datamsg::kReplaceOutOfRange);
        return;
    }
    if (attribute.name() != (*m_Attributes)[at(position)]->name() &&
        nameTakenElsewhere(attribute.name(), position, datamsg::kErrorInTheData))
        return;
    auto list = std::make_shared<AttributeList>(*m_Attributes);
    auto replacement = attribute.copy();
    replacement->setIndex(position);
    (*list)[at(position)] = std::move(replacement);
    replaceHeader(std::move(list));
    // The old doubles are numbers or list positions in the sense of the former attribute and would
    // be misread under the new one, so every row becomes missing there. The class index is
    // unaffected.
    changeEveryRow([position](Instance& row) { row.setMissing(position); });
}

void InstancesDataset::renameAttributeIndex(long position, std::string name) {
    if (position < 0 || position >= numAttributes()) return;
    const auto it = m_NameIndex.find(name);
    if (it != m_NameIndex.end() && it->second == position) return;
    if (nameTakenElsewhere(name, position, datamsg::kAttributeNotReplaced)) return;
    auto list = std::make_shared<AttributeList>(*m_Attributes);
    (*list)[at(position)] = (*m_Attributes)[at(position)]->copy(std::move(name));
    replaceHeader(std::move(list));
}

void InstancesDataset::renameAttributeValueIndex(long position, long valueIndex, std::string name) {
    if (position < 0 || position >= numAttributes()) return;
    // Rows store only the label's index, so they show the new label without being touched. The
    // attribute is copied first, so datasets that share the old one keep the old label.
    auto renamed = (*m_Attributes)[at(position)]->copy();
    renamed->setValueString(valueIndex, name);
    auto list = std::make_shared<AttributeList>(*m_Attributes);
    (*list)[at(position)] = std::move(renamed);
    m_Attributes = std::move(list);
}

void InstancesDataset::renameAttributeValueAttribute(const AttributeProperties& attribute,
                                                     std::string_view value, std::string name) {
    // The value is looked up in the attribute passed in, but the rename is done at its index in
    // this header, so it should be an attribute of this dataset with the same value order.
    const long valueIndex = attribute.indexOfValue(value);
    if (valueIndex == -1) {
        dataError(platform::stringWithFormat(datamsg::kValueNotFound, value));
        return;
    }
    renameAttributeValueIndex(attribute.index(), valueIndex, std::move(name));
}

std::shared_ptr<InstancesDataset> InstancesDataset::stringFreeStructure() const {
    if (m_Attributes->empty()) return createFrom(*this, 0);
    auto list = std::make_shared<AttributeList>();
    list->reserve(m_Attributes->size());
    for (const auto& attribute : *m_Attributes) {
        // A string attribute is rebuilt without its values, under the same name and index, so
        // texts added later do not end up in the source's attribute.
        if (attribute->isString()) {
            auto fresh = std::make_shared<AttributeProperties>();
            fresh->attributeValuesIndex(attribute->name(), std::nullopt, attribute->index());
            list->push_back(std::move(fresh));
        } else if (attribute->isRelationValued()) {
            auto fresh = std::make_shared<AttributeProperties>();
            const auto header = attribute->relation();
            fresh->attributeHeaderIndex(attribute->name(), header ? createFrom(*header, 0) : nullptr,
                                        attribute->index());
            list->push_back(std::move(fresh));
        } else {
            list->push_back(attribute);
        }
    }
    auto ds = std::make_shared<InstancesDataset>();
    ds->instances(m_RelationName, std::move(list), 0);
    // instances() has reset the class to -1, and every attribute kept its place, so the source's
    // index is valid again.
    ds->m_ClassIndex = m_ClassIndex;
    return ds;
}

void InstancesDataset::freshAttributeInfo() {
    m_Attributes = std::make_shared<AttributeList>(*m_Attributes);
}

std::optional<std::string> InstancesDataset::equalHeadersMsg(const InstancesDataset& other) const {
    using platform::stringWithFormat;
    // An unset class index shows as 0.
    auto shown = [](long classIndex) { return classIndex < 0 ? 0L : classIndex + 1; };
    if (m_ClassIndex != other.m_ClassIndex)
        return stringWithFormat(datamsg::kDatasetClassIndexDiffer, shown(m_ClassIndex),
                                shown(other.m_ClassIndex));
    if (numAttributes() != other.numAttributes())
        return stringWithFormat(datamsg::kDifferentNumberOfVariables, numAttributes(), other.numAttributes());
    for (long i = 0; i < numAttributes(); ++i)
        if (auto msg = (*m_Attributes)[at(i)]->equalsMsg(other.attributeIndex(i).get()))
            return stringWithFormat(datamsg::kVariablesDiffer, i + 1, *msg);
    return std::nullopt;
}

bool InstancesDataset::equalHeadersNull(const InstancesDataset& other) const {
    // Compares the pointers, not what the attributes contain: a dataset and its fresh copy()
    // agree, two equal headers built separately do not. The counts come first because std::equal
    // would otherwise read past a shorter second list.
    return m_ClassIndex == other.m_ClassIndex && numAttributes() == other.numAttributes() &&
           std::equal(m_Attributes->begin(), m_Attributes->end(), other.m_Attributes->begin());
}

// ---- Rows --------------------------------------------------------------------------------------------

const std::shared_ptr<Instance>& InstancesDataset::instance(long i) const {
    // The reference points into the row list and may be invalid once rows are added or removed;
    // copy the pointer to keep it.
    return m_Instances.at(at(i));
}

std::shared_ptr<Instance> InstancesDataset::lastInstance() const {
    return m_Instances.empty() ? nullptr : m_Instances.back();
}

bool InstancesDataset::fitsHeader(const Instance& row) const {
    if (row.numAttributes() == numAttributes()) return true;
    platform::alert(datamsg::kInstanceError, platform::stringWithFormat(datamsg::kRowLengthDiffers,
                                                                        row.numAttributes(), numAttributes()));
    return false;
}

void InstancesDataset::add(const Instance& row) {
    if (!fitsHeader(row)) return;
    auto copy = row.copy();
    copy->setDataset(this);
    m_Instances.push_back(std::move(copy));
}

void InstancesDataset::addOwned(std::shared_ptr<Instance> row) {
    if (row && !fitsHeader(*row)) return;
    if (row) row->setDataset(this);
    m_Instances.push_back(std::move(row));
}

void InstancesDataset::deleteRow(long i) {
    if (i >= 0 && i < numInstances()) m_Instances.erase(m_Instances.begin() + i);
}

std::shared_ptr<Instance> InstancesDataset::remove(long i) {
    if (i < 0 || i >= numInstances()) return nullptr;
    // The row is moved out before its slot is erased. It still names this dataset, so the caller
    // must give it another or none before this one goes.
    auto row = std::move(m_Instances[at(i)]);
    m_Instances.erase(m_Instances.begin() + i);
    return row;
}

void InstancesDataset::compactify() {
    std::erase(m_Instances, nullptr);
}

std::shared_ptr<InstancesDataset> InstancesDataset::listingTheSameRows() const {
    auto listing = std::make_shared<InstancesDataset>();
    listing->instances(*this, 0);
    platform::reserveHugePaged(listing->m_Instances, m_Instances.size());
    listRows(0, numInstances(), *listing);
    return listing;
}

void InstancesDataset::listRows(long from, long end, InstancesDataset& listing) const {
    // The rows go into the list directly, because addOwned would make them name the listing and
    // not the dataset they refer to now. The range is cut to the rows present: from -2 to 5 over 3
    // rows lists 0 to 2.
    for (long i = std::max(from, 0L); i < std::min(end, numInstances()); ++i)
        if (const auto& row = m_Instances[at(i)]; row && listing.fitsHeader(*row))
            listing.m_Instances.push_back(row);
}

void InstancesDataset::copyInstances(long from, InstancesDataset& dest, long num) const {
    const long first = std::max(from, 0L);
    // The end is reckoned from the uncut start, so a negative one shortens the run: from -2 with
    // num 5 copies rows 0 to 2.
    const long end = std::min(from + num, numInstances());
    std::vector<const Instance*> sources;
    sources.reserve(at(std::max(end - first, 0L)));
    for (long i = first; i < end; ++i) {
        const Instance* row = m_Instances[at(i)].get();
        // copyRows copies each row at full length into a slot of the header's width, so a row that
        // does not fit must be dropped before it.
        if (row && dest.fitsHeader(*row)) sources.push_back(row);
    }
    copyRows(sources, dest);
}

std::shared_ptr<InstancesDataset> InstancesDataset::copyOfRows(
    const std::function<bool(const Instance&)>& keep) const {
    // The copy shares this header and class index. The predicate is asked once for each row, in
    // order, and empty slots do not reach it.
    auto dest = createFrom(*this, 0);
    std::vector<const Instance*> sources;
    sources.reserve(m_Instances.size());
    for (const auto& row : m_Instances)
        if (row && keep(*row) && dest->fitsHeader(*row)) sources.push_back(row.get());
    copyRows(sources, *dest);
    return dest;
}

void InstancesDataset::copyRows(std::span<const Instance* const> sources, InstancesDataset& dest) {
    // The copies are made in one block that holds their values too (as the loaders make their rows): two
    // allocations in all instead of two per row, which is most of the cost of a fold or a shuffled copy.
    // Each copy is a row of its own, exactly as add makes it; the block lives as long as one of them.
    if (sources.empty()) return;
    // Every source must have exactly this many values, which the callers have checked. Row r
    // starts at r * width: with 3 attributes, row 2 fills elements 6 to 8.
    const std::size_t width = at(dest.numAttributes());
    ValueStore values(sources.size() * width);
    std::vector<std::pair<std::size_t, double>> weights;
    for (std::size_t r = 0; r < sources.size(); ++r) {
        const auto& row = sources[r]->toDoubleArray();
        std::copy(row.begin(), row.end(), values.begin() + static_cast<std::ptrdiff_t>(r * width));
        // Only weights other than 1 are listed; written as a negation, the test also catches a NaN
        // weight.
        if (!(sources[r]->weight() == 1.0)) weights.emplace_back(r, sources[r]->weight());
    }
    const auto block = RowBlock::make(std::move(values), sources.size(), width, weights);
    dest.m_Instances.reserve(dest.m_Instances.size() + sources.size());
    for (auto& row : block->rows) {
        row.setDataset(&dest);
        // The aliasing constructor points at one row but counts the whole block, so no row is
        // deleted singly.
        dest.m_Instances.push_back(std::shared_ptr<Instance>(block, &row));
    }
}

// The position should lie inside the rows, since outside it valueIndex answers the missing value
// and every row would be removed. Empty slots go too.
void InstancesDataset::deleteWithMissingIndex(long attributeIndex) {
    // Every row missing at the position leaves no row: keeping them all would hand the caller exactly
    // the rows it asked to remove.
    std::erase_if(m_Instances,
                  [attributeIndex](const auto& row) { return !row || row->isMissing(attributeIndex); });
}

void InstancesDataset::deleteWithMissingClass() {
    if (m_ClassIndex < 0) {
        dataError(datamsg::kClassIndexNegative);
        return;
    }
    deleteWithMissingIndex(m_ClassIndex);
}

bool InstancesDataset::checkInstance(const Instance& row) const {
    if (row.numAttributes() != numAttributes()) return false;
    // Only label and text positions are checked, without an alert: with 3 labels a value from 0 to
    // below 3 passes, while 3 or -1 fails. A missing value passes.
    for (long i = 0; i < numAttributes(); ++i) {
        const auto& attribute = (*m_Attributes)[at(i)];
        if (!attribute->isNominal() && !attribute->isString()) continue;
        const double v = row.valueIndex(i);
        if (Instance::isMissingValue(v)) continue;
        if (v < 0 || v >= static_cast<double>(attribute->numValues())) return false;
    }
    return true;
}

std::shared_ptr<InstancesDataset> InstancesDataset::mergeInstances(const InstancesDataset& first,
                                                                   const InstancesDataset& second) {
    if (first.numInstances() != second.numInstances()) {
        platform::alert(datamsg::kInstanceDataSetProblem, datamsg::kSameSize);
        return nullptr;
    }
    // The merged header holds copies: renumbering them must not move the attributes of `second`.
    auto list = std::make_shared<AttributeList>();
    list->reserve(first.m_Attributes->size() + second.m_Attributes->size());
    for (const auto& a : *first.m_Attributes) list->push_back(a->copy());
    for (const auto& a : *second.m_Attributes) list->push_back(a->copy());
    auto merged = std::make_shared<InstancesDataset>();
    merged->instances(platform::stringWithFormat("%@_%@", first.m_RelationName, second.m_RelationName),
                      std::move(list), first.numInstances());
    // Row i of one joins row i of the other, so neither may hold an empty slot. Rows of 2 and 3
    // values make 5, the width of the merged header, which addOwned checks; each merged row has
    // weight 1.
    for (long i = 0; i < first.numInstances(); ++i)
        merged->addOwned(first.m_Instances[at(i)]->mergeInstance(*second.m_Instances[at(i)]));
    merged->m_ClassIndex = -1;
    return merged;
}

// ---- Keyed archive -----------------------------------------------------------------------------------

void InstancesDataset::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObjects(*m_Attributes, "Attributes");
    coder.encodeObjects(m_Instances, "Instances");
    coder.encodeString(m_RelationName, "RelationName");
    coder.encodeInt(m_ClassIndex, "ClassIndex");
    coder.encodeDoubles(m_ValueBuffer, "ValueBuffer");
    coder.encodeInts(m_IndicesBuffer, "IndicesBuffer");
}

void InstancesDataset::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Attributes = std::make_shared<AttributeList>(coder.decodeObjects<AttributeProperties>("Attributes"));
    std::erase(*m_Attributes, nullptr);
    m_Instances = coder.decodeMembers<Instance>("Instances");
    // The rows name this dataset already; it is owned by whoever unarchived it, not by its rows.
    for (auto& row : m_Instances)
        if (row && row->dataset() == this) row->releaseDatasetHold();
    m_RelationName = coder.decodeString("RelationName");
    // A class among the attributes; a dataset emptied of its attributes keeps the class index 0 it had.
    m_ClassIndex = static_cast<long>(coder.decodeIntInRange(
        "ClassIndex", -1, std::max<std::int64_t>(static_cast<std::int64_t>(m_Attributes->size()) - 1, 0)));
    m_ValueBuffer = coder.decodeDoubles("ValueBuffer");
    m_IndicesBuffer = coder.decodeInts("IndicesBuffer");
    // The name index is not archived but derived from the attributes, so it comes after they are
    // read and filtered.
    rebuildNameIndex();
}

}  // namespace norvatek
