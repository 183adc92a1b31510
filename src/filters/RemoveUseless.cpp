/*
 * Finds attributes that carry too little or too much variation and has a Remove filter delete
 * them. The choice needs statistics, so input buffers the first batch and batchFinished makes the
 * choice, converts the buffered rows and keeps the Remove filter. Its presence in m_removeFilter
 * is what tells input to convert later rows at once, with the columns chosen from the first batch.
 */
#include "filters/RemoveUseless.h"

#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/Messages.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

namespace norvatek {

bool RemoveUseless::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    m_removeFilter.reset();
    // False, because the output header is unknown until batchFinished has chosen the attributes.
    return false;
}

bool RemoveUseless::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kRemoveUselessTitle, filtermsg::kRemoveNoInput)) return false;
    startBatchIfNew();
    if (!m_removeFilter) {
        bufferInput(instance);
        return false;
    }
    m_removeFilter->input(instance);
    push(m_removeFilter->output());
    return true;
}

std::vector<long> RemoveUseless::uselessAttributes() const {
    std::vector<long> useless;
    const auto& data = *m_InputFormat;
    for (long j = 0; j < data.numAttributes(); ++j) {
        if (j == data.classIndex()) continue;
        const AttributeStats stats = data.attributeStats(j);
        // Covers attributes that are all missing or constant. In a batch without rows 0 equals 0,
        // so all attributes but the class count as useless.
        if (stats.missingCount() == data.numInstances() || stats.distinctCount() <= 1) {
            useless.push_back(j);
        } else if (data.attributeIndex(j)->isNominal()) {
            // At least two distinct values exist here, so the divisor is not 0. With 200 known
            // values and a limit of 99, 199 distinct ones give 99.5 and the attribute goes; 196
            // give 98 and it stays. Numeric attributes are not tested this way.
            const double known = static_cast<double>(stats.totalCount() - stats.missingCount());
            if (static_cast<double>(stats.distinctCount()) / known * 100.0 > m_maxVariancePercentage)
                useless.push_back(j);
        }
    }
    return useless;
}

bool RemoveUseless::batchFinished() {
    if (!requireInputFormat(filtermsg::kRemoveUselessBatchTitle, filtermsg::kRemoveNoInput)) return false;
    if (!m_removeFilter) {
        auto remove = std::make_shared<Remove>();
        // The indices and the selection mode come before setInputFormat, because Remove works out
        // its kept positions there.
        remove->setAttributeIndicesArray(uselessAttributes());
        remove->setInvertSelection(false);
        remove->setInputFormat(*m_InputFormat);
        for (const auto& row : m_InputFormat->enumerateInstances()) remove->input(*row);
        remove->batchFinished();
        auto format = remove->getOutputFormat();
        format->setRelationName(m_InputFormat->relationName());
        setOutputFormat(format.get());
        while (auto row = remove->output()) push(std::move(row));
        // Set only after the buffered rows are converted; from here on input bypasses the buffer.
        m_removeFilter = std::move(remove);
    }
    flushInput();
    m_NewBatch = true;
    return numPendingOutput() > 0;
}

std::vector<Option> RemoveUseless::listOptions() const {
    return {Option("\tMaximum variance percentage allowed (default 99)", "M", 1, "-M <max variance %>")};
}

void RemoveUseless::setOptions(std::vector<std::string>& options) {
    setMaximumVariancePercentageAllowed(getNumberOption("M", options, 0.0, 100.0).value_or(99.0));
    reapplyInputFormat();
}

std::vector<std::string> RemoveUseless::getOptions() const {
    return {platform::stringWithFormat("-M %lf", m_maxVariancePercentage)};
}

void RemoveUseless::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_removeFilter, "RemoveFilter");
    coder.encodeDouble(m_maxVariancePercentage, "MaxVariancePercentage");
    Filter::encodeWithCoder(coder);
}

// The archived Remove filter brings the chosen columns back, so a restored object need not see the
// first batch again. Without a stored limit 99 applies.
void RemoveUseless::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_removeFilter = coder.decodeObjectOfClass<Remove>("RemoveFilter");
    m_maxVariancePercentage =
        coder.containsValueForKey("MaxVariancePercentage") ? coder.decodeDouble("MaxVariancePercentage") : 99.0;
    Filter::initWithCoder(coder);
}

}  // namespace norvatek
