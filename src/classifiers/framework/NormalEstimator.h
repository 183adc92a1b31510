#pragma once
// One normal distribution fitted to weighted values snapped to a precision grid; the probability of a
// value is the normal mass of the precision-wide interval around it. The standard deviation never falls
// below precision / 6, so a single value or a constant column still gives a usable density.

#include "classifiers/framework/Estimator.h"
#include "numerics/NormalCdfBatch.h"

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
    // The rounding of round() for many values side by side: rounded[i] is values[i] rounded to
    // precisions[i] (i < count, a multiple of 4; a missing value stays missing).
    static void roundedValues(const double* values, const double* precisions, std::size_t count, double* rounded);

    // The normal mass of the interval [offset - precision / 2, offset + precision / 2] under a normal of mean 0
    // and standard deviation sd: getProbability's mass with offset = the rounded value less the mean.
    // It is the difference of two cumulative probabilities, but not taken as one. Where the interval is
    // narrow beside the spread, that difference loses the digits the width lacks (a width of 1e-5 standard
    // deviations loses 5 of 16), so the mass is integrated from the density at the interval's middle, by a
    // series exact to the last digits there. Above the mean both cumulative probabilities are near 1, and
    // their difference loses every digit a few standard deviations out (it gives a value nine deviations
    // above the mean no mass at all, one nine below its true mass), so there the upper tails are subtracted.
    static double intervalMass(double offset, double precision, double sd);
    // Where the width in standard deviations times the larger of |middle| and kNarrowFloor is below
    // kNarrowInterval, the series of intervalMass (to the eighth power of the width) is exact to the last
    // digits; wider intervals take the difference, which then keeps all but one of its digits.
    static constexpr double kNarrowInterval = 0.1, kNarrowFloor = 1.6;
    // Prediction multiplies factors no smaller than 1e-75 (a smaller or undefined mass counts as 1e-75);
    // in logarithms, that floor.
    static constexpr double kLogFactorFloor = -172.69388197455342;  // log(1e-75)

    // Cells of prediction side by side (each a normal estimator of a model), with what the logarithm of its
    // mass needs of it worked out once: its mean, standard deviation and precision, 1 / sd, the width
    // precision / sd, its square, log(width / sqrt(2 pi)), and the floor of its logarithms.
    struct Cells {
        std::vector<double> means, deviations, precisions, reciprocals, widths, widthSquares, logScales, floors;
        void add(double mean, double sd, double precision, double floor = kLogFactorFloor);
        std::size_t size() const { return means.size(); }
        // Up to a multiple of 4 with cells that no value reaches.
        void pad();
    };
    // The work space of logFactors, kept between calls.
    struct LogFactorRoom {
        NormalCdfBatch cdf;
        std::vector<std::uint32_t> wide;
        std::vector<double> arguments, cumulative;
    };
    // The logarithm of each cell's factor in prediction for several rows: cell i (i < count) of row r has the
    // rounded value rounded[r * stride + cellValues[i]] (cellValues has cells.size() places, a multiple of 4),
    // and out[r * cells.size() + i] receives the logarithm of its mass (intervalMass of the value less the
    // cell's mean), never below the cell's floor (nor an undefined number); a missing value, and the cells
    // from count on, receive 0, which adds nothing. The same cells and values give the same bits, however
    // many rows are taken together.
    static void logFactors(const double* rounded, std::size_t stride, std::size_t rows, const std::uint32_t* cellValues,
                           const Cells& cells, std::size_t count, double* out, LogFactorRoom& room);
    // The same with the rows side by side, for a block: row r's value of cell i is
    // columns[cellValues[i] * rowsPadded + r] and its logarithm goes to out[i * rowsPadded + r] (i < count,
    // r < rows; rowsPadded a multiple of 4 and at least rows). Each cell gets the very bits logFactors gives it.
    static void logFactorsAcrossRows(const double* columns, std::size_t rowsPadded, std::size_t rows,
                                     const std::uint32_t* cellValues, const Cells& cells, std::size_t count,
                                     double* out, LogFactorRoom& room);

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
