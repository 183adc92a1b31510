#include "classifiers/framework/NormalEstimator.h"

#include "data/core/Utilities.h"
#include "numerics/Statistics.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace norvatek {

void NormalEstimator::normalEstimator(double precision) {
    m_Precision = precision;
    m_StandardDev = precision / 6.0;
}

double NormalEstimator::round(double x) const {
    return roundToPrecision(x, m_Precision);
}

void NormalEstimator::addValue(double data, double weight) {
    // An infinite value is missing, as NaN is; an infinite weight would make every sum infinite and every
    // probability not a number.
    if (weight == 0.0 || !std::isfinite(weight) || !std::isfinite(data)) return;
    const double x = round(data);
    const double previousMean = m_SumOfWeights > 0.0 ? m_SumOfValues / m_SumOfWeights : 0.0;
    m_SumOfWeights += weight;
    m_SumOfValues += x * weight;
    m_SumOfValuesSq += x * x * weight;
    if (m_SumOfWeights > 0.0) {
        m_Mean = m_SumOfValues / m_SumOfWeights;
        m_SumOfSquaredDeviations += weight * (x - previousMean) * (x - m_Mean);
        const double q = std::fabs(m_SumOfSquaredDeviations) / m_SumOfWeights;
        // A spread of (numerically) zero keeps the previous width, at first precision / 6.
        if (q > spreadBound(m_Precision)) m_StandardDev = std::max(m_Precision / 6.0, std::sqrt(q));
    }
}

void NormalEstimator::addWeightedValues(std::span<const double> data, std::span<const double> weights) {
    const double bound = spreadBound(m_Precision);
    // The running sums as addValue keeps them; the spread is taken at the last step whose spread counted.
    double sumOfWeights = m_SumOfWeights, sumOfValues = m_SumOfValues, sumOfValuesSq = m_SumOfValuesSq;
    double deviations = m_SumOfSquaredDeviations, mean = m_Mean;
    double lastSpread = -1.0;
    double previousMean = sumOfWeights > 0.0 ? sumOfValues / sumOfWeights : 0.0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const double weight = weights[i];
        if (weight == 0.0 || !std::isfinite(weight) || !std::isfinite(data[i])) continue;
        const double x = round(data[i]);
        sumOfWeights += weight;
        sumOfValues += x * weight;
        sumOfValuesSq += x * x * weight;
        if (sumOfWeights > 0.0) {
            mean = sumOfValues / sumOfWeights;
            deviations += weight * (x - previousMean) * (x - mean);
            const double q = std::fabs(deviations) / sumOfWeights;
            if (q > bound) lastSpread = q;
            previousMean = mean;  // the same quotient addValue would form at the next step
        } else {
            previousMean = 0.0;
        }
    }
    m_SumOfWeights = sumOfWeights;
    m_SumOfValues = sumOfValues;
    m_SumOfValuesSq = sumOfValuesSq;
    m_SumOfSquaredDeviations = deviations;
    m_Mean = mean;
    if (lastSpread >= 0.0) m_StandardDev = std::max(m_Precision / 6.0, std::sqrt(lastSpread));
}

namespace {

constexpr std::size_t kLanes = 4;
using Lanes = double __attribute__((vector_size(32)));
using LaneBits = std::int64_t __attribute__((vector_size(32)));

// The running state of four estimators, one lane each, in the order of State below.
enum State : std::size_t { kSumOfWeights, kSumOfValues, kSumOfValuesSq, kDeviations, kMean, kPreviousMean, kLastSpread, kPrecision, kStates };

// round() lane by lane, the steps of Estimator::roundToPrecision: |t| rounded at 2^52 (exact for |t| < 2^52;
// larger t are whole already), a quotient within rounding error of half way moved to the even neighbour, and
// t's sign put back. Vectors go in and out by reference: the AVX2 and the plain clones of its callers pass
// vectors by value in different registers, which a compiler may refuse.
[[gnu::always_inline]] inline void roundLanes(const Lanes& data, const Lanes& precision, Lanes& x) {
    const Lanes twoTo52 = {0x1p52, 0x1p52, 0x1p52, 0x1p52};
    const LaneBits sign = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    const Lanes one = {1.0, 1.0, 1.0, 1.0};
    const Lanes t = data / precision;
    const LaneBits tBits = (LaneBits)t;
    const Lanes magnitude = (Lanes)(tBits & ~sign);
    Lanes r = (magnitude + twoTo52) - twoTo52;
    const Lanes d = magnitude - r;
    const Lanes absD = (Lanes)((LaneBits)d & ~sign);
    const Lanes tolerance = Estimator::kHalfWayTolerance * (magnitude > one ? magnitude : one);
    const Lanes half = r * 0.5;
    const LaneBits moved = (0.5 - absD <= tolerance) & ((half + twoTo52) - twoTo52 != half);
    r = moved ? r + (d > 0.0 ? one : -one) : r;
    const Lanes rounded = (Lanes)((LaneBits)r | (tBits & sign));
    x = (magnitude < twoTo52 ? rounded : t) * precision;
}

// The steps of addWeightedValues lane by lane, lane j reading columns[j]. A lane
// whose value is missing or infinite keeps its state; a row of weight 0 or not finite changes none.
__attribute__((target_clones("avx2", "default")))
void feedLanes(double* state, const double* const* columns, const double* weights, std::size_t n) {
    Lanes v[kStates];
    for (std::size_t s = 0; s < kStates; ++s) std::memcpy(&v[s], state + s * kLanes, sizeof(Lanes));
    const LaneBits sign = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    const Lanes precision = v[kPrecision];
    const Lanes square = NormalEstimator::kNegligibleSpread * precision * (NormalEstimator::kNegligibleSpread * precision);
    const Lanes largest = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX};
    const Lanes bound = square < largest ? square : largest;
    const double *c0 = columns[0], *c1 = columns[1], *c2 = columns[2], *c3 = columns[3];
    for (std::size_t i = 0; i < n; ++i) {
        const double weight = weights[i];
        if (weight == 0.0 || !std::isfinite(weight)) continue;
        const Lanes data = {c0[i], c1[i], c2[i], c3[i]};
        const LaneBits present = (data - data) == 0.0;  // finite: x - x is 0, not NaN
        Lanes x;
        roundLanes(data, precision, x);
        const Lanes sumOfWeights = v[kSumOfWeights] + weight;
        const Lanes sumOfValues = v[kSumOfValues] + x * weight;
        const Lanes sumOfValuesSq = v[kSumOfValuesSq] + x * x * weight;
        const Lanes mean = sumOfValues / sumOfWeights;
        const Lanes deviations = v[kDeviations] + weight * (x - v[kPreviousMean]) * (x - mean);
        const Lanes absDeviations = (Lanes)((LaneBits)deviations & ~sign);
        const Lanes q = absDeviations / sumOfWeights;
        const LaneBits positive = present & (sumOfWeights > 0.0);
        v[kSumOfWeights] = present ? sumOfWeights : v[kSumOfWeights];
        v[kSumOfValues] = present ? sumOfValues : v[kSumOfValues];
        v[kSumOfValuesSq] = present ? sumOfValuesSq : v[kSumOfValuesSq];
        v[kMean] = positive ? mean : v[kMean];
        v[kDeviations] = positive ? deviations : v[kDeviations];
        v[kLastSpread] = (positive & (q > bound)) ? q : v[kLastSpread];
        v[kPreviousMean] = positive ? mean : present ? Lanes{0.0, 0.0, 0.0, 0.0} : v[kPreviousMean];
    }
    for (std::size_t s = 0; s < kStates; ++s) std::memcpy(state + s * kLanes, &v[s], sizeof(Lanes));
}

// Both ends of getProbability's interval around the rounded value x, standardized.
[[gnu::always_inline]] inline void boundLanes(const Lanes& x, const double* means, const double* deviations,
                                              const Lanes& precision, std::size_t i, double* upper, double* lower) {
    Lanes mean, sd;
    std::memcpy(&mean, means + i, sizeof mean);
    std::memcpy(&sd, deviations + i, sizeof sd);
    const Lanes half = precision / 2.0;
    const Lanes up = (x - mean + half) / sd;
    const Lanes down = (x - mean - half) / sd;
    std::memcpy(upper + i, &up, sizeof up);
    std::memcpy(lower + i, &down, sizeof down);
}

// Both ends of getProbability's interval, standardized, for count values (a multiple of the width), each
// with its estimator's mean, standard deviation and precision.
__attribute__((target_clones("avx2", "default")))
void intervalLanes(const double* data, const double* means, const double* deviations, const double* precisions,
                   std::size_t count, double* upper, double* lower) {
    for (std::size_t i = 0; i < count; i += kLanes) {
        Lanes value, precision;
        std::memcpy(&value, data + i, sizeof value);
        std::memcpy(&precision, precisions + i, sizeof precision);
        Lanes x;
        roundLanes(value, precision, x);
        boundLanes(x, means, deviations, precision, i, upper, lower);
    }
}

__attribute__((target_clones("avx2", "default")))
void roundedLanes(const double* data, const double* precisions, std::size_t count, double* rounded) {
    for (std::size_t i = 0; i < count; i += kLanes) {
        Lanes value, precision;
        std::memcpy(&value, data + i, sizeof value);
        std::memcpy(&precision, precisions + i, sizeof precision);
        Lanes x;
        roundLanes(value, precision, x);
        std::memcpy(rounded + i, &x, sizeof x);
    }
}

__attribute__((target_clones("avx2", "default")))
void roundedIntervalLanes(const double* rounded, const double* means, const double* deviations,
                          const double* precisions, std::size_t count, double* upper, double* lower) {
    for (std::size_t i = 0; i < count; i += kLanes) {
        Lanes x, precision;
        std::memcpy(&x, rounded + i, sizeof x);
        std::memcpy(&precision, precisions + i, sizeof precision);
        boundLanes(x, means, deviations, precision, i, upper, lower);
    }
}

// intervalLanes for the rows of a block, each cell's value taken from its row's shared values.
__attribute__((target_clones("avx2", "default")))
void sharedIntervalLanes(const double* rounded, std::size_t stride, std::size_t rows,
                         const std::uint32_t* cellValues, const double* means, const double* deviations,
                         const double* precisions, std::size_t count, double* upper, double* lower) {
    for (std::size_t r = 0; r < rows; ++r) {
        const double* values = rounded + r * stride;
        for (std::size_t i = 0; i < count; i += kLanes) {
            const Lanes x = {values[cellValues[i]], values[cellValues[i + 1]], values[cellValues[i + 2]],
                             values[cellValues[i + 3]]};
            Lanes precision;
            std::memcpy(&precision, precisions + i, sizeof precision);
            boundLanes(x, means, deviations, precision, i, upper + r * count, lower + r * count);
        }
    }
}

}  // namespace

void NormalEstimator::addWeightedColumns(std::span<NormalEstimator* const> estimators,
                                         std::span<const double* const> columns, std::span<const double> weights) {
    const std::size_t n = weights.size();
    // Lanes past the last estimator read only missing values and are dropped.
    std::vector<double> missing;
    for (std::size_t group = 0; group < estimators.size(); group += kLanes) {
        const std::size_t lanes = std::min(kLanes, estimators.size() - group);
        if (lanes < kLanes) missing.assign(n, std::numeric_limits<double>::quiet_NaN());
        double state[kStates * kLanes];
        const double* laneColumns[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) {
            const NormalEstimator* e = j < lanes ? estimators[group + j] : nullptr;
            laneColumns[j] = e ? columns[group + j] : missing.data();
            const double sumOfWeights = e ? e->m_SumOfWeights : 0.0, sumOfValues = e ? e->m_SumOfValues : 0.0;
            state[kSumOfWeights * kLanes + j] = sumOfWeights;
            state[kSumOfValues * kLanes + j] = sumOfValues;
            state[kSumOfValuesSq * kLanes + j] = e ? e->m_SumOfValuesSq : 0.0;
            state[kDeviations * kLanes + j] = e ? e->m_SumOfSquaredDeviations : 0.0;
            state[kMean * kLanes + j] = e ? e->m_Mean : 0.0;
            state[kPreviousMean * kLanes + j] = sumOfWeights > 0.0 ? sumOfValues / sumOfWeights : 0.0;
            state[kLastSpread * kLanes + j] = -1.0;
            state[kPrecision * kLanes + j] = e ? e->m_Precision : 1.0;
        }
        feedLanes(state, laneColumns, weights.data(), n);
        for (std::size_t j = 0; j < lanes; ++j) {
            NormalEstimator& e = *estimators[group + j];
            e.m_SumOfWeights = state[kSumOfWeights * kLanes + j];
            e.m_SumOfValues = state[kSumOfValues * kLanes + j];
            e.m_SumOfValuesSq = state[kSumOfValuesSq * kLanes + j];
            e.m_SumOfSquaredDeviations = state[kDeviations * kLanes + j];
            e.m_Mean = state[kMean * kLanes + j];
            const double lastSpread = state[kLastSpread * kLanes + j];
            if (lastSpread >= 0.0) e.m_StandardDev = std::max(e.m_Precision / 6.0, std::sqrt(lastSpread));
        }
    }
}

void NormalEstimator::intervalBounds(const double* values, const double* means, const double* deviations,
                                     const double* precisions, std::size_t count, double* upper, double* lower) {
    intervalLanes(values, means, deviations, precisions, count, upper, lower);
}

void NormalEstimator::roundedValues(const double* values, const double* precisions, std::size_t count,
                                    double* rounded) {
    roundedLanes(values, precisions, count, rounded);
}

void NormalEstimator::intervalBoundsOfRounded(const double* rounded, const double* means, const double* deviations,
                                              const double* precisions, std::size_t count, double* upper,
                                              double* lower) {
    roundedIntervalLanes(rounded, means, deviations, precisions, count, upper, lower);
}

void NormalEstimator::intervalBoundsOfShared(const double* rounded, std::size_t stride, std::size_t rows,
                                             const std::uint32_t* cellValues, const double* means,
                                             const double* deviations, const double* precisions,
                                             std::size_t count, double* upper, double* lower) {
    sharedIntervalLanes(rounded, stride, rows, cellValues, means, deviations, precisions, count, upper,
                        lower);
}

void NormalEstimator::aggregate(const NormalEstimator& other) {
    if (!(other.m_SumOfWeights > 0.0)) return;
    const double weights = m_SumOfWeights + other.m_SumOfWeights;
    const double delta = other.m_Mean - (m_SumOfWeights > 0.0 ? m_Mean : other.m_Mean);
    m_SumOfSquaredDeviations +=
        other.m_SumOfSquaredDeviations + delta * delta * m_SumOfWeights * other.m_SumOfWeights / weights;
    m_SumOfWeights = weights;
    m_SumOfValues += other.m_SumOfValues;
    m_SumOfValuesSq += other.m_SumOfValuesSq;
    m_Mean = m_SumOfValues / m_SumOfWeights;
    const double q = std::fabs(m_SumOfSquaredDeviations) / m_SumOfWeights;
    if (q > spreadBound(m_Precision)) m_StandardDev = std::max(m_Precision / 6.0, std::sqrt(q));
}

double NormalEstimator::getProbability(double data) const {
    const double x = round(data);
    const double half = m_Precision / 2.0;
    // The cumulative normal of the statistics kernels, inlined: prediction evaluates it twice per
    // attribute, class and row.
    using K = Statistics::K;
    return K::ndtr((x - m_Mean + half) / m_StandardDev) - K::ndtr((x - m_Mean - half) / m_StandardDev);
}

std::string NormalEstimator::toString() const {
    return platform::stringWithFormat(
        "Normal Distribution. Mean = %@ StandardDev = %@  WeightSum = %@ Precision = %lf",
        Utilities::doubleToString(m_Mean, 4), Utilities::doubleToString(m_StandardDev, 4),
        Utilities::doubleToString(m_SumOfWeights, 4), m_Precision);
}

void NormalEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Estimator::encodeWithCoder(coder);
    coder.encodeDouble(m_SumOfWeights, "SumOfWeights");
    coder.encodeDouble(m_SumOfValues, "SumOfValues");
    coder.encodeDouble(m_SumOfValuesSq, "SumOfValuesSq");
    coder.encodeDouble(m_SumOfSquaredDeviations, "SumOfSquaredDeviations");
    coder.encodeDouble(m_Mean, "Mean");
    coder.encodeDouble(m_StandardDev, "StandardDev");
    coder.encodeDouble(m_Precision, "Precision");
}

void NormalEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    Estimator::initWithCoder(coder);
    m_SumOfWeights = coder.decodeDouble("SumOfWeights");
    m_SumOfValues = coder.decodeDouble("SumOfValues");
    m_SumOfValuesSq = coder.decodeDouble("SumOfValuesSq");
    m_SumOfSquaredDeviations = coder.decodeDouble("SumOfSquaredDeviations");
    // The density every prediction takes: a mean, and a spread that is not negative.
    m_Mean = coder.decodeFinite("Mean");
    m_StandardDev = coder.decodeCount("StandardDev");
    // Every value is rounded to a multiple of the precision: a precision of 0 would make every answer NaN.
    m_Precision = coder.decodePositive("Precision");
}

}  // namespace norvatek
