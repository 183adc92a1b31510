// The word-cloud window: cloud sizes by canvas width, one drawing per request, the alert with the number of
// words kept, the three kinds, and a layout without nodes that stops ticking.

#include "app/visual/CloudVisualizationController.h"
#include "graphlayout/CloudTestSupport.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

using namespace norvatek;

namespace {

// The pane's opening sequence for one request of a kind on a canvas of that width.
void request(CloudVisualizationController& window, const std::string& kind, int width) {
    window.canvas()->resize(width, 700);
    window.setStatus("YES");
    window.setWordsDictionary(norvatek::testing::wordCountTable());
    window.setWordsToKeep(200);
    window.chooseCloudViewModel(kind);
}

}  // namespace

// Where each word lands is drawn at random, and so how many of the 200 fit (at 300 pixels, between 17 and 26
// circular words over 40 seeds): each seed's cloud is checked for what holds whatever the draw, that the
// cloud's side follows the canvas and that the cloud of the wide canvas holds more words than that of the
// narrow one (over 100 circular words at 800 pixels).
TEST(CloudWindow, CloudSizesFollowTheCanvasWidth) {
    platform::RecordingAlerts alerts;
    CloudVisualizationController window;
    struct Case {
        const char* kind;
        int width;
        double size;
    };
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        std::map<std::string, std::map<int, std::size_t>> placed;
        for (const Case& c : {Case{"Circular", 800, 600}, Case{"Rectangular", 800, 450},
                              Case{"Circular", 300, 300}, Case{"Rectangular", 300, 300}}) {
            platform::random::seed(seed);
            request(window, c.kind, c.width);
            EXPECT_EQ(window.lastCloudSize(), c.size) << c.kind << " at " << c.width;
            placed[c.kind][c.width] = window.canvas()->imageViewCount();
            EXPECT_GT(placed[c.kind][c.width], 0u) << c.kind << " at " << c.width << ", seed " << seed;
        }
        for (const auto& [kind, counts] : placed)
            EXPECT_GT(counts.at(800), counts.at(300)) << kind << ", seed " << seed;
    }
}

TEST(CloudWindow, ARequestIsServedOnceWithTheAlertAndAnUnknownKindDrawsNothing) {
    platform::RecordingAlerts alerts;
    CloudVisualizationController window;
    request(window, "Circular", 800);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Creating tag clouds to view in a separate window!");
    EXPECT_NE(alerts.last().informativeText.find("Selected among more frequent or top 200 tags"),
              std::string::npos);
    EXPECT_NE(alerts.last().informativeText.find("displayed in  the separate"), std::string::npos);
    EXPECT_EQ(window.defaultCloudInit(), "NO");
    const std::size_t drawn = window.canvas()->imageViewCount();

    window.chooseCloudViewModel("Rectangular");  // the status is "NO": ignored
    EXPECT_EQ(alerts.count(), 1u);
    EXPECT_EQ(window.canvas()->imageViewCount(), drawn);

    request(window, "Pie", 800);
    EXPECT_EQ(window.canvas()->imageViewCount(), 0u);
    EXPECT_TRUE(window.canvas()->tagLabels().empty());
}

TEST(CloudWindow, TheHelixShowsItsLabelsAndTheEmptyLayoutStopsTicking) {
    platform::RecordingAlerts alerts;
    CloudVisualizationController window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    request(window, "Helix", 600);
    EXPECT_EQ(window.canvas()->tagLabels().size(), norvatek::testing::wordCountTable().size());
    EXPECT_TRUE(window.system()->isRunning());
    QElapsedTimer timer;
    timer.start();
    while (window.system()->isRunning() && timer.elapsed() < 5000) QTest::qWait(20);
    EXPECT_FALSE(window.system()->isRunning()) << "a layout without nodes has settled";
}
