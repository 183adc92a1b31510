#pragma once
// The algorithms of a strategy: each owns one mixture model, runs its initialisation when it comes first
// in the strategy, and iterates the model's steps until its stop rule says stop. EM alternates E and M
// steps, CEM adds a classification step, SEM a stochastic one (keeping its best iterate), M makes one
// estimation from the known labels, MAP classifies with a given parameter.

#include <memory>

#include "segmentation/mixlib/MXLModel.h"

namespace norvatek {

class MXLAlgo {
public:
    MXLAlgo(const MXLModelType& modelType, MXLStopRuleKind stopRule, std::int32_t nbIteration,
            std::int32_t nbCluster, std::shared_ptr<MXLData> data, double epsilon,
            std::shared_ptr<const MXLPartition> initPartition, const MXLPartition* knownPartition,
            const MXLParameter* initParameter);
    virtual ~MXLAlgo() = default;

    virtual MXLModel& getModel() { return *model; }
    virtual void run() = 0;
    void initialize(MXLStrategyInitKind kind);
    virtual double toleranceValue() { return model->logLikelihood(true); }
    // Takes a copy of a finished model; the copy reads its labels the way this algorithm does.
    virtual void setModel(const MXLModel& finished);
    // The stop test; true means run another iteration.
    bool continueAgain();
    // Whether this kind reads labels from the classification rather than from the posteriors.
    virtual bool classifies() const { return false; }

    MXLStopRuleKind stopRule;
    std::int32_t nbIteration;
    std::int32_t iteration = 1;
    std::unique_ptr<MXLModel> model;
    double epsilon;
    double previousValue = 0.0;
    double currentValue = 0.0;

protected:
    // Sets the model's label source after construction (the constructor cannot call the override).
    void adoptLabelSource() { model->labelsFromClassification = classifies(); }
};

class MXLEMAlgo : public MXLAlgo {
public:
    using MXLAlgo::MXLAlgo;
    void run() override;
};

class MXLCEMAlgo : public MXLAlgo {
public:
    template <typename... Args>
    explicit MXLCEMAlgo(Args&&... args) : MXLAlgo(std::forward<Args>(args)...) {
        adoptLabelSource();
    }
    void run() override;
    double toleranceValue() override { return model->completedLogLikelihood(); }
    bool classifies() const override { return true; }
};

class MXLSEMAlgo : public MXLAlgo {
public:
    using MXLAlgo::MXLAlgo;
    void run() override;
    MXLModel& getModel() override { return bestModel ? *bestModel : *model; }

    double bestLogLikelihood = 0.0;
    std::unique_ptr<MXLModel> bestModel;

private:
    void iterateKeepingBest();
};

class MXLMAlgo : public MXLAlgo {
public:
    template <typename... Args>
    explicit MXLMAlgo(Args&&... args) : MXLAlgo(std::forward<Args>(args)...) {
        adoptLabelSource();
    }
    void run() override;
    bool classifies() const override { return true; }
};

class MXLMAPAlgo : public MXLAlgo {
public:
    template <typename... Args>
    explicit MXLMAPAlgo(Args&&... args) : MXLAlgo(std::forward<Args>(args)...) {
        adoptLabelSource();
    }
    void run() override;
    bool classifies() const override { return true; }
};

}  // namespace norvatek
