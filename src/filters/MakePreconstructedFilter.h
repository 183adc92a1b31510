#pragma once
// Wraps one streamable filter whose state was built beforehand and answers the run protocol on its
// behalf. Once the wrapped filter has its input format, further setInputFormat calls leave it untouched,
// so a filter trained elsewhere keeps its state; resetPreconstructed allows one more set-up.
//
// The wrapper keeps no formats or queue of its own: every protocol operation is the wrapped filter's.

#include "filters/Filter.h"
#include "filters/Preconstructed.h"

namespace norvatek {

class MakePreconstructedFilter : public Filter, public PreconstructedFilter {
public:
    void makePreconstructedFilter(std::shared_ptr<Filter> filter) { setBaseFilter(std::move(filter)); }
    // Wraps the filter when it is streamable; otherwise alerts and keeps the previous one.
    void setBaseFilter(std::shared_ptr<Filter> filter);
    const std::shared_ptr<Filter>& getBaseFilter() const { return m_delegate; }

    bool isConstructed() const override;
    void setConstructed();
    void resetPreconstructed() override { m_isReset = true; }

    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;
    std::shared_ptr<Instance> output() override;
    std::shared_ptr<Instance> outputPeek() override;
    long numPendingOutput() override;
    bool isOutputFormatDefined() const override;
    std::shared_ptr<InstancesDataset> getInputFormat() const override;
    std::shared_ptr<InstancesDataset> getOutputFormat() override;
    bool isNewBatch() const override;
    bool isFirstBatchDone() const override;
    bool mayRemoveInstanceAfterFirstBatchDone() const override;

    // -filter <filter and options>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;

    // Keys "BaseFilter", "IsReset".
    std::string className() const override { return "MakePreconstructedFilter"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<Filter> m_delegate;
    bool m_isReset = true;
    // Declared for string attributes of the output; no set-up examines them, so string values pass
    // through as the wrapped filter gives them.
    bool m_stringsChecked = false;
    bool m_hasStringAtts = false;
};

}  // namespace norvatek
