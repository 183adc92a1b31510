/*
 * Computes the information gain of every attribute during the build and afterwards only looks the
 * results up. Numeric attributes are first made nominal, by binning or by binarizing, then a
 * single pass over the rows fills one contingency table per attribute, and each table yields one
 * merit. Both options are read during the build, so changing them later has no effect on the
 * stored merits until the next build.
 */
#include "attributeselection/InfoGainAttributeEval.h"

#include "attributeselection/EvaluatorSupport.h"
#include "data/core/Utilities.h"
#include "filters/DiscretizeUnSupervised.h"
#include "filters/NumericToBinary.h"

#include <cmath>

namespace norvatek {

// Also discards the merits, so the evaluator counts as unbuilt afterwards.
void InfoGainAttributeEval::resetOptions() {
    m_InfoGains.reset();
    m_missing_merge = true;
    m_Binarize = false;
}

namespace {

// Spreads the counts of rows missing the attribute, the class or both over the known cells; the table
// keeps its missing row and column only when nothing is known.
ContingencyTables::Table mergeMissing(const ContingencyTables::Table& t) {
    const std::size_t values = t.size() - 1, classes = t[0].size() - 1;
    std::vector<double> rowTotals(values, 0.0), colTotals(classes, 0.0);
    // Sums only cells where both attribute and class are known; the row and column totals leave
    // out the missing counts too, so the shares below add up to 1.
    double known = 0;
    for (std::size_t v = 0; v < values; ++v)
        for (std::size_t k = 0; k < classes; ++k) {
            rowTotals[v] += t[v][k];
            colTotals[k] += t[v][k];
            known += t[v][k];
        }
    // With no fully known row there are no proportions to share by, and the divisions below would
    // be by zero.
    if (!Utilities::gr(known, 0)) return t;
    ContingencyTables::Table merged(values, std::vector<double>(classes, 0.0));
    // Each cell gains a share of its class's missing-attribute count, its value's missing-class
    // count and the corner count, so the total weight is preserved. Take 10 known, a cell of 3, a
    // row total of 4 and a column total of 5: missing counts of 5, 2 and 10 add 2, 1 and 3, which
    // makes 9.
    for (std::size_t v = 0; v < values; ++v)
        for (std::size_t k = 0; k < classes; ++k)
            merged[v][k] = t[v][k] + rowTotals[v] / known * t[values][k] +
                           colTotals[k] / known * t[v][classes] + t[v][k] / known * t[values][classes];
    return merged;
}

}  // namespace

void InfoGainAttributeEval::buildEvaluator(const InstancesDataset& given) {
    const InstancesDataset& data = rowsToEvaluate(given);
    // Filled with zeros before the checks, so every early return below leaves merits of 0 instead
    // of those of an earlier build. The class attribute keeps its 0 as well.
    m_InfoGains = std::vector<double>(static_cast<std::size_t>(data.numAttributes()), 0.0);
    if (!takesNominalClass(data) || !takesAttributeKinds(data)) return;
    std::shared_ptr<InstancesDataset> nominal;
    if (m_Binarize) {
        NumericToBinary binarize;
        binarize.setInputFormat(data);
        nominal = Filter::useFilter(data, binarize);
    } else {
        DiscretizeUnSupervised bins;
        bins.setAttributeIndices("first-last");
        bins.setFindNumBins(true);
        bins.setInputFormat(data);
        nominal = Filter::useFilter(data, bins);
    }
    if (!nominal) return;
    // Read from the filtered data, because the tables are sized and filled from its rows.
    const long classIndex = nominal->classIndex();
    const auto classes = static_cast<std::size_t>(nominal->attributeIndex(classIndex)->numValues());
    const long n = nominal->numAttributes();
    // The table at the class index stays empty, which is why each loop below has to skip it.
    std::vector<ContingencyTables::Table> tables(static_cast<std::size_t>(n));
    for (long a = 0; a < n; ++a) {
        if (a == classIndex) continue;
        const auto values = static_cast<std::size_t>(nominal->attributeIndex(a)->numValues());
        tables[static_cast<std::size_t>(a)].assign(values + 1, std::vector<double>(classes + 1, 0.0));
    }
    // Fractional weights count in full.
    for (const auto& row : nominal->enumerateInstances()) {
        const double c = row->valueIndex(classIndex);
        // A missing class is NaN, which must not be cast to an index; it goes to the extra last
        // column.
        const std::size_t column = std::isnan(c) ? classes : static_cast<std::size_t>(c);
        for (long a = 0; a < n; ++a) {
            if (a == classIndex) continue;
            auto& table = tables[static_cast<std::size_t>(a)];
            const double v = row->valueIndex(a);
            // The number of values differs between attributes, so the missing row is found from
            // the size of each table.
            const std::size_t line = std::isnan(v) ? table.size() - 1 : static_cast<std::size_t>(v);
            table[line][column] += row->weight();
        }
    }
    for (long a = 0; a < n; ++a) {
        if (a == classIndex) continue;
        auto table = tables[static_cast<std::size_t>(a)];
        // Both entropies are taken from the same table, so they agree on how missing values count.
        // Without merging, the missing row acts as one more attribute value and the missing column
        // as one more class.
        if (m_missing_merge) table = mergeMissing(table);
        (*m_InfoGains)[static_cast<std::size_t>(a)] =
            ContingencyTables::entropyOverColumns(table) - ContingencyTables::entropyConditionedOnRows(table);
    }
}

double InfoGainAttributeEval::evaluateAttribute(long attribute) {
    // An unbuilt evaluator or an index out of range gives 0, the same number as an attribute
    // without any gain.
    if (!m_InfoGains || attribute < 0 || attribute >= static_cast<long>(m_InfoGains->size())) return 0.0;
    return (*m_InfoGains)[static_cast<std::size_t>(attribute)];
}

std::string InfoGainAttributeEval::toString() const {
    if (!m_InfoGains) return "Information Gain attribute evaluator has not been built\n";
    std::string text = "\tInformation Gain Ranking Filter";
    if (!m_missing_merge) text += "\n\tMissing values treated as separate";
    if (m_Binarize) text += "\n\tNumeric attributes are just binarized";
    return text + "\n";
}

std::string InfoGainAttributeEval::globalInfo() const {
    return "InfoGainAttributeEval :\n\nEvaluates the worth of an attribute by measuring the information gain "
           "with "
           "respect to the class.\n\n InfoGain(Class,Attribute) = H(Class) - H(Class | Attribute).\n";
}

std::string InfoGainAttributeEval::missingMergeTipText() const {
    return "Distribute counts for missing values. Counts are distributed across other values in proportion "
           "to "
           "their frequency. Otherwise, missing is treated as a separate value.";
}

std::vector<Option> InfoGainAttributeEval::listOptions() const {
    return {
        Option("\ttreat missing values as a seperate value.", "M", 0, "-M"),
        Option("\tjust binarize numeric attributes instead \n\tof properly discretizing them.", "B", 0, "-B"),
    };
}

void InfoGainAttributeEval::setOptions(std::vector<std::string>& options) {
    // Starts from the defaults, so an omitted -M turns merging on and an omitted -B selects
    // binning, whatever was set before.
    resetOptions();
    setMissingMerge(!Utilities::getFlag("M", options));
    setBinarizeNumericAttributes(Utilities::getFlag("B", options));
}

std::vector<std::string> InfoGainAttributeEval::getOptions() const {
    std::vector<std::string> options;
    if (!m_missing_merge) options.emplace_back("-M");
    if (m_Binarize) options.emplace_back("-B");
    return options;
}

}  // namespace norvatek
