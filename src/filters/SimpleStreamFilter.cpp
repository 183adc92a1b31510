/*
 * Turns incoming rows into queued output rows along two paths. A row that can be converted at once
 * goes from input straight to the queue. The others wait in the buffer until batchFinished takes
 * them, shows them to preprocess, runs process over them and queues the result. The first-batch
 * flag set there moves later input to the direct path.
 */
#include "filters/SimpleStreamFilter.h"

#include "filters/Messages.h"

namespace norvatek {

std::shared_ptr<InstancesDataset> SimpleStreamFilter::process(const InstancesDataset& instances) {
    auto result = getOutputFormat();
    if (!result) return nullptr;
    for (const auto& row : instances.enumerateInstances())
        if (auto out = processInstance(*row)) result->add(*out);
    return result;
}

bool SimpleStreamFilter::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kStreamFilterTitle, filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    if (hasImmediateOutputFormat() || isFirstBatchDone()) {
        auto out = processInstance(*instance.copy());
        if (!out) return false;
        push(std::move(out));
        return true;
    }
    bufferInput(instance);
    return false;
}

bool SimpleStreamFilter::batchFinished() {
    if (!requireInputFormat(filtermsg::kStreamFilterTitle, filtermsg::kNoInputInstanceFormat)) return false;
    auto batch = takeBufferedBatch();
    if (!hasImmediateOutputFormat()) preprocess(*batch);
    auto result = process(*batch);
    if (result) {
        // The header is set only from the first batch's result, before its rows are queued.
        if (!hasImmediateOutputFormat() && !isFirstBatchDone()) setOutputFormat(result.get());
        for (const auto& row : result->enumerateInstances()) push(row);
    }
    m_NewBatch = true;
    m_FirstBatchDone = true;
    return !m_Queue.empty();
}

}  // namespace norvatek
