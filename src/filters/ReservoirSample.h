#pragma once
// Keeps a uniform random sample of fixed size of the first batch by reservoir sampling (Algorithm R),
// holding only the sample in memory. The draws come from the platform generator, seeded from -S when the
// input format is set, so the same seed, size and rows give the same sample in the same order.

#include "filters/Filter.h"

namespace norvatek {

class ReservoirSample : public Filter {
public:
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;
    // One row of the first batch into the reservoir.
    void processInstance(const Instance& instance);
    // Queues the filled slots in slot order and drops the reservoir.
    void createSubsample();

    // A negative size counts as 0.
    void setSampleSize(long size) { m_SampleSize = std::max(0L, size); }
    long getSampleSize() const { return m_SampleSize; }
    void setRandomSeed(long seed) { m_RandomSeed = seed; }
    long getRandomSeed() const { return m_RandomSeed; }

    std::string globalInfo() const override {
        return "Produces a random subsample of a dataset using the reservoir sampling Algorithm \"R\" by "
               "Vitter. The original data set does not have to fit into main memory, but the reservoir does.";
    }
    std::string randomSeedTipText() const { return "The seed used for random sampling."; }
    std::string sampleSizeTipText() const { return "Size of the subsample (reservoir). i.e. the number of instances."; }

    // -S <seed>, -Z <size>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "SampleSize", "RandomSeed", then those of Filter.
    std::string className() const override { return "ReservoirSample"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_SampleSize = 100;
    std::vector<std::shared_ptr<Instance>> m_subSample;
    long m_currentInst = 0;
    long m_RandomSeed = 1;
};

}  // namespace norvatek
