// Summary attributes, histogram bins and the attribute statistics with their encodings.

#include "bigdata/BigStats.h"
#include "bigdata/NumericAttributeBinData.h"
#include "bigdata/QuantileCalculator.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/AttributeProperties.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace norvatek;
using namespace norvatek::summary;

namespace {
// Returns the labels in index order, so comparing two results with EXPECT_EQ checks the order of
// an attribute's values as well as their text.
std::vector<std::string> labels(const AttributeProperties& a) {
    std::vector<std::string> out;
    for (long i = 0; i < a.numValues(); ++i) out.push_back(a.value(i));
    return out;
}
bool hasLabel(const AttributeProperties& a, const std::string& label) {
    const auto all = labels(a);
    return std::find(all.begin(), all.end(), label) != all.end();
}
}  // namespace

TEST(SummaryAttributes, MetricLabels) {
    // A label is the metric's name, an underscore and the value with six decimals, so 12 becomes
    // count_12.000000. NaN and infinities print as words, and toValue reads nan back as NaN.
    EXPECT_EQ(makeAttributeValue(12, "count"), "count_12.000000");
    EXPECT_EQ(makeAttributeValue(NAN, "mean"), "mean_nan");
    EXPECT_EQ(makeAttributeValue(-INFINITY, "min"), "min_-inf");
    // The metric is asked for as stddev while the label spells it stdDev; the value must be read
    // all the same.
    EXPECT_DOUBLE_EQ(toValue("stdDev_1.414214", "stddev"), 1.414214);
    EXPECT_TRUE(std::isnan(toValue("mean_nan", "mean")));

    // The eight values of a summary without quartiles or histogram.
    const auto eight = AttributeProperties::nominal(
        "zorid_summary_x", {"count_2.000000", "sum_4.000000", "sumSq_10.000000", "min_1.000000", "max_3.000000",
                            "missing_0.000000", "mean_2.000000", "stdDev_1.414214"});
    EXPECT_EQ(valueFromAttribute(eight.get(), "sum"), 4.0);  // not sumSq
    EXPECT_EQ(valueFromAttribute(eight.get(), "sumSq"), 10.0);
    // A metric the summary knows but does not hold, such as the median here, reads as NaN; a name
    // that is no metric reads as 0. Callers can't take 0 as proof that the value was present.
    EXPECT_TRUE(std::isnan(valueFromAttribute(eight.get(), "median")));
    EXPECT_EQ(valueFromAttribute(eight.get(), "nothing"), 0.0);
    EXPECT_TRUE(std::isnan(valueFromAttribute(nullptr, "firstQuartile")));
}

TEST(NumericAttributeBinData, BinsByTheRule) {
    // A maxBins of -1 leaves the number of bins to the rule, which finds five here: 10 / 5 gives
    // the width 2. With 3 the range splits into thirds, and the labels round the cutpoints to
    // three decimals while the width stays exact.
    const struct {
        double maxBins;
        std::vector<std::string> labels;
        double width;
    } cases[] = {
        {-1, {"2]", "4]", "6]", "8]", "10]"}, 2.0},
        {3, {"3.333]", "6.667]", "10]"}, 10.0 / 3},
    };
    for (const auto& c : cases) {
        NumericAttributeBinData bins("x", 100, 0, 10, 2.9, 0, c.maxBins);
        EXPECT_EQ(bins.getBinLabels(), c.labels);
        EXPECT_DOUBLE_EQ(bins.getBinWidth(), c.width);
    }
    NumericAttributeBinData three("x", 100, 0, 10, 2.9, 0, 3);
    EXPECT_EQ(three.getBinCutpoints().back(), 10.0);
    // The last bin takes every value up to the maximum; past it nothing.
    for (double v : {-1.0, 3.3333333, 10.0, 10.5, double(NAN)}) three.addValue(v, 1);
    // Traced by bin: -1 falls in the first, as there is no lower bound. So does 3.3333333, because
    // it is compared with the exact cutpoint 10/3 and not with the label's 3.333. The maximum 10
    // goes to the last bin; 10.5 and NaN go nowhere.
    EXPECT_EQ(three.getBinFreqs(), (std::vector<double>{2, 0, 1}));
    EXPECT_EQ(NumericAttributeBinData("x", 100, 0, 10, 0, 0, -1).getNumBins(), 1);   // zero deviation
    EXPECT_EQ(NumericAttributeBinData("x", NAN, 0, 10, 2, 0, -1).getNumBins(), 0);   // no count
    // Called directly with NaN as its second argument the rule answers one bin, although the
    // constructor above makes no bins from a NaN count.
    EXPECT_EQ(NumericAttributeBinData::numBinsHeuristic(2, NAN, 0, 10, 15), 1);
    EXPECT_EQ(NumericAttributeBinData("x", 0, 0, 10, 2, 0, -1).getNumBins(), 0);

    NumericAttributeBinData fromLabels;
    // Here the cutpoints are parsed from the labels. The width is the distance between the two,
    // 1.25 - 0.5 = 0.75, and not the range divided by the number of bins.
    fromLabels.setup("x", 3, 0, 2, 1, 0, std::vector<std::string>{"0.5]", "1.25]"}, std::vector<double>{1, 2}, 5);
    EXPECT_EQ(fromLabels.getBinCutpoints(), (std::vector<double>{0.5, 1.25}));
    EXPECT_DOUBLE_EQ(fromLabels.getBinWidth(), 0.75);

    // The recorder has to exist before the call whose alert it should catch.
    platform::RecordingAlerts alerts;
    // Two bins can't take in three: aggregate returns false and the alert names the receiving
    // attribute, x.
    EXPECT_FALSE(fromLabels.aggregate(three));
    EXPECT_TRUE(alerts.contains("Numeric Binning Error", "Can't aggregate histogram data for attribute x - differing numbers of bins"));
}

TEST(NumericStats, UpdatesDerivedValuesAndEncoding) {
    NumericStats stats("x");
    stats.update(1, 1, false, false);
    stats.update(3, 1, false, false);
    auto header = stats.makeAttribute();
    EXPECT_EQ(header->name(), "zorid_summary_x");
    EXPECT_EQ(header->numValues(), 8);
    EXPECT_TRUE(hasLabel(*header, "count_2.000000"));
    EXPECT_TRUE(hasLabel(*header, "mean_nan"));  // a map task's header: derived values not computed
    // The mean and the deviation stay NaN until computeDerived runs, so it must come before
    // makeAttribute when the labels should carry them. The deviation divides by the count less
    // one: sqrt((1 + 1) / 1) = 1.414214.
    stats.computeDerived();
    header = stats.makeAttribute();
    EXPECT_TRUE(hasLabel(*header, "mean_2.000000"));
    EXPECT_TRUE(hasLabel(*header, "stdDev_1.414214"));

    NumericStats zeros("z");
    // With the third argument true a zero counts as missing with its weight, and NaN is missing
    // too: 2 + 1 = 3. The count stays NaN because no value was taken, yet the mean then computes
    // to 0.
    zeros.update(0, 2, true, false);
    zeros.update(NAN, 1, false, false);
    EXPECT_EQ(zeros.getStats()[MISSING], 3);
    EXPECT_TRUE(std::isnan(zeros.getStats()[COUNT]));
    zeros.computeDerived();
    EXPECT_EQ(zeros.getStats()[MEAN], 0);

    // Weights below 1 count 1 in the digest, fractions are cut.
    NumericStats weighted("w");
    weighted.update(5, 0.4, false, true, 1);
    weighted.update(6, 2.7, false, true, 1);
    // The weight 0.4 is raised to 1 and 2.7 is cut to 2, so the digest holds 3.
    EXPECT_EQ(weighted.getQuantileEstimator()->size(), 3);
}

// Chunks of values far from 0 merged in any split: the standard deviation is that of the values (the 1000
// whole numbers origin + 1 .. origin + 1000 are exact in doubles up to 1e15; their deviation is that of
// 1..1000, sqrt(1000 * 1001 / 12)). It came from the sum of squares less the squared sum over the count,
// which cancels: two digits lost at 1e9, none left at 1e12.
TEST(NumericStats, ChunksFarFromZeroKeepTheirSpread) {
    // About 288.82. The cases' tolerances are relative to it, hence the multiplication in the
    // check below.
    const double sd = std::sqrt(1000.0 * 1001.0 / 12.0);
    // At 1e15 the chunks' means themselves are known to 1/8 only (the spacing of doubles there).
    const std::pair<double, double> cases[] = {
        {0.0, 1e-12}, {1e6, 1e-12}, {1.7e9, 1e-10}, {1e12, 1e-9}, {1e15, 1e-5}};
    for (const auto& [origin, tolerance] : cases)
        for (const std::size_t chunks : {1u, 3u, 7u}) {
            SCOPED_TRACE(std::to_string(origin) + " in " + std::to_string(chunks) + " chunks");
            std::vector<NumericStats> parts(chunks, NumericStats("t"));
            // The multiplier scatters neighbouring values: with three chunks k = 1, 2, 3 go to the
            // parts 2, 1 and 0. It shares no factor with 3 or 7, so no part stays empty and each
            // one spans nearly the whole range.
            for (int k = 1; k <= 1000; ++k)
                parts[static_cast<std::size_t>(k * 7919) % chunks].update(origin + k, 1, false, false);
            // Starts with no values, so the first merge also covers joining a filled summary to an
            // empty one.
            NumericStats all("t");
            for (const auto& part : parts) all.mergeWith(part);
            all.computeDerived();
            EXPECT_EQ(all.getStats()[COUNT], 1000);
            EXPECT_NEAR(all.getStats()[MEAN], origin + 500.5, 1e-12 * (origin + 500.5));
            EXPECT_NEAR(all.getStats()[STDDEV], sd, tolerance * sd);
            // A part read back from its label keeps the spread its labels print, where its sums lost it.
            NumericStats written = parts.front();
            written.computeDerived();
            const auto decoded = NumericStats::attributeToStats(*written.makeAttribute());
            ASSERT_TRUE(decoded.has_value());
            NumericStats again = *decoded;
            again.computeDerived();
            // The labels print six decimals, which can move the deviation by up to 5e-7; the
            // absolute bound of 1e-6 leaves room for that.
            EXPECT_NEAR(again.getStats()[STDDEV], written.getStats()[STDDEV], 1e-6);
        }
}

TEST(NumericStats, QuartilesAndHistogramRoundTrip) {
    NumericStats stats("v", 50);
    // Each whole number from 0 to 99 comes ten times, so the true median is 49.5. The fourth
    // argument feeds the digest that the quartiles and the histogram are computed from.
    for (int i = 0; i < 1000; ++i) stats.update(i % 100, 1, false, true, 3);
    stats.computeQuartilesAndHistogram();
    const auto attribute = stats.makeAttribute();
    // The eight basic values and four more for the quartiles and the histogram.
    ASSERT_EQ(attribute->numValues(), 12);
    EXPECT_NEAR(stats.getStats()[MEDIAN], 49.5, 2.0);
    ASSERT_TRUE(stats.getHistogramBinLabels());
    EXPECT_LE(stats.getHistogramBinLabels()->size(), 10u);
    double total = 0;
    for (double f : *stats.getHistogramFrequencies()) total += f;
    // The bins have to account for the weight of the 1000 updates; a value lost at either end of
    // the range would show here.
    EXPECT_NEAR(total, 1000, 1e-6);

    const auto back = NumericStats::attributeToStats(*attribute);
    ASSERT_TRUE(back.has_value());
    // The name comes back without the zorid_summary_ prefix, which makeAttribute puts on again.
    // Encoding the decoded summary must give the same labels without computing anything anew.
    EXPECT_EQ(back->getName(), "v");
    EXPECT_EQ(back->makeAttribute()->numValues(), 12);
    EXPECT_EQ(labels(*back->makeAttribute()), labels(*attribute));

    const auto bins = NumericAttributeBinData::fromSummaryAttribute("v", *attribute, 5);
    EXPECT_EQ(bins.getBinLabels(), *stats.getHistogramBinLabels());  // its own bins, not the rule's

    platform::RecordingAlerts alerts;
    // Without its last label the attribute has 11 values, which fits neither the short form nor
    // the long one. Decoding then gives an empty optional and an alert instead of a partly filled
    // summary.
    auto eleven = labels(*attribute);
    eleven.pop_back();
    EXPECT_FALSE(NumericStats::attributeToStats(*AttributeProperties::nominal("zorid_summary_v", eleven)));
    EXPECT_TRUE(alerts.contains("Stats Error",
                                "Was expecting there to be either 12 or 8 values in a summary attribute, but found 11"));
    EXPECT_FALSE(NumericStats::attributeToStats(*AttributeProperties::numeric("zorid_summary_v")));
    EXPECT_TRUE(alerts.contains("Stats Error", "Stats attribute is not nominal!"));
}

TEST(NominalStats, WeightsModeAndRoundTrip) {
    NominalStats stats("city");
    stats.add(std::string("new_york"), 3);
    stats.add(std::string("paris"), 3);
    // An empty optional stands for a missing value; its weight is kept apart and takes no part in
    // the mode.
    stats.add(std::nullopt, 2);
    EXPECT_EQ(stats.getModeLabel(), "new_york");  // the first of equal weights
    // Cut to whole numbers both weights would be 1 and the tie would go to a.
    NominalStats fractions("f");
    fractions.add(std::string("a"), 1.4);
    fractions.add(std::string("b"), 1.6);
    EXPECT_EQ(fractions.getModeLabel(), "b");  // weights compare exactly
    const auto attribute = stats.makeAttribute();
    // The missing weight comes last, under its own label.
    EXPECT_EQ(labels(*attribute),
              (std::vector<std::string>{"new_york_3.000000", "paris_3.000000", "**missing**_2.000000"}));
    const auto back = NominalStats::attributeToStats(*attribute);
    ASSERT_TRUE(back.has_value());
    // The name itself contains an underscore, so the weight must be split off at the last one:
    // new_york and 3.000000.
    EXPECT_EQ(back->getWeight("new_york"), 3);
    EXPECT_EQ(back->getNumMissing(), 2);
    // Unlike the numeric and string summaries, this one keeps the prefix in the decoded name.
    EXPECT_EQ(back->getName(), "zorid_summary_city");

    platform::RecordingAlerts alerts;
    // Without an underscore there is no weight to split off, and the whole attribute is refused.
    EXPECT_FALSE(NominalStats::attributeToStats(*AttributeProperties::nominal("zorid_summary_c", {"nounderscore"})));
    EXPECT_TRUE(alerts.contains("Nominal Stats Error"));
}

TEST(StringStats, LengthsWordsAndRoundTrip) {
    // Punctuation, underscores and hyphens separate words, so x_y-z holds three; blanks alone hold
    // none, and letters outside ASCII form words too.
    const struct {
        const char* text;
        long words;
    } cases[] = {{"a, b", 2}, {"one", 1}, {"  ", 0}, {"x_y-z", 3}, {"é é", 2}};
    for (const auto& c : cases) EXPECT_EQ(StringStats::countWords(c.text), c.words) << c.text;

    StringStats stats("s");
    stats.update(std::string("a, b"), 1);
    stats.update(std::string(""), 1);
    stats.update(std::nullopt, 2);
    stats.computeDerived();
    // The first text has four characters and two words. The empty string counts as missing with
    // its weight of 1, which together with the absent value's 2 gives 3.
    EXPECT_EQ(stats.getStringLengthStats().getStats()[SUM], 4);
    EXPECT_EQ(stats.getWordCountStats().getStats()[SUM], 2);
    EXPECT_EQ(stats.missingCount(), 3);
    const auto attribute = stats.makeAttribute();
    // Eight values for the lengths and eight for the word counts, in one attribute.
    EXPECT_EQ(attribute->numValues(), 16);
    const auto back = StringStats::attributeToStats(*attribute);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->getName(), "s");
    EXPECT_EQ(back->missingCount(), 3);
    EXPECT_EQ(labels(*back->makeAttribute()), labels(*attribute));
}

TEST(QuantileCalculator, FeedsCellsAndReadsByName) {
    auto header = InstancesDataset::create(
        "ZoridDataset", {AttributeProperties::numeric("a"), AttributeProperties::nominal("b", {"x", "y"})});
    QuantileCalculator calculator(header, {0.25, 0.5, 0.75});
    // The map's key is the attribute's index. Each calculator gets bins of its own because updates
    // add to them.
    calculator.setHistogramMap({{0, NumericAttributeBinData("a", 7, 1, 5, 1.4, 0, 4)}});
    // An infinite value is missing to the quantiles and the histogram, as to every summary: "Inf" was fed.
    for (const char* cell : {"5", " 1 ", "", "  ", " ? ", "abc", "Inf", "4", "-Infinity", "2", "inf", "3"})
        calculator.update({cell, "x"}, "?");
    // The same values as rows.
    QuantileCalculator ofRows(header, {0.25, 0.5, 0.75});
    ofRows.setHistogramMap({{0, NumericAttributeBinData("a", 7, 1, 5, 1.4, 0, 4)}});
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The second value, 0, is the index of the label x.
    for (const double v : {5.0, 1.0, inf, 4.0, -inf, 2.0, std::nan(""), 3.0}) ofRows.update(*Instance::make(1, {v, 0}));
    for (const QuantileCalculator* fedWith : {&calculator, &ofRows}) {
        const auto median = fedWith->getQuantile("a", 0.5);
        ASSERT_TRUE(median.has_value());
        // Five of the twelve cells are numbers once trimmed: 5, 1, 4, 2 and 3. Their median is 3,
        // and the histogram must have received the same five.
        EXPECT_EQ(*median, 3.0);  // blank, missing, infinite and text cells were skipped, not fed as 0
        double fed = 0;
        for (double f : fedWith->histogramMap().at(0).getBinFreqs()) fed += f;
        EXPECT_EQ(fed, 5);
    }

    platform::RecordingAlerts alerts;
    EXPECT_FALSE(calculator.getQuantiles("zzz").has_value());
    EXPECT_TRUE(alerts.contains("Quantile Calculator Error", "Unknown attribute:  zzz"));
    EXPECT_FALSE(calculator.getQuantiles("b").has_value());
    EXPECT_TRUE(alerts.contains("Quantile Calculator Error", "Attribute:  b is not numeric"));
    // Just the quantiles given to the constructor can be read; another one is refused, not
    // estimated.
    EXPECT_FALSE(calculator.getQuantile("a", 0.9).has_value());
    EXPECT_TRUE(alerts.contains("Quantile Calculator Error", "We haven't computed quantile:  0.900000"));
    // Without a histogram map the numeric attribute at index 0 has no bins, which update reports
    // by an alert.
    QuantileCalculator unbinned(header, {0.5});
    unbinned.update({"1", "x"}, "?");
    EXPECT_TRUE(alerts.contains("Quantile Calculator Error", "No bin data for attribute at index: 0"));
}
