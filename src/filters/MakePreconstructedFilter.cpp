/*
 * Forwards the filter protocol to one wrapped filter and decides when a new input format may reach
 * it. m_isReset carries that decision: it starts true, the first setInputFormat with a filter in
 * place lowers it and passes the format on, and later calls answer true without touching the
 * filter. With nothing wrapped, queries answer false, zero or null, and the base class holds the
 * format until setOptions names a filter.
 */
#include "filters/MakePreconstructedFilter.h"

#include "data/core/Utilities.h"
#include "filters/Messages.h"
#include "filters/OptionElements.h"
#include "filters/StreamableFilter.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

namespace norvatek {

void MakePreconstructedFilter::setBaseFilter(std::shared_ptr<Filter> filter) {
    // A null pointer fails this cast too, so it is refused with the same alert and the previous
    // filter stays.
    if (!dynamic_cast<StreamableFilter*>(filter.get())) {
        platform::alert(filtermsg::kPreconstructedTitle, filtermsg::kBaseMustBeStreamable);
        return;
    }
    m_delegate = std::move(filter);
}

bool MakePreconstructedFilter::isConstructed() const {
    // Having a format is not enough: while m_isReset is raised, the next setInputFormat would
    // still set the wrapped filter up again.
    return m_delegate && m_delegate->getInputFormat() && !m_isReset;
}

void MakePreconstructedFilter::setConstructed() {
    // For a filter that got its format elsewhere: lowering the flag keeps the next setInputFormat
    // from setting it up again. Without a format the flag stays as it is, since the filter still
    // needs that call.
    if (m_delegate && m_delegate->getInputFormat()) m_isReset = false;
}

bool MakePreconstructedFilter::setInputFormat(const InstancesDataset& instanceInfo) {
    if (!m_delegate) {
        // Kept for the filter the options name later.
        Filter::setInputFormat(instanceInfo);
        return false;
    }
    if (m_isReset) {
        // Lowered before the call, so one reset allows one set-up whatever the wrapped filter
        // answers.
        m_isReset = false;
        return m_delegate->setInputFormat(instanceInfo);
    }
    return true;
}

bool MakePreconstructedFilter::input(const Instance& instance) {
    return m_delegate && m_delegate->input(instance);
}

bool MakePreconstructedFilter::batchFinished() { return m_delegate && m_delegate->batchFinished(); }

std::shared_ptr<Instance> MakePreconstructedFilter::output() {
    if (m_delegate) return m_delegate->output();
    // Asked for rows it could never give (a learner filtering through it failed without a word).
    platform::alert(filtermsg::kPreconstructedTitle, filtermsg::kNoBaseFilter);
    return nullptr;
}

std::shared_ptr<Instance> MakePreconstructedFilter::outputPeek() {
    return m_delegate ? m_delegate->outputPeek() : nullptr;
}

long MakePreconstructedFilter::numPendingOutput() { return m_delegate ? m_delegate->numPendingOutput() : 0; }

bool MakePreconstructedFilter::isOutputFormatDefined() const {
    return m_delegate && m_delegate->isOutputFormatDefined();
}

std::shared_ptr<InstancesDataset> MakePreconstructedFilter::getInputFormat() const {
    return m_delegate ? m_delegate->getInputFormat() : nullptr;
}

std::shared_ptr<InstancesDataset> MakePreconstructedFilter::getOutputFormat() {
    return m_delegate ? m_delegate->getOutputFormat() : nullptr;
}

bool MakePreconstructedFilter::isNewBatch() const { return m_delegate && m_delegate->isNewBatch(); }

bool MakePreconstructedFilter::isFirstBatchDone() const { return m_delegate && m_delegate->isFirstBatchDone(); }

bool MakePreconstructedFilter::mayRemoveInstanceAfterFirstBatchDone() const {
    return m_delegate && m_delegate->mayRemoveInstanceAfterFirstBatchDone();
}

std::vector<Option> MakePreconstructedFilter::listOptions() const {
    return {Option("\tFilter to wrap + options.", "-filter", 1, "-filter <filter and options>")};
}

void MakePreconstructedFilter::setOptions(std::vector<std::string>& options) {
    const auto optionText = Utilities::getOption("filter", options);
    if (!optionText) return;
    auto parts = optionElements(*optionText);
    if (parts.empty()) return;
    const std::string name = parts.front();
    // The name's slot is blanked, not erased, so the filter's own options keep their positions in
    // the list handed to forName.
    parts.front().clear();
    if (auto filter = Utilities::forName<Filter>(name, &parts)) setBaseFilter(std::move(filter));
    // A filter named after the input format was given starts on that format.
    if (m_delegate && Filter::getInputFormat() && !m_delegate->getInputFormat()) {
        // The base class is named explicitly because this class's getInputFormat asks the wrapped
        // filter, which has no format yet. Raising the flag makes the call below pass the header
        // on even if an earlier filter had lowered it.
        const auto header = Filter::getInputFormat();
        m_isReset = true;
        setInputFormat(*header);
    }
}

void MakePreconstructedFilter::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_delegate, "BaseFilter");
    coder.encodeBool(m_isReset, "IsReset");
}

void MakePreconstructedFilter::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_delegate = coder.decodeObjectOfClass<Filter>("BaseFilter");
    // An archive without the key counts as reset, so the next setInputFormat reaches the wrapped
    // filter.
    m_isReset = coder.containsValueForKey("IsReset") ? coder.decodeBool("IsReset") : true;
}

}  // namespace norvatek
