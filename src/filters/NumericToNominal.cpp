/*
 * Turns numeric and date columns into nominal ones whose labels are the distinct values of the
 * first batch. determineOutputFormat collects the values, prints them as labels and records in
 * m_Decimals how many decimals each column needed. process then prints each cell the same way
 * through labelFor and looks the text up in the header to get its index. Header and lookup must
 * therefore format alike, which is why m_Decimals is kept between batches and archived.
 */
#include "filters/NumericToNominal.h"

#include "data/core/Utilities.h"
#include "filters/RangeArchive.h"
#include "platform/KeyedArchive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace norvatek {

namespace {

// Enough decimals for 17 significant digits of the smallest double: distinct values at any scale then
// print apart (20 decimals gave every value of data scaled by 1e-50 the one label "0").
constexpr long kWidestNominalDecimals = 341;

// The fewest decimals that can tell apart the closest two of the sorted distinct values, at least `least`.
long decimalsForGaps(const std::vector<double>& sortedValues, long least) {
    // With fewer than two values the gap stays infinite and `least` is returned. For a closest gap
    // of 2e-7, -log10 is about 6.7, so 7 decimals are needed, raised to `least` if that is larger.
    double gap = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < sortedValues.size(); ++i) gap = std::min(gap, sortedValues[i] - sortedValues[i - 1]);
    if (!(gap > 0.0) || !std::isfinite(gap)) return least;
    const auto needed = static_cast<long>(std::ceil(-std::log10(gap)));
    return std::clamp(needed, least, kWidestNominalDecimals);
}

// Labels keep the order of the values, so label k belongs to the k-th smallest value.
std::vector<std::string> labelsOf(const std::vector<double>& sortedValues, long decimals) {
    std::vector<std::string> labels;
    labels.reserve(sortedValues.size());
    for (double v : sortedValues) labels.push_back(Utilities::doubleToString(v, decimals));
    return labels;
}

// Takes the list by value because sorting brings equal labels together, while the caller's order
// has to stay intact.
bool hasRepeats(std::vector<std::string> labels) {
    std::sort(labels.begin(), labels.end());
    return std::adjacent_find(labels.begin(), labels.end()) != labels.end();
}

}  // namespace

NumericToNominal::NumericToNominal() { m_Cols.setRanges(m_DefaultCols); }

// The range must have its upper bound before this is asked; determineOutputFormat sets it first.
bool NumericToNominal::converts(const InstancesDataset& header, long position) const {
    return m_Cols.isInRange(position) && header.attributeIndex(position)->isNumeric();
}

// Gives the text under which a cell is found in the output header. Dates use their own text.
// Numbers use the decimals recorded for the column, or MAX_DECIMALS for a position beyond the
// recorded ones.
std::string NumericToNominal::labelFor(const Instance& row, long position) const {
    if (row.attribute(position)->isDate()) return row.stringValueIndex(position).value_or("");
    const long decimals = position < static_cast<long>(m_Decimals.size())
                              ? m_Decimals[static_cast<std::size_t>(position)]
                              : MAX_DECIMALS;
    return Utilities::doubleToString(row.valueIndex(position), decimals);
}

// Needs the rows as well as the header, since the labels are read from the data. A converted
// column without known values gets an empty label list.
std::shared_ptr<InstancesDataset> NumericToNominal::determineOutputFormat(const InstancesDataset& inputFormat) {
    const long numAttributes = inputFormat.numAttributes();
    m_Cols.setUpper(numAttributes - 1);
    m_Decimals.assign(static_cast<std::size_t>(numAttributes), MAX_DECIMALS);
    AttributeList attributes;
    for (long j = 0; j < numAttributes; ++j) {
        const auto& attribute = inputFormat.attributeIndex(j);
        if (!converts(inputFormat, j)) {
            attributes.push_back(attribute);
            continue;
        }
        std::vector<std::string> labels;
        if (attribute->isDate()) {
            // The set drops duplicates and sorts the dates by their text, which gives the label
            // order.
            std::set<std::string> texts;
            for (const auto& row : inputFormat.enumerateInstances())
                if (!row->isMissing(j)) texts.insert(row->stringValueIndex(j).value_or(""));
            labels.assign(texts.begin(), texts.end());
        } else {
            // Zero and negative zero count as equal in the set, so both are stored as 0.0; the
            // label then does not depend on which came first.
            std::set<double> seen;
            for (const auto& row : inputFormat.enumerateInstances())
                if (!row->isMissing(j)) seen.insert(row->valueIndex(j) == 0.0 ? 0.0 : row->valueIndex(j));
            const std::vector<double> values(seen.begin(), seen.end());
            long decimals = MAX_DECIMALS;
            labels = labelsOf(values, decimals);
            // More decimals are used only when the usual number makes two distinct values print
            // alike. The first retry jumps to the number derived from the closest gap, and the
            // loop below then adds one decimal at a time for any repeats left, up to the limit.
            if (hasRepeats(labels)) labels = labelsOf(values, decimals = decimalsForGaps(values, decimals));
            while (hasRepeats(labels) && decimals < kWidestNominalDecimals) labels = labelsOf(values, ++decimals);
            // labelFor needs this exact number; with another one, its text could differ from the
            // label and the cell would turn missing.
            m_Decimals[static_cast<std::size_t>(j)] = decimals;
        }
        auto nominal = AttributeProperties::nominal(attribute->name(), std::move(labels));
        nominal->setWeight(attribute->weight());
        attributes.push_back(std::move(nominal));
    }
    auto output = InstancesDataset::create(inputFormat.relationName(), std::move(attributes), 0);
    output->setClassIndex(inputFormat.classIndex());
    return output;
}

// Only the first batch defines labels; later batches are matched against them. If the first batch
// held 4 and 9, a 9 becomes index 1, while a 7 in a later batch has no label and becomes missing.
std::shared_ptr<InstancesDataset> NumericToNominal::process(const InstancesDataset& instances) {
    if (!isFirstBatchDone()) setOutputFormat(determineOutputFormat(instances));
    auto result = getOutputFormat();
    if (!result) return nullptr;
    // The smaller column count keeps the index valid in both the batch and the output header.
    const long numAttributes = std::min(instances.numAttributes(), result->numAttributes());
    for (const auto& row : instances.enumerateInstances()) {
        std::vector<double> values = row->toDoubleArray();
        for (long j = 0; j < numAttributes; ++j) {
            // Missing cells and unconverted columns keep the value copied from the row.
            if (row->isMissing(j) || !converts(instances, j)) continue;
            const long index = result->attributeIndex(j)->indexOfValue(labelFor(*row, j));
            values[static_cast<std::size_t>(j)] = index < 0 ? Instance::missingValue() : static_cast<double>(index);
        }
        auto converted = Instance::make(row->weight(), std::move(values));
        converted->setDataset(row->dataset());
        copyValues(*converted, false, instances, *result);
        result->addOwned(std::move(converted));
    }
    return result;
}

std::vector<Option> NumericToNominal::listOptions() const {
    return {Option("\tSpecifies list of columns to Discretize. First and last are valid indexes.\n\t(default: "
                   "first-last)",
                   "R", 1, "-R <col1,col2-col4,...> 1 desc"),
            Option("\tInvert matching sense of column indexes.", "V", 0, "-V")};
}

// Without -R the default columns come back, and without -V the inversion is switched off. The
// format is reapplied last, when all settings are in place.
void NumericToNominal::setOptions(std::vector<std::string>& options) {
    SimpleBatchFilter::setOptions(options);
    setInvertSelection(Utilities::getFlag("V", options));
    const auto range = Utilities::getOption("R", options);
    setAttributeIndices(range && !range->empty() ? *range : m_DefaultCols);
    reapplyInputFormat();
}

std::vector<std::string> NumericToNominal::getOptions() const {
    auto options = SimpleBatchFilter::getOptions();
    if (const auto ranges = getAttributeIndices(); !ranges.empty()) options.push_back("-R " + ranges);
    if (getInvertSelection()) options.push_back("-V");
    return options;
}

// The decimals are whole numbers but are stored as doubles, so they are copied into a temporary
// list first.
void NumericToNominal::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(&m_Cols, "Cols");
    std::vector<double> decimals(m_Decimals.begin(), m_Decimals.end());
    coder.encodeDoubles(decimals, "Decimals");
    SimpleBatchFilter::encodeWithCoder(coder);
}

void NumericToNominal::initWithCoder(platform::KeyedUnarchiver& coder) {
    restoreRange(coder, "Cols", m_Cols);
    // Restored so that rows arriving later print as the stored labels do. The bound passed to the
    // decoder is one more than the largest number of decimals determineOutputFormat can record.
    m_Decimals.clear();
    // The decimals of each attribute's labels, as many as its values were given to tell them apart.
    for (int d : coder.decodeIndices("Decimals", kWidestNominalDecimals + 1)) m_Decimals.push_back(d);
    SimpleBatchFilter::initWithCoder(coder);
}

}  // namespace norvatek
