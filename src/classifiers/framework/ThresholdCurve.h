#pragma once
// Threshold curves of a nominal-class learner for one positive class: one point per distinct predicted
// probability of that class, holding the counts and rates obtained when every prediction at or above the
// probability is called positive, in ascending order of threshold, closed by an all-negative point. From
// a curve: the area under the ROC curve (ties count one half), the area under the precision-recall curve,
// the mean interpolated precision at n recall levels, and the row of a threshold.
//
// The curve dataset has the relation "ThresholdCurve" and eleven numeric columns (counts, rates,
// threshold). The evaluation measures its areas from the points directly, without the dataset; both
// routes compute the same numbers.

#include "classifiers/framework/NominalPrediction.h"
#include "classifiers/framework/TwoClassStats.h"

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;

class ThresholdCurve {
public:
    static constexpr const char* RELATION_NAME = "ThresholdCurve";
    static constexpr const char* TRUE_POS_NAME = "True Positives";
    static constexpr const char* FALSE_NEG_NAME = "False Negatives";
    static constexpr const char* FALSE_POS_NAME = "False Positives";
    static constexpr const char* TRUE_NEG_NAME = "True Negatives";
    static constexpr const char* FP_RATE_NAME = "False Positive Rate";
    static constexpr const char* TP_RATE_NAME = "True Positive Rate";
    static constexpr const char* PRECISION_NAME = "Precision";
    static constexpr const char* RECALL_NAME = "Recall";
    static constexpr const char* FALLOUT_NAME = "Fallout";
    static constexpr const char* FMEASURE_NAME = "FMeasure";
    static constexpr const char* THRESHOLD_NAME = "Threshold";
    static constexpr double MISSING_VALUE = std::numeric_limits<double>::quiet_NaN();

    // One point: the two-class counts at a threshold.
    struct Point {
        TwoClassStats stats;
        double threshold = 0.0;
    };

    // The points for the class (ascending thresholds); nothing without predictions or for a class outside
    // the first record's distribution. Records with a missing actual class or a negative weight are
    // skipped (logged).
    static std::optional<std::vector<Point>> getCurvePoints(std::span<const NominalPrediction> predictions,
                                                            long classIndex);

    // The curve dataset for the last class / for a class; nothing as above.
    static std::shared_ptr<InstancesDataset> getCurve(std::span<const NominalPrediction> predictions);
    static std::shared_ptr<InstancesDataset> getCurve(std::span<const NominalPrediction> predictions,
                                                      long classIndex);

    // NaN for no curve, a dataset of another relation or one without rows.
    static double getROCArea(const InstancesDataset* curve);
    // As above; an area of exactly 0 is missing (NaN).
    static double getPRCArea(const InstancesDataset* curve);
    // Mean interpolated precision at n evenly spaced recall levels; NaN as above and for n < 2.
    static double getNPointPrecision(const InstancesDataset* curve, long n);
    // The position of the threshold among the curve's ascending thresholds; -1 for no curve, no rows or a
    // threshold outside [0, 1]; 0 for a curve of one row.
    static long getThresholdInstance(const InstancesDataset* curve, double threshold);
    // Over vals[index[0]], vals[index[1]], ... taken as ascending: the first position of a run equal to
    // the target, else the last position whose value lies below it (0 when none does).
    static long binarySearch(std::span<const long> index, std::span<const double> vals, double target);
    // Each record's probability of the class.
    static std::vector<double> getProbabilities(std::span<const NominalPrediction> predictions,
                                                long classIndex);

    static std::shared_ptr<InstancesDataset> makeHeader();
    // A row (weight 1, no dataset yet) of the eleven values, the threshold last.
    static std::shared_ptr<Instance> makeInstance(const TwoClassStats& stats, double threshold);

    // The areas of a list of points, as getROCArea and getPRCArea measure the same curve.
    static double rocArea(const std::vector<Point>& points);
    static double prcArea(const std::vector<Point>& points);
    // The same from the curve's columns.
    static double rocArea(std::span<const double> truePositives, std::span<const double> falsePositives);
    static double prcArea(std::span<const double> precision, std::span<const double> recall);
};

}  // namespace norvatek
