#pragma once
// The Bayes models window without its widgets: it follows the current dataset, keeps the variable lists,
// the model, estimator and search choices and the validation choice, gathers the options window's values
// into its option fields, builds and evaluates the chosen learner (a Bayes network with an estimator and a
// structure search, or one of the Bayes classifiers), writes the report file of each run into the working
// folder and lists it. The widgets show the state held here and call the actions; the window supplies the
// few things only it can do (the open panel, the output view, the network drawing) through the services.

#include "bayeswindows/BayesModelsOptionsController.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "platform/ControlBoard.h"
#include "platform/FilePanels.h"
#include "platform/OptionalJson.h"
#include "workspace/CurrentDataset.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class InstancesDataset;
class BayesNet;

namespace bayeswin {

// A control of the Bayes models window on its board: a ControlState with the window's own names for a
// pop-up's actions.
struct Control : ControlState {
    // The selected item's text ("" without one).
    std::string title() const { return selectedTitle().value_or(""); }
    // Items replaced; the first one selected (nothing when there are none).
    void fill(std::vector<std::string> list);
    // Selects the first item equal to `item`; false (selection unchanged) when there is none.
    bool select(const std::string& item);
};

using Board = BasicControlBoard<Control>;

// The browser and the radio matrices are board controls too, but the window reads them by names a
// ControlState does not have. Rather than a second copy of their state, these name parts of the board's
// control: they are made over it and stay valid as long as the board.
//
// The variable browser, one column of names of which several are selected: its rows are the control's
// items and its selection the control's marks, one per row by position (`selected` of a ControlState is a
// single index, while a browser row is selected or not on its own).
struct Browser {
    explicit Browser(ControlState& control) : rows(control.items), selected(control.marks), enabled(control.enabled) {}
    std::vector<std::string>& rows;
    std::vector<bool>& selected;
    bool& enabled;
    std::vector<std::string> selectedTitles() const;
    void selectAll() { selected.assign(rows.size(), true); }
};

// A radio matrix of one line: the search families and the variable choice are one row, the validation
// choices one column. The checked cell is the control's selected index (as the binder shows a radio
// group); `row` and `column` both name it, the window reading a column by its row and a row by its column.
struct RadioMatrix {
    explicit RadioMatrix(ControlState& control)
        : row(control.selected), column(control.selected), enabled(control.enabled) {}
    Selection& row;
    Selection& column;
    bool& enabled;
    // The checked cell's index along the line, -1 for none.
    int cell() const { return row.row(); }
};

}  // namespace bayeswin

// The option fields filled by gatherOptions from the options window (runs and seed from the models window).
struct BayesOptionFields {
    bool debug = false;
    std::string scoreTypeName, cvTypeName;
    bool initializeAsNaiveBayes = false;
    long descendentPopulation = 0;
    bool markovBlanket = false;
    long populationSize = 0, seed = 0;
    // The runs box's count; none while the box is empty, and each search or learner then keeps its own.
    std::optional<long> runs;
    bool useCrossOver = false, useMutation = false, useProb = false, useTournamentSelection = false,
         useArcReversal = false, useRandomOrder = false;
    long maxNrOfParents = 0, TabuList = 0, nrOfGoodOperations = 0, nrOfLookAheadSteps = 0;
    double delta = 0, TStart = 0, frequencyLimit = 0, criticalValue = 0;
    bool useMEstimate = false, useLaplace = false;
    double MEstimateWeight = 0;
    std::string hyperparameterRange;
    long hyperparameterSelection = 0;
    double hyperparameterValue = 0;
    long priorClass = 0;
    double tolerance = 0, threshold = 0;
    long maxIterations = 0;
    bool normalizeData = false, normalizedWordWeights = false;
    double smoothingParameter = 0;
    bool multinomialWord = false, useKernelEstimates = false, useSupervisedDiscretization = false;
    bool useK2Prior = false;
};

// Where the current dataset comes from (the statistics workspace's class getters unless replaced).
struct BayesDataSource {
    std::function<std::shared_ptr<InstancesDataset>()> instances;
    std::function<std::vector<std::string>()> variableNames;
    std::function<std::optional<std::string>()> format;
    // The window's current dataset (none given: the application's).
    static BayesDataSource workspace(std::shared_ptr<const CurrentDataset> dataset = nullptr);
};

// The answer of the open panel of the supplied-validation choice.
using ValidationFileChoice = PanelChoice;

struct BayesWindowServices {
    std::function<void()> changed;                                // widgets follow the state
    std::function<void(const std::string& xmlBif)> drawNetwork;    // the canvas and the viewer
    std::function<void()> showOptionsWindow;                       // bring the options window up
    std::function<ValidationFileChoice()> chooseValidationFile;    // the open panel
};

class BayesNetworkModelsController {
    // The window's controls with their starting states; first, as the outlets below name parts of it.
    bayeswin::Board m_board = declaredBoard();
    static bayeswin::Board declaredBoard();

public:
    explicit BayesNetworkModelsController(BayesDataSource source = BayesDataSource::workspace(),
                                          BayesWindowServices services = {});
    ~BayesNetworkModelsController();
    BayesNetworkModelsController(const BayesNetworkModelsController&) = delete;
    BayesNetworkModelsController& operator=(const BayesNetworkModelsController&) = delete;

    BayesWindowServices& services() { return m_services; }

    // ---- Actions -------------------------------------------------------------------------------------
    void awakeFromNib();
    void newDataLoaded();
    void modelSelection();
    void EstimatorSelection();
    void searchAlgorithmSelection();
    void searchMatrix();
    void selectDependent();
    void refreshTable();
    void rowSelected();
    void bayesModelSetup();
    void showBayesOptionsPanel();
    void gatherOptions();
    // The option fields this window's own widgets give (debug, K2 prior, runs and seed): read again at
    // every run, so that the run uses the runs and the seed the window shows.
    void gatherWindowOptions();
    // Whether the window's number fields hold numbers (or nothing); the first that does not is named.
    bool numberFieldsHold() const;
    void bayesModelRun();
    void displayOutputAndLog(long index);
    void cleanApplicationHomeDirectory();
    // A selection in the report table (nothing selected shows nothing).
    void tableViewSelectionDidChange(std::optional<std::size_t> row);

    // The model dataset: the predictors in order, then the dependent as the class; values copied as they
    // are (numbers in double precision). Nothing without a current dataset or when the dependent names no
    // column.
    std::shared_ptr<InstancesDataset> newStructure(const std::string& dependent,
                                                   const std::vector<std::string>& independent) const;
    // Builds, evaluates and (for a Bayes network) draws the chosen model; appends the report. False when
    // the evaluation gave no report (its alert has said why) or was stopped: the run then keeps no report.
    bool setOptions();

    // ---- Pieces of the run, exposed for the window and its tests --------------------------------------
    // The names the browser lists: sorted without regard to case, without identifier columns.
    static std::vector<std::string> browserNames(const std::vector<std::string>& names);
    // The evaluation options of the validation choice; nothing when the run ends there.
    std::optional<std::vector<std::string>> validationOptions();
    // The requirement text of the model (empty for none) and whether the model dataset meets it.
    struct Requirement {
        std::string text;
        bool holds = true;
    };
    Requirement modelRequirement() const;
    static int scoreTypeCode(const std::string& name);
    static int cvTypeCode(const std::string& name);
    // The learner of a classifier model with the option fields applied; nothing for another name.
    std::shared_ptr<AbstractClassifier> configuredClassifier() const;
    // The network with its estimator and search from the option fields (over no data yet).
    std::shared_ptr<BayesNet> configuredNetwork() const;
    // The report file's name for a run of `model` at `secondsSince1970`.
    static std::string reportFileName(const std::string& model, double secondsSince1970);
    // The text of a report-table row: the file's name as the user reads it (not percent-encoded, as a file
    // URL writes it: "zorid_Naive%20Bayes_15-Dec-26").
    static std::string tableRowText(const std::string& path);

    // ---- Widgets (outlets) ---------------------------------------------------------------------------
    // Every control on the board by its outlet name; the window binds its widgets to them.
    bayeswin::Board& board() { return m_board; }
    const bayeswin::Board& board() const { return m_board; }
    // The controls by the names this controller reads them by.
    bayeswin::Control &bayesModels, &bayesNetEstimator, &bayesNetAlgorithm, &dependentVariable;
    bayeswin::RadioMatrix searchAlgorithMatrix, selectVariableMatrix, validationMatrix;
    bayeswin::Browser variablesBrowserBayes;
    bayeswin::Control &debugButton, &useADTTreeButton, &useK2PriorButton, &preserveOrderButton;
    bayeswin::Control &modelSpecOutputButton, &modelPredictOutputButton, &modelClassOutputButton,
        &modelEntropyOutputButton, &modelConfusiontMatrixButton;
    bayeswin::Control &alphaField, &seedField, &pctSplitField, &toleranceField, &numFoldsField, &validationFilePath;
    bayeswin::Control& runsCombobox;  // an editable list of fold and run counts: its text is the count
    bool &setupModelButtonEnabled, &runModelButtonEnabled;
    bool& outputTableEnabled;

    // ---- State ---------------------------------------------------------------------------------------
    const std::vector<std::string>& bayesVariablesPerm() const { return m_bayesVariablesPerm; }
    const std::vector<std::string>& bayesVariables() const { return m_bayesVariables; }
    const std::vector<std::string>& selectedVariables() const { return m_selectedVariables; }
    const std::string& dependentVariableName() const { return m_dependentVariableName; }
    const std::string& bayesModel() const { return m_bayesModel; }
    const std::string& bayesNetEstimatorName() const { return m_bayesNetEstimatorName; }
    const std::string& bayesNetAlgorithmName() const { return m_bayesNetAlgorithmName; }
    const std::string& algorithmContext() const { return m_algorithmContext; }
    const std::string& zoridFormat() const { return m_zoridFormat; }
    const std::string& outputResults() const { return m_outputResults; }
    const std::vector<std::string>& outputFilelist() const { return m_outputFilelist; }
    const std::vector<std::string>& bayesOptions() const { return m_bayesOptions; }
    const std::string& tvarFilename() const { return m_tvarFilename; }
    const std::shared_ptr<InstancesDataset>& instanceModelDataset() const { return m_instanceModelDataset; }
    BayesOptionFields& options() { return m_options; }
    const BayesOptionFields& options() const { return m_options; }
    BayesModelsOptionsController* bayesOptionsController() const { return m_bayesOptionsController.get(); }
    AbstractClassifier& classifier() { return m_classifier; }
    bool dataNotCapable() const { return m_dataNotCapable; }
    // The output view's text (what displayOutputAndLog appended).
    const std::string& outputText() const { return m_outputView.text; }
    void clearOutput();

    static const std::vector<std::string>& scoreTypes();
    static const std::vector<std::string>& CVTypes();
    static const std::vector<std::string>& priorClasses();
    static const std::vector<std::string>& hyperTypes();

private:
    void notifyChanged() const {
        if (m_services.changed) m_services.changed();
    }
    const nlohmann::ordered_json& bayesModelDict();
    void countAttributes();
    bool runNetwork();
    bool runClassifierModel();
    // The path of this run's report in `folder`: the model's and the day's name, made distinct from every
    // earlier report of the session (two runs of one model on one day) by a count after it.
    std::string newReportPath(const std::string& folder, const std::string& name) const;
    void bayesNetGenerator(const std::string& xmlBif);

    BayesDataSource m_source;
    BayesWindowServices m_services;
    platform::OptionalJson m_bayesModelDict;
    AbstractClassifier m_classifier;
    std::shared_ptr<InstancesDataset> m_instanceDataset;
    std::shared_ptr<InstancesDataset> m_instanceModelDataset;
    std::string m_zoridFormat;
    std::vector<std::string> m_bayesVariablesPerm, m_bayesVariables, m_selectedVariables;
    std::string m_dependentVariableName, m_bayesModel, m_bayesNetEstimatorName, m_bayesNetAlgorithmName;
    std::string m_algorithmContext;
    std::string m_outputResults;
    bayeswin::Control& m_outputView;
    std::vector<std::string> m_outputFilelist;
    std::vector<std::string> m_bayesOptions;
    std::string m_tvarDirectory, m_tvarFilename;
    BayesOptionFields m_options;
    std::unique_ptr<BayesModelsOptionsController> m_bayesOptionsController;

    bool m_isClassNominal = false, m_isClassBinary = false, m_dataNotCapable = false;
    // A learner's run (not a network's) ends by saying where its results are, once they are in view.
    bool m_announceResults = false;
    long m_nrAttributesBinary = 0, m_nrAttributesNominal = 0, m_nrAttributesDate = 0, m_nrAttributesNumeric = 0;
    long m_totAttributes = 0;
};

}  // namespace norvatek
