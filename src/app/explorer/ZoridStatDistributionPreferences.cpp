/*
 * Turns a picked distribution into form fields, a parameter map, a probability line, charts and a
 * handbook page. Picking a distribution and the initial setup share one path:
 * populateFormDistributions writes the defaults into the fields, setInputValue reads them back
 * into m_parametersDistributions, and calculateDistributions hands that map to the distribution
 * object. The compute action takes a stricter path through takeInputValue, which reads every field
 * before it changes the shared state. Both paths look up the property lists by m_distribution and
 * m_distributionType, so these must be set first, and both check errorFlag before drawing.
 */
#include "app/explorer/ZoridStatDistributionPreferences.h"
#include "app/shell/ScrollableColumn.h"
#include "app/shell/WindowRun.h"
#include "platform/NumberText.h"

#include "app/explorer/DistributionBrowser.h"
#include "app/handbook/PDFViewerController.h"
#include "explorerwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/FieldNumber.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <QCollator>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace norvatek {
namespace {

// The form's rows, fixed by the layout; "FormList" maps every parameter key to one of them.
constexpr const char* kFormRowTitles[] = {"x",     "mean / mu / theta",
                                          "sigma", "alpha",
                                          "beta",  "nu / nu1",
                                          "nu2",   "lambda",
                                          "gamma", "a",
                                          "b",     "n / N",
                                          "M",     "K",
                                          "p",     "r"};

// These two strings are keys: they name the groups in the "Distributions" list and are compared
// with the object names of the plot tabs. They must stay untranslated; the browser titles go
// through tr() separately.
const QString kContinuous = QStringLiteral("Continuous");
const QString kDiscrete = QStringLiteral("Discrete");

// A field's or a property list's number, the whole text (the compute action names a field that holds
// other text); a text that is none counts as 0.
double numberIn(const QString& text) {
    const double value = platform::readNumber(text.trimmed().toStdString(), platform::NumberRule::Whole).value_or(0.0);
    // Infinity and NaN are turned into 0 as well, so a value read from text is finite whatever the
    // parser accepts.
    return std::isfinite(value) ? value : 0.0;
}

// A property-list number in its shortest decimal form ("0.5", "1").
QString shortestText(const nlohmann::ordered_json& value) {
    // A string passes through unchanged, and a missing or other value gives empty text, which
    // leaves the field it is meant for blank.
    if (!value.is_number())
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    return QString::number(value.get<double>(), 'g', QLocale::FloatingPointShortest);
}

// Accepts a number stored either as a number or as text; a null, as member returns for an absent
// key, counts as 0.
double numberOf(const nlohmann::ordered_json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return numberIn(QString::fromStdString(value.get<std::string>()));
    return 0.0;
}

// Answers a shared null instead of failing when the key is absent or the value is no object, so
// lookups can be nested without a check at each level. The reference points into the object passed
// in and is good only while that object lives.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const QString& key) {
    static const nlohmann::ordered_json null;
    if (!object.is_object()) return null;
    const auto found = object.find(key.toStdString());
    return found == object.end() ? null : *found;
}

}  // namespace

// The order matters: awakeFromNib fills the browsers, fields and notes view that buildControls
// creates.
ZoridStatDistributionPreferences::ZoridStatDistributionPreferences(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("distributionExplorer"));
    takePartInRuns(this);
    buildControls();
    awakeFromNib();
}

ZoridStatDistributionPreferences::~ZoridStatDistributionPreferences() = default;

void ZoridStatDistributionPreferences::buildControls() {
    auto* layout = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);

    auto* inputs = new QWidget(splitter);
    auto* column = new QVBoxLayout(inputs);
    m_continuousDistributionBrowser = new DistributionBrowser(tr("Continuous"), inputs);
    m_discreteDistributionBrowser = new DistributionBrowser(tr("Discrete"), inputs);
    // Both browsers report to the same slot, which tells them apart by the tag set later in
    // awakeFromNib. The connection has to exist before the first loadColumn, since the slot is
    // what fills the lists.
    for (DistributionBrowser* browser : {m_continuousDistributionBrowser, m_discreteDistributionBrowser}) {
        browser->setMinimumHeight(130);
        connect(browser, &DistributionBrowser::createRowsForColumn, this,
                &ZoridStatDistributionPreferences::browserCreateRowsForColumn);
        column->addWidget(browser);
    }
    m_distributionLabel = new QLabel(inputs);
    m_distributionLabel->setObjectName(QStringLiteral("distributionLabel"));
    m_distributionLabel->setAutoFillBackground(true);
    m_distributionLabel->setAlignment(Qt::AlignCenter);
    m_distributionLabel->setMinimumHeight(24);
    column->addWidget(m_distributionLabel);
    column->addWidget(buildForm());
    // buildForm also creates m_computeRow, so it has to run before this line uses it.
    splitter->addWidget(scrollableColumnAbove(inputs, m_computeRow, splitter));

    splitter->addWidget(buildCharts());
    m_distributionNotesView = new PDFViewerController(splitter);
    m_distributionNotesView->setObjectName(QStringLiteral("distributionNotesView"));
    splitter->addWidget(m_distributionNotesView);
    m_distributionNotesView->setMinimumWidth(280);
    // Stretch 0 lets the input column keep its width when the pane grows; the charts and the notes
    // take the extra room.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({420, 620, 420});
}

// Returns the scrolling part of the form only. The row with the buttons and the answer is left in
// m_computeRow for buildControls to place.
QWidget* ZoridStatDistributionPreferences::buildForm() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_inputTextFormText = new QLabel(box);
    m_inputTextFormText->setAutoFillBackground(true);
    layout->addWidget(m_inputTextFormText);

    m_inputMatrix = new QWidget(box);
    m_inputMatrix->setObjectName(QStringLiteral("inputMatrixText"));
    auto* form = new QFormLayout(m_inputMatrix);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);
    // A row's position in m_inputMatrixText equals its title's position in kFormRowTitles, and the
    // "FormList" numbers refer to that position. Reordering or inserting a title therefore means
    // renumbering the list: index 2 is the sigma row.
    for (const char* title : kFormRowTitles) {
        auto* row = new QLineEdit(m_inputMatrix);
        row->setMaximumWidth(110);
        form->addRow(QString::fromLatin1(title), row);
        m_inputMatrixText.push_back(row);
    }
    layout->addWidget(m_inputMatrix);

    auto* fields = new QGridLayout;
    // A field takes two grid columns, the label at `column` and the edit at `column + 1`, so the
    // pairs on one line start at columns 0 and 2.
    auto field = [&](const QString& name, int row, int column, const QString& title) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(name);
        edit->setMaximumWidth(110);
        fields->addWidget(new QLabel(title, box), row, column);
        fields->addWidget(edit, row, column + 1);
        return edit;
    };
    m_inputLowerRangeText = field(QStringLiteral("inputLowerRangeText"), 0, 0, tr("Plot from"));
    m_inputUpperRangeText = field(QStringLiteral("inputUpperRangeText"), 0, 2, tr("to"));
    m_variableLowerText = field(QStringLiteral("variableLowerText"), 1, 0, tr("Low x"));
    m_variableUpperText = field(QStringLiteral("variableUpperText"), 1, 2, tr("High x"));
    layout->addLayout(fields);

    // The buttons and the answer stay in view under the inputs however far these scroll.
    m_computeRow = new QWidget(this);
    auto* computeRow = new QVBoxLayout(m_computeRow);
    computeRow->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    m_setupAnalysisOptionsButton = new QPushButton(tr("Compute"), m_computeRow);
    m_plotButton = new QPushButton(tr("Plot"), m_computeRow);
    m_plotButton->setObjectName(QStringLiteral("plotButton"));
    buttons->addWidget(m_setupAnalysisOptionsButton);
    buttons->addWidget(m_plotButton);
    computeRow->addLayout(buttons);
    // One computation at a time.
    const auto compute = [this] { runOneAtATime([this] { takeInputValue(); }); };
    // Compute and Plot run the same action: each updates both the probability and the charts.
    for (QPushButton* button : {m_setupAnalysisOptionsButton, m_plotButton})
        connect(button, &QPushButton::clicked, this, compute);
    // Return computes from the interval and plot range fields; the parameter rows are not
    // connected here.
    for (QLineEdit* edit :
         {m_variableLowerText, m_variableUpperText, m_inputLowerRangeText, m_inputUpperRangeText})
        connect(edit, &QLineEdit::returnPressed, this, compute);

    m_probabilityOutput = new QLineEdit(m_computeRow);
    m_probabilityOutput->setObjectName(QStringLiteral("probabilityOutput"));
    m_probabilityOutput->setReadOnly(true);
    computeRow->addWidget(m_probabilityOutput);
    layout->addStretch(1);
    return box;
}

// Resets the state, loads the two property lists, fills the browsers and then shows the first
// distribution. The lists must be read before the browsers load, because column 0 is filled from
// m_distributions.
void ZoridStatDistributionPreferences::awakeFromNib() {
    m_distribution.clear();
    m_distributionType.clear();
    m_distributions = readPropertyListResource("Distributions");
    m_formDistributions = readPropertyListResource("FormList");
    m_parametersDistributions.clear();
    m_parametersArray.clear();

    // The tag is how browserCreateRowsForColumn knows the group (0 is discrete, anything else
    // continuous), so it is set before loadColumn.
    m_discreteDistributionBrowser->setTag(0);
    m_continuousDistributionBrowser->setTag(1);
    m_discreteDistributionBrowser->loadColumn(0);
    m_continuousDistributionBrowser->loadColumn(0);

    // Filling column 0 does not touch this object, so it can be made after the browsers load;
    // initialDistribution and picking a distribution both need it.
    m_zoridStatDistributions = std::make_unique<ZoridStatDistributions>();
    m_coordinatePoint.reset();
    m_defaultPDFInit = true;
    m_defaultPDFChartInit = true;
    m_defaultPMFChartInit = true;
    initialDistribution();
}

// Sets up the handbook view and shows the Normal distribution without a click in the browser,
// following the same steps as a pick in browserCreateRowsForColumn.
void ZoridStatDistributionPreferences::initialDistribution() {
    if (const auto path = platform::resourcePath("NorvatekDistributions", "pdf"))
        m_distributionNotesView->setDocumentPath(QString::fromStdString(*path));
    m_distributionNotesView->setAutoScales(true);
    m_distributionNotesView->setDisplaysPageBreaks(false);
    sizeWindowToHandbookPage();

    // Filling column 0 clears m_distribution and sets the type to that browser's group, so both
    // are set explicitly here, after the browsers are loaded.
    m_distribution = QStringLiteral("Normal");
    m_distributionType = kContinuous;
    selectPlotTab(kContinuous);
    // These three calls depend on each other in this order: the defaults go into the fields, the
    // fields into the parameter map, and the map into the computation.
    populateFormDistributions();
    setInputValue();
    calculateDistributions();
    const bool failed = m_zoridStatDistributions->errorFlag();
    if (!failed) {
        setDistributionLabel(m_distribution, Qt::green, Qt::black);
        plotDensityFunction();
    }
    m_defaultPDFInit = false;
    // A rejected computation leaves no probability to show: the line is blanked, not left stale.
    if (failed)
        m_probabilityOutput->clear();
    else
        showProbabilityLine(m_minXPlot, numberIn(m_variableUpperText->text()),
                            m_zoridStatDistributions->probabilityX());
}

// Example: a 1600 x 1270 screen, a 600 x 800 page and a 10 wide scroller give min(1200 / 800, 1590
// / 600) = min(1.5, 2.65) = 1.5, so the result is 900 x 1200. An empty page or a screen with no
// usable room gives an invalid size, which the caller takes as "do not resize".
QSize ZoridStatDistributionPreferences::handbookWindowSize(QSizeF screen, QSizeF pageRowSize,
                                                           double scrollerWidth) {
    const double w = pageRowSize.width(), h = pageRowSize.height();
    if (w <= 0 || h <= 0) return {};
    const double width = screen.width() - scrollerWidth;
    const double scale = std::min((screen.height() - 70.0) / h, width / w);
    if (!(scale > 0)) return {};
    return {static_cast<int>(std::floor(w * scale)), static_cast<int>(std::floor(h * scale))};
}

void ZoridStatDistributionPreferences::sizeWindowToHandbookPage() {
    // Only a pane that is its own window is sized to the page; inside the main window the pane takes the
    // room its tab gives it, and resizing the whole application to a page would be unwelcome.
    if (!isWindow()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size is 0 x 0, the scale comes out negative, and handbookWindowSize
    // answers an invalid size, so the window keeps its own.
    const QSizeF visible = screen ? QSizeF(screen->availableGeometry().size()) : QSizeF(0, 0);
    double scroller = 0.0;
    // Room for the scroll bar is taken off only when pages scroll continuously and there is more
    // than one.
    if (m_distributionNotesView->displayMode() == PDFViewerController::DisplayMode::SinglePageContinuous &&
        m_distributionNotesView->pageCount() > 1)
        scroller = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize size = handbookWindowSize(
        visible, m_distributionNotesView->rowSizeForPage(std::max(0, m_distributionNotesView->currentPage())),
        scroller);
    if (size.isValid() && !size.isEmpty()) resize(size);
}

// Tabs are matched by object name, so their titles and order may change freely. If none matches,
// the current tab stays.
void ZoridStatDistributionPreferences::selectPlotTab(const QString& group) {
    for (int i = 0; i < m_plotTabView->count(); ++i)
        if (m_plotTabView->widget(i)->objectName() == group) m_plotTabView->setCurrentIndex(i);
}

// Column 0 only lists the group's keys. A later column means a distribution has been picked: it
// lists the parameters and then refreshes the form, the notes page, the probability and the
// charts.
void ZoridStatDistributionPreferences::browserCreateRowsForColumn(DistributionBrowser* browser, int column) {
    const QString group = browser->tag() == 0 ? kDiscrete : kContinuous;
    m_distributionType = group;
    selectPlotTab(group);
    const nlohmann::ordered_json& entries = member(m_distributions, group);
    QListWidget* list = browser->column(column);
    if (column == 0) {
        if (entries.is_object())
            for (const auto& [key, entry] : entries.items()) list->addItem(QString::fromStdString(key));
        // A freshly filled list has no chosen distribution yet, so the earlier choice is dropped.
        m_distribution.clear();
        browser->update();
        return;
    }
    // The row number doubles as the entry's position in the group. This holds because ordered_json
    // keeps its insertion order and column 0 was filled in that order; sorting column 0 would make
    // a row select the wrong entry.
    const int row = browser->selectedRowInColumn(0);
    if (!entries.is_object() || row < 0 || row >= static_cast<int>(entries.size())) return;
    auto it = entries.begin();
    std::advance(it, row);
    m_distribution = QString::fromStdString(it.key());
    const QString name = shortestText(member(*it, QStringLiteral("name")));

    QStringList keys;
    // "name" and "page" describe the entry itself; the remaining keys are its parameters.
    for (const auto& [key, value] : it->items())
        if (key != "name" && key != "page") keys << QString::fromStdString(key);
    // Sorted without regard to case: "alpha" comes before "M", where a plain string comparison
    // would put the capital first.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(keys.begin(), keys.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    for (const QString& key : keys) {
        auto* item = new QListWidgetItem(key, list);
        item->setData(Qt::UserRole, key);  // the represented object
    }

    // Needs m_distribution and m_distributionType as set above, since the form and its defaults
    // are looked up by them.
    populateFormDistributions();
    setInputValue();
    calculateDistributions();
    // After a failed computation the form already shows the new distribution, while the coloured
    // label and the charts stay as they were and the probability line is blanked.
    const bool failed = m_zoridStatDistributions->errorFlag();
    if (!failed) {
        const QString label = QString::fromLatin1(explorermsg::kDistributionLabel).arg(name);
        if (group == kContinuous) {
            setDistributionLabel(label, Qt::black, QColor(255, 165, 0));
            plotDensityFunction();
        } else {
            setDistributionLabel(label, Qt::yellow, Qt::blue);
            plotMassFunction();
        }
    }
    if (failed)
        m_probabilityOutput->clear();
    else
        showProbabilityLine(m_minXPlot, numberIn(m_variableUpperText->text()),
                            m_zoridStatDistributions->probabilityX());
    browser->update();
}

// Returns a copy, null when the group or the key is absent.
nlohmann::ordered_json ZoridStatDistributionPreferences::distributionEntry() const {
    return member(member(m_distributions, m_distributionType), m_distribution);
}

// "FormList" is keyed by distribution alone, without the group, unlike "Distributions".
nlohmann::ordered_json ZoridStatDistributionPreferences::formEntry() const {
    return member(m_formDistributions, m_distribution);
}

// Gives the keys in "FormList" order. The two range keys are left out because they hold default
// values, not row indices, and have fields of their own.
QStringList ZoridStatDistributionPreferences::parameterKeys() const {
    QStringList keys;
    const nlohmann::ordered_json form = formEntry();
    if (form.is_object())
        for (const auto& [key, value] : form.items())
            if (key != "maxrange" && key != "minrange") keys << QString::fromStdString(key);
    return keys;
}

QLineEdit* ZoridStatDistributionPreferences::inputMatrixRow(int index) const {
    return index >= 0 && index < inputMatrixRowCount() ? m_inputMatrixText[static_cast<std::size_t>(index)]
                                                       : nullptr;
}

// The lenient reader used for defaults: a missing row or text that is no number counts as 0
// without an alert. typedFormValue is its strict counterpart for typed input.
double ZoridStatDistributionPreferences::formValue(const nlohmann::ordered_json& rowIndex) const {
    const QLineEdit* row = rowIndex.is_number() ? inputMatrixRow(rowIndex.get<int>()) : nullptr;
    return row ? numberIn(row->text()) : 0.0;
}

void ZoridStatDistributionPreferences::populateFormDistributions() {
    QPalette palette = m_inputTextFormText->palette();
    palette.setColor(QPalette::Window, QColor(0xcc, 0xcc, 0xcc));  // the grid colour
    m_inputTextFormText->setPalette(palette);
    m_inputTextFormText->setText(QString::fromLatin1(explorermsg::kFormHeading).arg(m_distribution));

    m_parametersArray = parameterKeys();
    // Every row is emptied and disabled first, so nothing from the previous distribution remains;
    // only the rows that this one maps to are enabled again below.
    for (QLineEdit* row : m_inputMatrixText) {
        row->clear();
        row->setEnabled(false);
    }
    const nlohmann::ordered_json form = formEntry();
    const nlohmann::ordered_json entry = distributionEntry();
    for (const QString& key : m_parametersArray) {
        const nlohmann::ordered_json& index = member(form, key);
        // Example: a key whose "FormList" value is 2 enables the sigma row and puts the key's
        // default from "Distributions" there. An index outside the form is skipped.
        if (QLineEdit* row = index.is_number() ? inputMatrixRow(index.get<int>()) : nullptr) {
            row->setEnabled(true);
            row->setText(shortestText(member(entry, key)));
        }
    }
    m_inputLowerRangeText->setText(shortestText(member(form, QStringLiteral("minrange"))));
    m_inputUpperRangeText->setText(shortestText(member(form, QStringLiteral("maxrange"))));

    const nlohmann::ordered_json& page = member(entry, QStringLiteral("page"));
    // The first fill leaves the handbook where it opened and only lowers the flag; later ones turn
    // to the distribution's page. Page numbers in the list are one higher than those passed to the
    // viewer.
    if (!m_defaultPDFInit) {
        if (page.is_number()) m_distributionNotesView->goToPage(page.get<int>() - 1);
    } else {
        m_defaultPDFInit = false;
    }
}

// Reads the fields that populateFormDistributions has just filled, and relies on m_parametersArray
// from that call for the same distribution.
void ZoridStatDistributionPreferences::setInputValue() {
    const nlohmann::ordered_json form = formEntry();
    m_parametersDistributions.clear();
    // For a parameter this first stores its row index, which the loop below replaces with the
    // field's value: with sigma at row 2 and "1" in that field, the map holds 2 and then 1. The
    // range entries are likewise overwritten after the loop.
    if (form.is_object())
        for (const auto& [key, value] : form.items()) m_parametersDistributions[key] = numberOf(value);
    m_maxXPlot = numberIn(m_inputUpperRangeText->text());
    m_minXPlot = numberIn(m_inputLowerRangeText->text());
    for (const QString& key : m_parametersArray) {
        const nlohmann::ordered_json& index = member(form, key);
        m_parametersDistributions[key.toStdString()] = formValue(index);
        // x stays the list's default: the interval is moved with the low and high fields instead.
        if (key == QLatin1String("x"))
            if (QLineEdit* row = index.is_number() ? inputMatrixRow(index.get<int>()) : nullptr)
                row->setEnabled(false);
    }
    m_parametersDistributions["maxrange"] = m_maxXPlot;
    m_parametersDistributions["minrange"] = m_minXPlot;
    // The starting interval runs from the lower plot limit to the default x, so it matches the
    // probability of x shown next to it. The fields hold three decimals, so a limit of 0.12345
    // appears as 0.123, and a later compute uses that shown value.
    m_variableLowerText->setText(QString::asprintf("%.3f", m_parametersDistributions["minrange"]));
    m_variableUpperText->setText(QString::asprintf("%.3f", m_parametersDistributions["x"]));
}

std::optional<double> ZoridStatDistributionPreferences::typedFormValue(const nlohmann::ordered_json& rowIndex) const {
    const int index = rowIndex.is_number() ? rowIndex.get<int>() : -1;
    // A row exists for each title, so a non-null row also guarantees that the index is valid for
    // kFormRowTitles below.
    const QLineEdit* row = inputMatrixRow(index);
    if (!row) return 0.0;
    return platform::fieldNumber(row->text().toStdString(), kFormRowTitles[index]);
}

void ZoridStatDistributionPreferences::takeInputValue() {
    platform::UserActionScope action;
    // The line holds the answer to these inputs or nothing: a refused input leaves no earlier answer beside
    // its refusal, as if it were the answer to what the fields now hold.
    m_probabilityOutput->clear();
    // Every field is read before anything changes: one that holds no number is named, and nothing is
    // computed with 0 or with its leading digits in its place.
    const auto typed = [](const QLineEdit* field, const char* label) {
        return platform::fieldNumber(field->text().toStdString(), label);
    };
    const auto lowField = typed(m_variableLowerText, explorermsg::kLowField);
    if (!lowField) return;
    const auto highField = typed(m_variableUpperText, explorermsg::kHighField);
    if (!highField) return;
    const double low = *lowField, high = *highField;
    // Equal bounds are accepted; only a reversed interval is refused.
    if (low > high) {
        platform::alert(explorermsg::kBadInputTitle, explorermsg::kBadInputText, {explorermsg::kOk});
        return;
    }
    const QStringList keys = parameterKeys();
    const nlohmann::ordered_json form = formEntry();
    // Values are gathered here first, so a refusal at a later field returns with the members still
    // describing the last accepted request.
    std::map<std::string, double> parameters;
    for (const QString& key : keys) {
        // The x row is read too, although it is disabled. It keeps the default x in the map; the
        // typed interval is passed separately to calculateCDFProbabilities.
        const auto value = typedFormValue(member(form, key));
        if (!value) return;
        parameters[key.toStdString()] = *value;
    }
    const auto maxRange = typed(m_inputUpperRangeText, explorermsg::kPlotToField);
    if (!maxRange) return;
    const auto minRange = typed(m_inputLowerRangeText, explorermsg::kPlotFromField);
    if (!minRange) return;
    // All input has been accepted by this point, and only now do the members change.
    m_parametersArray = keys;
    m_parametersDistributions.clear();
    for (const auto& [key, value] : parameters) m_parametersDistributions[key] = value;
    m_maxXPlot = *maxRange;
    m_minXPlot = *minRange;
    m_parametersDistributions["maxrange"] = m_maxXPlot;
    m_parametersDistributions["minrange"] = m_minXPlot;

    // A rejected request (the distribution object has shown why) leaves the charts as they were and no
    // probability on the line: drawing the previous points under the new inputs would mislead.
    calculateDistributions();
    // The flag is checked after each of the two calculations, because either can reject the
    // request, and the charts are redrawn only when both have passed.
    if (m_zoridStatDistributions->errorFlag()) {
        m_probabilityOutput->clear();
        return;
    }
    m_zoridStatDistributions->calculateCDFProbabilities(m_distribution.toStdString(), low, high,
                                                        m_parametersDistributions);
    if (m_zoridStatDistributions->errorFlag()) {
        m_probabilityOutput->clear();
        return;
    }
    // A result without this entry blanks the line, but the charts are still drawn.
    const auto& interval = m_zoridStatDistributions->intervalProbabilities();
    const auto found = interval.find("probLowHigh");
    if (found == interval.end())
        m_probabilityOutput->clear();
    else
        showProbabilityLine(low, high, found->second);
    if (m_distributionType == kContinuous)
        plotDensityFunction();
    else
        plotMassFunction();
}

// Returns nothing: the outcome is read from the distribution object afterwards, and callers check
// errorFlag before using its points or probabilityX.
void ZoridStatDistributionPreferences::calculateDistributions() {
    m_zoridStatDistributions->calculateProbabilities(m_distribution.toStdString(), m_parametersDistributions);
}

void ZoridStatDistributionPreferences::setDistributionLabel(const QString& text, const QColor& background,
                                                            const QColor& foreground) {
    QPalette palette = m_distributionLabel->palette();
    // The Window colour shows only because buildControls turned on autoFillBackground for this
    // label.
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, foreground);
    m_distributionLabel->setPalette(palette);
    m_distributionLabel->setText(text);
}

void ZoridStatDistributionPreferences::showProbabilityLine(double lower, double upper, double probability) {
    // The message is a printf format, so it must contain exactly three conversions for doubles, in
    // the order lower, upper, probability. The distribution label is a Qt pattern filled with
    // arg() instead.
    m_probabilityOutput->setText(QString::asprintf(explorermsg::kProbabilityLine, lower, upper, probability));
}

// Reuses the page's tab view when there is one and creates it otherwise. The new explorer is owned
// by the tab view through Qt's parent relation, so the caller must not delete the returned
// pointer; a null page gives nullptr.
ZoridStatDistributionPreferences* addDistributionExplorer(QWidget* page) {
    if (!page) return nullptr;
    // Only direct children are searched, so a tab view of the same name nested deeper in the page
    // is not taken by mistake.
    auto* tabs =
        page->findChild<QTabWidget*>(QStringLiteral("statisticalInferenceTabs"), Qt::FindDirectChildrenOnly);
    if (!tabs) {
        tabs = new QTabWidget(page);
        tabs->setObjectName(QStringLiteral("statisticalInferenceTabs"));
        // A page that already has a layout keeps it and the tab view is added to it; a QWidget can
        // hold only one layout.
        if (!page->layout()) new QVBoxLayout(page);
        page->layout()->addWidget(tabs);
    }
    auto* explorer = new ZoridStatDistributionPreferences(tabs);
    tabs->addTab(explorer, QObject::tr("Distributions"));
    return explorer;
}

}  // namespace norvatek
