/*
 * Builds the tabbed preferences pane for finite mixture runs and keeps its widgets in step with
 * the controller's board. The add helpers create a widget, register it under its control name and
 * bind it in the binder; the build methods call them tab by tab. A user action goes through act,
 * which pulls the widgets into the board, runs a controller method and shows the board again. The
 * input file path is the exception: it lives in the controller's own inputFile and is copied by
 * hand in both directions.
 */
#include "app/segment/FiniteMixPreferencesPane.h"

#include "app/shell/FileDialogs.h"
#include "app/shell/WindowRun.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace norvatek {

using Kind = ControlBinder::Kind;

// The tabs and buttons are built first, since the hook, setSectionEnabled and showState below work
// on the finished widgets. The section starts disabled, and setSectionEnabled(true) opens it.
FiniteMixPreferencesPane::FiniteMixPreferencesPane(QWidget* parent) : BrowserView(parent) {
    setObjectName(QStringLiteral("tabViewPreferences"));
    takePartInRuns(this);
    tabView()->setTabsClosable(false);
    tabView()->setMovable(false);
    tabView()->setTabBarAutoHide(false);
    buildSetup();
    buildStartingMethods();
    buildCovarianceAndOutput();
    buildBootstrapAndError();
    buildExtraOptions();
    tabView()->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* instructions = new QPushButton(tr("Instructions"), this);
    instructions->setObjectName(QStringLiteral("finiteMixturelSetupButton"));
    // Connected directly instead of through act, and kept out of m_section, so the instructions
    // can be opened while the section is disabled.
    connect(instructions, &QPushButton::clicked, this, [this] { m_controller.finiteMixturelSetup(); });
    buttons->addWidget(instructions);
    // The bound buttons sit in a row of their own, open only with the section.
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The closures capture this reference, which names the member itself, so they stay valid after
    // the constructor returns, for as long as the controller lives.
    PreferenceController& c = m_controller;
    rowLayout->addWidget(addButton(row, "defaultButton", tr("Default"), [&c] { c.defaultOptions(); }));
    rowLayout->addWidget(addButton(row, "cancelButton", tr("Cancel"), [&c] { c.cancelOptions(); }));
    rowLayout->addWidget(addButton(row, "okButton", tr("OK"), [&c] { c.okOptions(); }));
    // One run at a time, which ends (and the controls come back) before the pane shows its outcome.
    rowLayout->addWidget(addButton(row, "runPreferencesButton", tr("Run Model"), [this] {
        runOneAtATime([this] { m_controller.runPreferences(m_statistics); });
    }));
    buttons->addWidget(row);
    m_section.push_back(row);
    // The cast relies on the base view having a QVBoxLayout as its layout; another layout type
    // there would make it undefined behaviour.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);

    m_controller.setInputFileChooser([this]() -> std::optional<std::string> {
        const QString path = chooseFileToOpen(this, tr("Model or data file"));
        // An empty path, as from a cancelled dialog, is reported as no choice, so the controller
        // can tell it from a real path.
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    });
    // Lets the controller have the widgets redrawn when it changes controls outside act.
    m_controller.setControlsChangedHook([this] { showState(); });
    m_controller.awakeFromNib();
    setSectionEnabled(false);
    showState();
    m_binder.follow(m_controller.board());
}

// The hook captures this pane. It is cleared while the widgets and members still exist, so a later
// change in the controller can't call showState on a pane that is partly destroyed.
FiniteMixPreferencesPane::~FiniteMixPreferencesPane() {
    m_controller.setControlsChangedHook({});
}

// Adds one scrolling tab and returns the inner page, on whose form the widgets go. The page, not
// the scroll area, joins m_section, so a disabled section greys the controls while its tabs can
// still be scrolled.
QWidget* FiniteMixPreferencesPane::addPage(const char* identifier, const QString& title) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromUtf8(identifier));
    // Installs itself as the page's layout. The build methods cast page->layout() back to
    // QFormLayout, so the type must stay the same here and there.
    new QFormLayout(page);
    // Each tab scrolls, so the pane fits a small screen; the scroll area carries the tab's identifier.
    auto* area = new QScrollArea;
    area->setObjectName(QString::fromUtf8(identifier));
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    tabView()->addTab(area, title);
    m_section.push_back(page);
    return page;
}

// Gives the widget its object name and records it for widgetNamed. Registering a name twice keeps
// the later widget.
void FiniteMixPreferencesPane::name(const char* control, QWidget* widget) {
    widget->setObjectName(QString::fromLatin1(control));
    m_named[QString::fromLatin1(control)] = widget;
}

// Builds a group of radio buttons bound under one name. A button's id is its position in titles,
// so the order of the titles is part of the meaning: in setupMatrix, "Fit g components" is the
// third title and has id 2. Reordering or inserting titles changes what the controller reads.
void FiniteMixPreferencesPane::addChoice(QFormLayout* form, const char* name, const QString& label,
                                         const std::vector<QString>& titles) {
    auto* box = new QWidget(form->parentWidget());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    group->setObjectName(QString::fromLatin1(name));
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* button = new QRadioButton(titles[i], box);
        button->setObjectName(QString::fromLatin1(name) + QString::number(i));
        group->addButton(button, static_cast<int>(i));
        column->addWidget(button);
    }
    // The parameter hides the method of the same name, hence the explicit this.
    this->name(name, box);
    form->addRow(label, box);
    m_binder.bindRadio(name, group, box);
    // Only the analysis choice acts at once; other groups are read at the next act. idClicked is
    // emitted for clicks and not when code checks a button, so showing the board doesn't call
    // modelSelection again.
    if (std::string_view(name) == "setupMatrix")
        connect(group, &QButtonGroup::idClicked, this,
                [this] { act([this] { m_controller.modelSelection(); }); });
}

// Like addChoice, but several cells may be on together. The ids again follow the order of titles.
// The cells are returned so that a caller can pair further widgets with them, as
// buildStartingMethods does with its sliders.
std::vector<QCheckBox*> FiniteMixPreferencesPane::addCheckColumn(QFormLayout* form, const char* name,
                                                                 const QString& label,
                                                                 const std::vector<QString>& titles) {
    auto* box = new QWidget(form->parentWidget());
    this->name(name, box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    group->setExclusive(false);
    std::vector<QCheckBox*> cells;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* cell = new QCheckBox(titles[i], box);
        cell->setObjectName(QString::fromLatin1(name) + QString::number(i));
        group->addButton(cell, static_cast<int>(i));
        column->addWidget(cell);
        cells.push_back(cell);
    }
    form->addRow(label, box);
    m_binder.bindChecks(name, group, box);
    return cells;
}

// One spin box stands for two controls, the text field and its stepper, so it is registered under
// both names and bound to both. Values run from 0 to maximum inclusive, and QSpinBox clamps what
// lies outside: with a maximum of 10, setting 12 gives 10.
void FiniteMixPreferencesPane::addSpin(QFormLayout* form, const char* field, const char* stepper,
                                       const QString& label, void (PreferenceController::*action)(int),
                                       int maximum) {
    auto* box = new QSpinBox(form->parentWidget());
    name(field, box);
    m_named[QString::fromLatin1(stepper)] = box;
    box->setRange(0, maximum);
    box->setMaximumWidth(90);
    form->addRow(label, box);
    m_binder.bindSpin(stepper, field, box);
    // act pulls the widgets first, so the board is up to date before the controller method gets
    // the new value. Unlike idClicked, valueChanged is also emitted when code changes the value,
    // unless signals are blocked.
    connect(box, &QSpinBox::valueChanged, this,
            [this, action](int value) { act([this, action, value] { (m_controller.*action)(value); }); });
}

// No signal is connected: typed text stays in the widget until the next act pulls it into the
// board.
void FiniteMixPreferencesPane::addField(QFormLayout* form, const char* name, const QString& label,
                                        bool readOnly) {
    auto* edit = new QLineEdit(form->parentWidget());
    this->name(name, edit);
    edit->setReadOnly(readOnly);
    form->addRow(label, edit);
    m_binder.bind(name, edit, Kind::Field);
}

QCheckBox* FiniteMixPreferencesPane::addCheck(QFormLayout* form, const char* name, const QString& title) {
    auto* check = new QCheckBox(title, form->parentWidget());
    this->name(name, check);
    form->addRow(check);
    m_binder.bind(name, check, Kind::CheckBox);
    return check;
}

// The slider's row is labelled with the text of the method's check box, so method must not be
// null. The range matches the tooltip: 0 and 100 are the pure cases and 50 is the even mix.
void FiniteMixPreferencesPane::addSlider(QFormLayout* form, const char* name, QCheckBox* method) {
    auto* slider = new QSlider(Qt::Horizontal, form->parentWidget());
    this->name(name, slider);
    slider->setRange(0, 100);
    slider->setToolTip(tr("0 raw data, 100 standardised data, 50 both"));
    form->addRow(method->text(), slider);
    m_binder.bind(name, slider, Kind::Slider);
}

void FiniteMixPreferencesPane::addCombo(QFormLayout* form, const char* name, const QString& label) {
    auto* box = new QComboBox(form->parentWidget());
    this->name(name, box);
    form->addRow(label, box);
    m_binder.bind(name, box, Kind::PopUp);
}

// Routes the click through act, so the action sees the current widget states and its result is
// shown afterwards. The action is moved into the connection and kept there for later clicks.
QPushButton* FiniteMixPreferencesPane::addButton(QWidget* parent, const char* name, const QString& title,
                                                 std::function<void()> action) {
    auto* button = new QPushButton(title, parent);
    this->name(name, button);
    m_binder.bind(name, button, Kind::Button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] { act(action); });
    return button;
}

void FiniteMixPreferencesPane::buildSetup() {
    QWidget* page = addPage(kSetupTab, tr("Setup"));
    auto* form = static_cast<QFormLayout*>(page->layout());
    addField(form, "entitiesText", tr("Observations:"), true);
    addField(form, "variablesText", tr("Variables:"), true);
    // The file the analysis reads comes first, with its button in view on a small screen; the choices below
    // it scroll.
    PreferenceController& c = m_controller;
    auto* pathRow = new QWidget(page);
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    // Named but not bound in the binder, so pull and push pass it by; the handler below and
    // showState do that work.
    m_inputFile = new QLineEdit(pathRow);
    name("inputFile", m_inputFile);
    m_inputFile->setPlaceholderText(tr("model parameters, grouping or posterior probabilities"));
    pathLayout->addWidget(m_inputFile, 1);
    pathLayout->addWidget(
        addButton(pathRow, "selectInputFileButton", tr("Choose…"), [&c] { c.setInputFileOptions(); }));
    form->addRow(tr("Input file:"), pathRow);
    // The input file may hold no path: the one control beside the board, shown by hand.
    connect(m_inputFile, &QLineEdit::textEdited, this, [this](const QString& text) {
        // An emptied field means no path, not an empty path. textEdited comes only from the user's
        // typing, so the setText in showState doesn't lead back here.
        if (text.isEmpty())
            m_controller.inputFile.path.reset();
        else
            m_controller.inputFile.path = text.toStdString();
    });
    // The row order fixes the ids 0 to 6 that the board receives.
    addChoice(form, "setupMatrix", tr("Analysis:"),
              {tr("Simulate a sample from a normal mixture"), tr("Bootstrap assessment"),
               tr("Fit g components"), tr("Fit a range of g"), tr("Discriminant analysis"),
               tr("Prediction for new data"), tr("Allocation of data")});
    addChoice(form, "fixedSearchRadio", tr("Components:"), {tr("Fixed g"), tr("Range of g")});
    using C = PreferenceController;
    addSpin(form, "fixedText", "fixedStepper", tr("g:"), &C::fixedStepperDidChange, 10);
    addSpin(form, "searchMinText", "searchMinStepper", tr("Smallest g:"), &C::searchMinStepperDidChange, 10);
    addSpin(form, "searchMaxText", "searchMaxStepper", tr("Largest g:"), &C::searchMaxStepperDidChange, 10);
    addSpin(form, "pctDataText", "pctDataStepper", tr("Percentage of the data:"), &C::pctDataStepperDidChange,
            100);
    addCheck(form, "setupExtraOptionsCheckbox", tr("Use the extra options"));
    addField(form, "outputFile", tr("Output file:"));
}

void FiniteMixPreferencesPane::buildStartingMethods() {
    QWidget* page = addPage(kStartingMethodsTab, tr("Starting Methods"));
    auto* form = static_cast<QFormLayout*>(page->layout());
    using C = PreferenceController;
    addChoice(
        form, "initialMatrix", tr("Initial grouping:"),
        {tr("User grouping"), tr("User parameters"), tr("Automatic"), tr("User posterior probabilities")});
    addCheck(form, "kmeansCheckbox", tr("K-means starts"));
    addSpin(form, "kmeansText", "kmeansStepper", tr("K-means starts:"), &C::kmeansStepperDidChange, 1000);
    addCheck(form, "randomStartCheckbox", tr("Random starts"));
    addSpin(form, "randomStartText", "randomStartStepper", tr("Random starts:"),
            &C::randomStartStepperDidChange, 1000);
    // Shares its action with the percentage on the Setup tab, though the two are separate controls
    // with names of their own.
    addSpin(form, "pctDataGroupingText", "pctDataGroupingStepper",
            tr("Percentage of the data per random start:"), &C::pctDataStepperDidChange, 100);
    addCheck(form, "hierarchicalTestCheckbox", tr("Hierarchical starts"));
    const std::vector<QString> methods = {
        tr("Nearest neighbour"), tr("Furthest neighbour"), tr("Group average"), tr("Median"),
        tr("Centroid"),          tr("Flexible sorting"),   tr("Ward's method")};
    // The cells come back in the order of methods, which the slider names below must follow: index
    // 3 pairs "Median" with medianSlider.
    const std::vector<QCheckBox*> cells =
        addCheckColumn(form, "hierarchicalMethodsMatrix", tr("Methods:"), methods);
    const char* sliders[] = {"nearestNeigborSlider", "furthestNeigborSlider", "groupAverageSlider",
                             "medianSlider",         "centroidSlider",        "flexibleSortingSlider",
                             "wardsMethodSlider"};
    // The loop is bounded by the cells, not by the slider names. A method added without a slider
    // name would read past the end of the array, so both lists must grow together.
    for (std::size_t i = 0; i < cells.size(); ++i) addSlider(form, sliders[i], cells[i]);
    addField(form, "betaFlexibleSorText", tr("Flexible sorting beta:"));
    addCombo(form, "seedXCombobox", tr("First seed:"));
    addCombo(form, "seedYCombobox", tr("Second seed:"));
    addCombo(form, "seedZCombobox", tr("Third seed:"));
}

void FiniteMixPreferencesPane::buildCovarianceAndOutput() {
    QWidget* page = addPage(kCovarianceOutputTab, tr("Covariance && Output"));
    auto* form = static_cast<QFormLayout*>(page->layout());
    addChoice(form, "covarianceMatrix", tr("Covariance:"),
              {tr("Equal"), tr("Unrestricted"), tr("Equal diagonal"), tr("Unrestricted diagonal")});
    addChoice(form, "outputMatrix", tr("Output:"), {tr("Summary"), tr("Full")});
    addChoice(form, "progressMatrix", tr("Progress:"), {tr("Shown"), tr("Quiet")});
}

// The K-means and random start counts here use the same controller actions as those on the
// Starting Methods tab, so a change to either action affects both tabs.
void FiniteMixPreferencesPane::buildBootstrapAndError() {
    QWidget* page = addPage(kBootstrapErrorTab, tr("Bootstrap && Error"));
    auto* form = static_cast<QFormLayout*>(page->layout());
    using C = PreferenceController;
    addCheck(form, "bootstrapCheckbox", tr("Bootstrap test of g against g + 1"));
    addSpin(form, "bootstrapGG1Text", "bootstrapGG1Stepper", tr("g to test:"),
            &C::bootstrapGValueStepperDidChange, 10);
    addSpin(form, "bootstrapReplicationsText", "bootstrapReplicationsStepper", tr("Replications:"),
            &C::bootstrapNbReplicationsStepperDidChange, 10000);
    addCheck(form, "bootstrapKMCheckbox", tr("K-means starts per replication"));
    addSpin(form, "bootstrapKMText", "bootstrapKMStepper", tr("K-means starts:"), &C::kmeansStepperDidChange,
            1000);
    addCheck(form, "bootstrapRSCheckbox", tr("Random starts per replication"));
    addSpin(form, "bootstrapRSText", "bootstrapRSStepper", tr("Random starts:"),
            &C::randomStartStepperDidChange, 1000);
    addCheck(form, "pvalueStoppingCheckBox", tr("Stop the range at the significance level"));
    addSpin(form, "levelSignificanceText", "levelSignificanceStepper", tr("Significance level (%):"),
            &C::bootstrapLevelStepperDidChange, 100);
    addCheck(form, "standardErrorCheckbox", tr("Standard errors"));
    addSpin(form, "seReplicationsText", "seReplicationsStepper", tr("Replications:"),
            &C::seNbReplicationsStepperDidChange, 10000);
    addChoice(form, "estimationMethodMatrix", tr("Method:"),
              {tr("Bootstrap resampling"), tr("Weighted likelihood bootstrap"), tr("Parametric bootstrap"),
               tr("Information matrix")});
}

void FiniteMixPreferencesPane::buildExtraOptions() {
    QWidget* page = addPage(kExtraOptionsTab, tr("Extra Options"));
    auto* form = static_cast<QFormLayout*>(page->layout());
    using C = PreferenceController;
    // The ids follow the position in this list. The "(no effect)" row holds id 6, so the rows
    // after it keep theirs: "Densities of a user model" is 7 and "t components" is 8. Removing it
    // would shift them.
    addCheckColumn(form, "extraOptionsMatrix", tr("Options:"),
                   {tr("Stochastic EM"), tr("EM tolerances and iteration limits"), tr("Space saving"),
                    tr("Bootstrap plotting file"), tr("Partial user grouping"),
                    tr("Standard errors of the fit"), tr("(no effect)"), tr("Densities of a user model"),
                    tr("t components"), tr("Stepwise bootstrap switch")});
    addField(form, "startToleranceText", tr("Start tolerance:"));
    addSpin(form, "startMaxIterationText", "startEMIterationsStepper", tr("Start iterations:"),
            &C::startEMStepperDidChange, 100000);
    addField(form, "finalToleranceText", tr("Final tolerance:"));
    addSpin(form, "finalMaxIterationText", "finalEMIterationsStepper", tr("Final iterations:"),
            &C::finalEMStepperDidChange, 100000);
    addChoice(form, "spaceEfficiencyMatrix", tr("Space saving:"), {tr("None"), tr("Partial"), tr("Extreme")});
    addCombo(form, "tNUEstimationMethod", tr("Degrees of freedom:"));
    // Taken as plain text; the list of numbers is not split or checked in this pane.
    addField(form, "tNUValueText", tr("Degrees of freedom (one per component, by commas):"));
}

// Finds a widget by control name, or returns null for an unknown one. A spin box is found under
// both its field and its stepper name; the single radio buttons and check cells of a group are not
// registered, only the box around them.
QWidget* FiniteMixPreferencesPane::widgetNamed(const QString& name) const {
    const auto found = m_named.find(name);
    return found == m_named.end() ? nullptr : found->second;
}

QWidget* FiniteMixPreferencesPane::tabPage(const char* identifier) const {
    return tabViewItemWithIdentifier(tabView(), QString::fromUtf8(identifier));
}

// The tab's object name is its identifier, set in addPage, and the controller decides by it
// whether the tab may open. A null item is refused without asking.
bool FiniteMixPreferencesPane::tabViewShouldSelectTabViewItem(TabView*, QWidget* item) {
    return item && m_controller.tabViewShouldSelectTabViewItem(item->objectName().toStdString());
}

// Covers the tab pages and the row of bound buttons, the parts collected in m_section while the
// pane was built.
void FiniteMixPreferencesPane::setSectionEnabled(bool enabled) {
    for (QWidget* part : m_section) part->setEnabled(enabled);
}

// The order matters: without the pull the action would work on old values, and showing the board
// before pulling could overwrite what the user has just entered. The input path needs no pull,
// since typing already stores it in the controller.
void FiniteMixPreferencesPane::act(const std::function<void()>& action) {
    m_binder.pull(m_controller.board());
    action();
    showState();
}

void FiniteMixPreferencesPane::showState() {
    // The pane has no browser lists, so the callback that supplies rows returns none for any name.
    m_binder.push(m_controller.board(), [](const std::string&) { return std::vector<std::string>{}; });
    const QString path = QString::fromStdString(m_controller.inputFile.path.value_or(std::string()));
    // Setting the text moves the cursor to the end and clears the selection and undo history, so
    // it is done only when the path differs. A missing path shows as an empty field.
    if (m_inputFile->text() != path) m_inputFile->setText(path);
    m_inputFile->setEnabled(m_controller.inputFile.enabled);
}

}  // namespace norvatek
