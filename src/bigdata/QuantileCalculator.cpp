/*
 * Feeds the numeric columns of incoming rows to quantile estimators and histograms, and answers
 * quantile queries by attribute name. The constructor creates the estimators from the header, one
 * per requested quantile under each numeric attribute's index. Both update overloads walk that
 * map, drop absent values and pass the rest to feed. Histogram bins must be in place for each
 * numeric attribute before rows arrive, because feed stops the row with an alert otherwise.
 */
#include "bigdata/QuantileCalculator.h"

#include "bigdata/Messages.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/PresentValues.h"
#include "platform/Alert.h"

#include <fmt/printf.h>

namespace norvatek {

QuantileCalculator::QuantileCalculator(std::shared_ptr<InstancesDataset> header, const std::vector<double>& quantiles)
    : m_header(std::move(header)), m_quantiles(quantiles) {
    // Reads m_header because the parameter has already been moved from.
    for (long i = 0; i < m_header->numAttributes(); ++i) {
        if (!m_header->attributeIndex(i)->isNumeric()) continue;
        // Creates the entry even when no quantiles are requested, so the column still reaches its
        // histogram.
        auto& list = m_estimators[i];
        for (double q : quantiles) list.emplace_back(q);
    }
}

bool QuantileCalculator::feed(long index, double value, double weight) {
    // The weight goes only to the histogram; the estimators take each value once, whatever the
    // row's weight.
    for (auto& estimator : m_estimators[index]) estimator.add(value);
    const auto bins = m_numericHistogramData.find(index);
    if (bins == m_numericHistogramData.end()) {
        platform::alert(bigdatamsg::kQuantileCalculatorError,
                        fmt::sprintf(bigdatamsg::kNoBinData, static_cast<long>(index)), {"OK"});
        return false;
    }
    bins->second.addValue(value, weight);
    return true;
}

namespace {
// The result points into the caller's text, which must outlive it.
std::string_view trimmedView(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}
}  // namespace

void QuantileCalculator::update(const std::vector<std::string>& row, const std::string& missingValue) {
    for (const auto& [index, estimators] : m_estimators) {
        // A row shorter than the header simply gives no value for its trailing columns.
        if (index >= static_cast<long>(row.size())) continue;
        const std::string_view cell = trimmedView(row[static_cast<std::size_t>(index)]);
        // Blank cells and texts are no values: they never count as 0.
        if (cell.empty() || cell == trimmedView(missingValue)) continue;
        // An infinite value ("Inf") is missing to the quantiles and the histogram, as to every summary.
        const double value = summary::readNumber(cell);
        if (!isPresentValue(value)) continue;
        if (!feed(index, value, 1.0)) return;
    }
}

void QuantileCalculator::update(const Instance& row) {
    for (const auto& [index, estimators] : m_estimators) {
        const double value = row.valueIndex(index);
        if (!isPresentValue(value)) continue;
        if (!feed(index, value, row.weight())) return;
    }
}

std::optional<std::vector<std::optional<double>>> QuantileCalculator::getQuantiles(const std::string& name) const {
    const auto attribute = m_header ? m_header->attributeName(name) : nullptr;
    if (!attribute) {
        platform::alert(bigdatamsg::kQuantileCalculatorError, fmt::sprintf(bigdatamsg::kUnknownAttribute, name), {"OK"});
        return std::nullopt;
    }
    if (!attribute->isNumeric()) {
        platform::alert(bigdatamsg::kQuantileCalculatorError, fmt::sprintf(bigdatamsg::kNotNumeric, name), {"OK"});
        return std::nullopt;
    }
    std::vector<std::optional<double>> out;
    // The constructor made an entry for each numeric attribute, so at() finds one here. Results
    // follow the order of m_quantiles, which getQuantile relies on.
    for (const auto& estimator : m_estimators.at(attribute->index())) out.push_back(estimator.getQuantile());
    return out;
}

std::optional<double> QuantileCalculator::getQuantile(const std::string& name, double quantile) const {
    // The size serves as "not found". Comparing six-decimal text absorbs rounding: 0.1 + 0.2 and
    // 0.3 both print as 0.300000 and match.
    std::size_t position = m_quantiles.size();
    for (std::size_t i = 0; i < m_quantiles.size(); ++i)
        if (fmt::sprintf("%f", m_quantiles[i]) == fmt::sprintf("%f", quantile)) position = i;
    if (position == m_quantiles.size()) {
        platform::alert(bigdatamsg::kQuantileCalculatorError, fmt::sprintf(bigdatamsg::kQuantileNotComputed, quantile),
                        {"OK"});
        return std::nullopt;
    }
    const auto all = getQuantiles(name);
    if (!all) return std::nullopt;
    return (*all)[position];
}

}  // namespace norvatek
