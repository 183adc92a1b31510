/*
 * Pins the exact text, counts and alerts of confusion matrices and of the prediction records that
 * feed them. Rows are actual classes and columns predicted ones, and a record adds its weight to
 * one cell. Expected texts are compared blank for blank, so a change of column width or heading
 * shows up here. Bad input is expected to raise an alert and leave the numbers alone, which a
 * RecordingAlerts object in scope captures.
 */
#include "classifiers/framework/ConfusionMatrix.h"
#include "classifiers/framework/CostMatrix.h"
#include "classifiers/framework/NominalPrediction.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

TEST(ConfusionMatrix, ShortIDs) {
    // Letters count as spreadsheet columns do, with no zero digit: 26 gives 26 % 26 = 0, "a", then
    // 26 / 26 - 1 = 0, another "a". A short ID is padded with blanks on the left, and a width too
    // small keeps only the last letters, so 26 in width 1 is "a" again.
    const struct {
        long number, width;
        const char* id;
    } cases[] = {{0, 1, "a"},    {25, 1, "z"},  {26, 2, "aa"}, {27, 2, "ab"},
                 {701, 2, "zz"}, {3, 3, "  d"}, {26, 1, "a"},  {5, 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ConfusionMatrix::num2ShortID(c.number, ConfusionMatrix::ID_CHARS, c.width), c.id)
            << c.number;
}

TEST(ConfusionMatrix, TextLayout) {
    ConfusionMatrix matrix({"yes", "no"});
    matrix.setElement(0, 0, 5);
    matrix.setElement(0, 1, 2);
    matrix.setElement(1, 1, 7);
    EXPECT_EQ(matrix.toString(),
              "=== Confusion Matrix ===\n\n a b     actual class\n 5 2 |  a = yes\n 0 7 |  b = no\n");

    // 2.7 is not a whole number: two decimals, IDs three narrower and followed by two blanks.
    matrix.setElement(1, 0, 2.7);
    EXPECT_EQ(matrix.toString("T"),
              "T\n a   b       actual class\n 5.00 2.00 |     a = yes\n 2.70 7.00 |     b = no\n");

    // A negative cell counts ten times its size for the width (two places; cells padded as the number
    // formatting pads, to one less) and prints with its sign.
    ConfusionMatrix negative({"p", "q"});
    negative.setElement(0, 1, -4);
    EXPECT_EQ(negative.toString("N"), "N\n  a  b     actual class\n 0 -4 |   a = p\n 0 0 |   b = q\n");

    // The 27th class, index 26, is the first to need two letters, so the IDs and not the one-digit
    // zero cells set the column width.
    std::vector<std::string> names;
    for (int i = 0; i < 27; ++i) names.push_back("c" + std::to_string(i));
    const std::string wide = ConfusionMatrix(names).toString();
    EXPECT_NE(wide.find(" aa     actual class\n"), std::string::npos);
    EXPECT_NE(wide.find(" |  aa = c26\n"), std::string::npos);
}

TEST(ConfusionMatrix, CountsAndTwoClassSplits) {
    ConfusionMatrix empty(std::vector<std::string>{});
    EXPECT_EQ(empty.total(), 0.0);
    // With no predictions the rate has nothing to divide by, so it is NaN and not 0.
    EXPECT_TRUE(std::isnan(empty.errorRate()));

    ConfusionMatrix matrix({"a", "b", "c"});
    double value = 1;
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j) matrix.setElement(i, j, value++);
    // 1 2 3 / 4 5 6 / 7 8 9
    EXPECT_EQ(matrix.correct(), 15.0);
    EXPECT_EQ(matrix.incorrect(), 30.0);
    // Class 1 against the rest: 5 on the diagonal, 4 + 6 missed in its row, 2 + 8 wrongly given in
    // its column, and 1 + 3 + 7 + 9 elsewhere.
    const TwoClassStats stats = matrix.getTwoClassStats(1);
    EXPECT_EQ(stats.getTruePositive(), 5.0);
    EXPECT_EQ(stats.getFalseNegative(), 10.0);
    EXPECT_EQ(stats.getFalsePositive(), 10.0);
    EXPECT_EQ(stats.getTrueNegative(), 20.0);

    // Default costs are 0 on the diagonal and 1 elsewhere, so weighting wipes out the 15 correct
    // and keeps the 30 errors.
    CostMatrix costs(3);
    const auto weighted = matrix.makeWeighted(costs);
    ASSERT_TRUE(weighted);
    EXPECT_EQ(weighted->correct(), 0.0);
    EXPECT_EQ(weighted->total(), 30.0);
    platform::RecordingAlerts alerts;
    EXPECT_FALSE(matrix.makeWeighted(CostMatrix(2)));
    EXPECT_TRUE(
        alerts.contains("Confusion Matrix Error", "Cost and confusion matrices must be the same size"));
}

TEST(ConfusionMatrix, AddingPredictionRecords) {
    ConfusionMatrix matrix({"a", "b"});
    platform::RecordingAlerts alerts;
    // Only the first record counts, with its weight 2. An all-zero distribution has no predicted
    // class and a NaN actual has no row, so both are skipped, with alerts in the order of the
    // records.
    matrix.addPredictions(std::vector<NominalPrediction>{NominalPrediction(1, {0.2, 0.8}, 2.0),
                                                         NominalPrediction(0, {0, 0}),
                                                         NominalPrediction(NAN, {0.9, 0.1})});
    EXPECT_EQ(matrix.getElement(1, 1), 2.0);
    EXPECT_EQ(matrix.total(), 2.0);
    EXPECT_EQ(alerts.alerts()[0].informativeText, "No predicted value given.");
    EXPECT_EQ(alerts.alerts()[1].informativeText, "No actual value given.");
}

TEST(NominalPrediction, PredictedClassAndMargin) {
    // The margin is the actual class's probability less the largest of the others: 0.3 - 0.5 =
    // -0.2 in the first case. A tie predicts the earlier class. A missing actual class leaves the
    // prediction known but the margin NaN.
    const struct {
        std::vector<double> distribution;
        double actual, predicted, margin;
    } cases[] = {{{0.2, 0.5, 0.3}, 2, 1, -0.2},
                 {{0.4, 0.2, 0.4}, 0, 0, 0.0},
                 {{0, 0, 0}, 1, NAN, NAN},
                 {{0.1, 0.9}, NAN, 1, NAN}};
    for (const auto& c : cases) {
        const NominalPrediction record(c.actual, c.distribution);
        // NaN never equals itself, so a missing prediction needs the second test.
        EXPECT_TRUE(record.predicted() == c.predicted ||
                    (std::isnan(c.predicted) && std::isnan(record.predicted())));
        if (std::isnan(c.margin)) {
            EXPECT_TRUE(std::isnan(record.margin()));
        } else {
            EXPECT_NEAR(record.margin(), c.margin, 1e-15);
        }
    }
    EXPECT_EQ(NominalPrediction(1, {0.25, 0.75}, 2).toString(), "NOM: 1.000000 1.000000  2.000000 0.25 0.75");
    EXPECT_EQ(NominalPrediction::makeDistribution(2, 3), (std::vector<double>{0, 0, 1}));
    // A missing class becomes all zeros, the form that reads back as no prediction.
    EXPECT_EQ(NominalPrediction::makeDistribution(NAN, 2), (std::vector<double>{0, 0}));

    platform::RecordingAlerts alerts;
    NominalPrediction record(0, {1.0});
    // A null distribution is refused before anything is stored: the actual class stays 0 and does
    // not become 1.
    record.nominalPrediction(1, nullptr);
    EXPECT_TRUE(alerts.contains("Nominal Prediction Error", "Null distribution in NominalPrediction."));
    EXPECT_EQ(record.actual(), 0.0);
}

}  // namespace
}  // namespace norvatek
