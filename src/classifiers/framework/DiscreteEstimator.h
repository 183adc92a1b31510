#pragma once
// Weighted counts over a fixed number of symbols 0 .. n-1, optionally started at 1 each (the Laplace
// correction); the probability of a symbol is its share of the total. The naive Bayes learners keep one
// per nominal attribute and class value, and one for the class; the Bayes-network estimators derive
// from it.

#include "classifiers/framework/Estimator.h"

#include <vector>

namespace norvatek {

class DiscreteEstimator : public Estimator, public IncrementalEstimator, public WeightedInstancesHandler {
public:
    DiscreteEstimator() = default;
    DiscreteEstimator(long numSymbols, bool laplace) { discreteEstimator(numSymbols, laplace); }

    std::string className() const override { return "DiscreteEstimator"; }

    // The most symbols an estimator counts: the labels of a nominal attribute are far fewer, and a count
    // list is allocated whole (2^31 symbols asked for 16 GB and let the allocation's failure escape).
    static constexpr long kMaxSymbols = 1L << 26;

    // n counts of 1 (sum n) with the Laplace correction, else of 0. More than kMaxSymbols symbols are
    // refused: NamedDataError, the estimator as it was.
    void discreteEstimator(long numSymbols, bool laplace);
    // n counts of the prior p (sum n p); refused as above.
    void discreteEstimatorPrior(long numSymbols, double fPrior);

    // The symbol is truncated to a whole index; a symbol outside 0 .. n-1 (or missing) is not counted.
    void addValue(double data, double weight) override;
    // count / sum; 0 when the sum is 0 or the symbol is outside the range.
    double getProbability(double data) const override;
    // The symbol's count; 0 when the sum is 0 or the symbol is outside the range.
    double getCount(double data) const;
    long getNumSymbols() const { return static_cast<long>(m_Counts.size()); }
    // The symbol a value stands for (its whole part), or -1 outside the symbols' range.
    long symbolIndex(double data) const;
    double getSumOfCounts() const { return m_SumOfCounts; }
    const std::vector<double>& counts() const { return m_Counts; }

    std::string toString() const override;

    // Keyed archive: the base keys, "Counts", "SumOfCounts".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool isKindOfMyClass(const Estimator& other) const override {
        return dynamic_cast<const DiscreteEstimator*>(&other) != nullptr;
    }
    std::vector<double> m_Counts;
    double m_SumOfCounts = 0.0;
};

}  // namespace norvatek
