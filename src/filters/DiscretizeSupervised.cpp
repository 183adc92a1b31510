/*
 * Finds cut points for numeric attributes from how the classes are spread along the sorted values.
 * calculateCutPoints walks the attributes, calculateCutPointsByMDL turns one of them into a
 * SortedColumn, and cutPointsForSubset splits that column recursively for as long as the test
 * chosen by m_UseKononenko accepts. The results reach m_CutPoints in one step at the end, so a run
 * that is stopped or refused leaves the earlier cut points in place. The remaining methods carry
 * the settings through option lists and archives.
 */
#include "filters/DiscretizeSupervised.h"

#include "data/core/ContingencyTables.h"
#include "data/core/Utilities.h"
#include "distributions/SpecialFunctions.h"
#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace norvatek {

namespace {

// A class counts as present with any weight above zero, however small, so cutPointsForSubset must
// set rounding leftovers to exactly 0 before its counts get here.
long classesPresent(const std::vector<double>& counts) {
    return static_cast<long>(std::count_if(counts.begin(), counts.end(), [](double c) { return c > 0; }));
}

double sumOf(const std::vector<double>& counts) { return std::accumulate(counts.begin(), counts.end(), 0.0); }

}  // namespace

DiscretizeSupervised::DiscretizeSupervised() = default;

// Accepts a split when its entropy gain exceeds the cost of describing it, spread over the total
// weight. bestCounts[0] and bestCounts[1] hold the class weights left and right of the cut.
// numCutPoints must be at least 1 for its logarithm to be finite; cutPointsForSubset calls only
// after it has found a boundary, which ensures this.
bool DiscretizeSupervised::FayyadAndIranisMDL(const std::vector<double>& priorCounts,
                                              const std::vector<std::vector<double>>& bestCounts,
                                              double numInstances, long numCutPoints) {
    const double priorEntropy = ContingencyTables::entropy(priorCounts);
    const double entropy = ContingencyTables::entropyConditionedOnRows(bestCounts);
    const double gain = priorEntropy - entropy;
    const auto k = static_cast<double>(classesPresent(priorCounts));
    const auto k1 = static_cast<double>(classesPresent(bestCounts[0]));
    const auto k2 = static_cast<double>(classesPresent(bestCounts[1]));
    const double entropyLeft = ContingencyTables::entropy(bestCounts[0]);
    const double entropyRight = ContingencyTables::entropy(bestCounts[1]);
    // Eight rows of weight 1, four per class and split cleanly, gain 1 bit. Then k is 2, k1 and k2
    // are 1, and delta is log2(7) - 2, about 0.81. With 7 cut points the threshold is (2.81 +
    // 0.81) / 8, about 0.45, so the split is accepted.
    const double delta =
        std::log2(std::pow(3.0, k) - 2.0) - (k * priorEntropy - k2 * entropyRight - k1 * entropyLeft);
    return gain > (std::log2(static_cast<double>(numCutPoints)) + delta) / numInstances;
}

// Compares two code lengths: the classes of the undivided subset against the choice of a cut plus
// the classes of both sides. For a clean split of four and four rows with 7 cut points, before is
// log2(70) + log2(9), about 9.30, and after is log2(7) + 2 * log2(5), about 7.45, so the split is
// accepted.
bool DiscretizeSupervised::KononenkosMDL(const std::vector<double>& priorCounts,
                                         const std::vector<std::vector<double>>& bestCounts, double numInstances,
                                         long numCutPoints) {
    const SpecialFunctions special;
    const auto k = static_cast<double>(classesPresent(priorCounts));
    const double before =
        special.log2Multinomial(numInstances, priorCounts) + special.log2Binomial(numInstances + k - 1, k - 1);
    double after = std::log2(static_cast<double>(numCutPoints));
    for (const auto& side : bestCounts) {
        const double s = sumOf(side);
        // k stays the number of classes in the whole subset, even for a side that lacks some of
        // them.
        after += special.log2Binomial(s + k - 1, k - 1) + special.log2Multinomial(s, side);
    }
    return before > after;
}

// The cuts come back in ascending order, since those of the left part go before the cut found here
// and those of the right part after it. The recursion ends because bestIndex lies between first
// and lastPlusOne - 2, which leaves at least one row on each side.
std::vector<double> DiscretizeSupervised::cutPointsForSubset(const SortedColumn& column, long first,
                                                             long lastPlusOne) const {
    if (lastPlusOne - first < 2) return {};
    const auto k = static_cast<std::size_t>(column.numClasses);
    std::vector<std::vector<double>> counts(2, std::vector<double>(k, 0.0));
    // The weights are summed exactly: fractional weights never leave the row count at 0.
    double numInstances = 0;
    for (long i = first; i < lastPlusOne; ++i) {
        // All rows start on the right side, counts[1], and move to counts[0] one at a time below.
        // The class value serves as the index, so it must lie in 0 .. numClasses - 1.
        counts[1][static_cast<std::size_t>(column.classes[static_cast<std::size_t>(i)])] += column.weights[static_cast<std::size_t>(i)];
        numInstances += column.weights[static_cast<std::size_t>(i)];
    }
    const std::vector<double> priorCounts = counts[1];
    const double priorEntropy = ContingencyTables::entropy(priorCounts);
    double bestEntropy = priorEntropy;
    long bestIndex = -1;
    double bestCutPoint = -1;
    std::vector<std::vector<double>> bestCounts(2, std::vector<double>(k, 0.0));
    long numCutPoints = 0;
    for (long i = first; i < lastPlusOne - 1; ++i) {
        const auto row = static_cast<std::size_t>(i);
        const auto cls = static_cast<std::size_t>(column.classes[row]);
        counts[0][cls] += column.weights[row];
        counts[1][cls] -= column.weights[row];
        // What the subtractions leave of a class whose every row went left is a rounding of the total, not a
        // count: with weights of 1e300 it was a count of -1e285, whose log factorial has no value.
        if (std::fabs(counts[1][cls]) <= 1e-12 * numInstances) counts[1][cls] = 0.0;
        // Rows with equal values cannot be separated, so their weights move left without a cut
        // being tried. Values 1, 2, 2, 3 have boundaries after rows 0 and 2 only, which makes
        // numCutPoints 2.
        if (!(column.values[row] < column.values[row + 1])) continue;
        const double entropy = ContingencyTables::entropyConditionedOnRows(counts);
        // The comparison is strict, so the lowest of several equally good boundaries wins.
        if (entropy < bestEntropy) {
            bestEntropy = entropy;
            bestCutPoint = (column.values[row] + column.values[row + 1]) * 0.5;
            bestIndex = i;
            bestCounts = counts;
        }
        ++numCutPoints;
    }
    // Without the better encoding every gap between neighbouring rows counts as a possible cut,
    // equal values included: 3 instead of 2 for 1, 2, 2, 3. A larger count makes both tests harder
    // to pass.
    if (!m_UseBetterEncoding) numCutPoints = lastPlusOne - first - 1;
    if (priorEntropy - bestEntropy <= 0 || bestIndex < 0) return {};
    const bool accepted = m_UseKononenko ? KononenkosMDL(priorCounts, bestCounts, numInstances, numCutPoints)
                                         : FayyadAndIranisMDL(priorCounts, bestCounts, numInstances, numCutPoints);
    if (!accepted) return {};
    auto cuts = cutPointsForSubset(column, first, bestIndex + 1);
    cuts.push_back(bestCutPoint);
    const auto right = cutPointsForSubset(column, bestIndex + 1, lastPlusOne);
    cuts.insert(cuts.end(), right.begin(), right.end());
    return cuts;
}

std::vector<double> DiscretizeSupervised::calculateCutPointsByMDL(const InstancesDataset& data,
                                                                  long attributeIndex) const {
    const long classIndex = data.classIndex();
    std::vector<long> order;
    order.reserve(static_cast<std::size_t>(data.numInstances()));
    for (long i = 0; i < data.numInstances(); ++i)
        if (!data.instance(i)->isMissing(attributeIndex) && !data.instance(i)->isMissing(classIndex)) order.push_back(i);
    // Rows with equal values may come out in any order, because cuts are tried only after a whole
    // run of them has moved left.
    std::sort(order.begin(), order.end(), [&](long a, long b) {
        return data.instance(a)->valueIndex(attributeIndex) < data.instance(b)->valueIndex(attributeIndex);
    });
    SortedColumn column;
    column.numClasses = data.numClasses();
    for (long i : order) {
        const auto& row = *data.instance(i);
        column.values.push_back(row.valueIndex(attributeIndex));
        column.classes.push_back(static_cast<long>(row.valueIndex(classIndex)));
        column.weights.push_back(row.weight());
    }
    return cutPointsForSubset(column, 0, static_cast<long>(column.values.size()));
}

bool DiscretizeSupervised::calculateCutPoints(const InstancesDataset& data) {
    const long classIndex = data.classIndex();
    // The index is tested first, so no attribute is looked up when no class is set.
    if (classIndex < 0 || !data.attributeIndex(classIndex)->isNominal()) {
        platform::alert(filtermsg::kDiscretizeTitle, filtermsg::kNeedsNominalClass);
        return false;
    }
    CutPoints cuts(static_cast<std::size_t>(data.numAttributes()));
    for (long j = data.numAttributes() - 1; j >= 0; --j) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        if (discretizes(j)) cuts[static_cast<std::size_t>(j)] = calculateCutPointsByMDL(data, j);
    }
    m_CutPoints = std::move(cuts);
    return true;
}

std::string DiscretizeSupervised::globalInfo() const {
    std::string info =
        "An instance filter that discretizes a range of numeric attributes in the dataset into nominal "
        "attributes. Discretization is by Fayyad & Irani's MDL method (the default).\n\nFor more information, "
        "see:\n\n";
    for (const auto& line : getTechnicalInformation()) info += line + "\n";
    return info;
}

std::vector<std::string> DiscretizeSupervised::getTechnicalInformation() const {
    return {"Usama M. Fayyad, Keki B. Irani: Multi-interval discretization of continuousvalued attributes for "
            "classification learning. In: Thirteenth International Joint Conference on Articial Intelligence, "
            "1022-1027, 1993.",
            "Igor Kononenko: On Biases in Estimating Multi-Valued Attributes. In: 14th International Joint "
            "Conference on Articial Intelligence, 1034-1040, 1995."};
}

std::vector<Option> DiscretizeSupervised::listOptions() const {
    return {Option("\tSpecifies list of columns to Discretize. First and last are valid indexes.\n\t(default "
                   "none)",
                   "R", 1, "-R <col1,col2-col4,...>"),
            Option("\tInvert matching sense of column indexes.", "V", 0, "-V"),
            Option("\tOutput binary attributes for discretized attributes.", "D", 0, "-D"),
            Option("\tUse better encoding of split point for MDL.", "E", 0, "-E"),
            Option("\tUse Kononenko's MDL criterion.", "K", 0, "-K")};
}

void DiscretizeSupervised::setOptions(std::vector<std::string>& options) {
    setMakeBinary(Utilities::getFlag("D", options));
    setUseBetterEncoding(Utilities::getFlag("E", options));
    setUseKononenko(Utilities::getFlag("K", options));
    setInvertSelection(Utilities::getFlag("V", options));
    const auto range = Utilities::getOption("R", options);
    // A missing or empty -R selects all columns.
    setAttributeIndices(range && !range->empty() ? *range : "first-last");
    reapplyInputFormat();
}

std::vector<std::string> DiscretizeSupervised::getOptions() const {
    std::vector<std::string> options;
    if (getMakeBinary()) options.push_back("-D");
    if (getUseBetterEncoding()) options.push_back("-E");
    if (getUseKononenko()) options.push_back("-K");
    if (getInvertSelection()) options.push_back("-V");
    if (const auto range = getAttributeIndices(); !range.empty()) options.push_back("-R " + range);
    return options;
}

void DiscretizeSupervised::encodeWithCoder(platform::KeyedArchiver& coder) const {
    encodeDiscretization(coder);
    coder.encodeBool(m_UseBetterEncoding, "UseBetterEncoding");
    coder.encodeBool(m_UseKononenko, "UseKononenko");
    Filter::encodeWithCoder(coder);
}

void DiscretizeSupervised::initWithCoder(platform::KeyedUnarchiver& coder) {
    decodeDiscretization(coder);
    m_UseBetterEncoding = coder.decodeBool("UseBetterEncoding");
    m_UseKononenko = coder.decodeBool("UseKononenko");
    Filter::initWithCoder(coder);
    // Runs after both decoding steps, when the cut points and the state of Filter have been read.
    requireFormatsOfCutPoints();
}

}  // namespace norvatek
