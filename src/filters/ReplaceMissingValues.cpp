/*
 * Learns one fill value per attribute from the first batch and replaces missing cells with it.
 * While m_ModesAndMeans holds nothing, input only buffers; batchFinished then computes the values,
 * fills the buffered rows in place and queues them. Once values exist, from there or from
 * learnFirstBatch, input converts each row through convertInstance, and both paths share
 * fillMissing. Setting the input format forgets the values, which starts a new learning phase.
 */
#include "filters/ReplaceMissingValues.h"

#include "data/core/Utilities.h"
#include "filters/Messages.h"
#include "platform/KeyedArchive.h"

#include <cmath>

namespace norvatek {

bool ReplaceMissingValues::setInputFormat(const InstancesDataset& instanceInfo) {
    PotentialClassIgnorer::setInputFormat(instanceInfo);
    setOutputFormat(&instanceInfo);
    // An empty optional, not an empty vector, is the mark that the next rows belong to the
    // learning batch; input and batchFinished both branch on it.
    m_ModesAndMeans.reset();
    return true;
}

bool ReplaceMissingValues::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kReplaceMissingTitle, filtermsg::kReplaceMissingNoInput)) return false;
    startBatchIfNew();
    if (!m_ModesAndMeans) {
        bufferInput(instance);
        return false;
    }
    convertInstance(instance);
    return true;
}

// Label weights and weighted sums are accumulated exactly, so fractional row weights count in full.
void ReplaceMissingValues::learnFirstBatch(const std::vector<std::shared_ptr<Instance>>& rows) {
    if (!requireInputFormat(filtermsg::kReplaceMissingTitle, filtermsg::kReplaceMissingNoInput)) return;
    computeModesAndMeans(rows);
}

// Works in one pass over the rows with running sums per attribute, then turns them into fill
// values. For a numeric attribute with 2 at weight 1 and 5 at weight 3, knownWeight is 4 and
// weightedSum 17, so the fill is 4.25. For a nominal one, label weights 1.5, 4 and 2 give label
// index 1.
void ReplaceMissingValues::computeModesAndMeans(const std::vector<std::shared_ptr<Instance>>& rows) {
    const auto& format = *m_InputFormat;
    const long numAttributes = format.numAttributes();
    std::vector<std::vector<double>> labelWeights(static_cast<std::size_t>(numAttributes));
    std::vector<double> knownWeight(static_cast<std::size_t>(numAttributes), 0.0);
    std::vector<double> weightedSum(static_cast<std::size_t>(numAttributes), 0.0);
    for (long j = 0; j < numAttributes; ++j)
        if (format.attributeIndex(j)->isNominal())
            labelWeights[static_cast<std::size_t>(j)].assign(
                static_cast<std::size_t>(format.attributeIndex(j)->numValues()), 0.0);

    for (const auto& row : rows) {
        const double w = row->weight();
        // A row may be shorter or longer than the header; only the columns both have are counted.
        const long n = std::min(row->numValues(), numAttributes);
        for (long j = 0; j < n; ++j) {
            const double v = row->valueIndex(j);
            if (Instance::isMissingValue(v)) continue;
            const auto& attribute = *format.attributeIndex(j);
            const auto slot = static_cast<std::size_t>(j);
            if (attribute.isNominal()) {
                const auto label = static_cast<std::size_t>(v);
                // A label index past the attribute's list is ignored, which keeps the write inside
                // the vector.
                if (label < labelWeights[slot].size()) labelWeights[slot][label] += w;
            } else if (attribute.isNumeric()) {
                knownWeight[slot] += w;
                weightedSum[slot] += w * v;
            }
        }
    }

    // Zero stays in place for attributes of other kinds and for numeric ones without known weight,
    // where the division below would have a zero divisor.
    std::vector<double> values(static_cast<std::size_t>(numAttributes), 0.0);
    for (long j = 0; j < numAttributes; ++j) {
        const auto& attribute = *format.attributeIndex(j);
        const auto slot = static_cast<std::size_t>(j);
        if (attribute.isNominal()) {
            // An attribute without labels has no value to fill in.
            values[slot] = labelWeights[slot].empty()
                               ? Instance::missingValue()
                               : static_cast<double>(Utilities::maxIndex(labelWeights[slot]));
        } else if (attribute.isNumeric() && Utilities::gr(knownWeight[slot], 0.0)) {
            values[slot] = weightedSum[slot] / knownWeight[slot];
        }
    }
    m_ModesAndMeans = std::move(values);
}

bool ReplaceMissingValues::batchFinished() {
    if (!requireInputFormat(filtermsg::kReplaceMissingTitle, filtermsg::kReplaceMissingNoInput)) return false;
    if (!m_ModesAndMeans) {
        // The statistics are read from the rows held in m_InputFormat, so this has to come before
        // takeBufferedBatch takes them out.
        computeModesAndMeans(m_InputFormat->enumerateInstances());
        // The buffered rows are this filter's own copies: they are filled in place and queued.
        auto batch = takeBufferedBatch();
        for (const auto& row : batch->enumerateInstances()) {
            fillMissing(row->mutableValues());
            push(row);
        }
    } else {
        flushInput();
    }
    m_NewBatch = true;
    return numPendingOutput() > 0;
}

void ReplaceMissingValues::convertInstance(const Instance& instance) {
    // Works on a copy of the values, so the caller's row keeps its missing cells.
    std::vector<double> values = instance.toDoubleArray();
    fillMissing(values);
    auto row = Instance::make(instance.weight(), std::move(values));
    row->setDataset(instance.dataset());
    push(std::move(row));
}

void ReplaceMissingValues::fillMissing(std::span<double> values) const {
    const long classIndex = m_InputFormat->classIndex();
    const auto& fill = *m_ModesAndMeans;
    const long n = std::min<long>(static_cast<long>(values.size()), static_cast<long>(fill.size()));
    for (long j = 0; j < n; ++j) {
        double& value = values[static_cast<std::size_t>(j)];
        // The class cell is left alone even though a fill value was computed for its column. A
        // class index of -1 matches no column, so then none is exempt.
        if (!Instance::isMissingValue(value) || j == classIndex) continue;
        const auto& attribute = *m_InputFormat->attributeIndex(j);
        if (attribute.isNominal() || attribute.isNumeric()) value = fill[static_cast<std::size_t>(j)];
    }
}

void ReplaceMissingValues::encodeWithCoder(platform::KeyedArchiver& coder) const {
    if (m_ModesAndMeans) coder.encodeDoubles(*m_ModesAndMeans, "ModesAndMeans");
    PotentialClassIgnorer::encodeWithCoder(coder);
}

void ReplaceMissingValues::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (coder.containsValueForKey("ModesAndMeans"))
        m_ModesAndMeans = coder.decodeDoubles("ModesAndMeans");
    else
        m_ModesAndMeans.reset();
    PotentialClassIgnorer::initWithCoder(coder);
    // The checks compare the values with the header, which the base call has just restored;
    // without a header or values there is nothing to compare.
    if (!m_ModesAndMeans || !m_InputFormat) return;
    // What fills a missing value: a label of a nominal attribute (none for one without labels), a finite
    // number for a numeric one.
    const auto& fill = *m_ModesAndMeans;
    // The length is checked before the loop because the loop, like fillMissing later, pairs the
    // list with the attributes by position.
    coder.require(static_cast<long>(fill.size()) == m_InputFormat->numAttributes(), "ModesAndMeans",
                  "is not a list of one value for each attribute");
    for (long j = 0; j < m_InputFormat->numAttributes(); ++j) {
        const auto& attribute = *m_InputFormat->attributeIndex(j);
        const double v = fill[static_cast<std::size_t>(j)];
        if (attribute.isNominal())
            coder.require(
                attribute.numValues() == 0
                    ? Instance::isMissingValue(v)
                    : v >= 0 && v < static_cast<double>(attribute.numValues()) && v == std::floor(v),
                "ModesAndMeans",
                "holds a value that is not a label of its attribute \"" + attribute.name() + "\"");
        else if (attribute.isNumeric())
            coder.require(
                std::isfinite(v), "ModesAndMeans",
                "holds a value for the attribute \"" + attribute.name() + "\" that is not a finite number");
    }
}

}  // namespace norvatek
