/*
 * Ranks single attributes by their Pearson correlation with the class. buildEvaluator does all the
 * work: it cleans a copy of the rows, turns nominal columns into 0/1 indicators and stores one
 * merit per attribute position. evaluateAttribute afterwards only looks merits up, and toString
 * shows the per-value text gathered during the build when detailed output is on.
 */
#include "attributeselection/CorrelationAttributeEval.h"

#include "data/core/Utilities.h"
#include "filters/ReplaceMissingValues.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace norvatek {

namespace {

using Column = std::vector<double>;

// Value positions are whole numbers held as doubles, so the exact comparison is sound. A NaN
// equals nothing and gives 0. The sum of the column is the number of rows with that value.
Column indicator(const InstancesDataset& data, long attribute, double value) {
    Column column;
    column.reserve(static_cast<std::size_t>(data.numInstances()));
    for (const auto& row : data.enumerateInstances())
        column.push_back(row->valueIndex(attribute) == value ? 1.0 : 0.0);
    return column;
}

double correlation(const Column& x, const Column& y) {
    return Utilities::correlation(x, y, static_cast<long>(x.size()));
}

}  // namespace

// Handles four cases, nominal or numeric attribute against nominal or numeric class, by reducing
// nominal columns to indicators. The merits start as zeros, so a dataset that is refused, fails in
// the filter or has no class scores 0 throughout.
void CorrelationAttributeEval::buildEvaluator(const InstancesDataset& given) {
    const InstancesDataset& source = rowsToEvaluate(given);
    m_correlations = std::vector<double>(static_cast<std::size_t>(source.numAttributes()), 0.0);
    if (!takesAttributeKinds(source)) return;
    auto copy = source.copy();
    // Rows without a class go before missing values are replaced, so they have no part in the
    // values filled in.
    copy->deleteWithMissingClass();
    ReplaceMissingValues replace;
    replace.setInputFormat(*copy);
    const auto data = Filter::useFilter(*copy, replace);
    const long numAttributes = source.numAttributes();
    m_correlations = std::vector<double>(static_cast<std::size_t>(numAttributes), 0.0);
    // The buffer is created under the same flag that guards the appends below, which dereference
    // it without a further check.
    if (m_detailedOutput) m_detailedOutputBuff = std::string();
    if (!data || data->classIndex() < 0) return;
    const long classIndex = data->classIndex();
    const auto n = static_cast<double>(data->numInstances());
    const auto& classAttribute = *data->attributeIndex(classIndex);
    const bool numericClass = classAttribute.isNumeric();

    // Per class value: its indicator and its frequency (a nominal class), or the class column itself.
    std::vector<Column> classColumns;
    // Filled for a nominal class only. With a numeric class both the weights and their total stay
    // empty, so againstClass must not be called then.
    std::vector<double> classWeights;
    double totalWeight = 0;
    if (numericClass) {
        classColumns.push_back(data->attributeToDoubleArray(classIndex));
    } else {
        for (long k = 0; k < classAttribute.numValues(); ++k) {
            classColumns.push_back(indicator(*data, classIndex, static_cast<double>(k)));
            classWeights.push_back(Utilities::sum(classColumns.back()));
            totalWeight += classWeights.back();
        }
    }
    // The class-weighted mean absolute correlation of a column with the class indicators.
    const auto againstClass = [&](const Column& x) {
        // For class counts 5, 3 and 2 with absolute correlations 0.4, 0.2 and 0.1, the sum is 2.0
        // + 0.6 + 0.2 = 2.8, and divided by 10 rows the result is 0.28.
        double sum = 0;
        for (std::size_t k = 0; k < classColumns.size(); ++k)
            sum += classWeights[k] * std::fabs(correlation(x, classColumns[k]));
        return sum / totalWeight;
    };

    for (long a = 0; a < numAttributes; ++a) {
        // The class keeps its initial merit of 0.
        if (a == classIndex) continue;
        const auto& attribute = *data->attributeIndex(a);
        double merit = 0;
        if (attribute.isNominal()) {
            if (m_detailedOutput) *m_detailedOutputBuff += "\n\n " + attribute.name();
            double weighted = 0, frequencies = 0;
            for (long v = 0; v < attribute.numValues(); ++v) {
                const Column b = indicator(*data, a, static_cast<double>(v));
                const double f = Utilities::sum(b);
                // A value seen in no row or in every row tells nothing.
                double score = 0;
                if (f != 0 && f != n)
                    score = numericClass ? std::fabs(correlation(b, classColumns[0])) : againstClass(b);
                if (m_detailedOutput)
                    *m_detailedOutputBuff +=
                        "\n\t " + attribute.value(v) + ":" + Utilities::doubleToString(score, 6);
                // Values weigh in by their number of rows: scores 0.5 over 6 rows and 0.1 over 2
                // rows give (3.0 + 0.2) / 8 = 0.4. A value present in every row scores 0 yet still
                // counts in the divisor.
                weighted += f * score;
                frequencies += f;
            }
            // Without rows or values there is no frequency to divide by, so the merit is 0.
            merit = frequencies > 0 ? weighted / frequencies : 0.0;
        } else if (attribute.isNumeric()) {
            const Column x = data->attributeToDoubleArray(a);
            // Every value the same (a variance of 0 also came out for values near 1e-300, whose squares lie
            // below the range of numbers).
            const bool constant = std::adjacent_find(x.begin(), x.end(), std::not_equal_to<>()) == x.end();
            if (numericClass) {
                // The sign is kept here, so a correlation of -0.8 is stored as -0.8, whereas the
                // other cases take absolute values.
                merit = correlation(x, classColumns[0]);
                // A constant column cannot tell rows apart, so a correlation reported as exactly 1
                // for it is reset to 0. A varying column that truly reaches 1 keeps it.
                if (merit == 1.0 && constant) merit = 0.0;
            } else {
                double sum = 0;
                for (std::size_t k = 0; k < classColumns.size(); ++k) {
                    double r = std::fabs(correlation(x, classColumns[k]));
                    // The same reset is applied per class indicator, before the value enters the
                    // weighted sum.
                    if (r == 1.0 && constant) r = 0.0;
                    sum += classWeights[k] * r;
                }
                merit = sum / totalWeight;
            }
        }
        (*m_correlations)[static_cast<std::size_t>(a)] = merit;
    }
    if (m_detailedOutputBuff && !m_detailedOutputBuff->empty()) *m_detailedOutputBuff += "\n";
}

// Returns 0 before a build and for positions outside the dataset, so callers need no check of
// their own.
double CorrelationAttributeEval::evaluateAttribute(long attribute) {
    if (!m_correlations || attribute < 0 || attribute >= static_cast<long>(m_correlations->size()))
        return 0.0;
    return (*m_correlations)[static_cast<std::size_t>(attribute)];
}

std::string CorrelationAttributeEval::toString() const {
    if (!m_correlations) return "Correlation attribute evaluator has not been built yet.";
    std::string text = "\tCorrelation Ranking Filter";
    // The buffer is filled only by buildEvaluator, so turning the flag on later adds no text until
    // the next build, while turning it off hides the text at once.
    if (m_detailedOutput && m_detailedOutputBuff && !m_detailedOutputBuff->empty())
        text += "\n\tDetailed output for nominal attributes\n" + *m_detailedOutputBuff;
    return text;
}

std::string CorrelationAttributeEval::globalInfo() const {
    return "Evaluates the worth of an attribute by measuring the correlation (Pearson's) between it and the "
           "class.\n\n Nominal attributes are considered on a value by value basis by treating each value as "
           "an "
           "indicator. An overall correlation for a nominal attribute is arrived at via a weighted "
           "average.\n";
}

std::vector<Option> CorrelationAttributeEval::listOptions() const {
    return {Option("\tOutput detailed info for nominal attributes", "D", 0, "-D")};
}

void CorrelationAttributeEval::setOptions(std::vector<std::string>& options) {
    setOutputDetailedInfo(Utilities::getFlag("D", options));
}

std::vector<std::string> CorrelationAttributeEval::getOptions() const {
    if (m_detailedOutput) return {"-D"};
    return {""};
}

}  // namespace norvatek
