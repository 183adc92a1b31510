/*
 * Draws a sample of the first batch while its rows stream through, then lets later rows pass as
 * copies. setInputFormat sizes the reservoir, zeroes the row count and seeds the generator; input
 * hands each first-batch row to processInstance; batchFinished queues the survivors through
 * createSubsample. Nothing from the first batch is queued before that, because a later row can
 * still overwrite a slot.
 */
#include "filters/ReservoirSample.h"

#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/Messages.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

bool ReservoirSample::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    setOutputFormat(&instanceInfo);
    m_subSample.assign(static_cast<std::size_t>(m_SampleSize), nullptr);
    m_currentInst = 0;
    platform::random::seed(static_cast<std::uint64_t>(m_RandomSeed));
    return true;
}

bool ReservoirSample::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kReservoirTitle, filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    if (isFirstBatchDone()) {
        push(instance.copy());
        return true;
    }
    processInstance(instance);
    return false;
}

// The first rows fill the slots in order. After that, row number seen + 1 replaces a slot with
// probability size / (seen + 1), which gives each row the same chance of ending in the sample.
// With size 100, the 151st row has seen 150 and is kept when u is below 100/151, about 0.66; a
// second draw of 0.375 then picks slot 37.
void ReservoirSample::processInstance(const Instance& instance) {
    const long seen = m_currentInst++;
    long slot = seen;
    if (seen >= m_SampleSize) {
        const double u = platform::random::nextDouble();
        // With a sample size of 0 the threshold is 0, so a non-negative draw returns here before
        // the empty reservoir is indexed.
        if (u >= static_cast<double>(m_SampleSize) / static_cast<double>(seen + 1)) return;
        slot = static_cast<long>(std::floor(static_cast<double>(m_SampleSize) * platform::random::nextDouble()));
    }
    // The sampled row keeps its string values in the output header; it waits there without a dataset.
    auto row = instance.copy();
    if (row->dataset()) copyValues(*row, false);
    row->setDataset(nullptr);
    m_subSample[static_cast<std::size_t>(slot)] = std::move(row);
}

void ReservoirSample::createSubsample() {
    // A first batch shorter than the sample size leaves null slots at the end, which are skipped.
    for (auto& row : m_subSample)
        if (row) push(std::move(row));
    m_subSample.clear();
}

bool ReservoirSample::batchFinished() {
    if (!requireInputFormat(filtermsg::kReservoirTitle, filtermsg::kNoInputInstanceFormat)) return false;
    // The reservoir is gone after the first batch, so later batches skip this; input has already
    // queued their rows.
    if (!isFirstBatchDone()) createSubsample();
    flushInput();
    m_NewBatch = true;
    m_FirstBatchDone = true;
    return !m_Queue.empty();
}

std::vector<Option> ReservoirSample::listOptions() const {
    return {Option("\tSpecify the random number seed (default 1)", "S", 1, "-S <num>"),
            Option("\tThe size of the output dataset - number of instances\n\t(default 100)", "Z", 1, "-Z <num>")};
}

namespace {
// An absent option yields the fallback, so setOptions without -Z returns the size to 100 instead
// of keeping the current one.
long longOption(std::vector<std::string>& options, std::string_view name, long fallback, long min, long max) {
    return getIntegerOption(name, options, min, max).value_or(fallback);
}
}  // namespace

void ReservoirSample::setOptions(std::vector<std::string>& options) {
    // Both values are read before either is set: a refused value leaves the filter as it was.
    const long seed = longOption(options, "S", 1, kAnyInteger.first, kAnyInteger.second);
    // The reservoir is kept in memory: its size is bounded.
    const long sampleSize = longOption(options, "Z", 100, kAnyInteger.first, 100000000);
    setRandomSeed(seed);
    setSampleSize(sampleSize);
    Utilities::checkForRemainingOptions(options);
    // Given after the input format, the seed and size take effect: the reservoir and the draws start anew.
    reapplyInputFormat();
}

std::vector<std::string> ReservoirSample::getOptions() const {
    return {platform::stringWithFormat("-S %ld", m_RandomSeed), platform::stringWithFormat("-Z %ld", m_SampleSize)};
}

void ReservoirSample::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_SampleSize, "SampleSize");
    coder.encodeInt(m_RandomSeed, "RandomSeed");
    Filter::encodeWithCoder(coder);
}

void ReservoirSample::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (coder.containsValueForKey("SampleSize")) setSampleSize(coder.decodeInt("SampleSize"));
    if (coder.containsValueForKey("RandomSeed")) m_RandomSeed = coder.decodeInt("RandomSeed");
    Filter::initWithCoder(coder);
}

}  // namespace norvatek
