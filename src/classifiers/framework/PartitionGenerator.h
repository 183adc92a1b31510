#pragma once
// The ability to map a row to membership values of the parts of a partition learned from data. Taken
// only by learners that offer it.

#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;

class PartitionGenerator {
public:
    virtual ~PartitionGenerator() = default;
    virtual void generatePartition(const InstancesDataset& data) = 0;
    virtual std::vector<double> getMembershipValues(const Instance& instance) = 0;
    virtual long numElements() const = 0;
};

}  // namespace norvatek
