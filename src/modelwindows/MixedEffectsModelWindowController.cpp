/*
 * Turns the controls and variable lists of the mixed-effects window into a specification for the
 * `Lme` front end, checks it and shows the report of the fit. A data change refills the lists
 * through newDataLoaded and setupMixedEffectsModel, which also marks the set-up as standing. A run
 * passes through requestRun to runMixedEffectsModel, which takes a fresh specification and fills
 * it in steps: effects, controls, prepared columns, starting variances. The steps share that
 * specification and m_instanceDataset, and later ones read what earlier ones wrote, so their order
 * matters. A refusing step sets m_fail to "YES" and ends the run.
 */
#include "modelwindows/MixedEffectsModelWindowController.h"
#include "modelwindows/InitializationData.h"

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

#include <nlohmann/json.hpp>

#include <fmt/printf.h>

#include <algorithm>

namespace norvatek {
namespace msg = modelwindowsmsg;
namespace {

constexpr const char* kMixedModels = "Mixed Effects Models";

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A box that yields no number gives 0. regressionMixedModels stops on wrong text before a run, but
// its check lets a blank box through, so the fallback has to cover that case.
std::int64_t comboInteger(const ControlState& combo) {
    const auto value = platform::readNumber(combo.comboValue(), platform::NumberRule::Whole);
    return static_cast<std::int64_t>(value.value_or(0.0));
}

// The prepared data's columns for the effects, "Intercept" first when the effects hold it.
std::vector<std::string> withIntercept(std::vector<std::string> columns, const std::vector<std::string>& effects) {
    // designColumns returns names of prepared columns, and the intercept has no column of its own,
    // so it is put back here. Effects x and Intercept with a column x give Intercept, x.
    if (contains(effects, ModelWindowFamily::kIntercept))
        columns.insert(columns.begin(), ModelWindowFamily::kIntercept);
    return columns;
}

}  // namespace

MixedEffectsModelWindowController::MixedEffectsModelWindowController(ModelWindowServices services)
    : ModelWindowFamily(ModelWindowKind::MixedEffects, std::move(services)) {
    awakeFromNib();
}

// The observer's lambda holds a bare `this`, so it has to be gone before the object is.
MixedEffectsModelWindowController::~MixedEffectsModelWindowController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MixedEffectsModelWindowController::awakeFromNib() {
    registerSharedControls();
    ControlBoard& c = controls();
    c.declareAll({"mixedEffectsModelSelectionPopup", "fixedEffectsSelectButton", "randomEffectsSelectButton",
                  "maxIterCombo", "nemIterCombo", "algorithmMatrix", "estimationMatrix"});
    c["maxIterCombo"].setItems({"50", "100", "200", "500"});
    c["nemIterCombo"].setItems({"25", "50", "100", "200"});
    c["algorithmMatrix"].setItems({"EM", "Newton-Raphson"});
    c["estimationMatrix"].setItems({"ML", "REML"});
    c["initialDataPath"].enabled = false;
    c["initialDataButton"].on = false;
    c["interactionSelectButton"].enabled = true;
    c["interactionSelectButton"].on = false;
    c["fixedEffectsModelField"].enabled = false;
    c["randomEffectsModelField"].enabled = false;
    c["savedModelFilePath"].enabled = true;
    for (const char* name : {"saveModelFileButton", "runButton", "cancelButton"}) c[name].enabled = false;
    // Read before the observer is added, because newDataLoaded takes the model names from this
    // dictionary.
    m_mixedEffectsModelDict = readPropertyListResource("RegressionModels");
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
}

void MixedEffectsModelWindowController::newDataLoaded() {
    takeCurrentDataset();
    if (m_dataset.format() != "zorid") {
        forgetVariables();
        controls().setAllEnabled(false);
        return;
    }
    const auto keys = m_dataset.keyVariables();
    // The list is replaced, not extended: setupMixedEffectsModel appends the intercept to it
    // afterwards. A dataset without key variables gives an empty list.
    modelVariablesPermList() = keys ? *keys : std::vector<std::string>{};
    std::vector<std::string> models;
    if (m_mixedEffectsModelDict->contains(kMixedModels))
        for (const auto& [key, value] : m_mixedEffectsModelDict[kMixedModels].items()) models.push_back(key);
    std::sort(models.begin(), models.end());
    // Inserted after the sort, so the prompt stays at index 0, the entry selected below.
    // runMixedEffectsModel treats this title as no model chosen.
    models.insert(models.begin(), msg::kSelectAModel);
    ControlState& popup = controls()["mixedEffectsModelSelectionPopup"];
    popup.setItems(models);
    popup.selectIndex(0);
    // Everything is enabled before the set-up, which then disables single controls such as the
    // path fields; the other way round those would come back on.
    controls().setAllEnabled(true);
    setupMixedEffectsModel();
}

void MixedEffectsModelWindowController::setupMixedEffectsModel() {
    ControlBoard& c = controls();
    c["okButton"].enabled = true;
    for (const char* name : {"runButton", "cancelButton", "saveModelFileButton"}) c[name].enabled = false;
    resetBrowsers();
    c["fixedEffectsModelField"].text.clear();
    c["randomEffectsModelField"].text.clear();

    std::vector<std::string>& perm = modelVariablesPermList();
    // The intercept joins the permanent list, from which the browsers and the dependent popup are
    // filled. With keys y and x the popup offers y, x, Intercept and y is selected;
    // selectDependent then leaves x and Intercept to choose from.
    perm.push_back(kIntercept);
    list(ListRole::All) = perm;
    c["dependentVariable"].setItems(perm);
    c["dependentVariable"].selectIndex(0);
    c["algorithmMatrix"].selectIndex(0);
    c["estimationMatrix"].selectIndex(0);
    for (const char* name : {"cancelButton", "effectsRemoveButton", "groupEffectsSelectButton", "randomEffectsBrowser",
                             "groupingEffectsBrowser", "fixedEffectsBrowser", "initialDataButton"})
        c[name].enabled = true;
    c["initialDataPath"].enabled = false;
    c["maxIterCombo"].selectIndex(0);
    c["nemIterCombo"].selectIndex(0);
    c["savedModelFilePath"].enabled = false;
    c["saveModelFileButton"].enabled = false;
    // The dependent is taken out of the lists, so it cannot be chosen as an effect as well.
    selectDependent();
    setModelSetFlag("YES");
    c["runButton"].enabled = true;
}

void MixedEffectsModelWindowController::fixedVariables() {
    appendSelection(ListRole::First);
}

void MixedEffectsModelWindowController::randomVariables() {
    appendSelection(ListRole::Second);
}

void MixedEffectsModelWindowController::regressionMixedModels() {
    // A number box that holds other text is named before the set-up is taken, and nothing runs.
    if (!numberFieldsHold({{"maxIterCombo", msg::kMaxIterationsField}, {"nemIterCombo", msg::kEmIterationsField}})) {
        refuse();
        return;
    }
    requestRun([this] { runMixedEffectsModel(); }, msg::kMixedNotSetUp, msg::kMixedNotSetUpInfo);
}

// ---- The run ------------------------------------------------------------------------------------------------

void MixedEffectsModelWindowController::runMixedEffectsModel() {
    ControlBoard& c = controls();
    Lme& front = frontEndWithNewSpecification();
    LmeModelStructure& spec = *front.lmeModelStructure();
    const std::string model = c["mixedEffectsModelSelectionPopup"].selectedTitle().value_or("");
    spec.m_Model = model;
    spec.response = c["dependentVariable"].selectedTitle().value_or("");
    if (spec.response.empty()) {
        refuse();
        platform::alert(msg::kMixedEffectsNotRun, msg::kCheckMixedResponse);
        return;
    }
    // The grouping factors and effects must be in the specification before prepareModelData, which
    // dereferences the lists, and startingValuesFit needs the column count that prepareModelData
    // produces.
    if (!specifyEffects(front, spec)) return;
    specifyControls(spec);
    if (!prepareModelData(front, spec) || !startingValuesFit(spec)) return;
    // A refused run leaves the report of the run before it in view.
    clearOutput();

    outputResultsBuffer() = "\n";
    m_fail = "NO";
    const std::string name = model == msg::kSelectAModel || model.empty() ? "Linear Mixed Effects Model" : model;
    // The front end is kept from run to run, so without this a false left by an earlier fit could
    // be reported for this one.
    front.lmeStats->converged = true;
    runBehindStatusLine(
        name,
        [&] {
            front.lme_Repeated(m_fail);
            // The front end receives m_fail as its argument, and any value but "YES" afterwards
            // counts as a completed fit. That is why it was set to "NO" above: a refusal may have
            // left "YES" in it.
            return m_fail != "YES";
        },
        [&](RunOutcome outcome) {
            // Estimates of iterations that ended short of the optimum are reported, and the status line says
            // so.
            if (outcome == RunOutcome::Completed && !front.lmeStats->converged)
                platform::clearMessage(mixedmsg::kEmNotConvergedStatus);
            showRunOutcome(outcome, *front.outputResults(), name);
        });
}

bool MixedEffectsModelWindowController::specifyEffects(Lme& front, LmeModelStructure& spec) {
    ControlBoard& c = controls();
    spec.grouping_Effects = makeTextList(list(ListRole::Group));
    // With interactions off, the effects are the browser lists. With them on, the formulas decide
    // and the first two lists are ignored, while the grouping factors still come from their
    // browser.
    if (!c["interactionSelectButton"].on) {
        spec.fixed_Effects = makeTextList(list(ListRole::First));
        spec.random_Effects = makeTextList(list(ListRole::Second));
        return true;
    }
    const std::string& random = c["randomEffectsModelField"].text;
    const auto frame = front.mixedEffectsFrame(interactionDataset(), c["fixedEffectsModelField"].text,
                                               random.empty() ? std::nullopt : std::optional<std::string>(random));
    // newStructure takes its columns from m_instanceDataset, so a formula run has to put its frame
    // there. A null frame is stored as well; requestRun puts the previous dataset back after the
    // run.
    m_instanceDataset = frame;
    if (!frame) {
        refuse();
        platform::alert(msg::kMixedEffectsNotRun, msg::kCheckMixedFormulas);
        return false;
    }
    return true;
}

void MixedEffectsModelWindowController::specifyControls(LmeModelStructure& spec) {
    ControlBoard& c = controls();
    spec.lme_Control.set("maxIter", comboInteger(c["maxIterCombo"]));
    spec.lme_Control.set("niterEM", comboInteger(c["nemIterCombo"]));
    spec.method = c["estimationMatrix"].selected.value_or(0) != 0 ? "REML" : "ML";
    spec.m_nr = c["algorithmMatrix"].selected.value_or(0) != 0;
    // One button switches all three starting-value flags together. Without it sigsqr keeps what
    // the new specification came with, and startingValuesFit passes at once.
    const bool initial = c["initialDataButton"].on;
    spec.m_Betaj = spec.m_Bjob = spec.m_Sjob = initial;
    if (initial) spec.sigsqr = startSigmaSquared();
}

bool MixedEffectsModelWindowController::prepareModelData(Lme& front, LmeModelStructure& spec) {
    // Copied, because the lists in the specification are overwritten at the end with column names,
    // while the chosen names are still needed to find those columns.
    const std::vector<std::string> fixed = *spec.fixed_Effects, random = *spec.random_Effects,
                                   grouping = *spec.grouping_Effects;
    std::vector<std::string> independents = fixed;
    independents.insert(independents.end(), random.begin(), random.end());
    independents.insert(independents.end(), grouping.begin(), grouping.end());
    // A variable may be fixed, random and grouping at once but needs one source column, hence the
    // distinct names. A null result has already been explained by an alert in newStructure.
    m_instanceModelDataset = newStructure(spec.response, distinct(independents));
    if (!m_instanceModelDataset) {
        refuse();
        return false;
    }
    front.buildClassifier(*m_instanceModelDataset, "General Linear Model");
    const InstancesDataset& prepared = *front.m_TransformedData();
    // Rows whose response is missing are gone: with none left there is nothing to fit.
    if (prepared.numInstances() == 0) {
        refuse();
        platform::alert(msg::kMixedEffectsNotRun, fmt::sprintf(mixedmsg::kNoUsableRows, spec.response));
        return false;
    }

    // The effects become the prepared data's columns: a nominal effect its indicator columns.
    auto designFixed = withIntercept(designColumns(prepared, fixed, fixed), fixed);
    auto designRandom = withIntercept(designColumns(prepared, random, random), random);
    auto designGroups = withIntercept(groupingColumns(prepared, grouping), grouping);
    // Tested after the intercept is put back, so a model with the intercept as its sole fixed
    // effect passes. The effect lists in the specification still hold the chosen names on this
    // refusal.
    if (designFixed.empty()) {
        refuse();
        platform::alert(msg::kSettingNotSuccessful, msg::kSetFixedEffects, {"Cancel", "Ok"});
        return false;
    }
    *spec.fixed_Effects = std::move(designFixed);
    *spec.random_Effects = std::move(designRandom);
    *spec.grouping_Effects = std::move(designGroups);
    return true;
}

bool MixedEffectsModelWindowController::startingValuesFit(LmeModelStructure& spec) {
    if (!spec.m_Sjob || !startVariance()) return true;
    // The starting variances fill the square matrix of the random effects, one file line per row.
    const Matrix& values = *startVariance();
    // The size counts prepared columns, not chosen variables. Random effects Intercept and a
    // nominal effect with two indicator columns give q = 3, so the file must supply 9 variances.
    const long q = static_cast<long>(spec.random_Effects->size());
    const long count = values.getRowDimension();
    if (count != q * q) {
        refuse();
        platform::alert(msg::kInitializationErrorMixed, fmt::sprintf(msg::kStartingVariancesCount, count, q, q * q));
        return false;
    }
    std::vector<double> list(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) list[static_cast<std::size_t>(i)] = values.get(i, 0);
    // A returned text is the reason for refusing the values; an empty result means they are
    // accepted.
    if (const auto why = startingVariancesRefusal(list, q)) {
        refuse();
        platform::alert(msg::kInitializationErrorMixed, *why);
        return false;
    }
    // The values stand in one column, row after row. With q = 2, rows 0 to 3 become (0,0), (0,1),
    // (1,0), (1,1), so element (1,0) is read from row 1 * 2 + 0 = 2.
    Matrix square(q, q);
    for (long i = 0; i < q; ++i)
        for (long j = 0; j < q; ++j) square.set(i, j, values.get(i * q + j, 0));
    spec.m_Varb = std::move(square);
    return true;
}

}  // namespace norvatek
