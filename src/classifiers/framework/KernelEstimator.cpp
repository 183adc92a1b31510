/*
 * Estimates a density from weighted numbers by keeping sorted kernels and summing their interval
 * masses around a queried value. addValue snaps a number to the grid, finds its place with
 * lowerBound, then raises that kernel's weight or has insertAt make a new one, and updates the
 * total weight and the spread. getProbability walks the same blocks and divides by that total, so
 * blocks, total and spread have to change together. The spread is shared by all kernels, so a new
 * value can change the probability of every point. Archiving flattens the blocks into two parallel
 * lists, and loading cuts them up again.
 */
#include "classifiers/framework/KernelEstimator.h"

#include "classifiers/framework/NormalEstimator.h"
#include "classifiers/framework/PlainNumber.h"
#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace norvatek {

namespace {

// A block is split in two when it grows past this many kernels.
constexpr std::size_t kMaxBlock = 512;

}  // namespace

void KernelEstimator::kernelEstimator(double precision) {
    m_Blocks.clear();
    m_NumValues = 0;
    m_SumOfWeights = 0.0;
    m_AllWeightsOne = true;
    // Infinity passes the sign test, so it needs the finite test as well; NaN fails the sign test
    // and also ends as SMALL.
    m_Precision = precision > 0.0 && std::isfinite(precision) ? precision : SMALL;
    // One grid step spans six spreads: a precision of 0.01 starts at 0.01 / 6, about 0.00167.
    // addValue uses the same value as its floor.
    m_StandardDev = m_Precision / 6.0;
}

double KernelEstimator::round(double x) const {
    return roundToPrecision(x, m_Precision);
}

KernelEstimator::Place KernelEstimator::lowerBound(double x) const {
    // Picks the block by its last value, then searches inside it. This needs non-empty blocks and
    // values that ascend across block borders. With blocks {1, 2} and {5, 8}, x = 3 passes over
    // the first block (2 < 3) and gives block 1, index 0.
    const auto block = std::partition_point(m_Blocks.begin(), m_Blocks.end(),
                                            [x](const Block& b) { return b.values.back() < x; });
    if (block == m_Blocks.end()) return {m_Blocks.size(), 0};
    const auto index =
        std::lower_bound(block->values.begin(), block->values.end(), x) - block->values.begin();
    // The index points at a real kernel here, because the chosen block's last value is not below
    // x.
    return {static_cast<std::size_t>(block - m_Blocks.begin()), static_cast<std::size_t>(index)};
}

long KernelEstimator::findNearestValue(double x) const {
    if (std::isnan(x)) return 0;
    const Place place = lowerBound(x);
    long position = 0;
    // Turns a place into a position in the flat list that getMeans returns: after a first block of
    // 300 kernels, block 1 index 4 is position 304. The value is searched as given, without
    // snapping it to the grid.
    for (std::size_t b = 0; b < place.block; ++b) position += static_cast<long>(m_Blocks[b].values.size());
    return position + static_cast<long>(place.index);
}

void KernelEstimator::insertAt(Place place, double value, double weight) {
    if (m_Blocks.empty()) m_Blocks.emplace_back();
    // The end place means that the value lies above every kernel, so it is appended to the last
    // block instead of opening a new one.
    if (place.block == m_Blocks.size()) place = {m_Blocks.size() - 1, m_Blocks.back().values.size()};
    Block& block = m_Blocks[place.block];
    block.values.insert(block.values.begin() + static_cast<std::ptrdiff_t>(place.index), value);
    block.weights.insert(block.weights.begin() + static_cast<std::ptrdiff_t>(place.index), weight);
    ++m_NumValues;
    if (block.values.size() <= kMaxBlock) return;
    // The 513th kernel triggers the split: 256 stay here and 257 move to a new block directly
    // after it, which keeps the values ascending across blocks.
    const auto half = static_cast<std::ptrdiff_t>(block.values.size() / 2);
    Block upper;
    upper.values.assign(block.values.begin() + half, block.values.end());
    upper.weights.assign(block.weights.begin() + half, block.weights.end());
    block.values.resize(static_cast<std::size_t>(half));
    block.weights.resize(static_cast<std::size_t>(half));
    // This insertion can move the blocks in memory and leave the reference `block` dangling, so
    // both halves have to be finished before it.
    m_Blocks.insert(m_Blocks.begin() + static_cast<std::ptrdiff_t>(place.block) + 1, std::move(upper));
}

void KernelEstimator::addValue(double data, double weight) {
    // An infinite value is missing, as NaN is: a kernel there would make the spread, and every
    // probability, not a number; so would an infinite weight.
    if (weight == 0.0 || !std::isfinite(weight) || !std::isfinite(data)) return;
    const double x = round(data);
    const Place place = lowerBound(x);
    // The end place has no kernel to read, so the block test must come first. Exact equality works
    // because the stored centres were snapped to the same grid.
    if (place.block < m_Blocks.size() && m_Blocks[place.block].values[place.index] == x) {
        m_Blocks[place.block].weights[place.index] += weight;
        // A kernel that gains weight no longer stands for a single value of weight 1, even when
        // each addition weighed 1.
        m_AllWeightsOne = false;
    } else {
        insertAt(place, x, weight);
        if (weight != 1.0) m_AllWeightsOne = false;
    }
    m_SumOfWeights += weight;
    // The outermost kernels sit at the two ends of the blocks, so the range needs no scan. At
    // least one block exists by now.
    const double range = m_Blocks.back().values.back() - m_Blocks.front().values.front();
    // The total already includes the new weight. Values 1 and 5 of weight 1 give 4 / sqrt(2),
    // about 2.83. With a single distinct value the range is 0 and the starting spread stays.
    if (range > 0.0) m_StandardDev = std::max(m_Precision / 6.0, range / std::sqrt(m_SumOfWeights));
}

double KernelEstimator::intervalMass(double centre, double x) const {
    // The normal estimator's mass, which keeps its digits for narrow intervals and in the upper tail.
    return NormalEstimator::intervalMass(centre - x, m_Precision, m_StandardDev);
}

double KernelEstimator::getProbability(double data) const {
    // Without kernels the answer is that of one kernel at 0, which also avoids dividing by a total
    // weight of 0.
    if (m_NumValues == 0) return intervalMass(0.0, data);
    const Place start = std::isnan(data) ? Place{0, 0} : lowerBound(data);
    double sum = 0.0;
    double counted = 0.0;
    // Upwards from the nearest kernel.
    for (Place p = start; p.block < m_Blocks.size();) {
        const Block& block = m_Blocks[p.block];
        const double weight = block.weights[p.index];
        const double mass = intervalMass(block.values[p.index], data);
        sum += weight * mass;
        counted += weight;
        // Kernels farther up have no more mass than this one, so the uncounted weight times this
        // mass bounds what they can add. With sum 0.5, mass 0.0004 and 10 uncounted, 0.005 > 0.004
        // stops the walk. While the sum is still 0 the strict comparison fails and the walk goes
        // on.
        if (MAX_ERROR * sum > mass * (m_SumOfWeights - counted)) break;
        if (++p.index == block.values.size()) p = {p.block + 1, 0};
    }
    // Downwards from the kernel below it.
    for (Place p = start;;) {
        // Steps down before reading, because the upward walk has already counted the start kernel.
        // From the end place this reaches the last kernel of the last block.
        if (p.index > 0) {
            --p.index;
        } else if (p.block > 0) {
            --p.block;
            p.index = m_Blocks[p.block].values.size() - 1;
        } else {
            break;
        }
        const Block& block = m_Blocks[p.block];
        const double weight = block.weights[p.index];
        const double mass = intervalMass(block.values[p.index], data);
        sum += weight * mass;
        counted += weight;
        // The uncounted weight still includes kernels that the upward walk left out, so this bound
        // is larger than needed and never stops too early.
        if (MAX_ERROR * sum > (m_SumOfWeights - counted) * mass) break;
    }
    return sum / m_SumOfWeights;
}

std::vector<double> KernelEstimator::getMeans() const {
    std::vector<double> means;
    means.reserve(static_cast<std::size_t>(m_NumValues));
    for (const Block& block : m_Blocks) means.insert(means.end(), block.values.begin(), block.values.end());
    return means;
}

std::vector<double> KernelEstimator::getWeights() const {
    std::vector<double> weights;
    weights.reserve(static_cast<std::size_t>(m_NumValues));
    for (const Block& block : m_Blocks)
        weights.insert(weights.end(), block.weights.begin(), block.weights.end());
    return weights;
}

std::string KernelEstimator::toString() const {
    std::string text =
        platform::stringWithFormat("%ld Normal Kernels. \nStandardDev = %@ Precision = %lf", m_NumValues,
                                   Utilities::doubleToString(m_StandardDev, 6, 4), m_Precision);
    if (m_NumValues == 0) return text + "  \nMean = 0\n";
    text += "  \nMean =";
    for (double value : getMeans()) text += " " + plainNumber(value);
    // The weights are listed only when they tell more than the centres do.
    if (!m_AllWeightsOne) {
        text += "\nWeights = ";
        for (double weight : getWeights()) text += " " + plainNumber(weight);
    }
    return text + "\n";
}

void KernelEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Estimator::encodeWithCoder(coder);
    // The block layout is not stored; the two lists pair up by position.
    coder.encodeDoubles(getMeans(), "Values");
    coder.encodeDoubles(getWeights(), "Weights");
    coder.encodeDouble(m_SumOfWeights, "SumOfWeights");
    coder.encodeDouble(m_StandardDev, "StandardDev");
    coder.encodeDouble(m_Precision, "Precision");
    coder.encodeBool(m_AllWeightsOne, "AllWeightsOne");
}

void KernelEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    Estimator::initWithCoder(coder);
    // The kernels' centres in ascending order, each with its weight.
    const std::vector<double> values = coder.decodeDoubles("Values");
    // NaN needs its own test, since every comparison with it is false and the order test would let
    // it through. Equal neighbours are refused too, because each centre may occur once.
    platform::KeyedUnarchiver::require(
        std::none_of(values.begin(), values.end(), [](double v) { return std::isnan(v); }) &&
            std::adjacent_find(values.begin(), values.end(), std::greater_equal<>()) == values.end(),
        "Values", "are not kernel centres in ascending order");
    const std::vector<double> weights = coder.decodeCounts("Weights", values.size());
    m_Blocks.clear();
    // Half-full blocks leave room for additions before the next split: 600 values become blocks of
    // 256, 256 and 88.
    for (std::size_t start = 0; start < values.size(); start += kMaxBlock / 2) {
        const std::size_t end = std::min(values.size(), start + kMaxBlock / 2);
        Block block;
        block.values.assign(values.begin() + static_cast<std::ptrdiff_t>(start),
                            values.begin() + static_cast<std::ptrdiff_t>(end));
        block.weights.assign(weights.begin() + static_cast<std::ptrdiff_t>(start),
                             weights.begin() + static_cast<std::ptrdiff_t>(end));
        m_Blocks.push_back(std::move(block));
    }
    m_NumValues = static_cast<long>(values.size());
    // Every probability is divided by the total weight and measured in kernels of this width and precision.
    m_SumOfWeights = coder.decodeCount("SumOfWeights");
    double sum = 0.0;
    for (double weight : weights) sum += weight;
    // The stored total was added up in order of arrival and this sum runs in kernel order, so
    // rounding may differ slightly. The tolerance grows with the sum: 1e-6 for a total of 1000.
    coder.require(std::fabs(m_SumOfWeights - sum) <= 1e-9 * std::max(1.0, sum), "SumOfWeights",
                  "is not the sum of the weights");
    m_StandardDev = coder.decodePositive("StandardDev");
    m_Precision = coder.decodePositive("Precision");
    m_AllWeightsOne = coder.containsValueForKey("AllWeightsOne") ? coder.decodeBool("AllWeightsOne") : true;
}

}  // namespace norvatek
