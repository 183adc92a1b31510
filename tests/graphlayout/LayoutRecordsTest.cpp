/*
 * Checks the records that describe a graph: index numbering, archiving, distances and the lookup
 * tables of the system state. Nodes and edges draw their indices from static counters shared by
 * the whole process, so tests that depend on exact numbers set the counters first. Archive tests
 * copy an object through roundTrip() and compare the result with its source.
 * RecordingPreconditions gathers failed preconditions so that the calls after them can still be
 * checked.
 */
#include "graphlayout/ATEdge.h"
#include "graphlayout/ATSystemParams.h"
#include "graphlayout/ATSystemState.h"
#include "graphlayout/GraphLayoutClasses.h"
#include "platform/KeyedArchive.h"
#include "platform/Precondition.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;

namespace {

template <typename T>
std::shared_ptr<T> roundTrip(const T& object) {
    // The classes are registered before each copy, so a test works when run alone or in any order.
    registerGraphLayoutClasses();
    return platform::copyByArchiving(object);
}

}  // namespace

TEST(LayoutRecords, NodesCountUpFromOneAndEdgesDownFromMinusOneAndDecodingSkipsPast) {
    ATNode::setNextIndex(1);
    ATEdge::setNextIndex(-1);
    auto a = std::make_shared<ATParticle>("a", nullptr);
    auto b = std::make_shared<ATNode>();
    // Springs and plain edges share one counter, so the spring created next gets -2.
    ATEdge e(a, b, 1.0);
    ATSpring s(a, b, ATUserData{});
    EXPECT_EQ(a->index(), 1);
    EXPECT_EQ(b->index(), 2);
    EXPECT_EQ(e.index(), -1);
    EXPECT_EQ(s.index(), -2);

    struct Case {
        // counter is the next index at the time of decoding, decoded the index in the archive, and
        // next the counter expected afterwards.
        std::int64_t counter, decoded, next;
    };
    // Decoding 40 with the counter at 7 moves it to 41, so a new node cannot reuse 40. Decoding 3
    // leaves it at 7, as the counter never moves back.
    for (const Case& c : {Case{7, 40, 41}, Case{7, 3, 7}}) {
        ATNode::setNextIndex(40);
        ATNode archived("n", nullptr);
        ATNode::setNextIndex(c.decoded);
        ATNode numbered("n", nullptr);
        ATNode::setNextIndex(c.counter);
        auto decoded = roundTrip(numbered);
        EXPECT_EQ(decoded->index(), c.decoded);
        EXPECT_EQ(ATNode::nextIndex(), c.next) << "decoding " << c.decoded << " at " << c.counter;
    }
    // The same rule mirrored for edges: -12 pushes the counter from -3 down to -13, while -1 is
    // already behind it.
    for (const Case& c : {Case{-3, -12, -13}, Case{-3, -1, -3}}) {
        ATEdge::setNextIndex(c.decoded);
        ATSpring numbered(a, b, ATUserData{});
        // The counter is moved only after the object has its number, so the archive holds one
        // value and the counter another.
        ATEdge::setNextIndex(c.counter);
        auto decoded = roundTrip(numbered);
        EXPECT_EQ(decoded->index(), c.decoded);
        EXPECT_EQ(ATEdge::nextIndex(), c.next) << "decoding " << c.decoded << " at " << c.counter;
    }
}

TEST(LayoutRecords, ArchivesKeepFieldsFloatsInSinglePrecisionAndSpringsPullWith1000) {
    ATSystemParams params;
    params.precision = 0.6;
    params.gravity = false;
    params.timeout = 7.25;
    auto p = roundTrip(params);
    // 0.6 has no exact binary form, so storing it as a float changes its value slightly. 7.25 is
    // exact in both precisions and comes back unchanged.
    EXPECT_EQ(p->precision, static_cast<double>(0.6f));
    EXPECT_NE(p->precision, 0.6);
    EXPECT_FALSE(p->gravity);
    EXPECT_EQ(p->timeout, 7.25);
    EXPECT_EQ(p->repulsion, 1000.0);

    // The label has a letter outside ASCII to show that text survives the archive.
    auto data = std::make_shared<nlohmann::ordered_json>(nlohmann::ordered_json{{"label", "Ä"}});
    auto source = std::make_shared<ATParticle>("source", data);
    source->setPosition({0.125, -3.5});
    source->setFixed(true);
    source->setMass(2.5);
    auto target = std::make_shared<ATParticle>("target", nullptr);
    ATSpring spring(source, target, data);
    spring.setLength(0.6);
    auto decoded = roundTrip(spring);
    EXPECT_EQ(decoded->stiffness(), 1000.0);
    EXPECT_EQ(decoded->length(), static_cast<double>(0.6f));
    ASSERT_NE(decoded->point1(), nullptr);
    EXPECT_EQ(decoded->point1()->name(), "source");
    EXPECT_EQ(decoded->point1()->position(), (ATPoint{0.125, -3.5}));
    EXPECT_TRUE(decoded->point1()->isFixed());
    EXPECT_EQ(decoded->point1()->mass(), 2.5);
    EXPECT_EQ(decoded->point1()->index(), source->index());
    EXPECT_EQ((*decoded->userData())["label"], "Ä");
    // Missing user data stays null and does not turn into an empty object.
    EXPECT_EQ(decoded->point2()->userData(), nullptr);
}

TEST(LayoutRecords, StateRoundTripsItsDictionariesWithSharedObjects) {
    auto a = std::make_shared<ATParticle>("a", nullptr);
    auto b = std::make_shared<ATParticle>("b", nullptr);
    // Two edges in opposite directions form a cycle, so the archive must cope with objects that
    // are reached by several paths.
    auto ab = std::make_shared<ATSpring>(a, b, ATUserData{});
    auto ba = std::make_shared<ATSpring>(b, a, ATUserData{});
    ATSystemState state;
    for (const auto& n : {a, b}) {
        state.setNodesObject(n, n->index());
        state.setNamesObject(n, n->name());
    }
    for (const auto& e : {ab, ba}) {
        state.setEdgesObject(e, e->index());
        // Adjacency has two levels: the source's index leads to a map from target index to edge.
        auto targets = std::make_shared<ATSystemState::Adjacency>();
        (*targets)[e->target()->index()] = e;
        state.setAdjacencyObject(targets, e->source()->index());
    }
    auto decoded = roundTrip(state);
    ASSERT_EQ(decoded->nodes().size(), 2u);
    ASSERT_EQ(decoded->edges().size(), 2u);
    auto da = decoded->getNamesObject("a");
    ASSERT_NE(da, nullptr);
    // These compare pointers, not contents: a node found by name, by index or through an edge must
    // be one and the same decoded object.
    EXPECT_EQ(decoded->getNodesObject(a->index()), da);
    auto fromA = decoded->getAdjacencyObject(a->index());
    ASSERT_NE(fromA, nullptr);
    EXPECT_EQ(fromA->at(b->index())->source(), da);
    EXPECT_EQ(decoded->getEdgesObject(ab->index()), fromA->at(b->index()));
}

TEST(LayoutRecords, ForceIsDividedByMassAndDistanceIsMeasuredFromTheLine) {
    ATParticle particle("p", nullptr);
    particle.setMass(2.0);
    // With mass 2, the applied (3, 4) adds (1.5, 2) to the force.
    particle.applyForce({3.0, 4.0});
    EXPECT_EQ(particle.force(), (ATPoint{1.5, 2.0}));

    struct Case {
        ATPoint s, t, p;
        double distance;
    };
    // Distance is taken at right angles to the endless line through both ends. For the diagonal,
    // (0, 1) lies sqrt(0.5), about 0.71, from the line y = x. When both ends coincide there is no
    // direction, and (4, 5) is sqrt(9 + 16) = 5 from (1, 1).
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0.5, 2}, 2.0},  // not 0.5, the component along the edge
        {{0, 0}, {1, 0}, {0.5, -2}, 2.0}, {{0, 0}, {1, 1}, {0, 1}, std::sqrt(0.5)},  // diagonal
        {{0, 0}, {1, 0}, {7, 0}, 0.0},  // on the line beyond the target
        {{1, 1}, {1, 1}, {4, 5}, 5.0},  // both ends at one point: distance from it
    };
    for (const Case& c : cases) {
        auto s = std::make_shared<ATNode>("s", 1.0, c.s, false);
        auto t = std::make_shared<ATNode>("t", 1.0, c.t, false);
        ATNode p("p", 1.0, c.p, false);
        EXPECT_NEAR(ATEdge(s, t, 1.0).distanceToNode(&p), c.distance, 1e-6);
    }
    platform::RecordingPreconditions recorded;
    // The line runs level at y = 3, so the origin used in place of the null particle is 3 away
    // from it.
    auto s = std::make_shared<ATParticle>("s", 1.0, ATPoint{0, 3}, false);
    auto t = std::make_shared<ATParticle>("t", 1.0, ATPoint{1, 3}, false);
    EXPECT_NEAR(ATSpring(s, t, 1.0).distanceToParticle(nullptr), 3.0, 1e-6);  // (0, 0) stands in
    EXPECT_EQ(recorded.reports().front(), "Invalid parameter not satisfying: particle != nil");
}

TEST(LayoutRecords, StateRefusesMissingObjectsAndNames) {
    platform::RecordingPreconditions recorded;
    ATSystemState state;
    state.setNodesObject(nullptr, 1);
    state.setEdgesObject(nullptr, -1);
    state.setAdjacencyObject(nullptr, 1);
    state.setNamesObject(nullptr, "a");
    state.setNamesObject(std::make_shared<ATNode>(), std::nullopt);
    EXPECT_EQ(state.getNamesObject(std::nullopt), nullptr);
    // Reports are kept in call order. The two about the key come from storing under no name and
    // from looking up no name.
    const std::vector<std::string> expected{"Invalid parameter not satisfying: NodesObject != nil",
                                            "Invalid parameter not satisfying: EdgesObject != nil",
                                            "Invalid parameter not satisfying: AdjacencyObject != nil",
                                            "Invalid parameter not satisfying: NamesObject != nil",
                                            "Invalid parameter not satisfying: Key != nil",
                                            "Invalid parameter not satisfying: Key != nil"};
    EXPECT_EQ(recorded.reports(), expected);
    // A refused call must leave no entry behind in any table.
    EXPECT_EQ(state.nodeCount() + state.edgeCount() + state.names().size() + state.adjacency().size(), 0u);
}
