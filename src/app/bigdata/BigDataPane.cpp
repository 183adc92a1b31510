#include "app/bigdata/BigDataPane.h"
#include "textwindows/TextProcessController.h"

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
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace norvatek {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

QLineEdit* field(QWidget* parent, const char* name, int width = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (width > 0) edit->setMaximumWidth(width);
    return edit;
}

QCheckBox* box(QWidget* parent, const char* name, const QString& title) {
    auto* check = new QCheckBox(title, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

QPushButton* button(QWidget* parent, const char* name, const QString& title) {
    auto* push = new QPushButton(title, parent);
    push->setObjectName(QString::fromLatin1(name));
    return push;
}

void setItems(QComboBox* combo, const std::vector<std::string>& items, const std::string& current) {
    QStringList list;
    for (const auto& item : items) list << q(item);
    if (combo->count() != list.size() || [&] {
            for (int i = 0; i < list.size(); ++i)
                if (combo->itemText(i) != list[i]) return true;
            return false;
        }()) {
        combo->clear();
        combo->addItems(list);
    }
    combo->setCurrentIndex(current.empty() ? -1 : combo->findText(q(current)));
    if (combo->isEditable()) combo->setEditText(q(current));
}

}  // namespace

BigDataPane::BigDataPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bigDataPane"));
    auto* outer = new QHBoxLayout(this);

    // Options, in a scrolling column.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* options = new QWidget(scroll);
    auto* column = new QVBoxLayout(options);
    scroll->setWidget(options);
    scroll->setMinimumWidth(430);
    outer->addWidget(scroll, 0);

    auto* data = new QGroupBox(tr("Data"), options);
    auto* dataGrid = new QGridLayout(data);
    bigDataPath = field(data, "bigDataPath");
    bigDataPathButton = button(data, "bigDataPathButton", tr("Choose..."));
    incomingDataPath = field(data, "incomingDataPath");
    incomingDataPathButton = button(data, "incomingDataPathButton", tr("Choose..."));
    zoridFormat = box(data, "zoridFormat", tr("Zorid format"));
    _csvFolder = box(data, "_csvFolder", tr("is a Folder"));
    dataGrid->addWidget(new QLabel(tr("Big data (master)"), data), 0, 0);
    dataGrid->addWidget(bigDataPath, 0, 1);
    dataGrid->addWidget(bigDataPathButton, 0, 2);
    dataGrid->addWidget(new QLabel(tr("Incoming data"), data), 1, 0);
    dataGrid->addWidget(incomingDataPath, 1, 1);
    dataGrid->addWidget(incomingDataPathButton, 1, 2);
    dataGrid->addWidget(zoridFormat, 2, 1);
    dataGrid->addWidget(_csvFolder, 2, 2);
    column->addWidget(data);

    auto* csv = new QGroupBox(tr("CSV options"), options);
    auto* csvForm = new QFormLayout(csv);
    _csvNominalField = field(csv, "_csvNominalField");
    _csvStringField = field(csv, "_csvStringField");
    _csvDateAttributesField = field(csv, "_csvDateAttributesField");
    _csvDateFormatField = new QComboBox(csv);
    _csvDateFormatField->setObjectName(QStringLiteral("_csvDateFormatField"));
    _csvDateFormatField->setEditable(true);
    _csvDateFormatField->addItems({QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                                   QStringLiteral("MM/dd/yyyy")});
    _csvMissingValueField = field(csv, "_csvMissingValueField");
    _csvStringEncloseField = field(csv, "_csvStringEncloseField");
    _csvSeparatorValueField = field(csv, "_csvSeparatorValueField");
    _csvLabelValueField = field(csv, "_csvLabelValueField");
    _csvZeroAsMissingButton = box(csv, "_csvZeroAsMissingButton", tr("Treat zeros as missing"));
    _csvQuartileButton = box(csv, "_csvQuartileButton", tr("Quartiles"));
    _csvCompressionButton = box(csv, "_csvCompressionButton", tr("Compression"));
    _csvCompressionField = field(csv, "_csvCompressionField");
    _csvClassIndexField = field(csv, "_csvClassIndexField");
    csvForm->addRow(tr("Nominal attributes"), _csvNominalField);
    csvForm->addRow(tr("String attributes"), _csvStringField);
    csvForm->addRow(tr("Date attributes"), _csvDateAttributesField);
    csvForm->addRow(tr("Date format"), _csvDateFormatField);
    csvForm->addRow(tr("Missing value"), _csvMissingValueField);
    csvForm->addRow(tr("Enclosures"), _csvStringEncloseField);
    csvForm->addRow(tr("Separator"), _csvSeparatorValueField);
    csvForm->addRow(tr("Labels"), _csvLabelValueField);
    auto* csvBoxes = new QHBoxLayout;
    csvBoxes->addWidget(_csvZeroAsMissingButton);
    csvBoxes->addWidget(_csvQuartileButton);
    csvForm->addRow(csvBoxes);
    csvForm->addRow(_csvCompressionButton, _csvCompressionField);
    csvForm->addRow(tr("Class index"), _csvClassIndexField);
    column->addWidget(csv);

    auto* analysis = new QGroupBox(tr("Correlation and principal components"), options);
    auto* analysisGrid = new QGridLayout(analysis);
    _corrIgnoreMissingButton = box(analysis, "_corrIgnoreMissingButton", tr("Ignore missing"));
    _corrKeepClassButton = box(analysis, "_corrKeepClassButton", tr("Keep class"));
    _corrCovarianceButton = box(analysis, "_corrCovarianceButton", tr("Covariance"));
    _pcaButton = box(analysis, "_pcaButton", tr("Principal components"));
    _pcaAttributesField = field(analysis, "_pcaAttributesField", 60);
    _pcaMaxAttributesField = field(analysis, "_pcaMaxAttributesField", 60);
    _pcaRetainAttributesField = field(analysis, "_pcaRetainAttributesField", 60);
    analysisGrid->addWidget(_corrIgnoreMissingButton, 0, 0);
    analysisGrid->addWidget(_corrKeepClassButton, 0, 1);
    analysisGrid->addWidget(_corrCovarianceButton, 0, 2);
    analysisGrid->addWidget(_pcaButton, 1, 0);
    analysisGrid->addWidget(new QLabel(tr("Variance"), analysis), 2, 0);
    analysisGrid->addWidget(_pcaAttributesField, 3, 0);
    analysisGrid->addWidget(new QLabel(tr("Names"), analysis), 2, 1);
    analysisGrid->addWidget(_pcaMaxAttributesField, 3, 1);
    analysisGrid->addWidget(new QLabel(tr("Components"), analysis), 2, 2);
    analysisGrid->addWidget(_pcaRetainAttributesField, 3, 2);
    column->addWidget(analysis);

    auto* buttons = new QHBoxLayout;
    _csvBigDataOptionsOK = button(options, "_csvBigDataOptionsOK", tr("OK"));
    _csvBigDataOptionsCancel = button(options, "_csvBigDataOptionsCancel", tr("Cancel"));
    _csvBigDataOptionsReset = button(options, "_csvBigDataOptionsReset", tr("Reset"));
    buttons->addWidget(_csvBigDataOptionsReset);
    buttons->addStretch(1);
    buttons->addWidget(_csvBigDataOptionsCancel);
    buttons->addWidget(_csvBigDataOptionsOK);
    column->addLayout(buttons);

    auto* classify = new QGroupBox(tr("Classification"), options);
    auto* classifyForm = new QFormLayout(classify);
    _classifierButton = box(classify, "_classifierButton", tr("Aggregate models"));
    _csvForceBatchButton = box(classify, "_csvForceBatchButton", tr("Force batch"));
    _csvForceVoteButton = box(classify, "_csvForceVoteButton", tr("Force vote"));
    _csvUseReservoirSampingButton = box(classify, "_csvUseReservoirSampingButton", tr("Sampling"));
    _csvSampleSize = field(classify, "_csvSampleSize");
    _csvNumberOfFolds = field(classify, "_csvNumberOfFolds");
    _csvNumberTotalFolds = field(classify, "_csvNumberTotalFolds");
    auto* classifyBoxes = new QHBoxLayout;
    classifyBoxes->addWidget(_classifierButton);
    classifyBoxes->addWidget(_csvForceBatchButton);
    classifyBoxes->addWidget(_csvForceVoteButton);
    classifyForm->addRow(classifyBoxes);
    classifyForm->addRow(_csvUseReservoirSampingButton, _csvSampleSize);
    classifyForm->addRow(tr("Fold number"), _csvNumberOfFolds);
    classifyForm->addRow(tr("Total number of folds"), _csvNumberTotalFolds);
    column->addWidget(classify);
    column->addStretch(1);

    // Variables, model and output.
    auto* right = new QVBoxLayout;
    auto* choices = new QHBoxLayout;
    dependentVariable = new QComboBox(this);
    dependentVariable->setObjectName(QStringLiteral("dependentVariable"));
    dependentVariable->setMinimumWidth(140);
    bigDataModelName = new QComboBox(this);
    bigDataModelName->setObjectName(QStringLiteral("bigDataModelName"));
    bigDataModelName->setEditable(true);
    bigDataModelName->setMinimumWidth(220);
    _runClassifierButton = button(this, "_runClassifierButton", tr("Run"));
    choices->addWidget(new QLabel(tr("Dependent"), this));
    choices->addWidget(dependentVariable);
    choices->addWidget(new QLabel(tr("Model"), this));
    choices->addWidget(bigDataModelName);
    choices->addWidget(_runClassifierButton);
    choices->addStretch(1);
    right->addLayout(choices);
    auto* views = new QHBoxLayout;
    variablesBrowser = new QListWidget(this);
    variablesBrowser->setObjectName(QStringLiteral("variablesBrowser"));
    variablesBrowser->setSelectionMode(QAbstractItemView::MultiSelection);
    variablesBrowser->setMaximumWidth(180);
    outputStatsView = new QTextEdit(this);
    outputStatsView->setObjectName(QStringLiteral("outputStatsView"));
    outputStatsView->setReadOnly(true);
    outputStatsView->setLineWrapMode(QTextEdit::NoWrap);
    QFont font = outputStatsView->font();
    font.setBold(true);
    font.setPointSize(12);
    outputStatsView->setFont(font);
    outputStatsView->setTextColor(Qt::blue);
    views->addWidget(variablesBrowser);
    views->addWidget(outputStatsView, 1);
    right->addLayout(views, 1);
    auto* bottom = new QHBoxLayout;
    clearButton = button(this, "clearButton", tr("Clear"));
    saveButton = button(this, "saveButton", tr("Save..."));
    doneButton = button(this, "doneButton", tr("Done"));
    bottom->addWidget(clearButton);
    bottom->addStretch(1);
    bottom->addWidget(saveButton);
    bottom->addWidget(doneButton);
    right->addLayout(bottom);
    outer->addLayout(right, 1);

    connect(bigDataPath, &QLineEdit::editingFinished, this, &BigDataPane::selectBigDataPath);
    connect(bigDataPathButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Big data (master) file"));
        if (path.isEmpty()) return;
        bigDataPath->setText(path);
        selectBigDataPath();
    });
    connect(incomingDataPathButton, &QPushButton::clicked, this, [this] {
        const QString path = _csvFolder->isChecked()
                                 ? QFileDialog::getExistingDirectory(this, tr("Incoming data folder"))
                                 : QFileDialog::getOpenFileName(this, tr("Incoming data file"));
        if (!path.isEmpty()) incomingDataPath->setText(path);
    });
    connect(zoridFormat, &QCheckBox::toggled, this, &BigDataPane::selectFormat);
    connect(_csvBigDataOptionsOK, &QPushButton::clicked, this, &BigDataPane::mapReduceOk);
    connect(_csvBigDataOptionsReset, &QPushButton::clicked, this, &BigDataPane::resetOptions);
    connect(_csvBigDataOptionsCancel, &QPushButton::clicked, this, &BigDataPane::resetOptions);
    connect(_runClassifierButton, &QPushButton::clicked, this, &BigDataPane::classifyMapReduce);
    connect(dependentVariable, &QComboBox::activated, this, &BigDataPane::selectDependent);
    connect(saveButton, &QPushButton::clicked, this, &BigDataPane::saveOutput);
    connect(clearButton, &QPushButton::clicked, this, &BigDataPane::clearStats);
    connect(doneButton, &QPushButton::clicked, this, &BigDataPane::done);

    m_services.chooseSavePath = [this]() -> std::optional<std::string> {
        const QString path = QFileDialog::getSaveFileName(this, tr("Save output"), QString(),
                                                          tr("Text files (*.txt);;All files (*)"));
        if (path.isEmpty()) return std::nullopt;
        return s(path);
    };
    m_controller.setServices(m_services);
    m_controller.awakeFromNib();
    m_controller.resetOptions();
    refresh();
}

BigDataPane::~BigDataPane() = default;

void BigDataPane::setSavePathChooser(std::function<std::optional<std::string>()> chooser) {
    m_services.chooseSavePath = std::move(chooser);
    m_controller.setServices(m_services);
}

void BigDataPane::setTextModelDataHandOff(std::function<void(std::shared_ptr<InstancesDataset>)> handOff) {
    m_services.setTextModelData = std::move(handOff);
    m_controller.setServices(m_services);
}

void BigDataPane::gather() {
    auto& c = m_controller.controls();
    c.bigDataPath = s(bigDataPath->text());
    c.incomingDataPath = s(incomingDataPath->text());
    c.zoridFormat = zoridFormat->isChecked();
    c.csvFolder = _csvFolder->isChecked();
    c.zeroAsMissing = _csvZeroAsMissingButton->isChecked();
    c.quartile = _csvQuartileButton->isChecked();
    c.compression = _csvCompressionButton->isChecked();
    c.ignoreMissing = _corrIgnoreMissingButton->isChecked();
    c.keepClass = _corrKeepClassButton->isChecked();
    c.covariance = _corrCovarianceButton->isChecked();
    c.pca = _pcaButton->isChecked();
    c.aggregate = _classifierButton->isChecked();
    c.forceBatch = _csvForceBatchButton->isChecked();
    c.forceVote = _csvForceVoteButton->isChecked();
    c.sampling = _csvUseReservoirSampingButton->isChecked();
    c.nominal = s(_csvNominalField->text());
    c.string = s(_csvStringField->text());
    c.dateAttributes = s(_csvDateAttributesField->text());
    c.dateFormat = s(_csvDateFormatField->currentText());
    c.missingValue = s(_csvMissingValueField->text());
    c.enclosure = s(_csvStringEncloseField->text());
    c.separator = s(_csvSeparatorValueField->text());
    c.label = s(_csvLabelValueField->text());
    c.compressionLevel = s(_csvCompressionField->text());
    c.classIndex = s(_csvClassIndexField->text());
    c.pcaAttributes = s(_pcaAttributesField->text());
    c.pcaMaxAttributes = s(_pcaMaxAttributesField->text());
    c.pcaRetain = s(_pcaRetainAttributesField->text());
    c.sampleSize = s(_csvSampleSize->text());
    c.folds = s(_csvNumberOfFolds->text());
    c.totalFolds = s(_csvNumberTotalFolds->text());
    c.dependent = dependentVariable->currentIndex() >= 0 ? s(dependentVariable->currentText()) : std::string();
    c.model = s(bigDataModelName->currentText());
}

void BigDataPane::refresh() {
    m_showing = true;
    const auto& c = m_controller.controls();
    const auto& e = m_controller.enabled();
    bigDataPath->setText(q(c.bigDataPath));
    incomingDataPath->setText(q(c.incomingDataPath));
    const std::pair<QCheckBox*, bool> boxes[] = {
        {zoridFormat, c.zoridFormat},
        {_csvFolder, c.csvFolder},
        {_csvZeroAsMissingButton, c.zeroAsMissing},
        {_csvQuartileButton, c.quartile},
        {_csvCompressionButton, c.compression},
        {_corrIgnoreMissingButton, c.ignoreMissing},
        {_corrKeepClassButton, c.keepClass},
        {_corrCovarianceButton, c.covariance},
        {_pcaButton, c.pca},
        {_classifierButton, c.aggregate},
        {_csvForceBatchButton, c.forceBatch},
        {_csvForceVoteButton, c.forceVote},
        {_csvUseReservoirSampingButton, c.sampling},
    };
    for (const auto& [check, on] : boxes) {
        const QSignalBlocker blocker(check);
        check->setChecked(on);
    }
    const std::pair<QLineEdit*, const std::string*> fields[] = {
        {_csvNominalField, &c.nominal},          {_csvStringField, &c.string},
        {_csvDateAttributesField, &c.dateAttributes}, {_csvMissingValueField, &c.missingValue},
        {_csvStringEncloseField, &c.enclosure},  {_csvSeparatorValueField, &c.separator},
        {_csvLabelValueField, &c.label},         {_csvCompressionField, &c.compressionLevel},
        {_csvClassIndexField, &c.classIndex},    {_pcaAttributesField, &c.pcaAttributes},
        {_pcaMaxAttributesField, &c.pcaMaxAttributes}, {_pcaRetainAttributesField, &c.pcaRetain},
        {_csvSampleSize, &c.sampleSize},         {_csvNumberOfFolds, &c.folds},
        {_csvNumberTotalFolds, &c.totalFolds},
    };
    for (const auto& [edit, text] : fields) edit->setText(q(*text));
    _csvDateFormatField->setEditText(q(c.dateFormat));
    {
        const QSignalBlocker blocker(dependentVariable);
        setItems(dependentVariable, c.dependentItems, c.dependent);
    }
    setItems(bigDataModelName, c.modelItems, c.model);

    bigDataPath->setEnabled(e.masterPath);
    bigDataPathButton->setEnabled(e.masterPath);
    for (QWidget* w : {static_cast<QWidget*>(_csvBigDataOptionsOK), static_cast<QWidget*>(_csvBigDataOptionsCancel),
                       static_cast<QWidget*>(_csvBigDataOptionsReset)})
        w->setEnabled(e.optionButtons);
    for (QWidget* w : {static_cast<QWidget*>(_csvFolder), static_cast<QWidget*>(incomingDataPath),
                       static_cast<QWidget*>(incomingDataPathButton), static_cast<QWidget*>(zoridFormat)})
        w->setEnabled(e.incoming);
    for (QWidget* w : {_csvNominalField, _csvStringField, _csvDateAttributesField, _csvMissingValueField,
                       _csvStringEncloseField, _csvSeparatorValueField, _csvLabelValueField})
        w->setEnabled(e.csvFields);
    _csvDateFormatField->setEnabled(e.dateFormat);
    _csvZeroAsMissingButton->setEnabled(e.zeroAsMissing);
    _csvQuartileButton->setEnabled(e.quartile);
    _csvCompressionButton->setEnabled(e.compression);
    _csvCompressionField->setEnabled(e.compression);
    _corrIgnoreMissingButton->setEnabled(e.ignoreKeep);
    _corrKeepClassButton->setEnabled(e.ignoreKeep);
    _corrCovarianceButton->setEnabled(e.covariance);
    _csvClassIndexField->setEnabled(e.classIndex);
    for (QWidget* w : {static_cast<QWidget*>(_pcaButton), static_cast<QWidget*>(_pcaAttributesField),
                       static_cast<QWidget*>(_pcaMaxAttributesField),
                       static_cast<QWidget*>(_pcaRetainAttributesField)})
        w->setEnabled(e.pca);
    _classifierButton->setEnabled(e.aggregate);
    for (QWidget* w : {static_cast<QWidget*>(_csvForceBatchButton), static_cast<QWidget*>(_csvForceVoteButton),
                       static_cast<QWidget*>(_csvUseReservoirSampingButton), static_cast<QWidget*>(_csvSampleSize),
                       static_cast<QWidget*>(_csvNumberOfFolds), static_cast<QWidget*>(_csvNumberTotalFolds)})
        w->setEnabled(e.classifierFields);
    dependentVariable->setEnabled(e.dependent);
    variablesBrowser->setEnabled(e.browser);
    _runClassifierButton->setEnabled(e.runButton);
    bigDataModelName->setEnabled(e.model);

    variablesBrowser->clear();
    QFont bold = variablesBrowser->font();
    bold.setBold(true);
    bold.setPointSize(12);
    for (const auto& name : m_controller.browserRows()) {
        auto* item = new QListWidgetItem(q(name), variablesBrowser);
        item->setFont(bold);
        item->setForeground(Qt::blue);
    }
    // The view shows the controller's output view; only what was added is inserted.
    const QString text = q(m_controller.outputView());
    const QString shown = outputStatsView->toPlainText();
    if (text != shown) {
        if (!shown.isEmpty() && text.startsWith(shown)) {
            QTextCursor cursor(outputStatsView->document());
            cursor.movePosition(QTextCursor::End);
            QTextCharFormat format;
            format.setForeground(Qt::blue);
            format.setFontWeight(QFont::Bold);
            format.setFontPointSize(12);
            cursor.insertText(text.mid(shown.size()), format);
        } else {
            outputStatsView->clear();
            outputStatsView->setTextColor(Qt::blue);
            outputStatsView->insertPlainText(text);
        }
        outputStatsView->verticalScrollBar()->setValue(outputStatsView->verticalScrollBar()->maximum());
        outputStatsView->horizontalScrollBar()->setValue(0);
    }
    m_showing = false;
}

template <class Action>
void BigDataPane::act(Action action) {
    if (m_showing) return;
    gather();
    action();
    refresh();
}

void BigDataPane::selectBigDataPath() { act([this] { m_controller.selectBigDataPath(); }); }
void BigDataPane::selectFormat() { act([this] { m_controller.selectFormat(); }); }
void BigDataPane::resetOptions() { act([this] { m_controller.resetOptions(); }); }
void BigDataPane::mapReduceOk() { act([this] { m_controller.mapReduceOk(); }); }
void BigDataPane::classifyMapReduce() { act([this] { m_controller.classifyMapReduce(); }); }
void BigDataPane::selectDependent() { act([this] { m_controller.selectDependent(); }); }
void BigDataPane::saveOutput() { act([this] { m_controller.saveOutput(); }); }
void BigDataPane::clearStats() { act([this] { m_controller.clearStats(); }); }
void BigDataPane::done() { act([this] { m_controller.done(); }); }

BigDataPane* addBigDataPane(QWidget* page) {
    if (!page) return nullptr;
    // The page's module tabs, made by the first module that needs them.
    auto* tabs =
        page->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"), Qt::FindDirectChildrenOnly);
    if (!tabs) {
        tabs = new QTabWidget(page);
        tabs->setObjectName(QStringLiteral("bayesianBigDataTextTabs"));
        if (!page->layout()) new QVBoxLayout(page);
        page->layout()->addWidget(tabs);
    }
    auto* pane = new BigDataPane(tabs);
    // The joined rows become the text module's dataset, which the statistics workspace adopts on the
    // load's notification.
    pane->setTextModelDataHandOff([](std::shared_ptr<InstancesDataset> dataset) {
        TextProcessController::setClassModelData(std::move(dataset));
    });
    tabs->addTab(pane, QObject::tr("Big Data"));
    return pane;
}

}  // namespace norvatek
