#pragma once
// Weighted counts of (class, value, value) for the one-dependence learners. Every non-class attribute owns
// a block of consecutive slots, one per nominal value and, when asked, one more for "missing"; the blocks
// follow attribute order. The pair counts are symmetric, so each class keeps only the triangle s <= t of
// its slot-by-slot table, in one flat block whose size is checked against a cap before it is allocated.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;
namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace platform

struct SlotCounts {
    // The largest number of count entries the learners allocate (a gibibyte of doubles).
    static constexpr double kMaxEntries = 134217728.0;

    long numClasses = 0;
    long numAttributes = 0;
    long classIndex = -1;
    long totalSlots = 0;
    bool missingSlots = true;
    std::vector<long> start;      // first slot per attribute; -1 for the class
    std::vector<long> numValues;  // values per attribute; the class entry holds numClasses
    std::vector<double> classCounts;
    std::vector<double> frequencies;  // weight per slot
    std::vector<double> sumForCounts;  // class x attribute: weight of rows where the attribute is present
    std::vector<double> pairs;         // class x triangle
    std::vector<double> pairsNoClass;  // triangle, kept only when asked
    double sumInstances = 0.0;

    // The layout of the header. Nothing (after the text of an error) when an attribute is not nominal or
    // the tables would exceed the cap; `withNoClass` keeps the class-free table too.
    std::optional<std::string> layout(const InstancesDataset& header, bool withMissingSlot, bool withNoClass);
    // The name of the class when it is not nominal, else of the first attribute that is not: the learners of
    // nominal data name it in their refusal. Nothing when every one is nominal, or there is no class (whose
    // refusal says so).
    static std::optional<std::string> firstNotNominal(const InstancesDataset& header);
    // Adds a row (class present) with the given weight.
    void add(const Instance& row, double weight);
    // The slot of a row's value: the missing slot (or -1 without one) when missing, -1 for the class.
    long slotOf(const Instance& row, long attribute, bool missingTakesSlot) const;
    long missingSlot(long attribute) const { return start[static_cast<std::size_t>(attribute)] + numValues[static_cast<std::size_t>(attribute)]; }

    static std::size_t tri(long s, long t) {
        const auto hi = static_cast<std::size_t>(std::max(s, t)), lo = static_cast<std::size_t>(std::min(s, t));
        return hi * (hi + 1) / 2 + lo;
    }
    std::size_t triangle() const { return tri(totalSlots - 1, totalSlots - 1) + 1; }
    double pair(long c, long s, long t) const { return pairs[static_cast<std::size_t>(c) * triangle() + tri(s, t)]; }
    double pairNoClass(long s, long t) const { return pairsNoClass[tri(s, t)]; }
    double sumFor(long c, long attribute) const {
        return sumForCounts[static_cast<std::size_t>(c * numAttributes + attribute)];
    }
    bool trained() const { return numClasses > 0 && !classCounts.empty(); }

    void encode(platform::KeyedArchiver& coder) const;
    // Refuses counts that are not laid out over `header` (nullptr: a learner not trained).
    void decode(platform::KeyedUnarchiver& coder, const InstancesDataset* header);
};

}  // namespace norvatek
