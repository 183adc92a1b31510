#pragma once
// The protocol of Filter reduced to a few hooks: whether the output header follows from the input header
// alone, how to build it, and how to filter a batch. SimpleBatchFilter runs the hooks over whole batches,
// SimpleStreamFilter row by row.

#include "filters/Filter.h"

namespace norvatek {

class SimpleFilter : public Filter {
public:
    // ---- Hooks -------------------------------------------------------------------------------------
    virtual bool hasImmediateOutputFormat() const { return false; }
    // The output header for this input header (no rows); nothing in the base.
    virtual std::shared_ptr<InstancesDataset> determineOutputFormat(const InstancesDataset& /*inputFormat*/) {
        return nullptr;
    }
    // The batch filtered into a dataset with the output header; nothing in the base.
    virtual std::shared_ptr<InstancesDataset> process(const InstancesDataset& /*instances*/) { return nullptr; }
    // Forgets what the first batch taught.
    virtual void reset();

    bool setInputFormat(const InstancesDataset& instanceInfo) override;

    // ---- Option -D (debugging output), stored and reported back --------------------------------------
    std::vector<Option> listOptions() const override;
    // Resets the filter, then reads -D.
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void setDebug(bool debug) { m_Debug = debug; }
    bool getDebug() const { return m_Debug; }
    std::string debugTipText() const { return "Turns on output of debugging information."; }

    std::string className() const override { return "SimpleFilter"; }

protected:
    bool m_Debug = false;
};

}  // namespace norvatek
