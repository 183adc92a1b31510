#include "app/workspace/StatisticsTestsPanel.h"

#include "app/shell/ScrollableColumn.h"
#include "app/shell/ListRows.h"
#include "app/shell/TextTables.h"
#include "app/shell/WindowRun.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "app/workspace/WorkspaceChartsView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyle>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace norvatek {

namespace {

using Browser = DynamicStatisticsController::Browser;

void readBrowser(QListWidget* list, BrowserSelection& into) {
    into.names.clear();
    into.selected.clear();
    for (int i = 0; i < list->count(); ++i) {
        into.names.push_back(list->item(i)->text().toStdString());
        into.selected.push_back(list->item(i)->isSelected());
    }
}

void showBrowser(QListWidget* list, const BrowserSelection& from) {
    showSelection(list, [&from](int i) {
        return static_cast<std::size_t>(i) < from.selected.size() && from.selected[static_cast<std::size_t>(i)];
    });
}

QTextCharFormat formatOf(TextStyle style, const QFont& base) {
    QTextCharFormat format;
    QFont font = base;
    switch (style) {
        case TextStyle::Heading:
        case TextStyle::ColumnLine:
            font.setBold(true);
            font.setPointSize(12);
            format.setForeground(style == TextStyle::Heading ? QColor(Qt::blue) : QColor(0x99, 0x66, 0x33));
            break;
        case TextStyle::Body:
            font.setPointSize(11);
            break;
        case TextStyle::Plain:
            break;
    }
    format.setFont(font);
    return format;
}

}  // namespace

StatisticsTestsPanel::StatisticsTestsPanel(DynamicStatisticsPane& pane, QWidget* browsers,
                                           QWidget* transformations, QWidget* parent)
    : QWidget(parent), m_pane(pane), m_runner(pane.controller()) {
    setObjectName(QStringLiteral("statisticsTestsPanel"));
    auto* controls = new QGroupBox(tr("Statistical Tests"), this);
    auto* grid = new QGridLayout(controls);
    m_popup = new QComboBox(controls);
    m_popup->setObjectName(QStringLiteral("statisticPopup1"));
    m_family = new QCheckBox(tr("Parametric"), controls);
    m_family->setObjectName(QStringLiteral("nonparametricButton"));
    m_statistic = new QLineEdit(controls);
    m_statistic->setObjectName(QStringLiteral("testStatisticTextField"));
    m_toTest = new QLineEdit(controls);
    m_toTest->setObjectName(QStringLiteral("variableToTestTextField"));
    m_run = new QPushButton(tr("Run Test"), controls);
    m_run->setObjectName(QStringLiteral("runTestButton"));
    // The family's switch before its tests, and the pop-up across the rest of the row, which the fields
    // and buttons below make wide enough for the longest name ("...With Unequal Variar" was cut beside the
    // switch); the names do not widen the column.
    m_popup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_popup->setMinimumContentsLength(24);
    m_popup->setToolTip(tr("Test"));
    grid->addWidget(m_family, 0, 0);
    grid->addWidget(m_popup, 0, 1, 1, 4);
    grid->addWidget(new QLabel(tr("Statistic:"), controls), 1, 0);
    grid->addWidget(m_statistic, 1, 1);
    grid->addWidget(new QLabel(tr("Value:"), controls), 1, 2);
    grid->addWidget(m_toTest, 1, 3);
    grid->addWidget(m_run, 1, 4);
    m_statistic->setToolTip(tr("Value of Statistic to Test"));
    m_toTest->setToolTip(tr("Value to Test"));

    m_contingency = new QCheckBox(tr("Contingency Table"), controls);
    m_contingency->setObjectName(QStringLiteral("contingencyTableButton"));
    m_groupingGroup = new QButtonGroup(this);
    const QString captions[] = {tr("Shares"), tr("Counts"), tr("Averages")};
    auto* groupingRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_grouping[static_cast<std::size_t>(i)] = new QRadioButton(captions[i], controls);
        m_groupingGroup->addButton(m_grouping[static_cast<std::size_t>(i)], i);
        groupingRow->addWidget(m_grouping[static_cast<std::size_t>(i)]);
    }
    m_groupData = new QPushButton(tr("Group Data"), controls);
    m_groupData->setObjectName(QStringLiteral("groupDataButton"));
    grid->addWidget(m_contingency, 2, 0, 1, 2);
    grid->addLayout(groupingRow, 2, 2, 1, 2);
    grid->addWidget(m_groupData, 2, 4);

    m_view = new QTextEdit(this);
    m_view->setObjectName(QStringLiteral("testResultsView"));
    m_view->setReadOnly(true);
    // Headings and values wrap at the view's edge, where they ran past it beside the charts ("Pearson's
    // Correlation Coefficien"); a table's rows stay whole on their lines (alignTextTables).
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->setStyleSheet(QStringLiteral("QTextEdit { background: rgba(255, 255, 255, 102); }"));

    // The tests with the variable browsers, and the transformations, on two pages at the left; the
    // output with its buttons in the middle; the charts at the right. The user moves the splits.
    auto* tools = new QTabWidget(this);
    tools->setObjectName(QStringLiteral("workspaceToolTabs"));
    auto* testsPage = new QWidget(tools);
    auto* testsLayout = new QVBoxLayout(testsPage);
    testsLayout->setContentsMargins(4, 4, 4, 4);
    testsLayout->addWidget(controls, 0);
    testsLayout->addWidget(browsers, 1);
    tools->addTab(testsPage, tr("Tests"));
    tools->addTab(scrollableColumn(transformations, tools), tr("Transformations"));

    auto* results = new QWidget(this);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->addWidget(m_view, 1);
    auto* outputButtons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& title) {
        auto* b = new QPushButton(title, results);
        b->setObjectName(QString::fromLatin1(name));
        outputButtons->addWidget(b);
        return b;
    };
    auto* clear = button("clearOutputButton", tr("Clear"));
    auto* begin = button("gotoBeginOutputButton", tr("Top"));
    auto* end = button("gotoEndOutputButton", tr("End"));
    resultsLayout->addLayout(outputButtons);
    m_charts = new WorkspaceChartsView(pane, this);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("workspaceOutputSplit"));
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(tools);
    m_split->addWidget(results);
    m_split->addWidget(m_charts);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setStretchFactor(2, 1);
    m_split->setSizes({tools->minimumSizeHint().width(), 800, 1200});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_split);

    m_runner.output().changed = [this] { showOutput(); };
    connect(m_family, &QCheckBox::toggled, this, [this] { act([this] { m_runner.selectTestStatistic(); }); });
    connect(m_popup, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing && index >= 0) m_runner.statisticPopup1.selected = static_cast<std::size_t>(index);
    });
    connect(m_run, &QPushButton::clicked, this,
            [this] { act([this] { runOneAtATime([this] { m_runner.statisticsModelSetup(); }); }); });
    connect(m_contingency, &QCheckBox::toggled, this,
            [this] { act([this] { m_runner.contingencyTable(); }); });
    connect(m_groupData, &QPushButton::clicked, this,
            [this] { act([this] { runOneAtATime([this] { m_runner.groupDataSet(); }); }); });
    connect(clear, &QPushButton::clicked, this, [this] { m_runner.clearOutput(); });
    connect(begin, &QPushButton::clicked, this, [this] { m_view->moveCursor(QTextCursor::Start); });
    connect(end, &QPushButton::clicked, this, [this] { m_view->moveCursor(QTextCursor::End); });
    showControls();
}

template <typename Action>
void StatisticsTestsPanel::act(Action action) {
    if (m_showing) return;
    readControls();
    action();
    showControls();
}

void StatisticsTestsPanel::readControls() {
    readBrowser(m_pane.browser(Browser::X), m_runner.sample1);
    readBrowser(m_pane.browser(Browser::Y), m_runner.sample2);
    readBrowser(m_pane.browser(Browser::Group), m_runner.group);
    m_runner.nonparametricButton = m_family->isChecked();
    m_runner.contingencyTableButton = m_contingency->isChecked();
    m_runner.testStatisticTextField = m_statistic->text().toStdString();
    m_runner.variableToTestTextField = m_toTest->text().toStdString();
    const int grouping = m_groupingGroup->checkedId();
    if (grouping >= 0) m_runner.groupingType = static_cast<WorkspaceContingencyTable::Grouping>(grouping);
}

void StatisticsTestsPanel::showControls() {
    m_showing = true;
    showBrowser(m_pane.browser(Browser::X), m_runner.sample1);
    showBrowser(m_pane.browser(Browser::Y), m_runner.sample2);
    showBrowser(m_pane.browser(Browser::Group), m_runner.group);
    QStringList tests;
    for (const auto& name : m_runner.statisticPopup1.items) tests << QString::fromStdString(name);
    showRows(m_popup, tests);
    if (m_runner.statisticPopup1.selected)
        m_popup->setCurrentIndex(static_cast<int>(*m_runner.statisticPopup1.selected));
    m_family->setChecked(m_runner.nonparametricButton);
    m_contingency->setChecked(m_runner.contingencyTableButton);
    m_grouping[static_cast<std::size_t>(m_runner.groupingType)]->setChecked(true);
    for (auto* b : m_grouping) b->setEnabled(m_runner.groupingTypeEnabled);
    m_groupData->setEnabled(m_runner.groupDataButtonEnabled);
    m_showing = false;
}

// The width the charts can give to the output: what they have beyond their least.
int StatisticsTestsPanel::chartsSpare() const {
    return m_split->sizes()[2] - std::max(m_charts->minimumSizeHint().width(), kLeastChartsWidth);
}

// The widest table text that the view shows whole once the charts have given it all they can.
qreal StatisticsTestsPanel::tableRoom() const {
    // The vertical scroll bar that a longer text brings takes its width from the view.
    const int bar = m_view->verticalScrollBar()->isVisible()
                        ? 0
                        : m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    return m_view->viewport()->width() - bar + std::max(0, chartsSpare()) -
           2 * m_view->document()->documentMargin();
}

// A table wider than the view (an analysis of variance beside the charts on a small screen, its F column
// beyond the edge) widens the view to show it whole, as far as the charts can give room; the user moves
// the split back at will.
void StatisticsTestsPanel::showTablesWhole(qreal tableWidth) {
    const int wanted = static_cast<int>(std::ceil(tableWidth + 2 * m_view->document()->documentMargin()));
    const int missing = wanted - m_view->viewport()->width();
    if (missing <= 0 || !m_view->isVisible()) return;
    QList<int> sizes = m_split->sizes();
    const int moved = std::min(missing, chartsSpare());
    if (moved <= 0) return;
    sizes[1] += moved;
    sizes[2] -= moved;
    m_split->setSizes(sizes);
}

void StatisticsTestsPanel::showOutput() {
    m_view->clear();
    QTextCursor cursor(m_view->document());
    const QFont base = m_view->font();
    for (const auto& piece : m_runner.output().pieces())
        cursor.insertText(QString::fromStdString(piece.text), formatOf(piece.style, base));
    // Tables are set smaller only in a view on screen, whose width is known.
    const qreal least = QFontInfo(m_view->font()).pointSizeF();
    showTablesWhole(alignTextTables(*m_view->document(),
                                    m_view->isVisible() ? tableRoom() : std::numeric_limits<qreal>::max(), least));
    // The headings and the lines of values, which ran past the view's edge, are set smaller to fit the view
    // as it is (the charts keep their room); a line too wide even at the least size wraps.
    if (m_view->isVisible())
        fitTextLines(*m_view->document(), m_view->viewport()->width() - 2 * m_view->document()->documentMargin(),
                     least);
    m_view->moveCursor(QTextCursor::End);
}

}  // namespace norvatek
