/*
 * Builds the big data pane and carries its actions to a controller through the controller's board.
 * Small helpers create a widget, name it and bind it to the board under that same name. A slot
 * then runs through act, which copies the widgets into the board, calls the controller and shows
 * the board again. The controller reaches back to the pane through the services it is given: the
 * save dialog, an early refresh and the hand-over of a dataset. addBigDataPane places the pane in
 * the page's shared tabs and supplies that last service.
 */
#include "app/bigdata/BigDataPane.h"
#include "app/shell/FileDialogs.h"
#include "app/shell/WindowRun.h"
#include "textwindows/TextProcessController.h"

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
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace norvatek {

using Kind = ControlBinder::Kind;

// A width above zero caps the field, as with the 60 pixel fields for principal components; zero
// leaves it free to stretch.
QLineEdit* BigDataPane::field(QWidget* parent, const char* name, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (width > 0) edit->setMaximumWidth(width);
    m_binder.bind(name, edit, Kind::Field);
    return edit;
}

// The name serves both as the object name and as the key in the binder, so renaming a control here
// also changes the board entry it is tied to.
QCheckBox* BigDataPane::box(QWidget* parent, const char* name, const QString& title) {
    auto* check = new QCheckBox(title, parent);
    check->setObjectName(QString::fromLatin1(name));
    m_binder.bind(name, check, Kind::CheckBox);
    return check;
}

// Only creates and binds the button. The caller must connect its click, or pressing it does
// nothing.
QPushButton* BigDataPane::button(QWidget* parent, const char* name, const QString& title) {
    auto* push = new QPushButton(title, parent);
    push->setObjectName(QString::fromLatin1(name));
    m_binder.bind(name, push, Kind::Button);
    return push;
}

// The editable flag also picks the binding kind. The model name is a Combo, where text can be
// typed, while the dependent variable is a PopUp, limited to the listed entries.
QComboBox* BigDataPane::combo(QWidget* parent, const char* name, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    m_binder.bind(name, box, editable ? Kind::Combo : Kind::PopUp);
    return box;
}

BigDataPane::BigDataPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bigDataPane"));
    takePartInRuns(this);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(buildOptions(), 0);
    outer->addLayout(buildResults(), 1);

    // A cancelled dialog gives an empty path, which becomes nullopt so that the controller can
    // tell a cancel from a chosen file.
    m_services.chooseSavePath = [this]() -> std::optional<std::string> {
        const QString path = chooseFileToSave(this, tr("Save output"), tr("Text files (*.txt);;All files (*)"));
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    // The output is in view before the alert that points to it.
    m_services.showControls = [this] { refresh(); };
    // The services are in place before awakeFromNib and resetOptions run, so both may use them.
    // The widgets are built by then too, which the showControls service relies on.
    m_controller.setServices(m_services);
    m_controller.awakeFromNib();
    m_controller.resetOptions();
    // The starting state is shown first, and edits are followed only after that.
    refresh();
    m_binder.follow(m_controller.board());
}

BigDataPane::~BigDataPane() = default;

// The options, in a scrolling column, with the buttons that take them under it, in view however far the
// column scrolls.
QWidget* BigDataPane::buildOptions() {
    auto* holder = new QWidget(this);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(holder);
    // Lets the column take the width of the scroll area; without it the options would stay at
    // their own preferred size.
    scroll->setWidgetResizable(true);
    auto* options = new QWidget(scroll);
    auto* column = new QVBoxLayout(options);
    scroll->setWidget(options);
    scroll->setMinimumWidth(430);
    column->addWidget(buildData(options));
    column->addWidget(buildCsvOptions(options));
    column->addWidget(buildAnalysis(options));
    column->addWidget(buildClassification(options));
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    // These buttons belong to the holder, not to the scrolled widget, which is what keeps them
    // from moving with the options.
    auto* ok = button(holder, "_csvBigDataOptionsOK", tr("OK"));
    auto* cancel = button(holder, "_csvBigDataOptionsCancel", tr("Cancel"));
    auto* reset = button(holder, "_csvBigDataOptionsReset", tr("Reset"));
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    stack->addWidget(scroll, 1);
    stack->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &BigDataPane::mapReduceOk);
    connect(reset, &QPushButton::clicked, this, &BigDataPane::resetOptions);
    // Cancel runs the same slot as Reset: the options go back to the controller's reset state, not
    // to what they were before the latest edits.
    connect(cancel, &QPushButton::clicked, this, &BigDataPane::resetOptions);
    return holder;
}

QGroupBox* BigDataPane::buildData(QWidget* parent) {
    auto* data = new QGroupBox(tr("Data"), parent);
    auto* grid = new QGridLayout(data);
    auto* master = field(data, "bigDataPath");
    auto* masterButton = button(data, "bigDataPathButton", tr("Choose..."));
    auto* incoming = field(data, "incomingDataPath");
    auto* incomingButton = button(data, "incomingDataPathButton", tr("Choose..."));
    auto* format = box(data, "zoridFormat", tr("Zorid format"));
    auto* folder = box(data, "_csvFolder", tr("is a Folder"));
    grid->addWidget(new QLabel(tr("Big data (master)"), data), 0, 0);
    grid->addWidget(master, 0, 1);
    grid->addWidget(masterButton, 0, 2);
    grid->addWidget(new QLabel(tr("Incoming data"), data), 1, 0);
    grid->addWidget(incoming, 1, 1);
    grid->addWidget(incomingButton, 1, 2);
    grid->addWidget(format, 2, 1);
    grid->addWidget(folder, 2, 2);
    // Emitted on Return or when the field loses the focus, so the path is not taken up at each key
    // press.
    connect(master, &QLineEdit::editingFinished, this, &BigDataPane::selectBigDataPath);
    connect(masterButton, &QPushButton::clicked, this, [this, master] {
        const QString path = chooseFileToOpen(this, tr("Big data (master) file"));
        if (path.isEmpty()) return;
        // Setting the text from code does not emit editingFinished, so the slot is called by hand.
        // Its act then pulls the new path into the board before the controller reads it.
        master->setText(path);
        selectBigDataPath();
    });
    connect(incomingButton, &QPushButton::clicked, this, [this, incoming, folder] {
        // The check box is read at the click, so the same button opens a folder dialog or a file
        // dialog according to its present state.
        const QString path = folder->isChecked() ? chooseFolder(this, tr("Incoming data folder"))
                                                 : chooseFileToOpen(this, tr("Incoming data file"));
        // No controller action follows a new incoming path; it is pulled into the board at the
        // latest by the next action.
        if (!path.isEmpty()) incoming->setText(path);
    });
    connect(format, &QCheckBox::toggled, this, &BigDataPane::selectFormat);
    return data;
}

QGroupBox* BigDataPane::buildCsvOptions(QWidget* parent) {
    auto* csv = new QGroupBox(tr("CSV options"), parent);
    auto* form = new QFormLayout(csv);
    form->addRow(tr("Nominal attributes"), field(csv, "_csvNominalField"));
    form->addRow(tr("String attributes"), field(csv, "_csvStringField"));
    form->addRow(tr("Date attributes"), field(csv, "_csvDateAttributesField"));
    // Editable, so a date format that is not in the list can be typed.
    form->addRow(tr("Date format"), combo(csv, "_csvDateFormatField", true));
    form->addRow(tr("Missing value"), field(csv, "_csvMissingValueField"));
    form->addRow(tr("Enclosures"), field(csv, "_csvStringEncloseField"));
    form->addRow(tr("Separator"), field(csv, "_csvSeparatorValueField"));
    form->addRow(tr("Labels"), field(csv, "_csvLabelValueField"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(box(csv, "_csvZeroAsMissingButton", tr("Treat zeros as missing")));
    boxes->addWidget(box(csv, "_csvQuartileButton", tr("Quartiles")));
    form->addRow(boxes);
    // The check box takes the place of the row's label, which puts the switch and its value on one
    // line.
    form->addRow(box(csv, "_csvCompressionButton", tr("Compression")), field(csv, "_csvCompressionField"));
    form->addRow(tr("Class index"), field(csv, "_csvClassIndexField"));
    return csv;
}

QGroupBox* BigDataPane::buildAnalysis(QWidget* parent) {
    auto* analysis = new QGroupBox(tr("Correlation and principal components"), parent);
    auto* grid = new QGridLayout(analysis);
    grid->addWidget(box(analysis, "_corrIgnoreMissingButton", tr("Ignore missing")), 0, 0);
    grid->addWidget(box(analysis, "_corrKeepClassButton", tr("Keep class")), 0, 1);
    grid->addWidget(box(analysis, "_corrCovarianceButton", tr("Covariance")), 0, 2);
    grid->addWidget(box(analysis, "_pcaButton", tr("Principal components")), 1, 0);
    grid->addWidget(new QLabel(tr("Variance"), analysis), 2, 0);
    // Each caption in row 2 stands above its field in row 3. The captions do not follow the board
    // names, so go by the name passed to field when changing one: the field under Variance is
    // _pcaAttributesField.
    grid->addWidget(field(analysis, "_pcaAttributesField", 60), 3, 0);
    grid->addWidget(new QLabel(tr("Names"), analysis), 2, 1);
    grid->addWidget(field(analysis, "_pcaMaxAttributesField", 60), 3, 1);
    grid->addWidget(new QLabel(tr("Components"), analysis), 2, 2);
    grid->addWidget(field(analysis, "_pcaRetainAttributesField", 60), 3, 2);
    return analysis;
}

QGroupBox* BigDataPane::buildClassification(QWidget* parent) {
    auto* classify = new QGroupBox(tr("Classification"), parent);
    auto* form = new QFormLayout(classify);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(box(classify, "_classifierButton", tr("Aggregate models")));
    boxes->addWidget(box(classify, "_csvForceBatchButton", tr("Force batch")));
    boxes->addWidget(box(classify, "_csvForceVoteButton", tr("Force vote")));
    form->addRow(boxes);
    // As with compression, the check box stands where the label would be, beside the sample size
    // it goes with.
    form->addRow(box(classify, "_csvUseReservoirSampingButton", tr("Sampling")), field(classify, "_csvSampleSize"));
    form->addRow(tr("Fold number"), field(classify, "_csvNumberOfFolds"));
    form->addRow(tr("Total number of folds"), field(classify, "_csvNumberTotalFolds"));
    return classify;
}

// Variables, model and output.
QLayout* BigDataPane::buildResults() {
    // This layout has no parent until the constructor adds it to the outer one, so the widgets
    // inside are given the pane itself as their parent.
    auto* right = new QVBoxLayout;
    auto* choices = new QHBoxLayout;
    auto* dependent = combo(this, bigdatacontrols::kDependent, false);
    dependent->setMinimumWidth(140);
    auto* model = combo(this, "bigDataModelName", true);
    model->setMinimumWidth(220);
    auto* run = button(this, "_runClassifierButton", tr("Run"));
    choices->addWidget(new QLabel(tr("Dependent"), this));
    choices->addWidget(dependent);
    choices->addWidget(new QLabel(tr("Model"), this));
    choices->addWidget(model);
    choices->addWidget(run);
    choices->addStretch(1);
    right->addLayout(choices);

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(12);
    auto* views = new QHBoxLayout;
    auto* browser = new QListWidget(this);
    browser->setObjectName(QString::fromLatin1(bigdatacontrols::kBrowser));
    // In this mode a plain click switches one row on or off and leaves the others as they are, so
    // several variables can be picked without a modifier key.
    browser->setSelectionMode(QAbstractItemView::MultiSelection);
    browser->setMaximumWidth(180);
    browser->setFont(bold);
    browser->setStyleSheet(QStringLiteral("QListWidget { color: blue; }"));
    m_binder.bind(bigdatacontrols::kBrowser, browser, Kind::Browser);
    auto* output = new QTextEdit(this);
    output->setObjectName(QString::fromLatin1(bigdatacontrols::kOutput));
    output->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, which keeps columns of figures lined up by
    // row.
    output->setLineWrapMode(QTextEdit::NoWrap);
    output->setFont(bold);
    // This sets the format for text inserted from now on, unlike the style sheet of the browser,
    // which colours the whole list.
    output->setTextColor(Qt::blue);
    m_binder.bind(bigdatacontrols::kOutput, output, Kind::Log);
    views->addWidget(browser);
    views->addWidget(output, 1);
    right->addLayout(views, 1);

    auto* bottom = new QHBoxLayout;
    auto* clear = button(this, "clearButton", tr("Clear"));
    auto* save = button(this, "saveButton", tr("Save..."));
    auto* done = button(this, "doneButton", tr("Done"));
    bottom->addWidget(clear);
    bottom->addStretch(1);
    bottom->addWidget(save);
    bottom->addWidget(done);
    right->addLayout(bottom);
    connect(run, &QPushButton::clicked, this, &BigDataPane::classifyMapReduce);
    // The activated signal comes from a choice by the user, not from a change made in code.
    // Filling the box during refresh therefore does not call selectDependent again.
    connect(dependent, &QComboBox::activated, this, &BigDataPane::selectDependent);
    connect(save, &QPushButton::clicked, this, &BigDataPane::saveOutput);
    connect(clear, &QPushButton::clicked, this, &BigDataPane::clearStats);
    connect(done, &QPushButton::clicked, this, &BigDataPane::done);
    return right;
}

// Replaces the file dialog installed by the constructor. The whole set of services is handed over
// again, so the other handlers stay as they were.
void BigDataPane::setSavePathChooser(std::function<std::optional<std::string>()> chooser) {
    m_services.chooseSavePath = std::move(chooser);
    m_controller.setServices(m_services);
}

// Works like the save path setter. The constructor installs no handler of this kind, so it is
// empty until this is called.
void BigDataPane::setTextModelDataHandOff(std::function<void(std::shared_ptr<InstancesDataset>)> handOff) {
    m_services.setTextModelData = std::move(handOff);
    m_controller.setServices(m_services);
}

// The callback supplies the rows of a browser list by name. It ignores the name because the pane
// binds a single browser.
void BigDataPane::refresh() {
    m_binder.push(m_controller.board(), [this](const std::string&) { return m_controller.browserRows(); });
}

// The order matters: the pull lets the action see the latest input, and the refresh shows what the
// action changed. For Clear, the widgets go into the board, clearStats runs, and the board is
// shown again. An action may also call showControls midway, in which case the widgets are
// refreshed twice. If the action throws, the final refresh is skipped.
template <class Action>
void BigDataPane::act(Action action) {
    m_binder.pull(m_controller.board());
    action();
    refresh();
}

void BigDataPane::selectBigDataPath() { act([this] { m_controller.selectBigDataPath(); }); }
void BigDataPane::selectFormat() { act([this] { m_controller.selectFormat(); }); }
void BigDataPane::resetOptions() { act([this] { m_controller.resetOptions(); }); }
// The summary job (OK) and the classification (Run): one run at a time, which ends (and the controls come
// back) before the pane shows its outcome.
void BigDataPane::mapReduceOk() {
    // The run is nested inside act, so the board takes the options before the job starts and is
    // shown again once runOneAtATime returns.
    act([this] { runOneAtATime([this] { m_controller.mapReduceOk(); }); });
}
void BigDataPane::classifyMapReduce() {
    // The same nesting as for OK: the model name and dependent variable in the board are those
    // shown at the click.
    act([this] { runOneAtATime([this] { m_controller.classifyMapReduce(); }); });
}
void BigDataPane::selectDependent() { act([this] { m_controller.selectDependent(); }); }
void BigDataPane::saveOutput() { act([this] { m_controller.saveOutput(); }); }
void BigDataPane::clearStats() { act([this] { m_controller.clearStats(); }); }
void BigDataPane::done() { act([this] { m_controller.done(); }); }

// Answers null for a null page. Each further call on the same page adds another pane as a new tab,
// since only the tab widget is looked up and reused.
BigDataPane* addBigDataPane(QWidget* page) {
    if (!page) return nullptr;
    // The page's module tabs, made by the first module that needs them.
    auto* tabs =
        page->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"), Qt::FindDirectChildrenOnly);
    if (!tabs) {
        tabs = new QTabWidget(page);
        // The name must match the one searched for above, otherwise the next module would not find
        // these tabs and would make a second set.
        tabs->setObjectName(QStringLiteral("bayesianBigDataTextTabs"));
        // A layout constructed with the page as its parent installs itself there, so
        // page->layout() on the next line is not null in either case.
        if (!page->layout()) new QVBoxLayout(page);
        page->layout()->addWidget(tabs);
    }
    auto* pane = new BigDataPane(tabs);
    // The joined rows become the text module's dataset, which the statistics workspace adopts on the
    // load's notification.
    pane->setTextModelDataHandOff([](std::shared_ptr<InstancesDataset> dataset) {
        // The lambda captures nothing and calls a static function, so it does not depend on the
        // page or the pane staying alive.
        TextProcessController::setClassModelData(std::move(dataset));
    });
    // The tab widget owns the pane from here on, and the returned pointer is for access only.
    tabs->addTab(pane, QObject::tr("Big Data"));
    return pane;
}

}  // namespace norvatek
