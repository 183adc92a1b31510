#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "LocaleFree.h"
#include "platform/StatusLine.h"
#include "segmentation/finitemixture/FiniteMixNumerics.h"
#include "segmentation/finitemixture/FiniteMixTestSupport.h"

namespace norvatek {
namespace {

const auto& startsReference() {
    static const auto ref = testing::loadReference("engine/engine_reference.txt");
    return ref;
}

// True when the two labellings make the same partition (labels may be renamed).
bool samePartition(const std::vector<int>& a, const std::vector<double>& b) {
    std::map<int, int> forward, backward;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int x = a[i], y = static_cast<int>(b[i]);
        if (forward.emplace(x, y).first->second != y) return false;
        if (backward.emplace(y, x).first->second != x) return false;
    }
    return true;
}

TEST(FiniteMixStarts, HierarchicalGroupingsMatchThePeers) {
    // R hclust(dist(X)^2 / p, method) and cutree(k = 3); the flexible method: cluster::agnes with
    // par.method = (1 - beta)/2, beta = -0.25. 40 rows of 3 variables with distinct distances.
    const std::vector<double>& x = startsReference().at("hc_data");
    const struct {
        int method, standardisation;
        const char* peer;
    } cases[] = {{0, 0, "hc_single"}, {1, 0, "hc_complete"},   {2, 0, "hc_average"},
                 {3, 0, "hc_median"}, {4, 0, "hc_centroid"},   {5, 0, "hc_flexible"},
                 {6, 0, "hc_ward.D"}, {2, 1, "hc_average_std"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        const std::vector<int> labels = hierarchicalGrouping(40, 3, 3, x, c.standardisation, c.method, -0.25);
        EXPECT_TRUE(samePartition(labels, startsReference().at(c.peer)));
    }
}

TEST(FiniteMixStarts, StandardisedGroupingDoesNotDependOnTheOrigin) {
    // The standardised grouping divides each variable by its standard deviation, which does not change when
    // a constant is added to the variable: the partition stays that of the peer. The deviation came from
    // the sum of squares less the squared sum over the count, which at an origin of 1e8 lost every digit
    // of the spread (or was negative, so no variable was divided), and gave another partition.
    const std::vector<double>& data = startsReference().at("hc_data");
    for (const double origin : {1e4, 1e8, 1e12})
        for (long column : {0L, 1L, 2L}) {
            SCOPED_TRACE(fmt::format("variable {} + {:g}", column, origin));
            std::vector<double> x = data;
            for (long i = 0; i < 40; ++i) x[static_cast<std::size_t>(i * 3 + column)] += origin;
            EXPECT_TRUE(samePartition(hierarchicalGrouping(40, 3, 3, x, 1, 2, -0.25),
                                      startsReference().at("hc_average_std")));
        }
}

TEST(FiniteMixStarts, GroupingsDoNotDependOnAnOriginBelowMinusNinety) {
    // Differences, and the standard deviations of the standardised starts, do not change when a constant is
    // taken from a variable: the partitions stay the peer's. Values at or below -90 were read as missing, so
    // the data in such units (temperatures in kelvin less 400, balances in debt) lost pairs or every pair.
    const std::vector<double>& data = startsReference().at("hc_data");
    for (const double origin : {-90.0, -1e3, -1e6})
        for (const auto& [standardisation, peer] :
             {std::pair{0, "hc_average"}, std::pair{1, "hc_average_std"}}) {
            SCOPED_TRACE(fmt::format("{:g}, standardisation {}", origin, standardisation));
            std::vector<double> x = data;
            for (double& v : x) v += origin;
            EXPECT_TRUE(samePartition(hierarchicalGrouping(40, 3, 3, x, standardisation, 2, -0.25),
                                      startsReference().at(peer)));
        }
}

TEST(FiniteMixStarts, GroupingRules) {
    // Equal dissimilarities: the last pair scanned merges first, so (2, 3) before (0, 1) and (1, 2); the
    // clusters that never merged come first in entity order.
    EXPECT_EQ(hierarchicalGrouping(4, 1, 3, {0, 1, 2, 3}, 0, 2, 0.0), (std::vector<int>{0, 1, 2, 2}));
    // A NaN is missing: the row is compared on its other variable only, and joins row 0. A number is a value
    // however negative: -99 sets the row apart (it was read as missing).
    const double na = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(hierarchicalGrouping(3, 2, 2, {0, 0, na, 0.1, 5, 5}, 0, 1, 0.0), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(hierarchicalGrouping(3, 2, 2, {0, 0, -99, 0.1, 5, 5}, 0, 1, 0.0), (std::vector<int>{1, 0, 1}));
    // k-means: R kmeans(centers = C0, algorithm = "Lloyd") on (x - mean)/var from rows 1, 15 and 30.
    const auto& ref = startsReference();
    std::vector<int> labels;
    const std::vector<long> rows(ref.at("km_rows").begin(), ref.at("km_rows").end());
    EXPECT_EQ(kmeansGrouping(40, 3, 3, ref.at("hc_data"), rows, labels), 0);
    EXPECT_TRUE(samePartition(labels, ref.at("km_cluster")));
    // Two centres from the same row: the later one takes the ties, the earlier one is left empty.
    EXPECT_EQ(kmeansGrouping(4, 1, 2, {0, 1, 10, 11}, {0, 0}, labels), 0);
    EXPECT_EQ(labels, (std::vector<int>{1, 1, 1, 1}));
}

TEST(FiniteMixStarts, HierarchicalStartHonoursTheStopRequest) {
    platform::StopScope scope;
    platform::requestStop();
    EXPECT_THROW(hierarchicalGrouping(40, 3, 3, startsReference().at("hc_data"), 0, 2, 0.0),
                 platform::StopRequestedError);
    platform::clearStopRequest();
}

TEST(FiniteMixStarts, SmallComponentsAreFilled) {
    struct Case {
        const char* name;
        long p;
        std::vector<int> labels, want;
        long small;
    };
    const Case cases[] = {
        // Component 1 has p = 2 entities: p + 2 - 2 = 2 more, the lowest entities of component 0.
        {"a component of p", 2, {0, 0, 0, 0, 0, 0, 1, 1}, {1, 1, 0, 0, 0, 0, 1, 1}, 1},
        {"large enough", 1, {0, 0, 0, 1, 1}, {0, 0, 0, 1, 1}, -1},
        // Left-out entities (-1) are not counted and never moved.
        {"left out", 1, {-1, 0, 0, 0, 0, -1, 1}, {-1, 1, 0, 0, 0, -1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> labels = c.labels;
        EXPECT_EQ(checkGroupSizes(static_cast<long>(labels.size()), c.p, 2, labels), c.small);
        EXPECT_EQ(labels, c.want);
    }
}

TEST(FiniteMixStarts, SearchRecordsTwentyStartsAndTheBest) {
    // The six default hierarchical starts and nineteen random ones: slot 19 holds the last start's value.
    std::vector<double> x = testing::loadNumbers("faithful.txt");
    x.resize(120);
    testing::EngineHarness h(x, 2);
    h.engine.prefs.randomStart = 19;
    h.engine.prefs.pctDataText = "50";
    ASSERT_EQ(h.setup(2), FiniteMixEngine::SetupOutcome::Ready);
    h.engine.runAnalysis();
    ASSERT_EQ(h.engine.run.code, 0);
    const std::string log = h.read("ZoridLogNumericComplete.out");
    EXPECT_NE(
        log.find("Due to compilation restraints only the values from 20 starting grouping can be stored"),
        std::string::npos);
    const std::size_t at = log.find(" Final log likelihood values from each initial grouping-");
    const std::size_t values = log.find("  \n", at) + 3;
    std::istringstream line(log.substr(values, log.find('\n', values) - values));
    long count = 0;
    for (double v; line >> v;) ++count;
    EXPECT_EQ(count, 20);
    EXPECT_NE(log.find("50 percent of the data used"), std::string::npos);
}

TEST(FiniteMixStarts, TheLogTellsTheStartsApart) {
    // Four components on faithful: the six default hierarchical starts end between -1115 and -1106, two of
    // them 0.001 apart, all "-1.11e+03" at three significant digits. Each prints with three decimals in its
    // field of 15, and the closing list with the same decimals, six values apart.
    testing::EngineHarness h(testing::loadNumbers("faithful.txt"), 2);
    h.engine.prefs.ng0 = 4;
    ASSERT_EQ(h.setup(2), FiniteMixEngine::SetupOutcome::Ready);
    h.engine.runAnalysis();
    ASSERT_EQ(h.engine.run.code, 0);
    const std::string log = h.read("ZoridLogNumericComplete.out");
    const std::string lead = " Log Likelihood value from EM algorithm from this grouping is";
    std::vector<std::string> fields;
    for (std::size_t at = log.find(lead); at != std::string::npos; at = log.find(lead, at + 1))
        fields.push_back(log.substr(at + lead.size(), log.find('\n', at) - at - lead.size()));
    ASSERT_EQ(fields.size(), 6u);
    std::vector<std::string> listed;
    const std::size_t at = log.find(" Final log likelihood values from each initial grouping-");
    const std::size_t values = log.find("  \n", at) + 3;
    std::istringstream line(log.substr(values, log.find('\n', values) - values));
    for (std::string v; line >> v;) listed.push_back(v);
    ASSERT_EQ(listed.size(), 6u);
    for (std::size_t s = 0; s < 6; ++s) {
        EXPECT_EQ(fields[s], fmt::format("{:15.3f}", testing::toDouble(listed[s])));
        EXPECT_EQ(listed[s].size() - listed[s].find('.'), 4u) << listed[s];
    }
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 6u);
}

TEST(FiniteMixStarts, EqualBestStartsKeepTheFirst) {
    // Two identical hierarchical starts: the first stays the best, the method text names the later one.
    std::vector<double> x = testing::loadNumbers("faithful.txt");
    x.resize(120);
    testing::EngineHarness h(x, 2);
    h.engine.prefs.isHierArray = {2, 1, 2};
    h.engine.prefs.isuStandardArray = {0, 0, 1};
    ASSERT_EQ(h.setup(2), FiniteMixEngine::SetupOutcome::Ready);
    h.engine.runAnalysis();
    const std::string log = h.read("ZoridLogNumericComplete.out");
    EXPECT_NE(log.find("   3 Hierarchical Starts used"), std::string::npos);
    EXPECT_NE(log.find("  STANDARDIZED   GROUP AVERAGE     method"), std::string::npos);
}

}  // namespace
}  // namespace norvatek
