#pragma once
// A simple filter that converts row by row: with an immediate output header every row is filtered as it
// arrives; otherwise the first batch is buffered, preprocessed and filtered whole, and the rows after it
// one at a time.

#include "filters/SimpleFilter.h"
#include "filters/StreamableFilter.h"

namespace norvatek {

class SimpleStreamFilter : public SimpleFilter, public StreamableFilter {
public:
    bool hasImmediateOutputFormat() const override { return true; }
    std::shared_ptr<InstancesDataset> determineOutputFormat(const InstancesDataset& /*inputFormat*/) override {
        return nullptr;
    }
    // One row converted; nothing when the row yields no output. Nothing in the base.
    virtual std::shared_ptr<Instance> processInstance(const Instance& /*instance*/) { return nullptr; }
    // Looks at the first batch before it is filtered; nothing in the base.
    virtual void preprocess(const InstancesDataset& /*instances*/) {}
    // Every row through processInstance, into a dataset with the output header.
    std::shared_ptr<InstancesDataset> process(const InstancesDataset& instances) override;

    bool input(const Instance& instance) override;
    bool batchFinished() override;

    std::string className() const override { return "SimpleStreamFilter"; }
};

}  // namespace norvatek
