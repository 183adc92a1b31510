#pragma once
// The evaluation of a learner: it is prepared for a dataset header (class names, confusion counts, class
// priors from training data), fed test rows one at a time (a class distribution for a nominal class, a
// value for a numeric class) and then answers the metrics: accuracy and its relatives, kappa, costs,
// distribution errors (mean absolute and root mean squared, absolute and relative to the priors),
// correlation, information scores and entropies, per-class rates, F-measure, Matthews correlation, ROC
// and precision-recall areas, and the margin distribution.
//
// For a nominal class each row's distribution is also kept as a NominalPrediction (unless predictions are
// discarded), from which the curve areas are measured. For a numeric class the training class values are
// buffered; a kernel density of them, and one of the prediction errors seen so far, give the entropy
// measures.
//
// Many callers set the evaluation up themselves (regression models, attribute selection, big-data jobs),
// so every field has a getter named after it and a setter "set" + name.

#include "classifiers/framework/CostMatrix.h"
#include "classifiers/framework/EntropySums.h"
#include "classifiers/framework/EvaluationMetric.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/NominalPrediction.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvatek {

class AbstractClassifier;
class DataSourcesConverters;
class Estimator;
class Instance;
class InstancesDataset;
class Range;

class Evaluation {
public:
    // The most cross-validation folds the options may ask for.
    static constexpr long kMaxFolds = 100000;
    static constexpr double MISSING = std::numeric_limits<double>::quiet_NaN();

    Evaluation();
    virtual ~Evaluation() = default;
    Evaluation(const Evaluation&) = default;
    Evaluation& operator=(const Evaluation&) = default;

    // ---- Preparation --------------------------------------------------------------------------------------
    // Prepares for the dataset's header: class count, names, confusion counts, priors from its rows, margin
    // bins. A cost matrix for a numeric class or of another size than the class count is refused with an
    // alert and dropped; the preparation then goes on without it.
    void evaluation(const InstancesDataset& data);
    void evaluation(const InstancesDataset& data, std::shared_ptr<CostMatrix> costMatrix);
    // numClasses x numClasses zero counts (none below one class).
    void create();
    // A copy of the confusion counts (row = actual class); nothing below one class.
    std::optional<std::vector<std::vector<double>>> confusionMatrix() const;
    double confusionCell(long actual, long predicted) const {
        return m_ConfusionMatrix_[static_cast<std::size_t>(actual * m_NumClasses_ + predicted)];
    }
    const std::shared_ptr<InstancesDataset>& getHeader() const { return m_Header_; }
    // YES also drops the stored predictions; later rows are not recorded.
    void setDiscardPredictions(bool discard);
    bool getDiscardPredictions() const { return m_DiscardPredictions_; }

    std::vector<std::string> getAllEvaluationMetricNames() const;
    const std::optional<std::vector<std::shared_ptr<AbstractEvaluationMetric>>>& getPluginMetrics() const {
        return m_pluginMetrics_;
    }
    std::shared_ptr<AbstractEvaluationMetric> getPluginMetric(const std::string& name) const;
    void setMetricsToDisplay(const std::vector<std::string>& names);
    const std::vector<std::string>& getMetricsToDisplay() const { return m_metricsToDisplay_; }
    void dontDisplayMetrics(const std::vector<std::string>& names);

    // ---- Priors ------------------------------------------------------------------------------------------
    // Class priors from training rows (switches priors on): nominal, 1 + the weight of each class's rows;
    // numeric, the rows' class values are buffered and the densities rebuilt at the next numeric row.
    void setPriors(const InstancesDataset& train);
    void updatePriors(const Instance& row);
    void useNoPriors() { m_NoPriors_ = true; }
    const std::optional<std::vector<double>>& getClassPriors() const { return m_ClassPriors_; }
    void addNumericTrainClass(double classValue, double weight);
    // The numeric priors (the weighted mean of the buffered values) and both densities, whose precision is
    // the mean gap between the distinct buffered values (0.01 when there is none). Without buffered values
    // the prior mean is undefined, so the relative errors are NaN.
    void setNumericPriorsFromBuffer();

    // ---- Evaluating one row (statistics) -----------------------------------------------------------------
    // With a distribution computed elsewhere: the predicted class (or, numeric, entry 0), after the row's
    // statistics are updated; the recording forms also keep the prediction. A distribution shorter than the
    // class count (or none) counts its missing entries as 0.
    double evaluateModelOnceAndRecordPredictionArray(std::span<const double> distribution,
                                                     const Instance& row);
    double evaluateModelOnceArray(std::span<const double> distribution, const Instance& row);
    // A bare predicted value (class index or number).
    void evaluateModelOnce(double prediction, const Instance& row);
    void updateStatsForClassifier(std::span<const double> distribution, const Instance& row);
    void updateStatsForPredictor(double predicted, const Instance& row);
    void updateMargins(std::span<const double> distribution, long actualClass, double weight);
    void updateNumericScores(std::span<const double> predicted, std::span<const double> actual,
                             double weight);
    // m_NumClasses_ entries, 0 but for the value: 1 at its index (nominal) or the value at 0 (numeric).
    std::vector<double> makeDistribution(double value) const;
    const std::optional<std::vector<NominalPrediction>>& predictions() const { return m_Predictions_; }

    // ---- Metrics -----------------------------------------------------------------------------------------
    double numInstances() const { return m_WithClass_; }
    double correct() const { return m_Correct_; }
    double incorrect() const { return m_Incorrect_; }
    double unclassified() const { return m_Unclassified_; }
    double pctCorrect() const { return 100 * m_Correct_ / m_WithClass_; }
    double pctIncorrect() const { return 100 * m_Incorrect_ / m_WithClass_; }
    double pctUnclassified() const { return 100 * m_Unclassified_ / m_WithClass_; }
    double totalCost() const { return m_TotalCost_; }
    double avgCost() const { return m_TotalCost_ / m_WithClass_; }
    double errorRate() const;
    // 1 when nothing was evaluated.
    double kappa() const;
    double correlationCoefficient() const;
    // Weighted means and co-moments about them of the actual and predicted numeric values that enter the
    // sums of the class and the predictions, updated row by row (and merged with another evaluation's by
    // their means): the variances and the covariance they give keep their digits for values far from 0,
    // which the sums of squares less the squared sums do not. The weight is that of the rows they hold;
    // where it is not the weight of the sums (sums restored from elsewhere), the sums are read as before.
    // The means and co-moments are held in units of powers of two (2^unitActual for the actual values,
    // 2^unitPredicted for the predicted ones, their squares and product in the squares and product of the
    // units), set by the first values that are not 0 and raised with larger ones: the squares of values
    // beyond 1e154 or below 1e-154 overflow or vanish as doubles, while the figures made of them (a
    // correlation, a determination) are numbers.
    struct CoMoments {
        double weight = 0, meanActual = 0, meanPredicted = 0, actual = 0, predicted = 0, cross = 0;
        int unitActual = 0, unitPredicted = 0;
        bool unitsSet = false;
        void add(double a, double p, double w);
        void merge(const CoMoments& other);
        // The units raised to at least these (the means, squares and product rescaled).
        void raiseUnits(int actualUnit, int predictedUnit);
    };
    // A weighted sum of squares held as a sum in units of 4^unit, unit the power of two of the largest
    // magnitude added so far (set by the first value that is not 0): the same sum, and in the ranges where
    // the plain sum is a number the same bits, while the squares of values beyond 1e154 or below 1e-154
    // neither overflow nor vanish. Its root mean and the ratio of two such sums are numbers wherever the
    // figures themselves are.
    struct ScaledSquares {
        double sum = 0;
        int unit = 0;
        bool unitSet = false;
        // Adds w x^2.
        void add(double x, double w);
        // Adds s 4^u.
        void addInUnits(double s, int u);
        void merge(const ScaledSquares& other) { other.unitSet ? addInUnits(other.sum, other.unit) : void(sum += other.sum); }
        // A plain sum (restored from elsewhere).
        void set(double value) { *this = ScaledSquares{value, 0, false}; }
        double value() const { return std::ldexp(sum, 2 * unit); }
        // sqrt(value / divisor), without forming the value.
        double rootOver(double divisor) const { return std::sqrt(sum / divisor) * std::ldexp(1.0, unit); }
        // value / other.value, without forming either.
        double over(double otherSum, int otherUnit) const { return std::ldexp(sum / otherSum, 2 * (unit - otherUnit)); }
    };
    const CoMoments& coMoments() const { return m_CoMoments_; }
    double meanAbsoluteError() const { return m_SumAbsErr_ / m_WithClass_; }
    double meanPriorAbsoluteError() const;
    double relativeAbsoluteError() const;
    double rootMeanSquaredError() const;
    double rootMeanPriorSquaredError() const;
    double rootRelativeSquaredError() const;
    double priorEntropy() const;
    double KBInformation() const;
    double KBMeanInformation() const;
    double KBRelativeInformation() const;
    double SFPriorEntropy() const { return m_NoPriors_ ? MISSING : m_Entropy.prior(); }
    double SFMeanPriorEntropy() const { return m_NoPriors_ ? MISSING : m_Entropy.prior() / m_WithClass_; }
    double SFSchemeEntropy() const { return m_NoPriors_ ? MISSING : m_Entropy.scheme(); }
    double SFMeanSchemeEntropy() const { return m_NoPriors_ ? MISSING : m_Entropy.scheme() / m_WithClass_; }
    double SFEntropyGain() const { return m_NoPriors_ ? MISSING : m_Entropy.prior() - m_Entropy.scheme(); }
    double SFMeanEntropyGain() const {
        return m_NoPriors_ ? MISSING : (m_Entropy.prior() - m_Entropy.scheme()) / m_WithClass_;
    }

    // Per class (nominal class); empty denominators give 0.
    double numTRUEPositives(long classIndex) const;
    double numTRUENegatives(long classIndex) const;
    double numFALSEPositives(long classIndex) const;
    double numFALSENegatives(long classIndex) const;
    double TRUEPositiveRate(long classIndex) const;
    double TRUENegativeRate(long classIndex) const;
    double FALSEPositiveRate(long classIndex) const;
    double FALSENegativeRate(long classIndex) const;
    double recall(long classIndex) const { return TRUEPositiveRate(classIndex); }
    double precision(long classIndex) const;
    double fMeasure(long classIndex) const;
    // (TP TN - FP FN) / sqrt((TP + FP)(TP + FN)(TN + FP)(TN + FN)), 0 when a factor is 0.
    double matthewsCorrelationCoefficient(long classIndex) const;
    // Missing when no predictions are stored or no curve can be made.
    double areaUnderROC(long classIndex) const;
    double areaUnderPRC(long classIndex) const;
    // Areas weighted by each class's number of rows.
    double weightedAreaUnderROC() const;
    double weightedAreaUnderPRC() const;

    // Same kind of evaluation with equal counts and sums (and confusion cells, nominal class).
    bool equals(const Evaluation& other) const;
    static double getNaN() { return MISSING; }
    // The summed information score (read when evaluations are merged).
    double sumKBInfo() const { return m_SumKBInfo_; }

    // ---- Learners: one row, a whole dataset, cross-validation
    // ---------------------------------------------- The learner sees a copy of the row without its class
    // value. A learner that gives no distribution leaves a nominal row unclassified.
    double evaluateModelOnceAndRecordPrediction(AbstractClassifier& classifier, const Instance& row);
    double evaluateModelOnceClassifier(AbstractClassifier& classifier, const Instance& row);
    // Every row of the data, recorded; with an output text, the listing's column headings and one listing
    // line per row are appended to it.
    std::vector<double> evaluateModelClassifier(AbstractClassifier& classifier, const InstancesDataset& data,
                                                std::string* output);
    // k-fold cross-validation of copies of the learner (which itself stays untrained) on a shuffled copy
    // of the data, stratified for a nominal class; the priors of each fold are its training rows. A fold
    // count below 2 or above the number of rows alerts and trains nothing (false).
    bool crossValidateModel(AbstractClassifier& classifier, const InstancesDataset& data, long numFolds,
                            std::string* output);
    bool crossValidateModelString(const std::string& classifierName, const InstancesDataset& data,
                                  long numFolds, const std::vector<std::string>& options,
                                  std::string* output);

    // ---- Reports ------------------------------------------------------------------------------------------
    std::string toSummaryString() const;
    // Titled "=== Summary ===".
    std::string toSummaryString(bool printComplexityStatistics) const;
    // Nothing (after an alert) when a metric fails on the way.
    std::optional<std::string> toSummaryString(std::string_view title, bool printComplexityStatistics) const;
    std::string toMatrixString() const;
    // Nothing (after an alert) for a numeric class.
    std::optional<std::string> toMatrixString(std::string_view title) const;
    std::string toClassDetailsString() const;
    std::optional<std::string> toClassDetailsString(std::string_view title) const;
    std::optional<std::string> toCumulativeMarginDistributionString() const;
    // The listing of a test source's rows ("Analysis Results" and one line per row).
    static std::string printClassifications(AbstractClassifier& classifier, const InstancesDataset* train,
                                            DataSourcesConverters* testSource, long classIndex,
                                            const Range* attributesToOutput, bool printDistribution);
    // One listing line: row number, actual and predicted class (both by 1-based index for a nominal class),
    // "+" on a wrong prediction, the distribution or the prediction's probability, the chosen attributes.
    static std::string predictionText(AbstractClassifier& classifier, const Instance& row, long instNum,
                                      const Range* attributesToOutput, bool printDistribution);
    static std::string attributeValuesString(const Instance& row, const Range* attRange);

    // ---- The driver ---------------------------------------------------------------------------------------
    // Reads the evaluation options, trains the learner on the data (it stays trained), evaluates it on the
    // training data and on a test file, a percentage split or by cross-validation, and answers the report;
    // nothing after an alert (or when help was asked). The option list is not changed.
    std::optional<std::string> evaluateModelClassifier(AbstractClassifier& classifier,
                                                       std::shared_ptr<InstancesDataset> data,
                                                       const std::vector<std::string>& options);
    std::optional<std::string> evaluateModel(const std::string& className,
                                             std::shared_ptr<InstancesDataset> data,
                                             const std::vector<std::string>& options);
    // A cost file in either form: a first data line of two numbers is the matrix form, of three the triple
    // form (sized by numClasses, the class count of the rows evaluated). A file that does not read, or that
    // neither form reads, alerts and gives nothing.
    std::shared_ptr<CostMatrix> handleCostOption(const std::string& fileName, long numClasses);
    static std::string makeOptionString(const AbstractClassifier& classifier);
    static std::string getGlobalInfo(const AbstractClassifier& classifier);
    // The analysis-of-variance block of a numeric class from the sums of this evaluation.
    std::string anovaTable(long numTrainingRows, long numCoefficients) const;

    // ---- Accessors: a getter named after each field and a setter "set" + the name; object fields are
    // kept as given (shared, not copied) ----------------------------------------------------------------
    long m_NumClasses() const { return m_NumClasses_; }
    void setM_NumClasses(long value) { m_NumClasses_ = value; }
    long m_NumFolds() const { return m_NumFolds_; }
    void setM_NumFolds(long value) { m_NumFolds_ = value; }
    double m_Incorrect() const { return m_Incorrect_; }
    void setM_Incorrect(double value) { m_Incorrect_ = value; }
    double m_Correct() const { return m_Correct_; }
    void setM_Correct(double value) { m_Correct_ = value; }
    double m_Unclassified() const { return m_Unclassified_; }
    void setM_Unclassified(double value) { m_Unclassified_ = value; }
    double m_MissingClass() const { return m_MissingClass_; }
    void setM_MissingClass(double value) { m_MissingClass_ = value; }
    double m_WithClass() const { return m_WithClass_; }
    void setM_WithClass(double value) { m_WithClass_ = value; }
    const std::vector<std::string>& m_ClassNames() const { return m_ClassNames_; }
    void setM_ClassNames(std::vector<std::string> value) { m_ClassNames_ = std::move(value); }
    bool m_ClassIsNominal() const { return m_ClassIsNominal_; }
    void setM_ClassIsNominal(bool value) { m_ClassIsNominal_ = value; }
    const std::optional<std::vector<double>>& m_ClassPriors() const { return m_ClassPriors_; }
    void setM_ClassPriors(std::optional<std::vector<double>> value) { m_ClassPriors_ = std::move(value); }
    double m_ClassPriorsSum() const { return m_ClassPriorsSum_; }
    void setM_ClassPriorsSum(double value) { m_ClassPriorsSum_ = value; }
    const std::shared_ptr<CostMatrix>& m_CostMatrix() const { return m_CostMatrix_; }
    void setM_CostMatrix(std::shared_ptr<CostMatrix> value) { m_CostMatrix_ = std::move(value); }
    double m_TotalCost() const { return m_TotalCost_; }
    void setM_TotalCost(double value) { m_TotalCost_ = value; }
    double m_SumErr() const { return m_SumErr_; }
    void setM_SumErr(double value) { m_SumErr_ = value; }
    double m_SumAbsErr() const { return m_SumAbsErr_; }
    void setM_SumAbsErr(double value) { m_SumAbsErr_ = value; }
    double m_SumSqrErr() const { return m_SumSqrErr_.value(); }
    void setM_SumSqrErr(double value) { m_SumSqrErr_.set(value); }
    double m_SumClass() const { return m_SumClass_; }
    void setM_SumClass(double value) { m_SumClass_ = value; }
    double m_SumSqrClass() const { return m_SumSqrClass_; }
    void setM_SumSqrClass(double value) { m_SumSqrClass_ = value; }
    double m_SumPredicted() const { return m_SumPredicted_; }
    void setM_SumPredicted(double value) { m_SumPredicted_ = value; }
    double m_SumSqrPredicted() const { return m_SumSqrPredicted_; }
    void setM_SumSqrPredicted(double value) { m_SumSqrPredicted_ = value; }
    double m_SumClassPredicted() const { return m_SumClassPredicted_; }
    void setM_SumClassPredicted(double value) { m_SumClassPredicted_ = value; }
    double m_SumPriorAbsErr() const { return m_SumPriorAbsErr_; }
    void setM_SumPriorAbsErr(double value) { m_SumPriorAbsErr_ = value; }
    double m_SumPriorSqrErr() const { return m_SumPriorSqrErr_.value(); }
    void setM_SumPriorSqrErr(double value) { m_SumPriorSqrErr_.set(value); }
    const ScaledSquares& sumSqrErrScaled() const { return m_SumSqrErr_; }
    const ScaledSquares& sumPriorSqrErrScaled() const { return m_SumPriorSqrErr_; }
    long k_MarginResolution() const { return k_MarginResolution_; }
    void setK_MarginResolution(long value) { k_MarginResolution_ = value; }
    const std::optional<std::vector<double>>& m_MarginCounts() const { return m_MarginCounts_; }
    void setM_MarginCounts(std::optional<std::vector<double>> value) { m_MarginCounts_ = std::move(value); }
    long m_NumTrainClassVals() const { return m_NumTrainClassVals_; }
    void setM_NumTrainClassVals(long value) { m_NumTrainClassVals_ = value; }
    const std::optional<std::vector<double>>& m_TrainClassVals() const { return m_TrainClassVals_; }
    void setM_TrainClassVals(std::optional<std::vector<double>> value) {
        m_TrainClassVals_ = std::move(value);
    }
    const std::optional<std::vector<double>>& m_TrainClassWeights() const { return m_TrainClassWeights_; }
    void setM_TrainClassWeights(std::optional<std::vector<double>> value) {
        m_TrainClassWeights_ = std::move(value);
    }
    const std::shared_ptr<KernelEstimator>& m_PriorErrorEstimator() const { return m_PriorErrorEstimator_; }
    void setM_PriorErrorEstimator(std::shared_ptr<KernelEstimator> value) {
        m_PriorErrorEstimator_ = std::move(value);
    }
    // The error estimator with every row scored so far.
    const std::shared_ptr<KernelEstimator>& m_ErrorEstimator() const {
        m_Entropy.settle();
        return m_ErrorEstimator_;
    }
    void setM_ErrorEstimator(std::shared_ptr<KernelEstimator> value) { m_ErrorEstimator_ = std::move(value); }
    double MIN_SF_PROB() const { return MIN_SF_PROB_; }
    void setMIN_SF_PROB(double value) { MIN_SF_PROB_ = value; }
    double m_SumPriorEntropy() const { return m_Entropy.prior(); }
    void setM_SumPriorEntropy(double value) { m_Entropy.setPrior(value); }
    double m_SumSchemeEntropy() const { return m_Entropy.scheme(); }
    void setM_SumSchemeEntropy(double value) { m_Entropy.setScheme(value); }
    const std::optional<std::vector<NominalPrediction>>& m_Predictions() const { return m_Predictions_; }
    void setM_Predictions(std::optional<std::vector<NominalPrediction>> value) {
        m_Predictions_ = std::move(value);
    }
    bool m_NoPriors() const { return m_NoPriors_; }
    void setM_NoPriors(bool value) { m_NoPriors_ = value; }
    double m_TotalSizeOfRegions() const { return m_TotalSizeOfRegions_; }
    void setM_TotalSizeOfRegions(double value) { m_TotalSizeOfRegions_ = value; }
    bool m_ComplexityStatisticsAvailable() const { return m_ComplexityStatisticsAvailable_; }
    void setM_ComplexityStatisticsAvailable(bool value) { m_ComplexityStatisticsAvailable_ = value; }
    const std::shared_ptr<Estimator>& m_PriorEstimator() const { return m_PriorEstimator_; }
    void setM_PriorEstimator(std::shared_ptr<Estimator> value) { m_PriorEstimator_ = std::move(value); }
    const std::optional<std::vector<std::shared_ptr<AbstractEvaluationMetric>>>& m_pluginMetrics() const {
        return m_pluginMetrics_;
    }
    void setM_pluginMetrics(std::optional<std::vector<std::shared_ptr<AbstractEvaluationMetric>>> value) {
        m_pluginMetrics_ = std::move(value);
    }
    double m_ConfLevel() const { return m_ConfLevel_; }
    void setM_ConfLevel(double value) { m_ConfLevel_ = value; }
    bool m_CoverageStatisticsAvailable() const { return m_CoverageStatisticsAvailable_; }
    void setM_CoverageStatisticsAvailable(bool value) { m_CoverageStatisticsAvailable_ = value; }
    bool m_DiscardPredictions() const { return m_DiscardPredictions_; }
    void setM_DiscardPredictions(bool value) { m_DiscardPredictions_ = value; }
    double m_MaxTarget() const { return m_MaxTarget_; }
    void setM_MaxTarget(double value) { m_MaxTarget_ = value; }
    const std::vector<std::string>& m_metricsToDisplay() const { return m_metricsToDisplay_; }
    void setM_metricsToDisplay(std::vector<std::string> value) { m_metricsToDisplay_ = std::move(value); }
    double m_MinTarget() const { return m_MinTarget_; }
    void setM_MinTarget(double value) { m_MinTarget_ = value; }
    double m_TotalCoverage() const { return m_TotalCoverage_; }
    void setM_TotalCoverage(double value) { m_TotalCoverage_ = value; }
    const std::vector<std::string>& BUILT_IN_EVAL_METRICS() const { return BUILT_IN_EVAL_METRICS_; }
    void setBUILT_IN_EVAL_METRICS(std::vector<std::string> value) {
        BUILT_IN_EVAL_METRICS_ = std::move(value);
    }
    const std::shared_ptr<InstancesDataset>& m_Header() const { return m_Header_; }
    void setM_Header(std::shared_ptr<InstancesDataset> value) { m_Header_ = std::move(value); }

    // The built-in metric names, in report order.
    static const std::vector<std::string>& builtInMetricNames();

protected:
    // What evaluateModelOnceAndRecordPrediction and predictionText do, with the learner's copy of the row
    // (class hidden) made in `hidden`, which a caller keeps from row to row, and the listed attributes
    // worked out once (the attributes of the range other than the class, in order).
    double evaluateModelOnceAndRecordPrediction(AbstractClassifier& classifier, const Instance& row,
                                                Instance& hidden);
    static void appendPredictionText(std::string& text, AbstractClassifier& classifier, const Instance& row,
                                     Instance& hidden, long instNum, const std::vector<long>& attributes,
                                     bool printDistribution);
    static std::vector<long> listedAttributes(const Range* range, long numAttributes, long classIndex);
    // The line of column headings over listing lines of rows of `header`'s shape.
    static void appendListingHeading(std::string& text, const InstancesDataset& header,
                                     const Range* attributesToOutput, bool printDistribution);

    std::optional<std::string> runDriver(AbstractClassifier& classifier,
                                         std::shared_ptr<InstancesDataset> data,
                                         const std::vector<std::string>& options);
    // Cell (actual, predicted) of the confusion counts.
    double& cell(long actual, long predicted) {
        return m_ConfusionMatrix_[static_cast<std::size_t>(actual * m_NumClasses_ + predicted)];
    }
    // The distribution as m_NumClasses entries (missing ones 0).
    std::vector<double> fitted(std::span<const double> distribution) const;
    // The predicted class of a distribution: the first largest entry above 0; -1 for none.
    static long predictedClass(std::span<const double> distribution);
    double classWeightedArea(bool roc) const;
    // The prior density of a class value; answers are kept while the density stays the same (class values
    // repeat in most data).

    std::vector<double> m_ConfusionMatrix_;  // numClasses x numClasses, row by row
    long m_NumClasses_ = 0;
    long m_NumFolds_ = 0;
    double m_Incorrect_ = 0, m_Correct_ = 0, m_Unclassified_ = 0, m_MissingClass_ = 0, m_WithClass_ = 0;
    std::vector<std::string> m_ClassNames_;
    bool m_ClassIsNominal_ = false;
    std::optional<std::vector<double>> m_ClassPriors_;
    double m_ClassPriorsSum_ = 0;
    std::shared_ptr<CostMatrix> m_CostMatrix_;
    double m_TotalCost_ = 0, m_SumErr_ = 0, m_SumAbsErr_ = 0, m_SumClass_ = 0, m_SumSqrClass_ = 0,
           m_SumPredicted_ = 0, m_SumSqrPredicted_ = 0, m_SumClassPredicted_ = 0, m_SumPriorAbsErr_ = 0;
    ScaledSquares m_SumSqrErr_, m_SumPriorSqrErr_;
    double m_SumKBInfo_ = 0;
    CoMoments m_CoMoments_;
    // The sums of squares and cross products about the means with the divisor w of the sums' formulas:
    // S_aa - S_a^2 / w, S_pp - S_p^2 / w and S_ap - S_a S_p / w, in the co-moments' units (actual in
    // 4^unitActual, predicted in 4^unitPredicted, cross in 2^(unitActual + unitPredicted)).
    struct CentredSums {
        double actual, predicted, cross;
        int unitActual = 0, unitPredicted = 0;
    };
    CentredSums centredSums(double w) const;
    long k_MarginResolution_ = 500;
    std::optional<std::vector<double>> m_MarginCounts_;
    long m_NumTrainClassVals_ = 1;
    std::optional<std::vector<double>> m_TrainClassVals_, m_TrainClassWeights_;
    std::shared_ptr<KernelEstimator> m_PriorErrorEstimator_;
    std::shared_ptr<Estimator> m_PriorEstimator_;
    std::shared_ptr<KernelEstimator> m_ErrorEstimator_;
    double MIN_SF_PROB_ = 1e-15;
    EntropySums m_Entropy;
    std::vector<std::string> BUILT_IN_EVAL_METRICS_;
    bool m_ComplexityStatisticsAvailable_ = true;
    bool m_CoverageStatisticsAvailable_ = true;
    double m_ConfLevel_ = 0.95;
    double m_TotalSizeOfRegions_ = 0, m_TotalCoverage_ = 0, m_MinTarget_ = 0, m_MaxTarget_ = 0;
    std::optional<std::vector<NominalPrediction>> m_Predictions_;
    bool m_NoPriors_ = false;
    std::shared_ptr<InstancesDataset> m_Header_;
    bool m_DiscardPredictions_ = false;
    std::optional<std::vector<std::shared_ptr<AbstractEvaluationMetric>>> m_pluginMetrics_;
    std::vector<std::string> m_metricsToDisplay_;
};

}  // namespace norvatek
