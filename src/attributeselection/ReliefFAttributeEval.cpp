/*
 * Scores attributes by how they differ between sampled rows and their nearest neighbours, and
 * handles the settings that steer this. buildEvaluator does the work in a fixed order: copy the
 * rows, find the numeric ranges, fill one flat table of normalised values, draw the samples, then
 * alternate a parallel neighbour search with a serial pass that adds to the running sums.
 * evaluateAttribute afterwards just looks up a finished weight. The search threads share the table
 * and the kinds, which stay unchanged while they run. A changed setting shows in the weights after
 * the next build.
 */
#include "attributeselection/ReliefFAttributeEval.h"

#include "attributeselection/Messages.h"
#include "attributeselection/OptionValues.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/ParallelFor.h"
#include "platform/Random.h"
#include "platform/ThreadGenerator.h"
#include "platform/StatusLine.h"

#include <fmt/printf.h>

#include <limits>
#include <cmath>
#include <thread>

namespace norvatek {

namespace {
// The kinds that difference() tells apart. An attribute of kind kOther always yields 0, so it
// affects neither the distances nor its own merit.
enum ValueKind { kNumeric = 0, kNominal = 1, kOther = 2 };
}

// The constructor and setOptions both start from here. The training rows are released, but
// m_weights and m_built stay, so evaluateAttribute still answers from the last build.
void ReliefFAttributeEval::resetOptions() {
    m_trainInstances.reset();
    m_sampleM = -1;
    m_Knn = 10;
    m_sigma = 2;
    m_weightByDistance = false;
    m_seed = 1;
}

// k sizes the neighbour list of each class and the rank weights. With 0, findKHitMiss would
// compare against slot 0 of an empty list, hence the lower bound. A k above the number of rows is
// fine, because the stored counts say how many slots are filled.
void ReliefFAttributeEval::setNumNeighbours(long k) {
    if (k < 1) {
        platform::alert(asmsg::kReliefTitle, asmsg::kNeighboursPositive);
        return;
    }
    m_Knn = k;
}

// Sigma divides the rank in buildEvaluator, so it must not be 0.
void ReliefFAttributeEval::setSigma(long sigma) {
    if (sigma <= 0) {
        platform::alert(asmsg::kReliefTitle, asmsg::kSigmaPositive);
        return;
    }
    m_sigma = sigma;
}

// Widens the range of each numeric attribute by one row. The class column takes part too, since a
// numeric class is normalised like the rest. Values 3, 1, 5 give the ranges 3..3, 1..3 and 1..5.
void ReliefFAttributeEval::updateMinMax(const Instance& row) {
    for (long a = 0; a < m_numAttribs; ++a) {
        if (!m_trainInstances->attributeIndex(a)->isNumeric() || row.isMissing(a)) continue;
        const double value = row.valueIndex(a);
        auto& low = m_minArray[static_cast<std::size_t>(a)];
        auto& high = m_maxArray[static_cast<std::size_t>(a)];
        // NaN means that no value has been seen yet. This test has to come first: comparisons with
        // NaN are false, so the other branches would never set a bound.
        if (std::isnan(low)) {
            low = high = value;
        } else if (value < low) {
            low = value;
        } else if (value > high) {
            high = value;
        }
    }
}

// Maps the observed range onto 0 to 1: with a range of 10 to 30, 15 becomes 5 / 20 = 0.25. It
// needs the final ranges, so updateMinMax must have seen all rows before. An attribute without any
// known value, or with an infinite bound, gives 0 as a constant one does.
double ReliefFAttributeEval::norm(double x, long attribute) const {
    const double low = m_minArray[static_cast<std::size_t>(attribute)];
    const double high = m_maxArray[static_cast<std::size_t>(attribute)];
    // Values equal but for rounding span no range. The test is relative to their magnitude: an absolute 1e-8
    // took every attribute of data scaled by 1e-10 for a constant, and every merit came out 0.
    if (std::isnan(low) || !(high - low > 1e-12 * std::max(std::fabs(high), std::fabs(low)))) return 0.0;
    return (x - low) / (high - low);
}

// Numeric values are normalised once, so that a difference is a subtraction.
void ReliefFAttributeEval::prepareValues() {
    const auto n = static_cast<std::size_t>(m_numAttribs);
    m_kinds.assign(n, kOther);
    m_nominalMissing.assign(n, 0.0);
    for (long a = 0; a < m_numAttribs; ++a) {
        const auto& attribute = *m_trainInstances->attributeIndex(a);
        if (attribute.type() == AttributeProperties::NUMERIC) m_kinds[static_cast<std::size_t>(a)] = kNumeric;
        if (attribute.type() == AttributeProperties::NOMINAL) {
            // Two values drawn evenly from the attribute's n values differ with probability 1 -
            // 1/n, which serves as the difference when a value is missing: 0.75 for 4 values.
            m_kinds[static_cast<std::size_t>(a)] = kNominal;
            m_nominalMissing[static_cast<std::size_t>(a)] =
                1.0 - 1.0 / static_cast<double>(attribute.numValues());
        }
    }
    // Row r starts at r * n, so with 5 attributes the value of attribute 3 in row 2 is at 13. Each
    // reader of m_values computes its position this way.
    m_values.assign(static_cast<std::size_t>(m_numInstances) * n, 0.0);
    for (long r = 0; r < m_numInstances; ++r) {
        const auto& row = *m_trainInstances->instance(r);
        for (long a = 0; a < m_numAttribs; ++a) {
            double v = row.valueIndex(a);
            // A missing value has to bypass norm, which returns 0 for a constant attribute and
            // would turn the gap into a known value. Nominal values stay plain indices, because
            // the class value later selects a neighbour list.
            if (m_kinds[static_cast<std::size_t>(a)] == kNumeric && !std::isnan(v)) v = norm(v, a);
            m_values[static_cast<std::size_t>(r) * n + static_cast<std::size_t>(a)] = v;
        }
    }
}

// Gives a difference between 0 and 1 for two table entries, so that no attribute outweighs another
// by its units. Numeric arguments must already be normalised.
double ReliefFAttributeEval::difference(long attribute, double first, double second) const {
    switch (m_kinds[static_cast<std::size_t>(attribute)]) {
        case kNominal:
            if (std::isnan(first) || std::isnan(second))
                return m_nominalMissing[static_cast<std::size_t>(attribute)];
            return static_cast<long>(first) == static_cast<long>(second) ? 0.0 : 1.0;
        case kNumeric: {
            const bool firstMissing = std::isnan(first), secondMissing = std::isnan(second);
            if (firstMissing && secondMissing) return 1.0;
            if (firstMissing || secondMissing) {
                // One value is missing, so the largest difference it could have is taken: a known
                // 0.3 gives 0.7, a known 0.8 gives 0.8.
                const double known = firstMissing ? second : first;
                return known < 0.5 ? 1.0 - known : known;
            }
            return std::fabs(first - second);
        }
        default:
            return 0.0;
    }
}

// Sums the plain differences, without squares or a root. The class is left out, as it would
// otherwise help to choose the neighbours by which the attributes are judged.
double ReliefFAttributeEval::distance(long first, long second) const {
    const auto n = static_cast<std::size_t>(m_numAttribs);
    const double* x = m_values.data() + static_cast<std::size_t>(first) * n;
    const double* y = m_values.data() + static_cast<std::size_t>(second) * n;
    double sum = 0;
    for (long a = 0; a < m_numAttribs; ++a)
        if (a != m_classIndex) sum += difference(a, x[a], y[a]);
    // Distances equal in exact arithmetic (two neighbours as far from the sampled row) come out a few units in
    // the last place apart, and which of them a rounding favours changed with the scale of the data, and so
    // did the neighbours taken. On a grid of 2^-32 they are equal, and the first of them is kept.
    return std::rint(sum * 0x1p32) * 0x1p-32;
}

// Scans all rows once and keeps up to k neighbours for each class, the sampled row's own class
// included. It runs on several threads at once, which works because it writes to its local
// variables and otherwise just reads members.
ReliefFAttributeEval::NeighbourLists ReliefFAttributeEval::findKHitMiss(long sampled) const {
    NeighbourLists found;
    found.lists.assign(static_cast<std::size_t>(m_numClasses),
                       std::vector<Neighbour>(static_cast<std::size_t>(m_Knn)));
    found.stored.assign(static_cast<std::size_t>(m_numClasses), 0);
    std::vector<long> farthest(static_cast<std::size_t>(m_numClasses), 0);
    const auto n = static_cast<std::size_t>(m_numAttribs);
    // Finds the slot to give up next. It must run after each change to a list, or a later row
    // would be compared with an outdated distance. Of equally far neighbours the lowest slot is
    // chosen.
    const auto locateFarthest = [&](std::size_t c) {
        double largest = -1;
        for (long p = 0; p < found.stored[c]; ++p) {
            if (found.lists[c][static_cast<std::size_t>(p)].distance > largest) {
                largest = found.lists[c][static_cast<std::size_t>(p)].distance;
                farthest[c] = p;
            }
        }
    };
    for (long i = 0; i < m_numInstances; ++i) {
        // At distance 0 from itself, the sampled row would take a place among its own hits.
        if (i == sampled) continue;
        const double classValue =
            m_values[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(m_classIndex)];
        // A row without a class cannot stand for one.
        if (std::isnan(classValue)) continue;
        const double d = distance(i, sampled);
        // A numeric class has a single list, number 0, for all rows. A nominal class value is
        // itself the list number.
        const auto c = m_numericClass ? std::size_t{0} : static_cast<std::size_t>(classValue);
        if (found.stored[c] < m_Knn) {
            found.lists[c][static_cast<std::size_t>(found.stored[c])] = {d, i};
            ++found.stored[c];
            locateFarthest(c);
        } else if (d < found.lists[c][static_cast<std::size_t>(farthest[c])].distance) {
            found.lists[c][static_cast<std::size_t>(farthest[c])] = {d, i};
            locateFarthest(c);
        }
    }
    return found;
}

// Turns one class's list into pairs of row and factor. The factors of a non-empty list sum to 1,
// so a class with fewer than k rows pulls as strongly as one with a full list.
std::vector<std::pair<long, double>> ReliefFAttributeEval::rankedNeighbours(const NeighbourLists& found,
                                                                            long cls) const {
    const auto c = static_cast<std::size_t>(cls);
    const long stored = found.stored[c];
    std::vector<std::pair<long, double>> ranked;
    // A class without neighbours yields no pairs, which also avoids dividing by 0 below.
    if (stored == 0) return ranked;
    if (!m_weightByDistance) {
        for (long r = 0; r < stored; ++r)
            ranked.emplace_back(found.lists[c][static_cast<std::size_t>(r)].row,
                                1.0 / static_cast<double>(stored));
        return ranked;
    }
    std::vector<double> distances;
    for (long r = 0; r < stored; ++r)
        distances.push_back(found.lists[c][static_cast<std::size_t>(r)].distance);
    // The result is used as slot numbers, nearest first, so that rank r receives the r-th weight.
    const auto order = Utilities::sort(distances);
    // Only the ranks in use are summed. With sigma 2 and three neighbours the weights 1, 0.779 and
    // 0.368 sum to 2.147, which gives the factors 0.466, 0.363 and 0.171.
    double normaliser = 0;
    for (long r = 0; r < stored; ++r) normaliser += m_weightsByRank[static_cast<std::size_t>(r)];
    for (long r = 0; r < stored; ++r)
        ranked.emplace_back(found.lists[c][static_cast<std::size_t>(order[static_cast<std::size_t>(r)])].row,
                            m_weightsByRank[static_cast<std::size_t>(r)] / normaliser);
    return ranked;
}

// Lowers each weight by the attribute's mean difference to the hits and raises it by the mean
// difference to the misses. The sampled row must have a class, because its value is used as an
// index here.
void ReliefFAttributeEval::updateWeightsDiscreteClass(long sampled, const NeighbourLists& found) {
    const auto n = static_cast<std::size_t>(m_numAttribs);
    const double* z = m_values.data() + static_cast<std::size_t>(sampled) * n;
    const auto cl = static_cast<long>(z[m_classIndex]);
    const bool many = m_numClasses > 2;
    // With more than two classes, the misses of each class count by its share among the other
    // classes. For probabilities 0.5, 0.3 and 0.2 and a sampled row of the first class, w is 0.5
    // and the scales are 0.6 and 0.4.
    const double w = many ? 1.0 - m_classProbs[static_cast<std::size_t>(cl)] : 1.0;
    for (const auto& [row, factor] : rankedNeighbours(found, cl)) {
        const double* y = m_values.data() + static_cast<std::size_t>(row) * n;
        for (long a = 0; a < m_numAttribs; ++a)
            if (a != m_classIndex)
                m_weights[static_cast<std::size_t>(a)] -= difference(a, z[a], y[a]) * factor;
    }
    for (long k = 0; k < m_numClasses; ++k) {
        if (k == cl) continue;
        // If every row has the sampled row's class, w is 0 and this quotient is NaN. It is never
        // used then, as the other classes have no neighbours to loop over.
        const double scale = many ? m_classProbs[static_cast<std::size_t>(k)] / w : 1.0;
        for (const auto& [row, factor] : rankedNeighbours(found, k)) {
            const double* y = m_values.data() + static_cast<std::size_t>(row) * n;
            for (long a = 0; a < m_numAttribs; ++a)
                if (a != m_classIndex)
                    m_weights[static_cast<std::size_t>(a)] += difference(a, z[a], y[a]) * factor * scale;
        }
    }
}

// Collects three sums over the neighbours: the class difference, each attribute's difference, and
// the product of both. buildEvaluator combines them into weights once all samples are in.
void ReliefFAttributeEval::updateWeightsNumericClass(long sampled, const NeighbourLists& found) {
    const auto n = static_cast<std::size_t>(m_numAttribs);
    const double* z = m_values.data() + static_cast<std::size_t>(sampled) * n;
    for (const auto& [row, factor] : rankedNeighbours(found, 0)) {
        const double* y = m_values.data() + static_cast<std::size_t>(row) * n;
        const double dc = difference(m_classIndex, z[m_classIndex], y[m_classIndex]);
        m_ndc += dc * factor;
        for (long a = 0; a < m_numAttribs; ++a) {
            if (a == m_classIndex) continue;
            const double da = difference(a, z[a], y[a]);
            m_ndcda[static_cast<std::size_t>(a)] += dc * da * factor;
            m_nda[static_cast<std::size_t>(a)] += da * factor;
        }
    }
}

void ReliefFAttributeEval::buildEvaluator(const InstancesDataset& given) {
    const InstancesDataset& data = rowsToEvaluate(given);
    m_built = true;
    m_numAttribs = data.numAttributes();
    // The weights are zeroed before the checks below, so a build that returns early leaves 0 for
    // every attribute instead of the results of an earlier run.
    m_weights.assign(static_cast<std::size_t>(m_numAttribs), 0.0);
    setBuildFailed(data.classIndex() < 0);
    if (buildFailed()) {
        platform::alert(asmsg::kEvaluatorError, fmt::sprintf("%s needs a class attribute.", className()));
        return;
    }
    if (!takesAttributeKinds(data)) return;
    m_trainInstances = data.copy();
    m_classIndex = data.classIndex();
    m_numInstances = data.numInstances();
    m_numericClass = data.attributeIndex(m_classIndex)->isNumeric();
    m_numClasses = m_numericClass ? 1 : data.attributeIndex(m_classIndex)->numValues();
    m_ndc = 0;
    m_nda.assign(static_cast<std::size_t>(m_numAttribs), 0.0);
    m_ndcda = m_nda;
    // Without distance weighting these stay at 1 and rankedNeighbours does not read them.
    m_weightsByRank.assign(static_cast<std::size_t>(m_Knn), 1.0);
    if (m_weightByDistance)
        for (long r = 0; r < m_Knn; ++r) {
            // The weight falls with the rank, not with the distance itself: for sigma 2, rank 2
            // gives exp(-1) = 0.368.
            const double scaled = static_cast<double>(r) / static_cast<double>(m_sigma);
            m_weightsByRank[static_cast<std::size_t>(r)] = std::exp(-(scaled * scaled));
        }
    m_classProbs.assign(static_cast<std::size_t>(m_numClasses), 0.0);
    if (!m_numericClass && m_numInstances > 0) {
        for (const auto& row : m_trainInstances->enumerateInstances())
            if (!row->classIsMissing()) m_classProbs[static_cast<std::size_t>(row->classValue())] += 1.0;
        for (double& p : m_classProbs) p /= static_cast<double>(m_numInstances);
    }
    const double nan = std::nan("");
    // The order matters from here: the ranges start as NaN, all rows widen them, and only then can
    // prepareValues normalise.
    m_minArray.assign(static_cast<std::size_t>(m_numAttribs), nan);
    m_maxArray = m_minArray;
    for (const auto& row : m_trainInstances->enumerateInstances()) updateMinMax(*row);
    prepareValues();

    // A negative sample size, or one above the number of rows, means every row.
    const long m = (m_sampleM < 0 || m_sampleM > m_numInstances) ? m_numInstances : m_sampleM;
    std::vector<long> samples(static_cast<std::size_t>(m));
    // The sampled rows come from the evaluator's own seed.
    platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_seed));
    // A full sample takes each row once, in order. A smaller one is drawn with replacement, so a
    // row can be sampled, and counted, more than once. The remainder never divides by 0, since m
    // below the row count implies at least one row.
    for (long i = 0; i < m; ++i)
        samples[static_cast<std::size_t>(i)] =
            m == m_numInstances ? i
                                : static_cast<long>((platform::random::nextUInt64() & 0xffffffffULL) %
                                                    static_cast<std::uint64_t>(m_numInstances));
    // The neighbours of each sample are found in parallel; the weights are added in sample order, so the
    // result does not depend on the number of threads.
    const auto n = static_cast<std::size_t>(m_numAttribs);
    // hardware_concurrency may return 0 when the number is unknown.
    const long slots = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    // Working in chunks limits how many neighbour lists are held at once and gives a stop request
    // a chance between chunks: 600 samples run as 256, 256 and 88.
    constexpr long kChunk = 256;
    for (long begin = 0; begin < m; begin += kChunk) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        const long end = std::min(m, begin + kChunk);
        std::vector<NeighbourLists> found(static_cast<std::size_t>(end - begin));
        platform::parallelFor(begin, end, slots, [&](long i) {
            // Each index writes just its own element of found, so the threads need no lock.
            const long z = samples[static_cast<std::size_t>(i)];
            if (!std::isnan(
                    m_values[static_cast<std::size_t>(z) * n + static_cast<std::size_t>(m_classIndex)]))
                found[static_cast<std::size_t>(i - begin)] = findKHitMiss(z);
        });
        for (long i = begin; i < end; ++i) {
            const long z = samples[static_cast<std::size_t>(i)];
            // This must match the test in the parallel loop. A skipped sample has empty lists,
            // which the update methods would index out of bounds.
            if (std::isnan(
                    m_values[static_cast<std::size_t>(z) * n + static_cast<std::size_t>(m_classIndex)]))
                continue;
            const auto& lists = found[static_cast<std::size_t>(i - begin)];
            if (m_numericClass)
                updateWeightsNumericClass(z, lists);
            else
                updateWeightsDiscreteClass(z, lists);
        }
    }
    for (long a = 0; a < m_numAttribs; ++a) {
        if (a == m_classIndex) continue;
        auto& weight = m_weights[static_cast<std::size_t>(a)];
        if (!m_numericClass) {
            weight = m > 0 ? weight * (1.0 / static_cast<double>(m)) : 0.0;
        } else {
            // Estimates how much the attribute differs where the class differs, less how much it
            // differs where the class is the same. With m = 10, m_ndc = 4, both = 3 and attribute
            // = 4 the weight is 3/4 - 1/6 = 0.583.
            const double both = m_ndcda[static_cast<std::size_t>(a)],
                         attribute = m_nda[static_cast<std::size_t>(a)];
            const double rest = static_cast<double>(m) - m_ndc;
            // A side without any class difference (or without any sameness) adds nothing.
            weight = (m_ndc != 0 ? both / m_ndc : 0.0) - (rest != 0 ? (attribute - both) / rest : 0.0);
        }
    }
    // The table is needed only while building, and clear alone would keep its memory. distance and
    // the update methods cannot be used after this point.
    m_values.clear();
    m_values.shrink_to_fit();
}

double ReliefFAttributeEval::evaluateAttribute(long attribute) {
    // Before the first build m_weights is empty, so every index gives 0. The class attribute also
    // scores 0, as the updates pass over it.
    if (attribute < 0 || attribute >= static_cast<long>(m_weights.size())) return 0.0;
    return m_weights[static_cast<std::size_t>(attribute)];
}

std::vector<long> ReliefFAttributeEval::postProcess(std::vector<long> attributeSet) {
    // There are no rows to drop if the build returned before copying them.
    if (m_trainInstances) m_trainInstances = InstancesDataset::createFrom(*m_trainInstances, 0);
    return attributeSet;
}

std::string ReliefFAttributeEval::toString() const {
    if (!m_built) return "ReliefF feature evaluator has not been built yet\n";
    std::string text = "\tReliefF Ranking Filter\n\tInstances sampled: ";
    // The size is shown as it was set, even where the build limited it to the number of rows.
    text += m_sampleM == -1 ? "all\n" : fmt::format("{}\n", m_sampleM);
    text += fmt::sprintf("\tNumber of nearest neighbours (k): %ld\n", m_Knn);
    text += m_weightByDistance ? fmt::sprintf(
                                     "\tExponentially decreasing (with distance) influence for\n\tnearest "
                                     "neighbours. Sigma: %ld\n",
                                     m_sigma)
                               : std::string("\tEqual influence nearest neighbours\n");
    return text;
}

std::string ReliefFAttributeEval::globalInfo() const {
    return "ReliefFAttributeEval :\n\nEvaluates the worth of an attribute by repeatedly sampling an instance "
           "and "
           "considering the value of the given attribute for the nearest instance of the same and different "
           "class. Can operate on both discrete and continuous class data.\n\n";
}

std::string ReliefFAttributeEval::sigmaTipText() const {
    return "Set influence of nearest neighbours. Used in an exp function to  control how quickly weights "
           "decrease "
           "for more distant instances.  Use in conjunction with weightByDistance. Sensible values = 1/5 to  "
           "1/10 "
           "the number of nearest neighbours.";
}

std::string ReliefFAttributeEval::sampleSizeTipText() const {
    return "Number of instances to sample. Default (-1) indicates that all instances will be used for "
           "attribute "
           "estimation.";
}

std::vector<Option> ReliefFAttributeEval::listOptions() const {
    return {
        Option(
            "\tSpecify the number of instances to\n\tsample when estimating attributes.\n\tIf not specified, "
            "then all instances\n\twill be used..",
            "M", 1, "-M <num instances>"),
        Option("\tSeed for randomly sampling instances.\n\t(Default = 1)", "D", 1, "-D <seed>"),
        Option(
            "\tNumber of nearest neighbours (k) used\n\tto estimate attribute relevances\n\t(Default = 10).",
            "K", 1, "-K <number of neighbours>"),
        Option("\tWeight nearest neighbours by distance", "W", 0, "-W"),
        Option("\tSpecify sigma value (used in an exp\n\tfunction to control how quickly\n\tweights for more "
               "distant instances\n\tdecrease. Use in conjunction with -W.\n\tSensible value=1/5 to 1/10 of "
               "the\n\t"
               "number of nearest neighbours.\n\t(Default = 2)",
               "A", 1, "-A <num>"),
    };
}

void ReliefFAttributeEval::setOptions(std::vector<std::string>& options) {
    // Every value is read before anything is set (the defaults too): a refused value leaves the evaluator as it was.
    const bool weightByDistance = Utilities::getFlag("W", options);
    std::optional<long> sampleSize, seed, sigma;
    // An empty value counts as not given. The lower bound of -1 lets the "-M -1" that getOptions
    // writes be read back.
    if (auto m = Utilities::getOption("M", options); m && !m->empty())
        sampleSize = asopt::toLong("M", *m, -1, std::numeric_limits<long>::max());
    if (auto d = Utilities::getOption("D", options); d && !d->empty()) seed = asopt::toLong("D", *d);
    const auto k = Utilities::getOption("K", options);
    const long neighbours = k && !k->empty() ? asopt::toLong("K", *k) : 10;
    // Sigma is a whole number, and a value with a fractional part reads as its integer part: the text
    // panel writes its sigma field as a real ("-A 2.000000").
    if (auto a = Utilities::getOption("A", options); a && !a->empty()) {
        // (Bounds a whole number of the long range can hold.)
        const double value = asopt::toDouble("A", *a, -9.0e18, 9.0e18);
        sigma = static_cast<long>(std::trunc(value));
    }

    // The reset has to precede the setters, since it would overwrite what they store.
    resetOptions();
    setWeightByDistance(weightByDistance);
    if (sampleSize) setSampleSize(*sampleSize);
    if (seed) setSeed(*seed);
    setNumNeighbours(neighbours);
    if (sigma) {
        // Giving -A switches distance weighting on even without -W.
        setWeightByDistance(true);
        setSigma(*sigma);
    } else {
        setSigma(2);
    }
}

std::vector<std::string> ReliefFAttributeEval::getOptions() const {
    std::vector<std::string> options;
    if (m_weightByDistance) options.emplace_back("-W");
    options.push_back(fmt::sprintf("-M %ld", m_sampleM));
    options.push_back(fmt::sprintf("-D %ld", m_seed));
    options.push_back(fmt::sprintf("-K %ld", m_Knn));
    // Sigma is written only together with -W, because setOptions would take a lone -A as a request
    // for distance weighting.
    if (m_weightByDistance) options.push_back(fmt::sprintf("-A %ld", m_sigma));
    return options;
}

}  // namespace norvatek
