/*
 * Builds the statistics workspace as Qt widgets around a DynamicStatisticsController, which holds
 * the dataset, the variable lists and the computed statistics. Control goes both ways: buttons,
 * lists and the CSV options dialog call the controller, and the controller answers through
 * services (file choosers, undo, data window, dialog) and through view hooks that refill the
 * widgets from its state. The widgets keep no copy of the data, so each refill reads the
 * controller again. The rows' edits made here and in the separate data window share one undo
 * stack. The services are handed over before the widgets exist and the hooks after, so the order
 * of the constructor's steps matters.
 */
#include "app/workspace/DynamicStatisticsPane.h"
#include "app/workspace/TransformationPanelView.h"
#include "app/workspace/StatisticsTestsPanel.h"

#include "app/dataview/DataViewWindowController.h"
#include "app/dataview/RowEditCommands.h"
#include "app/shell/ElidedLabel.h"
#include "app/shell/FileDialogs.h"
#include "app/shell/ListRows.h"
#include "app/shell/PanelChoice.h"
#include "app/shell/ReadableFields.h"
#include "app/shell/ReadableTables.h"
#include "app/shell/ScrollableColumn.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/shell/WindowLayout.h"
#include "app/shell/WindowRun.h"
#include "app/workspace/RowTableModel.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "workspace/Notifications.h"
#include "textwindows/TextProcessController.h"

#include <filesystem>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace norvatek {
namespace {

using Browser = DynamicStatisticsController::Browser;

QString toQText(const std::string& value) {
    return QString::fromStdString(value);
}

// Counts show as whole numbers, the other statistics with ten significant digits, rounded further to
// the column when it is narrower (the tooltip holds the full value).
QString statisticText(const std::string& label, double value) {
    // The label is compared whole, colon included, so these texts must match the ones
    // keyStatistics() returns, which showStatistics passes in. A label that matches none of them
    // gets the ten-digit form: a sample size of 120 shows as 120, while 1/3 shows as 0.3333333333.
    const bool count = label == "Mode:" || label == "Distinct Values:" || label == "Sample Size:" ||
                       label == "Missing Values:";
    return count ? QString::number(static_cast<qlonglong>(value)) : QString::number(value, 'g', 10);
}

// Makes an empty read-only table with the given column headers; the rows come later, from
// showLists and showStatistics. Single selection is just the starting point: buildVariables
// changes it to extended selection and buildStatistics to none.
QTableWidget* makeTable(const QString& name, const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    showRowsWhole(table, kRowsShown, false);
    showNumbersWhole(table);
    return table;
}

QLineEdit* readOnlyField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

}  // namespace

// ---- The import panel -------------------------------------------------------------------------------------

CsvImportPanel::CsvImportPanel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("_csvDataOptionsPanel"));
    setWindowTitle(tr("CSV Import Options"));
    auto* form = new QFormLayout;
    // The position in this list is the field's identity: setFields, setOptionsOnly and fields()
    // reach the line edits by index alone. A row that is moved or inserted here must be moved in
    // all three, or one option's text ends up in another.
    const std::pair<const char*, QString> rows[] = {
        {"_csvNominalField", tr("Nominal columns (range):")},
        {"_csvStringField", tr("String columns (range):")},
        {"_csvDateAttributesField", tr("Date columns (range):")},
        {"_csvDateFormatField", tr("Date format:")},
        {"_csvMissingValueField", tr("Missing value:")},
        {"_csvStringEncloseField", tr("String enclosures:")},
        {"_csvFieldSeparatorsField", tr("Field separators:")},
    };
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QString::fromLatin1(rows[i].first));
        form->addRow(rows[i].second, m_fields[i]);
    }
    // Wide enough for the default date format and a range list or two whole.
    const int wide = m_fields[3]->fontMetrics().horizontalAdvance(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSXXX")) + 16;
    // One common minimum width, measured from a sample date format in the field's own font plus 16
    // pixels, keeps the fields aligned whatever each one holds.
    for (QLineEdit* field : m_fields) field->setMinimumWidth(wide);
    m_fields[6]->setPlaceholderText(tr(", ; or tab (\\t)"));
    m_fields[6]->setToolTip(tr("The characters between the fields, e.g. ; or \\t for a tab. Empty: \",\", \";\" and "
                               "tab, or \";\" alone for a file a spreadsheet saved with the comma as decimal mark."));
    m_decimalMark = new QComboBox(this);
    m_decimalMark->setObjectName(QStringLiteral("_csvDecimalMarkField"));
    // setFields selects the decimal mark by position, 0 for the point and 1 for the comma, while
    // fields() reads it back as text, so both the order and the texts matter.
    m_decimalMark->addItems({QStringLiteral("."), QStringLiteral(",")});
    form->addRow(tr("Decimal mark:"), m_decimalMark);
    m_note = new QLabel(tr("How CSV files are read, kept as CSV or made Zorid."), this);
    m_note->setObjectName(QStringLiteral("csvOptionsNote"));
    m_note->setWordWrap(true);
    // Hidden until setOptionsOnly(true) shows it, since the text is meant for the options-only use
    // of the dialog.
    m_note->hide();
    // The buttons are not tied to the dialog's accept or reject here. The pane connects them to
    // the controller, and the dialog is hidden through one of the pane's view hooks.
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_reset = buttons->addButton(tr("Reset"), QDialogButtonBox::ResetRole);
    m_ok->setObjectName(QStringLiteral("_csvDataOptionsOK"));
    m_cancel->setObjectName(QStringLiteral("_csvDataOptionsCancel"));
    m_reset->setObjectName(QStringLiteral("_csvDataOptionsReset"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Writes the seven texts in the index order of the constructor's rows. What the user has typed but
// not confirmed is overwritten.
void CsvImportPanel::setFields(const CsvImportFields& fields) {
    const std::string* values[] = {&fields.nominal,    &fields.string,       &fields.dateAttributes,
                                   &fields.dateFormat, &fields.missingValue, &fields.enclose,
                                   &fields.separators};
    for (std::size_t i = 0; i < m_fields.size(); ++i) m_fields[i]->setText(toQText(*values[i]));
    // Every mark other than a comma, an empty one included, shows as the point.
    m_decimalMark->setCurrentIndex(fields.decimalMark == "," ? 1 : 0);
}

// Switches the one dialog between its two uses, importing a file and just setting options. In the
// second the missing value (4), the field separators (6) and the decimal mark stay editable. The
// disabled fields keep their text, and fields() still returns it.
void CsvImportPanel::setOptionsOnly(bool optionsOnly) {
    setWindowTitle(optionsOnly ? tr("CSV Options") : tr("CSV Import Options"));
    m_note->setVisible(optionsOnly);
    // The loader's own options: the ranges, the date format and the enclosures.
    for (std::size_t i : {0U, 1U, 2U, 3U, 5U}) m_fields[i]->setEnabled(!optionsOnly);
}

// The reverse of setFields. The values fill CsvImportFields by position, and nearly all of them
// are plain strings of the same type, so a changed member order would still compile and silently
// swap options.
CsvImportFields CsvImportPanel::fields() const {
    const auto value = [this](std::size_t i) { return m_fields[i]->text().toStdString(); };
    return {value(0), value(1), value(2), value(3), value(4), value(5), value(6),
            m_decimalMark->currentText().toStdString()};
}

// ---- The pane ---------------------------------------------------------------------------------------------

WorkspaceServices DynamicStatisticsPane::makeServices() {
    // Runs in the constructor's initializer list, before the undo stack and the import panel are
    // created. The functions capture the pane and look up those members when called, so none that
    // uses them may be called until the constructor's body has made them.
    WorkspaceServices services;
    services.copyDatabaseIfNeeded = [] { VozazovStatAppDelegate::copyDatabaseIfNeeded(); };
    services.getDBPath = [] { return VozazovStatAppDelegate::getDBPath(); };
    services.openFile = [this] {
        return panelChoice(chooseFileToOpen(this, tr("Open Data")));
    };
    services.saveFile = [this]() -> std::optional<std::string> {
        const QString path = chooseFileToSave(this, tr("Save Data"));
        // A cancelled chooser gives an empty path, which is passed on as no path at all, so that
        // it isn't taken for a file name.
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    services.registerUndo = [this](const std::string& name, std::function<void()> undo,
                                   std::function<void()> redo) {
        // The step goes on the pane's own stack, the same one fillDataView gives to the data
        // window, so undo runs in one order across both.
        registerDoneStep(*m_undoStack, name, std::move(undo), std::move(redo));
    };
    services.clearUndo = [this] { m_undoStack->clear(); };
    services.showDataView = [this](std::shared_ptr<RowTable> rows, const std::string& path) {
        // The last argument brings the window to the front, as the user asked to see the data;
        // refreshOpenDataView passes false instead.
        fillDataView(std::move(rows), path, true);
    };
    // The text module's dataset, adopted on "TextDataLoadedNotification".
    services.textModelData = [] { return TextProcessController::getModelData(); };
    services.showImportPanel = [this] {
        // The fields are refilled from the controller at each opening, so text left from a
        // cancelled visit doesn't come back. show() returns at once: the answer arrives later,
        // through the button handlers connected in the constructor.
        m_importPanel->setFields(m_controller.csvFields());
        m_importPanel->setOptionsOnly(m_controller.csvPanelForOptionsOnly());
        m_importPanel->show();
        m_importPanel->raise();
    };
    return services;
}

DynamicStatisticsPane::DynamicStatisticsPane(QWidget* parent)
    : QWidget(parent), m_controller(makeServices()) {
    setObjectName(QStringLiteral("statisticsWorkspace"));
    // The import panel and the undo stack come first because the services already given to the
    // controller use them through these members.
    m_importPanel = new CsvImportPanel(this);
    m_undoStack = new QUndoStack(this);
    // Undo and Redo of the rows' edits while the focus is in the pane.
    QAction* undoAction = m_undoStack->createUndoAction(this);
    QAction* redoAction = m_undoStack->createRedoAction(this);
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction->setShortcut(QKeySequence::Redo);
    // A shortcut works only once its action belongs to a widget, hence addAction. Limiting it to
    // the pane and its children keeps Undo from clashing with the same keys elsewhere in the
    // window.
    for (QAction* action : {undoAction, redoAction}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }

    m_model = new RowTableModel(m_controller.sharedModelData(), this);
    m_dataTable = new QTableView(this);
    m_dataTable->setObjectName(QStringLiteral("dataTable"));
    m_dataTable->setModel(m_model);
    // Fixed row heights keep a view of many rows from measuring each one.
    showRowsWhole(m_dataTable);
    m_dataTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_dataTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    showNumbersWhole(m_dataTable);

    // Above: the dataset, its rows, its variables and the statistics of one of them, each table tall
    // enough for a dozen rows. Below: the tests and transformations, their output and the charts.
    auto* top = new QSplitter(Qt::Horizontal, this);
    top->setObjectName(QStringLiteral("workspaceTopSplit"));
    top->setChildrenCollapsible(false);
    top->addWidget(scrollableColumn(buildDatasetBox(), top));
    top->addWidget(m_dataTable);
    // This sets m_variablesTable, which the transformation panel below receives as a pointer;
    // building that panel earlier would hand it a null table.
    top->addWidget(buildVariables());
    top->addWidget(buildStatistics());
    // Only the rows' table, at index 1, takes the extra width when the window grows; the other
    // three keep the width they have.
    top->setStretchFactor(0, 0);
    top->setStretchFactor(1, 1);
    top->setStretchFactor(2, 0);
    top->setStretchFactor(3, 0);
    top->setSizes({300, 600, 190, 290});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* vertical = new QSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("workspaceSplit"));
    vertical->setChildrenCollapsible(false);
    vertical->addWidget(top);
    // The browsers are built here and placed by the tests panel. They must exist before the first
    // showLists call further down, which fills them through m_browsers.
    auto* tests = new StatisticsTestsPanel(
        *this, buildBrowsers(), new TransformationPanelView(m_controller, m_variablesTable, this), vertical);
    vertical->addWidget(tests);
    // The tables take the height they need; the rest goes to the tests, the output and the charts.
    vertical->setStretchFactor(0, 0);
    vertical->setStretchFactor(1, 1);
    // The second number is simply larger than a window is likely to be. QSplitter fits the sizes
    // to the space there is, and as the children can't collapse, the upper part stays at its
    // minimum height and the lower one gets the remainder.
    vertical->setSizes({top->minimumSizeHint().height(), 10000});
    layout->addWidget(vertical);
    rememberSplit(top);
    rememberSplit(vertical);
    rememberSplit(tests->outputSplit());

    connect(m_importPanel->okButton(), &QPushButton::clicked, this, [this] {
        // The typed values must be in the controller before csvOk, which takes no arguments and so
        // can't be given them in the call.
        m_controller.csvFields() = m_importPanel->fields();
        runOneAtATime([this] { m_controller.csvOk(); });
    });
    connect(m_importPanel->cancelButton(), &QPushButton::clicked, this, [this] { m_controller.csvCancel(); });
    connect(m_importPanel->resetButton(), &QPushButton::clicked, this, [this] {
        // The controller resets its values first and the panel then shows them; the other way
        // round would leave the old text on screen.
        m_controller.csvReset();
        m_importPanel->setFields(m_controller.csvFields());
    });

    // The hooks are matched by position: dataset, lists, statistics, hiding the import panel, and
    // an edit of the rows. They are set only now because each one touches widgets made above.
    m_controller.setViewHooks({[this] { showDataset(); }, [this] { showLists(); },
                               [this] { showStatistics(); }, [this] { m_importPanel->hide(); },
                               [this] {
                                   // An edit keeps the table's place and selection.
                                   m_model->refresh();
                                   // The edit hook updates the observation count alone; the name,
                                   // the number of variables and the lists are left to the other
                                   // hooks.
                                   m_dataSetSize->setText(
                                       QString::number(m_controller.datasetInformation().size));
                               }});
    // The three calls after this one fill the widgets for the first time, whether or not the
    // controller has called the hooks while waking. The dataset goes first and the statistics
    // last, so statisticsShown is emitted when the rest is in place.
    m_controller.awakeFromNib();
    showDataset();
    showLists();
    showStatistics();
    // The workspace's tests, loads and transformations run one at a time with every other window's runs:
    // during any run its controls, and those of its import panel (a window of its own), are held.
    takePartInRuns(this);
    takePartInRuns(m_importPanel);
    // The observer is registered under this pane's address and calls into it, so the destructor
    // has to remove it.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification&) { refreshOpenDataView(); });
}

DynamicStatisticsPane::~DynamicStatisticsPane() {
    // Cuts the ways back into the pane before its parts go. No notification can then start a
    // refresh, and the emptied hooks keep the controller from reaching widgets while it is
    // destroyed. The data window goes last but still in this body, while the controller and the
    // undo stack it was given exist.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_controller.setViewHooks({});
    m_dataViewController.reset();
}

// Fills the data window, creating it at the first use and reusing it afterwards. With `raise`
// false the contents change but the window is neither shown nor brought forward, so a background
// refresh doesn't take the focus from what the user is doing.
void DynamicStatisticsPane::fillDataView(std::shared_ptr<RowTable> rows, const std::string& path, bool raise) {
    if (!m_dataViewController) {
        m_dataViewController = std::make_unique<DataViewWindowController>();
        // One history of the rows' edits, whichever window makes or undoes them.
        m_dataViewController->setUndoStack(m_undoStack);
    }
    // Set at every call and not just at creation, since the current dataset may be another one
    // than last time. The model controller and the key attributes go in before the rows, so that
    // the rows are loaded against the dataset they belong to.
    m_dataViewController->setModelDataController(m_controller.currentDataset()->modelDataController());
    QStringList keys;
    for (const auto& key : m_controller.keyPathAttributes()) keys << toQText(key);
    m_dataViewController->setKeyPathAttributes(keys);
    m_dataViewController->loadSegmentationData(std::move(rows), toQText(path));
    if (!raise) return;
    m_dataViewController->window()->show();
    m_dataViewController->window()->raise();
    m_dataViewController->window()->activateWindow();
}

void DynamicStatisticsPane::refreshOpenDataView() {
    // A window that was never made or has been closed is left alone; it gets current rows when the
    // showDataView service next fills it.
    if (!m_dataViewController || !m_dataViewController->window() || !m_dataViewController->window()->isVisible())
        return;
    const auto& current = *m_controller.currentDataset();
    // A dataset without a path is passed on with an empty one.
    fillDataView(current.modelData(), current.modelDataPath() ? *current.modelDataPath() : std::string(), false);
}

void DynamicStatisticsPane::showData() {
    // The window isn't opened here. It is brought up through the showDataView service, which the
    // controller was given in makeServices.
    m_controller.loadData();
}

QWidget* DynamicStatisticsPane::buildDatasetBox() {
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(tr("Dataset"), column);
    auto* grid = new QGridLayout(box);
    // A long name (a text run's dataset is named after every option of its filter) is cut in the box and
    // whole in its tip: shown whole, it widened the box and squeezed the tables beside it.
    m_dataSetName = new ElidedLabel(box);
    m_dataSetName->setObjectName(QStringLiteral("dataSetName"));
    m_dataSetNumberVariables = new QLabel(box);
    m_dataSetNumberVariables->setObjectName(QStringLiteral("dataSetNumberVariables"));
    m_dataSetSize = new QLabel(box);
    m_dataSetSize->setObjectName(QStringLiteral("dataSetSize"));
    grid->addWidget(new QLabel(tr("Name:"), box), 0, 0);
    grid->addWidget(m_dataSetName, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Variables:"), box), 1, 0);
    grid->addWidget(m_dataSetNumberVariables, 1, 1);
    grid->addWidget(new QLabel(tr("Observations:"), box), 1, 2);
    grid->addWidget(m_dataSetSize, 1, 3);

    m_dataHasVariableNamesButton = new QCheckBox(tr("First row holds the variable names"), box);
    m_dataHasVariableNamesButton->setObjectName(QStringLiteral("dataHasVariableNamesButton"));
    // Set before the signal is connected, so showing the controller's present value doesn't send
    // it back as if the user had changed it.
    m_dataHasVariableNamesButton->setChecked(m_controller.dataHasVariableNames());
    connect(m_dataHasVariableNamesButton, &QCheckBox::toggled, this,
            [this](bool on) { m_controller.setDataHasVariableNames(on); });
    grid->addWidget(m_dataHasVariableNamesButton, 2, 0, 1, 4);

    const auto button = [box](const char* name, const QString& title) {
        auto* b = new QPushButton(title, box);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto* load = button("loadDataButton", tr("Load CSV..."));
    m_refreshDataButton = button("refreshDataButton", tr("Reload"));
    auto* zorid = button("loadZoridButton", tr("Load Zorid..."));
    auto* save = button("saveDataButton", tr("Save Copy..."));
    auto* show = button("showDataButton", tr("Show Data..."));
    auto* options = button("csvOptionsButton", tr("CSV Options..."));
    options->setToolTip(tr("How CSV files are read: field separators, decimal mark, missing value"));
    connect(options, &QPushButton::clicked, this, [this] { m_controller.csvOptions(); });
    connect(show, &QPushButton::clicked, this, &DynamicStatisticsPane::showData);
    // A load replaces the rows every window computes from: one at a time with the other windows' runs.
    connect(load, &QPushButton::clicked, this,
            [this] { runOneAtATime([this] { m_controller.loadExistingDataModel(); }); });
    connect(m_refreshDataButton, &QPushButton::clicked, this,
            [this] { runOneAtATime([this] { m_controller.loadExistingDataModelThroughPath(); }); });
    connect(zorid, &QPushButton::clicked, this, [this] { runOneAtATime([this] { m_controller.loadZoridFormat(); }); });
    connect(save, &QPushButton::clicked, this, [this] { m_controller.saveDataModel(); });
    // Six buttons in two rows, so that the dataset and the chosen variable fit the tables' height.
    auto* loading = new QHBoxLayout;
    loading->addWidget(load);
    loading->addWidget(m_refreshDataButton);
    loading->addWidget(zorid);
    auto* keeping = new QHBoxLayout;
    keeping->addWidget(save);
    keeping->addWidget(show);
    keeping->addWidget(options);
    grid->addLayout(loading, 3, 0, 1, 4);
    grid->addLayout(keeping, 4, 0, 1, 4);
    grid->setVerticalSpacing(4);
    columnLayout->addWidget(box);

    // The variable whose statistics are shown.
    auto* chosen = new QGroupBox(tr("Selected variable"), column);
    auto* fields = new QGridLayout(chosen);
    m_variableNameField = readOnlyField(QStringLiteral("variableNameField"), chosen);
    m_measurementField = readOnlyField(QStringLiteral("measurementField"), chosen);
    m_sampleSizeField = readOnlyField(QStringLiteral("sampleSizeField"), chosen);
    m_missingField = readOnlyField(QStringLiteral("missingField"), chosen);
    // Wide enough for that word in the field's own font, with 12 pixels over for the margins.
    m_measurementField->setMinimumWidth(
        m_measurementField->fontMetrics().horizontalAdvance(QStringLiteral("RELATIONAL")) + 12);
    for (QLineEdit* field : {m_variableNameField, m_measurementField, m_sampleSizeField, m_missingField})
        keepTextWhole(field);
    // The chooser of the variable whose statistics the table beside shows, and what is said of them; here
    // rather than above that table, which then takes only the height of its rows.
    m_comboHistVariables = new QComboBox(chosen);
    m_comboHistVariables->setObjectName(QStringLiteral("comboHistVariables"));
    // activated fires when the user picks an entry, not when code sets the index, so the updates
    // in showLists and showStatistics don't come back here as choices. The index passed on is a
    // position in the controller's comboHistVariables() items, the list showLists fills the box
    // from.
    connect(m_comboHistVariables, &QComboBox::activated, this, [this](int index) {
        m_controller.selectHistogramVariable(static_cast<std::size_t>(index));
        highlightShownVariable();
    });
    fields->addWidget(new QLabel(tr("Statistics of:"), chosen), 0, 0);
    fields->addWidget(m_comboHistVariables, 0, 1, 1, 3);
    fields->addWidget(new QLabel(tr("Variable:"), chosen), 1, 0);
    fields->addWidget(m_variableNameField, 1, 1);
    fields->addWidget(new QLabel(tr("Kind:"), chosen), 1, 2);
    fields->addWidget(m_measurementField, 1, 3);
    fields->addWidget(new QLabel(tr("Sample size:"), chosen), 2, 0);
    fields->addWidget(m_sampleSizeField, 2, 1);
    fields->addWidget(new QLabel(tr("Missing:"), chosen), 2, 2);
    fields->addWidget(m_missingField, 2, 3);
    fields->setVerticalSpacing(4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    m_statisticsNote = new QLabel(chosen);
    m_statisticsNote->setObjectName(QStringLiteral("statisticsNote"));
    m_statisticsNote->setWordWrap(true);
    fields->addWidget(m_statisticsNote, 3, 0, 1, 4);
    columnLayout->addWidget(chosen);
    columnLayout->addStretch(1);
    return column;
}

// Builds the four lists and the row of buttons that move variables between them. The index order
// here, All, Sample 1, Sample 2, Group, is the one browser() relies on; a change in one needs the
// same change in the other.
QWidget* DynamicStatisticsPane::buildBrowsers() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const char* names[] = {"modelVariablesBrowserAll", "modelVariablesBrowserOne", "modelVariablesBrowserTwo",
                           "groupVariablesBrowser"};
    const QString titles[] = {tr("All"), tr("Sample 1"), tr("Sample 2"), tr("Group")};
    for (std::size_t i = 0; i < m_browsers.size(); ++i) {
        m_browsers[i] = new QListWidget(box);
        m_browsers[i]->setObjectName(QString::fromLatin1(names[i]));
        m_browsers[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        QFont bold = m_browsers[i]->font();
        bold.setBold(true);
        m_browsers[i]->setFont(bold);
        m_browsers[i]->setStyleSheet(QStringLiteral("QListWidget { color: blue; }"));
        // Measured after the bold font is set, so it allows for four lines of the font in use:
        // with a font 16 pixels high the list is at least 64 pixels high.
        m_browsers[i]->setMinimumHeight(4 * m_browsers[i]->fontMetrics().height());
        grid->addWidget(new QLabel(titles[i], box), 0, static_cast<int>(i));
        grid->addWidget(m_browsers[i], 1, static_cast<int>(i));
    }
    grid->setRowStretch(1, 1);
    // The six buttons in one row, so that the browsers keep their height on a small screen.
    auto* buttons = new QGridLayout;
    // The helper captures the local layout and box by reference and must not outlive this
    // function. The action is different: connect stores its own copy, which captures just the pane
    // and reads the selection at the moment of the click.
    const auto add = [&](int at, const char* name, const QString& title, auto action) {
        auto* b = new QPushButton(title, box);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b, 0, at);
    };
    add(0, "xVariablesButton", tr("Sample 1"),
        [this] { m_controller.xVariables(selectedNames(Browser::All)); });
    add(1, "yVariablesButton", tr("Sample 2"),
        [this] { m_controller.yVariables(selectedNames(Browser::All)); });
    add(2, "groupVariablesButton", tr("Group"),
        [this] { m_controller.groupVariables(selectedNames(Browser::All)); });
    // One click takes the names marked in both sample lists, each passed separately, so the
    // controller can tell which sample to take a name from.
    add(3, "removeVariableButton", tr("Remove"),
        [this] { m_controller.removeModelVariables(selectedNames(Browser::X), selectedNames(Browser::Y)); });
    add(4, "removeGroupingButton", tr("Remove Group"),
        [this] { m_controller.removeGroupVariables(selectedNames(Browser::Group)); });
    add(5, "resetBrowserButton", tr("Reset"), [this] { m_controller.resetBrowsers(); });
    grid->addLayout(buttons, 2, 0, 1, 4);
    return box;
}

QWidget* DynamicStatisticsPane::buildVariables() {
    m_variablesTable = makeTable(QStringLiteral("variablesTable"), {tr("#"), tr("Variable")}, this);
    connect(m_variablesTable, &QTableWidget::itemSelectionChanged, this, [this] {
        // Rows are filled in the order of variablesDict(), so the row number is the variable's
        // index; sorting the table would break this. An empty selection is ignored and the last
        // statistics stay. With several rows selected the first one Qt lists counts, which need
        // not be the topmost.
        const auto rows = m_variablesTable->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            m_controller.selectVariablesTableRow(static_cast<std::size_t>(rows.front().row()));
    });
    // Several variables are transformed at once.
    m_variablesTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_variablesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return m_variablesTable;
}

QWidget* DynamicStatisticsPane::buildStatistics() {
    m_statisticsTable = makeTable(QStringLiteral("statisticsTable"), {tr("Statistic"), tr("Value")}, this);
    // The rows are for reading alone; no action depends on a chosen statistic.
    m_statisticsTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_statisticsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return m_statisticsTable;
}

// Maps a browser to its list by the index order of buildBrowsers. Keys has no list in this pane
// and gives null, so callers that use the result directly must pass one of the other four.
QListWidget* DynamicStatisticsPane::browser(Browser which) const {
    switch (which) {
        case Browser::All:
            return m_browsers[0];
        case Browser::X:
            return m_browsers[1];
        case Browser::Y:
            return m_browsers[2];
        case Browser::Group:
            return m_browsers[3];
        case Browser::Keys:
            return nullptr;
    }
    return nullptr;
}

// Gives the marked names in the order Qt reports them, which need not be the order on screen, and
// an empty vector when nothing is marked. `which` must not be Keys, as the list is used without a
// null check.
std::vector<std::string> DynamicStatisticsPane::selectedNames(Browser which) const {
    std::vector<std::string> names;
    for (const QListWidgetItem* item : browser(which)->selectedItems())
        names.push_back(item->text().toStdString());
    return names;
}

void DynamicStatisticsPane::showDataset() {
    // The table model is reloaded before row 0 is selected below; otherwise the selection would be
    // made on the old rows and lost or misplaced by the reload.
    m_model->reload();
    const DatasetInformation& information = m_controller.datasetInformation();
    m_dataSetName->setFullText(toQText(information.name));
    m_dataSetNumberVariables->setText(QString::number(information.variables));
    m_dataSetSize->setText(QString::number(information.size));
    // Skipped for a dataset without rows, where there is no row 0 to select.
    if (m_controller.modelData().rowCount() > 0) m_dataTable->selectRow(0);
}

void DynamicStatisticsPane::showLists() {
    {
        // Shrinking the table can drop selected rows and so report a changed selection. Unblocked,
        // that would call selectVariablesTableRow with a row of a half-filled table.
        const QSignalBlocker blocker(m_variablesTable);
        const auto& variables = m_controller.variablesDict();
        m_variablesTable->setRowCount(static_cast<int>(variables.size()));
        for (std::size_t i = 0; i < variables.size(); ++i) {
            // The table owns its items and deletes the one it replaces, so the cells can be set
            // anew at each call. The number shown starts at 0 and equals the variable's index.
            m_variablesTable->setItem(static_cast<int>(i), 0, new QTableWidgetItem(QString::number(i)));
            m_variablesTable->setItem(static_cast<int>(i), 1, new QTableWidgetItem(toQText(variables[i])));
        }
    }
    {
        const QSignalBlocker blocker(m_comboHistVariables);
        QStringList items;
        for (const auto& name : m_controller.comboHistVariables().items) items << toQText(name);
        showRows(m_comboHistVariables, items);
        // Without a selected variable the box keeps the index that showRows left it with.
        if (const auto selected = m_controller.comboHistVariables().selected)
            m_comboHistVariables->setCurrentIndex(static_cast<int>(*selected));
    }
    // The rows are those of the new variables: the highlight left from the last ones would name another.
    highlightShownVariable();
    // Keys is left out because browser() has no list for it.
    for (const Browser which : {Browser::All, Browser::X, Browser::Y, Browser::Group}) {
        QStringList rows;
        for (const auto& name : m_controller.browserRows(which)) rows << toQText(name);
        // Filled anew (a selection of the rows before names none of these).
        browser(which)->clear();
        showRows(browser(which), rows);
    }
}

// Marks the row of the variable whose statistics are shown. The row is found by name and not by
// position, since the chooser's items need not match the table's: with items age, income, the
// second one chosen, and variables id, age, income, it is row 2 that gets marked.
void DynamicStatisticsPane::highlightShownVariable() {
    // Blocks the table's own signal, so this highlight isn't taken for a user's selection and sent
    // to the controller. The selection model's signals still pass, which lets the view repaint.
    const QSignalBlocker blocker(m_variablesTable);
    QItemSelectionModel* selection = m_variablesTable->selectionModel();
    // Cleared before the checks below, so when no variable is chosen, the index is out of range or
    // the name isn't in the table, no stale highlight remains.
    selection->clear();
    const ChoiceList& shown = m_controller.comboHistVariables();
    if (!shown.selected || *shown.selected >= shown.items.size()) return;
    const auto& variables = m_controller.variablesDict();
    const auto row = std::find(variables.begin(), variables.end(), shown.items[*shown.selected]);
    if (row == variables.end()) return;
    const QModelIndex index = m_variablesTable->model()->index(static_cast<int>(row - variables.begin()), 0);
    // The Rows flag widens the one cell to its whole row. Setting the current index too makes the
    // arrow keys go on from this row.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Refills the statistics table, the chooser and the fields of the selected variable. The labels
// fix the rows and their order, and values are looked up by label. The selection in the variables
// table is left as it is, so several rows picked for a transformation aren't reduced to one.
void DynamicStatisticsPane::showStatistics() {
    const auto& labels = DynamicStatisticsController::keyStatistics();
    const auto& values = m_controller.statisticsDict();
    m_statisticsTable->setRowCount(static_cast<int>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto it = values.find(labels[i]);
        // A statistic the controller has no value for keeps its row, with an empty cell and no
        // tip, so a missing result can't be mistaken for zero.
        const QString value = it == values.end() ? QString() : statisticText(labels[i], it->second);
        m_statisticsTable->setItem(static_cast<int>(i), 0, new QTableWidgetItem(toQText(labels[i])));
        auto* item = new QTableWidgetItem(value);
        // Seventeen significant digits are enough to give back the exact double: 1/3 reads
        // 0.3333333333 in the cell and 0.33333333333333331 in the tip.
        if (it != values.end()) item->setToolTip(QString::number(it->second, 'g', 17));
        m_statisticsTable->setItem(static_cast<int>(i), 1, item);
    }
    {
        // The variable may have been chosen in the variables table, so the box is brought into
        // line with it, quietly.
        const QSignalBlocker blocker(m_comboHistVariables);
        if (const auto selected = m_controller.comboHistVariables().selected)
            m_comboHistVariables->setCurrentIndex(static_cast<int>(*selected));
    }
    m_variableNameField->setText(toQText(m_controller.variableNameField()));
    m_measurementField->setText(toQText(m_controller.measurementField()));
    m_sampleSizeField->setText(toQText(m_controller.sampleSizeField()));
    m_missingField->setText(toQText(m_controller.missingField()));
    m_statisticsNote->setText(toQText(m_controller.statisticsNote()));
    // An empty note is hidden, so it takes no room in the box.
    m_statisticsNote->setVisible(!m_controller.statisticsNote().empty());
    // Emitted last, so that receivers find the table and all the fields already up to date.
    emit statisticsShown();
}

// Puts a new pane into the page and returns it, or returns null for a null page. The pane belongs
// to its Qt parent, so the caller must not delete it. The tab widget is looked for among the
// page's direct children; one of the same name nested deeper isn't used.
DynamicStatisticsPane* addStatisticsWorkspace(QWidget* page) {
    if (!page) return nullptr;
    // The page's module tabs (the distribution explorer's among them) when it has them, else the page.
    auto* tabs =
        page->findChild<QTabWidget*>(QStringLiteral("statisticalInferenceTabs"), Qt::FindDirectChildrenOnly);
    if (!tabs) {
        auto* pane = new DynamicStatisticsPane(page);
        // A widget can have just one layout, so an existing one is used and a new one is made only
        // when there is none.
        if (!page->layout()) new QVBoxLayout(page);
        page->layout()->addWidget(pane);
        return pane;
    }
    auto* pane = new DynamicStatisticsPane(tabs);
    tabs->insertTab(0, pane, QObject::tr("Statistics"));
    // Inserting a tab before the current one leaves the earlier page in front, with its index
    // moved up by one, so the new tab has to be chosen explicitly.
    tabs->setCurrentIndex(0);
    return pane;
}

}  // namespace norvatek
