/*
 * Turns class probabilities into a threshold curve and measures it. getCurvePoints sorts the
 * predictions once and sweeps upward, shifting weight from the predicted-positive counts to the
 * predicted-negative ones. getCurve copies those points into a dataset through makeHeader and
 * makeInstance, whose column orders have to agree. The area functions work on plain lists of
 * numbers, taken from the points or from the dataset's columns, and rely on ascending thresholds.
 * No state is kept between calls.
 */
#include "classifiers/framework/ThresholdCurve.h"

#include "classifiers/framework/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

namespace {

// Whether a record takes part in the curve; the skipped ones are logged.
bool counted(const NominalPrediction& record) {
    // A missing actual class would compare unequal to the positive class and pass for a negative,
    // so it is dropped before that comparison.
    if (std::isnan(record.actual())) {
        platform::logInfo("{}", platform::stringWithFormat(classifiermsg::kSkipMissingClass,
                                                           ThresholdCurve::RELATION_NAME));
        return false;
    }
    if (record.weight() < 0) {
        platform::logInfo("{}", platform::stringWithFormat(classifiermsg::kSkipNegativeWeight,
                                                           ThresholdCurve::RELATION_NAME));
        return false;
    }
    return true;
}

// The values of the named column, in row order; empty when the curve has no such column.
std::vector<double> column(const InstancesDataset& curve, const char* name) {
    const auto attribute = curve.attributeName(name);
    if (!attribute) return {};
    return curve.attributeToDoubleArray(attribute->index());
}

bool isCurve(const InstancesDataset* curve) {
    return curve != nullptr && curve->relationName() == ThresholdCurve::RELATION_NAME &&
           curve->numInstances() > 0;
}

}  // namespace

// Keeps one entry per record, in the same order, so that positions sorted by probability also
// index the predictions. A record whose distribution is too short for the class gets 0.
std::vector<double> ThresholdCurve::getProbabilities(std::span<const NominalPrediction> predictions,
                                                     long classIndex) {
    std::vector<double> probabilities;
    probabilities.reserve(predictions.size());
    for (const auto& record : predictions) {
        const auto& distribution = record.distribution();
        probabilities.push_back(static_cast<std::size_t>(classIndex) < distribution.size()
                                    ? distribution[static_cast<std::size_t>(classIndex)]
                                    : 0.0);
    }
    return probabilities;
}

std::optional<std::vector<ThresholdCurve::Point>> ThresholdCurve::getCurvePoints(
    std::span<const NominalPrediction> predictions, long classIndex) {
    // The unsigned cast also refuses a negative class, since -1 becomes the largest size_t.
    if (predictions.empty() ||
        static_cast<std::size_t>(classIndex) >= predictions.front().distribution().size())
        return std::nullopt;
    const double positive = static_cast<double>(classIndex);
    const std::vector<double> probabilities = getProbabilities(predictions, classIndex);
    double totPos = 0.0, totNeg = 0.0;
    for (const auto& record : predictions) {
        if (!counted(record)) continue;
        (record.actual() == positive ? totPos : totNeg) += record.weight();
    }
    const std::vector<long> order = Utilities::sort(probabilities);
    std::vector<Point> points;
    TwoClassStats stats;
    // At the lowest threshold everything is called positive, so all weight starts as true or false
    // positive.
    stats.twoClassStats(totPos, totNeg, 0.0, 0.0);
    double threshold = 0.0, cumPos = 0.0, cumNeg = 0.0;
    const std::size_t n = predictions.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double p = probabilities[static_cast<std::size_t>(order[i])];
        // Equal probabilities share one point. The test for i == 0 is needed because a first
        // probability of 0 is not above the initial threshold of 0. Example with weights of 1: a
        // negative at 0.2, then a positive and a negative at 0.7 give TP 1, FP 2 at 0.2, TP 1, FP
        // 1 at 0.7, and the closing point TP 0, FP 0 at 0.70001.
        if (i == 0 || p > threshold) {
            // cumPos and cumNeg hold the weight of the previous probability's records, which now
            // fall below the threshold. Moving it keeps TP + FN at totPos and FP + TN at totNeg.
            stats.setTruePositive(stats.getTruePositive() - cumPos);
            stats.setFalseNegative(stats.getFalseNegative() + cumPos);
            stats.setFalsePositive(stats.getFalsePositive() - cumNeg);
            stats.setTrueNegative(stats.getTrueNegative() + cumNeg);
            threshold = p;
            points.push_back({stats, threshold});
            if (i == n - 1) break;
            cumPos = cumNeg = 0.0;
        }
        const NominalPrediction& record = predictions[static_cast<std::size_t>(order[i])];
        if (!counted(record)) continue;
        (record.actual() == positive ? cumPos : cumNeg) += record.weight();
    }
    // Weight gathered since the last point has not been moved yet. The closing point is left out
    // when the last point already calls everything negative, as when only skipped records share
    // the highest probability.
    if (!(stats.getFalseNegative() == totPos && stats.getTrueNegative() == totNeg)) {
        TwoClassStats closing;
        closing.twoClassStats(0.0, 0.0, totNeg, totPos);
        points.push_back({closing, probabilities[static_cast<std::size_t>(order[n - 1])] + 0.00001});
    }
    return points;
}

std::shared_ptr<InstancesDataset> ThresholdCurve::makeHeader() {
    AttributeList attributes;
    // The order has to match the values in makeInstance, and getThresholdInstance depends on the
    // threshold being last.
    for (const char* name :
         {TRUE_POS_NAME, FALSE_NEG_NAME, FALSE_POS_NAME, TRUE_NEG_NAME, FP_RATE_NAME, TP_RATE_NAME,
          PRECISION_NAME, RECALL_NAME, FALLOUT_NAME, FMEASURE_NAME, THRESHOLD_NAME})
        attributes.push_back(AttributeProperties::numeric(name));
    auto curve = InstancesDataset::create(RELATION_NAME, std::move(attributes), 100);
    curve->setClassIndex(-1);
    return curve;
}

std::shared_ptr<Instance> ThresholdCurve::makeInstance(const TwoClassStats& stats, double threshold) {
    return Instance::make(
        1.0, {stats.getTruePositive(), stats.getFalseNegative(), stats.getFalsePositive(),
              stats.getTrueNegative(), stats.getFalsePositiveRate(), stats.getTruePositiveRate(),
              stats.getPrecision(), stats.getRecall(), stats.getFallout(), stats.getFMeasure(), threshold});
}

std::shared_ptr<InstancesDataset> ThresholdCurve::getCurve(std::span<const NominalPrediction> predictions) {
    if (predictions.empty()) return nullptr;
    return getCurve(predictions, static_cast<long>(predictions.front().distribution().size()) - 1);
}

std::shared_ptr<InstancesDataset> ThresholdCurve::getCurve(std::span<const NominalPrediction> predictions,
                                                           long classIndex) {
    const auto points = getCurvePoints(predictions, classIndex);
    if (!points) return nullptr;
    auto curve = makeHeader();
    for (const Point& point : *points) curve->add(*makeInstance(point.stats, point.threshold));
    return curve;
}

// Each step adds the share of positives it drops times the share of negatives dropped earlier plus
// half of those dropped with them. TP 1, 1, 0 and FP 2, 1, 0 give 1 * (0.5 + 0.25) = 0.75: the
// positive beats one negative and ties with the other. Without any positive or any negative weight
// the shares are 0/0 and the area is NaN.
double ThresholdCurve::rocArea(std::span<const double> truePositives,
                               std::span<const double> falsePositives) {
    const std::size_t n = std::min(truePositives.size(), falsePositives.size());
    if (n == 0) return MISSING_VALUE;
    const double totPos = truePositives[0], totNeg = falsePositives[0];
    // Each step as a share of its total: the product of the two totals overflows or underflows when the
    // weights are huge or tiny.
    double area = 0.0, cumNeg = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dP = (i + 1 < n ? truePositives[i] - truePositives[i + 1] : truePositives[i]) / totPos;
        const double dN =
            (i + 1 < n ? falsePositives[i] - falsePositives[i + 1] : falsePositives[i]) / totNeg;
        area += dP * (cumNeg + 0.5 * dN);
        cumNeg += dN;
    }
    return area;
}

double ThresholdCurve::prcArea(std::span<const double> precision, std::span<const double> recall) {
    const std::size_t n = std::min(precision.size(), recall.size());
    if (n == 0) return MISSING_VALUE;
    double area = 0.0;
    // Runs from the highest threshold down, so recall grows and each gain counts with the
    // precision of the point that reaches it. Precision 1/3, 1/2, 0 with recall 1, 1, 0 gives 1/2
    // * 1 + 1/3 * 0 = 0.5. A single point has no step and ends as missing.
    for (std::size_t i = n - 1; i-- > 0;) area += precision[i] * (recall[i] - recall[i + 1]);
    return area == 0.0 ? MISSING_VALUE : area;
}

double ThresholdCurve::rocArea(const std::vector<Point>& points) {
    std::vector<double> tp, fp;
    for (const Point& point : points) {
        tp.push_back(point.stats.getTruePositive());
        fp.push_back(point.stats.getFalsePositive());
    }
    return rocArea(tp, fp);
}

double ThresholdCurve::prcArea(const std::vector<Point>& points) {
    std::vector<double> precision, recall;
    for (const Point& point : points) {
        precision.push_back(point.stats.getPrecision());
        recall.push_back(point.stats.getRecall());
    }
    return prcArea(precision, recall);
}

double ThresholdCurve::getROCArea(const InstancesDataset* curve) {
    if (!isCurve(curve)) return MISSING_VALUE;
    // The temporary columns live until the call returns, so the spans over them stay valid.
    return rocArea(column(*curve, TRUE_POS_NAME), column(*curve, FALSE_POS_NAME));
}

double ThresholdCurve::getPRCArea(const InstancesDataset* curve) {
    if (!isCurve(curve)) return MISSING_VALUE;
    return prcArea(column(*curve, PRECISION_NAME), column(*curve, RECALL_NAME));
}

double ThresholdCurve::getNPointPrecision(const InstancesDataset* curve, long n) {
    if (!isCurve(curve) || n < 2) return MISSING_VALUE;
    const std::vector<double> recall = column(*curve, RECALL_NAME);
    const std::vector<double> precision = column(*curve, PRECISION_NAME);
    if (recall.empty() || precision.size() != recall.size()) return MISSING_VALUE;
    const std::vector<long> order = Utilities::sort(recall);
    const long rows = static_cast<long>(recall.size());
    // Both ends are included: n = 11 gives the recall levels 0, 0.1, ... 1.
    const double step = 1.0 / static_cast<double>(n - 1);
    double sum = 0.0;
    for (long i = 0; i < n; ++i) {
        const double target = static_cast<double>(i) * step;
        long pos = binarySearch(order, recall, target);
        const double r = recall[static_cast<std::size_t>(order[static_cast<std::size_t>(pos)])];
        double p = precision[static_cast<std::size_t>(order[static_cast<std::size_t>(pos)])];
        // Interpolates on the line to the next row of different recall; rows of equal recall are
        // passed over, as they would divide by zero. From recall 0.5, precision 0.8 to recall
        // 0.75, precision 0.6 the slope is -0.8, so target 0.6 gives 0.72. The first position and
        // the highest recall keep their own precision.
        if (pos != 0) {
            while (pos < rows - 1) {
                ++pos;
                const auto row = static_cast<std::size_t>(order[static_cast<std::size_t>(pos)]);
                const double r2 = recall[row];
                if (r2 != r) {
                    const double slope = (precision[row] - p) / (r2 - r);
                    p = (p - r * slope) + target * slope;
                    break;
                }
            }
        }
        sum += p;
    }
    return sum / static_cast<double>(n);
}

long ThresholdCurve::getThresholdInstance(const InstancesDataset* curve, double threshold) {
    if (!isCurve(curve) || threshold < 0 || threshold > 1) return -1;
    if (curve->numInstances() == 1) return 0;
    const std::vector<double> thresholds = curve->attributeToDoubleArray(curve->numAttributes() - 1);
    return binarySearch(Utilities::sort(thresholds), thresholds, threshold);
}

// Keeps the target between lo and hi until they are neighbours. Over 0.1, 0.4, 0.4, 0.8 the target
// 0.4 answers 1, the first of its run, 0.5 answers 2, 0.9 answers 3 and 0.05 answers 0.
long ThresholdCurve::binarySearch(std::span<const long> index, std::span<const double> vals, double target) {
    if (index.empty()) return 0;
    auto value = [&](long position) {
        return vals[static_cast<std::size_t>(index[static_cast<std::size_t>(position)])];
    };
    auto firstOfRun = [&](long position) {
        while (position > 0 && value(position - 1) == target) --position;
        return position;
    };
    long lo = 0, hi = static_cast<long>(index.size()) - 1;
    while (hi - lo > 1) {
        const long mid = lo + (hi - lo) / 2;
        const double v = value(mid);
        if (target > v) {
            lo = mid;
        } else if (target < v) {
            hi = mid;
        } else {
            return firstOfRun(mid);
        }
    }
    // The last position is searched too: a target at or above it lands there.
    if (target >= value(hi)) return firstOfRun(hi);
    return lo;
}

}  // namespace norvatek
