#pragma once
// Subtracts from every numeric attribute except the class its weighted mean over the first batch.

#include "filters/FirstBatchStatisticsFilter.h"

#include <optional>

namespace norvatek {

class Center : public FirstBatchStatisticsFilter {
public:
    std::string globalInfo() const override {
        return "Centers all numeric attributes in the given dataset to have zero mean (apart from the class "
               "attribute, if set).";
    }
    const std::optional<std::vector<double>>& means() const { return m_Means; }

    // Keys "Means", then those of Filter.
    std::string className() const override { return "Center"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool hasStatistics() const override { return m_Means.has_value(); }
    void discardStatistics() override { m_Means.reset(); }
    void computeStatistics(const InstancesDataset& rows) override;
    void convertValues(std::span<double> values) override;
    const char* inputTitle() const override;
    const char* inputText() const override;
    const char* batchText() const override;

    std::optional<std::vector<double>> m_Means;
};

// Subtracts the weighted mean and divides by the weighted standard deviation of the first batch (a
// constant attribute is only centred). A value that cannot be standardized becomes missing; its row is
// kept.
class Standardize : public Center {
public:
    std::string globalInfo() const override {
        return "Standardizes all numeric attributes in the given dataset to have zero mean and unit variance "
               "(apart from the class attribute, if set).";
    }
    const std::optional<std::vector<double>>& stdDevs() const { return m_StdDevs; }

    // Keys "Means", "StdDevs", then those of Filter.
    std::string className() const override { return "Standardize"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool hasStatistics() const override { return m_Means.has_value() && m_StdDevs.has_value(); }
    void discardStatistics() override;
    void computeStatistics(const InstancesDataset& rows) override;
    void convertValues(std::span<double> values) override;

private:
    std::optional<std::vector<double>> m_StdDevs;
};

}  // namespace norvatek
