#pragma once
// Numeric data given a discrete value: one normal estimator of the data values per given symbol. Unlike
// the other conditional estimators it is itself an estimator (options, archive), whose archive carries
// its sub-estimators.

#include "classifiers/framework/ConditionalEstimator.h"
#include "classifiers/framework/NormalEstimator.h"

namespace norvatek {

class NDConditionalEstimator : public Estimator, public ConditionalEstimator {
public:
    using ConditionalEstimator::addValue;
    using ConditionalEstimator::getProbability;
    using Estimator::addValue;
    using Estimator::getProbability;

    std::string className() const override { return "NDConditionalEstimator"; }

    // numCondSymbols normal estimators of that precision.
    void ndConditionalEstimator(long numCondSymbols, double precision);

    void addValue(double data, double given, double weight) override;
    // The live sub-estimator of the given symbol.
    std::shared_ptr<Estimator> getEstimator(double given) override { return at(m_Estimators, given); }
    std::string toString() const override;

    // Keyed archive: the base keys, "Estimators".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool isKindOfMyClass(const Estimator& other) const override {
        return dynamic_cast<const NDConditionalEstimator*>(&other) != nullptr;
    }

private:
    std::vector<std::shared_ptr<NormalEstimator>> m_Estimators;
};

}  // namespace norvatek
