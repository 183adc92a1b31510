// The survival tests of the dispatcher: reading time, censoring, strata, groups and offsets from the
// rows. Expected values from R 4.x with the survival package on its `aml` data (typed in below; the
// stratum z is made up for the test):
//   survdiff(Surv(time, status) ~ g (+ strata(z)), rho = 0 or 1), pchisq(chisq, df, lower.tail = FALSE)
//   survdiff(Surv(time) ~ g)                          (a single time column: every time an event)
//   survdiff(Surv(time) ~ offset(p)), survdiff(Surv(time, status) ~ offset(p))   on aml[1:12, ]
//   survfit(Surv(time, status) ~ 1)                   (the Kaplan-Meier values just before each time)
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LocaleFree.h"
#include "distributions/Messages.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

using Columns = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Turns named columns into one map per row, the form the dispatcher reads. The first column fixes
// the number of rows: there must be at least one column, and none may be longer than the first. A
// shorter column leaves its key out of the later rows.
std::vector<TextRow> rowsOf(const Columns& columns) {
    std::vector<TextRow> rows(columns.front().second.size());
    for (const auto& [name, cells] : columns)
        for (std::size_t i = 0; i < cells.size(); ++i) rows[i][name] = cells[i];
    return rows;
}

std::vector<std::string> texts(const std::vector<double>& values) {
    std::vector<std::string> out;
    for (double v : values) {
        std::string text = testing::fixedText(v);
        out.push_back(text);
    }
    return out;
}

// aml in the package's row order; group codes 1 "Maintained", 2 "Nonmaintained".
Columns aml() {
    // The order of the columns matters as well as their names: the test with missing cells
    // addresses time as column 0 and the group as column 3.
    return {{"time",
             texts({9, 13, 13, 18, 23, 28, 31, 34, 45, 48, 161, 5, 5, 8, 8, 12, 16, 23, 27, 30, 33, 43, 45})},
            {"status", texts({1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1})},
            {"z", texts({1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2})},
            {"g", texts({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2})}};
}

// These names serve twice, as the argument that selects the test and as the key under which its
// results are stored.
const std::string kLogRank = distmsg::kSurvivalLogRank;
const std::string kWilcoxon = distmsg::kSurvivalWilcoxon;

// The constructor's defaults describe the usual request: log-rank, time and status, groups from g,
// statistic 0. It accepts the rows alone, so prepare({rows}) works, and a test names only what
// differs. Because g is the default group, a one-sample request has to clear it explicitly.
struct PreparationRequest {
    PreparationRequest(std::vector<TextRow> rows_, std::string test_ = kLogRank,
            std::vector<std::string> one_ = {"time", "status"}, std::vector<std::string> two_ = {},
            std::optional<std::string> group_ = std::string("g"), std::optional<double> statistic_ = 0.0)
        : rows(std::move(rows_)),
          test(std::move(test_)),
          one(std::move(one_)),
          two(std::move(two_)),
          group(std::move(group_)),
          statistic(statistic_) {}
    std::vector<TextRow> rows;
    std::string test;
    std::vector<std::string> one, two;
    std::optional<std::string> group;
    std::optional<double> statistic;
};

// summaryFollows is the return value of calculateSurvivalTest and flag its output argument. They
// are separate answers: a failed log-rank comparison sets both.
struct Answer {
    bool summaryFollows = false;
    bool flag = false;
    nlohmann::ordered_json entry;
    std::vector<platform::AlertRequest> alerts;
};

Answer prepare(const PreparationRequest& r) {
    // The recorder must exist before the calculation runs so that it catches the alerts raised
    // there; they are copied out before it goes out of scope.
    platform::RecordingAlerts alerts;
    ZoridStatDistributions d;
    Answer a;
    a.summaryFollows = d.calculateSurvivalTest(r.rows, r.test, r.one, r.two, r.group, r.statistic, a.flag);
    // The key is looked up first, so a missing entry leaves a.entry null. An entry that exists but
    // is not an object means that no results were recorded, which the refusal tests rely on.
    if (d.statisticsDict().contains(r.test)) a.entry = d.statisticsDict()[r.test];
    a.alerts = alerts.alerts();
    return a;
}

void expectNear(const nlohmann::ordered_json& values, const std::vector<double>& expected, double tolerance) {
    // A failed ASSERT leaves only this helper, not the test that called it. It still protects the
    // loop below from indexing past the end when the sizes differ.
    ASSERT_TRUE(values.is_array());
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(values[i].get<double>(), expected[i], tolerance) << i;
}

TEST(SurvivalTestPreparation, LogRankRecordsCountsChiSquareAndPValue) {
    const Answer a = prepare({rowsOf(aml())});
    EXPECT_TRUE(a.alerts.empty());
    EXPECT_FALSE(a.flag);
    EXPECT_TRUE(a.summaryFollows);
    ASSERT_TRUE(a.entry.is_object());
    std::vector<std::string> keys;
    for (const auto& item : a.entry.items()) keys.push_back(item.key());
    // ordered_json keeps insertion order, so this comparison fixes the sequence in which the
    // results appear as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "Observed Frequency:", "Expected Frequency:", "Chi-Squared:", "p_value:"}));
    expectNear(a.entry["Observed Frequency:"], {7, 11}, 1e-12);
    expectNear(a.entry["Expected Frequency:"], {10.68933599230072, 7.31066400769928}, 1e-10);
    EXPECT_NEAR(a.entry["Chi-Squared:"].get<double>(), 3.3963886989776, 1e-10);
    EXPECT_NEAR(a.entry["p_value:"].get<double>(), 0.0653393220405051, 1e-10);
}

TEST(SurvivalTestPreparation, WilcoxonAddsKaplanMeierValuesPerGroupAndEndsTheRequest) {
    PreparationRequest r(rowsOf(aml()));
    // The Wilcoxon form always weights by survival: even a requested statistic of 0 is raised to
    // rho = 1. The counts and the chi-square below are therefore the Peto-Peto values, not the
    // log-rank ones.
    r.test = kWilcoxon;
    r.statistic = 0.0;  // rho = max(1, 0)
    const Answer a = prepare(r);
    EXPECT_FALSE(a.flag);
    // False here means that no summary block comes after this test, although it succeeded; the
    // flag alone tells whether something went wrong.
    EXPECT_FALSE(a.summaryFollows);
    std::vector<std::string> keys;
    for (const auto& item : a.entry.items()) keys.push_back(item.key());
    ASSERT_EQ(keys.size(), 6u);
    // The two Kaplan-Meier lists come before the four usual results. Their labels count the groups
    // from 0, while the codes in the data are 1 and 2.
    EXPECT_EQ(keys[0], "Kaplan-Meeir for Strata: 0");
    EXPECT_EQ(keys[1], "Kaplan-Meeir for Strata: 1");
    // Group 1 at times 9, 13, 13 (censored), 18, ... and group 2 at 5, 5, 8, 8, ... in time order.
    expectNear(a.entry["Kaplan-Meeir for Strata: 0"],
               {0.826086956521739, 0.739130434782609, 0.739130434782609, 0.695652173913043, 0.645962732919255,
                0.496894409937888, 0.44168391994479, 0.331262939958592, 0.220841959972395, 0.165631469979296,
                0.082815734989648},
               1e-13);
    // The twelve values of the second group and the eleven of the first make up the 23 estimates
    // of the pooled curve, distributed by group. The survival curve itself is not computed per
    // group: the events of both groups lower it.
    expectNear(
        a.entry["Kaplan-Meeir for Strata: 1"],
        {1, 1, 0.91304347826087, 0.91304347826087, 0.782608695652174, 0.695652173913043, 0.645962732919255,
         0.546583850931677, 0.496894409937888, 0.386473429951691, 0.276052449965493, 0.220841959972395},
        1e-13);
    expectNear(a.entry["Observed Frequency:"], {3.84541062801932, 7.18150448585231}, 1e-10);
    EXPECT_NEAR(a.entry["Chi-Squared:"].get<double>(), 2.77927954475177, 1e-10);
    EXPECT_NEAR(a.entry["p_value:"].get<double>(), 0.0954911154064931, 1e-10);
}

TEST(SurvivalTestPreparation, StrataGroupCodesAndMissingCells) {
    // A third Sample 1 column is the stratum.
    PreparationRequest r(rowsOf(aml()));
    r.one = {"time", "status", "z"};
    Answer a = prepare(r);
    ASSERT_FALSE(a.flag);
    // With strata the frequencies are one flat list, stratum by stratum and group by group within
    // each: 3 and 6 in the first, 4 and 5 in the second. Over the strata they add up to the 7 and
    // 11 of the unstratified test.
    expectNear(a.entry["Observed Frequency:"], {3, 6, 4, 5}, 1e-12);
    expectNear(a.entry["Expected Frequency:"],
               {5.36053391053391, 3.63946608946609, 5.24819624819625, 3.75180375180375}, 1e-10);
    EXPECT_NEAR(a.entry["Chi-Squared:"].get<double>(), 3.25191185702054, 1e-10);
    EXPECT_NEAR(a.entry["p_value:"].get<double>(), 0.0713402001359171, 1e-10);

    // Codes 5, 7, 9 are groups 0, 1, 2 (survdiff(... ~ g3) with g3 = (row number) %% 3 coded 0, 1, 2).
    Columns three = aml();
    std::vector<std::string> codes;
    // Row 1 gets 5 + 2 * 1 = 7, row 2 gets 9 and row 3 gets 5. The codes are neither consecutive
    // nor met in ascending order, so the test shows that groups are numbered by sorted code and
    // not by value or first appearance.
    for (int i = 1; i <= 23; ++i) codes.push_back(std::to_string(5 + 2 * (i % 3)));
    three.push_back({"g3", codes});
    // A new request returns the Sample 1 columns to time and status, dropping the stratum column
    // set above.
    r = PreparationRequest(rowsOf(three));
    r.group = "g3";
    a = prepare(r);
    ASSERT_FALSE(a.flag);
    expectNear(a.entry["Observed Frequency:"], {4, 8, 6}, 1e-12);
    expectNear(a.entry["Expected Frequency:"], {4.56360689160528, 6.17173566214823, 7.26465744624649}, 1e-10);
    EXPECT_NEAR(a.entry["p_value:"].get<double>(), 0.651659708606481, 1e-10);

    // Rows missing any used column (time, status, group; "." or not a number) are left out before
    // anything is counted: the result is the one without them, and no empty group appears.
    Columns holes = aml();
    const std::vector<std::vector<std::string>> extra = {
        {".", "1", "1", "3"}, {"7", ".", "1", "3"}, {"7", "1", "1", "."}, {"7", "1", "1", "abc"}};
    // Each extra row lists its cells in the column order of aml(): time, status, z, g.
    for (const auto& row : extra)
        for (std::size_t c = 0; c < 4; ++c) holes[c].second.push_back(row[c]);
    holes[3].second[0] = "3";  // the first row's group is then the only 3 ...
    holes[0].second[0] = ".";  // ... and its time is missing
    // Each row coded 3 now lacks its time or its status. Had the groups been collected before the
    // incomplete rows were dropped, a third group without observations would appear.
    a = prepare({rowsOf(holes)});
    ASSERT_FALSE(a.flag);
    // The dropped first row was an event in the first group, so its count falls from 7 to 6 while
    // the second stays at 11.
    expectNear(a.entry["Observed Frequency:"], {6, 11}, 1e-12);  // aml without its first row
    EXPECT_EQ(a.entry["Expected Frequency:"].size(), 2u);
}

TEST(SurvivalTestPreparation, ASingleTimeColumnCountsEveryTimeAsAnEvent) {
    PreparationRequest r(rowsOf(aml()));
    r.one = {"time"};
    const Answer a = prepare(r);
    ASSERT_FALSE(a.flag);
    // The five censored rows now count as events too, so the total rises from 18 to 23, the number
    // of rows, split 11 and 12 by group size.
    expectNear(a.entry["Observed Frequency:"], {11, 12}, 1e-12);
    expectNear(a.entry["Expected Frequency:"], {14.1609046197517, 8.8390953802483}, 1e-10);
    EXPECT_NEAR(a.entry["Chi-Squared:"].get<double>(), 2.09423074204238, 1e-10);
    EXPECT_NEAR(a.entry["p_value:"].get<double>(), 0.147856114571456, 1e-10);
}

TEST(SurvivalTestPreparation, OneSampleAgainstOffsets) {
    Columns first12 = aml();
    // Each column is cut to twelve rows before p is added, so that every offset is paired with the
    // row of the same index.
    for (auto& column : first12) column.second.resize(12);
    first12.push_back({"p", texts({0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25, 0.2, 0.5, 0.6, 0.7})});

    // Time alone: every time an event.
    PreparationRequest r(rowsOf(first12));
    r.one = {"time"};
    r.two = {"p"};
    // Offsets and a group variable together are refused, so the default group has to be removed
    // for the one-sample test.
    r.group.reset();
    Answer a = prepare(r);
    ASSERT_FALSE(a.flag);
    expectNear(a.entry["Observed Frequency:"], {12}, 1e-12);
    // The expected count depends on the offsets alone and is the same with or without a status
    // column. Only the observed count changes, from 12 here to 8 below, and the statistic here is
    // (12 - 8.5658)^2 / 8.5658 = 1.3768.
    expectNear(a.entry["Expected Frequency:"], {8.56579537325545}, 1e-12);
    EXPECT_NEAR(a.entry["Chi-Squared:"].get<double>(), 1.37684370270818, 1e-10);
    EXPECT_NEAR(a.entry["p_value:"].get<double>(), 0.240639512030973, 1e-10);

    // Time and status (an empty group name is no group).
    r.one = {"time", "status"};
    r.group = std::string();
    a = prepare(r);
    ASSERT_FALSE(a.flag);
    expectNear(a.entry["Observed Frequency:"], {8}, 1e-12);
    EXPECT_NEAR(a.entry["Chi-Squared:"].get<double>(), 0.0373724085677773, 1e-10);
    EXPECT_NEAR(a.entry["p_value:"].get<double>(), 0.846708797131808, 1e-10);

    // Offsets 0.25 and 0.8 are probabilities like any other.
    a = prepare(
        {rowsOf({{"time", {"1", "2"}}, {"p", {"0.25", "0.8"}}}), kLogRank, {"time"}, {"p"}, std::nullopt});
    // Both offsets lie between 0 and 1, so neither may set off the range alert that 1.5 and -0.1
    // cause in the refusal test.
    EXPECT_FALSE(a.flag);
    EXPECT_TRUE(a.alerts.empty());
}

TEST(SurvivalTestPreparation, RefusalsAlertSetTheFlagAndEndTheRequest) {
    using namespace distmsg;
    // A small valid data set with every column the cases can ask for. It breaks no rule itself, so
    // a refusal comes from the choice of columns or from the one altered cell.
    const Columns base = {{"time", {"1", "2", "3", "4"}},      {"status", {"1", "0", "1", "1"}},
                          {"z", {"1", "1", "2", "2"}},         {"g", {"1", "2", "1", "2"}},
                          {"p", {"0.5", "0.5", "0.4", "0.9"}}, {"q", {"0.5", "0.5", "0.4", "0.9"}}};
    const std::optional<std::string> g = std::string("g"), none;
    // The first seven cases are wrong combinations of columns, and the last five are right
    // combinations with one value out of range. An empty column name matches no column, so the
    // data then stay as they are.
    struct Case {
        std::vector<std::string> one, two;
        std::optional<std::string> group;
        std::string column, cell;  // one cell changed in the first row
        const char* title;
        const char* text;
    } cases[] = {
        {{}, {}, g, "", "", kCheckDataTitle, kSurvivalNoTime},
        {{"time"}, {"p", "q"}, g, "", "", kSurvivalGroupsAndOffset, kSurvivalEitherInformative},
        {{"time"}, {}, none, "", "", kSurvivalNoOffset, kSurvivalNoOffsetInformative},
        {{"time", "status"},
         {"p"},
         g,
         "",
         "",
         kSurvivalGroupsAndLoadedOffset,
         kSurvivalEitherBrowserInformative},
        {{"time", "status", "z"},
         {"p"},
         g,
         "",
         "",
         kSurvivalStrataGroupsAndOffset,
         kSurvivalEitherInformative},
        {{"time", "status"}, {}, none, "", "", kSurvivalSelectGroup, kSurvivalEitherBrowserInformative},
        {{"time", "status", "z"},
         {"p"},
         none,
         "",
         "",
         kSurvivalSelectGroup,
         kSurvivalEitherBrowserInformative},
        {{"time", "status"}, {}, g, "status", "2", kSurvivalCensoringTitle, kSurvivalCensoringText},
        {{"time", "status"}, {}, g, "status", "-1", kSurvivalCensoringTitle, kSurvivalCensoringText},
        {{"time", "status"}, {}, g, "status", "0.5", kSurvivalCensoringTitle, kSurvivalCensoringText},
        {{"time"}, {"p"}, none, "p", "1.5", kSurvivalOffsetTitle, kSurvivalOffsetText},
        {{"time"}, {"p"}, none, "p", "-0.1", kSurvivalOffsetTitle, kSurvivalOffsetText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.cell);
        // Each case starts from a fresh copy, so a bad cell from one case cannot leak into the
        // next.
        Columns columns = base;
        for (auto& [name, cells] : columns)
            if (name == c.column) cells[0] = c.cell;
        // The checks must refuse a request in the same way for both tests, so every case runs
        // under both names.
        for (const std::string& test : {kLogRank, kWilcoxon}) {
            const Answer a = prepare({rowsOf(columns), test, c.one, c.two, c.group});
            EXPECT_TRUE(a.flag);
            EXPECT_FALSE(a.summaryFollows);
            // Exactly one alert is expected: the first check that fails ends the request, and no
            // second message may follow from the same input.
            ASSERT_EQ(a.alerts.size(), 1u);
            EXPECT_EQ(a.alerts[0].title, c.title);
            EXPECT_EQ(a.alerts[0].informativeText, c.text);
            EXPECT_FALSE(a.entry.is_object());  // the catalogue's entry stays
        }
    }
}

TEST(SurvivalTestPreparation, AFailedComparisonAlertsAndRecordsNothing) {
    // One group only.
    const Columns columns = {{"time", {"1", "2", "3"}}, {"status", {"1", "1", "0"}}, {"g", {"4", "4", "4"}}};
    // All rows share code 4, so the columns and values pass the preparation and only the
    // comparison itself finds the fault. That is why this test sees another alert title than the
    // refusals above.
    for (const std::string& test : {kLogRank, kWilcoxon}) {
        const Answer a = prepare({rowsOf(columns), test});
        EXPECT_TRUE(a.flag);
        // Unlike a refused request, a failed log-rank comparison still returns true. A caller
        // therefore has to look at the flag as well and cannot take the return value for success.
        EXPECT_EQ(a.summaryFollows, test == kLogRank);
        ASSERT_EQ(a.alerts.size(), 1u);
        EXPECT_EQ(a.alerts[0].title, "Please check Survival test data and model");
        EXPECT_EQ(a.alerts[0].informativeText,
                  "There is only 1 group in fit testing for equal surival curves");
        EXPECT_FALSE(a.entry.is_object());
    }
}

TEST(SurvivalTestPreparation, TheWilcoxonTestHasNoOneSampleForm) {
    // The one-sample statistic is formed for rho = 0 only; the weighted form says so instead of
    // recording a statistic it did not compute.
    const Answer a = prepare(
        {rowsOf({{"time", {"1", "2"}}, {"p", {"0.25", "0.8"}}}), kWilcoxon, {"time"}, {"p"}, std::nullopt});
    EXPECT_TRUE(a.flag);
    EXPECT_FALSE(a.summaryFollows);
    ASSERT_EQ(a.alerts.size(), 1u);
    EXPECT_EQ(a.alerts[0].title, "Please check Survival test data and model");
    // The alert shows the bare message, without the newline that the comparison kernel puts at its
    // end.
    EXPECT_EQ(a.alerts[0].informativeText, distmsg::kSurvivalOneSampleRho);
    EXPECT_FALSE(a.entry.is_object());
}

// The whole road through the dispatcher: the survival entry, then the summary block after the log-rank
// test only; a refusal ends the request.
TEST(SurvivalTestPreparation, ThroughTheDispatcher) {
    platform::RecordingAlerts alerts;
    // One object serves both requests, so the results of the first are still in its dictionary
    // when the second is refused.
    ZoridStatDistributions d;
    const std::vector<TextRow> rows = rowsOf(aml());
    bool flag = false;
    d.calculateTestStatistics(rows, kLogRank, {"time", "status", "z"}, {}, std::string("g"), 0.0,
                              std::nullopt, flag);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(alerts.empty());
    // The strata column z is passed on: this is the stratified chi-square 3.2519, not the 3.3964
    // of the plain log-rank test.
    EXPECT_NEAR(d.statisticsDict()[kLogRank]["Chi-Squared:"].get<double>(), 3.25191185702054, 1e-10);
    EXPECT_TRUE(d.statisticsDict()["Diagnosis and Basic Tests"].contains("Average:"));

    // Time and status without a group or offsets is a refused combination. The flag is known to be
    // false at this point, so finding it true afterwards shows that this call set it.
    d.calculateTestStatistics(rows, kWilcoxon, {"time", "status"}, {}, std::nullopt, 0.0, std::nullopt, flag);
    EXPECT_TRUE(flag);
    // The first request raised no alert, so the count of one belongs entirely to the refusal.
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Please select the group variable");
    EXPECT_FALSE(d.statisticsDict()[kWilcoxon].is_object());
}

TEST(SurvivalTestPreparation, SortArrayDictOrdersByStratumTimeAndEventsFirst) {
    const std::vector<TextRow> rows = rowsOf({{"t", {"5", "3", ".", "3", "1", "3"}},
                                              {"c", {"1", "0", "1", "1", "0", "1"}},
                                              {"s", {"2", "1", "1", "1", "2", "1"}},
                                              {"g", {"1", "2", "1", "1", "2", "2"}}});
    ZoridStatDistributions d;
    std::vector<ZoridStatDistributions::NumberRow> sorted;
    d.sortArrayDict(rows, sorted, {"t", "c"}, std::string("s"), std::string("g"));
    // Sorting drops nothing: the row with the missing time is still among the six, and leaving it
    // out is up to a later step.
    ASSERT_EQ(sorted.size(), 6u);
    // Stratum 1: 3 (event, group 1), 3 (event, group 2), 3 (censored), "." last; stratum 2: 1, 5.
    const double t[] = {3, 3, 3, 1, 5}, c[] = {1, 1, 0, 0, 1}, g[] = {1, 2, 2, 2, 1};
    // Positions in the sorted result that hold a usable time. Index 3 is skipped because its time
    // is NaN, which no equality check can match; it is tested separately below.
    const long at[] = {0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sorted[at[i]].at("t"), t[i]) << i;
        EXPECT_EQ(sorted[at[i]].at("c"), c[i]) << i;
        EXPECT_EQ(sorted[at[i]].at("g"), g[i]) << i;
    }
    // The missing time goes to the end of its own stratum and not of the whole list, so stratum 2
    // still starts at index 4.
    EXPECT_TRUE(std::isnan(sorted[3].at("t")));
    EXPECT_EQ(sorted[3].at("s"), 1.0);

    // Without a strata column every row carries "strata" = 1.
    d.sortArrayDict(rows, sorted, {"t"}, std::nullopt, std::nullopt);
    EXPECT_EQ(sorted.front().at("strata"), 1.0);
    EXPECT_EQ(sorted.front().at("t"), 1.0);
    EXPECT_EQ(sorted.front().count("c"), 0u);
    // Only the requested column and the added strata key remain. Columns that were not asked for,
    // such as c and g, are not copied from the input rows.
    EXPECT_EQ(sorted.front().size(), 2u);
}

}  // namespace
}  // namespace norvatek
