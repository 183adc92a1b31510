/*
 * Builds the pane where a Bayes model is set up and run, with its reports and its network drawn
 * beside the controls. Widgets are bound by name to the model's board. A user action goes through
 * act, which pulls the widgets into the board, calls the model and then has showModel push the
 * board back. Both check m_showing, so signals raised by a refresh are not taken for user actions.
 * The model calls back through service callbacks that capture the window, so these are cleared
 * before anything else is torn down.
 */
#include "app/bayes/BayesModelsWindow.h"

#include "app/bayes/BayesOptionsWindow.h"
#include "app/bayes/BayesVisualizationWindow.h"
#include "app/shell/FileDialogs.h"
#include "app/shell/PanelChoice.h"
#include "app/shell/WindowRun.h"
#include "app/visual/AtlasCanvasView.h"
#include "bayeswindows/Messages.h"
#include "platform/Alert.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace norvatek {

namespace {

// A radio group in a box of its own (the box is what the binder enables), its first button checked.
QButtonGroup* radioGroup(QWidget* box, QBoxLayout* layout, const std::vector<const char*>& titles) {
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    int id = 0;
    for (const char* title : titles) {
        auto* button = new QRadioButton(QObject::tr(title), box);
        // Ids count up from 0 in the order of the titles, so in {"Global", "Local", "Fixed"} the
        // button for Fixed gets id 2.
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    // Needs at least one title: button(0) is null in an empty group.
    group->button(0)->setChecked(true);
    return group;
}

}  // namespace

BayesModelsWindow::BayesModelsWindow(QWidget* parent, BayesDataSource source) : QWidget(parent) {
    setObjectName(QStringLiteral("bayesModelsWindow"));
    takePartInRuns(this);
    // Read before source is moved into the model below; afterwards its instances callback may be
    // empty.
    const bool dataLoaded = source.instances && source.instances();
    BayesWindowServices services;
    services.changed = [this] { showModel(); };
    services.drawNetwork = [this](const std::string& xml) { drawNetwork(xml); };
    services.showOptionsWindow = [this] { showOptionsWindow(); };
    services.chooseValidationFile = [this] {
        // A chooser held in m_chooseFile answers in place of the file dialog, so no dialog opens
        // when one is set.
        if (m_chooseFile) return m_chooseFile();
        return panelChoice(chooseFileToOpen(this, tr("Validation Data")));
    };
    m_model = std::make_unique<BayesNetworkModelsController>(std::move(source), std::move(services));
    build();
    // Has to follow build, which creates m_canvas.
    bindNetworkCanvas(*m_canvas, m_drawing);
    // The widgets exist by now, so a change the model reports from here on can reach showModel,
    // which uses m_outputTable.
    m_model->awakeFromNib();
    // A dataset loaded before the window existed is taken at once.
    if (dataLoaded) m_model->newDataLoaded();
    showModel();
    m_binder.follow(m_model->board());
}

// The order matters. The services go first because their callbacks capture this window, and the
// redraw hook is emptied before start(false) so that call finds no hook to run. The options window
// is destroyed here, while the model is still alive, because it was built on a reference to the
// model's options controller.
BayesModelsWindow::~BayesModelsWindow() {
    m_model->services() = {};
    m_drawing.redrawHook = nullptr;
    m_drawing.system()->start(false);
    m_optionsWindow.reset();
}

// Uses one string both as the Qt object name and as the binder's key, and returns the widget so
// that it can be created, bound and placed in a single expression.
template <class Widget>
Widget* BayesModelsWindow::bound(Widget* widget, const char* name, ControlBinder::Kind kind) {
    widget->setObjectName(QString::fromLatin1(name));
    m_binder.bind(name, widget, kind);
    return widget;
}

void BayesModelsWindow::build() {
    using Kind = ControlBinder::Kind;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);  // the tab around the pane is its frame
    auto* controls = new QWidget(this);
    auto* left = new QVBoxLayout(controls);
    left->setContentsMargins(0, 0, 0, 0);
    auto checkBox = [this](QWidget* parent, const char* name, const char* title) {
        return bound(new QCheckBox(tr(title), parent), name, Kind::CheckBox);
    };
    auto field = [this](QWidget* parent, const char* name) { return bound(new QLineEdit(parent), name, Kind::Field); };
    // A radio group bound under `name`, in a box of its own laid out as `layout` says.
    auto radios = [this](QWidget* parent, const char* name, QBoxLayout* layout, const std::vector<const char*>& titles) {
        auto* box = new QWidget(parent);
        box->setLayout(layout);
        QButtonGroup* group = radioGroup(box, layout, titles);
        m_binder.bindRadio(name, group, box);
        return std::pair{group, box};
    };

    auto* modelBox = new QGroupBox(tr("Model"), controls);
    auto* modelForm = new QFormLayout(modelBox);
    m_models = bound(new QComboBox(modelBox), "bayesModels", Kind::PopUp);
    m_estimator = bound(new QComboBox(modelBox), "bayesNetEstimator", Kind::PopUp);
    m_algorithm = bound(new QComboBox(modelBox), "bayesNetAlgorithm", Kind::PopUp);
    modelForm->addRow(tr("Model"), m_models);
    QWidget* familyBox = nullptr;
    // The order of these titles fixes their ids, from 0 for Global to 3 for Cond. independence;
    // moving a title changes the id its button carries.
    std::tie(m_family, familyBox) = radios(modelBox, "searchAlgorithMatrix", new QHBoxLayout,
                                           {"Global", "Local", "Fixed", "Cond. independence"});
    modelForm->addRow(tr("Search"), familyBox);
    modelForm->addRow(tr("Estimator"), m_estimator);
    modelForm->addRow(tr("Algorithm"), m_algorithm);
    modelForm->addRow(tr("Alpha"), field(modelBox, "alphaField"));
    auto* networkRow = new QHBoxLayout;
    networkRow->addWidget(checkBox(modelBox, "useADTTreeButton", "AD tree"));
    networkRow->addWidget(checkBox(modelBox, "useK2PriorButton", "K2 prior"));
    networkRow->addWidget(checkBox(modelBox, "debugButton", "Debug"));
    modelForm->addRow(networkRow);
    left->addWidget(modelBox);

    auto* variablesBox = new QGroupBox(tr("Variables"), controls);
    auto* variables = new QVBoxLayout(variablesBox);
    m_dependent = bound(new QComboBox(variablesBox), "dependentVariable", Kind::PopUp);
    auto* dependentRow = new QFormLayout;
    dependentRow->addRow(tr("Dependent"), m_dependent);
    variables->addLayout(dependentRow);
    const auto [selection, selectionBox] =
        radios(variablesBox, "selectVariableMatrix", new QHBoxLayout, {"All others", "Choose", "The rest"});
    variables->addWidget(selectionBox);
    m_browser = bound(new QListWidget(variablesBox), "variablesBrowserBayes", Kind::Marked);
    // Several variables can be marked at once, with Ctrl or Shift held.
    m_browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_browser->setMinimumHeight(120);
    variables->addWidget(m_browser);
    // The one group in this column with a stretch factor, so spare height goes to the variables
    // list.
    left->addWidget(variablesBox, 1);

    auto* validationBox = new QGroupBox(tr("Validation"), controls);
    auto* validation = new QGridLayout(validationBox);
    QWidget* validationRows = nullptr;
    std::tie(m_validation, validationRows) =
        radios(validationBox, "validationMatrix", new QVBoxLayout,
               {"Percentage split", "Cross-validation", "Supplied test data", "Training data"});
    // Spans grid rows 0 to 3, so the four choices stand to the left of the four rows of fields in
    // columns 1 to 4.
    validation->addWidget(validationRows, 0, 0, 4, 1);
    QLineEdit* split = field(validationBox, "pctSplitField");
    // The 67 is a hint drawn while the field is empty; text() still returns an empty string then,
    // not 67.
    split->setPlaceholderText(QStringLiteral("67"));
    m_seed = field(validationBox, "seedField");
    m_runs = new QComboBox(validationBox);
    // Editable, so a number missing from the list can be typed; hence the Combo kind rather than
    // the PopUp kind of the pick-only boxes.
    m_runs->setEditable(true);
    bound(m_runs, "runsCombobox", Kind::Combo);
    validation->addWidget(new QLabel(tr("Split %"), validationBox), 0, 1);
    validation->addWidget(split, 0, 2);
    validation->addWidget(checkBox(validationBox, "preserveOrderButton", "Preserve order"), 0, 3);
    validation->addWidget(new QLabel(tr("Seed"), validationBox), 1, 1);
    validation->addWidget(m_seed, 1, 2);
    validation->addWidget(new QLabel(tr("Folds / runs"), validationBox), 1, 3);
    validation->addWidget(m_runs, 1, 4);
    validation->addWidget(new QLabel(tr("Test file"), validationBox), 2, 1);
    validation->addWidget(field(validationBox, "validationFilePath"), 2, 2, 1, 3);
    validation->addWidget(new QLabel(tr("Tolerance"), validationBox), 3, 1);
    validation->addWidget(field(validationBox, "toleranceField"), 3, 2);
    validation->addWidget(new QLabel(tr("Folds"), validationBox), 3, 3);
    validation->addWidget(field(validationBox, "numFoldsField"), 3, 4);
    left->addWidget(validationBox);

    auto* reportBox = new QGroupBox(tr("Report"), controls);
    auto* report = new QGridLayout(reportBox);
    report->addWidget(checkBox(reportBox, "modelSpecOutputButton", "Predictions"), 0, 0);
    report->addWidget(checkBox(reportBox, "modelPredictOutputButton", "Model"), 0, 1);
    report->addWidget(checkBox(reportBox, "modelClassOutputButton", "Class details"), 0, 2);
    report->addWidget(checkBox(reportBox, "modelEntropyOutputButton", "Entropy"), 1, 0);
    report->addWidget(checkBox(reportBox, "modelConfusiontMatrixButton", "Confusion matrix"), 1, 1);
    left->addWidget(reportBox);

    // The set-up and run buttons stay in view under the controls however far these scroll.
    auto* buttons = new QHBoxLayout;
    m_setup = bound(new QPushButton(tr("Set-up..."), this), "setupModelButton", Kind::Button);
    m_run = bound(new QPushButton(tr("Run"), this), "runModelButton", Kind::Button);
    buttons->addWidget(m_setup);
    buttons->addWidget(m_run);

    auto* results = new QSplitter(Qt::Vertical, this);
    m_output = new QTextEdit(results);
    m_output->setReadOnly(true);
    // Long report lines scroll sideways instead of being broken.
    m_output->setLineWrapMode(QTextEdit::NoWrap);
    // Reports are shown in bold blue; the log binding appends each in the view's format.
    QTextCharFormat reportFormat;
    QFont font = m_output->font();
    font.setPointSize(12);
    font.setBold(true);
    reportFormat.setFont(font);
    reportFormat.setForeground(Qt::blue);
    m_output->setCurrentCharFormat(reportFormat);
    bound(m_output, "testResultsView", Kind::Log);
    auto* lower = new QWidget(results);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* tableColumn = new QVBoxLayout;
    // Its rows are the report files, which are not a control; the binder only enables it.
    m_outputTable = bound(new QListWidget(lower), "_outputTable", Kind::Button);
    tableColumn->addWidget(m_outputTable, 1);
    auto* outputButtons = new QHBoxLayout;
    auto* clear = new QPushButton(tr("Clear"), lower);
    auto* begin = new QPushButton(tr("Top"), lower);
    auto* end = new QPushButton(tr("End"), lower);
    outputButtons->addWidget(clear);
    outputButtons->addWidget(begin);
    outputButtons->addWidget(end);
    tableColumn->addLayout(outputButtons);
    lowerLayout->addLayout(tableColumn, 1);
    m_canvas = new AtlasCanvasView(lower);
    m_canvas->setObjectName(QStringLiteral("bayesNetworkView"));
    m_canvas->setMinimumSize(320, 240);
    lowerLayout->addWidget(m_canvas, 2);
    // Both panes already have the splitter as parent; adding them explicitly fixes their order,
    // which the stretch factors below refer to by index: 0 for the report, 1 for the lower half.
    // With 3 and 2, 500 extra pixels of height are shared as about 300 and 200.
    results->addWidget(m_output);
    results->addWidget(lower);
    results->setStretchFactor(0, 3);
    results->setStretchFactor(1, 2);

    // The controls scroll rather than set the window's least height: the main window must still fit a
    // small laptop screen with its status line and Stop button showing.
    auto* controlsScroll = new QScrollArea(this);
    controlsScroll->setObjectName(QStringLiteral("bayesControlsScroll"));
    controlsScroll->setFrameShape(QFrame::NoFrame);
    controlsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the controls widen and grow with the scroll area instead of staying at their own
    // preferred size.
    controlsScroll->setWidgetResizable(true);
    controlsScroll->setWidget(controls);
    // Computed after all the groups are in place, since the size hint depends on them. The
    // horizontal scroll bar is off, so a narrower area would cut controls off with no way to reach
    // them. Room for the vertical bar is added: a hint of 500 and a bar of 15 give 515.
    controlsScroll->setMinimumWidth(controls->sizeHint().width() +
                                    controlsScroll->verticalScrollBar()->sizeHint().width());
    auto* controlsColumn = new QVBoxLayout;
    controlsColumn->addWidget(controlsScroll, 1);
    controlsColumn->addLayout(buttons);
    outer->addLayout(controlsColumn);
    outer->addWidget(results, 1);

    using M = BayesNetworkModelsController;
    // activated and idClicked are raised by the user's choice and not by a change made in code, so
    // pushing the board into these widgets does not start an action.
    connect(m_models, &QComboBox::activated, this, [this] { act(&M::modelSelection); });
    connect(m_estimator, &QComboBox::activated, this, [this] { act(&M::EstimatorSelection); });
    connect(m_algorithm, &QComboBox::activated, this, [this] { act(&M::searchAlgorithmSelection); });
    connect(m_family, &QButtonGroup::idClicked, this, [this] { act(&M::searchMatrix); });
    connect(m_dependent, &QComboBox::activated, this, [this] { act(&M::selectDependent); });
    connect(selection, &QButtonGroup::idClicked, this, [this] { act(&M::refreshTable); });
    connect(m_setup, &QPushButton::clicked, this, [this] { act(&M::bayesModelSetup); });
    // One run at a time; the run ends (and the controls come back) before the window shows its outcome.
    connect(m_run, &QPushButton::clicked, this,
            [this] { act([](M& model) { runOneAtATime([&model] { model.bayesModelRun(); }); }); });
    // Unlike the signals above, this one is also raised when code changes the list, as in
    // showModel's refill; act drops those calls because m_showing is set.
    connect(m_outputTable, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is also the file's index in outputFilelist, as showModel adds the files in
        // order. Qt passes -1 when no row is current, and it goes to the model as it is.
        act([row](M& model) { model.tableViewSelectionDidChange(Selection(row)); });
    });
    connect(clear, &QPushButton::clicked, this, [this] { act(&M::clearOutput); });
    // Top and End move the text cursor alone, so they skip act and leave the board untouched.
    connect(begin, &QPushButton::clicked, this, [this] { m_output->moveCursor(QTextCursor::Start); });
    connect(end, &QPushButton::clicked, this, [this] { m_output->moveCursor(QTextCursor::End); });
}

// Takes a member function of the model or a callable given the model, since std::invoke handles
// both. The pull comes before the call, or the model would work from the values of the last
// refresh.
template <typename Action>
void BayesModelsWindow::act(Action action) {
    if (m_showing) return;
    const platform::UserActionScope scope;
    m_binder.pull(m_model->board());
    // m_showing is not set here, so the model can refresh the window through its changed service
    // while a long action is still going on.
    std::invoke(action, *m_model);
    showModel();
}

// A nested call returns at once, so a refresh that leads back here cannot recurse.
void BayesModelsWindow::showModel() {
    if (m_showing) return;
    m_showing = true;
    const auto& m = *m_model;
    m_binder.push(m.board(), {});
    const auto& files = m.outputFilelist();
    // The rows are rebuilt when the number of files differs, as from 2 to 3. With an equal count
    // the list is left alone, so an ordinary refresh keeps the user's current row.
    if (m_outputTable->count() != static_cast<int>(files.size())) {
        m_outputTable->clear();
        for (const auto& path : files)
            m_outputTable->addItem(QString::fromStdString(BayesNetworkModelsController::tableRowText(path)));
    }
    // Still inside the m_showing span, so a call back into this window from the options window's
    // refresh has no effect.
    if (m_optionsWindow) m_optionsWindow->showModel();
    m_showing = false;
}

void BayesModelsWindow::drawNetwork(const std::string& xmlBif) {
    // The bounds are taken from the canvas at each drawing, before loading, so the network is
    // loaded against the canvas's present size.
    m_drawing.setViewBounds(m_canvas->width(), m_canvas->height());
    m_drawing.loadMapData(xmlBif);
    m_canvas->update();
    showBayesNetPanel(xmlBif);
}

// The viewer is made for the first network and reused for later ones. It has no parent, so it is a
// window of its own, owned by m_viewer.
void BayesModelsWindow::showBayesNetPanel(const std::string& xmlBif) {
    if (!m_viewer) m_viewer = std::make_unique<BayesVisualizationWindow>();
    m_viewer->setWindowTitle(QString::fromUtf8(bayeswinmsg::kViewerTitle));
    m_viewer->show();
    m_viewer->loadMapData(xmlBif);
}

// Created on first use and then kept, so it joins the runs once. It holds a reference to the
// model's options controller and must not outlive the model.
void BayesModelsWindow::showOptionsWindow() {
    if (!m_optionsWindow) {
        m_optionsWindow = std::make_unique<BayesOptionsWindow>(*m_model->bayesOptionsController());
        // Its OK sets up the next run: held while a run goes on, as the window's own set-up is.
        takePartInRuns(m_optionsWindow.get());
    }
    m_optionsWindow->showModel();
}

// The menu windows are registered before the page is checked, so they are available even when page
// is null and the result is nullptr. The window belongs to the tab widget through Qt's parent
// chain; the caller must not delete the returned pointer.
BayesModelsWindow* addBayesModelsWindow(QWidget* page, std::shared_ptr<const CurrentDataset> dataset) {
    registerBayesMenuWindows();
    if (!page) return nullptr;
    // An existing tab widget of this name is reused, so a further call adds a tab to it rather
    // than a second tab widget.
    auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"));
    if (!tabs) {
        tabs = new QTabWidget(page);
        tabs->setObjectName(QStringLiteral("bayesianBigDataTextTabs"));
        // A widget can have one layout, so a new one is made just when the page has none.
        if (!page->layout()) new QVBoxLayout(page);
        page->layout()->addWidget(tabs);
    }
    auto* window = new BayesModelsWindow(tabs, BayesDataSource::workspace(std::move(dataset)));
    tabs->addTab(window, QObject::tr("Bayesian Models"));
    return window;
}

}  // namespace norvatek
