#include "segmentation/mixlib/MixLib.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>

#include "matrix/HouseholderQR.h"
#include "newmat.h"
#include "newmatap.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"
#include "segmentation/Messages.h"
#include "segmentation/mixlib/MXLOutput.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {

namespace {

std::string restOfLine(std::istream& stream) {
    std::string line;
    while (std::getline(stream, line)) {
        const auto first = line.find_first_not_of(" \t\r\n");
        if (first != std::string::npos)
            return line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
    }
    return {};
}

// The criterion whose clusters the run hands back: BIC when the run used it, else the run's first one (the
// label files of the others stay empty).
MXLCriterionKind labelCriterion(const std::vector<MXLCriterionKind>& criteria) {
    if (criteria.empty() || std::find(criteria.begin(), criteria.end(), MXLCriterionKind::BIC) != criteria.end())
        return MXLCriterionKind::BIC;
    return criteria.front();
}

// Why the selection by `kind` chose no model, when it chose none: the first error of its criterion on an
// estimation (that is why the estimation could not compete), else the selection's own error.
std::optional<std::string> selectionFailure(const MXLOutput& output, MXLCriterionKind kind) {
    for (std::size_t s = 0; s < output.selectionOutputs.size() && s < output.selectionKinds.size(); ++s) {
        if (output.selectionKinds[s] != kind || output.selectionOutputs[s].errorType == 0) continue;
        std::int32_t code = output.selectionOutputs[s].errorType;
        if (s < output.condExe.criterionErrors.size())
            for (const std::int32_t error : output.condExe.criterionErrors[s])
                if (error != 0) {
                    code = error;
                    break;
                }
        return fmt::sprintf(segmentationmsg::kSelectionFailed, criterionKindText(kind), mixtureErrorText(code));
    }
    return std::nullopt;
}

}  // namespace

void MixLib::openModelFile(const std::string& path) {
    modelInputFile = std::filesystem::u8path(path);
    fileDirectory = modelInputFile.parent_path();
    if (!fileDirectory.empty()) mixLibRun();
}

void MixLib::reportFailure(const MixtureError& error) {
    if (!quiet) MXLErrorPrinter(error).printMessage();
    platform::alert(segmentationmsg::kMixtureRunError,
                    fmt::sprintf(segmentationmsg::kMixtureRunErrorText, error.what()));
}

void MixLib::mixLibRun() {
    // Nothing of an earlier run may pass for this run's result.
    xmodmix.clear();
    const auto start = std::chrono::steady_clock::now();
    MixtureConsoleScope console(quiet ? nullptr : m_console);
    platform::StopScope stopScope;
    if (m_seed) seedMixtureRandom(*m_seed);
    m_usedSeed = m_seed ? *m_seed : seedMixtureRandom();

    std::unique_ptr<MXLOutputControler> controler;
    try {
        controler = std::make_unique<MXLOutputControler>(fileDirectory);
    } catch (const MixtureError& error) {
        reportFailure(error);
        return;
    }
    // The seed goes with the result files, so that the run can be repeated from them. Like them, it takes
    // the place of the earlier run's only once the run's files are complete.
    controler->addFile(kSeedFileName) << *m_usedSeed << "\n";
    std::unique_ptr<MXLOutput> output;
    MXLCriterionKind labelKind = MXLCriterionKind::BIC;
    try {
        MXLInput input;
        MXLInputControler(input).readInputFile(modelInputFile);
        labelKind = labelCriterion(input.tabCriterionType);
        MXLMain driver(input);
        output = std::make_unique<MXLOutput>(input, driver);
        controler->setOutput(output.get());
        driver.runEstimations(output.get(), quiet);
        controler->writeResultFiles();
        if (controler->writeFailure) {
            // A run whose files could not be written has no result: the earlier run's files stay as they
            // were.
            platform::alert(segmentationmsg::kMixtureRunError,
                            fmt::sprintf(segmentationmsg::kMixtureRunErrorText,
                                         fmt::sprintf(segmentationmsg::kResultsNotWritten, *controler->writeFailure)));
            return;
        }
    } catch (const MixtureError& error) {
        // A run that fails (its input refused by the checks, say) has no result: the alert says why, and
        // the earlier run's files stay as they were, with none of this run's beside them. Its error file
        // once replaced them all, emptying the earlier results.
        reportFailure(error);
        return;
    } catch (const platform::StopRequestedError& stopped) {
        // A stopped run hands nothing back: the earlier run's files stay as they were.
        platform::clearMessage(stopped.what());
        return;
    } catch (const std::bad_alloc&) {
        // A run too large for the memory at hand is refused like any other failed run.
        platform::alert(segmentationmsg::kMixtureRunError,
                        fmt::sprintf(segmentationmsg::kMixtureRunErrorText, "not enough memory for this run"));
        return;
    } catch (const std::exception& error) {
        platform::alert(segmentationmsg::kMixtureRunError,
                        fmt::sprintf(segmentationmsg::kMixtureRunErrorText, error.what()));
        return;
    }
    // The clusters handed back are those the criterion chose: when it chose none, that is the failure.
    if (const auto failure = output ? selectionFailure(*output, labelKind) : std::nullopt) {
        platform::alert(segmentationmsg::kMixtureRunError,
                        fmt::sprintf(segmentationmsg::kMixtureRunErrorText, *failure));
        return;
    }
    try {
        readBack(labelKind);
    } catch (const MixtureError& error) {
        xmodmix.clear();
        reportFailure(error);
        return;
    }
    platform::clearMessage("");
    if (!quiet && m_console) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        *m_console << "\nduree de l'executable :" << elapsed.count() / 1000 << " seconds "
                   << elapsed.count() % 1000 << " ms" << std::endl;
    }
}

void MixLib::readBack(MXLCriterionKind labelKind) {
    std::ifstream input(modelInputFile);
    moveToKeyword(input, "nblines");
    if (input.eof()) raiseMixtureError(33);
    long n = 0;
    input >> n;
    moveToKeyword(input, "pbdimension");
    if (input.eof()) raiseMixtureError(34);
    int d = 0;
    input >> d;
    moveToKeyword(input, "datafile");
    if (input.eof()) raiseMixtureError(48);
    dataFile = restOfLine(input);
    std::filesystem::path dataPath = std::filesystem::u8path(dataFile);
    if (!dataPath.is_absolute()) dataPath = fileDirectory / dataPath;

    // Both files are only read; a file that cannot be opened leaves no partial result.
    std::ifstream data(dataPath);
    std::ifstream labels(fileDirectory.string() + MXLOutputControler::labelFileName(labelKind));
    if (!data) raiseMixtureError(25);
    if (!labels) raiseMixtureError(52);
    // Every value and label must be there: a short file is no result, never rows labelled 0.
    for (long i = 0; i < n; ++i) {
        std::vector<double> row(static_cast<std::size_t>(d) + 1, 0.0);
        for (double& value : row) {
            const bool label = &value == &row.back();
            std::istream& from = label ? static_cast<std::istream&>(labels) : data;
            if (!(from >> value)) raiseMixtureError(label ? 52 : 25);
        }
        xmodmix[i] = std::move(row);
    }
}

int MixLib::QR_Solve(const std::vector<std::vector<double>>& x, int row, int col,
                     std::vector<std::vector<double>>& q, std::vector<std::vector<double>>& r) {
    NEWMAT::Matrix matrix(row, col);
    for (int i = 0; i < row; ++i)
        for (int j = 0; j < col; ++j)
            matrix.element(i, j) = x[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    NEWMAT::UpperTriangularMatrix upper(col);
    try {
        NEWMAT::QRZ(matrix, upper);
    } catch (const RBD_COMMON::BaseException&) {
        // The library's QR refuses a matrix of lower rank than its columns; Householder reflections
        // factorise it all the same (zeros on the diagonal of r). A wide matrix has no factor with
        // orthonormal columns: q and r are not numbers then.
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        std::vector<const double*> rows;
        for (int i = 0; i < row; ++i) rows.push_back(x[static_cast<std::size_t>(i)].data());
        const bool tall = row >= col;
        const ThinQR qr = tall ? householderQR(rows.data(), row, col) : ThinQR{};
        for (int i = 0; i < col; ++i)
            for (int j = i; j < col; ++j)
                r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = tall ? qr.R(i, j) : nan;
        for (int i = 0; i < row; ++i)
            for (int j = 0; j < col; ++j)
                q[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = tall ? qr.Q(i, j) : nan;
        return 0;
    }
    for (int i = 0; i < col; ++i)
        for (int j = i; j < col; ++j)
            r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = upper.element(i, j);
    for (int i = 0; i < row; ++i)
        for (int j = 0; j < col; ++j)
            q[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = matrix.element(i, j);
    return 0;
}

}  // namespace norvatek
