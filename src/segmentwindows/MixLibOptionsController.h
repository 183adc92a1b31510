#pragma once
// The mixture-model options pane without its widgets: the kind of analysis, the numbers of clusters to
// try, up to two estimation strategies of up to two algorithms each, up to two model types and two
// selection criteria, the optional weight, partition and initialisation files, and a reference browser
// of every choice list. OK prepares the data file, stores the choices in the options dictionary and
// writes the keyword input file; Run hands that file to the mixture library, attaches each observation's
// segment, writes the keys file, averages the segments and announces the end of the run.
//
// The choice lists come from the resource "InitInfo" (type "dict") and the defaults from
// "InputModelsFile" (type "plist"). Every file of a run goes into the working folder, named with the day
// ("d-MMM-yy"), through a temporary file and a rename.

#include "segmentwindows/SegmentationResults.h"
#include "segmentwindows/WindowControls.h"
#include "workspace/RowTable.h"

#include "platform/ControlBoard.h"
#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvatek {

class MixLib;

class MixLibOptionsController {
    // First of the members: the controls below are parts of it.
    BasicControlBoard<WindowControl> m_board;
    WindowControl& declare(const char* name, WindowControl start = {}) {
        return m_board.declare(name, std::move(start));
    }
    static WindowControl disabled() {
        WindowControl control;
        control.enabled = false;
        return control;
    }
    static WindowControl firstRowSelected() {
        WindowControl control;
        control.selected = 0;
        return control;
    }

public:
    MixLibOptionsController();
    ~MixLibOptionsController();
    MixLibOptionsController(const MixLibOptionsController&) = delete;
    MixLibOptionsController& operator=(const MixLibOptionsController&) = delete;

    // The resources, the pop-ups and the property-list defaults; observes "DataDidChangeNotification".
    void awakeFromNib();
    // Called after every change of the state the window shows.
    void setControlsChangedHook(std::function<void()> hook) { m_controlsChanged = std::move(hook); }
    // The clock that dates the files (seconds since 1970); the system clock by default.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    // ---- Actions ----------------------------------------------------------------------------------------
    void newDataLoaded();
    void okOptions();
    void cancelOptions();
    // With `fromButton` the fixed defaults of the sections; without, the property-list defaults.
    void defaultOptions(bool fromButton);
    void setupAnalysisOptions();
    void setGroupStrategiesOptions();
    void setAlgorithmOptions();
    void setCriterionModelOptions();
    void setOutputOptions() {}
    void modelSelectionDidChange(int row);
    void mixModelRun();
    // The nine steppers: each stores its value and shows it in the stepper and its field.
    void clustersStepperDidChange(int value);
    void cluster1StepperDidChange(int value);
    void cluster2StepperDidChange(int value);
    void cluster3StepperDidChange(int value);
    void strategiesStepperDidChange(int value);
    void strategy1AlgorithmStepperDidChange(int value);
    void strategy2AlgorithmStepperDidChange(int value);
    void criteriaStepperDidChange(int value);
    void numberModelsStepperDidChange(int value);
    // A count the pane shows as a field with a stepper beside it: their names, the range the stepper runs
    // over, the number both show and the stepper's action.
    struct CountControl {
        const char* field;
        const char* stepper;
        int minimum, maximum;
        int MixLibOptionsController::*count;
        void (MixLibOptionsController::*stepperDidChange)(int);
    };
    // The nine counts, in the order the pane shows them.
    static const std::vector<CountControl>& countControls();
    // The user has left a count's field: a whole number in the count's range becomes the count, shown by
    // the stepper too; a field emptied stays empty; anything else is refused, and the field shows the count
    // again. False when refused. OK takes every field so first, so that the number shown is the number used.
    bool countFieldDidChange(const std::string& field);

    // ---- Browser of the choice lists ----------------------------------------------------------------------
    const std::vector<std::string>& keysIdentifiers() const { return _keysIdentifiers; }
    // The list under the key selected in column 0, sorted by the user's locale without regard to case.
    std::vector<std::string> browserColumn1() const;
    std::optional<std::size_t> browserSelectedKey;
    // A row of column 1 was selected: a diagnostic line names it.
    void rowSelected(std::size_t row);

    // ---- Data file, keyword file, run ---------------------------------------------------------------------
    enum class Preparation { Refused, Prepared };
    // Prepares the data file; `Refused` (after its alert) when fewer than two variables are chosen. A
    // dataset without rows, or a data file that cannot be written, leaves `dataFile` without a path.
    Preparation mixModelSetup();
    void createModelingDataDict(const std::vector<std::string>& variables);
    enum class WriteOutcome { Written, Cancelled, Failed };
    // Writes the options snapshot and the keyword file and makes the latter `_selectedModel`.
    WriteOutcome writeModelFile();
    // The day's text of the file names ("5-Mar-14").
    std::string dateText() const;

    // ---- Class-level tables of the last run -------------------------------------------------------------
    static std::shared_ptr<const AverageSegmentsTable> getAverageSegments();
    static std::shared_ptr<const RowTable> getKeysDataSegments();
    static SegmentationResults results() { return {getAverageSegments(), getKeysDataSegments()}; }
    static void resetClassState();

    // ---- The state the window shows ---------------------------------------------------------------------
    platform::JsonValue models;
    platform::JsonValue defaultInputModels;
    platform::JsonValue activeInputModels;
    std::vector<std::string> strategyInitTypes, algorithms, stopRules;
    std::vector<std::string> _keysIdentifiers;
    int modelGroups = 0, modelGroup1 = 0, modelGroup2 = 0, modelGroup3 = 0;
    int modelStrategies = 0, modelStrategy1 = 0, modelStrategy2 = 0;
    int modelCriteria = 0, modelModels = 0;

    // Every control the pane shows, by its outlet name (the Qt pane binds one widget to each); asking for a
    // name the pane does not have is an InternalError. The members below are the board's controls.
    BasicControlBoard<WindowControl>& board() { return m_board; }
    const BasicControlBoard<WindowControl>& board() const { return m_board; }

    // The analysis kind: the selected row of its choice.
    Selection& analysisModel = declare("choiceAnalysisMatrix", firstRowSelected()).selected;
    // The steppers' own values (each mirrors its field after an update).
    int& clustersStepper = declare("clustersStepper").value;
    int& cluster1Stepper = declare("cluster1Stepper").value;
    int& cluster2Stepper = declare("cluster2Stepper").value;
    int& cluster3Stepper = declare("cluster3Stepper").value;
    int& strategiesStepper = declare("strategiesStepper").value;
    int& strategy1AlgorithmStepper = declare("strategy1AlgorithmStepper").value;
    int& strategy2AlgorithmStepper = declare("strategy2AlgorithmStepper").value;
    int& criteriaStepper = declare("criteriaStepper").value;
    int& numberModelsStepper = declare("numberModelsStepper").value;
    // Text fields.
    std::string& entitiesText = declare("entitiesText").text;
    std::string& variablesText = declare("variablesText").text;
    std::string& numberClusterText = declare("numberClusterText").text;
    std::string& cluster1Text = declare("cluster1Text").text;
    std::string& cluster2Text = declare("cluster2Text").text;
    std::string& cluster3Text = declare("cluster3Text").text;
    std::string& strategiesText = declare("strategiesText").text;
    std::string& strategy1AlgorithmText = declare("strategy1AlgorithmText").text;
    std::string& strategy2AlgorithmText = declare("strategy2AlgorithmText").text;
    std::string& numberCriteriaText = declare("numberCriteriaText").text;
    std::string& numberModelsText = declare("numberModelsText").text;
    std::string& qualitativeModalityText = declare("qualitativeModalityText").text;
    std::string& strategy1Algorithm1StopValue = declare("strategy1Algorithm1StopValue").text;
    std::string& strategy1Algorithm2StopValue = declare("strategy1Algorithm2StopValue").text;
    std::string& strategy2Algorithm1StopValue = declare("strategy2Algorithm1StopValue").text;
    std::string& strategy2Algorithm2StopValue = declare("strategy2Algorithm2StopValue").text;
    std::string& strategy1Algorithm1Epsilon = declare("strategy1Algorithm1Epsilon").text;
    std::string& strategy1Algorithm2Epsilon = declare("strategy1Algorithm2Epsilon").text;
    std::string& strategy2Algorithm1Epsilon = declare("strategy2Algorithm1Epsilon").text;
    std::string& strategy2Algorithm2Epsilon = declare("strategy2Algorithm2Epsilon").text;
    // Pop-ups.
    PopUpButton& strategy1InitType = declare("strategy1InitType");
    PopUpButton& strategy2InitType = declare("strategy2InitType");
    PopUpButton& strategy1Algorithm1 = declare("strategy1Algorithm1");
    PopUpButton& strategy1Algorithm2 = declare("strategy1Algorithm2");
    PopUpButton& strategy2Algorithm1 = declare("strategy2Algorithm1");
    PopUpButton& strategy2Algorithm2 = declare("strategy2Algorithm2");
    PopUpButton& strategy1Algorithm1StopRule = declare("strategy1Algorithm1StopRule");
    PopUpButton& strategy1Algorithm2StopRule = declare("strategy1Algorithm2StopRule");
    PopUpButton& strategy2Algorithm1StopRule = declare("strategy2Algorithm1StopRule");
    PopUpButton& strategy2Algorithm2StopRule = declare("strategy2Algorithm2StopRule");
    PopUpButton& model1 = declare("model1");
    PopUpButton& model2 = declare("model2");
    PopUpButton& criterion1 = declare("criterion1");
    PopUpButton& criterion2 = declare("criterion2");
    // Path controls; `dataFile` only holds the data file the pane writes.
    PathControl& weightFile = declare("weightFile");
    PathControl& initFile = declare("initFile");
    PathControl& partitionFile = declare("partitionFile");
    PathControl& dataFile = declare("dataFile");
    bool& okButtonEnabled = declare("okButton", disabled()).enabled;
    bool& cancelButtonEnabled = declare("cancelButton", disabled()).enabled;
    bool& defaultButtonEnabled = declare("defaultButton", disabled()).enabled;
    bool& runMixButtonEnabled = declare("runMixButton", disabled()).enabled;
    // The progress bar runs (the pane shows it; it takes no edits).
    bool progressSegmentAnimating = false;
    std::string dataPathString;
    std::string _selectedModel;

    // ---- The run's data ----------------------------------------------------------------------------------
    std::shared_ptr<const RowTable> segmentModelData;
    std::vector<std::string> segmentVariables;
    // Observation key -> the texts of its segmentation values; after a run its segment is appended.
    std::unordered_map<std::string, std::vector<std::string>> mixModelDict;
    std::string filePathModel;
    std::unique_ptr<MixLib> mixLibControl;
    // The seed of the next runs (none: each run seeds itself from the clock); the library writes the seed a
    // run used next to its result files.
    std::optional<std::uint64_t> mixtureSeed;

private:
    struct AlgorithmControls {
        PopUpButton& algorithm;
        PopUpButton& stopRule;
        std::string& stopValue;
        std::string& epsilon;
    };
    AlgorithmControls algorithmControls(int strategy, int algorithm);
    void loadPropertyListDefaults();
    void fillPopUps();
    void storeOptions();
    void storeStrategy(int strategy, const std::string& countText, const PopUpButton& initType);
    void updateClusters();
    void updateCluster1();
    void updateCluster2();
    void updateCluster3();
    void updateStrategies();
    void updateStrategy1();
    void updateStrategy2();
    void updateCriteria();
    void updateModels();
    std::string observationKey(std::size_t row) const;
    bool writeDataFile(const std::string& path);
    bool writeToKeysFile(const std::string& path);
    void findAveragesSegments();
    void attachSegments();
    void endRun(const char* status);
    bool reportWriteFailure(const std::string& path, const std::optional<std::string>& failure) const;
    void changed() const {
        if (m_controlsChanged) m_controlsChanged();
    }

    std::function<void()> m_controlsChanged;
    std::function<double()> m_clock;
    bool m_observing = false;
};

}  // namespace norvatek
