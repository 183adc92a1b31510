/*
 * Scores a list of estimations by an outer cross-validation around complete nested runs. The run
 * cuts the weight units into blocks, repeats the estimations on each learning part and adds up
 * their criterion values, while the model chosen there classifies the samples held out. The
 * per-block vectors share the block number as index and are filled during the run, so the two
 * reports are meaningful only after it. Failures are counted per estimation, which lets one
 * survive the loss of some blocks.
 */
#include "segmentation/mixlib/MXLDCVCriterion.h"

#include <fmt/printf.h>

#include <cmath>
#include <ostream>

#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"
#include "segmentation/mixlib/MixtureRandom.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// Rounds to the nearest whole unit; a plain cast would drop a unit from a value just below a whole
// number.
std::int64_t weightUnits(double weight) {
    return static_cast<std::int64_t>(std::llround(weight));
}

}  // namespace

MXLDCVCriterion::MXLDCVCriterion(std::vector<MXLEstimation*> list, const MXLInput& source)
    : nbDCVBlock(source.numberOfDCVBlocks),
      input(&source),
      dcvInitBlocks(source.DCVinitBlocks),
      estimations(std::move(list)) {
    // Tests the member, since `list` has already been moved from.
    if (estimations.empty()) raiseMixtureError(78);
    const double W = source.data->weightTotal;
    if (W != std::floor(W)) raiseMixtureError(91);
}

// Refuses every call: this criterion compares all estimations at once and has no single model to
// score.
void MXLDCVCriterion::setModel(MXLModel&) {
    raiseMixtureError(78);
}

void MXLDCVCriterion::makeBlocks() {
    const MXLData& data = *input->data;
    const std::int64_t W = weightUnits(data.weightTotal);
    // Keeps about ten weight units or more per block by lowering the count: W = 150 with 20 blocks
    // gives 15. A total under 20 units leaves fewer than two blocks and is refused below.
    if (10 * nbDCVBlock >= W) nbDCVBlock = W / 10;
    if (nbDCVBlock < 2) raiseMixtureError(88);
    // Both block lists come from this one assignment, so each learning block is the exact
    // complement of its test block even when the units are drawn at random. A sample of weight
    // above 1 can have units in both.
    const std::vector<std::int64_t> blockOfUnit =
        assignUnitsToBlocks(data, nbDCVBlock, dcvInitBlocks == MXLDCVInitBlocksKind::DCV_RANDOM);
    testBlocks = blocksFromUnits(data, nbDCVBlock, blockOfUnit, false);
    learningBlocks = blocksFromUnits(data, nbDCVBlock, blockOfUnit, true);
}

void MXLDCVCriterion::averageOverBlocks(std::vector<double>& values, std::vector<std::int32_t>& codes,
                                        const std::vector<std::int32_t>& failures, std::int64_t nbBlock) {
    // Dividing by the successful blocks only keeps estimations comparable: a sum of 24 over 10
    // blocks with 2 failures averages to 3.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (failures[i] == nbBlock) {
            if (codes[i] == 0) codes[i] = 87;
        } else {
            values[i] /= static_cast<double>(nbBlock - failures[i]);
        }
    }
}

void MXLDCVCriterion::testBlock(std::size_t k, MXLMain& nested, bool quiet) {
    if (input->tabKnownPartition.empty()) raiseMixtureError(58);
    // The model that the nested run selected, fitted on the learning block only.
    MXLEstimation& selected = *nested.estimations[at(bestIndexOfBlock[k])];
    MXLModel& model = selected.getModel();
    // `tabKnownPartition` runs parallel to `tabNbCluster`, so the position of the selected cluster
    // count gives the labels to judge against.
    std::size_t entry = 0;
    while (entry < input->tabNbCluster.size() && input->tabNbCluster[entry] != selected.nbCluster) ++entry;
    const MXLPartition& known = *input->tabKnownPartition.at(entry);
    double errors = 0.0, labelled = 0.0;
    for (const MXLWeightedSample& sample : testBlocks[k].samples) {
        const std::int32_t reference = known.clusterOfSample(sample.sampleIndex);
        if (reference < 0) continue;  // a sample without a known label cannot be judged
        labelled += sample.weight;
        const MXLSample* x = nullptr;
        if (const auto* gaussian = dynamic_cast<const MXLGaussianData*>(input->data.get()))
            x = gaussian->tabSample[at(sample.sampleIndex)].get();
        else
            x = dynamic_cast<const MXLBinaryData&>(*input->data).tabSample[at(sample.sampleIndex)].get();
        // The predicted cluster is compared directly with the label, so both must number the
        // clusters alike. Errors count by weight, not by sample.
        if (model.classifyPoint(*x) != reference) errors += sample.weight;
    }
    // A block without any labelled weight gets rate 0 instead of a division by zero.
    const double rate = labelled > 0.0 ? errors / labelled : 0.0;
    errorRateOfBlock[k] = rate;
    selectedClusters[k] = selected.nbCluster;
    selectedModels[k] = selected.modelType->name;
    value += rate;
    if (quiet) return;
    std::ostream& out = mixtureConsole();
    out << "DCV block " << fmt::sprintf("%4d", static_cast<int>(k)) << " (n=" << learningBlocks[k].nbSample
        << " - poids=" << learningBlocks[k].weight << ") : "
        << " k=" << selected.nbCluster << ", model: ";
    printPaddedModelName(selected.modelType->name, out);
    out << ", error rate (DCV)  : ";
    if (rate == 0.0)
        out << "0  ";
    else
        out << fmt::sprintf("%02.02f", 100.0 * rate) << " %";
    out << std::endl;
}

void MXLDCVCriterion::run(bool quiet) {
    makeBlocks();
    // Read after `makeBlocks`, which may have lowered `nbDCVBlock`.
    const std::size_t n = estimations.size(), blocks = at(nbDCVBlock);
    criterionValues.assign(n, 0.0);
    criterionErrors.assign(n, 0);
    std::vector<std::int32_t> failures(n, 0);
    // An estimation that already failed on the full data keeps its code and cannot be chosen at
    // the end.
    for (std::size_t i = 0; i < n; ++i) criterionErrors[i] = estimations[i]->errorType;
    bestIndexOfBlock.assign(blocks, -1);
    errorRateOfBlock.assign(blocks, 0.0);
    blockErrors.assign(blocks, 0);
    selectedClusters.assign(blocks, 0);
    selectedModels.assign(blocks, MXLModelKind::UNKNOWN_MODEL_TYPE);
    value = 0.0;
    for (std::size_t k = 0; k < blocks; ++k) {
        MXLInput learning(*input, learningBlocks[k]);
        MXLMain nested(learning);
        try {
            // Lives only inside the try block, so the line `testBlock` prints for the block still
            // reaches the console.
            MixtureConsoleScope silent(nullptr);
            nested.runEstimations(nullptr, true);
        } catch (const MixtureError&) {
            blockErrors[k] = nested.selections[0]->errorType != 0 ? nested.selections[0]->errorType : 53;
            // With 51 no estimation has a value for this block, so each one takes a failure. After
            // other codes the values are still collected, but no model is tested.
            if (blockErrors[k] == 51) {
                for (std::int32_t& failure : failures) ++failure;
                continue;
            }
        }
        const MXLSelection& selection = *nested.selections[0];
        // Index i must mean the same estimation in the nested selection as in `estimations`.
        for (std::size_t i = 0; i < n; ++i) {
            if (selection.criterionErrors[i] != 0)
                ++failures[i];
            else
                criterionValues[i] += selection.criterionValues[i];
        }
        bestIndexOfBlock[k] = selection.bestIndex;
        if (blockErrors[k] == 0 && selection.bestIndex >= 0) testBlock(k, nested, quiet);
    }
    value /= static_cast<double>(nbDCVBlock);
    if (!quiet) mixtureConsole() << "DCV average error rate : " << value << std::endl;
    averageOverBlocks(criterionValues, criterionErrors, failures, nbDCVBlock);
    bestIndex = -1;
    // The strict comparison gives ties to the earlier estimation; `bestIndex` stays -1 when all
    // have a code.
    for (std::size_t i = 0; i < n; ++i)
        if (criterionErrors[i] == 0 && (bestIndex < 0 || criterionValues[i] < criterionValues[at(bestIndex)]))
            bestIndex = static_cast<std::int32_t>(i);
}

void MXLDCVCriterion::writeReport(std::ostream& stream) const {
    const std::string dashes(58, '-');
    stream << dashes << "\n|        MIXLIB DOUBLE CROSS VALIDATION OUTPUT           |\n"
           << dashes << "\n\n"
           << "number of blocks          : " << nbDCVBlock << "\n"
           << "average error rate        : " << value << "\n"
           << std::endl;
    for (std::size_t k = 0; k < testBlocks.size(); ++k) {
        // Failed blocks are left out but the others keep their numbers, so the printed numbering
        // can have gaps.
        if (blockErrors[k] != 0) continue;
        stream << std::string(52, '-') << "\n::::: block " << k << std::endl
               << "number of learning samples : " << learningBlocks[k].nbSample << "\n"
               << "number of test samples     : " << testBlocks[k].nbSample << std::endl
               << "selected model             : ";
        // The name stays blank when the nested run selected nothing.
        if (selectedModels[k] != MXLModelKind::UNKNOWN_MODEL_TYPE)
            printPaddedModelName(selectedModels[k], stream);
        stream << "\n"
               << "selected nbCluster         : " << selectedClusters[k] << "\n"
               << "error rate on test samples : " << errorRateOfBlock[k] << "\n"
               << std::endl
               << std::string(52, '-') << std::endl;
    }
}

// Same block order and omissions as `writeReport`, but bare values, with the index of the selected
// estimation in place of its model name and cluster count.
void MXLDCVCriterion::writeNumericReport(std::ostream& stream) const {
    stream << nbDCVBlock << "\n" << value << "\n" << std::endl;
    for (std::size_t k = 0; k < testBlocks.size(); ++k) {
        if (blockErrors[k] != 0) continue;
        stream << k << std::endl
               << learningBlocks[k].nbSample << "\n"
               << testBlocks[k].nbSample << std::endl
               << bestIndexOfBlock[k] << "\n"
               << errorRateOfBlock[k] << "\n"
               << std::endl;
    }
}

}  // namespace norvatek
