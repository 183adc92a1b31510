#pragma once
// A second file read against the header of the first: a delimited text file numbers the labels of a nominal
// column in the order its rows first show them, so a test file split from the training data, or new data to
// score, lists the same labels in another order (and often fewer of them). Its rows are read in the first
// header's label order, each label by its text; a label the first header does not have is named. The roads
// that evaluate or score a second file read it here.

#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

// A label of the second data that the first header's attribute of the same name does not have.
struct UnseenLabel {
    std::string attribute;
    std::string label;
};

struct LabelOrderReading {
    // The data's rows in the reference header: nothing when the two headers differ otherwise than in the
    // order and the number of the labels of their nominal attributes (then the caller's own comparison of
    // the headers says how), or when they do not differ at all (the data serve as they are).
    std::shared_ptr<InstancesDataset> rows;
    // The labels the reference does not have; such a value is missing in `rows`.
    std::vector<UnseenLabel> unseen;
};

namespace labelorder {

// Whether the two attributes are the same but perhaps for the order and number of their labels.
inline bool sameButForLabels(const AttributeProperties& reference, const AttributeProperties& data) {
    if (reference.isNominal() && data.isNominal()) return reference.name() == data.name();
    return !reference.equalsMsg(&data).has_value();
}

// For each label of the data's attribute, the reference's index of the same text (-1 when it has none).
inline std::vector<long> labelMap(const AttributeProperties& reference, const AttributeProperties& data) {
    std::vector<long> map(static_cast<std::size_t>(data.numValues()), -1);
    for (long v = 0; v < data.numValues(); ++v) map[static_cast<std::size_t>(v)] = reference.indexOfValue(data.value(v));
    return map;
}

}  // namespace labelorder

// The labels of the data's nominal attributes that the reference's nominal attribute of the same name does not
// have, attribute by attribute in the data's order.
inline std::vector<UnseenLabel> unseenLabels(const InstancesDataset& reference, const InstancesDataset& data) {
    std::vector<UnseenLabel> unseen;
    for (const auto& attribute : data.enumerateAttributes()) {
        if (!attribute->isNominal()) continue;
        const auto known = reference.attributeName(attribute->name());
        if (!known || !known->isNominal()) continue;
        for (long v = 0; v < attribute->numValues(); ++v)
            if (known->indexOfValue(attribute->value(v)) < 0) unseen.push_back({attribute->name(), attribute->value(v)});
    }
    return unseen;
}

// The data read in the label order of the reference: same attributes (names, kinds, positions), same class.
inline LabelOrderReading readInLabelOrderOf(const InstancesDataset& reference, const InstancesDataset& data) {
    LabelOrderReading reading;
    const long n = reference.numAttributes();
    if (data.numAttributes() != n || data.classIndex() != reference.classIndex()) return reading;
    for (long a = 0; a < n; ++a)
        if (!labelorder::sameButForLabels(*reference.attributeIndex(a), *data.attributeIndex(a))) return reading;
    if (reference.equalHeaders(data)) return reading;
    reading.unseen = unseenLabels(reference, data);
    auto rows = data.copy();
    for (long a = 0; a < n; ++a) {
        const auto& known = *reference.attributeIndex(a);
        if (!known.isNominal() || !known.equalsMsg(data.attributeIndex(a).get()).has_value()) continue;
        const auto map = labelorder::labelMap(known, *data.attributeIndex(a));
        const auto values = rows->attributeToDoubleArray(a);
        rows->replaceAttributeAt(known, a);
        for (long r = 0; r < rows->numInstances(); ++r) {
            const double v = values[static_cast<std::size_t>(r)];
            const long label = std::isnan(v) ? -1 : map.at(static_cast<std::size_t>(v));
            if (label >= 0) rows->instance(r)->setValue(a, static_cast<double>(label));
        }
    }
    rows->setClassIndex(reference.classIndex());
    reading.rows = std::move(rows);
    return reading;
}

}  // namespace norvatek
