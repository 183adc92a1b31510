#include "segmentation/finitemixture/FiniteMixEngine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/Alert.h"
#include "platform/NumberText.h"
#include "segmentation/InputFiles.h"
#include "segmentation/Messages.h"
#include "segmentation/finitemixture/FiniteMixErrors.h"
#include "segmentation/finitemixture/FiniteMixNumerics.h"

namespace norvatek {

namespace {

constexpr long kMaxEntities = 5000;
constexpr long kMaxVariables = 40;
constexpr long kMaxComponents = 10;
// The scales of the data the fit takes: its sums of squares and determinants are formed in the data's units.
constexpr double kLargestScale = 1e140;
constexpr double kSmallestScale = 1e-140;
// The replicate records of a bootstrap test hold this many replicates.
constexpr long kMaxReplications = 1000;

// The whole number a text starts with (blanks, a sign, digits); 0 when it starts with none.
long wholeNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value > 100000000000L) break;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

void alertIndex(long code) {
    showSegmentationOutcome(finiteMixErrorIndex(static_cast<std::int32_t>(code)));
}

}  // namespace

void FiniteMixRunArrays::size(long n_, long p_, long gmax_) {
    n = n_;
    p = p_;
    gmax = std::max(1L, gmax_);
    const long slots = gmax + 1;
    data.assign(n * p, 0.0);
    posteriors.assign(n * gmax, 0.0);
    means.assign(gmax * p, 0.0);
    covariances.assign(gmax * p * p, 0.0);
    proportions.assign(gmax, 0.0);
    nu.assign(gmax, 0.0);
    initialGroups.assign(n, 0);
    knownGroups.assign(n, -1);
    groups.assign(n, 0);
    variableIndex.resize(p);
    for (long j = 0; j < p; ++j) variableIndex[j] = j;
    rangeMeans.assign(slots * gmax * p, 0.0);
    rangeCovariances.assign(slots * gmax * p * p, 0.0);
    rangeProportions.assign(slots * gmax, 0.0);
    rangeGroups.assign(n * slots, 0);
    for (auto* v : {&rangeAIC, &rangeBIC, &rangeAWE, &rangeLambda, &rangePValue, &rangeLogLikelihood})
        v->assign(slots, 0.0);
    workNu.assign(gmax, 0.0);
    seProportions.assign(gmax, 0.0);
    seMeans.assign(gmax * p, 0.0);
    seCovariances.assign(gmax * p * p, 0.0);
    entityWeights.assign(n, 1.0);
}

FiniteMixEngine::FiniteMixEngine() = default;

FiniteMixEngine::FiniteMixEngine(ModelingData modelingData)
    : classification(kMaxEntities, 0), modelingDataDict(std::move(modelingData)) {}

FiniteMixEngine::~FiniteMixEngine() {
    for (auto& f : files)
        if (f.is_open()) f.close();
    if (inputFile.is_open()) inputFile.close();
}

std::filesystem::path FiniteMixEngine::homePath(const std::string& name) const {
    const std::filesystem::path path = std::filesystem::u8path(name);
    return path.is_absolute() ? path : std::filesystem::u8path(homeFolderText) / path;
}

bool FiniteMixEngine::openHomeFile(std::ofstream& stream, const std::string& name, std::ios::openmode mode) {
    closeHomeFile(stream);
    stream.clear();
    const std::filesystem::path full = homePath(name);
    // A file the run appends to is the user's: written as it stands, never staged or removed.
    if (mode & std::ios::app)
        stream.open(full, mode);
    else
        stream.open(std::filesystem::u8path(m_staged.stage(full.string())), mode);
    return stream.is_open() && stream.good();
}

bool FiniteMixEngine::openReportAndLog() {
    return openHomeFile(files[4], outputPathText) && openHomeFile(files[3], logPathText);
}

bool FiniteMixEngine::writeHomeText(const std::string& name, std::string_view text) {
    const std::filesystem::path full = homePath(name);
    std::error_code ec;
    if (std::filesystem::is_directory(full, ec)) return false;
    std::ofstream out(std::filesystem::u8path(m_staged.stage(full.string())),
                      std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

std::string FiniteMixEngine::homeFilePath(const std::string& name) const {
    const std::string full = homePath(name).string();
    return m_staged.temporaryOf(full).value_or(full);
}

void FiniteMixEngine::noteWriteFailure(std::ofstream& stream) {
    if (m_writeFailure) return;
    // A failed stream writes nothing more, so the write that failed is tried once again for its reason:
    // the buffer still holds what could not be written.
    const auto state = stream.rdstate();
    stream.clear();
    errno = 0;
    stream.flush();
    const int reason = stream ? 0 : errno;
    stream.setstate(state | std::ios::badbit);
    m_writeFailure = std::strerror(reason != 0 ? reason : EIO);
}

void FiniteMixEngine::closeHomeFile(std::ofstream& stream) {
    if (!stream.is_open()) return;
    stream.flush();
    if (!stream) noteWriteFailure(stream);
    errno = 0;
    stream.close();
    if (stream.fail() && !m_writeFailure) m_writeFailure = std::strerror(errno != 0 ? errno : EIO);
}

bool FiniteMixEngine::flushWrittenFiles() {
    // A write that failed earlier leaves its stream failed: the state after the flush answers for every
    // write to it.
    const auto flushed = [this](std::ofstream& stream) {
        if (!stream.is_open()) return;
        stream.flush();
        if (!stream) noteWriteFailure(stream);
    };
    for (auto& f : files) flushed(f);
    for (auto& f : extraFiles) flushed(f);
    flushed(m_testFile);
    return !m_writeFailure;
}

std::optional<std::string> FiniteMixEngine::finishFiles() {
    for (auto& f : files) closeHomeFile(f);
    for (auto& f : extraFiles) closeHomeFile(f);
    closeHomeFile(m_testFile);
    return m_writeFailure;
}

std::optional<std::string> FiniteMixEngine::putFilesInPlace() {
    if (auto failure = finishFiles()) {
        m_staged.discard();
        return failure;
    }
    return m_staged.putInPlace();
}

void FiniteMixEngine::discardFiles() {
    for (auto& f : files) f.close();
    for (auto& f : extraFiles) f.close();
    m_testFile.close();
    m_staged.discard();
}

double FiniteMixEngine::randomUniform() {
    if (generatorKind != 1.0) {
        run.code = 40;
        throw FiniteMixRunEnded(40);
    }
    return fm::uniform();
}

FiniteMixEngine::SetupOutcome FiniteMixEngine::setupRun(long& entityCount, long& variableCount) {
    // A mode outside the table is a range of g, in the setup as in the analysis.
    const long mode = options[7] >= 0 && options[7] <= 6 ? options[7] : 3;
    options.fill(0);
    options[7] = mode;
    run.control = {1e-6, 500, 1e-6, 500};
    needsRandom = false;
    const auto fail = [this](long code, bool withAlert = true) {
        if (withAlert) alertIndex(code);
        run.code = code;
        return SetupOutcome::Failed;
    };
    // A limit of the engine, refused with the code's alert and the limit it names.
    const auto beyondLimit = [this](long code, const std::string& detail) {
        showSegmentationOutcome(finiteMixErrorIndex(static_cast<std::int32_t>(code)), detail);
        run.code = code;
        return SetupOutcome::Failed;
    };

    if (generatorKind == 0.0 && mode == 1) return fail(23);
    if (mode < 2 || mode == 5) options[22] = 1;
    if (mode == 6) options[23] = 1;

    if (mode == 1) {
        const long method = prefs.bootstrapSEMethod;
        // Both result files of the mode are created whatever the method, so that the test's table and the
        // per-replicate listings always reach a file.
        if (method >= 1 && method <= 3) {
            if (!openHomeFile(files[8], "zoridFMbootStrap.out")) return fail(60);
            if (!openHomeFile(files[10], "zoridFMstandardErr.out")) return fail(60);
        }
        if (method == 2 || method == 3) {
            options[17] = prefs.estimationMethod;
            if (options[17] > 0) {
                const std::vector<std::string> buttons =
                    method == 3 ? std::vector<std::string>{"Ok"} : std::vector<std::string>{"Ok", "Cancel"};
                if (platform::alert(segmentationmsg::kInformationMethod,
                                    segmentationmsg::kInformationMethodText, buttons) == 1)
                    return SetupOutcome::Cancelled;
            }
        }
        if (method == 3) {
            needsRandom = true;
            options[9] = options[16] = prefs.seReplications;
        } else if (method == 2) {
            if (options[17] <= 3) {
                needsRandom = true;
                options[16] = prefs.seReplications;
                options[9] = 0;
            } else if (options[17] == 4) {
                options[16] = 1;
            }
        } else if (method == 1) {
            needsRandom = true;
            options[9] = prefs.bootstrapReplications;
            options[16] = 0;
        }
    } else {
        const auto usable = [](const std::ofstream& f) { return f.is_open() && f.good(); };
        if (!usable(files[3]) || !usable(files[4])) return fail(60);
        if (mode == 3) {
            if (prefs.bootstrapSEMethod == 1 && generatorKind != 0.0) {
                needsRandom = true;
                options[9] = prefs.bootstrapTestReplications;
            } else {
                options[9] = 0;
            }
        }
    }

    const long n = wholeNumber(prefs.entitiesText);
    entityCount = n;
    // Beyond the limit the run arrays cannot hold the entities: refused, never waved through.
    if (n > kMaxEntities) return beyondLimit(11, fmt::sprintf(segmentationmsg::kEntityLimit, n, kMaxEntities));
    if (n > 3000 && mode != 0 &&
        platform::alert(segmentationmsg::kWarning, segmentationmsg::kTooManyEntities, {"Cancel", "Ok"}) == 0)
        return SetupOutcome::Cancelled;
    const long p = wholeNumber(prefs.variablesText);
    variableCount = p;
    run.usedVariables = p;
    if (p > kMaxVariables) return beyondLimit(12, fmt::sprintf(segmentationmsg::kVariableLimit, p, kMaxVariables));
    if (n < 1 || p < 1) return fail(13);

    long g = run.components, gmax = run.maxComponents;
    switch (mode) {
        case 0:
            needsRandom = true;
            g = gmax = prefs.ng0;
            break;
        case 2:
        case 4:
        case 5:
        case 6:
            g = gmax = prefs.ng0;
            break;
        case 3:
            g = prefs.ng0;
            gmax = prefs.ng1;
            if (g > gmax) {
                if (platform::alert(segmentationmsg::kWarning, segmentationmsg::kRangeReversed,
                                    {"Cancel", "Ok"}) == 0)
                    return SetupOutcome::Cancelled;
                gmax = g;
            }
            if (options[9] > 0) run.significance = static_cast<double>(prefs.levelSignificance);
            break;
        default:
            // A standard-error-only run fits the g of the options, not whatever an earlier run left.
            g = prefs.ng0;
            gmax = options[9] > 0 ? g + 1 : g;
            break;
    }
    if (g > kMaxComponents) return beyondLimit(15, fmt::sprintf(segmentationmsg::kComponentLimit, g, kMaxComponents));
    if (gmax > kMaxComponents)
        return beyondLimit(14, fmt::sprintf(segmentationmsg::kComponentLimit, gmax, kMaxComponents));
    if (g < 1) return fail(13);
    if (options[9] > kMaxReplications || options[16] > kMaxReplications) return fail(13);
    run.components = g;
    run.maxComponents = gmax;
    run.size(n, p, gmax);
    run.code = 0;
    if (static_cast<long>(classification.size()) < n) classification.resize(n, 0);

    if (mode != 0) {
        if (gmax >= 2) {
            if (prefs.covariance < 1 || prefs.covariance > 4) return fail(13);
            run.covarianceType = prefs.covariance;
        }
        bool automatic = false;
        if (gmax >= 2) {
            switch (mode) {
                case 2:
                    if (prefs.initialInt < 1 || prefs.initialInt > 4) return fail(13);
                    options[3] = prefs.initialInt;
                    if (options[3] == 4) options[24] = 1;
                    if (options[3] == 2) options[22] = 1;
                    if (options[3] == 1) options[23] = 1;
                    automatic = options[3] == 3;
                    break;
                case 4:
                    options[3] = 1;
                    options[5] = 2;
                    options[11] = 1;
                    break;
                case 5:
                    options[3] = 2;
                    options[5] = 1;
                    break;
                case 6:
                    break;
                default:  // 1, 3 and any other value
                    options[3] = 3;
                    automatic = true;
                    break;
            }
        }
        if (automatic && prefs.bootstrapSEMethod != 2) {
            options[25] = prefs.randomStart;
            if (prefs.randomStart > 0 && generatorKind == 0.0) {
                options[25] = 0;
            } else {
                needsRandom = true;
                const long percentage = wholeNumber(prefs.pctDataText);
                if (prefs.randomStart > 0)
                    options[0] = percentage >= 0 && percentage <= 100 ? percentage : 100;
            }
            options[4] = prefs.kmeansStart;
            if (prefs.kmeansStart > 0 && generatorKind == 0.0)
                options[4] = 0;
            else
                needsRandom = true;
        }
        if (mode != 6) {
            if (mode == 1) options[3] = 3;
            if (mode >= 1 && mode <= 5 && prefs.extraOptionsFlag && !applyExtraOptions(needsRandom))
                return SetupOutcome::Failed;
            if (options[9] > kMaxReplications || options[16] > kMaxReplications) return fail(13);
        }
    }
    if (mode != 6) {
        if (needsRandom && generatorKind == 1.0) seeds = {prefs.seedX, prefs.seedY, prefs.seedZ};
        std::ofstream summary;
        if (openHomeFile(summary, "zoridFMfileinput.out")) {
            writeInputSummary(summary, g, gmax, needsRandom);
            if (mode == 1) {
                if (options[16] > 0) writeInputSummary(summary, g, gmax, needsRandom);
                if (options[9] > 0) writeInputSummary(summary, g, gmax, needsRandom);
            } else {
                writeInputSummary(summary, g, gmax, needsRandom);
            }
            closeHomeFile(summary);
        }
    }

    if (mode > 1 || options[17] >= 1) {
        if (static_cast<long>(modelingDataDict.size()) < n) return fail(13);
        // Data no mixture can be fitted to are refused here, naming why, rather than failing every start.
        const auto refuse = [&](const std::string& why) {
            platform::alert(segmentationmsg::kDataRefused, why);
            return fail(13, false);
        };
        for (long k = 0; k < n; ++k) {
            const auto& [key, values] = modelingDataDict[static_cast<std::size_t>(k)];
            if (static_cast<long>(values.size()) < p) return fail(13);
            for (long j = 0; j < p; ++j)
                if (!std::isfinite(values[static_cast<std::size_t>(j)]))
                    return refuse(fmt::sprintf(segmentationmsg::kNotAFiniteValue, j + 1, key,
                                               fmt::format("{}", values[static_cast<std::size_t>(j)])));
            std::copy_n(values.begin(), p, run.data.begin() + k * p);
        }
        // Fitting modes: the discriminant analysis, a given g, a range of g and the bootstrap assessment.
        if (mode >= 1 && mode <= 4) {
            if (n < 2) return refuse(fmt::sprintf(segmentationmsg::kTooFewEntities, n));
            if (gmax > n) return refuse(fmt::sprintf(segmentationmsg::kMoreComponentsThanEntities, gmax, n));
            // Fewer entities than the model's free parameters leave them undetermined: the fit is refused
            // saying so, rather than failing every start ("No stable starting solution") or reporting a
            // degenerate fit.
            const long parameters = freeParameters(gmax, p, run.covarianceType);
            if (n < parameters)
                return refuse(fmt::sprintf(segmentationmsg::kFewerEntitiesThanParameters, gmax, parameters, n));
            // The fit works in the data's own units and is the same in any of them, as long as the sums of
            // squared deviations stay within the range of doubles: a variable beyond is refused naming its
            // scale, for the user to rescale it.
            for (long j = 0; j < p; ++j) {
                double largest = 0.0, spread = 0.0, mean = 0.0;
                for (long k = 0; k < n; ++k) largest = std::max(largest, std::abs(run.data[k * p + j]));
                for (long k = 0; k < n; ++k) mean += run.data[k * p + j] / static_cast<double>(n);
                for (long k = 0; k < n; ++k) spread = std::max(spread, std::abs(run.data[k * p + j] - mean));
                const bool large = largest > kLargestScale;
                if (large || (spread > 0.0 && spread < kSmallestScale)) {
                    const double magnitude = large ? largest : spread;
                    return refuse(fmt::sprintf(segmentationmsg::kBeyondScale, j + 1,
                                               fmt::format("{:.3g}", magnitude),
                                               static_cast<int>(std::floor(std::log10(magnitude)))));
                }
            }
        }
    }

    // The user's input file: start groupings, posteriors, known groups and user parameters.
    bool inputOpen = false;
    if (mode == 0 || mode == 1 || mode > 3 || (mode == 2 && options[3] != 3)) {
        if (inputFile.is_open()) inputFile.close();
        inputFile.clear();
        // Only a regular file is opened: a named pipe would block here for ever, a device be read without
        // end.
        if (const auto why = whyNotAnInputFile(prefs.inputOptionsFile)) {
            platform::alert(segmentationmsg::kDataRefused, *why);
        } else {
            inputFile.open(std::filesystem::u8path(prefs.inputOptionsFile));
            inputOpen = inputFile.is_open();
            if (!inputOpen) alertIndex(50);
        }
    }
    // A read the run depends on that cannot deliver ends it with 50; the alert is shown once.
    const auto unreadable = [&]() { return fail(50, inputOpen); };

    std::fill(run.knownGroups.begin(), run.knownGroups.end(), -1);
    if (options[11] > 0) {
        readKnownGroups();
        if (run.code != 0) return fail(run.code, inputOpen);
    }
    if (mode != 1) numericLog() << "\n";
    if (options[22] == 1) {
        if (!readUserParameters()) return unreadable();
        completeCovariances();
        if (mode == 0 && !simulationCovariancesUsable()) return fail(2, false);
    }
    if (options[23] == 1) {
        if (!inputOpen) return unreadable();
        const long code = readInitialGrouping();
        if (code != 0) return SetupOutcome::Failed;
    }
    if (options[24] == 1) {
        // A value refused has said why; a file missing is unreadable.
        if (!readPosteriors()) return SetupOutcome::Failed;
        if (run.code != 0) return unreadable();
    }
    return SetupOutcome::Ready;
}

bool FiniteMixEngine::applyExtraOptions(bool& needsRandomFlag) {
    const long mode = options[7];
    const long gmax = run.maxComponents;
    for (const long code : prefs.extraOptionsArray) {
        if (options[6] > 0) options[16] = 0;
        switch (code) {
            case 0:
                return true;
            case 1:
                options[1] = options[1] == 1 ? 0 : 1;
                if (options[1] == 1) {
                    if (generatorKind == 0.0)
                        options[1] = 0;
                    else
                        needsRandomFlag = true;
                }
                break;
            case 2: {
                const double values[4] = {prefs.startEMTolerance, prefs.startEMIterations,
                                          prefs.finalEMTolerance, prefs.finalEMIterations};
                const double defaults[4] = {1e-6, 500, 1e-6, 500};
                for (int i = 0; i < 4; ++i) run.control[i] = values[i] == 0.0 ? defaults[i] : values[i];
                break;
            }
            case 3:
                // Only 0, 1 and 2 mean something; any other value (one beyond the range of integers
                // above all) is refused before it is converted.
                if (!(prefs.spaceEfficiency == 0.0 || prefs.spaceEfficiency == 1.0 || prefs.spaceEfficiency == 2.0)) {
                    alertIndex(13);
                    run.code = 13;
                    return false;
                }
                options[10] = static_cast<long>(prefs.spaceEfficiency);
                break;
            case 4:
                if (mode != 1 && options[9] != 0) {
                    options[15] = 1;
                    if (!openHomeFile(extraFiles[3], prefs.outputFile, std::ios::app)) alertIndex(60);
                }
                break;
            case 5:
                if (mode == 1)
                    alertIndex(13);
                else
                    options[11] = options[11] > 0 ? 0 : 1;
                break;
            case 6:
                if (options[16] < 1 && generatorKind != 0.0) {
                    options[16] = 1;
                    needsRandomFlag = true;
                    options[17] = prefs.estimationMethod;
                    if (options[17] == 4 || options[9] != 0) options[16] = options[9];
                    if (!openHomeFile(extraFiles[0], prefs.outputFile, std::ios::app)) alertIndex(60);
                } else {
                    options[16] = 0;
                }
                break;
            case 7:
                break;
            case 8:
                if ((options[3] != 2 && gmax != 1) || mode == 1)
                    alertIndex(13);
                else
                    options[5] = options[5] > 0 ? 0 : 1;
                break;
            case 9: {
                if (mode == 1 || options[9] > 0) {
                    alertIndex(13);
                    break;
                }
                if (options[6] != 0) {
                    options[6] = 0;
                    break;
                }
                options[6] = prefs.tNUEstimationMethod + 1;
                std::vector<std::string> parts;
                std::stringstream list(prefs.tNUValueText);
                for (std::string part; std::getline(list, part, ',');) parts.push_back(part);
                const auto valueAt = [&](std::size_t i) {
                    return i < parts.size() ? wholeNumber(parts[i]) : 0;
                };
                if (options[6] == 1 || options[6] == 2 || options[6] == 3) {
                    for (long i = 0; i < gmax; ++i) {
                        const long v = valueAt(options[6] == 3 ? 0 : static_cast<std::size_t>(i));
                        if (v <= 0) {
                            alertIndex(13);
                            run.code = 13;
                            return false;
                        }
                        run.nu[i] = static_cast<double>(v);
                    }
                }
                break;
            }
            case 10:
                if (options[9] < 1)
                    alertIndex(13);
                else
                    options[20] = options[20] != 0 ? 0 : 1;
                break;
            default:
                alertIndex(13);
                break;
        }
    }
    return true;
}

void FiniteMixEngine::completeCovariances() {
    const long p = run.p;
    const long count = run.covarianceType == 1 ? 1 : run.components;
    for (long i = 0; i < count; ++i) {
        double* s = run.covariances.data() + i * p * p;
        for (long r = 0; r < p; ++r)
            for (long c = 0; c < r; ++c) s[c * p + r] = s[r * p + c];
    }
}

bool FiniteMixEngine::simulationCovariancesUsable() {
    const long p = run.p;
    std::vector<double> L;
    for (long k = 0; k < run.components; ++k) {
        if (lowerCholesky(run.covariances.data() + k * p * p, p, L)) continue;
        platform::alert(segmentationmsg::kParametersRefused,
                        fmt::sprintf(segmentationmsg::kCovarianceNotPositiveDefinite, k + 1));
        return false;
    }
    return true;
}

bool FiniteMixEngine::readUserParameters() {
    if (!inputFile.is_open()) return false;
    const long g = run.components, p = run.p;
    const auto next = [this](double& value) { return static_cast<bool>(inputFile >> value); };
    for (long e = 0; e < g * p; ++e)
        if (!next(run.means[e])) return false;
    // A simulated sample always draws each component from its own matrix.
    const long count = run.covarianceType == 1 && options[7] != 0 ? 1 : g;
    for (long i = 0; i < count; ++i)
        for (long r = 0; r < p; ++r)
            for (long c = 0; c <= r; ++c)
                if (!next(run.covariances[(i * p + r) * p + c])) return false;
    for (long i = 0; i < g; ++i)
        if (!next(run.proportions[i]) || run.proportions[i] < 0.0) return false;
    return true;
}

long FiniteMixEngine::readInitialGrouping() {
    const long g = run.components;
    for (long j = 0; j < run.n; ++j) {
        long group = 0;
        if (!(inputFile >> group)) {
            run.code = 50;
            alertIndex(50);
            return 50;
        }
        // -1 leaves the entity out of the grouping; anything outside 0..g-1 is no component of this run.
        if (group >= g || group < -1) {
            run.code = 6;
            alertIndex(50);
            return 6;
        }
        run.initialGroups[j] = group;
    }
    return 0;
}

void FiniteMixEngine::readKnownGroups() {
    if (!inputFile.is_open()) return;
    for (;;) {
        long entity = 0;
        double group = 0.0;
        if (!(inputFile >> entity)) {
            if (!inputFile.eof()) run.code = 50;
            return;
        }
        if (entity == -1) return;
        if (!(inputFile >> group)) {
            run.code = 50;
            return;
        }
        // The group is read as a number, its whole part counting, and checked before it becomes an integer:
        // a value beyond the range of integers has no integer to become.
        if (entity < 0 || entity >= run.n || !(group >= 0.0 && group < static_cast<double>(run.components))) {
            run.code = 50;
            return;
        }
        run.knownGroups[entity] = static_cast<long>(group);
    }
}

bool FiniteMixEngine::readPosteriors() {
    const long g = run.components;
    if (!inputFile.is_open()) {
        run.code = 50;
        return true;
    }
    // Each value read whole, with the line it stands on: a posterior probability lies between 0 and 1 and
    // an entity's add up to 1 (-1, 5 or 1e18 once passed for starting values, and the run reported a
    // degenerate fit, or "Nullity = 0" naming nothing). Each entity's values are a row of their own, g of
    // them: a value more on a row was taken as the next entity's first, and every value after it shifted.
    long line = 1;
    const auto blank = [](int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    // Goes to the start of the next row that is not blank; false at the end of the file.
    const auto startRow = [&] {
        for (int c = inputFile.peek(); c != std::char_traits<char>::eof(); c = inputFile.peek()) {
            if (c == '\n')
                ++line;
            else if (!blank(c))
                return true;
            inputFile.get();
        }
        return false;
    };
    // The next value of the row; false at its end (its line feed is left to startRow).
    const auto nextOnRow = [&](std::string& word) {
        word.clear();
        for (int c = inputFile.peek(); c != std::char_traits<char>::eof() && c != '\n'; c = inputFile.peek()) {
            if (blank(c)) {
                if (!word.empty()) return true;
            } else {
                word.push_back(static_cast<char>(c));
            }
            inputFile.get();
        }
        return !word.empty();
    };
    const auto refuse = [&](const std::string& why) {
        platform::alert(segmentationmsg::kDataRefused, why);
        run.code = 50;
        return false;
    };
    std::string word;
    for (long j = 0; j < run.n; ++j) {
        if (!startRow()) return refuse(fmt::sprintf(segmentationmsg::kPosteriorRowsMissing, line, j, run.n));
        double sum = 0.0;
        for (long i = 0; i < g; ++i) {
            if (!nextOnRow(word)) return refuse(fmt::sprintf(segmentationmsg::kPosteriorRowShort, line, j + 1, i, g));
            const auto value = platform::readNumber(word, platform::NumberRule::Whole);
            if (!value || !(*value >= 0.0 && *value <= 1.0))
                return refuse(fmt::sprintf(segmentationmsg::kPosteriorOutOfRange, line, j + 1, i + 1, word));
            run.posteriors[j * run.gmax + i] = *value;
            sum += *value;
        }
        if (nextOnRow(word)) return refuse(fmt::sprintf(segmentationmsg::kPosteriorRowLong, line, j + 1, g, word));
        // The files print a few decimals: a sum off by a rounding of each is a sum of 1.
        if (std::fabs(sum - 1.0) > 1e-4 * static_cast<double>(g))
            return refuse(fmt::sprintf(segmentationmsg::kPosteriorsDoNotAddUp, line, j + 1, fmt::format("{}", sum)));
    }
    // A row more than there are entities: the probabilities are another data's, or shifted by a row.
    if (startRow()) return refuse(fmt::sprintf(segmentationmsg::kPosteriorRowsExtra, line, run.n));
    if (options[11] > 0)
        for (long j = 0; j < run.n; ++j)
            if (run.knownGroups[j] >= 0)
                for (long i = 0; i < g; ++i)
                    run.posteriors[j * run.gmax + i] = i == run.knownGroups[j] ? 1.0 : 0.0;
    return true;
}

void FiniteMixEngine::fixClassifiedPosteriors(fm::EmWorkspace& fit) const {
    if (options[11] <= 0) return;
    for (long j = 0; j < fit.n; ++j) {
        const long k = fit.userLabels[j];
        if (k < 0) continue;
        for (long i = 0; i < fit.g; ++i) fit.Tau(j, i) = i == k ? 1.0 : 0.0;
    }
}

fm::EmControl FiniteMixEngine::emControl(int fitStage, long covarianceType) const {
    fm::EmControl c;
    c.covariance = static_cast<int>(covarianceType);
    c.dfOption = static_cast<int>(options[6]);
    c.stochastic = options[1] == 1;
    c.fitStage = fitStage;
    c.partial = options[11] > 0;
    c.accelerate = options[20] < 0;
    c.spaceSaving = options[10] > 0;
    c.runPhase = static_cast<int>(options[2]);
    c.analysisMode = static_cast<int>(options[7]);
    c.tolerance = fitStage == 1 ? run.control[2] : run.control[0];
    c.cap = static_cast<int>(fitStage == 1 ? run.control[3] : run.control[1]);
    return c;
}

fm::EmWorkspace FiniteMixEngine::makeFit(long g) {
    fm::EmWorkspace fit(run.n, run.p, g);
    fit.x = run.data;
    fit.w = run.entityWeights;
    fit.log = &numericLog();
    fit.uniform = [this] { return randomUniform(); };
    for (long j = 0; j < run.n; ++j) fit.userLabels[j] = static_cast<int>(run.knownGroups[j]);
    return fit;
}

}  // namespace norvatek
