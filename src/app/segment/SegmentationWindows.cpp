/*
 * Builds the segmentation tab: the variables, the model choice and the output files on the left,
 * and the option sections, charts, segment results and output text on the right. Actions that
 * depend on the controls go through act(), which first pulls the widgets' values onto the
 * controller's board and then calls the controller. The way back differs: the mixture options pane
 * shows its whole state after each action and from its controller's hook, while the segmentation
 * pane waits for view hooks that each renew one part of it. The hooks are set before
 * awakeFromNib() and emptied in the destructors, because they capture the pane.
 */
#include "app/segment/SegmentationWindows.h"

#include "app/segment/FiniteMixPreferencesPane.h"
#include "app/segment/SegmentResultsView.h"
#include "app/shell/ListRows.h"
#include "app/shell/ChartAxes.h"
#include "app/shell/ControlBinder.h"
#include "app/shell/DisableSubviews.h"
#include "app/shell/ScrollableColumn.h"
#include "app/shell/TabView.h"
#include "app/shell/WindowRun.h"
#include "segmentwindows/Messages.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolTip>
#include <QValidator>
#include <QVBoxLayout>

namespace norvatek {
namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Makes one radio button per title, with ids counted from 0 in the order given; the handlers pass
// these ids to the controllers as row or column, so the order of the titles matters. Buttons are
// named after the group, for example "modelSelection0" and "modelSelection1". At least one title
// is needed, since the first button is checked at the end.
QButtonGroup* namedRadioGroup(QWidget* parent, QBoxLayout* layout, const QString& name,
                         std::initializer_list<const char*> titles) {
    auto* group = new QButtonGroup(parent);
    group->setObjectName(name);
    int id = 0;
    for (const char* title : titles) {
        auto* button = new QRadioButton(QString::fromUtf8(title), parent);
        button->setObjectName(name + QString::number(id));
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    // Checked by code, which sends no idClicked: the controllers hear of the user's clicks, not of
    // this first setting.
    group->button(0)->setChecked(true);
    return group;
}

// What a count's field takes: digits, and no number beyond the count's largest (a keystroke that would
// make one is refused where it is typed). An empty field is the user's to leave; a number below the
// smallest is refused by the controller when the field is left.
class CountValidator : public QValidator {
public:
    CountValidator(int maximum, QObject* parent) : QValidator(parent), m_maximum(maximum) {}
    // Answers Acceptable or Invalid but not Intermediate. QLineEdit holds back editingFinished
    // while its text is not acceptable, so an empty field or a number below the smallest would
    // otherwise not reach the controller, which is to refuse it.
    State validate(QString& input, int&) const override {
        const QString typed = input.trimmed();
        if (typed.isEmpty()) return Acceptable;
        // Nine digits make at most 999999999, which fits an int. A longer number could overflow,
        // where toInt() gives 0, and 0 would pass the comparison below.
        if (typed.size() > 9) return Invalid;
        for (const QChar c : typed)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        // With a maximum of 20, "20" is taken, while the "1" that would turn "2" into "21" is
        // refused.
        return typed.toInt() <= m_maximum ? Acceptable : Invalid;
    }

private:
    // The largest count accepted, itself included.
    int m_maximum;
};

}  // namespace

// ---- Mixture-model options pane ----------------------------------------------------------------------------

MixLibOptionsPane::MixLibOptionsPane(QWidget* parent) : BrowserView(parent) {
    setObjectName(QStringLiteral("tabViewMixModel"));
    takePartInRuns(this);
    tabView()->setTabsClosable(false);
    tabView()->setMovable(false);
    tabView()->setTabBarAutoHide(false);
    // Each section scrolls, so the pane fits a small screen.
    const auto scrolled = [](QWidget* page) {
        // The scroll area takes ownership of the page and is in turn owned by the tab view once it
        // is added as a tab.
        auto* area = new QScrollArea;
        area->setWidget(page);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        return area;
    };
    tabView()->addTab(scrolled(buildAnalysis()), tr("Analysis"));
    tabView()->addTab(scrolled(buildStrategies()), tr("Strategies"));
    // The doubled ampersand shows as one; a single one would be taken as the mark of a keyboard
    // shortcut.
    tabView()->addTab(scrolled(buildModelsAndCriteria()), tr("Models && Criteria"));
    tabView()->addTab(scrolled(buildFiles()), tr("Files"));
    tabView()->addTab(scrolled(buildLists()), tr("Choice Lists"));
    tabView()->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressSegment"));
    m_progress->setTextVisible(false);
    // A range of 0 to 1 shows an idle bar; showState() switches to 0 to 0, which Qt draws as busy.
    m_progress->setRange(0, 1);
    buttons->addWidget(m_progress, 1);
    // The actions below outlive this constructor. They refer through c to the member itself, not
    // to a local, so they hold as long as the pane does.
    MixLibOptionsController& c = m_controller;
    m_default = addButton(buttons, "defaultButton", tr("Default"), [&c] { c.defaultOptions(true); });
    m_cancel = addButton(buttons, "cancelButton", tr("Cancel"), [&c] { c.cancelOptions(); });
    m_ok = addButton(buttons, "okButton", tr("OK"), [&c] { c.okOptions(); });
    // One run at a time, which ends (and the controls come back) before the pane shows its outcome.
    m_run = addButton(buttons, "runMixButton", tr("Run Model"),
                      [&c] { runOneAtATime([&c] { c.mixModelRun(); }); });
    // Relies on the base class having given the pane a vertical box layout; the cast does not
    // check it.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);

    // Comes after the pages and buttons are built, because showState() uses the key list and the
    // progress bar, and before awakeFromNib(), so that changes reported from there are shown.
    m_controller.setControlsChangedHook([this] { showState(); });
    m_controller.awakeFromNib();
    showState();
    m_binder.follow(m_controller.board());
}

MixLibOptionsPane::~MixLibOptionsPane() {
    // The hook captures the pane, so it is taken away before the widgets it writes to are
    // destroyed.
    m_controller.setControlsChangedHook({});
}

// Makes a button bound to the board under its own name. A click runs the action through act(), so
// that the action sees what stands in the fields at that moment.
QPushButton* MixLibOptionsPane::addButton(QBoxLayout* row, const char* name, const QString& title,
                                          std::function<void()> action) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    m_binder.bind(name, button, ControlBinder::Kind::Button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] { act(action); });
    return button;
}

// Adds a form row of a text field and a spin box for one count, bound to the board as two
// controls. The field must name an entry of countControls(), which supplies the limits, the
// stepper's name and the action, and the parent's layout must be a QFormLayout.
void MixLibOptionsPane::addStepper(QWidget* parent, const char* label, const char* field) {
    const auto& counts = MixLibOptionsController::countControls();
    const auto count = *std::find_if(counts.begin(), counts.end(), [field](const auto& c) {
        // Compared as text: the strategy names are put together at run time, so comparing the
        // pointers would find nothing.
        return std::string_view(c.field) == field;
    });
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLineEdit* text = addField(row, field);
    text->setMaximumWidth(60);
    // The spin box keeps to its range by itself, while the text field needs the validator. The
    // validator knows the maximum only; the minimum is left to the controller.
    text->setValidator(new CountValidator(count.maximum, text));
    auto* box = new QSpinBox(row);
    box->setObjectName(QString::fromLatin1(field) + QStringLiteral("Stepper"));
    box->setRange(count.minimum, count.maximum);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    box->setMaximumWidth(60);
    const QString range = tr("A whole number from %1 to %2").arg(count.minimum).arg(count.maximum);
    text->setToolTip(range);
    box->setToolTip(range);
    layout->addWidget(text);
    layout->addWidget(box);
    layout->addStretch(1);
    static_cast<QFormLayout*>(parent->layout())->addRow(tr(label), row);
    m_binder.bind(count.stepper, box, ControlBinder::Kind::Spin);
    // The table gives a pointer to a member function of the controller, which is called here with
    // the new value.
    connect(box, &QSpinBox::valueChanged, this, [this, action = count.stepperDidChange](int n) {
        act([this, action, n] { (m_controller.*action)(n); });
    });
    // A number typed into the field is the count once the field is left; one out of the range is refused
    // where it is typed, and the field says which numbers it takes.
    const auto sayRange = [text, range] {
        QApplication::beep();
        QToolTip::showText(text->mapToGlobal(QPoint(0, text->height())), range, text);
    };
    // Sent when the validator answers Invalid, that is for a wrong character or a number above the
    // maximum. The keystroke has no effect, so the sound and the tip tell why.
    connect(text, &QLineEdit::inputRejected, this, sayRange);
    // Captures the name from the table and not the parameter: for the strategies the parameter
    // points into a temporary string that is gone by the time the signal comes.
    connect(text, &QLineEdit::editingFinished, this, [this, field = count.field, sayRange] {
        if (m_showingState) return;  // left as the pane closes: nothing to take
        bool taken = true;
        // The answer comes back through a local variable because act() takes an action without a
        // result. The reference holds, as act() returns only after the action has run. The message
        // follows once the state has been shown again.
        act([this, field, &taken] { taken = m_controller.countFieldDidChange(field); });
        if (!taken) sayRange();
    });
    // Filed under the name of the text field, which is what stepper() is asked for.
    m_steppers[QString::fromLatin1(count.field)] = box;
}

QComboBox* MixLibOptionsPane::addPopUp(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    m_binder.bind(name, box, ControlBinder::Kind::PopUp);
    return box;
}

QLineEdit* MixLibOptionsPane::addField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    m_binder.bind(name, field, ControlBinder::Kind::Field);
    return field;
}

QLineEdit* MixLibOptionsPane::addPath(QWidget* parent, const char* name) {
    QLineEdit* field = addField(parent, name);
    field->setPlaceholderText(tr("path of the file"));
    return field;
}

QWidget* MixLibOptionsPane::buildAnalysis() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (const auto& [name, label] : {std::pair{"entitiesText", "Observations:"}, {"variablesText", "Variables:"}}) {
        QLineEdit* count = addField(page, name);
        // These two are figures to read, not to type: they are bound like other fields, so the
        // board's values appear in them, and without a frame they look like plain text.
        count->setReadOnly(true);
        count->setFrame(false);
        form->addRow(tr(label), count);
    }
    auto* kinds = new QWidget(page);
    auto* kindsLayout = new QVBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    QButtonGroup* analysis = namedRadioGroup(kinds, kindsLayout, QStringLiteral("choiceAnalysisMatrix"),
                                        {"Cluster analysis", "Discriminant analysis"});
    form->addRow(tr("Analysis:"), kinds);
    m_binder.bindRadio("choiceAnalysisMatrix", analysis, kinds);
    // Row 0 is the cluster analysis and row 1 the discriminant analysis, after the order of the
    // titles. idClicked is not sent when code checks a button, so showing the state does not come
    // back here as a choice.
    connect(analysis, &QButtonGroup::idClicked, this,
            [this](int row) { act([this, row] { m_controller.modelSelectionDidChange(row); }); });
    addStepper(page, "Cluster counts tried:", "numberClusterText");
    addStepper(page, "First number of clusters:", "cluster1Text");
    addStepper(page, "Second number of clusters:", "cluster2Text");
    addStepper(page, "Third number of clusters:", "cluster3Text");
    form->addRow(tr("Modalities of qualitative variables:"), addField(page, "qualitativeModalityText"));
    return page;
}

QWidget* MixLibOptionsPane::buildStrategies() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* counts = new QWidget(page);
    // Made for addStepper(), which adds its row to the form layout of its parent; the page itself
    // has a vertical layout.
    new QFormLayout(counts);
    addStepper(counts, "Strategies:", "strategiesText");
    outer->addWidget(counts);
    struct StrategyNames {
        const char *title, *number;
    };
    const StrategyNames strategies[] = {{"Strategy 1", "1"}, {"Strategy 2", "2"}};
    for (const auto& strategy : strategies) {
        // The controls of a strategy are named after it: "strategy1InitType", "strategy1Algorithm2StopRule" ...
        const std::string prefix = std::string("strategy") + strategy.number;
        // The pop-ups, fields and steppers of a strategy are children of its group box, whose form
        // layout addStepper() uses.
        auto* box = new QGroupBox(tr(strategy.title), page);
        auto* form = new QFormLayout(box);
        form->addRow(tr("Initialisation:"), addPopUp(box, (prefix + "InitType").c_str()));
        addStepper(box, "Algorithms:", (prefix + "AlgorithmText").c_str());
        auto* grid = new QGridLayout;
        const char* headings[] = {"Algorithm", "Stopping rule", "Iterations", "Epsilon"};
        // The headings take row 0 of the grid, which is why the algorithms below start at row a +
        // 1.
        for (int c = 0; c < 4; ++c) grid->addWidget(new QLabel(tr(headings[c]), box), 0, c);
        for (int a = 0; a < 2; ++a) {
            // For strategy 2 and a = 1 this gives "strategy2Algorithm2", whose controls fill grid
            // row 2: the algorithm itself, then "strategy2Algorithm2StopRule",
            // "strategy2Algorithm2StopValue" and "strategy2Algorithm2Epsilon". The names have to
            // match those on the controller's board, since the binding goes by name.
            const std::string algorithm = prefix + "Algorithm" + std::to_string(a + 1);
            grid->addWidget(addPopUp(box, algorithm.c_str()), a + 1, 0);
            grid->addWidget(addPopUp(box, (algorithm + "StopRule").c_str()), a + 1, 1);
            grid->addWidget(addField(box, (algorithm + "StopValue").c_str()), a + 1, 2);
            grid->addWidget(addField(box, (algorithm + "Epsilon").c_str()), a + 1, 3);
        }
        form->addRow(grid);
        outer->addWidget(box);
    }
    outer->addStretch(1);
    return page;
}

QWidget* MixLibOptionsPane::buildModelsAndCriteria() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    addStepper(page, "Model types:", "numberModelsText");
    form->addRow(tr("First model:"), addPopUp(page, "model1"));
    form->addRow(tr("Second model:"), addPopUp(page, "model2"));
    addStepper(page, "Criteria:", "numberCriteriaText");
    form->addRow(tr("First criterion:"), addPopUp(page, "criterion1"));
    form->addRow(tr("Second criterion:"), addPopUp(page, "criterion2"));
    return page;
}

QWidget* MixLibOptionsPane::buildFiles() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(tr("Weight file:"), addPath(page, "weightFile"));
    form->addRow(tr("Partition file:"), addPath(page, "partitionFile"));
    form->addRow(tr("Initialisation file:"), addPath(page, "initFile"));
    return page;
}

// Two lists side by side: the current row of the first sets the controller's selected key, and the
// second shows the values the controller then gives. This goes to the controller directly and not
// through act(), as no bound control takes part.
QWidget* MixLibOptionsPane::buildLists() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    m_browserKeys = new QListWidget(page);
    m_browserKeys->setObjectName(QStringLiteral("modelsBrowserKeys"));
    m_browserValues = new QListWidget(page);
    m_browserValues->setObjectName(QStringLiteral("modelsBrowserValues"));
    layout->addWidget(m_browserKeys);
    layout->addWidget(m_browserValues);
    connect(m_browserKeys, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no key is current. The key is then reset, because a cast would turn
        // -1 into a huge position.
        if (row >= 0)
            m_controller.browserSelectedKey = static_cast<std::size_t>(row);
        else
            m_controller.browserSelectedKey.reset();
        showBrowserValues();
    });
    connect(m_browserValues, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_controller.rowSelected(static_cast<std::size_t>(m_browserValues->row(item)));
    });
    return page;
}

// The values depend on the controller's browserSelectedKey, so that has to be set before this is
// called.
void MixLibOptionsPane::showBrowserValues() {
    QStringList rows;
    for (const auto& name : m_controller.browserColumn1()) rows << fromStd(name);
    showRows(m_browserValues, rows);
}

// Takes the name of the text field, such as "strategiesText", not that of the spin box; an unknown
// name gives null.
QSpinBox* MixLibOptionsPane::stepper(const QString& field) const {
    const auto found = m_steppers.find(field);
    return found == m_steppers.end() ? nullptr : found->second;
}

void MixLibOptionsPane::setSectionEnabled(bool enabled) {
    m_sectionEnabled = enabled;
    showState();
}

// The order matters. Without the pull the action would work on old values, and showState() would
// then write the board over what the user has just entered.
void MixLibOptionsPane::act(const std::function<void()>& action) {
    m_binder.pull(m_controller.board());
    action();
    showState();
}

void MixLibOptionsPane::showState() {
    // The unbound views (the reference lists) open and close with the section, the bound controls show
    // their own state inside an open one.
    const QScopedValueRollback showing(m_showingState, true);
    // Switches all subviews with the section first. This opens the unbound lists too, and the push
    // that follows then gives each bound control the state the board has for it.
    disableSubviews(this, !m_sectionEnabled);
    m_binder.push(m_controller.board(), [](const std::string&) { return std::vector<std::string>{}; });
    // The push goes by the board alone and may have enabled single controls, so a closed section
    // is closed once more after it.
    if (!m_sectionEnabled) disableSubviews(this, true);
    // The browser of the choice lists is a reference, not a choice: it is filled once the lists are read.
    if (m_browserKeys->count() != static_cast<int>(m_controller.keysIdentifiers().size())) {
        // Refilling the list moves its current row, and the handler would take that for a choice
        // and change the selected key. The lists are compared by length, so an ordinary showing
        // leaves the user's row alone.
        const QSignalBlocker block(m_browserKeys);
        QStringList keys;
        for (const auto& key : m_controller.keysIdentifiers()) keys << fromStd(key);
        showRows(m_browserKeys, keys);
    }
    m_progress->setRange(0, m_controller.progressSegmentAnimating ? 0 : 1);
}

// ---- Segmentation pane -------------------------------------------------------------------------------------

SegmentationPane::SegmentationPane(QWidget* parent, std::shared_ptr<const CurrentDataset> dataset)
    : QWidget(parent),
      m_controller(SegmentationServices{[] { return PreferenceController::finiteMixtureResults(); },
                                        [] { return MixLibOptionsController::results(); }}) {
    setObjectName(QStringLiteral("segmentationPane"));
    takePartInRuns(this);
    // Handed over before awakeFromNib(), so that the controller has the data when it sets itself
    // up.
    m_controller.setCurrentDataset(std::move(dataset));
    auto* outer = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter);

    // Left: the variables, the choices and the results, in a column as wide as its controls need (narrower,
    // it scrolled sideways and showed "Drop selec" and "Refres").
    auto* left = new QWidget;
    auto* column = new QVBoxLayout(left);
    scrollableColumn(left, splitter);
    column->addWidget(new QLabel(tr("Segmentation variables"), left));
    m_browser = new QListWidget(left);
    m_browser->setObjectName(QStringLiteral("variablesBrowserSegment"));
    // Several variables can be selected together, with Shift and Ctrl.
    m_browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    column->addWidget(m_browser, 2);
    // One choice a line, and the result choices two a line: side by side the column was wider than a small
    // screen leaves it.
    auto* choices = new QVBoxLayout;
    // The id of the button is the column given to refreshTable(): 0 for all variables, 1 for
    // clear, 2 for drop selected.
    m_variableChoice = namedRadioGroup(left, choices, QStringLiteral("selectVariableMatrix"),
                                  {"All variables", "Clear", "Drop selected"});
    column->addLayout(choices);
    auto* models = new QGroupBox(tr("Model"), left);
    auto* modelRows = new QVBoxLayout(models);
    // The id is the row given to setModelSelection(): 0 for the finite mixture and 1 for the
    // general one.
    m_modelChoice = namedRadioGroup(models, modelRows, QStringLiteral("modelSelection"),
                               {segmentwinmsg::kFiniteMixtureModel, segmentwinmsg::kGeneralMixtureModel});
    m_setup = new QPushButton(tr("Set-up Model"), models);
    m_setup->setObjectName(QStringLiteral("setupModelButton"));
    modelRows->addWidget(m_setup);
    column->addWidget(models);

    column->addWidget(new QLabel(tr("Output files"), left));
    m_outputTable = new QListWidget(left);
    m_outputTable->setObjectName(QStringLiteral("outputTable"));
    column->addWidget(m_outputTable, 1);
    auto* resultRows = new QGridLayout;
    const char* popUpNames[] = {"variablesPopup1", "variablesPopup2", "segmentSelectButton"};
    // The three pop-ups fill the cells (0,0), (0,1) and (1,0) of a grid two wide; the Refresh
    // button takes the fourth.
    for (int i = 0; i < 3; ++i) {
        m_resultPopUps[i] = new QComboBox(left);
        m_resultPopUps[i]->setObjectName(QString::fromLatin1(popUpNames[i]));
        resultRows->addWidget(m_resultPopUps[i], i / 2, i % 2);
    }
    m_refresh = new QPushButton(tr("Refresh"), left);
    m_refresh->setObjectName(QStringLiteral("mixModelRefreshButton"));
    resultRows->addWidget(m_refresh, 1, 1);
    column->addLayout(resultRows);

    // Right: the option sections above the output view.
    auto* right = new QSplitter(Qt::Vertical, splitter);
    m_sections = new TabView(right);
    m_sections->setObjectName(QStringLiteral("segmentationSections"));
    m_preferences = new FiniteMixPreferencesPane;  // observes data changes after the controller above
    m_sections->addTab(m_preferences, QString::fromUtf8(segmentwinmsg::kFiniteMixtureModel));
    m_mixModel = new MixLibOptionsPane;  // observes data changes after the controller above
    m_sections->addTab(m_mixModel, QString::fromUtf8(segmentwinmsg::kGeneralMixtureModel));
    // The chart views have to exist before the hooks are set, as chartsChanged draws straight into
    // them.
    m_sections->addTab(buildCharts(), tr("Visualization"));
    m_segmentResults = new SegmentResultsView;
    m_sections->addTab(m_segmentResults, tr("Segment Results"));
    auto* outputBox = new QWidget(right);
    auto* outputColumn = new QVBoxLayout(outputBox);
    outputColumn->setContentsMargins(0, 0, 0, 0);
    m_output = new QTextEdit(outputBox);
    m_output->setObjectName(QStringLiteral("textResultsView"));
    m_output->setReadOnly(true);
    outputColumn->addWidget(m_output);
    auto* outputButtons = new QHBoxLayout;
    m_progress = new QProgressBar(outputBox);
    m_progress->setObjectName(QStringLiteral("loadDataProgress"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1);
    outputButtons->addWidget(m_progress, 1);
    m_clear = new QPushButton(tr("Clear"), outputBox);
    m_clear->setObjectName(QStringLiteral("clearOutputButton"));
    outputButtons->addWidget(m_clear);
    outputColumn->addLayout(outputButtons);
    splitter->setStretchFactor(1, 2);

    m_binder.bind("setupModelButton", m_setup, ControlBinder::Kind::Button);
    m_binder.bind("mixModelRefreshButton", m_refresh, ControlBinder::Kind::Button);
    // The same names serve as object names and as the names of the controls on the board.
    for (int i = 0; i < 3; ++i) m_binder.bind(popUpNames[i], m_resultPopUps[i], ControlBinder::Kind::PopUp);

    connect(m_browser, &QListWidget::itemSelectionChanged, this, [this] {
        // showBrowser() selects rows itself while it copies the controller's selection, and this
        // must not be sent back as the user's.
        if (m_showing) return;
        std::vector<std::size_t> rows;
        // The whole selection is collected anew at each change, in ascending order of row, rather
        // than only the rows that changed.
        for (int r = 0; r < m_browser->count(); ++r)
            if (m_browser->item(r)->isSelected()) rows.push_back(static_cast<std::size_t>(r));
        // The rows can be captured by reference and moved from, because act() runs the action
        // before it returns. The selection is stored first, so that it is in place when
        // rowSelected() is called.
        act([this, &rows] {
            m_controller.setBrowserSelection(std::move(rows));
            m_controller.rowSelected();
        });
    });
    connect(m_variableChoice, &QButtonGroup::idClicked, this,
            [this](int column) { act([this, column] { m_controller.refreshTable(column); }); });
    connect(m_modelChoice, &QButtonGroup::idClicked, this,
            [this](int row) { act([this, row] { m_controller.setModelSelection(row); }); });
    connect(m_setup, &QPushButton::clicked, this, [this] { act([this] { m_controller.setupModel(); }); });
    connect(m_outputTable, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const auto row = static_cast<std::size_t>(m_outputTable->row(item));
        // The row clicked is a position in the controller's list of output files, which
        // showResults() keeps the widget equal to.
        act([this, row] { m_controller.displayOutputAndLog(row); });
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { act([this] { m_controller.refreshGraphs(); }); });
    connect(m_clear, &QPushButton::clicked, this, [this] { act([this] { m_controller.clearOutput(); }); });

    // Each hook renews one part of the pane, and the controller decides which are needed after an
    // action. All of them capture the pane and use widgets made above.
    SegmentationViewHooks hooks;
    hooks.browserChanged = [this] { showBrowser(); };
    hooks.controlsChanged = [this] { showControls(); };
    hooks.resultsChanged = [this] { showResults(); };
    hooks.outputAppended = [this](const std::string& text) { appendOutput(text); };
    hooks.outputCleared = [this] { m_output->clear(); };
    hooks.chartsChanged = [this] { drawCharts(); };
    hooks.progressChanged = [this](bool animating) { m_progress->setRange(0, animating ? 0 : 1); };
    // Set before awakeFromNib(), so that whatever the controller reports while setting itself up
    // is shown. The two calls after it show the first state in any case.
    m_controller.setViewHooks(std::move(hooks));
    m_controller.awakeFromNib();
    showBrowser();
    showControls();
    m_binder.follow(m_controller.board());
}

SegmentationPane::~SegmentationPane() {
    // Empty hooks keep the controller, which is a member and goes after this body, from calling
    // into a pane that is being destroyed.
    m_controller.setViewHooks({});
}

void SegmentationPane::showBrowser() {
    // Held for the whole refill: both new rows and a new selection make the list report a change
    // of selection.
    m_showing = true;
    QStringList rows;
    for (const auto& name : m_controller.browserRows()) rows << fromStd(name);
    showRows(m_browser, rows);
    // One mark per row, so the selection is gone through once and each row is then looked up
    // directly. With four rows and a selection of 1 and 3 the marks are 0, 1, 0, 1. Selected
    // positions past the end of the list are ignored.
    std::vector<char> chosen(static_cast<std::size_t>(rows.size()));
    for (std::size_t row : m_controller.browserSelection())
        if (row < chosen.size()) chosen[row] = 1;
    showSelection(m_browser, [&chosen](int row) { return chosen[static_cast<std::size_t>(row)] != 0; });
    m_showing = false;
}

// The pane's actions take the user's choices into the board first; the controller asks for the showings.
void SegmentationPane::act(const std::function<void()>& action) {
    // Unlike the act() of the options pane, no showing follows; what has changed comes through the
    // hooks.
    m_binder.pull(m_controller.board());
    action();
}

void SegmentationPane::showControls() {
    // The two option sections are whole panes, each binding its own controls: enabled or disabled as one,
    // they are switched here from their controls' state rather than bound.
    m_preferences->setSectionEnabled(m_controller.preferencesSectionEnabled());
    m_mixModel->setSectionEnabled(m_controller.mixModelSectionEnabled());
    // Brings the open section to the front. The general mixture goes first should both be open,
    // and with neither open the tab the user is on stays.
    if (m_controller.mixModelSectionEnabled())
        m_sections->setCurrentWidget(m_mixModel);
    else if (m_controller.preferencesSectionEnabled())
        m_sections->setCurrentWidget(m_preferences);
    // The push of the board is done in there, so the buttons and pop-ups of this pane are renewed
    // along with the sections.
    showResults();
}

void SegmentationPane::showResults() {
    m_binder.push(m_controller.board(), [](const std::string&) { return std::vector<std::string>{}; });
    QStringList files;
    for (const auto& name : m_controller.outputFilelist()) files << fromStd(name);
    // The names shown are compared with the new ones and the list is refilled only if they differ,
    // so that the user's row and scroll position survive the many calls that change no file.
    QStringList shown;
    for (int r = 0; r < m_outputTable->count(); ++r) shown << m_outputTable->item(r)->text();
    if (shown != files) {
        m_outputTable->clear();
        m_outputTable->addItems(files);
    }
}

void SegmentationPane::appendOutput(const std::string& text) {
    // Reports are shown in the bold system font of size 12, in blue.
    QTextCursor cursor = m_output->textCursor();
    // The user may have clicked or selected somewhere in the text. Moving the cursor to the end
    // drops that selection, so the insertion neither replaces it nor lands in the middle.
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    QFont font = m_output->font();
    font.setBold(true);
    font.setPointSize(12);
    format.setFont(font);
    format.setForeground(QColor(Qt::blue));
    cursor.insertText(fromStd(text), format);
    // Making this the widget's cursor scrolls the view to the text just added.
    m_output->setTextCursor(cursor);
}

namespace {


// Applying a theme overwrites colours already set, so it comes first and the callers choose theirs
// afterwards. The chart is returned without a parent.
QChart* newChart(const QString& title, QChart::ChartTheme theme) {
    auto* chart = new QChart;
    chart->setTheme(theme);
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// A value axis over the range, never of length 0.
QValueAxis* valueAxis(const ChartRange& range, const QString& title) {
    auto* axis = new QValueAxis;
    // The range holds a start and a length, not two ends: location -1 with length 5 gives -1 to 4,
    // and the six ticks then stand 1 apart.
    axis->setRange(range.location, range.location + range.length);
    axis->setTickCount(6);
    axis->setTitleText(title);
    axis->setLabelsColor(Qt::gray);
    // Four significant digits keep the labels short: 0.123456 is shown as 0.1235 and 12345.6 as
    // 1.235e+04.
    axis->setLabelFormat(QStringLiteral("%.4g"));
    QFont font = axis->labelsFont();
    font.setPointSize(7);
    axis->setLabelsFont(font);
    return axis;
}

}  // namespace

QWidget* SegmentationPane::buildCharts() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("segmentationCharts"));
    auto* grid = new QGridLayout(page);
    // The order fixes the numbers used below: view 0 is the pie, 1 the averages, 2 the scattergram
    // and 3 the area for the legend of the bars.
    const char* names[] = {"chartPieChartView", "chartHistogramView", "chartScattergramView", "legendView"};
    for (int i = 0; i < 4; ++i) {
        m_chartViews[i] = new QChartView(page);
        m_chartViews[i]->setObjectName(QString::fromLatin1(names[i]));
        m_chartViews[i]->setRenderHint(QPainter::Antialiasing);
        m_chartViews[i]->setMinimumSize(220, 180);
    }
    grid->addWidget(m_chartViews[0], 0, 0);
    grid->addWidget(m_chartViews[1], 0, 1);
    grid->addWidget(m_chartViews[2], 1, 0);
    grid->addWidget(m_chartViews[3], 1, 1);
    return page;
}



void SegmentationPane::drawCharts() {
    // The data stays in the controller, and the click handlers ask for it again when they run
    // instead of keeping this reference.
    const SegmentationChartData& data = m_controller.chartData();
    // The pie of the segment proportions; its legend names the segments.
    QChart* pie = newChart(fromStd(data.pieTitle), QChart::ChartThemeDark);
    auto* slices = new QPieSeries;
    slices->setName(QString::fromUtf8(segmentwinmsg::kSegmentProportion));
    slices->setPieSize(0.7);
    // The pie is set lower than the middle to leave room above. In a plot wider than it is high, a
    // size of 0.7 around 0.62 reaches from 0.27 to 0.97 of the height.
    slices->setVerticalPosition(0.62);
    slices->setPieStartAngle(45);
    // From 45 to -315 degrees is one full turn, and the falling angle makes it run backwards.
    slices->setPieEndAngle(45 - 360);  // counter-clockwise
    for (std::size_t i = 0; i < data.dataForChart.size(); ++i) {
        QPieSlice* slice = slices->append(fromStd(data.sliceLabel(i)), data.dataForChart[i]);
        slice->setLabelVisible(true);
        slice->setLabelColor(Qt::lightGray);
        connect(slice, &QPieSlice::clicked, this, [this, i] {
            // The click changes the title in the controller's data first; the chart then in the
            // view is given that title without a new drawing.
            m_controller.chartData().pieSliceWasSelected(i);
            m_chartViews[0]->chart()->setTitle(fromStd(m_controller.chartData().pieTitle));
        });
    }
    pie->addSeries(slices);
    // The legend has its markers only after addSeries(). They take the segment names in place of
    // the slice labels, and the loop stops at the shorter of the two lists.
    const auto markers = pie->legend()->markers(slices);
    for (int i = 0; i < markers.size() && i < static_cast<int>(data.segmentLabels.size()); ++i)
        markers[i]->setLabel(fromStd(data.segmentLabels[static_cast<std::size_t>(i)]));
    pie->legend()->setAlignment(Qt::AlignRight);
    replaceChart(m_chartViews[0], pie);

    // The averages: one bar set per profiled variable, in the colours of the list (clear from the
    // thirteenth on); a click names the variable on the x axis and shows the legend.
    QChart* bars = newChart(QString::fromUtf8(segmentwinmsg::kAveragesTitle), QChart::ChartThemeDark);
    auto* series = new QBarSeries;
    const auto& colors = favoriteColors();
    for (std::size_t v = 0; v < data.histogramPointsValue.size(); ++v) {
        const auto& [variable, points] = data.histogramPointsValue[v];
        auto* set = new QBarSet(fromStd(variable));
        set->setColor(v < colors.size() ? QColor(QString::fromStdString(colors[v])) : QColor(Qt::transparent));
        for (const ChartPoint& point : points) *set << point.y;
        // The name of the variable is copied into the handler, as the entry it comes from may be
        // replaced when the controller computes new data.
        connect(set, &QBarSet::clicked, this, [this, variable](int) {
            m_controller.chartData().barWasSelected(variable);
            showBarTitles();
        });
        series->append(set);
    }
    bars->addSeries(series);
    // One category per segment. The bar sets carry no segment of their own: the first value of a
    // set stands at the first label, and so on.
    auto* segments = new QBarCategoryAxis;
    for (const auto& label : data.segmentLabels) segments->append(fromStd(label));
    segments->setLabelsColor(Qt::gray);
    QFont labels = segments->labelsFont();
    labels.setPointSize(7);
    segments->setLabelsFont(labels);
    bars->addAxis(segments, Qt::AlignBottom);
    QValueAxis* averages = valueAxis(roomyBarRange(data.histogramValueMin, data.histogramValueMax),
                                     QString::fromUtf8(segmentwinmsg::kAverageAxis));
    bars->addAxis(averages, Qt::AlignLeft);
    series->attachAxis(segments);
    series->attachAxis(averages);
    replaceChart(m_chartViews[1], bars);
    keepAxisLabelsWhole(bars);
    // Upright where each segment's label fits its share of the axis: turned ones need more height than the
    // chart has on a small screen, where they were cut to "S...".
    turnCategoryLabelsOnlyWhenCrowded(bars, segments, -45);

    // The scattergram of the two chosen variables over the chosen segment.
    QChart* scatter = newChart(QString::fromUtf8(segmentwinmsg::kScattergramTitle), QChart::ChartThemeBlueCerulean);
    auto* points = new QScatterSeries;
    points->setName(QString::fromUtf8(segmentwinmsg::kScattergram));
    points->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    points->setMarkerSize(7);
    points->setColor(Qt::yellow);
    points->setBorderColor(Qt::yellow);
    // The points are taken as the controller has prepared them; the choice of variables and
    // segment is made there.
    for (const ChartPoint& point : data.scatterPointsValue) points->append(point.x, point.y);
    scatter->addSeries(points);
    QValueAxis* x =
        valueAxis(paddedRange(data.scatterValueXMin, data.scatterValueXMax), fromStd(data.scatterXVariable));
    x->setLabelsAngle(-45);
    QValueAxis* y =
        valueAxis(paddedRange(data.scatterValueYMin, data.scatterValueYMax), fromStd(data.scatterYVariable));
    scatter->addAxis(x, Qt::AlignBottom);
    scatter->addAxis(y, Qt::AlignLeft);
    points->attachAxis(x);
    points->attachAxis(y);
    scatter->legend()->setVisible(false);
    replaceChart(m_chartViews[2], scatter);
    // The axes reach beyond the outermost points by half a marker and more, so that every point is drawn
    // whole inside them (they ended at those points, cut in half).
    keepMarkersInside(scatter, x, y, points->markerSize());
    keepAxisLabelsWhole(scatter);

    // The legend area: an empty graph of its own, rebuilt at every drawing (so a bar legend goes away).
    QChart* legend = newChart(QString(), QChart::ChartThemeDark);
    legend->legend()->setVisible(false);
    replaceChart(m_chartViews[3], legend);
    // Puts the axis title and, if a bar was clicked before, the legend back on the new charts, as
    // both are read from the chart data.
    showBarTitles();
}

// Called after each drawing and after each click on a bar. It renews the title of the x axis every
// time, but fills the legend area once per drawing.
void SegmentationPane::showBarTitles() {
    const SegmentationChartData& data = m_controller.chartData();
    QChart* bars = m_chartViews[1]->chart();
    for (QAbstractAxis* axis : bars->axes(Qt::Horizontal)) axis->setTitleText(fromStd(data.histogramXAxisTitle));
    bars->legend()->setVisible(false);
    // After a click on a bar the legend area names every bar series in its colour.
    QChart* area = m_chartViews[3]->chart();
    // Stops when no bar has been clicked yet, or when the area already has its series; a second
    // fill would list every variable twice. drawCharts() puts an empty chart there, after which
    // the legend can be built anew.
    if (data.barLegend.empty() || !area || !area->series().isEmpty()) return;
    auto* entries = new QBarSeries;
    // The colours are taken from the bars on show, so that legend and bars agree. An empty chart
    // gives null, and the entries then keep the colours of the theme.
    const auto* shown = bars->series().isEmpty() ? nullptr : qobject_cast<QBarSeries*>(bars->series().front());
    for (const std::string& variable : data.barLegend) {
        auto* entry = new QBarSet(fromStd(variable));
        if (shown)
            for (QBarSet* set : shown->barSets())
                if (set->label() == entry->label()) entry->setColor(set->color());
        entries->append(entry);
    }
    // The sets hold no values, so the chart draws no bars and serves only to give its legend one
    // marker per variable.
    area->addSeries(entries);
    QLegend* legend = area->legend();
    legend->setVisible(true);
    legend->setAlignment(Qt::AlignLeft);
    legend->setLabelColor(Qt::yellow);
    QFont font = legend->font();
    font.setPointSize(10);
    legend->setFont(font);
    legend->setBackgroundVisible(true);
    legend->setBrush(QColor::fromRgbF(0.15, 0.15, 0.15));
    legend->setPen(QPen(Qt::gray, 1));
}

// Adds the pane to a page and returns it; the page owns it. A null page gives null.
SegmentationPane* addSegmentationWindows(QWidget* page, std::shared_ptr<const CurrentDataset> dataset) {
    if (!page) return nullptr;
    auto* pane = new SegmentationPane(page, std::move(dataset));
    // A layout the page already has is used, so the pane goes in with whatever it holds; a widget
    // can have only one.
    if (!page->layout()) new QVBoxLayout(page);
    page->layout()->addWidget(pane);
    return pane;
}

}  // namespace norvatek
