#pragma once
// Two-class Bayesian logistic regression: the coefficients are the posterior mode under a Gaussian or a
// Laplace prior, fitted by cyclic coordinate descent with a trust region per coefficient (Genkin, Lewis and
// Madigan, Technometrics 49, 2007). Class value 0 is the negative class, every other value the positive
// one. An intercept column of ones is put in front of the attributes and penalised like them. The prior's
// hyperparameter comes from the data's norm, from cross-validation over a list of candidates, or from the
// user.
//
// Missing attribute values count as absent (0), with one alert per training.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classifiers/bayes/Prior.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "data/options/Tag.h"

namespace norvatek {

class Filter;

class BayesianLogisticRegression : public AbstractClassifier {
public:
    static constexpr long GAUSSIAN = 1;
    static constexpr long LAPLACIAN = 2;
    static constexpr long NORM_BASED = 1;
    static constexpr long CV_BASED = 2;
    static constexpr long SPECIFIC_VALUE = 3;

    BayesianLogisticRegression();
    ~BayesianLogisticRegression() override;
    std::string className() const override { return "BayesianLogisticRegression"; }
    static std::string globalInfo() {
        return "Implements Bayesian Logistic Regression for both Gaussian and Laplace Priors.\n\n";
    }

    // ---- Training and classification ------------------------------------------------------------------
    void buildClassifier(const InstancesDataset& data) override;
    // 1.0 when the probability of the positive class exceeds the threshold, else 0.0.
    double classifyInstance(const Instance& instance) override;
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // The linear score of a row in the caller's attributes (through the normalisation filter when there is
    // one): the intercept plus coefficient k + 1 times attribute k for every attribute but the class.
    double score(const Instance& instance);
    std::optional<std::string> toString() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    // ---- Hyperparameter --------------------------------------------------------------------------------
    // The number of attributes over the mean squared row norm of the training copy.
    double normBasedHyperParameter() const;
    // The candidate of the range with the best held-out log-likelihood; the specified value when the range
    // names no candidates or the folds cannot be made.
    double CVBasedHyperparameter();
    // The candidates of a range text ("R:start-end,multiplier" or "L:v1,v2,..."); nothing when the text names
    // neither form or the R form would not end (start <= 0, multiplier <= 1, start > end).
    static std::optional<std::vector<double>> candidates(const std::optional<std::string>& range);

    // ---- Numbers of the model -------------------------------------------------------------------------
    static double classSgn(double classValue) { return classValue == 0.0 ? -1.0 : 1.0; }
    static double logisticLinkFunction(double x) { return 1.0 / (1.0 + std::exp(-x)); }
    static double sgn(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }
    double getLoglikeliHood(const std::vector<double>& betas, const InstancesDataset& data) const;
    const std::vector<double>& BetaVector() const { return m_BetaVector; }
    long iterationCounter() const { return m_iterationCounter; }
    const std::shared_ptr<Prior>& m_PriorUpdate() const { return m_Prior; }
    long ClassIndex() const { return m_ClassIndex; }

    // ---- Settings ---------------------------------------------------------------------------------------
    static const std::shared_ptr<const TagSet>& TAGS_PRIOR();
    static const std::shared_ptr<const TagSet>& TAGS_HYPER_METHOD();
    // An ID outside the table alerts and changes nothing; a selection over another table changes nothing.
    void setHyperparameterSelection(const SelectedTag& selection);
    void setHyperparameterSelectionID(long id);
    SelectedTag getHyperparameterSelection() const;
    void setPriorClass(const SelectedTag& selection);
    void setPriorClassID(long id);
    SelectedTag getPriorClass() const;
    bool isNormalizeData() const { return m_NormalizeData; }
    void setNormalizeData(bool value) { m_NormalizeData = value; }
    double getTolerance() const { return m_Tolerance; }
    void setTolerance(double value) { m_Tolerance = value; }
    double getThreshold() const { return m_Threshold; }
    void setThreshold(double value) { m_Threshold = value; }
    double getHyperparameterValue() const { return m_HyperparameterValue; }
    void setHyperparameterValue(double value) { m_HyperparameterValue = value; }
    long getNumFolds() const { return m_NumFolds; }
    void setNumFolds(long value) { m_NumFolds = value; }
    long getSeed() const { return m_seed; }
    void setSeed(long value) { m_seed = value; }
    long getMaxIterations() const { return m_maxIterations; }
    void setMaxIterations(long value) { m_maxIterations = value; }
    const std::optional<std::string>& getHyperparameterRange() const { return m_HyperparameterRange; }
    void setHyperparameterRange(std::optional<std::string> value) { m_HyperparameterRange = std::move(value); }
    // The debug text: debug lines are kept only once a text is attached.
    void setOutputResults(std::string text) { m_outputResults = std::move(text); }
    const std::optional<std::string>& outputResults() const { return m_outputResults; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    static std::string debugTipText() { return "Turns on debugging mode."; }
    static std::string hyperparameterSelectionTipText() { return "Select the type of Hyperparameter to be used."; }
    static std::string priorClassTipText() { return "The type of prior to be used."; }
    static std::string toleranceTipText() { return "This value decides the stopping criterion."; }
    static std::string thresholdTipText();
    static std::string hyperparameterRangeTipText();
    static std::string hyperparameterValueTipText() {
        return "Specific hyperparameter value. Used when the hyperparameter selection method is set to specific "
               "value";
    }
    static std::string numFoldsTipText() { return "The number of folds to use for CV-based hyperparameter selection."; }
    static std::string seedTipText() {
        return "Seed for randomizing instances order prior to CV-based hyperparameter selection";
    }
    static std::string maxIterationsTipText() { return "The maximum number of iterations to perform."; }
    static std::string normalizeDataTipText() { return "Normalize the data."; }

    // Keyed archive: the keys of the model ("BetaVecro", "maxInterations", ...) with every double in double
    // precision, and the normalisation filter under "Filter".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // The training copy (normalised with -N, the intercept column in front), the hyperparameter, the
    // arrays and the prior.
    // False (after an alert) when the data cannot be fitted.
    bool initialize(const InstancesDataset& data);
    // The intercept column's name: "(intercept)", or "(intercept)N" behind a first attribute already so
    // named; a name taken elsewhere in the data moves on to the next free number.
    static std::string interceptName(const InstancesDataset& header);
    void sweep();
    bool stoppingCriterion();
    void appendDebug(const std::string& text);
    void reset();
    static bool classIsBinary(const InstancesDataset& data);

    bool m_NormalizeData = false;
    double m_Tolerance = 0.0005;
    double m_Threshold = 0.5;
    long m_PriorClass = GAUSSIAN;
    long m_NumFolds = 2;
    long m_seed = 1;
    long m_HyperparameterSelection = NORM_BASED;
    long m_ClassIndex = -1;
    double m_HyperparameterValue = 0.27;
    std::optional<std::string> m_HyperparameterRange = std::string("R:0.01-316,3.16");
    long m_maxIterations = 100;
    long m_iterationCounter = 0;
    std::vector<double> m_BetaVector, m_DeltaBeta, m_DeltaUpdate, m_Delta, m_Hyperparameters, m_R, m_DeltaR;
    double m_Change = 0.0;
    double m_SweepChange = 0.0;  // sum over the rows of |change of r_i| in the last sweep
    // The sweeps ended at m_maxIterations with the last one's change of the margins (m_LastRatio, relative to
    // their size) still above the tolerance.
    bool m_StoppedAtLimit = false;
    double m_LastRatio = 0.0;
    std::shared_ptr<Filter> m_Filter;
    std::shared_ptr<InstancesDataset> m_Instances;
    std::shared_ptr<Prior> m_Prior;
    std::optional<std::string> m_outputResults;
    bool m_Trained = false;

    // The training copy as columns (missing values 0; the class column empty) and the class signs.
    std::vector<std::vector<double>> m_Columns;
    std::vector<double> m_Y;
    // The string and relational attributes of the training data, left out (0 in every row).
    long m_LeftOutAttributes = 0;
};

}  // namespace norvatek
