// The layout canvas: badges over springs, the debug overlay, picking and dragging within 30 points, each
// canvas keeping its own nodes, and no repaint once the layout has settled.

#include "app/visual/AtlasCanvasView.h"
#include "platform/Random.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace norvatek;

namespace {

// The owning window's part: it redraws the canvas after every layout step.
struct Owner : ATDebugRendering {
    // Stays null until the Canvas constructor fills it in, hence the check in redraw().
    AtlasCanvasView* canvas = nullptr;
    void redraw() override {
        if (canvas) canvas->redraw();
    }
};

// Tests the condition before it waits, so one that already holds returns at once. In between,
// qWait runs the event loop for 5 ms, which lets hand-offs queued by the layout arrive; a plain
// sleep would hold them back. False means the time ran out.
bool waitFor(const std::function<bool()>& done, int ms = 8000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

// A canvas of the given size over a system with the given pinned nodes and edges, the view padded by 40.
struct Canvas {
    AtlasCanvasView view;
    std::shared_ptr<ATSystem> system = std::make_shared<ATSystem>();
    Owner owner;

    Canvas(int width, int height, const std::vector<std::pair<std::string, ATPoint>>& nodes,
           const std::vector<std::pair<std::string, std::string>>& edges = {}) {
        view.resize(width, height);
        // Set up as the windows do it.
        auto params = system->parameters();
        params->repulsion = 1000;
        params->stiffness = 600;
        params->friction = 0.5;
        params->precision = 0.4;
        system->setParameters(params);
        system->setViewPadding({40, 40, 40, 40});
        system->setViewTweenStep(0.2);
        // The owner knows its view before the system knows the owner, so the step below can
        // already ask for a redraw.
        owner.canvas = &view;
        system->setDelegate(&owner);
        for (const auto& [name, at] : nodes) system->moveParticle(system->addNode(name), at, true);
        for (const auto& [from, to] : edges) system->addEdgeFromNode(from, to);
        system->stepSimulation();
        QCoreApplication::processEvents();  // the step's hand-off
        view.setSystem(system);
        view.layoutSubviews();
    }
    // Members are destroyed in reverse order, the owner before the system and the view, so the
    // system has to let go of the owner while it still exists.
    ~Canvas() { system->setDelegate(nullptr); }

    // Two conversions in a row: the system maps layout to view coordinates, the view maps those to
    // its widget, and toPoint rounds to whole pixels.
    QPoint widgetAt(ATPoint layout) const { return view.widgetPoint(system->toViewPoint(layout)).toPoint(); }
    // Renders the widget into an image without needing it on screen. The tests use widget points
    // as pixel positions in it, which holds at a device pixel ratio of 1.
    QImage picture() { return view.grab().toImage(); }
};

// Colour tests that also hold for antialiased lines, half of whose colour blends into the background.
bool isYellowish(QRgb c) {
    // Pure red fails here because its green equals its blue. An orange such as (200, 100, 20)
    // passes both this test and isRed, so the two do not exclude each other.
    return qRed(c) - qBlue(c) > 60 && qGreen(c) - qBlue(c) > 60;
}
bool isRed(QRgb c) {
    return qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60;
}
bool isGreen(QRgb c) {
    return qGreen(c) - qRed(c) > 60 && qGreen(c) - qBlue(c) > 60;
}

// True when some pixel within one of `at` has the colour.
bool colourNear(const QImage& image, QPoint at, bool (*test)(QRgb)) {
    // Looks at nine pixels, which absorbs the rounding of a line's position. The point must lie at
    // least one pixel inside the image.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (test(image.pixel(at + QPoint(dx, dy)))) return true;
    return false;
}

}  // namespace

TEST(LayoutCanvas, DrawsSpringsUnderBadgesOfDiscLabelBoxAndName) {
    Canvas c(400, 300, {{"A", {-1, -1}}, {"B", {0, 0}}, {"C", {1, 1}}}, {{"A", "B"}, {"B", "C"}});
    const QImage image = c.picture();
    const QPoint a = c.widgetAt({-1, -1});
    const QPoint b = c.widgetAt({0, 0});
    // The padding leaves 320 by 220 points, and the two layout units are fitted to the shorter
    // side, 110 points each. A therefore lies 110 left of and 110 below the centre (200, 150):
    // layout y grows upwards, widget y downwards.
    EXPECT_EQ(a, QPoint(90, 260));
    EXPECT_EQ(b, QPoint(200, 150));
    for (const char* name : {"A", "B", "C"}) {
        const QPoint centre = c.widgetAt(c.system->getNode(name)->position());
        // The box reaches 20 points from the centre, so 25 to the right and 28 up lie outside it
        // but still on the disc, while (-17, -17) below is inside the box.
        EXPECT_TRUE(isRed(image.pixel(centre + QPoint(25, 0)))) << name << ": the disc of radius 30";
        EXPECT_TRUE(isRed(image.pixel(centre + QPoint(0, -28)))) << name;
        EXPECT_FALSE(isRed(image.pixel(centre + QPoint(32, 0)))) << name << ": nothing beyond the disc";
        EXPECT_TRUE(isYellowish(image.pixel(centre + QPoint(-17, -17)))) << name << ": the 40-square";
    }
    // The spring shows between the badges and is covered by them.
    const QPoint middle = (a + b) / 2;
    // The middle is (145, 205), about 78 points from either centre and so well clear of both
    // discs.
    EXPECT_TRUE(colourNear(image, middle, isYellowish));
    EXPECT_TRUE(isRed(image.pixel(a + QPoint(21, -21))));  // 29.7 from A along the spring, on A's disc
    // The name is written in the box: dark pixels near the centre.
    int dark = 0;
    // The sampled area stays inside the box. Pure yellow has a qGray of 215 and is not counted,
    // but the pure red of a disc has 87 and would be taken for writing.
    for (int x = -8; x <= 8; ++x)
        for (int y = -12; y <= 2; ++y)
            if (qGray(image.pixel(b + QPoint(x, y))) < 100) ++dark;
    EXPECT_GT(dark, 5);
}

TEST(LayoutCanvas, DebugOverlayDrawsCellsTargetAndCurrentRectangles) {
    Canvas c(500, 400, {{"a", {-5, -5}}, {"b", {5, 5}}, {"c", {6, 6}}});
    // Move b outwards: the target grows at once, the current rectangle follows 4% per tick.
    c.system->setViewTweenStep(0.04);
    c.system->moveParticle(c.system->getNode("b"), {7, 7}, true);
    c.system->stepSimulation();
    QCoreApplication::processEvents();
    c.system->updateViewport();
    ASSERT_EQ(c.system->tweenBoundsTarget(), makeRect(-5, -5, 12, 12));
    c.view.setDebugDrawing(true);
    const QImage image = c.picture();
    // Layout x = 1 is the split line of the root cell: canvas x = 90 + 6/12 * 320.
    EXPECT_TRUE(colourNear(image, QPoint(250, 400 - 280), isYellowish)) << "a Barnes-Hut cell";
    // The target spans 12 layout units over 320 points, from x = 90 to x = 410; this point is on
    // its right edge.
    EXPECT_TRUE(colourNear(image, QPoint(410, 400 - 150), isGreen)) << "the target rectangle";
    const ATRect current = c.view.scaleRect(c.system->tweenBoundsCurrent());
    // Only the horizontal extent is used, so y needs no flipping here. Rounding is at most half a
    // pixel off, within the one pixel colourNear allows.
    const int currentRight = static_cast<int>(std::lround(current.x() + current.width()));
    EXPECT_TRUE(colourNear(image, QPoint(currentRight, 400 - 150), isRed)) << "the current rectangle";

    c.view.setDebugDrawing(false);
    // The same spot without the overlay. This canvas has no edges, so no spring, yellowish as
    // well, could pass for a cell line.
    EXPECT_FALSE(colourNear(c.picture(), QPoint(250, 400 - 280), isYellowish));
}

TEST(LayoutCanvas, APressWithinThirtyPointsPinsTheNodeAndOneFurtherPicksNone) {
    Canvas c(400, 300, {{"A", {-1, -1}}, {"B", {0, 0}}, {"C", {1, 1}}});
    // The constructor pinned B. It is released first, so that the pin checked after the press can
    // be put down to the press.
    c.system->setParticleFixed(c.system->getNode("B"), false);
    c.system->waitUntilIdle();
    const QPoint b = c.widgetAt({0, 0});
    // Exactly 30 points away still counts as a hit. A and C are about 156 points from B, so
    // neither competes for the press.
    QTest::mousePress(&c.view, Qt::LeftButton, {}, b + QPoint(30, 0));
    EXPECT_EQ(c.view.pickedNode(), c.system->getNode("B"));
    c.system->waitUntilIdle();
    EXPECT_TRUE(c.system->getNode("B")->isFixed());
    EXPECT_TRUE(c.system->isRunning());
    QTest::mouseRelease(&c.view, Qt::LeftButton, {}, b + QPoint(30, 0));

    // Measured from the position taken before the first press, which relies on B having stayed put
    // while the layout runs.
    QTest::mousePress(&c.view, Qt::LeftButton, {}, b + QPoint(31, 0));
    EXPECT_EQ(c.view.pickedNode(), nullptr);
    QTest::mouseRelease(&c.view, Qt::LeftButton, {}, b + QPoint(31, 0));
    c.system->stop();
}

namespace {

// Presses on a node, drags it in steps of a few points to `to` and releases it there; returns the node.
std::shared_ptr<ATParticle> dragNode(Canvas& c, const std::string& name, QPoint to) {
    auto node = c.system->getNode(name);
    // The layout may be running, so the node can drift between this reading and the press; the
    // picking radius of 30 points takes up a small shift.
    const QPoint from = c.widgetAt(node->position());
    QTest::mousePress(&c.view, Qt::LeftButton, {}, from);
    const int steps = 60;
    for (int step = 1; step <= steps; ++step) {
        // Each position is computed afresh from the start and multiplied before it is divided, so
        // rounding errors do not add up and step 60 of 60 lands exactly on the target.
        QTest::mouseMove(&c.view, from + (to - from) * step / steps);
        c.system->waitUntilIdle();
    }
    QTest::mouseRelease(&c.view, Qt::LeftButton, {}, to);
    c.system->waitUntilIdle();
    return node;
}

// The edges bring their nodes into being; none is added beforehand. Integer division picks the
// parent: n1 hangs on n0, n2 and n3 on n1, n4 and n5 on n2. For 20 nodes that makes 19 edges, n0
// to n19.
void addTree(Canvas& c, int nodes) {
    for (int i = 1; i < nodes; ++i)
        c.system->addEdgeFromNode("n" + std::to_string(i / 2), "n" + std::to_string(i));
}

}  // namespace

TEST(LayoutCanvas, PressDragAndReleaseOnATwentyNodeLayoutMoveAndPinTheNode) {
    platform::random::seed(7);
    Canvas c(500, 400, {});
    addTree(c, 20);
    c.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.view));
    c.system->start(true);
    // More than five steps show that the layout is really under way before a node is taken hold
    // of.
    ASSERT_TRUE(waitFor([&] { return c.system->snapshot()->steps > 5; }));
    const ATPoint before = c.system->getNode("n3")->position();
    auto node = dragNode(c, "n3", QPoint(120, 110));
    // The view still names the dragged node after the release.
    EXPECT_EQ(c.view.draggedNode(), node);
    EXPECT_NE(node->position(), before);
    EXPECT_TRUE(node->isFixed());
    EXPECT_TRUE(c.system->isRunning()) << "dragging restarts the layout";
    c.system->stop();
}

TEST(LayoutCanvas, ADroppedNodeStaysWhileTheOthersSettleAndASettledLayoutIsNotRepainted) {
    platform::random::seed(3);
    Canvas c(400, 300, {});
    addTree(c, 5);
    c.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.view));
    c.system->start(true);
    auto node = dragNode(c, "n2", QPoint(100, 100));
    const ATPoint dropped = node->position();
    ASSERT_TRUE(waitFor([&] { return !c.system->isRunning(); }, 60000)) << "the layout settles";
    EXPECT_EQ(node->position(), dropped);
    QTest::qWait(100);  // the last hand-off's repaint

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // Counts and returns false, so the paint event goes on to the view as usual.
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    c.view.installEventFilter(&counter);
    // Keeps the event loop running, so a repaint still being asked for would be delivered and
    // counted.
    QTest::qWait(400);
    EXPECT_EQ(counter.paints, 0);
    c.view.removeEventFilter(&counter);
}

TEST(LayoutCanvas, EachCanvasPicksAndDragsItsOwnNodes) {
    Canvas first(400, 300, {{"A", {-1, -1}}, {"B", {1, 1}}});
    Canvas second(400, 300, {{"X", {-1, -1}}, {"Y", {1, 1}}});
    // This press is held while the second canvas is moved over, pressed and dragged. Picking state
    // shared between canvases would show up as a wrong node in the checks below.
    QTest::mousePress(&first.view, Qt::LeftButton, {}, first.widgetAt({-1, -1}));
    QTest::mouseMove(&second.view, second.widgetAt({1, 1}));
    QTest::mousePress(&second.view, Qt::LeftButton, {}, second.widgetAt({1, 1}));
    QTest::mouseMove(&second.view, second.widgetAt({1, 1}) + QPoint(5, 5));
    EXPECT_EQ(first.view.pickedNode(), first.system->getNode("A"));
    // The first canvas was pressed but received no move, so it has a picked node and no dragged
    // one.
    EXPECT_EQ(first.view.draggedNode(), nullptr);
    EXPECT_EQ(second.view.pickedNode(), second.system->getNode("Y"));
    EXPECT_EQ(second.view.draggedNode(), second.system->getNode("Y"));
    QTest::mouseRelease(&first.view, Qt::LeftButton);
    QTest::mouseRelease(&second.view, Qt::LeftButton);
    first.system->stop();
    second.system->stop();
}

TEST(LayoutCanvas, SwipesRecordTheirDirectionAVerticalComponentWinning) {
    AtlasCanvasView view;
    struct Case {
        double dx, dy;
        long value;
    };
    // Right gives 0, left 1, positive dy 2 and negative dy 3. The last case has the larger
    // horizontal part, 3 against 2, and still counts as vertical.
    for (const Case& c : {Case{1, 0, 0}, Case{-1, 0, 1}, Case{0, 1, 2}, Case{3, -2, 3}}) {
        view.swipeWithEvent(c.dx, c.dy);
        EXPECT_EQ(view.swipeColorValue(), c.value) << c.dx << ", " << c.dy;
    }
    view.resize(100, 50);
    // The magnification is added to 1: 100 by 50 times 1.5 is 150 by 75.
    view.magnifyWithEvent(0.5);
    EXPECT_EQ(view.size(), QSize(150, 75));
}
