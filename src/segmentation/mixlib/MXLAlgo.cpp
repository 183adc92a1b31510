/*
 * Runs a mixture model's estimation steps in the order that each algorithm needs. The iterating
 * algorithms share continueAgain(), which judges the pass number and the change of a likelihood
 * criterion. It remembers the criterion between calls, so it must be asked once per pass, with
 * run() advancing the iteration counter. EM, CEM and SEM poll for a stop request in their loops,
 * and a request leaves run() as an exception.
 */
#include "segmentation/mixlib/MXLAlgo.h"

#include <cmath>

#include "platform/StatusLine.h"
#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek {

namespace {

void pollStop() {
    if (platform::pollStopRequest()) throw platform::StopRequestedError();
}

}  // namespace

MXLAlgo::MXLAlgo(const MXLModelType& modelType, MXLStopRuleKind rule, std::int32_t iterations,
                 std::int32_t nbCluster, std::shared_ptr<MXLData> data, double tolerance,
                 std::shared_ptr<const MXLPartition> initPartition, const MXLPartition* knownPartition,
                 const MXLParameter* initParameter)
    : stopRule(rule),
      nbIteration(iterations),
      model(std::make_unique<MXLModel>(modelType, nbCluster, std::move(data), std::move(initPartition),
                                       knownPartition, initParameter)),
      epsilon(tolerance) {}

void MXLAlgo::initialize(MXLStrategyInitKind kind) {
    switch (kind) {
        case MXLStrategyInitKind::RANDOM:
            model->initRandom();
            break;
        case MXLStrategyInitKind::USER:
            model->initUser();
            break;
        case MXLStrategyInitKind::USER_PARTITION:
            model->initUserPartition();
            break;
        case MXLStrategyInitKind::SMALL_EM:
            model->initSmallEM();
            break;
        case MXLStrategyInitKind::CEM_INIT:
            model->initCEM();
            break;
        case MXLStrategyInitKind::SEM_MAX:
            model->initSEMMax();
            break;
        default:
            mixtureConsole() << "MXLAlgo Error: Strategy Initialization Type Unknown";
    }
}

void MXLAlgo::setModel(const MXLModel& finished) {
    model = std::make_unique<MXLModel>(finished);
    adoptLabelSource();
}

bool MXLAlgo::continueAgain() {
    if (iteration == 1) return true;
    if (iteration > 100000) return false;
    const bool withinLimit = iteration <= nbIteration;
    switch (stopRule) {
        case MXLStopRuleKind::NBITERATION:
            return withinLimit;
        case MXLStopRuleKind::EPSILON:
        case MXLStopRuleKind::NBITERATION_EPSILON: {
            const bool limited = stopRule == MXLStopRuleKind::NBITERATION_EPSILON;
            // Passes 2 and 3 only record the criterion; pass 4 is the first to compare it, with
            // the value from pass 3.
            if (iteration <= 3) {
                currentValue = toleranceValue();
                return !limited || withinLimit;
            }
            previousValue = currentValue;
            currentValue = toleranceValue();
            // A change of exactly 0 continues; a change that is not a number stops.
            const bool moving = std::abs(currentValue - previousValue) >= epsilon;
            return moving && (!limited || withinLimit);
        }
        default:
            return false;
    }
}

void MXLEMAlgo::run() {
    model->eStep();
    bool again = true;
    do {
        pollStop();
        model->mStep();
        ++iteration;
        again = continueAgain();
        // Also runs after the last pass, so the posteriors match the final parameters.
        model->eStep();
    } while (again);
}

void MXLCEMAlgo::run() {
    for (;;) {
        pollStop();
        // Decided before the steps: a final pass still relabels with the latest parameters but
        // skips the M step. With NBITERATION and a limit of 3, there are three M steps.
        const bool again = continueAgain();
        model->eStep();
        model->cStep();
        if (!again) return;
        model->mStep();
        ++iteration;
    }
}

void MXLSEMAlgo::iterateKeepingBest() {
    pollStop();
    model->eStep();
    model->sStep();
    model->mStep();
    const double likelihood = model->logLikelihood(true);
    // A tie keeps the earlier model, and a likelihood that is not a number cannot replace it.
    if (likelihood > bestLogLikelihood) {
        bestLogLikelihood = likelihood;
        bestModel = std::make_unique<MXLModel>(*model);
    }
}

void MXLSEMAlgo::run() {
    model->eStep();
    model->sStep();
    model->mStep();
    bestModel = std::make_unique<MXLModel>(*model);
    bestLogLikelihood = bestModel->logLikelihood(true);
    ++iteration;
    // With the opening pass this makes 30 passes before the stop rule is consulted.
    for (int extra = 0; extra < 29; ++extra) iterateKeepingBest();
    model = std::make_unique<MXLModel>(*bestModel);
    while (continueAgain()) {
        iterateKeepingBest();
        ++iteration;
    }
    // The best model was copied right after its M step, so its posteriors still belong to the
    // parameters before that step.
    bestModel->eStep();
}

void MXLMAlgo::run() {
    model->mStep();
    model->eStep();
}

void MXLMAPAlgo::run() {
    model->mapStep();
}

}  // namespace norvatek
