#pragma once
// A kernel density: one normal kernel per distinct value (values snapped to a precision grid), weighted
// by the total weight of that value, all kernels sharing one width, the larger of precision / 6 and
// (range of the values) / sqrt(total weight). A probability is the weighted interval mass of the kernels,
// summed outward from the kernel nearest the value in both directions; each direction stops as soon as
// the weight not yet counted could change the sum by less than 1 % of it.
//
// The kernel centres are kept ascending in blocks of bounded size, so that adding a value costs
// O(log n + block) instead of moving every later kernel, while the sums still run over neighbouring
// kernels in the same order as over one sorted list (the results do not depend on the block layout).

#include "classifiers/framework/Estimator.h"

#include <vector>

namespace norvatek {

class KernelEstimator : public Estimator, public IncrementalEstimator, public WeightedInstancesHandler {
public:
    // Relative accuracy of the early-stopping sum.
    static constexpr double MAX_ERROR = 0.01;
    // The precision taken in place of one that is not a positive number (a grid needs a width). A small
    // positive precision is kept as it is: it is the spacing of the data's own values, and data of small
    // numbers (scaled by 1e-10, say) need a grid as fine as they are.
    static constexpr double SMALL = 1e-6;

    // A kernel estimator made by name (no precision given yet) starts with the precision 0.01.
    KernelEstimator() { kernelEstimator(DEFAULT_PRECISION); }
    explicit KernelEstimator(double precision) { kernelEstimator(precision); }
    static constexpr double DEFAULT_PRECISION = 0.01;

    std::string className() const override { return "KernelEstimator"; }

    // Starts over without kernels; a precision that is not a positive finite number is taken as SMALL.
    void kernelEstimator(double precision);
    // The position of the kernel equal to x, else where x would be inserted; 0 for a missing value.
    long findNearestValue(double x) const;
    // The multiple of the precision nearest to x (halves to even).
    double round(double x) const;

    // A weight of 0 and a missing value add nothing.
    void addValue(double data, double weight) override;
    double getProbability(double data) const override;

    long getNumKernels() const { return m_NumValues; }
    // Kernel centres, ascending, and their weights, in the same order.
    std::vector<double> getMeans() const;
    std::vector<double> getWeights() const;
    double getPrecision() const { return m_Precision; }
    double getStdDev() const { return m_StandardDev; }
    double getSumOfWeights() const { return m_SumOfWeights; }
    bool allWeightsOne() const { return m_AllWeightsOne; }

    std::string toString() const override;

    // Keyed archive: the base keys, "Values", "Weights", "SumOfWeights", "StandardDev", "Precision",
    // "AllWeightsOne".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool isKindOfMyClass(const Estimator& other) const override {
        return dynamic_cast<const KernelEstimator*>(&other) != nullptr;
    }

private:
    // One run of consecutive kernels.
    struct Block {
        std::vector<double> values;
        std::vector<double> weights;
    };
    // A kernel's place: block and position in it.
    struct Place {
        std::size_t block = 0;
        std::size_t index = 0;
    };

    // The first kernel not below x (the end place when every kernel is below it).
    Place lowerBound(double x) const;
    void insertAt(Place place, double value, double weight);
    double intervalMass(double centre, double x) const;

    std::vector<Block> m_Blocks;
    long m_NumValues = 0;
    double m_SumOfWeights = 0.0;
    double m_StandardDev = 0.0;
    double m_Precision = 0.0;
    bool m_AllWeightsOne = true;
};

}  // namespace norvatek
