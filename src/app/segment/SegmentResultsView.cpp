/*
 * Shows the company records of a SegmentController as an editable table, a browser of named lists
 * and four charts, and passes loads, deletions, saves and selections back to it. The controller's
 * changed hook leads the other way: it reloads the table and the selector and recomputes the chart
 * data. The charts are first drawn when the view is first shown; until then only their data is
 * renewed. Deletions are commands on an undo stack that name rows by position, so loading other
 * records has to clear that stack. Two flags, m_showing and m_fillingBrowser, keep the view's own
 * writes to its widgets from being taken for the user's input.
 */
#include "app/segment/SegmentResultsView.h"

#include "app/shell/ChartAxes.h"
#include "app/shell/FileDialogs.h"
#include "app/shell/ReadableTables.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColumnView>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableView>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <set>

namespace norvatek {
namespace {

// The position of a name here is also the number that data() and setData() cast to
// MixModelStock::Field. Reordering these names alone would put the headers over the wrong values.
constexpr const char* kColumns[] = {"identifier",       "name",          "marketCap",
                                    "ltDebtEqtyPct",    "totDebtEqtyPct", "returnEqty5Yr",
                                    "returnEqtyCurrYear", "netIncomeGrowth5Yr", "revenueIncomeGrowth5Yr",
                                    "stockSegment"};

// Deleting company rows, undone by putting them back where they were.
class DeleteStocksCommand : public QUndoCommand {
public:
    // Each row must be a valid position in the controller's records at this moment. The command
    // keeps a shared pointer to each record, so a deleted one lives on for undo() with the edits
    // made to it.
    DeleteStocksCommand(SegmentController& controller, SegmentTableModel& model, std::vector<std::size_t> rows)
        : QUndoCommand(QStringLiteral("Delete Stock")), m_controller(controller), m_model(model) {
        // Ascending order is what lets redo() work from the back and undo() from the front.
        std::sort(rows.begin(), rows.end());
        for (std::size_t row : rows) m_rows.emplace_back(row, controller.segmentData()[row]);
    }
    void redo() override {
        // Removing a row moves up those beneath it, hence the highest goes first. With rows 2 and
        // 5, taking out 5 leaves 2 in place, whereas taking out 2 first would turn the old row 5
        // into row 4.
        for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) m_controller.removeObject(it->first);
        m_model.reload();
    }
    void undo() override {
        // Lowest first, the reverse of redo(): once row 2 is back, position 5 is again the place
        // the other record was taken from.
        for (const auto& [row, record] : m_rows) m_controller.insertObject(record, row);
        m_model.reload();
    }

private:
    SegmentController& m_controller;
    SegmentTableModel& m_model;
    // Position before the deletion and the record that stood there, in ascending order of
    // position.
    std::vector<std::pair<std::size_t, std::shared_ptr<MixModelStock>>> m_rows;
};

// The theme is set before anything else because applying one overwrites colours already chosen.
// The chart has no parent yet; drawCharts() hands it on to one of the views.
QChart* makeChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// Indexed by the number of the bar chart, 0 to 2, as are the y titles below. The chart with number
// c is shown in m_views[c + 1], since view 0 holds the pie.
const char* const kBarTitles[] = {"Segments Changes in Value", "Segments Values and Moving Averages",
                                  "Segments Ratio Metrics Value"};
const char* const kYTitles[] = {"Change", "Stock Value ($)", "Ratio"};

}  // namespace

// ---- Table model ---------------------------------------------------------------------------------------

SegmentTableModel::SegmentTableModel(SegmentController& controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller) {}

// The model keeps no rows of its own but counts the controller's each time, so a change in the
// number of records has to be followed by reload(). A valid parent is a cell, which has no
// children in a table.
int SegmentTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_controller.segmentData().size());
}

int SegmentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
}

// The edit role gives the same text as the display role, so that an editor opens with the value
// the cell shows.
QVariant SegmentTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const auto& rows = m_controller.segmentData();
    // The records can shrink in the controller before the table is reloaded, and an index from
    // before then may point past their end.
    if (index.row() >= static_cast<int>(rows.size())) return {};
    return QString::fromStdString(rows[static_cast<std::size_t>(index.row())]->value(
        static_cast<MixModelStock::Field>(index.column())));
}

// Rows are numbered from 1 for the reader, while the model's own rows start at 0.
QVariant SegmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section < static_cast<int>(std::size(kColumns)) ? QString::fromLatin1(kColumns[section]) : QVariant();
}

Qt::ItemFlags SegmentTableModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Writes the text straight into the record. Only the one cell is announced, so the table keeps its
// selection, which a reload() would clear. Edits make no step on the undo stack.
bool SegmentTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const auto& rows = m_controller.segmentData();
    if (index.row() >= static_cast<int>(rows.size())) return false;
    rows[static_cast<std::size_t>(index.row())]->setValue(static_cast<MixModelStock::Field>(index.column()),
                                                           value.toString().toStdString());
    emit dataChanged(index, index);
    return true;
}

// Nothing stands between the two calls because the rows live in the controller and have changed
// already. The reset makes the table ask for everything again, and its selection is lost.
void SegmentTableModel::reload() {
    beginResetModel();
    endResetModel();
}

// ---- View ----------------------------------------------------------------------------------------------

SegmentResultsView::SegmentResultsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("segmentResultsView"));
    m_undo = new QUndoStack(this);
    m_model = new SegmentTableModel(m_controller, this);

    // The companies and the charts on pages of their own, each with the whole height: side by side they
    // left the table a few rows and the charts no room for their labels.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("segmentResultsPages"));
    outer->addWidget(pages);

    auto* top = new QWidget(pages);
    auto* topLayout = new QVBoxLayout(top);
    auto* controls = new QHBoxLayout;
    m_load = new QPushButton(tr("Load Segments"), top);
    m_load->setObjectName(QStringLiteral("loadDataButton"));
    controls->addWidget(m_load);
    controls->addWidget(new QLabel(tr("Segment:"), top));
    m_selectorText = new QLineEdit(top);
    m_selectorText->setObjectName(QStringLiteral("segmentSelectorText"));
    m_selectorText->setMaximumWidth(60);
    controls->addWidget(m_selectorText);
    m_stepper = new QSpinBox(top);
    m_stepper->setObjectName(QStringLiteral("segmentSelectorStepper"));
    // The stepper starts at its lowest value, -1, the one for which showRecords() may leave the
    // text field blank. It is set before valueChanged is connected, so this does not reach the
    // controller.
    m_stepper->setRange(-1, 999);
    m_stepper->setValue(-1);
    controls->addWidget(m_stepper);
    const auto addButton = [&](const QString& title, const char* name) {
        auto* button = new QPushButton(title, top);
        button->setObjectName(QString::fromLatin1(name));
        controls->addWidget(button);
        return button;
    };
    m_delete = addButton(tr("Delete"), "deleteStockButton");
    m_refresh = addButton(tr("Refresh..."), "refreshDataButton");
    controls->addStretch(1);
    topLayout->addLayout(controls);
    // The saving and the symbols on a line of their own: in one line the controls set the window wider
    // than a screen of 1280 points.
    auto* keeping = new QHBoxLayout;
    m_save = new QPushButton(tr("Save Segments..."), top);
    m_saveAs = new QPushButton(tr("Save to Database"), top);
    m_deleteRecords = new QPushButton(tr("Delete from Database..."), top);
    m_save->setObjectName(QStringLiteral("saveSegmentButton"));
    m_saveAs->setObjectName(QStringLiteral("saveAsButton"));
    m_deleteRecords->setObjectName(QStringLiteral("deleteRecordsButton"));
    for (QPushButton* button : {m_save, m_saveAs, m_deleteRecords}) keeping->addWidget(button);
    keeping->addSpacing(12);
    keeping->addWidget(new QLabel(tr("Symbols:"), top));
    m_tokens = new QLineEdit(top);
    m_tokens->setObjectName(QStringLiteral("stockTokenField"));
    m_tokens->setPlaceholderText(tr("symbols, separated by commas"));
    keeping->addWidget(m_tokens, 1);
    auto* add = new QPushButton(tr("Add"), top);
    add->setObjectName(QStringLiteral("addToStocklistButton"));
    keeping->addWidget(add);
    topLayout->addLayout(keeping);

    auto* tables = new QHBoxLayout;
    m_table = new QTableView(top);
    m_table->setObjectName(QStringLiteral("segTableView"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    showRowsWhole(m_table);
    showNumbersWhole(m_table);
    tables->addWidget(m_table, 4);
    m_browserModel = new QStandardItemModel(this);
    m_browser = new QColumnView(top);
    m_browser->setObjectName(QStringLiteral("modelsBrowser"));
    m_browser->setModel(m_browserModel);
    m_browser->setMinimumWidth(220);
    tables->addWidget(m_browser, 2);
    m_stockTable = new QListWidget(top);
    m_stockTable->setObjectName(QStringLiteral("stockTable"));
    tables->addWidget(m_stockTable, 1);
    topLayout->addLayout(tables, 1);
    pages->addTab(top, tr("Companies"));

    // The charts scroll as a whole: each keeps the height its titles and legend need, also on a small screen.
    auto* charts = new QWidget;
    auto* chartsArea = new QScrollArea(pages);
    chartsArea->setObjectName(QStringLiteral("segmentChartsArea"));
    chartsArea->setWidget(charts);
    chartsArea->setWidgetResizable(true);
    chartsArea->setFrameShape(QFrame::NoFrame);
    pages->addTab(chartsArea, tr("Charts"));
    auto* grid = new QGridLayout(charts);
    // Two views a row: view 2 goes to row 1, column 0, and view 3 to row 1, column 1.
    for (int i = 0; i < 4; ++i) {
        m_views[i] = new QChartView(charts);
        m_views[i]->setRenderHint(QPainter::Antialiasing);
        m_views[i]->setMinimumSize(160, 120);
        grid->addWidget(m_views[i], i / 2, i % 2);
    }
    m_views[0]->setObjectName(QStringLiteral("chartPieView"));
    m_views[1]->setObjectName(QStringLiteral("chartSegmentChangeView"));
    m_views[2]->setObjectName(QStringLiteral("chartSegmentMAVGView"));
    m_views[3]->setObjectName(QStringLiteral("chartKeyMetricsView"));

    m_candidates = new QStringListModel(this);
    m_completer = new QCompleter(m_candidates, this);
    // offerCompletions() has already picked the matches, by substring. The completer's own filter
    // goes by prefix and would drop a symbol that contains the typed text further in.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Attached as a plain widget rather than with QLineEdit::setCompleter(), which would replace
    // the whole text with the chosen symbol; the handler of activated below replaces the last one
    // only.
    m_completer->setWidget(m_tokens);

    connect(m_load, &QPushButton::clicked, this, [this] {
        m_load->setEnabled(false);
        m_controller.initializeSegmentData();
        // The steps name positions in the records that were there before the load; undone now,
        // they would put old records among the new ones.
        m_undo->clear();
        m_load->setEnabled(true);
    });
    connect(m_stepper, &QSpinBox::valueChanged, this, [this](int value) {
        // showRecords() sets the stepper itself, and that must not go back to the controller as a
        // choice.
        if (m_showing) return;
        // The text field has no connection of its own here, so its text is handed over before the
        // controller hears of the step.
        m_controller.segmentSelectorText = m_selectorText->text().toStdString();
        m_controller.segmentStepperDidChange(value);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelectedSegmentData(); });
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_controller.loadSavedModel()) m_undo->clear();  // the rows the steps named are gone
        m_load->setEnabled(true);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { doSaveSegment(); });
    connect(m_saveAs, &QPushButton::clicked, this, [this] { m_controller.doSaveAs(); });
    connect(m_deleteRecords, &QPushButton::clicked, this, [this] { m_controller.doDelete(); });
    m_savePanel = [this]() -> std::optional<QString> {
        const QString path = chooseFileToSave(this, tr("Save Segments"));
        if (path.isEmpty()) return std::nullopt;
        return path;
    };
    // The selection model belongs to the model set above, so this has to come after setModel(). A
    // selection that becomes empty is not reported.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_table->selectionModel()->hasSelection()) m_controller.tableViewSelectionDidChange();
    });
    // textEdited is sent for typing but not for setText(), so a completion put in by the handler
    // below does not open the list again.
    connect(m_tokens, &QLineEdit::textEdited, this, [this](const QString& text) { offerCompletions(text); });
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& symbol) {
        QString text = m_tokens->text();
        // Only what follows the last comma is replaced: with "abc, de" and the symbol "def", the
        // kept part is "abc," and the field becomes "abc, def". Without a comma the symbol
        // replaces the whole text.
        const int comma = text.lastIndexOf(QLatin1Char(','));
        text = (comma >= 0 ? text.left(comma + 1) + QLatin1Char(' ') : QString()) + symbol;
        m_tokens->setText(text);
    });
    connect(add, &QPushButton::clicked, this, [this] { addToStocklist(); });
    // A list chosen in the browser (or one of its names) narrows the table to the list's segment.
    connect(m_browser->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (m_fillingBrowser || !index.isValid()) return;
        // The browser is two levels deep: an entry with a parent is a name inside a list, one
        // without is the list itself.
        const QModelIndex list = index.parent().isValid() ? index.parent() : index;
        m_controller.rowSelected(list.data().toString().toStdString());
    });

    // Set only now because both calls write to widgets made above.
    m_controller.setChangedHook([this] {
        showRecords();
        updateCharts();
    });
    // Puts the present state into the widgets without waiting for a change.
    showRecords();
}

SegmentResultsView::~SegmentResultsView() {
    // The hook captures this view, so it is emptied before the widgets and the members go.
    m_controller.setChangedHook({});
    // The table sizes its columns to the rows, which the controller holds: hiding it as the widget goes
    // must not read them after the controller is gone.
    m_table->setModel(nullptr);
}

// Charts 1 to 3 are the bar charts; a number outside 0 to 3 gives null.
QChart* SegmentResultsView::chart(int which) const {
    return which >= 0 && which < 4 ? m_views[which]->chart() : nullptr;
}

void SegmentResultsView::fillBrowser() {
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    for (const auto& name : m_controller.keysIdentifiers()) lists.emplace_back(name, m_controller.browserNames(name));
    if (lists == m_browserLists) return;  // the same lists: the user's place in the browser stays
    m_browserLists = lists;
    // Clearing and refilling can move the current entry, and the handler would narrow the table to
    // a list nobody chose.
    m_fillingBrowser = true;
    m_browserModel->clear();
    for (const auto& [name, names] : lists) {
        auto* item = new QStandardItem(QString::fromStdString(name));
        item->setEditable(false);
        for (const auto& member : names) {
            auto* leaf = new QStandardItem(QString::fromStdString(member));
            leaf->setEditable(false);
            item->appendRow(leaf);
        }
        m_browserModel->appendRow(item);
    }
    m_fillingBrowser = false;
}

// fillBrowser() guards itself with its own flag; m_showing covers the stepper, whose valueChanged
// would otherwise call the controller from within its own notification.
void SegmentResultsView::showRecords() {
    fillBrowser();
    m_showing = true;
    m_model->reload();
    m_stepper->setValue(m_controller.modelRS());
    m_selectorText->setText(QString::number(m_controller.modelRS()));
    // With no selector text in the controller and a value of -1 the field is left blank rather
    // than showing "-1".
    if (m_controller.segmentSelectorText.empty() && m_controller.modelRS() == -1) m_selectorText->clear();
    m_showing = false;
}

// The rows are gathered before the command runs, as the reload in redo() clears the selection.
bool SegmentResultsView::deleteSelectedSegmentData() {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    // No command is pushed for nothing, so the undo history gets no empty step.
    if (rows.empty()) {
        QApplication::beep();
        return false;
    }
    // Pushing runs redo() at once, which makes the deletion itself, and the stack owns the command
    // from here on.
    m_undo->push(new DeleteStocksCommand(m_controller, *m_model, std::move(rows)));
    return true;
}

bool SegmentResultsView::saveSegmentFile(const QString& path) {
    return m_controller.writeToTheFile((path + QStringLiteral(".csv")).toStdString());
}

// A cancelled panel, or none set, gives no path, and nothing is written.
bool SegmentResultsView::doSaveSegment() {
    const auto path = m_savePanel ? m_savePanel() : std::nullopt;
    return path && saveSegmentFile(*path);
}

void SegmentResultsView::offerCompletions(const QString& text) {
    // Without a comma this is -1, so that mid(0) takes the whole text. With "abc, de" it is 3, and
    // mid(4) trimmed gives "de".
    const int comma = text.lastIndexOf(QLatin1Char(','));
    const QString typed = text.mid(comma + 1).trimmed();
    QStringList offered;
    if (!typed.isEmpty())
        for (const auto& symbol : m_completion.completionsForSubstring(typed.toStdString()))
            offered << QString::fromStdString(symbol);
    // Set even when empty, so that the candidates of an earlier text do not linger.
    m_candidates->setStringList(offered);
    if (!offered.isEmpty() && m_tokens->isVisible()) m_completer->complete();
}

void SegmentResultsView::addToStocklist() {
    std::vector<std::string> tokens;
    // Empty parts are dropped by the split and blank ones after trimming: "a,, ,b" gives "a" and
    // "b".
    for (const QString& token : m_tokens->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = token.trimmed();
        if (!trimmed.isEmpty()) tokens.push_back(trimmed.toStdString());
    }
    // A field of commas and blanks alone is left as it is, and the list keeps its selection.
    if (tokens.empty()) return;
    const std::size_t first = m_completion.addToStocklist(tokens);
    // The widget is rebuilt from the whole current list, not extended, so its rows match the
    // positions in that list and "first" can be used as a row.
    m_stockTable->clear();
    for (const auto& symbol : m_completion.currentList()) {
        // Given the list as its parent, the item appends itself and is owned by it.
        auto* item = new QListWidgetItem(QString::fromStdString(symbol), m_stockTable);
        // The token's record, when the symbol is known: its identifier and name.
        if (const auto stock = m_completion.stock(symbol))
            item->setToolTip(QString::fromStdString(stock->identifier() + "\nSymbol: " + stock->name()));
    }
    m_stockTable->clearSelection();
    m_stockTable->setCurrentRow(static_cast<int>(first), QItemSelectionModel::ClearAndSelect);
    m_tokens->clear();
}

void SegmentResultsView::updateCharts() {
    // The titles tell what was last clicked. They are carried over the recomputation, which
    // replaces the whole of m_charts.
    const std::string pieTitle = m_charts.pieTitle;
    const auto axisTitles = m_charts.xAxisTitles;
    m_charts = segmentChartData(m_controller.segmentData(), SegmentController::permanentSegmentDict());
    m_charts.pieTitle = pieTitle;
    m_charts.xAxisTitles = axisTitles;
    if (m_chartsBuilt) drawCharts();
}

void SegmentResultsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A view can be shown many times; the charts are built at the first, and afterwards
    // updateCharts() redraws them.
    if (!m_chartsBuilt) {
        m_chartsBuilt = true;
        m_controller.setChartsDrawn(true);
        drawCharts();
    }
}

// The record is the position of the slice, which must not be negative. Only the title is renewed;
// the slices stay as drawn.
void SegmentResultsView::pieSliceClicked(int record) {
    m_charts.pieSliceWasSelected(static_cast<std::size_t>(record));
    if (QChart* pie = chart(0)) pie->setTitle(QString::fromStdString(m_charts.pieTitle));
}

void SegmentResultsView::barClicked(int plot) {
    m_charts.barWasSelected(static_cast<std::size_t>(plot));
    // The plot's chart number, 0 to 2, picks the title, and one more than it picks the view.
    const auto which = static_cast<std::size_t>(segmentPlots()[static_cast<std::size_t>(plot)].chart);
    if (QChart* bars = chart(static_cast<int>(which) + 1))
        for (QAbstractAxis* axis : bars->axes(Qt::Horizontal))
            axis->setTitleText(QString::fromStdString(m_charts.xAxisTitles[which]));
}

void SegmentResultsView::drawCharts() {
    // The pie of the companies per segment; its legend names the segments.
    QChart* pie = makeChart(QString::fromStdString(m_charts.pieTitle));
    auto* slices = new QPieSeries;
    slices->setPieStartAngle(45);
    // A full turn, clockwise from 45 degrees.
    slices->setPieEndAngle(45 + 360);
    for (std::size_t i = 0; i < m_charts.dataForChart.size(); ++i) {
        QPieSlice* slice = slices->append(QString::fromStdString(m_charts.sliceLabel(i)), m_charts.dataForChart[i]);
        slice->setLabelVisible(true);
        slice->setLabelColor(Qt::lightGray);
        // The position is captured by value, so each slice reports its own record.
        connect(slice, &QPieSlice::clicked, this, [this, i] { pieSliceClicked(static_cast<int>(i)); });
    }
    pie->addSeries(slices);
    // Markers exist only once the series is in the chart. They would repeat the slice labels, so
    // they are given the segment names, as far as there are both.
    const auto markers = pie->legend()->markers(slices);
    for (int i = 0; i < markers.size() && i < static_cast<int>(m_charts.segmentLabels.size()); ++i)
        markers[i]->setLabel(QString::fromStdString(m_charts.segmentLabels[static_cast<std::size_t>(i)]));
    pie->legend()->setAlignment(Qt::AlignRight);
    replaceChart(m_views[0], pie);
    keepPieLabelsInside(pie, slices);
    keepTitlesAndLegendWhole(m_views[0]);

    QStringList categories;
    for (const auto& label : m_charts.segmentLabels) categories << QString::fromStdString(label);
    const auto& plots = segmentPlots();
    for (int c = 0; c < 3; ++c) {
        QChart* bars = makeChart(tr(kBarTitles[c]));
        auto* series = new QBarSeries;
        for (std::size_t p = 0; p < plots.size(); ++p) {
            // Each plot belongs to one of the three charts. Its position p also finds its points,
            // so p has to count the plots of the other charts too.
            if (static_cast<int>(plots[p].chart) != c) continue;
            auto* set = new QBarSet(QString::fromLatin1(plots[p].identifier));
            // Only y is used: a bar stands at the category of its position, so the points have to
            // be in the order of the segment labels.
            for (const ChartPoint& point : m_charts.points[p]) *set << point.y;
            connect(set, &QBarSet::clicked, this, [this, p](int) { barClicked(static_cast<int>(p)); });
            series->append(set);
        }
        bars->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(categories);
        x->setTitleText(QString::fromStdString(m_charts.xAxisTitles[static_cast<std::size_t>(c)]));
        auto* y = new QValueAxis;
        const ChartRange range = m_charts.yRange(static_cast<SegmentChart>(c));
        // The range is a start and a length: location 2 with length 10 gives an axis from 2 to 12,
        // which six ticks divide into steps of 2.
        y->setRange(range.location, range.location + range.length);
        y->setTickCount(6);
        y->setTitleText(tr(kYTitles[c]));
        bars->addAxis(x, Qt::AlignBottom);
        bars->addAxis(y, Qt::AlignLeft);
        // A series can be attached only to axes the chart already has, hence after both addAxis()
        // calls.
        series->attachAxis(x);
        series->attachAxis(y);
        bars->legend()->setVisible(false);
        replaceChart(m_views[c + 1], bars);
        keepAxisLabelsWhole(bars);
        // Upright where each segment's label fits its share of the axis: turned, they needed more height
        // than the chart had and were cut to "Se...".
        turnCategoryLabelsOnlyWhenCrowded(bars, x, -45);
        keepTitlesAndLegendWhole(m_views[c + 1]);
    }
}

}  // namespace norvatek
