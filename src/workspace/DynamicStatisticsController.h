#pragma once
// The statistics workspace: the one holder of the current dataset. It loads the dataset (its own reader
// of delimited text, the CSV import through the data layer's loader, native-format files and the text
// module's datasets) into its CurrentDataset (rows, column keys, an InstancesDataset, the format), hands
// that object to the windows, posts "DataDidChangeNotification" after each change, and computes the descriptive statistics of one
// variable at a time.
//
// A load reads into new objects and replaces the current dataset only when it has succeeded, so a failed
// or cancelled load leaves the previous dataset whole in the getters. Everything a window must do (open
// and save panels, the import panel, redrawing) goes through the hooks in WorkspaceServices and
// WorkspaceViewHooks; this class holds no widget, so tests drive it without a window.

#include "workspace/CurrentDataset.h"
#include "workspace/RowTable.h"
#include "data/core/InstancesDataset.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/FilePanels.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace norvatek {

// The rows as the data view and the text module see them, with the selected row positions.
//
// setValue is the one way a cell of the rows is edited, whichever window edits it, and the one place an
// edit becomes undoable: an edit of an observed row is registered once, as "Edit", with the undo history
// every window shares, and its undo and redo come back through setValue. Views of the cells are told of
// each set cell (an edit, its undo or its redo); the change handler (the workspace) of every change.
class ModelDataController : public std::enable_shared_from_this<ModelDataController> {
public:
    // Registers an undoable step: `undo` restores, `redo` reapplies (the step is already done).
    using UndoRegistrar = std::function<void(const std::string& actionName, std::function<void()> undo,
                                             std::function<void()> redo)>;
    using CellListener = std::function<void(std::size_t row, const std::string& key)>;

    explicit ModelDataController(std::shared_ptr<RowTable> content) : m_content(std::move(content)) {}
    ModelDataController(const ModelDataController&) = delete;
    ModelDataController& operator=(const ModelDataController&) = delete;
    const std::shared_ptr<RowTable>& content() const { return m_content; }
    const std::vector<std::size_t>& selectionIndexes() const { return m_selection; }
    void setSelectionIndexes(std::vector<std::size_t> rows) { m_selection = std::move(rows); }

    // Sets the cell under `key` of the row; false when there is no such row or key.
    bool setValue(std::size_t row, const std::string& key, std::string value);
    // Whoever changes the rows in place (a cell, an inserted or removed row) calls this afterwards.
    void contentChanged() {
        if (m_changeHandler) m_changeHandler();
    }
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

    // The undo history that edits of observed rows are registered with (none: edits are not undoable).
    void setUndoRegistrar(UndoRegistrar registrar) { m_undoRegistrar = std::move(registrar); }
    // The rows whose edits are undoable: observed one by one, or every row at once (an editor of the rows).
    void startObserving(std::size_t row) { m_observedRows.insert(row); }
    void stopObserving(std::size_t row) { m_observedRows.erase(row); }
    void stopObservingRows() { m_observedRows.clear(); }
    void observeEveryRow() { m_everyRowObserved = true; }
    bool isObserved(std::size_t row) const { return m_everyRowObserved || m_observedRows.contains(row); }

    // A view of the cells, told of every set cell; `owner` names it for its removal.
    void addCellListener(const void* owner, CellListener listener) {
        m_cellListeners.emplace_back(owner, std::move(listener));
    }
    void removeCellListeners(const void* owner) {
        std::erase_if(m_cellListeners, [owner](const auto& listener) { return listener.first == owner; });
    }

private:
    // Sets the cell as an undo or redo does: told to every view, registered with nothing.
    void restore(std::size_t row, const std::string& key, const std::string& value);

    std::shared_ptr<RowTable> m_content;
    std::vector<std::size_t> m_selection;
    std::set<std::size_t> m_observedRows;
    bool m_everyRowObserved = false;
    bool m_restoring = false;
    UndoRegistrar m_undoRegistrar;
    std::vector<std::pair<const void*, CellListener>> m_cellListeners;
    std::function<void()> m_changeHandler;
};

// A pop-up or combo box: its items and the selected one.
struct ChoiceList {
    std::vector<std::string> items;
    std::optional<std::size_t> selected;
    std::optional<std::string> selectedItem() const {
        if (!selected || *selected >= items.size()) return std::nullopt;
        return items[*selected];
    }
    void clear() {
        items.clear();
        selected.reset();
    }
};

// The fields of the CSV import panel: the loader's six, then how both roads split the fields and read the
// numbers (the separators as typed, empty for the defaults; the decimal mark, "." or ",").
struct CsvImportFields {
    std::string nominal, string, dateAttributes, dateFormat, missingValue, enclose;
    std::string separators;
    std::string decimalMark = ".";
    // The values set when the panel is opened and those set by Reset and Cancel.
    static CsvImportFields openingValues();
    static CsvImportFields resetValues();
    bool operator==(const CsvImportFields&) const = default;
};

// What an open panel answered.
using OpenPanelResult = PanelChoice;

// Services of the application and of the window that the workspace calls.
struct WorkspaceServices : FilePanels {
    std::function<void()> copyDatabaseIfNeeded;             // the delegate's resource copy
    std::function<std::optional<std::string>()> getDBPath;  // the sample file, or nothing after an alert
    std::function<void()> showImportPanel;                  // bring the CSV import panel to the front
    std::function<std::shared_ptr<InstancesDataset>()> textModelData;  // the text module's current dataset
    // Shows the data view window on the workspace's own rows (shared) and the data file's path.
    std::function<void(std::shared_ptr<RowTable> rows, const std::string& path)> showDataView;
    // The window's undo manager, which every window that edits the rows shares: registers an undoable
    // action (`undo` restores, `redo` reapplies), and forgets every action when a new dataset replaces
    // the rows they name.
    ModelDataController::UndoRegistrar registerUndo;
    std::function<void()> clearUndo;
};

// Calls to the window after the state changed (each may be empty).
struct WorkspaceViewHooks {
    std::function<void()> datasetChanged;     // rows, keys and information fields
    std::function<void()> listsChanged;       // pop-ups, histogram list, browsers, variables table
    std::function<void()> statisticsChanged;  // statistics table and the four fields
    std::function<void()> importPanelHidden;
    std::function<void()> rowsEdited;  // cells or rows changed in place
};

// The dataset-information fields shown in the pane and the other tabs.
struct DatasetInformation {
    std::string name;         // dataSetName, and the segmentation, regression and Bayes copies
    std::string nameWelcome;  // dataSetNameWelcome
    long variables = 0;
    long size = 0;
};

class DynamicStatisticsController {
public:
    // Construction: the placeholder keys, the constant tables, the test list, the distribution object;
    // observes "ApplicationDidLaunchNotification" and "TextDataLoadedNotification" and installs its
    // dataset as the application's (the last workspace constructed wins the class-level getters).
    explicit DynamicStatisticsController(WorkspaceServices services = {});
    ~DynamicStatisticsController();
    DynamicStatisticsController(const DynamicStatisticsController&) = delete;
    DynamicStatisticsController& operator=(const DynamicStatisticsController&) = delete;

    void setViewHooks(WorkspaceViewHooks hooks) { m_view = std::move(hooks); }
    WorkspaceServices& services() { return m_services; }

    // The current dataset this workspace owns and writes: what its windows are given.
    std::shared_ptr<const CurrentDataset> currentDataset() const { return m_current; }

    // ---- Class-level getters: the live objects of the application's current dataset -------------------
    static std::shared_ptr<const std::vector<std::string>> getKeyVariables();
    static std::shared_ptr<const RowTable> getModelData();
    static std::shared_ptr<const std::string> getModelDataPath();  // the current data file
    static std::optional<std::string> getZoridFormat();            // "CSV", "zorid" or nothing
    static std::shared_ptr<InstancesDataset> getZoridInstances();
    static std::shared_ptr<ModelDataController> getModelDataController();

    // ---- Life cycle ----------------------------------------------------------------------------------
    void awakeFromNib();
    // "ApplicationDidLaunchNotification": copies the sample files into place and loads the sample dataset.
    void applicationLoaded();
    void getDataToDisplay();

    // ---- Loading -------------------------------------------------------------------------------------
    // Where the own reader takes its file from.
    enum class CsvSource {
        Sample,    // the sample dataset, at launch
        LastFile,  // the file read last, read again as it stands (Reload)
        Chosen,    // a file the user chooses in the open panel
    };
    // The own reader: the sample dataset until it has been read once, then a file the user chooses.
    void csvMixModelParser();
    void readOwnCsv(CsvSource source);
    // The load action: "Keep CSV" runs the reader, "Make Zorid" opens the CSV import panel.
    void loadExistingDataModel();
    void loadExistingDataModelThroughPath();
    void csvReset();
    void csvCancel();
    void csvOk();
    // The "CSV Options..." action: the import panel for how files are read on both roads (separators,
    // decimal mark, missing value), without an import; its OK keeps them for the next load.
    void csvOptions();
    // Whether the panel shows the reading options alone (opened by csvOptions).
    bool csvPanelForOptionsOnly() const { return m_csvPanelForOptionsOnly; }
    // The separators, decimal mark and missing value last accepted in "CSV Options...". They belong to the
    // file they were set for: the next file read after they were set, then that file alone (an import
    // panel's own settings stay with its file).
    const CsvImportFields& csvReading() const { return m_csvReading; }
    // How a file is read on either road: the options above when they are the file's (or not yet any
    // file's), else the defaults.
    const CsvImportFields& readingFor(const std::string& path) const;
    CsvImportFields& csvFields() { return m_csvFields; }
    // The option strings the import hands to the loader for `path` and the fields.
    static std::vector<std::string> csvImportOptions(const std::string& path, const CsvImportFields& fields);
    void loadZoridFormat();
    // "TextDataLoadedNotification" (and the import's hand-over).
    void textDataLoaded();
    // A transformation's output becomes the current dataset (the file's name kept); every window is told.
    void installTransformedDataset(std::shared_ptr<InstancesDataset> dataset);
    // Saves a copy of the current data file.
    void saveDataModel();
    // The show-data action: the data view window on the current rows.
    void loadData();
    static std::string getVariableType(long kind);

    // ---- Descriptive statistics ----------------------------------------------------------------------
    void refreshGraphs();
    void calculateDescriptiveStatistics();
    void calculateCSVDescriptiveStatistics();
    void calculateZoridDescriptiveStatistics();
    void loadVariablesForPlotting();
    void loadZoridVariablesForPlotting(const InstancesDataset& dataset);
    // A selection in the variables table: the histogram variable becomes that row's name.
    void selectVariablesTableRow(std::size_t row);
    // The histogram variable chosen in its list.
    void selectHistogramVariable(std::size_t index);
    // At least two distinct values, each a number or a missing-value text.
    static bool isNumericVariable(const std::vector<std::string>& values);
    // Why the column named `name` cannot be read as numbers (a cell that is no number, named with its
    // row), or nothing: what a test that needs numbers asks of a variable chosen for it.
    std::optional<std::string> whyNotNumbers(const std::string& name) const;
    // Why the column named `name` is not a numeric variable (one line of the message that lists the
    // variables left out), or nothing when it is one.
    static std::optional<std::string> whyNotNumeric(const std::string& name,
                                                    const std::vector<std::string>& values);

    static const std::vector<std::string>& keyStatistics();
    static const std::vector<std::pair<std::string, std::string>>& keyMathTransformMethods();
    static const std::vector<std::pair<std::string, std::string>>& keyDiscretizeMethods();
    // Statistic label -> value of the variable computed last.
    const std::map<std::string, double>& statisticsDict() const { return m_statisticsDict; }
    // Why statistics of the variable computed last are blank (empty when none is).
    const std::string& statisticsNote() const { return m_statisticsNote; }

    // ---- Undo of row edits -------------------------------------------------------------------------------
    // Makes the edits of one row undoable ("Edit"), and stops doing so.
    void startObservingDataSet(std::size_t row);
    void stopObservingDataSet(std::size_t row);
    // Sets the value under `key` of the row (through the row controller).
    void changeKeyPath(const std::string& key, std::size_t row, const std::string& value);
    // The rows changed in place: the table, the counts, the statistics and the charts show it.
    void rowsEdited();

    // ---- Variable lists ------------------------------------------------------------------------------
    void xVariables(const std::vector<std::string>& selected);
    void yVariables(const std::vector<std::string>& selected);
    void groupVariables(const std::vector<std::string>& selected);
    // The selections of the X and Y browsers: the X selection goes back, or else the Y selection.
    void removeModelVariables(const std::vector<std::string>& selectedX,
                              const std::vector<std::string>& selectedY);
    void removeGroupVariables(const std::vector<std::string>& selected);
    void resetBrowsers();
    // The names a browser shows: "Observation" and "Identifier" (any case) left out; the all-variables
    // list sorted without regard to case.
    enum class Browser { All, X, Y, Group, Keys };
    std::vector<std::string> browserRows(Browser browser) const;

    // ---- State read by the window and the tests ------------------------------------------------------
    const std::vector<std::string>& keyPathAttributes() const { return *m_keyPathAttributes; }
    const RowTable& modelData() const { return *m_modelData; }
    // The live rows (the current dataset's rows).
    std::shared_ptr<const RowTable> sharedModelData() const { return m_modelData; }
    const std::vector<std::string>& variablesDict() const { return m_variablesDict; }
    const DatasetInformation& datasetInformation() const { return m_information; }
    const std::string& filePathModel() const { return m_filePathModel; }
    void setFilePathModel(std::string path) { m_filePathModel = std::move(path); }
    const std::string& modelDataPathPerm() const { return m_modelDataPathPerm; }
    bool dataHasVariableNames() const { return m_dataHasVariableNames; }
    void setDataHasVariableNames(bool on) { m_dataHasVariableNames = on; }
    bool initialDataFlag() const { return m_initialDataFlag; }
    bool datasetLoaded() const { return m_current->loaded(); }
    ChoiceList& variablesPopup1() { return m_variablesPopup1; }
    ChoiceList& variablesPopup2() { return m_variablesPopup2; }
    ChoiceList& comboHistVariables() { return m_comboHistVariables; }
    const std::vector<std::string>& browserVariables() const { return m_browserVariables; }
    const std::vector<std::string>& browserVariablesOne() const { return m_browserVariablesOne; }
    const std::vector<std::string>& browserVariablesTwo() const { return m_browserVariablesTwo; }
    const std::vector<std::string>& browserVariablesGroup() const { return m_browserVariablesGroup; }
    const std::vector<std::string>& testVariablesX() const { return m_testVariablesX; }
    const std::vector<std::string>& testVariablesY() const { return m_testVariablesY; }
    const std::vector<std::string>& testVariablesGroup() const { return m_testVariablesGroup; }
    const std::string& variableNameField() const { return m_variableNameField; }
    const std::string& measurementField() const { return m_measurementField; }
    const std::string& sampleSizeField() const { return m_sampleSizeField; }
    const std::string& missingField() const { return m_missingField; }
    const nlohmann::ordered_json& testDictionary() const;
    // The distribution object that runs the tests and holds their results.
    ZoridStatDistributions& distributions() { return m_calculateTestStatistics; }

private:
    // Makes the table the current rows and keys (the live objects keep their identity).
    void installRows(RowTable&& table);
    // The rows of a dataset: value texts, "Observation" renamed or appended and numbered from 0.
    static RowTable rowsFromInstances(const InstancesDataset& dataset);
    // Where a dataset comes from: loaded or transformed here, or handed over by the text or big-data pane.
    enum class DataOrigin { Workspace, HandedOver };
    // Installs a dataset from the native load, the import or the text module; false when refused.
    bool installInstances(std::shared_ptr<InstancesDataset> dataset, const std::string& welcomeName,
                          bool useRelationName, DataOrigin origin = DataOrigin::Workspace);
    void finishCsvLoad();
    void publish(DataOrigin origin = DataOrigin::Workspace);
    // The parsed numbers of a column (NaN for missing or unreadable cells), computed once per load.
    std::vector<std::string> nonMissingValues(std::size_t column) const;
    void resetVariableLists();
    void applyDefaultSelections();
    void setStatisticFields(const std::string& variable);
    // The moments of the parsed column into the statistics, or the reason they are left blank.
    void momentsOf(const std::vector<double>& column);
    void notify(const std::function<void()>& hook) const {
        if (hook) hook();
    }

    WorkspaceServices m_services;
    WorkspaceViewHooks m_view;

    // The live objects below are the current dataset's own (shared, never replaced).
    std::shared_ptr<CurrentDataset> m_current;
    std::shared_ptr<std::vector<std::string>> m_keyPathAttributes;
    std::shared_ptr<RowTable> m_modelData;
    std::shared_ptr<std::string> m_modelDataPath;
    std::shared_ptr<ModelDataController> m_modelDataController;

    std::vector<std::string> m_variablesDict;
    std::map<std::string, double> m_statisticsDict;
    std::string m_statisticsNote;
    DatasetInformation m_information;
    std::string m_filePathModel;
    std::string m_modelDataPathPerm;
    std::unique_ptr<nlohmann::ordered_json> m_testDictionary;  // never null
    ZoridStatDistributions m_calculateTestStatistics;
    CsvImportFields m_csvFields = CsvImportFields::openingValues();
    CsvImportFields m_csvReading = CsvImportFields::openingValues();
    std::optional<std::string> m_csvReadingFile;  // the file m_csvReading belongs to; none: the next one read
    bool m_csvPanelForOptionsOnly = false;

    bool m_initialDataFlag = true;
    bool m_defaultChartInit = true;
    bool m_isCSVTransformed = false;
    bool m_dataHasVariableNames = true;

    ChoiceList m_variablesPopup1, m_variablesPopup2, m_comboHistVariables;
    std::vector<std::string> m_browserVariables, m_browserVariablesOne, m_browserVariablesTwo,
        m_browserVariablesGroup;
    std::vector<std::string> m_testVariablesX, m_testVariablesY, m_testVariablesGroup;
    std::string m_variableNameField, m_measurementField, m_sampleSizeField, m_missingField;
};

}  // namespace norvatek
