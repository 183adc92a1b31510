#include "app/segment/FiniteMixPreferencesPane.h"
#include "app/shell/ControlBinder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace norvatek {
namespace {

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

template <typename T>
T& controlOf(PreferenceController& controller, const char* name) {
    return *std::get<T*>(*controller.control(name));
}

}  // namespace

FiniteMixPreferencesPane::FiniteMixPreferencesPane(QWidget* parent) : BrowserView(parent) {
    setObjectName(QStringLiteral("tabViewPreferences"));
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
    buttons->addWidget(instructions);
    const std::pair<const char*, QString> rows[] = {{"defaultButton", tr("Default")},
                                                    {"cancelButton", tr("Cancel")},
                                                    {"okButton", tr("OK")},
                                                    {"runPreferencesButton", tr("Run Model")}};
    for (const auto& [name, title] : rows) buttons->addWidget(addButton(name, title));
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);

    connect(instructions, &QPushButton::clicked, this, [this] { m_controller.finiteMixturelSetup(); });
    connect(qobject_cast<QPushButton*>(widgetNamed(QStringLiteral("defaultButton"))), &QPushButton::clicked,
            this, [this] { m_controller.defaultOptions(); });
    connect(qobject_cast<QPushButton*>(widgetNamed(QStringLiteral("cancelButton"))), &QPushButton::clicked,
            this, [this] { m_controller.cancelOptions(); });
    connect(qobject_cast<QPushButton*>(widgetNamed(QStringLiteral("okButton"))), &QPushButton::clicked, this,
            [this] { m_controller.okOptions(); });
    connect(qobject_cast<QPushButton*>(widgetNamed(QStringLiteral("runPreferencesButton"))),
            &QPushButton::clicked, this, [this] { m_controller.runPreferences(m_statistics); });
    connect(qobject_cast<QPushButton*>(widgetNamed(QStringLiteral("selectInputFileButton"))),
            &QPushButton::clicked, this, [this] { m_controller.setInputFileOptions(); });

    m_controller.setInputFileChooser([this]() -> std::optional<std::string> {
        const QString path = QFileDialog::getOpenFileName(this, tr("Model or data file"));
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    });
    m_controller.setControlsChangedHook([this] { showState(); });
    m_controller.awakeFromNib();
    showState();
}

FiniteMixPreferencesPane::~FiniteMixPreferencesPane() {
    m_controller.setControlsChangedHook({});
}

QWidget* FiniteMixPreferencesPane::addPage(const char* identifier, const QString& title) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromUtf8(identifier));
    new QFormLayout(page);
    // Each tab scrolls, so the pane fits a small screen; the scroll area carries the tab's identifier.
    auto* area = new QScrollArea;
    area->setObjectName(QString::fromUtf8(identifier));
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    tabView()->addTab(area, title);
    return page;
}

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
    box->setObjectName(QString::fromLatin1(name));
    form->addRow(label, box);
    ChoiceMatrix* matrix = &controlOf<ChoiceMatrix>(m_controller, name);
    connect(group, &QButtonGroup::idClicked, this, [this, matrix, name](int row) {
        if (m_showing) return;
        matrix->selected = row;
        if (std::string_view(name) == "setupMatrix")
            m_controller.modelSelection();
        else
            showState();
    });
    m_choices.emplace_back(group, matrix);
}

std::vector<QCheckBox*> FiniteMixPreferencesPane::addCheckColumn(QFormLayout* form, const char* name,
                                                                 const QString& label,
                                                                 const std::vector<QString>& titles) {
    auto* box = new QWidget(form->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    CheckMatrix* matrix = &controlOf<CheckMatrix>(m_controller, name);
    std::vector<QCheckBox*> cells;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* cell = new QCheckBox(titles[i], box);
        cell->setObjectName(QString::fromLatin1(name) + QString::number(i));
        column->addWidget(cell);
        connect(cell, &QCheckBox::toggled, this, [this, matrix, i](bool on) {
            if (!m_showing && i < matrix->cells.size()) matrix->cells[i] = on;
        });
        cells.push_back(cell);
    }
    form->addRow(label, box);
    m_checkColumns.emplace_back(cells, matrix);
    return cells;
}

void FiniteMixPreferencesPane::addSpin(QFormLayout* form, const char* field, const char* stepper,
                                       const QString& label, void (PreferenceController::*action)(int),
                                       int maximum) {
    auto* box = new QSpinBox(form->parentWidget());
    box->setObjectName(QString::fromLatin1(field));
    box->setRange(0, maximum);
    box->setMaximumWidth(90);
    form->addRow(label, box);
    connect(box, &QSpinBox::valueChanged, this, [this, action](int value) {
        if (!m_showing) (m_controller.*action)(value);
    });
    m_spins.push_back({box, &controlOf<TextField>(m_controller, field),
                       &controlOf<Stepper>(m_controller, stepper), action});
}

void FiniteMixPreferencesPane::addField(QFormLayout* form, const char* name, const QString& label,
                                        bool readOnly) {
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    form->addRow(label, edit);
    TextField* field = &controlOf<TextField>(m_controller, name);
    connect(edit, &QLineEdit::textEdited, this,
            [field](const QString& text) { field->text = text.toStdString(); });
    m_fields.emplace_back(edit, field);
}

QCheckBox* FiniteMixPreferencesPane::addCheck(QFormLayout* form, const char* name, const QString& title) {
    auto* check = new QCheckBox(title, form->parentWidget());
    check->setObjectName(QString::fromLatin1(name));
    form->addRow(check);
    CheckBox* control = &controlOf<CheckBox>(m_controller, name);
    connect(check, &QCheckBox::toggled, this, [this, control](bool on) {
        if (!m_showing) control->on = on;
    });
    m_checks.emplace_back(check, control);
    return check;
}

void FiniteMixPreferencesPane::addSlider(QFormLayout* form, const char* name, QCheckBox* method) {
    auto* slider = new QSlider(Qt::Horizontal, form->parentWidget());
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(0, 100);
    slider->setToolTip(tr("0 raw data, 100 standardised data, 50 both"));
    form->addRow(method->text(), slider);
    Slider* control = &controlOf<Slider>(m_controller, name);
    connect(slider, &QSlider::valueChanged, this, [this, control](int value) {
        if (!m_showing) control->value = value;
    });
    m_sliders.emplace_back(slider, control);
}

void FiniteMixPreferencesPane::addCombo(QFormLayout* form, const char* name, const QString& label) {
    auto* box = new QComboBox(form->parentWidget());
    box->setObjectName(QString::fromLatin1(name));
    form->addRow(label, box);
    PopUpButton* control = &controlOf<PopUpButton>(m_controller, name);
    connect(box, &QComboBox::activated, this, [this, control](int index) {
        if (!m_showing && index >= 0) control->selected = static_cast<std::size_t>(index);
    });
    m_combos.emplace_back(box, control);
}

QPushButton* FiniteMixPreferencesPane::addButton(const char* name, const QString& title) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(QString::fromLatin1(name));
    m_buttons.emplace_back(button, &controlOf<Button>(m_controller, name));
    return button;
}

void FiniteMixPreferencesPane::buildSetup() {
    QWidget* page = addPage(kSetupTab, tr("Setup"));
    auto* form = static_cast<QFormLayout*>(page->layout());
    addField(form, "entitiesText", tr("Observations:"), true);
    addField(form, "variablesText", tr("Variables:"), true);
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
    auto* pathRow = new QWidget(page);
    auto* pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    m_inputFile = new QLineEdit(pathRow);
    m_inputFile->setObjectName(QStringLiteral("inputFile"));
    m_inputFile->setPlaceholderText(tr("model parameters, grouping or posterior probabilities"));
    pathLayout->addWidget(m_inputFile, 1);
    auto* choose = new QPushButton(tr("Choose…"), pathRow);
    choose->setObjectName(QStringLiteral("selectInputFileButton"));
    m_buttons.emplace_back(choose, &m_controller.selectInputFileButton);
    pathLayout->addWidget(choose);
    form->addRow(tr("Input file:"), pathRow);
    connect(m_inputFile, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty())
            m_controller.inputFile.path.reset();
        else
            m_controller.inputFile.path = text.toStdString();
    });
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
    addSpin(form, "pctDataGroupingText", "pctDataGroupingStepper",
            tr("Percentage of the data per random start:"), &C::pctDataStepperDidChange, 100);
    addCheck(form, "hierarchicalTestCheckbox", tr("Hierarchical starts"));
    const std::vector<QString> methods = {
        tr("Nearest neighbour"), tr("Furthest neighbour"), tr("Group average"), tr("Median"),
        tr("Centroid"),          tr("Flexible sorting"),   tr("Ward's method")};
    const std::vector<QCheckBox*> cells =
        addCheckColumn(form, "hierarchicalMethodsMatrix", tr("Methods:"), methods);
    const char* sliders[] = {"nearestNeigborSlider", "furthestNeigborSlider", "groupAverageSlider",
                             "medianSlider",         "centroidSlider",        "flexibleSortingSlider",
                             "wardsMethodSlider"};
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
    addField(form, "tNUValueText", tr("Degrees of freedom (one per component, by commas):"));
}

QWidget* FiniteMixPreferencesPane::widgetNamed(const QString& name) const {
    if (name == QStringLiteral("inputFile")) return m_inputFile;
    for (const auto& [group, matrix] : m_choices)
        if (group->objectName() == name) return group->button(0)->parentWidget();
    for (const auto& [cells, matrix] : m_checkColumns)
        if (!cells.empty() && cells.front()->parentWidget()->objectName() == name)
            return cells.front()->parentWidget();
    // A stepper is shown by the spin box of its field.
    const std::optional<ControlRef> control =
        const_cast<PreferenceController&>(m_controller).control(name.toStdString());
    const Stepper* stepper =
        control && std::holds_alternative<Stepper*>(*control) ? std::get<Stepper*>(*control) : nullptr;
    for (const SpinRow& row : m_spins)
        if (row.box->objectName() == name || row.stepper == stepper) return row.box;
    for (const auto& [edit, field] : m_fields)
        if (edit->objectName() == name) return edit;
    for (const auto& [check, control] : m_checks)
        if (check->objectName() == name) return check;
    for (const auto& [slider, control] : m_sliders)
        if (slider->objectName() == name) return slider;
    for (const auto& [box, control] : m_combos)
        if (box->objectName() == name) return box;
    for (const auto& [button, control] : m_buttons)
        if (button->objectName() == name) return button;
    return nullptr;
}

QWidget* FiniteMixPreferencesPane::tabPage(const char* identifier) const {
    return tabViewItemWithIdentifier(tabView(), QString::fromUtf8(identifier));
}

bool FiniteMixPreferencesPane::tabViewShouldSelectTabViewItem(TabView*, QWidget* item) {
    return item && m_controller.tabViewShouldSelectTabViewItem(item->objectName().toStdString());
}

void FiniteMixPreferencesPane::setSectionEnabled(bool enabled) {
    m_sectionEnabled = enabled;
    showState();
}

void FiniteMixPreferencesPane::showState() {
    m_showing = true;
    const bool open = m_sectionEnabled;
    for (const auto& [group, matrix] : m_choices) {
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons()) {
            button->setChecked(group->id(button) == matrix->selectedRow());
            button->setEnabled(open && matrix->enabled);
        }
        group->setExclusive(true);
    }
    for (const auto& [cells, matrix] : m_checkColumns)
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i]->setChecked(i < matrix->cells.size() && matrix->cells[i]);
            cells[i]->setEnabled(open && matrix->enabled);
        }
    for (const SpinRow& row : m_spins) {
        row.box->setValue(integerValue(row.field->text));
        row.box->setEnabled(open && row.field->enabled && row.field->editable && row.stepper->enabled);
    }
    for (const auto& [edit, field] : m_fields) {
        if (edit->text() != qtext(field->text)) edit->setText(qtext(field->text));
        edit->setEnabled(open && field->enabled);
    }
    for (const auto& [check, control] : m_checks) {
        check->setChecked(control->on);
        check->setEnabled(open && control->enabled);
    }
    for (const auto& [slider, control] : m_sliders) {
        slider->setValue(control->value);
        slider->setEnabled(open);
    }
    for (const auto& [box, control] : m_combos) {
        showItems(box, *control);
        box->setEnabled(open && control->enabled);
    }
    for (const auto& [button, control] : m_buttons) button->setEnabled(open && control->enabled);
    const QString path = qtext(m_controller.inputFile.path.value_or(std::string()));
    if (m_inputFile->text() != path) m_inputFile->setText(path);
    m_inputFile->setEnabled(open && m_controller.inputFile.enabled);
    m_showing = false;
}

}  // namespace norvatek
