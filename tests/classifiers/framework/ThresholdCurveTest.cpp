/*
 * Checks threshold curves and the two-class counts behind them against values worked out by hand.
 * Small prediction lists go through records into ThresholdCurve::getCurve, and rows cuts the
 * resulting dataset down to counts and threshold so that whole rows compare at once. The same
 * curves then feed the area, threshold lookup and interpolated precision checks. Bad input is
 * expected to show up as a null curve, NaN or -1, depending on the call.
 */
#include "classifiers/framework/ConfusionMatrix.h"
#include "classifiers/framework/ThresholdCurve.h"
#include "data/core/InstancesDataset.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

// Records for class 1 with P(class 1) = p.
std::vector<NominalPrediction> records(const std::vector<std::pair<double, double>>& pActual,
                                       const std::vector<double>& weights = {}) {
    // A given weights list must be at least as long as pActual, since it is indexed without a
    // check; an empty one means weight 1 throughout.
    std::vector<NominalPrediction> out;
    for (std::size_t i = 0; i < pActual.size(); ++i)
        out.emplace_back(pActual[i].second, std::vector<double>{1 - pActual[i].first, pActual[i].first},
                         weights.empty() ? 1.0 : weights[i]);
    return out;
}

std::vector<std::vector<double>> rows(const InstancesDataset& curve) {
    std::vector<std::vector<double>> out;
    for (const auto& row : curve.enumerateInstances()) {
        const auto& v = row->toDoubleArray();
        out.push_back({v[0], v[1], v[2], v[3], v[10]});  // TP FN FP TN threshold
    }
    return out;
}

TEST(ThresholdCurve, PointsAndAreas) {
    // Rows run by rising threshold, and a record counts as predicted positive when its probability
    // reaches the threshold. The two records tied at 0.8 share one row, so four records give three
    // rows plus a closing one where nothing is predicted positive.
    const auto predictions = records({{0.9, 1}, {0.8, 0}, {0.8, 1}, {0.3, 0}});
    const auto curve = ThresholdCurve::getCurve(predictions, 1);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->relationName(), "ThresholdCurve");
    EXPECT_EQ(curve->numAttributes(), 11);
    EXPECT_EQ(curve->attributeIndex(9)->name(), "FMeasure");
    const auto r = rows(*curve);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], (std::vector<double>{2, 0, 2, 0, 0.3}));
    EXPECT_EQ(r[1], (std::vector<double>{2, 0, 1, 1, 0.8}));
    EXPECT_EQ(r[2], (std::vector<double>{1, 1, 0, 2, 0.9}));
    EXPECT_EQ((std::vector<double>(r[3].begin(), r[3].begin() + 4)), (std::vector<double>{0, 2, 0, 2}));
    // The closing threshold lies just above the highest probability, 0.9 + 0.00001, and is
    // compared with a tolerance because of rounding.
    EXPECT_NEAR(r[3][4], 0.90001, 1e-12);
    // Of the four positive-negative pairs three are ranked correctly and the tie at 0.8 counts
    // half: 3.5 / 4 = 0.875.
    EXPECT_DOUBLE_EQ(ThresholdCurve::getROCArea(curve.get()), 0.875);
    // sklearn average_precision_score([1, 0, 1, 0], [0.9, 0.8, 0.8, 0.3]) = 0.8333333333333333
    EXPECT_NEAR(ThresholdCurve::getPRCArea(curve.get()), 0.8333333333333333, 1e-15);
    // The default class is the last one.
    EXPECT_EQ(rows(*ThresholdCurve::getCurve(predictions)), r);
}

TEST(ThresholdCurve, DegenerateCurves) {
    platform::setLogLevel(platform::LogLevel::Warning);
    // One probability for all: one row with every weight predicted positive, then the closing row.
    const auto same = ThresholdCurve::getCurve(records({{0.5, 1}, {0.5, 0}, {0.5, 1}}), 1);
    ASSERT_TRUE(same);
    EXPECT_EQ(rows(*same).size(), 2u);
    // With all records tied the curve is the straight line between its two corners, hence half the
    // area.
    EXPECT_DOUBLE_EQ(ThresholdCurve::getROCArea(same.get()), 0.5);

    // A negative weight is left out of the totals and the rows.
    const auto weighted = ThresholdCurve::getCurve(records({{0.9, 1}, {0.2, 0}, {0.5, 0}}, {1, 1, -1}), 1);
    // Counting the -1 would cancel the other negative's weight and make FP 0 here instead of 1.
    EXPECT_EQ(rows(*weighted)[0], (std::vector<double>{1, 0, 1, 0, 0.2}));

    // Only positives: no ROC area; a curve whose precision-recall area is 0 has none either.
    EXPECT_TRUE(std::isnan(
        ThresholdCurve::getROCArea(ThresholdCurve::getCurve(records({{0.4, 1}, {0.7, 1}}), 1).get())));
    EXPECT_TRUE(
        std::isnan(ThresholdCurve::getPRCArea(ThresholdCurve::getCurve(records({{0.4, 0}}), 1).get())));

    EXPECT_FALSE(ThresholdCurve::getCurve(std::vector<NominalPrediction>{}));
    // The records have two classes, so the valid class indices are 0 and 1.
    EXPECT_FALSE(ThresholdCurve::getCurve(records({{0.4, 0}}), 2));
    EXPECT_FALSE(ThresholdCurve::getCurve(records({{0.4, 0}}), -1));
    EXPECT_TRUE(std::isnan(ThresholdCurve::getROCArea(nullptr)));
    platform::setLogLevel(platform::LogLevel::Info);
}

TEST(ThresholdCurve, SearchAndThresholdRows) {
    const std::vector<double> values{0.1, 0.5, 0.5, 0.9};
    const std::vector<long> index{0, 1, 2, 3};
    // An exact hit gives the first of equal values (0.5 is at 1, not 2), a target between two
    // values gives the position below it (0.7 gives 2), and targets outside the range stop at the
    // ends.
    const struct {
        double target;
        long position;
    } cases[] = {{0.5, 1}, {0.95, 3}, {0.9, 3}, {0.05, 0}, {0.1, 0}, {0.7, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ThresholdCurve::binarySearch(index, values, c.target), c.position) << c.target;
    EXPECT_EQ(ThresholdCurve::binarySearch({}, {}, 0.3), 0);

    const auto curve = ThresholdCurve::getCurve(records({{0.9, 1}, {0.8, 0}, {0.8, 1}, {0.3, 0}}), 1);
    // Thresholds outside 0 to 1 are refused with -1.
    EXPECT_EQ(ThresholdCurve::getThresholdInstance(curve.get(), 1.5), -1);
    EXPECT_EQ(ThresholdCurve::getThresholdInstance(curve.get(), -0.1), -1);
    EXPECT_EQ(ThresholdCurve::getThresholdInstance(curve.get(), 0.8), 1);
    auto single = ThresholdCurve::makeHeader();
    single->add(*ThresholdCurve::makeInstance(TwoClassStats(), 0.2));
    // With a single row there is nothing to search, so row 0 is the answer although its threshold
    // is 0.2.
    EXPECT_EQ(ThresholdCurve::getThresholdInstance(single.get(), 0.5), 0);

    // Rows by recall: 0 (precision 0, the closing row), 0.5 (1), 1 (0.5), 1 (2/3). Levels below 0.5 take the
    // closing row's 0; from 0.5 on the precision falls on the line from (0.5, 1) to (1, 0.5).
    EXPECT_NEAR(ThresholdCurve::getNPointPrecision(curve.get(), 11), (1 + 0.9 + 0.8 + 0.7 + 0.6 + 0.5) / 11,
                1e-15);
    EXPECT_TRUE(std::isnan(ThresholdCurve::getNPointPrecision(curve.get(), 1)));
}

TEST(TwoClassStats, RatesAndText) {
    TwoClassStats stats;
    // The arguments are TP, FP, TN, FN. Fallout here is the share of predicted positives that are
    // wrong, 1 / (3 + 1), whereas the false positive rate divides by the actual negatives, 1 / (1
    // + 10).
    stats.twoClassStats(3, 1, 10, 0);
    EXPECT_DOUBLE_EQ(stats.getFallout(), 0.25);
    EXPECT_DOUBLE_EQ(stats.getFalsePositiveRate(), 1.0 / 11);
    TwoClassStats empty;
    // Without any counts the ratios would be 0 / 0; they are defined as 0, not NaN.
    EXPECT_EQ(empty.getPrecision(), 0.0);
    EXPECT_EQ(empty.getFMeasure(), 0.0);

    TwoClassStats text;
    text.twoClassStats(1, 2, 3, 4);
    // The text lists TP, FN, TN, FP, which differs from the argument order; rfind from position 0
    // tests only the beginning.
    EXPECT_EQ(text.toString().rfind("1.000000 4.000000 3.000000 2.000000 ", 0), 0u);
    const auto matrix = text.getConfusionMatrix();
    EXPECT_EQ(matrix.className(0), "negative");
    // Class 0 is the negative one, so the diagonal holds TN first, then TP.
    EXPECT_EQ(matrix.getElement(0, 0), 3.0);
    EXPECT_EQ(matrix.getElement(1, 1), 1.0);
}

}  // namespace
}  // namespace norvatek
