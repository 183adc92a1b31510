/*
 * Drives the window in which a model's options are set. A board holds one widget per option, each
 * found by its tag; a set-up looks the chosen model up in two property lists, one mapping options
 * to tags and one to default values, and enables and fills the widgets named there. The model
 * name, and for a network also the estimator, context and algorithm names, must be set before
 * defaultOptionsSetupModel. OK checks the numbers and posts a notification, after which the values
 * can be read by option name.
 */
#include "bayeswindows/BayesModelsOptionsController.h"

#include "bayeswindows/Messages.h"
#include "platform/Alert.h"
#include "platform/FieldNumber.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/PropertyList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek {

namespace {

using Kind = OptionWidgetKind;
using namespace bayeswinmsg;

// Null covers both a node that is not an object and a key that is absent, so callers can descend
// without checking types first.
const nlohmann::ordered_json* child(const nlohmann::ordered_json& node, const std::string& key) {
    if (!node.is_object()) return nullptr;
    const auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// A static object, so that the reference returned by at remains valid when a path leads nowhere.
const nlohmann::ordered_json& emptyObject() {
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
    return empty;
}

// Follows the keys one level at a time. A missing step gives the empty object, whereas a path that
// exists gives its value even if that is no object; defaultOptionsSetupModel depends on this
// difference. The reference points into root, which must outlive it.
const nlohmann::ordered_json& at(const nlohmann::ordered_json& root, std::initializer_list<std::string> path) {
    const nlohmann::ordered_json* node = &root;
    for (const auto& key : path) {
        node = child(*node, key);
        if (!node) return emptyObject();
    }
    return *node;
}

// A default as the text a combo box or text field shows.
std::string defaultText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    // Integers are handled before the general number case, because is_number is true for them as
    // well.
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    // The JSON writer gives the shortest text that reads back as the same value, so 0.1 shows as
    // 0.1 and not as 0.100000.
    if (value.is_number()) return nlohmann::ordered_json(value).dump();
    return {};
}

// Accepts the several ways a property list can express a switch. A missing value, null, an array
// or an object counts as off.
bool defaultBool(const nlohmann::ordered_json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        // Only the first character decides: YES, true and 1 are on; NO, 0 and an empty string are
        // off.
        return !text.empty() && (text[0] == 'Y' || text[0] == 'y' || text[0] == 'T' || text[0] == 't' ||
                                 (text[0] >= '1' && text[0] <= '9'));
    }
    return false;
}

}  // namespace

// The order of the rows is part of the contract, since tags are numbered from 1 along it.
// Inserting a row in the middle shifts every later tag away from the property list.
std::vector<OptionWidget> BayesModelsOptionsController::optionWidgets() {
    // The tags agree with resources/BayesianModels.plist (written by resources/make_bayes_models.py).
    struct Row {
        const char* name;
        Kind kind;
    };
    static const Row rows[] = {
        {"initAsNaiveBayes", Kind::CheckBox},       {"markovBlanket", Kind::CheckBox},
        {"useCrossOver", Kind::CheckBox},           {"useMutation", Kind::CheckBox},
        {"useProb", Kind::CheckBox},                {"useTournamentSelection", Kind::CheckBox},
        {"useArcReversal", Kind::CheckBox},         {"randomOrder", Kind::CheckBox},
        {"useMEstimate", Kind::CheckBox},           {"useLaplace", Kind::CheckBox},
        {"normalizeData", Kind::CheckBox},          {"normalizedWeights", Kind::CheckBox},
        {"multinomialWord", Kind::CheckBox},        {"useKernelEstimates", Kind::CheckBox},
        {"useSupervisedDiscretization", Kind::CheckBox},
        {"scoreType", Kind::ComboBox},              {"CVType", Kind::ComboBox},
        {"priorClass", Kind::ComboBox},             {"hyperparameterSelection", Kind::ComboBox},
        {"maxIterations", Kind::ComboBox},
        {"descendentPopulation", Kind::TextField},  {"populationSize", Kind::TextField},
        {"runs", Kind::TextField},                  {"seed", Kind::TextField},
        {"maxNrOfParents", Kind::TextField},        {"TabuList", Kind::TextField},
        {"nrOfGoodOperations", Kind::TextField},    {"nrofLookAheadSteps", Kind::TextField},
        {"delta", Kind::TextField},                 {"TStart", Kind::TextField},
        {"frequencyLimit", Kind::TextField},        {"criticalValue", Kind::TextField},
        {"MEstimateWeight", Kind::TextField},       {"hyperparameterRange", Kind::TextField},
        {"hyperparameterValue", Kind::TextField},   {"threshold", Kind::TextField},
        {"tolerance", Kind::TextField},             {"smoothingParameter", Kind::TextField},
    };
    std::vector<OptionWidget> widgets;
    long tag = 1;
    for (const Row& row : rows) {
        OptionWidget widget;
        widget.name = row.name;
        widget.kind = row.kind;
        widget.tag = tag++;
        widgets.push_back(std::move(widget));
    }
    // The index is the row's position counted from 0, so the widget with tag 20. It has to move
    // along if rows are added before it.
    widgets[19].items = {"10", "50", "100", "500", "1000"};  // maxIterations
    return widgets;
}

namespace {

// Fills tagOrder as a side effect while it builds the board.
BasicControlBoard<OptionWidget> declaredBoard(std::vector<std::string>& tagOrder) {
    BasicControlBoard<OptionWidget> board;
    for (OptionWidget& widget : BayesModelsOptionsController::optionWidgets()) {
        // The name is copied into the list before the widget is moved from; reading it from the
        // widget in the same call as the move could find it empty.
        tagOrder.push_back(widget.name);
        board.declare(tagOrder.back(), std::move(widget));
    }
    // The buttons are left out of tagOrder, so the loops that look up tags, disable options or
    // check numbers pass over them.
    for (const char* name : {"okButton", "cancelButton", "refreshButton"}) {
        OptionWidget button;
        button.name = name;
        button.kind = Kind::Button;
        board.declare(name, button);
    }
    return board;
}

}  // namespace

// m_tagOrder must already be constructed when m_board is, because declaredBoard writes to it.
// Members are initialised in the order of their declaration in the class, not in the order written
// here.
BayesModelsOptionsController::BayesModelsOptionsController()
    : m_board(declaredBoard(m_tagOrder)),
      okEnabled(m_board["okButton"].enabled),
      cancelEnabled(m_board["cancelButton"].enabled),
      refreshEnabled(m_board["refreshButton"].enabled) {
    windowDidLoad();
}

// Brings the window to its idle state: buttons on, every option off and unmarked. Text and check
// marks are left as they are.
void BayesModelsOptionsController::windowDidLoad() {
    okEnabled = cancelEnabled = refreshEnabled = true;
    for (const auto& name : m_tagOrder) {
        OptionWidget& widget = m_board[name];
        widget.enabled = false;
        widget.highlighted = false;
    }
    notifyChanged();
}

// Each list is read on first need and kept, so later set-ups do not read the resources again.
void BayesModelsOptionsController::loadResources() {
    if (!m_bayesModelDict) m_bayesModelDict = readPropertyListResource(kModelsResource);
    if (!m_bayesDefaultsDict) m_bayesDefaultsDict = readPropertyListResource(kDefaultsResource);
}

// Finding a widget also marks it: any kind but a check box comes back highlighted. An unknown tag
// gives null.
OptionWidget* BayesModelsOptionsController::getSubViewInViewWithTag(long tag) {
    for (const auto& name : m_tagOrder) {
        OptionWidget& widget = m_board[name];
        if (widget.tag != tag) continue;
        if (widget.kind != Kind::CheckBox) widget.highlighted = true;
        return &widget;
    }
    return nullptr;
}

// Enables each widget that the map names and loads its default. Entries without a numeric tag or a
// matching widget are skipped, and widgets the map does not name keep their state, which lets two
// maps be applied in turn.
void BayesModelsOptionsController::applyTagMap(const nlohmann::ordered_json& tags,
                                               const nlohmann::ordered_json& defaults) {
    if (!tags.is_object()) return;
    for (const auto& [option, tagValue] : tags.items()) {
        if (!tagValue.is_number()) continue;
        OptionWidget* widget = getSubViewInViewWithTag(tagValue.get<long>());
        if (!widget) continue;
        widget->enabled = true;
        // The default is looked up under the option's key in the map, not under the widget's name.
        // Without one, a check box goes off and a text is emptied.
        const nlohmann::ordered_json* value = child(defaults, option);
        switch (widget->kind) {
            case Kind::CheckBox:
                widget->on = defaultBool(value);
                break;
            case Kind::ComboBox:
            case Kind::TextField:
                widget->text = value ? defaultText(*value) : std::string();
                break;
            case Kind::Button:
                break;
        }
    }
}

void BayesModelsOptionsController::defaultOptionsSetupModel() {
    // Every set-up can be confirmed, cancelled or reset, also after an earlier OK switched the buttons off.
    okEnabled = cancelEnabled = refreshEnabled = true;
    loadResources();
    const auto& models = *m_bayesModelDict;
    const auto& defaults = *m_bayesDefaultsDict;
    if (bayesModelName != kBayesNetwork) {
        applyTagMap(at(models, {bayesModelName}), at(defaults, {bayesModelName}));
        notifyChanged();
        return;
    }
    // A network takes options from two maps, the estimator's and then the search's. Should both
    // name the same widget, the search's default stands.
    applyTagMap(at(models, {kBayesNetwork, kEstimatorKey, bayesNetEstimator}),
                at(defaults, {kBayesNetwork, kEstimatorKey, bayesNetEstimator}));
    const auto& search = at(models, {kBayesNetwork, kSearchAlgorithmKey, algorithmContext, bayesNetAlgorithm});
    // An empty object, which is also what a missing entry gives, matches neither branch: the
    // window stays open with just the estimator's options. Only an entry that is present and not
    // an object closes it.
    if (search.is_object() && !search.empty()) {
        applyTagMap(search, at(defaults, {kBayesNetwork, kSearchAlgorithmKey, algorithmContext, bayesNetAlgorithm}));
    } else if (!search.is_object()) {
        // A search without options: nothing to set.
        okEnabled = false;
        visible = false;
        closed = true;
    }
    notifyChanged();
}

void BayesModelsOptionsController::okOptions() {
    // A set-up whose number holds other text is not taken: the window stays open on it.
    if (!numbersHold()) return;
    platform::alert(kSetupTitle, kSetupText);
    okEnabled = cancelEnabled = refreshEnabled = false;
    visible = false;
    notifyChanged();
    // Posted last, so that observers already find the window hidden and its buttons off.
    platform::NotificationCenter::defaultCenter().post(kBayesModelsNotification);
}

void BayesModelsOptionsController::cancelOptions() {
    // Goes on only for answer 1, the position of Yes when the buttons are counted from 0. Any
    // other answer leaves the window untouched.
    if (platform::alert(kCancellingTitle, kCancellingText, {"No", "Yes"}) != 1) return;
    okEnabled = false;
    cancelEnabled = refreshEnabled = true;
    visible = false;
    closed = true;
    notifyChanged();
}

// After confirmation, loads the defaults of the model currently set; entries made in that model's
// fields are overwritten.
void BayesModelsOptionsController::resetOptions() {
    if (platform::alert(kResettingTitle, kResettingText, {"No", "Yes"}) != 1) return;
    okEnabled = cancelEnabled = refreshEnabled = true;
    defaultOptionsSetupModel();
}

long BayesModelsOptionsController::intValue(std::string_view name) const {
    const double value = doubleValue(name);
    if (!std::isfinite(value)) return 0;
    // The largest 64-bit long has no exact double and rounds up to 2 to the power 63, which no
    // longer fits. The comparison therefore includes equality, so that this value is capped and
    // not converted.
    if (value >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    if (value <= static_cast<double>(std::numeric_limits<long>::min())) return std::numeric_limits<long>::min();
    return static_cast<long>(value);  // toward zero
}

// A check box reads as 1 or 0. Text that yields no number reads as 0, so a caller cannot tell it
// from an entered 0.
double BayesModelsOptionsController::doubleValue(std::string_view name) const {
    const OptionWidget& control = widget(name);
    if (control.kind == Kind::CheckBox) return control.on ? 1.0 : 0.0;
    return platform::readNumber(control.text, platform::NumberRule::Whole).value_or(0.0);
}

namespace {

// The options the models window reads as numbers.
constexpr std::string_view kNumberOptions[] = {
    "descendentPopulation", "populationSize", "maxNrOfParents", "TabuList",     "nrOfGoodOperations",
    "nrofLookAheadSteps",   "delta",          "TStart",         "frequencyLimit", "criticalValue",
    "MEstimateWeight",      "hyperparameterValue", "tolerance", "threshold",    "maxIterations",
    "smoothingParameter"};

}  // namespace

// Checks in tag order and stops at the first field that fails. Disabled widgets are passed over,
// as their text does not belong to the current model.
bool BayesModelsOptionsController::numbersHold() const {
    for (const std::string& name : m_tagOrder) {
        const OptionWidget& control = m_board.at(name);
        if (!control.enabled || std::find(std::begin(kNumberOptions), std::end(kNumberOptions), name) ==
                                    std::end(kNumberOptions))
            continue;
        if (!platform::fieldIsBlankOrNumber(control.text, label(name))) return false;
    }
    return true;
}

// Turns an option name into a readable label: maxNrOfParents becomes Max nr of parents. A capital
// starts a new word only after a small letter, so TStart stays as it is and MEstimateWeight
// becomes MEstimate weight.
std::string BayesModelsOptionsController::label(std::string_view name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
        if (i == 0) {
            text += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        } else if (upper && afterLower) {
            text += ' ';
            text += static_cast<char>(c - 'A' + 'a');
        } else {
            text += c;
        }
    }
    return text;
}

bool BayesModelsOptionsController::state(std::string_view name) const { return widget(name).on; }

// Returns a reference to the widget's own text, so a caller that needs the value beyond the next
// set-up must copy it.
const std::string& BayesModelsOptionsController::stringValue(std::string_view name) const {
    return widget(name).text;
}

}  // namespace norvatek
