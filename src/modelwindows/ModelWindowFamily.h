#pragma once
// What the three model windows (econometrics, mixed effects, regression) share, written once; each window
// holds its own instance and the instances share nothing:
//
// - the variable lists behind the window's browsers, with the "Intercept" pseudo-variable, and the list
//   actions (dependent chosen, grouping factors added, names removed, lists reset);
// - the model dataset of a run: the chosen independents (each grouping factor followed by its "_SUB_ID"
//   column) and the dependent as class, copied from the current dataset;
// - the initialization data (starting variances of a mixed-effects fit), the confirmation and withdrawal
//   of a model set-up;
// - the output view: a report under a dated header, cleared, scrolled, saved and reopened.
//
// The windows' controls live on a ControlBoard under their outlet names; file panels, writing and the
// clock are services the window supplies, so tests drive everything without a window.

#include "matrix/Matrix.h"
#include "platform/ControlBoard.h"
#include "workspace/DynamicStatisticsController.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class InstancesDataset;
class Lme;
class LmeModelStructure;

enum class ModelWindowKind { Econometrics, MixedEffects, Regression };

struct ModelWindowServices : FilePanels {
    // Writes the text whole or not at all (an earlier file stays intact); the reason on failure.
    std::function<std::optional<std::string>(const std::string& path, const std::string& text)> writeText;
    std::function<double()> now;  // seconds since 1970: the date of report headers
    // Shows the window's controls as the board holds them now, within an action: the output a run has
    // filled is in view before the alert that points to it.
    std::function<void()> showControls;
};

class ModelWindowFamily {
public:
    static constexpr const char* kIntercept = "Intercept";

    ModelWindowFamily(ModelWindowKind kind, ModelWindowServices services);
    virtual ~ModelWindowFamily();
    ModelWindowFamily(const ModelWindowFamily&) = delete;
    ModelWindowFamily& operator=(const ModelWindowFamily&) = delete;

    ModelWindowKind kind() const { return m_kind; }
    ControlBoard& controls() { return m_controls; }
    const ControlBoard& controls() const { return m_controls; }
    ModelWindowServices& services() { return m_services; }
    // The current dataset this window reads when "DataDidChangeNotification" arrives (none given: the
    // application's).
    void setCurrentDataset(std::shared_ptr<const CurrentDataset> dataset) { m_dataset = DatasetSource(std::move(dataset)); }

    // ---- Variable lists and browsers ---------------------------------------------------------------------
    enum class ListRole { All, First, Second, Group };
    // The names a browser shows: never one whose words capitalized read "Observation" or "Identifier"; the
    // all-variables list sorted without regard to case, the others in their own order.
    std::vector<std::string> browserRows(ListRole role) const;
    // The browser control of a list.
    const std::string& browserName(ListRole role) const;
    std::vector<std::string>& list(ListRole role);
    const std::vector<std::string>& list(ListRole role) const;
    const std::vector<std::string>& modelVariablesPerm() const { return m_modelVariablesPerm; }

    void selectDependent();
    void groupVariables();
    void removeVariables();
    void resetBrowsers();
    // The window forgets the variables of the dataset it showed (lists, browsers and variable pop-ups
    // emptied), as data it cannot take replaces that dataset: it went on showing the earlier variables.
    void forgetVariables();
    void interractionTerms();
    void initializationData();

    // The model dataset of `dependent` and `independent` (repeats taken once, in first-occurrence order)
    // from the current dataset: values in double precision, rows with their weights. Nothing, after an
    // alert, when the dependent names no column or is also among the independents.
    // The first label of a nominal or string column that is no number, when others are numbers: a column of
    // numbers that a text among them ("NA") made one of labels.
    static std::optional<std::string> textAmongNumbers(const AttributeProperties& column);
    // False, after an alert naming the column and the text, when the dependent `name` of the current dataset
    // is such a column: a fit would use its labels' numbers.
    bool dependentHoldsNumbers(const std::string& name);
    // False, after an alert naming it, when the dependent `name` of the current dataset is a column of labels
    // (nominal or text), whatever the labels look like: a fit that needs numbers would use their positions.
    bool dependentIsNumbers(const std::string& name);
    std::shared_ptr<InstancesDataset> newStructure(const std::string& dependent,
                                                   const std::vector<std::string>& independent);

    // ---- Initialization data and set-up ------------------------------------------------------------------
    void csvMixModelParser();
    void okOptions();
    void cancelOptions();
    bool loadInitialFlag() const { return m_loadInitialFlag; }
    double startSigmaSquared() const { return m_startSigmaSquared; }
    const std::optional<Matrix>& startVariance() const { return m_startVariance; }
    const std::optional<std::string>& modelSetFlag() const { return m_modelSetFlag; }
    const std::string& filePathModel() const { return m_filePathModel; }

    // ---- Output view ----------------------------------------------------------------------------------
    void displayOutputAndLog(const std::string& text);
    void clearOutput();
    void gotoEndOuput();
    void gotoBeginOutput();
    void saveModel();
    void openSavedModel();
    const std::string& outputResults() const { return m_outputResults; }
    const std::string& outputView() const;

    // ---- Model objects of the runs ------------------------------------------------------------------------
    // The current dataset (a formula run works on its model frame for that run only).
    const std::shared_ptr<InstancesDataset>& instanceDataset() const { return m_instanceDataset; }
    // The model dataset of the last run.
    const std::shared_ptr<InstancesDataset>& instanceModelDataset() const { return m_instanceModelDataset; }
    // The model front end, created by the first run and kept.
    const std::shared_ptr<Lme>& lmeModel() const { return m_lmeModel; }
    // "NO" after a completed run, "YES" after a refused, failed or stopped one, "MIXED" when a refusal was
    // answered with "Ok".
    const std::string& fail() const { return m_fail; }

protected:
    DatasetSource m_dataset;

    // Names of this window's controls.
    struct Names {
        std::string all, first, second, group;         // browsers
        std::string output;                            // the output view
        std::vector<std::string> formulaFields;        // effects formula fields
    };
    const Names& names() const { return m_names; }
    // The bound columns that replace the dependent of the model dataset (the econometrics window's
    // interval regression), or nothing.
    virtual std::optional<std::pair<std::string, std::string>> intervalBounds() const { return std::nullopt; }
    // Whether the chosen model takes a yes/no response (a nominal column of two labels) as 0/1: a binary
    // choice of the econometrics window.
    virtual bool takesYesNoResponse() const { return false; }

    // Declares the shared controls with their initial states (the window declares its own).
    void registerSharedControls();
    void clearSelection(ListRole role);
    std::vector<std::string>& modelVariablesPermList() { return m_modelVariablesPerm; }
    void setModelSetFlag(std::optional<std::string> flag) { m_modelSetFlag = std::move(flag); }
    std::string& outputResultsBuffer() { return m_outputResults; }
    std::string& filePathModelText() { return m_filePathModel; }

    // The front end (created when absent, with the data preparation filters) with a new model request:
    // every field of a run is set from the controls, none is left over from an earlier run.
    Lme& frontEndWithNewSpecification();
    // The current dataset of the workspace, the formula copy discarded (every data change).
    void takeCurrentDataset();
    // The copy of the current dataset that formula runs work on, made by the first one after a data change.
    std::shared_ptr<InstancesDataset> interactionDataset();
    // Names of the prepared data's columns that stand for `effects`: the column named by an effect, or an
    // indicator column "effect=value", or (listed in `wholeNames`) a column of that very name; in column
    // order.
    static std::vector<std::string> designColumns(const InstancesDataset& prepared, const std::vector<std::string>& effects,
                                                  const std::vector<std::string>& wholeNames = {});
    // The "_SUB_ID" columns of the prepared data that stand for grouping factors, in column order.
    static std::vector<std::string> groupingColumns(const InstancesDataset& prepared,
                                                    const std::vector<std::string>& grouping);
    // The names taken once each, in first-occurrence order.
    static std::vector<std::string> distinct(std::vector<std::string> names);

    std::shared_ptr<InstancesDataset> m_instanceDataset;
    std::shared_ptr<InstancesDataset> m_instanceModelDataset;
    std::shared_ptr<Lme> m_lmeModel;
    std::string m_fail;
    // Set by a run that the user cancelled in one of its questions (read by runBehindStatusLine).
    bool m_runCancelled = false;
    // Set when a run reaches runBehindStatusLine: a run that did not was refused before it started.
    bool m_ranBehindStatusLine = false;

    // A fit behind the status line: the start text on green, the fit inside a stop scope, then the end
    // text on grey: finished successfully, finished with error, cancelled, or "Stopped by the user.". `fit`
    // answers whether it succeeded; an error it raises counts as a failure after its alert. A fit that
    // ends because the user cancelled one of its questions sets m_runCancelled: the run is then cancelled,
    // not failed. `show` then shows the outcome (the output in view); the notices of the fit and of `show`
    // (alerts that ask nothing, such as the engine's "Please see the output") come after it, in the order
    // raised.
    enum class RunOutcome { Completed, Failed, Stopped, Cancelled };
    void runBehindStatusLine(const std::string& modelName, const std::function<bool()>& fit,
                             const std::function<void(RunOutcome)>& show);
    // The end of a run: the front end's report shown under the header (the error lines of a failed
    // run too), saving allowed only after a completed run, the failure alert after a failed one.
    void showRunOutcome(RunOutcome outcome, const std::string& report, const std::string& modelName);
    // The run button: a confirmed set-up runs (once: each run needs a new confirmation) and leaves the
    // current dataset in place for the next; otherwise the refusal alert, answered "Cancel" or "Ok". A run
    // refused before it started (its alert said why) says so on the status line too.
    void requestRun(const std::function<void()>& run, const char* refusal, const char* refusalText);
    // A control of the window that needs a number (a field, or a box one may type in) and the label the
    // window shows beside it.
    struct NumberField {
        const char* control;
        const char* label;
    };
    // Whether each of these controls holds a number or nothing (the run then keeps its default); the first
    // that holds other text ("1,5", "abc") is named in an alert, and the run must not go on.
    bool numberFieldsHold(std::initializer_list<NumberField> fields) const;
    // A select button: the all-variables selection joins the list (repeats and "Intercept" allowed).
    void appendSelection(ListRole role);

private:
    bool confirmInitializationData();
    std::string today() const;

    ModelWindowKind m_kind;
    ModelWindowServices m_services;
    Names m_names;
    ControlBoard m_controls;

    std::vector<std::string> m_modelVariablesPerm;
    std::vector<std::string> m_modelBrowserVariables;
    std::vector<std::string> m_first, m_second, m_group;
    std::vector<std::string> m_testVariablesFixed, m_testVariablesRandom, m_testVariablesGroup;

    double m_startSigmaSquared = 0.0;
    std::optional<Matrix> m_startVariance;
    bool m_loadInitialFlag = false;
    std::optional<std::string> m_modelSetFlag;
    std::string m_filePathModel;
    std::string m_outputResults;
    std::shared_ptr<InstancesDataset> m_interactionDataset;
};

// Whether a browser hides the name: its words capitalized read "Observation" or "Identifier".
bool isHiddenVariableName(const std::string& name);

}  // namespace norvatek
