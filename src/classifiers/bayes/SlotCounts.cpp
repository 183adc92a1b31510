/*
 * Lays out, fills and archives the weighted co-occurrence counts of nominal attribute values per
 * class. layout must succeed first: it gives every non-class attribute its block of slots and
 * allocates zeroed tables. add then turns a row into a list of slots and adds its weight to each
 * table those slots touch. decode lays the tables out again from the header and holds the archive
 * to that layout, because the lookups index the tables without bounds checks.
 */
#include "classifiers/bayes/SlotCounts.h"

#include "classifiers/bayes/Messages.h"
#include "data/core/InstancesDataset.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

std::optional<std::string> SlotCounts::firstNotNominal(const InstancesDataset& header) {
    const long classIndex = header.classIndex();
    // Without a usable class index the attribute lookup below would be out of range.
    if (classIndex < 0 || classIndex >= header.numAttributes()) return std::nullopt;
    if (!header.attributeIndex(classIndex)->isNominal()) return header.attributeIndex(classIndex)->name();
    for (const auto& attribute : header.enumerateAttributes())
        if (!attribute->isNominal()) return attribute->name();
    return std::nullopt;
}

// Starts from an empty object and, on a non-nominal attribute or oversized tables, returns to one,
// so trained() is false after a refusal.
std::optional<std::string> SlotCounts::layout(const InstancesDataset& header, bool withMissingSlot, bool withNoClass) {
    *this = SlotCounts();
    missingSlots = withMissingSlot;
    numAttributes = header.numAttributes();
    classIndex = header.classIndex();
    const auto classAttribute = header.classAttribute();
    if (!classAttribute) return platform::stringWithFormat(bayesmsg::kNominalAttributesOnly, "");
    if (const auto name = firstNotNominal(header)) {
        *this = SlotCounts();
        return platform::stringWithFormat(bayesmsg::kNominalAttributesOnly, *name);
    }
    numClasses = classAttribute->numValues();
    start.assign(static_cast<std::size_t>(numAttributes), -1);
    // Every entry starts at the class's value count; the loop overwrites all but the class's own,
    // which is how that entry comes to hold numClasses.
    numValues.assign(static_cast<std::size_t>(numAttributes), numClasses);
    for (long a = 0; a < numAttributes; ++a) {
        if (a == classIndex) continue;
        const auto& attribute = *header.attributeIndex(a);
        // For attributes of 3 and 2 values with missing slots, the blocks start at 0 and 4 and
        // totalSlots ends at 7. Each class then needs a triangle of 7 * 8 / 2 = 28 entries, so two
        // classes need 56.
        start[static_cast<std::size_t>(a)] = totalSlots;
        numValues[static_cast<std::size_t>(a)] = attribute.numValues();
        totalSlots += attribute.numValues() + (withMissingSlot ? 1 : 0);
    }
    // The size is worked out in doubles so that a huge header cannot overflow an integer before
    // the comparison with the cap.
    const double T = static_cast<double>(totalSlots);
    const double entries = (static_cast<double>(numClasses) + (withNoClass ? 1 : 0)) * T * (T + 1) / 2;
    if (entries > kMaxEntries) {
        const auto n = static_cast<long>(entries);
        *this = SlotCounts();
        return platform::stringWithFormat(bayesmsg::kCountTablesTooLarge, std::to_string(n),
                                          std::to_string(static_cast<long>(kMaxEntries)));
    }
    classCounts.assign(static_cast<std::size_t>(numClasses), 0.0);
    frequencies.assign(static_cast<std::size_t>(totalSlots), 0.0);
    sumForCounts.assign(static_cast<std::size_t>(numClasses * numAttributes), 0.0);
    // With no slots, triangle() would start from slot -1, so the pair tables are left empty.
    if (totalSlots > 0) {
        pairs.assign(static_cast<std::size_t>(numClasses) * triangle(), 0.0);
        if (withNoClass) pairsNoClass.assign(triangle(), 0.0);
    }
    return std::nullopt;
}

long SlotCounts::slotOf(const Instance& row, long attribute, bool missingTakesSlot) const {
    if (attribute == classIndex) return -1;
    if (row.isMissing(attribute)) return missingTakesSlot && missingSlots ? missingSlot(attribute) : -1;
    // The value index must lie below the attribute's value count, or the slot would fall on the
    // missing slot or in the next attribute's block.
    return start[static_cast<std::size_t>(attribute)] + static_cast<long>(row.valueIndex(attribute));
}

void SlotCounts::add(const Instance& row, double weight) {
    const double classValue = row.classValue();
    // A row without a class, or counts not yet laid out, changes nothing.
    if (std::isnan(classValue) || !trained()) return;
    const auto c = static_cast<long>(classValue);
    classCounts[static_cast<std::size_t>(c)] += weight;
    sumInstances += weight;
    std::vector<long> slots;
    for (long a = 0; a < numAttributes; ++a) {
        const long s = slotOf(row, a, true);
        if (s < 0) continue;
        slots.push_back(s);
        frequencies[static_cast<std::size_t>(s)] += weight;
        // A missing value may count in frequencies through its own slot, but it is kept out of
        // this sum, which serves as the total over present values.
        if (!row.isMissing(a)) sumForCounts[static_cast<std::size_t>(c * numAttributes + a)] += weight;
    }
    double* block = pairs.data() + static_cast<std::size_t>(c) * triangle();
    // Starting l at k visits each unordered pair once and includes the diagonal, so pair(c, s, s)
    // is the weight of the class's rows that hold slot s. A row with slots 1 and 5 touches entries
    // 2, 16 and 20 of the triangle.
    for (std::size_t k = 0; k < slots.size(); ++k)
        for (std::size_t l = k; l < slots.size(); ++l) {
            const auto at = tri(slots[k], slots[l]);
            block[at] += weight;
            if (!pairsNoClass.empty()) pairsNoClass[at] += weight;
        }
}

namespace {

// The archive stores these vectors as int. Slot numbers fit easily: even with a single class the
// cap allows no more than 16383 slots.
std::vector<int> ints(const std::vector<long>& v) {
    return std::vector<int>(v.begin(), v.end());
}

std::vector<long> longs(const std::vector<int>& v) {
    return std::vector<long>(v.begin(), v.end());
}

}  // namespace

void SlotCounts::encode(platform::KeyedArchiver& coder) const {
    // decode takes the presence of this key as the sign that there are counts to read.
    coder.encodeInt(numClasses, "CountsNumClasses");
    coder.encodeInt(numAttributes, "CountsNumAttributes");
    coder.encodeInt(classIndex, "CountsClassIndex");
    coder.encodeInt(totalSlots, "CountsTotalSlots");
    coder.encodeBool(missingSlots, "CountsMissingSlots");
    coder.encodeInts(ints(start), "CountsStart");
    coder.encodeInts(ints(numValues), "CountsNumValues");
    coder.encodeDoubles(classCounts, "CountsClass");
    coder.encodeDoubles(frequencies, "CountsFrequencies");
    coder.encodeDoubles(sumForCounts, "CountsSumFor");
    coder.encodeDoubles(pairs, "CountsPairs");
    coder.encodeDoubles(pairsNoClass, "CountsPairsNoClass");
    coder.encodeDouble(sumInstances, "CountsSumInstances");
}

void SlotCounts::decode(platform::KeyedUnarchiver& coder, const InstancesDataset* header) {
    using Coder = platform::KeyedUnarchiver;
    *this = SlotCounts();
    if (!coder.containsValueForKey("CountsNumClasses")) return;
    // The counts are laid out over the header they were taken on (no header, no counts): every size and
    // slot must be that layout's, and every count a weight.
    missingSlots = coder.decodeBool("CountsMissingSlots");
    const bool withNoClass = !coder.decodeDoubles("CountsPairsNoClass").empty();
    SlotCounts expected;
    // Without a header the expected layout stays empty, so the archived sizes must be those of an
    // untrained learner.
    if (header) expected.layout(*header, missingSlots, withNoClass);
    // A range with equal ends leaves one acceptable value, the one the header implies.
    const auto exactly = [&coder](const char* key, long value) {
        return static_cast<long>(coder.decodeIntInRange(key, value, value));
    };
    numClasses = exactly("CountsNumClasses", expected.numClasses);
    numAttributes = exactly("CountsNumAttributes", expected.numAttributes);
    classIndex = exactly("CountsClassIndex", expected.classIndex);
    totalSlots = exactly("CountsTotalSlots", expected.totalSlots);
    start = longs(coder.decodeInts("CountsStart"));
    Coder::require(start == expected.start, "CountsStart", "is not the first slot of each attribute of the header");
    numValues = longs(coder.decodeInts("CountsNumValues"));
    Coder::require(numValues == expected.numValues, "CountsNumValues", "is not the values of each attribute of the header");
    classCounts = coder.decodeCounts("CountsClass", expected.classCounts.size());
    frequencies = coder.decodeCounts("CountsFrequencies", expected.frequencies.size());
    sumForCounts = coder.decodeCounts("CountsSumFor", expected.sumForCounts.size());
    pairs = coder.decodeCounts("CountsPairs", expected.pairs.size());
    pairsNoClass = coder.decodeCounts("CountsPairsNoClass", expected.pairsNoClass.size());
    sumInstances = coder.decodeCount("CountsSumInstances");
}

}  // namespace norvatek
