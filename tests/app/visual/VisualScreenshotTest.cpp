// Pictures of the layout canvas, the 3-D network and the cloud window, for a person to look at. They run
// only when NORVATEK_SCREENSHOT_DIR names the folder to write to (scripts/test.sh sets it under a virtual
// display).

#include "app/Screenshots.h"
#include "app/ShellFixture.h"
#include "app/visual/AtlasCanvasView.h"
#include "app/visual/CloudVisualizationController.h"
#include "app/visual/VisualizationController.h"
#include "graphlayout/CloudTestSupport.h"
#include "platform/Random.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QElapsedTimer>
#include <QtTest/QTest>

#include <fstream>
#include <sstream>

using namespace norvatek;
using norvatek::testing::saveScreenshot;
using Screenshot = norvatek::testing::ShellTest;

namespace {

// Holds a plain pointer that is set on construction and not checked, so the canvas must outlive
// this object.
struct Redraw : ATDebugRendering {
    AtlasCanvasView* canvas;
    explicit Redraw(AtlasCanvasView* c) : canvas(c) {}
    void redraw() override { canvas->redraw(); }
};

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/graphlayout/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(Screenshot, LayoutCanvasSettledAndWithItsDebugOverlay) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    // A fixed seed before the nodes are added keeps the random part of the layout the same from
    // run to run.
    platform::random::seed(5);
    AtlasCanvasView canvas;
    canvas.resize(700, 560);
    auto system = std::make_shared<ATSystem>();
    auto params = system->parameters();
    params->precision = 0.4;
    system->setParameters(params);
    system->setViewTweenStep(0.2);
    Redraw owner(&canvas);
    system->setDelegate(&owner);
    canvas.setSystem(system);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.layoutSubviews();
    // The nodes form a binary tree filled level by level: n1 and n2 hang on n0, n3 and n4 on n1.
    // The 19 edges create all 20 nodes.
    for (int i = 1; i < 20; ++i)
        system->addEdgeFromNode("n" + std::to_string((i - 1) / 2), "n" + std::to_string(i));
    system->start(true);
    // Bounds the wait at a minute. A layout still running by then does not fail the test; it is
    // pictured as it stands.
    QElapsedTimer timer;
    timer.start();
    while (system->isRunning() && timer.elapsed() < 60000) QTest::qWait(50);
    // Leaves time for the repaint that follows the last step, so that the picture shows the final
    // positions.
    QTest::qWait(100);
    saveScreenshot(canvas.grab().toImage(), "norvatek-layout-canvas.png");
    canvas.setDebugDrawing(true);
    saveScreenshot(canvas.grab().toImage(), "norvatek-layout-debug.png");
    // The owner was declared last and is destroyed first, so the system must drop it beforehand.
    system->setDelegate(nullptr);
}

TEST_F(Screenshot, NetworkViewerScene) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    VisualizationController viewer;
    // Without OpenGL there is no 3-D window to capture, so the test is skipped before any scene is
    // built.
    if (!viewer.hasSceneWindow()) GTEST_SKIP() << "no OpenGL on this display";
    viewer.m_networkNodesDict = nlohmann::ordered_json::parse(fixture("sentiment-network.json"));
    viewer.sceneSetup();
    viewer.resize(900, 700);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // Qt 3D renders asynchronously: an exposed window need not have drawn its first frame yet.
    QTest::qWait(500);
    saveScreenshot(viewer.captureScene(), "norvatek-network-3d.png");
}

TEST_F(Screenshot, CloudWindowInItsThreeKinds) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    const auto words = norvatek::testing::wordCountTable();
    CloudVisualizationController window;
    window.resize(820, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SentimentWordLists lists;
    // Fills both lists by parity, not by meaning: a word counted 3 times goes to the positive
    // ones, one counted 4 times to the negative.
    for (const auto& [word, count] : words) (count % 2 ? lists.positive : lists.negative).push_back(word);
    window.setWordLists(lists);
    for (const char* kind : {"Circular", "Rectangular", "Helix"}) {
        // Seeding inside the loop starts each kind from the same random sequence, so a picture
        // does not depend on the kinds drawn before it.
        platform::random::seed(3);
        window.setStatus("YES");
        window.setWordsDictionary(words);
        window.chooseCloudViewModel(kind);
        QTest::qWait(100);
        const std::string name = std::string("norvatek-cloud-") + kind + ".png";
        saveScreenshot(window.canvas()->grab().toImage(), name.c_str());
    }
}
