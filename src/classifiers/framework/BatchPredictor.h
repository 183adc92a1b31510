#pragma once
// The ability to predict many rows at once. Taken only by learners that offer it.

#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class InstancesDataset;

class BatchPredictor {
public:
    virtual ~BatchPredictor() = default;
    virtual void setBatchSize(const std::string& size) = 0;
    virtual std::string getBatchSize() const = 0;
    // One class distribution per row, in row order.
    virtual std::vector<std::vector<double>> distributionsForInstances(const InstancesDataset& instances) = 0;
};

}  // namespace norvatek
