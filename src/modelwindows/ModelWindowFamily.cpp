/*
 * Keeps what the model windows share: the variable lists by role, the set-up flag, optional
 * starting values, the dataset a model is fitted on and the output text. The kind given at
 * construction decides the control names, alert texts and checks that apply. A confirmed set-up
 * puts "YES" in m_modelSetFlag; requestRun uses it up for one run, in which a window builds its
 * columns with newStructure and fits inside runBehindStatusLine. showRunOutcome then adds the
 * report to m_outputResults and displays it. m_instanceDataset may be exchanged during a run and
 * is put back afterwards.
 */
#include "modelwindows/ModelWindowFamily.h"

#include "data/core/InstancesDataset.h"
#include "data/text/NumberText.h"
#include "data/text/UnicodeText.h"
#include "mixed/EffectLists.h"
#include "mixed/Lme.h"
#include "modelwindows/InitializationData.h"
#include "modelwindows/Messages.h"
#include "modelwindows/MixedPreparationFilters.h"
#include "platform/Alert.h"
#include "platform/AlertCapture.h"
#include "platform/DateFormat.h"
#include "platform/Errors.h"
#include "platform/FieldNumber.h"
#include "platform/Files.h"
#include "platform/StatusLine.h"
#include "platform/TextLines.h"
#include "workspace/WorkspaceCsvReader.h"

#include <fmt/printf.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

namespace norvatek {
namespace msg = modelwindowsmsg;
namespace {

// Removes each occurrence, since appendSelection and groupVariables add names without looking for
// ones already there.
void eraseEvery(std::vector<std::string>& names, const std::string& name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

// With the error code passed in, a path that cannot be examined gives false instead of an
// exception. A directory gives false too.
bool isExistingFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Counts UTF-8 characters by skipping continuation bytes, which have the bit form 10xxxxxx. "é" is
// C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, so the result is 1. The cast keeps
// the test independent of whether char is signed.
std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Fills in the two services that are later called without a test. openFile, saveFile and
// showControls may stay empty, and their callers ask first.
ModelWindowServices withDefaults(ModelWindowServices services) {
    if (!services.writeText)
        services.writeText = [](const std::string& path, const std::string& text) {
            return platform::writeTextFileAtomically(path, text);
        };
    if (!services.now)
        services.now = [] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        };
    return services;
}

// The texts in which the windows' copies of the family differ.
struct WindowTexts {
    const char* notice;
    // Title of the alert for a chosen path that leads to no file; empty outside the econometrics
    // window.
    const char* pathTitle;
    const char* openingNotSuccessful;
    // Used when a number is missing from the starting values; the line and field, if known, follow
    // beneath it.
    const char* missingValueText;
    const char* initializationError;
    const char* formulaNotSet;
    const char* setUp;
    const char* setUpInfo;
    const char* cancelling;
    const char* readError;
};

const WindowTexts& textsOf(ModelWindowKind kind) {
    static const WindowTexts econometrics{msg::kInitializationNoticeEconometrics,
                                          msg::kMissingStartingValues,
                                          msg::kOpeningDataNotSuccessfulEconometrics,
                                          msg::kMissingNumbers,
                                          msg::kInitializationErrorEconometrics,
                                          msg::kFormulaNotSetEconometrics,
                                          msg::kSetUpEconometrics,
                                          msg::kSetUpEconometricsInfo,
                                          msg::kCancellingEconometrics,
                                          msg::kReadErrorEconometrics};
    static const WindowTexts others{msg::kInitializationNoticeMixed,
                                    "",
                                    msg::kOpeningDataNotSuccessfulMixed,
                                    msg::kOpeningDataNotSuccessfulEconometrics,
                                    msg::kInitializationErrorMixed,
                                    msg::kFormulaNotSetMixed,
                                    msg::kSetUpMixed,
                                    msg::kSetUpMixedInfo,
                                    msg::kCancellingMixed,
                                    msg::kReadErrorOthers};
    return kind == ModelWindowKind::Econometrics ? econometrics : others;
}


// A column of the model dataset, assembled field by field: the source's kind (or the one given), value list
// and map, date format and nested header as the same objects, and its metadata, from which the new
// column derives its ordering, weight and range.
std::shared_ptr<AttributeProperties> columnCopy(const AttributeProperties& source, std::string name, long kind) {
    auto column = std::make_shared<AttributeProperties>();
    column->attribute(std::move(name));
    column->setM_Type(kind);
    column->setM_Values(source.m_Values());
    column->setM_Hashtable(source.m_Hashtable());
    column->setM_DateFormat(source.m_DateFormat());
    column->setM_Header(source.m_Header());
    column->setMetadata(source.getMetadata());
    return column;
}

}  // namespace

// Such names are left out of the browser rows but stay in the lists themselves. Capitalizing first
// lets "observation" match as well.
bool isHiddenVariableName(const std::string& name) {
    const std::string capitalized = capitalizeWords(name);
    return capitalized == "Observation" || capitalized == "Identifier";
}

ModelWindowFamily::ModelWindowFamily(ModelWindowKind kind, ModelWindowServices services)
    : m_kind(kind), m_services(withDefaults(std::move(services))) {
    // An empty name means the window has no such browser. Of the formula fields the first is the
    // one okOptions insists on, so their order carries meaning.
    switch (kind) {
        case ModelWindowKind::Econometrics:
            m_names = {"allVariablesBrowser", "regressorsBrowser", "weightBrowser", "groupingEffectsBrowser",
                       "testDIZOResultsView", {"regressorEffectsModelField"}};
            break;
        case ModelWindowKind::MixedEffects:
            m_names = {"allVariablesBrowser", "fixedEffectsBrowser", "randomEffectsBrowser", "groupingEffectsBrowser",
                       "textMixedResultsView", {"fixedEffectsModelField", "randomEffectsModelField"}};
            break;
        case ModelWindowKind::Regression:
            m_names = {"variablesBrowserRegression", "", "", "", "testResultsView", {}};
            break;
    }
}

ModelWindowFamily::~ModelWindowFamily() = default;

// Relies on m_names, which the constructor fills, and is called by the window itself during its
// set-up. The two bound popups are not declared here, which is why forgetVariables asks whether
// they exist.
void ModelWindowFamily::registerSharedControls() {
    std::vector<std::string> shared = {m_names.output,          "savedModelFilePath",    "saveModelFileButton",
                                       "openSavedModelButton",  "clearOutputButton",     "gotoBeginOutputButton",
                                       "gotoEndOuputButton"};
    if (m_kind != ModelWindowKind::Regression) {
        const std::vector<std::string> lists = {
            m_names.all, m_names.first, m_names.second, m_names.group, "dependentVariable", "interactionSelectButton",
            "initialDataButton", "initialDataPath", "okButton", "cancelButton", "runButton", "refreshButton",
            "effectsRemoveButton", "groupEffectsSelectButton"};
        shared.insert(shared.end(), lists.begin(), lists.end());
        shared.insert(shared.end(), m_names.formulaFields.begin(), m_names.formulaFields.end());
    } else {
        shared.push_back(m_names.all);
    }
    m_controls.declareAll(shared);
}

// ---- Lists and browsers -------------------------------------------------------------------------------------

const std::string& ModelWindowFamily::browserName(ListRole role) const {
    switch (role) {
        case ListRole::First:
            return m_names.first;
        case ListRole::Second:
            return m_names.second;
        case ListRole::Group:
            return m_names.group;
        case ListRole::All:
            break;
    }
    // Reached for ListRole::All, whose case leaves the switch. list() is built the same way, so
    // the two must keep the same pairing of role and browser.
    return m_names.all;
}

std::vector<std::string>& ModelWindowFamily::list(ListRole role) {
    switch (role) {
        case ListRole::First:
            return m_first;
        case ListRole::Second:
            return m_second;
        case ListRole::Group:
            return m_group;
        case ListRole::All:
            break;
    }
    return m_modelBrowserVariables;
}

// The cast reuses the choice made in the other overload, which picks a member and changes nothing.
const std::vector<std::string>& ModelWindowFamily::list(ListRole role) const {
    return const_cast<ModelWindowFamily*>(this)->list(role);
}

// The all-variables rows are sorted without regard to case, and names that differ in case alone
// keep their list order. The other browsers show names in the order chosen. A row number is
// therefore no index into the list; selections are handled by title.
std::vector<std::string> ModelWindowFamily::browserRows(ListRole role) const {
    std::vector<std::string> names;
    for (const auto& name : list(role))
        if (!isHiddenVariableName(name)) names.push_back(name);
    if (role == ListRole::All)
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) { return foldCase(a) < foldCase(b); });
    return names;
}

void ModelWindowFamily::clearSelection(ListRole role) {
    m_controls[browserName(role)].selection.clear();
}

// Rebuilds the all-variables list from the permanent one, so a dependent chosen earlier becomes
// available again, then takes the new one out of all four lists. With y, x, z and a change from y
// to x, the list becomes y, z, and x also disappears from the effects. Choosing the intercept is
// refused before any list changes.
void ModelWindowFamily::selectDependent() {
    const std::string dependent = m_controls["dependentVariable"].selectedTitle().value_or("");
    if (dependent == kIntercept) {
        platform::alert(msg::kDependentIntercept, msg::kSelectAnother);
        return;
    }
    std::vector<std::string> removed = {dependent};
    // An interval regression has its bounds as responses, so they may not serve as effects either.
    if (m_kind == ModelWindowKind::Econometrics)
        for (const char* bound : {"upperVariable", "lowerVariable"})
            if (const auto title = m_controls[bound].selectedTitle()) removed.push_back(*title);
    m_modelBrowserVariables = m_modelVariablesPerm;
    for (const auto& name : removed)
        for (ListRole role : {ListRole::All, ListRole::First, ListRole::Second, ListRole::Group})
            eraseEvery(list(role), name);
}

void ModelWindowFamily::groupVariables() {
    m_testVariablesGroup.clear();
    // The intercept is passed over, because a grouping factor needs a column with values to group
    // by.
    for (const auto& title : m_controls[m_names.all].selection)
        if (title != kIntercept) m_testVariablesGroup.push_back(title);
    m_group.insert(m_group.end(), m_testVariablesGroup.begin(), m_testVariablesGroup.end());
    clearSelection(ListRole::Group);
    clearSelection(ListRole::All);
}

void ModelWindowFamily::removeVariables() {
    std::optional<ListRole> from;
    // One browser is served per call: the first with a selection, in the order first, second,
    // group. Selections in the browsers after it stay as they are.
    for (ListRole role : {ListRole::First, ListRole::Second, ListRole::Group})
        if (!m_controls[browserName(role)].selection.empty()) {
            from = role;
            break;
        }
    if (from) {
        const std::vector<std::string> selected = m_controls[browserName(*from)].selection;
        for (const auto& title : selected) {
            eraseEvery(list(*from), title);
            // Taken out of the first or second list, the intercept needs no return: choosing it as
            // an effect did not remove it from the all-variables list.
            if (title == kIntercept && *from != ListRole::Group) continue;
            // Choosing an effect leaves its name in the all-variables list, so it is erased before
            // being appended; otherwise it would stand there twice.
            eraseEvery(m_modelBrowserVariables, title);
            m_modelBrowserVariables.push_back(title);
        }
        clearSelection(*from);
    }
    clearSelection(ListRole::All);
}

// Empties the chosen effects and offers each permanent variable again except the current
// dependent. The permanent list is the source and is not changed, so callers must update it first.
void ModelWindowFamily::resetBrowsers() {
    for (auto* scratch : {&m_testVariablesFixed, &m_testVariablesRandom, &m_testVariablesGroup}) scratch->clear();
    m_first.clear();
    m_second.clear();
    m_group.clear();
    m_modelBrowserVariables = m_modelVariablesPerm;
    if (const auto dependent = m_controls["dependentVariable"].selectedTitle())
        eraseEvery(m_modelBrowserVariables, *dependent);
    for (ListRole role : {ListRole::All, ListRole::First, ListRole::Second, ListRole::Group}) clearSelection(role);
}

void ModelWindowFamily::forgetVariables() {
    // Cleared before resetBrowsers, which refills the all-variables list from it.
    m_modelVariablesPerm.clear();
    resetBrowsers();
    list(ListRole::All).clear();
    for (const char* popup : {"dependentVariable", "upperVariable", "lowerVariable"})
        if (m_controls.contains(popup)) m_controls[popup].setItems({});
}

// Switches between choosing effects from lists and writing them as formulas by enabling one set of
// controls and disabling the other. Neither the lists nor the formula texts are emptied, so
// switching back finds them as they were.
void ModelWindowFamily::interractionTerms() {
    const bool formula = m_controls["interactionSelectButton"].on;
    const auto set = [this](std::initializer_list<const char*> controls, bool enabled) {
        for (const char* name : controls) m_controls[name].enabled = enabled;
    };
    for (const auto& field : m_names.formulaFields) m_controls[field].enabled = formula;
    if (m_kind == ModelWindowKind::Econometrics) {
        if (formula)
            set({"regressorsBrowser", "weightBrowser", "regressorsSelectButton", "groupEffectsSelectButton"}, false);
        else
            set({"regressorsBrowser", "weightBrowser", "refreshButton", "regressorsSelectButton", "weightSelectButton",
                 "effectsRemoveButton"},
                true);
    } else if (m_kind == ModelWindowKind::MixedEffects) {
        if (formula)
            set({"fixedEffectsBrowser", "randomEffectsBrowser", "fixedEffectsSelectButton", "randomEffectsSelectButton"},
                false);
        else
            set({"fixedEffectsBrowser", "randomEffectsBrowser", "refreshButton", "fixedEffectsSelectButton",
                 "randomEffectsSelectButton", "effectsRemoveButton"},
                true);
    }
}

// Ticking the button reads nothing yet; the file is asked for when okOptions confirms the set-up.
void ModelWindowFamily::initializationData() {
    m_controls["initialDataPath"].enabled = m_controls["initialDataButton"].on;
}

// ---- The model dataset ------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> ModelWindowFamily::newStructure(const std::string& dependent,
                                                                  const std::vector<std::string>& independent) {
    // Builds the dataset to fit: the effects in the order given, each grouping factor followed by
    // a "_SUB_ID" twin, the response last. Dependent y, effects x, g, Intercept and grouping g
    // give x, g, g_SUB_ID, y. The result is null after an alert when the response is missing,
    // unsuitable or also an effect.
    const auto& current = m_instanceDataset;
    std::vector<std::string> grouping;
    // The grouping factors come from the front end's current specification, not from an argument,
    // so a caller must set them there beforehand. Without a model there are no twin columns.
    if (m_lmeModel && m_lmeModel->lmeModelStructure() && m_lmeModel->lmeModelStructure()->grouping_Effects)
        grouping = *m_lmeModel->lmeModelStructure()->grouping_Effects;

    // The class columns: the dependent, or the two bounds of an interval regression (upper last).
    std::vector<std::string> classColumns = {dependent};
    if (const auto bounds = intervalBounds()) classColumns = {bounds->first, bounds->second};
    for (const auto& name : classColumns) {
        if (!current || !current->attributeName(name)) {
            platform::alert(msg::kModelSpecification, fmt::sprintf(msg::kNoDependentColumn, name));
            return nullptr;
        }
        if (!dependentHoldsNumbers(name)) return nullptr;
        // The econometric and mixed-effects fits need numbers; the regression window's learners take a
        // nominal class, and its fits of numbers ask before they come here.
        const auto column = current->attributeName(name);
        // A yes/no column holds labels, which dependentIsNumbers would refuse, so it is let past
        // that check in windows that accept such a response.
        const bool yesNo = takesYesNoResponse() && column && effectlists::isYesNo(*column);
        if (m_kind != ModelWindowKind::Regression && !yesNo && !dependentIsNumbers(name)) return nullptr;
    }

    AttributeList columns;
    std::set<std::string> taken(classColumns.begin(), classColumns.end());
    std::set<std::string> seen;
    for (const auto& name : independent) {
        if (!seen.insert(name).second) continue;  // a name chosen twice counts once
        const auto source = current->attributeName(name);
        if (!source) continue;  // "Intercept" and other names without a column add nothing
        if (taken.count(name)) {
            platform::alert(msg::kModelSpecification, fmt::sprintf(msg::kDependentAlsoEffect, name));
            return nullptr;
        }
        columns.push_back(columnCopy(*source, name, source->type()));
        // The twin carries the same values under a name that groupingColumns can find again. A
        // nominal factor's twin is declared as text, so it is no longer a nominal attribute, while
        // the factor itself keeps its own kind.
        if (std::find(grouping.begin(), grouping.end(), name) != grouping.end())
            columns.push_back(columnCopy(*source, name + "_SUB_ID",
                                         source->isNumeric() ? AttributeProperties::NUMERIC : AttributeProperties::STRING));
    }
    for (const auto& name : classColumns) {
        const auto source = current->attributeName(name);
        columns.push_back(columnCopy(*source, name, source->type()));
    }

    // Where each column's values come from ("B_SUB_ID" reads B).
    std::vector<long> sources;
    for (const auto& column : columns) {
        const std::string& name = column->name();
        const auto cut = name.find("_SUB_ID");
        // The position in the current dataset, which differs from the position in the new one as
        // soon as columns are left out, reordered or doubled.
        sources.push_back(current->attributeName(cut == std::string::npos ? name : name.substr(0, cut))->index());
    }
    auto dataset = InstancesDataset::create(current->relationName(), std::move(columns), current->numInstances());
    // The response columns were appended last; with two bounds the class is the second of the
    // pair.
    dataset->setClassIndex(dataset->numAttributes() - 1);
    for (long i = 0; i < current->numInstances(); ++i) {
        const Instance& row = *current->instance(i);
        std::vector<double> values;
        values.reserve(sources.size());
        // Raw stored numbers are taken over. For a label column they are positions in its value
        // list, which is why columnCopy hands on the same list; another list would give the rows
        // other labels.
        for (long source : sources) values.push_back(row.valueIndex(source));
        dataset->addOwned(Instance::make(row.weight(), std::move(values)));
    }
    return dataset;
}

// ---- Initialization data and set-up ---------------------------------------------------------------------------

void ModelWindowFamily::csvMixModelParser() {
    const WindowTexts& texts = textsOf(m_kind);
    // Starting values come from the file read now or from none: a refused file leaves none of an earlier
    // one behind.
    m_loadInitialFlag = false;
    m_startSigmaSquared = 0.0;
    m_startVariance.reset();
    // alert returns the position of the pressed button, so 0 is "Ok" here. The order of the button
    // texts decides what each comparison in this code means.
    if (platform::alert(msg::kOpeningInitialization, texts.notice, {"Ok", "Cancel"}) != 0) return;
    const OpenPanelResult chosen = m_services.openFile ? m_services.openFile() : OpenPanelResult{};
    if (chosen.outcome != OpenPanelResult::Outcome::Chosen) {
        if (chosen.outcome == OpenPanelResult::Outcome::Cancelled)
            platform::alert(msg::kChoseToCancel, msg::kChoseToCancelInfo);
        else
            platform::alert(msg::kMissingModelData, msg::kMissingModelDataInfo);
        return;
    }
    // Shown in the field even when the file is refused afterwards, so the user sees which path the
    // alert is about.
    m_controls["initialDataPath"].text = chosen.path;
    if (!isExistingFile(chosen.path)) {
        platform::alert(texts.pathTitle, msg::kEnterDataPath, {"Ok", "Cancel"});
        return;
    }
    m_filePathModel = chosen.path;
    std::string reason;
    const auto bytes = platform::readTextFile(chosen.path, &reason);
    if (!bytes) {
        platform::alert(texts.openingNotSuccessful, fmt::sprintf(msg::kDataDidNotLoad, reason), {"Ok", "Cancel"});
        return;
    }
    // Nothing is taken from a file with a missing value.
    InitializationRefusal refusal;
    const auto data = readInitializationData(decodeDataFile(*bytes), &refusal);
    if (!data) {
        // A missing number is named by its line and field beneath the window's own text.
        std::string text = refusal.reason;
        // The inner parentheses are needed: they make a std::string first, whereas two plain
        // character pointers cannot be added.
        if (refusal.missingNumber)
            text = refusal.reason.empty() ? texts.missingValueText : texts.missingValueText + ("\n" + refusal.reason);
        platform::alert(texts.openingNotSuccessful, text, {"Ok", "Cancel"});
        return;
    }
    m_startSigmaSquared = data->sigmaSquared;
    Matrix variances;
    variances.matrixArray(data->variances);
    m_startVariance = std::move(variances);
    m_loadInitialFlag = true;
}

// True means the set-up may go on, with starting values or, after "Proceed", without them. False
// means the user wants to name other data, and running is blocked until then.
bool ModelWindowFamily::confirmInitializationData() {
    csvMixModelParser();
    if (m_loadInitialFlag) return true;
    // Withdrawn for both answers; after "Proceed" okOptions sets it to "YES" again once its
    // formula check has passed.
    m_modelSetFlag = "NO";
    const WindowTexts& texts = textsOf(m_kind);
    if (platform::alert(texts.initializationError, msg::kInitializationErrorInfo, {msg::kNewData, msg::kProceed}) == 0) {
        m_controls["runButton"].enabled = false;
        return false;
    }
    // Proceed: the set-up goes on without starting values.
    m_controls["initialDataButton"].on = false;
    m_controls["initialDataPath"].enabled = false;
    m_controls["runButton"].enabled = true;
    return true;
}

void ModelWindowFamily::okOptions() {
    if (m_controls["initialDataButton"].on && !confirmInitializationData()) return;
    // Only the first formula field is examined, so the random-effects formula may stay empty.
    // Fewer than two characters are refused, and characterCount makes a lone accented letter count
    // as one.
    if (m_controls["interactionSelectButton"].on &&
        characterCount(m_controls[m_names.formulaFields.front()].text) < 2) {
        platform::alert(msg::kFormulaNotSet, textsOf(m_kind).formulaNotSet);
        return;
    }
    m_modelSetFlag = "YES";
    m_controls["cancelButton"].enabled = true;
    m_controls["runButton"].enabled = true;
    platform::alert(textsOf(m_kind).setUp, textsOf(m_kind).setUpInfo);
}

void ModelWindowFamily::cancelOptions() {
    // Any answer but button 1, "Yes", leaves the set-up untouched.
    if (platform::alert(textsOf(m_kind).cancelling, msg::kSureToCancel, {"No", "Yes"}) != 1) return;
    // "Yes" withdraws the set-up: no run until a new confirmation.
    m_modelSetFlag = "NO";
    m_controls["initialDataButton"].on = false;
    m_controls["initialDataPath"].enabled = false;
    resetBrowsers();
    m_controls["runButton"].enabled = false;
    m_controls["cancelButton"].enabled = false;
}

// ---- Output view ------------------------------------------------------------------------------------------

const std::string& ModelWindowFamily::outputView() const {
    return m_controls.at(m_names.output).text;
}

std::string ModelWindowFamily::today() const {
    return platform::DateFormatter(msg::kDatePattern).format(m_services.now());
}

// Puts a dated header before the text and shows it in the output view. Afterwards m_outputResults
// holds a short notice instead of the report, so the report can be read from the view alone.
void ModelWindowFamily::displayOutputAndLog(const std::string& text) {
    const std::string header = fmt::sprintf(msg::kOutputHeader, today());
    std::string composed;
    // Compares addresses, not contents: the move applies when the caller passes m_outputResults
    // itself, as showRunOutcome does. `text` then refers to the emptied buffer and must not be
    // read again.
    if (&text == &m_outputResults) {
        // The run's own report is taken over instead of copied (the buffer is replaced below); a long
        // report then costs no second copy.
        composed = std::move(m_outputResults);
        composed.insert(0, header);
    } else {
        composed = header + text;
    }
    // Must follow the composing, because clearOutput overwrites m_outputResults, which `text` may
    // refer to.
    clearOutput();
    ControlState& view = m_controls[m_names.output];
    view.text = std::move(composed);
    view.selected.reset();
    m_outputResults = msg::kOutputShown;
    // In view at once: an alert that follows points to it.
    if (m_services.showControls) m_services.showControls();
}

// Also replaces m_outputResults by a notice. A caller that collects a report must clear first and
// fill the buffer afterwards, or it loses what it has gathered.
void ModelWindowFamily::clearOutput() {
    ControlState& view = m_controls[m_names.output];
    view.text.clear();
    view.selected.reset();
    m_outputResults = msg::kOutputCleared;
}

void ModelWindowFamily::gotoEndOuput() {
    ControlState& view = m_controls[m_names.output];
    // A byte offset just past the last byte, not a count of characters; for an empty view it is 0.
    view.selected = view.text.size();
}

void ModelWindowFamily::gotoBeginOutput() {
    m_controls[m_names.output].selected = 0;
}

void ModelWindowFamily::saveModel() {
    const std::string text = outputView();
    // An output below 16 characters is treated as empty and no save panel is opened.
    if (characterCount(text) < 16) {
        platform::alert(msg::kSaveModelError, msg::kOutputEmpty);
        return;
    }
    const auto target = m_services.saveFile ? m_services.saveFile() : std::nullopt;
    if (!target) return;
    // writeText returns the reason on failure and nothing on success, so a value here is the
    // error.
    if (const auto failure = m_services.writeText(*target, text))
        platform::alert(msg::kSaveModelError, fmt::sprintf(msg::kModelNotSaved, *failure));
    else
        platform::clearMessage(fmt::sprintf(msg::kModelSaved, *target));
}

// Brings back the text of a saved report into the output view; no model object is restored from
// it.
void ModelWindowFamily::openSavedModel() {
    const OpenPanelResult chosen = m_services.openFile ? m_services.openFile() : OpenPanelResult{};
    if (chosen.outcome != OpenPanelResult::Outcome::Chosen) {
        if (chosen.outcome == OpenPanelResult::Outcome::Cancelled)
            platform::alert(msg::kChoseToCancel, msg::kChoseToCancelInfo);
        else
            platform::alert(msg::kMissingModelData, msg::kMissingModelDataInfo);
        return;
    }
    m_controls["savedModelFilePath"].text = chosen.path;
    if (!isExistingFile(chosen.path)) {
        platform::alert(msg::kEnterModelDataPath, msg::kMissingModelData, {"Cancel", "Ok"});
        return;
    }
    if (m_kind != ModelWindowKind::Regression) m_filePathModel = chosen.path;
    std::string reason;
    auto bytes = platform::readTextFile(chosen.path, &reason);
    // Bytes that are not UTF-8 are dropped here so that they end in the same alert as a failed
    // read, with their own reason.
    if (bytes && !platform::isValidUtf8(*bytes)) {
        bytes.reset();
        reason = msg::kNotUtf8;
    }
    if (!bytes) {
        platform::alert(msg::kEnterModelDataPath, fmt::sprintf(textsOf(m_kind).readError, reason), {"Cancel", "Ok"});
        return;
    }
    // The text is not the run's own buffer, so it is copied, and it gets a header with today's
    // date above whatever header the file already contains.
    displayOutputAndLog(*bytes);
}

// ---- Model objects ----------------------------------------------------------------------------------------

Lme& ModelWindowFamily::frontEndWithNewSpecification() {
    // The front end and its filters are made once and kept, while the specification is new on each
    // call, so no effect or control of an earlier run carries over. The reference returned belongs
    // to m_lmeModel.
    if (!m_lmeModel) m_lmeModel = std::make_shared<Lme>(std::make_shared<MixedPreparationFilters>());
    m_lmeModel->setLmeModelStructure(std::make_shared<LmeModelStructure>());
    return *m_lmeModel;
}

// Finds a stray label in a column that otherwise holds numbers: the first label that is no number,
// provided at least one other is. "1.5", "n/a", "2" gives "n/a"; "red", "blue" gives nothing, as
// does "1", "2".
std::optional<std::string> ModelWindowFamily::textAmongNumbers(const AttributeProperties& column) {
    if (!column.isNominal() && !column.isString()) return std::nullopt;
    const auto* labels = column.enumerateValues();
    if (!labels) return std::nullopt;
    std::optional<std::string> text;
    bool number = false;
    for (const auto& label : *labels) {
        if (numericValue(label)) number = true;
        else if (!text) text = label;
        if (number && text) return text;
    }
    return std::nullopt;
}

bool ModelWindowFamily::dependentHoldsNumbers(const std::string& name) {
    const auto current = m_instanceDataset ? m_instanceDataset : m_dataset.instances();
    const auto column = current ? current->attributeName(name) : nullptr;
    // A missing column passes, since newStructure reports that case with an alert of its own
    // before it gets here.
    if (!column) return true;
    if (const auto text = textAmongNumbers(*column)) {
        platform::alert(msg::kModelSpecification, fmt::sprintf(msg::kDependentTextAmongNumbers, name, *text, *text));
        return false;
    }
    return true;
}

// The stricter of the two checks: dependentHoldsNumbers stops a mixture of numbers and text, while
// this one stops any column that is not numeric. A missing column passes here too.
bool ModelWindowFamily::dependentIsNumbers(const std::string& name) {
    const auto current = m_instanceDataset ? m_instanceDataset : m_dataset.instances();
    const auto column = current ? current->attributeName(name) : nullptr;
    // Labels alone, whatever they look like ("21.0" as much as "red"): their positions are no values.
    if (column && !column->isNumeric()) {
        platform::alert(msg::kModelSpecification, fmt::sprintf(msg::kDependentHoldsLabels, name));
        return false;
    }
    return true;
}

void ModelWindowFamily::takeCurrentDataset() {
    m_instanceDataset = m_dataset.instances();
    // The formula copy belongs to the previous data; dropping it makes interactionDataset take a
    // new one on its next call.
    m_interactionDataset.reset();
}

// Copies the current dataset on first use and returns that same copy until takeCurrentDataset
// drops it, so formula runs share it. The result is null when no data is loaded.
std::shared_ptr<InstancesDataset> ModelWindowFamily::interactionDataset() {
    if (!m_interactionDataset) {
        const auto current = m_dataset.instances();
        if (current) m_interactionDataset = current->copy();
    }
    return m_interactionDataset;
}

std::vector<std::string> ModelWindowFamily::designColumns(const InstancesDataset& prepared,
                                                          const std::vector<std::string>& effects,
                                                          const std::vector<std::string>& wholeNames) {
    // Lists the prepared columns that belong to the effects, in the order of the prepared data and
    // not of the effects. The part before "=" names the variable, so the effect color finds
    // color=red and color=blue. wholeNames covers a column whose own name contains "=": a=b has
    // the stem a and would otherwise be missed.
    const auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> columns;
    for (const auto& attribute : prepared.enumerateAttributes()) {
        const std::string& name = attribute->name();
        const std::string stem = name.substr(0, name.find('='));
        if (listed(effects, stem) || listed(wholeNames, name)) columns.push_back(name);
    }
    return columns;
}

std::vector<std::string> ModelWindowFamily::groupingColumns(const InstancesDataset& prepared,
                                                            const std::vector<std::string>& grouping) {
    // Picks the "_SUB_ID" columns and leaves out the factor's plain column. The part before the
    // suffix must equal a grouping name in full, so g finds g_SUB_ID but not g2_SUB_ID. Names are
    // returned with their suffix.
    std::vector<std::string> columns;
    for (const auto& attribute : prepared.enumerateAttributes()) {
        const std::string& name = attribute->name();
        const auto cut = name.find("_SUB_ID");
        if (cut != std::string::npos &&
            std::find(grouping.begin(), grouping.end(), name.substr(0, cut)) != grouping.end())
            columns.push_back(name);
    }
    return columns;
}

// Keeps the first of equal names and the order of the rest: x, g, x becomes x, g.
std::vector<std::string> ModelWindowFamily::distinct(std::vector<std::string> names) {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (auto& name : names)
        if (seen.insert(name).second) result.push_back(std::move(name));
    return result;
}

// ---- Runs ---------------------------------------------------------------------------------------------------

void ModelWindowFamily::runBehindStatusLine(const std::string& modelName, const std::function<bool()>& fit,
                                            const std::function<void(RunOutcome)>& show) {
    // Lives until the function returns and so spans show as well, whereas the stop scope below
    // ends before the outcome is announced.
    const platform::NoticesHeldBack notices;
    m_ranBehindStatusLine = true;
    // Stays Failed when a NorvatekError ends the fit, so show is still called. Exceptions of other
    // types pass through, and then show is not called.
    RunOutcome outcome = RunOutcome::Failed;
    {
        const platform::StopScope running;
        platform::setMessage(fmt::sprintf(msg::kStarting, modelName));
        m_runCancelled = false;
        try {
            outcome = fit() ? RunOutcome::Completed : RunOutcome::Failed;
            // A fit that gives up because the user cancelled also returns false; the flag, reset
            // just before the fit, tells the two apart.
            if (outcome == RunOutcome::Failed && m_runCancelled) outcome = RunOutcome::Cancelled;
        } catch (const platform::StopRequestedError&) {
            outcome = RunOutcome::Stopped;
        } catch (const NorvatekError& error) {
            platform::alert(fmt::sprintf(msg::kRunFailed, modelName), error.what());
        }
        // A stop request outranks each other result, even a fit that came to its end. It is asked
        // while the stop scope is still alive.
        if (platform::stopRequested()) outcome = RunOutcome::Stopped;
    }
    switch (outcome) {
        case RunOutcome::Completed:
            platform::clearMessage(fmt::sprintf(msg::kFinishedSuccessfully, modelName));
            break;
        case RunOutcome::Failed:
            platform::clearMessage(fmt::sprintf(msg::kFinishedWithError, modelName));
            break;
        case RunOutcome::Stopped:
            platform::clearMessage(msg::kStoppedByUser);
            break;
        case RunOutcome::Cancelled:
            platform::clearMessage(fmt::sprintf(msg::kRunCancelled, modelName));
            break;
    }
    // Called after the status line has its closing message, so show may replace it, as the
    // mixed-effects window does for an unconverged fit.
    show(outcome);
}

// The report is added and displayed whatever the outcome, so a failed or stopped run still shows
// what it produced. Saving is offered for a completed run alone, and a run that was stopped or
// cancelled gets no alert here.
void ModelWindowFamily::showRunOutcome(RunOutcome outcome, const std::string& report,
                                       const std::string& modelName) {
    m_controls["saveModelFileButton"].enabled = outcome == RunOutcome::Completed;
    m_fail = outcome == RunOutcome::Completed ? "NO" : "YES";
    m_outputResults += report;
    displayOutputAndLog(m_outputResults);
    if (outcome == RunOutcome::Failed) platform::alert(fmt::sprintf(msg::kRunFailed, modelName), msg::kCheckDataSet);
}

void ModelWindowFamily::requestRun(const std::function<void()>& run, const char* refusal, const char* refusalText) {
    if (m_modelSetFlag == "YES") {
        // A formula run works on its model frame; the next run, whatever became of this one, starts again
        // from the current dataset.
        const auto current = m_instanceDataset;
        // Reset so that the mark of an earlier run cannot hide that this one was refused before it
        // reached the status line.
        m_ranBehindStatusLine = false;
        run();
        m_instanceDataset = current;
        // A set-up is good for one run, refused or not; the next request needs a new set-up or
        // confirmation.
        m_modelSetFlag = "NO";
        // The line kept what it said before ("Output saved to ..." under a refused logit).
        if (!m_ranBehindStatusLine) platform::clearMessage(msg::kRunRefused);
        return;
    }
    m_fail = "YES";
    platform::clearMessage(msg::kRunRefused);
    // Button 0 is "Cancel" and keeps "YES"; "Ok" leaves "MIXED", which code testing for "YES" does
    // not take as a failure.
    if (platform::alert(refusal, refusalText, {"Cancel", "Ok"}) != 0) m_fail = "MIXED";
}

// Stops at the first box with wrong text, so the user is told about one at a time. A blank box
// passes, as does a control that this window has not declared.
bool ModelWindowFamily::numberFieldsHold(std::initializer_list<NumberField> fields) const {
    for (const NumberField& field : fields) {
        if (!m_controls.contains(field.control)) continue;
        if (!platform::fieldIsBlankOrNumber(m_controls.at(field.control).comboValue(), field.label)) return false;
    }
    return true;
}

// Adds the selected titles to the role's list and leaves them in the all-variables list, so one
// variable can be both a fixed and a random effect. A title chosen twice is stored twice;
// newStructure makes one column of it.
void ModelWindowFamily::appendSelection(ListRole role) {
    const std::vector<std::string> selected = m_controls[m_names.all].selection;
    auto& names = list(role);
    names.insert(names.end(), selected.begin(), selected.end());
    clearSelection(role);
    clearSelection(ListRole::All);
}

}  // namespace norvatek
