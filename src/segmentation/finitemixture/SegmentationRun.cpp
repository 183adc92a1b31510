/*
 * Turns rows of text into a numeric table with one entry per entity, fits a finite-mixture model
 * to it and gives each row the segment of its entity. The steps pass their data through
 * m_statistics, so the modeling table and the counts nind and natt must be in place before
 * runFiniteMixModel starts. That method takes the engine through opening files, setup, analysis
 * and finishing files, and each stage can end the run early. Only a run that gets through them all
 * reaches handBack, which puts the files in place first and replaces the result lists after that.
 */
#include "segmentation/finitemixture/SegmentationRun.h"

#include <fmt/printf.h>

#include <charconv>
#include <filesystem>
#include <unordered_map>

#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "segmentation/Messages.h"
#include "segmentation/finitemixture/FiniteMixErrors.h"

namespace norvatek {

namespace msg = segmentationmsg;

namespace {

constexpr const char* kObservation = "Observation";
constexpr const char* kClassificationFile = "ZoridDataAndCompleteClassification.out";

// Parses strictly: blanks and tabs around the value are dropped, and what remains must be a number
// to its last character. " 12.5 " gives 12.5, while "12 kg" and "1,5" give nullopt.
// std::from_chars ignores the locale, so the decimal separator is the point on any system.
std::optional<double> number(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    // Empty or all-blank text has no first character; this must be settled before the positions
    // are used to form pointers.
    if (first == std::string::npos) return std::nullopt;
    double value = 0.0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars takes a leading minus but refuses a leading plus, so the plus is stepped
    // over: "+3.5" reads as 3.5.
    if (*begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Counts each byte that is not a UTF-8 continuation byte (bit pattern 10xxxxxx). "é" takes two
// bytes but counts as one, so columns are measured in characters and not in bytes.
std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// The text padded with blanks on the right to `length` code points (a longer text stays whole).
std::string padRight(const std::string& text, std::size_t length) {
    const std::size_t have = codePoints(text);
    // The comparison comes first because the subtraction is unsigned: a text longer than the
    // column would otherwise ask for a huge number of blanks.
    return have >= length ? text : text + std::string(length - have, ' ');
}

// The folder and a file name in it, as UTF-8 text.
std::string inFolder(const std::string& folder, const char* name) {
    const std::u8string path = (std::filesystem::u8path(folder) / name).u8string();
    return std::string(path.begin(), path.end());
}

// Every way out of runFiniteMixModel once progress has started passes through here; a new early
// return must do the same, or the progress display keeps running.
void endRun(const char* status) {
    platform::stopProgress();
    platform::clearMessage(status);
}

}  // namespace

void SegmentationRun::runModel(const std::vector<SegmentRecord>& modelData,
                               const std::optional<std::vector<std::string>>& variables,
                               const FiniteMixOptions& options) {
    platform::UserActionScope scope;
    if (!variables) return;
    if (variables->size() < 2) {
        platform::alert(msg::kTooFewVariables, msg::kTooFewVariablesText);
        return;
    }
    // The refusal has already been shown to the user by createModelingDataDict, so nothing more is
    // said here.
    if (!createModelingDataDict(modelData, *variables)) return;
    const ModelingData& entities = m_statistics.mixModelDict();
    // The first entity can stand for all of them because each value list holds one number per
    // selected variable. Without entities, xTemp and natt keep their earlier values while nind
    // becomes 0.
    if (!entities.empty()) {
        m_statistics.xTemp() = entities.front().second;
        m_statistics.setNatt(static_cast<long>(entities.front().second.size()));
    }
    m_statistics.setNind(static_cast<long>(entities.size()));
    runFiniteMixModel(options);
}

bool SegmentationRun::createModelingDataDict(const std::vector<SegmentRecord>& modelData,
                                             const std::vector<std::string>& variables) {
    m_statistics.setSegmentModelData(modelData);
    m_statistics.setSegmentVariables(variables);
    // Emptied before any row is read, so a refused value leaves no modeling data behind instead of
    // the table of an earlier dataset.
    m_statistics.setMixModelDict({});
    ModelingData entities;
    std::unordered_map<std::string, std::size_t> position;
    for (const SegmentRecord& record : modelData) {
        const auto key = record.find(kObservation);
        if (key == record.end()) continue;
        std::vector<double> values;
        values.reserve(variables.size());
        for (const std::string& variable : variables) {
            const auto cell = record.find(variable);
            // A missing cell is treated as empty text, which number() refuses, so missing and
            // blank cells end in the same alert.
            const std::string text = cell == record.end() ? std::string() : cell->second;
            const std::optional<double> value = number(text);
            if (!value) {
                platform::alert(msg::kFailed,
                                fmt::sprintf(msg::kNotANumberText, key->second, text, variable));
                return false;
            }
            values.push_back(*value);
        }
        // emplace stores the index the next entity would get, and only when the key is new. For
        // the keys A, B, A the third row finds index 0 and replaces A's values, so the order stays
        // A, B.
        const auto [at, inserted] = position.emplace(key->second, entities.size());
        if (inserted)
            entities.emplace_back(key->second, std::move(values));
        else
            entities[at->second].second = std::move(values);
    }
    m_statistics.setMixModelDict(std::move(entities));
    return true;
}

void SegmentationRun::runFiniteMixModel(const FiniteMixOptions& options) {
    platform::UserActionScope scope;
    platform::setMessage(msg::kRunningStatus);
    platform::startProgress();
    // The answer is the zero-based position in the button list, so 1 means "Cancel".
    if (platform::alert(msg::kRunning, msg::kRunningText, {"Ok", "Cancel"}) == 1) {
        endRun(msg::kCancelledStatus);
        return;
    }
    std::string home;
    try {
        home = platform::applicationHomeFolder();
    } catch (const std::exception&) {
        platform::alert(msg::kFailedDot, msg::kUnableToOpenFiles, {"Ok", "Cancel"});
        endRun(msg::kFailedStatus);
        return;
    }
    m_statistics.setTvarDirectory(home);
    m_statistics.setTvarFilename(inFolder(home, "zoridFMStandardOutput.out"));
    long nind = m_statistics.nind(), natt = m_statistics.natt();
    // The options are copied into the member so that the counts can be filled in without touching
    // the caller's record, and so that preferences() can return them later.
    m_preferences = options;
    m_preferences.variablesText = fmt::sprintf("%ld", natt);
    m_preferences.entitiesText = fmt::sprintf("%ld", nind);

    FiniteMixEngine engine(m_statistics.mixModelDict());
    engine.prefs = m_preferences;
    engine.homeFolderText = home;
    engine.tComponentCount = 10;
    engine.generatorKind = 1.0;
    engine.logPathText = m_statistics.tvarFilename();
    engine.outputPathText = inFolder(home, "ZoridLogNumericComplete.out");
    // The run's files take the place of the earlier run's only once it has its result: a run that fails or
    // is stopped leaves them as they were.
    if (!engine.openReportAndLog()) {
        platform::alert(msg::kFailedDot, msg::kUnableToOpenFiles, {"Ok", "Cancel"});
        endRun(msg::kFailedStatus);
        return;
    }
    // Declared outside the try block so that it is still alive in the handlers, in finishFiles and
    // in handBack.
    platform::StopScope stopScope;
    try {
        // The limits are inclusive: 5000 entities with 40 variables pass, 5001 entities or 41
        // variables do not.
        if (nind > 5000 || natt > 40) {
            platform::alert(msg::kFailed, msg::kLimitText);
            endRun(msg::kFailedStatus);
            return;
        }
        engine.options[7] = m_preferences.analysisModel;
        // Cleared before the setup because a positive code is read as a refusal right after it.
        engine.run.code = 0;
        const FiniteMixEngine::SetupOutcome outcome = engine.setupRun(nind, natt);
        // Both counts are stored back after the setup and before its outcome is examined, so this
        // happens for a cancelled or failed setup too.
        m_statistics.setNind(nind);
        m_statistics.setNatt(natt);
        if (outcome == FiniteMixEngine::SetupOutcome::Cancelled) {
            endRun(msg::kCancelledStatus);
            return;
        }
        // Every refusal of the setup has said why in its own alert: a second one that blamed the data's
        // format followed each.
        if (outcome == FiniteMixEngine::SetupOutcome::Failed || engine.run.code > 0) {
            engine.discardFiles();
            endRun(msg::kFailedStatus);
            return;
        }
        engine.runAnalysis();
        // The engine has said why its files could not be written and discarded them.
        if (engine.filesNotWritten) {
            endRun(msg::kFailedStatus);
            return;
        }
    } catch (const platform::StopRequestedError& stopped) {
        // A stopped run hands nothing back: the lists keep the previous run's results.
        endRun(stopped.what());
        return;
    } catch (const std::exception& error) {
        platform::alert(msg::kExceptionTitle, error.what());
        endRun(msg::kFailedStatus);
        return;
    }
    // Every file of the run is checked before anything of it is handed back: on a full disk the run has
    // no result, and the earlier run's files stay as they were.
    if (const auto failure = engine.finishFiles()) {
        engine.discardFiles();
        platform::alert(msg::kIOError, fmt::sprintf(msg::kRunFilesNotWritten, *failure));
        endRun(msg::kFailedStatus);
        return;
    }
    if (engine.run.code > 0) {
        // A run that ends with an error has no result: the alerts say why, and the earlier run's files
        // (its classification with them) stay as they were, not mixed with some of this run's. The line
        // says the run failed before the alerts come ("Segmentation Finished" stood under both).
        engine.discardFiles();
        platform::clearMessage(msg::kReviewModelStatus);
        showSegmentationOutcome(finiteMixErrorIndex(static_cast<std::int32_t>(engine.run.code)));
        platform::alert(msg::kFailedBang, msg::kReviewModelText);
        endRun(msg::kReviewModelStatus);
        return;
    }
    platform::clearMessage(msg::kFinishedStatus);
    // The failed flag without a positive code does not end the run: the outcome is shown and the
    // result is still handed back.
    if (engine.run.failed) showSegmentationOutcome(1);
    std::string capNotice;
    // Builds a list such as "2, 4". It stays empty when no cap was reached, and that emptiness
    // later selects the final status.
    for (long g : engine.run.capReached) capNotice += (capNotice.empty() ? "" : ", ") + std::to_string(g);
    if (!capNotice.empty()) capNotice = fmt::sprintf(msg::kCapReachedText, capNotice);
    if (!handBack(engine, capNotice)) {
        endRun(msg::kFinishedStatus);
        return;
    }
    endRun(capNotice.empty() ? msg::kFinishedStatus : msg::kCapReachedStatus);
}

// Everything is built in memory first, then the classification file is written, then the files are
// put in place, and only then do the lists in m_statistics change. A failure at either file step
// therefore returns with the earlier lists intact.
bool SegmentationRun::handBack(FiniteMixEngine& engine, const std::string& notice) {
    const ModelingData& entities = m_statistics.mixModelDict();
    const std::vector<SegmentRecord>& rows = m_statistics.segmentModelData();
    const std::vector<std::string>& variables = m_statistics.segmentVariables();
    std::vector<SegmentRecord> keysAndSegments;
    ModelingData result;
    result.reserve(entities.size());
    // Indexes the rows by key so that each entity finds its own without a new scan. The output is
    // grouped by entity: rows with keys A, B, A come out as A, A, B.
    std::unordered_map<std::string, std::vector<std::size_t>> rowsOfKey;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto key = rows[r].find(kObservation);
        if (key != rows[r].end()) rowsOfKey[key->second].push_back(r);
    }
    for (std::size_t k = 0; k < entities.size(); ++k) {
        // An entity beyond the end of the engine's classification gets segment 0.
        const long segment = k < engine.classification.size() ? engine.classification[k] : 0;
        const auto& [key, values] = entities[k];
        std::vector<double> withSegment = values;
        // The segment becomes an extra last value, so these lists are one longer than the variable
        // list until createModelingDataDict rebuilds them.
        withSegment.push_back(static_cast<double>(segment));
        result.emplace_back(key, std::move(withSegment));
        for (std::size_t r : rowsOfKey[key]) {
            SegmentRecord copy = rows[r];
            copy["segment"] = std::to_string(segment);
            keysAndSegments.push_back(std::move(copy));
        }
    }
    std::string text;
    for (const std::string& variable : variables) text += variable + "\t";
    text += "Segment\n";
    for (const SegmentRecord& record : keysAndSegments) {
        // Each cell is padded to the width of its heading: under "Income", the value "42" gets
        // four blanks before the tab. A longer value is written whole and pushes its line out of
        // step.
        for (const std::string& variable : variables) {
            const auto cell = record.find(variable);
            text +=
                padRight(cell == record.end() ? std::string() : cell->second, codePoints(variable)) + "\t";
        }
        // 7 is the length of the heading "Segment". The lookup finds its key because every record
        // in this list was given one above.
        text += padRight(record.at("segment"), 7) + "\n";
    }
    const std::string path = inFolder(m_statistics.tvarDirectory(), kClassificationFile);
    if (std::filesystem::exists(std::filesystem::u8path(path)))
        platform::alert(msg::kOutputFile, msg::kOutputFileText);
    // Written before the files are put in place, so that a failed write can still discard the
    // whole run.
    if (!engine.writeHomeText(path, text)) {
        engine.discardFiles();
        platform::alert(msg::kIOError, msg::kFooterText);
        return false;
    }
    if (const auto failure = engine.putFilesInPlace()) {
        platform::alert(msg::kIOError, fmt::sprintf(msg::kRunFilesNotWritten, *failure));
        return false;
    }
    // This replaces the table that `entities` refers to, which is why the result was collected in
    // a separate list; `entities` must not be read after this point.
    m_statistics.setMixModelDict(std::move(result));
    m_statistics.setSegmentKeysData(std::move(keysAndSegments));
    m_statistics.publishKeysDataSegments();
    // Posted after the lists are set and published, because listeners read them in response.
    platform::NotificationCenter::defaultCenter().post("segmentationDidFinishNotification");
    platform::alert(msg::kCompleted, notice + msg::kCompletedText);
    return true;
}

}  // namespace norvatek
