// The analyses of the statistics workspace without a window: analysis-of-variance tables against R, the
// contingency tables against R table / tapply, the results text of the test runs and the output view
// that collects them.

#include "LocaleFree.h"
#include "numerics/NumericsTestSupport.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "workspace/AnovaTables.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Messages.h"
#include "workspace/Notifications.h"
#include "workspace/StatisticsTestRunner.h"
#include "workspace/WorkspaceContingencyTable.h"
#include "workspace/WorkspaceFixture.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace norvatek;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Builds a table from literal texts: the column keys first, then one list of cells per row in the
// order of the keys.
RowTable table(std::vector<std::string> keys, std::vector<std::vector<std::string>> rows) {
    RowTable t(std::move(keys));
    for (auto& row : rows) t.appendRow(std::move(row));
    return t;
}

// Rows of two columns (`a`, `b`) and a dependent `y`.
RowTable design(const std::vector<std::string>& a, const std::vector<std::string>& b,
                const std::vector<std::string>& y) {
    RowTable t({"A", "B", "y"});
    // The length of y sets the number of rows, so a and b must be at least as long. One-way tests
    // pass empty texts for the factor they don't use.
    for (std::size_t i = 0; i < y.size(); ++i) t.appendRow({a[i], b[i], y[i]});
    return t;
}

// Checks one row of a table by its source name. An empty optional means the cell must be absent,
// not zero. The sum of squares has no such option and is read unconditionally, so a row checked
// here must have one.
void expectRow(const AnovaTable& t, const std::string& source, std::optional<double> df, double ss,
               std::optional<double> ms, std::optional<double> f) {
    const AnovaRow* r = t.row(source);
    // A fatal failure leaves only this helper, not the calling test, which goes on with its other
    // rows.
    ASSERT_NE(r, nullptr) << source;
    EXPECT_EQ(r->df.has_value(), df.has_value()) << source;
    if (df) {
        EXPECT_DOUBLE_EQ(*r->df, *df) << source;
    }
    // The expected values are R's printed digits: a relative tolerance of 1e-8.
    EXPECT_NEAR(*r->SS, ss, 1e-8 * std::max(1.0, std::abs(ss))) << source;
    // Presence is compared first and the values only when both sides have one, so a missing cell
    // is reported as a failure and never dereferenced.
    EXPECT_EQ(r->MS.has_value(), ms.has_value()) << source;
    if (ms && r->MS) {
        EXPECT_NEAR(*r->MS, *ms, 1e-8 * std::max(1.0, std::abs(*ms))) << source;
    }
    EXPECT_EQ(r->F.has_value(), f.has_value()) << source;
    if (f && r->F) {
        // An absolute tolerance, since the expected F values are mostly written with five
        // decimals.
        EXPECT_NEAR(*r->F, *f, 1e-5) << source;
    }
}

// The column means are 2, 5 and 8 around a grand mean of 5, which keeps the expected sums easy to
// work out by hand.
const RowTable kAnalysisColumns = table({"A", "B", "C"}, {{"1", "4", "7"}, {"2", "5", "8"}, {"3", "6", "9"}});

}  // namespace

TEST(AnovaTablesTest, ColumnDesignGivesTheTableAndTukeyComparisons) {
    const AnovaTable t = AnovaTables::oneWayByColumns(kAnalysisColumns, {"A", "B", "C"});
    // Among the groups 3 * (9 + 0 + 9) = 54 on 2 degrees of freedom; within them 3 * 2 = 6 on 6.
    // The mean squares are 27 and 1, so F is 27.
    expectRow(t, "Among Groups", 2, 54, 27, 27);
    expectRow(t, "Within Groups/Error", 6, 6, 1, std::nullopt);
    expectRow(t, "Total", 8, 60, std::nullopt, std::nullopt);
    // (2 - 5) / sqrt(1 / 3); the critical value is R qtukey(0.95, 3, 6) = 4.339195.
    ASSERT_EQ(t.tukey.size(), 4u);
    EXPECT_EQ(t.tukey[0].first, "Tukey Test: A vs B");
    EXPECT_NEAR(t.tukey[0].second, -5.196152f, 1e-5);
    EXPECT_EQ(t.tukey[1].first, "Tukey Test: A vs C");
    // (2 - 8) / sqrt(1 / 3), twice the distance between neighbouring groups. The sign follows the
    // order in the name: first group less second.
    EXPECT_NEAR(t.tukey[1].second, -10.392305f, 1e-4);
    EXPECT_EQ(t.tukey[2].first, "Tukey Test: B vs C");
    // The last entry follows the pairwise ones and, despite its key, holds the critical value that
    // the statistics are compared with.
    EXPECT_EQ(t.tukey[3].first, "p-value:");
    // The studentized range quantile of the distributions library (Applied Statistics algorithm 190)
    // is within 1e-3 of R's.
    EXPECT_NEAR(t.tukey[3].second, 4.339195f, 5e-3);
}

TEST(AnovaTablesTest, ColumnDesignTableText) {
    const AnovaTable t = AnovaTables::oneWayByColumns(kAnalysisColumns, {"A", "B", "C"});
    const auto pieces = AnovaTables::tableText(t, "Anova: One-Way", {"A", "B", "C"});
    // A heading, the column line, three source rows and the Tukey text make six pieces.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0].text, "Anova: One-Way: Anova Table with Variables/Groups: A and B\n");
    EXPECT_EQ(pieces[1].text, "Source of variability \tdf \tSS \tMS \tF \n");
    EXPECT_EQ(pieces[1].style, TextStyle::ColumnLine);
    EXPECT_EQ(pieces[2].text, " Among Groups \t 2.00 \t 54.00 \t 27.00 \t 27.00 \t \n");
    // An absent cell is left out together with its tab, so this row ends after the mean square and
    // the Total row after the sum of squares.
    EXPECT_EQ(pieces[3].text, " Within Groups/Error \t 6.00 \t 6.00 \t 1.00 \t \n");
    EXPECT_EQ(pieces[4].text, " Total \t 8.00 \t 60.00 \t \n");
    EXPECT_THAT(
        pieces[5].text,
        HasSubstr("\n\nTukey HSD Test\n =============\n{\n    \"Tukey Test: A vs B\" = -5.196152;\n"));
    // Only the first digits of the critical value are compared, because the computed quantile is
    // an approximation.
    EXPECT_THAT(pieces[5].text, HasSubstr("    \"Tukey Test: B vs C\" = -5.196152;\n    \"p-value:\" = 4.3"));
    // One dependent variable: the heading names only it.
    EXPECT_EQ(AnovaTables::tableText(t, "Anova: Nested Design", {"y"})[0].text,
              "Anova: Nested Design: Anova Table with Variables/Groups: y\n");
}

TEST(AnovaTablesTest, AnFWithoutMeaningPrintsAsADot) {
    // Constant columns: no spread within the groups, so F is 0 / 0.
    const RowTable flat = table({"A", "B"}, {{"2", "2"}, {"2", "2"}, {"2", "2"}});
    // All six values are 2, so both sums of squares are 0. The error still has degrees of freedom,
    // so its mean square exists and F is 0 / 0, not absent.
    const auto pieces = AnovaTables::tableText(AnovaTables::oneWayByColumns(flat, {"A", "B"}), "Anova: One-Way",
                                               {"A", "B"});
    ASSERT_GE(pieces.size(), 3u);
    // The meaningless F keeps its place in the row as a dot, unlike an absent F, which prints
    // nothing.
    EXPECT_EQ(pieces[2].text, " Among Groups \t 1.00 \t 0.00 \t 0.00 \t . \t \n");
}

// An infinite cell is missing too.
TEST(AnovaTablesTest, ColumnDesignLeavesOutMissingAndNonNumericCellsPerColumn) {
    // A cell is dropped on its own, not with its row: the third row loses its "." in B but still
    // gives 3 to A and 9 to C. Texts that parse as NaN or as an infinity are dropped like plain
    // words.
    const RowTable t = table({"A", "B", "C"}, {{"1", "4", "7"},
                                               {"2", "5", "8"},
                                               {"3", ".", "9"},
                                               {"x", "NaN", "."},
                                               {"Inf", "-Inf", "Infinity"}});
    const AnovaTable a = AnovaTables::oneWayByColumns(t, {"A", "B", "C"});
    // Groups (1,2,3), (4,5), (7,8,9): R anova(lm(v ~ g)) on them.
    expectRow(a, "Among Groups", 2, 54.375, 27.1875, 30.20833333);
    // Eight values remain in three groups, so 5 degrees of freedom. The squares within them are 2
    // + 0.5 + 2 = 4.5, giving a mean square of 0.9.
    expectRow(a, "Within Groups/Error", 5, 4.5, 0.9, std::nullopt);
    expectRow(a, "Total", 7, 58.875, std::nullopt, std::nullopt);
}

TEST(AnovaTablesTest, OneWayByClassAgreesWithR) {
    // R: anova(lm(y ~ factor(g))) with the "." as NA; the text "abc" is not a value either.
    const RowTable t =
        design({"a", "a", "a", "b", "b", "c", "c", "c", "c", "c", "b"}, std::vector<std::string>(11, ""),
               {"4.1", "5.2", "3.9", "6.8", "7.1", "5.5", "5.9", "6.2", ".", "4.8", "abc"});
    // Of the eleven rows nine have a usable y, hence 8 degrees of freedom in total and 9 - 3 = 6
    // for the error. The last row shows that the rows of a class needn't stand together.
    const AnovaTable a = AnovaTables::oneWayByClass(t, "A", "y");
    expectRow(a, "Among Groups", 2, 7.875, 3.9375, 11.11765);
    expectRow(a, "Error", 6, 2.125, 0.35416666667, std::nullopt);
    expectRow(a, "Total", 8, 10.0, std::nullopt, std::nullopt);
}

// Values near 1e9 with unit spread: the sums of squares come from deviations, not from sums of squares
// of the values less the square of their sum. R: anova(lm(d ~ g)) and anova(lm(d ~ A * B)) of the
// deviations d = y - 1e9 (exact in double precision, and the table does not change with the shift;
// R's own fit of y itself loses 8 digits).
TEST(AnovaTablesTest, LargeMeansKeepTheirDigits) {
    const char* deviations[] = {"0.5", "1.25", "-0.75", "0.25", "2.0", "1.5", "2.75", "1.0", "-1.5", "-0.25", "-1.0", "0.5"};
    std::vector<std::string> a, b, y;
    for (std::size_t i = 0; i < 12; ++i) {
        // Integer division gives blocks of four: a for rows 0 to 3, b for 4 to 7, c for 8 to 11.
        // With u and v alternating below, each of the six combinations gets two values.
        a.push_back(std::string(1, static_cast<char>('a' + i / 4)));
        b.push_back(i % 2 == 0 ? "u" : "v");
        // The deviations are multiples of a quarter, so two decimals write them exactly, 0.5 as
        // 1000000000.50. Fewer decimals would change the data before the table is computed.
        y.push_back(platform::stringWithFormat("%.2f", 1e9 + norvatek::testing::toDouble(deviations[i])));
    }
    const RowTable t = design(a, b, y);
    const AnovaTable one = AnovaTables::oneWayByClass(t, "A", "y");
    // A square near 1e18 is held in steps of 128 in double precision, far coarser than the 11.54
    // expected here, so a method that subtracts large squares can't pass.
    expectRow(one, "Among Groups", 2, 11.541666666666666, 5.770833333333333, 8.6337662337662326);
    expectRow(one, "Error", 9, 6.015625, 0.66840277777777779, std::nullopt);
    const auto two = AnovaTables::twoWay(t, "A", "B", "y");
    ASSERT_TRUE(two);
    expectRow(*two, "A", 2, 11.5416666666667, 5.77083333333333, 16.53731);
    expectRow(*two, "B", 1, 0.421875, 0.421875, 1.20896);
    expectRow(*two, "A X B:", 2, 3.5, 1.75, 5.01493);
    // The one-way error of 6.015625 is split up here: 0.421875 for B, 3.5 for the interaction and
    // 2.09375 left over.
    expectRow(*two, "Error", 6, 2.09375, 0.34895833333333, std::nullopt);
}

TEST(AnovaTablesTest, TwoWayBalancedAgreesWithRAndTestsBothFactorsAgainstTheError) {
    // R: anova(lm(y ~ A * B)).
    const std::vector<std::string> A = {"L", "L", "L", "L", "L", "L", "H", "H", "H", "H", "H", "H"};
    const std::vector<std::string> B = {"F", "M", "F", "M", "F", "M", "F", "M", "F", "M", "F", "M"};
    const auto t = AnovaTables::twoWay(design(A, B,
                                              {"12.1", "10.4", "11.8", "9.9", "12.5", "10.2", "14.3", "11.0",
                                               "15.1", "11.7", "14.8", "12.2"}),
                                       "A", "B", "y");
    // The result is optional, since a design can be refused, so it is checked before the rows
    // dereference it.
    ASSERT_TRUE(t);
    // F divides by the mean square of the error, 12.40333 / 0.178333 = 69.5514, and not by that of
    // the interaction.
    expectRow(*t, "A", 1, 12.40333333333, 12.40333333333, 69.55140);
    expectRow(*t, "B", 1, 19.25333333333, 19.25333333333, 107.96262);
    expectRow(*t, "A X B:", 1, 0.96333333333, 0.96333333333, 5.40187);
    expectRow(*t, "Error", 8, 1.42666666667, 0.17833333333, std::nullopt);
    // With three values in every combination the four parts add up to the total, on 12 - 1 = 11
    // degrees of freedom.
    expectRow(*t, "Total", 11, 12.40333333333 + 19.25333333333 + 0.96333333333 + 1.42666666667, std::nullopt,
              std::nullopt);
}

TEST(AnovaTablesTest, TwoWayUnbalancedAgreesWithRSequentialSums) {
    // Unequal cells: the sums of squares of the nested fits A, A + B, A * B, as R anova(lm(y ~ A * B)).
    const std::vector<std::string> A = {"L", "L", "L", "L", "L", "H", "H", "H", "H", "H", "H", "H"};
    // L has three F and two M, H three F and four M. The factors overlap, so the order counts: A
    // is fitted first, and B gets only what it adds to A.
    const std::vector<std::string> B = {"F", "M", "F", "M", "F", "F", "M", "F", "M", "M", "F", "M"};
    const auto t = AnovaTables::twoWay(design(A, B,
                                              {"12.1", "10.4", "11.8", "9.9", "12.5", "14.3", "11.0", "15.1",
                                               "11.7", "14.8", "12.2", "13.0"}),
                                       "A", "B", "y");
    ASSERT_TRUE(t);
    expectRow(*t, "A", 1, 9.630857143, 9.630857143, 5.82548);
    expectRow(*t, "B", 1, 6.975025210, 6.975025210, 4.21903);
    expectRow(*t, "A X B:", 1, 0.388284314, 0.388284314, 0.23486);
    expectRow(*t, "Error", 8, 13.225833333, 1.653229167, std::nullopt);

    // mtcars mpg by cyl and am (tests/fixtures/workspace/anova_reference.R): the balanced formula gave the
    // interaction a sum of squares of -342.95.
    const auto ref = test::readNamedRows("workspace/anova_reference.txt");
    RowTable cars({"cyl", "am", "mpg"});
    // The factors are written with "%g" to give short labels, while the dependent has 17
    // significant digits so that reading it back gives the same double.
    for (std::size_t i = 0; i < ref.at("mtcars_mpg").size(); ++i)
        cars.appendRow({platform::stringWithFormat("%g", ref.at("mtcars_cyl")[i]),
                        platform::stringWithFormat("%g", ref.at("mtcars_am")[i]),
                        platform::stringWithFormat("%.17g", ref.at("mtcars_mpg")[i])});
    const auto m = AnovaTables::twoWay(cars, "cyl", "am", "mpg");
    ASSERT_TRUE(m);
    const auto& df = ref.at("anova_df");
    const auto& ss = ref.at("anova_ss");
    const auto& F = ref.at("anova_f");
    // The interaction's row is named from the two column keys, so it changes with the table,
    // unlike "Error" and "Total".
    const std::string sources[] = {"cyl", "am", "cyl X am:"};
    // The reference lists hold the three sources in this order with the error as fourth entry,
    // used below. The mean squares aren't read from the reference but derived as ss / df.
    for (std::size_t r = 0; r < 3; ++r) expectRow(*m, sources[r], df[r], ss[r], ss[r] / df[r], F[r]);
    expectRow(*m, "Error", df[3], ss[3], ss[3] / df[3], std::nullopt);
    expectRow(*m, "Total", 31, ss[0] + ss[1] + ss[2] + ss[3], std::nullopt, std::nullopt);
}

TEST(AnovaTablesTest, TwoWayWithAnEmptyCombinationIsRefused) {
    // Has to exist before the call, so that the alert of the refusal is recorded.
    platform::RecordingAlerts alerts;
    const auto t =
        AnovaTables::twoWay(design({"L", "L", "H"}, {"F", "M", "F"}, {"1", "2", "3"}), "A", "B", "y");
    // No row combines H with M, so there is no table at all, only an empty result and the alert.
    EXPECT_FALSE(t);
    EXPECT_TRUE(alerts.contains(workspacemsg::kEmptyCombination));
}

TEST(AnovaTablesTest, NestedAgreesWithRWhetherUnitLabelsRepeatOrNot) {
    // R: anova(lm(y ~ T / factor(U))); F of the treatments by hand, MS_T / MS_units.
    const std::vector<std::string> T = {"t1", "t1", "t1", "t1", "t1", "t1",
                                        "t2", "t2", "t2", "t2", "t2", "t2"};
    const std::vector<std::string> y = {"5.1", "5.3", "6.0", "6.4", "5.5", "5.2",
                                        "7.2", "7.0", "6.8", "7.5", "8.1", "7.7"};
    // Both labellings describe the same six units, three under each treatment. A unit is known by
    // its treatment and label together; merging the repeated labels would leave three units and
    // change the degrees of freedom.
    for (const auto& units :
         {std::vector<std::string>{"1", "1", "2", "2", "3", "3", "1", "1", "2", "2", "3", "3"},
          std::vector<std::string>{"1", "1", "2", "2", "3", "3", "4", "4", "5", "5", "6", "6"}}) {
        const AnovaTable t = AnovaTables::nested(design(T, units, y), "A", "B", "y");
        // The treatments are tested against the units, 9.72 / 0.49167, about 19.77, and not
        // against the error, which would give a much larger F.
        expectRow(t, "Among Treatments:", 1, 9.72, 9.72, 9.72 / 0.49166666667);
        // Two treatments with three units each give 2 * (3 - 1) = 4 degrees of freedom. The units
        // themselves are tested against the error.
        expectRow(t, "B(units) within A (treatments):", 4, 1.96666666667, 0.49166666667, 6.02041);
        expectRow(t, "Error", 6, 0.49, 0.08166666667, std::nullopt);
        expectRow(t, "Total", 11, 9.72 + 1.96666666667 + 0.49, std::nullopt, std::nullopt);
    }
}

TEST(AnovaTablesTest, ZeroDegreesOfFreedomLeaveTheMeanSquaresOut) {
    // One value per group: no error degrees of freedom.
    const AnovaTable t = AnovaTables::oneWayByClass(design({"a", "b"}, {"", ""}, {"1", "3"}), "A", "y");
    // The values 1 and 3 lie 1 on either side of their mean, so the sum of squares is 2. The
    // treatment mean square exists, but F is absent for want of an error mean square to divide by.
    expectRow(t, "Among Groups", 1, 2, 2, std::nullopt);
    expectRow(t, "Error", 0, 0, std::nullopt, std::nullopt);
}

// ---- Contingency tables ------------------------------------------------------------------------------

TEST(WorkspaceContingencyTableTest, CountsSharesAndNaturalOrder) {
    // The "." in A is kept as a level of its own here and gets a column, whereas in a dependent
    // variable it marks a missing value.
    const RowTable t = design({"F", "M", "F", "F", "M", "."}, {"10", "2", "2", "1", "10", "2"},
                              {"1", "2", "3", "4", "5", "6"});
    using G = WorkspaceContingencyTable::Grouping;
    // The first variable named makes the columns, the second the rows.
    const auto counts = WorkspaceContingencyTable::group(t, "A", "B", G::Count);
    EXPECT_THAT(counts.columnKeys(), ElementsAre("A_.", "A_F", "A_M"));
    // Ordered by number: sorted as texts, 10 would come before 2.
    EXPECT_THAT(counts.rowKeys(), ElementsAre("B_1", "B_2", "B_10"));
    // Cells are addressed by row, then column: this is B_2 with A_F, found once in the data.
    EXPECT_EQ(counts.cell(1, 1), 1.0);
    EXPECT_EQ(counts.cell(1, 0), 1.0);
    // A combination that never occurs is an empty optional, not a count of zero, although the text
    // below prints it as 0.00.
    EXPECT_FALSE(counts.cell(0, 2));  // no row has M and 1
    const auto shares = WorkspaceContingencyTable::group(t, "A", "B", G::Share);
    // The share is of all six rows, the one with "." included, not of its row or column.
    EXPECT_DOUBLE_EQ(*shares.cell(2, 2), 1.0 / 6.0);
    const auto pieces = counts.tableText("Contingency Table for Variables: A and B:\n");
    // The heading, the line of column keys and one line for each of the three rows.
    ASSERT_EQ(pieces.size(), 5u);
    // The caption is cut to the width of the row keys; every column as wide as its widest text.
    EXPECT_EQ(pieces[1].text, " Row  A_.   A_F   A_M  \n");
    EXPECT_EQ(pieces[2].text, "B_1   0.00  1.00  0.00  \n");
    EXPECT_EQ(pieces[4].text, "B_10  0.00  1.00  1.00  \n");
    EXPECT_EQ(shares.tableText("")[4].text, "B_10  0.00  0.17  0.17  \n");

    // Names and values holding "_" or ":" keep their cells apart.
    const auto odd =
        WorkspaceContingencyTable::group(design({"a_b", "a"}, {"x:1", "x"}, {"1", "2"}), "A", "B", G::Count);
    // The pairs a with x and a_b with x:1 must stay two cells of one row each. Joining names and
    // values into one text and splitting it again at "_" or ":" could mix them up.
    EXPECT_EQ(odd.cell(0, 0), 1.0);
    EXPECT_EQ(odd.cell(1, 1), 1.0);
}

TEST(WorkspaceContingencyTableTest, AveragesLeaveOutMissingValues) {
    const RowTable t = design({"F", "F", "F", "M"}, {"y", "y", "y", "y"}, {"2", ".", "4", "."});
    const auto a =
        WorkspaceContingencyTable::group(t, "A", "B", WorkspaceContingencyTable::Grouping::Averages, "y");
    // Only 2 and 4 are averaged; counting the missing value as a zero would give 2 instead of 3.
    EXPECT_DOUBLE_EQ(*a.cell(0, 0), 3.0);
    // M has a row but no value, so its cell is present and holds NaN. That sets it apart from a
    // combination without any rows.
    EXPECT_TRUE(std::isnan(*a.cell(0, 1)));
    // NaN prints as a dot, padded to the width of the numbers in the other column.
    EXPECT_EQ(a.tableText("")[2].text, "B_y  3.00    .  \n");
}

TEST(WorkspaceContingencyTableTest, NaturalOrder) {
    // Runs of digits are compared by value, so 2 comes before 10.
    EXPECT_TRUE(WorkspaceContingencyTable::naturalLess("2", "10"));
    EXPECT_TRUE(WorkspaceContingencyTable::naturalLess("a9", "a10"));
    // Capitals come before small letters, so this isn't an alphabetical order that ignores case.
    EXPECT_TRUE(WorkspaceContingencyTable::naturalLess("B", "a"));
    // Equal texts must not be less than each other; sorting with this comparison relies on that.
    EXPECT_FALSE(WorkspaceContingencyTable::naturalLess("10", "10"));
    // A text that is the beginning of another comes first.
    EXPECT_TRUE(WorkspaceContingencyTable::naturalLess("1", "1a"));
}

// ---- Output view -------------------------------------------------------------------------------------

TEST(ResultsTextTest, BlocksAccumulateBelowEachOther) {
    ResultsText view;
    // The separator goes under the first piece, the title. The empty body piece adds neither text
    // nor a line.
    view.writeBlock({{"Title\n", TextStyle::Heading}, {"", TextStyle::Body}, {"body\n", TextStyle::Body}},
                    ResultsText::kResultsSeparator);
    view.writeBlock({{"Second\n", TextStyle::Heading}}, ResultsText::kTableSeparator);
    // Three line breaks part the second block from the first, and none stand before the first. The
    // separators differ in length: 49 signs for results, 54 for tables.
    EXPECT_EQ(view.plainText(),
              "Title\n" + std::string(49, '=') + "\nbody\n\n\n\nSecond\n" + std::string(54, '=') + "\n");
    view.clear();
    EXPECT_EQ(view.plainText(), "");
}

TEST(ResultsTextTest, DescribeWritesDictionariesSortedAndListsOnePerLine) {
    // An ordered object keeps the order of insertion, with "b value:" first, so the sorted output
    // can come only from describe.
    nlohmann::ordered_json d;
    d["b value:"] = 2.5;
    d["a:"] = nlohmann::ordered_json::array({1, 2});
    d["n"] = 3;
    // Keys with a blank or a colon are quoted and the plain word n is not. Each level indents by
    // four more spaces.
    EXPECT_EQ(ResultsText::describe(d),
              "{\n    \"a:\" = (\n        1,\n        2\n    );\n    \"b value:\" = 2.5;\n    n = 3;\n}");
}

// ---- Test runs on the sample dataset ----------------------------------------------------------------

namespace {

// Starts a workspace as the application would, on the bundled sample, and puts a test runner on
// top. Tests assign variables in the workspace, copy them over with reloadBrowsers, choose a test
// and run it.
class TestRunnerTest : public norvatek::testing::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        WorkspaceServices services;
        services.getDBPath = [] { return platform::resourcePath("TestData", "csv"); };
        workspace = std::make_unique<DynamicStatisticsController>(std::move(services));
        // The launch notification triggers the loading of the sample, so the workspace has to be
        // built before it is posted.
        platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
        // Fatal, so the test body is skipped when the sample can't be loaded.
        ASSERT_TRUE(workspace->datasetLoaded());
        // Whatever was shown while loading is dropped, so that tests see only their own alerts.
        alerts().clear();
        runner = std::make_unique<StatisticsTestRunner>(*workspace);
    }
    // Selects a test by name in whichever family holds it, so callers needn't know which one the
    // popup is showing. This may leave nonparametricButton flipped for the rest of the test.
    void choose(const std::string& test) {
        auto& items = runner->statisticPopup1.items;
        auto it = std::find(items.begin(), items.end(), test);
        if (it == items.end()) {
            runner->nonparametricButton = !runner->nonparametricButton;
            runner->selectTestStatistic();
            // Refilling the popup makes the old iterator useless, so the search starts again in
            // the new items.
            it = std::find(items.begin(), items.end(), test);
        }
        // An unknown name fails here but ends only this helper; the selection is then left as it
        // was.
        ASSERT_NE(it, items.end()) << test;
        runner->statisticPopup1.selected = static_cast<std::size_t>(it - items.begin());
    }
    std::unique_ptr<DynamicStatisticsController> workspace;
    std::unique_ptr<StatisticsTestRunner> runner;
};

}  // namespace

TEST_F(TestRunnerTest, FamiliesAreSortedAndTheAnovaDesignsAreParametric) {
    const auto parametric = runner->familyNames(true), other = runner->familyNames(false);
    EXPECT_TRUE(std::is_sorted(parametric.begin(), parametric.end()));
    EXPECT_TRUE(std::is_sorted(other.begin(), other.end()));
    EXPECT_EQ(parametric.size() + other.size(), 45u);
    EXPECT_EQ(parametric.front(), "Anova: Factorial");
    // Go by the lists and not by the flag's name: switched on, it fills the popup from
    // familyNames(true), the family with the analysis of variance designs.
    runner->nonparametricButton = true;
    runner->selectTestStatistic();
    EXPECT_EQ(runner->statisticPopup1.items, parametric);
    // Changing the family puts the selection back on the first entry, so an old index can't point
    // into the new list.
    EXPECT_EQ(runner->statisticPopup1.selected, 0u);
}

TEST_F(TestRunnerTest, AGeneralTestWritesTheResultsTextAndASecondRunAppends) {
    workspace->xVariables({"Before"});
    workspace->yVariables({"After"});
    // Variables given to the workspace reach the runner's own lists only through this call, so it
    // follows every change of them in these tests.
    runner->reloadBrowsers();
    choose("T-Test: Paired Samples With Equal Variances");
    runner->statisticsModelSetup();
    EXPECT_TRUE(alerts().contains("Test: T-Test: Paired Samples With Equal Variances completed!",
                                  workspacemsg::kTestCompletedInfo));
    // Copied now, because the second run appends to the same output.
    const std::string first = runner->output().plainText();
    EXPECT_THAT(first,
                ::testing::StartsWith("Statistics and Analysis Output\n" + std::string(49, '=') +
                                      "\nDiagnosis and Student Test: T-Test: Paired Samples With Equal "
                                      "Variances\nNote: univariate statistics for Variable or Sample: "
                                      "Before\n  and Correlation/Covariance between Before and After\n{\n"));
    EXPECT_THAT(first, HasSubstr("Statistics for: T-Test: Paired Samples With Equal Variances\n{\n"));
    EXPECT_TRUE(runner->groupDataButtonEnabled);
    runner->statisticsModelSetup();
    // The second run adds three line breaks, the heading with its separator and the same analysis
    // again. The expected text is cut from the first run, so equal input must give equal text.
    EXPECT_EQ(runner->output().plainText(), first + "\n\n\nStatistics and Analysis Output\n" +
                                                std::string(49, '=') + "\n" +
                                                first.substr(first.find("Diagnosis and Student")));
}

TEST_F(TestRunnerTest, ARefusedTestWritesNothingAndSaysSo) {
    choose("T-Test: Paired Samples With Equal Variances");
    runner->statisticsModelSetup();  // nothing in Sample 1 or Sample 2
    EXPECT_TRUE(alerts().contains(workspacemsg::kSelectVariables, workspacemsg::kSelectVariablesInfo));
    workspace->xVariables({"Before"});
    runner->reloadBrowsers();
    alerts().clear();
    runner->statisticsModelSetup();  // the paired test needs Sample 2
    EXPECT_TRUE(alerts().contains("Test: T-Test: Paired Samples With Equal Variances has failed!",
                                  workspacemsg::kTestFailedInfo));
    // Neither refusal may leave a heading or a partial block in the output.
    EXPECT_TRUE(runner->output().empty());
    // The status line does not say "Finished" after a run that wrote nothing.
    EXPECT_EQ(platform::currentStatusMessage(), "T-Test: Paired Samples With Equal Variances  Ended Without a Result");
    workspace->yVariables({"After"});
    runner->reloadBrowsers();
    // The line as the closing alert comes says how the run ended ("Running- Please Wait" stood under the
    // "completed!" alert).
    std::vector<std::string> lineAtAlerts;
    // The wrapper below needs the old handler, which is known only once the wrapper is installed.
    // The shared pointer is captured empty and filled by the assignment.
    auto previous = std::make_shared<platform::AlertHandler>();
    *previous = platform::setAlertHandler([&lineAtAlerts, previous](const platform::AlertRequest& request) {
        // Only the closing alerts count; others may come while a run is still busy. A status line
        // still marked busy would show up in the recorded text.
        if (request.title.ends_with("completed!") || request.title.ends_with("has failed!"))
            lineAtAlerts.push_back(platform::currentStatusMessage() + (platform::statusMessageBusy() ? " (busy)" : ""));
        // Passed on to the fixture's handler, so alerts are still recorded and answered as usual.
        return (*previous)(request);
    });
    runner->statisticsModelSetup();
    // Clears the earlier assignments so that the next run lacks Sample 2 and ends without a
    // result.
    workspace->resetBrowsers();
    workspace->xVariables({"Before"});
    runner->reloadBrowsers();
    runner->statisticsModelSetup();
    // Must be undone before the test ends, because the wrapper refers to the local lineAtAlerts.
    platform::setAlertHandler(*previous);
    EXPECT_THAT(lineAtAlerts, ::testing::ElementsAre("T-Test: Paired Samples With Equal Variances  Finished",
                                                     "T-Test: Paired Samples With Equal Variances  Ended Without a Result"));
}

// A test that needs a statistic to test (a correlation coefficient, a known mean, a median) does not take
// an empty field for 0: the Pearson coefficient test reported r = 0, p = 1 as "completed".
TEST_F(TestRunnerTest, AnEmptyStatisticIsNotTakenForZero) {
    workspace->xVariables({"Before"});
    runner->reloadBrowsers();
    for (const char* test : {"Pearson Correlation Coefficient Test", "T-Test: One Sample With Known Mean",
                             "Sign Test: One Sample", "Wilcoxon-Signed Rank Test"}) {
        // Names the test in every failure message of this round, since all four pass through the
        // same lines.
        SCOPED_TRACE(test);
        choose(test);
        runner->testStatisticTextField = "";
        alerts().clear();
        runner->statisticsModelSetup();
        EXPECT_FALSE(alerts().contains(std::string("Test: ") + test + " completed!"));
        EXPECT_TRUE(runner->output().empty());
        EXPECT_EQ(platform::currentStatusMessage(), std::string(test) + "  Ended Without a Result");
        // The same test with a number in the field has to complete, which shows that the empty
        // field alone caused the refusal.
        runner->testStatisticTextField = "0.5";
        alerts().clear();
        runner->statisticsModelSetup();
        EXPECT_TRUE(alerts().contains(std::string("Test: ") + test + " completed!"));
        // The output collects across runs, so without this the next round's check for an empty
        // output would fail.
        runner->clearOutput();
    }
}

TEST_F(TestRunnerTest, SurvivalRunUsesEveryLoadedVariableAndTheFirstGroup) {
    workspace->xVariables({"Time", "Status"});
    workspace->groupVariables({"Group"});
    runner->reloadBrowsers();
    // Only Status is selected, yet the run below is expected to use Time as well: this test takes
    // all the loaded variables, whatever is marked.
    runner->sample1.select({"Status"});
    choose("Survival: Log Rank-Mantel-Haenszel");
    runner->statisticsModelSetup();
    EXPECT_TRUE(alerts().contains(workspacemsg::kSurvivalInterpretation));
    EXPECT_THAT(runner->testVariablesX(), ElementsAre("Time", "Status"));
    EXPECT_THAT(runner->output().plainText(),
                HasSubstr("Statistics for: Survival: Log Rank-Mantel-Haenszel\n"));
    // A survival run closes with its interpretation alert instead of the usual "completed!" one.
    EXPECT_FALSE(alerts().contains("Test: Survival: Log Rank-Mantel-Haenszel completed!"));
}

// Variables of texts or of a single value stay offered to the tests. Warpbreaks' tension (kept as CSV)
// groups the breaks of an analysis of variance: R anova(lm(breaks ~ tension, data = warpbreaks[1:27, ])). A
// 2 x 2 table whose first column is 7, 7 goes to Fisher's test: R fisher.test(matrix(c(7, 7, 3, 9), 2))
// $p.value 0.247516489433. A text chosen where a test needs numbers is refused naming it.
TEST_F(TestRunnerTest, TextAndSingleValueVariablesStayInTheTests) {
    // Writes a CSV file, makes the open panel answer with it and loads it as the user would. The
    // alerts of the load are cleared so that the caller can count its own.
    const auto load = [&](const std::string& name, const std::string& text) {
        const auto path = root() / name;
        writeFile(path, text);
        workspace->services().openFile = [path] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, path.string()};
        };
        workspace->loadExistingDataModel();  // "Keep CSV", numbered
        alerts().clear();
    };
    std::string warpbreaks = "breaks,tension\n";
    const int breaks[] = {26, 30, 54, 25, 70, 52, 51, 26, 67, 18, 21, 29, 17, 12, 18, 35, 30, 36,
                          36, 21, 24, 18, 10, 43, 28, 15, 26};
    // Integer division picks the letter: rows 0 to 8 get L, 9 to 17 M and 18 to 26 H.
    for (int i = 0; i < 27; ++i) warpbreaks += std::to_string(breaks[i]) + "," + "LMH"[i / 9] + "\n";
    load("warpbreaks.csv", warpbreaks);
    // The header's small initials come back as capitals, so the variables must be named "Breaks"
    // and "Tension" from here on.
    EXPECT_THAT(workspace->browserVariables(), ElementsAre("Breaks", "Tension"));
    workspace->groupVariables({"Tension"});
    workspace->xVariables({"Breaks"});
    runner->reloadBrowsers();
    choose("Anova: One-Way");
    runner->statisticsModelSetup();
    const AnovaTable& t = runner->anovaTable();
    expectRow(t, "Among Groups", 2, 2468.51851852, 1234.259259259, 7.28813559322);
    // 27 values in three groups leave 24 degrees of freedom, so no row was lost although the
    // grouping variable holds texts.
    expectRow(t, "Error", 24, 4064.44444444, 169.351851852, std::nullopt);

    // Tension as a sample of numbers: refused, naming it.
    workspace->resetBrowsers();
    workspace->xVariables({"Tension"});
    workspace->yVariables({"Breaks"});
    runner->reloadBrowsers();
    choose("T-Test: Paired Samples With Equal Variances");
    alerts().clear();
    runner->statisticsModelSetup();
    // Exactly one alert: the refusal replaces the general failure alert and doesn't come on top of
    // it.
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Test: T-Test: Paired Samples With Equal Variances needs numbers");
    EXPECT_EQ(alerts().last().informativeText,
              "Tension: holds \"L\" in row 1, which is not a number. Move it to Group, or choose a variable of "
              "numbers.");

    load("table.csv", "a,b\n7,3\n7,9\n");
    EXPECT_THAT(workspace->browserVariables(), ElementsAre("A", "B"));
    workspace->xVariables({"A", "B"});
    runner->reloadBrowsers();
    choose("Fisher Exact Test: 2x2 or IxJ Table");
    runner->statisticsModelSetup();
    // The first ten decimals of R's p value. Column A, with the single value 7, had to stay
    // available for the table to be complete.
    EXPECT_THAT(runner->output().plainText(), HasSubstr("0.2475164894")) ;
}

TEST_F(TestRunnerTest, AnovaRunsFromTheBrowsersAgreeWithR) {
    // R on read.csv("TestData.csv"): the sequential table anova(lm(Weight ~ factor(Group) * factor(Sex)))
    // (the design is unbalanced: Sex is what it adds to Group); the one-way table from
    // anova(lm(Weight ~ factor(Group))).
    workspace->xVariables({"Weight"});
    // The order matters here: Group becomes factor A and is fitted first, and Sex gets what it
    // adds to that.
    workspace->groupVariables({"Group", "Sex"});
    runner->reloadBrowsers();
    choose("Anova: Factorial");
    runner->statisticsModelSetup();
    EXPECT_TRUE(alerts().contains(workspacemsg::kInOrderGiven,
                                  "You selected Factorial Anova with the following classification variables: "
                                  "Factor A: Group and  Factor B: Sex"));
    const AnovaTable& t = runner->anovaTable();
    expectRow(t, "Group", 2, 49.664028, 24.83201398, 24.83201398 / 77.552294);
    expectRow(t, "Sex", 1, 6069.368410, 6069.368410, 78.26162);
    expectRow(t, "Group X Sex:", 2, 162.070369, 81.035185, 1.04491);
    // Three groups by two sexes make six combinations, so 194 degrees of freedom mean that 200
    // rows were used.
    expectRow(t, "Error", 194, 15045.14499303, 77.55229378, std::nullopt);
    EXPECT_THAT(
        runner->output().plainText(),
        HasSubstr("Anova: Factorial: Anova Table with Variables/Groups: Weight\n" + std::string(54, '=')));

    // Narrows the selection in the runner's own list; the workspace still holds both variables.
    runner->group.select({"Group"});
    choose("Anova: One-Way");
    alerts().clear();
    runner->statisticsModelSetup();
    EXPECT_TRUE(
        alerts().contains(workspacemsg::kOneWayByClass,
                          "You selected One-Way Anova with the following classification variables: Group"));
    expectRow(runner->anovaTable(), "Among Groups", 2, 49.664028, 24.83201398, 0.22992);
    // Without Sex in the model, its sum of squares and that of the interaction fall back into the
    // error: 6069.368 + 162.070 + 15045.145 = 21276.584, on 200 - 3 degrees of freedom.
    expectRow(runner->anovaTable(), "Error", 197, 21276.583772, 108.00296331, std::nullopt);

    // Cancel stops before anything is computed.
    alerts().scriptAnswer(1);
    runner->statisticsModelSetup();
    // Looks for the first "Among Groups" after the last "Anova: One-Way" and expects it to be the
    // last one in the whole text, so no further table was written after the cancelled run.
    EXPECT_EQ(runner->output().plainText().find("Among Groups",
                                                runner->output().plainText().rfind("Anova: One-Way")),
              runner->output().plainText().rfind("Among Groups"));
}

TEST_F(TestRunnerTest, ContingencyOfTheSampleAgreesWithR) {
    // R: table(d$Sex, d$Group) and tapply(d$Weight, list(d$Group, d$Sex), mean).
    workspace->groupVariables({"Sex", "Group"});
    workspace->xVariables({"Weight"});
    runner->reloadBrowsers();
    runner->contingencyTableButton = true;
    // Setting the button alone does nothing; this handler reacts to it and enables the choice of
    // grouping.
    runner->contingencyTable();
    EXPECT_TRUE(runner->groupingTypeEnabled);
    runner->groupDataSet();
    const auto& c = runner->contingency();
    EXPECT_THAT(c.columnKeys(), ElementsAre("Sex_0", "Sex_1"));
    EXPECT_THAT(c.rowKeys(), ElementsAre("Group_1", "Group_2", "Group_3"));
    // Group 1 with Sex 0 has 33 rows. The first variable, Sex, gives the columns and Group the
    // rows, so the row index stands for the group.
    EXPECT_EQ(c.cell(0, 0), 33.0);
    EXPECT_EQ(c.cell(2, 1), 37.0);
    EXPECT_THAT(
        runner->output().plainText(),
        ::testing::StartsWith("Contingency Table for Variables: Sex and Group:\n" + std::string(54, '=')));
    // The same two variables are grouped again, now with the mean Weight in each cell in place of
    // the count.
    runner->groupingType = WorkspaceContingencyTable::Grouping::Averages;
    runner->groupDataSet();
    EXPECT_NEAR(*runner->contingency().cell(0, 0), 67.46060606, 1e-8);
    EXPECT_NEAR(*runner->contingency().cell(1, 1), 78.46250000, 1e-8);
    // One record for each row key, that is one for each of the three groups.
    EXPECT_EQ(runner->modelDataContingency().size(), 3u);

    // One variable can't span a table, so the grouping is refused with an alert asking for two.
    runner->group.select({"Sex"});
    alerts().clear();
    runner->groupDataSet();
    EXPECT_TRUE(alerts().contains(workspacemsg::kSelectTwoForGrouping));
}
