/*
 * Runs a list of filters as one, handing the output of each to the next. Until the first batch is
 * done, determineOutputFormat and process give the filters their input formats in chain order;
 * afterwards they leave those formats alone. process carries a whole dataset through the chain and
 * processInstance a single row, and in both a null from one filter ends the run with null.
 * isStreamableFilter judges the chain by its members and keeps the answer until reset.
 */
#include "filters/MultiFilter.h"

#include "data/core/Utilities.h"
#include "filters/AllFilter.h"
#include "filters/OptionElements.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"

#include <fmt/printf.h>

namespace norvatek {

void MultiFilter::setFilters(std::vector<std::shared_ptr<Filter>> filters) {
    m_Filters = std::move(filters);
    // A new list makes the cached streamable answer stale; reset drops it along with the base
    // class's state.
    reset();
}

std::shared_ptr<Filter> MultiFilter::getFilter(long index) const {
    if (index < 0 || index >= static_cast<long>(m_Filters.size())) return nullptr;
    return m_Filters[static_cast<std::size_t>(index)];
}

std::optional<std::string> MultiFilter::getFilterSpec(const Filter* filter) {
    // Class name, blank, options: the form setOptions takes apart again as the value of one -F.
    if (!filter) return std::nullopt;
    const std::string options = Utilities::joinOptions(filter->getOptions());
    return options.empty() ? filter->className() : filter->className() + " " + options;
}

bool MultiFilter::isStreamableFilter() const {
    if (m_StreamableChecked) return m_Streamable;
    // An empty list keeps this answer. A null entry fails both casts below and turns it to false.
    m_Streamable = true;
    for (const auto& filter : m_Filters) {
        // A nested chain is asked about its own members, because its type alone does not tell
        // whether they are streamable.
        const auto* chain = dynamic_cast<const MultiFilter*>(filter.get());
        const bool streamable =
            chain ? chain->isStreamableFilter() : dynamic_cast<const StreamableFilter*>(filter.get()) != nullptr;
        if (!streamable) {
            m_Streamable = false;
            break;
        }
    }
    m_StreamableChecked = true;
    // The user asked for the filter's debugging output: the line shows at the ordinary log level.
    if (m_Debug)
        platform::logMessage(platform::LogLevel::Info,
                             fmt::sprintf("Streamable: %hhd", static_cast<signed char>(m_Streamable)));
    return m_Streamable;
}

void MultiFilter::reset() {
    SimpleStreamFilter::reset();
    m_StreamableChecked = false;
}

bool MultiFilter::mayRemoveInstanceAfterFirstBatchDone() const {
    for (const auto& filter : m_Filters)
        if (filter && filter->mayRemoveInstanceAfterFirstBatchDone()) return true;
    return false;
}

std::shared_ptr<InstancesDataset> MultiFilter::determineOutputFormat(const InstancesDataset& inputFormat) {
    auto current = InstancesDataset::createFrom(inputFormat, 0);
    for (const auto& filter : m_Filters) {
        // The order matters: a filter needs its input format before it can tell its output format,
        // which in turn is the input format of the next one.
        if (!isFirstBatchDone()) filter->setInputFormat(*current);
        current = filter->getOutputFormat();
        if (!current) return nullptr;
    }
    return current;
}

std::shared_ptr<InstancesDataset> MultiFilter::process(const InstancesDataset& instances) {
    std::shared_ptr<InstancesDataset> current;
    const InstancesDataset* data = &instances;
    for (const auto& filter : m_Filters) {
        if (!isFirstBatchDone()) filter->setInputFormat(*data);
        // current owns the dataset that data points to from the second filter on. The assignment
        // releases it only after useFilter has returned, so the rows stay valid while they are
        // read.
        current = useFilter(*data, *filter);
        if (!current) return nullptr;
        data = current.get();
    }
    return current ? current : InstancesDataset::createFrom(instances, 0);
}

std::shared_ptr<Instance> MultiFilter::processInstance(const Instance& instance) {
    std::shared_ptr<Instance> current = instance.copy();
    for (const auto& filter : m_Filters) {
        // A filter that gives no row at once, by answering false or by having no output, ends the
        // row's way here, and the filters after it do not see it.
        if (!filter->input(*current)) return nullptr;
        current = filter->output();
        if (!current) return nullptr;
    }
    return current;
}

std::vector<Option> MultiFilter::listOptions() const {
    std::vector<Option> options{
        Option("\tA filter to apply (can be specified multiple times)", "F", 1, "-F <classname [options]>")};
    for (auto& option : SimpleStreamFilter::listOptions()) options.push_back(std::move(option));
    return options;
}

void MultiFilter::setOptions(std::vector<std::string>& options) {
    SimpleStreamFilter::setOptions(options);
    std::vector<std::shared_ptr<Filter>> filters;
    bool anyGiven = false;
    while (auto optionText = Utilities::getOption("F", options)) {
        anyGiven = true;
        auto parts = optionElements(*optionText);
        // A blank -F adds no filter but still counts as given, so the default below is not used
        // for it.
        if (parts.empty()) continue;
        const std::string name = parts.front();
        parts.front().clear();
        if (auto filter = Utilities::forName<Filter>(name, &parts)) filters.push_back(std::move(filter));
    }
    // AllFilter stands in only when there is no -F at all. If the given names yield no filter, the
    // list stays empty.
    if (!anyGiven) filters.push_back(std::make_shared<AllFilter>());
    setFilters(std::move(filters));
}

std::vector<std::string> MultiFilter::getOptions() const {
    auto options = SimpleStreamFilter::getOptions();
    // Chain order is kept, because setOptions appends the filters in the order it takes the -F
    // options.
    for (const auto& filter : m_Filters)
        if (auto spec = getFilterSpec(filter.get())) options.push_back("-F " + *spec);
    return options;
}

void MultiFilter::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObjects(m_Filters, "Filters");
    coder.encodeBool(m_Debug, "Debug");
    SimpleStreamFilter::encodeWithCoder(coder);
}

void MultiFilter::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Filters = coder.decodeObjects<Filter>("Filters");
    m_Debug = coder.decodeBool("Debug");
    SimpleStreamFilter::initWithCoder(coder);
}

}  // namespace norvatek
