/*
 * Drives the regression window: it fills and switches the controls, turns the variable lists and
 * the chosen model into a run, and reports the result. A data notification resets the window
 * through newDataLoaded; the select and choose methods then adjust lists and enabled controls.
 * runRegression checks the number fields, settles the predictors and takes one of two roads, the
 * least-squares one over text rows or the model one over a prepared dataset. The methods share
 * m_fail, where "YES" marks a run without a result, and m_instanceDataset, which a formula run
 * replaces for its duration.
 */
#include "modelwindows/DynamicRegressionAnalysisController.h"

#include "data/core/InstancesDataset.h"
#include "mixed/Lme.h"
#include "mixed/Messages.h"
#include "modelwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/PropertyList.h"
#include "platform/StatusLine.h"
#include "workspace/Notifications.h"
#include "workspace/ResultsText.h"
#include "matrix/ZoridStatRegression.h"

#include <nlohmann/json.hpp>

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace norvatek {
namespace msg = modelwindowsmsg;
namespace {

constexpr const char* kSplineModel = "Generalized Linear Model With Spline";
constexpr const char* kBrowser = "variablesBrowserRegression";

void removeEvery(std::vector<std::string>& names, const std::string& name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

std::string upper(std::string text) {
    // The cast to unsigned char is required: toupper is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (auto& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// The pop-up entries of the variables: every name but "Observation", then the "none" entry if any.
std::vector<std::string> popupItems(const std::vector<std::string>& names, const char* none) {
    std::vector<std::string> items;
    for (const auto& name : names)
        if (name != "Observation") items.push_back(name);
    if (none) items.emplace_back(none);
    return items;
}

// The spline degree of the spline box's item: none chosen is linear, an item beyond quartic 5.
std::int64_t splineDegree(const std::optional<std::string>& item) {
    if (!item || *item == "Linear") return 1;
    if (*item == "Quadratic") return 2;
    if (*item == "Cubic") return 3;
    if (*item == "Quartic") return 4;
    return 5;
}

// A tolerance field counts when it holds a number other than 0.
std::optional<double> toleranceOf(const std::string& text) {
    // Blank, unreadable and zero entries all come back empty, and setControlEntries then leaves
    // the entry as the new specification has it.
    const auto value = platform::readNumber(text, platform::NumberRule::Whole);
    if (!value || *value == 0.0) return std::nullopt;
    return value;
}

}  // namespace

DynamicRegressionAnalysisController::DynamicRegressionAnalysisController(ModelWindowServices services)
    : ModelWindowFamily(ModelWindowKind::Regression, std::move(services)) {
    awakeFromNib();
}

// The observer's lambda holds this, so it must be removed before the object goes, or a later data
// notification would call into freed memory.
DynamicRegressionAnalysisController::~DynamicRegressionAnalysisController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Pairs of the title shown in the method combo and its code. The order is that of the combo, and
// chooseRegression selects "Empirical Bayes" by its title, so renaming that entry means changing
// both places.
const std::vector<std::pair<const char*, const char*>>& DynamicRegressionAnalysisController::paceEstimators() {
    static const std::vector<std::pair<const char*, const char*>> estimators = {
        {"Empirical Bayes", "eb"}, {"Optimal Nested", "nested"}, {"Optimal Subset", "subset"}, {"PACE2", "pace2"},
        {"PACE4", "pace4"},        {"PACE6", "pace6"},           {"OLS", "ols"},              {"AIC", "aic"},
        {"BIC", "bic"},            {"RIC", "ric"},               {"OLS Subset", "olsc"}};
    return estimators;
}

// Puts the window into its state before any data: declared controls, item lists and first
// selections. setItems clears selection and text, so a selectIndex must follow it, not precede it.
// The observer is registered last, when the model dictionary and the controls that its handler
// uses are in place.
void DynamicRegressionAnalysisController::awakeFromNib() {
    registerSharedControls();
    m_regressionModelDict = readPropertyListResource("RegressionModels");
    // Before the first data load the browser offers placeholder keys.
    list(ListRole::All) = {"identifier", "name", "marketCap", "ltDebtEqtyPct", "totDebtEqtyPct", "returnEqty5Yr",
                           "returnEqtyCurrYear", "revenueIncomeGrowth5Yr", "stockSegment"};
    ControlBoard& c = controls();
    c.declareAll({"modelSelectionPopup", "dependentVariablePopup", "weightPop", "denominatorPop", "censorPop",
                  "toleranceField", "gmToleranceField", "interceptButton", "pctSplit", "preserveOrderButton", "seedField",
                  "collinearityCheckBox", "validationFilePath", "modelDataPath", "debugButton", "learningRateField",
                  "normalizeButton", "replaceMissingButton", "interactionField", "sortingButton", "interactionButton",
                  "familyPop", "linkPop", "splineBox", "maxIterationCombo", "runsCombobox", "selectionMethodCombo",
                  "selectVariableMatrix", "validationMatrix", "regressionModelRunButton"});
    c["savedModelFilePath"].enabled = true;
    c["saveModelFileButton"].enabled = false;
    // A linear fit has its constant unless the user unticks the box.
    c["interceptButton"].on = true;
    for (const char* name : {"sortingButton", "interactionButton"}) {
        c[name].enabled = false;
        c[name].on = false;
    }
    c["interactionField"].enabled = false;
    c["familyPop"].setItems({"binomial", "cox", "gamma", "gaussian", "poisson"});
    c["familyPop"].selectIndex(0);
    c["linkPop"].setItems({"identity", "inverse", "logit", "logarithmic", "cox"});
    c["linkPop"].selectIndex(0);
    c["splineBox"].setItems({"Linear", "Quadratic", "Cubic", "Quartic"});
    c["splineBox"].enabled = false;
    c["maxIterationCombo"].setItems({"30", "50", "100", "200"});
    c["runsCombobox"].setItems({"10", "5", "20", "30", "50"});
    c["selectionMethodCombo"].setItems({"M5", "Greedy", "None"});
    c["selectionMethodCombo"].selectIndex(0);
    c["selectVariableMatrix"].setItems({"All Variables", "Browser", "Unselected Variables"});
    c["selectVariableMatrix"].selectIndex(0);
    c["validationMatrix"].setItems({"Percentage Split", "Cross-Validation", "Validation File", "Training Set"});
    c["validationMatrix"].selectIndex(1);
    c["modelSelectionPopup"].setItems({});
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
}

// Rebuilds the window for the new dataset: variable names, then the model list for its format,
// then enabled controls, rows and role pop-ups. The format has to be read before the model list,
// and the pop-ups filled before the select calls at the end, which use their titles to strip the
// browser list.
void DynamicRegressionAnalysisController::newDataLoaded() {
    ControlBoard& c = controls();
    m_appExistOrOldData = false;
    const auto keys = m_dataset.keyVariables();
    list(ListRole::All) = keys ? *keys : std::vector<std::string>{};
    m_variableNames = list(ListRole::All);
    m_zoridFormat = m_dataset.format();
    const bool csv = m_zoridFormat == "CSV";

    std::vector<std::string> models;
    const auto group = m_regressionModelDict->find(csv ? "Least-Squares Regression" : "General Models");
    if (group != m_regressionModelDict->end() && group->is_object())
        for (const auto& entry : group->items()) models.push_back(entry.key());
    // The prompt goes in after sorting so that it stays first.
    std::sort(models.begin(), models.end());
    models.insert(models.begin(), msg::kSelectAModel);
    c["modelSelectionPopup"].setItems(models);

    const std::vector<const char*> validation = {"validationMatrix", "toleranceField", "preserveOrderButton",
                                                 "selectionMethodCombo", "collinearityCheckBox", "validationFilePath",
                                                 "savedModelFilePath", "saveModelFileButton", "pctSplit"};
    if (csv) {
        for (const char* name : validation) c[name].enabled = false;
        for (const char* name : {"runsCombobox", "seedField", "denominatorPop", "weightPop", "familyPop", "linkPop",
                                 "censorPop", "gmToleranceField", "maxIterationCombo", "splineBox"})
            c[name].enabled = false;
    } else {
        for (const char* name : validation) c[name].enabled = true;
        c["seedField"].enabled = true;
        c["interactionButton"].enabled = true;
        c["splineBox"].enabled = false;
    }
    c["modelSelectionPopup"].selectTitle(msg::kSelectAModel);

    const auto rows = m_dataset.modelData();
    m_modelData = std::make_shared<RowTable>(rows ? *rows : RowTable{});
    takeCurrentDataset();

    c["dependentVariablePopup"].setItems(popupItems(m_variableNames, nullptr));
    c["dependentVariablePopup"].selectIndex(0);
    const std::pair<const char*, const char*> roles[] = {
        {"weightPop", msg::kDefaultWeight}, {"denominatorPop", msg::kNoDenominator}, {"censorPop", msg::kNoCensor}};
    // Each role starts on its placeholder, which names no variable, so refreshTable takes nothing
    // out of the list for it.
    for (const auto& [pop, none] : roles) {
        c[pop].setItems(popupItems(m_variableNames, none));
        c[pop].selectTitle(none);
    }
    selectDependent();
    selectCensor();
    selectDenominator();
}

// A new response puts the window back to All Variables and the default weight, and refreshTable
// then selects each row left. With variables y, x1, x2 and w and y as the response, the list
// becomes x1, x2 and w, so an earlier selection made by hand is lost.
void DynamicRegressionAnalysisController::selectDependent() {
    controls()["selectVariableMatrix"].selectIndex(0);
    controls()["weightPop"].selectTitle(msg::kDefaultWeight);
    refreshTable();
}

void DynamicRegressionAnalysisController::selectDenominator() { selectDependent(); }

void DynamicRegressionAnalysisController::selectCensor() { selectDependent(); }

void DynamicRegressionAnalysisController::selectWeight() {
    // The browser loses the weight variable but keeps the analyst's choice of the others: selecting every
    // variable again turned them all into predictors unnoticed.
    ControlBoard& c = controls();
    // Must be copied before refreshTable, which selects the whole list. If x1 and w were chosen
    // and w becomes the weight, the list is now x1 and x2 and only x1 stays selected.
    const std::vector<std::string> chosen = c[kBrowser].selection;
    c["selectVariableMatrix"].selectIndex(0);
    refreshTable();
    std::vector<std::string> kept;
    for (const auto& name : chosen)
        if (std::find(c[kBrowser].items.begin(), c[kBrowser].items.end(), name) != c[kBrowser].items.end())
            kept.push_back(name);
    c[kBrowser].selection = std::move(kept);
}

// Rebuilds the browser list by the row chosen in the matrix, with no row counting as All
// Variables, and then selects all of it. Both rebuilding cases start from m_variableNames rather
// than the present list, so a variable released from a role comes back.
void DynamicRegressionAnalysisController::refreshTable() {
    ControlBoard& c = controls();
    std::vector<std::string>& keys = list(ListRole::All);
    switch (c["selectVariableMatrix"].selected.value_or(0)) {
        case 0:
            keys = m_variableNames;
            for (const char* pop : {"dependentVariablePopup", "weightPop", "censorPop", "denominatorPop"})
                if (const auto title = c[pop].selectedTitle()) removeEvery(keys, *title);
            break;
        case 1:
            return;  // the browser shows its list again, selection and all
        default: {
            keys = m_variableNames;
            // Reads the old selection before it is replaced below: from a, b, c and d with a and c
            // selected, the list turns into b and d.
            for (const auto& title : c[kBrowser].selection) removeEvery(keys, title);
            break;
        }
    }
    c[kBrowser].items = browserRows(ListRole::All);
    c[kBrowser].selection = c[kBrowser].items;
}

// Switches the fields to suit the chosen validation. No row selected counts as Training Set, index
// 3, and Robust and Pace Regression are put there first, so the switch below sees the forced
// choice and not the user's.
void DynamicRegressionAnalysisController::validationOptions() {
    ControlBoard& c = controls();
    const auto model = c["modelSelectionPopup"].selectedTitle();
    if (model == "Robust Regression" || model == "Pace Regression") c["validationMatrix"].selectIndex(3);
    switch (c["validationMatrix"].selected.value_or(3)) {
        case 0:
            c["validationFilePath"].enabled = false;
            c["preserveOrderButton"].enabled = true;
            c["runsCombobox"].enabled = false;
            break;
        case 1:
            c["runsCombobox"].enabled = true;
            c["preserveOrderButton"].enabled = false;
            c["pctSplit"].enabled = false;
            c["seedField"].enabled = true;
            break;
        case 2:
            c["validationFilePath"].enabled = true;
            c["preserveOrderButton"].enabled = false;
            c["runsCombobox"].enabled = true;
            break;
        default:
            c["validationFilePath"].enabled = true;
            c["runsCombobox"].enabled = true;
            c["preserveOrderButton"].enabled = false;
            c["pctSplit"].enabled = false;
            c["seedField"].enabled = true;
            break;
    }
}

// Adapts the window to the chosen model in layers: method list, validation choice, the controls of
// the spline model or of the others, and last the limits of a CSV dataset. Later layers overwrite
// earlier ones, so their order decides the outcome.
void DynamicRegressionAnalysisController::chooseRegression() {
    ControlBoard& c = controls();
    c["sortingButton"].on = false;
    c["sortingButton"].enabled = false;
    const std::string title = c["modelSelectionPopup"].selectedTitle().value_or(msg::kSelectAModel);
    // With the prompt entry still chosen, the remaining controls are left as they are; only
    // sortingButton has been switched off by now. When m_appExistOrOldData is set, the prompt
    // passes and gets the controls of an ordinary model.
    if (title == msg::kSelectAModel && !m_appExistOrOldData) {
        platform::alert(msg::kPleaseSelectModel, msg::kModelSelection);
        return;
    }
    // The items of this combo depend on the model. setItems drops the old choice, so each branch
    // selects its own default afterwards.
    ControlState& method = c["selectionMethodCombo"];
    if (title == "Pace Regression") {
        std::vector<std::string> names;
        for (const auto& [name, code] : paceEstimators()) names.emplace_back(name);
        method.setItems(names);
        method.selectTitle("Empirical Bayes");
    } else if (title == "Stochastic Gradient Descent") {
        method.setItems({"Hinge Loss (SVM)", "Log Loss (logistic regression)", "Squared Loss (Regression)",
                         "Epsilon Insensitive Loss (Regression)", "Huber Loss (Regression)"});
        method.selectTitle("Hinge Loss (SVM)");
    } else {
        method.setItems({"M5", "Greedy", "None"});
        method.selectTitle("M5");
    }
    if (title == "Robust Regression" || title == "Pace Regression" || title == "Stochastic Gradient Descent")
        c["validationMatrix"].selectIndex(3);
    if (title == "Isotonic Regression") c["sortingButton"].enabled = true;

    const std::vector<const char*> validation = {"validationMatrix", "toleranceField", "preserveOrderButton",
                                                 "selectionMethodCombo", "collinearityCheckBox", "validationFilePath",
                                                 "savedModelFilePath", "pctSplit"};
    // The spline model turns on the family, link and role controls and turns off validation; the
    // other branch does the reverse, except that Tobit keeps the censor pop-up. The spline box
    // goes back to Linear, degree 1, each time this model is chosen.
    if (title == kSplineModel) {
        for (const char* name : {"denominatorPop", "weightPop", "familyPop", "linkPop", "censorPop", "gmToleranceField",
                                 "maxIterationCombo", "interactionButton"})
            c[name].enabled = true;
        for (const char* name : validation) c[name].enabled = false;
        c["runsCombobox"].enabled = false;
        c["seedField"].enabled = false;
        c["splineBox"].enabled = true;
        c["splineBox"].selectIndex(0);
    } else {
        for (const char* name : {"denominatorPop", "weightPop", "familyPop", "linkPop", "gmToleranceField",
                                 "maxIterationCombo", "splineBox"})
            c[name].enabled = false;
        c["censorPop"].enabled = title == "Tobit Regression";
        for (const char* name : validation) c[name].enabled = true;
        for (const char* name : {"seedField", "interactionButton", "learningRateField", "runsCombobox",
                                 "modelSelectionPopup", "replaceMissingButton", "normalizeButton"})
            c[name].enabled = true;
        c["replaceMissingButton"].on = false;
        c["normalizeButton"].on = false;
    }
    // A CSV dataset offers the least-squares fits alone, which read none of the learners' controls.
    if (m_zoridFormat == "CSV") {
        // Has to follow the branches above, which enable these same controls.
        for (const char* name : validation) c[name].enabled = false;
        for (const char* name : {"runsCombobox", "seedField", "censorPop", "interactionButton"}) c[name].enabled = false;
    }
}

// The constant box is cleared whichever way the interaction box moves. In a formula run
// formulaIndependents ticks it again if the formula brings an intercept; otherwise it stays off
// until the user ticks it.
void DynamicRegressionAnalysisController::interactionModel() {
    ControlBoard& c = controls();
    c["interactionField"].enabled = c["interactionButton"].on;
    c["interceptButton"].on = false;
    c["interceptButton"].enabled = true;
}

// An empty selection stands for all variables: after the notice the whole list is selected in the
// browser too, so what is returned and what the window holds agree.
std::vector<std::string> DynamicRegressionAnalysisController::getRegressionVariables() {
    ControlState& browser = controls()[kBrowser];
    if (browser.selection.empty()) {
        platform::alert(msg::kNoVariablesSelected, msg::kAllVariablesUsed, {"Ok", "Cancel"});
        browser.selection = browser.items;
    }
    return browser.selection;
}

bool DynamicRegressionAnalysisController::leastSquaresModel(const std::string& title) const {
    const auto group = m_regressionModelDict->find("Least-Squares Regression");
    return group != m_regressionModelDict->end() && group->is_object() && group->contains(title);
}

// Turns the typed formula into predictor names and a dataset to fit. The names are read from the
// specification only after mixedEffectsFrame has worked on the formula. Each failure sets m_fail
// and returns nothing. By the final step m_instanceDataset already points to the model frame, so
// the caller must put the old dataset back on success and failure alike.
std::optional<std::vector<std::string>> DynamicRegressionAnalysisController::formulaIndependents(
    const std::string& dependent) {
    Lme& front = frontEndWithNewSpecification();
    LmeModelStructure& spec = *front.lmeModelStructure();
    spec.m_Model = controls()["modelSelectionPopup"].selectedTitle().value_or("");
    const auto data = interactionDataset();
    const std::string formula = controls()["interactionField"].text;
    if (formula.size() < 2) {
        m_fail = "YES";
        platform::alert(msg::kRegressionNotSuccessful, msg::kFormulaEmpty);
        return std::nullopt;
    }
    const auto frame = data ? front.mixedEffectsFrame(data, formula, std::nullopt) : nullptr;
    if (!frame) {
        m_fail = "YES";
        platform::alert(msg::kRegressionNotSuccessful, msg::kFormulaNoFrame);
        return std::nullopt;
    }
    std::vector<std::string> independent;
    for (const auto& name : distinct(spec.fixed_Effects ? *spec.fixed_Effects : std::vector<std::string>{})) {
        // The constant is no predictor here but a tick in the box, whatever its letter case:
        // Intercept, x1 and x2 yield x1 and x2 with interceptButton on.
        if (upper(name) == "INTERCEPT") {
            controls()["interceptButton"].on = true;
            continue;
        }
        independent.push_back(name);
    }
    // The model frame stands in for the current dataset during this run only: the window's rows and
    // variables stay those of the current dataset.
    m_instanceDataset = frame;
    m_instanceModelDataset = newStructure(dependent, independent);
    if (!m_instanceModelDataset) {
        m_fail = "YES";
        return std::nullopt;
    }
    return independent;
}

// Prepares a run and picks its road. m_fail becomes "YES" on a bad number field, before the
// dataset or the predictors are touched, and "NO" only once that check has passed; later steps
// report failure by writing "YES" into it.
void DynamicRegressionAnalysisController::runRegression() {
    ControlBoard& c = controls();
    const std::string model = c["modelSelectionPopup"].selectedTitle().value_or(msg::kSelectAModel);
    // A number field that holds other text is named, and nothing runs with 0 or its leading digits.
    if (!numberFieldsHold({{"toleranceField", msg::kToleranceField},
                           {"gmToleranceField", msg::kModelToleranceField},
                           {"maxIterationCombo", msg::kMaxIterationsField},
                           {"learningRateField", msg::kLearningRateField},
                           {"runsCombobox", msg::kFoldsIterationsField},
                           {"seedField", msg::kSeedField},
                           {"pctSplit", msg::kTrainingPercentField}})) {
        m_fail = "YES";
        return;
    }
    if (m_lmeModel && m_lmeModel->lmeModelStructure()) m_lmeModel->lmeModelStructure()->m_Model = model;
    platform::setMessage(fmt::sprintf(msg::kStarting, model));
    m_fail = "NO";
    const std::string dependent = c["dependentVariablePopup"].selectedTitle().value_or("");

    // Kept because a formula run swaps in its model frame; both the early return and the end of
    // the method put it back.
    const auto current = m_instanceDataset;
    std::vector<std::string> independent;
    if (c["interactionButton"].on) {
        auto fromFormula = formulaIndependents(dependent);
        if (!fromFormula) {
            m_instanceDataset = current;
            platform::clearMessage(fmt::sprintf(msg::kFinishedWithError, model));
            return;
        }
        independent = std::move(*fromFormula);
    } else {
        for (const auto& title : c[kBrowser].selection)
            if (!title.empty() && title != " ") independent.push_back(title);
    }
    m_currentModelName = model;
    // interceptButton alone governs the constant, so its name is taken out of the predictors
    // whether they came from the browser or a formula.
    removeEvery(independent, kIntercept);

    // The model road needs both conditions: a CSV dataset goes the least-squares way whatever the
    // title, and a least-squares title does so whatever the format.
    if (m_zoridFormat != "CSV" && !leastSquaresModel(model))
        runModelRoad(model, dependent, independent);
    else
        runLeastSquaresRoad(model, dependent, independent);
    m_instanceDataset = current;
}

// Asks for consent, runs regressionAnalysis as the work and handles the outcome in the second
// callback. Results are displayed only on completion; any other outcome sets m_fail and disables
// saving, and only a failure raises an alert.
void DynamicRegressionAnalysisController::runModelRoad(const std::string& model, const std::string& dependent,
                                                        const std::vector<std::string>& independent) {
    if (platform::alert(fmt::sprintf(msg::kRunningWithModel, m_currentModelName), msg::kZoridNotice,
                        {"Continue", "Cancel"}) != 0) {
        // Cancel ends the run before anything ran, which is no failure: the status line keeps the text it
        // shows, no longer busy.
        m_fail = "YES";
        platform::clearMessage(platform::currentStatusMessage());
        return;
    }
    const double tolerance =
        platform::readNumber(controls()["toleranceField"].text, platform::NumberRule::Whole).value_or(0.0);
    // Both convergence marks start as true, so a fit that does not converge has to clear its own,
    // and a mark left by an earlier run cannot show up in this one.
    if (m_lmeModel) m_lmeModel->lmeStats->converged = true;
    m_descentConverged = true;
    // Both callbacks hold references to this method's parameters and locals, so
    // runBehindStatusLine must have finished with them before it returns.
    runBehindStatusLine(
        model,
        [&] {
            regressionAnalysis(dependent, independent, model, tolerance);
            return m_fail != "YES";
        },
        [&](RunOutcome outcome) {
            if (outcome == RunOutcome::Completed) {
                // A fit that ran out of iterations is reported, and the status line says it did not converge.
                if (m_lmeModel && !m_lmeModel->lmeStats->converged)
                    platform::clearMessage(mixedmsg::kAdditiveNotConvergedStatus);
                if (!m_descentConverged) platform::clearMessage(msg::kDescentNotConvergedStatus);
                controls()["saveModelFileButton"].enabled = true;
                displayOutputAndLog(outputResults());
                if (m_lmeModel && m_lmeModel->lmeModelStructure() && m_lmeModel->lmeModelStructure()->m_Model)
                    m_currentModelName = *m_lmeModel->lmeModelStructure()->m_Model;
                platform::alert(fmt::sprintf(msg::kAnalysisCompleted, m_currentModelName),
                                msg::kMayCheckOutput);
                return;
            }
            m_fail = "YES";
            controls()["saveModelFileButton"].enabled = false;
            if (outcome == RunOutcome::Failed)
                platform::alert(fmt::sprintf(msg::kRunFailed, model), msg::kCheckDataSet);
        });
}

// Hands the rows to the shared least-squares fitter. They come from a formula run's model dataset
// if there is one, otherwise from the current table; with neither, the list is empty. Outcomes are
// handled as on the model road, without the convergence messages.
void DynamicRegressionAnalysisController::runLeastSquaresRoad(const std::string& model, const std::string& dependent,
                                                               const std::vector<std::string>& independent) {
    // No fit is named: refused as the model road refuses it, rather than reported as a fit without output.
    if (model == msg::kSelectAModel) {
        m_fail = "YES";
        platform::alert(msg::kNoModelSelected, msg::kSelectModelFirst, {"Cancel"});
        platform::clearMessage(fmt::sprintf(msg::kFinishedWithError, model));
        return;
    }
    const long intercept = controls()["interceptButton"].on ? 1 : 0;
    // Stays empty when the field holds no number, so that no tolerance and a tolerance of 0 remain
    // distinct; the model road passes 0.0 for both.
    const auto tolerance = platform::readNumber(controls()["toleranceField"].text, platform::NumberRule::Whole);
    // The rows of the run: the current dataset's, or those of a formula run's model dataset.
    std::vector<RegressionRow> rows;
    if (controls()["interactionButton"].on && m_instanceModelDataset) {
        const InstancesDataset& data = *m_instanceModelDataset;
        for (long i = 0; i < data.numInstances(); ++i) {
            RegressionRow row;
            for (long a = 0; a < data.numAttributes(); ++a)
            {
                // Cells are passed as text, so numbers are written out and a missing value, held
                // as NaN, becomes a single point: with y = 2.5 and x missing, the row holds "."
                // under x.
                const double value = data.instance(i)->valueIndex(a);
                row[data.attributeIndex(a)->name()] = std::isnan(value) ? "." : ResultsText::numberText(value);
            }
            rows.push_back(std::move(row));
        }
    } else if (m_modelData) {
        rows = m_modelData->rowDictionaries();
    }
    runBehindStatusLine(
        model,
        [&] {
            std::string& output = outputResultsBuffer();
            ZoridStatRegression::shared().regressionAnalysis(rows, dependent, independent, model, tolerance,
                                                             intercept, output, m_fail, &m_runCancelled);
            return m_fail != "YES";
        },
        [&](RunOutcome outcome) {
            if (outcome == RunOutcome::Completed) {
                controls()["saveModelFileButton"].enabled = true;
                displayOutputAndLog(outputResults());
                platform::alert(fmt::sprintf(msg::kRegressionCompleted, m_currentModelName),
                                msg::kMayCheckOutput);
                return;
            }
            m_fail = "YES";
            controls()["saveModelFileButton"].enabled = false;
            if (outcome == RunOutcome::Failed)
                platform::alert(fmt::sprintf(msg::kRegressionFailed, m_currentModelName),
                                msg::kCheckDataSetShort);
        });
}

// Returns the text it replaced, which lets a caller put it back. No table, an unknown column or a
// row past the end returns nothing and writes nothing.
std::optional<std::string> DynamicRegressionAnalysisController::changeValue(std::size_t row, const std::string& key,
                                                                            std::string value) {
    const auto column = m_modelData ? m_modelData->columnIndex(key) : std::nullopt;
    if (!column || row >= m_modelData->rowCount()) return std::nullopt;
    std::string old = m_modelData->value(row, *column);
    m_modelData->setValue(row, *column, std::move(value));
    return old;
}

bool DynamicRegressionAnalysisController::insertObjectInStockDataAtIndex(std::vector<std::string> record,
                                                                       std::size_t index) {
    // index may equal the row count, which appends: with 3 rows, 3 is accepted and 4 refused.
    if (!m_modelData || index > m_modelData->rowCount()) return false;
    m_modelData->insertRow(index, std::move(record));
    return true;
}

std::optional<std::vector<std::string>>
DynamicRegressionAnalysisController::removeObjectFromStockDataAtIndex(std::size_t index) {
    // Unlike an insertion, a removal needs an existing row, so with 3 rows index 3 is refused. The
    // removed record is handed back to the caller.
    if (!m_modelData || index >= m_modelData->rowCount()) return std::nullopt;
    return m_modelData->removeRow(index);
}

// Opens a general linear or Tobit run: asks for a new specification, enters model and response,
// and fails with the caller's alert text if the response is empty. Callers fetch their reference
// to the specification after this call, as one taken earlier might still refer to the previous
// request.
bool DynamicRegressionAnalysisController::startSpecification(const std::string& dependent, const char* title,
                                                             const char* text) {
    // Every run starts from a new model request: nothing of an earlier run (a family, link or weight
    // reused by a Tobit run, an old tolerance) carries over.
    Lme& front = frontEndWithNewSpecification();
    LmeModelStructure& spec = *front.lmeModelStructure();
    spec.m_Model = controls()["modelSelectionPopup"].selectedTitle().value_or("");
    spec.response = dependent;
    if (!dependent.empty()) return true;
    m_fail = "YES";
    platform::alert(title, text);
    return false;
}

bool DynamicRegressionAnalysisController::isNumericVariable(const std::string& name) const {
    const auto attribute = m_instanceDataset ? m_instanceDataset->attributeName(name) : nullptr;
    return attribute && attribute->isNumeric();
}

// Writes only the entries that can be read. A tolerance of 0 is passed over, but 0 in the two
// count fields does go through, because there only unreadable text counts as absent. readRuns is
// false for Tobit, which leaves nsMaxIter alone.
void DynamicRegressionAnalysisController::setControlEntries(LmeModelStructure& spec, bool readRuns) {
    ControlBoard& c = controls();
    if (const auto tolerance = toleranceOf(c["toleranceField"].text)) spec.lme_Control.set("msTol", *tolerance);
    if (const auto tolerance = toleranceOf(c["gmToleranceField"].text)) spec.lme_Control.set("tolerance", *tolerance);
    if (const auto maxIter = platform::readNumber(c["maxIterationCombo"].comboValue(), platform::NumberRule::Whole))
        spec.lme_Control.set("maxIter", static_cast<std::int64_t>(*maxIter));
    if (readRuns)
        if (const auto runs = platform::readNumber(c["runsCombobox"].comboValue(), platform::NumberRule::Whole))
            spec.lme_Control.set("nsMaxIter", static_cast<std::int64_t>(*runs));
}

// Fills the specification from the controls, checks the columns the family needs, then widens
// independent by the role columns and fits. A refused denominator or censor returns before the fit
// with m_fail set. The model and tolerance arguments are not used: both are read from the
// controls.
void DynamicRegressionAnalysisController::runGeneralLinearModel(const std::string& dependent,
                                                                std::vector<std::string>& independent,
                                                                const std::string& /*model*/, double /*tolerance*/) {
    if (!startSpecification(dependent, msg::kGeneralLinearNotRun, msg::kCheckGeneralLinear)) return;
    ControlBoard& c = controls();
    LmeModelStructure& spec = *m_lmeModel->lmeModelStructure();
    spec.smoothSpline = splineDegree(c["splineBox"].selectedTitle());
    spec.family = c["familyPop"].selectedTitle().value_or("");
    spec.link = c["linkPop"].selectedTitle().value_or("");
    spec.weights = c["weightPop"].selectedTitle().value_or(msg::kDefaultWeight);
    // Taken before the role columns are appended, which keeps them in the dataset but out of the
    // predictors. With x1 and x2 chosen, denominator n and weight w, fixed_Effects is x1 and x2,
    // while independent grows to hold n and w too.
    spec.fixed_Effects = makeTextList(independent);

    // The placeholder stands unless the family is binomial, so a column still chosen in the pop-up
    // has no effect on other families. A binomial fit may also go on without a denominator.
    spec.denominator = msg::kNoDenominator;
    if (spec.family == "binomial") {
        const std::string denominator = c["denominatorPop"].selectedTitle().value_or("");
        if (!denominator.empty() && denominator != msg::kNoDenominator) {
            if (!isNumericVariable(denominator)) {
                m_fail = "YES";
                platform::alert(msg::kGeneralLinearNotRun, msg::kBinomialDenominator);
                return;
            }
            spec.denominator = denominator;
        }
    }
    // Likewise tied to its family, but a cox fit is refused without a censor column, whereas the
    // denominator is optional.
    spec.censor = msg::kNoCensor;
    if (spec.family == "cox") {
        const std::string censor = c["censorPop"].selectedTitle().value_or("");
        if (censor.empty() || censor == msg::kNoCensor) {
            m_fail = "YES";
            platform::alert(msg::kGeneralLinearNotRun, msg::kCoxCensor);
            return;
        }
        if (!isNumericVariable(censor)) {
            m_fail = "YES";
            platform::alert(msg::kGeneralLinearNotRun, msg::kCoxNumericCensor);
            return;
        }
        spec.censor = censor;
    }
    setControlEntries(spec, true);
    independent.push_back(*spec.censor);
    independent.push_back(*spec.denominator);
    // The weight variable is a column of the model dataset too, where the fitter reads it (the placeholder
    // names no column and is skipped); left out, every weight was refused as not a column of the data.
    independent.push_back(spec.weights);
    fitThroughFrontEnd(dependent, independent);
}

// Follows the same order as the general linear run: request, predictors, role columns, controls,
// fit. A numeric censor column is required, and family, link, denominator and spline degree stay
// as the new specification has them.
void DynamicRegressionAnalysisController::runTobitRegressionModel(const std::string& dependent,
                                                                  std::vector<std::string>& independent,
                                                                  const std::string& /*model*/, double /*tolerance*/) {
    if (!startSpecification(dependent, msg::kTobitNotRun, msg::kCheckTobit)) return;
    ControlBoard& c = controls();
    LmeModelStructure& spec = *m_lmeModel->lmeModelStructure();
    spec.weights = c["weightPop"].selectedTitle().value_or(msg::kDefaultWeight);
    spec.fixed_Effects = makeTextList(independent);
    const std::string censor = c["censorPop"].selectedTitle().value_or("");
    if (censor.empty() || censor == msg::kNoCensor) {
        m_fail = "YES";
        platform::alert(msg::kTobitCensorTitle, msg::kTobitCensor);
        return;
    }
    if (!isNumericVariable(censor)) {
        m_fail = "YES";
        platform::alert(msg::kTobitNumericCensorTitle, msg::kTobitNumericCensor);
        return;
    }
    spec.censor = censor;
    independent.push_back(censor);
    independent.push_back(spec.weights);
    setControlEntries(spec, false);
    fitThroughFrontEnd(dependent, independent);
}

// Does the common last part of both fits: builds the model dataset, lets the front end prepare it,
// lists the design columns, fits and collects the report. The specification must be filled in on
// entry. Failures before clearOutput leave the previous report in place; later ones are signalled
// through m_fail with the new report text already added.
void DynamicRegressionAnalysisController::fitThroughFrontEnd(const std::string& dependent,
                                                             const std::vector<std::string>& independent) {
    Lme& front = *m_lmeModel;
    LmeModelStructure& spec = *front.lmeModelStructure();
    if (!dependentIsNumbers(dependent)) {
        m_fail = "YES";
        return;
    }
    // distinct is applied because a role column may also be a predictor or serve in two roles and
    // would then be listed twice.
    m_instanceModelDataset = newStructure(dependent, distinct(independent));
    if (!m_instanceModelDataset) {
        m_fail = "YES";
        return;
    }
    // A row whose weight is missing is left out, as R's glm leaves it out.
    if (const auto weight = m_instanceModelDataset->attributeName(spec.weights))
        m_instanceModelDataset->deleteWithMissingAttribute(*weight);
    front.buildClassifier(*m_instanceModelDataset, "General Linear Model");
    m_instanceModelDataset.reset();
    // Rows whose response is missing are gone: with none left there is nothing to fit, and the earlier
    // report stays.
    if (front.m_TransformedData()->numInstances() == 0) {
        m_fail = "YES";
        platform::alert(msg::kGeneralLinearNotRun, fmt::sprintf(mixedmsg::kNoUsableRows, dependent));
        return;
    }
    clearOutput();
    outputResultsBuffer() = "\n";

    // The predictors of the prepared data: a nominal predictor becomes its indicator columns; the
    // response, censor, denominator and weight columns stay out unless they are predictors too.
    const std::vector<std::string> fixed = *spec.fixed_Effects;
    *spec.fixed_Effects = designColumns(*front.m_TransformedData(), fixed, fixed);
    // The constant joins the list only after designColumns has rewritten it, since it is no column
    // of the data. The search keeps it from being added when the caller already listed it.
    if (controls()["interceptButton"].on &&
        std::find(independent.begin(), independent.end(), kIntercept) == independent.end())
        spec.fixed_Effects->push_back(kIntercept);

    // Comes after the design columns and the constant are settled, because the fit works from the
    // specification; it can report failure by writing into m_fail.
    front.glm_formula(m_fail);
    const std::string& report = *front.outputResults();
    // The front end says so when it fitted nothing for this model: that is a failure, never a result.
    if (report == fmt::sprintf(mixedmsg::kNotFittedHere, spec.m_Model.value_or(""))) m_fail = "YES";
    outputResultsBuffer() += report;
}

}  // namespace norvatek
