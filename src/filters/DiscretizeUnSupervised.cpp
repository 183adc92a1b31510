/*
 * Computes cut points for numeric attributes from their values alone and turns cut points into bin
 * labels. calculateCutPoints hands each selected attribute to one of three binning methods, and
 * each returns its cuts in ascending order, so that c cuts stand for c + 1 bins. The results
 * replace m_CutPoints only after the last attribute. binRangeString and getBinRangesString read
 * cut points back as text, and the option and archive methods carry the settings that choose and
 * steer the binning.
 */
#include "filters/DiscretizeUnSupervised.h"

#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek {

namespace {
// Score of a rejected bin count in findNumBins. The best score starts at the same value, so a
// rejected trial can never pass the strict comparison there.
constexpr double kFloatMax = 3.4028234663852886e38;
}

DiscretizeUnSupervised::DiscretizeUnSupervised() { m_DiscretizeCols.setRanges(m_DefaultCols); }

bool DiscretizeUnSupervised::setInputFormat(const InstancesDataset& instanceInfo) {
    const bool answer = Discretization::setInputFormat(instanceInfo);
    // The alert does not change the answer. With both settings on, calculateCutPoints follows
    // m_FindNumBins and equal frequency has no effect.
    if (m_FindNumBins && m_UseEqualFrequency)
        platform::alert(filtermsg::kConflictingOptions, filtermsg::kBinOptimizationWithEqualFrequency);
    return answer;
}

void DiscretizeUnSupervised::Discretize(std::string_view rangeList) {
    // Kept as the fallback too, so a later setOptions without -R returns to this range.
    m_DefaultCols = std::string(rangeList);
    setAttributeIndices(rangeList);
}

bool DiscretizeUnSupervised::calculateCutPoints(const InstancesDataset& rows) {
    const long n = rows.numAttributes();
    CutPoints cuts(static_cast<std::size_t>(n));
    for (long j = n - 1; j >= 0; --j) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        if (!discretizes(j)) continue;
        // The order of the tests is the precedence: the search for a bin number comes before equal
        // frequency, and equal width is what remains.
        if (m_FindNumBins)
            cuts[static_cast<std::size_t>(j)] = findNumBins(rows, j);
        else if (m_UseEqualFrequency)
            cuts[static_cast<std::size_t>(j)] = calculateCutPointsByEqualFrequencyBinning(rows, j);
        else
            cuts[static_cast<std::size_t>(j)] = calculateCutPointsByEqualWidthBinning(rows, j);
    }
    m_CutPoints = std::move(cuts);
    return true;
}

std::vector<double> DiscretizeUnSupervised::calculateCutPointsByEqualWidthBinning(const InstancesDataset& rows,
                                                                                  long attributeIndex) const {
    // These start values matter when no row has a known value: max - min is then -1, so the width
    // test below fails and no cut is made.
    double max = 0, min = 1;
    bool first = true;
    for (const auto& row : rows.enumerateInstances()) {
        if (row->isMissing(attributeIndex)) continue;
        const double v = row->valueIndex(attributeIndex);
        if (first) {
            max = min = v;
            first = false;
        } else {
            max = std::max(max, v);
            min = std::min(min, v);
        }
    }
    const double width = (max - min) / static_cast<double>(m_NumBins);
    std::vector<double> cuts;
    // A constant attribute has width 0 and stays in one bin. With values from 0 to 10 and 4 bins
    // the width is 2.5 and the cuts are 2.5, 5 and 7.5; row weights play no part.
    if (m_NumBins >= 2 && width > 0)
        for (long i = 1; i < m_NumBins; ++i) cuts.push_back(min + width * static_cast<double>(i));
    return cuts;
}

// Walks the sorted values and closes a bin at the boundary where its weight comes nearest to freq.
// The bins may be uneven, because a run of equal values is never divided.
std::vector<double> DiscretizeUnSupervised::calculateCutPointsByEqualFrequencyBinning(const InstancesDataset& rows,
                                                                                      long attributeIndex) const {
    std::vector<std::pair<double, double>> known;  // value, weight, ascending by value
    for (const auto& row : rows.enumerateInstances())
        if (!row->isMissing(attributeIndex)) known.emplace_back(row->valueIndex(attributeIndex), row->weight());
    std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    double sumOfWeights = 0;
    for (const auto& [value, weight] : known) sumOfWeights += weight;
    double freq = 0;
    long plannedCuts = 0;
    // A positive wanted weight takes precedence over m_NumBins. A total of 10 with a wanted weight
    // of 3 plans 10 / 3, cut down to 3 cuts; a total of 2 plans none.
    if (m_DesiredWeightOfInstancesPerInterval > 0) {
        freq = m_DesiredWeightOfInstancesPerInterval;
        plannedCuts = static_cast<long>(std::trunc(sumOfWeights) / freq);
    } else if (m_NumBins >= 1) {
        freq = sumOfWeights / static_cast<double>(m_NumBins);
        plannedCuts = m_NumBins - 1;
    }
    std::vector<double> cuts;
    if (plannedCuts <= 0) return cuts;  // one bin (or a wanted bin weight above the total)
    // lastIndex is the latest boundary passed without a cut, or -1, and last is the weight the
    // open bin had there. counter is the weight of the open bin now, and sumOfWeights shrinks to
    // what lies to the right.
    long lastIndex = -1;
    double counter = 0, last = 0;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < known.size(); ++i) {
        counter += known[i].second;
        sumOfWeights -= known[i].second;
        if (!(known[i].first < known[i + 1].first)) continue;
        if (counter >= freq) {
            // The target was crossed between two boundaries, and the nearer one is cut. With freq
            // 3, last 2 and counter 5 the overshoot of 2 exceeds the shortfall of 1, so the cut
            // goes to the earlier boundary and the new bin already holds 5 - 2 = 3. A tie goes to
            // the current boundary.
            if (lastIndex >= 0 && counter - freq > freq - last) {
                const auto at = static_cast<std::size_t>(lastIndex);
                cuts.push_back((known[at].first + known[at + 1].first) / 2);
                counter -= last;
                last = counter;
                lastIndex = static_cast<long>(i);
            } else {
                cuts.push_back((known[i].first + known[i + 1].first) / 2);
                counter = 0;
                last = 0;
                lastIndex = -1;
            }
            // The weight not yet in a closed bin is shared among the bins still to come, so one
            // uneven bin does not distort the rest. Ten distinct values of weight 1 in 4 bins
            // start with freq 2.5; after a first bin of 3 it becomes 7 / 3, about 2.33.
            freq = (sumOfWeights + counter) / static_cast<double>(plannedCuts + 1 - static_cast<long>(cuts.size()));
        } else {
            lastIndex = static_cast<long>(i);
            last = counter;
        }
    }
    // A boundary left over from the open bin is used only while fewer cuts than planned exist.
    if (lastIndex >= 0 && static_cast<long>(cuts.size()) < plannedCuts) {
        const auto at = static_cast<std::size_t>(lastIndex);
        cuts.push_back((known[at].first + known[at + 1].first) / 2);
    }
    return cuts;
}

// Tries each number of equal-width bins from 1 to m_NumBins, scores the histogram by a
// leave-one-out estimate and keeps the lowest score. Every trial places all known rows again, so
// the work grows with rows times m_NumBins.
std::vector<double> DiscretizeUnSupervised::findNumBins(const InstancesDataset& rows, long attributeIndex) const {
    // Every value is below the start of the minimum and above that of the maximum (starts at the largest
    // single-precision number kept values beyond 3.4e38 out).
    double min = std::numeric_limits<double>::infinity(), max = -min;
    std::vector<std::pair<double, double>> known;
    for (const auto& row : rows.enumerateInstances()) {
        if (row->isMissing(attributeIndex)) continue;
        const double v = row->valueIndex(attributeIndex);
        known.emplace_back(v, row->weight());
        min = std::min(min, v);
        max = std::max(max, v);
    }
    double bestEntropy = kFloatMax;
    long bestNumBins = 1;
    for (long n = 1; n <= m_NumBins; ++n) {
        const double width = (max - min) / static_cast<double>(n);
        std::vector<double> counts(static_cast<std::size_t>(n), 0.0);
        // A value within a rounding of a bin's upper bound belongs to that bin, as the filter places it.
        const double tolerance = 1e-9 * width;
        for (const auto& [v, w] : known) {
            // The first bin whose upper bound reaches the value, found by division instead of a scan.
            long k = width > 0 ? static_cast<long>(std::ceil((v - min) / width)) - 1 : 0;
            // The minimum itself gives ceil(0) - 1 = -1 and belongs in bin 0. The two loops after
            // this correct a division that rounded to a neighbouring bin.
            k = std::max(0L, k);
            while (k > 0 && min + static_cast<double>(k) * width >= v - tolerance) --k;
            while (k < n && min + static_cast<double>(k + 1) * width < v - tolerance) ++k;
            if (k < n) counts[static_cast<std::size_t>(k)] += w;
        }
        double entropy = 0;
        for (double c : counts) {
            // A weight of 1 would put log(0) into the score, and an empty bin the logarithm of a
            // negative number. One bin below 2 therefore rejects the whole trial.
            if (c < 2) {
                entropy = kFloatMax;
                break;
            }
            // Ten rows of weight 1 over a range of 10 score -10 * ln(9 / 10), about 1.05, in one
            // bin. Two bins of width 5 score about 0.53 when filled 8 and 2, which wins, but about
            // 2.23 when filled 5 and 5, which loses.
            entropy -= c * std::log((c - 1) / width);
        }
        // On a tie the smaller number of bins stays.
        if (entropy < bestEntropy) {
            bestEntropy = entropy;
            bestNumBins = n;
        }
    }
    // The cut points divide the range by the chosen number of bins. When no histogram of two or more bins
    // passes (a value alone in its bin, as the long tail of word counts gives), the one cut lies the width
    // of the last trial above the minimum: a cut at the maximum would leave a single bin and hide every
    // difference between the values (a word present in one class only would tell nothing).
    const double width = (max - min) / static_cast<double>(bestNumBins);
    std::vector<double> cuts;
    if (width > 0 && bestNumBins > 1) {
        for (long i = 1; i < bestNumBins; ++i) cuts.push_back(min + width * static_cast<double>(i));
    } else if (!known.empty()) {
        // A constant attribute also arrives here and gets its own value as the cut. Testing
        // m_NumBins first avoids a division by zero. With values from 0 to 100 and m_NumBins 10
        // the cut is 10.
        cuts.push_back(m_NumBins < 1 ? min : min + (max - min) / static_cast<double>(m_NumBins));
    }
    return cuts;
}

std::optional<std::string> DiscretizeUnSupervised::binRangeString(const std::vector<double>* cutPoints,
                                                                  long binNumber) {
    // c cuts make bins 0 to c, so a bin number equal to the number of cuts is still valid and
    // names the last, open-ended bin.
    if (!cutPoints || binNumber < 0 || binNumber > static_cast<long>(cutPoints->size())) {
        platform::alert(filtermsg::kCutpointsIssue, filtermsg::kDiscretizationFailed);
        return std::nullopt;
    }
    // The decimals come from all cuts together, so a cut shared by two neighbouring bins reads the
    // same in both labels.
    const long decimals = labelDecimals(*cutPoints);
    const auto text = [decimals](double v) { return Utilities::doubleToString(v, decimals); };
    const auto& cuts = *cutPoints;
    if (cuts.empty()) return std::string("All");
    const auto bin = static_cast<std::size_t>(binNumber);
    if (bin == 0) return "(-inf-" + text(cuts.front()) + "]";
    if (bin == cuts.size()) return "(" + text(cuts.back()) + "-inf)";
    return "(" + text(cuts[bin - 1]) + "-" + text(cuts[bin]) + "]";
}

std::optional<std::string> DiscretizeUnSupervised::getBinRangesString(long attributeIndex) const {
    const auto cuts = getCutPoints(attributeIndex);
    if (!cuts) return std::nullopt;
    if (cuts->empty()) return std::string("All");
    std::string text;
    for (long bin = 0; bin <= static_cast<long>(cuts->size()); ++bin) {
        if (bin > 0) text += ",";
        // The loop stays within the valid bins, so the empty fallback is not reached.
        text += binRangeString(&*cuts, bin).value_or("");
    }
    return text;
}

std::vector<Option> DiscretizeUnSupervised::listOptions() const {
    return {Option("\tSpecifies the (maximum) number of bins to divide numeric attributes into.\n\t(default = 10)",
                   "B", 1, "-B <num>"),
            Option("\tSpecifies the desired weight of instances per bin for\n\tequal-frequency binning. If this "
                   "is set to a positive\n\tnumber then the -B option will be ignored.\n\t(default = -1)",
                   "M", 1, "-M <num>"),
            Option("\tUse equal-frequency instead of equal-width discretization.", "F", 0, "-F"),
            Option("\tOptimize number of bins using leave-one-out estimate\n\tof estimated entropy (for "
                   "equal-width discretization).\n\tIf this is set then -B is ignored.",
                   "O", 0, "-O"),
            Option("\tSpecifies list of columns to Discretize. First and last are valid indexes.\n\t(default: "
                   "first-last)",
                   "R", 1, "-R <col1,col2-col4,...>"),
            Option("\tInvert matching sense of column indexes.", "V", 0, "-V"),
            Option("\tOutput binary attributes for discretized attributes.", "D", 0, "-D"),
            Option("\tUse bin numbers rather than ranges for discretized attributes.", "Y", 0, "-Y")};
}

void DiscretizeUnSupervised::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused value leaves the filter as it was.
    const bool makeBinary = Utilities::getFlag("D", options);
    const bool binNumbers = Utilities::getFlag("Y", options);
    const bool equalFrequency = Utilities::getFlag("F", options);
    const bool findNumBins = Utilities::getFlag("O", options);
    const bool invert = Utilities::getFlag("V", options);
    // The default of -1 is not positive and so leaves the bin count in charge.
    const double weightPerInterval = getNumberOption("M", options, kAnyNumber.first, kAnyNumber.second).value_or(-1.0);
    // Each bin takes room for every attribute: the count is bounded.
    const long bins = getIntegerOption("B", options, 1, 1000000).value_or(10);
    setMakeBinary(makeBinary);
    setUseBinNumbers(binNumbers);
    setUseEqualFrequency(equalFrequency);
    setFindNumBins(findNumBins);
    setInvertSelection(invert);
    setDesiredWeightOfInstancesPerInterval(weightPerInterval);
    setBins(bins);
    const auto range = Utilities::getOption("R", options);
    // Falls back to m_DefaultCols, which Discretize may have changed from "first-last".
    setAttributeIndices(range && !range->empty() ? *range : m_DefaultCols);
    reapplyInputFormat();
}

std::vector<std::string> DiscretizeUnSupervised::getOptions() const {
    std::vector<std::string> options;
    if (getMakeBinary()) options.push_back("-D");
    if (getUseBinNumbers()) options.push_back("-Y");
    if (getUseEqualFrequency()) options.push_back("-F");
    if (getFindNumBins()) options.push_back("-O");
    if (getInvertSelection()) options.push_back("-V");
    // Bins and weight are written even at their defaults, unlike the flags, whose absence already
    // means off.
    options.push_back(platform::stringWithFormat("-B %ld", m_NumBins));
    options.push_back(platform::stringWithFormat("-M %f", m_DesiredWeightOfInstancesPerInterval));
    if (const auto range = getAttributeIndices(); !range.empty()) options.push_back("-R " + range);
    return options;
}

void DiscretizeUnSupervised::encodeWithCoder(platform::KeyedArchiver& coder) const {
    encodeDiscretization(coder);
    coder.encodeString(m_DefaultCols, "DefaultCols");
    coder.encodeBool(m_FindNumBins, "FindNumBins");
    coder.encodeBool(m_UseEqualFrequency, "UseEqualFrequency");
    coder.encodeInt(m_NumBins, "NumBins");
    coder.encodeDouble(m_DesiredWeightOfInstancesPerInterval, "DesiredWeight");
    coder.encodeBool(m_UseBinNumbers, "UseBinNumbers");
    Filter::encodeWithCoder(coder);
}

void DiscretizeUnSupervised::initWithCoder(platform::KeyedUnarchiver& coder) {
    decodeDiscretization(coder);
    // The keys tested with containsValueForKey are optional: without them the range text, bin
    // count and wanted weight keep the values the object already has.
    if (coder.containsValueForKey("DefaultCols")) m_DefaultCols = coder.decodeString("DefaultCols");
    m_FindNumBins = coder.decodeBool("FindNumBins");
    m_UseEqualFrequency = coder.decodeBool("UseEqualFrequency");
    if (coder.containsValueForKey("NumBins")) m_NumBins = coder.decodeInt("NumBins");
    if (coder.containsValueForKey("DesiredWeight")) m_DesiredWeightOfInstancesPerInterval = coder.decodeDouble("DesiredWeight");
    m_UseBinNumbers = coder.decodeBool("UseBinNumbers");
    Filter::initWithCoder(coder);
    // Both calls come last because they concern the cut points together with the state that Filter
    // has just read.
    requireFormatsOfCutPoints();
    requireCutPointsOfInput();
}

}  // namespace norvatek
