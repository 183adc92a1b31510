/*
 * Builds and fills the histogram of one numeric attribute. Both ways of making one end in setup,
 * which either reads the cut points from existing labels or spaces them evenly by a rule, and
 * leaves as many frequencies as cut points. addValue and aggregate then index both lists by the
 * same position and rely on that equality. Setting up again discards the counts gathered so far.
 */
#include "bigdata/NumericAttributeBinData.h"

#include "bigdata/BigStats.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>

namespace norvatek {

NumericAttributeBinData::NumericAttributeBinData(std::string name, double numPoints, double min, double max,
                                                 double stdDev, double missingFreq, double maxBins) {
    setup(std::move(name), numPoints, min, max, stdDev, missingFreq, std::nullopt, std::nullopt,
          static_cast<long>(maxBins));
}

NumericAttributeBinData NumericAttributeBinData::fromSummaryAttribute(std::string name,
                                                                      const AttributeProperties& s, long maxBins) {
    using namespace summary;
    NumericAttributeBinData bins;
    const double missing = valueFromAttribute(&s, "missing"), count = valueFromAttribute(&s, "count");
    const double min = valueFromAttribute(&s, "min"), max = valueFromAttribute(&s, "max");
    const double stdDev = valueFromAttribute(&s, "stdDev");
    std::optional<std::vector<std::string>> labels;
    std::optional<std::vector<double>> freqs;
    // Without readable statistics or labels both optionals stay empty, which is how setup knows to
    // space the bins itself.
    if (const auto stats = NumericStats::attributeToStats(s); stats && stats->getHistogramBinLabels()) {
        labels = *stats->getHistogramBinLabels();
        freqs = *stats->getHistogramFrequencies();
    }
    bins.setup(std::move(name), count, min, max, stdDev, missing, labels, freqs, maxBins);
    return bins;
}

// For a deviation of 1, 1000 points and a range from -3 to 3, h is 3.49 · 0.1 = 0.349, and 6 /
// 0.349 rounds to 17 bins; with maxBins 15 the result is 15.
long NumericAttributeBinData::numBinsHeuristic(double stdDev, double numPoints, double min, double max, long maxBins) {
    const double h = 3.49 * stdDev * std::pow(numPoints, -1.0 / 3.0);
    const double bins = std::round((max - min) / h);
    // A zero deviation or a count that is not a number gives one bin, never an undefined conversion.
    long count = std::isfinite(bins) && bins >= 1 ? static_cast<long>(std::min(bins, 2147483647.0)) : 1;
    if (count > maxBins) count = maxBins;
    return count;
}

void NumericAttributeBinData::setup(std::string name, double n, double min, double max, double stdDev,
                                    double missingFreq, const std::optional<std::vector<std::string>>& labels,
                                    const std::optional<std::vector<double>>& freqs, long maxBins) {
    m_attName = std::move(name);
    m_missingFreq = missingFreq;
    m_binCutpoints.clear();
    m_binFreqs.clear();
    if (labels || freqs) {
        const std::vector<std::string> texts = labels.value_or(std::vector<std::string>{});
        m_numBins = static_cast<long>(texts.size());
        for (const auto& label : texts) {
            std::string cut = label;
            // Undoes binLabel: "2.5]" becomes "2.5" before it is read as a number.
            std::erase(cut, ']');
            m_binCutpoints.push_back(summary::readNumber(cut));
        }
        m_binFreqs = freqs.value_or(std::vector<double>(texts.size(), 0.0));
        // Surplus frequencies are dropped and lacking ones become 0, so the list matches the
        // labels in length.
        m_binFreqs.resize(texts.size(), 0.0);
        // Assumes equal widths and takes the first two cut points as typical; a single bin spans
        // the whole range.
        m_binWidth = m_numBins < 2 ? max - min : m_binCutpoints[1] - m_binCutpoints[0];
        return;
    }
    // Without points there are no bins, and addValue then ignores what it is given.
    const long k = n > 0 ? numBinsHeuristic(stdDev, n, min, max, maxBins < 1 ? 15 : maxBins) : 0;
    m_numBins = k;
    m_binFreqs.assign(static_cast<std::size_t>(k), 0.0);
    m_binWidth = k > 0 ? (max - min) / static_cast<double>(k) : 0;
    // From 0 to 10 with 4 bins the cuts are 2.5, 5, 7.5 and 10. The last is set to max itself,
    // because the multiplication could round to just below it and lose the largest value.
    for (long i = 1; i <= k; ++i) m_binCutpoints.push_back(i == k ? max : min + static_cast<double>(i) * m_binWidth);
}

std::string NumericAttributeBinData::binLabel(double cutPoint) {
    return Utilities::doubleToString(cutPoint, 3) + "]";
}

std::vector<std::string> NumericAttributeBinData::getBinLabels() const {
    std::vector<std::string> labels;
    for (double cut : m_binCutpoints) labels.push_back(binLabel(cut));
    return labels;
}

// The last bin reaches the maximum itself, so a value equal to the maximum is counted whatever the label's
// rounding.
void NumericAttributeBinData::addValue(double value, double weight) {
    if (m_binCutpoints.empty() || std::isnan(value)) return;
    // The first cut point not below the value wins, so with cuts 2.5, 5 and 7.5 the value 5 goes
    // to the second bin. Cut points must therefore be ascending, and a value under the minimum
    // falls into the first bin.
    for (std::size_t i = 0; i < m_binCutpoints.size(); ++i)
        if (value <= m_binCutpoints[i]) {
            m_binFreqs[i] += weight;
            return;
        }
}

std::string NumericAttributeBinData::toString() const {
    std::string out;
    for (std::size_t i = 0; i < m_binCutpoints.size(); ++i)
        out += binLabel(m_binCutpoints[i]) + " : " + fmt::format("{}", m_binFreqs[i]) + "\n";
    return out;
}

bool NumericAttributeBinData::aggregate(const NumericAttributeBinData& other) {
    if (other.m_attName != m_attName) {
        platform::alert("Numeric Binning Error", "Can't aggregate histograms for different attributes!", {"Ok"});
        return false;
    }
    if (other.m_binCutpoints.size() != m_binCutpoints.size()) {
        platform::alert("Numeric Binning Error",
                        fmt::sprintf("Can't aggregate histogram data for attribute %s - differing numbers of bins",
                                     m_attName),
                        {"Ok"});
        return false;
    }
    // Bins are added by position and their cut points are not compared, so both histograms must
    // have been set up over the same range.
    for (std::size_t i = 0; i < m_binFreqs.size(); ++i) m_binFreqs[i] += other.m_binFreqs[i];
    return true;
}

}  // namespace norvatek
