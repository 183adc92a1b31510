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

#include "segmentation/finitemixture/FiniteMixEngine.h"
#include "segmentwindows/SegmentationResults.h"
#include "segmentwindows/WindowControls.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace norvatek {

// A column of radio buttons: the selected row, or none.
struct ChoiceMatrix {
    explicit ChoiceMatrix(int rowCount) : rows(rowCount) {}
    int rows = 0;
    std::optional<int> selected;
    bool enabled = true;
    // The selected row, -1 for none.
    int selectedRow() const { return selected ? *selected : -1; }
};

// A column of check boxes.
struct CheckMatrix {
    explicit CheckMatrix(std::size_t rowCount) : cells(rowCount, false) {}
    std::vector<bool> cells;
    bool enabled = true;
    bool anyOn() const;
};

struct TextField {
    std::string text;
    bool enabled = true;
    bool editable = true;
};

struct Stepper {
    int value = 0;
    bool enabled = true;
};

struct CheckBox {
    bool on = false;
    bool enabled = true;
};

struct Slider {
    int value = 0;  // 0 to 100; 50 is the middle
    bool enabled = true;
};

struct Button {
    bool enabled = true;
};

// Any control of the pane, looked up by its name.
using ControlRef = std::variant<ChoiceMatrix*, CheckMatrix*, TextField*, Stepper*, CheckBox*, Slider*,
                                PopUpButton*, PathControl*, Button*>;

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

    // Any control by its name; nothing for an unknown name.
    std::optional<ControlRef> control(const std::string& name);
    // The names of every control (the Qt pane builds one widget per name it shows).
    std::vector<std::string> controlNames() const;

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

    // ---- Controls ---------------------------------------------------------------------------------------
    ChoiceMatrix setupMatrix{7}, fixedSearchRadio{2}, covarianceMatrix{4}, initialMatrix{4},
        estimationMethodMatrix{4}, spaceEfficiencyMatrix{3}, outputMatrix{2}, progressMatrix{2};
    CheckMatrix hierarchicalMethodsMatrix{7}, extraOptionsMatrix{10};
    TextField entitiesText, variablesText, fixedText, searchMinText, searchMaxText, pctDataText,
        pctDataGroupingText, kmeansText, randomStartText, startToleranceText, startMaxIterationText,
        finalToleranceText, finalMaxIterationText, bootstrapKMText, bootstrapRSText, bootstrapGG1Text,
        bootstrapReplicationsText, seReplicationsText, levelSignificanceText, outputFile, betaFlexibleSorText,
        tNUValueText;
    Stepper fixedStepper, searchMinStepper, searchMaxStepper, pctDataStepper, pctDataGroupingStepper,
        kmeansStepper, randomStartStepper, startEMIterationsStepper, finalEMIterationsStepper,
        bootstrapKMStepper, bootstrapRSStepper, bootstrapGG1Stepper, bootstrapReplicationsStepper,
        seReplicationsStepper, levelSignificanceStepper;
    CheckBox bootstrapCheckbox, standardErrorCheckbox, kmeansCheckbox, randomStartCheckbox,
        bootstrapKMCheckbox, bootstrapRSCheckbox, hierarchicalTestCheckbox, pvalueStoppingCheckBox,
        setupExtraOptionsCheckbox;
    Slider nearestNeigborSlider, furthestNeigborSlider, groupAverageSlider, medianSlider, centroidSlider,
        flexibleSortingSlider, wardsMethodSlider;
    PopUpButton seedXCombobox, seedYCombobox, seedZCombobox, tNUEstimationMethod;
    PathControl inputFile;
    Button okButton, cancelButton, defaultButton, runPreferencesButton, selectInputFileButton;

private:
    // A refusal: the alert with "Cancel" and "Retry" (or the given buttons), `errorFlag` set and the
    // button code kept.
    void refuse(const std::string& message, const std::string& informative,
                std::vector<std::string> buttons = {"Cancel", "Retry"});
    int showAlert(const std::string& message, const std::string& informative,
                  std::vector<std::string> buttons);
    bool inputPathAccepted();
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
    std::map<std::string, ControlRef> m_controls;
    bool m_observing = false;
};

}  // namespace norvatek
