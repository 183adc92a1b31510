/*
 * Builds and runs the grid of mixture estimations that an input describes, then lets each
 * criterion choose among the results. The MXLMain constructor prepares the estimations and hands
 * raw pointers to them to the selections. runEstimations must then finish the whole estimation
 * loop before the first selection starts, and it fills the output last. An estimation that fails
 * keeps its error code and does not stop the others. MXLCondExe copies the resulting codes into
 * plain tables that can be written out after a run.
 */
#include "segmentation/mixlib/MXLMain.h"

#include <ostream>
#include <string>

#include "platform/Index.h"
#include "platform/StatusLine.h"
#include "segmentation/mixlib/MXLDCVCriterion.h"
#include "segmentation/mixlib/MXLOutput.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"

namespace norvatek {

namespace {

}  // namespace

// The tables are sized in the initialiser list, before the check in the body runs. A negative
// count is therefore clamped to 0, so that the caller gets error 78 and not a failed allocation.
MXLCondExe::MXLCondExe(const MXLInput& source, std::int32_t nbEstimation)
    : input(&source),
      estimationErrors(at(std::max(nbEstimation, 0)), 0),
      selectionErrors(source.tabCriterionType.size(), 0),
      criterionErrors(source.tabCriterionType.size(),
                      std::vector<std::int32_t>(at(std::max(nbEstimation, 0)), 0)) {
    if (nbEstimation <= 0) raiseMixtureError(78);
}

// Indexes the tables without a bounds check, so the lists must be no longer than the counts given
// to the constructor. Each selection must also hold one criterion code per estimation.
void MXLCondExe::setErrors(const std::vector<std::unique_ptr<MXLEstimation>>& estimations,
                           const std::vector<std::unique_ptr<MXLSelection>>& selections) {
    for (std::size_t e = 0; e < estimations.size(); ++e) estimationErrors[e] = estimations[e]->errorType;
    for (std::size_t s = 0; s < selections.size(); ++s) {
        selectionErrors[s] = selections[s]->errorType;
        for (std::size_t e = 0; e < estimations.size(); ++e)
            criterionErrors[s][e] = selections[s]->criterionErrors[e];
    }
}

void MXLCondExe::writeEstimationErrors(std::ostream& stream) const {
    for (std::int32_t code : estimationErrors) stream << code << std::endl;
}

void MXLCondExe::writeCriterionErrors(std::ostream& stream, std::size_t selection) const {
    for (std::int32_t code : criterionErrors[selection]) stream << code << std::endl;
}

// Estimation (s, c, m) ends up at index (s * nbNbCluster + c) * nbModelType + m. With 3 cluster
// counts and 4 models, s = 1, c = 2, m = 1 gives (3 + 2) * 4 + 1 = 21. The selections get the same
// three counts, so the nesting of the loops must not change on its own.
MXLMain::MXLMain(MXLInput& input) {
    if (!input.finalized) raiseMixtureError(108);
    nbNbCluster = input.nbNbCluster();
    nbStrategy = input.nbStrategyType();
    nbModelType = input.nbModelType();
    binaryData = input.binaryDataType;
    for (std::int32_t s = 0; s < nbStrategy; ++s) {
        const MXLStrategyType& strategy = *input.tabStrategyType[at(s)];
        for (std::int32_t c = 0; c < nbNbCluster; ++c) {
            // Both lists are looked up by the position of the cluster count and may be shorter
            // than the list of counts; positions past their end get a null start.
            const auto& starts = strategy.initType->initPartitions;
            const auto& parameters = strategy.initType->initParameters;
            std::shared_ptr<MXLData> data =
                binaryData ? input.tabBinaryReducedData[at(s)][at(c)] : input.data;
            // A borrowed pointer into the input. For binary data the reduced partitions must be
            // filled for each strategy and cluster count as soon as a known partition is given.
            const MXLPartition* known = nullptr;
            if (!input.tabKnownPartition.empty())
                known = binaryData ? input.tabReducedKnownPartition[at(s)][at(c)].get()
                                   : input.tabKnownPartition[at(c)].get();
            for (std::int32_t m = 0; m < nbModelType; ++m) {
                auto estimation = std::make_unique<MXLEstimation>(
                    strategy, *input.tabModelType[at(m)], input.tabNbCluster[at(c)], data,
                    at(c) < starts.size() ? starts[at(c)] : nullptr, known,
                    at(c) < parameters.size() ? parameters[at(c)].get() : nullptr);
                // Points into the input's own table, so the input must outlive the estimations and
                // keep that table in place.
                if (binaryData) estimation->correspondence = &input.tabCorrespondence[at(s)][at(c)];
                estimations.push_back(std::move(estimation));
            }
        }
    }
    std::vector<MXLEstimation*> list;
    for (const auto& estimation : estimations) list.push_back(estimation.get());
    for (MXLCriterionKind kind : input.tabCriterionType)
        selections.push_back(std::make_unique<MXLSelection>(kind, list, nbStrategy, nbNbCluster, nbModelType,
                                                            input.numberOfCVBlocks, input.CVinitBlocks,
                                                            &input));
}

// Takes the first DCV selection that already has criteria and looks at its first criterion only.
const MXLDCVCriterion* MXLMain::findDCVCriterion() const {
    for (const auto& selection : selections)
        if (selection->criterionKind == MXLCriterionKind::DCV && !selection->criteria.empty())
            return dynamic_cast<const MXLDCVCriterion*>(selection->criteria.front().get());
    return nullptr;
}

void MXLMain::runEstimations(MXLOutput* output, bool quiet) {
    std::ostream& out = mixtureConsole();
    if (!quiet) out << "...running" << std::endl;
    const std::size_t count = estimations.size();
    for (std::size_t e = 0; e < count; ++e) {
        // Polled before each estimation. The exception leaves the method, so neither the
        // selections nor the output see a partly run list.
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        MXLEstimation& estimation = *estimations[e];
        platform::setMessage("Mixture estimation " + std::to_string(e + 1) + " of " + std::to_string(count));
        if (!quiet) {
            // With 5 estimations the second one shows two dashes and three spaces. The blanks
            // erase the previous model name, the backspaces return to just after the bar, and the
            // final carriage return lets the next round overwrite the line.
            out << "    |" << std::flush << std::string(e + 1, '-') << std::flush
                << std::string(count - e - 1, ' ') << std::flush << "|" << std::string(22, ' ')
                << std::string(21, '\b') << std::flush;
            printPaddedModelName(estimation.modelType->name, out);
            out << " (k=" << estimation.nbCluster << ")\r" << std::flush;
        }
        try {
            estimation.run();
        } catch (const MixtureError& error) {
            // Only a MixtureError is kept with its estimation; other exceptions end the run.
            estimation.setError(error);
            if (!quiet) MXLErrorPrinter(error).printMessage();
        }
    }
    if (!quiet)
        out << "    |" << std::string(count, '-') << "|" << std::string(39, ' ') << "\n... selecting"
            << std::endl;
    for (auto& selection : selections) {
        selection->run(quiet);
        if (quiet) continue;
        out << "| ---> ";
        // A selection without a best model leaves the others to decide, as in a quiet run.
        if (selection->bestIndex < 0) {
            out << "!" << std::endl;
            continue;
        }
        // bestIndex counts in the order of the list the constructor passed on, which is that of
        // estimations.
        const MXLEstimation& best = *estimations[at(selection->bestIndex)];
        printPaddedModelName(best.modelType->name, out);
        out << " (k=" << best.nbCluster << ") :: " << selection->getBestCriterionValue() << std::endl;
    }
    // One selection that ended with something other than 53 is enough to go on. Without selections
    // the flag stays false, so 53 is raised then too, and the output is not updated.
    bool anyBest = false;
    for (const auto& selection : selections) anyBest = anyBest || selection->errorType != 53;
    if (!anyBest) raiseMixtureError(53);
    if (output) output->update(selections, estimations);
}

}  // namespace norvatek
