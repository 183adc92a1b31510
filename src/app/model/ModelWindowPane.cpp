#include "app/model/ModelWindowPane.h"

#include "app/shell/FileDialogs.h"
#include "app/shell/PanelChoice.h"
#include "app/shell/ScrollableColumn.h"
#include "app/shell/WindowRun.h"

#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "workspace/Notifications.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace norvatek {
namespace {

QString qtext(const char* name) {
    return QString::fromLatin1(name);
}

// A tab in a report steps to the next multiple of four characters of the report's fixed-width font, as
// in a terminal with narrow tabs: the fixed stops of 80 pixels put a table's later columns (a generalized
// linear model's z, p and names) further right than the room a small screen has.
void fitTabStops(QPlainTextEdit* view) {
    view->setTabStopDistance(4 * QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char(' ')));
}

}  // namespace

ModelWindowPane::ModelWindowPane(QWidget* parent) : QWidget(parent) {
    takePartInRuns(this);
}

ModelWindowPane::~ModelWindowPane() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

ModelWindowServices ModelWindowPane::makeServices() {
    ModelWindowServices services;
    services.openFile = [this] { return panelChoice(chooseFileToOpen(this, tr("Open"))); };
    services.saveFile = [this]() -> std::optional<std::string> {
        const QString path = chooseFileToSave(this, tr("Save Model Output"));
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    // The output a run fills is in view before the alert that points to it.
    services.showControls = [this] {
        if (m_family) refresh();
    };
    return services;
}

void ModelWindowPane::attach(ModelWindowFamily& family) {
    m_family = &family;
    // The controller subscribed first, so its state is new when the pane shows it.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification&) { refresh(); });
    refresh();
    m_binder.follow(family.controls());
}

void ModelWindowPane::act(const std::function<void()>& action) {
    const platform::UserActionScope scope;
    m_binder.pull(m_family->controls());
    action();
    refresh();
}

void ModelWindowPane::refresh() {
    using Role = ModelWindowFamily::ListRole;
    m_binder.push(m_family->controls(), [this](const std::string& name) {
        for (Role role : {Role::All, Role::First, Role::Second, Role::Group})
            if (!name.empty() && name == m_family->browserName(role) &&
                m_family->kind() != ModelWindowKind::Regression)
                return m_family->browserRows(role);
        return otherBrowserRows(name);
    });
    fitBrowsersToNames();
}

// Every list may come to show any name of the dataset, so each is as wide as the longest name any of them
// shows now, in the lists' bold font, beside a vertical scroll bar: a dataset's long names ("Examination",
// "Infant.Mortality") were cut at the lists' edge.
void ModelWindowPane::fitBrowsersToNames() {
    if (m_browsers.empty()) return;
    int widest = 0;
    for (const QListWidget* list : m_browsers) {
        const QFontMetrics metrics(list->font());
        for (int r = 0; r < list->count(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(list->item(r)->text()));
    }
    for (QListWidget* list : m_browsers) {
        const int margins =
            2 * list->frameWidth() +
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        const int width = std::max(widest + margins, 60);
        if (list->minimumWidth() != width) list->setMinimumWidth(width);
    }
    keepColumnsWhole();
}

bool ModelWindowPane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && m_columns && watched->parent() == m_columns)
        QTimer::singleShot(0, this, [this] { keepColumnsWhole(); });
    return QWidget::eventFilter(watched, event);
}

int ModelWindowPane::leastWidth(int column) const {
    const QWidget* widget = m_columns->widget(column);
    const int least = std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
    // The controls keep room for the scroll bar that a short screen brings.
    return column == 0 ? least + widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget)
                       : least;
}

// The splitter leaves a column narrower than it needs when its need grows after the split was set (a
// longer model name, longer variable names): the output, which is the widest, gives the room.
void ModelWindowPane::keepColumnsWhole() {
    if (!m_columns || m_columns->count() < 3) return;
    QList<int> sizes = m_columns->sizes();
    if (sizes[2] <= 0) return;  // not laid out yet
    bool changed = false;
    for (int c = 0; c < 2; ++c) {
        const int lacking = std::min(leastWidth(c) - sizes[c], sizes[2] - leastWidth(2));
        if (lacking <= 0) continue;
        sizes[c] += lacking;
        sizes[2] -= lacking;
        changed = true;
    }
    if (changed) m_columns->setSizes(sizes);
}

std::vector<std::string> ModelWindowPane::otherBrowserRows(const std::string&) const {
    return {};
}

QPushButton* ModelWindowPane::button(const char* name, const QString& title, std::function<void()> action) {
    auto* b = new QPushButton(title, this);
    b->setObjectName(qtext(name));
    connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] { act(action); });
    m_binder.bind(name, b, ControlBinder::Kind::Button);
    return b;
}

QPushButton* ModelWindowPane::runButton(const char* name, const QString& title, std::function<void()> run) {
    // The run ends (and the controls come back) before the pane shows the run's outcome.
    return button(name, title, [run = std::move(run)] { runOneAtATime(run); });
}

QCheckBox* ModelWindowPane::checkBox(const char* name, const QString& title, std::function<void()> action) {
    auto* box = new QCheckBox(title, this);
    box->setObjectName(qtext(name));
    if (action) connect(box, &QCheckBox::toggled, this, [this, action = std::move(action)] { act(action); });
    m_binder.bind(name, box, ControlBinder::Kind::CheckBox);
    return box;
}

QLineEdit* ModelWindowPane::field(const char* name, bool readOnly) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(qtext(name));
    edit->setReadOnly(readOnly);
    m_binder.bind(name, edit, ControlBinder::Kind::Field);
    return edit;
}

QComboBox* ModelWindowPane::popUp(const char* name, std::function<void()> action) {
    auto* box = new QComboBox(this);
    box->setObjectName(qtext(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
    if (action)
        connect(box, &QComboBox::activated, this, [this, action = std::move(action)] { act(action); });
    m_binder.bind(name, box, ControlBinder::Kind::PopUp);
    return box;
}

QComboBox* ModelWindowPane::modelPopUp(const char* name, std::function<void()> action) {
    QComboBox* box = popUp(name, std::move(action));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The least width follows the names as the window fills the pop-up, so the column widens for them.
    const auto fit = [box] { box->setMinimumWidth(box->sizeHint().width()); };
    QAbstractItemModel* items = box->model();
    connect(items, &QAbstractItemModel::rowsInserted, box, fit);
    connect(items, &QAbstractItemModel::rowsRemoved, box, fit);
    connect(items, &QAbstractItemModel::modelReset, box, fit);
    connect(items, &QAbstractItemModel::dataChanged, box, fit);
    return box;
}

QComboBox* ModelWindowPane::combo(const char* name) {
    auto* box = new QComboBox(this);
    box->setObjectName(qtext(name));
    box->setEditable(true);
    m_binder.bind(name, box, ControlBinder::Kind::Combo);
    return box;
}

QListWidget* ModelWindowPane::browser(const char* name) {
    auto* list = new QListWidget(this);
    list->setObjectName(qtext(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont bold = list->font();
    bold.setBold(true);
    bold.setPointSize(12);
    list->setFont(bold);
    list->setStyleSheet(QStringLiteral("QListWidget { color: blue; }"));
    // Two names in view at the least: a short screen keeps room for the three effect lists one over the
    // other, each under its button.
    list->setMinimumHeight(2 * (QFontMetrics(bold).height() + 2) + 2 * list->frameWidth());
    m_binder.bind(name, list, ControlBinder::Kind::Browser);
    m_browsers.push_back(list);
    return list;
}

QGroupBox* ModelWindowPane::radio(const char* name, const QString& title, const QStringList& rows,
                                  std::function<void()> action) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(qtext(name));
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < rows.size(); ++i) {
        auto* row = new QRadioButton(rows[i], box);
        group->addButton(row, i);
        layout->addWidget(row);
    }
    m_binder.bindRadio(name, group, box);
    if (action)
        connect(group, &QButtonGroup::idClicked, this, [this, action = std::move(action)] { act(action); });
    return box;
}

QWidget* ModelWindowPane::buildOutput(const char* name) {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QPlainTextEdit(panel);
    view->setObjectName(qtext(name));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = view->font();
    font.setPointSize(11);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("Monospace"));
    view->setFont(font);
    fitTabStops(view);
    view->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: blue; background: rgba(255, 255, 255, 102); }"));
    m_binder.bind(name, view, ControlBinder::Kind::Output);
    layout->addWidget(view, 1);
    m_report = view;
    // The view's sideways range grows as the lines it lays out (those shown) are wider than it.
    connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int beyond) { showReportWhole(beyond); });

    auto* row = new QHBoxLayout;
    row->addWidget(field("savedModelFilePath", true), 1);
    row->addWidget(button("saveModelFileButton", tr("Save..."), [this] { m_family->saveModel(); }));
    row->addWidget(button("openSavedModelButton", tr("Open..."), [this] { m_family->openSavedModel(); }));
    row->addWidget(button("clearOutputButton", tr("Clear"), [this] { m_family->clearOutput(); }));
    row->addWidget(button("gotoBeginOutputButton", tr("Top"), [this] { m_family->gotoBeginOutput(); }));
    row->addWidget(button("gotoEndOuputButton", tr("End"), [this] { m_family->gotoEndOuput(); }));
    layout->addLayout(row);
    return panel;
}

QWidget* ModelWindowPane::buildBrowsers(const std::vector<EffectList>& lists) {
    auto* box = new QGroupBox(tr("Variables"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(tr("All variables"), box), 0, 0);
    grid->addWidget(browser("allVariablesBrowser"), 1, 0, 5, 1);
    // Each effect list under the button that fills it: the lists need the room of two names side by side,
    // not of a column of buttons besides.
    int row = 0;
    for (const auto& list : lists) {
        grid->addWidget(button(list.selectButton, QStringLiteral("%1 >").arg(list.title), list.select), row,
                        1);
        grid->addWidget(browser(list.browser), row + 1, 1);
        row += 2;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("effectsRemoveButton", tr("Remove"), [this] { m_family->removeVariables(); }));
    buttons->addWidget(button("refreshButton", tr("Reset"), [this] { m_family->resetBrowsers(); }));
    grid->addLayout(buttons, 6, 0, 1, 2);
    return box;
}

void ModelWindowPane::arrangeColumns(QWidget* modelColumn, QWidget* lists, QWidget* output) {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    if (m_setUpButtons) {
        // The buttons that set up and run the model stay in view however far the controls scroll.
        splitter->addWidget(scrollableColumnAbove(modelColumn, m_setUpButtons, splitter));
    } else {
        splitter->addWidget(scrollableColumn(modelColumn, splitter));
    }
    splitter->addWidget(lists);
    splitter->addWidget(output);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({380, 380, 600});
    m_columns = splitter;
    // A column whose need grows (a longer model name shown, longer variable names) gets its room back.
    for (QWidget* column : {splitter->widget(0), splitter->widget(1)}) column->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
}

// A report's line wider than the output (the p-values of a coefficient table beyond its edge on a small
// screen) takes room from the model's controls, as far as they stay whole beside their scroll bar. The
// user moves the split back at will. Once the controls have no more to give (a screen of 1280 x 720
// points), the report's text is set a point smaller at a time, never below the size of the window's own
// labels, and then the variable lists give what their names leave; each step lays the lines out anew and
// brings the next call while a line is still wider.
void ModelWindowPane::showReportWhole(int beyond) {
    if (beyond <= 0 || !m_columns || !m_report || !m_report->isVisible()) return;
    keepColumnsWhole();
    QList<int> sizes = m_columns->sizes();
    const auto give = [&](int column) {
        const int given = std::min(beyond, sizes[column] - leastWidth(column));
        if (given <= 0) return false;
        sizes[column] -= given;
        sizes[2] += given;
        m_columns->setSizes(sizes);
        return true;
    };
    if (give(0)) return;
    QFont font = m_report->font();
    const qreal shown = QFontInfo(font).pointSizeF();
    const qreal own = QFontInfo(m_columns->font()).pointSizeF();
    if (shown > own) {
        font.setPointSizeF(std::max(shown - 1, own));
        m_report->setFont(font);
        fitTabStops(m_report);
        return;
    }
    give(1);
}

void ModelWindowPane::addSetUpControls(QLayout* column, std::function<void()> run) {
    column->addWidget(
        checkBox("initialDataButton", tr("Initialization data"), [this] { m_family->initializationData(); }));
    column->addWidget(field("initialDataPath", true));
    m_setUpButtons = new QWidget(this);
    auto* row = new QHBoxLayout(m_setUpButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button("okButton", tr("Set Up"), [this] { m_family->okOptions(); }));
    row->addWidget(button("cancelButton", tr("Cancel Set-Up"), [this] { m_family->cancelOptions(); }));
    row->addWidget(runButton("runButton", tr("Run Model"), std::move(run)));
}

}  // namespace norvatek
