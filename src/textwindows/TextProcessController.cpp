/*
 * Feeds a text-mining panel whose controls are records looked up by outlet name, and turns
 * datasets into tables of strings for it. Data arrives through three notifications hooked up in
 * the constructor, or through processTextFileData. Three name lists carry the state:
 * m_allVariableNames holds the full set, m_keyPathAttributes the current choice, and
 * m_keyPathAttributesTable the columns taken from that choice for the table. Refreshing methods
 * narrow the choice, build rows, store them in m_modelData and then call loadSegmentationData.
 * That call disables many controls, so its callers switch their own set back on only after it
 * returns.
 */
#include "textwindows/TextProcessController.h"

#include "attributeselection/AttributeSelectionClasses.h"
#include "classifiers/bayes/BayesClasses.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/StatusLine.h"
#include "text/TextClasses.h"
#include "textwindows/Messages.h"
#include "workspace/ResultsText.h"
#include "workspace/WorkspaceCsvReader.h"

#include <nlohmann/json.hpp>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>

namespace norvatek {
namespace {

using namespace textwindow;

// Keeps the dataset in a function-local static, created on first use, so it is ready even if
// called during static initialization. The returned reference lets setRawTextData assign straight
// into it.
std::shared_ptr<InstancesDataset>& rawTextDataSlot() {
    static std::shared_ptr<InstancesDataset> dataset;
    return dataset;
}

// The nine names the variable list starts with, before any dataset is shown.
const std::vector<std::string> kDefaultKeyPaths = {"identifier", "name", "var1", "var2",     "var3",
                                                   "var4",       "var5", "var6", "dependent"};
// Caps the columns taken from the variable list, not the whole table: the class and observation
// columns come on top, so refreshData can reach 30 + 1 + 1 = 32.
constexpr std::size_t kTableColumnLimit = 30;

// Every control of the panel, by outlet name: the input, the word options, the models, the table's
// variable choices and the clouds. The panel starts them enabled and empty; awakeFromNib fills them.
const std::vector<std::string> kPanelControls = {
    // Input.
    "chooseFileFormat", "directory", "directoryButton", "openTextFileButton", "processDirectoryButton",
    "processTextButton", "characterSetField", "stopWordsControl", "stopWordsButton",
    // Words and n-grams.
    "wordToKeepField", "pruneRateField", "minFrequencyField", "prefixField", "normField", "lnormField",
    "minGramField", "maxGramField", "normalizationPopUp", "stemmerPopUp", "tokenizerPopUp", "fileNameButton",
    "retainAttributeButton", "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton",
    "ignoreStopListButton", "ownStopListButton", "optimizeCountButton", "debugButton",
    // Models and runs.
    "textToWordAnagramsModel", "textProcessingModel", "iterationsPopUp", "lossFunctionPopUp", "learningRateField",
    "regularizationRateField", "pctSplitField", "rangeField", "maxSelectedAttributes", "validationMatrix",
    "outputProbButton", "preserveOrderButton", "runClassifierButton", "attributeSelectionButton",
    "wordsSelectionOptions", "saveFileButton", "clearEditButton", "run_NetTreeButton", "run_WordsCloudButton",
    "doneButton",
    // Table and variables.
    "variablesBrowser", "selectVariableMatrix", "dependentVariablePopUp", "variablePatternField",
    "patternGoButton", "refreshTableButton", "cancelButton",
    // Clouds.
    "textCloudViewModel", "textCloudViewSite", "textCloudViewSentiment", "show_CloudInWindowButton"};

// Works byte by byte, which suits ASCII names such as "observation". The cast to unsigned char is
// needed because toupper is undefined for negative values, which UTF-8 bytes above 127 would give
// where char is signed.
std::string upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Names in the order of a case-insensitive comparison of the user's language.
std::vector<std::string> sortedCaseInsensitive(std::vector<std::string> names) {
    // ICU calls return at once when handed a status that already holds a failure, so it has to
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !collator) {
        // Fallback without a collator: compares the upper-cased bytes. This sort is not stable, so
        // names that differ only in letter case may come out in either order.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return upper(a) < upper(b);
        });
        return names;
    }
    // Secondary strength ignores letter case but still tells accents apart: "Age" and "age"
    // compare equal, "resume" and "résumé" do not. The stable sort then leaves equal names in
    // their given order.
    collator->setStrength(icu::Collator::SECONDARY);
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        // A fresh status for each comparison keeps one failure from making all later comparisons
        // return early.
        UErrorCode s = U_ZERO_ERROR;
        return collator->compareUTF8(a, b, s) == UCOL_LESS;
    });
    return names;
}

// The order in which the table shows the names: the observation column (the window's own, whatever
// letter case the name has) first, every other column after it in the given order.
std::vector<std::size_t> observationFirst(const std::vector<std::string>& names) {
    // Holds positions in names, not the names themselves. For {"age", "OBSERVATION", "sex"} the
    // result is {1, 0, 2}.
    std::vector<std::size_t> order;
    // Only the first match moves to the front; a second name that differs just in letter case
    // stays among the other columns.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (upper(names[k]) == "OBSERVATION" && order.empty()) order.push_back(k);
    // With no observation column the order is empty at k = 0, so 0 is pushed; from then on front()
    // is 0 and the remaining positions follow, which leaves the given order unchanged.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (order.empty() || k != order.front()) order.push_back(k);
    return order;
}

// A table of the rows, each given in the order of `names`, with its columns in the shown order.
std::shared_ptr<RowTable> shownTable(const std::vector<std::string>& names,
                                     std::vector<std::vector<std::string>>&& rows) {
    // Each row needs a cell for every entry of names, because the cells are fetched below by
    // position without a range check.
    const auto order = observationFirst(names);
    std::vector<std::string> keys;
    for (auto k : order) keys.push_back(names[k]);
    auto table = std::make_shared<RowTable>(std::move(keys));
    table->reserve(rows.size());
    for (auto& row : rows) {
        std::vector<std::string> shown;
        shown.reserve(order.size());
        // Moving out of the row is sound because a position occurs just once in the order, so no
        // cell is read after it was moved.
        for (auto k : order) shown.push_back(std::move(row[k]));
        table->appendRow(std::move(shown));
    }
    return table;
}

}  // namespace

// ---- Class-level state -------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> TextProcessController::classModelData;

// The model dataset is class-level, so all panels share it and replacing it changes what each
// later loadData reads.
std::shared_ptr<InstancesDataset> TextProcessController::getModelData() { return classModelData; }
// Only stores the dataset; nobody is notified. Call postTextDataLoaded afterwards to tell the
// observers.
void TextProcessController::setClassModelData(std::shared_ptr<InstancesDataset> dataset) {
    classModelData = std::move(dataset);
}
std::shared_ptr<InstancesDataset> TextProcessController::rawTextData() { return rawTextDataSlot(); }
void TextProcessController::setRawTextData(std::shared_ptr<InstancesDataset> dataset) {
    rawTextDataSlot() = std::move(dataset);
}
// Posts nothing while no model dataset is set, so observers of this notification can expect one at
// the time of the post.
void TextProcessController::postTextDataLoaded() {
    if (getModelData()) platform::NotificationCenter::defaultCenter().post(kTextDataLoaded);
}

// ---- Choice lists ------------------------------------------------------------------------------------------

const std::vector<std::string>& TextProcessController::textClassifierModels() {
    // As in the lists that follow, the static is built on the first call and the reference stays
    // valid until the program ends.
    static const std::vector<std::string> list = {"Naive Bayes Multinomial", "Stochastic Gradient Descent",
                                                  "Discriminative Multinomial Naive Bayes"};
    return list;
}
const std::vector<std::string>& TextProcessController::textProcessingModels() {
    static const std::vector<std::string> list = {"String To Word Vector", "Naive Bayes Multinomial Text",
                                                  "Sentiment Analysis"};
    return list;
}
const std::vector<std::string>& TextProcessController::searchAlgorithms() {
    static const std::vector<std::string> list = {"Best First", "Greedy Stepwise", "Ranker"};
    return list;
}
const std::vector<std::string>& TextProcessController::evaluatorModels() {
    static const std::vector<std::string> list = {"CFS Subset",  "Correlation Attribute", "Gain Ratio",
                                                  "Info Gain Attribute", "One R", "Principal Components",
                                                  "Relief Attribute"};
    return list;
}
const std::vector<std::string>& TextProcessController::lossFunctions() {
    static const std::vector<std::string> list = {
        "Hinge loss (SVM)", "Log loss (logistic regression)", "Squared loss (regression)",
        "Epsilon-insensitive loss (SVM regression)", "Huber loss (robust regression)"};
    return list;
}
const std::vector<std::string>& TextProcessController::tokenizerNames() {
    static const std::vector<std::string> list = {"Alphabetic", "N-Gram", "Word"};
    return list;
}
const std::vector<std::string>& TextProcessController::normalizationNames() {
    static const std::vector<std::string> list = {"Don't Normalize", "Normalize All Data",
                                                  "Normalize Training Data"};
    return list;
}
const std::vector<std::string>& TextProcessController::stemmerNames() {
    static const std::vector<std::string> list = {"Lovins", "Iterated Lovins", "Porter"};
    return list;
}
const std::vector<std::string>& TextProcessController::iterationChoices() {
    static const std::vector<std::string> list = {"10", "20", "30", "50", "100", "500"};
    return list;
}
const std::vector<std::string>& TextProcessController::searchDirections() {
    static const std::vector<std::string> list = {"Backward", "Forward", "Bi-directional"};
    return list;
}

// Offers the keys of the property list and ignores their values. The resource is read again on
// every call.
std::vector<std::string> TextProcessController::characterSets() {
    std::vector<std::string> names;
    // The parsed list must live in a named variable: items() only refers to it, so looping over a
    // temporary would leave the loop with a dangling reference.
    const auto encodings = readPropertyListResource("NSStringEncoding");
    for (const auto& [key, value] : encodings.items()) names.push_back(key);
    return names;
}

// ---- Life cycle --------------------------------------------------------------------------------------------

TextProcessController::TextProcessController(TextPanelServices services)
    : m_services(std::move(services)),
      m_modelData(std::make_shared<RowTable>()),
      m_keyPathAttributes(kDefaultKeyPaths) {
    // The outlet names have to exist before any method looks one up, so a new control must be
    // added to kPanelControls first.
    m_controls.declareAll(kPanelControls);
    // The evaluation copies its learners through the keyed archive, which finds them by class name.
    static const bool registered = [] {
        // Runs once per process, however many panels are built, because the initializer of the
        // static is evaluated only the first time.
        registerBayesClasses();
        registerTextClasses();
        registerAttributeSelectionClasses();
        return true;
    }();
    (void)registered;
    // The handlers capture a raw this, which ties them to the destructor's removeObserver.
    // kBigDataDidChange rebuilds the table from the shared model dataset, whereas kDataDidChange
    // takes over what m_dataset holds.
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver(this, kBigDataDidChange, [this](const platform::Notification&) { loadData(); });
    centre.addObserver(this, kTextModelsNotification, [this](const platform::Notification&) { gatherOptions(); });
    centre.addObserver(this, kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
}

TextProcessController::~TextProcessController() {
    // Without this, a later notification would call a handler on a destroyed panel.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The view's callbacks are optional; a panel without a view keeps its state and simply tells
// nobody.
void TextProcessController::notifyControls() {
    if (m_view.controlsChanged) m_view.controlsChanged();
}
void TextProcessController::notifyTable() {
    if (m_view.tableChanged) m_view.tableChanged();
}
// Brings the browser in line with m_keyPathAttributes. The browser gets a sorted copy, so the list
// itself keeps its order, on which the table's columns depend.
void TextProcessController::reloadBrowser() {
    TextControl& browser = m_controls[kBrowser];
    browser.items = sortedCaseInsensitive(m_keyPathAttributes);
    const std::unordered_set<std::string> rows(browser.items.begin(), browser.items.end());
    // Drops selected titles that are no longer listed: with items {"A", "b"} a selection of {"b",
    // "x"} shrinks to {"b"}.
    std::erase_if(browser.selection, [&rows](const std::string& title) { return !rows.contains(title); });
    notifyControls();
}

// Fills what resetAll leaves alone, the character sets and the cloud choices, and then lets
// resetAll set up the remaining controls.
void TextProcessController::awakeFromNib() {
    control("characterSetField").fill(characterSets());
    for (const char* name : {"textCloudViewModel", "textCloudViewSite", "textCloudViewSentiment"})
        control(name).enabled = false;
    control("textCloudViewModel").fill({"Circular", "Helix", "Rectangular"});
    control("textCloudViewSite").fill({kAll});
    control("textCloudViewSentiment").fill({"Compound", "Positive", "Negative"});
    m_defaultChartInit = "YES";
    m_defaultCloudInit = "YES";
    resetAll();
}

// Puts controls back to their starting state but leaves the data as it is: the rows, the name
// lists and the output text survive a reset.
void TextProcessController::resetAll() {
    for (const char* name : {"saveFileButton", "clearEditButton", "refreshTableButton", "processDirectoryButton"})
        control(name).enabled = false;
    control("directoryButton").enabled = true;

    auto& textModel = control("textToWordAnagramsModel");
    textModel.fill(textProcessingModels());
    textModel.enabled = false;
    control("textProcessingModel").fill(textClassifierModels());
    control("lossFunctionPopUp").fill(lossFunctions());
    control("normalizationPopUp").fill(normalizationNames());
    control("iterationsPopUp").fill(iterationChoices());
    control("stemmerPopUp").fill(stemmerNames());
    control("tokenizerPopUp").fill(tokenizerNames(), 2);
    for (const char* name : {"lossFunctionPopUp", "normalizationPopUp", "iterationsPopUp", "stemmerPopUp",
                             "tokenizerPopUp"})
        control(name).enabled = false;

    for (const char* name : {"attributeSelectionButton", "wordsSelectionOptions", "textProcessingModel",
                             "runClassifierButton", "processTextButton", "run_NetTreeButton",
                             "run_WordsCloudButton", "show_CloudInWindowButton"})
        control(name).enabled = false;

    control("validationMatrix").selected = 2;
    auto& maxSelected = control("maxSelectedAttributes");
    maxSelected.enabled = true;
    maxSelected.text = kAll;

    // The row must be set before chooseFileFormat reads it, since any value other than 0 or 1
    // would start the valence analysis during a reset.
    control("chooseFileFormat").selected = 0;
    chooseFileFormat();
}

// Takes over rows and names from m_dataset, then rebuilds the variable controls from them. The
// full name list has to be set before the dependent variable's pop-up is filled, and the pop-up
// before selectDependent reads its title.
void TextProcessController::newDataLoaded() {
    m_instances = m_dataset.instances();
    // Copies into the existing table object, so whoever shares the pointer sees the new rows. This
    // relies on m_modelData never being null, which the constructor ensures by creating an empty
    // table.
    if (auto rows = m_dataset.modelData()) *m_modelData = *rows;
    // The rows changed in place: the table shows them afresh (its columns were those of the rows before).
    notifyTable();

    // The old names go even when the dataset offers no key variables; the browser and the pop-up
    // are then empty.
    m_keyPathAttributes.clear();
    if (auto keys = m_dataset.keyVariables()) m_keyPathAttributes = *keys;
    m_allVariableNames = m_keyPathAttributes;
    reloadBrowser();
    selectAllBrowserRows();
    control("variablesBrowser").enabled = true;
    control("selectVariableMatrix").enabled = true;

    refillDependentPopUp();
    selectDependent();

    for (const char* name : {"dependentVariablePopUp", "validationMatrix", "pctSplitField", "preserveOrderButton"})
        control(name).enabled = true;
    control("chooseFileFormat").selected = 0;
    chooseFileFormat();
}

void TextProcessController::processTextFileData() {
    platform::setMessage(kProcessTextStatus);
    // A path that is already stored is kept; m_dataset is asked only when there is none.
    if (!m_modelDataPath) {
        if (auto path = m_dataset.modelDataPath()) m_modelDataPath = *path;
    }
    // Copies the controller's content into a new table, so the panel's table object is separate
    // from the controller's.
    if (auto controller = m_dataset.modelDataController(); controller && controller->content())
        m_modelData = std::make_shared<RowTable>(*controller->content());
    control("cancelButton").enabled = true;
    // The names must be in place before loadSegmentationData, which copies them into the full list
    // and the table list when it accepts the rows.
    m_keyPathAttributes.clear();
    if (auto keys = m_dataset.keyVariables()) m_keyPathAttributes = *keys;
    // Rows and path are accepted only together. Without a path the call still resets the controls
    // and refreshes the table, but leaves the full list and the table list as they were.
    loadSegmentationData(m_modelData, m_modelDataPath);
    reloadBrowser();
    platform::clearMessage("");
}

// Lets the selected row decide which file button is usable: row 0 the directory button, row 1 the
// open button, any other row none of them.
void TextProcessController::chooseFileFormat() {
    const int row = control("chooseFileFormat").selected.row();
    if (row == 0) {
        control("directoryButton").enabled = true;
        control("openTextFileButton").enabled = false;
        control("processDirectoryButton").enabled = false;
    } else if (row == 1) {
        control("openTextFileButton").enabled = true;
        control("directoryButton").enabled = false;
        control("processDirectoryButton").enabled = false;
    } else {
        for (const char* name : {"directoryButton", "openTextFileButton", "processDirectoryButton"})
            control(name).enabled = false;
        // Notifies before the analysis starts, so the view already shows the buttons as disabled
        // by then.
        notifyControls();
        startValenceAnalysis();
    }
    notifyControls();
}

// The IDF and TF transforms exclude each other, and both need word counts. Ticking IDF clears TF
// and ticks the word count; unticking it changes neither.
void TextProcessController::wordIDFTransformSelection() {
    if (control("IDFTransformButton").on) {
        control("TFTransformButton").on = false;
        control("wordCountButton").on = true;
    }
    notifyControls();
}

// Mirror of wordIDFTransformSelection: with IDF on, ticking TF leaves TF and the word count on and
// IDF off.
void TextProcessController::wordTFTransformSelection() {
    if (control("TFTransformButton").on) {
        control("IDFTransformButton").on = false;
        control("wordCountButton").on = true;
    }
    notifyControls();
}

void TextProcessController::done() {
    platform::alert(kDismissTitle, kDismissText, {"Ok", "Cancel"});
    resetAll();
}

// ---- Table and variables -----------------------------------------------------------------------------------

std::optional<std::string> TextProcessController::classNameOfInstances() const {
    // Having no dataset and having one without a class attribute give the same empty result, so
    // callers need just one test.
    if (!m_instances) return std::nullopt;
    if (auto attribute = m_instances->classAttribute()) return attribute->name();
    return std::nullopt;
}

std::string TextProcessController::cellText(const InstancesDataset& dataset, long row, long attribute) {
    const auto& instance = *dataset.instance(row);
    // Missing cells are handled first because they have no label to look up and no number to
    // format.
    if (instance.isMissing(attribute)) return "nan";
    const auto& properties = *dataset.attributeIndex(attribute);
    // Nominal and string cells show their label, not its position in the value list.
    if (properties.isNominal() || properties.isString())
        return properties.value(static_cast<long>(instance.valueIndex(attribute)));
    return ResultsText::numberText(instance.valueIndex(attribute));
}

// Has two uses. With rows and a path it takes them over as the new data; with nullptr and nullopt
// it keeps the table the caller has just stored and only resets the controls and refreshes the
// views.
void TextProcessController::loadSegmentationData(std::shared_ptr<RowTable> rows, std::optional<std::string> path) {
    if (rows && path) {
        m_modelData = std::move(rows);
        m_modelDataPath = std::move(path);
        // The full name list is replaced only when new data is taken over. refreshData passes
        // nothing, so after narrowing 40 variables to 5 all 40 can still be chosen again.
        m_allVariableNames = m_keyPathAttributes;
        m_keyPathAttributesTable = m_keyPathAttributes;
    }
    m_initialDataFlag = false;
    platform::startProgress();
    notifyTable();
    reloadBrowser();
    // The output view shows the data just put into the table.
    openSavedModel();

    // Anything a caller enabled before this point is undone here, which is why refreshData and
    // loadData enable their controls after the call.
    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "stopWordsControl", "variablePatternField",
          "patternGoButton", "characterSetField", "fileNameButton", "retainAttributeButton", "wordCountButton",
          "TFTransformButton", "IDFTransformButton", "lowerCaseButton", "optimizeCountButton",
          "processDirectoryButton", "runClassifierButton", "openTextFileButton", "directory", "wordToKeepField",
          "pruneRateField", "minFrequencyField", "prefixField", "normalizationPopUp", "lnormField", "normField",
          "textProcessingModel", "attributeSelectionButton", "wordsSelectionOptions", "outputProbButton",
          "learningRateField", "regularizationRateField", "rangeField", "dependentVariablePopUp"})
        control(name).enabled = false;
    control("stopWordsControl").text.clear();
    for (const char* name : {"debugButton", "ignoreStopListButton", "processTextButton", "chooseFileFormat",
                             "directoryButton"})
        control(name).enabled = true;
    // Selecting row 0 first makes the chooseFileFormat call at the end only set the file buttons:
    // the directory button on, the other two off.
    control("chooseFileFormat").selected = 0;

    control("lossFunctionPopUp").fill(lossFunctions());
    control("normalizationPopUp").fill(normalizationNames());
    control("tokenizerPopUp").fill(tokenizerNames());
    control("iterationsPopUp").fill(iterationChoices());
    control("stemmerPopUp").fill(stemmerNames());
    for (const char* name : {"lossFunctionPopUp", "normalizationPopUp", "tokenizerPopUp", "iterationsPopUp",
                             "stemmerPopUp"})
        control(name).enabled = false;

    platform::stopProgress();
    // Reads m_allVariableNames, so callers that change that list must do so before calling this
    // method.
    refillDependentPopUp();
    chooseFileFormat();
}

void TextProcessController::refillDependentPopUp() {
    TextControl& popUp = control("dependentVariablePopUp");
    // The title is copied before fill replaces the items, so that the user's choice can be looked
    // up in the new list.
    const std::string chosen = popUp.selectedTitle();
    popUp.fill(m_allVariableNames);
    // The text class wins whenever the list has it, even over the user's earlier choice. Otherwise
    // the earlier title is selected again if it is still listed.
    if (!popUp.selectTitle(kTextClassName) && !chosen.empty()) popUp.selectTitle(chosen);
}

// Builds the table for the names now in m_keyPathAttributes, with the cells coming from
// m_instances. Without instances the table has headings but no rows.
void TextProcessController::refreshData() {
    // The minimum keeps the end iterator inside the list: 12 names give 12 columns, 40 names give
    // the first 30.
    m_keyPathAttributesTable.assign(
        m_keyPathAttributes.begin(),
        m_keyPathAttributes.begin() + static_cast<long>(std::min(kTableColumnLimit, m_keyPathAttributes.size())));
    if (m_instances) {
        // Brings the class column back when the limit cut it off, for example when it is the last
        // of 40 variables.
        if (auto className = classNameOfInstances(); className && !contains(m_keyPathAttributesTable, *className))
            m_keyPathAttributesTable.push_back(*className);
    }
    // Accepts any letter case, so an attribute named "OBSERVATION" serves as the observation
    // column and no numbered one is added beside it.
    const bool hasObservation = std::any_of(m_keyPathAttributesTable.begin(), m_keyPathAttributesTable.end(),
                                            [](const std::string& name) { return upper(name) == "OBSERVATION"; });
    if (!hasObservation) m_keyPathAttributesTable.push_back(kObservation);

    // An attribute spelled "observation" in another letter case keeps its own column; one spelled exactly
    // "Observation" is the row-number column.
    const auto& keys = m_keyPathAttributesTable;
    std::vector<std::vector<std::string>> rows;
    if (m_instances) {
        // Looks up each attribute's position once, before the row loop. The value -1 marks the
        // row-number column and names the dataset lacks; the latter show empty cells.
        std::vector<long> positions;
        for (const auto& name : keys) {
            auto attribute = name == kObservation ? nullptr : m_instances->attributeName(name);
            positions.push_back(attribute ? attribute->index() : -1);
        }
        rows.reserve(static_cast<std::size_t>(m_instances->numInstances()));
        for (long i = 0; i < m_instances->numInstances(); ++i) {
            std::vector<std::string> row;
            row.reserve(keys.size());
            // Cells follow the order of keys, as shownTable expects. Only the finished table has
            // the observation column first; m_keyPathAttributesTable keeps its own order. Row
            // numbers start at 0.
            for (std::size_t k = 0; k < keys.size(); ++k) {
                if (keys[k] == kObservation)
                    row.push_back(std::to_string(i));
                else
                    row.push_back(positions[k] >= 0 ? cellText(*m_instances, i, positions[k]) : std::string());
            }
            rows.push_back(std::move(row));
        }
    }
    auto table = shownTable(keys, std::move(rows));
    // Table and marker must be stored before the call below, which notifies the view and refreshes
    // the output from them.
    m_modelData = std::move(table);
    m_modelDataPath = kInstancesMarker;
    loadSegmentationData(nullptr, std::nullopt);

    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "processTextButton", "textToWordAnagramsModel",
          "attributeSelectionButton", "wordsSelectionOptions", "variablePatternField", "stopWordsControl",
          "patternGoButton", "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton",
          "ignoreStopListButton", "optimizeCountButton", "wordToKeepField", "pruneRateField", "minFrequencyField",
          "prefixField", "normalizationPopUp", "stemmerPopUp"})
        control(name).enabled = true;
    control("stopWordsControl").text.clear();
    control("runClassifierButton").enabled = false;
    platform::stopProgress();
    notifyTable();
    notifyControls();
}

void TextProcessController::loadData() {
    // The local pointer keeps the dataset alive while the rows are built, even if the shared one
    // is replaced meanwhile.
    const auto dataset = getModelData();
    m_keyPathAttributes.clear();
    if (dataset)
        for (long a = 0; a < dataset->numAttributes(); ++a)
            m_keyPathAttributes.push_back(dataset->attributeIndex(a)->name());
    m_keyPathAttributesTable.assign(
        m_keyPathAttributes.begin(),
        m_keyPathAttributes.begin() + static_cast<long>(std::min(kTableColumnLimit, m_keyPathAttributes.size())));

    // An attribute named "observation" in any letter case fills the "Observation" column with its own
    // values; otherwise the rows are numbered.
    bool numbered = true;
    // Searches only the names that fit the column limit, and renames in the table list alone;
    // m_keyPathAttributes keeps the dataset's spelling. {"id", "OBSERVATION", "x"} gets the
    // heading "Observation" over that attribute's own values.
    for (auto& name : m_keyPathAttributesTable)
        if (upper(name) == "OBSERVATION") {
            name = kObservation;
            numbered = false;
            break;
        }
    if (numbered) m_keyPathAttributesTable.push_back(kObservation);

    std::vector<std::vector<std::string>> rows;
    if (dataset) {
        // Must match the number of names taken above, or cells and headings would drift apart.
        // With 40 attributes both are 30, and numbering adds one to each, giving 31.
        const long shown =
            static_cast<long>(std::min(kTableColumnLimit, static_cast<std::size_t>(dataset->numAttributes())));
        rows.reserve(static_cast<std::size_t>(dataset->numInstances()));
        for (long i = 0; i < dataset->numInstances(); ++i) {
            std::vector<std::string> row;
            row.reserve(m_keyPathAttributesTable.size());
            for (long a = 0; a < shown; ++a) row.push_back(cellText(*dataset, i, a));
            if (numbered) row.push_back(std::to_string(i));
            rows.push_back(std::move(row));
        }
    }
    auto table = shownTable(m_keyPathAttributesTable, std::move(rows));
    // Has to come before loadSegmentationData, which refills the dependent variable's pop-up from
    // this list.
    m_allVariableNames = m_keyPathAttributes;
    m_modelData = std::move(table);
    m_modelDataPath = kInstancesMarker;
    loadSegmentationData(nullptr, std::nullopt);

    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "characterSetField", "processTextButton",
          "variablePatternField", "stopWordsControl", "patternGoButton", "wordCountButton", "TFTransformButton",
          "IDFTransformButton", "lowerCaseButton", "ignoreStopListButton", "optimizeCountButton", "wordToKeepField",
          "pruneRateField", "minFrequencyField", "prefixField", "normalizationPopUp", "stemmerPopUp",
          "textProcessingModel"})
        control(name).enabled = true;
    control("stopWordsControl").text.clear();
    // loadSegmentationData does not disable textToWordAnagramsModel, so it is switched off here in
    // case an earlier refreshData had enabled it.
    for (const char* name : {"textToWordAnagramsModel", "runClassifierButton", "attributeSelectionButton",
                             "wordsSelectionOptions"})
        control(name).enabled = false;
    platform::stopProgress();
    notifyTable();
    notifyControls();
}

// Turns the choice in selectVariableMatrix into a new m_keyPathAttributes and rebuilds the table
// from it. Clearing the list first does no harm to the selection, because the browser holds its
// own copy of the names until reloadBrowser.
void TextProcessController::refreshTable() {
    platform::startProgress();
    const auto former = m_keyPathAttributes;
    m_keyPathAttributes.clear();
    switch (control("selectVariableMatrix").selected.row()) {
        case 0:
            selectAllBrowserRows();
            m_keyPathAttributes = browserSelection();
            break;
        case 1:
            // Fewer than two variables are refused. The former list is put back before the alert,
            // so table and browser still match it.
            if (browserSelection().size() < 2) {
                m_keyPathAttributes = former;
                platform::alert(kOnlyOneVariableTitle, kOnlyOneVariableText);
                platform::stopProgress();
                return;
            }
            m_keyPathAttributes = browserSelection();
            break;
        case 2:
            // Takes the complement of the selection within the full list: from {a, b, c, d} with b
            // selected it keeps {a, c, d}.
            m_keyPathAttributes = m_allVariableNames;
            std::erase_if(m_keyPathAttributes,
                          [this](const std::string& name) { return contains(browserSelection(), name); });
            break;
        default:
            // Any other row falls back to the full list, which also undoes an earlier narrowing.
            m_keyPathAttributes = m_allVariableNames;
    }
    // The class variable is always shown, even when the user left it out.
    if (m_instances)
        if (auto className = classNameOfInstances(); className && !contains(m_keyPathAttributes, *className))
            m_keyPathAttributes.push_back(*className);
    m_modelDataPath = kInstancesMarker;
    refreshData();
    control("patternGoButton").enabled = true;
    control("variablePatternField").enabled = true;
    reloadBrowser();
    platform::stopProgress();
    notifyControls();
}

// Narrows the variables to names containing the pattern. The match is case-sensitive and searches
// the full list, so an earlier narrowing does not limit it: "var" finds "var1" and "myvar" but not
// "VAR2".
void TextProcessController::selectPattern() {
    const auto former = m_keyPathAttributes;
    platform::startProgress();
    const std::string pattern = control("variablePatternField").text;
    m_keyPathAttributes.clear();
    // An empty pattern counts as no match; find would otherwise succeed at position 0 for every
    // name.
    if (!pattern.empty())
        for (const auto& name : m_allVariableNames)
            if (name.find(pattern) != std::string::npos) m_keyPathAttributes.push_back(name);
    if (!m_keyPathAttributes.empty()) {
        m_modelDataPath = kInstancesMarker;
        refreshData();
        control("variablePatternField").enabled = true;
        control("patternGoButton").enabled = true;
        reloadBrowser();
        platform::stopProgress();
        notifyControls();
        return;
    }
    // Nothing but the list has changed by now, so restoring it is enough to leave the panel as it
    // was.
    m_keyPathAttributes = former;
    platform::alert(kMissingPatternTitle, kMissingPatternText);
    platform::stopProgress();
}

void TextProcessController::selectDependent() {
    // Starting from the full list brings the previous dependent variable back: with {age, sex,
    // class}, switching from sex to class gives {age, sex}.
    m_keyPathAttributes = m_allVariableNames;
    const std::string dependent = control("dependentVariablePopUp").selectedTitle();
    std::erase(m_keyPathAttributes, dependent);
    // The browser must show the new list before its rows are selected, otherwise the selection
    // would be made among the old names.
    reloadBrowser();
    selectAllBrowserRows();
    notifyControls();
    chooseModel();
}

void TextProcessController::deselectCells() {
    reloadBrowser();
    // refreshTable reads this row, and 0 makes it take all the names the browser shows.
    control("selectVariableMatrix").selected = 0;
    refreshTable();
}

// ---- Output view -------------------------------------------------------------------------------------------

void TextProcessController::displayOutputAndLog(const std::string& text) {
    // The full text is kept here while the view receives only the new piece, so a view has to
    // append it and not replace what it shows.
    m_output += text;
    if (m_view.outputAppended) m_view.outputAppended(text);
}

void TextProcessController::clearOutput() {
    m_output.clear();
    if (m_view.outputCleared) m_view.outputCleared();
}

// Appends words not seen before, in order of first appearance. The index must already hold the
// words of the list, or they would be added again: list and index {a} with words {b, a, b} give
// the list {a, b}.
void TextProcessController::addWordsToList(std::vector<std::string>& list, std::unordered_set<std::string>& index,
                                           const std::vector<std::string>& words) {
    for (const auto& word : words)
        if (index.insert(word).second) list.push_back(word);
}

}  // namespace norvatek
