/*
 * Gathers the results of a finished run and writes them to a fixed set of text files.
 * MXLOutput::update() copies what the files need out of the selections and estimations, and can
 * fill each result only once. The controller opens its fixed files when it is built, so they exist
 * even if nothing is written to them. writeResultFiles() then writes the results, if there are
 * any, and closes the files. They are staged as a group: a single write failure discards them all,
 * and the failure is left in writeFailure rather than raised.
 */
#include "segmentation/mixlib/MXLOutput.h"

#include <cerrno>
#include <cstring>

#include <ostream>

#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// One prefix per criterion, in the order BIC, CV, ICL, NEC, DCV, which is also the order of the
// labels in writeComplete(). Each is combined with the nine suffixes below, giving slots 0..44.
const char* const kPrefixes[] = {"/ZoridGMBIC", "/ZoridGMCV", "/ZoridGMICL", "/ZoridGMNEC", "/ZoridGMDCV"};
const char* const kSuffixes[] = {
    "standard.txt",  "numericStandard.txt", "label.txt", "parameter.txt",        "posteriorProbabilities.txt",
    "partition.txt", "likelihood.txt",      "Error.txt", "numericLikelihood.txt"};
const char* const kOthers[] = {
    "/ZoridGMComplete.txt",      "/ZoridGMNumericComplete.txt", "/ZoridGMCVlabelClassification.txt",
    "/ZoridGMerrorMixlib.txt",   "/ZoridGMerrorModel.txt",      "/ZoridGMDCVinfo.txt",
    "/ZoridGMDCVnumericInfo.txt"};
// Slots of the files that belong to no single criterion. They follow the order of kOthers,
// starting at 45, so a name inserted there moves the constants after it.
constexpr int kComplete = 45, kNumericComplete = 46, kCVLabels = 47, kErrorMixlib = 48, kErrorModel = 49,
              kDCVInfo = 50, kDCVNumericInfo = 51;

// Clones the parameter and copies the posteriors, so later changes to the model's own arrays do
// not reach the output. The model must already be fitted, since its likelihood is asked for
// without recomputation.
void fillFromModel(MXLModelOutput& out, MXLModel& model) {
    out.parameter = model.parameter->clone();
    out.likelihoodOutput = std::make_unique<MXLLikelihoodOutput>(
        MXLLikelihoodOutput{model.logLikelihood(false), model.completedLogLikelihood(), model.entropy(),
                            model.freeParameterCount()});
    auto proba = std::make_unique<MXLProbaOutput>();
    proba->nbSample = model.nbSample;
    proba->nbCluster = model.nbCluster;
    model.labelsAndPartition(proba->labels, proba->partition);
    proba->posteriorProbabilities = model.tik;
    out.probaOutput = std::move(proba);
}

// Needs strategyType and modelType to be set. update() sets them for every estimation, but for a
// selection only when it succeeded.
void describe(std::ostream& stream, const MXLModelOutput& model) {
    stream << *model.strategyType << "\n"
           << "\t\tNumber of Clusters : " << model.nbCluster << std::endl
           << "\t\t------------------" << std::endl
           << std::endl;
    printModelTitle(stream, model.modelType->name);
}

void writeValue(std::ostream& stream, const MXLCriterionOutput& criterion) {
    if (criterion.errorType == 0)
        stream << criterion.value;
    else
        stream << "numeric Error";
    stream << std::endl << std::endl;
}

}  // namespace

// ---- output -----------------------------------------------------------------------------------------------

MXLOutput::MXLOutput(const MXLInput& input, const MXLMain& driver)
    : condExe(input, static_cast<std::int32_t>(driver.estimations.size())),
      selectionOutputs(driver.selections.size()),
      estimationOutputs(driver.estimations.size()),
      selectionKinds(input.tabCriterionType),
      nbSample(input.nbSample),
      weightTotal(input.data->weightTotal),
      dcvCriterion(driver.findDCVCriterion()) {}

void MXLOutput::update(const std::vector<std::unique_ptr<MXLSelection>>& selections,
                       const std::vector<std::unique_ptr<MXLEstimation>>& estimations) {
    // Outputs are matched to selections by position, so both lists must keep the order and size
    // they had when this object was built.
    for (std::size_t s = 0; s < selections.size(); ++s) {
        MXLModelOutput& out = selectionOutputs[s];
        const MXLSelection& selection = *selections[s];
        if (out.filled) raiseMixtureError(78);
        out.filled = true;
        out.errorType = selection.errorType;
        // A failed selection has no best estimation to copy, so its output keeps only the error
        // code.
        if (out.errorType != 0) continue;
        const std::int32_t b = selection.bestIndex;
        MXLEstimation& best = *estimations[at(b)];
        // The arithmetic implies that estimations run over model types fastest, then cluster
        // numbers, then strategies. With 3 model types and 2 cluster numbers, index 10 gives model
        // 10 % 3 + 1 = 2 and strategy 10 / 6 + 1 = 2. Both results are 1-based.
        out.modelIndex = b % selection.nbModelType + 1;
        out.strategyIndex = b / (selection.nbModelType * selection.nbNbCluster) + 1;
        out.modelType = best.modelType;
        out.nbCluster = best.nbCluster;
        out.strategyType = best.strategyType;
        fillFromModel(out, best.getModel());
        out.probaOutput->correspondence = best.correspondence;
        out.probaOutput->nbOutputSample = nbSample;
        if (selection.criterionKind == MXLCriterionKind::CV) {
            out.probaOutput->cvLabels = selection.cvLabels;
            out.probaOutput->hasCVLabels = true;
        }
        // The only criterion of a selection's output, which writeSelection() takes with front().
        out.criterionOutputs.push_back(
            {selection.criterionKind, selection.criterionErrors[at(b)], selection.criterionValues[at(b)]});
    }
    for (std::size_t e = 0; e < estimations.size(); ++e) {
        MXLModelOutput& out = estimationOutputs[e];
        MXLEstimation& estimation = *estimations[e];
        if (out.filled) raiseMixtureError(78);
        out.filled = true;
        out.errorType = estimation.errorType;
        // Filled in before the error test, because writeComplete() also prints the heading of an
        // estimation that failed.
        out.modelType = estimation.modelType;
        out.nbCluster = estimation.nbCluster;
        out.strategyType = estimation.strategyType;
        if (out.errorType != 0) continue;
        fillFromModel(out, estimation.getModel());
        // One criterion per selection, in selection order. Failed selections are not skipped, so
        // they too need an error and a value for every estimation.
        for (const auto& selection : selections)
            out.criterionOutputs.push_back(
                {selection->criterionKind, selection->criterionErrors[e], selection->criterionValues[e]});
    }
    condExe.setErrors(estimations, selections);
}

// ---- files ------------------------------------------------------------------------------------------------

std::string MXLOutputControler::fileName(int slot) {
    // Slot 20, for example, has prefix 20 / 9 = 2 and suffix 20 % 9 = 2, giving
    // "/ZoridGMICLlabel.txt".
    if (slot < 45) return std::string(kPrefixes[slot / 9]) + kSuffixes[slot % 9];
    return kOthers[slot - 45];
}

MXLOutputControler::MXLOutputControler(const std::filesystem::path& folder)
    : streams(nbOutputFile), folder(folder) {
    bool failed = false;
    for (int slot = 0; slot < nbOutputFile; ++slot) {
        std::ofstream& stream = streams[at(slot)];
        // The names start with a slash and are joined as strings. The path operator / would take
        // such a name as absolute on POSIX systems and drop the folder.
        stream.open(m_staged.stage(folder.string() + fileName(slot)), std::ios::out | std::ios::trunc);
        stream.setf(std::ios::fixed, std::ios::floatfield);
        stream.precision(6);
        // Every slot is tried before error 52 is raised once for them all.
        failed = failed || !stream;
    }
    if (failed) raiseMixtureError(52);
}

void MXLOutputControler::writeErrorCode(std::int32_t code) {
    streams[kErrorMixlib] << code << std::endl;
}

// Call it only for a selection without error: the criterion, probabilities, likelihood and
// parameter are used without a test.
void MXLOutputControler::writeSelection(const MXLModelOutput& model, MXLCriterionKind kind) {
    const MXLCriterionOutput& criterion = model.criterionOutputs.front();
    const MXLProbaOutput& proba = *model.probaOutput;
    const MXLLikelihoodOutput& likelihood = *model.likelihoodOutput;
    const std::string dashes46(46, '-'), dashes49(49, '-');

    std::ofstream& standard = file(kind, 0);
    standard << dashes46 << "\n    General Mixed Models Standard Output      \n"
             << dashes46 << "\n\n"
             << "Number of samples : " << output->weightTotal << std::endl
             << std::endl
             << "Criterion Type : " << criterionKindText(kind) << std::endl
             << "---------------" << std::endl
             << std::endl;
    describe(standard, model);
    standard << "\t\t\tCriterion Value : ";
    writeValue(standard, criterion);
    model.parameter->writeParameters(standard, true);

    // The same result without labels: cluster number, 1-based model and strategy positions,
    // criterion value, parameters. A criterion in error leaves no placeholder, so the parameters
    // then follow the strategy position directly.
    std::ofstream& numeric = file(kind, 1);
    numeric << model.nbCluster << std::endl
            << std::endl
            << model.modelIndex << std::endl
            << std::endl
            << model.strategyIndex << std::endl
            << std::endl;
    if (criterion.errorType == 0) numeric << criterion.value << std::endl << std::endl;
    model.parameter->writeParameters(numeric, false);

    // Labels, posteriors and partition advance together, one line per output row, all taken from
    // the result row that rowOf() gives. Each of the K values is followed by a tab, the last one
    // included.
    for (std::int64_t i = 0; i < proba.outputRows(); ++i) {
        const std::int64_t row = proba.rowOf(i);
        file(kind, 2) << proba.labels[at(row)] << std::endl;
        for (std::int32_t k = 0; k < proba.nbCluster; ++k) {
            file(kind, 4) << proba.posteriorProbabilities[row][k] << "\t";
            file(kind, 5) << proba.partition[row][k] << "\t";
        }
        file(kind, 4) << std::endl;
        file(kind, 5) << std::endl;
    }
    model.parameter->writeParameters(file(kind, 3), false);

    std::ofstream& report = file(kind, 6);
    report << dashes49 << "\n     General Mixed Models Likelihood Output      \n"
           << dashes49 << "\n\n"
           << "Number of samples : " << output->weightTotal << std::endl
           << std::endl;
    describe(report, model);
    report << "\t\t\tNumber of Free Parameters : " << likelihood.nbFreeParameter << std::endl
           << "\t\t\tLog-Likelihood : " << likelihood.logLikelihood << std::endl
           << "\t\t\tComplete Log-Likelihood : " << likelihood.completeLogLikelihood << std::endl
           << "\t\t\tEntropy : " << likelihood.entropy << std::endl;
    // The four values of the report above, in the same order but without their labels.
    file(kind, 8) << likelihood.nbFreeParameter << std::endl
                  << likelihood.logLikelihood << std::endl
                  << likelihood.completeLogLikelihood << std::endl
                  << likelihood.entropy << std::endl;

    // Only update() for a CV selection sets this flag. The labels go through the same row mapping
    // as the files above.
    if (proba.hasCVLabels)
        for (std::int64_t i = 0; i < proba.outputRows(); ++i)
            streams[kCVLabels] << proba.cvLabels[at(proba.rowOf(i))] << std::endl;
}

void MXLOutputControler::writeComplete() {
    const std::string dashes(46, '-');
    std::ofstream& complete = streams[kComplete];
    complete << dashes << "\n     General Mixed Models Complete Output     \n"
             << dashes << "\n\n"
             << "Number of samples : " << output->weightTotal << std::endl
             << std::endl;
    // Indexed by the numeric value of the criterion kind, so the order must match that
    // enumeration.
    const char* labels[] = {"\t\t\tBIC ", "\t\t\tCV ", "\t\t\tICL ", "\t\t\tNEC ", "\t\t\tDCV "};
    for (const MXLModelOutput& model : output->estimationOutputs) {
        describe(complete, model);
        if (model.errorType != 0) {
            complete << "\t\t\tError" << std::endl << std::endl;
            // A failed estimation leaves no trace in the numeric file, so blocks there cannot be
            // matched to estimations by counting.
            continue;
        }
        for (const MXLCriterionOutput& criterion : model.criterionOutputs) {
            complete << labels[static_cast<int>(criterion.criterionKind)] << "Criterion Value : ";
            writeValue(complete, criterion);
        }
        model.parameter->writeParameters(complete, true);
        // In the numeric file the valid criterion values come first and the parameters after them;
        // a criterion in error is left out.
        for (const MXLCriterionOutput& criterion : model.criterionOutputs)
            if (criterion.errorType == 0)
                streams[kNumericComplete] << criterion.value << std::endl << std::endl;
        model.parameter->writeParameters(streams[kNumericComplete], false);
    }
}

// The stream is held by pointer, so the returned reference stays valid when more files are added.
// It has default number formatting, not the fixed six decimals of the other files. A failed open
// is not raised here but is noticed in finish(), so add files before writeResultFiles(). The name
// must be relative, or it replaces the folder.
std::ostream& MXLOutputControler::addFile(const std::string& name) {
    m_added.push_back(std::make_unique<std::ofstream>(m_staged.stage((folder / name).string()),
                                                      std::ios::out | std::ios::trunc));
    return *m_added.back();
}

void MXLOutputControler::writeResultFiles() {
    // Without results, the files are still closed and put in place with whatever they hold, such
    // as a code from writeErrorCode().
    if (output) writeOutput();
    finish();
}

void MXLOutputControler::writeOutput() {
    // An error of the whole run writes its code and nothing else; the other result files stay
    // empty.
    if (output->condExe.errorType != 0) {
        writeErrorCode(output->condExe.errorType);
    } else {
        for (std::size_t s = 0; s < output->selectionOutputs.size(); ++s)
            if (output->selectionOutputs[s].errorType == 0)
                writeSelection(output->selectionOutputs[s], output->selectionKinds[s]);
        // Covers the failed selections too, which the loop above skips.
        for (std::size_t s = 0; s < output->selectionOutputs.size(); ++s)
            output->condExe.writeCriterionErrors(file(output->selectionKinds[s], 7), s);
        writeComplete();
        output->condExe.writeEstimationErrors(streams[kErrorModel]);
        if (output->dcvCriterion) {
            output->dcvCriterion->writeReport(streams[kDCVInfo]);
            output->dcvCriterion->writeNumericReport(streams[kDCVNumericInfo]);
        }
        writeErrorCode(0);
    }
}

void MXLOutputControler::finish() {
    // Every file is checked as it is closed: a full disk shows here, not as empty files read back later.
    const auto close = [this](std::ofstream& stream) {
        // Flushing first brings buffered data to the disk, so a write error shows before the test.
        // Closing can fail as well and is tested separately; only the first failure is kept.
        stream.flush();
        if (!stream && !writeFailure) writeFailure = std::strerror(errno);
        stream.close();
        if (stream.fail() && !writeFailure) writeFailure = std::strerror(errno);
    };
    for (auto& stream : streams) close(stream);
    for (auto& stream : m_added) close(*stream);
    // All or nothing: files are put in place only if every one closed without error. The outcome
    // of that step also lands in writeFailure, which the caller has to check.
    if (writeFailure)
        m_staged.discard();
    else
        writeFailure = m_staged.putInPlace();
}

}  // namespace norvatek
