#pragma once
// One linear model learnt by stochastic gradient descent: a binary classifier (hinge loss, a linear
// support vector machine; log loss, logistic regression) or a linear regression (squared,
// epsilon-insensitive or Huber loss). Missing values are replaced, nominal attributes made binary and
// every attribute scaled to [0, 1] before learning; later rows pass the same filters. The weights are
// kept as a scale times a vector, so the shrinkage of every update costs one multiplication.
//
// T. Zhang, Solving large scale linear prediction problems using stochastic gradient descent algorithms.
// ICML 2004.

#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/MultipleClassifiersCombiner.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/options/Tag.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace norvatek {

class Filter;
class NormalizeAttribute;
class ReplaceMissingValues;

class SGD : public RandomizableMultipleClassifiersCombiner, public UpdateableClassifier, public Aggregateable {
public:
    static constexpr long HINGE = 0, LOGLOSS = 1, SQUAREDLOSS = 2, EPSILON_INSENSITIVE = 3, HUBER = 4;
    // Keys 1 to 5, IDs the loss codes 0 to 4; one set shared by every learner.
    static const std::shared_ptr<const TagSet>& TAGS_SELECTION();

    SGD();
    ~SGD() override;
    std::string className() const override { return "SGD"; }
    static std::string globalInfo();

    void buildClassifier(const InstancesDataset& data) override;
    // One streaming update of a row in the caller's attributes. An untrained learner alerts and learns
    // nothing.
    void updateClassifier(const Instance& instance) override { updateClassifier(instance, true); }
    void updateClassifier(const Instance& instance, bool filter);
    // m_epochs passes over rows that already passed the filters, in their order. With `inResponseUnits`, a
    // regression loss learns a numeric class in units of its spread (see responseUnit).
    void train(const InstancesDataset& data, bool inResponseUnits = false);
    // The epochs over rows of values (one row after another, `width` each) and their class values, taken
    // in the given order of rows; `unit` as for train above (1: the class as it is).
    void train(const std::vector<double>& values, std::vector<double> classes, const std::vector<long>& order,
               long width, long classIndex, double unit = 1.0);
    // The unit a regression loss learns a numeric class in when it trains on a batch: the standard deviation of
    // its values (their largest magnitude when they do not vary, 1 when there is none). The steps are taken
    // at a fixed rate from weights of 1, so in the class's own units the fit depended on them: a response in
    // thousandths stayed near its starting weights. In units of its spread the weights learnt, times the
    // unit, are the same for the class in any unit.
    static double responseUnit(const std::vector<double>& classes);
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // The score without the bias, pairing stored values with the weights of their attribute indices.
    static double dotProd(const Instance& instance, const std::vector<double>& weights, long classIndex);
    // The same over a row's values.
    static double dotProd(std::span<const double> values, const std::vector<double>& weights, long classIndex);
    double dloss(double z) const;
    std::optional<std::string> toString() const override;

    // Adds another model of the same header; the mean follows at finalizeAggregation.
    bool aggregate(const platform::Object& other) override;
    void finalizeAggregation() override;

    // The weights, bias last (nothing before training).
    std::optional<std::vector<double>> getWeights() const;
    void reset();
    // False, after an alert naming what does not fit, when the class is not one the loss can learn.
    bool classFitsLoss(const InstancesDataset& data) const;
    // True after a training whose weights left the finite numbers (a learning rate too large for the scale of
    // the data): the alert said so, no model is kept and later rows are ignored until the next training.
    bool diverged() const { return m_diverged; }
    // The loss of a margin z (z = y f for the classification losses, the residual for the others).
    double loss(double z) const;
    // The mean loss of each epoch of the last training (of each half of a single epoch), met before each
    // step. A descent whose last mean is more than twice its first has diverged: the training fails with
    // the reason. One whose last epoch still moved the mean by more than 0.1% of the one before has not
    // converged (also with fewer than two means): the model is kept, and converged() says so.
    const std::vector<double>& epochLosses() const { return m_epochLosses; }
    bool converged() const { return m_converged; }

    // ---- Settings and options -F -L -R -E -C -N -M, then the base's --------------------------------------
    void setLambda(double value) { m_lambda = value; }
    double getLambda() const { return m_lambda; }
    void setLearningRate(double value) { m_learningRate = value; }
    double getLearningRate() const { return m_learningRate; }
    void setEpochs(long value) { m_epochs = value; }
    long getEpochs() const { return m_epochs; }
    void setEpsilon(double value) { m_epsilon = value; }
    double getEpsilon() const { return m_epsilon; }
    void setDontNormalize(bool value) { m_dontNormalize = value; }
    bool getDontNormalize() const { return m_dontNormalize; }
    void setDontReplaceMissing(bool value) { m_dontReplaceMissing = value; }
    bool getDontReplaceMissing() const { return m_dontReplaceMissing; }
    // Taken only when the selection belongs to TAGS_SELECTION.
    void setLossFunction(const SelectedTag& selection);
    SelectedTag getLossFunction() const;
    long lossCode() const { return m_loss; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    static std::string lossFunctionTipText();
    static std::string learningRateTipText();
    static std::string lambdaTipText();
    static std::string epochsTipText();
    static std::string epsilonTipText();
    static std::string dontNormalizeTipText();
    static std::string dontReplaceMissingTipText();

    const std::shared_ptr<NormalizeAttribute>& normalizeFilter() const { return m_normalize; }
    const std::shared_ptr<Filter>& nominalToBinaryFilter() const { return m_nominalToBinary; }
    const std::shared_ptr<ReplaceMissingValues>& replaceMissingFilter() const { return m_replaceMissing; }

    // Keyed archive: "NominalToBinary", "missing", "lambda", "learningRate", "weights", "epochs",
    // "epsilon", "iteration", "instances", "tagsSelection", "Debug", "normalize", "replaceMissing", "data",
    // and, so that a copy predicts as its source, "loss" and "normalizeFilter".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<Instance> filtered(const Instance& instance) const;
    // The row's values through the filters into m_filteredValues, the very values the filters' rows would
    // hold, without a row made by each filter: false, with nothing done, where a filter would not convert
    // the row at once (one not trained) or makes attributes of its own.
    bool filterInPlace(const Instance& instance);
    bool buildFromValues(const InstancesDataset& data);
    // One step of the streaming update on a row's values. False, with the model dropped, when the weights
    // are no longer finite numbers.
    bool update(std::span<const double> values, long classIndex, double classValue, bool nominalClass);
    bool weightsAreFinite() const;
    // Drops the model whose weights diverged, with one alert giving the reason; the training has failed.
    void dropDivergedModel();
    // Reads the epochs' mean losses of a finished training: a grown loss drops the model with the reason;
    // otherwise sets whether the descent converged.
    void judgeDescent();
    // The weights without their scale folded in (scale times vector, the bias kept apart from the scale).
    void foldScale();

    std::shared_ptr<ReplaceMissingValues> m_replaceMissing;
    std::shared_ptr<Filter> m_nominalToBinary;
    std::shared_ptr<NormalizeAttribute> m_normalize;
    std::vector<double> m_filteredValues;  // filterInPlace's row
    double m_lambda = 1e-4;
    double m_learningRate = 0.01;
    // All but the last entry are scaled by m_scale; the bias (last) never is.
    std::optional<std::vector<double>> m_weights;
    double m_scale = 1.0;
    double m_epsilon = 1e-3;
    double m_t = 0.0;
    double m_numInstances = 0.0;
    long m_epochs = 500;
    bool m_dontNormalize = false;
    bool m_dontReplaceMissing = false;
    std::shared_ptr<InstancesDataset> m_data;
    long m_loss = HINGE;
    long m_numModels = 0;
    bool m_diverged = false;
    std::vector<double> m_epochLosses;
    bool m_converged = false;
    // Set while a batch training keeps its epochs' losses; the loss of the last update then.
    bool m_trackLoss = false;
    double m_lastLoss = 0.0;
};

}  // namespace norvatek
