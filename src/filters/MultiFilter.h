#pragma once
// Several filters applied one after the other as if they were one. The chain works row by row from the
// start when every member does (a member chain counting as streamable when its own members are);
// otherwise it buffers its first batch and runs it through each member in turn.

#include "filters/SimpleStreamFilter.h"

namespace norvatek {

class MultiFilter : public SimpleStreamFilter {
public:
    void setFilters(std::vector<std::shared_ptr<Filter>> filters);
    const std::vector<std::shared_ptr<Filter>>& getFilters() const { return m_Filters; }
    std::shared_ptr<Filter> getFilter(long index) const;
    // The class name followed by the filter's options as one text; nothing for no filter.
    static std::optional<std::string> getFilterSpec(const Filter* filter);

    bool isStreamableFilter() const;
    bool hasImmediateOutputFormat() const override { return isStreamableFilter(); }
    void reset() override;
    bool mayRemoveInstanceAfterFirstBatchDone() const override;

    std::shared_ptr<InstancesDataset> determineOutputFormat(const InstancesDataset& inputFormat) override;
    std::shared_ptr<InstancesDataset> process(const InstancesDataset& instances) override;
    std::shared_ptr<Instance> processInstance(const Instance& instance) override;

    std::string globalInfo() const override {
        return "Applies several filters successively. In case all supplied filters are StreamableFilters, it "
               "will act as a streamable one, too.";
    }
    std::string filtersTipText() const { return "The base filters to be used."; }

    // -F <classname [options]> (repeatable), then -D. Without -F the chain is one pass-through filter.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "Filters", "Debug", then those of Filter.
    std::string className() const override { return "MultiFilter"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::vector<std::shared_ptr<Filter>> m_Filters;
    mutable bool m_Streamable = false;
    mutable bool m_StreamableChecked = false;
};

}  // namespace norvatek
