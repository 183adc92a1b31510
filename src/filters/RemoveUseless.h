#pragma once
// Removes, on its first batch, the attributes that cannot help: those missing in every row or with at
// most one distinct value, and nominal attributes whose distinct values exceed a percentage of their
// known values (almost an identifier). The class attribute always stays.

#include "filters/Remove.h"

namespace norvatek {

class RemoveUseless : public Filter {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;

    void setMaximumVariancePercentageAllowed(double percentage) { m_maxVariancePercentage = percentage; }
    double getMaximumVariancePercentageAllowed() const { return m_maxVariancePercentage; }

    std::string globalInfo() const override {
        return "This filter removes attributes that do not vary at all or that vary too much. All constant "
               "attributes are deleted automatically, along with any that exceed the maximum percentage of "
               "variance parameter. The maximum variance test is only applied to nominal attributes.";
    }
    std::string maximumVariancePercentageAllowedTipText() const {
        return "Set the threshold for the highest variance allowed before a nominal attribute will be deleted. "
               "Specifically, if (number_of_distinct_values / total_number_of_values * 100) is greater than "
               "this value then the attribute will be removed.";
    }

    // -M <max variance %>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "RemoveFilter", "MaxVariancePercentage", then those of Filter.
    std::string className() const override { return "RemoveUseless"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::vector<long> uselessAttributes() const;

    std::shared_ptr<Remove> m_removeFilter;
    double m_maxVariancePercentage = 99.0;
};

}  // namespace norvatek
