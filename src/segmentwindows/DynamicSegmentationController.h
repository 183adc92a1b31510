#pragma once
// The segmentation pane without its widgets: it keeps its own copy of the current dataset's rows and
// variable names, lets the analyst choose the segmentation variables in a variable browser and the kind
// of model, opens the options section of that model, and publishes the rows and the chosen variables
// through two class-level getters that the engines and the option panes read. When an engine has
// finished ("segmentationDidFinishNotification") it lists the result files of the working folder, shows
// them in its output view, turns the engine's per-segment averages into one profile per segment and
// computes the chart data.
//
// One pane exists in the application; the class-level state belongs to the last one awakened. The pane
// subscribes to "DataDidChangeNotification" when it is created; it must be created before the option
// panes, so that they read its new variables when the same notification reaches them.

#include "segmentwindows/SegmentationChartData.h"
#include "segmentwindows/SegmentationResults.h"
#include "segmentwindows/WindowControls.h"
#include "workspace/CurrentDataset.h"
#include "workspace/RowTable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

// Posted (no object) when the variables chosen for segmentation change in the browser, so that the option
// sections show the count they will run with before their OK.
inline constexpr const char* kSegmentVariablesDidChange = "SegmentVariablesDidChangeNotification";


// Where the pane takes each engine's results from (the model selected when a run ends decides).
struct SegmentationServices {
    std::function<SegmentationResults()> finiteMixtureResults;  // model row 0
    std::function<SegmentationResults()> mixtureModelResults;   // model row 1
};

// Calls to the window after the state changed (each may be empty).
struct SegmentationViewHooks {
    std::function<void()> browserChanged;   // rows and selection of the variable browser
    std::function<void()> controlsChanged;  // enabled states: set-up, sections, result controls
    std::function<void()> resultsChanged;   // file list, pop-ups
    std::function<void(const std::string& text)> outputAppended;
    std::function<void()> outputCleared;
    std::function<void()> chartsChanged;  // redraw from the chart data
    std::function<void(bool animating)> progressChanged;  // the pane's own progress indicator
};

class DynamicSegmentationController {
    // First of the members: the controls named below are parts of it.
    BasicControlBoard<WindowControl> m_board;
    // The pane's controls all start disabled: a data load enables the set-up, a finished run the results.
    WindowControl& declareDisabled(const char* name) {
        WindowControl start;
        start.enabled = false;
        return m_board.declare(name, std::move(start));
    }

public:
    // Creation: the company-record keys in the browser, empty lists, and the two subscriptions.
    explicit DynamicSegmentationController(SegmentationServices services = {});
    ~DynamicSegmentationController();
    DynamicSegmentationController(const DynamicSegmentationController&) = delete;
    DynamicSegmentationController& operator=(const DynamicSegmentationController&) = delete;
    // The current dataset this window reads when "DataDidChangeNotification" arrives (none given: the
    // application's).
    void setCurrentDataset(std::shared_ptr<const CurrentDataset> dataset) { m_dataset = DatasetSource(std::move(dataset)); }

    void setViewHooks(SegmentationViewHooks hooks) { m_view = std::move(hooks); }
    SegmentationServices& services() { return m_services; }
    // Becomes the pane behind the class getters; result and chart controls and both sections disabled.
    void awakeFromNib();

    // ---- Class-level getters -------------------------------------------------------------------------
    // The pane's rows (the same object for the pane's whole life; null before a pane has awakened).
    static std::shared_ptr<const RowTable> getModelData();
    // The chosen variables; when none is chosen, after the "No Variables Selected!" alert, every variable
    // of the last data load.
    static std::vector<std::string> getSegmentVariables();
    // The variables of a run: the same rule without the alert.
    static std::vector<std::string> runVariables();
    static const std::vector<std::string>& chosenSegmentVariables();
    static const std::vector<std::string>& allSegmentVariables();
    static const std::vector<std::string>& loadedKeyVariables();
    // Forgets the class-level state (tests).
    static void resetClassState();

    // ---- Following the current dataset -----------------------------------------------------------------
    // "DataDidChangeNotification": the workspace's variables and rows, all variables chosen, the working
    // folder emptied, the set-up button enabled and both sections disabled.
    void newDataLoaded();

    // ---- Variable browser and choices ----------------------------------------------------------------
    // The names the browser shows: `keyPathAttributes` sorted by the user's locale without regard to case,
    // "Identifier" and "Observation" (in any case) left out.
    const std::vector<std::string>& browserRows() const { return m_browserRows; }
    // The selected rows, ascending.
    const std::vector<std::size_t>& browserSelection() const { return m_browserSelection; }
    // The user's selection in the browser (positions outside the rows are ignored).
    void setBrowserSelection(std::vector<std::size_t> rows);
    void rowSelected();
    // The variable-list choice: 0 all variables, 1 none, 2 drop the selected variables.
    void refreshTable(int column);
    // The model choice: 0 finite mixture, 1 general mixture.
    int modelSelection() const { return m_modelSelection; }
    void setModelSelection(int row) { m_modelSelection = row; }
    // Enables the options section of the selected model, disables the other one, and says what to do.
    void setupModel();

    // ---- Results (after an engine's run) --------------------------------------------------------------
    void segmentationFinished();
    // Appends the file at `row` of the file list to the output view.
    void displayOutputAndLog(std::size_t row);
    void clearOutput();
    // Deletes every entry of the working folder; one alert per entry that cannot be removed.
    void cleanApplicationHomeDirectory();

    // ---- Charts ---------------------------------------------------------------------------------------
    void loadVariablesForPlotting();
    void selectionPlot();
    void updateCharts();
    // Marks the charts drawn: the first drawing builds them.
    void plotSegments();
    // The refresh button: the chart data computed again from the current choices, and the charts redrawn.
    void refreshGraphs();

    // ---- State read by the window and the tests ------------------------------------------------------
    // The pane's controls by their outlet names (the Qt pane binds a widget to each but the two sections);
    // asking for a name the pane does not have is an InternalError.
    BasicControlBoard<WindowControl>& board() { return m_board; }
    const BasicControlBoard<WindowControl>& board() const { return m_board; }
    const std::vector<std::string>& keyPathAttributes() const { return m_keyPathAttributes; }
    const std::shared_ptr<RowTable>& modelData() const { return m_modelData; }
    bool setupModelButtonEnabled() const { return m_setupModelButtonEnabled; }
    bool preferencesSectionEnabled() const { return m_preferencesSectionEnabled; }
    bool mixModelSectionEnabled() const { return m_mixModelSectionEnabled; }
    bool resultControlsEnabled() const { return m_resultControlsEnabled; }
    const std::vector<std::string>& outputFilelist() const { return m_outputFilelist; }
    const std::vector<SegmentProfile>& segmentAveragesPropData() const { return m_segmentAveragesPropData; }
    const std::shared_ptr<const RowTable>& segmentLabelsData() const { return m_segmentLabelsData; }
    const std::string& outputText() const { return m_outputText; }
    PopUpButton& variablesPopup1() { return m_variablesPopup1; }
    PopUpButton& variablesPopup2() { return m_variablesPopup2; }
    PopUpButton& segmentSelectButton() { return m_segmentSelectButton; }
    SegmentationChartData& chartData() { return m_chart; }
    const SegmentationChartData& chartData() const { return m_chart; }

private:
    DatasetSource m_dataset;
    void reloadBrowser();
    void selectAllBrowserRows();
    void refillChosenVariables();
    void setSectionsEnabled(bool preferences, bool mixModel);
    void setResultControlsEnabled(bool enabled);
    std::vector<std::string> selectedTitles() const;
    SegmentationResults resultsOfSelectedModel() const;
    void listOutputFiles();
    bool resultsHoldUnusableValue(const AverageSegmentsTable& averages) const;
    void computeScattergram();
    void notify(const std::function<void()>& hook) const {
        if (hook) hook();
    }

    SegmentationServices m_services;
    SegmentationViewHooks m_view;
    std::shared_ptr<RowTable> m_modelData;
    std::vector<std::string> m_keyPathAttributes;
    std::vector<std::string> m_browserRows;
    std::vector<std::size_t> m_browserSelection;
    int m_modelSelection = 0;
    bool& m_setupModelButtonEnabled = declareDisabled("setupModelButton").enabled;
    // The two option sections are whole panes, each enabled as one: the window switches them by these.
    bool& m_preferencesSectionEnabled = declareDisabled("tabViewPreferences").enabled;
    bool& m_mixModelSectionEnabled = declareDisabled("tabViewMixModel").enabled;
    // The result controls (the refresh button and the three pop-ups below) are enabled together.
    bool& m_resultControlsEnabled = declareDisabled("mixModelRefreshButton").enabled;
    PopUpButton& m_variablesPopup1 = declareDisabled("variablesPopup1");
    PopUpButton& m_variablesPopup2 = declareDisabled("variablesPopup2");
    PopUpButton& m_segmentSelectButton = declareDisabled("segmentSelectButton");
    std::vector<std::string> m_outputFilelist;
    std::vector<SegmentProfile> m_segmentAveragesPropData;
    std::shared_ptr<const RowTable> m_segmentLabelsData;
    std::string m_outputText;
    SegmentationChartData m_chart;
};

}  // namespace norvatek
