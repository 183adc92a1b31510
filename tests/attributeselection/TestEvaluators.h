/*
 * Lets a test supply the merit of each subset or attribute and then check how a search used the
 * evaluator. Both evaluators record the calls made to them, and numericData gives them rows whose
 * values can be worked out by hand. A subset evaluator with a merit function must be built before
 * it evaluates, because the function is handed the data kept at build time. The attribute
 * evaluator answers from its table alone.
 */
#pragma once
// Table-driven evaluators and small datasets for the attribute-selection tests.

#include "attributeselection/ASEvaluation.h"
#include "attributeselection/AttributeSelectionClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/ClassRegistry.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing {

using Attr = AttributeProperties;
using Subset = std::vector<bool>;
using Strings = std::vector<std::string>;

// A subset evaluator whose merit is a function of the subset (and of the data it was built on).
class TableSubsetEval : public ASEvaluation {
public:
    using Merit = std::function<double(const Subset&, const InstancesDataset&)>;
    TableSubsetEval() = default;
    explicit TableSubsetEval(Merit merit) : m_merit(std::move(merit)) {}
    bool getSubsetEvaluator() const override { return true; }
    void buildEvaluator(const InstancesDataset& data) override {
        m_data = data.copy();
        ++m_builds;
    }
    double evaluateSubset(const Subset& subset) override {
        ++m_evaluations;
        // Without a merit function every subset scores 0.0 and the data is not touched; with one,
        // m_data is dereferenced, so buildEvaluator has to come first.
        return m_merit ? m_merit(subset, *m_data) : 0.0;
    }
    std::string toString() const override { return "\tTable subset evaluator\n"; }
    std::string className() const override { return "TableSubsetEval"; }
    long builds() const { return m_builds; }
    long evaluations() const { return m_evaluations; }

private:
    Merit m_merit;
    std::shared_ptr<InstancesDataset> m_data;
    long m_builds = 0;
    // Atomic so that evaluations from several threads are all counted; m_builds is a plain counter
    // and expects builds one at a time.
    std::atomic<long> m_evaluations = 0;
};

// A single-attribute evaluator with one merit per attribute position.
class TableAttributeEval : public ASEvaluation {
public:
    TableAttributeEval() = default;
    explicit TableAttributeEval(std::vector<double> merits) : m_merits(std::move(merits)) {}
    bool getAttributeEvaluator() const override { return true; }
    double evaluateAttribute(long attribute) override {
        // Recorded before the lookup, so a position outside the table still shows up here although
        // at() then throws.
        evaluated.push_back(attribute);
        return m_merits.at(static_cast<std::size_t>(attribute));
    }
    std::string className() const override { return "TableAttributeEval"; }
    std::vector<long> evaluated;

private:
    std::vector<double> m_merits;
};

inline void registerClasses() {
    // The static initialiser runs once per process, so repeated calls from different tests do not
    // register the classes again.
    static const bool done = [] {
        registerAttributeSelectionClasses();
        platform::ClassRegistry::add<TableSubsetEval>();
        platform::ClassRegistry::add<TableAttributeEval>();
        return true;
    }();
    (void)done;
}

// `numeric` numeric attributes a1, a2, ... and a nominal class "class" {y, n} last, `rows` rows whose
// values follow the row number.
inline std::shared_ptr<InstancesDataset> numericData(long numeric, long rows = 10, bool withClass = true) {
    AttributeList attributes;
    for (long i = 0; i < numeric; ++i) attributes.push_back(Attr::numeric("a" + std::to_string(i + 1)));
    if (withClass) attributes.push_back(Attr::nominal("class", {"y", "n"}));
    auto data = InstancesDataset::create("data", std::move(attributes));
    for (long r = 0; r < rows; ++r) {
        std::vector<double> values;
        // Row 3 of a3 (i = 2) holds 3 * 3 % 7 = 2. The values repeat every seven rows, and a7 is 0
        // throughout.
        for (long i = 0; i < numeric; ++i) values.push_back(static_cast<double>(r * (i + 1) % 7));
        if (withClass) values.push_back(static_cast<double>(r % 2));
        data->add(*Instance::make(1.0, values));
    }
    // The numeric attributes take positions 0 to numeric - 1, so the class sits at position
    // numeric.
    if (withClass) data->setClassIndex(numeric);
    return data;
}

inline long sizeOf(const Subset& subset) {
    long n = 0;
    for (bool b : subset) n += b ? 1 : 0;
    return n;
}

}  // namespace norvatek::testing
