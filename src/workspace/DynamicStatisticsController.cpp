/*
 * Loads tabular data from delimited text or from a native dataset into one current dataset, and
 * derives the variable lists, descriptive statistics and undoable cell edits shown for it. A load
 * first gets a path or a ready dataset and parses or checks it; a refusal on the way leaves the
 * current rows standing. Success overwrites the shared keys and rows in place, sets the format,
 * refills the lists, computes the statistics and then posts the change to the other windows. The
 * format has to be set before the lists are filled, because the statistics branch on it. A cell
 * edit takes a shorter road: the rows' controller stores it, registers undo steps, and the change
 * handler recomputes the statistics.
 */
#include "workspace/DynamicStatisticsController.h"

#include "workspace/CurrentDataset.h"
#include "workspace/Notifications.h"
#include "platform/PropertyList.h"
#include "workspace/Messages.h"
#include "workspace/WorkspaceCsvReader.h"
#include "data/Messages.h"
#include "data/text/NumberText.h"
#include "data/core/AttributeProperties.h"
#include "data/core/PresentValues.h"
#include "data/io/CSVLoader.h"
#include "data/io/FieldScanner.h"
#include "data/core/Instance.h"
#include "data/text/UnicodeText.h"
#include "data/io/ZoridLoader.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/TextLines.h"
#include "platform/NumberText.h"
#include "platform/ParallelFor.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>
#include <unordered_set>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

// The notification itself carries no dataset that is read here: the observer set in the
// constructor calls textDataLoaded, which asks the textModelData service for it.
constexpr const char* kTextDataLoaded = "TextDataLoadedNotification";

// A path that ends in a separator has no last component and gives an empty string.
std::string lastPathComponent(const std::string& path) {
    return fs::path(path).filename().string();
}

// A cell that is one number, the infinities other programs write ("Inf", "-inf") included: the test every
// reader of delimited text shares.
bool isWholeNumber(std::string_view text) {
    return platform::readNumber(text, platform::NumberRule::WholeDataCell).has_value() ||
           infinityText(platform::trimWhiteSpace(text)).has_value();
}

// The shortest text that reads back to the number; "NaN" for a missing value.
std::string numberText(double value) {
    // Tested first because std::to_chars would write a missing value as "nan" or "-nan", not as
    // the "NaN" used for padding in rowsFromInstances.
    if (std::isnan(value)) return "NaN";
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the conversion always fits and ec needs no look.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// Applied by browserRows to its copy of a list: the name is dropped from what is shown, while the
// list behind it keeps the name.
bool isHiddenInBrowsers(const std::string& name) {
    const std::string capitalized = capitalizeWords(name);
    return capitalized == "Observation" || capitalized == "Identifier";
}

// Moves the first occurrence of each name, in the order of `names`. A name not found in `from` is
// skipped, so nothing reaches `to` that was not taken out of `from`: names {b, z} with from {a, b,
// c} leave {a, c} and add b. `names` must be neither of the two lists, since erasing or appending
// would upset the loop over it.
void moveNames(const std::vector<std::string>& names, std::vector<std::string>& from,
               std::vector<std::string>& to) {
    for (const auto& name : names) {
        const auto it = std::find(from.begin(), from.end(), name);
        if (it == from.end()) continue;
        from.erase(it);
        to.push_back(name);
    }
}

// The overload with an error code does not throw, so a missing or unreachable path simply gives
// false, as does a folder. A link to a regular file passes, because the status follows links.
bool isUsableFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace

// Returns false and changes nothing for an unknown key or a row past the end. Otherwise the order
// is: keep the old text, write the new one, register undo, call the cell listeners, then report
// the changed content. Listeners therefore find the new value already in the table.
bool ModelDataController::setValue(std::size_t row, const std::string& key, std::string value) {
    const auto column = m_content->columnIndex(key);
    if (!column || row >= m_content->rowCount()) return false;
    // Has to be read before the write below, or the undo step would hold the new text.
    std::string old = m_content->value(row, *column);
    // `value` is passed on as it is, not moved, because the redo step further down still needs it.
    m_content->setValue(row, *column, value);
    // Three conditions guard the history: the edit is not itself an undo or redo, someone has
    // supplied a registrar, and the row is being observed. An edit that fails one of them is still
    // made, but cannot be undone.
    if (!m_restoring && m_undoRegistrar && isObserved(row)) {
        // The steps hold the controller weakly: a history may outlive the rows it edited.
        const std::weak_ptr<ModelDataController> self = weak_from_this();
        // Builds an action that puts a given text back into this cell. Changing "3" to "5"
        // registers an undo that restores "3" and a redo that restores "5". Row and key are
        // captured by value, since the actions run long after this call has returned.
        const auto step = [self, row, key](std::string text) {
            return [self, row, key, text = std::move(text)] {
                if (const auto controller = self.lock()) controller->restore(row, key, text);
            };
        };
        m_undoRegistrar("Edit", step(std::move(old)), step(std::move(value)));
    }
    // Over a copy: a listener may add or remove listeners.
    for (const auto& listener : std::vector(m_cellListeners)) listener.second(row, key);
    contentChanged();
    return true;
}

// Undo and redo come through setValue, so listeners and the change handler hear of them as of any
// edit. The flag keeps setValue from registering a new step for them, which would make the history
// grow with each undo.
void ModelDataController::restore(std::size_t row, const std::string& key, const std::string& value) {
    m_restoring = true;
    setValue(row, key, value);
    m_restoring = false;
}

// ---- Construction and the class-level getters -------------------------------------------------------------

CsvImportFields CsvImportFields::openingValues() {
    // These are also the values readWithOptions compares with: a load whose three reading fields
    // equal them adds no remark to the status line.
    return {"", "", "", "yyyy-MM-dd'T'HH:mm:ss", "?", "\"", "", "."};
}

CsvImportFields CsvImportFields::resetValues() {
    // Differs from openingValues in the first three fields alone. csvReset puts these into the
    // panel; both csvOptions and loadExistingDataModel start again from openingValues when they
    // open it.
    return {"-none-", "-none-", "-none-", "yyyy-MM-dd'T'HH:mm:ss", "?", "\"", "", "."};
}

namespace {

// The panel's reading fields as the own reader takes them; nothing (after the loader's alert) when the
// separators or the decimal mark cannot be.
std::optional<WorkspaceCsvOptions> readingOptions(const CsvImportFields& fields) {
    // Serves as a checker of the two fields; no file is given to it.
    CSVLoader check;
    // The decimal mark is not tried once the separators are refused. An empty decimal mark counts
    // as a point.
    if (!check.setFieldSeparators(fields.separators) ||
        !check.setDecimalMark(fields.decimalMark.empty() ? "." : fields.decimalMark))
        return std::nullopt;
    WorkspaceCsvOptions options;
    // Dereferencing without a test relies on setFieldSeparators having accepted the same text
    // above. With the field empty, the separators WorkspaceCsvOptions starts with stay in force.
    if (!fields.separators.empty()) options.separators = *separatorCharacters(fields.separators);
    options.decimalMark = check.getDecimalMark();
    // One character cannot both split cells and stand inside a number: with a comma in both roles,
    // 3,14 would be read as the two cells 3 and 14.
    if (options.separators.find(options.decimalMark) != std::string::npos) {
        platform::alert(datamsg::kCsvDecimalMarkTitle,
                        platform::stringWithFormat(datamsg::kCsvDecimalMarkSeparates,
                                                   std::string(1, options.decimalMark)));
        return std::nullopt;
    }
    options.missingValue = fields.missingValue;
    return options;
}

// The reading fields of `from` put into `fields`.
void takeReadingFields(CsvImportFields& fields, const CsvImportFields& from) {
    // Just the three fields the own reader is given. The nominal, string, date and enclosing
    // fields of `fields` stay as they are, for they matter to the import panel's loader alone.
    fields.separators = from.separators;
    fields.decimalMark = from.decimalMark;
    fields.missingValue = from.missingValue;
}

// Compares the texts of the fields, not their effect: an empty decimal mark and "." differ here
// although readingOptions takes both as a point.
bool sameReading(const CsvImportFields& a, const CsvImportFields& b) {
    return a.separators == b.separators && a.decimalMark == b.decimalMark && a.missingValue == b.missingValue;
}

// What the status line says of a load that applied reading options other than the defaults (without a
// dialog on the CSV road, from the import panel on the native one); nothing for the defaults.
std::optional<std::string> readWithOptions(const CsvImportFields& fields) {
    // An empty optional means there is nothing to say, and callers leave the status line as it is.
    // Separators are put in quotes, so a semicolon appears as ";" and a blank can still be seen.
    if (sameReading(fields, CsvImportFields::openingValues())) return std::nullopt;
    return platform::stringWithFormat(
        workspacemsg::kReadWithCsvOptions,
        fields.separators.empty() ? std::string("the usual ones") : "\"" + fields.separators + "\"",
        fields.decimalMark, fields.missingValue);
}

}  // namespace

// The key, row, path and controller members share ownership with m_current, so a load must write
// through these pointers and not replace them, or the current dataset and this controller would
// part. They are initialised from m_current, which therefore has to be declared before them in the
// class. m_variablesDict is a copy of the keys and is renewed by hand after each load.
DynamicStatisticsController::DynamicStatisticsController(WorkspaceServices services)
    : m_services(std::move(services)),
      m_current(std::make_shared<CurrentDataset>()),
      m_keyPathAttributes(m_current->keyVariables()),
      m_modelData(m_current->modelData()),
      m_modelDataPath(m_current->modelDataPath()),
      m_modelDataController(m_current->modelDataController()),
      m_variablesDict(*m_keyPathAttributes) {
    // The ordered JSON type keeps entries in the order they were inserted, where the plain one
    // would sort them by key.
    m_testDictionary = std::make_unique<nlohmann::ordered_json>(readPropertyListResource("TestStatistics"));
    CurrentDataset::install(m_current);
    // The query captures this object by plain pointer, as do the handlers below, so the destructor
    // has to withdraw them.
    setDatasetLoadedQuery([this] { return m_current->loaded(); });
    m_modelDataController->setChangeHandler([this] { rowsEdited(); });
    // The window's undo manager may be given after construction (tests do), so it is looked up per edit.
    m_modelDataController->setUndoRegistrar(
        [this](const std::string& name, std::function<void()> undo, std::function<void()> redo) {
            // With no registerUndo service the edit stands and its two steps are dropped.
            if (m_services.registerUndo) m_services.registerUndo(name, std::move(undo), std::move(redo));
        });
    auto& centre = platform::NotificationCenter::defaultCenter();
    // No data is loaded during construction; the first load waits for this notification. Both
    // observers are filed under `this`, which lets the destructor remove them with one call.
    centre.addObserver(this, notifications::kApplicationDidLaunch,
                       [this](const platform::Notification&) { applicationLoaded(); });
    centre.addObserver(this, kTextDataLoaded, [this](const platform::Notification&) { textDataLoaded(); });
}

const nlohmann::ordered_json& DynamicStatisticsController::testDictionary() const {
    return *m_testDictionary;
}

// Cuts each tie that could still call into this object: the notification observers, the two
// handlers on the rows' controller and the loaded query.
DynamicStatisticsController::~DynamicStatisticsController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // A window may keep the rows' controller longer than this workspace lives.
    m_modelDataController->setChangeHandler({});
    m_modelDataController->setUndoRegistrar({});
    // If another dataset has been installed as the application's since, that one and its query
    // belong to someone else and must be left alone.
    if (CurrentDataset::application() == m_current) {
        CurrentDataset::install(nullptr);
        setDatasetLoadedQuery({});
    }
}

// The class-level names read the application's current dataset.
std::shared_ptr<const std::vector<std::string>> DynamicStatisticsController::getKeyVariables() {
    return DatasetSource{}.keyVariables();
}
std::shared_ptr<const RowTable> DynamicStatisticsController::getModelData() {
    return DatasetSource{}.modelData();
}
std::shared_ptr<const std::string> DynamicStatisticsController::getModelDataPath() {
    return DatasetSource{}.modelDataPath();
}
std::optional<std::string> DynamicStatisticsController::getZoridFormat() {
    return DatasetSource{}.format();
}
std::shared_ptr<InstancesDataset> DynamicStatisticsController::getZoridInstances() {
    return DatasetSource{}.instances();
}
std::shared_ptr<ModelDataController> DynamicStatisticsController::getModelDataController() {
    return DatasetSource{}.modelDataController();
}

// Apart from its use as a list of labels, these texts are the very keys written to
// m_statisticsDict, colon included. A label changed here must be changed in momentsOf,
// setStatisticFields and both calculate methods as well. The list is built at the first call, and
// the reference stays good until the program ends.
const std::vector<std::string>& DynamicStatisticsController::keyStatistics() {
    static const std::vector<std::string> labels = {
        "Mean:",        "Mode:",          "Distinct Values:", "Standard Deviation:", "Average Deviation:",
        "Kurtosis:",    "Skewness:",      "Median:",          "First Quartile:",     "Third Quartile:",
        "Sample Size:", "Missing Values:"};
    return labels;
}

// A vector of pairs, not a map, so that callers meet the methods in the order written: Standard
// Score first, Squared last.
const std::vector<std::pair<std::string, std::string>>&
DynamicStatisticsController::keyMathTransformMethods() {
    static const std::vector<std::pair<std::string, std::string>> methods = {
        {"Standard Score", "(x-mean)/stddev:"},
        {"Standard Mean", "(x-mean)/(max-mean):"},
        {"Standard Range", "(x-min)/(max-min):"},
        {"Absolute Value", "abs:"},
        {"Square Root", "sqrt:"},
        {"Log", "log:"},
        {"Log Natural", "ln:"},
        {"Exponential", "exp:"},
        {"Squared", "raise:toPower:"}};
    return methods;
}

const std::vector<std::pair<std::string, std::string>>& DynamicStatisticsController::keyDiscretizeMethods() {
    static const std::vector<std::pair<std::string, std::string>> methods = {
        {"MDL Fayyad", "MDL Fayyad Simple Encoding:"},
        {"MDL Fayyad Encode", "MDL Fayyad Best Encoding:"},
        {"MDL Kononenko", "MDL Kononenko Simple Encoding:"},
        {"MDL Kononenko Encode", "MDL Kononenko Best Encoding:"},
        {"Binning", "Binning:"},
        {"Numeric to Nominal", "Numeric to Nominal:"}};
    return methods;
}

void DynamicStatisticsController::awakeFromNib() {
    // While this is set, csvMixModelParser reads the sample and asks for no file.
    m_initialDataFlag = true;
    m_defaultChartInit = true;
    m_isCSVTransformed = false;
    notify(m_view.importPanelHidden);
}

// Runs when the launch notification arrives and loads the first dataset. A failed copy of the
// database is shown but does not end the start: the load that follows finds out by itself whether
// a sample is there.
void DynamicStatisticsController::applicationLoaded() {
    if (m_services.copyDatabaseIfNeeded) {
        try {
            m_services.copyDatabaseIfNeeded();
        } catch (const NorvatekError& error) {
            platform::alert(workspacemsg::kNorvatek, error.what());
        }
    }
    getDataToDisplay();
    // An empty table gets no selection, since index 0 would name a row that does not exist.
    if (!m_modelData->empty()) m_modelDataController->setSelectionIndexes({0});
    m_defaultChartInit = false;
}

void DynamicStatisticsController::getDataToDisplay() {
    csvMixModelParser();
}

// ---- The own reader -------------------------------------------------------------------------------------

void DynamicStatisticsController::csvMixModelParser() {
    readOwnCsv(m_initialDataFlag ? CsvSource::Sample : CsvSource::Chosen);
}

// The source settles three things. Sample takes the path from getDBPath, a header row and the
// default options; Chosen asks the user and takes the header choice from m_dataHasVariableNames;
// LastFile rereads m_filePathModel with a header row. Each return before the rows are installed
// leaves the current dataset, its path and its format as they were, so new checks belong above
// that point.
void DynamicStatisticsController::readOwnCsv(CsvSource source) {
    using namespace workspacemsg;
    // A load that ends without a dataset never leaves "Please wait" on the status line.
    const platform::BusyStatus status(kStartLoadingCsv, kOpeningNotSuccessful);
    bool headerRow = true;
    std::string path = m_filePathModel;
    if (source == CsvSource::Sample) {
        // An absent getDBPath service and one that finds no sample end in the same alert.
        const auto sample = m_services.getDBPath ? m_services.getDBPath() : std::nullopt;
        if (!sample) {
            platform::alert(kMissingTestData, kMissingTestDataInfo, {"Ok"});
            return;
        }
        path = *sample;
        // Lowered once a sample path is at hand, even if reading it then fails. Without a path it
        // stays up, and the next call tries the sample again.
        m_initialDataFlag = false;
    } else if (source == CsvSource::Chosen) {
        headerRow = m_dataHasVariableNames;
        if (headerRow)
            platform::alert(kHeaderAssumed, kHeaderAssumedInfo, {"Ok"});
        else
            platform::alert(kNoHeaderAssumed, kNoHeaderAssumedInfo, {"Ok"});
        // Without an openFile service a default-made result takes the place of the user's choice,
        // and its outcome is judged in the same way.
        const OpenPanelResult chosen = m_services.openFile ? m_services.openFile() : OpenPanelResult{};
        if (chosen.outcome == OpenPanelResult::Outcome::Cancelled) {
            platform::alert(kChoseToCancel, kChoseToCancelInfo);
            platform::clearMessage(kOpeningNotSuccessful);
            return;
        }
        if (chosen.outcome == OpenPanelResult::Outcome::Failed) {
            platform::alert(kMissingModelData, kMissingModelDataInfo);
            platform::clearMessage(kOpeningNotSuccessful);
            return;
        }
        // The panel's answer is checked again, because a chosen path may be a folder or may have
        // vanished in the meantime.
        if (!isUsableFile(chosen.path)) {
            platform::clearMessage(kOpeningNotSuccessful);
            platform::alert(kEnterModelDataPath, kMissingModelDataBang, {"Ok"});
            return;
        }
        path = chosen.path;
    }

    std::string error;
    // Has to live until the read is over and intact() has been asked, because the reader works on
    // the text it holds.
    auto file = WorkspaceFileText::open(path, &error);
    if (!file) {
        platform::alert(kOpeningWasNotSuccessful,
                        error.empty() ? std::string(kNotInstalled)
                                      : fmt::format(fmt::runtime(kNotInstalledWithError), error));
        platform::clearMessage(kOpeningNotSuccessful);
        return;
    }
    // A file the user loads is read with the options of "CSV Options..." set for it; the sample as it is
    // written.
    WorkspaceCsvOptions reading;
    const CsvImportFields applied = source == CsvSource::Sample ? CsvImportFields::openingValues() : readingFor(path);
    if (source != CsvSource::Sample) {
        const auto options = readingOptions(applied);
        if (!options) {
            // readingOptions has already shown why it refused, so the status line is all that is
            // left to settle.
            platform::clearMessage(kOpeningNotSuccessful);
            return;
        }
        reading = *options;
    }
    WorkspaceCsvResult result;
    try {
        // Covers the parsing alone. Installing the rows lies outside it, after the last point at
        // which the load can still be given up.
        const platform::StopScope running;
        result = readWorkspaceCsv(
            file->text(), headerRow,
            [] {
                // The result says whether to go on. alert gives back the index of the button
                // pressed, so 0 is Ok and anything else declines.
                if (platform::alert(kNoObservation, kNoObservationInfo, {"Ok", "Cancel"}) != 0) return false;
                platform::alert(kNumbering, kNumberingInfo, {"Ok"});
                return true;
            },
            reading);
    } catch (const platform::StopRequestedError& stopped) {
        platform::clearMessage(stopped.what());  // the current dataset stays
        return;
    }
    // Asked after parsing, because a file rewritten during the read could have given rows from two
    // states of it. The parsed table is then dropped whole.
    if (!file->intact()) {
        platform::alert(kOpeningWasNotSuccessful, datamsg::kFileChangedWhileRead);
        platform::clearMessage(kOpeningNotSuccessful);
        return;
    }
    // Read is the one outcome that leaves the switch without returning, so below it result.table
    // can be relied on.
    switch (result.outcome) {
        case WorkspaceCsvResult::Outcome::Read:
            break;
        case WorkspaceCsvResult::Outcome::Empty:
        case WorkspaceCsvResult::Outcome::NotText:
            // An empty file and one that is not text are refused: the previous dataset stays.
            platform::alert(kOpeningWasNotSuccessful,
                            fmt::format(fmt::runtime(kWhatWasFound), kNotInstalled, result.problem));
            platform::clearMessage(kOpeningNotSuccessful);
            return;
        // No alert here, unlike the refusals around it: the user has just given this answer.
        case WorkspaceCsvResult::Outcome::Cancelled:
            platform::clearMessage(kOpeningNotSuccessful);
            return;
        case WorkspaceCsvResult::Outcome::BadLine:
            // The line named, and the file it is a line of.
            platform::alert(kErrorInTheData,
                            fmt::format(fmt::runtime(kWhatWasFound), kInadequateFormatting,
                                        platform::stringWithFormat(datamsg::kLineOfFile, result.problem, path)));
            platform::clearMessage(kOpeningNotSuccessful);
            return;
    }

    // Remembered for loadExistingDataModelThroughPath. This is the one place that sets it, so a
    // native load does not change which file is read again.
    m_filePathModel = path;
    *m_modelDataPath = path;
    // The table is moved away and must not be used from here on. The counts below come from the
    // members installRows has filled, which is why they follow it.
    installRows(std::move(result.table));
    const std::string name = lastPathComponent(path);
    m_information = {name, name, static_cast<long>(m_keyPathAttributes->size()),
                     static_cast<long>(m_modelData->rowCount())};
    // Must come before finishCsvLoad: that computes the statistics, and
    // calculateDescriptiveStatistics chooses its road by this format.
    m_current->setFormat("CSV");
    finishCsvLoad();
    // Options other than the defaults were applied without a dialog: the line says which, and they are
    // this file's from now on.
    if (source != CsvSource::Sample) {
        // Comes after finishCsvLoad because the plain finishing message written there would
        // otherwise replace this one. Tying the options to the path makes readingFor give every
        // other file the defaults.
        if (const auto said = readWithOptions(applied)) {
            m_csvReadingFile = path;
            platform::clearMessage(*said);
        }
    }
}

// The lists and statistics are complete before publish tells the other windows, so a listener that
// reads them finds the new dataset. The finishing message comes last because publish puts a status
// of its own on the line.
void DynamicStatisticsController::finishCsvLoad() {
    notify(m_view.datasetChanged);
    loadVariablesForPlotting();
    publish();
    platform::clearMessage(workspacemsg::kFinishedLoading);
}

// Keeping CSV goes on with the own reader at once. The other answer only stores a path and opens
// the import panel; the load itself takes place in csvOk, when the user confirms the panel.
void DynamicStatisticsController::loadExistingDataModel() {
    using namespace workspacemsg;
    const int answer = platform::alert(kFinalFormat, kFinalFormatInfo, {kKeepCsv, kMakeZorid});
    if (answer == 0) {
        csvMixModelParser();
        return;
    }
    const OpenPanelResult chosen = m_services.openFile ? m_services.openFile() : OpenPanelResult{};
    if (chosen.outcome == OpenPanelResult::Outcome::Chosen) {
        // Carries the chosen path over to csvOk, which is called later without arguments.
        m_modelDataPathPerm = chosen.path;
        m_csvFields = CsvImportFields::openingValues();
        // The file is read as the CSV road reads it: with the options of "CSV Options..." when they were
        // set for it (or set and not yet used), with the defaults when they belong to another file.
        takeReadingFields(m_csvFields, readingFor(chosen.path));
        // Lowered here so that csvOk imports the file and does not merely store the options.
        m_csvPanelForOptionsOnly = false;
        notify(m_services.showImportPanel);
        return;
    }
    if (chosen.outcome == OpenPanelResult::Outcome::Cancelled)
        platform::alert(kChoseToCancel, kChoseToCancelInfo);
    else
        platform::alert(kMissingModelData, kMissingModelDataInfo);
    platform::clearMessage(kOpeningNotSuccessful);
}

// Three cases: no file is tied to the options, and they serve whatever path comes; the tied path
// is asked for, and they serve it; another path gets the defaults. With ";" set and a.csv then
// read, a.csv keeps ";" while b.csv is read with the defaults. Paths are compared as text. The
// defaults are static so that the returned reference stays valid.
const CsvImportFields& DynamicStatisticsController::readingFor(const std::string& path) const {
    static const CsvImportFields defaults = CsvImportFields::openingValues();
    return !m_csvReadingFile || *m_csvReadingFile == path ? m_csvReading : defaults;
}

void DynamicStatisticsController::loadExistingDataModelThroughPath() {
    // Asks nothing about a header and opens no file panel. The file is read from disk anew, so
    // edits made to the rows in memory are replaced by what it holds.
    readOwnCsv(CsvSource::LastFile);
}

// ---- The CSV import -------------------------------------------------------------------------------------

void DynamicStatisticsController::csvOptions() {
    // The panel opens with the reading fields last accepted and with defaults for the rest. The
    // flag below makes csvOk store them without importing.
    m_csvFields = CsvImportFields::openingValues();
    takeReadingFields(m_csvFields, m_csvReading);
    m_csvPanelForOptionsOnly = true;
    notify(m_services.showImportPanel);
}

void DynamicStatisticsController::csvReset() {
    // Changes what the panel holds; m_csvReading, the options accepted for coming files, is kept.
    m_csvFields = CsvImportFields::resetValues();
}

// Neither the current dataset nor the accepted reading options change. The flag is lowered so that
// it does not outlast the panel it was raised for.
void DynamicStatisticsController::csvCancel() {
    csvReset();
    m_csvPanelForOptionsOnly = false;
    notify(m_view.importPanelHidden);
}

// Writes each option as one string, flag and value parted by a space. Path a.csv with missing
// value ?, enclosing mark ", separators ; and the other fields empty gives "-file a.csv", "-M ?",
// "-E "" and "-F ;". Empty fields are left out, so the loader keeps its own setting, except for -M
// and -E, which are passed in any case.
std::vector<std::string> DynamicStatisticsController::csvImportOptions(const std::string& path,
                                                                       const CsvImportFields& fields) {
    std::vector<std::string> options{"-file " + path};
    if (!fields.nominal.empty()) options.push_back("-N " + fields.nominal);
    if (!fields.string.empty()) options.push_back("-S " + fields.string);
    // The format is sent along with the date attributes or not at all, as it has no column to
    // apply to without them.
    if (!fields.dateAttributes.empty()) {
        options.push_back("-D " + fields.dateAttributes);
        options.push_back("-format " + fields.dateFormat);
    }
    options.push_back("-M " + fields.missingValue);
    options.push_back("-E " + fields.enclose);
    if (!fields.separators.empty()) options.push_back("-F " + fields.separators);
    // A point is what an unnamed decimal mark means, so it is not spelled out.
    if (!fields.decimalMark.empty() && fields.decimalMark != ".") options.push_back("-decimal " + fields.decimalMark);
    return options;
}

// Confirms the panel in both its uses. Opened by csvOptions, it checks and stores the reading
// fields and ends there. Opened by loadExistingDataModel, it imports the kept path through
// CSVLoader, installs the dataset and then offers to save it in the native format.
void DynamicStatisticsController::csvOk() {
    using namespace workspacemsg;
    notify(m_view.importPanelHidden);
    if (m_csvPanelForOptionsOnly) {
        // Lowered before the check, so the next panel starts fresh even when these options are
        // refused. After a refusal m_csvReading keeps the values accepted before.
        m_csvPanelForOptionsOnly = false;
        if (readingOptions(m_csvFields)) {
            takeReadingFields(m_csvReading, m_csvFields);
            // Set for the next file read, whichever it is; read with them, it keeps them.
            m_csvReadingFile.reset();
        }
        return;
    }
    const std::string path = m_modelDataPathPerm;
    if (path.empty()) {
        platform::alert(kMissingFileToOpen, kMissingFileToOpenInfo);
        platform::clearMessage(kOpeningNotSuccessful);
        return;
    }
    std::vector<std::string> options = csvImportOptions(path, m_csvFields);
    std::shared_ptr<InstancesDataset> dataset;
    // A load that ends without a dataset never leaves "Please wait" on the line.
    const platform::BusyStatus status(kStartLoadingZorid, kOpeningNotSuccessful);
    try {
        const platform::StopScope running;
        AbstractFileLoader fileLoader;
        CSVLoader loader;
        loader.setMissingValueAdvice(kImportMissingAdvice);
        fileLoader.runFileLoader(loader, options);
        // A path that names no file (a folder, a pipe, a device, nothing) has been refused by name: the
        // loader is not asked for what it has no source of, which would say so a second time.
        if (!loader.retrieveFile()) {
            platform::clearMessage(kOpeningNotSuccessful);
            return;
        }
        // Comes before getDataSet, so that the separators, types and missing value are known when
        // the file is parsed.
        loader.setOptions(options);
        dataset = loader.getDataSet();
    } catch (const platform::StopRequestedError& stopped) {
        // A stop has its own handler so that its own message ends up on the line and the failure
        // message below is not shown.
        platform::clearMessage(stopped.what());  // the current dataset stays
        return;
    } catch (const NorvatekError&) {
        dataset = nullptr;  // the loader has shown its alert
    } catch (const std::exception& error) {
        // Whatever else the file's bytes provoke is refused, never the end of the program.
        platform::alert(kOpeningNotSuccessful, error.what());
        dataset = nullptr;
    }
    if (!dataset) {
        platform::clearMessage(kOpeningNotSuccessful);
        return;
    }
    // What the panel held was for this import: the next file, read without the panel, is read with the
    // options of "CSV Options..." (the defaults unless set there), not with this file's separators.
    m_isCSVTransformed = true;
    const bool installed = installInstances(dataset, lastPathComponent(path), true);
    // Raised just while installInstances runs and sends its notifications, and lowered before the
    // result is looked at, so that a refused dataset does not leave it up.
    m_isCSVTransformed = false;
    // installInstances refuses a dataset without a relation name before touching anything, so the
    // path must go on naming the previous file.
    if (!installed) return;
    *m_modelDataPath = path;
    // The options set in "CSV Options..." that this import took become this file's; whatever options it
    // applied other than the defaults, the line names.
    if (sameReading(m_csvFields, readingFor(path)) && readWithOptions(m_csvFields)) m_csvReadingFile = path;
    // Written after the installation, whose finishing message it replaces.
    if (const auto said = readWithOptions(m_csvFields)) platform::clearMessage(*said);

    // The dataset is installed by now: declining, closing the save panel or failing to write
    // leaves it current.
    if (platform::alert(kSaveQuestion, kSaveQuestionInfo, {kSaveData, "No"}) != 0) return;
    const auto target = m_services.saveFile ? m_services.saveFile() : std::nullopt;
    if (!target) return;
    // A returned value is the reason for the failure; an empty one means the file was written.
    if (const auto failure = platform::writeTextFileAtomically(*target, dataset->toString()))
        platform::alert(kSaveDataError, fmt::format(fmt::runtime(kNotSaved), *failure));
    else
        platform::clearMessage(fmt::format(fmt::runtime(kDataSaved), *target));
}

// ---- Native-format and text loads -----------------------------------------------------------------------

RowTable DynamicStatisticsController::rowsFromInstances(const InstancesDataset& dataset) {
    // The rows hold every value as number text. For a nominal attribute that is the index of the
    // label, not the label itself, which the mode relies on later. The table needs a column named
    // exactly "Observation": an attribute so named in any case is respelled, otherwise a count
    // from 0 is added as the last column. Attributes a and b with the rows 1.5, 0 and missing, 1
    // become 1.5, 0, 0 and NaN, 1, 1.
    std::vector<std::string> keys;
    const long attributes = dataset.numAttributes();
    for (long a = 0; a < attributes; ++a) keys.push_back(dataset.attributeIndex(a)->name());
    bool numbered = true;
    for (auto& key : keys)
        if (upperCase(key) == "OBSERVATION") {
            key = "Observation";
            numbered = false;
            break;
        }
    // Added after the loop that compares the names, and as the last key, to match the number
    // pushed at the end of each row below.
    if (numbered) keys.emplace_back("Observation");
    RowTable table(std::move(keys));
    table.reserve(static_cast<std::size_t>(dataset.numInstances()));
    for (long i = 0; i < dataset.numInstances(); ++i) {
        const Instance& row = *dataset.instance(i);
        std::vector<std::string> values;
        values.reserve(table.columnCount());
        for (long j = 0; j < row.numAttributes(); ++j) values.push_back(numberText(row.valueIndex(j)));
        if (numbered) values.push_back(std::to_string(i));
        // A row must be as wide as the keys: a shorter one is filled up with missing values, a
        // longer one cut.
        values.resize(table.columnCount(), "NaN");
        table.appendRow(std::move(values));
    }
    return table;
}

// Expects a dataset that is not null; the callers test for that. With useRelationName the dataset
// must have a relation name, which is then shown as its name, and without one the call returns
// false and the current dataset stays. Otherwise `fileName` serves as both names. The path is left
// to the caller, because not every dataset comes from a file.
bool DynamicStatisticsController::installInstances(std::shared_ptr<InstancesDataset> dataset,
                                                   const std::string& fileName, bool useRelationName,
                                                   DataOrigin origin) {
    using namespace workspacemsg;
    if (useRelationName && dataset->relationName().empty()) {
        platform::clearMessage(kNameError);
        platform::alert(kMissingModelDataName, kCheckDataset, {"Cancel"});
        return false;
    }
    installRows(rowsFromInstances(*dataset));
    // Must precede the filling of the lists and the statistics, both of which fetch the dataset
    // from m_current.
    m_current->setInstances(dataset);
    m_information = {useRelationName ? dataset->relationName() : fileName, fileName,
                     static_cast<long>(m_keyPathAttributes->size()),
                     static_cast<long>(m_modelData->rowCount())};
    // Set before the lists are loaded, since that ends in statistics chosen by the format.
    m_current->setFormat("zorid");
    notify(m_view.datasetChanged);
    loadZoridVariablesForPlotting(*dataset);
    publish(origin);
    platform::clearMessage(useRelationName ? kFinishedLoadingText : kFinishedLoading);
    return true;
}

// Reads a native file through ZoridLoader. The choice, the path check and the load all come before
// installInstances, so a cancelled or failed attempt keeps the previous dataset.
void DynamicStatisticsController::loadZoridFormat() {
    using namespace workspacemsg;
    const platform::BusyStatus status(kStartLoadingZorid, kLoadingFailed);
    if (platform::alert(kAssumesZorid, kAssumesZoridInfo, {"Ok", "Cancel"}) != 0) return;
    const OpenPanelResult chosen = m_services.openFile ? m_services.openFile() : OpenPanelResult{};
    if (chosen.outcome == OpenPanelResult::Outcome::Cancelled) {
        platform::alert(kChoseToCancel, kChoseToCancelInfo);
        return;
    }
    if (chosen.outcome == OpenPanelResult::Outcome::Failed) {
        platform::clearMessage(kLoadingFailed);
        platform::alert(kMissingModelData, kMissingModelDataInfo);
        return;
    }
    if (!isUsableFile(chosen.path)) {
        platform::clearMessage(kLoadingFailed);
        platform::alert(kMissingModelDataBang, kPleaseEnterPath, {"Ok", "Cancel"});
        return;
    }
    std::shared_ptr<InstancesDataset> dataset;
    try {
        const platform::StopScope running;
        ZoridLoader loader;
        loader.setSourceFile(chosen.path);
        dataset = loader.getDataSet();
    } catch (const platform::StopRequestedError& stopped) {
        platform::clearMessage(stopped.what());  // the current dataset stays
        return;
    } catch (const NorvatekError&) {
        dataset = nullptr;  // the loader has shown its alert
    }
    if (!dataset) {
        // The previous dataset stays current.
        platform::clearMessage(kLoadingFailed);
        platform::alert(kMissingModelDataBang, kCheckDataset, {"Cancel"});
        return;
    }
    // The file name is used for both names, so a missing relation name does not matter here. The
    // path changes only after the dataset is in place.
    if (installInstances(dataset, lastPathComponent(chosen.path), false)) *m_modelDataPath = chosen.path;
}

// Takes a dataset another part of the program has ready. This road sets no path: the file name
// comes from m_modelDataPath as it stands. HandedOver makes publish mark its notification, so
// listeners can tell this data from a file load.
void DynamicStatisticsController::textDataLoaded() {
    using namespace workspacemsg;
    auto dataset = m_services.textModelData ? m_services.textModelData() : nullptr;
    if (!dataset) {
        platform::clearMessage(kLoadingFailed);
        platform::alert(kMissingModelDataBang, kCheckDataset, {"Cancel"});
        return;
    }
    installInstances(std::move(dataset), lastPathComponent(*m_modelDataPath), true, DataOrigin::HandedOver);
}

void DynamicStatisticsController::installTransformedDataset(std::shared_ptr<InstancesDataset> dataset) {
    // The name shown so far is kept for the transformed data, and m_modelDataPath stays on the
    // file it came from. Null changes nothing.
    if (dataset) installInstances(std::move(dataset), m_information.nameWelcome, false);
}

// Writes a copy of the file behind the dataset, decoded to text. The content comes from disk, not
// from m_modelData, so what has been edited in the rows is not part of it.
void DynamicStatisticsController::saveDataModel() {
    using namespace workspacemsg;
    const std::string path = *m_modelDataPath;
    if (!isUsableFile(path)) {
        platform::alert(kMissingModelDataBang, kCannotSaveData, {"Ok", "Cancel"});
        return;
    }
    std::string error;
    const auto bytes = platform::readTextFile(path, &error);
    if (!bytes) {
        platform::alert(kReadingNotSuccessful, fmt::format(fmt::runtime(kNotInstalledWithError), error),
                        {"Ok", "Cancel"});
        return;
    }
    const auto target = m_services.saveFile ? m_services.saveFile() : std::nullopt;
    if (!target) return;
    std::error_code ec;
    // The plain comparison catches the same spelling; fs::equivalent also finds the same file
    // behind a link or another spelling. For a target that does not exist yet it reports no match
    // and, given an error code, does not throw.
    if (*target == path || fs::equivalent(*target, path, ec)) {
        platform::alert(kSavingNotSuccessful, kSavingNotSuccessfulInfo, {"Ok", "Cancel"});
        return;
    }
    if (const auto failure = platform::writeTextFileAtomically(*target, decodeDataFile(*bytes)))
        platform::alert(kSaveDataError, fmt::format(fmt::runtime(kNotSaved), *failure));
    else
        platform::clearMessage(fmt::format(fmt::runtime(kDataSaved), *target));
}

void DynamicStatisticsController::loadData() {
    platform::setMessage(workspacemsg::kShowingData);
    m_modelDataPathPerm = *m_modelDataPath;
    // The view receives the shared table itself, not a copy, so it shows the rows the statistics
    // are computed from.
    if (m_services.showDataView) m_services.showDataView(m_modelData, m_modelDataPathPerm);
    platform::clearMessage(workspacemsg::kShowingDataFinished);
}

// The number is an attribute's type as calculateZoridDescriptiveStatistics passes it on; the CSV
// road passes 0. A kind outside 0 to 4 gives "UNKNOWN".
std::string DynamicStatisticsController::getVariableType(long kind) {
    switch (kind) {
        case 0:
            return "NUMERIC";
        case 1:
            return "NOMINAL";
        case 2:
            return "STRING";
        case 3:
            return "DATE";
        case 4:
            return "RELATIONAL";
        default:
            return "UNKNOWN";
    }
}

// ---- Installing and publishing --------------------------------------------------------------------------

void DynamicStatisticsController::installRows(RowTable&& table) {
    *m_keyPathAttributes = table.keys();
    *m_modelData = std::move(table);
    // Observed rows and undoable edits name rows of the previous dataset.
    m_modelDataController->stopObservingRows();
    if (m_services.clearUndo) m_services.clearUndo();
    // selectVariablesTableRow looks up table rows in this copy, so it has to follow the new keys.
    m_variablesDict = *m_keyPathAttributes;
    // The old selection may lie past the end of the new table, so it is set afresh: the first row,
    // or none for an empty table.
    m_modelDataController->setSelectionIndexes(m_modelData->empty() ? std::vector<std::size_t>{}
                                                                    : std::vector<std::size_t>{0});
    // Comes last, so that the loaded query answers yes when keys, rows and selection already
    // agree.
    m_current->setLoaded();
}

// Tells the other windows that the dataset has been replaced. Call it once rows, format, lists and
// statistics are ready. Data handed over carries a DatasetHandedOver value with the notification;
// a file load carries none.
void DynamicStatisticsController::publish(DataOrigin origin) {
    // Every window lists the variables anew: thousands of them take a moment, which the line names.
    const platform::PassingStatus listing(platform::stringWithFormat(
        workspacemsg::kListingVariables, static_cast<long>(m_keyPathAttributes->size())));
    if (origin == DataOrigin::HandedOver)
        platform::NotificationCenter::defaultCenter().post(notifications::kDataDidChange,
                                                           notifications::DatasetHandedOver{});
    else
        platform::NotificationCenter::defaultCenter().post(notifications::kDataDidChange);
}

// Keeps the order of the rows but not their numbers: cells 4, missing, 7 give {4, 7}, where index
// 1 belongs to row 2. The texts are copied, so the result stays valid after later edits.
std::vector<std::string> DynamicStatisticsController::nonMissingValues(std::size_t column) const {
    std::vector<std::string> values;
    for (std::size_t r = 0; r < m_modelData->rowCount(); ++r)
        if (const std::string_view text = m_modelData->cell(r, column); !isMissingText(text))
            values.emplace_back(text);
    return values;
}

// ---- Descriptive statistics -----------------------------------------------------------------------------

void DynamicStatisticsController::refreshGraphs() {
    platform::startProgress();
    calculateDescriptiveStatistics();
    platform::stopProgress();
}

void DynamicStatisticsController::calculateDescriptiveStatistics() {
    // Any other format, or none at all, takes the native road. That one copes with an absent
    // dataset by blanking the fields.
    if (m_current->format() == "CSV")
        calculateCSVDescriptiveStatistics();
    else
        calculateZoridDescriptiveStatistics();
}

namespace {

std::string countText(double value) {
    // Counts lie in m_statisticsDict as doubles beside the moments; the cast makes 12.0 read "12".
    return fmt::format("{}", static_cast<long>(value));
}

}  // namespace

// Adds to m_statisticsDict and m_statisticsNote, which the callers have cleared beforehand. Either
// the moments go in or the note gets a reason. A column of 2, 4, infinity and NaN is reduced to
// {2, 4}: n is 2, low 2 and high 4, so the moments are computed.
void DynamicStatisticsController::momentsOf(const std::vector<double>& column) {
    using namespace workspacemsg;
    // A failure never leaves the moments of the variable computed before: the fields stay blank and the
    // note says why. An infinite value ("Infinity" as the dataset savers write it) is missing here as in
    // the charts beside the table and in every estimator: the moments are those of the finite values.
    const std::vector<double> finite = presentValues(column);
    const std::size_t n = finite.size();
    // min_element of an empty range gives no element to dereference. The pair 0, 0 takes its place
    // and is caught below by n < 2.
    const auto [low, high] =
        n == 0 ? std::pair(0.0, 0.0)
               : std::pair(*std::ranges::min_element(finite), *std::ranges::max_element(finite));
    // Fewer than two values or no spread: the distribution object says so in its alert.
    auto& moments = m_calculateTestStatistics;
    // calculateMoments stands first in the condition so that it runs, and can show its alert, for
    // too few values as well. Moving it behind the other tests would silence it.
    if (!moments.calculateMoments(finite) || n < 2 || low == high) {
        m_statisticsNote = n < 2 || low == high ? kMomentsNeedTwoValues : kMomentsFailed;
        return;
    }
    m_statisticsDict["Mean:"] = moments.average();
    m_statisticsDict["Standard Deviation:"] = moments.stdDeviation();
    m_statisticsDict["Average Deviation:"] = moments.aveDeviation();
    m_statisticsDict["Kurtosis:"] = moments.kurtosis();
    m_statisticsDict["Skewness:"] = moments.skewness();
    // A quantile that does not exist becomes NaN here, so that the loop below removes it together
    // with the moments that have no value.
    m_statisticsDict["Median:"] = moments.median().value_or(std::nan(""));
    m_statisticsDict["First Quartile:"] = moments.firstQuartile().value_or(std::nan(""));
    m_statisticsDict["Third Quartile:"] = moments.thirdQuartile().value_or(std::nan(""));
    // A moment beyond the double range on the way (the squares of 1e200) is infinite and shown so; one
    // with no value at all (infinity over infinity) is left blank.
    for (auto it = m_statisticsDict.begin(); it != m_statisticsDict.end();)
        it = std::isnan(it->second) ? m_statisticsDict.erase(it) : std::next(it);
}

// A count absent from m_statisticsDict leaves its field blank. Both calculate methods end here on
// every path, with the notification last, so the view reads finished fields.
void DynamicStatisticsController::setStatisticFields(const std::string& variable) {
    m_variableNameField = variable;
    const auto missing = m_statisticsDict.find("Missing Values:");
    m_missingField = missing == m_statisticsDict.end() ? std::string() : countText(missing->second);
    const auto size = m_statisticsDict.find("Sample Size:");
    m_sampleSizeField = size == m_statisticsDict.end() ? std::string() : countText(size->second);
    notify(m_view.statisticsChanged);
}

void DynamicStatisticsController::calculateCSVDescriptiveStatistics() {
    m_statisticsDict.clear();
    m_statisticsNote.clear();
    const auto variable = m_comboHistVariables.selectedItem();
    const auto column = variable ? m_modelData->columnIndex(*variable) : std::nullopt;
    // Nothing is selected, or the selected name has no column: the dictionary stays empty and the
    // count fields go blank.
    if (!column) {
        setStatisticFields(variable.value_or(""));
        return;
    }
    const auto& numbers = m_modelData->numbers(*column);
    const auto present = static_cast<double>(presentCount(numbers));
    momentsOf(numbers);
    const auto rows = static_cast<double>(m_modelData->rowCount());
    // The counts are entered after momentsOf, whether or not it succeeded, so a constant column
    // still shows its size.
    m_statisticsDict["Sample Size:"] = rows;
    // Ten rows of which eight hold a present number give 2.
    m_statisticsDict["Missing Values:"] = rows - present;
    // Only numeric columns are put into m_comboHistVariables on the CSV road, so the kind needs no
    // lookup.
    m_measurementField = getVariableType(0);
    setStatisticFields(*variable);
}

void DynamicStatisticsController::calculateZoridDescriptiveStatistics() {
    m_statisticsDict.clear();
    m_statisticsNote.clear();
    const auto variable = m_comboHistVariables.selectedItem();
    const auto dataset = m_current->instances();
    const auto attribute = variable && dataset ? dataset->attributeName(*variable) : nullptr;
    const auto column = variable ? m_modelData->columnIndex(*variable) : std::nullopt;
    // The variable has to be known to both the dataset, which gives its kind, and the rows, which
    // give its values. If either fails, the fields are blanked.
    if (!attribute || !column) {
        m_measurementField.clear();
        setStatisticFields(variable.value_or(""));
        return;
    }
    m_measurementField = getVariableType(attribute->type());
    // Everything comes from the rows, which the data view may have edited since the load.
    const auto& numbers = m_modelData->numbers(*column);
    // Counts how often each value occurs, ordered by value. NaN must stay out: it compares false
    // with everything, which would break the order the map depends on.
    std::map<double, std::size_t> counts;
    for (double v : numbers)
        if (isPresentValue(v)) ++counts[v];  // an infinite value is missing, as in the moments
    std::size_t present = 0;
    for (const auto& [value, count] : counts) present += count;
    if (attribute->isNumeric()) {
        momentsOf(numbers);
    } else if (attribute->isNominal() && !counts.empty()) {
        // The label index seen most often; the first of equals.
        const auto mode = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        // The map runs from the lowest index up and max_element keeps the first of equals, so ties
        // go to the lowest label: counts of 3 for 0, 5 for 1 and 5 for 2 give 1.
        m_statisticsDict["Mode:"] = mode->first;
    }
    // Other kinds get no such entry, so setStatisticFields leaves their missing field blank.
    if (attribute->isNumeric())
        m_statisticsDict["Missing Values:"] = static_cast<double>(m_modelData->rowCount() - present);
    // A nominal or text attribute counts its labels, present or not.
    m_statisticsDict["Distinct Values:"] =
        attribute->isNumeric() || attribute->isDate()
            ? static_cast<double>(counts.size())
            : static_cast<double>(dataset->numDistinctValuesAttribute(*attribute));
    m_statisticsDict["Sample Size:"] = static_cast<double>(m_modelData->rowCount());
    setStatisticFields(*variable);
}

namespace {

// Why the `count` cells given by `cellAt` (row to text) do not make a numeric variable, or nothing. Every
// cell is looked at: a text that is no number leaves the variable out wherever it stands, not only before
// the first two different numbers.
template <class CellAt>
std::optional<std::string> whyCellsNotNumeric(const std::string& name, std::size_t count, CellAt cellAt) {
    using namespace workspacemsg;
    // Holds a view of a cell, not a copy, so the texts cellAt returns must outlive this call.
    // Cells 3, 3, x give the text reason with row 3; 3, 3 the one-value reason; missing cells
    // alone the no-value reason; 3, 4 give nothing, which means numeric.
    std::optional<std::string_view> first;
    // Turns true when a cell's text differs from the first one. Texts are compared, so 1 and 1.0
    // count as two values.
    bool varies = false;
    for (std::size_t r = 0; r < count; ++r) {
        const std::string_view value = cellAt(r);
        if (isMissingText(value)) continue;
        if (!isWholeNumber(value)) {
            // Rows are counted from 1 in what the user reads, hence r + 1.
            std::string why = fmt::format(fmt::runtime(kLeftOutText), name, value, r + 1);
            // A variable of numbers but for such texts (a peer's "NA") would be one of numbers were the text
            // read as missing: how to do that is said.
            for (std::size_t k = 0; k < count; ++k)
                if (const std::string_view cell = cellAt(k); !isMissingText(cell) && isWholeNumber(cell)) {
                    // Said once, and only if some cell of the whole column is a number, including
                    // cells further down than the text. A column of nothing but texts gets the
                    // bare reason.
                    why += fmt::format(fmt::runtime(kLeftOutMissingAdvice), value);
                    break;
                }
            return why;
        }
        if (!first)
            first = value;
        else
            varies = varies || value != *first;
    }
    if (varies) return std::nullopt;
    return fmt::format(fmt::runtime(first ? kLeftOutOneValue : kLeftOutNoValue), name);
}

}  // namespace

std::optional<std::string> DynamicStatisticsController::whyNotNumeric(
    const std::string& name, const std::vector<std::string>& values) {
    // The views point into `values`, which outlives the call, so no cell is copied.
    return whyCellsNotNumeric(name, values.size(),
                              [&values](std::size_t r) { return std::string_view(values[r]); });
}

bool DynamicStatisticsController::isNumericVariable(const std::vector<std::string>& values) {
    // The reason is thrown away, so no name is needed for it; having none means numeric.
    return !whyNotNumeric({}, values);
}

// Milder than whyNotNumeric: a column with one value or with none passes, and only a text that is
// no number is an objection. Cells 7, 7 give nothing here but the one-value reason there. An
// unknown name gives nothing either.
std::optional<std::string> DynamicStatisticsController::whyNotNumbers(const std::string& name) const {
    const auto column = m_modelData->columnIndex(name);
    if (!column || m_current->format() == "zorid") return std::nullopt;  // native rows hold numbers
    for (std::size_t r = 0; r < m_modelData->rowCount(); ++r) {
        const std::string_view value = m_modelData->cell(r, *column);
        if (!isMissingText(value) && !isWholeNumber(value))
            return fmt::format(fmt::runtime(workspacemsg::kLeftOutText), name, value, r + 1);
    }
    return std::nullopt;
}

// Both loading methods append to these lists, so they must be emptied first or the variables of
// the last dataset would stay among the new ones. Choices already made for X, Y and Group go as
// well.
void DynamicStatisticsController::resetVariableLists() {
    m_variablesPopup1.clear();
    m_variablesPopup2.clear();
    m_comboHistVariables.clear();
    m_browserVariables.clear();
    m_browserVariablesOne.clear();
    m_browserVariablesTwo.clear();
    m_browserVariablesGroup.clear();
    m_testVariablesX.clear();
    m_testVariablesY.clear();
    m_testVariablesGroup.clear();
}

void DynamicStatisticsController::applyDefaultSelections() {
    // The two popups and the histogram list are filled together, so one test covers all three.
    // Below it, front() and size() - 1 can count on at least one item.
    if (m_variablesPopup1.items.empty()) return;
    if (!m_variablesPopup1.selected) m_variablesPopup1.selected = 0;
    // Takes the variable after the first one, held to the last item: of three items with 0
    // selected first, the second becomes 1. With a single item both show it.
    if (!m_variablesPopup2.selected || m_variablesPopup2.selected == m_variablesPopup1.selected)
        m_variablesPopup2.selected =
            std::min(*m_variablesPopup1.selected + 1, m_variablesPopup2.items.size() - 1);
    if (!m_comboHistVariables.selected) {
        m_comboHistVariables.selected = 0;
        m_variableNameField = m_comboHistVariables.items.front();
    }
}

// Sorts the CSV columns into those that can be plotted and those that can merely be tested or are
// left out, reports the latter in one alert, then selects defaults and refreshes. The observation
// column enters none of the lists.
void DynamicStatisticsController::loadVariablesForPlotting() {
    resetVariableLists();
    // Every cell of every column is checked, the columns side by side on the cores.
    const std::size_t columns = m_modelData->columnCount();
    // One slot per column: each call below writes its own element and just reads the table, so the
    // threads need no lock.
    std::vector<std::optional<std::string>> whyNot(columns);
    // Below 65536 cells one thread does the work: 10000 rows of 6 columns stay on one, 7 columns
    // are shared out. hardware_concurrency may return 0 when the number is unknown, hence the
    // lower bound of 1.
    const long threads = m_modelData->rowCount() * columns >= (std::size_t{1} << 16)
                             ? static_cast<long>(std::max(1U, std::thread::hardware_concurrency()))
                             : 1;
    platform::parallelFor(0, static_cast<long>(columns), threads, [this, &whyNot](long k) {
        const auto c = static_cast<std::size_t>(k);
        const std::string& name = m_modelData->keys()[c];
        // The empty slot this leaves would read as numeric; the loop below repeats the same test
        // to skip the column.
        if (upperCase(name) == "OBSERVATION") return;
        whyNot[c] = whyCellsNotNumeric(name, m_modelData->rowCount(),
                                       [this, c](std::size_t r) { return m_modelData->cell(r, c); });
    });
    std::string leftOut;
    bool stillTested = false, anyText = false;
    // The reasons are gathered here and not in the threads, so the message lists them in column
    // order however the threads ran.
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& name = m_modelData->keys()[c];
        if (upperCase(name) == "OBSERVATION") continue;
        if (const auto& why = whyNot[c]) {
            leftOut += (leftOut.empty() ? "" : "\n") + *why;
            // Texts classify the rows and a single value is still a sample: both stay offered to the
            // tests (warpbreaks' tension as the Group of an analysis of variance, a count column of 7, 7).
            const bool none = *why == fmt::format(fmt::runtime(workspacemsg::kLeftOutNoValue), name);
            // The kind of reason is recognised by building the message again and comparing. Format
            // and arguments must therefore stay the same as in whyCellsNotNumeric, or a column
            // without values would be taken for one of texts.
            anyText = anyText || (!none && *why != fmt::format(fmt::runtime(workspacemsg::kLeftOutOneValue), name));
            if (!none) {
                m_browserVariables.push_back(name);
                stillTested = true;
            }
            continue;
        }
        // A numeric column goes into all four lists at the same step, so one index means the same
        // variable in both popups and in the histogram list.
        m_variablesPopup1.items.push_back(name);
        m_variablesPopup2.items.push_back(name);
        m_comboHistVariables.items.push_back(name);
        m_browserVariables.push_back(name);
    }
    // One message names every variable left out and why.
    if (stillTested) leftOut += workspacemsg::kLeftOutStillTested;
    // With nothing to plot, the title depends on the cause: texts among the reasons, or no reasons
    // at all, call the data non-numeric, while columns that are merely constant or empty are said
    // not to vary.
    if (m_comboHistVariables.items.empty())
        platform::alert(anyText || leftOut.empty() ? workspacemsg::kAllNonNumeric : workspacemsg::kNoVariableVaries,
                        leftOut.empty() ? std::string(workspacemsg::kVerifyData) : leftOut);
    else if (!leftOut.empty())
        platform::alert(workspacemsg::kVariablesLeftOut, leftOut);
    // Comes before the notification and the refresh, because the statistics are those of the
    // selected histogram variable.
    applyDefaultSelections();
    notify(m_view.listsChanged);
    refreshGraphs();
}

// The native counterpart of loadVariablesForPlotting. The cells are number texts here whatever the
// attribute's kind, so a column is judged by its distinct values and the kind of its attribute.
// Text and nominal attributes are therefore offered for plotting too.
void DynamicStatisticsController::loadZoridVariablesForPlotting(const InstancesDataset& dataset) {
    resetVariableLists();
    m_variablesDict = *m_keyPathAttributes;
    const auto current = m_current->instances();
    std::string singleValues;
    bool anyValue = false, anyOther = false;  // a column of one value; one left out for its kind
    for (long a = 0; a < dataset.numAttributes(); ++a) {
        const auto& attribute = *dataset.attributeIndex(a);
        const auto column = m_modelData->columnIndex(attribute.name());
        if (!column) continue;
        // Holds views into the table, which must not change while the set is in use. The loop
        // stops at the second distinct value, so most varying columns cost just a few rows.
        std::unordered_set<std::string_view> distinct;
        for (std::size_t r = 0; r < m_modelData->rowCount() && distinct.size() < 2; ++r) {
            const std::string_view text = m_modelData->cell(r, *column);
            if (!isMissingText(text)) distinct.insert(text);
        }
        if (distinct.size() < 2) {
            // A single value is still a sample and classifies the rows into one class: offered to the
            // tests, and said so; a column of no values is left out.
            const auto* format = distinct.empty() ? workspacemsg::kLeftOutNoValue : workspacemsg::kLeftOutOneValue;
            singleValues += (singleValues.empty() ? "" : "\n") + fmt::format(fmt::runtime(format), attribute.name());
            if (!distinct.empty()) m_browserVariables.push_back(attribute.name());
            anyValue = anyValue || !distinct.empty();
            continue;
        }
        // The kind is looked up by position in the current dataset, which installInstances has set
        // to this same one beforehand. Without a current dataset, or past its last attribute, the
        // column counts as not numeric.
        const bool numericHere =
            current && a < current->numAttributes() && current->attributeIndex(a)->isNumeric();
        if (!numericHere && !attribute.isNominal() && !attribute.isString()) {
            // Remembered for the alert below: once a column is left out for its kind, the message
            // can no longer blame a lack of variation alone.
            anyOther = true;
            continue;
        }
        m_variablesPopup1.items.push_back(attribute.name());
        m_variablesPopup2.items.push_back(attribute.name());
        m_comboHistVariables.items.push_back(attribute.name());
        m_browserVariables.push_back(attribute.name());
    }
    // Columns that each hold one value (or none) are no reason to call the data non-numeric: the alert
    // names them and says so.
    if (m_comboHistVariables.items.empty() && !singleValues.empty() && !anyOther)
        platform::alert(workspacemsg::kNoVariableVaries,
                        singleValues + (anyValue ? workspacemsg::kLeftOutStillTested : ""));
    else if (m_comboHistVariables.items.empty())
        platform::alert(workspacemsg::kAllNonNumeric, workspacemsg::kVerifyData);
    else if (!singleValues.empty())
        platform::alert(workspacemsg::kVariablesLeftOut, singleValues + workspacemsg::kLeftOutStillTested);
    applyDefaultSelections();
    notify(m_view.listsChanged);
    refreshGraphs();
}

// The row counts all keys, while the histogram list holds the plottable variables alone, so the
// two are matched by name. With keys Observation, a, b and a list of a, b, row 2 is b and selects
// index 1.
void DynamicStatisticsController::selectVariablesTableRow(std::size_t row) {
    if (row >= m_variablesDict.size()) return;
    const auto& items = m_comboHistVariables.items;
    const auto it = std::find(items.begin(), items.end(), m_variablesDict[row]);
    if (it == items.end()) return;  // the observation column or a text column: nothing to show
    selectHistogramVariable(static_cast<std::size_t>(it - items.begin()));
}

// An index past the end changes nothing. A valid one recomputes the statistics even if it was
// already selected.
void DynamicStatisticsController::selectHistogramVariable(std::size_t index) {
    if (index >= m_comboHistVariables.items.size()) return;
    m_comboHistVariables.selected = index;
    refreshGraphs();
}

// ---- Undo of row edits ---------------------------------------------------------------------------------

void DynamicStatisticsController::startObservingDataSet(std::size_t row) {
    // While a row is observed, ModelDataController::setValue registers undo steps for its edits.
    // Installing another dataset ends all observation, so rows have to be observed anew after a
    // load.
    m_modelDataController->startObserving(row);
}

void DynamicStatisticsController::stopObservingDataSet(std::size_t row) {
    m_modelDataController->stopObserving(row);
}

// The change handler of the rows' controller. It posts kRowsEdited and not kDataDidChange, and it
// leaves the variable lists alone: a variable keeps its place and the user's choices last,
// whatever was typed into a cell. The row count is refreshed before the view is told.
void DynamicStatisticsController::rowsEdited() {
    m_information.size = static_cast<long>(m_modelData->rowCount());
    notify(m_view.rowsEdited);
    refreshGraphs();
    platform::NotificationCenter::defaultCenter().post(notifications::kRowsEdited);
}

void DynamicStatisticsController::changeKeyPath(const std::string& key, std::size_t row,
                                                const std::string& value) {
    // The controller takes the row first and the key second, the reverse of this method. An
    // unknown key or row is ignored, as the result is not looked at.
    m_modelDataController->setValue(row, key, value);
}

// ---- Variable lists -------------------------------------------------------------------------------------

void DynamicStatisticsController::xVariables(const std::vector<std::string>& selected) {
    // The whole selection becomes the test's X variables, including a name moveNames skips because
    // it has already left m_browserVariables.
    m_testVariablesX = selected;
    moveNames(selected, m_browserVariables, m_browserVariablesOne);
    notify(m_view.listsChanged);
}

// A name moved to the Y list is gone from m_browserVariables, so it cannot enter the X or Group
// list as well until it is put back.
void DynamicStatisticsController::yVariables(const std::vector<std::string>& selected) {
    m_testVariablesY = selected;
    moveNames(selected, m_browserVariables, m_browserVariablesTwo);
    notify(m_view.listsChanged);
}

void DynamicStatisticsController::groupVariables(const std::vector<std::string>& selected) {
    m_testVariablesGroup = selected;
    moveNames(selected, m_browserVariables, m_browserVariablesGroup);
    notify(m_view.listsChanged);
}

void DynamicStatisticsController::removeModelVariables(const std::vector<std::string>& selectedX,
                                                       const std::vector<std::string>& selectedY) {
    // The X selection goes first: names selected for Y are moved back only when nothing is
    // selected for X.
    if (!selectedX.empty())
        moveNames(selectedX, m_browserVariablesOne, m_browserVariables);
    else if (!selectedY.empty())
        moveNames(selectedY, m_browserVariablesTwo, m_browserVariables);
    notify(m_view.listsChanged);
}

void DynamicStatisticsController::removeGroupVariables(const std::vector<std::string>& selected) {
    // The names return to the end of the list. Their place does not show, because browserRows
    // sorts that browser.
    moveNames(selected, m_browserVariablesGroup, m_browserVariables);
    notify(m_view.listsChanged);
}

// Ends the choice of test variables but loses no name: what was moved to X, Y or Group goes back
// to the common list. resetVariableLists, by contrast, empties them all for a new dataset.
void DynamicStatisticsController::resetBrowsers() {
    m_testVariablesX.clear();
    m_testVariablesY.clear();
    m_testVariablesGroup.clear();
    for (auto* list : {&m_browserVariablesOne, &m_browserVariablesTwo, &m_browserVariablesGroup}) {
        // Copied back before the list is cleared, in the order X, Y, Group.
        m_browserVariables.insert(m_browserVariables.end(), list->begin(), list->end());
        list->clear();
    }
    notify(m_view.listsChanged);
}

// Works on a copy, so sorting and filtering do not touch the stored lists. All and Keys are sorted
// by name; X, Y and Group keep the order in which the user moved the names. A row number in the
// result is therefore not an index into the list behind it.
std::vector<std::string> DynamicStatisticsController::browserRows(Browser browser) const {
    std::vector<std::string> names;
    bool sorted = false;
    switch (browser) {
        case Browser::All:
            names = m_browserVariables;
            sorted = true;
            break;
        case Browser::X:
            names = m_browserVariablesOne;
            break;
        case Browser::Y:
            names = m_browserVariablesTwo;
            break;
        case Browser::Group:
            names = m_browserVariablesGroup;
            break;
        case Browser::Keys:
            names = *m_keyPathAttributes;
            sorted = true;
            break;
    }
    if (sorted)
        std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            // Case is ignored, and the stable sort keeps names that differ in case alone in their
            // given order: beta, Alpha, alpha becomes Alpha, alpha, beta.
            return foldCase(a) < foldCase(b);
        });
    // Applied after the switch, so the observation and identifier columns stay hidden whichever
    // browser is asked for.
    std::erase_if(names, isHiddenInBrowsers);
    return names;
}

}  // namespace norvatek
