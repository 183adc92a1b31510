#pragma once
// The big-data pane without its widgets: the pane's controls as plain values, the master dataset and the
// incoming CSV or native-format data joined to it, the summary job (combined header, correlation or
// covariance matrix by map and row reduce, the direct correlation table, principal components), the
// classification run over the joined rows, and the output view with its saving. Every action runs in the
// caller's thread behind the status line and polls the stop request; alerts go through the platform layer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class CSVToZoridHeaderMapTask;
class CSVToZoridHeaderReduceTask;
class CorrelationMatrixMapTask;
class CorrelationMatrixRowReduceTask;
class InstancesDataset;
class ZoridClassifierMapTask;
class ZoridClassifierEvaluationMapTask;
class AggregateableEvaluation;

// What the pane's widgets hold: fields as typed, check boxes, the two combo boxes.
struct BigDataControls {
    std::string bigDataPath;       // the master file
    std::string incomingDataPath;  // the incoming file or folder
    bool zoridFormat = false;      // incoming data in the native format
    bool csvFolder = false;        // the incoming path is a folder
    bool zeroAsMissing = false;
    bool quartile = false;
    bool compression = false;
    bool ignoreMissing = false;
    bool keepClass = false;
    bool covariance = false;
    bool pca = false;
    bool aggregate = false;  // aggregate models (evaluation by folds)
    bool forceBatch = false;
    bool forceVote = false;
    bool sampling = false;

    std::string nominal, string, dateAttributes, dateFormat, missingValue, enclosure, separator, label;
    std::string compressionLevel, classIndex;
    std::string pcaAttributes, pcaMaxAttributes, pcaRetain;
    std::string sampleSize, folds, totalFolds;

    std::vector<std::string> dependentItems;  // the dependent combo box's list
    std::string dependent;                    // its selected item (empty: none)
    std::vector<std::string> modelItems;      // the model combo box's list
    std::string model;                        // its text (empty runs the gradient-descent branch)
};

// Which controls are enabled.
struct BigDataEnabled {
    bool masterPath = true;
    bool optionButtons = false;  // OK, Cancel, Reset
    bool incoming = false;       // folder box, incoming path, format box
    bool csvFields = false;      // nominal, string, date attributes, missing, enclosure, separator, label
    bool dateFormat = false;
    bool zeroAsMissing = false;
    bool quartile = false;
    bool compression = false;
    bool ignoreKeep = false;  // ignore-missing and keep-class
    bool covariance = false;
    bool classIndex = false;
    bool pca = false;  // the box and its three fields
    bool aggregate = false;
    bool classifierFields = false;  // force batch, force vote, sampling, sample size, folds, total folds
    bool dependent = false;
    bool browser = false;
    bool runButton = false;
    bool model = true;
};

class BigDataController {
public:
    struct Services {
        // The save panel: a path, or nothing when cancelled.
        std::function<std::optional<std::string>()> chooseSavePath;
        // Hands the joined dataset to the text module (its class-level dataset).
        std::function<void(std::shared_ptr<InstancesDataset>)> setTextModelData;
    };

    BigDataController();
    ~BigDataController();
    BigDataController(const BigDataController&) = delete;
    BigDataController& operator=(const BigDataController&) = delete;

    void setServices(Services services) { m_services = std::move(services); }

    BigDataControls& controls() { return m_controls; }
    const BigDataControls& controls() const { return m_controls; }
    const BigDataEnabled& enabled() const { return m_enabled; }

    // ---- Actions ----------------------------------------------------------------------------------
    void awakeFromNib();
    void selectBigDataPath();
    void selectFormat();
    void resetOptions();
    // The summary job (OK of the options).
    void mapReduceOk();
    // Loads the master dataset; the summary job calls it first.
    void loadZoridFormat();
    // The four incoming loaders.
    void getData();
    void getFolderData();
    void getZoridFormatData();
    void getZoridFormatFolderData();
    // The classification run.
    void classifyMapReduce();
    void refreshStats() { classifyMapReduce(); }
    void selectDependent();
    void refreshTable();
    void saveOutput();
    void clearStats();
    // Asks, then resets the pane to its starting state.
    void done();

    // ---- What the widgets show --------------------------------------------------------------------
    const std::string& outputView() const { return m_outputView; }
    const std::string& outputString() const { return m_outputString; }
    void setOutputString(std::string text) { m_outputString = std::move(text); }
    const std::string& classifierType() const { return m_classifierType; }
    // The browser's rows: the variable names sorted without regard to case.
    std::vector<std::string> browserRows() const;
    const std::vector<std::string>& keyPathAttributes() const { return m_keyPathAttributes; }
    const std::string& dependentVariableName() const { return m_dependentVariableName; }
    // Counts every change of the output view or the controls (for the widgets to refresh).
    unsigned long revision() const { return m_revision; }

    // The header options and option arrays as the next run builds them.
    std::vector<std::string> headerOptions() const;
    std::vector<std::string> correlationOptions() const;
    std::vector<std::string> pcaOptions() const;
    std::vector<std::string> trainerOptions(long masterRows, unsigned seed) const;

    // ---- Class-level state --------------------------------------------------------------------------
    static std::shared_ptr<InstancesDataset> masterDataset();
    static const std::vector<std::string>& masterAttributeNames();
    static const std::vector<std::string>& headerJobOptions();
    static bool bigDataLoadOK();
    static const std::vector<std::string>& bigDataModelsPerm();

    // The combined header of the last summary job, and the evaluation over all folds of the last run.
    const std::shared_ptr<InstancesDataset>& combinedHeader() const { return m_Instances; }
    const std::shared_ptr<AggregateableEvaluation>& totalEvaluation() const { return m_totalEvaluation; }

    // Appends to the output view.
    void displayOutputAndLog(const std::string& text);

private:
    struct Job;
    void appendRows(const InstancesDataset& rows);
    bool runSummary();
    void correlationAndPCA();
    bool trainSGD(const std::string& modelName);
    void evaluateFolds(const std::string& modelName);
    void masterLoadedState();
    void touch() { ++m_revision; }

    Services m_services;
    BigDataControls m_controls;
    BigDataEnabled m_enabled;
    std::string m_outputString;
    std::string m_outputView;
    std::string m_classifierType;
    std::string m_dependentVariableName;
    std::string m_modelDataPathPerm;
    std::vector<std::string> m_keyPathAttributes;
    std::shared_ptr<CSVToZoridHeaderMapTask> m_Task;
    std::unique_ptr<CSVToZoridHeaderReduceTask> m_ZoridReduce;
    std::vector<std::shared_ptr<InstancesDataset>> m_InstancesList;
    std::vector<std::shared_ptr<CSVToZoridHeaderMapTask>> m_TasksList;
    std::shared_ptr<InstancesDataset> m_Instances;
    std::unique_ptr<CorrelationMatrixMapTask> m_corrTask;
    std::unique_ptr<CorrelationMatrixRowReduceTask> m_corrReduceTask;
    std::unique_ptr<ZoridClassifierMapTask> m_ClassifierMapTrainer;
    std::unique_ptr<ZoridClassifierEvaluationMapTask> m_EvaluationMapTask;
    std::shared_ptr<AggregateableEvaluation> m_totalEvaluation;
    unsigned long m_revision = 0;
};

}  // namespace norvatek
