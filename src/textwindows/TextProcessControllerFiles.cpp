// The text-analytics panel's files: the text file and the folder of text files it loads, its own stop-word
// list, the saved word-vector model and its reopening, and the source data of the rows.

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/io/TextDirectoryConverter.h"
#include "data/io/ZoridLoader.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/TextUnits.h"
#include "textwindows/Messages.h"
#include "textwindows/TextProcessController.h"
#include "workspace/WorkspaceCsvReader.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace norvatek {
namespace {

using namespace textwindow;
namespace fs = std::filesystem;

// Queries through an error code, so a path that cannot be examined gives an answer instead of an
// exception. The empty path is ruled out first, and whatever exists and is not a directory counts
// as a file.
bool isFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error) && !fs::is_directory(path, error);
}

// Starts the indicator, asks the layout question and shows the open panel: the chosen entry, or none after
// "Cancel" (the indicator stopped, a cancelled panel said so).
std::optional<OpenPanelResult> askThenChoose(const char* title, const char* text,
                                             const std::function<OpenPanelResult()>& chooser) {
    // The indicator runs from before the question, so each exit below that yields no choice has to
    // stop it again.
    platform::startProgress();
    // The alert answers with the index of the pressed button: 0 is "Ok", and any other answer
    // abandons the choice before the open panel appears.
    if (platform::alert(title, text, {"Ok", "Cancel"}) != 0) {
        platform::stopProgress();
        return std::nullopt;
    }
    // The services may be left empty (the controller can be built without them). A missing chooser
    // is treated like a cancelled panel, because calling an empty std::function would throw.
    OpenPanelResult chosen = chooser ? chooser() : OpenPanelResult{OpenPanelResult::Outcome::Cancelled, {}};
    if (chosen.outcome != OpenPanelResult::Outcome::Chosen) {
        platform::alert(kCancelTitle, kCancelText);
        platform::stopProgress();
        return std::nullopt;
    }
    // On success the indicator is still running: it passes to the caller, which stops it once its
    // own work or its refusal is done.
    return chosen;
}

// Runs a load with the status line saying what it reads: the dataset, a null one when the reader refused
// the data (after its own alert), or nothing when the user stopped the load (the status line says so).
std::optional<std::shared_ptr<InstancesDataset>> readStopping(
    const char* reading, const std::function<std::shared_ptr<InstancesDataset>()>& load) {
    // The result has two levels that callers test in turn: an empty optional means the user
    // stopped, a null pointer inside a filled optional means there is no usable dataset. Testing
    // only the pointer would need a dereference of an empty optional after a stop.
    platform::setMessage(platform::stringWithFormat(kTextRunStatus, reading));
    std::shared_ptr<InstancesDataset> dataset;
    try {
        dataset = load();
    } catch (const platform::StopRequestedError&) {
        // This status must survive, which is why the stop returns here and does not reach the
        // clearing call at the end.
        platform::clearMessage(kTextRunStoppedStatus);
        return std::nullopt;
    } catch (const NorvatekError&) {
        // A refusal and a loader that simply returned null look the same from here on. A caller
        // that must tell them apart has to note the exception inside its own load function, as
        // processDirectory does.
        dataset = nullptr;
    }
    platform::clearMessage("");
    return dataset;
}

}  // namespace

// Puts the word-vector fields back to their starting values, overwriting what was typed: a 500 in
// wordToKeepField becomes 300 again. It only changes the control states, so the callers here run
// notifyControls afterwards to let the window show them.
void TextProcessController::setWordVectorDefaults() {
    for (const char* name : {"wordToKeepField", "pruneRateField", "minFrequencyField", "prefixField",
                             "normalizationPopUp", "stemmerPopUp"})
        control(name).enabled = true;
    control("wordToKeepField").text = "300";
    control("pruneRateField").text = "10";
    control("minFrequencyField").text = "5";
    control("prefixField").text.clear();
    control("normalizationPopUp").selectTitle("Normalize All Data");
    control("stemmerPopUp").selectTitle("Lovins");
    // The two rate fields get their values but keep their enabled state, as they are not in the
    // list above.
    control("learningRateField").text = "0.01";
    control("regularizationRateField").text = "0.0001";
}

// ---- Loading -------------------------------------------------------------------------------------------------

void TextProcessController::openTextFile() {
    // From here the indicator is running, so the exits for a missing or unreadable file stop it
    // themselves; the cancelled case was already handled inside askThenChoose.
    const auto chosen = askThenChoose(kOpenTextFileTitle, kOpenTextFileText, m_services.chooseFile);
    if (!chosen) return;
    if (!isFile(chosen->path)) {
        platform::alert(kMissingModelDataBangTitle, kMissingTextFileText, {"Ok", "Cancel"});
        platform::stopProgress();
        return;
    }
    std::shared_ptr<InstancesDataset> dataset;
    {
        // The stop scope covers the reading alone. It ends with this block, before any panel state
        // changes, so a stop can only fall where nothing has been replaced yet.
        platform::StopScope running;
        const auto read = readStopping("reading the text file", [&] {
            ZoridLoader loader;
            loader.setSourceFile(chosen->path);
            return loader.getDataSet();
        });
        if (!read) return;
        dataset = *read;
    }
    // A file that does not read leaves the data loaded before in place; the reader has shown its own
    // alert, this one says the load was abandoned.
    if (!dataset) {
        platform::alert(kMissingModelDataBangTitle, kUnreadableTextFileText, {"Cancel"});
        platform::stopProgress();
        return;
    }
    // Nothing of the earlier data is touched before this point. The panel, the module's dataset
    // and the raw text all receive the same object, and the module's dataset has to be set before
    // postTextDataLoaded, which tells the workspace to adopt it.
    m_instances = dataset;
    setClassModelData(dataset);
    setRawTextData(dataset);
    clearOutput();
    loadData();
    postTextDataLoaded();

    // The classifier and word-selection buttons go off because those runs need words or n-grams;
    // the list after this one turns on processTextButton and the settings of the run that produces
    // them.
    for (const char* name : {"directoryButton", "openTextFileButton", "processDirectoryButton", "runClassifierButton",
                             "attributeSelectionButton", "wordsSelectionOptions", "outputProbButton",
                             "lossFunctionPopUp", "textProcessingModel"})
        control(name).enabled = false;
    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "stopWordsControl", "variablePatternField",
          "patternGoButton", "characterSetField", "debugButton", "fileNameButton", "retainAttributeButton",
          "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton", "ignoreStopListButton",
          "optimizeCountButton", "textToWordAnagramsModel", "processTextButton", "iterationsPopUp", "tokenizerPopUp",
          "minGramField", "maxGramField", "rangeField"})
        control(name).enabled = true;
    setWordVectorDefaults();
    auto& dependent = control("dependentVariablePopUp");
    dependent.fill(m_allVariableNames);
    dependent.enabled = true;
    // The class is chosen only when the loaded attributes contain it. Otherwise the pop-up keeps
    // whatever selection filling it left.
    const auto& names = m_keyPathAttributes;
    if (std::find(names.begin(), names.end(), kTextClassName) != names.end()) dependent.selectTitle(kTextClassName);
    platform::stopProgress();
    notifyControls();
    platform::alert(kDataReadyTitle, kDataReadyText);
    control("textProcessingModel").selected = 0;
    // The selection above changed after the first notification, so the window needs a second one
    // to show it.
    notifyControls();
}

// Only chooses and checks the folder and prepares the buttons. No document is read until
// processDirectory runs, and that takes its options from the controls filled here.
void TextProcessController::openTextDirectory() {
    // The line says what the panel is doing, not what another window said last; a choice that ends
    // without a folder leaves it empty.
    const platform::BusyStatus busy(kChoosingFolderStatus, "");
    const auto picked = askThenChoose(kValenceLayoutTitle, kDirectoryLayoutText, m_services.chooseFolder);
    if (!picked) return;
    const OpenPanelResult& chosen = *picked;
    // The path is stored and shown before it is checked, so a folder refused below still stands in
    // the field.
    control("directory").text = chosen.path;
    notifyControls();
    std::error_code error;
    // Refuses paths shorter than two characters: the empty one and the root "/".
    if (chosen.path.size() < 2) {
        platform::alert(kDirectoryErrorTitle, kDirectoryEmptyText);
        platform::stopProgress();
        return;
    }
    if (!fs::exists(chosen.path, error)) {
        platform::stopProgress();
        return;
    }
    if (!fs::is_directory(chosen.path, error)) {
        platform::alert(kDirectoryErrorTitle, kDirectoryEmptyText);
        platform::stopProgress();
        return;
    }
    // Counts direct sub-folders only, since each stands for a class. A folder with one sub-folder
    // and ten loose files counts 1 and is refused. A folder that cannot be opened gives an empty
    // iteration, counts 0 and ends in the same alert.
    long folders = 0;
    for (const auto& entry : fs::directory_iterator(chosen.path, error))
        if (entry.is_directory(error)) ++folders;
    if (folders < 2) {
        platform::alert(kDirectoryErrorTitle, kTwoSubfoldersText);
        platform::stopProgress();
        return;
    }
    for (const char* name : {"saveFileButton", "directoryButton", "processDirectoryButton", "debugButton",
                             "characterSetField", "fileNameButton", "retainAttributeButton"})
        control(name).enabled = true;
    control("characterSetField").selectTitle("UTF8");
    // The processing buttons stay off until processDirectory has made a dataset, so a run cannot
    // start on the data loaded before while the panel names the new folder.
    for (const char* name : {"clearEditButton", "refreshTableButton", "processTextButton", "textToWordAnagramsModel",
                             "runClassifierButton", "attributeSelectionButton", "wordsSelectionOptions",
                             "textProcessingModel"})
        control(name).enabled = false;
    notifyControls();
    // Finds the folder's last name for the status line. "/data/reviews/" has no file name after
    // its final slash, so the parent path "/data/reviews" supplies "reviews". "/." normalizes to
    // "/", which yields no name, and the whole path is shown.
    const fs::path folder = fs::path(chosen.path).lexically_normal();
    const std::string name = folder.has_filename() ? folder.filename().string() : folder.parent_path().filename().string();
    platform::clearMessage(platform::stringWithFormat(kFolderChosenStatus, name.empty() ? chosen.path : name));
    platform::alert(kDirectoryOpenedTitle, kDirectoryOpenedText);
    platform::stopProgress();
}

void TextProcessController::processDirectory() {
    m_optionsDirectory = textoptions::directoryOptions(m_controls);
    platform::StopScope running;
    TextDirectoryConverter loader;
    // The loader gets a copy, so optionsDirectory() keeps the options as read from the controls
    // whatever setOptions does to its argument.
    auto options = m_optionsDirectory;
    loader.setOptions(options);
    // A loader that refused the folder has said why (a document that is not text): nothing more is said.
    bool refused = false;
    const auto read = readStopping("reading the text folder", [&] {
        try {
            return loader.getDataSet();
        } catch (const NorvatekError&) {
            // Notes the refusal and rethrows, so that readStopping still clears the status line
            // and returns its null dataset.
            refused = true;
            throw;
        }
    });
    if (!read || refused) return;
    const std::shared_ptr<InstancesDataset> dataset = *read;
    // Without a dataset nothing is announced: the data loaded before stays. A folder that is gone (or
    // lost its sub-folders) since it was chosen reads as a dataset without classes: nothing to use either.
    const auto classAttribute = dataset && dataset->classIndex() >= 0 ? dataset->classAttribute() : nullptr;
    // One test covers a null dataset, a dataset without a class index and a class without values.
    // The class attribute is asked for only when the index is not negative.
    if (!classAttribute || classAttribute->numValues() == 0) {
        platform::alert(kNoDatasetTitle, kNoDatasetText);
        return;
    }
    // Sub-folders without text files give a dataset without rows: nothing to process, and the data loaded
    // before stays.
    if (dataset->numInstances() == 0) {
        platform::alert(kNoDatasetTitle,
                        platform::stringWithFormat(kNoTextFilesText, control("directory").text));
        return;
    }
    // Past the last check, so replacing the earlier data is now allowed. Both setters come before
    // loadData and postTextDataLoaded, as the workspace adopts the module's dataset.
    setRawTextData(dataset);
    setClassModelData(dataset);
    // These two settings hold only while the data is loaded and announced; the lists below reverse
    // both.
    control("textProcessingModel").enabled = true;
    control("processTextButton").enabled = false;
    clearOutput();
    loadData();
    postTextDataLoaded();

    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "directoryButton", "stopWordsControl",
          "variablePatternField", "patternGoButton", "characterSetField", "debugButton", "fileNameButton",
          "retainAttributeButton", "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton",
          "ignoreStopListButton", "optimizeCountButton", "textToWordAnagramsModel", "iterationsPopUp",
          "tokenizerPopUp", "minGramField", "maxGramField", "rangeField", "processTextButton"})
        control(name).enabled = true;
    for (const char* name : {"runClassifierButton", "attributeSelectionButton", "wordsSelectionOptions",
                             "outputProbButton", "lossFunctionPopUp", "textProcessingModel"})
        control(name).enabled = false;
    setWordVectorDefaults();
    notifyControls();
    platform::alert(kDataCreatedTitle, kDataCreatedText);
}

// ---- Files -------------------------------------------------------------------------------------------------

void TextProcessController::loadOwnStopWords() {
    // Only records the path of the list; the words themselves are not read here.
    if (platform::alert(kStopWordsFormatTitle, kStopWordsFormatText, {"Ok", "Cancel"}) != 0) {
        platform::stopProgress();
        return;
    }
    const OpenPanelResult chosen =
        m_services.chooseFile ? m_services.chooseFile() : OpenPanelResult{OpenPanelResult::Outcome::Cancelled, {}};
    // A cancelled panel leaves the earlier stop-word path in place.
    if (chosen.outcome != OpenPanelResult::Outcome::Chosen) return;
    control("stopWordsControl").text = chosen.path;
    notifyControls();
    if (!isFile(chosen.path)) {
        // Either answer keeps the path in the field, even though it names no file; "Cancel" only
        // stops the indicator.
        if (platform::alert(kMissingStopWordsTitle, kMissingStopWordsText, {"Ok", "Cancel"}) != 0)
            platform::stopProgress();
    }
}

void TextProcessController::saveModel() {
    if (platform::alert("", kSaveOnlySelectedText, {"Ok", "Cancel"}) != 0) return;
    // The current output has to be copied before clearOutput empties it, because it becomes the
    // first part of the saved text.
    std::string text = "%OutPut\n%+++++++++++++\n\n" + m_output;
    // The saved data holds just the panel's current attributes; newStructure adds the class even
    // when it is not among them.
    const auto subset = newStructure(m_keyPathAttributes);
    if (!subset) {
        platform::alert(kSaveErrorTitle, kSaveNoDatasetText);
        platform::stopProgress();
        return;
    }
    refreshTable();
    text += "%String To Word Vector Transformed Dataset\n%+++++++++++++\n\n";
    // The view is rebuilt as the exact content of the file: heading, earlier output, then the
    // dataset. What is written below is m_output itself.
    clearOutput();
    displayOutputAndLog(text);
    displayOutputAndLog(subset->toString());
    if (m_output.size() < 16) {
        platform::alert(kSaveErrorTitle, kSaveEmptyViewText);
        platform::stopProgress();
        return;
    }
    const auto target = m_services.saveFile ? m_services.saveFile() : std::nullopt;
    // Without a destination nothing is written, but the view already shows the composed text and
    // keeps it.
    if (!target) return;
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    if (auto failure = platform::writeTextFileAtomically(*target, m_output)) {
        platform::alert(kSaveErrorTitle, platform::stringWithFormat(kSaveFailedText, *failure));
        platform::stopProgress();
        return;
    }
    platform::clearMessage(platform::stringWithFormat(kSavedText, *target));
    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "directoryButton", "stopWordsControl",
          "variablePatternField", "patternGoButton", "characterSetField", "debugButton", "fileNameButton",
          "retainAttributeButton", "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton",
          "ignoreStopListButton", "optimizeCountButton", "processTextButton", "iterationsPopUp", "textProcessingModel"})
        control(name).enabled = true;
    setWordVectorDefaults();
    for (const char* name : {"outputProbButton", "lossFunctionPopUp", "run_NetTreeButton", "show_CloudInWindowButton"})
        control(name).enabled = false;
    platform::stopProgress();
    notifyControls();
}

// Shows where the table's rows came from, chosen by m_modelDataPath: no path gives an alert, the
// marker gives the dataset in memory, a file gives its decoded text. The view is cleared first, so
// a failed opening leaves it empty.
void TextProcessController::openSavedModel() {
    std::string text = "%ORIGINAL DATASET\n%+++++++++++++\n\n";
    clearOutput();
    if (!m_modelDataPath) {
        platform::alert(kSaveErrorTitle, kOpeningNotSuccessfulText);
        platform::stopProgress();
        return;
    }
    // The marker stands in the path's place for rows without a file, so it is tested before the
    // file check. The heading in text is not used here, as toString writes its own for a dataset.
    if (*m_modelDataPath == kInstancesMarker) {
        toString(std::nullopt);
        return;
    }
    if (isFile(*m_modelDataPath)) {
        std::string reason;
        auto bytes = platform::readTextFile(*m_modelDataPath, &reason);
        if (!bytes) {
            platform::alert(kSaveErrorTitle, platform::stringWithFormat(kOpeningFailedWithErrorText, reason));
            platform::stopProgress();
            return;
        }
        // Files this program writes are UTF-8; older ones may be in the 8-bit NeXTSTEP set.
        toString(text + decodeDataFile(std::move(*bytes)));
        return;
    }
    // A path that is neither the marker nor an existing file gives the heading alone.
    toString(text);
}

void TextProcessController::toString(const std::optional<std::string>& text) {
    if (text) {
        displayOutputAndLog(*text);
        return;
    }
    // Without a dataset nothing is appended, not even the header.
    const auto dataset = getModelData();
    if (!dataset) return;
    std::string header = "\n\n============================================\n@dataset " +
                         Utilities::quote(dataset->relationName()) + "\n\n";
    for (const auto& attribute : dataset->enumerateAttributes()) header += attribute->toString() + "\n";
    header += "\n@data\n";
    // Header and rows are appended separately because only the rows pass through decodeRowText;
    // attribute declarations keep their markers.
    displayOutputAndLog(header);
    stringWithoutHeader();
}

std::string TextProcessController::decodeRowText(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The pair is tested before the single mark, otherwise "~~" would give two apostrophes.
        // Reading from the left, "~~~" becomes a double quote and then an apostrophe. The length
        // test keeps a final "~" from looking past the end.
        if (text[i] == '~' && i + 1 < text.size() && text[i + 1] == '~') {
            out += '"';
            ++i;
        } else if (text[i] == '~') {
            out += '\'';
        } else {
            out += text[i];
        }
    }
    // Matches in either case and anywhere in the text, inside words too: "NNN" is a line break,
    // and "nnnn" gives a line break followed by one n. Being static, the expression is compiled
    // once, not for each row.
    static const std::regex lineBreak("nnn", std::regex::icase);
    return std::regex_replace(out, lineBreak, "\n");
}

void TextProcessController::stringWithoutHeader() {
    const auto dataset = getModelData();
    if (!dataset) return;
    // One append of all rows: the view lays its text out once.
    std::string rows;
    // A row that contains the line-break marker takes several lines in the view, so lines there
    // cannot be counted as rows.
    for (const auto& row : dataset->enumerateInstances()) rows += decodeRowText(row->toString()) + "\n";
    displayOutputAndLog(rows);
}

}  // namespace norvatek
