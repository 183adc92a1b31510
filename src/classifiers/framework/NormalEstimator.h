#pragma once
// One normal distribution fitted to weighted values snapped to a precision grid; the probability of a
// value is the normal mass of the precision-wide interval around it. The standard deviation never falls
// below precision / 6, so a single value or a constant column still gives a usable density.

#include "classifiers/framework/Estimator.h"

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace norvatek {

class NormalEstimator : public Estimator, public IncrementalEstimator, public WeightedInstancesHandler {
public:
    // A normal estimator made by name (no precision given yet) starts with the precision 0.01.
    NormalEstimator() { normalEstimator(DEFAULT_PRECISION); }
    explicit NormalEstimator(double precision) { normalEstimator(precision); }
    static constexpr double DEFAULT_PRECISION = 0.01;
    // A spread below this share of the precision is (numerically) none: the values sit on one point of the
    // precision's grid. Relative to the precision, which follows the data's scale, so that data scaled by any
    // power of ten is estimated alike.
    static constexpr double kNegligibleSpread = 1e-10;
    // The mean squared deviation above which the spread counts: (kNegligibleSpread x precision)^2, at most the
    // largest number, so that a spread beyond the range of numbers still counts (and is refused as such).
    static double spreadBound(double precision) {
        const double bound = kNegligibleSpread * precision * (kNegligibleSpread * precision);
        return bound < std::numeric_limits<double>::max() ? bound : std::numeric_limits<double>::max();
    }

    std::string className() const override { return "NormalEstimator"; }

    // Sets the precision and the starting standard deviation precision / 6; the sums are kept.
    void normalEstimator(double precision);
    // The multiple of the precision nearest to x (halves to even).
    double round(double x) const;

    // A weight of 0 and a missing value add nothing.
    void addValue(double data, double weight) override;
    double getProbability(double data) const override;
    // The same as addValue for each value and weight in turn, without the square root at every step.
    void addWeightedValues(std::span<const double> data, std::span<const double> weights);
    // Several estimators fed side by side, each exactly as addWeightedValues would feed it: estimator j
    // takes the values columns[j][i] with the weights weights[i], i from 0 to weights.size() - 1, in
    // turn (a missing value passes that estimator alone by). Four estimators share each vector
    // instruction, which matters for the three divisions of every value.
    static void addWeightedColumns(std::span<NormalEstimator* const> estimators,
                                   std::span<const double* const> columns, std::span<const double> weights);
    // For getProbability of values[i] by an estimator with means[i], deviations[i] and precisions[i], side
    // by side (i < count, a multiple of 4; the caller fills the lanes past its cells with a harmless
    // interval): the standardized ends of its interval, upper[i] = (x - mean + precision / 2) / sd and
    // lower[i] = (x - mean - precision / 2) / sd with x the rounded value, to the last bit as getProbability
    // forms them.
    static void intervalBounds(const double* values, const double* means, const double* deviations,
                               const double* precisions, std::size_t count, double* upper, double* lower);
    // The same in two steps, for values shared by several estimators of one precision: rounded[i] is
    // values[i] rounded to precisions[i] as round() does (i < count, a multiple of 4), and the bounds of
    // already rounded values.
    static void roundedValues(const double* values, const double* precisions, std::size_t count, double* rounded);
    static void intervalBoundsOfRounded(const double* rounded, const double* means, const double* deviations,
                                        const double* precisions, std::size_t count, double* upper, double* lower);
    // The bounds of already rounded values for several rows, each value taken by the cells that share it:
    // cell i of row r has the value rounded[r * stride + cellValues[i]] (i < count, a multiple of 4), and its
    // ends go to upper[r * count + i] and lower[r * count + i], the very bounds intervalBoundsOfRounded gives
    // of those values.
    static void intervalBoundsOfShared(const double* rounded, std::size_t stride, std::size_t rows,
                                       const std::uint32_t* cellValues, const double* means,
                                       const double* deviations, const double* precisions, std::size_t count,
                                       double* upper, double* lower);

    // Adds the weighted sums of another estimator (at the same precision), as if its values had been
    // added here: the spread is merged exactly, not recomputed from the squares.
    void aggregate(const NormalEstimator& other);

    double getMean() const { return m_Mean; }
    double getStdDev() const { return m_StandardDev; }
    double getPrecision() const { return m_Precision; }
    double getSumOfWeights() const { return m_SumOfWeights; }
    double getSumOfValues() const { return m_SumOfValues; }
    double getSumOfValuesSq() const { return m_SumOfValuesSq; }

    std::string toString() const override;

    // Keyed archive: the base keys, "SumOfWeights", "SumOfValues", "SumOfValuesSq", "SumOfSquaredDeviations",
    // "Mean", "StandardDev", "Precision".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool isKindOfMyClass(const Estimator& other) const override {
        return dynamic_cast<const NormalEstimator*>(&other) != nullptr;
    }

private:
    double m_SumOfWeights = 0.0;
    double m_SumOfValues = 0.0;
    double m_SumOfValuesSq = 0.0;
    // Weighted sum of squared deviations from the running mean, updated in the compensated (Welford) form
    // so that values far from 0 with a small spread keep their standard deviation.
    double m_SumOfSquaredDeviations = 0.0;
    double m_Mean = 0.0;
    double m_StandardDev = 0.0;
    double m_Precision = 0.0;
};

}  // namespace norvatek
