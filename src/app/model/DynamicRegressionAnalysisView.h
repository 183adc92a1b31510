#pragma once
// The regression analysis window: model, dependent, role variables, validation and learner settings on
// the left, the variables browser and the rows of the current dataset in the middle, the output view on
// the right. Every action is the controller's; a cell edited in the rows is an undoable step ("Edit").

#include "app/model/ModelWindowPane.h"
#include "modelwindows/DynamicRegressionAnalysisController.h"

#include <QAbstractTableModel>

class QTableView;
class QUndoStack;

namespace norvatek {

// The window's rows as a table: one column per variable; an edit goes through the window's undo stack.
class RegressionRecordsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RegressionRecordsModel(DynamicRegressionAnalysisController& controller, QUndoStack& undo, QObject* parent);
    void reload();
    // Sets the value at (row, key) without an undo step (the commands' own edit).
    void setValueAt(std::size_t row, const std::string& key, const std::string& value);
    // Inserts a record before `row` and removes the record at `row` (the answer), without undo steps.
    void insertRecordAt(std::size_t row, std::vector<std::string> record);
    std::vector<std::string> removeRecordAt(std::size_t row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    DynamicRegressionAnalysisController& m_controller;
    QUndoStack& m_undo;
};

class DynamicRegressionAnalysisView : public ModelWindowPane {
    Q_OBJECT
public:
    // The window reads `dataset` (the application's when null).
    explicit DynamicRegressionAnalysisView(QWidget* parent = nullptr,
                                           std::shared_ptr<const CurrentDataset> dataset = nullptr);
    DynamicRegressionAnalysisController& controller() { return m_controller; }
    QUndoStack& undoStack() { return *m_undo; }
    RegressionRecordsModel& records() { return *m_records; }
    // The record editing of the rows, each an undoable step: a new record (missing values, its
    // observation numbered after the last) after the selected row or at the end, and the selected record
    // deleted.
    void insertObjectInStockDataAtIndex(std::vector<std::string> record, std::size_t index);
    void removeObjectFromStockDataAtIndex(std::size_t index);
    void insertRecord();
    void deleteSelectedRecord();

protected:
    std::vector<std::string> otherBrowserRows(const std::string& name) const override;

private:
    QWidget* buildModelColumn();
    QWidget* buildVariables();
    std::optional<std::size_t> selectedRecord() const;

    DynamicRegressionAnalysisController m_controller;
    QUndoStack* m_undo = nullptr;
    RegressionRecordsModel* m_records = nullptr;
    QTableView* m_recordsTable = nullptr;
};

}  // namespace norvatek
