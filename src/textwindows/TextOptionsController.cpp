/*
 * Runs the options window of the text models from a table of tagged controls and two property
 * lists: one tells which tags a model uses, the other holds their defaults.
 * defaultOptionsSetupModel finds the maps for the current choice and fillOptions enables and fills
 * the controls they name. textModelName, textEvaluator and textSearchAlgorithm pick those maps, so
 * they must be set, and the lists loaded, before that call. The change handlers keep evaluator and
 * search method compatible. OK checks the enabled number fields and posts a notification, and
 * settings copies the controls out by name.
 */
#include "textwindows/TextOptionsController.h"

#include "platform/Alert.h"
#include "platform/FieldNumber.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "textwindows/FieldNumbers.h"
#include "textwindows/Messages.h"
#include "textwindows/TextProcessController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace norvatek {
namespace {

using namespace textwindow;
using Kind = TextOptionControl::Kind;

// Gives the text to put in a field or to look up in a combo box. Fractions go through dump, which
// keeps them short: 0.01 stays "0.01", where std::to_string would write "0.010000". A null, array
// or object gives an empty string.
std::string valueText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number()) return nlohmann::ordered_json(value).dump();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    return {};
}

// Accepts a default written as a boolean, a number or a string. The strings are matched exactly,
// so "YES" is true but "yes" is false, as is a missing value.
bool truthOf(const nlohmann::ordered_json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        return text == "YES" || text == "1" || text == "true";
    }
    return false;
}

// A missing key, or a parent that is not an object, gives a shared empty object, so lookups can be
// nested without checking each level. The result is a reference into the parent and must not
// outlive it.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const std::string& key) {
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
    if (!object.is_object()) return empty;
    const auto it = object.find(key);
    return it == object.end() ? empty : *it;
}

}  // namespace

// Ties each control's name to its tag, its kind and its choices. The property lists refer to
// controls by tag, and the searches take the first match, so tags must stay unique. settings asks
// for the same names, so a rename has to be made in both places.
const std::vector<TextOptionControl>& TextOptionsController::optionControls() {
    static const std::vector<TextOptionControl> controls = {
        {"sampleSize", 1, Kind::ComboBox, {"-1", "50", "100", "250", "500", "1000"}},
        {"numberFolds", 2, Kind::ComboBox, {"2", "3", "5", "10", "20"}},
        {"maxIterations", 3, Kind::ComboBox, TextProcessController::iterationChoices()},
        {"numberNeighbors", 4, Kind::TextField, {}},
        {"maxNumberAttributes", 5, Kind::TextField, {}},
        {"nonImprovingNodes", 6, Kind::TextField, {}},
        {"numberSelectAttributes", 7, Kind::TextField, {}},
        {"sigmaValue", 8, Kind::TextField, {}},
        {"proportionVariance", 9, Kind::TextField, {}},
        {"threshold", 10, Kind::TextField, {}},
        {"startingSetAttributes", 11, Kind::TextField, {}},
        {"noLocalPredictive", 12, Kind::CheckBox, {}},
        {"missingAsSeparate", 13, Kind::CheckBox, {}},
        {"binarizeNumeric", 14, Kind::CheckBox, {}},
        {"weightNeighbor", 15, Kind::CheckBox, {}},
        {"centerAttributes", 16, Kind::CheckBox, {}},
        {"transformBack", 17, Kind::CheckBox, {}},
        {"useTrainingData", 18, Kind::CheckBox, {}},
        {"precomputeCorrelation", 19, Kind::CheckBox, {}},
        {"useConservativeForwardSearch", 20, Kind::CheckBox, {}},
        {"useBackwardSearch", 21, Kind::CheckBox, {}},
        {"rankedListAttributes", 22, Kind::CheckBox, {}},
        {"crossValidation", 23, Kind::CheckBox, {}},
        {"outputDetails", 24, Kind::CheckBox, {}},
    };
    return controls;
}

TextOptionsController::TextOptionsController() {
    // Option controls get their choices but no selection here; fillOptions selects one later. The
    // three pop-ups below are filled with fill, which selects the first item.
    for (const auto& option : optionControls()) m_controls.declare(option.name).items = option.items;
    m_controls.declare("evaluatorModel").fill(TextProcessController::evaluatorModels());
    m_controls.declare("searchAlgorithm").fill(TextProcessController::searchAlgorithms());
    m_controls.declare("directionSearch").fill(TextProcessController::searchDirections());
    m_controls.declareAll({"okButton", "refreshButton", "cancelButton"});
}

// Combo boxes are read by selected title, text fields by text and check boxes by state. Disabled
// controls are copied too; evaluatorOptions and searchOptions then take the values that belong to
// the chosen method.
AttributeSelectionSettings TextOptionsController::settings() const {
    const auto state = [this](const char* name) -> const TextControl& { return m_controls.at(name); };
    const auto integer = fieldInteger;
    const auto real = fieldReal;
    AttributeSelectionSettings s;
    s.searchAlgorithm = state("searchAlgorithm").selectedTitle();
    s.evaluatorModel = state("evaluatorModel").selectedTitle();
    s.directionSearch = state("directionSearch").selectedTitle();
    s.sampleSize = integer(state("sampleSize").selectedTitle());
    s.numberFolds = integer(state("numberFolds").selectedTitle());
    s.maxIterations = integer(state("maxIterations").selectedTitle());
    s.numberNeighbors = integer(state("numberNeighbors").text);
    s.sigmaValue = real(state("sigmaValue").text);
    s.proportionVariance = real(state("proportionVariance").text);
    s.maxNumberAttributes = integer(state("maxNumberAttributes").text);
    s.startingSetAttributes = state("startingSetAttributes").text;
    s.nonImprovingNodes = integer(state("nonImprovingNodes").text);
    s.threshold = real(state("threshold").text);
    s.numberSelectAttributes = integer(state("numberSelectAttributes").text);
    s.noLocalPredictive = state("noLocalPredictive").on;
    s.missingAsSeparate = state("missingAsSeparate").on;
    s.binarizeNumeric = state("binarizeNumeric").on;
    s.weightNeighbor = state("weightNeighbor").on;
    s.centerAttributes = state("centerAttributes").on;
    s.transformBack = state("transformBack").on;
    s.useTrainingData = state("useTrainingData").on;
    s.precomputeCorrelation = state("precomputeCorrelation").on;
    s.useConservativeForwardSearch = state("useConservativeForwardSearch").on;
    s.useBackwardSearch = state("useBackwardSearch").on;
    s.rankedListAttributes = state("rankedListAttributes").on;
    s.crossValidation = state("crossValidation").on;
    s.outputDetails = state("outputDetails").on;
    return s;
}

void TextOptionsController::setPropertyLists(nlohmann::ordered_json models, nlohmann::ordered_json defaults) {
    m_textModelDict = std::move(models);
    m_textDefaultsDict = std::move(defaults);
    // Marks the lists as loaded, so that windowDidLoad keeps these instead of reading the
    // resources.
    m_listsLoaded = true;
}

void TextOptionsController::notify() {
    if (controlsChanged) controlsChanged();
}

void TextOptionsController::windowDidLoad() {
    control("okButton").enabled = true;
    control("refreshButton").enabled = true;
    // Option controls start disabled, and fillOptions enables those the chosen model uses.
    for (const auto& option : optionControls()) control(option.name).enabled = false;
    m_highlighted.clear();
    // The resources are read once; loading the window again keeps the lists already held.
    if (!m_listsLoaded) {
        m_textModelDict = readPropertyListResource("TextAnalysisModels");
        m_textDefaultsDict = readPropertyListResource("TextAnalysisModelsDefaults");
        m_listsLoaded = true;
    }
    notify();
}

// Looks a control up by tag, with null for a tag outside the table. It also marks combo boxes and
// text fields as highlighted, so it is more than a plain lookup.
TextControl* TextOptionsController::getSubViewInViewWithTag(int tag) {
    const auto& options = optionControls();
    const auto it = std::find_if(options.begin(), options.end(), [tag](const auto& o) { return o.tag == tag; });
    if (it == options.end()) return nullptr;
    if (it->kind != Kind::CheckBox) m_highlighted[it->name] = true;
    return &control(it->name);
}

void TextOptionsController::fillOptions(const nlohmann::ordered_json& map, const nlohmann::ordered_json& defaults,
                                        bool search) {
    if (!map.is_object()) return;
    for (const auto& [key, tagValue] : map.items()) {
        // The map pairs an option key with a control tag, and the same key finds the default. A
        // key with tag 8 and a default of 0.01 enables sigmaValue and writes "0.01" into it.
        // Entries whose tag is not a number are skipped.
        if (!tagValue.is_number()) continue;
        const int tag = tagValue.get<int>();
        TextControl* state = getSubViewInViewWithTag(tag);
        if (!state) continue;
        state->enabled = true;
        const auto& options = optionControls();
        // The search cannot come up empty: getSubViewInViewWithTag has just found this tag in the
        // same table.
        const auto& option = *std::find_if(options.begin(), options.end(), [tag](const auto& o) { return o.tag == tag; });
        // A key without a default gives an empty object, which clears a text field or a check box.
        const auto& value = member(defaults, key);
        switch (option.kind) {
            case Kind::CheckBox:
                state->on = truthOf(value);
                break;
            case Kind::ComboBox:
                state->selectTitle(valueText(value));
                if (search) state->enabled = true;
                break;
            case Kind::TextField:
                state->text = valueText(value);
                break;
        }
    }
}

void TextOptionsController::defaultOptionsSetupModel() {
    if (textModelName == kAttributeSelection) {
        // Attribute selection has two maps, one level deeper, under "Evaluator" and
        // "SearchAlgorithm". The search goes second, so its default wins if both name the same
        // tag. Other models have a single map directly under their name.
        const auto& models = member(m_textModelDict, textModelName);
        const auto& defaults = member(m_textDefaultsDict, textModelName);
        fillOptions(member(member(models, "Evaluator"), textEvaluator),
                    member(member(defaults, "Evaluator"), textEvaluator), false);
        fillOptions(member(member(models, "SearchAlgorithm"), textSearchAlgorithm),
                    member(member(defaults, "SearchAlgorithm"), textSearchAlgorithm), true);
    } else {
        fillOptions(member(m_textModelDict, textModelName), member(m_textDefaultsDict, textModelName), false);
    }
    notify();
}

// Evaluators that both change handlers pair with the Ranker search. The names are matched exactly
// against the pop-up's titles.
bool TextOptionsController::isRankingEvaluator(const std::string& name) {
    return name == "Principal Components" || name == "Info Gain Attribute" || name == "Gain Ratio" ||
           name == "Relief Attribute" || name == "One R";
}

void TextOptionsController::changeEvaluator() {
    textEvaluator = control("evaluatorModel").selectedTitle();
    auto& search = control("searchAlgorithm");
    // A ranking evaluator moves the search to Ranker without an alert, and before the defaults are
    // filled, so that they are those of Ranker.
    if (isRankingEvaluator(textEvaluator)) {
        search.selectTitle(kRanker);
        textSearchAlgorithm = kRanker;
        defaultOptionsSetupModel();
    } else if (textEvaluator == kCfsSubset && search.selectedTitle() == kRanker) {
        platform::alert(kTextModelSetupTitle, kSubsetWithRankerText);
        search.selectTitle(kBestFirst);
        textSearchAlgorithm = kBestFirst;
    } else {
        defaultOptionsSetupModel();
    }
    notify();
}

void TextOptionsController::changeSearchAlgorithm() {
    auto& search = control("searchAlgorithm");
    // Off first, so the early return below leaves it off; it comes back on for Best First alone.
    control("directionSearch").enabled = false;
    // The test uses the evaluator stored by changeEvaluator, not the pop-up's present title. The
    // refused choice is put back to Ranker and the method returns without refilling the defaults,
    // so values already typed stay.
    if (isRankingEvaluator(textEvaluator) && search.selectedTitle() != kRanker) {
        platform::alert(kTextModelSetupTitle, kRankingNeedsRankerText);
        search.selectTitle(kRanker);
        textSearchAlgorithm = kRanker;
        notify();
        return;
    }
    if (textEvaluator == kCfsSubset && search.selectedTitle() == kRanker) {
        platform::alert(kTextModelSetupTitle, kSubsetWithRankerText);
        search.selectTitle(kBestFirst);
        textSearchAlgorithm = kBestFirst;
    } else {
        textSearchAlgorithm = search.selectedTitle();
    }
    if (textSearchAlgorithm == kBestFirst) control("directionSearch").enabled = true;
    // This call also notifies, so no separate notify is needed on this path.
    defaultOptionsSetupModel();
}

bool TextOptionsController::numbersHold() const {
    for (const TextOptionControl& option : optionControls()) {
        // startingSetAttributes is passed on as text, so it is not held to be a number.
        if (option.kind != Kind::TextField || option.name == std::string_view("startingSetAttributes")) continue;
        const TextControl& field = m_controls.at(option.name);
        // Disabled fields are not checked, and a blank one passes. The check stops at the first
        // field that fails.
        if (field.enabled && !platform::fieldIsBlankOrNumber(field.text, label(option.name))) return false;
    }
    return true;
}

// Makes a readable label from a control name: a capital after the first letter becomes a space and
// its small letter, so "maxNumberAttributes" gives "Max number attributes". It handles plain ASCII
// letters.
std::string TextOptionsController::label(std::string_view name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        if (i == 0) {
            text += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            continue;
        }
        if (upper) text += ' ';
        text += upper ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

void TextOptionsController::okOptions() {
    // A field that fails keeps the window open, and nothing is posted.
    if (!numbersHold()) return;
    platform::alert(kOptionsSetTitle, kOptionsSetText);
    control("okButton").on = false;
    if (hideWindow) hideWindow();
    // Posted last, when the window callback has already run, so observers act after the window was
    // told to hide.
    platform::NotificationCenter::defaultCenter().post(kTextModelsNotification);
}

void TextOptionsController::cancelOptions() {
    // The answer is the button's index, so 1 is "Yes" and another result leaves the window as it
    // was.
    if (platform::alert(kOptionsCancelTitle, kOptionsCancelText, {"No", "Yes"}) != 1) return;
    control("okButton").on = false;
    if (hideWindow) hideWindow();
    // Cancelling hides and then closes the window, while OK just hides it. No notification is
    // posted here.
    if (closeWindow) closeWindow();
}

void TextOptionsController::resetOptions() {
    if (platform::alert(kOptionsResetTitle, kOptionsResetText, {"No", "Yes"}) != 1) return;
    control("okButton").on = true;
    // Overwrites what was typed in the controls of the current choice with the defaults from the
    // property list; the window stays open.
    defaultOptionsSetupModel();
}

}  // namespace norvatek
