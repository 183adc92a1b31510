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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace norvatek {
namespace {

QString qtext(const char* name) {
    return QString::fromLatin1(name);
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
    services.openFile = [this] {
        return panelChoice(chooseFileToOpen(this, tr("Open")));
    };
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
            if (!name.empty() && name == m_family->browserName(role) && m_family->kind() != ModelWindowKind::Regression)
                return m_family->browserRows(role);
        return otherBrowserRows(name);
    });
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
    if (action) connect(box, &QComboBox::activated, this, [this, action = std::move(action)] { act(action); });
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
    m_binder.bind(name, list, ControlBinder::Kind::Browser);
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
    if (action) connect(group, &QButtonGroup::idClicked, this, [this, action = std::move(action)] { act(action); });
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
    view->setStyleSheet(QStringLiteral("QPlainTextEdit { color: blue; background: rgba(255, 255, 255, 102); }"));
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
    int row = 0;
    for (const auto& list : lists) {
        grid->addWidget(button(list.selectButton, QStringLiteral("%1 >").arg(list.title), list.select), row, 1);
        grid->addWidget(browser(list.browser), row, 2, 2, 1);
        row += 2;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("effectsRemoveButton", tr("Remove"), [this] { m_family->removeVariables(); }));
    buttons->addWidget(button("refreshButton", tr("Reset"), [this] { m_family->resetBrowsers(); }));
    grid->addLayout(buttons, 6, 0, 1, 3);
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
}

// A report's line wider than the output (the p-values of a coefficient table beyond its edge on a small
// screen) takes room from the model's controls, as far as they stay whole beside their scroll bar; the
// variable lists keep theirs, which their names fill. The user moves the split back at will. Once the
// controls have no more to give (a screen of 1280 x 720 points), the report's text is set a point
// smaller at a time, never below the size of the window's own labels; each step lays the lines out anew
// and brings the next call while a line is still wider.
void ModelWindowPane::showReportWhole(int beyond) {
    if (beyond <= 0 || !m_columns || !m_report || !m_report->isVisible()) return;
    QList<int> sizes = m_columns->sizes();
    const QWidget* controls = m_columns->widget(0);
    const int least = std::max(controls->minimumWidth(), controls->minimumSizeHint().width()) +
                      controls->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, controls);
    const int moved = std::min(beyond, sizes[0] - least);
    if (moved > 0) {
        sizes[0] -= moved;
        sizes[2] += moved;
        m_columns->setSizes(sizes);
        return;
    }
    QFont font = m_report->font();
    const qreal smaller = QFontInfo(font).pointSizeF() - 1;
    if (smaller < QFontInfo(m_columns->font()).pointSizeF()) return;
    font.setPointSizeF(smaller);
    m_report->setFont(font);
}

void ModelWindowPane::addSetUpControls(QLayout* column, std::function<void()> run) {
    column->addWidget(checkBox("initialDataButton", tr("Initialization data"), [this] { m_family->initializationData(); }));
    column->addWidget(field("initialDataPath", true));
    m_setUpButtons = new QWidget(this);
    auto* row = new QHBoxLayout(m_setUpButtons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button("okButton", tr("Set Up"), [this] { m_family->okOptions(); }));
    row->addWidget(button("cancelButton", tr("Cancel Set-Up"), [this] { m_family->cancelOptions(); }));
    row->addWidget(runButton("runButton", tr("Run Model"), std::move(run)));
}

}  // namespace norvatek
