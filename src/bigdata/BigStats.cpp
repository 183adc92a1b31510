/*
 * Collects weighted summary statistics for numeric, nominal and string columns, merges partial
 * results and carries them as the labels of a nominal attribute. Values enter through update or
 * add, parts are joined with mergeWith, the derived figures are computed last, and makeAttribute
 * and attributeToStats turn the result into labels and back. Numeric figures share one array in
 * which NaN means "not known yet", next to optional running moments that keep the deviation
 * accurate. String columns hold two numeric summaries, one of lengths and one of word counts.
 * Derived figures go stale after a further update or merge, so they must be computed again.
 */
#include "bigdata/BigStats.h"

#include "bigdata/NumericAttributeBinData.h"
#include "data/core/AttributeProperties.h"
#include "data/core/PresentValues.h"
#include "platform/Alert.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>

namespace norvatek {

using namespace summary;

namespace {

// Marks a figure that has no value yet. NaN compares unequal even to itself, so it has to be
// tested with missing() and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool missing(double v) {
    return std::isnan(v);
}

// The first amount replaces the NaN. Plain addition would leave the slot at NaN for good.
void addTo(double& slot, double amount) {
    slot = missing(slot) ? amount : slot + amount;
}

std::shared_ptr<AttributeProperties> summaryAttribute(const std::string& name, std::vector<std::string> labels) {
    return AttributeProperties::nominal(summaryName(name), std::move(labels));
}

std::vector<std::string> labelsOf(const AttributeProperties& a) {
    std::vector<std::string> out;
    for (long i = 0; i < a.numValues(); ++i) out.push_back(a.value(i));
    return out;
}

}  // namespace

// ---- numeric --------------------------------------------------------------------------------------

NumericStats::NumericStats() {
    // Starts with all figures unknown, not zero, so that a minimum of 0 that was really seen
    // differs from no minimum at all.
    m_stats.fill(kNaN);
}

NumericStats::NumericStats(std::string name, double quantileCompression) : NumericStats() {
    setName(std::move(name));
    m_quantileCompression = quantileCompression;
}

// Joins two groups without their values: m2 grows by the squared distance of the means, weighted
// by the group sizes. The values 2 and 4 (count 2, mean 3, m2 2) with a single 6 (count 1, mean 6,
// m2 0) give delta 3 and share 1/3, hence mean 4 and m2 = 2 + 0 + 9 * 2 / 3 = 8.
NumericStats::Moments NumericStats::Moments::combine(const Moments& a, const Moments& b) {
    // The negated test also catches a NaN count. An empty side returns the other unchanged and
    // keeps the division below away from a total of zero.
    if (!(b.count > 0)) return a;
    if (!(a.count > 0)) return b;
    const double count = a.count + b.count;
    const double delta = b.mean - a.mean;
    const double share = b.count / count;
    return {count, a.mean + delta * share, a.m2 + b.m2 + delta * delta * a.count * share};
}

// Rebuilds the moments along with the figures; older moments would otherwise describe different
// data.
void NumericStats::setStats(const Metrics& stats) {
    m_stats = stats;
    m_moments = momentsOf(stats);
}

// From the mean and standard deviation where they are the better figures: the labels print six decimals, so
// a deviation of 1e-4 is known to three digits there, while sums of squares of values far from 0 have lost
// theirs to cancellation. Each road's error is judged from the figures themselves.
std::optional<NumericStats::Moments> NumericStats::momentsOf(const Metrics& stats) {
    const double c = stats[COUNT];
    if (missing(c) || !(c > 0)) return std::nullopt;
    constexpr double kLabelStep = 5e-7;  // half the last decimal of a label
    constexpr double kEps = std::numeric_limits<double>::epsilon();
    const double s = stats[SUM], q = stats[SUMSQ], mean = stats[MEAN], sd = stats[STDDEV];
    const bool sums = std::isfinite(s) && std::isfinite(q);
    const bool spread = std::isfinite(mean) && std::isfinite(sd) && sd >= 0;
    if (!sums && !spread) return std::nullopt;
    // Rounding can push the difference slightly below zero, and a negative value would break the
    // square root taken later.
    const double fromSums = std::max(0.0, q - s * s / c);
    if (spread && c > 1) {
        // Estimates how far q - s * s / c can be off: the error of q plus that of s magnified by
        // twice the mean. Each error is at least half a label step, or the rounding of the sum if
        // that is larger.
        const double sumsError =
            std::max(kLabelStep, std::sqrt(c) * kEps * std::abs(q)) +
            2 * std::abs(s / c) * std::max(kLabelStep, std::sqrt(c) * kEps * std::abs(s));
        // The error of sd * sd * (c - 1) when sd is off by one step. With count 101, mean 0 and
        // deviation 10 this is about 1e-3 against 5e-7 for the sums, so the sums win. With count
        // 100, mean 1e6 and deviation 1e-4 it is about 1e-8 against more than 1, so the deviation
        // wins.
        const double spreadError = 2 * sd * (c - 1) * std::max(kLabelStep, kEps * sd);
        if (!sums || spreadError < sumsError) return Moments{c, sums ? s / c : mean, sd * sd * (c - 1)};
    }
    // Reached without usable sums only when the count is at most 1, where no spread can be
    // derived.
    if (!sums) return Moments{c, mean, 0};
    return Moments{c, s / c, fromSums};
}

// Adds the other part's counts, sums and extremes to this one. Mean, deviation, quartiles,
// histogram and quantile estimator stay as they were, so computeDerived has to follow before the
// mean or deviation is read.
void NumericStats::mergeWith(const NumericStats& other) {
    const auto add = [](double& x, double y) {
        if (!missing(y)) x = missing(x) ? y : x + y;
    };
    // Judged before the counts are added below; afterwards thisCounts would also be true for a
    // part that had been empty.
    const bool bothMoments = m_moments.has_value() && other.m_moments.has_value();
    const bool otherCounts = !missing(other.m_stats[COUNT]) && other.m_stats[COUNT] > 0;
    const bool thisCounts = !missing(m_stats[COUNT]) && m_stats[COUNT] > 0;
    if (bothMoments)
        m_moments = Moments::combine(*m_moments, *other.m_moments);
    else if (!thisCounts)
        m_moments = other.m_moments;
    else if (otherCounts)
        m_moments.reset();  // one part knows only its sums: the derived figures come from the sums
    // The lambda skips an unknown figure of the other part, so a NaN there cannot wipe out a known
    // sum. If both sides are unknown, the slot stays NaN.
    add(m_stats[COUNT], other.m_stats[COUNT]);
    add(m_stats[SUM], other.m_stats[SUM]);
    add(m_stats[SUMSQ], other.m_stats[SUMSQ]);
    add(m_stats[MISSING], other.m_stats[MISSING]);
    if (!missing(other.m_stats[MIN]) && (missing(m_stats[MIN]) || other.m_stats[MIN] < m_stats[MIN]))
        m_stats[MIN] = other.m_stats[MIN];
    if (!missing(other.m_stats[MAX]) && (missing(m_stats[MAX]) || other.m_stats[MAX] > m_stats[MAX]))
        m_stats[MAX] = other.m_stats[MAX];
}

// Takes in one value with its weight. A value that counts as missing adds only to MISSING and
// leaves the sums, the extremes and the quantiles alone.
void NumericStats::update(double v, double w, bool treatZeroAsMissing, bool updateQuantiles, std::int64_t seed) {
    // An infinite value is missing to a summary, as to every other (PresentValues.h).
    if (!isPresentValue(v) || (treatZeroAsMissing && v == 0)) {
        addTo(m_stats[MISSING], w);
        return;
    }
    addTo(m_stats[COUNT], w);
    addTo(m_stats[SUM], v * w);
    addTo(m_stats[SUMSQ], v * v * w);
    // The weighted running mean and squared deviations (West, 1979).
    if (!m_moments) m_moments = Moments{};
    // Keeps a first value of weight 0 from dividing by zero.
    if (m_moments->count + w > 0) {
        const double count = m_moments->count + w;
        const double delta = v - m_moments->mean;
        const double mean = m_moments->mean + delta * (w / count);
        // Uses the distance to the old mean times the distance to the new one. The values 2 and 4
        // with weight 1 move the mean from 2 to 3 and add 2 * 1 = 2, which gives a variance of 2 /
        // (2 - 1) = 2.
        m_moments->m2 += w * delta * (v - mean);
        m_moments->mean = mean;
        m_moments->count = count;
    }
    // The first value sets both extremes, so the branches below never compare with NaN.
    if (missing(m_stats[MIN])) {
        m_stats[MIN] = m_stats[MAX] = v;
    } else if (v < m_stats[MIN]) {
        m_stats[MIN] = v;
    } else if (v > m_stats[MAX]) {
        m_stats[MAX] = v;
    }
    if (updateQuantiles) {
        // An encoded estimator is decoded before the value is added. Otherwise the value would go
        // into a separate estimator, which a later decoding would replace.
        if (m_encodedTDigestEstimator) deSerializeCurrentQuantileEstimator();
        if (!m_quantileEstimator) m_quantileEstimator = std::make_shared<TDigest>(m_quantileCompression, seed);
        // The digest gets whole weights of at least 1: 0.5 counts as 1 and 2.7 as 2. Quantiles of
        // fractional weights are therefore approximate, while the sums above use the exact weight.
        m_quantileEstimator->add(v, static_cast<std::int64_t>(std::max(1.0, w)));
    }
}

void NumericStats::computeDerived() {
    const double c = m_stats[COUNT], s = m_stats[SUM], q = m_stats[SUMSQ];
    // The moments are used only while their count equals COUNT, because the figures can also be
    // changed directly. Otherwise the sums decide.
    if (c > 0 && m_moments && m_moments->count == c) {
        // The mean comes from the sum so that it agrees with the SUM shown beside it; the running
        // mean steps in when the sum has overflowed.
        m_stats[MEAN] = std::isfinite(s) ? s / c : m_moments->mean;
        m_stats[STDDEV] = c > 1 ? std::sqrt(std::max(0.0, m_moments->m2 / (c - 1))) : 0.0;
    } else if (c > 0) {
        m_stats[MEAN] = s / c;
        m_stats[STDDEV] = c > 1 ? std::sqrt(std::max(0.0, (q - s * s / c) / (c - 1))) : 0.0;
    } else {
        // Without any counted value, or with an unknown count, both figures become 0 and no longer
        // NaN.
        m_stats[MEAN] = 0;
        m_stats[STDDEV] = 0;
    }
}

// Reads the quartiles from the digest and turns its cumulative distribution into bin frequencies.
// It works only on a decoded estimator: if there are just encoded bytes, it stops after the
// derived figures, so call deSerializeCurrentQuantileEstimator first.
void NumericStats::computeQuartilesAndHistogram() {
    computeDerived();
    if (!m_quantileEstimator) return;
    const TDigest& digest = *m_quantileEstimator;
    m_stats[FIRSTQUARTILE] = digest.quantile(0.25);
    m_stats[MEDIAN] = digest.quantile(0.5);
    m_stats[THIRDQUARTILE] = digest.quantile(0.75);
    NumericAttributeBinData bins(getName(), m_stats[COUNT], m_stats[MIN], m_stats[MAX], m_stats[STDDEV],
                                 m_stats[MISSING], -1);
    // Limits the bins to a fifth of the compression, so 100 allows at most 20 bins. If the bin
    // object chose more, it is built again with the limit.
    const long cap = static_cast<long>(m_quantileCompression) / 5;
    const long count = std::min(bins.getNumBins(), cap);
    if (count != bins.getNumBins())
        bins = NumericAttributeBinData(getName(), m_stats[COUNT], m_stats[MIN], m_stats[MAX], m_stats[STDDEV],
                                       m_stats[MISSING], static_cast<double>(count));
    const double width = bins.getBinWidth();
    double r = 0;
    for (long i = 0; i < count; ++i) {
        const double lower = m_stats[MIN] + static_cast<double>(i) * width;
        const double upper = m_stats[MIN] + static_cast<double>(i + 1) * width;
        const double p = digest.cdf(upper);
        // A bin's share is the growth of the cumulative value since the previous bin: 0.2 and then
        // 0.5 with a count of 100 give frequencies of 20 and 30.
        double f = i == 0 ? p : p - r;
        // An infinite value gives the bin nothing and leaves r alone, so the next bin still
        // measures from the last usable value.
        if (std::isinf(p) && p > 0) f = 0;
        else r = p;
        // Adds at the middle of the bin, so rounding at an edge cannot move the weight to a
        // neighbour. Small dips in the distribution are cut to 0.
        bins.addValue(lower + (upper - lower) / 2, std::max(0.0, f) * m_stats[COUNT]);
    }
    m_binLabels = bins.getBinLabels();
    m_binFreqs = bins.getBinFreqs();
}

void NumericStats::serializeCurrentQuantileEstimator() {
    if (!m_quantileEstimator) return;
    std::vector<std::uint8_t> bytes;
    m_quantileEstimator->asSmallBytes(bytes);
    m_encodedTDigestEstimator = std::move(bytes);
}

void NumericStats::deSerializeCurrentQuantileEstimator() {
    if (!m_encodedTDigestEstimator) return;
    // Bytes that cannot be decoded leave the present estimator in place.
    if (auto digest = TDigest::fromBytes(*m_encodedTDigestEstimator))
        m_quantileEstimator = std::make_shared<TDigest>(std::move(*digest));
    // Dropped in either case, so the same bytes are not decoded again over values added later.
    m_encodedTDigestEstimator.reset();
}

void NumericStats::setHistogramData(const std::vector<std::string>& labels, const std::vector<double>& freqs) {
    // Empty labels clear a histogram that exists but do not create one, so a summary without bins
    // keeps m_binLabels unset.
    if (m_binLabels) {
        m_binLabels = labels;
        m_binFreqs = freqs;
    } else if (!labels.empty()) {
        m_binLabels = labels;
        m_binFreqs = freqs;
    }
}

// Writes one label per metric in index order. The three quartiles are left out together when none
// is known, and a histogram becomes one last label of label:frequency pairs joined by "!".
// attributeToStats relies on this layout.
std::vector<std::string> NumericStats::summaryLabels() const {
    std::vector<std::string> labels;
    const bool quartiles = !(missing(m_stats[FIRSTQUARTILE]) && missing(m_stats[MEDIAN]) && missing(m_stats[THIRDQUARTILE]));
    for (std::size_t i = 0; i < kMetricCount; ++i) {
        if (i >= FIRSTQUARTILE && !quartiles) continue;
        labels.push_back(makeAttributeValue(m_stats[i], kMetricNames[i]));
    }
    if (m_binLabels && !m_binLabels->empty()) {
        std::string histogram;
        for (std::size_t i = 0; i < m_binLabels->size(); ++i) {
            if (i > 0) histogram += "!";
            histogram += (*m_binLabels)[i] + ":" + fmt::format("{}", i < m_binFreqs->size() ? (*m_binFreqs)[i] : 0.0);
        }
        labels.push_back(histogram);
    }
    return labels;
}

std::shared_ptr<AttributeProperties> NumericStats::makeAttribute() const {
    return summaryAttribute(getName(), summaryLabels());
}

std::optional<NumericStats> NumericStats::attributeToStats(const AttributeProperties& s) {
    if (!s.isNominal()) {
        platform::alert("Stats Error", "Stats attribute is not nominal!", {"OK"});
        return std::nullopt;
    }
    const std::vector<std::string> labels = labelsOf(s);
    const std::size_t n = labels.size(), m = kMetricCount;
    // Two shapes are accepted: all metrics plus a histogram label, or the metrics without the
    // three quartiles and without a histogram. Any other number raises an alert and returns
    // nothing, so callers have to test the result.
    if (n != m + 1 && n != m - 3) {
        platform::alert("Stats Error",
                        fmt::sprintf("Was expecting there to be either %lu or %lu values in a summary attribute, but found %ld",
                                     static_cast<unsigned long>(m + 1), static_cast<unsigned long>(m - 3),
                                     static_cast<long>(n)),
                        {"OK"});
        return std::nullopt;
    }
    NumericStats stats(withoutPrefix(s.name(), true));
    const std::size_t metricLabels = n <= m ? n : n - 1;
    for (std::size_t i = 0; i < metricLabels; ++i) {
        const std::string& label = labels[i];
        // Cuts at the last underscore, so that a metric name may contain one itself.
        const auto cut = label.rfind('_');
        if (cut == std::string::npos) continue;
        const auto index = metricIndex(std::string_view(label).substr(0, cut));
        if (index && *index < n) stats.m_stats[*index] = toValue(label, kMetricNames[*index]);
    }
    stats.m_moments = momentsOf(stats.m_stats);
    if (n > m) {
        std::vector<std::string> binLabels;
        std::vector<double> freqs;
        std::string_view rest = labels.back();
        while (!rest.empty()) {
            const auto bang = rest.find('!');
            // When no "!" is left, substr takes the rest as the final piece. Thus "a:3!b:5" yields
            // the labels a and b with the frequencies 3 and 5.
            const std::string_view piece = rest.substr(0, bang);
            const auto colon = piece.find(':');
            binLabels.emplace_back(piece.substr(0, colon));
            freqs.push_back(colon == std::string_view::npos ? 0.0 : readNumber(piece.substr(colon + 1)));
            if (bang == std::string_view::npos) break;
            rest.remove_prefix(bang + 1);
        }
        stats.setHistogramData(binLabels, freqs);
    }
    return stats;
}

// ---- nominal --------------------------------------------------------------------------------------

void NominalStats::add(std::optional<std::string_view> label, double weight) {
    // No label means a missing value, which is kept apart from the labels and so can never become
    // the mode.
    if (!label) {
        m_numMissing += weight;
        return;
    }
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        if (m_labels[i] == *label) {
            m_weights[i] += weight;
            return;
        }
    m_labels.emplace_back(*label);
    m_weights.push_back(weight);
}

double NominalStats::getWeight(const std::string& label) const {
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        if (m_labels[i] == label) return m_weights[i];
    return 0;
}

// Weights compare exactly: the first label of the greatest weight wins.
long NominalStats::getMode() const {
    long mode = -1;
    // Starts below zero so that a label of weight 0 can still be the mode; without labels the
    // result stays -1.
    double best = -1;
    for (std::size_t i = 0; i < m_weights.size(); ++i)
        if (m_weights[i] > best) {
            best = m_weights[i];
            mode = static_cast<long>(i);
        }
    return mode;
}

std::string NominalStats::getModeLabel() const {
    const long mode = getMode();
    return mode < 0 ? std::string() : m_labels[static_cast<std::size_t>(mode)];
}

std::shared_ptr<AttributeProperties> NominalStats::makeAttribute() const {
    // The labels keep the order in which they were first seen, and the missing weight always comes
    // last, even when it is 0.
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < m_labels.size(); ++i) labels.push_back(m_labels[i] + "_" + numberText(m_weights[i]));
    labels.push_back(std::string(kMissingLabel) + "_" + numberText(m_numMissing));
    return summaryAttribute(getName(), std::move(labels));
}

std::optional<NominalStats> NominalStats::attributeToStats(const AttributeProperties& s) {
    if (!s.isNominal()) {
        platform::alert("Stats Error", "Stats attribute is not nominal!", {"Ok"});
        return std::nullopt;
    }
    NominalStats stats(s.name());
    for (const auto& label : labelsOf(s)) {
        // The weight follows the last underscore, so "a_b_3" reads as label a_b with weight 3.
        const auto cut = label.rfind('_');
        const double weight = cut == std::string::npos ? kNaN : readNumber(std::string_view(label).substr(cut + 1));
        if (cut == std::string::npos || std::isnan(weight)) {
            platform::alert("Nominal Stats Error", "Can't read the weight of the summary label \"" + label + "\"", {"Ok"});
            // One unreadable weight rejects the whole summary, since a partial one would give
            // wrong totals.
            return std::nullopt;
        }
        const std::string data = label.substr(0, cut);
        stats.add(data == kMissingLabel ? std::nullopt : std::optional<std::string>(data), weight);
    }
    return stats;
}

// ---- string ---------------------------------------------------------------------------------------

StringStats::StringStats(std::string name) : m_stringLengthStats(name), m_wordStats(name) {
    setName(std::move(name));
}

// Counts runs of characters between delimiters. Apostrophe and hyphen are delimiters, so "don't"
// counts as two words, while "=" is not one, so "a=b" counts as one.
long StringStats::countWords(std::string_view text) {
    static const icu::UnicodeString separators = icu::UnicodeString::fromUTF8(
        "!\"#$%&'()*+,-./:;<>?@[\\]^_{|}~\u00A9\u00AE\u2014\u2019\u201C\u201D\u2122\uFFFC");
    const auto isDelimiter = [](UChar32 c) {
        return separators.indexOf(c) >= 0 || c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 ||
               c == 0x2029 || u_charType(c) == U_SPACE_SEPARATOR;
    };
    const auto s = icu::UnicodeString::fromUTF8(text);
    long words = 0;
    bool inWord = false;
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        // Steps by one or two UTF-16 units, so a character outside the basic plane is read once
        // and whole.
        i += U16_LENGTH(c);
        if (isDelimiter(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

void StringStats::update(std::optional<std::string_view> text, double w) {
    // An empty text counts as missing. The NaN sent to both parts raises their MISSING too, which
    // keeps the three counts in step.
    if (!text || text->empty()) {
        m_missingCount += w;
        m_stringLengthStats.update(kNaN, w, false, false);
        m_wordStats.update(kNaN, w, false, false);
        return;
    }
    // The length is in UTF-16 units, not bytes or characters: "é" as a single code point counts 1,
    // most emoji at least 2.
    const double length = icu::UnicodeString::fromUTF8(*text).length();
    m_stringLengthStats.update(length, w, false, false);
    m_wordStats.update(static_cast<double>(countWords(*text)), w, false, false);
}

void StringStats::addMissing(double weight) {
    addTo(m_stringLengthStats.getStats()[MISSING], weight);
    addTo(m_wordStats.getStats()[MISSING], weight);
    m_missingCount += weight;
}

void StringStats::mergeWith(const StringStats& other) {
    m_stringLengthStats.mergeWith(other.m_stringLengthStats);
    m_wordStats.mergeWith(other.m_wordStats);
    m_missingCount += other.m_missingCount;
}

void StringStats::computeDerived() {
    m_stringLengthStats.computeDerived();
    m_wordStats.computeDerived();
}

std::shared_ptr<AttributeProperties> StringStats::makeAttribute() const {
    std::vector<std::string> labels;
    // The prefixes keep two sets of the same metric names apart within one attribute; decoding
    // sorts the labels by them and cuts them off again.
    for (const auto& label : m_stringLengthStats.summaryLabels()) labels.push_back("strlen_" + label);
    for (const auto& label : m_wordStats.summaryLabels()) labels.push_back("wordc_" + label);
    return summaryAttribute(getName(), std::move(labels));
}

std::optional<StringStats> StringStats::attributeToStats(const AttributeProperties& s) {
    std::vector<std::string> lengths, words;
    for (const auto& label : labelsOf(s)) {
        if (label.starts_with("strlen_")) lengths.push_back(label.substr(7));
        else if (label.starts_with("wordc_")) words.push_back(label.substr(6));
    }
    StringStats stats(withoutPrefix(s.name(), false));
    // Each set is wrapped in a temporary nominal attribute so that the numeric decoder can read
    // it. If one set cannot be read, that part stays empty and the other is still used.
    if (auto decoded = NumericStats::attributeToStats(*AttributeProperties::nominal(s.name(), lengths))) {
        decoded->setName(stats.getName());
        stats.m_stringLengthStats = std::move(*decoded);
    }
    if (auto decoded = NumericStats::attributeToStats(*AttributeProperties::nominal(s.name(), words))) {
        decoded->setName(stats.getName());
        stats.m_wordStats = std::move(*decoded);
    }
    // Both parts record the same missing weight, so the one from the lengths is enough.
    stats.m_missingCount = stats.m_stringLengthStats.getStats()[MISSING];
    return stats;
}

}  // namespace norvatek
