#pragma once
// The window side of the segment results view: the table of company records (editable, with undoable
// deletion), the segment selector, the load and save buttons, the four charts, and the token field of
// stock symbols with its completion and the list of added symbols. The controllers hold the state.

#include "segmentwindows/SegmentCharts.h"
#include "segmentwindows/SegmentController.h"
#include "segmentwindows/TokenFieldCompletion.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QChart;
class QChartView;
class QColumnView;
class QStandardItemModel;
class QCompleter;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStringListModel;
class QTableView;
class QUndoStack;

namespace norvatek {

// The company records of the view as table rows; a column per record field.
class SegmentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SegmentTableModel(SegmentController& controller, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void reload();

private:
    SegmentController& m_controller;
};

class SegmentResultsView : public QWidget {
    Q_OBJECT
public:
    explicit SegmentResultsView(QWidget* parent = nullptr);
    ~SegmentResultsView() override;

    SegmentController& controller() { return m_controller; }
    TokenFieldCompletion& completion() { return m_completion; }
    QTableView* segTableView() const { return m_table; }
    QSpinBox* segmentSelectorStepper() const { return m_stepper; }
    QLineEdit* segmentSelectorText() const { return m_selectorText; }
    QPushButton* loadDataButton() const { return m_load; }
    QUndoStack* undoStack() const { return m_undo; }
    QLineEdit* tokenField() const { return m_tokens; }
    QCompleter* completer() const { return m_completer; }
    QListWidget* stockTable() const { return m_stockTable; }
    // The browser of named company lists: one list per segment, its companies' symbols beneath it.
    QColumnView* modelsBrowser() const { return m_browser; }
    const SegmentChartData& chartData() const { return m_charts; }
    // The four charts: pie, changes, values, ratios.
    QChart* chart(int which) const;

    // Deletes the selected rows as one undoable step ("Delete Stock"); false when none is selected.
    bool deleteSelectedSegmentData();
    // Writes the segment file at `path` with ".csv" appended.
    bool saveSegmentFile(const QString& path);
    // The save button: the save panel's path, then the segment file there; false when cancelled or failed.
    bool doSaveSegment();
    // The save panel (a file dialog unless a test puts another in its place); nothing when cancelled.
    void setSavePanel(std::function<std::optional<QString>()> panel) { m_savePanel = std::move(panel); }
    QPushButton* saveSegmentButton() const { return m_save; }
    QPushButton* refreshDataButton() const { return m_refresh; }
    QPushButton* saveAsButton() const { return m_saveAs; }
    QPushButton* deleteRecordsButton() const { return m_deleteRecords; }
    // Moves the token field's symbols into the list and selects the first one added.
    void addToStocklist();
    // Clicks on the charts.
    void pieSliceClicked(int record);
    void barClicked(int plot);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRecords();
    void fillBrowser();
    void updateCharts();
    void drawCharts();
    void offerCompletions(const QString& text);

    SegmentController m_controller;
    TokenFieldCompletion m_completion;
    SegmentTableModel* m_model = nullptr;
    SegmentChartData m_charts;
    bool m_chartsBuilt = false;
    QTableView* m_table = nullptr;
    QSpinBox* m_stepper = nullptr;
    QLineEdit* m_selectorText = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_saveAs = nullptr;
    QPushButton* m_deleteRecords = nullptr;
    std::function<std::optional<QString>()> m_savePanel;
    QUndoStack* m_undo = nullptr;
    QLineEdit* m_tokens = nullptr;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_candidates = nullptr;
    QListWidget* m_stockTable = nullptr;
    QColumnView* m_browser = nullptr;
    QStandardItemModel* m_browserModel = nullptr;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_browserLists;
    bool m_fillingBrowser = false;
    QChartView* m_views[4] = {};
    bool m_showing = false;
};

}  // namespace norvatek
