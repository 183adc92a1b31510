#pragma once
// The pattern shared by the filters that rescale or rewrite values with statistics of their first
// batch: rows are buffered until the first batchFinished, which computes the statistics and converts the
// buffered rows; later rows are converted at once with the same statistics, until the next
// setInputFormat. The header passes unchanged.

#include "filters/Filter.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace norvatek {

class FirstBatchStatisticsFilter : public Filter {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;
    // Converts one row with the statistics and queues it.
    void convertInstance(const Instance& instance);

protected:
    virtual bool hasStatistics() const = 0;
    virtual void discardStatistics() = 0;
    // From the rows of the first batch that weigh something (a row of weight 0 counts as removed).
    virtual void computeStatistics(const InstancesDataset& rows) = 0;
    // Rewrites the row's values in place (the row gives the attributes).
    virtual void convertValues(std::span<double> values) = 0;
    virtual const char* inputTitle() const = 0;
    virtual const char* inputText() const = 0;
    virtual const char* batchTitle() const { return inputTitle(); }
    virtual const char* batchText() const;

    // Numeric (or date), not the class attribute of the input format.
    bool processed(long position) const;
    // After the input format is read back from an archive: statistics, when there are any, hold one value
    // for each of its attributes, which the conversion reads by position.
    void requireOneForEachAttribute(const std::optional<std::vector<double>>& values,
                                    std::string_view key) const;
};

}  // namespace norvatek
