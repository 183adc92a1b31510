// The distribution object: creation, the test catalogue, moments (with NIST StRD univariate data) and
// the class-level segment state.
#include "distributions/ZoridStatDistributions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "DistributionsTestSupport.h"
#include "FreshProcess.h"
#include "LocaleFree.h"
#include "distributions/TestCatalogue.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

using test::relativelyClose;

// Ends with a slash, so callers append a bare file name such as "NumAcc1.dat" directly.
const std::string kFixtures = std::string(NORVATEK_FIXTURES_DIR) + "/distributions/";

// The display names the test dispatcher recognises: forty tests and the two survival tests.
const std::set<std::string> kDispatcherTests = {
    "McNemar Test",
    "Chi-Square Test of Homogeneity for Proportions",
    "Chi-Square Test of Variance: One Sample - Known Distribution",
    "Chi-Square Test of Variance: One Sample - Known Variance",
    "F-Test of Variance: Two Samples",
    "T-Test: Paired Samples With Equal Variances",
    "T-Test: Independent Two Samples With Equal Variances",
    "T-Test: Independent Two Samples With Unequal Variances",
    "T-Test: Two Paired Samples With Unequal Variances",
    "T-Test: One Sample With Known Mean",
    "Z-Test for Proportion",
    "Z-Test for Means: Known Variance",
    "Z-Test for Means: Unknown Variance",
    "Chi-Square Goodness of Fit",
    "Chi-square Test: Two Samples",
    "Chi-square Test: Multiple Samples",
    "Cramer V",
    "Friedman Ranks Test: Two-Way",
    "Fisher Exact Test: 2x2 or IxJ Table",
    "Kendall's Tau: Two samples",
    "Kendall's Tau: Contingency Table",
    "Kolmogorov Smirnov: One Sample - Normality Test",
    "Kolmogorov Smirnov: Two Samples - Same Distribution",
    "Kolmogorov Smirnov: Uniform Theoretical Model",
    "Kolmogorov Smirnov: Two 2-Dimensional Samples",
    "Kruskal-Wallis Test",
    "Mann-Whitney U Test",
    "Pearson Test-Linear Correlation",
    "Pearson-Product-Moment: Two Samples Correlation",
    "Pearson product-moment correlation matrix: k Samples",
    "Pearson-Product-Moment Cross-Correlation Matrix",
    "Pearson Correlation Coefficient Test",
    "Sign Test: One Sample",
    "Spearman Rank-Order Correlation Coefficient",
    "Spearman Rank-Correlation Coefficient: Two Samples",
    "Spearman Rank-Correlation Matrix",
    "Spearman Rank-Cross Correlation Matrix",
    "Spearman Rank Correlation Coefficient Test",
    "Wilcoxon-Signed Rank Test",
    "Wilcoxon-Signed Rank Test: Paired Samples",
    "Survival: Log Rank-Mantel-Haenszel",
    "Survival: Wilcoxon-Gehan-Breslow-Peto-Peto",
};

// Gathers only the member names of a JSON object. The std::set drops the file order of
// ordered_json, so two catalogues compare equal whatever order they list their tests in, and the
// result is sorted as std::set_intersection needs.
std::set<std::string> keys(const nlohmann::ordered_json& object) {
    std::set<std::string> out;
    for (const auto& [key, value] : object.items()) out.insert(key);
    return out;
}

// Pins the state before any calculation. The collections are empty and the flag is clear, and the
// result record already holds the whole merged catalogue, name by name, with descriptions where
// results will later go.
TEST(ZoridStatDistributions, NewInstance) {
    ZoridStatDistributions d;
    EXPECT_FALSE(d.errorFlag());
    EXPECT_EQ(d.probabilityX(), 0.0);
    EXPECT_TRUE(d.pointsForProbabilityDensity().empty());
    EXPECT_TRUE(d.pointsForCumulativeDensity().empty());
    EXPECT_TRUE(d.intervalProbabilities().empty());
    // Median and two-tailed probability are optionals, so "not computed yet" stays distinct from a
    // computed 0; probabilityX has no such state and simply starts at 0.
    EXPECT_FALSE(d.median().has_value());
    EXPECT_FALSE(d.twoTailsProb().has_value());
    EXPECT_TRUE(d.covarianceMatrix().empty());
    EXPECT_TRUE(d.segmentKeysData().empty());
    EXPECT_EQ(d.natt(), 0);
    EXPECT_EQ(d.statisticsDict(), *TestCatalogue::shared().merged());
}

// Ties the catalogue to kDispatcherTests in both directions: a test added to or renamed in only
// one of them fails the set comparison. The list above has to change together with the catalogue.
TEST(ZoridStatDistributions, CatalogueResourceNamesExactlyTheDispatcherTests) {
    const TestCatalogue& catalogue = TestCatalogue::shared();
    const std::set<std::string> parametric = keys(catalogue.parametric());
    const std::set<std::string> nonParametric = keys(catalogue.nonParametric());
    std::set<std::string> both;
    // The overlap has to be looked for in the two separate lists. In the merged object a name
    // present in both would appear once, and the comparison with kDispatcherTests would still
    // pass.
    std::set_intersection(parametric.begin(), parametric.end(), nonParametric.begin(), nonParametric.end(),
                          std::inserter(both, both.begin()));
    EXPECT_TRUE(both.empty());
    EXPECT_EQ(keys(*catalogue.merged()), kDispatcherTests);
    for (const auto& [name, description] : catalogue.merged()->items())
        EXPECT_TRUE(description.is_string() && !description.get<std::string>().empty()) << name;
}

// Uses a fixture in which "Shared Test" has an entry in both lists. The union has 3 members
// because the shared name counts once, and its text is the parametric one.
TEST(ZoridStatDistributions, CatalogueUnionLetsParametricEntriesWin) {
    const TestCatalogue catalogue = TestCatalogue::read(kFixtures + "CatalogueOverlap.plist");
    const nlohmann::ordered_json& merged = *catalogue.merged();
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged["Shared Test"], "from the parametric list");
    EXPECT_EQ(merged["Sign Test: One Sample"], "rank-free");
    EXPECT_EQ(merged["Z-Test for Proportion"], "normal");
    // A path that does not exist and a file that exists but is no property list (the NumAcc1 data
    // read further down) both end in NorvatekError, so a caller has a single type to catch.
    EXPECT_THROW(TestCatalogue::read(kFixtures + "no-such-file.plist"), NorvatekError);
    EXPECT_THROW(TestCatalogue::read(kFixtures + "NumAcc1.dat"), NorvatekError);
}

// Storing a result replaces the description string under that test's name with an object of
// labelled values. The change must stay in the one instance: the second object and a newly built
// one still hold the string, so the shared catalogue was not written to.
TEST(ZoridStatDistributions, ResultRecordIsPerInstance) {
    ZoridStatDistributions first, second;
    first.setStatisticsEntry("Sign Test: One Sample", {{"Median Value:", 3.0}});
    EXPECT_EQ(first.statisticsDict()["Sign Test: One Sample"]["Median Value:"], 3.0);
    EXPECT_TRUE(second.statisticsDict()["Sign Test: One Sample"].is_string());
    EXPECT_EQ(ZoridStatDistributions().statisticsDict(), second.statisticsDict());
    // The entry was replaced under an existing key, not added, so the number of entries is
    // unchanged.
    EXPECT_EQ(first.statisticsDict().size(), second.statisticsDict().size());
}

// For 1 to 4 the deviations are -1.5, -0.5, 0.5 and 1.5. Their squares sum to 5, divided by n - 1
// = 3 for the variance; their absolute values sum to 4, divided by n = 4 for the average
// deviation.
TEST(ZoridStatDistributions, MomentsOfSmallSamples) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    d.calculateMoments(std::vector<double>{1, 2, 3, 4});
    EXPECT_DOUBLE_EQ(d.average(), 2.5);
    EXPECT_DOUBLE_EQ(d.variance(), 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(d.stdDeviation(), std::sqrt(5.0 / 3.0));
    EXPECT_DOUBLE_EQ(d.aveDeviation(), 1.0);
    // The expected value is 0, where the few-ulp margin of EXPECT_DOUBLE_EQ gives practically no
    // room for rounding, hence an absolute tolerance.
    EXPECT_NEAR(d.skewness(), 0.0, 1e-15);
    // Excess kurtosis with the n - 1 variance: the fourth powers sum to 10.25, and 10.25 / (4 *
    // (5/3)^2) - 3 = 0.9225 - 3 = -2.0775.
    EXPECT_DOUBLE_EQ(d.kurtosis(), -2.0775);
    EXPECT_DOUBLE_EQ(*d.median(), 2.5);
    // Quartiles interpolate at position (n - 1) p of the sorted values, counted from 0: 3 * 0.25 =
    // 0.75 lies three quarters of the way from 1 to 2, giving 1.75.
    EXPECT_DOUBLE_EQ(*d.firstQuartile(), 1.75);
    EXPECT_DOUBLE_EQ(*d.thirdQuartile(), 3.25);

    d.calculateMoments(std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9});
    EXPECT_DOUBLE_EQ(d.average(), 5.0);
    EXPECT_DOUBLE_EQ(d.variance(), 32.0 / 7.0);
    EXPECT_DOUBLE_EQ(d.aveDeviation(), 1.5);
    EXPECT_DOUBLE_EQ(*d.median(), 4.5);
    EXPECT_DOUBLE_EQ(*d.firstQuartile(), 4.0);
    // Position 7 * 0.75 = 5.25 lies a quarter of the way from the sixth value, 5, to the seventh,
    // 7: 5.5.
    EXPECT_DOUBLE_EQ(*d.thirdQuartile(), 5.5);
    EXPECT_TRUE(alerts.empty());
}

// Values near 1e200 (whose squares overflow) or 1e-200 (whose squares vanish) were refused as a sample of
// zero variance, the mean left blank. R: mean(1:4 * 1e200) is 2.5e200, var(1:4 * 1e200) Inf; the other
// figures are those of 1:4 scaled, skewness and kurtosis unchanged.
TEST(ZoridStatDistributions, MomentsOfValuesFarFromOne) {
    platform::RecordingAlerts alerts;
    for (const double scale : {1e200, 1e-200}) {
        SCOPED_TRACE(scale);
        ZoridStatDistributions d;
        ASSERT_TRUE(d.calculateMoments(std::vector<double>{1 * scale, 2 * scale, 3 * scale, 4 * scale}));
        EXPECT_DOUBLE_EQ(d.average() / scale, 2.5);
        // The standard deviation must not be taken as the root of variance(), which is infinite or
        // 0 at these scales; it has to be formed from scaled values and stay finite.
        EXPECT_DOUBLE_EQ(d.stdDeviation() / scale, std::sqrt(5.0 / 3.0));
        EXPECT_DOUBLE_EQ(d.aveDeviation() / scale, 1.0);
        EXPECT_NEAR(d.skewness(), 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(d.kurtosis(), -2.0775);
        EXPECT_DOUBLE_EQ(*d.median() / scale, 2.5);
        // 5/3 times 1e400 lies beyond the double range, 5/3 times 1e-400 below it.
        EXPECT_EQ(d.variance(), scale > 1 ? std::numeric_limits<double>::infinity() : 0.0);
    }
    EXPECT_TRUE(alerts.empty());
}

// A text counts by the number it begins with, so "4.5kg" is 4.5. Read as zeros, the two texts
// without a number would pull the mean from 16 / 4 = 4 down to 16 / 6.
TEST(ZoridStatDistributions, TextsAreReadByTheirLeadingNumberAndOtherTextsAreMissing) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    // "abc" and "" are missing, not 0: the moments are those of 3.5, 2, 4.5 and 6.
    d.calculateMoments(std::vector<std::string>{"3.5", "2", "abc", "4.5kg", "", "6"});
    EXPECT_DOUBLE_EQ(d.average(), 4.0);
    EXPECT_DOUBLE_EQ(*d.median(), 4.0);
    EXPECT_TRUE(alerts.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN in a numeric column is treated like an unreadable text: it leaves the count as well as
    // the sum, so the mean is (1 + 3) / 2.
    d.calculateMoments(std::vector<double>{1, nan, 3});
    EXPECT_DOUBLE_EQ(d.average(), 2.0);
}

// A sample with fewer than two numbers or no variance is refused with exactly one alert, and the
// refusal leaves earlier results in place. A caller that ignores it would go on reading the
// moments of the previous sample.
TEST(ZoridStatDistributions, DegenerateColumnsAlertOnceAndKeepTheFields) {
    platform::RecordingAlerts alerts;
    ZoridStatDistributions fresh;
    fresh.calculateMoments(std::vector<double>{7.0});
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "n must be at least 2 in moment");
    EXPECT_EQ(alerts.last().informativeText,
              "Error/Warning in Calculating Moments; zero variance or one observation");
    EXPECT_EQ(alerts.last().buttons, std::vector<std::string>{"Ok"});
    EXPECT_FALSE(fresh.median().has_value());
    EXPECT_TRUE(std::isnan(fresh.average()));

    ZoridStatDistributions d;
    d.calculateMoments(std::vector<double>{1, 2, 3, 4});
    // Clearing here makes the count of 1 below belong to the refused call alone.
    alerts.clear();
    d.calculateMoments(std::vector<double>{5, 5, 5});
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "No skew/kurtosis when variance = 0 (in moment)");
    // Still the mean of 1 to 4 from the earlier call, not the 5 of the refused constant column.
    EXPECT_DOUBLE_EQ(d.average(), 2.5);
    EXPECT_DOUBLE_EQ(*d.median(), 2.5);
    // Texts that leave fewer than two numbers.
    alerts.clear();
    // Only "4" is readable, so the count after dropping missing texts is 1 and the alert is the
    // one for a single observation.
    d.calculateMoments(std::vector<std::string>{"x", "4", "."});
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "n must be at least 2 in moment");
    EXPECT_DOUBLE_EQ(d.variance(), 5.0 / 3.0);
}

// One reference data set. certifiedSd belongs to the published decimal values, storedDoubleSd to
// the same values after rounding to doubles. A figure whose header line is absent stays 0.
struct StrdSet {
    std::vector<double> values;
    double certifiedMean = 0.0, certifiedSd = 0.0, storedDoubleSd = 0.0;
};

// Lines starting with "# " carry "key value" headers and other non-empty lines hold one
// observation each. A file that cannot be opened yields an empty set without an error, so the
// caller has to check values.
StrdSet readStrd(const std::string& name) {
    std::ifstream in(kFixtures + name + ".dat");
    StrdSet set;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            std::istringstream words(line.substr(2));
            std::string key;
            double value = 0.0;
            // Headers whose second word is not a number are plain remarks and are passed over.
            if (!(words >> key >> value)) continue;
            if (key == "certified_mean") set.certifiedMean = value;
            if (key == "certified_sd") set.certifiedSd = value;
            if (key == "stored_double_sd") set.storedDoubleSd = value;
        } else if (!line.empty()) {
            set.values.push_back(testing::toDouble(line));
        }
    }
    return set;
}

// NIST StRD univariate sets. The mean is reproduced to 13 digits or more. The certified standard
// deviations of NumAcc3 and NumAcc4 cannot be: their values (1e6 + 0.1 and 1e7 + 0.1 steps) lose about 6e-10
// and 9e-10 in the conversion to doubles, which moves the sd of the data as stored by 3.5e-10 and 5.6e-9
// (relative). The sd is checked to 13 digits against the exact sd of the stored doubles, and against
// the certified value within that conversion loss.
TEST(ZoridStatDistributions, NistUnivariateReferenceSets) {
    // Only the tolerance against the certified value varies by set: 4e-10 and 6e-9 sit just above
    // the conversion losses of 3.5e-10 and 5.6e-9 for NumAcc3 and NumAcc4.
    struct Expect {
        const char* name;
        double certifiedSdTolerance;
    };
    for (const Expect e : {Expect{"Michelso", 1e-13}, Expect{"NumAcc1", 1e-15}, Expect{"NumAcc2", 1e-13},
                           Expect{"NumAcc3", 4e-10}, Expect{"NumAcc4", 6e-9}}) {
        const StrdSet set = readStrd(e.name);
        // Stops on a missing or empty fixture, which readStrd does not report itself.
        ASSERT_FALSE(set.values.empty()) << e.name;
        ZoridStatDistributions d;
        d.calculateMoments(set.values);
        EXPECT_TRUE(relativelyClose(d.average(), set.certifiedMean, 1e-13)) << e.name;
        EXPECT_TRUE(relativelyClose(d.stdDeviation(), set.storedDoubleSd, 1e-13)) << e.name;
        EXPECT_TRUE(relativelyClose(d.stdDeviation(), set.certifiedSd, e.certifiedSdTolerance)) << e.name;
    }
}

// Sorting is ascending and in place, keeps duplicates (three 5s go in and three come out) and
// accepts an empty vector.
TEST(ZoridStatDistributions, SortArray) {
    ZoridStatDistributions d;
    std::vector<double> values{3, 1, 2};
    d.sortArray(values);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 3}));
    values = {5, 1, 5, 0, 1, 5};
    d.sortArray(values);
    EXPECT_EQ(values, (std::vector<double>{0, 1, 1, 5, 5, 5}));
    values.clear();
    d.sortArray(values);
    EXPECT_TRUE(values.empty());
}

// The published keys and the averages live in the class, not in an instance, and outlast the
// object that set them. Later code in the same process sees what this test leaves behind.
TEST(ZoridStatDistributions, SegmentStateIsSharedByAllInstances) {
    // Nothing before the first segmentation run of a process (asked of a new one: this one may have run
    // this test before).
    norvatek::testing::expectInFreshProcess([] {
        return std::string(ZoridStatDistributions::getAverageSegments() ? "averages before any run\n" : "") +
               (ZoridStatDistributions::getKeysDataSegments() ? "segment keys before any run\n" : "");
    });
    ZoridStatDistributions run;
    run.setSegmentKeysData({{{"Observation", "obs1"}, {"segment", "0"}}, {{"Observation", "obs2"}, {"segment", "1"}}});
    // setSegmentKeysData fills only this instance; the class-level keys change when they are
    // published.
    run.publishKeysDataSegments();
    ZoridStatDistributions::setAverageSegments(
        std::make_shared<const ZoridStatDistributions::SegmentAverages>(
            ZoridStatDistributions::SegmentAverages{{1.5, 2.5}}));
    // An assertion that ends the test, because the next lines dereference the pointer.
    ASSERT_NE(ZoridStatDistributions::getKeysDataSegments(), nullptr);
    EXPECT_EQ(ZoridStatDistributions::getKeysDataSegments()->at(1).at("segment"), "1");
    EXPECT_EQ(ZoridStatDistributions::getAverageSegments()->at(0).at(1), 2.5);
    // Changing the instance after publishing must not reach the published keys: they still have
    // the two rows, not the single new one.
    run.setSegmentKeysData({{{"Observation", "changed"}}});
    EXPECT_EQ(ZoridStatDistributions::getKeysDataSegments()->size(), 2u);
}

}  // namespace
}  // namespace norvatek
