/*
 * Buffers rows and hands them to process: the whole first batch at once in batchFinished, and each
 * later row as a batch of one in input.
 */
#include "filters/SimpleBatchFilter.h"

#include "filters/Messages.h"

namespace norvatek {

bool SimpleBatchFilter::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kBatchFilterTitle, filtermsg::kBatchFilterNoInput)) return false;
    startBatchIfNew();
    bufferInput(instance);
    if (isFirstBatchDone()) {
        auto result = process(*takeBufferedBatch());
        if (result)
            for (const auto& row : result->enumerateInstances()) push(row);
    }
    return isFirstBatchDone();
}

bool SimpleBatchFilter::batchFinished() {
    if (!requireInputFormat(filtermsg::kBatchFilterTitle, filtermsg::kBatchFilterNoInput)) return false;
    // Read before takeBufferedBatch, which takes the rows out of m_InputFormat. An empty first
    // batch still fixes the output header and ends the learning phase, but process is not called.
    const bool empty = m_InputFormat->numInstances() == 0;
    auto batch = takeBufferedBatch();
    if (!hasImmediateOutputFormat() && !isFirstBatchDone())
        setOutputFormat(determineOutputFormat(*InstancesDataset::createFrom(*batch, 0)));
    if (!empty) {
        auto result = process(*batch);
        if (result)
            for (const auto& row : result->enumerateInstances()) push(row);
    }
    m_NewBatch = true;
    m_FirstBatchDone = true;
    return !m_Queue.empty();
}

}  // namespace norvatek
