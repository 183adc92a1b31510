/*
 * Splits a filter's life at the first batchFinished: until then input buffers the rows and answers
 * false, afterwards it converts and queues each one at once and answers true. batchFinished gives
 * computeStatistics the rows that weigh something, then sends the buffered ones through
 * convertValues, the step both paths share. Subclasses supply the statistics, the conversion and
 * the alert titles. setInputFormat must come first; calling it again discards the statistics, so
 * buffering starts over.
 */
#include "filters/FirstBatchStatisticsFilter.h"

#include "data/core/InstancesDataset.h"
#include "data/core/RowsThatWeigh.h"
#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

namespace norvatek {

const char* FirstBatchStatisticsFilter::batchText() const { return filtermsg::kNoInputInstanceFormat; }

bool FirstBatchStatisticsFilter::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    setOutputFormat(&instanceInfo);
    discardStatistics();
    return true;
}

bool FirstBatchStatisticsFilter::processed(long position) const {
    return position != m_InputFormat->classIndex() && m_InputFormat->attributeIndex(position)->isNumeric();
}

bool FirstBatchStatisticsFilter::input(const Instance& instance) {
    if (!requireInputFormat(inputTitle(), inputText())) return false;
    startBatchIfNew();
    if (!hasStatistics()) {
        bufferInput(instance);
        return false;
    }
    convertInstance(instance);
    return true;
}

bool FirstBatchStatisticsFilter::batchFinished() {
    if (!requireInputFormat(batchTitle(), batchText())) return false;
    if (!hasStatistics()) {
        // This has to come before the loop below: the buffered rows are converted in place, and
        // their original values are gone afterwards.
        computeStatistics(*RowsThatWeigh(*m_InputFormat));
        // One alert per kind of trouble for the whole batch, however many rows meet it.
        platform::UserActionScope oneAlertEach;
        // The buffered rows are this filter's own copies: converted in place and queued.
        auto batch = takeBufferedBatch();
        for (const auto& row : batch->enumerateInstances()) {
            convertValues(row->mutableValues());
            push(row);
        }
    } else {
        flushInput();
    }
    m_NewBatch = true;
    return numPendingOutput() > 0;
}

void FirstBatchStatisticsFilter::convertInstance(const Instance& instance) {
    // The caller's row is const, so a copy of its values is converted and queued as a new row with
    // the same weight and dataset.
    std::vector<double> values = instance.toDoubleArray();
    convertValues(values);
    auto row = Instance::make(instance.weight(), std::move(values));
    row->setDataset(instance.dataset());
    push(std::move(row));
}

void FirstBatchStatisticsFilter::requireOneForEachAttribute(const std::optional<std::vector<double>>& values,
                                                            std::string_view key) const {
    // Passes when there are no statistics or no format to compare them with. With 5 attributes a
    // list of 4 values is refused here, before a conversion could read position 4 beyond its end.
    platform::KeyedUnarchiver::require(
        !values || !m_InputFormat || static_cast<long>(values->size()) == m_InputFormat->numAttributes(), key,
        "is not a list of one value for each attribute");
}

}  // namespace norvatek
