// The vector operations that read rows and datasets.

#include "data/core/InstancesDataset.h"
#include "data/Messages.h"
#include "data/core/QueueAdditions.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Random.h"

#include <algorithm>

namespace norvatek::QueueAdditions {

void AlgVectorData(Vector& a, const InstancesDataset& dataset) {
    const auto& attributes = dataset.enumerateAttributes();
    const auto numeric =
        std::count_if(attributes.begin(), attributes.end(), [](const auto& x) { return x->isNumeric(); });
    if (numeric == 0) return;
    // The length becomes the number of numeric attributes and the loop below overwrites each
    // element, so nothing of the old contents survives: five elements and three numeric attributes
    // leave three draws.
    a.resize(static_cast<std::size_t>(numeric));
    // Uniform in [0, 1): a 32-bit draw divided by 2^32.
    for (double& v : a) v = static_cast<double>(platform::random::nextBounded(1ULL << 32)) / 4294967296.0;
}

// Appends without clearing, so values already in the vector stay in front of the row's. When
// enumerateAttributes gives null, nothing is appended or logged.
void AlgVectorInstance(Vector& a, const Instance& row) {
    const auto* attributes = row.enumerateAttributes();
    if (!attributes) return;
    const bool any =
        std::any_of(attributes->begin(), attributes->end(), [](const auto& x) { return x->isNumeric(); });
    if (!any) {
        platform::logInfo("{}", datamsg::kNoNumericAttributes);
        return;
    }
    for (const auto& attribute : *attributes)
        if (attribute->isNumeric()) a.push_back(row.valueIndex(attribute->index()));
}

std::shared_ptr<Instance> getAsInstance(View a, const InstancesDataset& dataset) {
    if (a.empty()) return nullptr;
    auto row = std::make_shared<Instance>();
    row->instanceAttribute(dataset.numAttributes());
    // Counts the elements used, not the attributes passed, so it moves on numeric attributes only.
    // With numeric, nominal, numeric and the elements 5, 7, the first attribute gets 5 and the
    // third 7. Elements beyond the last numeric attribute are ignored.
    std::size_t j = 0;
    for (const auto& attribute : dataset.enumerateAttributes()) {
        if (attribute->isNumeric()) {
            if (j >= a.size()) {
                platform::alert(datamsg::kVectorAsInstanceError, datamsg::kDatatypesNotCompatible);
                return nullptr;
            }
            row->setValue(attribute->index(), a[j++]);
        } else if (attribute->isNominal() && attribute->numValues() > 0) {
            // The draw is the index of a label, stored as a double like the row's other values.
            // The test above keeps the bound from being 0.
            const auto k = static_cast<std::uint64_t>(attribute->numValues());
            row->setValue(attribute->index(), static_cast<double>(platform::random::nextBounded(k)));
        }
    }
    return row;
}

}  // namespace norvatek::QueueAdditions
