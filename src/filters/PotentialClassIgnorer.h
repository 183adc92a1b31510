#pragma once
// A filter that can hide the class attribute from its own processing (the input format then has no
// class) and restore the class index on the header it hands out.

#include "filters/Filter.h"

namespace norvatek {

class PotentialClassIgnorer : public Filter {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    std::shared_ptr<InstancesDataset> getOutputFormat() override;

    void setIgnoreClass(bool ignoreClass) { m_IgnoreClass = ignoreClass; }
    bool getIgnoreClass() const { return m_IgnoreClass; }

    std::string className() const override { return "PotentialClassIgnorer"; }

protected:
    bool m_IgnoreClass = false;
    long m_ClassIndex = -1;
};

}  // namespace norvatek
