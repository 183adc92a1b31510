#include "classifiers/framework/NormalEstimator.h"

#include "data/core/Utilities.h"
#include "numerics/Statistics.h"
#include "platform/InstructionSets.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace norvatek {

namespace {

constexpr double kInvSqrt2Pi = 0.39894228040143267794;  // 1 / sqrt(2 pi)

// The mass of m +- w / 2 under the standard normal density phi is w phi(m) (1 + w^2 T), integrated term by
// term from the density's derivatives at m (Hermite polynomials He):
// T = He2(m) / 24 + w^2 He4(m) / 1920 + w^4 He6(m) / 322560 + w^6 He8(m) / 92897280, given m^2 and w^2. Within
// the narrow reach the next term is below 1e-19 of the whole. Vectors go out by reference, as for roundLanes.
template <typename T>
[[gnu::always_inline]] inline void seriesTerms(const T& m2, const T& w2, T& terms) {
    const T he2 = m2 - 1.0;
    const T he4 = m2 * (m2 - 6.0) + 3.0;
    const T he6 = m2 * (m2 * (m2 - 15.0) + 45.0) - 15.0;
    const T he8 = m2 * (m2 * (m2 * (m2 - 28.0) + 210.0) - 420.0) + 105.0;
    terms = he2 * (1.0 / 24.0) +
            w2 * (he4 * (1.0 / 1920.0) + w2 * (he6 * (1.0 / 322560.0) + w2 * (he8 * (1.0 / 92897280.0))));
}

// The first two of those terms, which hold every digit where the width times the larger of |m| and the
// narrow floor is below kShortReach (the next term is below 4e-18 of the whole there).
constexpr double kShortReach = 0.01;
template <typename T>
[[gnu::always_inline]] inline void shortSeriesTerms(const T& m2, const T& w2, T& terms) {
    const T he2 = m2 - 1.0;
    const T he4 = m2 * (m2 - 6.0) + 3.0;
    terms = he2 * (1.0 / 24.0) + w2 * (he4 * (1.0 / 1920.0));
}

}  // namespace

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
[[gnu::always_inline]] inline void feedLanesBody(double* state, const double* const* columns, const double* weights, std::size_t n) {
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
NORVATEK_AVX2_OR_PLAIN(void, feedLanes,
                       (double* state, const double* const* columns, const double* weights, std::size_t n),
                       (state, columns, weights, n))

[[gnu::always_inline]] inline void roundedLanesBody(const double* data, const double* precisions, std::size_t count, double* rounded) {
    for (std::size_t i = 0; i < count; i += kLanes) {
        Lanes value, precision;
        std::memcpy(&value, data + i, sizeof value);
        std::memcpy(&precision, precisions + i, sizeof precision);
        Lanes x;
        roundLanes(value, precision, x);
        std::memcpy(rounded + i, &x, sizeof x);
    }
}
NORVATEK_AVX2_OR_PLAIN(void, roundedLanes,
                       (const double* data, const double* precisions, std::size_t count, double* rounded),
                       (data, precisions, count, rounded))

// The narrow-interval logarithm of intervalMass for one vector of cells (see logFactors): `result` gets
// the floored logarithm in the lanes of `inRange` whose value is present and whose interval is narrow, 0 in
// the others, and `rest` the lanes in range whose interval is too wide (or whose value is infinite), left
// for the cumulative probabilities. Each lane's operations depend on its own inputs only, so that a cell
// gets the same bits whichever lanes it shares.
//
// A first pass (kShortOnly) takes the short series everywhere and only flags, in `rest`, the lanes that need
// more (the long series or the cumulative probabilities): a block whose every cell lies within the short
// reach, as nearly all do on a fine grid, is done in one pass without a branch; otherwise a second pass
// works every lane out in full.
template <bool kShortOnly>
[[gnu::always_inline]] inline void narrowLanes(const Lanes& x, const Lanes& mean, const Lanes& reciprocal,
                                               const Lanes& width, const Lanes& widthSquare, const Lanes& logScale,
                                               const Lanes& logFloor, const LaneBits& inRange, Lanes& result,
                                               LaneBits& rest) {
    const Lanes floor = {1.6, 1.6, 1.6, 1.6};
    const Lanes zero = {0.0, 0.0, 0.0, 0.0};
    const LaneBits sign = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    static_assert(NormalEstimator::kNarrowFloor == 1.6);
    const Lanes m = (x - mean) * reciprocal;
    const Lanes m2 = m * m;
    const Lanes absM = (Lanes)((LaneBits)m & ~sign);
    const Lanes reach = absM > floor ? absM : floor;
    const LaneBits present = inRange & (x == x);
    const Lanes reached = width * reach;
    const LaneBits narrow = present & (reached < NormalEstimator::kNarrowInterval);
    // The mass is width / sqrt(2 pi) * exp(-m^2 / 2) * (1 + u). Within the short reach (nearly every value of
    // a fine grid) the series' first two terms and log(1 + u) to its third power hold every digit
    // (|u| < 5e-6); beyond it, the four terms and log(1 + u) to its sixth power (|u| < 5e-4).
    Lanes terms;
    shortSeriesTerms(m2, widthSquare, terms);
    const Lanes shortU = widthSquare * terms;
    Lanes log1pU = shortU * (1.0 - shortU * (0.5 - shortU * (1.0 / 3.0)));
    const LaneBits longer = narrow & (reached >= kShortReach);
    if constexpr (kShortOnly) {
        const Lanes floored = logScale - 0.5 * m2 + log1pU;
        result = narrow ? (floored >= logFloor ? floored : logFloor) : zero;
        rest = longer | (present & ~narrow);
        return;
    }
    if (longer[0] | longer[1] | longer[2] | longer[3]) {
        seriesTerms(m2, widthSquare, terms);
        const Lanes u = widthSquare * terms;
        const Lanes longLog1pU = u * (1.0 - u * (0.5 - u * (1.0 / 3.0 - u * (0.25 - u * (0.2 - u * (1.0 / 6.0))))));
        log1pU = longer ? longLog1pU : log1pU;
    }
    const Lanes log = logScale - 0.5 * m2 + log1pU;
    // An undefined logarithm (from an undefined mean) counts as the floor, as a smaller one does.
    const Lanes floored = log >= logFloor ? log : logFloor;
    result = narrow ? floored : zero;
    rest = present & ~narrow;
}

// One vector of the two passes of the kernels below, its logarithms written to `into`. The first pass
// takes the short series and gathers in `flagged` the lanes that need more; the second works every lane
// out and lists the places (base + lane) of those left for the cumulative probabilities in `wide`.
[[gnu::always_inline]] inline void passLanes(int pass, const Lanes& x, const Lanes& mean, const Lanes& reciprocal,
                                             const Lanes& width, const Lanes& widthSquare, const Lanes& logScale,
                                             const Lanes& logFloor, const LaneBits& inRange, double* into,
                                             std::size_t base, LaneBits& flagged, std::uint32_t* wide,
                                             std::size_t& wides) {
    Lanes result;
    LaneBits rest;
    if (pass == 0) {
        narrowLanes<true>(x, mean, reciprocal, width, widthSquare, logScale, logFloor, inRange, result, rest);
        flagged |= rest;
    } else {
        narrowLanes<false>(x, mean, reciprocal, width, widthSquare, logScale, logFloor, inRange, result, rest);
        if (rest[0] | rest[1] | rest[2] | rest[3])
            for (std::size_t j = 0; j < kLanes; ++j)
                if (rest[j]) wide[wides++] = static_cast<std::uint32_t>(base + j);
    }
    std::memcpy(into, &result, sizeof result);
}

// narrowLanes for rows of values given their cells' places, the cells of a row side by side; see
// logFactors. The places of the lanes left (r * padded + i) go to `wide`, whose count is returned.
[[gnu::always_inline]] inline std::size_t narrowLogFactorsBody(const double* rounded, std::size_t stride, std::size_t rows, const std::uint32_t* cellValues,
                             const double* means, const double* reciprocals, const double* widths,
                             const double* widthSquares, const double* logScales, const double* floors,
                             std::size_t count, std::size_t padded, double* out, std::uint32_t* wide) {
    std::size_t wides = 0;
    LaneBits flagged = {0, 0, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t r = 0; r < rows; ++r) {
            const double* values = rounded + r * stride;
            double* into = out + r * padded;
            for (std::size_t i = 0; i < padded; i += kLanes) {
                const Lanes x = {values[cellValues[i]], values[cellValues[i + 1]], values[cellValues[i + 2]],
                                 values[cellValues[i + 3]]};
                Lanes mean, reciprocal, width, widthSquare, logScale, logFloor;
                std::memcpy(&mean, means + i, sizeof mean);
                std::memcpy(&reciprocal, reciprocals + i, sizeof reciprocal);
                std::memcpy(&width, widths + i, sizeof width);
                std::memcpy(&widthSquare, widthSquares + i, sizeof widthSquare);
                std::memcpy(&logScale, logScales + i, sizeof logScale);
                std::memcpy(&logFloor, floors + i, sizeof logFloor);
                const Lanes place = {static_cast<double>(i), static_cast<double>(i + 1), static_cast<double>(i + 2),
                                     static_cast<double>(i + 3)};
                const LaneBits inRange = place < static_cast<double>(count);
                passLanes(pass, x, mean, reciprocal, width, widthSquare, logScale, logFloor, inRange, into + i,
                          r * padded + i, flagged, wide, wides);
            }
        }
        if (!(flagged[0] | flagged[1] | flagged[2] | flagged[3])) break;
    }
    return wides;
}
NORVATEK_AVX2_OR_PLAIN(std::size_t, narrowLogFactors,
                       (const double* rounded, std::size_t stride, std::size_t rows,
                        const std::uint32_t* cellValues, const double* means, const double* reciprocals,
                        const double* widths, const double* widthSquares, const double* logScales,
                        const double* floors, std::size_t count, std::size_t padded, double* out,
                        std::uint32_t* wide),
                       (rounded, stride, rows, cellValues, means, reciprocals, widths, widthSquares,
                        logScales, floors, count, padded, out, wide))

// narrowLanes with the rows side by side, each cell's fields the same in every lane: the runs' values at
// columns[run * rowsPadded + r] and cell i's logarithms at out[i * rowsPadded + r] (i < count, r <
// rowsPadded, a multiple of 4; the rows from `rows` on are out of range). The places of the lanes left
// (i * rowsPadded + r) go to `wide`, whose count is returned.
[[gnu::always_inline]] inline std::size_t narrowLogFactorsAcrossRowsBody(const double* columns, std::size_t rowsPadded, std::size_t rows,
                                       const std::uint32_t* cellValues, const double* means,
                                       const double* reciprocals, const double* widths,
                                       const double* widthSquares, const double* logScales, const double* floors,
                                       std::size_t count, double* out, std::uint32_t* wide) {
    std::size_t wides = 0;
    LaneBits flagged = {0, 0, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            const double* values = columns + cellValues[i] * rowsPadded;
            double* into = out + i * rowsPadded;
            const Lanes mean = {means[i], means[i], means[i], means[i]};
            const Lanes reciprocal = {reciprocals[i], reciprocals[i], reciprocals[i], reciprocals[i]};
            const Lanes width = {widths[i], widths[i], widths[i], widths[i]};
            const Lanes widthSquare = {widthSquares[i], widthSquares[i], widthSquares[i], widthSquares[i]};
            const Lanes logScale = {logScales[i], logScales[i], logScales[i], logScales[i]};
            const Lanes logFloor = {floors[i], floors[i], floors[i], floors[i]};
            for (std::size_t r = 0; r < rowsPadded; r += kLanes) {
                Lanes x;
                std::memcpy(&x, values + r, sizeof x);
                const Lanes place = {static_cast<double>(r), static_cast<double>(r + 1), static_cast<double>(r + 2),
                                     static_cast<double>(r + 3)};
                const LaneBits inRange = place < static_cast<double>(rows);
                passLanes(pass, x, mean, reciprocal, width, widthSquare, logScale, logFloor, inRange, into + r,
                          i * rowsPadded + r, flagged, wide, wides);
            }
        }
        if (!(flagged[0] | flagged[1] | flagged[2] | flagged[3])) break;
    }
    return wides;
}
NORVATEK_AVX2_OR_PLAIN(std::size_t, narrowLogFactorsAcrossRows,
                       (const double* columns, std::size_t rowsPadded, std::size_t rows,
                        const std::uint32_t* cellValues, const double* means, const double* reciprocals,
                        const double* widths, const double* widthSquares, const double* logScales,
                        const double* floors, std::size_t count, double* out, std::uint32_t* wide),
                       (columns, rowsPadded, rows, cellValues, means, reciprocals, widths, widthSquares,
                        logScales, floors, count, out, wide))

// The logarithms of the masses of the wide intervals listed in room.wide (their first `wides`), as
// intervalMass takes them, with the cumulative probabilities side by side (upper arguments first, lower
// ones after them), floored. `cellOf(place)` gives a listed place's value and cell.
template <typename CellOf>
void wideLogFactors(std::size_t wides, const NormalEstimator::Cells& cells, double* out,
                    NormalEstimator::LogFactorRoom& room, CellOf cellOf) {
    if (wides == 0) return;
    room.arguments.resize(2 * wides);
    room.cumulative.resize(2 * wides);
    for (std::size_t j = 0; j < wides; ++j) {
        const auto [x, i] = cellOf(room.wide[j]);
        const double offset = x - cells.means[i];
        const double half = cells.precisions[i] / 2.0, sd = cells.deviations[i];
        const double upper = (offset + half) / sd, lower = (offset - half) / sd;
        room.arguments[j] = lower > 0.0 ? -lower : upper;
        room.arguments[wides + j] = lower > 0.0 ? -upper : lower;
    }
    room.cdf.normalProbabilities(room.arguments.data(), room.cumulative.data(), 2 * wides);
    for (std::size_t j = 0; j < wides; ++j) {
        const double log = std::log(room.cumulative[j] - room.cumulative[wides + j]);
        const double floor = cells.floors[cellOf(room.wide[j]).second];
        out[room.wide[j]] = log >= floor ? log : floor;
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

void NormalEstimator::roundedValues(const double* values, const double* precisions, std::size_t count,
                                    double* rounded) {
    roundedLanes(values, precisions, count, rounded);
}

double NormalEstimator::intervalMass(double offset, double precision, double sd) {
    const double m = offset / sd;
    const double width = precision / sd;
    if (width * std::max(std::fabs(m), kNarrowFloor) < kNarrowInterval) {
        const double m2 = m * m, w2 = width * width;
        double terms;
        seriesTerms(m2, w2, terms);
        return width * kInvSqrt2Pi * std::exp(-0.5 * m2) * (1.0 + w2 * terms);
    }
    const double half = precision / 2.0;
    const double upper = (offset + half) / sd, lower = (offset - half) / sd;
    using K = Statistics::K;
    return lower > 0.0 ? K::ndtr(-lower) - K::ndtr(-upper) : K::ndtr(upper) - K::ndtr(lower);
}

void NormalEstimator::Cells::add(double mean, double sd, double precision, double floor) {
    floors.push_back(floor);
    means.push_back(mean);
    deviations.push_back(sd);
    precisions.push_back(precision);
    reciprocals.push_back(1.0 / sd);
    const double width = precision / sd;
    widths.push_back(width);
    widthSquares.push_back(width * width);
    logScales.push_back(std::log(width * kInvSqrt2Pi));
}

void NormalEstimator::Cells::pad() {
    while (size() % kLanes != 0) add(0.0, 1.0, 1.0);
}

void NormalEstimator::logFactors(const double* rounded, std::size_t stride, std::size_t rows,
                                 const std::uint32_t* cellValues, const Cells& cells, std::size_t count,
                                 double* out, LogFactorRoom& room) {
    const std::size_t padded = cells.size();
    room.wide.resize(rows * padded);
    const std::size_t wides =
        narrowLogFactors(rounded, stride, rows, cellValues, cells.means.data(), cells.reciprocals.data(),
                         cells.widths.data(), cells.widthSquares.data(), cells.logScales.data(), cells.floors.data(),
                         count, padded, out, room.wide.data());
    wideLogFactors(wides, cells, out, room, [&](std::size_t place) {
        const std::size_t r = place / padded, i = place % padded;
        return std::pair{rounded[r * stride + cellValues[i]], i};
    });
}

void NormalEstimator::logFactorsAcrossRows(const double* columns, std::size_t rowsPadded, std::size_t rows,
                                           const std::uint32_t* cellValues, const Cells& cells, std::size_t count,
                                           double* out, LogFactorRoom& room) {
    room.wide.resize(count * rowsPadded);
    const std::size_t wides = narrowLogFactorsAcrossRows(
        columns, rowsPadded, rows, cellValues, cells.means.data(), cells.reciprocals.data(), cells.widths.data(),
        cells.widthSquares.data(), cells.logScales.data(), cells.floors.data(), count, out, room.wide.data());
    wideLogFactors(wides, cells, out, room, [&](std::size_t place) {
        const std::size_t i = place / rowsPadded, r = place % rowsPadded;
        return std::pair{columns[cellValues[i] * rowsPadded + r], i};
    });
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
    return intervalMass(round(data) - m_Mean, m_Precision, m_StandardDev);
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
