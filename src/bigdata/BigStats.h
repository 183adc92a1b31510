#pragma once
// Running statistics of one attribute of a chunk of rows, and their encoding as a summary attribute
// (SummaryAttributes.h): NumericStats (count, sums, extremes, missing weight, mean, standard deviation,
// t-digest quartiles and a histogram), NominalStats (weight per label and missing weight) and StringStats
// (numeric statistics of string lengths and of word counts).

#include "bigdata/SummaryAttributes.h"
#include "bigdata/TDigest.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvatek {

class AttributeProperties;

class BigStats {
public:
    virtual ~BigStats() = default;
    const std::string& getName() const { return m_AttributeName; }
    void setName(std::string name) { m_AttributeName = std::move(name); }
    // The summary attribute "zorid_summary_<name>" with the statistics as labels.
    virtual std::shared_ptr<AttributeProperties> makeAttribute() const = 0;

protected:
    std::string m_AttributeName;
};

class NumericStats : public BigStats {
public:
    using Metrics = std::array<double, summary::kMetricCount>;
    // The spread as count, mean and sum of squared deviations about the mean (weighted): what the standard
    // deviation is derived from, and what chunks and processes combine (the parallel update). The sum of
    // squares less the squared sum over the count cancels for values far from 0 (timestamps near 1.7e9
    // with a spread of 1,000 lose two digits, beyond 1e12 every digit); the summary attribute still
    // carries the sums as it always did.
    struct Moments {
        double count = 0, mean = 0, m2 = 0;
        // The moments of the two sets of values together.
        static Moments combine(const Moments& a, const Moments& b);
    };

    NumericStats();
    explicit NumericStats(std::string name, double quantileCompression = 50.0);

    // One observation: missing (or 0 when zeros count as missing) adds to "missing"; quantiles go to the
    // t-digest with the whole-number weight trunc(max(1, weight)). `seed` seeds a new digest.
    void update(double value, double weight, bool treatZeroAsMissing, bool updateQuantiles, std::int64_t seed = 0);
    // Mean and standard deviation from the moments; from the sums where the statistics hold no moments.
    void computeDerived();
    void computeQuartilesAndHistogram();
    // The moments of the values counted; nothing for statistics set from sums alone (setStats).
    const std::optional<Moments>& moments() const { return m_moments; }
    void setMoments(std::optional<Moments> moments) { m_moments = moments; }
    // Adds another part's statistics: counts, sums and missing weights add, extremes widen, and the moments
    // combine where both parts hold them.
    void mergeWith(const NumericStats& other);

    const Metrics& getStats() const { return m_stats; }
    Metrics& getStats() { return m_stats; }
    // Replaces the metrics; the moments become those the metrics carry (setMoments after it to keep others).
    void setStats(const Metrics& stats);
    double quantileCompression() const { return m_quantileCompression; }
    const std::shared_ptr<TDigest>& getQuantileEstimator() const { return m_quantileEstimator; }
    void setQuantileEstimator(std::shared_ptr<TDigest> estimator) { m_quantileEstimator = std::move(estimator); }
    void serializeCurrentQuantileEstimator();
    void deSerializeCurrentQuantileEstimator();

    void setHistogramData(const std::vector<std::string>& labels, const std::vector<double>& freqs);
    const std::optional<std::vector<std::string>>& getHistogramBinLabels() const { return m_binLabels; }
    const std::optional<std::vector<double>>& getHistogramFrequencies() const { return m_binFreqs; }

    std::shared_ptr<AttributeProperties> makeAttribute() const override;
    // The labels of the summary attribute, without building it.
    std::vector<std::string> summaryLabels() const;
    // Statistics decoded from a summary attribute; nothing after an alert.
    static std::optional<NumericStats> attributeToStats(const AttributeProperties& summaryAttribute);

    // The moments a set of metrics carries: from its mean and standard deviation where it has them (the
    // reduce wrote them from moments), else from its sums; nothing without a count.
    static std::optional<Moments> momentsOf(const Metrics& stats);

private:
    Metrics m_stats;
    std::optional<Moments> m_moments;
    std::shared_ptr<TDigest> m_quantileEstimator;
    std::optional<std::vector<std::uint8_t>> m_encodedTDigestEstimator;
    double m_quantileCompression = 50.0;
    std::optional<std::vector<std::string>> m_binLabels;
    std::optional<std::vector<double>> m_binFreqs;
};

class NominalStats : public BigStats {
public:
    NominalStats() = default;
    explicit NominalStats(std::string name) { setName(std::move(name)); }

    // Adds weight to a label (nothing: to the missing weight).
    void add(std::optional<std::string_view> label, double weight);
    // Labels in the order they first received weight.
    const std::vector<std::string>& getLabels() const { return m_labels; }
    double getWeight(const std::string& label) const;
    long getCount(const std::string& label) const { return static_cast<long>(getWeight(label)); }
    double getNumMissing() const { return m_numMissing; }
    void setNumMissing(double missing) { m_numMissing = missing; }
    // The position of the label with the greatest weight (the first of equal weights); -1 without labels.
    long getMode() const;
    std::string getModeLabel() const;

    std::shared_ptr<AttributeProperties> makeAttribute() const override;
    static std::optional<NominalStats> attributeToStats(const AttributeProperties& summaryAttribute);

private:
    std::vector<std::string> m_labels;
    std::vector<double> m_weights;
    double m_numMissing = 0;
};

class StringStats : public BigStats {
public:
    StringStats() = default;
    explicit StringStats(std::string name);

    // Empty or absent text counts as missing in all three places; otherwise its length in UTF-16 code
    // units and its number of words.
    void update(std::optional<std::string_view> text, double weight);
    void computeDerived();
    const NumericStats& getStringLengthStats() const { return m_stringLengthStats; }
    const NumericStats& getWordCountStats() const { return m_wordStats; }
    double missingCount() const { return m_missingCount; }
    // Adds a missing weight to both sub-statistics.
    void addMissing(double weight);
    // Adds another chunk's statistics: counts, sums and missing weights add, extremes widen.
    void mergeWith(const StringStats& other);

    std::shared_ptr<AttributeProperties> makeAttribute() const override;
    static std::optional<StringStats> attributeToStats(const AttributeProperties& summaryAttribute);
    // Words of a text: the non-empty pieces between the word tokenizer's delimiter characters.
    static long countWords(std::string_view text);

private:
    NumericStats m_stringLengthStats;
    NumericStats m_wordStats;
    double m_missingCount = 0;
};

}  // namespace norvatek
