/*
 * Drives the options panel for a mixture-model segmentation, from default settings through the
 * input files to the finished segment tables. awakeFromNib loads the choice lists and defaults;
 * counts that are typed or stepped pass through one table, countControls(), so that number,
 * stepper and text agree. okOptions prepares what mixModelRun needs: it snapshots the data, stores
 * the options as JSON, and writes a data file and the keyword file whose path the run opens. The
 * run then joins MixLib's results to the snapshot by row number and publishes keys and averages in
 * tables shared by all controllers.
 */
#include "segmentwindows/MixLibOptionsController.h"

#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "segmentation/mixlib/MixLib.h"
#include "segmentwindows/DynamicSegmentationController.h"
#include "segmentwindows/Messages.h"
#include "segmentwindows/MixtureKeywordFile.h"
#include "segmentwindows/SegmentKeys.h"
#include "workspace/Notifications.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace norvatek {

namespace msg = segmentwinmsg;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kObservation = "Observation";

// Results of the latest run. The tables are const behind shared pointers, so a new run swaps in
// new tables while a reader that still holds an old one keeps it intact.
struct ClassTables {
    std::shared_ptr<const AverageSegmentsTable> averages;
    std::shared_ptr<const RowTable> keys;
};

ClassTables& classTables() {
    // Built on first use and shared by every controller, so the results outlive the controller
    // that produced them.
    static ClassTables tables;
    return tables;
}

std::vector<std::string> stringList(const Json& value) {
    std::vector<std::string> list;
    // Anything that is not an array, including the null that member() gives for a missing key,
    // yields an empty list.
    if (value.is_array())
        for (const auto& item : value) list.push_back(optionText(item));
    return list;
}

// Read-only look-up that never inserts and never throws for a missing key. It returns a shared
// null instead, so look-ups can be nested: member(member(d, "Strategy1"), "InitType") is null when
// either level is absent. The reference points into `object` and must not outlive it.
const Json& member(const Json& object, const std::string& key) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The object under `key`, made an object when it is absent or of another kind.
Json& objectMember(Json& object, const std::string& key) {
    // operator[] inserts a null when the key is absent, and the next line turns that into an
    // object. The new key may move the other members of an ordered_json object, so references
    // taken earlier from the same object must not be used afterwards.
    Json& value = object[key];
    if (!value.is_object()) value = Json::object();
    return value;
}

// The array under `key` with at least `size` entries.
Json& arrayMember(Json& object, const std::string& key, std::size_t size) {
    Json& value = object[key];
    // A value of another kind is discarded; an existing array keeps its entries and is only padded
    // with empty strings, so callers can assign by index up to size - 1.
    if (!value.is_array()) value = Json::array();
    while (value.size() < size) value.push_back("");
    return value;
}

// A segment label as the files write it: whole numbers without a decimal point.
std::string labelText(double label) {
    // The finite test and the 1e15 bound come before the cast, because converting NaN or a value
    // too large for long long is undefined. 3.0 becomes "3", while 2.5 takes the general format
    // and stays "2.5".
    if (std::isfinite(label) && label == std::floor(label) && std::abs(label) < 1e15)
        return fmt::format("{}", static_cast<long long>(label));
    return fmt::format("{}", label);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    // Both parts are read as UTF-8. The separator is added by operator/, and an absolute `name`
    // would replace the folder altogether.
    return (fs::u8path(folder) / fs::u8path(name)).string();
}

double systemClock() {
    // Seconds since the clock's epoch as a double, with the fraction kept. dateText() reads the
    // time through m_clock, which starts out as this function.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

MixLibOptionsController::MixLibOptionsController() : m_clock(systemClock) {}

MixLibOptionsController::~MixLibOptionsController() {
    // The observer callbacks capture `this`, so they must be gone before the object is.
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Start -----------------------------------------------------------------------------------------------

void MixLibOptionsController::awakeFromNib() {
    // Starts as an empty object, so an unreadable or absent resource leaves empty choice lists
    // instead of stopping the panel from opening.
    models = Json::object();
    if (const auto path = platform::resourcePath("InitInfo", "dict")) {
        try {
            models = readPropertyList(*path);
        } catch (const NorvatekError& error) {
            platform::logError("{}", error.what());
        }
    }
    defaultInputModels = readPropertyListResource("InputModelsFile");
    activeInputModels = Json::object();

    // The lists must be read before fillPopUps(), which copies them into the pop-ups, and the
    // pop-ups must be filled before defaultOptions() at the end selects titles in them.
    strategyInitTypes = stringList(member(models, "Strategy"));
    algorithms = stringList(member(models, "Algorithm"));
    stopRules = stringList(member(models, "Stoppingrule"));
    dataPathString.clear();
    fillPopUps();

    // Keys are kept in the order in which `models` holds them; browserSelectedKey is an index into
    // this list, which is why it is reset further down.
    _keysIdentifiers.clear();
    if (models->is_object())
        for (const auto& [key, value] : models->items()) _keysIdentifiers.push_back(key);
    _selectedModel.clear();
    analysisModel = 0;

    partitionFile.enabled = false;
    okButtonEnabled = cancelButtonEnabled = defaultButtonEnabled = true;
    runMixButtonEnabled = false;
    dataFile = PathControl{};
    weightFile.path.reset();
    initFile.path.reset();
    partitionFile.path.reset();
    browserSelectedKey.reset();

    // The active options begin as a copy of the defaults. storeOptions() overwrites single keys,
    // so whatever it does not write keeps its default value.
    activeInputModels = defaultInputModels;
    // Registers once per object: a second call would otherwise make every notification run its
    // handler twice.
    if (!m_observing) {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kSegmentVariablesDidChange, [this](const platform::Notification&) {
                // A change of variables refreshes only the count shown; the other options the user
                // has set stay as they are.
                variablesText = std::to_string(DynamicSegmentationController::runVariables().size());
                changed();
            });
        m_observing = true;
    }
    defaultOptions(false);
}

void MixLibOptionsController::fillPopUps() {
    // Emptying and refilling replaces the choices, so titles have to be selected after this method
    // has run, not before.
    for (PopUpButton* popUp : {&strategy1InitType, &strategy2InitType, &strategy1Algorithm1, &strategy1Algorithm2,
                               &strategy2Algorithm1, &strategy2Algorithm2, &strategy1Algorithm1StopRule,
                               &strategy1Algorithm2StopRule, &strategy2Algorithm1StopRule,
                               &strategy2Algorithm2StopRule, &model1, &model2, &criterion1, &criterion2})
        popUp->removeAllItems();
    strategy1InitType.items = strategy2InitType.items = strategyInitTypes;
    for (PopUpButton* popUp : {&strategy1Algorithm1, &strategy1Algorithm2, &strategy2Algorithm1, &strategy2Algorithm2})
        popUp->items = algorithms;
    for (PopUpButton* popUp : {&strategy1Algorithm1StopRule, &strategy1Algorithm2StopRule,
                               &strategy2Algorithm1StopRule, &strategy2Algorithm2StopRule})
        popUp->items = stopRules;
    model1.items = stringList(member(models, "General"));
    model2.items = stringList(member(models, "Spherical"));
    criterion1.items = criterion2.items = stringList(member(models, "Criterion"));
}

MixLibOptionsController::AlgorithmControls MixLibOptionsController::algorithmControls(int strategy, int algorithm) {
    if (strategy == 1 && algorithm == 1)
        return {strategy1Algorithm1, strategy1Algorithm1StopRule, strategy1Algorithm1StopValue,
                strategy1Algorithm1Epsilon};
    if (strategy == 1)
        return {strategy1Algorithm2, strategy1Algorithm2StopRule, strategy1Algorithm2StopValue,
                strategy1Algorithm2Epsilon};
    if (algorithm == 1)
        return {strategy2Algorithm1, strategy2Algorithm1StopRule, strategy2Algorithm1StopValue,
                strategy2Algorithm1Epsilon};
    return {strategy2Algorithm2, strategy2Algorithm2StopRule, strategy2Algorithm2StopValue, strategy2Algorithm2Epsilon};
}

// ---- Defaults --------------------------------------------------------------------------------------------

void MixLibOptionsController::defaultOptions(bool fromButton) {
    // There are two sources of defaults: the property list when the panel opens, and the fixed
    // values in the set... methods when the button asks for them. The set... methods defined here
    // do not call changed(), so it is called once at the end.
    if (!fromButton) {
        loadPropertyListDefaults();
    } else {
        setOutputOptions();
        setGroupStrategiesOptions();
        setAlgorithmOptions();
        setCriterionModelOptions();
        setOutputOptions();
    }
    changed();
}

void MixLibOptionsController::loadPropertyListDefaults() {
    // Missing keys come back from member() as null, so an incomplete defaults file does not end
    // the loading.
    const Json& d = defaultInputModels;
    numberClusterText = optionText(member(d, "NbNbCluster"));
    strategiesText = optionText(member(d, "NbStrategy"));
    numberCriteriaText = optionText(member(d, "NbCriterion"));
    numberModelsText = optionText(member(d, "NbModel"));
    strategy1InitType.selectItemWithTitle(optionText(member(member(d, "Strategy1"), "InitType")));
    strategy2InitType.selectItemWithTitle(optionText(member(member(d, "Strategy2"), "InitType")));
    strategy1AlgorithmText = optionText(member(member(d, "Strategy1"), "NbAlgorithm"));
    strategy2AlgorithmText = optionText(member(member(d, "Strategy2"), "NbAlgorithm"));
    const Json& criteria = member(d, "ListCriterion");
    const Json& modelTypes = member(d, "ListModel");
    // The size is checked for each entry, so a list holding one criterion fills the first pop-up
    // and selects the empty title in the second.
    criterion1.selectItemWithTitle(criteria.is_array() && criteria.size() > 0 ? optionText(criteria[0]) : "");
    criterion2.selectItemWithTitle(criteria.is_array() && criteria.size() > 1 ? optionText(criteria[1]) : "");
    model1.selectItemWithTitle(modelTypes.is_array() && modelTypes.size() > 0 ? optionText(modelTypes[0]) : "");
    model2.selectItemWithTitle(modelTypes.is_array() && modelTypes.size() > 1 ? optionText(modelTypes[1]) : "");
    for (int s = 1; s <= 2; ++s)
        for (int a = 1; a <= 2; ++a) {
            // Builds the keys from the numbers: s = 2 and a = 1 read "Strategy2", then
            // "Algorithm1" inside it.
            const Json& stored = member(member(d, "Strategy" + std::to_string(s)), "Algorithm" + std::to_string(a));
            AlgorithmControls controls = algorithmControls(s, a);
            controls.algorithm.selectItemWithTitle(optionText(member(stored, "Algorithm")));
            controls.stopValue = optionText(member(stored, "StopRuleValue"));
            controls.epsilon = optionText(member(stored, "StopRuleEpsilon"));
            controls.stopRule.selectItemWithTitle(optionText(member(stored, "StopRule")));
        }
    const Json& clusters = member(d, "ListNbCluster");
    const auto cluster = [&](std::size_t i) {
        // A cluster size that is missing from the list counts as 0. With a list of one entry, "4",
        // the three groups become 4, 0 and 0.
        return clusters.is_array() && i < clusters.size() ? integerValue(optionText(clusters[i])) : 0;
    };
    modelGroup1 = cluster(0);
    updateCluster1();
    modelGroup2 = cluster(1);
    updateCluster2();
    modelGroup3 = cluster(2);
    updateCluster3();
    // Each count's stepper stands at the number its field now shows: left at its old value, it showed one
    // number beside a field showing another.
    for (const CountControl& count : countControls()) {
        // Read from the field after all texts above are set, since the text is what the count and
        // stepper must follow here. If numberClusterText shows "2", both modelGroups and
        // clustersStepper become 2.
        const std::string& shown = m_board[count.field].text;
        // A field that is blank or not a whole number has nothing to copy, so its count and
        // stepper keep their values.
        if (!platform::readNumber(shown, platform::NumberRule::Whole)) continue;
        this->*count.count = integerValue(shown);
        m_board[count.stepper].value = this->*count.count;
    }
    initFile.enabled = partitionFile.enabled = weightFile.enabled = dataFile.enabled = true;
}

void MixLibOptionsController::setupAnalysisOptions() {
    // Analysis 0 goes with a disabled partition file, the same pairing that
    // modelSelectionDidChange() keeps.
    analysisModel = 0;
    partitionFile.enabled = false;
    defaultButtonEnabled = true;
    changed();
}

void MixLibOptionsController::setGroupStrategiesOptions() {
    // Each count is assigned first and its update method called after it, because the update
    // copies the count into the stepper and the text.
    modelGroups = 1;
    updateClusters();
    modelStrategies = 1;
    updateStrategies();
    modelStrategy1 = 1;
    updateStrategy1();
    modelStrategy2 = 0;
    updateStrategy2();
    // updateStrategy2() has just written "0" here, so the clearing must follow it. The count and
    // stepper stay 0 while the field looks unused; countFieldDidChange() accepts a blank, whereas
    // 0 is below its minimum of 1. The second and third cluster fields are cleared below for the
    // same reason.
    strategy2AlgorithmText.clear();
    modelGroup1 = 5;
    updateCluster1();
    modelGroup2 = 0;
    updateCluster2();
    modelGroup3 = 0;
    updateCluster3();
    cluster2Text.clear();
    cluster3Text.clear();
    initFile.enabled = false;
    strategy1InitType.selectItemWithTitle("RANDOM");
    strategy2InitType.selectItemWithTitle("");
    defaultButtonEnabled = true;
}

void MixLibOptionsController::setAlgorithmOptions() {
    // Only the first algorithm of the first strategy gets values, in step with the single strategy
    // and single algorithm set by setGroupStrategiesOptions().
    strategy1Algorithm1.selectItemWithTitle("EM");
    strategy1Algorithm1StopRule.selectItemWithTitle("NBITERATION_EPSILON");
    strategy1Algorithm1StopValue = "500";
    strategy1Algorithm1Epsilon = ".000001";
    // The three remaining strategy and algorithm pairs are blanked, so nothing from an earlier
    // choice stays visible in them.
    for (const auto& [s, a] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}}) {
        AlgorithmControls controls = algorithmControls(s, a);
        controls.algorithm.selectItemWithTitle("");
        controls.stopRule.selectItemWithTitle("");
        controls.stopValue.clear();
        controls.epsilon.clear();
    }
    defaultButtonEnabled = true;
}

void MixLibOptionsController::setCriterionModelOptions() {
    // One criterion and one model are counted, so the second pop-up of each pair is set to the
    // empty title below.
    modelCriteria = 1;
    updateCriteria();
    modelModels = 1;
    updateModels();
    criterion1.selectItemWithTitle("BIC");
    criterion2.selectItemWithTitle("");
    model1.selectItemWithTitle("Gaussian_pk_Lk_C");
    model2.selectItemWithTitle("");
    defaultButtonEnabled = true;
}

void MixLibOptionsController::modelSelectionDidChange(int row) {
    analysisModel = row;
    // Row 1 is the only choice that takes a partition file. It also blanks the cluster count;
    // going back to another row disables the file again but does not bring the count back.
    if (row == 1) {
        partitionFile.enabled = true;
        numberClusterText.clear();
    } else {
        partitionFile.enabled = false;
    }
    defaultButtonEnabled = true;
    changed();
}

// ---- Steppers --------------------------------------------------------------------------------------------

void MixLibOptionsController::updateClusters() {
    // In this group of methods the count is the source, and stepper and text are derived from it.
    // None of them calls changed(), so several can run in a row before the panel is refreshed
    // once.
    clustersStepper = modelGroups;
    numberClusterText = std::to_string(modelGroups);
}
void MixLibOptionsController::updateCluster1() {
    cluster1Stepper = modelGroup1;
    cluster1Text = std::to_string(modelGroup1);
}
void MixLibOptionsController::updateCluster2() {
    cluster2Stepper = modelGroup2;
    cluster2Text = std::to_string(modelGroup2);
}
void MixLibOptionsController::updateCluster3() {
    cluster3Stepper = modelGroup3;
    cluster3Text = std::to_string(modelGroup3);
}
void MixLibOptionsController::updateStrategies() {
    strategiesStepper = modelStrategies;
    strategiesText = std::to_string(modelStrategies);
}
void MixLibOptionsController::updateStrategy1() {
    strategy1AlgorithmStepper = modelStrategy1;
    strategy1AlgorithmText = std::to_string(modelStrategy1);
}
void MixLibOptionsController::updateStrategy2() {
    strategy2AlgorithmStepper = modelStrategy2;
    strategy2AlgorithmText = std::to_string(modelStrategy2);
}
void MixLibOptionsController::updateCriteria() {
    criteriaStepper = modelCriteria;
    numberCriteriaText = std::to_string(modelCriteria);
}
void MixLibOptionsController::updateModels() {
    numberModelsStepper = modelModels;
    numberModelsText = std::to_string(modelModels);
}

// The stepper handlers store the value, bring stepper and text in line and announce the change.
// They check no range themselves; countFieldDidChange() does that before it calls them with a
// typed number.
void MixLibOptionsController::clustersStepperDidChange(int value) {
    modelGroups = value;
    updateClusters();
    changed();
}
void MixLibOptionsController::cluster1StepperDidChange(int value) {
    modelGroup1 = value;
    updateCluster1();
    changed();
}
void MixLibOptionsController::cluster2StepperDidChange(int value) {
    modelGroup2 = value;
    updateCluster2();
    changed();
}
void MixLibOptionsController::cluster3StepperDidChange(int value) {
    modelGroup3 = value;
    updateCluster3();
    changed();
}
void MixLibOptionsController::strategiesStepperDidChange(int value) {
    modelStrategies = value;
    updateStrategies();
    changed();
}
void MixLibOptionsController::strategy1AlgorithmStepperDidChange(int value) {
    modelStrategy1 = value;
    updateStrategy1();
    changed();
}
void MixLibOptionsController::strategy2AlgorithmStepperDidChange(int value) {
    modelStrategy2 = value;
    updateStrategy2();
    changed();
}
void MixLibOptionsController::criteriaStepperDidChange(int value) {
    modelCriteria = value;
    updateCriteria();
    changed();
}
void MixLibOptionsController::numberModelsStepperDidChange(int value) {
    modelModels = value;
    updateModels();
    changed();
}

// One row for each count: text field, stepper, smallest and largest value accepted from typing,
// the member holding the number, and the handler that applies a new one. A count added to the
// panel needs a row here to be checked on OK and to have its stepper follow the loaded defaults.
const std::vector<MixLibOptionsController::CountControl>& MixLibOptionsController::countControls() {
    using C = MixLibOptionsController;
    // Pointers to members belong to the class and not to an object, so one static table serves all
    // controllers. The names are the keys under which m_board finds the controls and must match
    // them exactly.
    static const std::vector<CountControl> counts = {
        {"numberClusterText", "clustersStepper", 1, 3, &C::modelGroups, &C::clustersStepperDidChange},
        {"cluster1Text", "cluster1Stepper", 1, 50, &C::modelGroup1, &C::cluster1StepperDidChange},
        {"cluster2Text", "cluster2Stepper", 1, 50, &C::modelGroup2, &C::cluster2StepperDidChange},
        {"cluster3Text", "cluster3Stepper", 1, 50, &C::modelGroup3, &C::cluster3StepperDidChange},
        {"strategiesText", "strategiesStepper", 1, 2, &C::modelStrategies, &C::strategiesStepperDidChange},
        {"strategy1AlgorithmText", "strategy1AlgorithmStepper", 1, 2, &C::modelStrategy1,
         &C::strategy1AlgorithmStepperDidChange},
        {"strategy2AlgorithmText", "strategy2AlgorithmStepper", 1, 2, &C::modelStrategy2,
         &C::strategy2AlgorithmStepperDidChange},
        {"numberModelsText", "numberModelsStepper", 1, 2, &C::modelModels, &C::numberModelsStepperDidChange},
        {"numberCriteriaText", "criteriaStepper", 1, 2, &C::modelCriteria, &C::criteriaStepperDidChange},
    };
    return counts;
}

// Applies what was typed in a count field. Returns true when the text was accepted, a blank
// included, and false when the last good number was put back.
bool MixLibOptionsController::countFieldDidChange(const std::string& field) {
    const auto& counts = countControls();
    const auto count = std::find_if(counts.begin(), counts.end(),
                                    [&field](const CountControl& c) { return field == c.field; });
    // A name outside the table is a programming mistake rather than user input, hence the
    // exception.
    if (count == counts.end()) throw InternalError("No count is shown in the field " + field);
    // A reference, so the assignments below change the text on the panel directly.
    std::string& text = m_board[field].text;
    // Spaces and tabs alone count as blank. The field is emptied, but the number behind it keeps
    // its last value.
    if (text.find_first_not_of(" \t") == std::string::npos) {
        text.clear();
        changed();
        return true;
    }
    const auto typed = platform::readNumber(text, platform::NumberRule::Whole);
    // The range is checked before the cast to int, so a huge typed number cannot overflow it. The
    // handler then rewrites the text from the count.
    if (typed && *typed == std::floor(*typed) && *typed >= count->minimum && *typed <= count->maximum) {
        (this->*count->stepperDidChange)(static_cast<int>(*typed));
        return true;
    }
    // Example: with modelGroups at 2, typing 4 in numberClusterText exceeds the maximum of 3, so
    // the field shows 2 again.
    text = std::to_string(this->*count->count);
    changed();
    return false;
}

// ---- Data change, cancel, OK ----------------------------------------------------------------------------

void MixLibOptionsController::newDataLoaded() {
    // New data puts the controls back to the property-list defaults, dropping unsaved edits. The
    // two counts below are set afterwards so that they describe the new data.
    loadPropertyListDefaults();
    // No data at all is shown as 0 rows.
    const auto rows = DynamicSegmentationController::getModelData();
    entitiesText = std::to_string(rows ? rows->rowCount() : 0);
    // Counted without the question: a data change is no moment to ask the analyst anything.
    variablesText = std::to_string(DynamicSegmentationController::runVariables().size());
    okButtonEnabled = defaultButtonEnabled = true;
    // Files written for the earlier data no longer fit, so the run stays off until OK has prepared
    // new ones.
    runMixButtonEnabled = false;
    changed();
}

void MixLibOptionsController::cancelOptions() {
    const int answer = platform::alert(msg::kCancellingOptions, msg::kCancellingOptionsText, {"Yes", "No"});
    defaultButtonEnabled = true;
    // The answer is the index of the pressed button, so 0 is "Yes". Only the controls go back to
    // the defaults; activeInputModels keeps what was last stored.
    if (answer == 0) {
        loadPropertyListDefaults();
        defaultButtonEnabled = runMixButtonEnabled = true;
    }
    changed();
}

void MixLibOptionsController::storeStrategy(int strategy, const std::string& countText, const PopUpButton& initType) {
    // This reference points into activeInputModels and holds only while no other key is added to
    // that object. The loop below adds keys to the strategy itself, which is why `algorithm` is
    // fetched afresh in each pass.
    Json& stored = objectMember(activeInputModels, "Strategy" + std::to_string(strategy));
    stored["NbAlgorithm"] = countText;
    stored["InitType"] = initType.titleOfSelectedItem();
    // The first algorithm is stored even when the count is blank, and the second only for a count
    // of 2 or more. An Algorithm2 entry that is not rewritten keeps its former content.
    for (int a = 1; a <= (integerValue(countText) >= 2 ? 2 : 1); ++a) {
        AlgorithmControls controls = algorithmControls(strategy, a);
        Json& algorithm = objectMember(stored, "Algorithm" + std::to_string(a));
        algorithm["Algorithm"] = controls.algorithm.titleOfSelectedItem();
        algorithm["StopRule"] = controls.stopRule.titleOfSelectedItem();
        algorithm["StopRuleValue"] = controls.stopValue;
        algorithm["StopRuleEpsilon"] = controls.epsilon;
    }
}

void MixLibOptionsController::storeOptions() {
    // Defaults that did not load as an object would make the keyed assignments below throw, so an
    // empty object takes their place.
    if (!activeInputModels->is_object()) activeInputModels = Json::object();
    activeInputModels["NbLines"] = entitiesText;
    activeInputModels["PbDimension"] = variablesText;
    // A blank field leaves the stored value alone instead of overwriting it with an empty string.
    if (!qualitativeModalityText.empty()) activeInputModels["NbModality"] = qualitativeModalityText;
    activeInputModels["NbNbCluster"] = numberClusterText;
    // Three entries are guaranteed, so the indexes below are valid. The reference must be used up
    // before "NbStrategy" is assigned, since adding a key can move the array.
    Json& clusters = arrayMember(activeInputModels, "ListNbCluster", 3);
    clusters[0] = fmt::format("{}", modelGroup1);
    // With a cluster count of 2, entries 0 and 1 are written and entry 2 keeps what it held.
    if (integerValue(numberClusterText) >= 2) clusters[1] = fmt::format("{}", modelGroup2);
    if (integerValue(numberClusterText) >= 3) clusters[2] = fmt::format("{}", modelGroup3);

    activeInputModels["NbStrategy"] = strategiesText;
    storeStrategy(1, strategy1AlgorithmText, strategy1InitType);
    if (integerValue(strategiesText) >= 2) storeStrategy(2, strategy2AlgorithmText, strategy2InitType);

    // A blank count skips the count and the list together, so the stored pair continues to match.
    // The criteria below follow the same rule.
    if (!numberModelsText.empty()) {
        activeInputModels["NbModel"] = numberModelsText;
        Json& list = arrayMember(activeInputModels, "ListModel", 2);
        list[0] = model1.titleOfSelectedItem();
        if (integerValue(numberModelsText) >= 2) list[1] = model2.titleOfSelectedItem();
    }
    if (!numberCriteriaText.empty()) {
        activeInputModels["NbCriterion"] = numberCriteriaText;
        Json& list = arrayMember(activeInputModels, "ListCriterion", 2);
        list[0] = criterion1.titleOfSelectedItem();
        if (integerValue(numberCriteriaText) >= 2) list[1] = criterion2.titleOfSelectedItem();
    }
}

void MixLibOptionsController::okOptions() {
    platform::UserActionScope action;
    // Settles every typed count first, because storeOptions() reads the texts as well as the
    // numbers behind them. An entry out of range is put back to its last good value and OK carries
    // on.
    for (const CountControl& count : countControls()) countFieldDidChange(count.field);
    // Options over data that could not be prepared would describe another dataset: stop here.
    if (mixModelSetup() == Preparation::Refused) {
        changed();
        return;
    }
    // Must follow mixModelSetup(), which sets the row and variable counts stored here.
    storeOptions();
    const auto path = dataFile.heldPath();
    // mixModelSetup() also reports Prepared when it produced no data file, for instance when there
    // are no rows or the write failed. The absent path is how that shows here.
    if (!path) {
        runMixButtonEnabled = false;
        changed();
        platform::alert(msg::kLoadModellingData, msg::kLoadModellingDataText);
        return;
    }
    dataPathString = *path;
    const WriteOutcome outcome = writeModelFile();
    if (outcome != WriteOutcome::Written) {
        // Nothing new to run: the run stays as it was before this OK, off after a failure.
        if (outcome == WriteOutcome::Failed) runMixButtonEnabled = false;
        changed();
        return;
    }
    changed();
    platform::alert(msg::kOptionsSet, msg::kOptionsSetText, {"Ok"});
    runMixButtonEnabled = true;
    changed();
}

// ---- Browser ----------------------------------------------------------------------------------------------

std::vector<std::string> MixLibOptionsController::browserColumn1() const {
    // No selection, or an index past the end of the keys, gives an empty column.
    if (!browserSelectedKey || *browserSelectedKey >= _keysIdentifiers.size()) return {};
    std::vector<std::string> names = stringList(member(models, _keysIdentifiers[*browserSelectedKey]));
    sortLocalizedCaseInsensitive(names);
    return names;
}

// `row` counts in the sorted order that the browser shows, so the name is taken from
// browserColumn1() and not from the unsorted list in `models`.
void MixLibOptionsController::rowSelected(std::size_t row) {
    const std::vector<std::string> names = browserColumn1();
    if (row < names.size()) platform::logInfo("{}", platform::stringWithFormat(msg::kFeedPicker, names[row]));
}

// ---- Data file -------------------------------------------------------------------------------------------

std::string MixLibOptionsController::dateText() const {
    // The text changes once a day, so files named with it are replaced by later ones of the same
    // day.
    return platform::DateFormatter("d-MMM-yy").format(m_clock());
}

// The key that links a row of the snapshot to its entry in mixModelDict. Filling the entries,
// attaching labels and writing the keys all go through this method, so a change to the rule
// applies to all three at once. Rows with the same observation value share one entry.
std::string MixLibOptionsController::observationKey(std::size_t row) const {
    if (!segmentModelData) return {};
    if (const std::string* key = segmentModelData->value(row, kObservation)) return *key;
    return std::to_string(row);  // rows without an observation column are keyed by their position
}

void MixLibOptionsController::createModelingDataDict(const std::vector<std::string>& variables) {
    const auto rows = DynamicSegmentationController::getModelData();
    // The rows are copied, so data loaded later cannot shift the row numbers on which a run's
    // results are matched.
    segmentModelData = std::make_shared<const RowTable>(rows ? *rows : RowTable());
    segmentVariables = variables;
    mixModelDict.clear();
    mixModelDict.reserve(segmentModelData->rowCount());
    std::vector<std::optional<std::size_t>> columns;
    // Column positions are looked up once for each variable, not once for each row.
    for (const std::string& variable : variables) columns.push_back(segmentModelData->columnIndex(variable));
    for (std::size_t r = 0; r < segmentModelData->rowCount(); ++r) {
        std::vector<std::string> values;
        values.reserve(columns.size());
        // A variable without a column contributes an empty string, so value j always belongs to
        // variable j and each entry starts out with exactly one value per variable.
        for (const auto& c : columns) values.push_back(c ? segmentModelData->value(r, *c) : std::string());
        mixModelDict[observationKey(r)] = std::move(values);
    }
}

bool MixLibOptionsController::reportWriteFailure(const std::string& path,
                                                 const std::optional<std::string>& failure) const {
    // An empty optional means that the write succeeded. The result is true for a failure, so
    // callers that return success negate it.
    if (!failure) return false;
    platform::alert(msg::kWriteFailed, platform::stringWithFormat(msg::kWriteFailedText, path, *failure));
    return true;
}

// Writes the snapshot as plain text without a header: one line per row, values separated by one
// space in the order of segmentVariables. Values 3 and 4.5 give "3 4.5" and a line end. No row may
// be skipped or reordered, because attachSegments() finds results by row number.
// createModelingDataDict() has to run first.
bool MixLibOptionsController::writeDataFile(const std::string& path) {
    std::string text;
    std::vector<std::optional<std::size_t>> columns;
    for (const std::string& variable : segmentVariables) columns.push_back(segmentModelData->columnIndex(variable));
    for (std::size_t r = 0; r < segmentModelData->rowCount(); ++r) {
        for (std::size_t j = 0; j < columns.size(); ++j) {
            if (j > 0) text.push_back(' ');
            if (columns[j]) text += segmentModelData->value(r, *columns[j]);
        }
        text += "\r\n";
    }
    return !reportWriteFailure(path, platform::writeTextFileAtomically(path, text));
}

MixLibOptionsController::Preparation MixLibOptionsController::mixModelSetup() {
    const std::vector<std::string> variables = DynamicSegmentationController::getSegmentVariables();
    // Refused before anything is changed, so the snapshot and data file of an earlier OK remain in
    // place.
    if (variables.size() < 2) {
        platform::alert(msg::kTooFewVariables, msg::kTooFewVariablesText);
        return Preparation::Refused;
    }
    createModelingDataDict(variables);
    variablesText = std::to_string(segmentVariables.size());
    entitiesText = std::to_string(segmentModelData->rowCount());
    // The old path is dropped before the steps that can fail; otherwise an early return would
    // leave the options pointing at the data file of an earlier dataset.
    dataFile.path.reset();
    std::string folder;
    try {
        folder = platform::applicationHomeFolder();
    } catch (const NorvatekError& error) {
        platform::logError("{}", error.what());
        return Preparation::Prepared;
    }
    // mixModelRun() later derives the name of the keys file from this path.
    filePathModel = inFolder(folder, "MixModel" + dateText() + ".dat");
    // A dataset without rows gives the library nothing to read: no data file.
    if (segmentModelData->rowCount() == 0 || !writeDataFile(filePathModel)) return Preparation::Prepared;
    // Set only once the file has been written, so a path held here after setup stands for this
    // dataset.
    dataFile.path = filePathModel;
    okButtonEnabled = runMixButtonEnabled = true;
    return Preparation::Prepared;
}

// ---- Keyword file ----------------------------------------------------------------------------------------

MixLibOptionsController::WriteOutcome MixLibOptionsController::writeModelFile() {
    // The question is asked only when the file is not there, thanks to the short-circuit. Answer 1
    // is the second button, "Cancel".
    if (!dataFile.holdsExistingFile() &&
        platform::alert(msg::kEnterDataFile, msg::kEnterDataFileText, {"Continue Anyway", "Cancel"}) == 1)
        return WriteOutcome::Cancelled;
    std::string folder;
    try {
        folder = platform::applicationHomeFolder();
    } catch (const NorvatekError& error) {
        platform::alert(msg::kWriteFailed, error.what());
        return WriteOutcome::Failed;
    }
    // The options snapshot and the keyword file share this stem and differ only in their
    // extension.
    const std::string stem = inFolder(folder, "modelData" + dateText());

    // The snapshot of the options is for the user to keep; its failure does not stop the run.
    if (const auto failure = platform::writeTextFileAtomically(stem + ".plist", propertyListText(activeInputModels)))
        platform::logError("{}", platform::stringWithFormat(msg::kSnapshotError, *failure));

    KeywordFileInput input;
    // A pointer and not a copy: activeInputModels must stay unchanged until keywordFileText() has
    // run.
    input.options = &activeInputModels.get();
    input.dataFile = dataFile.path.value_or("");
    // The weight and partition files are passed on only if they exist, so a path to a missing file
    // is left out of the input. The init file's path is passed on without that test.
    if (weightFile.holdsExistingFile()) input.weightFile = weightFile.heldPath();
    if (partitionFile.holdsExistingFile()) input.partitionFile = partitionFile.heldPath();
    input.initFile = initFile.heldPath();
    input.qualitativeModalityText = qualitativeModalityText;
    input.numberModelsText = numberModelsText;
    input.numberCriteriaText = numberCriteriaText;
    const std::string path = stem + ".mxl";
    if (reportWriteFailure(path, platform::writeTextFileAtomically(path, keywordFileText(input))))
        return WriteOutcome::Failed;
    // This is the path that mixModelRun() opens. It is set only after a successful write, so a
    // failure leaves the previous one in place.
    _selectedModel = path;
    return WriteOutcome::Written;
}

// ---- Run -------------------------------------------------------------------------------------------------

std::shared_ptr<const AverageSegmentsTable> MixLibOptionsController::getAverageSegments() {
    // Null until a run has reached its averages, and again after resetClassState(), so callers
    // need to test it.
    return classTables().averages;
}

std::shared_ptr<const RowTable> MixLibOptionsController::getKeysDataSegments() {
    // Null until a run has built its keys.
    return classTables().keys;
}

void MixLibOptionsController::resetClassState() {
    // Drops this class's hold on both tables; anyone still holding one keeps it alive.
    classTables() = ClassTables{};
}

// The common way out of a run. It undoes the progress display that mixModelRun() starts, so each
// return from there, be it cancelled, stopped, failed or completed, has to pass through here.
void MixLibOptionsController::endRun(const char* status) {
    progressSegmentAnimating = false;
    platform::stopProgress();
    platform::clearMessage(status);
    changed();
}

void MixLibOptionsController::attachSegments() {
    // Only this run's labels count: the labels an earlier run appended go first.
    for (auto& entry : mixModelDict) entry.second.resize(segmentVariables.size());
    for (std::size_t r = 0; segmentModelData && r < segmentModelData->rowCount(); ++r) {
        // Results are keyed by the zero-based row number, which equals the line order of the data
        // file.
        const auto result = mixLibControl->xmodmix.find(static_cast<long>(r));
        // A row without a result gets no label and keeps just its variable values, which
        // writeToKeysFile() takes as having no segment.
        if (result == mixLibControl->xmodmix.end() || result->second.empty()) continue;
        const auto entry = mixModelDict.find(observationKey(r));
        // The last number of a result is the segment label. With three variables and a result
        // ending in 2.0, the entry grows from three strings to four, the fourth being "2".
        if (entry != mixModelDict.end()) entry->second.push_back(labelText(result->second.back()));
    }
}

bool MixLibOptionsController::writeToKeysFile(const std::string& path) {
    // The number of variable values in each entry, and so the index at which a label sits if there
    // is one.
    const std::size_t p = segmentVariables.size();
    auto keys = std::make_shared<RowTable>(segmentKeysTable(*segmentModelData, [&](std::size_t r) {
        // One look-up per row: rows are indexed by their observation key, never searched for it.
        const auto entry = mixModelDict.find(observationKey(r));
        // Only an entry longer than p has a label. With p = 3, four strings yield the last one and
        // three yield no segment, so a variable's value is never mistaken for a label.
        return entry != mixModelDict.end() && entry->second.size() > p ? std::optional(entry->second.back())
                                                                       : std::nullopt;
    }));
    // Published before the write, so the averages can still be computed from memory when the file
    // cannot be written.
    classTables().keys = keys;
    return !reportWriteFailure(path, platform::writeTextFileAtomically(path, segmentKeysText(*keys, true)));
}

void MixLibOptionsController::findAveragesSegments() {
    // Works from the shared keys table, so writeToKeysFile() must have run first for this run's
    // segments to be used.
    const auto keys = classTables().keys;
    auto table = std::make_shared<AverageSegmentsTable>(keys ? averageSegments(*keys, segmentVariables)
                                                             : AverageSegmentsTable{});
    // Replaces the averages of an earlier run even when the new table is empty, so old results do
    // not pass for new ones.
    classTables().averages = table;
    if (table->empty()) {
        platform::alert(msg::kModelingFailed, msg::kNoSegmentsText, {"Ok"});
        endRun(msg::kFailedStatus);
    }
}

void MixLibOptionsController::mixModelRun() {
    platform::UserActionScope action;
    platform::setMessage(msg::kRunningStatus);
    progressSegmentAnimating = true;
    platform::startProgress();
    changed();
    // Progress is already showing when this question appears, so "Cancel" has to go through
    // endRun() to take it down.
    if (platform::alert(msg::kRunning, msg::kRunningText, {"Ok", "Cancel"}) == 1) {
        endRun(msg::kCancelledStatus);
        return;
    }
    try {
        platform::StopScope stopScope;
        // Created on the first run and then reused, which is why the settings are applied and the
        // old results cleared on each run below.
        if (!mixLibControl) mixLibControl = std::make_unique<MixLib>();
        mixLibControl->setQuietMode(true);
        mixLibControl->setSeed(mixtureSeed);
        // Rows of an earlier run must never pass for this run's segments.
        mixLibControl->xmodmix.clear();
        // Opens the keyword file written by the last successful OK; the rows it produces are read
        // from xmodmix below.
        mixLibControl->openModelFile(_selectedModel);
        // Tested before the check for empty results, so that a run stopped early is reported as
        // stopped and not as failed.
        if (platform::stopRequested()) {
            endRun(msg::kStopped);
            return;
        }
        if (mixLibControl->xmodmix.empty()) {
            platform::alert(msg::kSegmentationError, msg::kNoSegmentsText, {"Ok"});
            endRun(msg::kFailedStatus);
            return;
        }
        // The order matters: labels are attached to the entries, the keys table is built from
        // those entries, and the averages are computed from the keys table.
        attachSegments();
        // Puts the keys file beside the data file under the same name, with .dat replaced by
        // .keys.
        const std::string keysPath = fs::path(filePathModel).replace_extension(".keys").string();
        writeToKeysFile(keysPath);
        findAveragesSegments();
        // Posted after both shared tables are set, so an observer can fetch this run's keys and
        // averages straight away.
        platform::NotificationCenter::defaultCenter().post(kSegmentationDidFinishNotification);
        platform::alert(msg::kCompleted, msg::kCompletedText, {"Ok"});
        endRun(msg::kCompletedStatus);
    } catch (const std::exception& error) {
        // Whatever is thrown in the steps above ends here with its message shown, and endRun()
        // keeps the progress display from being left running.
        platform::alert(msg::kRunException, error.what(), {"Ok"});
        endRun(msg::kFailedStatus);
    }
}

}  // namespace norvatek
