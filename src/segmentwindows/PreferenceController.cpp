/*
 * Turns the controls of a set-up pane into a checked record of options, hands that record to a
 * mixture-model run and collects what the run produced. Pressing OK reads the controls, picks one
 * validation by the selected analysis and adds the extra options. Success or failure travels
 * through errorFlag and alertReturn, not through return values. A table of short text commands
 * sets the state of the controls for the selected analysis. A run needs an accepted OK first,
 * because several parts of the record, such as the arrays, are filled only there, while others are
 * read from the controls when the run starts.
 */
#include "segmentwindows/PreferenceController.h"

#include "segmentation/InputFiles.h"

#include "platform/Alert.h"
#include "platform/FieldNumber.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "segmentation/finitemixture/SegmentationRun.h"
#include "segmentwindows/DynamicSegmentationController.h"
#include "segmentwindows/Messages.h"
#include "workspace/Notifications.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace norvatek {

namespace msg = segmentwinmsg;

namespace {

// Holds the one pointer to the pane now in use. It returns a reference so that the constructor and
// the destructor can assign through it, and the function-local static is set up on first use,
// whatever the order in which other statics are built.
PreferenceController*& currentPreferences() {
    static PreferenceController* pane = nullptr;
    return pane;
}

std::string numberText(int value) {
    return std::to_string(value);
}

// A field the OK has checked: its number, 0 when it is empty.
double realValue(const std::string& text) {
    // When readNumber yields no value the result is 0, so a caller cannot tell an empty field from
    // a typed 0.
    return platform::readNumber(text, platform::NumberRule::Whole).value_or(0.0);
}

namespace fs = std::filesystem;

// The entries of the working folder with their times and sizes.
using FolderState = std::map<std::string, std::pair<fs::file_time_type, std::uintmax_t>>;

// Takes a snapshot that runPreferences compares with a later one. Only direct entries are listed,
// by name. A folder that cannot be opened gives an empty map, because the iterator built with an
// error code is then the end iterator.
FolderState folderState(const fs::path& folder) {
    FolderState state;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code ignored;
        // Errors on one entry are swallowed so that a file vanishing in the middle of the listing
        // does not stop the snapshot. Anything but a regular file counts with size 0, so a
        // subfolder is compared by its time alone.
        state[entry.path().filename().string()] = {
            entry.last_write_time(ignored), entry.is_regular_file(ignored) ? entry.file_size(ignored) : 0};
    }
    return state;
}

// The seed a seed pop-up shows, 0 when none is selected.
long seedOf(const ControlState& seeds) {
    return integerValue(seeds.selectedTitle().value_or(""));
}

// The alerts answer with the index of the button; the record keeps 1000 + that index.
constexpr long kFirstButton = 1000;

}  // namespace

bool PreferenceControl::anyOn() const {
    return std::find(marks.begin(), marks.end(), true) != marks.end();
}

// Each row pairs control names with seven cells, one per analysis, and a cell is a comma-separated
// list of commands that applyWidgetState carries out. "row 1, E" selects index 1 and enables the
// control. An empty cell changes nothing, so the control keeps the state that the previous
// analysis or the user left. A new row needs all seven cells, since modelSelection indexes them by
// analysis.
const std::vector<WidgetStateRow>& widgetStateTable() {
    // Analyses: 0 simulation, 1 bootstrap, 2 specified g, 3 range of g, 4 discriminant, 5 prediction,
    // 6 allocation. The discriminant analysis keeps its output file open: its validation requires one.
    static const std::vector<WidgetStateRow> table = {
        {{"fixedSearchRadio"}, {"row 0", "D", "row 0", "row 1, D", "row 0, D", "row 0", "row 0"}},
        {{"fixedText"}, {"editable", "D", "editable, E", "D", "E", "E", "E"}},
        {{"fixedStepper"}, {"E", "D", "E", "D", "E", "E", "E"}},
        {{"searchMinText", "searchMinStepper", "searchMaxText", "searchMaxStepper"},
         {"D", "D", "D", "E", "D", "D", "D"}},
        {{"pctDataText"}, {"D", "D", "E", "E", "D", "D", "D"}},
        {{"defaultButton"}, {"E", "E", "E", "E", "E", "E", "E"}},
        {{"covarianceMatrix"},
         {"none, E", "none, E", "row 1, E", "row 1, E", "row 1, E", "none, D", "none, D"}},
        {{"initialMatrix"}, {"", "", "row 2, E", "row 2", "", "", ""}},
        {{"kmeansCheckbox", "kmeansText", "kmeansStepper", "randomStartCheckbox", "randomStartText",
          "randomStartStepper"},
         {"", "", "E", "", "", "", ""}},
        {{"hierarchicalTestCheckbox"}, {"", "", "off, E", "off, E", "", "", ""}},
        {{"hierarchicalMethodsMatrix"}, {"", "", "none, E", "none, E", "", "", ""}},
        {{"bootstrapCheckbox"}, {"", "E", "", "", "", "", "D"}},
        {{"bootstrapKMText", "bootstrapKMStepper", "bootstrapRSText", "bootstrapRSStepper"},
         {"", "E", "", "E", "", "", ""}},
        {{"standardErrorCheckbox"}, {"", "E", "", "off, D", "", "", ""}},
        {{"estimationMethodMatrix"}, {"", "none, E", "", "none, D", "", "", ""}},
        {{"seReplicationsText", "seReplicationsStepper"}, {"", "", "", "E", "", "", ""}},
        {{"pvalueStoppingCheckBox", "levelSignificanceText", "levelSignificanceStepper"},
         {"", "", "", "E", "", "", "D"}},
        {{"inputFile"}, {"E", "E", "D", "D", "E", "E", "E"}},
        {{"selectInputFileButton"}, {"E", "E", "E", "", "E", "E", "E"}},
        {{"outputFile"}, {"E", "E", "D", "D", "E", "E", "E"}},
        {{"outputMatrix"}, {"", "", "E", "E", "E", "D", "D"}},
        {{"progressMatrix"}, {"", "", "E", "E", "E", "D", "D"}},
        {{"setupExtraOptionsCheckbox"}, {"E", "E", "E", "E", "E", "E", "D"}},
        {{"seedXCombobox", "seedYCombobox", "seedZCombobox"},
         {"E, first item", "E, first item", "E, first item", "E, first item", "D, no item", "D, no item",
          "D, no item"}},
    };
    return table;
}

PreferenceController::PreferenceController() {
    // The pane built last becomes the current one, even when an earlier pane still exists.
    currentPreferences() = this;
    // The contents the window description gives the controls.
    seedXCombobox.items = {"1971", "1234", "4567", "7890"};
    seedYCombobox.items = {"32", "4321", "6543", "987"};
    seedZCombobox.items = {"7000", "2718", "3141", "1618"};
    // The order matters: tComponentOptions tests the selected index, and entries 0 to 2 need a
    // list of values while entry 3 does not. finiteMixOptions also passes the index on.
    tNUEstimationMethod.items = {"Fixed degrees of freedom", "Estimated, one per component",
                                 "Estimated, common to all components", "Estimated from moments"};
    // Text and stepper are written in pairs here and must show the same number. defaultOptions
    // does not restore the search range, the replications, the significance level or the
    // tolerances, so these first values stay until someone edits them.
    searchMinText.text = "2";
    searchMaxText.text = "5";
    searchMinStepper.value = 2;
    searchMaxStepper.value = 5;
    bootstrapGG1Text.text = "2";
    bootstrapGG1Stepper.value = 2;
    bootstrapReplicationsText.text = "99";
    bootstrapReplicationsStepper.value = 99;
    seReplicationsText.text = "50";
    seReplicationsStepper.value = 50;
    levelSignificanceText.text = "5";
    levelSignificanceStepper.value = 5;
    startToleranceText.text = "0.000001";
    finalToleranceText.text = "0.000001";
    startMaxIterationText.text = "500";
    finalMaxIterationText.text = "500";
    startEMIterationsStepper.value = 500;
    finalEMIterationsStepper.value = 500;
    betaFlexibleSorText.text = "0";
    spaceEfficiencyMatrix.selected = 0;
    outputMatrix.selected = 0;
    progressMatrix.selected = 0;
}

PreferenceController::~PreferenceController() {
    // The registered callbacks capture this, so they have to be gone before the object is.
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserver(this);
    // A pane built later may already have taken the place. Only the pane that still holds it
    // clears the pointer, otherwise the newer one would be lost.
    if (currentPreferences() == this) currentPreferences() = nullptr;
}

// Gives null before the first pane exists and after the current one is destroyed, so callers have
// to test the result.
PreferenceController* PreferenceController::getFiniteMixturePreferences() {
    return currentPreferences();
}

// ---- Creation and data --------------------------------------------------------------------------------

void PreferenceController::awakeFromNib() {
    // Has to come before modelSelection, which reads the row of setupMatrix that is set here.
    defaultOptions();
    // The controls start as the default analysis wants them.
    modelSelection();
    // Set after modelSelection, because the table enables the default button for every analysis
    // and would undo the state wanted at the start.
    okButton.enabled = cancelButton.enabled = true;
    defaultButton.enabled = runPreferencesButton.enabled = false;
    // A second call must not register the callbacks twice, or each data change would be handled
    // twice.
    if (!m_observing) {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
        // A new choice of variables only refreshes the count, while new data resets the set-up
        // through newDataLoaded.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kSegmentVariablesDidChange, [this](const platform::Notification&) {
                variablesText.text = std::to_string(DynamicSegmentationController::runVariables().size());
                changed();
            });
        m_observing = true;
    }
    changed();
}

// Drops the choices made for the earlier data before it counts the new rows. The run button goes
// off, so OK has to accept a set-up again before a run.
void PreferenceController::newDataLoaded() {
    defaultOptions();
    const auto rows = DynamicSegmentationController::getModelData();
    // Without data the count is 0, which the validations refuse because they ask for more than 0
    // entities.
    entitiesText.text = std::to_string(rows ? rows->rowCount() : 0);
    // Counted without asking: a data change is no moment for the question about the variables.
    variablesText.text = std::to_string(DynamicSegmentationController::runVariables().size());
    // defaultOptions has just turned the default button off, so this line has to follow it.
    okButton.enabled = cancelButton.enabled = defaultButton.enabled = true;
    runPreferencesButton.enabled = false;
    changed();
}

// Puts back the analysis with a specified number of components, 3 components, and 10 k-means and
// 10 random starts. Where a stepper has a DidChange method it goes through that, so that text,
// stepper and model value agree. The input file, the output file, the tolerances and the marks of
// the extra options are left alone.
void PreferenceController::defaultOptions() {
    estimationMethod = 3;
    ng0 = 3;
    setupMatrix.selected = 2;
    analysisModel = 2;
    fixedSearchRadio.selected = 0;
    fixedText.editable = fixedText.enabled = fixedStepper.enabled = true;
    searchMaxText.enabled = searchMaxStepper.enabled = searchMinText.enabled = searchMinStepper.enabled =
        false;
    pctDataText.enabled = true;
    fixedStepperDidChange(static_cast<int>(ng0));
    bootstrapCheckbox.on = standardErrorCheckbox.on = false;
    covarianceMatrix.selected = 1;
    // Kept as row + 1, the same rule okOptions uses: row 1 gives 2. initialInt below follows it
    // too, with row 2 giving 3.
    covariance = 2;
    kmeansStart = 10;
    randomStart = 10;
    initialMatrix.selected = 2;
    initialInt = 3;
    // Also writes the bootstrap fields, so both places show 10, which is the lowest count the
    // bootstrap checks accept.
    kmeansStepperDidChange(static_cast<int>(kmeansStart));
    randomStartStepperDidChange(static_cast<int>(randomStart));
    pctDataText.text = "67";
    pctDataStepperDidChange(67);
    kmeansCheckbox.on = randomStartCheckbox.on = true;
    // Goes back to the first item of each list, 1971, 32 and 7000. All three are above 0, as the
    // simulation requires.
    for (PreferenceControl* seeds : {&seedXCombobox, &seedYCombobox, &seedZCombobox})
        if (!seeds->items.empty()) seeds->selected = 0;
    estimationMethodMatrix.selected = 3;
    estimationMethod = 3;
    progressMatrix.selected = 0;
    setupExtraOptionsCheckbox.on = false;
    okButton.enabled = cancelButton.enabled = true;
    // Callers that want the default button on have to set it after this call, as newDataLoaded,
    // cancelOptions and afterFailedOk do.
    defaultButton.enabled = runPreferencesButton.enabled = false;
    changed();
}

// ---- Alerts ---------------------------------------------------------------------------------------------

int PreferenceController::showAlert(const std::string& message, const std::string& informative,
                                    std::vector<std::string> buttons) {
    // The offset keeps the answers apart from the 1 that okOptions stores before any alert is
    // shown. The second button, for instance, comes back as 1001.
    return static_cast<int>(kFirstButton) + platform::alert(message, informative, std::move(buttons));
}

// Records the failure and the button pressed. The result is void, so a validation can write
// "return refuse(...)" and stop in one statement. The answer matters later: in afterFailedOk the
// first button resets the set-up, any other keeps the controls for a retry.
void PreferenceController::refuse(const std::string& message, const std::string& informative,
                                  std::vector<std::string> buttons) {
    errorFlag = true;
    alertReturn = showAlert(message, informative, std::move(buttons));
}

// The sense is reversed: a value is the reason for a refusal, nullopt means the file is accepted.
// Only an accepted path is stored in inputOptionsFile, so a refused one leaves the earlier path in
// the record.
std::optional<std::string> PreferenceController::inputPathRefusal() {
    const std::optional<std::string> path = inputFile.heldPath();
    // No path chosen and a path to a missing file get the same text.
    if (!path || !isExistingFile(*path)) return std::string(msg::kSeeOutputOptionsTab);
    // A named pipe would block the run for ever, a device be read without end: only a file is taken.
    if (auto why = whyNotAnInputFile(*path)) return why;
    inputOptionsFile = *path;
    return std::nullopt;
}

// ---- OK ---------------------------------------------------------------------------------------------------

void PreferenceController::okOptions() {
    platform::UserActionScope scope;
    // A typed number that holds other text ("1,5", "abc") is named and the set-up is not taken; the
    // counts are spin boxes, which hold whole numbers only.
    for (const auto& [field, label] : {std::pair{&betaFlexibleSorText, msg::kFlexibleBetaField},
                                       std::pair{&startToleranceText, msg::kStartToleranceField},
                                       std::pair{&finalToleranceText, msg::kFinalToleranceField}})
        if (!platform::fieldIsBlankOrNumber(field->text, label)) return;
    // No button has been pressed yet. If a failure is flagged without an alert, as for an unknown
    // analysis below, this value sends afterFailedOk down the retry path, which keeps the
    // controls.
    alertReturn = 1;
    errorFlag = false;
    // Off while the checks run. Both ways out below turn them on again, and the early return for
    // unreadable numbers comes before this line, so it does not leave them off.
    cancelButton.enabled = defaultButton.enabled = false;
    // The counts the validations compare with are those of the variables chosen now, not of the last load.
    if (const auto rows = DynamicSegmentationController::getModelData(); rows && !rows->empty()) {
        // With no rows the texts stay as they were, and the validations compare with those.
        entitiesText.text = std::to_string(rows->rowCount());
        variablesText.text = std::to_string(DynamicSegmentationController::runVariables().size());
    }
    analysisModel = setupMatrix.selectedRow();
    // Rows count from 0 and the record from 1. No selection gives a value below 1, which the
    // allocation and the prediction replace by 2, while the other analyses that need a structure
    // test the row itself.
    covariance = covarianceMatrix.selectedRow() + 1;
    seedX = seedOf(seedXCombobox);
    seedY = seedOf(seedYCombobox);
    seedZ = seedOf(seedZCombobox);
    // First values only. The grouping validation sets a count to 0 when its box is off, and the
    // range analysis with bootstrap replaces both counts by those of the bootstrap fields.
    randomStart = integerValue(randomStartText.text);
    kmeansStart = integerValue(kmeansText.text);
    variableSubset = 2;
    // The validations append to these arrays, so a second OK without clearing them would hand
    // every start and option over twice.
    isuStandardArray.clear();
    isHierArray.clear();
    betaArray.clear();
    extraOptionsArray.clear();
    extraOptionsFlag = false;
    // Only the analysis that asks for a bootstrap says so: a method left from an earlier set-up would turn
    // the starts of a plain fit off.
    bootstrapSEMethod = 0;

    // The validations return nothing. Each one fills its part of the record and calls refuse, or
    // sets errorFlag itself, when something is missing.
    switch (analysisModel) {
        case 0:
            simulateNormalMixtureOptions();
            break;
        case 1:
            bootstrapAssessmentOptions();
            break;
        case 2:
            specifiedGComponentNormalOptions();
            break;
        case 3:
            rangeGComponentNormalOptions();
            break;
        case 4:
            discriminantAnalysisOptions();
            break;
        case 5:
            newDataPredictionOptions();
            break;
        case 6:
            dataAllocationOptions();
            break;
        default:
            errorFlag = true;
            break;
    }
    // Runs after the validation because the check of the t components compares with ng0, which the
    // validation sets.
    if (!errorFlag && setupExtraOptionsCheckbox.on) {
        if (analysisModel <= 5) {
            extraOptionsFlag = true;
            modifyExtraOptions();
        } else {
            alertReturn =
                showAlert(msg::kExtraNotForAllocation, msg::kExtraNotForAllocationText, {"Cancel", "Retry"});
        }
    }
    // An extra option that was refused fails the set-up as any other refusal does.
    if (errorFlag) {
        afterFailedOk();
        changed();
        return;
    }
    // An accepted set-up turns OK off and the run on. defaultOptions and newDataLoaded turn this
    // round.
    okButton.enabled = false;
    defaultButton.enabled = cancelButton.enabled = runPreferencesButton.enabled = true;
    changed();
    platform::alert(msg::kOptionsSet, msg::kOptionsSetText, {"Ok"});
}

void PreferenceController::afterFailedOk() {
    // The first button of the refusing alert is stored as 1000 and means starting over; any other
    // value means a retry.
    if (alertReturn == kFirstButton) {
        // Both answers start the set-up over; the main window that holds the pane stays open.
        platform::alert(msg::kSetupFailed, msg::kSetupFailedText, {"Ok", "Cancel"});
        // The order counts. defaultOptions selects analysis 2 and turns the default button off,
        // the next line turns it on again, and modelSelection then applies the column of the newly
        // selected analysis.
        defaultOptions();
        cancelButton.enabled = defaultButton.enabled = true;
        modelSelection();
        return;
    }
    // A retry: the analyst corrects the controls and presses OK again.
    cancelButton.enabled = defaultButton.enabled = true;
}

void PreferenceController::simulateNormalMixtureOptions() {
    const int fixed = integerValue(fixedText.text);
    ng0 = fixed;
    const int entities = integerValue(entitiesText.text), variables = integerValue(variablesText.text);
    // The number of components must lie between 2 and one less than the entities: with 100
    // entities, 2 to 99 pass.
    if (!(entities > 0 && variables > 0 && fixed >= 2 && fixed < entities))
        return refuse(msg::kCheckVariablesEntitiesComponents, msg::kEntitiesAboveComponents);
    if (outputFile.text.empty()) return refuse(msg::kEnterOutputFile, msg::kSeeOutputOptionsTab);
    if (const auto why = inputPathRefusal()) return refuse(msg::kEnterSimulationInput, *why);
    // seedOf gives 0 when nothing is selected, so this also catches an empty seed pop-up.
    if (!(seedX > 0 && seedY > 0 && seedZ > 0)) return refuse(msg::kEnterSeeds, msg::kSeeStartingMethodsTab);
}

// Accepts a test of the number of components, standard errors, or both, and records the choice in
// bootstrapSEMethod: 1 for the test alone, 2 for the errors alone, 3 for both. The replications
// and the k-means and random starts need at least 10, so 9 is refused.
void PreferenceController::bootstrapAssessmentOptions() {
    if (!bootstrapCheckbox.on && !standardErrorCheckbox.on)
        return refuse(msg::kSelectBootstrapOrError, msg::kSelectBootstrapOrErrorText);
    const int entities = integerValue(entitiesText.text), variables = integerValue(variablesText.text);
    const int gToTest = integerValue(bootstrapGG1Text.text);
    if (!(entities > 0 && variables > 0 && gToTest < variables))
        return refuse(msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet);
    if (covarianceMatrix.selectedRow() < 0) return refuse(msg::kSelectCovariance, msg::kSeeCovarianceTab);
    if (outputFile.text.empty()) return refuse(msg::kEnterBootstrapOutput, msg::kSeeOutputOptionsTab);
    // The engine starts the assessment from the analyst's model parameters: without their file the run
    // would refuse what OK accepted.
    if (const auto why = inputPathRefusal()) return refuse(msg::kEnterModelInput, *why);
    if (bootstrapCheckbox.on) {
        bootstrapSEMethod = 1;
        bootstrapReplications = integerValue(bootstrapReplicationsText.text);
        // Only the test takes its number of components from the bootstrap field. With standard
        // errors alone, ng0 keeps the value it had before.
        ng0 = gToTest;
        if (ng0 < 2) return refuse(msg::kComponentsToTest, msg::kEnterComponents);
        if (bootstrapReplications < 10)
            return refuse(msg::kBootstrapReplicationsMin, msg::kSeeBootstrapOptionsTab);
        if (integerValue(bootstrapKMText.text) < 10)
            return refuse(msg::kKMeansStartsMin, msg::kSeeBootstrapOptionsTab);
        if (integerValue(bootstrapRSText.text) < 10)
            return refuse(msg::kRandomStartsMin, msg::kSeeBootstrapOptionsTab);
    }
    if (standardErrorCheckbox.on) {
        seReplications = integerValue(seReplicationsText.text);
        // With both boxes on the engine runs the test and the standard errors.
        bootstrapSEMethod = bootstrapCheckbox.on ? 3 : 2;
        if (seReplications < 10) return refuse(msg::kErrorReplicationsMin, msg::kSeeBootstrapOptionsTab);
        estimationMethod = estimationMethodMatrix.selectedRow();
        // Row 3 is the information-based method. It forces covariance to 2 in the record whatever
        // structure was chosen, tells the user so in an alert, and leaves the row shown in the
        // matrix unchanged.
        if (estimationMethod == 3) {
            alertReturn = showAlert(msg::kInformationBased, msg::kInformationBasedText, {"Ok"});
            covariance = 2;
        }
    }
}

void PreferenceController::specifiedGComponentNormalOptions() {
    const int entities = integerValue(entitiesText.text), variables = integerValue(variablesText.text);
    if (!(entities > 0 && variables > 0 && entities > variables))
        return refuse(msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet);
    ng0 = integerValue(fixedText.text);
    if (ng0 < 2) return refuse(msg::kComponentsMin, msg::kEnterComponents);
    if (covarianceMatrix.selectedRow() < 0) return refuse(msg::kSelectCovariance, msg::kSeeCovarianceTab);
    const int start = initialMatrix.selectedRow();
    if (start < 0) return refuse(msg::kSelectInitialization, msg::kSeeStartingMethodsTab);
    // Row + 1 again. Row 2 is the automatic grouping, which is checked by its own method and needs
    // no input file; rows 0 and 1 start from a file, so they need a usable path.
    initialInt = start + 1;
    if (start == 2) return automaticGroupingOptions();
    if (const auto why = inputPathRefusal()) refuse(msg::kEnterStartInput, *why);
}

// Needs at least one kind of start switched on, then turns the marked hierarchical methods into
// three parallel arrays. Position i of isuStandardArray, isHierArray and betaArray together
// describes one start.
void PreferenceController::automaticGroupingOptions() {
    if (!kmeansCheckbox.on && !randomStartCheckbox.on && !hierarchicalTestCheckbox.on)
        return refuse(msg::kSelectAutomaticGrouping, msg::kSeeStartingMethodsTab);
    // A count is tested only when its box is on, so a low number beside a box that is off does no
    // harm.
    if ((kmeansCheckbox.on && kmeansStart < 5) || (randomStartCheckbox.on && randomStart < 5)) {
        errorFlag = true;
        alertReturn =
            showAlert(msg::kCheckAutomaticReplications, msg::kSeeStartingMethodsTab, {"Ok", "Cancel"});
        if (alertReturn == kFirstButton) {
            okButton.enabled = cancelButton.enabled = defaultButton.enabled = true;
            runPreferencesButton.enabled = false;
        }
        return;
    }
    // A start whose box is off is not run, whatever its count shows.
    if (!kmeansCheckbox.on) kmeansStart = 0;
    // Only the record is zeroed. The field keeps its text, and okOptions reads it again at the
    // next OK.
    if (!randomStartCheckbox.on) randomStart = 0;
    if (!hierarchicalTestCheckbox.on || !hierarchicalMethodsMatrix.anyOn()) return;
    // The order has to match the cells of hierarchicalMethodsMatrix, since the same index picks
    // the mark and the slider and is also stored as the method number. Index 5, the flexible
    // sorting, is the one whose beta comes from the typed field; the rest get 1.0.
    const Slider* sliders[7] = {&nearestNeigborSlider, &furthestNeigborSlider, &groupAverageSlider,
                                &medianSlider,         &centroidSlider,        &flexibleSortingSlider,
                                &wardsMethodSlider};
    betaFlexible = realValue(betaFlexibleSorText.text);
    for (long method = 0; method < 7; ++method) {
        if (!hierarchicalMethodsMatrix.cells[static_cast<std::size_t>(method)]) continue;
        const double beta = method == 5 ? std::trunc(betaFlexible) : 1.0;
        const int slider = sliders[method]->value;
        // One function appends to all three arrays, which keeps them equally long.
        const auto append = [&](long standardised) {
            isuStandardArray.push_back(standardised);
            isHierArray.push_back(method);
            betaArray.push_back(beta);
        };
        // A slider at 50 asks for both forms and adds two starts. Method 2 at 50 gives (1, 2, 1.0)
        // and (0, 2, 1.0) as standardised flag, method and beta. At 0 it adds only the start with
        // flag 0, and at any other value only the one with flag 1.
        if (slider == 50) {
            append(1);
            append(0);
        } else {
            append(slider != 0 ? 1 : 0);
        }
    }
}

void PreferenceController::rangeGComponentNormalOptions() {
    pctData = integerValue(pctDataText.text);
    // The lowest percentage taken is 5. A smaller one is replaced by 100 in the controls before
    // the alert, so a retry starts from a valid value; the first button instead leads to the
    // default of 67.
    if (pctData <= 4) {
        pctDataText.text = "100";
        pctDataStepperDidChange(100);
        return refuse(msg::kCheckPercentage, msg::kPercentageReset);
    }
    const int entities = integerValue(entitiesText.text), variables = integerValue(variablesText.text);
    if (!(entities > 0 && variables > 0 && integerValue(searchMaxText.text) < entities))
        return refuse(msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet);
    ng0 = integerValue(searchMinText.text);
    ng1 = integerValue(searchMaxText.text);
    // Equal bounds pass. For a minimum of 6 and a maximum of 4 the first button continues with 6
    // to 7, while the second is stored as 1001, so the set-up fails but the controls are kept for
    // correction.
    if (ng0 > ng1) {
        alertReturn = showAlert(msg::kCheckClusters, msg::kCheckClustersText,
                                {msg::kContinueWithMaxMinPlusOne, msg::kTryAgain});
        if (alertReturn != kFirstButton) {
            errorFlag = true;
            return;
        }
        ng1 = ng0 + 1;
        // Writes the new maximum back to the field and the stepper, so the pane shows the range
        // that will be run.
        searchMaxStepperDidChange(static_cast<int>(ng1));
    }
    // The engine reads the method in this analysis too: the test runs only with the bootstrap box on.
    bootstrapSEMethod = bootstrapCheckbox.on ? 1 : 0;
    // Stays 0 unless both the bootstrap box and the p-value box are on. With both on, the level
    // must be at least 2.
    levelSignificance = 0;
    if (bootstrapCheckbox.on) {
        if (pvalueStoppingCheckBox.on) {
            levelSignificance = integerValue(levelSignificanceText.text);
            if (levelSignificance <= 1) return refuse(msg::kSignificanceAboveOne, msg::kSeeBootstrapErrorTab);
        }
        bootstrapTestReplications = integerValue(bootstrapReplicationsText.text);
        if (integerValue(bootstrapKMText.text) < 10)
            return refuse(msg::kKMeansStartsMin, msg::kSeeBootstrapErrorTab);
        // Replaces the count okOptions took from the starting-methods field, since with the
        // bootstrap on this field decides. The random starts below work the same way.
        kmeansStart = integerValue(bootstrapKMText.text);
        if (integerValue(bootstrapRSText.text) < 10)
            return refuse(msg::kRandomStartsMin, msg::kSeeBootstrapErrorTab);
        randomStart = integerValue(bootstrapRSText.text);
    }
    if (covarianceMatrix.selectedRow() < 0) refuse(msg::kSelectCovariance, msg::kSeeCovarianceTab);
}

// Stops at the first thing missing, so the user sees one alert at a time. The component count goes
// into ng0 only after every check has passed, so a refusal leaves the earlier value.
void PreferenceController::discriminantAnalysisOptions() {
    const int entities = integerValue(entitiesText.text), variables = integerValue(variablesText.text);
    const int fixed = integerValue(fixedText.text);
    if (!(entities > 0 && variables > 0 && fixed < entities))
        return refuse(msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet);
    if (covarianceMatrix.selectedRow() < 0)
        return refuse(msg::kSelectCovariance, msg::kPleaseSeeCovarianceTab);
    if (outputFile.text.empty()) return refuse(msg::kEnterOutputFile, msg::kSeeOutputOptionsTab);
    if (const auto why = inputPathRefusal()) return refuse(msg::kEnterModelInput, *why);
    // The number of components is the one the analyst sets for this analysis.
    ng0 = fixed;
}

void PreferenceController::dataAllocationOptions() {
    const int entities = integerValue(entitiesText.text), variables = integerValue(variablesText.text);
    const int fixed = integerValue(fixedText.text);
    if (!(entities > 0 && variables > 0 && fixed < entities))
        return refuse(msg::kCheckVariablesEntities, msg::kSelectDifferentDataSet);
    // The allocation turns the covariance choice off: the estimates from the grouping use the default
    // structure (unrestricted) unless a row is still selected.
    if (covariance < 1) covariance = 2;
    if (outputFile.text.empty()) return refuse(msg::kEnterOutputFile, msg::kSeeOutputOptionsTab);
    if (const auto why = inputPathRefusal()) return refuse(msg::kEnterModelInput, *why);
    ng0 = fixed;
}

void PreferenceController::newDataPredictionOptions() {
    const int entities = integerValue(entitiesText.text), variables = integerValue(variablesText.text);
    if (!(entities > 0 && variables > 0))
        return refuse(msg::kCheckVariablesEntitiesLower, msg::kEntitiesAboveComponents);
    if (outputFile.text.empty()) return refuse(msg::kEnterOutputFile, msg::kSeeOutputOptionsTab);
    if (const auto why = inputPathRefusal()) return refuse(msg::kEnterModelInput, *why);
    // As in the allocation, the covariance choice is off for this analysis.
    if (covariance < 1) covariance = 2;
    ng0 = integerValue(fixedText.text);
}

// ---- Extra options ------------------------------------------------------------------------------------

void PreferenceController::modifyExtraOptions() {
    // An option's number is its cell index + 1: marks in cells 1 and 8 put 2 and 9 into the array.
    // Options 2, 3 and 9 have settings of their own and are handled below; the others are passed
    // on by number alone.
    for (std::size_t i = 0; i < extraOptionsMatrix.cells.size(); ++i) {
        if (!extraOptionsMatrix.cells[i]) continue;
        extraOptionsArray.push_back(static_cast<long>(i) + 1);
        if (i == 1) {
            startEMTolerance = realValue(startToleranceText.text);
            startEMIterations = realValue(startMaxIterationText.text);
            finalEMTolerance = realValue(finalToleranceText.text);
            finalEMIterations = realValue(finalMaxIterationText.text);
        } else if (i == 2) {
            // With no row selected the index is negative, and the lower bound makes it the first
            // row.
            spaceEfficiency = std::max(0, spaceEfficiencyMatrix.selectedRow());
        } else if (i == 8) {
            tComponentOptions();
            // okOptions calls this method only while errorFlag is false, so a set flag here comes
            // from the check of the t components. Stopping leaves the later options unread, which
            // does not matter because the set-up fails.
            if (errorFlag) return;
        }
    }
}

void PreferenceController::tComponentOptions() {
    if (!tNUEstimationMethod.selected) return refuse(msg::kSelectTEstimation, msg::kSeeExtraOptionsTab);
    // Entries 0 to 2 need at least one value per component. "4,5,6" counts as 3 parts and passes
    // for 3 components; "4,5" is refused and so is an empty field. The parts are counted, not read
    // as numbers, and extra ones are accepted. In the range analysis ng0 is the minimum of the
    // range.
    if (*tNUEstimationMethod.selected <= 2) {
        long parts = 0;
        std::stringstream list(tNUValueText.text);
        for (std::string part; std::getline(list, part, ',');) ++parts;
        if (parts < ng0) return refuse(msg::kTCountMismatch, msg::kTCountMismatchText);
    }
    // The engine fits t components in the fits of analyses 2 to 5 that run no bootstrap replications.
    const bool replications = analysisModel == 3 && bootstrapCheckbox.on;
    if (analysisModel < 2 || analysisModel > 5 || replications)
        refuse(msg::kTOnlyWithBootstrap, msg::kTOnlyWithBootstrapText);
}

// ---- Cancel, input file, instructions --------------------------------------------------------------------

void PreferenceController::cancelOptions() {
    defaultButton.enabled = true;
    changed();
    // This asks platform::alert directly, so the answer is the plain button index: 0 is Yes,
    // without the 1000 that showAlert adds. Any other answer leaves the options as they are.
    if (platform::alert(msg::kCancellingSetup, msg::kCancellingSetupText, {"Yes", "No"}) != 0) return;
    defaultOptions();
    // Follows defaultOptions because that call turns the default button off.
    defaultButton.enabled = okButton.enabled = true;
    runPreferencesButton.enabled = false;
    changed();
}

void PreferenceController::setInputFileOptions() {
    // The chooser is a callable supplied from elsewhere. When none is set, the result is the same
    // as a cancelled choice.
    const std::optional<std::string> chosen = m_chooseInputFile ? m_chooseInputFile() : std::nullopt;
    if (!chosen) {
        platform::alert(msg::kCancellingChoice, msg::kFileNotOpened, {"Ok"});
        return;
    }
    platform::alert(msg::kOpeningModel, msg::kOpeningModelText, {"Ok"});
    // The path is stored before it is tested, so a missing file stays in the control. OK tests it
    // again through inputPathRefusal, and clears the errorFlag set here before it does.
    inputFile.path = *chosen;
    if (!inputFile.holdsExistingFile())
        refuse(msg::kMissingModelData, msg::kMissingModelDataText, {"Ok", "Cancel"});
    changed();
}

void PreferenceController::finiteMixturelSetup() {
    okButton.enabled = true;
    changed();
    platform::alert(msg::kFiniteMixtureSetup, msg::kFiniteMixtureSetupText, {"Ok"});
}

// ---- Control states -------------------------------------------------------------------------------------

void PreferenceController::applyWidgetState(const std::string& name, const std::string& cell) {
    // Carries out one table cell on one control. "row 2, E" splits into "row 2" and " E", and each
    // part changes only the property it names. An empty cell yields no parts, so nothing is
    // touched.
    std::stringstream parts(cell);
    for (std::string part; std::getline(parts, part, ',');) {
        // Takes off the blank after the comma, without which " E" would match no command.
        part.erase(0, part.find_first_not_of(' '));
        // The input file is a path control beside the board: the table only enables and disables it.
        if (name == "inputFile") {
            inputFile.enabled = part == "E" ? true : part == "D" ? false : inputFile.enabled;
            continue;
        }
        PreferenceControl& c = m_board[name];
        if (part == "E" || part == "D") c.enabled = part == "E";
        if (part.rfind("row ", 0) == 0) c.selected = integerValue(part.substr(4));
        if (part == "none") {
            c.selected.reset();
            // Clears the marks but keeps their number, so code that walks the cells by index still
            // finds each one.
            c.marks.assign(c.marks.size(), false);
        }
        if (part == "off") c.on = false;
        if (part == "editable") c.editable = true;
        if (part == "first item" && !c.items.empty()) c.selected = 0;
        if (part == "no item") {
            c.enabled = false;
            c.selected.reset();
        }
    }
}

// Applies the column of the selected analysis to every control in the table. It reads setupMatrix
// directly, not analysisModel, which changes only on OK or a reset. The range test protects the
// cell index, as each row holds seven cells.
void PreferenceController::modelSelection() {
    const int analysis = setupMatrix.selectedRow();
    if (analysis < 0 || analysis > 6) return;
    for (const WidgetStateRow& row : widgetStateTable())
        for (const std::string& name : row.controls)
            applyWidgetState(name, row.cells[static_cast<std::size_t>(analysis)]);
    changed();
}

// Decides which tabs may be opened for the selected analysis. The set-up tab is always open, the
// allocation allows no other, and without a selected analysis nothing is blocked.
bool PreferenceController::tabViewShouldSelectTabViewItem(const std::string& identifier) const {
    if (identifier == kSetupTab) return true;
    const auto among = [&](std::initializer_list<const char*> tabs) {
        return std::any_of(tabs.begin(), tabs.end(), [&](const char* tab) { return identifier == tab; });
    };
    switch (setupMatrix.selectedRow()) {
        case 0:
        case 4:
        case 5:
            return identifier == kCovarianceOutputTab;
        case 1:
            // The one case written as a list of exclusions: a tab added later is open for this
            // analysis unless it is named here, while the other analyses keep it closed until it
            // is listed.
            return !among({kStartingMethodsTab, kCovarianceOutputOptionsTab, kExtraOptionsTab});
        case 2:
            return among({kStartingMethodsTab, kCovarianceOutputTab});
        case 3:
            return among({kStartingMethodsTab, kBootstrapErrorTab, kCovarianceOutputTab, kExtraOptionsTab});
        case 6:
            return false;
        default:
            return true;
    }
}

// ---- Steppers -----------------------------------------------------------------------------------------

void PreferenceController::showStepper(int value, std::initializer_list<Stepper*> steppers,
                                       std::initializer_list<TextField*> fields) {
    // Writes one value to every stepper and field passed in, which is how controls that show the
    // same number on different tabs stay equal.
    for (Stepper* s : steppers) s->value = value;
    for (TextField* f : fields) f->text = numberText(value);
    changed();
}

// The validations read the text of the field, so the text, not modelFixed, decides what OK takes.
// The same holds for the other stepper methods below.
void PreferenceController::fixedStepperDidChange(int value) {
    modelFixed = value;
    showStepper(modelFixed, {&fixedStepper}, {&fixedText});
}

void PreferenceController::searchMinStepperDidChange(int value) {
    modelSMinG = value;
    showStepper(modelSMinG, {&searchMinStepper}, {&searchMinText});
}

void PreferenceController::searchMaxStepperDidChange(int value) {
    modelSMaxG = value;
    showStepper(modelSMaxG, {&searchMaxStepper}, {&searchMaxText});
}

void PreferenceController::pctDataStepperDidChange(int value) {
    modelPD = value;
    showStepper(modelPD, {&pctDataStepper, &pctDataGroupingStepper}, {&pctDataText, &pctDataGroupingText});
}

// One count serves two places. Lowering the k-means starts to 5 here is fine for the automatic
// grouping, but it also puts 5 in the bootstrap field, where the checks ask for 10.
void PreferenceController::kmeansStepperDidChange(int value) {
    modelKM = value;
    showStepper(modelKM, {&kmeansStepper, &bootstrapKMStepper}, {&kmeansText, &bootstrapKMText});
}

void PreferenceController::randomStartStepperDidChange(int value) {
    modelRS = value;
    showStepper(modelRS, {&randomStartStepper, &bootstrapRSStepper}, {&randomStartText, &bootstrapRSText});
}

void PreferenceController::startEMStepperDidChange(int value) {
    modelEMStMax = value;
    showStepper(modelEMStMax, {&startEMIterationsStepper}, {&startMaxIterationText});
}

void PreferenceController::finalEMStepperDidChange(int value) {
    modelEMFinMax = value;
    showStepper(modelEMFinMax, {&finalEMIterationsStepper}, {&finalMaxIterationText});
}

void PreferenceController::bootstrapGValueStepperDidChange(int value) {
    modelBSGVal = value;
    showStepper(modelBSGVal, {&bootstrapGG1Stepper}, {&bootstrapGG1Text});
}

void PreferenceController::bootstrapNbReplicationsStepperDidChange(int value) {
    modelBSRep = value;
    showStepper(modelBSRep, {&bootstrapReplicationsStepper}, {&bootstrapReplicationsText});
}

void PreferenceController::bootstrapLevelStepperDidChange(int value) {
    modelBSPVAL = value;
    showStepper(modelBSPVAL, {&levelSignificanceStepper}, {&levelSignificanceText});
}

void PreferenceController::seNbReplicationsStepperDidChange(int value) {
    modelSERep = value;
    showStepper(modelSERep, {&seReplicationsStepper}, {&seReplicationsText});
}

// ---- The run --------------------------------------------------------------------------------------------

void PreferenceController::runPreferences(ZoridStatDistributions& statistics) {
    const auto rows = DynamicSegmentationController::getModelData();
    const std::vector<TextRow> records = rows ? rows->rowDictionaries() : std::vector<TextRow>{};
    // Stays empty when the folder cannot be found. The snapshot is then empty as well, and the
    // clean-up after a stopped run is skipped.
    fs::path home;
    try {
        home = fs::u8path(platform::applicationHomeFolder());
    } catch (const std::exception&) {
    }
    // Has to be taken before the run starts, since the clean-up treats whatever differs from it as
    // written by the run.
    const FolderState before = folderState(home);
    SegmentationRun run(statistics);
    // The record is built at this moment, so texts that finiteMixOptions reads straight from the
    // controls are those shown now.
    run.runModel(records, DynamicSegmentationController::getSegmentVariables(), finiteMixOptions());
    // The run can report counts of its own. They replace the ones in the pane only when it filled
    // them in.
    if (!run.preferences().entitiesText.empty()) {
        entitiesText.text = run.preferences().entitiesText;
        variablesText.text = run.preferences().variablesText;
    }
    // The files a stopped run was writing are incomplete: what it created or changed goes.
    if (platform::currentStatusMessage() == msg::kStopped && !home.empty())
        for (const auto& [name, stamp] : folderState(home)) {
            // The loop walks a finished snapshot, not the folder itself, so removing entries does
            // not disturb it. A name unknown before, or one with another time or size, is removed:
            // a file of 10 bytes that now has 25 goes, an untouched one stays.
            const auto earlier = before.find(name);
            std::error_code ec;
            if (earlier == before.end() || earlier->second != stamp) fs::remove_all(home / name, ec);
        }
    changed();
}

// Reads the results that ZoridStatDistributions keeps in static storage, so it needs no run
// object. Without keys the averages are still returned and the key table stays null.
SegmentationResults PreferenceController::finiteMixtureResults() {
    SegmentationResults results;
    results.averages = ZoridStatDistributions::getAverageSegments();
    const auto keys = ZoridStatDistributions::getKeysDataSegments();
    if (!keys) return results;
    // Every row of one run holds the same keys: the first row gives the columns.
    std::vector<std::string> columns;
    // An empty list has no first row to look at, so the table then gets neither columns nor rows.
    if (!keys->empty())
        for (const auto& [key, value] : keys->front()) columns.push_back(key);
    auto table = std::make_shared<RowTable>(columns);
    for (const TextRow& row : *keys) {
        std::vector<std::string> values;
        values.reserve(columns.size());
        // Filling in column order keeps each value under its own heading. A row that lacks a key
        // gets an empty string there, so every row has the full width.
        for (const std::string& column : columns) {
            const auto cell = row.find(column);
            values.push_back(cell == row.end() ? std::string() : cell->second);
        }
        table->appendRow(std::move(values));
    }
    results.keys = std::move(table);
    return results;
}

// ---- The record as the engine takes it ------------------------------------------------------------------

FiniteMixOptions PreferenceController::finiteMixOptions() const {
    // Joins two sources. Most numbers are those stored by the last OK, while the counts, the
    // percentage, the seeds, the output file and the t settings are read from the controls now, so
    // a later edit of these reaches the run without a new OK.
    FiniteMixOptions o;
    o.analysisModel = analysisModel;
    o.bootstrapSEMethod = bootstrapSEMethod;
    // The engine numbers the standard-error methods from 1; the last row is the information matrix (4).
    o.estimationMethod = estimationMethod + 1;
    o.bootstrapReplications = bootstrapReplications;
    o.seReplications = seReplications;
    o.bootstrapTestReplications = bootstrapTestReplications;
    o.entitiesText = entitiesText.text;
    o.variablesText = variablesText.text;
    o.ng0 = ng0;
    o.ng1 = ng1;
    o.levelSignificance = levelSignificance;
    o.covariance = covariance;
    o.initialInt = initialInt;
    o.variableSubset = variableSubset;
    o.randomStart = randomStart;
    // Goes through a number and back, so the engine receives the digits of the value that was read
    // and not the raw text.
    o.pctDataText = std::to_string(integerValue(pctDataText.text));
    o.kmeansStart = kmeansStart;
    o.extraOptionsFlag = extraOptionsFlag;
    o.seedX = seedOf(seedXCombobox);
    o.seedY = seedOf(seedYCombobox);
    o.seedZ = seedOf(seedZCombobox);
    o.inputOptionsFile = inputOptionsFile;
    o.extraOptionsArray = extraOptionsArray;
    o.startEMTolerance = startEMTolerance;
    o.startEMIterations = startEMIterations;
    o.finalEMTolerance = finalEMTolerance;
    o.finalEMIterations = finalEMIterations;
    o.spaceEfficiency = spaceEfficiency;
    o.outputFile = outputFile.text;
    // 0 stands for the first entry and for no selection alike. When the t option is marked,
    // tComponentOptions has already refused a missing selection.
    o.tNUEstimationMethod =
        tNUEstimationMethod.selected ? static_cast<long>(*tNUEstimationMethod.selected) : 0;
    o.tNUValueText = tNUValueText.text;
    o.isHierArray = isHierArray;
    o.isuStandardArray = isuStandardArray;
    o.betaArray = betaArray;
    return o;
}

}  // namespace norvatek
