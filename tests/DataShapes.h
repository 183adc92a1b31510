#pragma once
// The ONE table of data shapes that every walk over the registry shares: the shapes of data a user can hand
// any learner, filter, evaluator, search or estimator, each made from ordinary data (a class attribute set).
// A walk takes its shapes from dataShapes() rather than listing its own, so a shape added here reaches
// every walk. Meta learners are also walked with repeated members (kRepeatedMembers of one class).

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvatek::testing {

// The data with a string attribute "note" first, one label per row, the labels numbered in the order of the
// rows' class values: read as its index, the note alone would predict the class.
inline std::shared_ptr<InstancesDataset> withRowLabels(const InstancesDataset& data) {
    auto out = data.copy();
    const auto note = AttributeProperties::string("note");
    out->insertAttributeAt(*note, 0);
    const long n = out->numInstances();
    std::vector<long> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0L);
    const long c = out->classIndex();
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        return out->instance(a)->valueIndex(c) < out->instance(b)->valueIndex(c);
    });
    auto& attribute = const_cast<AttributeProperties&>(*out->attributeIndex(0));
    for (long k = 0; k < n; ++k) {
        const long index = attribute.addStringValue("row " + std::to_string(k + 1));
        out->instance(order[static_cast<std::size_t>(k)])->setValue(0, static_cast<double>(index));
    }
    return out;
}

// The data with a row of weight 0 after every third row: a copy of that row with its labels moved on, its
// class changed and each present number replaced by `number(value, the next row's value)`.
template <class Number>
std::shared_ptr<InstancesDataset> withRowsOfWeightZero(const InstancesDataset& data, Number number) {
    auto out = InstancesDataset::createFrom(data, data.numInstances() * 2);
    const long n = data.numInstances();
    for (long r = 0; r < n; ++r) {
        out->add(*data.instance(r));
        if (r % 3 != 2) continue;
        auto ghost = data.instance(r)->copy();
        ghost->setWeight(0.0);
        const auto& next = *data.instance((r + 1) % n);
        for (long a = 0; a < data.numAttributes(); ++a) {
            const auto& attribute = *data.attributeIndex(a);
            const double v = ghost->valueIndex(a);
            if (std::isnan(v)) continue;
            if (attribute.isNominal())
                ghost->setValue(a, std::fmod(v + 1.0, static_cast<double>(attribute.numValues())));
            else if (attribute.isNumeric())
                ghost->setValue(a, number(v, next.valueIndex(a)));
        }
        out->add(*ghost);
    }
    return out;
}

// Rows of weight 0 whose numbers are made wild. Learners that count such rows as removed predict as without
// them.
inline std::shared_ptr<InstancesDataset> withUnweightedRows(const InstancesDataset& data) {
    return withRowsOfWeightZero(data, [](double v, double) { return v * 1000.0 + 77.0; });
}

// Rows of weight 0 whose values lie among the others': each number halfway to the next row's (kept where
// that is missing). Such rows fall between the data's own values, where they move cut points, buckets and
// ranges unless they count as removed.
inline std::shared_ptr<InstancesDataset> withUnweightedRowsAmongValues(const InstancesDataset& data) {
    return withRowsOfWeightZero(data, [](double v, double next) { return std::isnan(next) ? v : v + (next - v) / 2; });
}

// The data with every row's weight set to `weight` (1e300, 1e-300: the weights' scale alone differs).
inline std::shared_ptr<InstancesDataset> withEveryRowWeighing(const InstancesDataset& data, double weight) {
    auto out = data.copy();
    for (const auto& row : out->enumerateInstances()) row->setWeight(weight);
    return out;
}

// The data's rows in reverse order, each nominal attribute's labels listed in reverse (the values keep their
// texts): as a second file read against the data's own header (a test file, data to score), in a delimited
// text file whose labels are numbered as its rows first show them, or in a native file that declares them.
inline std::shared_ptr<InstancesDataset> withLabelsInAnotherOrder(const InstancesDataset& data) {
    AttributeList attributes;
    for (const auto& attribute : data.enumerateAttributes()) {
        if (!attribute->isNominal()) {
            attributes.push_back(attribute->copy());
            continue;
        }
        std::vector<std::string> labels;
        for (long v = attribute->numValues() - 1; v >= 0; --v) labels.push_back(attribute->value(v));
        attributes.push_back(AttributeProperties::nominal(attribute->name(), labels));
    }
    auto out = InstancesDataset::create(data.relationName(), std::move(attributes), data.numInstances());
    out->setClassIndex(data.classIndex());
    for (long r = data.numInstances() - 1; r >= 0; --r) {
        const auto& row = *data.instance(r);
        std::vector<double> values = row.toDoubleArray();
        for (long a = 0; a < data.numAttributes(); ++a) {
            const auto& attribute = *data.attributeIndex(a);
            double& v = values[static_cast<std::size_t>(a)];
            if (attribute.isNominal() && !std::isnan(v)) v = static_cast<double>(attribute.numValues() - 1) - v;
        }
        out->add(*Instance::make(row.weight(), values));
    }
    return out;
}

// The far origin of farOrigin: a time in seconds since 1970.
inline constexpr double kFarOrigin = 1.7e9;

// The data with every numeric attribute but the class counted from a far origin (plus kFarOrigin): what a
// learner or a filter computes from differences of the values is the same.
inline std::shared_ptr<InstancesDataset> fromAFarOrigin(const InstancesDataset& data) {
    auto out = data.copy();
    for (long a = 0; a < out->numAttributes(); ++a) {
        if (a == out->classIndex() || out->attributeIndex(a)->type() != AttributeProperties::NUMERIC) continue;
        for (const auto& row : out->enumerateInstances())
            if (!row->isMissing(a)) row->setValue(a, row->valueIndex(a) + kFarOrigin);
    }
    return out;
}

// The data with one more row whose attributes are all missing (the class kept from the first row).
inline std::shared_ptr<InstancesDataset> withEmptyRow(const InstancesDataset& data) {
    auto out = data.copy();
    std::vector<double> values(static_cast<std::size_t>(data.numAttributes()), Instance::missingValue());
    values[static_cast<std::size_t>(data.classIndex())] = data.instance(0)->classValue();
    out->add(*Instance::make(1.0, values));
    return out;
}

// The data with its nominal class replaced by one of `count` values: with one value every row has it; with
// more, the rows keep their class below the last value (a higher one taken down to the value before it) and
// every fifth row has the last value. A row without a class stays without one.
inline std::shared_ptr<InstancesDataset> withClassOfValues(const InstancesDataset& data, long count) {
    auto out = data.copy();
    std::vector<std::string> labels;
    for (long v = 0; v < count; ++v) labels.push_back("kind" + std::to_string(v + 1));
    const long old = out->classIndex();
    const long added = out->numAttributes();
    out->insertAttributeAt(*AttributeProperties::nominal("kind", labels), added);
    for (long r = 0; r < out->numInstances(); ++r) {
        const auto& row = out->instance(r);
        if (row->isMissing(old)) continue;
        const double value = count == 1   ? 0.0
                             : r % 5 == 4 ? static_cast<double>(count - 1)
                                          : std::min(row->valueIndex(old), static_cast<double>(count - 2));
        row->setValue(added, value);
    }
    out->setClassIndex(added);
    out->deleteAttributeAt(old);
    return out;
}

// The data with no class attribute (the class column kept as an attribute), as a user can hand it over.
inline std::shared_ptr<InstancesDataset> withoutClass(const InstancesDataset& data) {
    auto out = data.copy();
    out->setClassIndex(-1);
    return out;
}

// The data's header alone: no rows.
inline std::shared_ptr<InstancesDataset> headerOnly(const InstancesDataset& data) {
    return InstancesDataset::createFrom(data, 0);
}

// The data's first row alone.
inline std::shared_ptr<InstancesDataset> oneRow(const InstancesDataset& data) {
    auto out = InstancesDataset::createFrom(data, 1);
    if (data.numInstances() > 0) out->add(*data.instance(0));
    return out;
}

// Every row kept, every class value missing.
inline std::shared_ptr<InstancesDataset> classMissingEverywhere(const InstancesDataset& data) {
    auto out = data.copy();
    for (const auto& row : out->enumerateInstances()) row->setMissing(out->classIndex());
    return out;
}

// A class of one value: a nominal class of one value that every row has; a numeric class whose every value is
// the first row's.
inline std::shared_ptr<InstancesDataset> classOfOneValue(const InstancesDataset& data) {
    if (data.classAttribute()->isNominal()) return withClassOfValues(data, 1);
    auto out = data.copy();
    const long c = out->classIndex();
    const double first = out->numInstances() > 0 ? out->instance(0)->valueIndex(c) : 0.0;
    for (const auto& row : out->enumerateInstances()) row->setValue(c, first);
    return out;
}

// Every numeric attribute other than the class holds the first row's value in every row (a value missing
// there stays missing).
inline std::shared_ptr<InstancesDataset> numericsConstant(const InstancesDataset& data) {
    auto out = data.copy();
    if (out->numInstances() == 0) return out;
    for (long a = 0; a < out->numAttributes(); ++a) {
        if (a == out->classIndex() || !out->attributeIndex(a)->isNumeric()) continue;
        const double first = out->instance(0)->valueIndex(a);
        for (const auto& row : out->enumerateInstances()) row->setValue(a, first);
    }
    return out;
}

// Every attribute other than the class missing in every row.
inline std::shared_ptr<InstancesDataset> everyValueMissing(const InstancesDataset& data) {
    auto out = data.copy();
    for (const auto& row : out->enumerateInstances())
        for (long a = 0; a < out->numAttributes(); ++a)
            if (a != out->classIndex()) row->setMissing(a);
    return out;
}

// The data's rows and class with, in place of its other attributes, 400 nominal attributes of 10 values each
// (half of them tell a nominal class, the others vary from row to row). A product of one probability per
// attribute falls below the smallest double, and tables over pairs of values hold millions of numbers.
inline std::shared_ptr<InstancesDataset> fourHundredNominals(const InstancesDataset& data) {
    constexpr long kAttributes = 400, kValues = 10;
    std::vector<std::string> labels;
    for (long v = 0; v < kValues; ++v) labels.push_back("v" + std::to_string(v));
    AttributeList attributes;
    for (long a = 0; a < kAttributes; ++a)
        attributes.push_back(AttributeProperties::nominal("n" + std::to_string(a + 1), labels));
    const long c = data.classIndex();
    attributes.push_back(data.attributeIndex(c)->copy());
    auto out =
        InstancesDataset::create(data.relationName() + "-wide", std::move(attributes), data.numInstances());
    out->setClassIndex(kAttributes);
    const bool nominal = data.attributeIndex(c)->isNominal();
    for (long r = 0; r < data.numInstances(); ++r) {
        const auto& row = *data.instance(r);
        const double y = row.valueIndex(c);
        const long told = nominal && !std::isnan(y) ? static_cast<long>(y) : 0;
        std::vector<double> values;
        for (long a = 0; a < kAttributes; ++a)
            values.push_back(
                static_cast<double>((a % 2 == 0 ? 3 * told + r % 3 : r * (a + 1) + a) % kValues));
        values.push_back(y);
        out->add(*Instance::make(row.weight(), values));
    }
    return out;
}

using ShapeMaker = std::function<std::shared_ptr<InstancesDataset>(const InstancesDataset&)>;

struct DataShape {
    const char* name;
    ShapeMaker make;
    // The shape leaves no row to learn from (no class, no known class value, no row): a learner, evaluator
    // or estimator refuses it with one message and leaves no model.
    bool noUsableRows = false;
    // The shape adds only rows that count as removed: whatever learns from it answers as it does from the
    // data itself.
    bool answersAsTheData = false;
    // Hundreds of attributes: a walk over every class trains and asks (its models' tables hold millions of
    // numbers, which a walk does not write to an archive again and again).
    bool wide = false;
    // Every row of one extreme weight: whatever learns from it answers with numbers, or refuses with one
    // message naming the weights; nothing throws.
    bool extremeWeights = false;
    // Not data to learn from but a second file read against the data's header (a test file, data to score):
    // read so, it is the data itself.
    bool secondFile = false;
    // The numbers counted from another origin: what is computed from their differences is the same.
    bool farOrigin = false;
};

// The shapes, made from data that has a class attribute.
inline const std::vector<DataShape>& dataShapes() {
    static const std::vector<DataShape> shapes{
        {"no class", withoutClass, true},
        {"a class missing in every row", classMissingEverywhere, true},
        {"no rows (a header only)", headerOnly, true},
        {"one row", oneRow},
        {"a class of one value", classOfOneValue},
        {"every numeric attribute constant", numericsConstant},
        {"a row with every attribute missing", withEmptyRow},
        {"every attribute missing in every row", everyValueMissing},
        {"a string attribute of row labels", withRowLabels},
        {"rows of weight 0 that differ from the others", withUnweightedRows, false, true},
        {"rows of weight 0 among the others' values", withUnweightedRowsAmongValues, false, true},
        {"400 nominal attributes of 10 values", fourHundredNominals, false, false, true},
        {"every row of weight 1e300", [](const InstancesDataset& d) { return withEveryRowWeighing(d, 1e300); },
         false, false, false, true},
        {"every row of weight 1e-300", [](const InstancesDataset& d) { return withEveryRowWeighing(d, 1e-300); },
         false, false, false, true},
        {"labels listed in another order", withLabelsInAnotherOrder, false, false, false, false, true},
        {"numbers counted from a far origin", fromAFarOrigin, false, false, false, false, false, true},
    };
    return shapes;
}

// The shape of the table with that name.
inline const DataShape& dataShape(const std::string& name) {
    const auto& shapes = dataShapes();
    const auto it = std::ranges::find_if(shapes, [&name](const DataShape& s) { return name == s.name; });
    if (it == shapes.end()) throw std::invalid_argument("no data shape \"" + name + "\"");
    return *it;
}

// Meta learners are walked with their members repeated: two and three members of one class.
inline const std::vector<int> kRepeatedMembers{2, 3};

}  // namespace norvatek::testing
