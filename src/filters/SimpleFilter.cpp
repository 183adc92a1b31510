/*
 * Sets the output header at once when the input header is enough for it, and otherwise returns
 * false from setInputFormat so that it can be set later.
 */
#include "filters/SimpleFilter.h"

#include "data/core/Utilities.h"

namespace norvatek {

void SimpleFilter::reset() {
    m_NewBatch = true;
    m_FirstBatchDone = false;
}

bool SimpleFilter::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    reset();
    if (hasImmediateOutputFormat()) setOutputFormat(determineOutputFormat(instanceInfo));
    return hasImmediateOutputFormat();
}

std::vector<Option> SimpleFilter::listOptions() const {
    return {Option("\tTurns on output of debugging information.", "D", 0, "-D")};
}

// Leaving out -D turns debugging off, and any call drops the first-batch state, so the next batch
// counts as the first again.
void SimpleFilter::setOptions(std::vector<std::string>& options) {
    reset();
    setDebug(Utilities::getFlag("D", options));
}

std::vector<std::string> SimpleFilter::getOptions() const {
    if (m_Debug) return {"-D"};
    return {};
}

}  // namespace norvatek
