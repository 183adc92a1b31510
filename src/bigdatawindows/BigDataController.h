#pragma once
// The big-data pane without its widgets: the pane's controls as plain values, the master dataset and the
// incoming CSV or native-format data joined to it, the summary job (combined header, correlation or
// covariance matrix by map and row reduce, the direct correlation table, principal components), the
// classification run over the joined rows, and the output view with its saving. Every action runs in the
// caller's thread behind the status line and polls the stop request; alerts go through the platform layer.

#include "bigdatawindows/BigDataControls.h"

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

class BigDataController {
public:
    struct Services {
        // The save panel: a path, or nothing when cancelled.
        std::function<std::optional<std::string>()> chooseSavePath;
        // Hands the joined dataset to the text module (its class-level dataset).
        std::function<void(std::shared_ptr<InstancesDataset>)> setTextModelData;
        // Shows the pane's controls as the board holds them now, within an action: the output is in view
        // before the alert that points to it.
        std::function<void()> showControls;
    };

    BigDataController();
    ~BigDataController();
    BigDataController(const BigDataController&) = delete;
    BigDataController& operator=(const BigDataController&) = delete;

    void setServices(Services services) { m_services = std::move(services); }

    // The pane's controls: on the board by their outlet names, and by the controller's names.
    ControlBoard& board() { return m_board; }
    const ControlBoard& board() const { return m_board; }
    BigDataControls& controls() { return m_controls; }
    const BigDataControls& controls() const { return m_controls; }
    BigDataEnabled enabled() const { return bigdatacontrols::enabledGroups(m_board); }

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
    const std::string& outputView() const { return m_board.at(bigdatacontrols::kOutput).text; }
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
    void enable(bool BigDataEnabled::*group, bool enabled) { bigdatacontrols::setEnabled(m_board, group, enabled); }
    std::string& outputText() { return m_board[bigdatacontrols::kOutput].text; }

    Services m_services;
    ControlBoard m_board = bigdatacontrols::declaredBoard();
    BigDataControls m_controls{m_board};
    std::string m_outputString;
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
