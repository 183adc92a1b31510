#pragma once
// The window side of the statistics workspace: the pane in the "Statistical Inference" tab that shows
// the current dataset (a lazily read table), the dataset information, the load and save buttons, the
// variables and statistics tables with the histogram variable, the four variable browsers and the CSV
// import panel. Every action is the workspace controller's; the pane only shows its state.

#include "workspace/DynamicStatisticsController.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;
class QUndoStack;

namespace norvatek {

class DataViewWindowController;
class ElidedLabel;
class RowTableModel;

// The options of the CSV import, shown by "Make Zorid"; shown by "CSV Options..." with only the options
// both roads read a file with (separators, decimal mark, missing value) open to change.
class CsvImportPanel : public QDialog {
    Q_OBJECT
public:
    explicit CsvImportPanel(QWidget* parent = nullptr);
    void setFields(const CsvImportFields& fields);
    CsvImportFields fields() const;
    void setOptionsOnly(bool optionsOnly);
    QComboBox* decimalMarkField() const { return m_decimalMark; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* resetButton() const { return m_reset; }

private:
    // nominal, string, date attributes, date format, missing value, enclosure, separators
    std::array<QLineEdit*, 7> m_fields{};
    QComboBox* m_decimalMark = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_reset = nullptr;
};

class DynamicStatisticsPane : public QWidget {
    Q_OBJECT
public:
    explicit DynamicStatisticsPane(QWidget* parent = nullptr);
    ~DynamicStatisticsPane() override;

    DynamicStatisticsController& controller() { return m_controller; }
    QTableView* dataTable() const { return m_dataTable; }
    QTableWidget* variablesTable() const { return m_variablesTable; }
    QTableWidget* statisticsTable() const { return m_statisticsTable; }
    QComboBox* histogramVariables() const { return m_comboHistVariables; }
    QListWidget* browser(DynamicStatisticsController::Browser which) const;
    CsvImportPanel* importPanel() const { return m_importPanel; }
    ElidedLabel* dataSetName() const { return m_dataSetName; }
    // The undo manager of the rows' edits, shared with the data view window: a cell edit made in either
    // window lands here once, and either window undoes it.
    QUndoStack* undoStack() const { return m_undoStack; }
    // Shows the current dataset in the data view window ("Show Data...").
    void showData();
    // The data view window, made by the first show-data action.
    DataViewWindowController* dataViewController() const { return m_dataViewController.get(); }
    QLabel* dataSetSize() const { return m_dataSetSize; }
    QLabel* dataSetNumberVariables() const { return m_dataSetNumberVariables; }

signals:
    // The statistics of the histogram variable are shown: after a load, a refresh, or another variable
    // chosen in the variables table or the histogram list.
    void statisticsShown();

private:
    WorkspaceServices makeServices();
    QWidget* buildDatasetBox();
    QWidget* buildBrowsers();
    QWidget* buildVariables();
    QWidget* buildStatistics();
    void showDataset();
    void showLists();
    void showStatistics();
    // Highlights the variables table's row of the variable whose statistics are shown (none when that
    // variable has no row), without sending the table's selection back to the controller.
    void highlightShownVariable();
    std::vector<std::string> selectedNames(DynamicStatisticsController::Browser which) const;
    // The data view with the current rows, keys and file; shown and brought to the front when `raise`.
    void fillDataView(std::shared_ptr<RowTable> rows, const std::string& path, bool raise);
    // A data view left open over a load is filled anew: it showed the new rows under the old headers,
    // variables and file text.
    void refreshOpenDataView();

    DynamicStatisticsController m_controller;
    RowTableModel* m_model = nullptr;
    QTableView* m_dataTable = nullptr;
    QTableWidget* m_variablesTable = nullptr;
    QTableWidget* m_statisticsTable = nullptr;
    QComboBox* m_comboHistVariables = nullptr;
    ElidedLabel* m_dataSetName = nullptr;
    QLabel* m_dataSetNumberVariables = nullptr;
    QLabel* m_dataSetSize = nullptr;
    QLineEdit* m_variableNameField = nullptr;
    QLineEdit* m_measurementField = nullptr;
    QLineEdit* m_sampleSizeField = nullptr;
    QLineEdit* m_missingField = nullptr;
    QLabel* m_statisticsNote = nullptr;
    QCheckBox* m_dataHasVariableNamesButton = nullptr;
    QPushButton* m_refreshDataButton = nullptr;
    std::array<QListWidget*, 4> m_browsers{};  // all, X, Y, group
    CsvImportPanel* m_importPanel = nullptr;
    QUndoStack* m_undoStack = nullptr;
    std::unique_ptr<DataViewWindowController> m_dataViewController;
};

// Puts the workspace into the "Statistical Inference" page, as the first tab of its module tabs.
DynamicStatisticsPane* addStatisticsWorkspace(QWidget* statisticalInferencePage);

}  // namespace norvatek
