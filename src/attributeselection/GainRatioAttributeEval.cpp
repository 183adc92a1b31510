/*
 * Discretizes the training data once at build time and keeps the result, then counts a fresh
 * contingency table for each score requested. Building has to come first: without stored data
 * every score is 0 and the text output reports an unbuilt evaluator. The missing-value flag is
 * read while scoring, so changing it directly takes effect without a rebuild.
 */
#include "attributeselection/GainRatioAttributeEval.h"

#include "attributeselection/EvaluatorSupport.h"
#include "data/core/Utilities.h"
#include "filters/DiscretizeSupervised.h"

#include <cmath>

namespace norvatek {

void GainRatioAttributeEval::resetOptions() {
    m_trainInstances.reset();
    m_missing_merge = true;
}

void GainRatioAttributeEval::buildEvaluator(const InstancesDataset& given) {
    const InstancesDataset& data = rowsToEvaluate(given);
    // Dropped before the checks, so a build that fails leaves no earlier data behind to be scored.
    m_trainInstances.reset();
    if (!takesNominalClass(data) || !takesAttributeKinds(data)) return;
    m_classIndex = data.classIndex();
    m_numAttribs = data.numAttributes();
    m_numInstances = data.numInstances();
    DiscretizeSupervised discretize;
    discretize.setUseBetterEncoding(true);
    discretize.setAttributeIndices("first-last");
    discretize.setInputFormat(data);
    m_trainInstances = Filter::useFilter(data, discretize);
    // A null filter result leaves the evaluator in its unbuilt state, so the class count is read
    // only from data that exists.
    if (m_trainInstances) m_numClasses = m_trainInstances->attributeIndex(m_classIndex)->numValues();
}

double GainRatioAttributeEval::evaluateAttribute(long attribute) {
    if (!m_trainInstances || attribute < 0 || attribute >= m_numAttribs) return 0.0;
    const auto values = static_cast<std::size_t>(m_trainInstances->attributeIndex(attribute)->numValues());
    const auto classes = static_cast<std::size_t>(m_numClasses);
    // The extra last row and column collect missing values: 3 attribute values and 2 classes give
    // a 4 by 3 table.
    ContingencyTables::Table table(values + 1, std::vector<double>(classes + 1, 0.0));
    for (const auto& row : m_trainInstances->enumerateInstances()) {
        const double v = row->valueIndex(attribute);
        const double c = row->valueIndex(m_classIndex);
        // Missing values arrive as NaN and must be caught before the cast, because converting NaN
        // to an integer is undefined.
        table[std::isnan(v) ? values : static_cast<std::size_t>(v)]
             [std::isnan(c) ? classes : static_cast<std::size_t>(c)] += row->weight();
    }
    // Without spreading, the missing counts go into the ratio in their own row and column.
    if (m_missing_merge) spreadMissingCounts(table);
    return ContingencyTables::gainRatio(table);
}

std::string GainRatioAttributeEval::toString() const {
    if (!m_trainInstances) return "\tGain Ratio evaluator has not been built\n";
    std::string text = "\tGain Ratio feature evaluator";
    if (!m_missing_merge) text += "\n\tMissing values treated as seperate";
    return text + "\n";
}

std::string GainRatioAttributeEval::globalInfo() const {
    return "GainRatioAttributeEval :\n\nEvaluates the worth of an attribute by measuring the gain ratio with "
           "respect to the class.\n\n GainR(Class, Attribute) = (H(Class) - H(Class | Attribute)) / "
           "H(Attribute).\n";
}

std::string GainRatioAttributeEval::missingMergeTipText() const {
    return "Distribute counts for missing values. Counts are distributed across other values in proportion "
           "to "
           "their frequency. Otherwise, missing is treated as a separate value.";
}

std::vector<Option> GainRatioAttributeEval::listOptions() const {
    return {Option("\ttreat missing values as a separate value.", "M", 0, "-M")};
}

void GainRatioAttributeEval::setOptions(std::vector<std::string>& options) {
    // Goes back to the defaults and drops the stored data, so the evaluator must be built again
    // after its options are set.
    resetOptions();
    setMissingMerge(!Utilities::getFlag("M", options));
}

std::vector<std::string> GainRatioAttributeEval::getOptions() const {
    if (!m_missing_merge) return {"-M"};
    return {};
}

}  // namespace norvatek
