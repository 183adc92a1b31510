/*
 * Scores fitted mixture models and picks the one with the lowest criterion value. The penalised
 * likelihood and entropy criteria read their numbers straight from the model, while
 * cross-validation splits the sample weights into unit observations, groups them into blocks, and
 * reclassifies each block with a model updated for that block. The selection pairs one criterion
 * with each estimation, calls setModel before run, and records a value or an error code per
 * estimation before choosing the best. Double cross-validation is the exception: a single
 * criterion covers all estimations and delivers its own choice.
 */
#include "segmentation/mixlib/MXLCriterion.h"

#include <cmath>
#include <map>
#include <ostream>

#include <fmt/printf.h>

#include "platform/Index.h"
#include "segmentation/Messages.h"
#include "segmentation/mixlib/MXLDCVCriterion.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {

namespace {

// Cross-validation treats a weight as a number of identical observations, so it is rounded to the
// nearest integer: 2.4 gives 2 units and 2.5 gives 3.
std::int64_t units(double weight) {
    return static_cast<std::int64_t>(std::llround(weight));
}

// The rounded weights must add up to the rounded total, because later loops index one slot per
// unit. Two weights of 0.5 fail with error 78: each rounds to 1, giving 2 units against a total of
// 1.
std::int64_t unitCount(const MXLData& data) {
    checkCrossValidationUnits(data);
    std::int64_t count = 0;
    for (double w : data.weight) count += units(w);
    if (count != units(data.weightTotal)) raiseMixtureError(78);
    return count;
}

}  // namespace

// Caps the total weight before anything is allocated, since the block builders use memory in
// proportion to the number of units and not to the number of samples.
void checkCrossValidationUnits(const MXLData& data) {
    if (data.weightTotal > kMostCrossValidationUnits)
        raiseMixtureError(91, fmt::sprintf(segmentationmsg::kCrossValidationWeightTotal, data.weightTotal,
                                           kMostCrossValidationUnits));
}

// Lower is better: the penalty grows with the number of free parameters and the log of the total
// weight, so weighted samples count as repeated observations. With a log-likelihood of -100, 5
// parameters and weight 100, the value is 200 + 5 * 4.605, about 223.
void MXLBICCriterion::run(bool) {
    value =
        -2.0 * model->logLikelihood(false) + model->freeParameterCount() * std::log(model->data->weightTotal);
}

void MXLICLCriterion::run(bool) {
    value = -2.0 * model->completedLogLikelihood() +
            model->freeParameterCount() * std::log(model->data->weightTotal);
}

void MXLNECCriterion::run(bool) {
    value = 0.0;
    // The ratio below has no meaning for one cluster, where the likelihood gain is zero, so the
    // value is fixed at 1. A model with several clusters must therefore score under 1 to be
    // preferred: entropy 12 with a gain of 60 gives 0.2.
    if (model->nbCluster == 1) {
        value = 1.0;
        return;
    }
    const double entropy = model->entropy();
    const double likelihood = model->logLikelihood(false);
    const double one = model->getLogLikelihoodOne();
    // The gain over the one-cluster likelihood is the divisor, so a gain of practically zero is
    // reported as error 65 instead of producing a huge or infinite value.
    if (std::abs(likelihood - one) < 1e-10) raiseMixtureError(65);
    value = entropy / (likelihood - one);
}

// Makes one block per unit, not per sample: a sample of weight 3 yields three identical blocks,
// each holding a single unit of it.
std::vector<MXLCVBlock> leaveOneOutBlocks(const MXLData& data) {
    checkCrossValidationUnits(data);
    std::vector<MXLCVBlock> blocks;
    for (std::int64_t i = 0; i < data.nbSample; ++i)
        for (std::int64_t u = 0; u < units(data.weight[at(i)]); ++u) blocks.push_back({1, 1.0, {{i, 1.0}}});
    if (static_cast<std::int64_t>(blocks.size()) != units(data.weightTotal)) raiseMixtureError(78);
    return blocks;
}

// Returns the block of each unit, with units numbered sample by sample in data order.
// blocksFromUnits walks the units in the same order, so the two numberings must stay in step.
// nbBlock must be positive, as it is used as a divisor.
std::vector<std::int64_t> assignUnitsToBlocks(const MXLData& data, std::int64_t nbBlock, bool random) {
    const std::int64_t count = unitCount(data);
    std::vector<std::int64_t> blockOfUnit(at(count));
    if (!random) {
        // Deals the units out in turn: with 3 blocks, units 0 to 4 go to blocks 0, 1, 2, 0, 1.
        for (std::int64_t u = 0; u < count; ++u) blockOfUnit[at(u)] = u % nbBlock;
        return blockOfUnit;
    }
    // Sorting random keys together with the unit indices yields a random permutation. One random
    // number is drawn per unit, so the result depends on the generator's state at the call.
    std::vector<double> keys(at(count));
    std::vector<std::int64_t> order(at(count));
    for (std::int64_t u = 0; u < count; ++u) {
        keys[at(u)] = mixtureRandom();
        order[at(u)] = u;
    }
    if (count > 0) quickSortWithIndex(keys, order, 0, count - 1);
    // The first r blocks take one unit more, so sizes differ by at most one and every unit is
    // placed: 10 units in 3 blocks give sizes 4, 3 and 3.
    const std::int64_t h = count / nbBlock, r = count - nbBlock * h;
    std::int64_t position = 0;
    for (std::int64_t b = 0; b < nbBlock; ++b)
        for (std::int64_t k = 0; k < h + (b < r ? 1 : 0); ++k) blockOfUnit[at(order[at(position++)])] = b;
    return blockOfUnit;
}

// Turns unit assignments into weighted sample lists. With complement set, a unit goes into every
// block except its own, which gives the remainder of the data for each block.
std::vector<MXLCVBlock> blocksFromUnits(const MXLData& data, std::int64_t nbBlock,
                                        const std::vector<std::int64_t>& blockOfUnit, bool complement) {
    // The map merges units of the same sample within a block into one entry whose weight is their
    // count, and keeps the entries in increasing sample order. A sample of weight 3 whose units
    // fall in blocks 0, 1 and 0 has weight 2 in block 0 and 1 in block 1.
    std::vector<std::map<std::int64_t, double>> entries(at(nbBlock));
    std::int64_t unit = 0;
    for (std::int64_t i = 0; i < data.nbSample; ++i)
        for (std::int64_t u = 0; u < units(data.weight[at(i)]); ++u, ++unit)
            for (std::int64_t b = 0; b < nbBlock; ++b)
                if ((blockOfUnit[at(unit)] == b) != complement) entries[at(b)][i] += 1.0;
    std::vector<MXLCVBlock> blocks(at(nbBlock));
    for (std::int64_t b = 0; b < nbBlock; ++b) {
        for (const auto& [sample, weight] : entries[at(b)]) {
            blocks[at(b)].samples.push_back({sample, weight});
            blocks[at(b)].weight += weight;
        }
        blocks[at(b)].nbSample = static_cast<std::int64_t>(blocks[at(b)].samples.size());
    }
    return blocks;
}

std::vector<MXLCVBlock> diagonalBlocks(const MXLData& data, std::int64_t nbBlock) {
    return blocksFromUnits(data, nbBlock, assignUnitsToBlocks(data, nbBlock, false), false);
}

std::vector<MXLCVBlock> randomBlocks(const MXLData& data, std::int64_t nbBlock) {
    return blocksFromUnits(data, nbBlock, assignUnitsToBlocks(data, nbBlock, true), false);
}

// Must be called before run. The copy is what gets updated for each block, so the scored model
// keeps its full-data parameters as the starting point for the next block.
void MXLCVCriterion::setModel(MXLModel& scored) {
    model = &scored;
    cvLabels.assign(at(scored.nbSample), 0);
    cvModel = std::make_unique<MXLModel>(scored);
}

// The value is the share of the total weight whose label changes when its block is held out,
// compared with the full model's label or the known partition.
void MXLCVCriterion::run(bool) {
    const MXLData& data = *model->data;
    const std::int64_t total = units(data.weightTotal);
    // There cannot be more non-empty blocks than units, so the count is lowered in the member
    // itself. Reaching the unit count means leave-one-out, whatever block initialisation was asked
    // for.
    if (nbCVBlock > total) nbCVBlock = total;
    if (nbCVBlock == total)
        blocks = leaveOneOutBlocks(data);
    else if (cvInitBlocks == MXLCVInitBlocksKind::DIAG)
        blocks = diagonalBlocks(data, nbCVBlock);
    else if (cvInitBlocks == MXLCVInitBlocksKind::CV_RANDOM)
        blocks = randomBlocks(data, nbCVBlock);
    else
        raiseMixtureError(78);

    double errors = 0.0;
    for (const MXLCVBlock& block : blocks) {
        cvModel->updateForCrossValidation(*model, block);
        for (const MXLWeightedSample& entry : block.samples) {
            const std::int32_t reference = model->getLabelByMAPOrKnownPartition(entry.sampleIndex);
            const MXLSample* sample = nullptr;
            if (const auto* gaussian = dynamic_cast<const MXLGaussianData*>(&data))
                sample = gaussian->tabSample[at(entry.sampleIndex)].get();
            else
                sample = dynamic_cast<const MXLBinaryData&>(data).tabSample[at(entry.sampleIndex)].get();
            const std::int32_t predicted = cvModel->classifyPoint(*sample);
            // A sample whose units are spread over several blocks is predicted once per block. The
            // last prediction is the label kept, while each block's error still counts with its
            // own weight.
            cvLabels[at(entry.sampleIndex)] = predicted;
            if (predicted != reference) errors += entry.weight;
        }
    }
    value = errors / data.weightTotal;
}

std::vector<std::int64_t> MXLCVCriterion::getCVLabels() const {
    std::vector<std::int64_t> labels(cvLabels.size());
    // Labels are stored from 0 and handed out from 1.
    for (std::size_t i = 0; i < cvLabels.size(); ++i) labels[i] = cvLabels[i] + 1;
    return labels;
}

// ---- selection --------------------------------------------------------------------------------------------

MXLSelection::MXLSelection(MXLCriterionKind kind, std::vector<MXLEstimation*> list, std::int32_t strategies,
                           std::int32_t clusterCounts, std::int32_t modelTypes, std::int64_t nbCVBlock,
                           MXLCVInitBlocksKind cvInitBlocks, const MXLInput* input)
    : criterionKind(kind),
      nbEstimation(static_cast<std::int32_t>(list.size())),
      estimations(std::move(list)),
      nbStrategy(strategies),
      nbNbCluster(clusterCounts),
      nbModelType(modelTypes),
      criterionValues(at(nbEstimation), 0.0),
      criterionErrors(at(nbEstimation), 0) {
    // One criterion handles all the estimations here and needs the input as well, so a missing
    // input is refused with error 78.
    if (kind == MXLCriterionKind::DCV) {
        if (!input) raiseMixtureError(78);
        criteria.push_back(std::make_unique<MXLDCVCriterion>(estimations, *input));
        return;
    }
    for (std::int32_t e = 0; e < nbEstimation; ++e) {
        switch (kind) {
            case MXLCriterionKind::BIC:
                criteria.push_back(std::make_unique<MXLBICCriterion>());
                break;
            case MXLCriterionKind::ICL:
                criteria.push_back(std::make_unique<MXLICLCriterion>());
                break;
            case MXLCriterionKind::NEC:
                criteria.push_back(std::make_unique<MXLNECCriterion>());
                break;
            case MXLCriterionKind::CV:
                criteria.push_back(std::make_unique<MXLCVCriterion>(nbCVBlock, cvInitBlocks));
                break;
            default:
                raiseMixtureError(78);
        }
    }
}

void MXLSelection::run(bool quiet) {
    bool anyFine = false;
    // One successful estimation is enough to go on; the failed ones are carried along with their
    // error codes.
    for (const MXLEstimation* estimation : estimations) anyFine = anyFine || estimation->errorType == 0;
    if (!anyFine) {
        errorType = 51;
        // The failures that name their cause say why no estimation could be selected.
        std::string causes;
        // Each distinct reason is listed once, the first after a colon and the others after
        // semicolons. A reason already contained in the collected text is skipped.
        for (const MXLEstimation* estimation : estimations)
            if (!estimation->errorReason.empty() && causes.find(estimation->errorReason) == std::string::npos)
                causes += (causes.empty() ? ": " : "; ") + estimation->errorReason;
        if (causes.empty()) raiseMixtureError(51);
        raiseMixtureError(51, mixtureErrorText(51) + causes);
    }
    if (criterionKind == MXLCriterionKind::DCV) {
        runDoubleCrossValidation(quiet);
        return;
    }
    std::ostream& out = mixtureConsole();
    if (!quiet) {
        // Indexed by the criterion kind, so the order must follow the enumeration. Double
        // cross-validation has already returned and needs no entry.
        const char* labels[] = {"BIC |", "CV  |", "ICL |", "NEC |"};
        // Draws an empty progress bar, then backs up over the blanks and the closing bar so that
        // each estimation fills its own place. A model letter shows while the estimation is being
        // scored and is then overwritten by a dash.
        out << labels[static_cast<int>(criterionKind)] << std::string(at(nbEstimation), ' ') << "|"
            << std::string(at(nbEstimation + 1), '\b');
    }
    for (std::int32_t i = 0; i < nbEstimation; ++i) {
        MXLEstimation& estimation = *estimations[at(i)];
        MXLCriterion& criterion = *criteria[at(i)];
        if (!quiet) modelFamilyLetter(estimation.modelType->name, out);
        if (estimation.errorType != 0) {
            criterion.setErrorType(estimation.errorType);
            criterionErrors[at(i)] = estimation.errorType;
            criterionValues[at(i)] = 0.0;
        } else {
            try {
                criterion.setModel(estimation.getModel());
                criterion.run(quiet);
                criterionValues[at(i)] = criterion.value;
                criterionErrors[at(i)] = 0;
            } catch (const MixtureError& error) {
                // A criterion that fails only disqualifies its own estimation; the loop continues
                // and chooseBest skips entries with a non-zero error.
                criterion.setErrorType(error.code());
                criterionErrors[at(i)] = error.code();
            }
        }
        if (!quiet) out << "\b-" << std::flush;
    }
    chooseBest();
    // Error 53 means no estimation was chosen and bestIndex is -1, so there is no criterion to
    // take labels from.
    if (criterionKind == MXLCriterionKind::CV && errorType != 53)
        cvLabels = dynamic_cast<const MXLCVCriterion&>(*criteria[at(bestIndex)]).getCVLabels();
}

void MXLSelection::runDoubleCrossValidation(bool quiet) {
    if (!quiet) mixtureConsole() << "DCV " << std::endl;
    auto& dcv = dynamic_cast<MXLDCVCriterion&>(*criteria[0]);
    try {
        dcv.run(quiet);
    } catch (const MixtureError& error) {
        // The failure is recorded and not passed on, so callers have to look at errorType to learn
        // that nothing was selected.
        dcv.setErrorType(error.code());
        bestIndex = -1;
        errorType = 53;
        return;
    }
    criterionValues = dcv.criterionValues;
    criterionErrors = dcv.criterionErrors;
    bestIndex = dcv.bestIndex;
    if (bestIndex < 0) errorType = 53;
}

// Keeps the lowest value among the entries without error. On an exact tie the model with fewer
// free parameters wins, and if those are equal too the earlier estimation stays.
void MXLSelection::chooseBest() {
    bestIndex = -1;
    for (std::int32_t i = 0; i < nbEstimation; ++i) {
        if (criterionErrors[at(i)] != 0) continue;
        if (bestIndex < 0) {
            bestIndex = i;
            continue;
        }
        const double best = criterionValues[at(bestIndex)], candidate = criterionValues[at(i)];
        if (candidate < best ||
            (candidate == best && estimations[at(i)]->getModel().freeParameterCount() <
                                      estimations[at(bestIndex)]->getModel().freeParameterCount()))
            bestIndex = i;
    }
    if (bestIndex < 0) errorType = 53;
}

double MXLSelection::getBestCriterionValue() const {
    // Also catches the -1 left when selection has not succeeded.
    if (bestIndex < 0 || bestIndex >= nbEstimation) raiseMixtureError(78);
    return criterionValues[at(bestIndex)];
}

std::int32_t MXLSelection::getErrorType(std::int32_t index) const {
    if (index < 0 || index >= nbEstimation) raiseMixtureError(78);
    return criterionErrors[at(index)];
}

const std::vector<std::int64_t>& MXLSelection::getCVLabels() const {
    if (criterionKind != MXLCriterionKind::CV && criterionKind != MXLCriterionKind::DCV)
        raiseMixtureError(78);
    return cvLabels;
}

}  // namespace norvatek
