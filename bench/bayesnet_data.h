#pragma once
// The discrete data of the Bayes-network benchmarks: rows x 20 nominal attributes (2 to 4 values, the
// class last with 3) from a fixed formula, the same as bayesnet_peer.py.

#include "data/core/InstancesDataset.h"

#include <memory>
#include <string>
#include <vector>

namespace norvatek::bench {

constexpr long kAttributes = 20;  // the class last

inline long cardinality(long a) {
    return a == kAttributes - 1 ? 3 : 2 + a % 3;
}

inline long classOf(long i) {
    return (i * 104729) % 3;
}
inline long valueOf(long i, long a) {
    if (a == kAttributes - 1) return classOf(i);
    return ((i * (7919 + 2 * a) + classOf(i) * 17 * (a + 1)) % 1009) % cardinality(a);
}

inline std::shared_ptr<InstancesDataset> makeData(long rows) {
    AttributeList attributes;
    for (long a = 0; a < kAttributes; ++a) {
        std::vector<std::string> labels;
        for (long v = 0; v < cardinality(a); ++v) labels.push_back("v" + std::to_string(v));
        attributes.push_back(AttributeProperties::nominal("a" + std::to_string(a), labels));
    }
    auto data = InstancesDataset::create("bench", attributes, rows);
    data->setClassIndex(kAttributes - 1);
    for (long i = 0; i < rows; ++i) {
        std::vector<double> values;
        for (long a = 0; a < kAttributes; ++a) values.push_back(static_cast<double>(valueOf(i, a)));
        data->add(*Instance::make(1.0, values));
    }
    return data;
}

}  // namespace norvatek::bench
