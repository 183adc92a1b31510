#pragma once
// The finite-mixture preferences pane without its widgets. The analyst picks one of seven finite-mixture
// analyses (simulation, bootstrap assessment, a fit with g components, a fit over a range of g,
// discriminant analysis, prediction for new data, allocation of data) and sets what the engine needs for
// it. OK validates the choices of the selected analysis and fills the options record; the engine's run
// reads the record through `finiteMixOptions`.
//
// The pane also keeps the state of its controls: which are enabled for the selected analysis (a table of
// 24 widget rows by 7 analyses), which tabs may be opened, and the steppers, each of which shows one
// number in every control of its row. The Qt pane shows these states and hands the analyst's changes back.

#include "platform/ControlBoard.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"
#include "segmentwindows/SegmentationResults.h"
#include "segmentwindows/WindowControls.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

// A control of the pane: a control of the one vocabulary under the pane's names for what its kinds hold.
// Every kind is this one type, so that one board holds the whole pane: a column of radio buttons keeps
// its row in `selected`, a column of check boxes its cells in `marks`, a stepper or a slider its number
// in `value` (a slider 0 to 100, 50 the middle), a field its text and whether it may be typed in
// (`editable`), a pop-up its items, a check box `on`; a button is only enabled or not.
struct PreferenceControl : ControlState {
    PreferenceControl() = default;
    // A column of `count` check boxes, all off.
    explicit PreferenceControl(std::size_t count) { marks.assign(count, false); }
    // `cells` is the check column's name for `marks`, a reference to this control's own marks. A copy
    // binds its reference to its own marks and an assignment leaves it bound there (the implicit ones
    // would leave a copy's cells naming the original's marks, and a control the board holds is a copy).
    PreferenceControl(const PreferenceControl& other) : ControlState(other) {}
    PreferenceControl& operator=(const PreferenceControl& other) {
        ControlState::operator=(other);
        return *this;
    }
    std::vector<bool>& cells = marks;

    // The selected row, -1 for none.
    int selectedRow() const { return selected.row(); }
    bool anyOn() const;
};
// The kinds, by the names the pane's code reads them by.
using ChoiceMatrix = PreferenceControl;  // a column of radio buttons
using CheckMatrix = PreferenceControl;   // a column of check boxes
using TextField = PreferenceControl;
using Stepper = PreferenceControl;
using CheckBox = PreferenceControl;
using Slider = PreferenceControl;
using Button = PreferenceControl;

// One row of the widget-state table: the controls it names and, per analysis 0 to 6, what choosing that
// analysis does to them ("E" enabled, "D" disabled, "row n" selects row n, "none" deselects every row,
// "off" clears a check box, "editable", "first item" selects the first item of a list, "no item" disables
// a list and clears its selection; an empty cell leaves the control as it is; several separated by ", ").
struct WidgetStateRow {
    std::vector<std::string> controls;
    std::array<std::string, 7> cells;
};
const std::vector<WidgetStateRow>& widgetStateTable();

// The tabs of the pane, by their identifiers.
inline constexpr const char* kSetupTab = "Setup";
inline constexpr const char* kStartingMethodsTab = "Starting Methods";
inline constexpr const char* kCovarianceOutputTab = "Covariance & Output";
inline constexpr const char* kCovarianceOutputOptionsTab = "Covariance & Output Options";
inline constexpr const char* kBootstrapErrorTab = "Bootstrap & Error";
inline constexpr const char* kExtraOptionsTab = "Extra Options";

class PreferenceController {
    // First of the members: the controls below are parts of it.
    BasicControlBoard<PreferenceControl> m_board;
    PreferenceControl& declare(const char* name, PreferenceControl start = {}) {
        return m_board.declare(name, std::move(start));
    }

public:
    // Creation: the empty lists, `variableSubset` 2, the default control values; the pane becomes the
    // record `getFiniteMixturePreferences` returns.
    PreferenceController();
    ~PreferenceController();
    PreferenceController(const PreferenceController&) = delete;
    PreferenceController& operator=(const PreferenceController&) = delete;

    // The pane the engine reads (null before one exists).
    static PreferenceController* getFiniteMixturePreferences();

    // Called after every change of the state the window shows.
    void setControlsChangedHook(std::function<void()> hook) { m_controlsChanged = std::move(hook); }
    // The open panel of the input file: the chosen path, or nothing when the analyst cancelled.
    void setInputFileChooser(std::function<std::optional<std::string>()> chooser) {
        m_chooseInputFile = std::move(chooser);
    }

    // ---- Actions ----------------------------------------------------------------------------------------
    // The defaults, OK and Cancel enabled, Default and Run disabled; observes "DataDidChangeNotification".
    void awakeFromNib();
    // The defaults, the current data's entity and variable counts, OK, Cancel and Default enabled.
    void newDataLoaded();
    void defaultOptions();
    void okOptions();
    void cancelOptions();
    // The analysis choice: the control states of the selected analysis.
    void modelSelection();
    // Whether the tab may be opened with the analysis selected now.
    bool tabViewShouldSelectTabViewItem(const std::string& identifier) const;
    void setInputFileOptions();
    void finiteMixturelSetup();
    // The twelve steppers: each shows its value in every control of its row.
    void fixedStepperDidChange(int value);
    void searchMinStepperDidChange(int value);
    void searchMaxStepperDidChange(int value);
    void pctDataStepperDidChange(int value);
    void kmeansStepperDidChange(int value);
    void randomStartStepperDidChange(int value);
    void startEMStepperDidChange(int value);
    void finalEMStepperDidChange(int value);
    void bootstrapGValueStepperDidChange(int value);
    void bootstrapNbReplicationsStepperDidChange(int value);
    void bootstrapLevelStepperDidChange(int value);
    void seNbReplicationsStepperDidChange(int value);

    // The Run button: the finite-mixture run on the segmentation pane's rows and chosen variables with
    // this record. The counts the run used come back into the entity and variable fields; a run the
    // analyst stopped leaves none of its files in the working folder.
    void runPreferences(ZoridStatDistributions& statistics);
    // The finite-mixture engine's last results as the segmentation pane reads them.
    static SegmentationResults finiteMixtureResults();

    // The record as the engine takes it: the estimation method as the engine numbers it (row + 1), the
    // seeds of the three lists, the texts of the fields.
    FiniteMixOptions finiteMixOptions() const;

    // Every control of the pane by its name (the Qt pane binds one widget to each name it shows); asking
    // for a name the pane does not have is an InternalError.
    BasicControlBoard<PreferenceControl>& board() { return m_board; }

    // ---- The options record -----------------------------------------------------------------------------
    long analysisModel = 2;
    long covariance = 2;
    long initialInt = 3;
    long estimationMethod = 3;   // the selected row of the standard-error methods
    long bootstrapSEMethod = 0;  // 1 test, 2 standard errors, 3 both; 0 none
    long bootstrapReplications = 0;
    long seReplications = 0;
    long bootstrapTestReplications = 0;
    long ng0 = 3;
    long ng1 = 0;
    long levelSignificance = 0;
    long kmeansStart = 10;
    long randomStart = 10;
    long variableSubset = 2;
    bool extraOptionsFlag = false;
    std::vector<long> extraOptionsArray;
    double startEMTolerance = 0.0, startEMIterations = 0.0;
    double finalEMTolerance = 0.0, finalEMIterations = 0.0;
    double spaceEfficiency = 0.0;
    std::string inputOptionsFile;
    std::vector<long> isuStandardArray, isHierArray;
    std::vector<double> betaArray;
    // Not read by the engine.
    long seedX = 0, seedY = 0, seedZ = 0;
    long pctData = 0;
    double betaFlexible = 0.0;
    bool errorFlag = false;
    long alertReturn = 1;  // 1000 + the index of the last alert's button
    int modelFixed = 0, modelSMinG = 0, modelSMaxG = 0, modelPD = 0, modelKM = 0, modelRS = 0;
    int modelEMStMax = 0, modelEMFinMax = 0, modelBSGVal = 0, modelBSRep = 0, modelBSPVAL = 0, modelSERep = 0;

    // ---- Controls --------------------------------------------------------------------------------------
    // The board's, each declared there under its own name; a control stays where it is while the board
    // lives, so each member names it for good.
    ChoiceMatrix &setupMatrix = declare("setupMatrix"), &fixedSearchRadio = declare("fixedSearchRadio"),
                 &covarianceMatrix = declare("covarianceMatrix"), &initialMatrix = declare("initialMatrix"),
                 &estimationMethodMatrix = declare("estimationMethodMatrix"),
                 &spaceEfficiencyMatrix = declare("spaceEfficiencyMatrix"),
                 &outputMatrix = declare("outputMatrix"), &progressMatrix = declare("progressMatrix");
    CheckMatrix &hierarchicalMethodsMatrix = declare("hierarchicalMethodsMatrix", PreferenceControl(7)),
                &extraOptionsMatrix = declare("extraOptionsMatrix", PreferenceControl(10));
    TextField &entitiesText = declare("entitiesText"), &variablesText = declare("variablesText"),
              &fixedText = declare("fixedText"), &searchMinText = declare("searchMinText"),
              &searchMaxText = declare("searchMaxText"), &pctDataText = declare("pctDataText"),
              &pctDataGroupingText = declare("pctDataGroupingText"), &kmeansText = declare("kmeansText"),
              &randomStartText = declare("randomStartText"),
              &startToleranceText = declare("startToleranceText"),
              &startMaxIterationText = declare("startMaxIterationText"),
              &finalToleranceText = declare("finalToleranceText"),
              &finalMaxIterationText = declare("finalMaxIterationText"),
              &bootstrapKMText = declare("bootstrapKMText"), &bootstrapRSText = declare("bootstrapRSText"),
              &bootstrapGG1Text = declare("bootstrapGG1Text"),
              &bootstrapReplicationsText = declare("bootstrapReplicationsText"),
              &seReplicationsText = declare("seReplicationsText"),
              &levelSignificanceText = declare("levelSignificanceText"), &outputFile = declare("outputFile"),
              &betaFlexibleSorText = declare("betaFlexibleSorText"), &tNUValueText = declare("tNUValueText");
    Stepper &fixedStepper = declare("fixedStepper"), &searchMinStepper = declare("searchMinStepper"),
            &searchMaxStepper = declare("searchMaxStepper"), &pctDataStepper = declare("pctDataStepper"),
            &pctDataGroupingStepper = declare("pctDataGroupingStepper"),
            &kmeansStepper = declare("kmeansStepper"), &randomStartStepper = declare("randomStartStepper"),
            &startEMIterationsStepper = declare("startEMIterationsStepper"),
            &finalEMIterationsStepper = declare("finalEMIterationsStepper"),
            &bootstrapKMStepper = declare("bootstrapKMStepper"),
            &bootstrapRSStepper = declare("bootstrapRSStepper"),
            &bootstrapGG1Stepper = declare("bootstrapGG1Stepper"),
            &bootstrapReplicationsStepper = declare("bootstrapReplicationsStepper"),
            &seReplicationsStepper = declare("seReplicationsStepper"),
            &levelSignificanceStepper = declare("levelSignificanceStepper");
    CheckBox &bootstrapCheckbox = declare("bootstrapCheckbox"),
             &standardErrorCheckbox = declare("standardErrorCheckbox"),
             &kmeansCheckbox = declare("kmeansCheckbox"),
             &randomStartCheckbox = declare("randomStartCheckbox"),
             &bootstrapKMCheckbox = declare("bootstrapKMCheckbox"),
             &bootstrapRSCheckbox = declare("bootstrapRSCheckbox"),
             &hierarchicalTestCheckbox = declare("hierarchicalTestCheckbox"),
             &pvalueStoppingCheckBox = declare("pvalueStoppingCheckBox"),
             &setupExtraOptionsCheckbox = declare("setupExtraOptionsCheckbox");
    Slider &nearestNeigborSlider = declare("nearestNeigborSlider"),
           &furthestNeigborSlider = declare("furthestNeigborSlider"),
           &groupAverageSlider = declare("groupAverageSlider"), &medianSlider = declare("medianSlider"),
           &centroidSlider = declare("centroidSlider"),
           &flexibleSortingSlider = declare("flexibleSortingSlider"),
           &wardsMethodSlider = declare("wardsMethodSlider");
    PreferenceControl &seedXCombobox = declare("seedXCombobox"), &seedYCombobox = declare("seedYCombobox"),
                      &seedZCombobox = declare("seedZCombobox"),
                      &tNUEstimationMethod = declare("tNUEstimationMethod");
    // The input file: a path control beside the board (it may hold no path).
    PathControl inputFile;
    Button &okButton = declare("okButton"), &cancelButton = declare("cancelButton"),
           &defaultButton = declare("defaultButton"), &runPreferencesButton = declare("runPreferencesButton"),
           &selectInputFileButton = declare("selectInputFileButton");

private:
    // A refusal: the alert with "Cancel" and "Retry" (or the given buttons), `errorFlag` set and the
    // button code kept.
    void refuse(const std::string& message, const std::string& informative,
                std::vector<std::string> buttons = {"Cancel", "Retry"});
    int showAlert(const std::string& message, const std::string& informative,
                  std::vector<std::string> buttons);
    // Nothing when the input file's field names a regular file (kept as `inputOptionsFile`); else the
    // refusal's informative text: where to give it, or what the entry is when it is no file.
    std::optional<std::string> inputPathRefusal();
    void simulateNormalMixtureOptions();
    void bootstrapAssessmentOptions();
    void specifiedGComponentNormalOptions();
    void automaticGroupingOptions();
    void rangeGComponentNormalOptions();
    void discriminantAnalysisOptions();
    void dataAllocationOptions();
    void newDataPredictionOptions();
    void modifyExtraOptions();
    void tComponentOptions();
    void afterFailedOk();
    void applyWidgetState(const std::string& name, const std::string& cell);
    void showStepper(int value, std::initializer_list<Stepper*> steppers,
                     std::initializer_list<TextField*> fields);
    void changed() const {
        if (m_controlsChanged) m_controlsChanged();
    }

    std::function<void()> m_controlsChanged;
    std::function<std::optional<std::string>()> m_chooseInputFile;
    bool m_observing = false;
};

}  // namespace norvatek
