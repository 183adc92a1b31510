/*
 * Turns the state of the panel's boxes into an option list and a filter, runs the filter on a copy
 * of the current dataset and installs the result. The box actions keep the three modes (method,
 * expression, discretization) and their dependent controls in step, and runTransformationMethod
 * reads that state later without changing it until the filter has succeeded. A data change
 * notification resets the panel through transformationMethod, and a successful run ends with the
 * same reset. Refusals go through one helper, so the progress text never stays on the status line.
 */
#include "workspace/TransformationPanel.h"

#include "data/core/InstancesDataset.h"
#include "filters/DiscretizeSupervised.h"
#include "filters/DiscretizeUnSupervised.h"
#include "filters/Filter.h"
#include "filters/MathVariablesTransform.h"
#include "filters/NumericToNominal.h"
#include "filters/NumericTransform.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "platform/TextLines.h"
#include "workspace/Notifications.h"
#include "workspace/TransformationMessages.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>

namespace norvatek {
namespace tmsg = transformmsg;
namespace {

// Keeps the table's order, so the first table entry is what a pop-up shows after its selection is
// set to 0.
std::vector<std::string> keysOf(const std::vector<std::pair<std::string, std::string>>& table) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : table) keys.push_back(key);
    return keys;
}

// Returns a pointer into the table, not a copy, so it may be used only while the table lives. Null
// means the key is absent; with duplicate keys the first entry wins.
const std::string* lookUp(const std::vector<std::pair<std::string, std::string>>& table, const std::string& key) {
    for (const auto& [name, value] : table)
        if (name == key) return &value;
    return nullptr;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes outside ASCII.
std::string lower(std::string text) {
    for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Replaces both fields whole, so numbers the user typed are lost and the defaults "10" and "-1"
// return, whether the fields end up enabled or not.
void resetBins(TransformationPanel& p, bool enabled) {
    p.maxBins = {enabled, false, "10"};
    p.weightBins = {enabled, false, "-1"};
}

// Clears the on state as well as disabling, since the run reads only the on state: a box left on
// would still add its option.
void offBinning(TransformationPanel& p) {
    resetBins(p, false);
    for (PanelControl* box : {&p.equalFrequencyButton, &p.optimizeButton, &p.makeBinaryButton}) {
        box->on = false;
        box->enabled = false;
    }
    p.dependentEnabled = false;
}

}  // namespace

// No notification has arrived yet, so the panel starts disabled. The observer captures this and is
// registered under it, which is why the destructor has to remove it.
TransformationPanel::TransformationPanel(DynamicStatisticsController& workspace) : m_workspace(workspace) {
    transformationMethod(false);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification&) {
            const auto current = m_workspace.currentDataset();
            transformationMethod(current->format() == "zorid" && current->instances());
        });
}

TransformationPanel::~TransformationPanel() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Turning the box on fills the pop-up with the mathematical methods and switches discretization
// off. Turning it off leaves the pop-up's list as it is but disables the run button.
void TransformationPanel::transformationSelection() {
    if (transformButton.on) {
        transformationPopup.items = keysOf(DynamicStatisticsController::keyMathTransformMethods());
        transformationPopup.selected = 0;
        discretizeButton.on = false;
        expressionButton.enabled = true;
        expressionField = {true, false, ""};
        runTransformationButton.enabled = true;
        offBinning(*this);
    } else {
        expressionButton.on = false;
        expressionButton.enabled = false;
        runTransformationButton.enabled = false;
    }
}

// The counterpart of transformationSelection: it loads the discretization methods into the same
// pop-up, so the list must be replaced together with the mode. Otherwise the run would look up a
// title in the wrong table.
void TransformationPanel::discretizationSelection() {
    if (discretizeButton.on) {
        transformationPopup.items = keysOf(DynamicStatisticsController::keyDiscretizeMethods());
        transformationPopup.selected = 0;
        expressionButton.enabled = false;
        runTransformationButton.enabled = true;
        transformButton.on = false;
        expressionField = {false, false, ""};
        resetBins(*this, true);
        equalFrequencyButton.enabled = true;
        optimizeButton.enabled = true;
        makeBinaryButton = {true, false, ""};
        dependentEnabled = true;
    } else {
        expressionButton.enabled = false;
        expressionField = {false, false, ""};
        runTransformationButton.enabled = false;
        transformButton = {true, false, ""};
        offBinning(*this);
    }
}

// An expression replaces the named method, so the transform box goes off but stays enabled,
// letting the user return to it.
void TransformationPanel::transformationExpression() {
    if (expressionButton.on) {
        expressionField = {true, false, ""};
        runTransformationButton.enabled = true;
        transformButton = {true, false, ""};
        offBinning(*this);
    } else {
        expressionField = {false, false, ""};
    }
}

// Writes the chosen entry's table value into the expression field. The mathematical table is
// searched first, so a title present in both tables would show its mathematical value. An empty
// selection changes nothing.
void TransformationPanel::selectTransformationMethod() {
    const auto title = transformationPopup.selectedItem();
    if (!title) return;
    if (const auto* method = lookUp(DynamicStatisticsController::keyMathTransformMethods(), *title))
        expressionField.text = *method;
    else if (const auto* description = lookUp(DynamicStatisticsController::keyDiscretizeMethods(), *title))
        expressionField.text = *description;
    else
        platform::alert(tmsg::kNoMethodSelected, tmsg::kSelectVariables);
}

// Enabling also switches all three modes off, so the user has to choose a mode again after each
// data change or successful run. The dependents are rebuilt from the current dataset, so a new
// dataset must be installed before this is called.
void TransformationPanel::transformationMethod(bool enable) {
    popupEnabled = enable;
    // With no dataset loaded the note stays empty even though the controls are off; the advice is
    // meant for data that is loaded but not native.
    note = enable || !m_workspace.datasetLoaded() ? std::string() : std::string(transformmsg::kNeedsNativeData);
    if (enable && !transformationPopup.items.empty()) transformationPopup.selected = 0;
    transformButton = {enable, false, transformButton.text};
    expressionButton.on = false;
    expressionButton.enabled = false;
    expressionField.text.clear();
    if (enable) {
        discretizeButton = {true, false, ""};
        invertButton = {true, false, ""};
    } else {
        runTransformationButton.enabled = false;
    }
    dependentEnabled = false;
    // The dependent of a discretization: the attributes of the current dataset.
    dependentDiscretize.clear();
    // The first attribute is preselected whatever its type. If it is not nominal, a discretization
    // that needs a dependent is refused until another is chosen.
    if (const auto data = m_workspace.currentDataset()->instances(); enable && data) {
        for (const auto& attribute : data->enumerateAttributes()) dependentDiscretize.items.push_back(attribute->name());
        if (!dependentDiscretize.items.empty()) dependentDiscretize.selected = 0;
    }
}

// The constant false lets a caller report and leave in one statement: return refuse(...).
bool TransformationPanel::refuse(const std::string& title, const std::string& text) {
    platform::alert(title, text);
    platform::clearMessage(tmsg::kTransformFailed);
    return false;
}

bool TransformationPanel::runTransformationMethod(const std::vector<std::size_t>& selectedRows) {
    platform::setMessage(tmsg::kTransforming);
    if (selectedRows.empty()) return refuse(tmsg::kNoVariables, tmsg::kSelectVariables);
    // A selected row is a position shared by both lists. Walking the table rather than the
    // selection gives table order, drops duplicates and ignores rows past the end: rows {3, 1, 1}
    // yield names[1], then names[3].
    const auto& keys = m_workspace.keyPathAttributes();
    const auto& names = m_workspace.variablesDict();
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < keys.size() && i < names.size(); ++i)
        if (std::find(selectedRows.begin(), selectedRows.end(), i) != selectedRows.end() &&
            lower(names[i]) != "observation")
            chosen.push_back(names[i]);
    if (chosen.empty()) return refuse(tmsg::kNoVariables, tmsg::kSelectVariablesNotObservation);

    const auto current = m_workspace.currentDataset()->instances();
    if (!current) return refuse(tmsg::kChoosingError, tmsg::kNoDataset);
    std::string range;
    // Attribute indexes start at 0 and the filter's range at 1, so indexes 0 and 2 become the
    // single option "-R 1,3". One unknown name refuses the whole run.
    for (const auto& name : chosen) {
        const auto attribute = current->attributeName(name);
        if (!attribute) return refuse(tmsg::kChoosingError, fmt::sprintf(tmsg::kUnknownVariable, name));
        range += fmt::sprintf(range.empty() ? "-R %ld" : ",%ld", attribute->index() + 1);
    }

    // The filter works on a copy; the current dataset changes only when the filter succeeds.
    auto data = current->copy();
    std::vector<std::string> options = {range};
    std::unique_ptr<Filter> filter;
    // The order of these tests decides the mode: with the expression box on, the pop-up's method
    // is not consulted.
    if (expressionButton.on) {
        platform::alert(tmsg::kExpression, tmsg::kExpressionInfo);
        // The filter's range names the attributes it leaves alone: with the invert box off the expression
        // changes every other numeric variable, with the box on ("-V") the selected ones alone.
        if (invertButton.on) options.emplace_back("-V");
        // Flag and value travel as one string, here and in the other options that carry a value.
        options.push_back("-E " + std::string(platform::trimBlanks(expressionField.text)));
        filter = std::make_unique<MathVariablesTransform>();
    } else if (transformButton.on) {
        const auto title = transformationPopup.selectedItem();
        const std::string* method =
            title ? lookUp(DynamicStatisticsController::keyMathTransformMethods(), *title) : nullptr;
        if (!method) return refuse(tmsg::kMethod, tmsg::kMethodInfo);
        options.push_back("-M " + *method);
        auto numeric = std::make_unique<NumericTransform>();
        // summaryStats is called through the concrete type, before the pointer is moved into the
        // general Filter pointer.
        numeric->summaryStats(*data);
        filter = std::move(numeric);
    } else if (discretizeButton.on) {
        const std::string method = transformationPopup.selectedItem().value_or("");
        if (!lookUp(DynamicStatisticsController::keyDiscretizeMethods(), method))
            return refuse(tmsg::kChoosingError, fmt::sprintf(tmsg::kUnknownMethod, method));
        // Every method but this one needs a nominal dependent, binning included. Its index is set
        // as the class on the copy.
        if (method != "Numeric to Nominal") {
            const auto dependent = dependentDiscretize.selectedItem();
            if (!dependent) return refuse(tmsg::kDiscretizationError, tmsg::kNeedsDependent);
            const auto attribute = data->attributeName(*dependent);
            if (!attribute || !attribute->isNominal()) return refuse(tmsg::kClassError, tmsg::kClassNominal);
            data->setClassIndex(attribute->index());
        }
        if (invertButton.on) options.emplace_back("-V");
        if (makeBinaryButton.on) options.emplace_back("-D");
        // The letters are read by the filter chosen below, so one letter can serve twice: "-E"
        // stands alone here but carries the text in expression mode, and "-M" carries a method
        // name above and the weight field below.
        if (method == "MDL Fayyad Encode") options.emplace_back("-E");
        if (method == "MDL Kononenko") options.emplace_back("-K");
        if (method == "MDL Kononenko Encode") options.insert(options.end(), {"-K", "-E"});
        if (method == "Binning") {
            if (equalFrequencyButton.on) options.emplace_back("-F");
            // Optimizing leaves out both typed values. Otherwise the fields go in as text; with
            // the defaults that gives "-B 10" and "-M -1".
            if (optimizeButton.on) {
                options.emplace_back("-O");
            } else {
                options.push_back("-B " + maxBins.text);
                options.push_back("-M " + weightBins.text);
            }
            filter = std::make_unique<DiscretizeUnSupervised>();
        } else if (method == "Numeric to Nominal") {
            filter = std::make_unique<NumericToNominal>();
        } else {
            // Any other name in the discretization table lands here, so a new table entry needs
            // its own branch unless the supervised filter is meant to handle it.
            filter = std::make_unique<DiscretizeSupervised>();
        }
    } else {
        return refuse(tmsg::kChoosingError, tmsg::kChoosingErrorInfo);
    }

    // Recorded before the filter runs, so the list remains readable after a failure. A run refused
    // earlier leaves the previous list in place.
    m_lastOptions = options;
    std::shared_ptr<InstancesDataset> result;
    try {
        // Lives for the whole try block, so it covers setting the options as well as the
        // filtering, and is gone before a handler runs.
        const platform::StopScope running;
        std::vector<std::string> given = options;
        filter->setOptions(given);
        filter->setInputFormat(*data);  // false may only mean the output format waits for the data
        result = Filter::useFilter(*data, *filter);
    } catch (const platform::StopRequestedError&) {
        platform::clearMessage(tmsg::kStopped);
        return false;
    } catch (const NorvatekError& error) {
        return refuse(tmsg::kFilterFailed, error.what());
    }
    if (!result) {
        platform::clearMessage(tmsg::kTransformFailed);  // the filter has said why
        return false;
    }
    // Installing comes first because transformationMethod(true) reads the attribute names of the
    // current dataset for the dependent list.
    m_workspace.installTransformedDataset(result);
    transformationMethod(true);
    platform::clearMessage(tmsg::kFinished);
    // The dataset is already replaced here, so the run returns true even if the user declines or
    // the file cannot be written.
    offerToSave(*result);
    return true;
}

void TransformationPanel::offerToSave(const InstancesDataset& dataset) {
    // The answer is the index of the button, so "Save Data" must stay first in the list.
    if (platform::alert(tmsg::kSaveQuestion, tmsg::kTransformed, {"Save Data", "No"}) != 0) return;
    // A missing save service and a dialog that returns no path are treated alike: nothing is
    // written or reported.
    const auto target = m_workspace.services().saveFile ? m_workspace.services().saveFile() : std::nullopt;
    if (!target) return;
    if (const auto failure = platform::writeTextFileAtomically(*target, dataset.toString()))
        platform::alert(tmsg::kSaveDataError, fmt::sprintf(tmsg::kNotSaved, *failure));
    else
        platform::clearMessage(fmt::sprintf(tmsg::kDataSaved, *target));
}

}  // namespace norvatek
