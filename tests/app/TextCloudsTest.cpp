// The text panel's pictures after a sentiment run on the review corpus (two classes, words of both signs):
// the three clouds in the panel and in the cloud window, the sentiment table, the word-frequency chart for
// every site and measure, the 3-D view of the run's network, and a cloud build stopped by the stop button.
// Under the virtual display of the screenshot run the pictures are saved for a person to look at.

#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TabView.h"
#include "app/text/TextProcessPane.h"
#include "app/visual/AtlasCanvasView.h"
#include "app/visual/CloudVisualizationController.h"
#include "app/visual/TextCloudViews.h"
#include "app/visual/VisualizationController.h"
#include "graphlayout/CollisionRaster.h"
#include "graphlayout/Word.h"
#include "graphlayout/WordCloud.h"
#include "platform/StatusLine.h"
#include "textwindows/CloudMessages.h"
#include "textwindows/Messages.h"

#include <nlohmann/json.hpp>

#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QValueAxis>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

using namespace norvatek;
using norvatek::testing::saveScreenshot;
using TextClouds = norvatek::testing::ShellTest;

namespace {

const std::filesystem::path kReviews = std::filesystem::path(NORVATEK_FIXTURES_DIR) / "text" / "reviews";

void choose(TextProcessPane& pane, const char* name, const std::string& title) {
    auto* box = qobject_cast<QComboBox*>(pane.control(name));
    ASSERT_NE(box, nullptr) << name;
    const int index = box->findText(QString::fromStdString(title));
    ASSERT_GE(index, 0) << title;
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void clickPaneButton(TextProcessPane& pane, const char* name) {
    auto* button = qobject_cast<QPushButton*>(pane.control(name));
    ASSERT_TRUE(button && button->isEnabled()) << name;
    button->click();
}

// The word placement's guarantees: every placed word inside the background, and no two placed words
// overlapping (their opaque pixels in a circular cloud, their rectangles in a rectangular one; shared edges
// are allowed).
void expectPlacedWordsKeepApart(const WordCloud& cloud, const Background& background, bool pixels) {
    const auto& words = cloud.placedWords();
    ASSERT_FALSE(words.empty());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const ATPoint p = words[i]->getPosition();
        const ATSize d = words[i]->getDimension();
        EXPECT_TRUE(background.isInBounds(*words[i])) << words[i]->getWord();
        for (std::size_t j = 0; j < i; ++j) {
            const ATPoint q = words[j]->getPosition();
            const ATSize e = words[j]->getDimension();
            const bool clash = pixels ? CollisionRaster::overlaps(*words[i]->getCollisionRaster(), p.x, p.y,
                                                                  *words[j]->getCollisionRaster(), q.x, q.y)
                                      : p.x < q.x + e.width && q.x < p.x + d.width && p.y < q.y + e.height &&
                                            q.y < p.y + d.height;
            EXPECT_FALSE(clash) << words[i]->getWord() << " / " << words[j]->getWord();
        }
    }
}

// The letters of two placed words stay at least a pixel apart (every pixel of a word's text drawn more
// than half opaque): words that touched read as one ("whenstandard").
void expectWordsDoNotTouch(const WordCloud& cloud) {
    const int side = static_cast<int>(std::ceil(cloud.dimension().width)) + 2;
    std::vector<int> owner(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), -1);
    const auto& words = cloud.placedWords();
    std::set<std::pair<int, int>> touching;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const CloudImage& image = words[i]->getBufferedImage();
        const ATPoint at = words[i]->getPosition();
        for (int y = 0; y < image.pixelHeight; ++y)
            for (int x = 0; x < image.pixelWidth; ++x) {
                if ((image.pixel(x, y) >> 24) < 128) continue;
                const int cx = static_cast<int>(at.x) + x + 1, cy = static_cast<int>(at.y) + y + 1;
                if (cx < 1 || cy < 1 || cx >= side - 1 || cy >= side - 1) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int other = owner[static_cast<std::size_t>(cy + dy) * side + (cx + dx)];
                        if (other >= 0 && other != static_cast<int>(i))
                            touching.emplace(other, static_cast<int>(i));
                    }
                owner[static_cast<std::size_t>(cy) * side + cx] = static_cast<int>(i);
            }
    }
    for (const auto& [a, b] : touching)
        ADD_FAILURE() << "\"" << words[static_cast<std::size_t>(a)]->getWord() << "\" touches \""
                      << words[static_cast<std::size_t>(b)]->getWord() << "\"";
}

// Writes `perClass` short texts of each class into `folder`/pos and `folder`/neg, each a few words of a
// review from fixed phrase lists (the i-th text of a class takes the phrases i, i / 3 and i + i / 7 round
// the lists), so that every run writes the same files.
void writeShortTexts(const std::filesystem::path& folder, int perClass) {
    const std::vector<std::string> openers[] = {
        {"Loved the", "Great", "Wonderful", "Enjoyable", "Brilliant", "Best ever", "Impressive", "Superb"},
        {"Hated the", "Terrible", "Disappointing", "Boring", "Dreadful", "Worst ever", "Awful", "Useless"}};
    const std::vector<std::string> subjects = {
        "film",   "movie",      "camera", "phone",   "laptop", "novel",   "hotel", "headset",
        "tablet", "restaurant", "museum", "concert", "garden", "printer", "cafe",  "soundtrack"};
    const std::vector<std::string> details[] = {
        {"friendly staff", "works perfectly", "fair price", "happy ending", "fast and quiet", "nice screen",
         "beautiful photography", "excellent acting", "reliable battery", "charming story"},
        {"rude staff", "broke quickly", "awful price", "sad mess", "slow and noisy", "dim screen",
         "ugly photography", "wooden acting", "unreliable battery", "dull story"}};
    const char* classes[] = {"pos", "neg"};
    for (int c = 0; c < 2; ++c) {
        std::filesystem::create_directories(folder / classes[c]);
        for (int i = 0; i < perClass; ++i) {
            const auto& o = openers[c];
            const auto& d = details[c];
            std::ofstream(folder / classes[c] / ("t" + std::to_string(1000 + i) + ".txt"))
                << o[static_cast<std::size_t>(i) % o.size()] << ' '
                << subjects[static_cast<std::size_t>(i / 3) % subjects.size()] << ", "
                << d[static_cast<std::size_t>(i / 7 + i) % d.size()] << ".\n";
        }
    }
}

class MainWindowWithText {
public:
    MainWindowWithText() {
        window.resize(1366, 900);
        window.show();
        pane = window.modulePage(QStringLiteral("bayesian_bigdata_text"))->findChild<TextProcessPane*>();
        auto* page = window.modulePage(QStringLiteral("bayesian_bigdata_text"));
        window.tabView()->setTabEnabled(window.tabView()->indexOf(page), true);
        window.tabView()->setCurrentWidget(page);
        page->findChild<QTabWidget*>()->setCurrentWidget(pane);
        clouds = pane->cloudViews();
        clouds->tagsViewer()->resize(600, 600);
    }
    MainWindow window;
    TextProcessPane* pane = nullptr;
    TextCloudViews* clouds = nullptr;
};

}  // namespace

TEST_F(TextClouds, SentimentRunThenEveryShapeSiteAndMeasure) {
    MainWindowWithText w;
    TextProcessPane& pane = *w.pane;
    TextCloudViews& clouds = *w.clouds;
    // The frequency view's own first chart, deleted when the first frequency chart replaces it.
    const QPointer<QChart> defaultChart = clouds.tagsFrequencyViewer()->chart();
    ASSERT_FALSE(defaultChart.isNull());
    pane.controller().services().chooseFolder = [] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kReviews.string()};
    };
    clickPaneButton(pane, "directoryButton");
    clickPaneButton(pane, "processDirectoryButton");
    choose(pane, "dependentVariablePopUp", "__class__");
    choose(pane, "textToWordAnagramsModel", "Sentiment Analysis");
    pane.controller().control("validationMatrix").selected = 1;
    clickPaneButton(pane, "processTextButton");
    ASSERT_TRUE(alerts().contains(textwindow::kSentimentDoneTitle));
    auto* site = qobject_cast<QComboBox*>(pane.control("textCloudViewSite"));
    ASSERT_EQ(site->count(), 3) << "All and the two classes";
    EXPECT_TRUE(site->isEnabled());

    // The shapes, each drawn in the panel's canvas.
    const struct {
        const char* shape;
        double side;
    } shapes[] = {{"Circular", 400}, {"Rectangular", 450}, {"Helix", 0}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.shape);
        choose(pane, "textCloudViewModel", s.shape);
        if (s.side > 0) {
            const WordCloud* cloud = clouds.lastWordCloud();
            ASSERT_NE(cloud, nullptr);
            EXPECT_EQ(cloud->dimension().width, s.side);
            EXPECT_EQ(cloud->dimension().height, s.side);
            EXPECT_FALSE(cloud->stopped());
            if (s.side == 400)
                expectPlacedWordsKeepApart(*cloud, CircleBackground(200), true);
            else
                expectPlacedWordsKeepApart(*cloud, RectangleBackground(ATSize{450, 450}), false);
            expectWordsDoNotTouch(*cloud);
            EXPECT_EQ(clouds.tagsViewer()->imageViewCount(), cloud->placedWords().size());
        } else {
            const auto& labels = clouds.tagsViewer()->tagLabels();
            ASSERT_FALSE(labels.empty());
            EXPECT_EQ(clouds.tagsViewer()->imageViewCount(), 0u);
        }
        QTest::qWait(20);
        saveScreenshot(clouds.tagsViewer()->grab().toImage(),
                       (std::string("norvatek-text-cloud-") + s.shape + ".png").c_str());
    }

    // The sentiment table: five texts per site and for all sites, the header row and the title.
    EXPECT_EQ(clouds.positivityViewer()->imageViewCount(), 3 * 5 + 5 + 1u);
    saveScreenshot(clouds.positivityViewer()->grab().toImage(), "norvatek-text-sentiment-table.png");
    saveScreenshot(w.pane->grab().toImage(), "norvatek-text-panel-clouds.png");

    // Every site and measure: the bars show the chosen words, or the alert says there are none.
    for (int s = 0; s < site->count(); ++s)
        for (const char* measure : {"Compound", "Positive", "Negative"}) {
            SCOPED_TRACE(site->itemText(s).toStdString() + " " + measure);
            alerts().clear();
            choose(pane, "textCloudViewSite", site->itemText(s).toStdString());
            choose(pane, "textCloudViewSentiment", measure);
            const auto& chart = pane.controller().frequencyChart();
            if (chart.selectedWords.empty()) {
                EXPECT_TRUE(alerts().contains(textwindow::kMissingTagsTitle, textwindow::kMissingTagsText));
                continue;
            }
            EXPECT_LE(chart.selectedWords.size(), 30u);
            EXPECT_EQ(clouds.positiveBars()->count(), static_cast<int>(chart.selectedWords.size()));
            EXPECT_EQ(clouds.negativeBars()->count(), static_cast<int>(chart.selectedWords.size()));
            auto* x = qobject_cast<QCategoryAxis*>(clouds.frequencyGraph()->axes(Qt::Horizontal).front());
            EXPECT_EQ(x->count(), static_cast<int>(chart.selectedWords.size()));
            EXPECT_TRUE(x->labelsAngle() == -45 || x->labelsAngle() == -90) << x->labelsAngle();
            auto* y = qobject_cast<QValueAxis*>(clouds.frequencyGraph()->axes(Qt::Vertical).front());
            EXPECT_EQ(y->max(), chart.histogramValueMax);
            EXPECT_EQ(clouds.frequencyGraph()->title().toStdString(),
                      std::string("Words Tags Frequency: ") + measure);
        }
    EXPECT_TRUE(defaultChart.isNull());

    // All sites, compound: the thirty most frequent words; a bar click switches the x title back and forth.
    choose(pane, "textCloudViewSite", "All");
    choose(pane, "textCloudViewSentiment", "Compound");
    EXPECT_EQ(clouds.positiveBars()->count(), 30);
    auto* x = qobject_cast<QCategoryAxis*>(clouds.frequencyGraph()->axes(Qt::Horizontal).front());
    emit clouds.positiveBars()->clicked(3);
    EXPECT_EQ(x->titleText(), QStringLiteral("Positive Word"));
    emit clouds.negativeBars()->clicked(3);
    EXPECT_EQ(x->titleText(), QStringLiteral("Negative Word"));
    emit clouds.negativeBars()->clicked(0);
    EXPECT_EQ(x->titleText(), QStringLiteral("Words & Tags Plots"));
    clouds.tagsFrequencyViewer()->resize(900, 560);
    QTest::qWait(20);
    saveScreenshot(clouds.tagsFrequencyViewer()->grab().toImage(), "norvatek-text-frequency-chart.png");

    // With the check box on, only the separate window draws. It names the words to keep: a field that
    // holds no whole number opens no window and says so.
    const std::size_t inPanel = clouds.tagsViewer()->tagLabels().size();
    qobject_cast<QCheckBox*>(pane.control("show_CloudInWindowButton"))->setChecked(true);
    auto* keep = qobject_cast<QLineEdit*>(pane.control("wordToKeepField"));
    ASSERT_TRUE(keep && keep->isEnabled());
    const QString kept = keep->text();
    keep->clear();
    QTest::keyClicks(keep, QStringLiteral("12abc"));
    choose(pane, "textCloudViewModel", "Rectangular");
    EXPECT_TRUE(alerts().contains(textwindow::kWordsToKeepTitle));
    EXPECT_FALSE(alerts().contains(textwindow::kCloudReadyTitle));
    EXPECT_EQ(clouds.cloudVisualizationController(), nullptr);
    keep->clear();
    QTest::keyClicks(keep, kept);
    choose(pane, "textCloudViewModel", "Circular");
    CloudVisualizationController* window = clouds.cloudVisualizationController();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tags Cloud Visualization"));
    EXPECT_GT(window->canvas()->imageViewCount(), 0u);
    EXPECT_EQ(window->defaultCloudInit(), "NO");
    EXPECT_EQ(clouds.tagsViewer()->tagLabels().size(), inPanel);
    EXPECT_TRUE(alerts().contains(textwindow::kCloudReadyTitle, textwindow::kCloudReadyText));

    // The 3-D view of the run's network.
    clickPaneButton(pane, "run_NetTreeButton");
    VisualizationController* view = clouds.visualizationController();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Sentiment Anaysis Visualization"));
    EXPECT_TRUE(view->m_networkNodesDict->contains("pos"));
    EXPECT_TRUE(view->m_networkNodesDict->contains("neg"));
    EXPECT_EQ(view->ms_Colors.size(), 7u);
    EXPECT_FALSE(view->emptyNote()->isVisible());  // the network is in view, not the note
    view->resize(900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::qWait(500);
    saveScreenshot(view->hasSceneWindow() ? view->captureScene() : view->grab().toImage(),
                   "norvatek-text-3d-view.png");
}

// The panel's pictures on a small laptop screen (1366 x 768), or on a large one at scale 1.5 (1280 x 720
// points): the helix's labels, the sentiment table with its title, the word-frequency chart with its
// title and labels and both word clouds are seen whole without scrolling. The helix spread its labels
// over a canvas wider than the view, the table had the canvas's 700 px, and the chart's title ran past
// both edges and its labels were cut short.
TEST_F(TextClouds, ThePicturesAreSeenWholeOnASmallLaptopScreen) {
    MainWindowWithText w;
    w.window.resize(norvatek::testing::smallScreenSize());
    TextProcessPane& pane = *w.pane;
    TextCloudViews& clouds = *w.clouds;
    // The pane in front, as a user who opened the module sees it (the window's guard of the module tabs,
    // which wants a dataset of the workspace, is left out).
    QWidget* page = w.window.modulePage(QStringLiteral("bayesian_bigdata_text"));
    w.window.tabView()->setDelegate(nullptr);
    w.window.tabView()->setCurrentWidget(page);
    page->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"))->setCurrentWidget(w.pane);
    QCoreApplication::processEvents();
    ASSERT_TRUE(clouds.isVisible());
    pane.controller().services().chooseFolder = [] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kReviews.string()};
    };
    clickPaneButton(pane, "directoryButton");
    clickPaneButton(pane, "processDirectoryButton");
    choose(pane, "dependentVariablePopUp", "__class__");
    choose(pane, "textToWordAnagramsModel", "Sentiment Analysis");
    pane.controller().control("validationMatrix").selected = 1;
    clickPaneButton(pane, "processTextButton");
    ASSERT_TRUE(alerts().contains(textwindow::kSentimentDoneTitle));
    auto* tabs = w.window.findChild<QTabWidget*>(QStringLiteral("textCloudTabs"));
    ASSERT_NE(tabs, nullptr);
    const auto areaOf = [](const QWidget* canvas) {
        return qobject_cast<const QScrollArea*>(canvas->parentWidget()->parentWidget());
    };

    tabs->setCurrentIndex(0);
    choose(pane, "textCloudViewModel", "Helix");
    QCoreApplication::processEvents();
    const AtlasCanvasView& canvas = *clouds.tagsViewer();
    const QSize inView = areaOf(&canvas)->viewport()->size();
    ASSERT_FALSE(canvas.tagLabels().empty());
    for (const TagLabel& label : canvas.tagLabels()) {
        // Label frames count from the canvas's lower left.
        const QRectF frame(label.frame.x(), canvas.height() - (label.frame.y() + label.frame.height()),
                           label.frame.width(), label.frame.height());
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(inView)).contains(frame))
            << label.text << " at " << frame.x() << ", " << frame.y() << " in a view of " << inView.width()
            << " x " << inView.height();
    }

    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    const QScrollArea* table = areaOf(clouds.positivityViewer());
    EXPECT_LE(clouds.positivityViewer()->width(), table->viewport()->width());
    EXPECT_LE(clouds.positivityViewer()->height(), table->viewport()->height());

    tabs->setCurrentIndex(2);
    choose(pane, "textCloudViewSite", "All");
    choose(pane, "textCloudViewSentiment", "Compound");
    QTest::qWait(20);
    EXPECT_THAT(norvatek::testing::elidedTexts(*clouds.tagsFrequencyViewer()), ::testing::IsEmpty());
    QChart* chart = clouds.frequencyGraph();
    EXPECT_LE(QFontMetricsF(chart->titleFont()).horizontalAdvance(chart->title()),
              clouds.tagsFrequencyViewer()->width() - chart->margins().left() - chart->margins().right());
    // Both clouds lie whole in the part of the canvas in view, their top row included.
    tabs->setCurrentIndex(0);
    for (const char* shape : {"Circular", "Rectangular"}) {
        choose(pane, "textCloudViewModel", shape);
        QCoreApplication::processEvents();
        const WordCloud* cloud = clouds.lastWordCloud();
        ASSERT_NE(cloud, nullptr);
        ASSERT_FALSE(cloud->placedWords().empty());
        const QRect inView = clouds.tagsViewer()->visibleRegion().boundingRect();
        for (const auto& word : cloud->placedWords()) {
            const ATPoint p = word->getPosition();
            const ATSize d = word->getDimension();
            EXPECT_TRUE(QRectF(inView).contains(QRectF(p.x, p.y, d.width, d.height)))
                << shape << ": " << word->getWord() << " at " << p.x << ", " << p.y << " in a view of "
                << inView.width() << " x " << inView.height() << " from " << inView.x() << ", " << inView.y();
        }
    }
    saveScreenshot(w.window.grab().toImage(),
                   norvatek::testing::sizedName("norvatek-text-pictures", w.window.size()).c_str());
}

// The word-frequency chart of 300 short texts in two classes after a sentiment run, and of 150 of them after
// a valence run, on a small laptop screen (1366 x 768) or on a large one at scale 1.5 (1280 x 720 points):
// its title shows whole and no two of its texts lie over each other, for every measure; the valence
// report's lines are not wrapped. The title was cut ("Words Tags Frequency: Compou...") and the turned
// word labels ran over each other; the report's last column went onto a line of its own.
TEST_F(TextClouds, TheFrequencyChartOfManyShortTextsIsSeenWholeOnASmallLaptopScreen) {
    MainWindowWithText w;
    w.window.resize(norvatek::testing::smallScreenSize());
    TextProcessPane& pane = *w.pane;
    TextCloudViews& clouds = *w.clouds;
    QWidget* page = w.window.modulePage(QStringLiteral("bayesian_bigdata_text"));
    w.window.tabView()->setDelegate(nullptr);
    w.window.tabView()->setCurrentWidget(page);
    page->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"))->setCurrentWidget(w.pane);
    QCoreApplication::processEvents();
    const std::filesystem::path texts = root() / "short-texts";
    writeShortTexts(texts, 150);
    pane.controller().services().chooseFolder = [&texts] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, texts.string()};
    };
    clickPaneButton(pane, "directoryButton");
    clickPaneButton(pane, "processDirectoryButton");
    choose(pane, "dependentVariablePopUp", "__class__");
    choose(pane, "textToWordAnagramsModel", "Sentiment Analysis");
    pane.controller().control("validationMatrix").selected = 1;
    clickPaneButton(pane, "processTextButton");
    ASSERT_TRUE(alerts().contains(textwindow::kSentimentDoneTitle));
    auto* tabs = w.window.findChild<QTabWidget*>(QStringLiteral("textCloudTabs"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(2);
    const auto readsWhole = [&](const char* measure) {
        SCOPED_TRACE(measure);
        choose(pane, "textCloudViewSite", "All");
        choose(pane, "textCloudViewSentiment", measure);
        QTest::qWait(50);
        ASSERT_GT(clouds.positiveBars()->count(), 0);
        const QChartView& view = *clouds.tagsFrequencyViewer();
        EXPECT_THAT(norvatek::testing::elidedTexts(view), ::testing::IsEmpty());
        EXPECT_THAT(norvatek::testing::overlappingLabels(view), ::testing::IsEmpty());
        // Every text of the chart lies whole in the view.
        for (const QGraphicsItem* item : view.chart()->scene()->items()) {
            if (!item->isVisible() || !(dynamic_cast<const QGraphicsTextItem*>(item) ||
                                        dynamic_cast<const QGraphicsSimpleTextItem*>(item)))
                continue;
            EXPECT_TRUE(view.sceneRect().contains(item->mapToScene(item->boundingRect()).boundingRect()));
        }
    };
    for (const char* measure : {"Compound", "Positive", "Negative"}) readsWhole(measure);
    choose(pane, "textCloudViewSentiment", "Compound");
    EXPECT_EQ(clouds.positiveBars()->count(), 30);
    saveScreenshot(w.window.grab().toImage(),
                   norvatek::testing::sizedName("norvatek-text-frequency-300", w.window.size()).c_str());

    // The valence run on the 150 texts of one class.
    pane.controller().services().chooseFolder = [&texts] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, (texts / "pos").string()};
    };
    pane.chooseFileFormat()->button(2)->click();
    auto* report = w.window.findChild<QTextEdit*>(QStringLiteral("fileEditView"));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->toPlainText().contains(QStringLiteral("Valence Analysis")));
    // The table's lines, from its title to the line after its last row, each on one line of the view.
    int tableLines = 0;
    bool inTable = false;
    for (QTextBlock block = report->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(QStringLiteral("Valence Analysis"))) inTable = true;
        if (!inTable) continue;
        if (block.text().trimmed().isEmpty() && tableLines > 4) break;
        ++tableLines;
        report->cursorRect(QTextCursor(block));  // laid out
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
    EXPECT_EQ(tableLines, 4 + 150);
    tabs->setCurrentIndex(2);
    readsWhole("Compound");
    saveScreenshot(w.window.grab().toImage(),
                   norvatek::testing::sizedName("norvatek-text-valence-150", w.window.size()).c_str());
}

namespace {

// Asks to stop as soon as the cloud says it is placing words.
class StopWhilePlacing : public platform::StatusHandler {
public:
    void setMessage(std::string_view text) override {
        if (text.find("Placing the words") != std::string_view::npos) platform::requestStop();
    }
    void clearMessage(std::string_view text) override { cleared = text; }
    void startProgress() override {}
    void stopProgress() override {}
    std::string cleared;
};

}  // namespace

TEST_F(TextClouds, AStoppedCloudBuildKeepsTheWordsPlacedAndSaysSo) {
    MainWindowWithText w;
    TextProcessPane& pane = *w.pane;
    pane.controller().services().chooseFolder = [] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, (kReviews / "pos").string()};
    };
    pane.chooseFileFormat()->button(2)->click();  // the valence run draws its circular cloud
    const std::size_t all = pane.controller().m_DictionaryOfWords().size();
    ASSERT_GT(w.clouds->lastWordCloud()->placedWords().size(), 1u);

    // The stop button during the first word: the word being placed is the last.
    for (const char* shape : {"Rectangular", "Helix"}) {
        SCOPED_TRACE(shape);
        auto handler = std::make_shared<StopWhilePlacing>();
        const auto previous = platform::setStatusHandler(handler);
        choose(pane, "textCloudViewModel", shape);
        platform::setStatusHandler(previous);
        const std::size_t shown = shape == std::string("Helix") ? w.clouds->tagsViewer()->tagLabels().size()
                                                                : w.clouds->tagsViewer()->imageViewCount();
        EXPECT_EQ(shown, 1u);
        EXPECT_EQ(handler->cleared, "Word cloud stopped: 1 of " + std::to_string(all) + " words placed.");
        if (shape == std::string("Rectangular")) {
            EXPECT_TRUE(w.clouds->lastWordCloud()->stopped());
        }
    }
    // The next build runs to the end.
    choose(pane, "textCloudViewModel", "Rectangular");
    EXPECT_FALSE(w.clouds->lastWordCloud()->stopped());
    EXPECT_GT(w.clouds->tagsViewer()->imageViewCount(), 1u);
    // Its status line counts every word, not the words before the last progress step.
    EXPECT_EQ(platform::currentStatusMessage(),
              "Word cloud built: " + std::to_string(w.clouds->lastWordCloud()->placedWords().size()) +
                  " of " + std::to_string(all) + " words placed.");
}
