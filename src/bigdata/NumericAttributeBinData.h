#pragma once
// The histogram of one numeric attribute: upper cut points with a frequency per bin and the weight of
// the missing values. Bins are closed on the right; the last bin takes every value up to the maximum.
// Made from summary statistics (equal-width bins, their number by the rule h = 3.49·s·n^(−1/3)) or from the
// bins a summary attribute already carries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class AttributeProperties;

class NumericAttributeBinData {
public:
    NumericAttributeBinData() = default;
    // Bins from statistics; `maxBins` below 1 means at most 15.
    NumericAttributeBinData(std::string name, double numPoints, double min, double max, double stdDev,
                            double missingFreq, double maxBins);
    // Bins from a summary attribute: its own bins when it carries a histogram, else by the rule.
    static NumericAttributeBinData fromSummaryAttribute(std::string name, const AttributeProperties& summaryAtt,
                                                        long maxBins);

    // With labels (also empty ones) the bins are those labels; otherwise by the rule.
    void setup(std::string name, double numPoints, double min, double max, double stdDev, double missingFreq,
               const std::optional<std::vector<std::string>>& binLabels,
               const std::optional<std::vector<double>>& binFreqs, long maxBins);
    static long numBinsHeuristic(double stdDev, double numPoints, double min, double max, long maxBins);

    long getNumBins() const { return m_numBins; }
    double getBinWidth() const { return m_binWidth; }
    double getMissingFreq() const { return m_missingFreq; }
    const std::string& getAttributeName() const { return m_attName; }
    const std::vector<double>& getBinCutpoints() const { return m_binCutpoints; }
    std::vector<std::string> getBinLabels() const;
    std::vector<double> getBinFreqs() const { return m_binFreqs; }
    void addValue(double value, double weight);
    std::string toString() const;
    // Adds another histogram of the same attribute with as many bins; false after an alert otherwise.
    bool aggregate(const NumericAttributeBinData& other);

    static std::string binLabel(double cutPoint);

private:
    std::string m_attName;
    long m_numBins = 0;
    double m_binWidth = 0;
    std::vector<double> m_binCutpoints;
    std::vector<double> m_binFreqs;
    double m_missingFreq = 0;
};

}  // namespace norvatek
