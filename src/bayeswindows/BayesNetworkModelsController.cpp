/*
 * Drives the window that chooses a Bayes model, its variables and its validation, runs the model
 * and shows the report. A data change refills the variable lists, a model choice decides which
 * controls and buttons are open, and the notification of the options window copies its widgets
 * into m_options. bayesModelRun then checks the data, builds a dataset of the chosen columns and
 * passes on to setOptions. The control members are references into m_board, so screen state and
 * logic share one copy. A finished run adds its report file to m_outputFilelist, from which the
 * output view reads it back.
 */
#include "bayeswindows/BayesNetworkModelsController.h"

#include "bayesnet/BayesNet.h"
#include "bayeswindows/Messages.h"
#include "classifiers/bayes/BayesClasses.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/text/UnicodeText.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/FieldNumber.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "platform/TextLines.h"
#include "text/TextClasses.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Notifications.h"
#include "workspace/WorkspaceCsvReader.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

namespace norvatek {

using namespace bayeswinmsg;
namespace fs = std::filesystem;

// ---- Widget helpers -------------------------------------------------------------------------------------

void bayeswin::Control::fill(std::vector<std::string> list) {
    // The first item becomes the choice, or none when the list is empty. A refill therefore loses
    // the earlier choice, and a caller that wants to keep it has to call select() afterwards.
    items = std::move(list);
    selected = items.empty() ? Selection() : Selection(0);
}

// An item that is not in the list leaves the present choice as it was and returns false.
bool bayeswin::Control::select(const std::string& item) {
    const auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) return false;
    selected = static_cast<std::size_t>(it - items.begin());
    return true;
}

std::vector<std::string> bayeswin::Browser::selectedTitles() const {
    std::vector<std::string> titles;
    // The flags may be fewer than the rows; a row without a flag counts as not selected. The
    // titles come back in row order, not in the order they were clicked.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i < selected.size() && selected[i]) titles.push_back(rows[i]);
    return titles;
}

BayesDataSource BayesDataSource::workspace(std::shared_ptr<const CurrentDataset> dataset) {
    // Each function below captures its own copy of this object, so the source stays usable after
    // the call returns, and the data is asked for at each call rather than stored here.
    const DatasetSource current(std::move(dataset));
    BayesDataSource source;
    source.instances = [current] { return current.instances(); };
    source.variableNames = [current] {
        const auto keys = current.keyVariables();
        return keys ? *keys : std::vector<std::string>();
    };
    source.format = [current] { return current.format(); };
    return source;
}

// ---- Fixed lists ----------------------------------------------------------------------------------------

const std::vector<std::string>& BayesNetworkModelsController::scoreTypes() {
    static const std::vector<std::string> list{"BAYES", "BDeu", "MDL", "ENTROPY", "AIC"};
    return list;
}
const std::vector<std::string>& BayesNetworkModelsController::CVTypes() {
    static const std::vector<std::string> list{"LOO-CV", "k-Fold-CV", "Cumulative-CV"};
    return list;
}
const std::vector<std::string>& BayesNetworkModelsController::priorClasses() {
    static const std::vector<std::string> list{"GAUSSIAN", "LAPLACE"};
    return list;
}
const std::vector<std::string>& BayesNetworkModelsController::hyperTypes() {
    // gatherOptions() compares its choice with the first two of these texts literally, so a
    // changed wording has to be changed there as well; the same holds for "GAUSSIAN" in the list
    // above.
    static const std::vector<std::string> list{"Norm-Based", "CV-Based", "Specific Value"};
    return list;
}

// The code is the position in scoreTypes(): "MDL" gives 2 and "AIC" gives 4. An unknown or empty
// name gives 0, the code of "BAYES", so reordering the list or adding at its front changes what
// the codes mean.
int BayesNetworkModelsController::scoreTypeCode(const std::string& name) {
    const auto& list = scoreTypes();
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// Works like scoreTypeCode() on the other list: "k-Fold-CV" gives 1, and an unknown or empty name
// falls back to 0, the code of "LOO-CV".
int BayesNetworkModelsController::cvTypeCode(const std::string& name) {
    const auto& list = CVTypes();
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

// ---- Life cycle -----------------------------------------------------------------------------------------

bayeswin::Board BayesNetworkModelsController::declaredBoard() {
    // The controls that wait for data, a model or awakeFromNib() are declared disabled. The names
    // are the keys by which the constructor binds its references, so a control renamed here has to
    // be renamed there too.
    bayeswin::Board board;
    bayeswin::Control off;
    off.enabled = false;
    for (const char* name : {"bayesModels", "bayesNetEstimator", "bayesNetAlgorithm", "dependentVariable",
                             "variablesBrowserBayes", "setupModelButton", "runModelButton"})
        board.declare(name, off);
    bayeswin::Control runs = off;
    runs.items = {"2", "3", "5", "10", "20"};
    board.declare("runsCombobox", runs);
    bayeswin::Control firstCell;
    firstCell.selected = 0;
    for (const char* name : {"searchAlgorithMatrix", "selectVariableMatrix", "validationMatrix"})
        board.declare(name, firstCell);
    board.declareAll({"debugButton", "useADTTreeButton", "useK2PriorButton", "preserveOrderButton",
                      "modelSpecOutputButton", "modelPredictOutputButton", "modelClassOutputButton",
                      "modelEntropyOutputButton", "modelConfusiontMatrixButton", "alphaField", "seedField",
                      "pctSplitField", "toleranceField", "numFoldsField", "validationFilePath", "_outputTable",
                      "testResultsView"});
    return board;
}

// Each control member is bound to its entry on m_board, so a change through the member is a change
// of the board. The references hold only while the board neither moves nor drops its entries.
BayesNetworkModelsController::BayesNetworkModelsController(BayesDataSource source, BayesWindowServices services)
    : bayesModels(m_board["bayesModels"]),
      bayesNetEstimator(m_board["bayesNetEstimator"]),
      bayesNetAlgorithm(m_board["bayesNetAlgorithm"]),
      dependentVariable(m_board["dependentVariable"]),
      searchAlgorithMatrix(m_board["searchAlgorithMatrix"]),
      selectVariableMatrix(m_board["selectVariableMatrix"]),
      validationMatrix(m_board["validationMatrix"]),
      variablesBrowserBayes(m_board["variablesBrowserBayes"]),
      debugButton(m_board["debugButton"]),
      useADTTreeButton(m_board["useADTTreeButton"]),
      useK2PriorButton(m_board["useK2PriorButton"]),
      preserveOrderButton(m_board["preserveOrderButton"]),
      modelSpecOutputButton(m_board["modelSpecOutputButton"]),
      modelPredictOutputButton(m_board["modelPredictOutputButton"]),
      modelClassOutputButton(m_board["modelClassOutputButton"]),
      modelEntropyOutputButton(m_board["modelEntropyOutputButton"]),
      modelConfusiontMatrixButton(m_board["modelConfusiontMatrixButton"]),
      alphaField(m_board["alphaField"]),
      seedField(m_board["seedField"]),
      pctSplitField(m_board["pctSplitField"]),
      toleranceField(m_board["toleranceField"]),
      numFoldsField(m_board["numFoldsField"]),
      validationFilePath(m_board["validationFilePath"]),
      runsCombobox(m_board["runsCombobox"]),
      setupModelButtonEnabled(m_board["setupModelButton"].enabled),
      runModelButtonEnabled(m_board["runModelButton"].enabled),
      outputTableEnabled(m_board["_outputTable"].enabled),
      m_source(std::move(source)),
      m_services(std::move(services)),
      m_outputView(m_board["testResultsView"]) {
    // The evaluation copies its learners through the keyed archive, which finds them by class name.
    static const bool registered = [] {
        // The initializer of a static local runs once for the process, so further windows do not
        // register the classes again.
        registerBayesClasses();
        registerBayesNetClasses();
        registerTextClasses();
        return true;
    }();
    (void)registered;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both handlers capture this, which is why the destructor must remove the observer: a later
    // notification would otherwise run on a destroyed controller.
    center.addObserver(this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
    center.addObserver(this, kBayesModelsNotification, [this](const platform::Notification&) { gatherOptions(); });
}

BayesNetworkModelsController::~BayesNetworkModelsController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

const nlohmann::ordered_json& BayesNetworkModelsController::bayesModelDict() {
    // The list is read at first use and then kept. An empty list counts as not loaded, so the
    // resource is read again at the next call.
    if (!m_bayesModelDict || m_bayesModelDict->empty()) m_bayesModelDict = readPropertyListResource(kModelsResource);
    return *m_bayesModelDict;
}

void BayesNetworkModelsController::awakeFromNib() {
    std::vector<std::string> models;
    for (const auto& [name, entry] : bayesModelDict().items()) models.push_back(name);
    // An ordered_json keeps the order of its source, so the names are sorted here to show them
    // alphabetically.
    std::sort(models.begin(), models.end());
    bayesModels.fill(models);
    bayesModels.enabled = true;
    bayesNetEstimator.enabled = bayesNetAlgorithm.enabled = false;
    searchAlgorithMatrix.enabled = false;
    validationMatrix.enabled = true;
    runsCombobox.enabled = true;
    numFoldsField.text = "2";
    numFoldsField.enabled = true;
    validationFilePath.enabled = true;
    for (auto* box : {&modelSpecOutputButton, &modelPredictOutputButton, &modelClassOutputButton,
                      &modelEntropyOutputButton, &modelConfusiontMatrixButton})
        box->enabled = true;
    outputTableEnabled = true;
    // Writes all three fields of the control, so an argument left out also resets its field:
    // set(useK2PriorButton, false) disables the box, unticks it and empties its text.
    auto set = [](bayeswin::Control& control, bool enabled, bool on = false, std::string text = {}) {
        control.enabled = enabled;
        control.on = on;
        control.text = std::move(text);
    };
    set(debugButton, true);
    set(useADTTreeButton, true);
    set(alphaField, false, false, "0.5");
    set(useK2PriorButton, false);
    set(seedField, false, false, "1");
    set(toleranceField, false, false, "0.0005");
    notifyChanged();
}

// ---- The current dataset and the variable lists -----------------------------------------------------------

std::vector<std::string> BayesNetworkModelsController::browserNames(const std::vector<std::string>& names) {
    // The rows are sorted without regard to case, names equal in that sense keeping their dataset
    // order. Names whose capitalized form is "Identifier" or "Observation" are removed, so they
    // cannot be picked as predictors; the list of dependents is filled without this filter and can
    // still offer them.
    std::vector<std::string> rows = names;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const std::string& a, const std::string& b) { return foldCase(a) < foldCase(b); });
    std::erase_if(rows, [](const std::string& name) {
        const std::string capitalized = capitalizeWords(name);
        return capitalized == "Identifier" || capitalized == "Observation";
    });
    return rows;
}

// Called at every change of the data. m_bayesVariablesPerm keeps the full list of names, while
// m_bayesVariables is the working list that refreshTable() narrows. A source function that is not
// set gives no names or no dataset instead of a failed call.
void BayesNetworkModelsController::newDataLoaded() {
    m_bayesVariables = m_source.variableNames ? m_source.variableNames() : std::vector<std::string>();
    m_bayesVariablesPerm = m_bayesVariables;
    m_instanceDataset = m_source.instances ? m_source.instances() : nullptr;

    variablesBrowserBayes.rows = browserNames(m_bayesVariables);
    variablesBrowserBayes.selectAll();
    variablesBrowserBayes.enabled = true;
    selectVariableMatrix.enabled = true;

    // The list of dependents has to be filled before selectDependent(), because refreshTable()
    // reads its title to take that variable out of the predictors.
    dependentVariable.fill(m_bayesVariablesPerm);
    selectDependent();
    dependentVariable.enabled = true;

    setupModelButtonEnabled = true;
    // A run set up for the former data is not carried over: the button stays closed until a
    // set-up, or a search that needs none, opens it again.
    runModelButtonEnabled = false;
    toleranceField.enabled = validationMatrix.enabled = validationFilePath.enabled = pctSplitField.enabled =
        preserveOrderButton.enabled = true;
    cleanApplicationHomeDirectory();
    notifyChanged();
}

void BayesNetworkModelsController::selectDependent() {
    // Returns to the first cell, which selects every listed variable but the dependent. A
    // selection made by hand for the former dependent is thereby given up.
    selectVariableMatrix.row = 0;
    selectVariableMatrix.column = 0;
    refreshTable();
}

void BayesNetworkModelsController::refreshTable() {
    // The first and the last cell start from m_bayesVariablesPerm and not from the narrowed list,
    // so that a variable left out earlier can come back.
    const std::string dependent = dependentVariable.title();
    auto without = [](std::vector<std::string> names, const std::set<std::string>& out) {
        std::erase_if(names, [&](const std::string& name) { return out.count(name) > 0; });
        return names;
    };
    switch (selectVariableMatrix.cell()) {
        case 0:
            m_bayesVariables = without(m_bayesVariablesPerm, {dependent});
            variablesBrowserBayes.rows = browserNames(m_bayesVariables);
            variablesBrowserBayes.selectAll();
            break;
        case 1:
            variablesBrowserBayes.rows = browserNames(m_bayesVariables);
            variablesBrowserBayes.selected.assign(variablesBrowserBayes.rows.size(), false);
            break;
        default: {
            // The names not chosen before; the dependent never comes back as a predictor.
            const auto chosen = variablesBrowserBayes.selectedTitles();
            // Inverts the selection. With the variables a, b, c, d, the dependent d and a
            // selected, out is {a, d} and the new rows are b and c, both selected; a second
            // inversion has out {b, c, d} and leaves a.
            std::set<std::string> out(chosen.begin(), chosen.end());
            out.insert(dependent);
            m_bayesVariables = without(m_bayesVariablesPerm, out);
            variablesBrowserBayes.rows = browserNames(m_bayesVariables);
            variablesBrowserBayes.selectAll();
            break;
        }
    }
    // The working list follows the selected rows, so names that browserNames() filtered out are
    // gone from it too.
    m_bayesVariables = variablesBrowserBayes.selectedTitles();
    notifyChanged();
}

void BayesNetworkModelsController::rowSelected() {
    // bayesModelRun() calls this itself, so a run takes the selection as it stands at that moment,
    // even when no click on a row came before.
    m_selectedVariables = variablesBrowserBayes.selectedTitles();
    // The dependent is the class of the run and never one of its predictors.
    std::erase(m_selectedVariables, dependentVariable.title());
}

// ---- Model choice ---------------------------------------------------------------------------------------------

void BayesNetworkModelsController::modelSelection() {
    // Data of another format is refused before any control changes, and a source without a format
    // counts as an empty one and is refused as well. The run repeats this test.
    m_zoridFormat = m_source.format ? m_source.format().value_or("") : std::string();
    if (m_zoridFormat != "zorid") {
        platform::alert(kFormatTitle, kFormatText, {"Ok"});
        return;
    }
    setupModelButtonEnabled = true;
    m_bayesModel = bayesModels.title();
    // Models other than the network have no estimator or search to choose, so those boxes close;
    // the run button waits for the set-up.
    if (m_bayesModel != kBayesNetwork) {
        bayesNetEstimator.enabled = bayesNetAlgorithm.enabled = false;
        setupModelButtonEnabled = true;
        runModelButtonEnabled = false;
        notifyChanged();
        return;
    }
    runModelButtonEnabled = false;
    bayesNetEstimator.enabled = bayesNetAlgorithm.enabled = searchAlgorithMatrix.enabled = true;
    useK2PriorButton.enabled = alphaField.enabled = true;
    // The two branches of the conditional differ in kind, so the result is a copy of the entry,
    // and the const reference keeps that copy alive to the end of the function. Without an entry
    // for the network an empty object stands in and both lists stay empty.
    const auto& network = bayesModelDict().contains(kBayesNetwork) ? bayesModelDict()[kBayesNetwork]
                                                                   : nlohmann::ordered_json::object();
    std::vector<std::string> estimators;
    // The object is const, and operator[] with a missing key on a const json is undefined
    // behaviour, so each level is tested with contains() before it is indexed.
    if (network.contains(kEstimatorKey))
        for (const auto& [name, entry] : network[kEstimatorKey].items()) estimators.push_back(name);
    std::sort(estimators.begin(), estimators.end());
    bayesNetEstimator.fill(estimators);
    m_bayesNetEstimatorName = bayesNetEstimator.title();

    // The cell of the search matrix chooses the key under which the property list groups the
    // searches; the list of algorithms below is read from that group alone.
    switch (searchAlgorithMatrix.cell()) {
        case 0: m_algorithmContext = kGlobal; break;
        case 1: m_algorithmContext = kLocal; break;
        case 2:
            // A fixed structure goes to the run without a set-up, so the two buttons swap their
            // states here.
            m_algorithmContext = kFixed;
            setupModelButtonEnabled = false;
            runModelButtonEnabled = true;
            break;
        default: m_algorithmContext = kConditionalIndependence; break;
    }
    std::vector<std::string> algorithms;
    if (network.contains(kSearchAlgorithmKey) && network[kSearchAlgorithmKey].contains(m_algorithmContext))
        for (const auto& [name, entry] : network[kSearchAlgorithmKey][m_algorithmContext].items())
            algorithms.push_back(name);
    // The searches keep the order of the property list, unlike the sorted estimators. A context
    // that the list does not hold gives an empty box.
    bayesNetAlgorithm.fill(algorithms);
    m_bayesNetAlgorithmName = bayesNetAlgorithm.title();
    notifyChanged();
}

// Another cell repeats the whole model choice, with its format test. Both lists are refilled, so
// the estimator and the search return to their first entries.
void BayesNetworkModelsController::searchMatrix() { modelSelection(); }

void BayesNetworkModelsController::EstimatorSelection() {
    m_bayesNetEstimatorName = bayesNetEstimator.title();
    // The buttons depend on the search and not on the estimator, so the handler of the search sets
    // them for both.
    searchAlgorithmSelection();
}

void BayesNetworkModelsController::searchAlgorithmSelection() {
    m_bayesNetAlgorithmName = bayesNetAlgorithm.title();
    bayesNetEstimator.enabled = bayesNetAlgorithm.enabled = true;
    // These two searches take no options, so the run opens at once. For the others the set-up
    // opens and the run closes: exactly one of the two buttons is enabled after this method.
    const bool withoutOptions = m_bayesNetAlgorithmName == kNaiveBayes || m_bayesNetAlgorithmName == kFromFile;
    setupModelButtonEnabled = !withoutOptions;
    runModelButtonEnabled = withoutOptions;
    notifyChanged();
}

// ---- Options window -----------------------------------------------------------------------------------------

void BayesNetworkModelsController::showBayesOptionsPanel() {
    // The options window is built on first use and kept for later set-ups. Whether it exists also
    // tells gatherOptions() and bayesModelRun() if there is a set-up of this window to read.
    if (!m_bayesOptionsController) m_bayesOptionsController = std::make_unique<BayesModelsOptionsController>();
    m_bayesOptionsController->visible = true;
    m_bayesOptionsController->closed = false;
    if (m_services.showOptionsWindow) m_services.showOptionsWindow();
}

void BayesNetworkModelsController::bayesModelSetup() {
    showBayesOptionsPanel();
    auto& window = *m_bayesOptionsController;
    // The names, the lists of the combo boxes and the context go in before
    // defaultOptionsSetupModel(), which chooses and fills the widgets for the model named here.
    // Set afterwards, they would leave the widgets of the former model on show.
    window.bayesModelName = bayesModels.title();
    window.bayesNetEstimator = bayesNetEstimator.title();
    window.bayesNetAlgorithm = bayesNetAlgorithm.title();
    window.widget("priorClass").items = priorClasses();
    window.widget("hyperparameterSelection").items = hyperTypes();
    window.widget("CVType").items = CVTypes();
    window.widget("scoreType").items = scoreTypes();
    window.algorithmContext = m_algorithmContext;
    window.defaultOptionsSetupModel();
    // The run opens as soon as the set-up is shown and does not wait for its OK. This is why
    // numberFieldsHold() also checks an options window that is still visible.
    runModelButtonEnabled = true;
    notifyChanged();
}

void BayesNetworkModelsController::gatherOptions() {
    // Only this window's own options window is read: one opened elsewhere (the application menu) would
    // otherwise leave every option 0, off or empty.
    if (!m_bayesOptionsController) return;
    // The widgets are read by outlet name, and widget() throws for a name that was never declared.
    // Some outlets are spelled differently from the option they fill: "nrofLookAheadSteps",
    // "randomOrder" and "normalizedWeights" go to nrOfLookAheadSteps, useRandomOrder and
    // normalizedWordWeights.
    const auto& w = *m_bayesOptionsController;
    auto& o = m_options;
    gatherWindowOptions();
    o.scoreTypeName = w.stringValue("scoreType");
    o.cvTypeName = w.stringValue("CVType");
    o.initializeAsNaiveBayes = w.state("initAsNaiveBayes");
    o.descendentPopulation = w.intValue("descendentPopulation");
    o.markovBlanket = w.state("markovBlanket");
    o.populationSize = w.intValue("populationSize");
    o.useCrossOver = w.state("useCrossOver");
    o.useMutation = w.state("useMutation");
    o.useProb = w.state("useProb");
    o.useTournamentSelection = w.state("useTournamentSelection");
    o.useArcReversal = w.state("useArcReversal");
    o.useRandomOrder = w.state("randomOrder");
    o.maxNrOfParents = w.intValue("maxNrOfParents");
    o.TabuList = w.intValue("TabuList");
    o.nrOfGoodOperations = w.intValue("nrOfGoodOperations");
    o.nrOfLookAheadSteps = w.intValue("nrofLookAheadSteps");
    o.delta = w.doubleValue("delta");
    o.TStart = w.doubleValue("TStart");
    o.frequencyLimit = w.doubleValue("frequencyLimit");
    o.criticalValue = w.doubleValue("criticalValue");
    o.useMEstimate = w.state("useMEstimate");
    o.useLaplace = w.state("useLaplace");
    o.MEstimateWeight = w.doubleValue("MEstimateWeight");
    o.hyperparameterRange = w.stringValue("hyperparameterRange");
    const std::string& hyper = w.stringValue("hyperparameterSelection");
    // "Norm-Based" becomes 1 and "CV-Based" 2; every other text, "Specific Value" and an empty box
    // among them, becomes 3.
    o.hyperparameterSelection = hyper == "Norm-Based" ? 1 : hyper == "CV-Based" ? 2 : 3;
    o.hyperparameterValue = w.doubleValue("hyperparameterValue");
    // Only "GAUSSIAN" gives 1; "LAPLACE", an empty box or a typed text gives 2.
    o.priorClass = w.stringValue("priorClass") == "GAUSSIAN" ? 1 : 2;
    o.tolerance = w.doubleValue("tolerance");
    o.threshold = w.doubleValue("threshold");
    o.maxIterations = w.intValue("maxIterations");
    o.normalizeData = w.state("normalizeData");
    o.normalizedWordWeights = w.state("normalizedWeights");
    o.smoothingParameter = w.doubleValue("smoothingParameter");
    o.multinomialWord = w.state("multinomialWord");
    o.useKernelEstimates = w.state("useKernelEstimates");
    o.useSupervisedDiscretization = w.state("useSupervisedDiscretization");
}

void BayesNetworkModelsController::gatherWindowOptions() {
    // These controls sit on the models window itself. They are read apart from the others so that
    // the run can read them again without touching the options taken over at the last OK.
    auto& o = m_options;
    o.debug = debugButton.on;
    // An empty runs box leaves the count to the search (or learner), as it leaves the folds to their
    // default: read as 0 it made a genetic search of no generation at all.
    o.runs.reset();
    // A box with "5" gives 5, while a text that readNumber() does not accept leaves runs unset, as
    // an empty box does.
    if (const auto runs = platform::readNumber(runsCombobox.comboValue(), platform::NumberRule::Whole))
        o.runs = static_cast<long>(*runs);
    o.seed = static_cast<long>(platform::readNumber(seedField.text, platform::NumberRule::Whole).value_or(0.0));
    o.useK2Prior = useK2PriorButton.on;
}

// ---- The model dataset ----------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> BayesNetworkModelsController::newStructure(
    const std::string& dependent, const std::vector<std::string>& independent) const {
    // Builds the dataset of the run: the predictors in the order given, then the class. From the
    // columns a, b, c with b as dependent and a and c as predictors, sources becomes {0, 2, 1} and
    // the class index 2. Null is returned when there is no dataset or it lacks the dependent; a
    // predictor it does not know is skipped.
    const auto& source = m_instanceDataset;
    if (!source || !source->attributeName(dependent)) return nullptr;
    AttributeList columns;
    std::vector<long> sources;
    for (const auto& name : independent) {
        // The class is appended once after the loop, so it is passed over here even if a caller
        // lists it among the predictors.
        if (name == dependent) continue;
        const auto attribute = source->attributeName(name);
        if (!attribute) continue;
        columns.push_back(attribute->copy());
        // The index is taken from the source's own attribute because it says which column of the
        // source row to read below. Both lists grow together, so entry k of sources belongs to
        // column k of the new dataset.
        sources.push_back(attribute->index());
    }
    const auto classAttribute = source->attributeName(dependent);
    columns.push_back(classAttribute->copy());
    sources.push_back(classAttribute->index());
    auto dataset = InstancesDataset::create(source->relationName(), std::move(columns), source->numInstances());
    dataset->setClassIndex(dataset->numAttributes() - 1);
    // The rows keep their order and their weights; only the columns are chosen and rearranged.
    for (long i = 0; i < source->numInstances(); ++i) {
        const Instance& row = *source->instance(i);
        std::vector<double> values;
        values.reserve(sources.size());
        // Values are copied whole (no rounding to single precision): label indices and numbers alike.
        for (long column : sources) values.push_back(row.valueIndex(column));
        dataset->addOwned(Instance::make(row.weight(), std::move(values)));
    }
    return dataset;
}

// ---- The run --------------------------------------------------------------------------------------------------

void BayesNetworkModelsController::countAttributes() {
    // Everything is reset first because the counts are members and would otherwise add up over
    // several runs. m_instanceModelDataset must be set before the call.
    m_isClassNominal = m_isClassBinary = m_dataNotCapable = false;
    m_nrAttributesBinary = m_nrAttributesNominal = m_nrAttributesDate = m_nrAttributesNumeric = 0;
    m_totAttributes = 0;
    const auto& data = *m_instanceModelDataset;
    for (long a = 0; a < data.numAttributes(); ++a) {
        const auto& attribute = *data.attributeIndex(a);
        // The class sets its own two flags and is left out of all the counts, so m_totAttributes
        // is the number of predictors.
        if (a == data.classIndex()) {
            m_isClassNominal = attribute.isNominal();
            m_isClassBinary = attribute.isNominal() && attribute.numValues() == 2;
            continue;
        }
        ++m_totAttributes;
        // The binary count runs beside the others: a nominal attribute with two labels adds to
        // both. One numeric, one two-label and one three-label predictor give a total of 3, with 1
        // numeric, 2 nominal and 1 binary. An attribute of a further type raises only the total,
        // which makes the comparisons in modelRequirement() fail.
        if (attribute.numValues() == 2) ++m_nrAttributesBinary;
        if (attribute.isNominal())
            ++m_nrAttributesNominal;
        else if (attribute.type() == AttributeProperties::NUMERIC)
            ++m_nrAttributesNumeric;
        else if (attribute.isDate())
            ++m_nrAttributesDate;
    }
}

// Pairs the condition of the chosen model, as text for the alerts, with whether the data meets it.
// It reads the flags and counts left by countAttributes() and the name in m_bayesModel, so both
// have to be up to date.
BayesNetworkModelsController::Requirement BayesNetworkModelsController::modelRequirement() const {
    const std::string& model = m_bayesModel;
    const bool allNominal = m_nrAttributesNominal == m_totAttributes;
    const bool nominalOrNumeric = m_nrAttributesNominal + m_nrAttributesNumeric == m_totAttributes;
    // The format is chosen at run time, so fmt cannot check it during compilation; a text whose
    // placeholders do not fit the one argument throws here.
    auto text = [&](const char* format) { return fmt::format(fmt::runtime(format), model); };
    if (model == kBayesNetwork) return {kRequiresNominalClass, m_isClassNominal};
    if (model == kAODE) return {text(kRequiresOneDependence), m_isClassNominal && allNominal};
    if (model == kAODEsr) return {text(kRequiresOneDependenceSpecialized), m_isClassNominal && allNominal};
    // With one numeric, one two-label and one three-label predictor the sum is 1 + 1 against a
    // total of 3, so the data is refused: a nominal predictor has to have exactly two labels. The
    // same data passes nominalOrNumeric, since 2 + 1 equals 3.
    if (model == kBayesianLogistic)
        return {text(kRequiresBinaryClassNumeric),
                m_isClassBinary && m_nrAttributesNumeric + m_nrAttributesBinary == m_totAttributes};
    if (model == kComplementNB || model == kNaiveBayes || model == kNBMultinomial)
        return {text(kRequiresNominalClassNumeric), m_isClassNominal && nominalOrNumeric};
    if (model == kDMNB) return {text(kRequiresBinaryBinary), m_isClassNominal && nominalOrNumeric};
    if (model == kHNB) return {text(kRequiresNominalNominal), m_isClassNominal && allNominal};
    if (model == kWAODE) return {text(kRequiresNominalClassNumeric), m_isClassNominal && allNominal};
    // A model that is not listed above is judged by the default values of Requirement.
    return {};
}

bool BayesNetworkModelsController::numberFieldsHold() const {
    // Each field the run reads as a number holds one or nothing (its default then); other text ("1,5",
    // "abc") is named and nothing runs, rather than a run with 0 or with the leading digits.
    const bool network = bayesModels.title() == kBayesNetwork;
    // The alpha counts only for the network and the percentage only for a split, so odd text in a
    // field that this run does not use does not hold it up. The checks end at the first field that
    // fails.
    const bool split = validationMatrix.cell() == 0;
    if (network && !platform::fieldIsBlankOrNumber(alphaField.text, kAlphaField)) return false;
    if (split && !platform::fieldIsBlankOrNumber(pctSplitField.text, kSplitField)) return false;
    if (!platform::fieldIsBlankOrNumber(seedField.text, kSeedField)) return false;
    if (!platform::fieldIsBlankOrNumber(runsCombobox.comboValue(), kRunsField)) return false;
    // A set-up still open in the options window is checked as its OK checks it.
    return !m_bayesOptionsController || !m_bayesOptionsController->visible ||
           m_bayesOptionsController->numbersHold();
}

// Turns the validation cell into option strings: 0 is a split, 1 cross-validation, 2 a file,
// anything else no validation. A split with "70", the order preserved and the seed 1 gives
// "-split-percentage 70", "-preserve-order" and "-s 1". No value means that the user cancelled or
// no file could be used; the run then ends without a further message.
std::optional<std::vector<std::string>> BayesNetworkModelsController::validationOptions() {
    std::vector<std::string> options;
    // The fields hold a number or nothing (checked before the run); blanks around the number are dropped.
    const auto typed = [](const std::string& text, const char* fallback) {
        const std::string_view number = platform::trimBlanks(text);
        return number.empty() ? std::string(fallback) : std::string(number);
    };
    // Every choice draws with the seed the window shows: the shuffles of a split or the folds, and a
    // learner that draws while it learns (a random order of the variables), so that a run repeats.
    const std::string seed = "-s " + typed(seedField.text, "7");
    auto crossValidation = [&] {
        options.push_back(seed);
        // The runs box serves as the number of folds here: "5" gives "-x 5" and an empty box "-x
        // 10".
        options.push_back("-x " + typed(runsCombobox.comboValue(), "10"));
    };
    switch (validationMatrix.cell()) {
        case 0:
            options.push_back("-split-percentage " + typed(pctSplitField.text, "67"));
            if (preserveOrderButton.on) options.push_back("-preserve-order");
            options.push_back(seed);
            break;
        case 1:
            crossValidation();
            break;
        case 2: {
            // The answer is the position of the pressed button, so 0 is "Ok", 1 "Continue" and 2
            // "Cancel". Reordering the buttons would change what the tests below mean.
            const int answer = platform::alert(kValidationTitle, kValidationText, {"Ok", "Continue", "Cancel"});
            if (answer == 2) return std::nullopt;
            if (answer == 1) {
                // "Continue" is the window's own cross-validation.
                crossValidation();
                break;
            }
            // Without a chooser service a default-constructed choice is used, and its outcome
            // decides the branch below.
            const ValidationFileChoice choice =
                m_services.chooseValidationFile ? m_services.chooseValidationFile() : ValidationFileChoice{};
            switch (choice.outcome) {
                case ValidationFileChoice::Outcome::Chosen: {
                    // With the error code, a path that cannot be examined makes is_regular_file()
                    // return false instead of throwing, so it ends in the same alert as a missing
                    // file.
                    std::error_code ec;
                    if (choice.path.empty() || !fs::is_regular_file(choice.path, ec)) {
                        platform::alert(kMissingModelDataTitle, kMissingModelDataText, {"Ok", "Cancel"});
                        return std::nullopt;
                    }
                    options.push_back("-T " + choice.path);
                    options.push_back(seed);
                    break;
                }
                case ValidationFileChoice::Outcome::Cancelled:
                    platform::alert(kChoseToCancelTitle, kChoseToCancelText);
                    return std::nullopt;
                case ValidationFileChoice::Outcome::Failed:
                    platform::alert(kMissingModelDataPanelTitle, kMissingModelDataPanelText);
                    return std::nullopt;
            }
            break;
        }
        default:
            options.push_back("-no-cv");
            options.push_back(seed);
            break;
    }
    return options;
}

namespace {

// The system clock is used, and not a steady one, because the value is shown as a calendar date in
// the report and in the file name.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The name is only as fine as the day, so two runs of one model on the same day produce the same
// name; newReportPath() tells them apart.
std::string BayesNetworkModelsController::reportFileName(const std::string& model, double secondsSince1970) {
    return fmt::format(fmt::runtime(kReportFileName), model,
                       platform::DateFormatter("d-MMM-yy").format(secondsSince1970));
}

std::string BayesNetworkModelsController::newReportPath(const std::string& folder, const std::string& name) const {
    // Taken means listed in m_outputFilelist; the disk is not asked, so a file from an earlier
    // session does not count. The full path strings are compared.
    const auto taken = [this](const fs::path& path) {
        return std::find(m_outputFilelist.begin(), m_outputFilelist.end(), path.string()) != m_outputFilelist.end();
    };
    fs::path path = fs::path(folder) / name;
    // The count starts at 2 for the second report: when N is taken the next are N_2 and N_3. The
    // suffix follows the whole name, including whatever ending it has.
    for (long count = 2; taken(path); ++count) path = fs::path(folder) / fmt::format("{}_{}", name, count);
    return path.string();
}

std::string BayesNetworkModelsController::tableRowText(const std::string& path) {
    return fs::path(path).filename().string();
}

// Runs the chosen model from the checks to the displayed report. Each return before setOptions()
// leaves the report text, the list of reports and the output view as they were, so the questions
// and refusals all come first.
void BayesNetworkModelsController::bayesModelRun() {
    // These scope objects, like the status below, have names so that they last until the function
    // returns; an unnamed temporary would end on its own line. The early returns need no clean-up
    // of their own for them.
    const platform::UserActionScope action;
    const platform::StopScope running;
    // The line names the run while it goes on; a run refused or cancelled before it built anything says
    // so rather than leave the line as it was.
    const std::string model = bayesModels.title();
    const std::string name = model == kBayesNetwork && !bayesNetAlgorithm.title().empty()
                                 ? fmt::format(fmt::runtime(kNetworkRunName), model, bayesNetAlgorithm.title())
                                 : model;
    const platform::BusyStatus status(fmt::format(fmt::runtime(kRunningStatus), name),
                                      fmt::format(fmt::runtime(kRunNotStartedStatus), name));
    // The model choice refuses data that is not native, but the data may have changed since; and a model
    // needs at least one predictor.
    if ((m_source.format ? m_source.format().value_or("") : std::string()) != "zorid") {
        platform::alert(kFormatTitle, kFormatText, {"Ok"});
        return;
    }
    // The selection is read afresh, and the dependent is taken out of it. A selection of the
    // dependent alone therefore counts as empty and is refused.
    rowSelected();
    if (m_selectedVariables.empty()) {
        platform::alert(kNoPredictorsTitle, kNoPredictorsText, {"Ok"});
        return;
    }
    if (!numberFieldsHold()) return;
    m_bayesModel = bayesModels.title();
    m_dependentVariableName = dependentVariable.title();
    m_bayesOptions.clear();
    m_instanceModelDataset = newStructure(m_dependentVariableName, m_selectedVariables);
    if (!m_instanceModelDataset) {
        platform::clearMessage(kAdaptModelStatus);
        platform::alert(kModelDatasetErrorTitle, kModelDatasetErrorText);
        return;
    }
    // The order matters: the counts need the new dataset, and the requirement needs the counts and
    // the model name set above.
    countAttributes();
    const Requirement requirement = modelRequirement();
    if (!requirement.holds) {
        m_dataNotCapable = true;
        // The answer 1 is "Cancel". "Ok" brings up a second alert with the requirement, but either
        // answer ends the run, since the data does not fit the model.
        if (platform::alert(kRequirementRefusedTitle, requirement.text, {"Ok", "Cancel"}) != 1)
            platform::alert(kRequirementErrorTitle, requirement.text);
        return;
    }
    // Data that meets the requirement still gets this notice, and "Cancel" ends the run here.
    if (platform::alert(kRequirementNoticeTitle, fmt::format(fmt::runtime(kRequirementNoticeText), requirement.text),
                        {"Ok", "Cancel"}) == 1)
        return;
    if (m_bayesModel == kBayesNetwork) {
        // The boxes are read again so that the run and its report name the estimator and the
        // search now shown, not those of the last selection event.
        m_bayesNetEstimatorName = bayesNetEstimator.title();
        m_bayesNetAlgorithmName = bayesNetAlgorithm.title();
    }
    // Asked after the data has passed its checks, so that nobody has to pick a validation file for
    // a run that would then be refused.
    auto validation = validationOptions();
    if (!validation) return;
    m_bayesOptions = std::move(*validation);
    // The debug, runs, seed and K2 controls may have changed since the OK of the set-up, so their
    // present values replace the ones gathered then.
    if (m_bayesOptionsController) gatherWindowOptions();

    const double started = secondsNow();
    // The head of the report is composed before the learner starts. The same start time goes into
    // the file name later, so a run that passes midnight bears one date in both.
    m_outputResults = fmt::format(fmt::runtime(kReportDate), platform::reportDate(started)) + "\n";
    m_outputResults += fmt::format(fmt::runtime(kReportModel), m_bayesModel) + "\n";
    if (!m_bayesNetEstimatorName.empty())
        m_outputResults += fmt::format(fmt::runtime(kReportEstimator), m_bayesNetEstimatorName) + "\n";
    if (!m_bayesNetAlgorithmName.empty())
        m_outputResults += fmt::format(fmt::runtime(kReportAlgorithm), m_bayesNetAlgorithmName) + "\n";
    m_outputResults += std::string(kReportRule) + "\n\n";

    bool reported = false;
    // Cleared for each run, so that the closing alert depends on this run and not on the one
    // before.
    m_announceResults = false;
    try {
        // Only a requested stop is caught; any other exception leaves the function, and no report
        // is written.
        reported = setOptions();
    } catch (const platform::StopRequestedError&) {
        // Preparing the data stops by throwing; the search and the evaluation end on their own.
    }
    // Tested before reported, because a stop that was thrown also leaves reported false and would
    // otherwise be announced as a failed run.
    if (platform::stopRequested()) {
        // A stopped search or evaluation leaves no report: earlier files and the table stay as they were.
        platform::clearMessage(kRunStoppedStatus);
        notifyChanged();
        return;
    }
    if (!reported) {
        // The learner or the evaluation refused and said why: no report, no row.
        platform::clearMessage(kRunFailedStatus);
        notifyChanged();
        return;
    }

    m_tvarDirectory = platform::applicationHomeFolder();
    m_tvarFilename = newReportPath(m_tvarDirectory, reportFileName(m_bayesModel, started));
    // A returned value is the reason of the failure; none means that the file was written.
    if (const auto failure = platform::writeTextFileAtomically(m_tvarFilename, m_outputResults)) {
        platform::alert(kReportWriteTitle, fmt::format(fmt::runtime(kReportWriteText), m_tvarFilename, *failure));
        notifyChanged();
        return;
    }
    // The path is listed only after the file has been written, so a failed write leaves no row.
    // The index -1 below then stands for this newest entry.
    m_outputFilelist.push_back(m_tvarFilename);
    displayOutputAndLog(-1);
    // The report and its file are in view before the alert that points to them.
    notifyChanged();
    platform::clearMessage(kRunFinishedStatus);
    if (m_announceResults) platform::alert(kExecutedSuccessfully, kResultsInViewer);
}

// ---- Output -----------------------------------------------------------------------------------------------------

void BayesNetworkModelsController::displayOutputAndLog(long index) {
    // An index below zero or past the end shows the newest report: with three reports, -1 and 7
    // both show the third and 0 the first. The negative case is tested before the cast, which
    // would turn it into a huge unsigned number.
    if (m_outputFilelist.empty()) return;
    const std::string& path = index < 0 || static_cast<std::size_t>(index) >= m_outputFilelist.size()
                                  ? m_outputFilelist.back()
                                  : m_outputFilelist[static_cast<std::size_t>(index)];
    std::string reason;
    // The text comes from the file and not from m_outputResults, so an older row can be shown as
    // well; a file that has since been removed ends in the alert with the reason.
    const auto text = platform::readTextFile(path, &reason);
    if (!text) {
        platform::alert(fmt::format(fmt::runtime(kMissingOutputTitle), reason), kMissingOutputText);
        return;
    }
    const std::string appended = fmt::format(fmt::runtime(kOutputHeading), path) + *text;
    // Reports are added below what is already shown, so choosing the same row twice shows it
    // twice. Only clearOutput() empties the view.
    m_outputView.text += appended;
}

void BayesNetworkModelsController::tableViewSelectionDidChange(std::optional<std::size_t> row) {
    // A cleared selection carries no row and adds nothing, whereas passing it on as -1 would show
    // the newest report again.
    if (row) displayOutputAndLog(static_cast<long>(*row));
}

// Only the view is emptied; the report files and their rows stay and can be shown again.
void BayesNetworkModelsController::clearOutput() { m_outputView.text.clear(); }

// Empties the one subfolder and not the application folder itself, where bayesModelRun() writes
// its reports, so the listed reports survive a change of the data. A failure is shown in an alert
// and does not keep the new data from being used.
void BayesNetworkModelsController::cleanApplicationHomeDirectory() {
    const std::string home = platform::applicationHomeFolder();
    platform::emptySubfolder(home, kBayesianFolder, [&](const std::string& name, const std::string& reason) {
        platform::alert(kCleanUpTitle, fmt::format(fmt::runtime(kCleanUpText), name, home, reason));
    });
    platform::clearMessage(kSelectModelStatus);
}

}  // namespace norvatek
