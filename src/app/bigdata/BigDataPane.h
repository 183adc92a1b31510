#pragma once
// The big-data pane of the "Bayesian, Big Data & Text" tab: the widgets of BigDataController, named after
// its outlets. Every action copies the widgets into the controller's controls, runs the controller's
// action and shows its state again (enabled controls, combo boxes, browser, output view).

#include "bigdatawindows/BigDataController.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace norvatek {

class BigDataPane : public QWidget {
    Q_OBJECT
public:
    explicit BigDataPane(QWidget* parent = nullptr);
    ~BigDataPane() override;

    BigDataController& controller() { return m_controller; }
    // The save panel; tests replace it.
    void setSavePathChooser(std::function<std::optional<std::string>()> chooser);
    // Hands the joined rows to the text module once a summary job has loaded them.
    void setTextModelDataHandOff(std::function<void(std::shared_ptr<InstancesDataset>)> handOff);

public slots:
    void selectBigDataPath();
    void selectFormat();
    void resetOptions();
    void mapReduceOk();
    void classifyMapReduce();
    void selectDependent();
    void saveOutput();
    void clearStats();
    void done();

private:
    // Widgets -> controls, and back.
    void gather();
    void refresh();
    template <class Action>
    void act(Action action);

    BigDataController m_controller;
    BigDataController::Services m_services;
    bool m_showing = false;

    QLineEdit* bigDataPath = nullptr;
    QLineEdit* incomingDataPath = nullptr;
    QPushButton* bigDataPathButton = nullptr;
    QPushButton* incomingDataPathButton = nullptr;
    QCheckBox* zoridFormat = nullptr;
    QCheckBox* _csvFolder = nullptr;
    QCheckBox* _csvZeroAsMissingButton = nullptr;
    QCheckBox* _csvQuartileButton = nullptr;
    QCheckBox* _csvCompressionButton = nullptr;
    QCheckBox* _corrIgnoreMissingButton = nullptr;
    QCheckBox* _corrKeepClassButton = nullptr;
    QCheckBox* _corrCovarianceButton = nullptr;
    QCheckBox* _pcaButton = nullptr;
    QCheckBox* _classifierButton = nullptr;
    QCheckBox* _csvForceBatchButton = nullptr;
    QCheckBox* _csvForceVoteButton = nullptr;
    QCheckBox* _csvUseReservoirSampingButton = nullptr;
    QLineEdit* _csvNominalField = nullptr;
    QLineEdit* _csvStringField = nullptr;
    QLineEdit* _csvDateAttributesField = nullptr;
    QComboBox* _csvDateFormatField = nullptr;
    QLineEdit* _csvMissingValueField = nullptr;
    QLineEdit* _csvStringEncloseField = nullptr;
    QLineEdit* _csvSeparatorValueField = nullptr;
    QLineEdit* _csvLabelValueField = nullptr;
    QLineEdit* _csvCompressionField = nullptr;
    QLineEdit* _csvClassIndexField = nullptr;
    QLineEdit* _pcaAttributesField = nullptr;
    QLineEdit* _pcaMaxAttributesField = nullptr;
    QLineEdit* _pcaRetainAttributesField = nullptr;
    QLineEdit* _csvSampleSize = nullptr;
    QLineEdit* _csvNumberOfFolds = nullptr;
    QLineEdit* _csvNumberTotalFolds = nullptr;
    QPushButton* _csvBigDataOptionsOK = nullptr;
    QPushButton* _csvBigDataOptionsCancel = nullptr;
    QPushButton* _csvBigDataOptionsReset = nullptr;
    QPushButton* _runClassifierButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* doneButton = nullptr;
    QComboBox* dependentVariable = nullptr;
    QComboBox* bigDataModelName = nullptr;
    QListWidget* variablesBrowser = nullptr;
    QTextEdit* outputStatsView = nullptr;
};

// Adds the pane as the "Big Data" tab of the page's module tabs (made by the first module that needs
// them); returns it.
BigDataPane* addBigDataPane(QWidget* bayesianBigDataTextPage);

}  // namespace norvatek
