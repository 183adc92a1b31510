/*
 * Runs the econometrics window: it fills the controls from the current dataset, enables those the
 * chosen model uses, and turns their state into a request for a fit. A data change goes through
 * newDataLoaded to setupDIZOEffectsModel, and a model choice through setupDIZOEffectsModelAction
 * to enableModelControls. The run button leads, once the number fields pass, to
 * runDIZORegressionModel, which fills one specification in a fixed order: response, bounds,
 * effects, controls, then the model data. Each step may refuse the run by setting m_fail and
 * returning before the fit starts. The specification belongs to the front end that the base class
 * keeps, and intervalBounds reads the bound columns back from it, so the bounds must be set before
 * the model data is built.
 */
#include "modelwindows/RegEconTimeSeriesViewController.h"

#include "data/core/InstancesDataset.h"
#include "econometrics/core/ModelCatalogue.h"
#include "mixed/Lme.h"
#include "modelwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/PropertyList.h"
#include "workspace/Notifications.h"

#include <nlohmann/json.hpp>

#include <fmt/printf.h>

#include <algorithm>
#include <limits>

namespace norvatek {
namespace msg = modelwindowsmsg;
namespace {

// The largest double stands for "no upper bound", the smallest positive normal double for the lower
// bound that censors zero and below.
constexpr double kNoUpperBound = std::numeric_limits<double>::max();
constexpr double kLowestLowerBound = std::numeric_limits<double>::min();

// The JSON type keeps the order of the resource, so the names are sorted here for the pop-up. The
// comparison is by character code: an uppercase letter sorts before a lowercase one.
std::vector<std::string> sortedKeys(const nlohmann::ordered_json& dictionary) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : dictionary.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool containsName(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the model shown as `model` is an analysis of variance (its regressors are treatments).
bool isAnova(const std::string& model) {
    // The lookup gives null for a name it does not know, for instance an empty selection; that
    // counts as no analysis of variance.
    const EconometricModel* found = findEconometricModel(model);
    return found && found->discreteAnova;
}

// A bound field's value: its default when it holds nothing but blanks, else its number (the run has
// checked that it holds one).
double boundValue(const std::string& text, double fallback) {
    // Other text would fall back to the default without a word, which is why
    // regressionEconometricsModels checks the fields first. With the upper default, a blank field
    // gives the largest double and "10" gives 10.
    return platform::readNumber(text, platform::NumberRule::Whole).value_or(fallback);
}

}  // namespace

RegEconTimeSeriesViewController::RegEconTimeSeriesViewController(ModelWindowServices services)
    : ModelWindowFamily(ModelWindowKind::Econometrics, std::move(services)) {
    // The dictionary is read before awakeFromNib subscribes to data changes, as the handlers work
    // from it.
    m_dizoModelDict = readPropertyListResource("DIZOModels");
    awakeFromNib();
}

RegEconTimeSeriesViewController::~RegEconTimeSeriesViewController() {
    // The observer registered in awakeFromNib captures this; left registered, the next data change
    // would call into a destroyed window.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void RegEconTimeSeriesViewController::awakeFromNib() {
    // The shared controls and then the window's own are declared before the states below are set,
    // because those lines touch both groups.
    registerSharedControls();
    ControlBoard& c = controls();
    c.declareAll({"dizoModelName", "upperVariable", "lowerVariable", "upperValueField", "lowerValueField",
                  "boundValuesSelectButton", "countDistributionCombo", "verboseButton", "robustSESelectButton",
                  "regressorsSelectButton", "weightSelectButton", "desiredQuantileCombo", "maxIterCombo",
                  "algorithmMatrix", "estimationMatrix"});
    // The default stands first, not in numeric order, since index 0 is what gets selected; the
    // same holds for "100" in the iteration box, which setupDIZOEffectsModel selects.
    c["desiredQuantileCombo"].setItems({"0.5", "0.1", "0.25", "0.75", "0.9"});
    c["desiredQuantileCombo"].selectIndex(0);
    c["maxIterCombo"].setItems({"100", "50", "200", "500", "1000"});
    c["algorithmMatrix"].setItems({"BFGS", "Newton-Raphson"});
    c["estimationMatrix"].setItems({"Standard Errors", "Confidence Intervals"});
    c["initialDataPath"].enabled = false;
    c["initialDataButton"].on = false;
    c["interactionSelectButton"].enabled = true;
    c["interactionSelectButton"].on = false;
    c["regressorEffectsModelField"].enabled = false;
    c["savedModelFilePath"].enabled = true;
    for (const char* name : {"saveModelFileButton", "runButton", "cancelButton"}) c[name].enabled = false;
    // Subscribing comes last, so that a notification finds the controls newDataLoaded writes to
    // already declared.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
}

void RegEconTimeSeriesViewController::newDataLoaded() {
    // The dataset must be taken first: the format and key variables read below are those of the
    // new data.
    takeCurrentDataset();
    // Data in another format leaves nothing to choose from: the earlier variables are dropped, so
    // no run can be set up on names the new data may lack, and the window stays disabled until a
    // later data change brings the accepted format.
    if (m_dataset.format() != "zorid") {
        forgetVariables();
        controls().setAllEnabled(false);
        return;
    }
    const auto keys = m_dataset.keyVariables();
    modelVariablesPermList() = keys ? *keys : std::vector<std::string>{};
    // This enables the run and save buttons too. The set-up must follow it, not precede it,
    // because it disables those again.
    controls().setAllEnabled(true);
    setupDIZOEffectsModel();
}

void RegEconTimeSeriesViewController::setupDIZOEffectsModel() {
    ControlBoard& c = controls();
    m_dizoModelDict = readPropertyListResource("DIZOModels");
    c["dizoModelName"].setItems(sortedKeys(m_dizoModelDict));
    c["dizoModelName"].selectIndex(0);
    c["okButton"].enabled = true;
    c["runButton"].enabled = false;
    // The lists are reset before they are filled; in the other order the new variable names would
    // be at risk of being cleared.
    resetBrowsers();
    c["regressorEffectsModelField"].text.clear();

    std::vector<std::string>& perm = modelVariablesPermList();
    // The name is appended without a look at what the list holds, so the list must come fresh from
    // newDataLoaded; a second pass over the same list would hold "Intercept" twice.
    perm.push_back(kIntercept);
    // This is a copy: names that later leave the browser list remain in the permanent one.
    list(ListRole::All) = perm;
    for (const char* popup : {"dependentVariable", "upperVariable", "lowerVariable"}) {
        c[popup].setItems(perm);
        c[popup].selectIndex(0);
    }
    // The pop-ups take the names unfiltered, so "Observation", which the browsers hide, can be
    // selected here. Both bounds start on the same column, and the user has to pick the real ones
    // for a model on bound variables.
    c["upperVariable"].selectTitle("Observation");
    c["lowerVariable"].selectTitle("Observation");
    c["algorithmMatrix"].selectIndex(0);
    c["estimationMatrix"].selectIndex(0);

    for (const char* name : {"cancelButton", "effectsRemoveButton", "groupEffectsSelectButton", "weightBrowser",
                             "groupingEffectsBrowser", "regressorsBrowser", "initialDataButton"})
        c[name].enabled = true;
    c["initialDataPath"].enabled = false;
    c["maxIterCombo"].selectIndex(0);
    // This acts on the chosen dependent, so it has to wait until the pop-up and the all-variables
    // list are filled.
    selectDependent();
    c["savedModelFilePath"].enabled = false;
    c["saveModelFileButton"].enabled = false;
}

void RegEconTimeSeriesViewController::setupDIZOEffectsModelAction() {
    ControlBoard& c = controls();
    // A variant picked for the previous model must not carry over, because takesYesNoResponse
    // looks the model up together with the value of this box.
    c["countDistributionCombo"].selected.reset();
    if (m_dizoModelDict->empty()) {
        m_dizoModelDict = readPropertyListResource("DIZOModels");
        auto models = sortedKeys(m_dizoModelDict);
        // The prompt is added after sorting, so it stands last whatever its text, and is selected
        // by title instead of index.
        models.emplace_back(msg::kSelectAModel);
        c["dizoModelName"].setItems(models);
        c["dizoModelName"].selectTitle(msg::kSelectAModel);
    } else {
        // The model-specific controls are first switched off together, then enableModelControls
        // turns on what the model uses. A title the catalogue does not know leaves them off.
        for (const char* name : {"countDistributionCombo", "upperVariable", "lowerVariable", "upperValueField",
                                 "lowerValueField", "weightBrowser", "groupingEffectsBrowser", "desiredQuantileCombo",
                                 "boundValuesSelectButton"})
            c[name].enabled = false;
        c["boundValuesSelectButton"].on = false;
        const std::string model = c["dizoModelName"].selectedTitle().value_or("");
        if (const EconometricModel* chosen = findEconometricModel(model)) enableModelControls(*chosen);
    }
    c["cancelButton"].enabled = false;
    c["saveModelFileButton"].enabled = false;
}

// The controls of what the model uses; the response of a model on bound variables is the two bound columns,
// so it has no dependent to choose. (The quantile box is read by every run; it is enabled for the model it
// belongs to.)
void RegEconTimeSeriesViewController::enableModelControls(const EconometricModel& model) {
    ControlBoard& c = controls();
    c["dependentVariable"].enabled = !model.uses(ModelUse::BoundVariables);
    for (const char* name : {"upperVariable", "lowerVariable"}) c[name].enabled = model.uses(ModelUse::BoundVariables);
    for (const char* name : {"upperValueField", "lowerValueField"}) c[name].enabled = model.uses(ModelUse::BoundValues);
    c["boundValuesSelectButton"].on = model.uses(ModelUse::BoundValues);
    c["weightBrowser"].enabled = model.uses(ModelUse::Weights);
    c["groupingEffectsBrowser"].enabled = model.uses(ModelUse::Grouping);
    c["desiredQuantileCombo"].enabled = model.uses(ModelUse::Quantile);
    // Intervals are offered only where the model has coefficients to give them for.
    c["estimationMatrix"].enabled = model.uses(ModelUse::Intervals);
    // A disabled control keeps its selection, so the choice goes back to standard errors;
    // otherwise the window would show intervals that the run does not give.
    if (!model.uses(ModelUse::Intervals)) c["estimationMatrix"].selectIndex(0);
    // The variant box stays disabled here, as the caller left it. Settings that concern models
    // without variants belong above this line.
    if (!model.uses(ModelUse::Variant)) return;
    c["countDistributionCombo"].enabled = true;
    const std::string display(model.display);
    std::vector<std::string> choices;
    // A model with no entry, or whose entry is no array, gets an empty list of choices. The
    // variants keep the order of the resource, unlike the model names, which are sorted.
    if (m_dizoModelDict->contains(display) && m_dizoModelDict[display].is_array())
        for (const auto& choice : m_dizoModelDict[display]) choices.push_back(choice.get<std::string>());
    c["countDistributionCombo"].setItems(choices);
    c["countDistributionCombo"].selectIndex(0);
}

void RegEconTimeSeriesViewController::regressorVariables() {
    appendSelection(ListRole::First);
}

void RegEconTimeSeriesViewController::weightVariables() {
    // The list may grow to several names, but a run weights by the first one: prepareModelData
    // reads just the front of it.
    appendSelection(ListRole::Second);
}

void RegEconTimeSeriesViewController::regressionEconometricsModels() {
    // A number field that holds other text is named before the set-up is taken, and nothing runs.
    if (!numberFieldsHold({{"lowerValueField", msg::kLowerBoundField},
                           {"upperValueField", msg::kUpperBoundField},
                           {"desiredQuantileCombo", msg::kQuantileField},
                           {"maxIterCombo", msg::kMaxIterationsField}})) {
        // The alert has been shown by numberFieldsHold, so only the flag is set. The four fields
        // are checked whatever the model, even when disabled, because later reads would turn other
        // text into a default or 0.
        refuse();
        return;
    }
    requestRun([this] { runDIZORegressionModel(); }, msg::kEconometricsNotSetUp, msg::kEconometricsNotSetUpInfo);
}

std::optional<std::pair<std::string, std::string>> RegEconTimeSeriesViewController::intervalBounds() const {
    const std::string model = controls().at("dizoModelName").selectedTitle().value_or("");
    // Before the first run there is no front end and so no specification; nothing is returned
    // then, as for a model with its own dependent.
    if (!econometricModelUses(model, ModelUse::BoundVariables) || !m_lmeModel ||
        !m_lmeModel->lmeModelStructure())
        return std::nullopt;
    const LmeModelStructure& spec = *m_lmeModel->lmeModelStructure();
    return std::make_pair(spec.lowerDependentVariable.value_or(""), spec.upperDependentVariable.value_or(""));
}

bool RegEconTimeSeriesViewController::takesYesNoResponse() const {
    const std::string model = controls().at("dizoModelName").selectedTitle().value_or("");
    // The variant takes part in the lookup because one displayed model can stand for several
    // catalogue rows; the row's word, not the displayed title, decides.
    const EconometricModel* row = findEconometricModel(model, controls().at("countDistributionCombo").comboValue());
    return row && (row->word == "LOGIT" || row->word == "PROBIT");
}

void RegEconTimeSeriesViewController::refuse() {
    // Only the flag is set; telling the user is left to the caller. The analysis of variance check
    // may change it to "MIXED" afterwards.
    m_fail = "YES";
}

// ---- The run ------------------------------------------------------------------------------------------------

void RegEconTimeSeriesViewController::runDIZORegressionModel() {
    ControlBoard& c = controls();
    // The new specification must come first: the steps below write into it through the reference,
    // and nothing of an earlier run may remain in it.
    Lme& front = frontEndWithNewSpecification();
    LmeModelStructure& spec = *front.lmeModelStructure();
    const std::string model = c["dizoModelName"].selectedTitle().value_or("");
    spec.m_Model = model;
    spec.response = c["dependentVariable"].selectedTitle().value_or("");
    // A model on bound variables is asked too. Its dependent pop-up is disabled but keeps a
    // selection, and newStructure is still given that name.
    if (spec.response.empty()) {
        refuse();
        platform::alert(msg::kEconometricsNotRun, msg::kCheckResponse);
        return;
    }
    // The short circuit lets the first refusal end the run, so the user is not asked about effects
    // after cancelling at the bounds.
    if (!specifyBounds(spec, model) || !specifyEffects(front, spec, model)) return;
    specifyControls(spec, model);
    if (!prepareModelData(front, spec, model)) return;
    // A refused run leaves the report of the run before it in view.
    clearOutput();

    outputResultsBuffer() = "\n";
    // The dispatch and fit functions refer to this local, so the fit has to finish before this
    // function returns.
    std::int64_t engineCode = 0;
    front.dispatch = [&engineCode](VozazovStat_DIZO_driver& driver, const RegressionCall& call) {
        engineCode = driver.run(call.request);
        return engineCode;
    };
    // The flag is cleared before the fit, which receives it and may set it to "YES".
    m_fail = "NO";
    runBehindStatusLine(
        model,
        [&] {
            front.dizo_regression(m_fail);
            // Both signs must be good: an engine code of 3 is a failure even when the flag still
            // reads "NO".
            return m_fail != "YES" && engineCode == 0;
        },
        [&](RunOutcome outcome) { showRunOutcome(outcome, *front.outputResults(), model); });
}

bool RegEconTimeSeriesViewController::specifyBounds(LmeModelStructure& spec, const std::string& model) {
    ControlBoard& c = controls();
    if (econometricModelUses(model, ModelUse::BoundVariables)) {
        const auto upper = c["upperVariable"].selectedTitle(), lower = c["lowerVariable"].selectedTitle();
        // Only a missing choice is refused here; whether the two names are usable columns is not
        // checked at this point.
        if (!upper || !lower || upper->empty() || lower->empty()) {
            refuse();
            platform::alert(msg::kEconometricsRegressionNotRun, msg::kCheckBounds);
            return false;
        }
        spec.upperDependentVariable = *upper;
        spec.lowerDependentVariable = *lower;
    }
    if (econometricModelUses(model, ModelUse::BoundValues)) {
        if (c["boundValuesSelectButton"].on) {
            // Each field falls back on its own: a blank upper field with "10" in the lower one
            // gives no upper bound and a lower bound of 10.
            spec.upperValue = boundValue(c["upperValueField"].text, kNoUpperBound);
            spec.lowerValue = boundValue(c["lowerValueField"].text, kLowestLowerBound);
        } else {
            // The answer is the index of the button, so 0 is "Cancel". "Ok" takes both defaults,
            // even if numbers stand in the fields, since the button that puts them to use is off.
            if (platform::alert(msg::kEconometricsRegressionNotRun, msg::kTobitDefaults, {"Cancel", "Ok"}) == 0) {
                refuse();
                return false;
            }
            spec.upperValue = kNoUpperBound;
            spec.lowerValue = kLowestLowerBound;
        }
    }
    return true;
}

bool RegEconTimeSeriesViewController::specifyEffects(Lme& front, LmeModelStructure& spec, const std::string& model) {
    ControlBoard& c = controls();
    spec.grouping_Effects = makeTextList(list(ListRole::Group));
    // Without a formula the effects come from the browser lists. With one, the front end works
    // from the formula text, and the regressor and weight lists are not read.
    if (!c["interactionSelectButton"].on) {
        spec.regressorEffects = makeTextList(list(ListRole::First));
        if (!list(ListRole::Second).empty()) spec.weightEffects = makeTextList(list(ListRole::Second));
        if (econometricModelUses(model, ModelUse::Weights) && (!spec.weightEffects || spec.weightEffects->empty())) {
            if (platform::alert(msg::kSettingNotSuccessfulWeights, msg::kWeightsNotSetUp, {"Cancel", "Ok"}) == 0) {
                refuse();
                return false;
            }
            // "Intercept" stands for the default weights; prepareModelData recognizes the name and
            // looks for no such column.
            spec.weightEffects = makeTextList({kIntercept});
        }
        return true;
    }
    const auto frame = front.mixedEffectsFrame(interactionDataset(), c["regressorEffectsModelField"].text, std::nullopt);
    // The frame stands in for the current dataset during this run, so that newStructure copies its
    // columns from the formula's data.
    m_instanceDataset = frame;
    if (!frame) {
        refuse();
        platform::alert(msg::kMixedEffectsNotRun, msg::kCheckData);
        return false;
    }
    return true;
}

void RegEconTimeSeriesViewController::specifyControls(LmeModelStructure& spec, const std::string& model) {
    ControlBoard& c = controls();
    if (econometricModelUses(model, ModelUse::Variant)) spec.countModel = c["countDistributionCombo"].comboValue();
    // The same number goes into two fields of the specification: "0.25" sets both to 0.25. Other
    // text was refused earlier, so 0 arises from a blank box.
    const double quantile =
        platform::readNumber(c["desiredQuantileCombo"].comboValue(), platform::NumberRule::Whole).value_or(0.0);
    spec.desiredQuantile = quantile;
    spec.polynomialOrder = quantile;
    const std::string maxIterText = c["maxIterCombo"].comboValue();
    // The cast drops a fraction: "50.7" gives 50, and a blank box gives 0. The control list below
    // receives the text as typed instead.
    const auto maxIter =
        static_cast<std::int64_t>(platform::readNumber(maxIterText, platform::NumberRule::Whole).value_or(0.0));
    spec.lme_Control.set("maxIter", maxIter);
    spec.lme_Control.set("msVerbose", std::int64_t{c["verboseButton"].on ? 1 : 0});
    // The model is asked again, so a leftover selection cannot request intervals from a model that
    // has none.
    const bool intervals =
        econometricModelUses(model, ModelUse::Intervals) && c["estimationMatrix"].selected.value_or(0) != 0;
    spec.estimationMethod = intervals ? "Confidence Intervals" : "SE";
    // This is independent of the line above: with intervals chosen and the robust button on, the
    // run asks for "Confidence Intervals" and "Robust SE" together.
    spec.method = c["robustSESelectButton"].on ? "Robust SE" : "SE";
    // Index 1 is Newton-Raphson, in the order set in awakeFromNib. The choice is stored twice, as
    // a flag and as a name, and the two must agree.
    const bool newton = c["algorithmMatrix"].selected.value_or(0) != 0;
    spec.m_nr = newton;
    spec.lme_Control.set("optimMethod", std::string(newton ? "newton_raphson" : "BFGS"));
    const bool initial = c["initialDataButton"].on;
    spec.m_Betaj = spec.m_Bjob = spec.m_Sjob = initial;
    spec.control.set("maxIter", maxIterText);
    spec.lme_Control.set("niterEM", maxIter);
    // The variance and sigma squared go over together, and only when the button is on and a
    // starting variance has been loaded.
    if (initial && startVariance()) {
        spec.m_Varb = startVariance();
        spec.sigsqr = startSigmaSquared();
    }
}

bool RegEconTimeSeriesViewController::prepareModelData(Lme& front, LmeModelStructure& spec, const std::string& model) {
    // This is a copy, because the specification must keep the chosen names until the design
    // columns are worked out. Both lists are dereferenced, so specifyEffects must have succeeded.
    std::vector<std::string> independents = *spec.regressorEffects;
    independents.insert(independents.end(), spec.grouping_Effects->begin(), spec.grouping_Effects->end());
    // The weight variable is a column of the model dataset too, where the engine reads it ("Intercept", the
    // default weights, is none); left out, every weight column was refused as not a column of the data.
    const bool weighted = spec.weightEffects && !spec.weightEffects->empty() && spec.weightEffects->front() != kIntercept;
    if (weighted) independents.push_back(spec.weightEffects->front());
    // A name may be both regressor and grouping factor: regressors x and z, group z and weight w
    // give x, z, w.
    m_instanceModelDataset = newStructure(spec.response, distinct(independents));
    // newStructure has already shown its alert, so none is added here.
    if (!m_instanceModelDataset) {
        refuse();
        return false;
    }
    // A row whose weight is missing is left out, as R's lm leaves it out.
    if (weighted)
        if (const auto weight = m_instanceModelDataset->attributeName(spec.weightEffects->front()))
            m_instanceModelDataset->deleteWithMissingAttribute(*weight);
    if (isAnova(model)) {
        // One regressor, the treatment, and at most one grouping factor are accepted: 1 and 0 or 1
        // and 1 pass, 2 and 0 or 1 and 2 do not. "Ok" merely changes the flag to "MIXED"; the run
        // ends either way.
        if (spec.grouping_Effects->size() > 1 || spec.regressorEffects->size() != 1) {
            refuse();
            if (platform::alert(msg::kAnovaNotRun, msg::kAnovaSelection, {"Cancel", "Ok"}) != 0) m_fail = "MIXED";
            return false;
        }
        // The data goes in as it is, without the preparation filters, so the treatment stays one
        // column instead of becoming indicators.
        front.setM_TransformedData(m_instanceModelDataset);
    } else {
        front.buildClassifier(*m_instanceModelDataset, "General Linear Model");
    }

    // The effects become the prepared data's columns: a nominal regressor its indicator columns.
    const InstancesDataset& prepared = *front.m_TransformedData();
    const std::vector<std::string> regressors = *spec.regressorEffects, grouping = *spec.grouping_Effects;
    // A nominal regressor colour with the labels red and blue becomes "colour=red" and
    // "colour=blue", in the order of the prepared columns and not in that of the user's choice.
    std::vector<std::string> designRegressors = designColumns(prepared, regressors, *spec.fixed_Effects);
    std::vector<std::string> designGroups = groupingColumns(prepared, grouping);
    // "Intercept" is no column of the data, so the column search cannot return it. It is put back
    // once, at the front, however often it was chosen: x, Intercept, Intercept becomes Intercept,
    // x.
    if (containsName(regressors, kIntercept)) designRegressors.insert(designRegressors.begin(), kIntercept);
    // The first name alone becomes the weight; after the default was accepted, that is
    // "Intercept".
    if (spec.weightEffects && !spec.weightEffects->empty()) spec.weights = spec.weightEffects->front();
    if (containsName(grouping, kIntercept)) designGroups.insert(designGroups.begin(), kIntercept);
    *spec.regressorEffects = std::move(designRegressors);
    *spec.grouping_Effects = std::move(designGroups);
    return true;
}

}  // namespace norvatek
