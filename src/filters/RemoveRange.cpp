/*
 * Filters rows by their position in the first batch. Positions such as "last" depend on the number
 * of rows, so input holds the first batch back and batchFinished makes the selection once the
 * count is known. Rows of later batches are copied to the output on arrival.
 */
#include "filters/RemoveRange.h"

#include "data/core/Utilities.h"
#include "filters/Messages.h"
#include "filters/RangeArchive.h"

namespace norvatek {

bool RemoveRange::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    setOutputFormat(&instanceInfo);
    return true;
}

bool RemoveRange::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kRemoveRangeTitle, filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    if (isFirstBatchDone()) {
        push(instance.copy());
        return true;
    }
    bufferInput(instance);
    return false;
}

bool RemoveRange::batchFinished() {
    if (!requireInputFormat(filtermsg::kRemoveRangeTitle, filtermsg::kNoInputInstanceFormat)) return false;
    // The count is taken while the rows still sit in m_InputFormat, before takeBufferedBatch takes
    // them over.
    const long rows = m_InputFormat->numInstances();
    const bool firstBatch = !isFirstBatchDone();
    // With 5 rows the upper bound is 4. An empty batch is left out, as its bound would be -1.
    if (firstBatch && rows > 0) m_Range.setUpper(rows - 1);
    auto batch = takeBufferedBatch();
    // An empty range text lets all rows through, inverted or not. If the range covers positions 2
    // and 3 of 5 rows, 0, 1 and 4 are queued; inverted, 2 and 3 are.
    for (long i = 0; i < rows; ++i)
        if (!firstBatch || m_Range.getRanges().empty() || !m_Range.isInRange(i)) push(batch->instance(i));
    m_NewBatch = true;
    m_FirstBatchDone = true;
    return !m_Queue.empty();
}

std::vector<Option> RemoveRange::listOptions() const {
    return {Option("\tSpecifies list of instances to select. First and last\n\tare valid indexes. (required)\n", "R", 1,
                   "-R <inst1,inst2-inst4,...>"),
            Option("\tSpecifies if inverse of selection is to be output.\n", "V", 0, "-V")};
}

// Without -R the whole batch is selected, so without -V as well the first batch yields no rows and
// batchFinished returns false.
void RemoveRange::setOptions(std::vector<std::string>& options) {
    const auto range = Utilities::getOption("R", options);
    setInstancesIndices(range && !range->empty() ? *range : "first-last");
    setInvertSelection(Utilities::getFlag("V", options));
    reapplyInputFormat();
}

std::vector<std::string> RemoveRange::getOptions() const {
    std::vector<std::string> options;
    if (getInvertSelection()) options.push_back("-V");
    options.push_back("-R " + getInstancesIndices());
    return options;
}

void RemoveRange::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(&m_Range, "Range");
    Filter::encodeWithCoder(coder);
}

void RemoveRange::initWithCoder(platform::KeyedUnarchiver& coder) {
    restoreRange(coder, "Range", m_Range);
    Filter::initWithCoder(coder);
}

}  // namespace norvatek
