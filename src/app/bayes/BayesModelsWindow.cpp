#include "app/bayes/BayesModelsWindow.h"

#include "app/bayes/BayesOptionsWindow.h"
#include "app/shell/PanelChoice.h"
#include "app/bayes/BayesVisualizationWindow.h"
#include "app/visual/AtlasCanvasView.h"
#include "bayeswindows/Messages.h"
#include "platform/Alert.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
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

namespace norvatek {

namespace {

QStringList qtList(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items) list << QString::fromStdString(item);
    return list;
}

void showPopUp(QComboBox* combo, const bayeswin::PopUp& popUp) {
    const QStringList items = qtList(popUp.items);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    if (shown != items) {
        combo->clear();
        combo->addItems(items);
    }
    combo->setCurrentIndex(popUp.selected ? static_cast<int>(*popUp.selected) : -1);
    combo->setEnabled(popUp.enabled);
}

void readPopUp(const QComboBox* combo, bayeswin::PopUp& popUp) {
    const int index = combo->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < popUp.items.size())
        popUp.selected = static_cast<std::size_t>(index);
}

QButtonGroup* radioGroup(QWidget* parent, QLayout* layout, const std::vector<const char*>& titles) {
    auto* group = new QButtonGroup(parent);
    int id = 0;
    for (const char* title : titles) {
        auto* button = new QRadioButton(QObject::tr(title), parent);
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}

void check(QButtonGroup* group, long id) {
    if (auto* button = group->button(static_cast<int>(id))) button->setChecked(true);
}

}  // namespace

BayesModelsWindow::BayesModelsWindow(QWidget* parent, BayesDataSource source) : QWidget(parent) {
    setObjectName(QStringLiteral("bayesModelsWindow"));
    const bool dataLoaded = source.instances && source.instances();
    BayesWindowServices services;
    services.changed = [this] { showModel(); };
    services.appendOutput = [this](const std::string& text) { appendOutput(text); };
    services.drawNetwork = [this](const std::string& xml) { drawNetwork(xml); };
    services.showOptionsWindow = [this] { showOptionsWindow(); };
    services.chooseValidationFile = [this] {
        if (m_chooseFile) return m_chooseFile();
        return panelChoice(QFileDialog::getOpenFileName(this, tr("Validation Data")));
    };
    m_model = std::make_unique<BayesNetworkModelsController>(std::move(source), std::move(services));
    build();
    bindNetworkCanvas(*m_canvas, m_drawing);
    m_model->awakeFromNib();
    // A dataset loaded before the window existed is taken at once.
    if (dataLoaded) m_model->newDataLoaded();
    showModel();
}

BayesModelsWindow::~BayesModelsWindow() {
    m_model->services() = {};
    m_drawing.redrawHook = nullptr;
    m_drawing.system()->start(false);
    m_optionsWindow.reset();
}

void BayesModelsWindow::build() {
    auto* outer = new QHBoxLayout(this);
    auto* controls = new QWidget(this);
    auto* left = new QVBoxLayout(controls);
    left->setContentsMargins(0, 0, 0, 0);

    auto* modelBox = new QGroupBox(tr("Model"), controls);
    auto* modelForm = new QFormLayout(modelBox);
    m_models = new QComboBox(modelBox);
    m_models->setObjectName(QStringLiteral("bayesModels"));
    m_estimator = new QComboBox(modelBox);
    m_estimator->setObjectName(QStringLiteral("bayesNetEstimator"));
    m_algorithm = new QComboBox(modelBox);
    m_algorithm->setObjectName(QStringLiteral("bayesNetAlgorithm"));
    modelForm->addRow(tr("Model"), m_models);
    auto* familyRow = new QHBoxLayout;
    m_family = radioGroup(modelBox, familyRow, {"Global", "Local", "Fixed", "Cond. independence"});
    modelForm->addRow(tr("Search"), familyRow);
    modelForm->addRow(tr("Estimator"), m_estimator);
    modelForm->addRow(tr("Algorithm"), m_algorithm);
    m_alpha = new QLineEdit(modelBox);
    m_alpha->setObjectName(QStringLiteral("alphaField"));
    modelForm->addRow(tr("Alpha"), m_alpha);
    auto* networkRow = new QHBoxLayout;
    m_adTree = new QCheckBox(tr("AD tree"), modelBox);
    m_adTree->setObjectName(QStringLiteral("useADTTreeButton"));
    m_k2Prior = new QCheckBox(tr("K2 prior"), modelBox);
    m_k2Prior->setObjectName(QStringLiteral("useK2PriorButton"));
    m_debug = new QCheckBox(tr("Debug"), modelBox);
    m_debug->setObjectName(QStringLiteral("debugButton"));
    networkRow->addWidget(m_adTree);
    networkRow->addWidget(m_k2Prior);
    networkRow->addWidget(m_debug);
    modelForm->addRow(networkRow);
    left->addWidget(modelBox);

    auto* variablesBox = new QGroupBox(tr("Variables"), controls);
    auto* variables = new QVBoxLayout(variablesBox);
    m_dependent = new QComboBox(variablesBox);
    m_dependent->setObjectName(QStringLiteral("dependentVariable"));
    auto* dependentRow = new QFormLayout;
    dependentRow->addRow(tr("Dependent"), m_dependent);
    variables->addLayout(dependentRow);
    auto* selectionRow = new QHBoxLayout;
    m_selection = radioGroup(variablesBox, selectionRow, {"All others", "Choose", "The rest"});
    variables->addLayout(selectionRow);
    m_browser = new QListWidget(variablesBox);
    m_browser->setObjectName(QStringLiteral("variablesBrowserBayes"));
    m_browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_browser->setMinimumHeight(120);
    variables->addWidget(m_browser);
    left->addWidget(variablesBox, 1);

    auto* validationBox = new QGroupBox(tr("Validation"), controls);
    auto* validation = new QGridLayout(validationBox);
    auto* validationRows = new QVBoxLayout;
    m_validation = radioGroup(validationBox, validationRows,
                              {"Percentage split", "Cross-validation", "Supplied test data", "Training data"});
    validation->addLayout(validationRows, 0, 0, 4, 1);
    m_split = new QLineEdit(validationBox);
    m_split->setObjectName(QStringLiteral("pctSplitField"));
    m_split->setPlaceholderText(QStringLiteral("67"));
    m_preserveOrder = new QCheckBox(tr("Preserve order"), validationBox);
    m_preserveOrder->setObjectName(QStringLiteral("preserveOrderButton"));
    m_seed = new QLineEdit(validationBox);
    m_seed->setObjectName(QStringLiteral("seedField"));
    m_runs = new QComboBox(validationBox);
    m_runs->setObjectName(QStringLiteral("runsCombobox"));
    m_runs->setEditable(true);
    m_numFolds = new QLineEdit(validationBox);
    m_numFolds->setObjectName(QStringLiteral("numFoldsField"));
    m_tolerance = new QLineEdit(validationBox);
    m_tolerance->setObjectName(QStringLiteral("toleranceField"));
    m_validationPath = new QLineEdit(validationBox);
    m_validationPath->setObjectName(QStringLiteral("validationFilePath"));
    validation->addWidget(new QLabel(tr("Split %"), validationBox), 0, 1);
    validation->addWidget(m_split, 0, 2);
    validation->addWidget(m_preserveOrder, 0, 3);
    validation->addWidget(new QLabel(tr("Seed"), validationBox), 1, 1);
    validation->addWidget(m_seed, 1, 2);
    validation->addWidget(new QLabel(tr("Folds / runs"), validationBox), 1, 3);
    validation->addWidget(m_runs, 1, 4);
    validation->addWidget(new QLabel(tr("Test file"), validationBox), 2, 1);
    validation->addWidget(m_validationPath, 2, 2, 1, 3);
    validation->addWidget(new QLabel(tr("Tolerance"), validationBox), 3, 1);
    validation->addWidget(m_tolerance, 3, 2);
    validation->addWidget(new QLabel(tr("Folds"), validationBox), 3, 3);
    validation->addWidget(m_numFolds, 3, 4);
    left->addWidget(validationBox);

    auto* reportBox = new QGroupBox(tr("Report"), controls);
    auto* report = new QGridLayout(reportBox);
    auto box = [&](QCheckBox*& target, const char* name, const char* title, int row, int column) {
        target = new QCheckBox(tr(title), reportBox);
        target->setObjectName(QString::fromLatin1(name));
        report->addWidget(target, row, column);
    };
    box(m_specOutput, "modelSpecOutputButton", "Predictions", 0, 0);
    box(m_predictOutput, "modelPredictOutputButton", "Model", 0, 1);
    box(m_classOutput, "modelClassOutputButton", "Class details", 0, 2);
    box(m_entropyOutput, "modelEntropyOutputButton", "Entropy", 1, 0);
    box(m_confusionOutput, "modelConfusiontMatrixButton", "Confusion matrix", 1, 1);
    left->addWidget(reportBox);

    auto* buttons = new QHBoxLayout;
    m_setup = new QPushButton(tr("Set-up..."), controls);
    m_setup->setObjectName(QStringLiteral("setupModelButton"));
    m_run = new QPushButton(tr("Run"), controls);
    m_run->setObjectName(QStringLiteral("runModelButton"));
    buttons->addWidget(m_setup);
    buttons->addWidget(m_run);
    left->addLayout(buttons);

    auto* results = new QSplitter(Qt::Vertical, this);
    m_output = new QTextEdit(results);
    m_output->setObjectName(QStringLiteral("testResultsView"));
    m_output->setReadOnly(true);
    m_output->setLineWrapMode(QTextEdit::NoWrap);
    auto* lower = new QWidget(results);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* tableColumn = new QVBoxLayout;
    m_outputTable = new QListWidget(lower);
    m_outputTable->setObjectName(QStringLiteral("_outputTable"));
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
    controlsScroll->setWidgetResizable(true);
    controlsScroll->setWidget(controls);
    controlsScroll->setMinimumWidth(controls->sizeHint().width() +
                                    controlsScroll->verticalScrollBar()->sizeHint().width());
    outer->addWidget(controlsScroll);
    outer->addWidget(results, 1);

    using M = BayesNetworkModelsController;
    connect(m_models, &QComboBox::activated, this, [this] { act(&M::modelSelection); });
    connect(m_estimator, &QComboBox::activated, this, [this] { act(&M::EstimatorSelection); });
    connect(m_algorithm, &QComboBox::activated, this, [this] { act(&M::searchAlgorithmSelection); });
    connect(m_family, &QButtonGroup::idClicked, this, [this] { act(&M::searchMatrix); });
    connect(m_dependent, &QComboBox::activated, this, [this] { act(&M::selectDependent); });
    connect(m_selection, &QButtonGroup::idClicked, this, [this] { act(&M::refreshTable); });
    connect(m_setup, &QPushButton::clicked, this, [this] { act(&M::bayesModelSetup); });
    connect(m_run, &QPushButton::clicked, this, [this] { act(&M::bayesModelRun); });
    connect(m_outputTable, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showing) return;
        const platform::UserActionScope scope;
        m_model->tableViewSelectionDidChange(row < 0 ? std::nullopt : std::optional<std::size_t>(row));
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_model->clearOutput();
        m_output->clear();
    });
    connect(begin, &QPushButton::clicked, this, [this] { m_output->moveCursor(QTextCursor::Start); });
    connect(end, &QPushButton::clicked, this, [this] { m_output->moveCursor(QTextCursor::End); });
}

template <typename Action>
void BayesModelsWindow::act(Action action) {
    if (m_showing) return;
    const platform::UserActionScope scope;
    readControls();
    ((*m_model).*action)();
    showModel();
}

void BayesModelsWindow::readControls() {
    auto& m = *m_model;
    readPopUp(m_models, m.bayesModels);
    readPopUp(m_estimator, m.bayesNetEstimator);
    readPopUp(m_algorithm, m.bayesNetAlgorithm);
    readPopUp(m_dependent, m.dependentVariable);
    m.searchAlgorithMatrix.column = m_family->checkedId();
    m.selectVariableMatrix.column = m_selection->checkedId();
    m.validationMatrix.row = m_validation->checkedId();
    auto& browser = m.variablesBrowserBayes;
    for (int i = 0; i < m_browser->count() && static_cast<std::size_t>(i) < browser.rows.size(); ++i)
        browser.selected[static_cast<std::size_t>(i)] = m_browser->item(i)->isSelected();
    m.debugButton.on = m_debug->isChecked();
    m.useADTTreeButton.on = m_adTree->isChecked();
    m.useK2PriorButton.on = m_k2Prior->isChecked();
    m.preserveOrderButton.on = m_preserveOrder->isChecked();
    m.modelSpecOutputButton.on = m_specOutput->isChecked();
    m.modelPredictOutputButton.on = m_predictOutput->isChecked();
    m.modelClassOutputButton.on = m_classOutput->isChecked();
    m.modelEntropyOutputButton.on = m_entropyOutput->isChecked();
    m.modelConfusiontMatrixButton.on = m_confusionOutput->isChecked();
    m.alphaField.text = m_alpha->text().toStdString();
    m.seedField.text = m_seed->text().toStdString();
    m.pctSplitField.text = m_split->text().toStdString();
    m.toleranceField.text = m_tolerance->text().toStdString();
    m.numFoldsField.text = m_numFolds->text().toStdString();
    m.validationFilePath.text = m_validationPath->text().toStdString();
    // An edited count that is not in the list joins it, so that it is the selected item.
    const std::string runs = m_runs->currentText().toStdString();
    if (runs.empty()) {
        m.runsCombobox.selected.reset();
    } else if (!m.runsCombobox.select(runs)) {
        m.runsCombobox.items.push_back(runs);
        m.runsCombobox.select(runs);
    }
}

void BayesModelsWindow::showModel() {
    if (m_showing) return;
    m_showing = true;
    const auto& m = *m_model;
    showPopUp(m_models, m.bayesModels);
    showPopUp(m_estimator, m.bayesNetEstimator);
    showPopUp(m_algorithm, m.bayesNetAlgorithm);
    showPopUp(m_dependent, m.dependentVariable);
    showPopUp(m_runs, m.runsCombobox);
    m_runs->setEnabled(m.runsCombobox.enabled);
    check(m_family, m.searchAlgorithMatrix.column);
    for (auto* button : m_family->buttons()) button->setEnabled(m.searchAlgorithMatrix.enabled);
    check(m_selection, m.selectVariableMatrix.column);
    for (auto* button : m_selection->buttons()) button->setEnabled(m.selectVariableMatrix.enabled);
    check(m_validation, m.validationMatrix.row);
    for (auto* button : m_validation->buttons()) button->setEnabled(m.validationMatrix.enabled);

    const QStringList rows = qtList(m.variablesBrowserBayes.rows);
    QStringList shown;
    for (int i = 0; i < m_browser->count(); ++i) shown << m_browser->item(i)->text();
    if (shown != rows) {
        m_browser->clear();
        m_browser->addItems(rows);
    }
    for (int i = 0; i < m_browser->count(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        m_browser->item(i)->setSelected(index < m.variablesBrowserBayes.selected.size() &&
                                        m.variablesBrowserBayes.selected[index]);
    }
    m_browser->setEnabled(m.variablesBrowserBayes.enabled);

    auto showBox = [](QCheckBox* box, const bayeswin::CheckBox& state) {
        box->setChecked(state.on);
        box->setEnabled(state.enabled);
    };
    showBox(m_debug, m.debugButton);
    showBox(m_adTree, m.useADTTreeButton);
    showBox(m_k2Prior, m.useK2PriorButton);
    showBox(m_preserveOrder, m.preserveOrderButton);
    showBox(m_specOutput, m.modelSpecOutputButton);
    showBox(m_predictOutput, m.modelPredictOutputButton);
    showBox(m_classOutput, m.modelClassOutputButton);
    showBox(m_entropyOutput, m.modelEntropyOutputButton);
    showBox(m_confusionOutput, m.modelConfusiontMatrixButton);
    auto showField = [](QLineEdit* field, const bayeswin::TextField& state) {
        if (field->text().toStdString() != state.text) field->setText(QString::fromStdString(state.text));
        field->setEnabled(state.enabled);
    };
    showField(m_alpha, m.alphaField);
    showField(m_seed, m.seedField);
    showField(m_split, m.pctSplitField);
    showField(m_tolerance, m.toleranceField);
    showField(m_numFolds, m.numFoldsField);
    showField(m_validationPath, m.validationFilePath);
    m_setup->setEnabled(m.setupModelButtonEnabled);
    m_run->setEnabled(m.runModelButtonEnabled);

    const auto& files = m.outputFilelist();
    if (m_outputTable->count() != static_cast<int>(files.size())) {
        m_outputTable->clear();
        for (const auto& path : files)
            m_outputTable->addItem(QString::fromStdString(BayesNetworkModelsController::tableRowText(path)));
    }
    m_outputTable->setEnabled(m.outputTableEnabled);
    if (m_optionsWindow) m_optionsWindow->showModel();
    m_showing = false;
}

void BayesModelsWindow::appendOutput(const std::string& text) {
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    QFont font = m_output->font();
    font.setPointSize(12);
    font.setBold(true);
    format.setFont(font);
    format.setForeground(Qt::blue);
    cursor.insertText(QString::fromStdString(text), format);
    m_output->moveCursor(QTextCursor::End);
}

void BayesModelsWindow::drawNetwork(const std::string& xmlBif) {
    m_drawing.setViewBounds(m_canvas->width(), m_canvas->height());
    m_drawing.loadMapData(xmlBif);
    m_canvas->update();
    showBayesNetPanel(xmlBif);
}

void BayesModelsWindow::showBayesNetPanel(const std::string& xmlBif) {
    if (!m_viewer) m_viewer = std::make_unique<BayesVisualizationWindow>();
    m_viewer->setWindowTitle(QString::fromUtf8(bayeswinmsg::kViewerTitle));
    m_viewer->show();
    m_viewer->loadMapData(xmlBif);
}

void BayesModelsWindow::showOptionsWindow() {
    if (!m_optionsWindow) m_optionsWindow = std::make_unique<BayesOptionsWindow>(*m_model->bayesOptionsController());
    m_optionsWindow->showModel();
}

BayesModelsWindow* addBayesModelsWindow(QWidget* page) {
    registerBayesMenuWindows();
    if (!page) return nullptr;
    auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"));
    if (!tabs) {
        tabs = new QTabWidget(page);
        tabs->setObjectName(QStringLiteral("bayesianBigDataTextTabs"));
        if (!page->layout()) new QVBoxLayout(page);
        page->layout()->addWidget(tabs);
    }
    auto* window = new BayesModelsWindow(tabs);
    tabs->addTab(window, QObject::tr("Bayesian Models"));
    return window;
}

}  // namespace norvatek
