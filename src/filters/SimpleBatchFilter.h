#pragma once
// A simple filter that learns from its first batch: it buffers the first batch, fixes the output header
// from it at batchFinished and filters it whole; from then on every row is filtered as it arrives.

#include "filters/SimpleFilter.h"

namespace norvatek {

class SimpleBatchFilter : public SimpleFilter {
public:
    bool hasImmediateOutputFormat() const override { return false; }
    bool input(const Instance& instance) override;
    bool batchFinished() override;

    std::string className() const override { return "SimpleBatchFilter"; }
};

}  // namespace norvatek
