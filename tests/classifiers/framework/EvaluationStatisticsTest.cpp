/*
 * Checks the figures that Evaluation computes: against stored peer results, against values worked
 * out by hand, and against themselves under shifted values, scaled weights and merged folds. The
 * peer tests share one pattern: evaluation() fixes the class from a header, setPriors() takes a
 * fold's training rows whenever the fold number changes, and then the fold's test rows are
 * evaluated. Figures that rank predictions, such as the ROC area, need the recording variant of
 * the evaluate call. Entropy sums of a numeric class are computed on demand, so several tests
 * check when and how often they are asked for. The remaining tests cover preparation and unusual
 * input: missing classes, empty distributions, unsuitable cost matrices and disabled priors.
 */
#include "classifiers/framework/AggregateableEvaluation.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/EvaluationFixtures.h"
#include "classifiers/framework/KernelEstimator.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace norvatek {
namespace {

// As a class value this marks the row's class as missing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using testing::classOnly;
using testing::evaluateNominal;
using testing::Fixture;
using testing::readFixture;
using testing::withRows;

// The parameter is the fixture's file name. The class holds no state, so each file is read and
// evaluated afresh.
class NominalFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(NominalFixture, MetricsMatchPeers) {
    const Fixture f = readFixture(GetParam());
    const Evaluation e = evaluateNominal(f);
    // Read with at(), so a key absent from the fixture throws instead of being compared with a
    // silent 0.
    const auto& x = f.expect;
    // pctCorrect() runs up to 100, the fixture's accuracy up to 1.
    EXPECT_NEAR(e.pctCorrect() / 100, x.at("accuracy"), 1e-12);
    EXPECT_NEAR(e.kappa(), x.at("kappa"), 1e-10);
    for (long c = 0; c < f.classes; ++c) {
        const std::string k = std::to_string(c);
        EXPECT_NEAR(e.FALSEPositiveRate(c), x.at("fp_rate_" + k), 1e-12) << c;
        EXPECT_NEAR(e.precision(c), x.at("precision_" + k), 1e-12) << c;
        EXPECT_NEAR(e.recall(c), x.at("recall_" + k), 1e-12) << c;
        EXPECT_NEAR(e.fMeasure(c), x.at("f_" + k), 1e-12) << c;
        EXPECT_NEAR(e.matthewsCorrelationCoefficient(c), x.at("mcc_" + k), 1e-10) << c;
        // Both areas are computed from the stored predictions, which are there because
        // evaluateNominal uses the recording call.
        EXPECT_NEAR(e.areaUnderROC(c), x.at("roc_" + k), 1e-10) << c;
        EXPECT_NEAR(e.areaUnderPRC(c), x.at("prc_" + k), 1e-10) << c;
    }
    EXPECT_NEAR(e.weightedAreaUnderROC(), x.at("weighted_roc"), 1e-10);
    EXPECT_NEAR(e.weightedAreaUnderPRC(), x.at("weighted_prc"), 1e-10);
    EXPECT_NEAR(e.meanAbsoluteError(), x.at("mae"), 1e-12);
    EXPECT_NEAR(e.rootMeanSquaredError(), x.at("rmse"), 1e-12);
    // These two are percentages, 13.2974 and 49.4774 for breast cancer, so the absolute tolerance
    // is wider than for the plain errors.
    EXPECT_NEAR(e.relativeAbsoluteError(), x.at("rae"), 1e-9);
    EXPECT_NEAR(e.rootRelativeSquaredError(), x.at("rrse"), 1e-9);
    // The entropy figures are sums of bits over all rows, not means, so rounding grows with the
    // row count; hence 1e-9 here too.
    EXPECT_NEAR(e.KBInformation(), x.at("kb_information"), 1e-9);
    EXPECT_NEAR(e.SFSchemeEntropy(), x.at("sf_scheme"), 1e-9);
    EXPECT_NEAR(e.SFPriorEntropy(), x.at("sf_prior"), 1e-9);
    EXPECT_NEAR(e.priorEntropy(), x.at("prior_entropy"), 1e-12);
    // numInstances() is a sum of weights; it equals the row count because every fixture row is fed
    // with weight 1.
    EXPECT_EQ(e.numInstances(), static_cast<double>(f.rows.size()));
}

// A further file needs all the keys read above, with one set of per-class keys for each class it
// declares.
INSTANTIATE_TEST_SUITE_P(Peers, NominalFixture,
                         ::testing::Values("evaluation_breast_cancer.txt", "evaluation_iris.txt"));

// Follows evaluateNominal's fold loop for a numeric class, where a prediction is a single number
// in a one-element array and nothing has to be recorded.
TEST(EvaluationStatistics, NumericClassMatchesPeers) {
    const Fixture f = readFixture("evaluation_mtcars.txt");
    auto header = classOnly(0);
    Evaluation e;
    e.evaluation(*header);
    long fold = -1;
    for (const auto& row : f.rows) {
        if (row.fold != fold) {
            fold = row.fold;
            // The fold's training mean stands for its training rows (one row carrying all the weight).
            e.setPriors(*withRows(0, {{f.train.at(fold)[0], 1.0}}));
        }
        // The test row is added to the header first, because an instance needs a dataset to tell
        // which attribute is its class.
        header->add(*Instance::make(1, {row.actual}));
        e.evaluateModelOnceArray(row.values, *header->lastInstance());
    }
    const auto& x = f.expect;
    EXPECT_NEAR(e.meanAbsoluteError(), x.at("mae"), 1e-12);
    EXPECT_NEAR(e.rootMeanSquaredError(), x.at("rmse"), 1e-12);
    EXPECT_NEAR(e.correlationCoefficient(), x.at("correlation"), 1e-12);
    EXPECT_NEAR(e.relativeAbsoluteError(), x.at("rae"), 1e-9);
    EXPECT_NEAR(e.rootRelativeSquaredError(), x.at("rrse"), 1e-9);
    EXPECT_EQ(e.numInstances(), 32.0);
}

// The correlation of the predictions with the class does not change when a constant is added to both, nor
// when the folds are evaluated apart and merged. It came from the sums of squares less the squared sums,
// which for mtcars' mpg counted from 1e8 gave 0.7707 (0.7939 merged) for 0.7694, and from 1e10 0.
TEST(EvaluationStatistics, NumericCorrelationDoesNotDependOnTheOrigin) {
    // The fixture is read once and reused for each origin, so the shifts below go into copies and
    // never into its rows.
    const Fixture f = readFixture("evaluation_mtcars.txt");
    for (const double origin : {0.0, 1e4, 1e8, 1e10}) {
        SCOPED_TRACE(origin);
        auto header = classOnly(0);
        Evaluation whole;
        whole.evaluation(*header);
        AggregateableEvaluation merged;
        std::unique_ptr<Evaluation> part;
        long fold = -1;
        // Each row goes to two evaluations: whole sees all folds, part just the current one. When
        // the fold changes the finished part is merged and a new one begins.
        for (const auto& row : f.rows) {
            if (row.fold != fold) {
                if (part) merged.aggregateEval(*part);
                fold = row.fold;
                part = std::make_unique<Evaluation>();
                part->evaluation(*header);
                // Prepares merged from a part that has no rows yet. The rows arrive later through
                // aggregateEval, so that none is counted twice.
                if (fold == 0 || !merged.m_WithClass()) merged.aggregate(*part);
                // The training mean moves by the origin as well; otherwise the priors would
                // describe a different scale from the rows.
                for (Evaluation* e : {&whole, part.get()})
                    e->setPriors(*withRows(0, {{f.train.at(fold)[0] + origin, 1.0}}));
            }
            header->add(*Instance::make(1, {row.actual + origin}));
            std::vector<double> values = row.values;
            values[0] += origin;
            whole.evaluateModelOnceArray(values, *header->lastInstance());
            part->evaluateModelOnceArray(values, *header->lastInstance());
        }
        // The loop merges a part when the next fold begins, so the last fold is still outstanding
        // here.
        merged.aggregateEval(*part);
        // Values counted from 1e10 are themselves held to about 1e-6.
        const double tolerance = 1e-9 + 1e-16 * origin;
        // The bound is 1e-9 at origin 0, 1.1e-8 at 1e8 and about 1e-6 at 1e10, far below the
        // 0.0013 by which the sums of squares were off at 1e8.
        EXPECT_NEAR(whole.correlationCoefficient(), f.expect.at("correlation"), tolerance);
        EXPECT_NEAR(merged.correlationCoefficient(), f.expect.at("correlation"), tolerance);
    }
}

// Every row weighted alike by 1e-200 or 1e160 gives the figures of weight 1: the chance agreement, the
// curve's area and the correlation's sums neither overflow nor underflow.
TEST(EvaluationStatistics, UniformWeightScaleChangesNoFigure) {
    const Fixture iris = readFixture("evaluation_iris.txt");
    const Fixture mtcars = readFixture("evaluation_mtcars.txt");
    struct Figures {
        double kappa, roc, weightedRoc, mcc, correlation;
    };
    // Builds a nominal and a numeric evaluation with every weight multiplied by scale. The scales
    // used are extreme enough that a product of two weights leaves the range of a double: 1e-200
    // squared becomes 0 and 1e160 squared infinity.
    const auto figures = [&](double scale) {
        auto header = classOnly(iris.classes);
        Evaluation nominal;
        nominal.evaluation(*header);
        long fold = -1;
        for (const auto& row : iris.rows) {
            if (row.fold != fold) {
                fold = row.fold;
                std::vector<std::pair<double, double>> counts;
                // The training counts are weights too and take the same scale as the test rows.
                const auto& c = iris.train.at(fold);
                for (std::size_t i = 0; i < c.size(); ++i)
                    counts.emplace_back(static_cast<double>(i), c[i] * scale);
                nominal.setPriors(*withRows(iris.classes, counts));
            }
            header->add(*Instance::make(scale, {row.actual}));
            // Recorded, since the ROC areas below are computed from stored predictions.
            nominal.evaluateModelOnceAndRecordPredictionArray(row.values, *header->lastInstance());
        }
        auto numericHeader = classOnly(0);
        Evaluation numeric;
        numeric.evaluation(*numericHeader);
        fold = -1;
        for (const auto& row : mtcars.rows) {
            if (row.fold != fold) {
                fold = row.fold;
                // Here the value is the training mean and must stay as it is; the scale is the
                // weight of the row that carries it.
                numeric.setPriors(*withRows(0, {{mtcars.train.at(fold)[0], scale}}));
            }
            numericHeader->add(*Instance::make(scale, {row.actual}));
            numeric.evaluateModelOnceArray(row.values, *numericHeader->lastInstance());
        }
        return Figures{nominal.kappa(), nominal.areaUnderROC(1), nominal.weightedAreaUnderROC(),
                       nominal.matthewsCorrelationCoefficient(1), numeric.correlationCoefficient()};
    };
    // Weight 1 is checked against the peers first, so that the scaled runs are compared with
    // figures known to be right.
    const Figures unit = figures(1.0);
    EXPECT_NEAR(unit.kappa, iris.expect.at("kappa"), 1e-10);
    EXPECT_NEAR(unit.roc, iris.expect.at("roc_1"), 1e-10);
    EXPECT_NEAR(unit.correlation, mtcars.expect.at("correlation"), 1e-12);
    for (const double scale : {1e-200, 1e160}) {
        SCOPED_TRACE(scale);
        const Figures scaled = figures(scale);
        // The tolerances are relative to the unit figure. Kappa, MCC and the correlation can be
        // negative and need fabs for a positive bound; an area cannot.
        EXPECT_NEAR(scaled.kappa, unit.kappa, 1e-12 * std::fabs(unit.kappa));
        EXPECT_NEAR(scaled.roc, unit.roc, 1e-12 * unit.roc);
        EXPECT_NEAR(scaled.weightedRoc, unit.weightedRoc, 1e-12 * unit.weightedRoc);
        EXPECT_NEAR(scaled.mcc, unit.mcc, 1e-12 * std::fabs(unit.mcc));
        EXPECT_NEAR(scaled.correlation, unit.correlation, 1e-12 * std::fabs(unit.correlation));
    }
}

// The entropy sums of a numeric class are scored when asked for: they equal, to the last bit, the sums of
// scoring each row as it came (the errors' kernel estimate before it, the fold's prior estimate at its class
// value), whether asked for once at the end, midway, or through a copy.
TEST(EvaluationStatistics, NumericEntropiesAreThoseOfEachRowScoredAsItCame) {
    const Fixture f = readFixture("evaluation_mtcars.txt");
    double scheme = 0.0, prior = 0.0;
    {
        // Reference computation, row by row, without Evaluation. Both estimators start anew with
        // each fold, as setPriors() makes the evaluation do.
        long fold = -1;
        std::unique_ptr<KernelEstimator> priors, errors;
        for (const auto& row : f.rows) {
            if (row.fold != fold) {
                fold = row.fold;
                priors = std::make_unique<KernelEstimator>(0.01);  // one buffered value: precision 0.01
                priors->addValue(f.train.at(fold)[0], 1.0);
                errors = std::make_unique<KernelEstimator>(0.01);
            }
            const double error = row.values[0] - row.actual;
            // The row is scored before its own error is added, so a fold's first row meets an
            // empty estimator. The floor of 1e-15 keeps the logarithm finite and limits one row's
            // charge to about 49.8 bits.
            scheme -= std::log2(std::max(errors->getProbability(error), 1e-15));
            prior -= std::log2(std::max(priors->getProbability(row.actual), 1e-15));
            // Has to follow the scoring above; added earlier, the error would raise its own
            // probability.
            errors->addValue(error, 1.0);
        }
    }
    for (const bool askMidway : {false, true}) {
        SCOPED_TRACE(askMidway ? "asked midway" : "asked at the end");
        auto header = classOnly(0);
        Evaluation e;
        e.evaluation(*header);
        long fold = -1;
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            const auto& row = f.rows[i];
            if (row.fold != fold) {
                fold = row.fold;
                e.setPriors(*withRows(0, {{f.train.at(fold)[0], 1.0}}));
            }
            header->add(*Instance::make(1, {row.actual}));
            e.evaluateModelOnceArray(row.values, *header->lastInstance());
            // With 32 rows this asks at index 16, when 17 rows are in. The sum so far has to be
            // below the final one, and asking must not disturb what is added later.
            if (askMidway && i == f.rows.size() / 2) {
                EXPECT_LT(e.SFSchemeEntropy(), scheme);
            }
        }
        // Copied while rows are still waiting to be scored. The copy is asked first and the
        // original after it, so each has to score the waiting rows for itself.
        const Evaluation copy = e;
        // Exact equality, which holds only if the rows are added up in the same order as in the
        // reference loop.
        EXPECT_EQ(copy.SFSchemeEntropy(), scheme);
        EXPECT_EQ(e.SFSchemeEntropy(), scheme);
        EXPECT_EQ(e.SFPriorEntropy(), prior);
        // The last fold's error estimator holds its rows' errors.
        const auto lastFold =
            std::count_if(f.rows.begin(), f.rows.end(), [&](const auto& r) { return r.fold == fold; });
        // fold still holds the last fold's number after the loop. With weights of 1 the
        // estimator's weight is that fold's row count; errors kept from earlier folds would make
        // it larger.
        EXPECT_EQ(e.m_ErrorEstimator()->getSumOfWeights(), static_cast<double>(lastFold));
    }
}

// Scoring the entropy of many numeric rows is a long loop (a linear regression's cross-validation on
// 2 x 10^5 rows spent 14 s in it, deaf to the stop button): it polls the stop request, and a stop leaves the
// rows not yet scored to be scored later, each row counted once.
TEST(EvaluationStatistics, ScoringTheEntropiesHearsTheStopRequest) {
    auto header = classOnly(0);
    // Both runs append to the same header. That does not mix them, since each evaluates just the
    // row it has added last.
    const auto score = [&header](bool stopFirst) {
        Evaluation e;
        e.evaluation(*header);
        // Set once, so all 5000 rows belong to one fold and their scoring is a single long loop.
        e.setPriors(*withRows(0, {{0.0, 1.0}, {1.0, 1.0}}));
        for (int i = 0; i < 5000; ++i) {
            header->add(*Instance::make(1, {std::sin(i * 0.37)}));
            const double predicted[] = {std::cos(i * 0.11)};
            e.evaluateModelOnceArray(predicted, *header->lastInstance());
        }
        // The stop request is process-wide. It is made before the first ask, which therefore
        // throws, and cleared at once, so that the asks below can finish and later tests are not
        // stopped.
        if (stopFirst) {
            platform::requestStop();
            EXPECT_THROW(e.SFSchemeEntropy(), platform::StopRequestedError);
            platform::clearStopRequest();
        }
        return std::pair{e.SFSchemeEntropy(), e.SFPriorEntropy()};
    };
    // Compared bit for bit: a row lost or scored twice by the interrupted run would change the
    // sum.
    EXPECT_EQ(score(true), score(false));
}

TEST(EvaluationPreparation, DefaultsAndHeaders) {
    Evaluation fresh;
    EXPECT_EQ(fresh.k_MarginResolution(), 500);
    EXPECT_EQ(fresh.m_NumTrainClassVals(), 1);
    EXPECT_EQ(fresh.MIN_SF_PROB(), 1e-15);
    EXPECT_EQ(fresh.m_ConfLevel(), 0.95);
    EXPECT_TRUE(fresh.m_ComplexityStatisticsAvailable() && fresh.m_CoverageStatisticsAvailable());
    // The position is checked along with the count, so inserting a metric before MCC fails here.
    EXPECT_EQ(fresh.getAllEvaluationMetricNames().size(), 25u);
    EXPECT_EQ(fresh.getAllEvaluationMetricNames()[22], "MCC");

    Evaluation nominal;
    nominal.evaluation(*classOnly(3));
    EXPECT_EQ(nominal.confusionMatrix(), (std::vector<std::vector<double>>(3, std::vector<double>(3, 0.0))));
    EXPECT_EQ(nominal.m_ClassNames(), (std::vector<std::string>{"c0", "c1", "c2"}));
    EXPECT_EQ(nominal.m_NumFolds(), 1);
    // 500 steps from -1 to 1 need 501 bins, because both ends have a bin of their own.
    EXPECT_EQ(nominal.m_MarginCounts()->size(), 501u);
    // No training rows: every prior is 1.
    EXPECT_NEAR(nominal.priorEntropy(), std::log2(3.0), 1e-15);

    Evaluation numeric;
    numeric.evaluation(*classOnly(0));
    // A numeric class has no matrix at all, as opposed to an empty one.
    EXPECT_FALSE(numeric.confusionMatrix());
    EXPECT_TRUE(numeric.m_ClassNames().empty());

    // Names are trimmed and put in lower case when set, and "MAE" below still removes "mae", so
    // case does not matter on either side.
    nominal.setMetricsToDisplay({"  MAE \n", "Kappa"});
    EXPECT_EQ(nominal.getMetricsToDisplay(), (std::vector<std::string>{"mae", "kappa"}));
    nominal.dontDisplayMetrics({"MAE"});
    EXPECT_EQ(nominal.getMetricsToDisplay(), (std::vector<std::string>{"kappa"}));
}

TEST(EvaluationPreparation, CostMatrixThatDoesNotFitIsDropped) {
    platform::RecordingAlerts alerts;
    Evaluation e;
    // A 2 by 2 matrix against three classes. It is reported and dropped, and preparation goes on
    // without it.
    e.evaluation(*classOnly(3), std::make_shared<CostMatrix>(2));
    EXPECT_TRUE(alerts.contains("Evaluation Error", "Cost matrix not compatible with data!"));
    EXPECT_FALSE(e.m_CostMatrix());
    // Prepared all the same: priors and margin bins exist, rows can be evaluated.
    ASSERT_TRUE(e.m_ClassPriors());
    EXPECT_EQ(e.m_MarginCounts()->size(), 501u);

    // Any cost matrix is refused for a numeric class, even one of size 1.
    Evaluation numeric;
    numeric.evaluation(*classOnly(0), std::make_shared<CostMatrix>(1));
    EXPECT_TRUE(alerts.contains("Evaluation Error", "Cost matrix requires nominal class"));
}

TEST(EvaluationPreparation, NumericPriorsFromTrainingValues) {
    Evaluation e;
    e.evaluation(*classOnly(0));
    e.setPriors(*withRows(0, {{1, 1}, {1, 1}, {2, 1}, {4, 1}, {kNaN, 1}}));
    // The row with the missing class is skipped, which leaves four values; the repeated 1 counts
    // twice.
    EXPECT_EQ(e.m_NumTrainClassVals(), 4);
    e.setNumericPriorsFromBuffer();
    // The precision is the mean gap between distinct values: 1 to 2 and 2 to 4 give (1 + 2) / 2 =
    // 1.5, and the repeated 1 adds no gap.
    EXPECT_DOUBLE_EQ(e.m_ErrorEstimator()->getPrecision(), 1.5);
    // The sum over the weight is the training mean, (1 + 1 + 2 + 4) / 4 = 2.
    EXPECT_DOUBLE_EQ((*e.m_ClassPriors())[0] / e.m_ClassPriorsSum(), 2.0);
    e.setPriors(*withRows(0, {{3, 1}, {3, 2}}));
    e.setNumericPriorsFromBuffer();
    // A single distinct value has no gap to measure, so the precision falls back to 0.01.
    EXPECT_DOUBLE_EQ(e.m_ErrorEstimator()->getPrecision(), 0.01);

    // No training value: absolute errors are reported, relative ones are not.
    Evaluation empty;
    auto header = withRows(0, {{5, 1}});
    empty.evaluation(*classOnly(0));
    // Predicting 4 for an actual 5 gives the absolute error 1. The relative errors need a training
    // mean to compare with, and without one they are NaN.
    empty.evaluateModelOnce(4, *header->instance(0));
    EXPECT_DOUBLE_EQ(empty.meanAbsoluteError(), 1.0);
    EXPECT_TRUE(std::isnan(empty.relativeAbsoluteError()));
    EXPECT_TRUE(std::isnan(empty.rootRelativeSquaredError()));
}

TEST(EvaluationStatistics, SpecialRows) {
    // The weights differ, so the checks below can tell sums of weights from counts of rows.
    auto data = withRows(3, {{0, 1}, {1, 2}, {kNaN, 1.5}, {2, 1}});
    Evaluation e;
    e.evaluation(*classOnly(3), std::make_shared<CostMatrix>(3));
    const std::vector<double> zeros{0, 0, 0};
    // A missing class only counts as missing, and is still recorded.
    e.evaluateModelOnceAndRecordPredictionArray(std::vector<double>{0.5, 0.5, 0}, *data->instance(2));
    EXPECT_EQ(e.m_MissingClass(), 1.5);
    EXPECT_EQ(e.numInstances(), 0.0);
    EXPECT_EQ(e.predictions()->size(), 1u);
    // Nothing predicted: unclassified, charged the class's largest cost; no distribution is the same.
    e.evaluateModelOnceAndRecordPredictionArray(zeros, *data->instance(1));
    e.evaluateModelOnceArray({}, *data->instance(0));
    // Weight 2 from the zero distribution plus 1 from the empty one. At a largest cost of 1 the
    // total cost is 3 as well.
    EXPECT_EQ(e.unclassified(), 3.0);
    EXPECT_EQ(e.totalCost(), 3.0);
    // Unclassified rows stay out of the matrix, so the row of class 1 is still all zeros.
    EXPECT_EQ(e.confusionMatrix()->at(1), (std::vector<double>{0, 0, 0}));
    // A tie goes to the lower class; distributions summing past 1 keep their margins in range.
    EXPECT_EQ(e.evaluateModelOnceArray(std::vector<double>{0.4, 0.4, 0.2}, *data->instance(3)), 0.0);
    // The raw margins of these two rows are 5 and -7. They are limited to 1 and -1, which puts
    // them in the last and the first bin.
    e.evaluateModelOnceArray(std::vector<double>{5.0, 0, 0}, *data->instance(0));
    e.evaluateModelOnceArray(std::vector<double>{0, 0, 7.0}, *data->instance(0));
    EXPECT_EQ((*e.m_MarginCounts())[500], 1.0);
    EXPECT_EQ((*e.m_MarginCounts())[0], 1.0);
    EXPECT_EQ((*e.m_MarginCounts())[250], 3.0);  // the unclassified rows: margin 0
    // Two of the six evaluated rows went through the recording call; the others leave no
    // prediction.
    EXPECT_EQ(e.predictions()->size(), 2u);

    Evaluation empty;
    empty.evaluation(*classOnly(2));
    // Without rows the percentage and the area are NaN, while kappa is 1 and precision and
    // F-measure are 0; callers cannot test for NaN alone to detect an empty evaluation.
    EXPECT_TRUE(std::isnan(empty.pctCorrect()));
    EXPECT_EQ(empty.kappa(), 1.0);
    EXPECT_EQ(empty.precision(1), 0.0);
    EXPECT_EQ(empty.fMeasure(1), 0.0);
    EXPECT_TRUE(std::isnan(empty.areaUnderROC(0)));
}

TEST(EvaluationStatistics, PriorsOffAndDiscardedPredictions) {
    auto data = withRows(2, {{0, 1}, {1, 1}});
    Evaluation e;
    e.evaluation(*classOnly(2));
    // Both switches are set before the first row, so neither the priors nor the predictions take
    // part in any of it.
    e.useNoPriors();
    e.setDiscardPredictions(true);
    e.evaluateModelOnceAndRecordPredictionArray(std::vector<double>{0.7, 0.3}, *data->instance(0));
    e.evaluateModelOnceAndRecordPredictionArray(std::vector<double>{0.6, 0.4}, *data->instance(1));
    // Discarding wins over the recording call: no list exists at all.
    EXPECT_FALSE(e.predictions());
    // Each row's error is averaged over the two classes: 0.3 for the first row and 0.6 for the
    // second, whose actual class got 0.4.
    EXPECT_DOUBLE_EQ(e.meanAbsoluteError(), (0.3 + 0.6) / 2);
    for (double v : {e.relativeAbsoluteError(), e.rootRelativeSquaredError(), e.SFPriorEntropy(),
                     e.SFEntropyGain(), e.KBInformation(), e.priorEntropy()})
        EXPECT_TRUE(std::isnan(v));

    platform::RecordingAlerts alerts;
    // Asking for a figure of the wrong class type returns 0 and raises an alert, unlike the NaN of
    // a figure that merely lacks its priors.
    EXPECT_EQ(e.correlationCoefficient(), 0.0);
    EXPECT_TRUE(
        alerts.contains("Evaluation Error", "Can't compute correlation coefficient: class is nominal!"));
    Evaluation numeric;
    numeric.evaluation(*classOnly(0));
    EXPECT_EQ(numeric.KBInformation(), 0.0);
    EXPECT_TRUE(alerts.contains("Evaluation Error", "Can't compute K&B Info score: class is numeric!"));
    EXPECT_EQ(numeric.priorEntropy(), 0.0);
    EXPECT_TRUE(
        alerts.contains("Evaluation Error", "Can't compute entropy of class prior: class is numeric!"));
}

}  // namespace
}  // namespace norvatek
