#pragma once
// An additive logistic regression fitted by LogitBoost. For J class values the model has J functions F_j,
// each a sum of simple linear regressions on one attribute, one per class and boosting iteration; the
// class probabilities are the normalised exponentials of the F values. The number of iterations is fixed,
// or chosen by 5-fold cross-validation, by the error on the training set or by the Akaike criterion, the
// searches stopping greedily when the error has not improved for a number of iterations.
//
// During a search the F values of the rows being measured are kept up to date iteration by iteration, so
// an error measurement costs one pass over the rows rather than one pass per fitted iteration.

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/regression/SimpleLinearRegressionModels.h"
#include "matrix/Matrix.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class LogisticBase : public AbstractClassifier {
public:
    using Table = std::vector<std::shared_ptr<SimpleLinearRegressionModels>>;

    LogisticBase();
    ~LogisticBase() override;

    // Fixed count (used when above 0), cross-validation and error on probabilities; the maximum becomes
    // 500, the criterion mode off.
    void logisticBase(long fixedNumIterations, bool useCrossValidation, bool errorOnProbabilities);
    void setMaxIterations(long iterations) { m_maxIterations = iterations; }
    long getMaxIterations() const { return m_maxIterations; }
    void setHeuristicStop(long heuristic) { m_heuristicStop = heuristic; }
    void setWeightTrimBeta(double beta) { m_weightTrimBeta = beta; }
    double getWeightTrimBeta() const { return m_weightTrimBeta; }
    void setUseAIC(bool use) { m_useAIC = use; }
    bool getUseAIC() const { return m_useAIC; }
    long getNumRegressions() const { return m_numRegressions; }

    void buildClassifier(const InstancesDataset& data) override;
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;

    // ---- The pieces of the model ---------------------------------------------------------------------------
    // A fresh table of J x (iterations per class) functions.
    Table startRegressions() const;
    // The data with the class replaced by a numeric "pseudo class" at the same position.
    static std::shared_ptr<InstancesDataset> getNumericData(const InstancesDataset& data);
    Matrix getYs(const InstancesDataset& data) const;
    std::vector<double> getFsInst(const Instance& instance) const;
    Matrix getFs(const InstancesDataset& data) const;
    // Normalised exponentials of the values.
    static std::vector<double> probs(const std::vector<double>& values);
    Matrix getProbs(const Matrix& F) const;
    double getZ(double actual, double p) const;
    double negativeLogLikelihood(const Matrix& Y, const Matrix& P) const;
    // One iteration on the numeric data; false when a class's function found no useful attribute.
    bool performIteration(long iteration, const Matrix& Y, Matrix& F, Matrix& P, const InstancesDataset& numeric);
    // J x (A + 1): intercept, then one slope per attribute (the pseudo class's stays 0).
    Matrix getCoefficientMatrix() const;
    // J x A: the attribute's position where its coefficient is not 0, else -1.
    Matrix getUsedAttributes() const;
    // The share (in percent) of the attributes used by any class.
    double percentAttributesUsed() const;
    std::optional<std::string> toString() const override;
    // The function of class j and iteration i.
    const SimpleLinearRegressionModels& regression(long j, long i) const;

    // ---- Choosing the number of iterations ---------------------------------------------------------------
    void performBoosting(long iterations);
    void performBoosting();
    void performBoostingCV();
    void performBoostingInfCriterion();
    Table copyRegressions(const Table& table) const;
    static long getBestIteration(const std::vector<double>& errors, long maxIteration);
    double getErrorRate(const InstancesDataset& data);
    double getMeanAbsoluteError(const InstancesDataset& data);

    std::string className() const override { return "LogisticBase"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // Rows held by column, with their weights and class indices, for fitting and measuring.
    struct Columns {
        std::vector<std::vector<double>> values;
        std::vector<double> weights;
        std::vector<long> classes;
        long rows = 0;
    };
    static Columns columnsOf(const InstancesDataset& data);
    // Adds the functions of iteration t to the F values of the rows.
    void addIteration(long t, const Columns& rows, Matrix& F) const;
    // Error rate, or mean absolute error of the probabilities, of rows with these F values.
    double errorOf(const Columns& rows, const Matrix& F, bool onProbabilities) const;
    bool performIteration(long iteration, const Matrix& Y, Matrix& F, Matrix& P, const Columns& numeric);
    // The greedy search: iterations on `train` while the error of `measured` keeps improving; errors added
    // to E[t]. Returns the number of iterations done.
    long greedySearch(const Columns& train, const Matrix& Y, Matrix& F, Matrix& P, const Columns& measured,
                      Matrix& measuredF, bool onProbabilities, std::vector<double>& E, long limit);
    long iterationsPerClass() const { return std::max(m_maxIterations, m_fixedNumIterations); }
    void cleanup();

    std::shared_ptr<InstancesDataset> m_numericDataHeader;
    std::shared_ptr<InstancesDataset> m_numericData;
    std::shared_ptr<InstancesDataset> m_train;
    bool m_useCrossValidation = true;
    bool m_errorOnProbabilities = false;
    long m_fixedNumIterations = -1;
    long m_heuristicStop = 10;
    long m_numRegressions = 0;
    long m_maxIterations = 30;
    long m_numClasses = 0;
    Table m_regressions;
    long m_tableIterations = 0;
    long m_numFoldsBoosting = 5;
    double Z_MAX = 3.0;
    bool m_useAIC = false;
    double m_numParameters = 0.0;
    double m_weightTrimBeta = 0.0;
};

}  // namespace norvatek
