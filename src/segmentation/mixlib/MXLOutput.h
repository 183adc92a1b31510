#pragma once
// The results of a mixture-library run and their 52 result files: per criterion kind the best model's
// report, labels, parameters, posteriors, partition, likelihoods and error codes, then the reports of
// every estimation, the cross-validation labels, the error codes of the run and the double
// cross-validation reports. Every double is written in fixed notation with 6 decimals.

#include <filesystem>
#include <optional>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/Files.h"
#include "segmentation/mixlib/MXLDCVCriterion.h"
#include "segmentation/mixlib/MXLMain.h"

namespace norvatek {

struct MXLCriterionOutput {
    MXLCriterionKind criterionKind;
    std::int32_t errorType;
    double value;
};

struct MXLLikelihoodOutput {
    double logLikelihood = 0.0;
    double completeLogLikelihood = 0.0;
    double entropy = 0.0;
    std::int32_t nbFreeParameter = 0;
};

struct MXLProbaOutput {
    std::int64_t nbSample = 0;
    std::int32_t nbCluster = 0;
    std::vector<std::int64_t> labels;
    std::vector<std::int64_t> cvLabels;
    bool hasCVLabels = false;
    MXLTable<std::int32_t> partition;
    MXLTable<double> posteriorProbabilities;
    const std::vector<std::int64_t>* correspondence = nullptr;
    std::int64_t nbOutputSample = 0;

    // The rows written, one per input sample: the merged row of binary data, else the sample itself.
    std::int64_t outputRows() const { return correspondence ? nbOutputSample : nbSample; }
    std::int64_t rowOf(std::int64_t i) const {
        return correspondence ? (*correspondence)[static_cast<std::size_t>(i)] : i;
    }
};

struct MXLModelOutput {
    const MXLModelType* modelType = nullptr;
    std::int32_t modelIndex = 0;
    std::int32_t nbCluster = 0;
    const MXLStrategyType* strategyType = nullptr;
    std::int32_t strategyIndex = 0;
    std::vector<MXLCriterionOutput> criterionOutputs;
    std::unique_ptr<MXLParameter> parameter;
    std::unique_ptr<MXLProbaOutput> probaOutput;
    std::unique_ptr<MXLLikelihoodOutput> likelihoodOutput;
    std::int32_t errorType = 78;
    bool filled = false;
};

class MXLOutput {
public:
    MXLOutput(const MXLInput& input, const MXLMain& driver);
    // Fills every model output (once) and copies the codes into the execution conditions.
    void update(const std::vector<std::unique_ptr<MXLSelection>>& selections,
                const std::vector<std::unique_ptr<MXLEstimation>>& estimations);
    void setErrorCode(std::int32_t code) { condExe.errorType = code; }

    MXLCondExe condExe;
    std::vector<MXLModelOutput> selectionOutputs;
    std::vector<MXLModelOutput> estimationOutputs;
    std::vector<MXLCriterionKind> selectionKinds;
    std::int64_t nbSample = 0;
    double weightTotal = 0.0;
    // The run's double cross-validation criterion, for its reports (none without one).
    const MXLDCVCriterion* dcvCriterion = nullptr;
};

class MXLOutputControler {
public:
    static constexpr int nbOutputFile = 52;

    // Opens the 52 files of the folder for writing, each under a temporary name beside its own until the
    // run's files are put in place together (see finish); raises 52 when one cannot be opened.
    explicit MXLOutputControler(const std::filesystem::path& folder);
    void setOutput(const MXLOutput* attached) { output = attached; }
    // Writes every file (only the run's code when it ended with one), then finishes them.
    void writeResultFiles();
    // Closes every file, each checked, and puts them in place of the earlier run's files. A file that
    // could not be written whole (a full disk) leaves its reason in writeFailure, and then none of the
    // earlier files is replaced. Files never finished are removed when the controller goes, so that a run
    // that fails or is stopped leaves the earlier run's files as they were.
    void finish();
    std::optional<std::string> writeFailure;
    // The code that ended a run before any output existed.
    void writeErrorCode(std::int32_t code);
    // Another file of the run in the folder (the seed it used), written and put in place with the others.
    std::ostream& addFile(const std::string& name);
    // The name of slot i, beginning with "/".
    static std::string fileName(int slot);
    // The name of the file of one cluster number per sample that a criterion's selection writes.
    static std::string labelFileName(MXLCriterionKind kind) { return fileName(9 * static_cast<int>(kind) + 2); }

    const MXLOutput* output = nullptr;
    std::vector<std::ofstream> streams;
    std::filesystem::path folder;

private:
    platform::StagedFiles m_staged;
    std::vector<std::unique_ptr<std::ofstream>> m_added;
    std::ofstream& file(MXLCriterionKind kind, int position) {
        return streams[static_cast<std::size_t>(9 * static_cast<int>(kind) + position)];
    }
    void writeOutput();
    void writeSelection(const MXLModelOutput& model, MXLCriterionKind kind);
    void writeComplete();
};

}  // namespace norvatek
