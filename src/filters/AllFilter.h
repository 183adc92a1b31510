#pragma once
// The smallest complete filter: every row passes through unchanged, as it arrives. Mainly for testing
// and as the pass-through member of an empty chain.

#include "filters/Filter.h"

namespace norvatek {

class AllFilter : public Filter {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    std::string globalInfo() const override {
        return "An instance filter that passes all instances through unmodified. Primarily for testing "
               "purposes.";
    }
    // Source text of a class named `className` whose two routines return their argument unchanged.
    static std::string toSource(const std::string& className, const InstancesDataset& data);

    std::string className() const override { return "AllFilter"; }
};

}  // namespace norvatek
