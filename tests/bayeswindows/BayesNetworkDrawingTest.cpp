/*
 * Loads small BIF networks and checks the nodes and edges that come out, first as the plain lists
 * of readBifGraph and then through a BayesNetworkDrawing and the ATSystem behind it. Each test
 * wraps a fragment in the bif envelope, hands it to loadMapData and reads the outcome back from
 * drawing.system(). Each calls start(false) on the system before the drawing goes out of scope.
 * The dragged node is reached through the class rather than through a drawing, so the drag test
 * has to end each gesture it begins.
 */
#include "bayeswindows/BayesNetworkDrawing.h"
#include "bayeswindows/Messages.h"
#include "graphlayout/ATNode.h"
#include "graphlayout/ATSystemState.h"
#include "platform/Alert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvatek {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// The network's own NAME, n, sits outside the VARIABLE elements and must not turn into a node: the
// first case below expects the single node "only".
std::string bif(const std::string& network) {
    return "<?xml version=\"1.0\"?>\n<BIF VERSION=\"0.3\">\n<NETWORK>\n<NAME>n</NAME>\n" + network +
           "</NETWORK>\n</BIF>\n";
}

std::vector<std::string> nodeNames(const ATSystem& system) {
    std::vector<std::string> names;
    for (const auto& node : system.state()->nodes()) names.push_back(node->name());
    return names;
}

TEST(BayesNetworkDrawingTest, VariablesBecomeNodesAndEachParentAnEdgeIntoItsChild) {
    struct Case {
        std::string network;
        std::vector<std::string> nodes;
        std::vector<std::pair<std::string, std::string>> edges;
    };
    // The lists are compared in order, so nodes follow the VARIABLE elements and edges the GIVEN
    // elements. A definition without GIVEN, as in the first case, yields no edge.
    const Case cases[] = {
        {"<VARIABLE TYPE=\"nature\"><NAME>only</NAME><OUTCOME>x</OUTCOME></VARIABLE>"
         "<DEFINITION><FOR>only</FOR><TABLE>1</TABLE></DEFINITION>",
         {"only"}, {}},
        {"<VARIABLE><NAME>p1</NAME></VARIABLE><VARIABLE><NAME>p2</NAME></VARIABLE>"
         "<VARIABLE><NAME>p3</NAME></VARIABLE><VARIABLE><NAME>c</NAME></VARIABLE>"
         "<DEFINITION><FOR>c</FOR><GIVEN>p1</GIVEN><GIVEN>p2</GIVEN><GIVEN>p3</GIVEN><TABLE>1</TABLE></DEFINITION>",
         {"p1", "p2", "p3", "c"}, {{"p1", "c"}, {"p2", "c"}, {"p3", "c"}}},
        // A name written over two lines is one name.
        {"<VARIABLE><NAME>A\nB</NAME></VARIABLE><VARIABLE><NAME>C</NAME></VARIABLE>"
         "<DEFINITION><FOR>C</FOR><GIVEN>A\nB</GIVEN></DEFINITION>",
         {"AB", "C"}, {{"AB", "C"}}},
    };
    for (const Case& c : cases) {
        const auto graph = readBifGraph(bif(c.network));
        ASSERT_TRUE(graph);
        EXPECT_EQ(graph->nodes, c.nodes);
        EXPECT_EQ(graph->edges, c.edges);
    }

    BayesNetworkDrawing drawing;
    // cases[1] is the network with three parents, hence three edges into c.
    ASSERT_TRUE(drawing.loadMapData(bif(cases[1].network)));
    const auto into = drawing.system()->getEdgesToNode("c");
    ASSERT_EQ(into.size(), 3u);
    drawing.system()->start(false);
}

TEST(BayesNetworkDrawingTest, UnreadableTextAlertsAndLeavesTheCanvasEmpty) {
    platform::RecordingAlerts alerts;
    BayesNetworkDrawing drawing;
    // A good load comes first, so the empty canvas below shows that the failed load took x away,
    // not that nothing was ever drawn.
    ASSERT_TRUE(drawing.loadMapData(bif("<VARIABLE><NAME>x</NAME></VARIABLE>")));
    EXPECT_FALSE(drawing.loadMapData("<BIF><NETWORK>"));
    EXPECT_TRUE(alerts.contains(bayeswinmsg::kBifErrorTitle, bayeswinmsg::kBifUnableToLoad));
    EXPECT_TRUE(nodeNames(*drawing.system()).empty());
    drawing.system()->start(false);
}

TEST(BayesNetworkDrawingTest, AReloadDrawsOnlyTheNewNetwork) {
    BayesNetworkDrawing drawing;
    drawing.loadMapData(bif("<VARIABLE><NAME>a</NAME></VARIABLE><VARIABLE><NAME>b</NAME></VARIABLE>"
                            "<DEFINITION><FOR>b</FOR><GIVEN>a</GIVEN></DEFINITION>"));
    drawing.loadMapData(bif("<VARIABLE><NAME>c</NAME></VARIABLE>"));
    drawing.system()->start(false);
    EXPECT_THAT(nodeNames(*drawing.system()), ElementsAre("c"));
    // The edge from a to b must go along with its nodes; the name check alone would miss one left
    // behind.
    EXPECT_EQ(drawing.system()->state()->edgeCount(), 0u);
}

TEST(BayesNetworkDrawingTest, ADragFartherThanThirtyUnitsFromEveryNodeMovesNothing) {
    BayesNetworkDrawing drawing;
    drawing.setViewBounds(400, 300);
    drawing.loadMapData(bif("<VARIABLE><NAME>a</NAME></VARIABLE><VARIABLE><NAME>b</NAME></VARIABLE>"));
    drawing.system()->start(false);
    drawing.system()->waitUntilIdle();
    const auto a = drawing.system()->getNode("a");
    // Nodes hold system coordinates while gestures arrive in view coordinates, so the offsets
    // below are only meaningful after this conversion.
    const ATPoint onScreen = drawing.system()->toViewPoint(a->position());

    struct Case {
        double offset;
        bool picks;
    };
    // The two offsets lie on either side of the limit of 30: 29 units away picks a, 31 does not.
    for (const Case& c : {Case{29.0, true}, Case{31.0, false}}) {
        const ATPoint start{onScreen.x + c.offset, onScreen.y};
        // At 31 units from a the point may still be within 30 of b, which the drag would then
        // pick.
        if (!c.picks && drawing.system()->nearestNodeToPoint(start, 30.0)) continue;  // b happens to lie near
        drawing.panHandler(BayesNetworkDrawing::GestureState::Began, start);
        EXPECT_EQ(BayesNetworkDrawing::draggedNode() != nullptr, c.picks) << c.offset;
        drawing.system()->start(false);
        const ATPoint before = a->position();
        drawing.panHandler(BayesNetworkDrawing::GestureState::Changed, {start.x + 50, start.y + 50});
        drawing.system()->start(false);
        drawing.system()->waitUntilIdle();
        if (c.picks)
            EXPECT_TRUE(BayesNetworkDrawing::draggedNode()->isFixed());
        else
            EXPECT_EQ(a->position().x, before.x);
        // Without the Ended step the node picked at offset 29 would still be the dragged one when
        // the 31 case expects none.
        drawing.panHandler(BayesNetworkDrawing::GestureState::Ended, start);
        drawing.system()->start(false);
        EXPECT_FALSE(BayesNetworkDrawing::draggedNode());
    }
}

}  // namespace
}  // namespace norvatek
