/*
 * Checks the layout system from the outside: nodes and edges kept by name, removal, the mapping
 * between layout and view coordinates, hit tests, the creeping viewport and the refusal of bad
 * arguments. Exact numbers need known bounds, so several tests pin nodes at chosen places and step
 * once, which brings the translation bounds up to date. Those bounds and the view bounds together
 * fix the mapping that the point, rectangle and hit-test checks rely on. Before a snapshot is
 * read, the test waits for the layout to fall idle.
 */
#include "graphlayout/ATSystem.h"
#include "graphlayout/LayoutTestSupport.h"
#include "platform/Precondition.h"
#include "platform/Random.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;
using norvatek::testing::LogCapture;

namespace {

// A system whose translation bounds are (-1, -1, 2, 2): two pinned nodes at the corners, one step.
void pinCorners(ATSystem& system) {
    // Both nodes are pinned, so the step cannot move them and the bounds stay exact. The assertion
    // below returns from this helper only: after a failure the calling test still runs on.
    auto a = system.addNode("a");
    auto b = system.addNode("b");
    system.moveParticle(a, {-1, -1}, true);
    system.moveParticle(b, {1, 1}, true);
    system.stepSimulation();
    ASSERT_EQ(system.translationBounds(), makeRect(-1, -1, 2, 2));
}

}  // namespace

TEST(LayoutSystem, NodesAndEdgesByNameReplaceUserDataOfExistingOnes) {
    // Declared before the system, so it is destroyed after it and the log sink stays valid while
    // the system is torn down.
    LogCapture log;
    platform::random::seed(1);
    ATSystem system;
    auto data = std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json{{"k", 1}});
    auto a = system.addNode("a", data);
    // Adding a known name gives back the same node, but its user data is replaced even when none
    // is passed: null is left behind and one warning logged.
    EXPECT_EQ(system.addNode("a"), a);
    EXPECT_EQ(a->userData(), nullptr);
    EXPECT_EQ(log.count("Overwrote user data for a node... Be sure this is what you wanted."), 1);
    EXPECT_EQ(system.state()->nodeCount(), 1u);
    EXPECT_GE(a->position().x, -1.0);
    EXPECT_LT(a->position().x, 1.0);

    // Neither name exists yet, so the edge brings both nodes into being, the second at most 1 away
    // from the first on each axis.
    auto xy = system.addEdgeFromNode("x", "y");
    auto x = system.getNode("x");
    auto y = system.getNode("y");
    ASSERT_TRUE(x && y);
    EXPECT_LE(std::abs(y->position().x - x->position().x), 1.0);
    EXPECT_LE(std::abs(y->position().y - x->position().y), 1.0);
    EXPECT_EQ(xy->stiffness(), 1000.0);
    EXPECT_EQ(xy->length(), 1.0);

    EXPECT_EQ(system.addEdgeFromNode("x", "y", data), xy);
    EXPECT_EQ(xy->userData(), data);
    EXPECT_EQ(log.count("Overwrote user data for an edge... Be sure this is what you wanted."), 1);
    auto yx = system.addEdgeFromNode("y", "x");
    EXPECT_NE(yx, xy);
    auto loop = system.addEdgeFromNode("x", "x");
    EXPECT_NE(loop, nullptr);
    // Direction counts and a loop is allowed: x-y, y-x and x-x are three edges. The loop is in
    // both lists of x, so two edges leave it (xy, xx) and two reach it (yx, xx).
    EXPECT_EQ(system.state()->edgeCount(), 3u);
    EXPECT_EQ(system.getEdgesFromNode("x", "y"), std::vector<std::shared_ptr<ATEdge>>{xy});
    EXPECT_TRUE(system.getEdgesFromNode("x", "nobody").empty());
    EXPECT_EQ(system.getEdgesFromNode("x").size(), 2u);
    EXPECT_EQ(system.getEdgesToNode("x").size(), 2u);
}

TEST(LayoutSystem, RemovingANodeRemovesItsEdgesBothWaysBeforeItsParticle) {
    ATSystem system;
    auto ab = system.addEdgeFromNode("a", "b");
    system.addEdgeFromNode("b", "a");
    system.addEdgeFromNode("c", "a");
    auto cb = system.addEdgeFromNode("c", "b");
    // Three of the four edges touch a, as source or as target, so only c-b may survive. An unknown
    // name changes nothing.
    system.removeNode("a");
    system.removeNode("nobody");
    EXPECT_EQ(system.getNode("a"), nullptr);
    EXPECT_EQ(system.state()->edges(), std::vector<std::shared_ptr<ATEdge>>{cb});
    EXPECT_EQ(system.getEdgesToNode("b"), std::vector<std::shared_ptr<ATEdge>>{cb});
    EXPECT_TRUE(system.getEdgesFromNode("b").empty());
    EXPECT_EQ(system.getEdgesFromNode("c").size(), 1u);
    system.waitUntilIdle();
    const auto snapshot = system.snapshot();
    EXPECT_EQ(snapshot->particles.size(), 2u);
    ASSERT_EQ(snapshot->springs.size(), 1u);
    EXPECT_EQ(snapshot->springs[0].spring, cb);
    // The removed edge still holds its end points, which gives a way to reach b. Of b's three
    // springs (ab, ba, cb) two must have been taken off its count.
    system.withPhysics([&](ATPhysics&) {
        EXPECT_EQ(ab->point2()->connections(), 1u);  // b keeps only the spring from c
    });
}

TEST(LayoutSystem, MappingsFollowTheHandExampleAndInvertExactly) {
    ATSystem system;
    pinCorners(system);
    EXPECT_EQ(system.toViewPoint({0, 0}), (ATPoint{0, 0})) << "no view bounds: points pass through";
    system.setViewBounds(makeRect(0, 0, 400, 300));
    EXPECT_EQ(system.tweenBoundsCurrent(), makeRect(-2, -2, 4, 4));
    struct Case {
        ATPoint layout, view;
    };
    // The bounds of 2 x 2 fill a height of 290 (300 less 10), so one unit is 145 points on both
    // axes. The 290 wide square is centred in 400 and starts at x = 55: (1, 1) lands at 55 + 2 *
    // 145 = 345.
    for (const Case& c : {Case{{0, 0}, {200, 145}}, Case{{1, 1}, {345, 290}}, Case{{-1, -1}, {55, 0}}}) {
        EXPECT_EQ(system.toViewPoint(c.layout), c.view);
        EXPECT_EQ(system.fromViewPoint(c.view), c.layout);
    }
    EXPECT_EQ(system.toViewSize({2, 1}), (ATSize{290, 145}));
    EXPECT_EQ(system.toViewRect(makeRect(-1, -1, 2, 2)), makeRect(55, 0, 290, 290));

    // In mode 0 the width is no longer tied to the height: the right edge moves from 345 to 390,
    // while the lower one stays at 290.
    system.setViewMode(0);
    EXPECT_EQ(system.toViewPoint({1, 1}), (ATPoint{390, 290}));
    system.setViewPadding({20, 20, 20, 20});
    EXPECT_EQ(system.toViewPoint({1, 1}), (ATPoint{380, 280}));
    EXPECT_EQ(system.fromViewPoint({380, 280}), (ATPoint{1, 1}));
}

TEST(LayoutSystem, ALayoutWithoutExtentMapsToTheMiddleOfTheView) {
    ATSystem system;
    // One pinned node gives bounds of zero width and height, where a scale of view size over
    // layout size would divide by zero. The way back must still find (3, 7).
    system.moveParticle(system.addNode("only"), {3, 7}, true);
    system.stepSimulation();
    system.setViewBounds(makeRect(0, 0, 400, 300));
    const ATPoint p = system.toViewPoint({3, 7});
    EXPECT_EQ(p, (ATPoint{200, 145}));
    EXPECT_EQ(system.fromViewPoint(p), (ATPoint{3, 7}));
}

TEST(LayoutSystem, HitTestReachesExactlyTheRadius) {
    ATSystem system;
    pinCorners(system);
    auto centre = system.addNode("centre");
    system.moveParticle(centre, {0, 0}, true);
    system.waitUntilIdle();
    system.setViewBounds(makeRect(0, 0, 400, 300));
    // The centre node is drawn at (200, 145), so the first point is exactly 30 away and still
    // hits, while half a point more misses.
    EXPECT_EQ(system.nearestNodeToPoint({230, 145}, 30), centre);
    EXPECT_EQ(system.nearestNodeToPoint({230.5, 145}, 30), nullptr);
    EXPECT_EQ(system.nearestNodeToPoint({340, 280}), system.getNode("b"));
}

TEST(LayoutSystem, ViewportSwitchesOnWithTheFirstNodeAndCreepsTowardItsTarget) {
    ATSystem empty;
    empty.setViewBounds(makeRect(0, 0, 400, 300));
    EXPECT_FALSE(empty.updateViewport()) << "no nodes yet";
    EXPECT_TRUE(empty.tweenBoundsCurrent().isEmpty());

    ATSystem system;
    pinCorners(system);
    EXPECT_TRUE(system.tweenBoundsCurrent().isEmpty()) << "no view bounds yet";
    system.setViewBounds(makeRect(0, 0, 400, 300));  // switches the viewport on at its target
    EXPECT_EQ(system.tweenBoundsCurrent(), makeRect(-2, -2, 4, 4));
    system.moveParticle(system.getNode("b"), {9, 9}, true);
    system.stepSimulation();
    system.setViewTweenStep(0.2);
    ASSERT_TRUE(system.updateViewport());
    // target (-1, -1, 10, 10): 20% of the way from (-2, -2, 4, 4)
    EXPECT_EQ(system.tweenBoundsTarget(), makeRect(-1, -1, 10, 10));
    // Each component moves a fifth of its gap: x from -2 by 0.2 * 1, the width from 4 by 0.2 * 6.
    const ATRect r = system.tweenBoundsCurrent();
    EXPECT_DOUBLE_EQ(r.x(), -1.8);
    EXPECT_DOUBLE_EQ(r.width(), 5.2);
    int ticks = 1;
    while (system.updateViewport()) ++ticks;
    // Each tick leaves 80% of the gap. The origin starts 1.41 away and comes under 1 / (400 * 0.2)
    // = 0.0125 after 22 ticks, well inside this limit.
    EXPECT_LT(ticks, 60);
    const ATRect settled = system.tweenBoundsCurrent();
    // it stops once the next move is at most one view point
    EXPECT_LE(400 * 0.2 * std::hypot(settled.x() + 1, settled.y() + 1), 1.0 + 1e-6);
    // Only the side below the minimum grows, and about its middle: 3.5 are added to the width, so
    // x moves back by 1.75.
    EXPECT_EQ(ATSystem::ensureRect(makeRect(0, 0, 0.5, 10), 4.0), makeRect(-1.75, 0, 4, 10));
}

TEST(LayoutSystem, RefusesMissingNamesAndOutOfRangeArguments) {
    platform::RecordingPreconditions recorded;
    ATSystem system;
    EXPECT_EQ(system.addNode(std::nullopt), nullptr);
    EXPECT_EQ(system.getNode(std::nullopt), nullptr);
    system.removeNode(std::nullopt);
    // With both names missing only the source is reported: the first failed check ends the call.
    EXPECT_EQ(system.addEdgeFromNode(std::nullopt, std::nullopt), nullptr);
    EXPECT_EQ(system.addEdgeFromNode("a", std::nullopt), nullptr);
    system.removeEdge(nullptr);
    EXPECT_TRUE(system.getEdgesToNode(std::nullopt).empty());
    EXPECT_EQ(system.nearestNodeToPoint({0, 0}, 0.0), nullptr);
    const ATRect r = makeRect(1, 2, 3, 4);
    EXPECT_EQ(ATSystem::ensureRect(r, 0.0), r);
    EXPECT_EQ(ATSystem::tweenRect(r, ATRect{}, 1.5), r);
    EXPECT_EQ(ATSystem::tweenRect(r, ATRect{}, -0.5), r);
    const std::vector<std::string> expected{
        "name != nil", "nodeName != nil",  "nodeName != nil", "source != nil", "target != nil", "edge != nil",
        "node != nil", "viewRadius > 0.0", "minimum > 0.0",   "delta <= 1.0",  "delta >= 0.0"};
    ASSERT_EQ(recorded.reports().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(recorded.reports()[i], "Invalid parameter not satisfying: " + expected[i]);
    // The edge from "a" to a missing target must not leave a node "a" behind.
    EXPECT_EQ(system.state()->nodeCount(), 0u);
}
