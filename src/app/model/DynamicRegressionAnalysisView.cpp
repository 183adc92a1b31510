/*
 * Shows the regression window's settings, variables and dataset rows, and makes each change of the
 * rows an undoable step. The rows stay in the controller; RegressionRecordsModel only presents
 * them to the table. An edit travels from the table or a button to a command pushed on the undo
 * stack, and the push runs redo, which calls the model's direct methods; these change the
 * controller's data and tell the views. The commands hold row numbers, so row changes have to pass
 * through the one stack, which a data load empties.
 */
#include "app/model/DynamicRegressionAnalysisView.h"

#include "app/shell/ReadableTables.h"
#include "app/shell/ScrollableColumn.h"
#include "modelwindows/Messages.h"
#include "platform/NotificationCenter.h"
#include "workspace/Notifications.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace norvatek {
namespace {

// Keeps both texts, so redo and undo are the same call with a different value. The row number
// stays right because the stack undoes in reverse: after an edit in row 5 and an insertion at row
// 2, the edited record is in row 6, but undo first removes row 2 and so brings it back to row 5.
class EditRecordCommand : public QUndoCommand {
public:
    EditRecordCommand(RegressionRecordsModel& model, std::size_t row, std::string key, std::string oldValue,
                      std::string newValue)
        : QUndoCommand(QString::fromLatin1(modelwindowsmsg::kEditRecord)),
          m_model(model),
          m_row(row),
          m_key(std::move(key)),
          m_old(std::move(oldValue)),
          m_new(std::move(newValue)) {}
    // QUndoStack::push calls redo, so this is also how the edit is made the first time.
    void redo() override { m_model.setValueAt(m_row, m_key, m_new); }
    void undo() override { m_model.setValueAt(m_row, m_key, m_old); }

private:
    RegressionRecordsModel& m_model;
    std::size_t m_row;
    std::string m_key, m_old, m_new;
};

class InsertRecordCommand : public QUndoCommand {
public:
    InsertRecordCommand(RegressionRecordsModel& model, std::size_t row, std::vector<std::string> record)
        : QUndoCommand(QString::fromLatin1(modelwindowsmsg::kInsertRecord)),
          m_model(model),
          m_row(row),
          m_record(std::move(record)) {}
    void redo() override { m_model.insertRecordAt(m_row, m_record); }
    // The removed record is dropped, as m_record still holds what was inserted. Cell edits made
    // after the insertion are later steps and have been undone by now.
    void undo() override { m_model.removeRecordAt(m_row); }

private:
    RegressionRecordsModel& m_model;
    std::size_t m_row;
    std::vector<std::string> m_record;
};

class DeleteRecordCommand : public QUndoCommand {
public:
    DeleteRecordCommand(RegressionRecordsModel& model, std::size_t row)
        : QUndoCommand(QString::fromLatin1(modelwindowsmsg::kDeleteRecord)), m_model(model), m_row(row) {}
    // The record is taken at the moment of deletion, and again on each redo, so undo has the
    // values the row held just before it went.
    void redo() override { m_record = m_model.removeRecordAt(m_row); }
    void undo() override { m_model.insertRecordAt(m_row, m_record); }

private:
    RegressionRecordsModel& m_model;
    std::size_t m_row;
    std::vector<std::string> m_record;  // the deleted record, put back by undo
};

}  // namespace

RegressionRecordsModel::RegressionRecordsModel(DynamicRegressionAnalysisController& controller,
                                               QUndoStack& undo, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller), m_undo(undo) {}

void RegressionRecordsModel::reload() {
    // There is nothing to copy, since the rows live in the controller. The reset makes attached
    // views drop their indexes and ask again for counts and cells.
    beginResetModel();
    endResetModel();
}

// Called by EditRecordCommand for both directions. It must not push a step itself, or undoing
// would add to the stack it is working through.
void RegressionRecordsModel::setValueAt(std::size_t row, const std::string& key, const std::string& value) {
    m_controller.changeValue(row, key, value);
    const auto& rows = m_controller.modelData();
    // The signal needs a column number while the command holds a key. With no rows, or a key that
    // is not among the columns, no cell is announced.
    if (const auto column = rows ? rows->columnIndex(key) : std::nullopt) {
        const QModelIndex cell = index(static_cast<int>(row), static_cast<int>(*column));
        emit dataChanged(cell, cell);
    }
}

void RegressionRecordsModel::insertRecordAt(std::size_t row, std::vector<std::string> record) {
    const auto& rows = m_controller.modelData();
    // A row equal to the count is allowed and appends: with 10 records, row 10 adds one at the end
    // and row 11 does nothing.
    if (!rows || row > rows->rowCount()) return;
    // Qt needs the announcement before the data changes and endInsertRows after it, so that views
    // can move their indexes. First and last are inclusive, hence the same number twice for one
    // row.
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
    m_controller.insertObjectInStockDataAtIndex(std::move(record), row);
    endInsertRows();
}

std::vector<std::string> RegressionRecordsModel::removeRecordAt(std::size_t row) {
    const auto& rows = m_controller.modelData();
    // Unlike insertion, the count itself is out of range here, as no record stands there. The
    // caller then gets an empty record.
    if (!rows || row >= rows->rowCount()) return {};
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    std::vector<std::string> record =
        m_controller.removeObjectFromStockDataAtIndex(row).value_or(std::vector<std::string>{});
    endRemoveRows();
    return record;
}

int RegressionRecordsModel::rowCount(const QModelIndex& parent) const {
    const auto& rows = m_controller.modelData();
    // A valid parent asks for the children of a cell, and a flat table has none.
    return parent.isValid() || !rows ? 0 : static_cast<int>(rows->rowCount());
}

int RegressionRecordsModel::columnCount(const QModelIndex& parent) const {
    const auto& rows = m_controller.modelData();
    return parent.isValid() || !rows ? 0 : static_cast<int>(rows->columnCount());
}

QVariant RegressionRecordsModel::data(const QModelIndex& index, int role) const {
    // The edit role gives the same text as the display role, so an editor opens with the stored
    // value.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // modelData() is used without a test: this relies on rowCount and columnCount being zero when
    // there are no rows, so that views ask for no cell.
    return QString::fromStdString(m_controller.modelData()->value(static_cast<std::size_t>(index.row()),
                                                                  static_cast<std::size_t>(index.column())));
}

QVariant RegressionRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Records are numbered from 1 on screen while the model counts from 0, so row 0 is headed 1.
    if (orientation == Qt::Vertical) return section + 1;
    const auto& rows = m_controller.modelData();
    if (!rows || section >= static_cast<int>(rows->columnCount())) return {};
    return QString::fromStdString(rows->keys()[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags RegressionRecordsModel::flags(const QModelIndex& index) const {
    // Without this flag the table opens no editor and typing never reaches setData.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool RegressionRecordsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const auto row = static_cast<std::size_t>(index.row());
    const std::string key = m_controller.modelData()->keys()[static_cast<std::size_t>(index.column())];
    const std::string old = m_controller.modelData()->value(row, static_cast<std::size_t>(index.column()));
    const std::string text = value.toString().toStdString();
    // The comparison is of text, not of numbers: leaving "3.5" as it was adds no undo step, while
    // changing it to "3.50" does.
    if (text == old) return false;
    // The push writes the value and emits dataChanged through setValueAt, so nothing is emitted
    // here. The stack owns the command.
    m_undo.push(new EditRecordCommand(*this, row, key, old, text));
    return true;
}

// The order matters: the undo stack exists before the records model that refers to it, both exist
// before buildVariables connects them to the table and buttons, and attach comes after the widgets
// are bound, because it fills them at once.
DynamicRegressionAnalysisView::DynamicRegressionAnalysisView(QWidget* parent,
                                                             std::shared_ptr<const CurrentDataset> dataset)
    : ModelWindowPane(parent), m_controller(makeServices()) {
    m_controller.setCurrentDataset(std::move(dataset));
    setObjectName(QStringLiteral("regressionMainView"));
    m_undo = new QUndoStack(this);
    m_records = new RegressionRecordsModel(m_controller, *m_undo, this);
    // Built in this order, which is the order of the tab chain.
    QWidget* modelColumn = buildModelColumn();
    QWidget* lists = buildVariables();
    QWidget* output = buildOutput("testResultsView");
    arrangeColumns(modelColumn, lists, output);
    // A data load starts the rows and their undo steps afresh.
    platform::NotificationCenter::defaultCenter().addObserver(this, notifications::kDataDidChange,
                                                              [this](const platform::Notification&) {
                                                                  // The old steps name rows and values of the former
                                                                  // data, so undoing one after a load would write into
                                                                  // unrelated records.
                                                                  m_undo->clear();
                                                                  m_records->reload();
                                                              });
    attach(m_controller);
    m_records->reload();
}

void DynamicRegressionAnalysisView::insertObjectInStockDataAtIndex(std::vector<std::string> record,
                                                                   std::size_t index) {
    const auto& rows = m_controller.modelData();
    // The same limits as in the model, tested before the push so that a refused insertion leaves
    // no empty step on the stack.
    if (!rows || index > rows->rowCount()) return;
    m_undo->push(new InsertRecordCommand(*m_records, index, std::move(record)));
}

void DynamicRegressionAnalysisView::removeObjectFromStockDataAtIndex(std::size_t index) {
    const auto& rows = m_controller.modelData();
    if (!rows || index >= rows->rowCount()) return;
    m_undo->push(new DeleteRecordCommand(*m_records, index));
}

std::optional<std::size_t> DynamicRegressionAnalysisView::selectedRecord() const {
    // Follows the table's current cell, not its selection: with rows 2 to 5 selected and the
    // current cell in row 5, the answer is 5.
    const QModelIndex current =
        m_recordsTable->selectionModel() ? m_recordsTable->selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid()) return std::nullopt;
    return static_cast<std::size_t>(current.row());
}

void DynamicRegressionAnalysisView::insertRecord() {
    const auto& rows = m_controller.modelData();
    if (!rows) return;
    const std::optional<std::size_t> row = selectedRecord();
    // With row 3 current the new record goes in at 4, just below it; with no current cell in a
    // table of 10 it goes in at 10, the end.
    insertObjectInStockDataAtIndex(rows->newObservation(), row ? *row + 1 : rows->rowCount());
}

void DynamicRegressionAnalysisView::deleteSelectedRecord() {
    if (const std::optional<std::size_t> row = selectedRecord()) removeObjectFromStockDataAtIndex(*row);
}

// ModelWindowPane::refresh comes here for the lists of a regression window, as it uses the role
// lists for other kinds only. A name without a control gives an empty list.
std::vector<std::string> DynamicRegressionAnalysisView::otherBrowserRows(const std::string& name) const {
    const ControlBoard& board = m_controller.controls();
    return board.contains(name) ? board.at(name).items : std::vector<std::string>{};
}

QWidget* DynamicRegressionAnalysisView::buildModelColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    // Narrow side margins: the report beside needs every pixel a small screen has.
    layout->setContentsMargins(4, layout->contentsMargins().top(), 4, layout->contentsMargins().bottom());
    auto* form = new QFormLayout;
    // Each field under its label: the column is as narrow as its widest field, and gives the rest of its
    // room to a wide report (a generalized linear model's table) and stays whole.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // The lambdas outlive this function, but c stands for the member m_controller, not for a local
    // object.
    auto& c = m_controller;
    form->addRow(tr("Model:"), modelPopUp("modelSelectionPopup", [&c] { c.chooseRegression(); }));
    form->addRow(tr("Dependent:"), popUp("dependentVariablePopup", [&c] { c.selectDependent(); }));
    form->addRow(tr("Weight:"), popUp("weightPop", [&c] { c.selectWeight(); }));
    form->addRow(tr("Denominator:"), popUp("denominatorPop", [&c] { c.selectDenominator(); }));
    form->addRow(tr("Censor:"), popUp("censorPop", [&c] { c.selectCensor(); }));
    // With no action given, a choice here triggers nothing by itself; act() pulls the controls
    // before it runs the next action.
    form->addRow(tr("Family:"), popUp("familyPop"));
    form->addRow(tr("Link:"), popUp("linkPop"));
    form->addRow(tr("Spline:"), combo("splineBox"));
    form->addRow(tr("Model tolerance:"), field("gmToleranceField"));
    form->addRow(tr("Maximum iterations:"), combo("maxIterationCombo"));
    form->addRow(tr("Method:"), combo("selectionMethodCombo"));
    form->addRow(tr("Tolerance:"), field("toleranceField"));
    form->addRow(tr("Learning rate:"), field("learningRateField"));
    form->addRow(tr("Folds / iterations:"), combo("runsCombobox"));
    form->addRow(tr("Seed:"), field("seedField"));
    form->addRow(tr("Training %:"), field("pctSplit"));
    layout->addLayout(form);
    // Each row's button id is its place in this list, from 0 for the percentage split to 3 for the
    // training set, so reordering the titles changes what a choice means.
    layout->addWidget(radio(
        "validationMatrix", tr("Validation"),
        {tr("Percentage split"), tr("Cross-validation"), tr("Supplied validation file"), tr("Training set")},
        [&c] { c.validationOptions(); }));
    layout->addWidget(field("validationFilePath", true));
    for (const auto& [name, title] : std::initializer_list<std::pair<const char*, QString>>{
             {"preserveOrderButton", tr("Preserve order")},
             {"collinearityCheckBox", tr("Keep colinear attributes")},
             {"interceptButton", tr("Intercept")},
             {"sortingButton", tr("Decreasing order")},
             {"normalizeButton", tr("Normalize")},
             {"replaceMissingButton", tr("Replace missing values")},
             {"debugButton", tr("Debug output")}})
        layout->addWidget(checkBox(name, title));
    // The action runs on checking and on unchecking alike, since checkBox connects it to toggled.
    layout->addWidget(
        checkBox("interactionButton", tr("Variables from a formula"), [&c] { c.interactionModel(); }));
    layout->addWidget(field("interactionField"));
    auto* run = new QWidget(this);
    auto* runRow = new QHBoxLayout(run);
    runRow->setContentsMargins(0, 0, 0, 0);
    runRow->addWidget(
        runButton("regressionModelRunButton", tr("Run Regression"), [&c] { c.runRegression(); }));
    keepUnderColumn(run);
    layout->addStretch(1);
    return column;
}

QWidget* DynamicRegressionAnalysisView::buildVariables() {
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* box = new QGroupBox(tr("Variables"), splitter);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(radio("selectVariableMatrix", tr("Offer"),
                            {tr("Variables without a role"), tr("As shown"), tr("Variables not selected")},
                            [this] { m_controller.refreshTable(); }));
    layout->addWidget(browser("variablesBrowserRegression"), 1);
    splitter->addWidget(box);
    auto* records = new QWidget(splitter);
    auto* recordsLayout = new QVBoxLayout(records);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    m_recordsTable = new QTableView(records);
    m_recordsTable->setObjectName(QStringLiteral("regressionRecordsTable"));
    // This also gives the table the selection model that selectedRecord reads.
    m_recordsTable->setModel(m_records);
    m_recordsTable->horizontalHeader()->setStretchLastSection(false);
    showRowsWhole(m_recordsTable);
    showNumbersWhole(m_recordsTable);
    recordsLayout->addWidget(m_recordsTable, 1);
    // Two buttons a row: the column stays narrow enough to give its room to a wide report.
    auto* buttons = new QGridLayout;
    const std::pair<const char*, QString> editing[] = {{"insertRecordButton", tr("Insert Record")},
                                                       {"deleteRecordButton", tr("Delete Record")},
                                                       {"undoRecordButton", tr("Undo")},
                                                       {"redoRecordButton", tr("Redo")}};
    std::vector<QPushButton*> made;
    for (const auto& [name, title] : editing) {
        auto* push = new QPushButton(title, records);
        push->setObjectName(QString::fromLatin1(name));
        const int at = static_cast<int>(made.size());
        // Fills the grid row by row: button 2 (Undo) lands at row 1, column 0, and button 3 (Redo)
        // at row 1, column 1.
        buttons->addWidget(push, at / 2, at % 2);
        made.push_back(push);
    }
    recordsLayout->addLayout(buttons);
    // The numbers follow the order of the editing array, so both change together. These buttons
    // are not made by button(), so a click goes straight to the slot without the pull and refresh
    // of act().
    connect(made[0], &QPushButton::clicked, this, &DynamicRegressionAnalysisView::insertRecord);
    connect(made[1], &QPushButton::clicked, this, &DynamicRegressionAnalysisView::deleteSelectedRecord);
    connect(made[2], &QPushButton::clicked, m_undo, &QUndoStack::undo);
    connect(made[3], &QPushButton::clicked, m_undo, &QUndoStack::redo);
    splitter->addWidget(records);
    splitter->setChildrenCollapsible(false);
    // The records start at their least height and the variables take the larger share; QSplitter
    // scales the two numbers to the height there is.
    splitter->setSizes({400, records->minimumSizeHint().height()});
    return splitter;
}

}  // namespace norvatek
