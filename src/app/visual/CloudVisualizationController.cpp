/*
 * Builds a window with a canvas over a progress bar and fills the canvas with one of three word
 * clouds. Callers hand over the words and lists first, then call chooseCloudViewModel, which the
 * status string lets through once per "YES". The circular and rectangular kinds both run through
 * drawWordCloud, which lays out word images with a short-lived WordCloud; the tag kind asks a
 * longer-lived generator for labels. The canvas and this window share one ATSystem, with the
 * window as its delegate.
 */
#include "app/visual/CloudVisualizationController.h"

#include "graphlayout/QtTextRasterizer.h"
#include "graphlayout/WordCloud.h"
#include "platform/Alert.h"
#include "visualwindows/Messages.h"
#include "visualwindows/VisualSizes.h"

#include <fmt/format.h>

#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace norvatek {

CloudVisualizationController::CloudVisualizationController(QWidget* parent)
    : QMainWindow(parent), m_rasterizer(std::make_unique<QtTextRasterizer>()) {
    setWindowTitle(QString::fromUtf8(visualmsg::kCloudWindowTitle));
    resize(820, 700);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    m_tagsViewer = new AtlasCanvasView;
    m_tagsViewer->setMinimumSize(300, 300);
    m_loadDataProgress = new QProgressBar;
    m_loadDataProgress->setRange(0, 1);
    m_loadDataProgress->setTextVisible(false);
    layout->addWidget(m_tagsViewer, 1);
    layout->addWidget(m_loadDataProgress);
    setCentralWidget(content);

    // A layout system as the graph windows set one up, with no nodes: it only hosts the cloud.
    m_system = std::make_shared<ATSystem>();
    auto params = m_system->parameters();
    params->repulsion = 1000;
    params->stiffness = 600;
    params->friction = 0.5;
    params->precision = 0.4;
    m_system->setParameters(params);
    // setSystem does not pass the bounds, so they are given here; the canvas replaces them
    // whenever it is resized.
    m_system->setViewBounds(makeRect(0, 0, m_tagsViewer->width(), m_tagsViewer->height()));
    m_system->setViewTweenStep(0.2);
    m_system->setDelegate(this);
    // Lets the first request draw even if setStatus was never called.
    m_defaultCloudInit = "YES";
    m_tagsViewer->setSystem(m_system);
    m_tagsViewer->setDebugDrawing(false);
}

CloudVisualizationController::~CloudVisualizationController() {
    // The canvas also holds the system and is destroyed later, with the base class's children, so
    // the system could otherwise keep a pointer to a destroyed delegate.
    m_system->setDelegate(nullptr);
}

void CloudVisualizationController::redraw() {
    m_tagsViewer->update();
}

// The result is the same on every call: seven colours, repeated once in the same order to give 14
// entries. The argument has no effect.
ColorPalette CloudVisualizationController::buildRandomColorPalette(long) {
    using namespace cloudcolors;
    return ColorPalette(
        {green, yellow, purple, white, orange, red, blue, green, yellow, purple, white, orange, red, blue});
}

// An unknown kind still clears the canvas and uses up the "YES", leaving it empty until the status
// is set again.
void CloudVisualizationController::chooseCloudViewModel(const std::string& kind) {
    if (m_defaultCloudInit != "YES") return;
    platform::alert(visualmsg::kCreatingClouds,
                    fmt::format(fmt::runtime(visualmsg::kCreatingCloudsInfo), m_wordsToKeep));
    // A range of 0 to 0 is Qt's busy indicator; 0 to 1 brings back the idle bar.
    m_loadDataProgress->setRange(0, 0);
    m_tagsViewer->clearAllSubviews();
    if (const std::optional<visual::CloudKind> named = visual::cloudKindNamed(kind)) {
        if (*named == visual::CloudKind::Circular)
            wordCloudCircular();
        else if (*named == visual::CloudKind::Rectangular)
            wordCloudRectangle();
        else
            tagCreator();
    }
    m_defaultCloudInit = "NO";
    m_loadDataProgress->setRange(0, 1);
}

std::vector<WordFrequency> CloudVisualizationController::sortedWords() const {
    std::vector<WordFrequency> words;
    for (const auto& [word, count] : m_DictionaryWords) words.push_back({word, count});
    // The map yields words in alphabetical order and the stable sort keeps that order among words
    // that compare equal, so the same counts give the same list each time.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.compareTo(b) < 0; });
    return words;
}

void CloudVisualizationController::drawWordCloud(double size, int mode,
                                                 std::shared_ptr<Background> background,
                                                 const ColorPalette* palette) {
    m_lastCloudSize = size;
    // Lives only for this call and borrows the window's rasterizer; the canvas keeps its own list
    // of the images written to it.
    WordCloud cloud(*m_rasterizer);
    // Two overloads share this name: this one takes the size and mode, the later one the word
    // counts.
    cloud.wordCloud(ATSize{size, size}, mode);
    cloud.setPadding(kCloudWordPadding);
    cloud.setBackground(std::move(background));
    // A null palette leaves the cloud's own colours in place.
    if (palette) cloud.setColorPalette(*palette);
    cloud.setFontScalar(std::make_shared<SqrtFontScalar>(10, 40));
    cloud.setWordLists(m_WordLists);
    cloud.wordCloud(m_DictionaryWords);
    // The view has to be set before writeToView, which sends the result there.
    cloud.setCloudView(m_tagsViewer);
    cloud.build(sortedWords());
    cloud.writeToView();
}

void CloudVisualizationController::wordCloudCircular() {
    const double size = visual::cloudSide(visual::CloudKind::Circular, m_tagsViewer->width());
    // Half the side, cut to a whole number: a side of 601 passes 300.
    drawWordCloud(size, 1, std::make_shared<CircleBackground>(static_cast<long>(size * 0.5)), nullptr);
}

void CloudVisualizationController::wordCloudRectangle() {
    const double size = visual::cloudSide(visual::CloudKind::Rectangular, m_tagsViewer->width());
    const ColorPalette palette = buildRandomColorPalette(4);
    // The palette is passed by address and need only last for this call, as the cloud that uses it
    // ends with it.
    drawWordCloud(size, 0, std::make_shared<RectangleBackground>(ATSize{size, size}), &palette);
}

void CloudVisualizationController::tagCreator() {
    // Clears here as well, because this method is public and can run without chooseCloudViewModel.
    m_tagsViewer->clearAllSubviews();
    // Used when the text pane has supplied no generator; the new one is kept for later calls.
    if (!m_TagGenerator) m_TagGenerator = std::make_shared<ZoridTagCloudView>();
    const double width = m_tagsViewer->width();
    m_TagGenerator->setRasterizer(m_rasterizer.get());
    m_TagGenerator->setWordLists(m_WordLists);
    m_TagGenerator->setSize({width, width});
    m_TagGenerator->setTagDict(m_DictionaryWords);
    // The generator needs its rasterizer, lists, size and words set before this call. The labels
    // are only stored, so the redraw below is what brings them to the screen.
    for (const auto& label : m_TagGenerator->generateTagViews(width)) m_tagsViewer->addTagLabel(label);
    redraw();
    m_system->start(true);
}

}  // namespace norvatek
