#include "app/visual/TextCloudViews.h"

#include "app/shell/ChartAxes.h"
#include "app/visual/AtlasCanvasView.h"
#include "app/visual/CloudVisualizationController.h"
#include "app/visual/VisualizationController.h"
#include "graphlayout/WordCloud.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/SentimentValence.h"
#include "textwindows/CloudCharts.h"
#include "textwindows/CloudMessages.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

// The seven tag colours: green, yellow, purple, white, orange, red, blue.
std::vector<QColor> tagColors() {
    return {Qt::green, Qt::yellow, QColor(128, 0, 128), Qt::white, QColor(255, 128, 0), Qt::red, Qt::blue};
}

std::vector<QFont> tagFonts() {
    std::vector<QFont> fonts;
    for (int size : {34, 30, 26, 22, 18, 14, 10}) fonts.emplace_back(QStringLiteral("Helvetica"), size);
    return fonts;
}

QColor sentimentTableColor(int index) {
    static const QColor colors[] = {Qt::white, Qt::green, Qt::red, QColor(255, 128, 0)};
    return colors[ZoridSentimentView::TagColorOfIndex(index)];
}

QColor barColor(const std::string& name) {
    if (name == "green") return Qt::green;
    if (name == "red") return Qt::red;
    return Qt::yellow;
}

QScrollArea* scrolling(QWidget* document) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(document);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    return scroll;
}

// Runs a cloud build under the stop button; the build leaves its own last word on the status line.
template <typename Build>
void withStopButton(Build build) {
    platform::StopScope running;
    build();
}

// The status line after a cloud's build: how far a stopped build came; a finished build has said how many
// words it placed.
void stoppedOrDone(bool stopped, std::size_t placed, std::size_t words) {
    if (stopped)
        platform::clearMessage(platform::stringWithFormat(
            textwindow::kCloudStoppedStatus, static_cast<long>(placed), static_cast<long>(words)));
}

// The part of a canvas that its scroll area (without a frame) shows without scrolling: the area's size, or,
// for the area of a tab behind another (never laid out before it is shown), the size of the tabs' pages.
QSize visibleSize(const QWidget* canvas) {
    const QWidget* viewport = canvas->parentWidget();
    const auto* area = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!area) return canvas->size();
    if (const auto* pages = qobject_cast<const QStackedWidget*>(area->parentWidget());
        pages && !area->isVisible())
        return pages->size();
    return area->size();
}

// The least space between the sentiment table's columns.
constexpr float kLeastColumnStep = 15;

// The chart's title in a bold font a fifteenth of the view's height (8 px at least), made smaller until the
// title fits the chart's width: at that height a long measure's title ran beyond both edges of a chart
// on a small screen.
// The room a chart's text takes besides its letters: the chart draws each in a text item with a margin
// on every side, and its own frame and layout take some pixels from the room between the chart's margins.
constexpr double kChartTextMargins = 2 * 4.0;
constexpr double kChartFrame = 2 * 12.0;

void fitTitle(QChart* chart, const QWidget* view) {
    QFont font = chart->titleFont();
    const double room = view->width() - chart->margins().left() - chart->margins().right() - kChartFrame;
    int size = std::max(8, static_cast<int>(std::round(view->height() / 15.0)));
    font.setPixelSize(size);
    while (size > 8 && QFontMetricsF(font).horizontalAdvance(chart->title()) + kChartTextMargins > room)
        font.setPixelSize(--size);
    if (font != chart->titleFont()) chart->setTitleFont(font);
}

// How the word labels under the bars are shown: a size, an angle and every how many-th word.
struct WordLabelsLook {
    int pixels = 12;
    int angle = -45;
    int every = 1;
    bool operator==(const WordLabelsLook&) const = default;
};

// The labels' look for words `gap` pixels apart: the turned labels of neighbouring words must not lie over
// each other (a label turned by 45 degrees needs its height over the sine of the angle, an upright turned
// one its height). First the usual size at 45 degrees, then turned upright, then a pixel smaller at a time
// down to 9 pixels; only then every second (third, ...) word is labelled, the bars' tips naming every word.
WordLabelsLook wordLabelsLook(double gap) {
    for (int every = 1;; ++every) {
        for (int pixels = 12; pixels >= 9; --pixels) {
            QFont font(QStringLiteral("Helvetica"));
            font.setPixelSize(pixels);
            const double height = QFontMetricsF(font).height() + kChartTextMargins / 2 + 1;
            if (gap * every * std::sin(M_PI / 4) >= height) return {pixels, -45, every};
            if (gap * every >= height) return {pixels, -90, every};
        }
        if (every > 64) return {9, -90, every};
    }
}

void showWordLabels(QCategoryAxis* axis, const QStringList& words, const WordLabelsLook& look) {
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    for (int i = 0; i < words.size(); i += look.every) axis->append(words[i], i);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(look.pixels);
    axis->setLabelsFont(font);
    axis->setLabelsAngle(look.angle);
}

}  // namespace

TextCloudViews::TextCloudViews(TextProcessController& controller, Act act, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_act(std::move(act)) {
    setObjectName(QStringLiteral("textCloudViews"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The choices on two lines, no wider than the word cloud.
    auto* choices = new QHBoxLayout;
    const auto popUp = [&](QComboBox*& box, const char* name, const QString& title) {
        box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        choices->addWidget(new QLabel(title, this));
        choices->addWidget(box);
    };
    popUp(m_textCloudViewModel, "textCloudViewModel", tr("Cloud"));
    popUp(m_textCloudViewSite, "textCloudViewSite", tr("Site"));
    popUp(m_textCloudViewSentiment, "textCloudViewSentiment", tr("Measure"));
    choices->addStretch();
    layout->addLayout(choices);
    auto* window = new QHBoxLayout;
    m_showCloudInWindow = new QCheckBox(tr("In a separate window"), this);
    m_showCloudInWindow->setObjectName(QStringLiteral("show_CloudInWindowButton"));
    window->addWidget(m_showCloudInWindow);
    m_loadDataProgress = new QProgressBar(this);
    m_loadDataProgress->setObjectName(QStringLiteral("loadDataProgress"));
    m_loadDataProgress->setRange(0, 1);
    m_loadDataProgress->setTextVisible(false);
    m_loadDataProgress->setMaximumWidth(120);
    window->addWidget(m_loadDataProgress);
    window->addStretch();
    layout->addLayout(window);

    // The word cloud, the sentiment table and the chart, one tab each.
    auto* pictures = new QTabWidget(this);
    pictures->setObjectName(QStringLiteral("textCloudTabs"));
    m_tagsViewer = new AtlasCanvasView;
    m_tagsViewer->setObjectName(QStringLiteral("tagsViewer"));
    m_tagsViewer->resize(600, 600);
    // A word cloud stands at the canvas's top left: its largest square is in view whole, the rest of the
    // canvas (a helix cloud's) is scrolled to.
    auto* cloudArea = scrolling(m_tagsViewer);
    const double canvas = m_tagsViewer->width();
    const int side = static_cast<int>(std::ceil(
        std::max(wordCloudShape("Circular", canvas)->side, wordCloudShape("Rectangular", canvas)->side)));
    const int bar = cloudArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, cloudArea);
    cloudArea->setMinimumSize(side + bar, side + bar);
    m_cloudSide = side;
    pictures->addTab(cloudArea, tr("Word Cloud"));
    m_positivityViewer = new AtlasCanvasView;
    m_positivityViewer->setObjectName(QStringLiteral("positivityViewer"));
    m_positivityViewer->resize(700, 200);
    pictures->addTab(scrolling(m_positivityViewer), tr("Sentiment Table"));
    m_tagsFrequencyViewer = new QChartView;
    m_tagsFrequencyViewer->setObjectName(QStringLiteral("tagsFrequencyViewer"));
    m_tagsFrequencyViewer->setRenderHint(QPainter::Antialiasing);
    pictures->addTab(m_tagsFrequencyViewer, tr("Word Frequency"));
    layout->addWidget(pictures, 1);

    // The layout system that animates the canvases; it holds no nodes of its own.
    m_system = std::make_shared<ATSystem>();
    auto params = m_system->parameters();
    params->repulsion = 1000;
    params->stiffness = 600;
    params->friction = 0.5;
    params->precision = 0.4;
    m_system->setParameters(params);
    m_system->setViewBounds(makeRect(0, 0, m_tagsViewer->width(), m_tagsViewer->height()));
    m_system->setViewPadding({20, 20, 20, 20});
    m_system->setViewTweenStep(0.2);
    m_system->setDelegate(this);
    m_tagsViewer->setAttribute(Qt::WA_AcceptTouchEvents);
    m_tagsViewer->setSystem(m_system);
    m_tagsViewer->setDebugDrawing(false);

    connect(m_textCloudViewModel, &QComboBox::activated, this,
            [this] { m_act([this] { m_controller.chooseCloud(); }); });
    connect(m_textCloudViewSite, &QComboBox::activated, this,
            [this] { m_act([this] { m_controller.chooseSite(); }); });
    connect(m_textCloudViewSentiment, &QComboBox::activated, this,
            [this] { m_act([this] { m_controller.chooseSentiment(); }); });
}

TextCloudViews::~TextCloudViews() {
    m_system->start(false);
    m_system->setDelegate(nullptr);
}

std::map<std::string, QWidget*> TextCloudViews::controlWidgets() const {
    return {{"textCloudViewModel", m_textCloudViewModel},
            {"textCloudViewSite", m_textCloudViewSite},
            {"textCloudViewSentiment", m_textCloudViewSentiment},
            {"show_CloudInWindowButton", m_showCloudInWindow}};
}

void TextCloudViews::addHooks(TextPanelViewHooks& hooks) {
    hooks.drawCloud = [this](const std::string& shape) { drawCloud(shape); };
    hooks.showCloudWindow = [this](const std::string& shape, long wordsToKeep) {
        showCloudVisualizationPanel(shape, wordsToKeep);
    };
    hooks.drawFrequencyChart = [this](bool newGraph) { frequencyGraphSettings(newGraph); };
    hooks.drawSentimentTable = [this](const nlohmann::ordered_json& sites) { sentimentCreator(sites); };
}

void TextCloudViews::connectButtons(QPushButton* netTreeButton, QPushButton* wordsCloudButton) {
    connect(netTreeButton, &QPushButton::clicked, this, [this] { m_act([this] { showBayesNetPanel(); }); });
    connect(wordsCloudButton, &QPushButton::clicked, this,
            [this] { m_act([this] { m_controller.chooseCloud(); }); });
}

void TextCloudViews::redraw() {
    m_tagsViewer->update();
    m_positivityViewer->update();
}

SentimentWordLists TextCloudViews::wordLists() const {
    return {m_controller.m_PosVector(), m_controller.m_NegVector(), m_controller.m_StockVector(),
            m_controller.m_MKTIndexVector()};
}

std::map<std::string, long> TextCloudViews::wordCounts() const {
    const auto words = cloudWords(m_controller.m_DictionaryOfWords());
    return {words.begin(), words.end()};
}

// ---- Clouds ------------------------------------------------------------------------------------------

void TextCloudViews::drawCloud(const std::string& shape) {
    m_loadDataProgress->setRange(0, 0);
    m_tagsViewer->clearAllSubviews();
    // The canvas is the part of it in view (never smaller than the largest cloud), so that the helix,
    // which spreads over the canvas from its lower left, is not cut at the bottom of a small screen.
    m_tagsViewer->resize(visibleSize(m_tagsViewer).expandedTo(QSize(m_cloudSide, m_cloudSide)));
    if (shape == "Circular" || shape == "Rectangular")
        wordCloud(shape);
    else if (shape == "Helix")
        tagCreator();
    m_loadDataProgress->setRange(0, 1);
}

void TextCloudViews::wordCloud(const std::string& shape) {
    const auto settings = wordCloudShape(shape, m_tagsViewer->width());
    if (!settings) return;
    auto cloud = std::make_unique<WordCloud>(m_rasterizer);
    cloud->wordCloud(ATSize{settings->side, settings->side}, settings->collisionMode);
    cloud->setPadding(kCloudWordPadding);
    if (settings->circular)
        cloud->setBackground(std::make_shared<CircleBackground>(settings->radius));
    else
        cloud->setBackground(std::make_shared<RectangleBackground>(ATSize{settings->side, settings->side}));
    // The rectangular cloud colours with the seven tag colours; the circular one keeps the builder's own.
    if (!settings->circular) cloud->setColorPalette(ColorPalette::standard());
    cloud->setFontScalar(std::make_shared<SqrtFontScalar>(10, 40));
    cloud->setWordLists(wordLists());
    const auto counts = cloudWords(m_controller.m_DictionaryOfWords());
    cloud->wordCloud(std::map<std::string, long>(counts.begin(), counts.end()));
    cloud->setCloudView(m_tagsViewer);
    std::vector<WordFrequency> words;
    words.reserve(counts.size());
    for (const auto& [word, count] : counts) words.push_back({word, count});
    {
        platform::StopScope running;
        cloud->build(words);
        cloud->writeToView();
        stoppedOrDone(cloud->stopped(), cloud->placedWords().size(), words.size());
    }
    m_lastCloud = std::move(cloud);
}

void TextCloudViews::tagCreator() {
    m_tagsViewer->clearAllSubviews();
    // The helix spreads its labels over a square of the canvas's lesser side: over the canvas's width, the
    // labels beyond a small screen's view were cut at its edge.
    const double width = std::min(m_tagsViewer->width(), m_tagsViewer->height());
    m_TagGenerator->setRasterizer(&m_rasterizer);
    m_TagGenerator->setWordLists(wordLists());
    m_TagGenerator->setSize({width, width});
    const auto words = wordCounts();
    m_TagGenerator->setTagDict(words);
    {
        platform::StopScope running;
        const auto labels = m_TagGenerator->generateTagViews(width);
        for (const auto& label : labels) m_tagsViewer->addTagLabel(label);
        stoppedOrDone(m_TagGenerator->stopped(), labels.size(), words.size());
    }
    redraw();
    m_system->start(true);
}

void TextCloudViews::showCloudVisualizationPanel(const std::string& shape, long wordsToKeep) {
    if (!m_cloudWindow) m_cloudWindow = new CloudVisualizationController(this);
    m_cloudWindow->setM_TagGenerator(m_TagGenerator);
    m_cloudWindow->setWordsDictionary(wordCounts());
    m_cloudWindow->setWordLists(wordLists());
    m_cloudWindow->setWordsToKeep(wordsToKeep);
    m_cloudWindow->setStatus("YES");
    m_cloudWindow->setWindowTitle(QStringLiteral("Tags Cloud Visualization"));
    m_cloudWindow->show();
    m_cloudWindow->raise();
    m_cloudWindow->activateWindow();
    m_cloudWindow->setMouseTracking(true);
    withStopButton([&] { m_cloudWindow->chooseCloudViewModel(shape); });
}

// ---- Sentiment table ---------------------------------------------------------------------------------

void TextCloudViews::sentimentCreator(const nlohmann::ordered_json& sites) {
    m_positivityViewer->clearAllSubviews();
    const CloudFont font{"Helvetica", 12.0, false, false};
    // The table is laid out for the width in view, its columns closer together where the usual steps
    // would run past it (a small screen cut the last column and the title).
    const int visible = visibleSize(m_positivityViewer).width();
    ZoridSentimentView table;
    table.sizeWidth = table.sizeHeight = visible;
    table.tagDict = sites;
    std::vector<SentimentTableText> texts;
    double right = 0, top = 0;
    for (float step = table.horizontalStep; step >= kLeastColumnStep; step -= 5) {
        table.horizontalStep = step;
        texts = table.generateTagViews(0, 0, visible, [&](const std::string& text, bool) {
            double w = 0, h = 0;
            m_rasterizer.measure(text, font, w, h);
            return std::pair{w, h};
        });
        // The canvas holds the whole table; its frames are counted from the lower left.
        right = top = 0;
        for (const auto& t : texts) {
            right = std::max(right, t.frame.x + t.frame.width);
            top = std::max(top, t.frame.y + t.frame.height);
        }
        if (right + 10 <= visible) break;
    }
    m_positivityViewer->resize(std::max(visible, static_cast<int>(std::ceil(right)) + 10),
                               static_cast<int>(std::ceil(top)) + 10);
    const double height = m_positivityViewer->height();
    QFont qfont(QStringLiteral("Helvetica"));
    qfont.setPixelSize(12);
    for (const auto& t : texts) {
        const int w = std::max(1, static_cast<int>(std::ceil(t.frame.width)));
        const int h = std::max(1, static_cast<int>(std::ceil(t.frame.height)));
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(QColor(0, 0, 0, 204));
        {
            QPainter painter(&image);
            painter.setFont(qfont);
            painter.setPen(sentimentTableColor(t.colorIndex));
            painter.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QString::fromStdString(t.text));
            if (t.underlined) painter.fillRect(QRectF(0, h - 2, w, 2), Qt::red);
        }
        m_positivityViewer->addImageView(
            QtTextRasterizer::fromQImage(image, w, h),
            ATRect{{t.frame.x, height - (t.frame.y + t.frame.height)}, {t.frame.width, t.frame.height}});
    }
    m_positivityViewer->setCloudBackgroundColor(cloudcolors::black);
    m_positivityViewer->display();
    redraw();
    m_system->start(true);
}

// ---- Word-frequency chart ----------------------------------------------------------------------------

void TextCloudViews::buildGraph() {
    const double width = m_tagsFrequencyViewer->width();
    const double height = m_tagsFrequencyViewer->height();
    auto* graph = new QChart;
    graph->setTheme(QChart::ChartThemeDark);
    graph->setBackgroundRoundness(0);
    graph->setMargins(QMargins(static_cast<int>(std::round(width / 20)), 10, 10, 10));
    QFont titleFont(QStringLiteral("Helvetica"));
    titleFont.setBold(true);
    titleFont.setPixelSize(std::max(8, static_cast<int>(std::round(height / 15))));
    graph->setTitleFont(titleFont);
    connect(graph, &QChart::plotAreaChanged, graph,
            [graph, view = m_tagsFrequencyViewer] { fitTitle(graph, view); });
    // The words' room follows the plot's width.
    connect(graph, &QChart::plotAreaChanged, this, [this] { fitWordLabels(); });
    graph->setTitleBrush(Qt::white);

    // Two sets of the same numbers, side by side: the measure's colour and grey.
    auto* series = new QBarSeries;
    m_positiveBars = new QBarSet(QString::fromLatin1(textwindow::kPositiveSeries));
    m_negativeBars = new QBarSet(QString::fromLatin1(textwindow::kNegativeSeries));
    m_negativeBars->setColor(Qt::gray);
    series->append(m_positiveBars);
    series->append(m_negativeBars);
    series->setBarWidth(0.3);
    graph->addSeries(series);
    auto* x = new QCategoryAxis;
    auto* y = new QValueAxis;
    graph->addAxis(x, Qt::AlignBottom);
    graph->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // A bar names its word and value under the pointer: the word's label may be left out for room.
    for (QBarSet* set : {m_positiveBars, m_negativeBars})
        connect(set, &QBarSet::hovered, this, [this, set](bool over, int index) {
            if (!over || index < 0 || index >= m_frequencyWords.size()) return QToolTip::hideText();
            QToolTip::showText(QCursor::pos(),
                               QStringLiteral("%1: %2").arg(m_frequencyWords[index]).arg(set->at(index)));
        });
    for (QBarSet* set : {m_positiveBars, m_negativeBars})
        connect(set, &QBarSet::clicked, this, [x, set] {
            x->setTitleText(QString::fromStdString(
                toggledAxisTitle(x->titleText().toStdString(), set->label().toStdString())));
        });

    // The view's chart before (its own default one the first time) is deleted with the replacing.
    m_frequencyGraph = graph;
    replaceChart(m_tagsFrequencyViewer, graph);
}

void TextCloudViews::frequencyGraphSettings(bool newGraph) {
    if (newGraph || !m_frequencyGraph) buildGraph();
    const FrequencyChart& chart = m_controller.frequencyChart();
    const FrequencyAxes axes = frequencyAxes(chart);
    m_frequencyGraph->setTitle(QString::fromStdString(chart.chartTitle));
    fitTitle(m_frequencyGraph, m_tagsFrequencyViewer);
    m_positiveBars->setColor(barColor(chart.freqBarColor));
    for (QBarSet* set : {m_positiveBars, m_negativeBars}) {
        set->remove(0, set->count());
        for (const auto& point : chart.m_FrequencyPointsValues) set->append(point.second);
    }
    auto* x = qobject_cast<QCategoryAxis*>(m_frequencyGraph->axes(Qt::Horizontal).front());
    auto* y = qobject_cast<QValueAxis*>(m_frequencyGraph->axes(Qt::Vertical).front());
    QFont labels(QStringLiteral("Helvetica"));
    labels.setPixelSize(12);
    // One label per word at its rank, as far as the words have room; the range runs half a rank beyond
    // the first and the last bar.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setRange(axes.xLocation - 0.5, axes.xLocation + axes.xLength - 0.5);
    m_frequencyWords.clear();
    for (const auto& [rank, value] : chart.m_FrequencyPointsValues)
        m_frequencyWords << QString::fromStdString(chart.selectedWords[static_cast<std::size_t>(rank)]);
    m_wordLabelsShown = false;
    fitWordLabels();
    x->setGridLineVisible(false);
    x->setTruncateLabels(false);
    x->setLabelsColor(Qt::white);
    x->setLinePenColor(Qt::white);
    x->setTitleText(QString::fromLatin1(FrequencyAxes::kXTitle));
    x->setTitleBrush(Qt::white);
    y->setRange(axes.yLocation, axes.yLocation + axes.yLength);
    y->setTickCount(6);  // an interval of a fifth of the range
    y->setLabelsFont(labels);
    y->setLabelsColor(Qt::white);
    y->setTitleText(QString::fromLatin1(FrequencyAxes::kYTitle));
    y->setTitleBrush(Qt::white);
    // Counts in the tens of thousands were cut short ("10000..."): the ticks are spaced and written so
    // that each label has room.
    keepAxisLabelsWhole(m_frequencyGraph);
}

void TextCloudViews::fitWordLabels() {
    if (!m_frequencyGraph || m_frequencyWords.isEmpty()) return;
    auto* x = qobject_cast<QCategoryAxis*>(m_frequencyGraph->axes(Qt::Horizontal).front());
    // Before the chart is laid out its plot area is unknown: the view's width less the usual margins
    // stands in.
    const QRectF plot = m_frequencyGraph->plotArea();
    const double width = plot.width() > 0 ? plot.width() : m_tagsFrequencyViewer->width() - 100.0;
    const WordLabelsLook look = wordLabelsLook(width / std::max<qsizetype>(1, m_frequencyWords.size()));
    const WordLabelsLook shown{x->labelsFont().pixelSize(), static_cast<int>(x->labelsAngle()),
                               m_wordLabelsEvery};
    if (m_wordLabelsShown && look == shown) return;
    m_wordLabelsShown = true;
    m_wordLabelsEvery = look.every;
    showWordLabels(x, m_frequencyWords, look);
}

// ---- 3-D view ----------------------------------------------------------------------------------------

void TextCloudViews::showBayesNetPanel() {
    if (!m_visualization) m_visualization = new VisualizationController(this);
    m_visualization->setWindowTitle(QString::fromLatin1(textwindow::kSentimentViewTitle));
    m_visualization->show();
    const auto& scorer = m_controller.m_SentimentAnalysis();
    nlohmann::ordered_json network;
    if (scorer && scorer->m_netDict().contains("Network")) network = scorer->m_netDict()["Network"];
    m_visualization->m_networkNodesDict = std::move(network);
    m_visualization->ms_Colors = tagColors();
    m_visualization->ms_Fonts = tagFonts();
    m_visualization->sceneSetup();
    m_visualization->raise();
    m_visualization->setMouseTracking(true);
}

}  // namespace norvatek
