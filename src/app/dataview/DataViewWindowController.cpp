/*
 * Runs the window that shows the workspace's rows as an editable table beside a list of variables,
 * with the data file's text on a second tab. A cell edit goes from the table model through
 * changeKeyPath to the rows' controller, while whole rows are inserted and removed by commands
 * pushed on the undo stack. The rows' controller is either made here, and then records its undo
 * steps in this window's history, or handed in and left with its own. Row edits do nothing until
 * loadSegmentationData has set the rows. The text tab fills separately, and a counter drops file
 * readings overtaken by a later one.
 */
#include "app/dataview/DataViewWindowController.h"
#include "app/shell/FileDialogs.h"

#include "app/dataview/DataViewTableModel.h"
#include "app/dataview/RowEditCommands.h"
#include "app/shell/ReadableTables.h"
#include "app/shell/ReportFiller.h"
#include "app/shell/WindowRun.h"
#include "dataviewwindows/DataViewRows.h"
#include "dataviewwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/RowTable.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCollator>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace norvatek {
namespace {

// The rows whose cells set the columns' widths.
constexpr int kRowsSized = 200;

// The keys the window starts with, until the workspace hands over its own.
const QStringList kInitialKeys{"identifier", "name", "var1", "var2",     "var3",
                               "var4",       "var5", "var6", "dependent"};

// Puts the value in place of every "{}": "a {} b {}" with "x" gives "a x b x". The inserted text
// is not searched again, so a path or reason that itself holds braces comes out as it is.
QString filled(const char* format, const QString& value) {
    return QString::fromUtf8(format).replace(QStringLiteral("{}"), value);
}

// Converts to UTF-8 in the same order; with listed() it carries the keys to dataview::filteredKeys
// and back.
std::vector<std::string> standard(const QStringList& texts) {
    std::vector<std::string> strings;
    strings.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts) strings.push_back(text.toStdString());
    return strings;
}

QStringList listed(const std::vector<std::string>& strings) {
    QStringList texts;
    for (const std::string& text : strings) texts << QString::fromStdString(text);
    return texts;
}

}  // namespace

// The widgets come first, because the cell listener set up by useOwnController works on the table
// model. From here on m_modelDataController is set, which the destructor and the slots rely on
// without checking; m_modelData stays null until rows are loaded.
DataViewWindowController::DataViewWindowController() {
    m_keyPathAttributes = kInitialKeys;
    buildWindow();
    useOwnController(std::make_shared<RowTable>());
    // The dialog's empty path becomes nullopt, which saveModel takes as a cancelled save.
    m_savePanel = [this]() -> std::optional<QString> {
        const QString path = chooseFileToSave(m_window.get(), tr("Save Data"));
        if (path.isEmpty()) return std::nullopt;
        return path;
    };
}

DataViewWindowController::~DataViewWindowController() {
    // The controller may be shared and outlive the window.
    m_modelDataController->removeCellListeners(this);
    // The registrar captures this window, so it must not stay behind in a controller that lives
    // on. A controller handed in from outside has a registrar this window did not set, and keeps
    // it.
    if (m_ownsController) m_modelDataController->setUndoRegistrar({});
}

// Detaches from the former controller before taking the new one, so that two controllers never
// report cells to the same table. The new one must not be null; `own` tells whether its undo steps
// belong to this window.
void DataViewWindowController::useController(std::shared_ptr<ModelDataController> controller, bool own) {
    if (m_modelDataController) {
        m_modelDataController->removeCellListeners(this);
        if (m_ownsController) m_modelDataController->setUndoRegistrar({});
    }
    m_modelDataController = std::move(controller);
    m_ownsController = own;
    m_modelDataController->addCellListener(
        this, [this](std::size_t row, const std::string& key) { m_tableModel->cellChanged(row, key); });
    // Every cell edited here can be undone; a controller this window made has this window's history.
    m_modelDataController->observeEveryRow();
    if (own)
        m_modelDataController->setUndoRegistrar(
            [this](const std::string& name, std::function<void()> undo, std::function<void()> redo) {
                // The stack is looked up when a step is recorded, not when the registrar is set,
                // so a later setUndoStack also redirects the steps of a controller already in use.
                registerDoneStep(*undoStack(), name, std::move(undo), std::move(redo));
            });
}

void DataViewWindowController::useOwnController(std::shared_ptr<RowTable> rows) {
    useController(std::make_shared<ModelDataController>(std::move(rows)), true);
}

QUndoStack* DataViewWindowController::undoStack() const {
    return m_undoGroup->activeStack();
}

// Null goes back to the window's own stack. The group ignores a stack it already holds and does
// not take ownership, so a shared stack has to be kept alive by whoever handed it in. Earlier
// stacks stay in the group, merely inactive.
void DataViewWindowController::setUndoStack(QUndoStack* stack) {
    if (!stack) stack = m_ownUndoStack;
    m_undoGroup->addStack(stack);
    m_undoGroup->setActiveStack(stack);
}

// Builds the two tabs, then the undo group, and connects the controls last, when everything they
// act on exists. The widgets are children of m_window and go with it.
void DataViewWindowController::buildWindow() {
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("dataViewWindow"));
    m_window->setWindowTitle(QString::fromLatin1(dataviewmsg::kWindowTitle));
    m_window->resize(1000, 640);
    auto* layout = new QVBoxLayout(m_window.get());
    m_tabView = new QTabWidget(m_window.get());
    layout->addWidget(m_tabView);

    // The table tab: the variables browser and its filter beside the observations table.
    auto* tablePage = new QWidget(m_tabView);
    auto* tableLayout = new QHBoxLayout(tablePage);
    auto* side = new QVBoxLayout;
    m_variablesBrowser = new QListWidget(tablePage);
    // Each click toggles one variable without a modifier key, so several can be picked for the
    // filters below.
    m_variablesBrowser->setSelectionMode(QAbstractItemView::MultiSelection);
    m_variablesBrowser->setMaximumWidth(220);
    side->addWidget(m_variablesBrowser);
    m_selectVariableMatrix = new QButtonGroup(tablePage);
    const char* filters[] = {"All Variables", "Selected Variables", "All but Selected"};
    // The ids 0, 1 and 2 follow the order of the titles, and refreshTable passes the checked id to
    // filteredKeys as the filter. Reordering the titles alone would give a button another one's
    // meaning.
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(tr(filters[i]), tablePage);
        m_selectVariableMatrix->addButton(button, i);
        side->addWidget(button);
    }
    m_selectVariableMatrix->button(AllVariables)->setChecked(true);
    auto* refresh = new QPushButton(tr("Refresh"), tablePage);
    m_clearVariableSelection = new QPushButton(tr("Clear Selection"), tablePage);
    side->addWidget(refresh);
    side->addWidget(m_clearVariableSelection);
    tableLayout->addLayout(side);

    auto* tableColumn = new QVBoxLayout;
    m_tableView = new QTableView(tablePage);
    m_tableModel = new DataViewTableModel(m_tableView);
    m_tableView->setModel(m_tableModel);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Fixed row heights keep a table of many rows from measuring each one, and its columns are sized to
    // the first rows only.
    showRowsWhole(m_tableView);
    m_tableView->horizontalHeader()->setResizeContentsPrecision(kRowsSized);
    tableColumn->addWidget(m_tableView);
    auto* rowButtons = new QHBoxLayout;
    auto* insert = new QPushButton(tr("Insert Row"), tablePage);
    auto* remove = new QPushButton(tr("Delete Row"), tablePage);
    auto* undo = new QPushButton(tr("Undo"), tablePage);
    auto* redo = new QPushButton(tr("Redo"), tablePage);
    insert->setObjectName(QStringLiteral("insertRowButton"));
    remove->setObjectName(QStringLiteral("deleteRowButton"));
    undo->setObjectName(QStringLiteral("undoButton"));
    redo->setObjectName(QStringLiteral("redoButton"));
    m_loadDataProgress = new QProgressBar(tablePage);
    // A range of 0 to 1 is the bar at rest; loadSegmentationData sets 0 to 0, which Qt shows as a
    // busy bar, and then returns to this one.
    m_loadDataProgress->setRange(0, 1);
    m_loadDataProgress->setTextVisible(false);
    m_loadDataProgress->setMaximumWidth(120);
    m_cancelButton = new QPushButton(tr("Cancel"), tablePage);
    m_okButton = new QPushButton(tr("OK"), tablePage);
    for (QWidget* widget : std::initializer_list<QWidget*>{insert, remove, undo, redo})
        rowButtons->addWidget(widget);
    rowButtons->addStretch(1);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_loadDataProgress, m_cancelButton, m_okButton})
        rowButtons->addWidget(widget);
    tableColumn->addLayout(rowButtons);
    tableLayout->addLayout(tableColumn, 1);
    m_tabView->addTab(tablePage, tr("Observations"));

    // The text tab: the data file's text.
    auto* textPage = new QWidget(m_tabView);
    auto* textLayout = new QVBoxLayout(textPage);
    // The data file's text: plain text in blue bold 12 on a translucent white, the look given to the view
    // rather than to each character, so that a file of any length goes in a piece at a time (ReportFiller).
    m_fileEditView = new QPlainTextEdit(textPage);
    m_fileEditView->setObjectName(QStringLiteral("fileEditView"));
    m_fileEditView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_fileEditView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves to the next control instead of writing a tab character into the data.
    m_fileEditView->setTabChangesFocus(true);
    m_fileEditView->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = m_fileEditView->font();
    font.setBold(true);
    font.setPointSize(12);
    m_fileEditView->setFont(font);
    QPalette palette = m_fileEditView->palette();
    // An alpha of 102 out of 255 makes the white 40 percent opaque.
    palette.setColor(QPalette::Base, QColor(255, 255, 255, 102));
    palette.setColor(QPalette::Text, Qt::blue);
    m_fileEditView->setPalette(palette);
    // Edited and saved once the whole text is in.
    connect(ReportFiller::of(m_fileEditView), &ReportFiller::filled, this, &DataViewWindowController::endFilling);
    textLayout->addWidget(m_fileEditView);
    auto* textButtons = new QHBoxLayout;
    m_saveFileButton = new QPushButton(tr("Save..."), textPage);
    m_clearEditButton = new QPushButton(tr("Clear"), textPage);
    textButtons->addStretch(1);
    textButtons->addWidget(m_clearEditButton);
    textButtons->addWidget(m_saveFileButton);
    textLayout->addLayout(textButtons);
    m_tabView->addTab(textPage, tr("Data File"));

    // The window's undo manager (its own, or one it shares), with the usual shortcuts.
    m_undoGroup = new QUndoGroup(m_window.get());
    // Having the group as parent already adds the stack to it; setUndoStack then makes it the
    // active one, without which undoStack() would return null.
    m_ownUndoStack = new QUndoStack(m_undoGroup);
    setUndoStack(m_ownUndoStack);
    // Made from the group rather than from a stack, so the shortcuts follow whichever stack is
    // active.
    QAction* undoAction = m_undoGroup->createUndoAction(m_window.get());
    QAction* redoAction = m_undoGroup->createRedoAction(m_window.get());
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction->setShortcut(QKeySequence::Redo);
    m_window->addAction(undoAction);
    m_window->addAction(redoAction);
    // The workspace shows every change at once and computes from the changed rows.
    m_tableModel->setChangeHandler([this] { m_modelDataController->contentChanged(); });
    // The model only passes the edit on and emits no change signal in setData. The cell is redrawn
    // through the listener that useController adds, which calls cellChanged.
    m_tableModel->setEditHandler([this](std::size_t row, const std::string& key, const std::string& value) {
        changeKeyPath(row, key, value);
    });

    connect(refresh, &QPushButton::clicked, this, &DataViewWindowController::refreshTable);
    connect(m_selectVariableMatrix, &QButtonGroup::idClicked, this, &DataViewWindowController::refreshTable);
    connect(m_clearVariableSelection, &QPushButton::clicked, this, &DataViewWindowController::deselectCells);
    connect(m_variablesBrowser, &QListWidget::itemClicked, this, &DataViewWindowController::rowSelected);
    // The rows are those every window computes from: they change one at a time with the windows' runs, and
    // while a run goes the window's controls are held.
    takePartInRuns(m_window.get());
    connect(insert, &QPushButton::clicked, this, [this] { runOneAtATime([this] { insertRow(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { runOneAtATime([this] { deleteSelectedRow(); }); });
    connect(undo, &QPushButton::clicked, this, [this] { runOneAtATime([this] { m_undoGroup->undo(); }); });
    connect(redo, &QPushButton::clicked, this, [this] { runOneAtATime([this] { m_undoGroup->redo(); }); });
    connect(m_okButton, &QPushButton::clicked, this, &DataViewWindowController::done);
    connect(m_cancelButton, &QPushButton::clicked, this, &DataViewWindowController::done);
    connect(m_saveFileButton, &QPushButton::clicked, this, &DataViewWindowController::saveModel);
    connect(m_clearEditButton, &QPushButton::clicked, this, &DataViewWindowController::clearOutput);
}

// Keeps the present controller when given null or the same one again. To stay in use, a shared
// controller must hold the very rows that loadSegmentationData is then given; otherwise that call
// replaces it with one of the window's own.
void DataViewWindowController::setModelDataController(std::shared_ptr<ModelDataController> controller) {
    if (controller && controller != m_modelDataController) useController(std::move(controller), false);
}

// Shows other rows and the text of their file. Null rows become an empty table, so m_modelData is
// set from here on. The key list in force at this moment becomes the full list that the filters
// choose from.
void DataViewWindowController::loadSegmentationData(std::shared_ptr<RowTable> rows, const QString& path) {
    m_modelData = rows ? std::move(rows) : std::make_shared<RowTable>();
    m_modelDataPath = path;
    m_fullKeyList = m_keyPathAttributes;
    if (m_modelDataController->content() != m_modelData) {
        useOwnController(m_modelData);
        // Edits of earlier rows cannot be undone on other rows.
        undoStack()->clear();
    }
    m_initialDataFlag = false;
    m_loadDataProgress->setRange(0, 0);  // spinning while the table is built
    // The rows go in before the columns are made, since createTable sizes the columns by the
    // cells' text.
    m_tableModel->setRows(m_modelData);
    createTable();

    // The first row starts selected, and the selection is passed on to the shared controller.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DataViewWindowController::tableViewSelectionDidChange, Qt::UniqueConnection);
    // Selected only after the model resets above, because a reset clears the selection. The
    // connection is already made, so this passes row 0 to the controller; being unique, it is not
    // doubled by a second load.
    if (m_tableModel->rowCount() > 0) m_tableView->selectRow(0);

    reloadBrowser();
    openSavedModel();
    m_loadDataProgress->setRange(0, 1);
}

void DataViewWindowController::tableViewSelectionDidChange() {
    std::vector<std::size_t> selected;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        selected.push_back(static_cast<std::size_t>(index.row()));
    // Qt gives the rows in no promised order, so rows 7 and 2 are handed on as 2, 7.
    std::sort(selected.begin(), selected.end());
    m_modelDataController->setSelectionIndexes(std::move(selected));
}

void DataViewWindowController::createTable() {
    m_tableModel->createColumns(m_keyPathAttributes);
    m_tableView->resizeColumnsToContents();
}

// Sorts a copy, leaving the order of m_keyPathAttributes, which createTable uses for the columns,
// as it was. Case is ignored, and keys that compare equal keep their relative order. Digits are
// compared as characters, so "var10" comes before "var2". Refilling the list drops its selection.
void DataViewWindowController::reloadBrowser() {
    QStringList keys = m_keyPathAttributes;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    m_variablesBrowser->clear();
    QFont font = m_variablesBrowser->font();
    font.setBold(true);
    font.setPointSize(12);
    for (const QString& key : keys) {
        auto* item = new QListWidgetItem(key, m_variablesBrowser);
        item->setFont(font);
        item->setForeground(Qt::blue);
    }
    m_variablesBrowser->update();
}

// The items' texts are the keys exactly as reloadBrowser wrote them, so they can be matched
// against the full key list.
QStringList DataViewWindowController::selectedBrowserTitles() const {
    QStringList titles;
    for (const QListWidgetItem* item : m_variablesBrowser->selectedItems()) titles << item->text();
    return titles;
}

void DataViewWindowController::refreshTable() {
    const int filter = m_selectVariableMatrix->checkedId();
    // Filters the full list rather than the one in force, so variables left out by an earlier
    // choice can come back. The selected titles are read here, before reloadBrowser empties the
    // list and the selection with it.
    m_keyPathAttributes =
        listed(dataview::filteredKeys(standard(m_fullKeyList), filter, standard(selectedBrowserTitles())));
    reloadBrowser();
    m_tableView->viewport()->update();
}

void DataViewWindowController::deselectCells() {
    m_variablesBrowser->clearSelection();
    // Checking the button from code does not emit idClicked, so refreshTable has to be called
    // explicitly.
    m_selectVariableMatrix->button(AllVariables)->setChecked(true);
    refreshTable();
}

// OK and Cancel both end here: edits reach the rows as they are made, so there is nothing left to
// apply, and closing takes nothing back.
void DataViewWindowController::done() {
    m_window->hide();
    m_window->close();
}

// Holds editing and saving while text is on its way, so that half a file can be neither changed
// nor saved. Each call needs a later endFilling, from the filler's `filled` signal or called
// directly.
void DataViewWindowController::beginFilling() {
    m_fileEditView->setReadOnly(true);
    m_saveFileButton->setEnabled(false);
}

void DataViewWindowController::endFilling() {
    m_fileEditView->setReadOnly(false);
    // From here on the user's own typing can be undone.
    m_fileEditView->document()->setUndoRedoEnabled(true);
    m_saveFileButton->setEnabled(true);
}

void DataViewWindowController::displayOutputAndLog(const QString& text) {
    // Comes before adopt, since the end of the filling releases the view through endFilling and
    // must not be overtaken by this lock.
    beginFilling();
    // Taken over rather than compared with the text shown: the user may have edited that.
    ReportFiller::of(m_fileEditView)->adopt(text.toStdString());
}

void DataViewWindowController::openSavedModel() {
    // Each reading takes a new number. If this one is 5 and the user clears the text, the counter
    // goes to 6 and the result carrying 5 is dropped when it arrives.
    const std::uint64_t reading = ++m_reading;
    const std::string path = m_modelDataPath.toStdString();
    std::error_code ec;
    // With an error code the size query does not throw. A file whose size cannot be had takes the
    // direct way below, where the reading itself supplies the reason for the message.
    const auto bytes = path.empty() ? 0 : std::filesystem::file_size(path, ec);
    if (path.empty() || ec || bytes <= ReportFiller::kFirstPiece) {
        // Shown whole at once.
        std::string reason = tr("no data file").toStdString();
        // `reason` is passed by reference, so what readDataFileText writes into it while the
        // arguments are evaluated is what showDataFileText sees. With no path nothing is read and
        // the text set above stands.
        showDataFileText(path.empty() ? std::nullopt : dataview::readDataFileText(path, &reason), reason);
        return;
    }
    // A long file is read off the interface thread (tens of megabytes take a second there), and then goes
    // into the view a piece at a time; the header shows meanwhile.
    displayOutputAndLog(QString::fromStdString(dataview::dataFileHeader()));
    // Locked again, as the end of the header's own filling releases the view while the file is
    // still being read.
    beginFilling();
    // The window may be gone before the reading ends. The pool thread only carries this pointer
    // along; it is tested and followed on the interface thread.
    QPointer<DataViewWindowController> self(this);
    QThreadPool::globalInstance()->start([self, path, reading] {
        std::string reason;
        // Held by a shared pointer so that copying the queued call does not copy a text of many
        // megabytes; it is moved out once, on delivery.
        auto text = std::make_shared<std::optional<std::string>>(dataview::readDataFileText(path, &reason));
        QMetaObject::invokeMethod(
            qApp,
            [self, reading, text, reason] {
                // Runs on the interface thread, where m_reading changes too, so the number needs
                // no lock.
                if (self && self->m_reading == reading) self->showDataFileText(std::move(*text), reason);
            },
            Qt::QueuedConnection);
    });
}

// Shows the text, or asks what to do when there is none. It can be entered with the view locked by
// openSavedModel or not locked at all, so both outcomes set the state themselves.
void DataViewWindowController::showDataFileText(std::optional<std::string> text, const std::string& reason) {
    if (text) {
        beginFilling();
        ReportFiller::of(m_fileEditView)->adopt(std::move(*text));
        return;
    }
    const int answer = platform::alert(
        dataviewmsg::kOpeningFailedTitle,
        filled(dataviewmsg::kOpeningFailedText, QString::fromStdString(reason)).toStdString(),
        {dataviewmsg::kCancel, dataviewmsg::kOk});
    // The answer is the index in the list of button titles: 0 is Cancel, 1 is OK. OK replaces the
    // text with the bare header; any other answer must release the view, which would otherwise
    // stay read-only after a long file failed.
    if (answer == 1)
        displayOutputAndLog(QString::fromStdString(dataview::dataFileHeader()));
    else
        endFilling();  // the text shown stays
}

// Saves the text tab as it stands, with the user's changes, in UTF-8; the table's rows are not
// written here.
void DataViewWindowController::saveModel() {
    const QString text = m_fileEditView->toPlainText();
    // Fewer than 16 characters count as nothing to save: 15 are refused, 16 go through.
    if (text.size() < 16) {
        platform::alert(dataviewmsg::kSaveErrorTitle, dataviewmsg::kSaveEmptyText, {dataviewmsg::kOK});
        return;
    }
    // Having no save panel counts as cancelling, and nothing is written.
    const std::optional<QString> path = m_savePanel ? m_savePanel() : std::nullopt;
    if (!path) return;
    // Written beside the destination and renamed, so a failed save never destroys the previous file (a
    // device or a pipe is written as it stands).
    if (const auto failure =
            platform::writeTextFileAtomically(path->toStdString(), text.toUtf8().toStdString()))
        platform::alert(dataviewmsg::kSaveErrorTitle,
                        filled(dataviewmsg::kNotSavedText, QString::fromStdString(*failure)).toStdString(),
                        {dataviewmsg::kOK});
    else
        platform::clearMessage(filled(dataviewmsg::kSavedText, *path).toStdString());
}

void DataViewWindowController::clearOutput() {
    // A file still being read or going into the view is not shown after all.
    ++m_reading;
    displayOutputAndLog(QString());
}

// Only logs the variable clicked, whether the click selected or deselected it; without a current
// item the logged name is empty.
void DataViewWindowController::rowSelected() {
    const QListWidgetItem* item = m_variablesBrowser->currentItem();
    platform::logInfo(dataviewmsg::kRowSelectedLog, item ? item->text().toStdString() : std::string());
}

void DataViewWindowController::insertObjectInStockDataAtIndex(std::vector<std::string> values,
                                                              std::size_t index) {
    // An index equal to the row count is allowed and appends: with 3 rows, 0 to 3 are valid.
    if (!m_modelData || index > m_modelData->rowCount()) return;
    // Pushing runs the command's redo at once, and that is what inserts the row; inserting it here
    // as well would add it twice.
    undoStack()->push(new InsertRowCommand(*m_tableModel, index, std::move(values)));
}

void DataViewWindowController::removeObjectFromStockDataAtIndex(std::size_t index) {
    // Unlike insertion, the index must name an existing row: with 3 rows, 0 to 2. As above, the
    // push itself does the removal.
    if (!m_modelData || index >= m_modelData->rowCount()) return;
    undoStack()->push(new RemoveRowCommand(*m_tableModel, index));
}

// Sets one cell through the controller, so that its listeners and undo registrar take part; no
// command is pushed here, unlike for whole rows.
void DataViewWindowController::changeKeyPath(std::size_t row, const std::string& key,
                                             const std::string& value) {
    // Row and key are both checked first because the value read below is dereferenced without a
    // test.
    if (!m_modelData || row >= m_modelData->rowCount() || !m_modelData->columnIndex(key)) return;
    const std::string old = *m_modelData->value(row, key);
    // An unchanged value stops here and so leaves no empty step in the undo history.
    if (old == value) return;
    m_modelDataController->setValue(row, key, value);
}

// Goes by the current index, not the selection: with several rows selected it is the one last made
// current, and a row can be current without being selected.
std::optional<std::size_t> DataViewWindowController::selectedRow() const {
    const QModelIndex current =
        m_tableView->selectionModel() ? m_tableView->selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid()) return std::nullopt;
    return static_cast<std::size_t>(current.row());
}

void DataViewWindowController::insertRow() {
    if (!m_modelData) return;
    const std::optional<std::size_t> row = selectedRow();
    // The new row goes right below the current one: with row 4 current it becomes row 5. With no
    // current row it goes to the end.
    insertObjectInStockDataAtIndex(m_modelData->newObservation(), row ? *row + 1 : m_modelData->rowCount());
}

// Removes one row, the current one, even when several are selected, and does nothing when there is
// none.
void DataViewWindowController::deleteSelectedRow() {
    if (const std::optional<std::size_t> row = selectedRow()) removeObjectFromStockDataAtIndex(*row);
}

// Has to run before the data view is first asked for; each call of the factory makes a new
// controller with a window of its own.
void registerDataViewWindow() {
    setAuxiliaryWindowFactory(AuxiliaryWindow::DataView,
                              [] { return std::make_unique<DataViewWindowController>(); });
}

}  // namespace norvatek
