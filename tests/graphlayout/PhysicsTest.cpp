#include "graphlayout/ATPhysics.h"
#include "platform/Precondition.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace norvatek;

namespace {

std::shared_ptr<ATParticle> particleAt(ATPoint p, bool fixed = false) {
    return std::make_shared<ATParticle>("p", 1.0, p, fixed);
}

// The physics as the windows set it up: repulsion 1000, stiffness 600, friction 0.5, precision 0.4,
// time step 0.02, gravity on.
ATPhysics windowsPhysics() {
    ATPhysics physics(0.02, 600.0, 1000.0, 0.5);
    physics.setTheta(0.4);
    physics.setGravity(true);
    return physics;
}

struct Graph {
    std::vector<std::shared_ptr<ATParticle>> particles;
    std::vector<std::pair<int, int>> edges;
};

Graph ring(int n) {
    Graph g;
    for (int i = 0; i < n; ++i) g.edges.emplace_back(i, (i + 1) % n);
    return g;
}

Graph randomTree(int n) {
    Graph g;
    for (int i = 1; i < n; ++i) g.edges.emplace_back(platform::random::nextInt(i), i);
    return g;
}

// A naive Bayes network: the class (node 0) is the parent of every other node.
Graph star(int n) {
    Graph g;
    for (int i = 1; i < n; ++i) g.edges.emplace_back(0, i);
    return g;
}

// A tree-augmented naive Bayes network: the star, and a tree among the attributes.
Graph augmentedStar(int n) {
    Graph g = star(n);
    for (int i = 2; i < n; ++i) g.edges.emplace_back(1 + platform::random::nextInt(i - 1), i);
    return g;
}

// Every node a parent of every later one: a search with no bound on the parents.
Graph complete(int n) {
    Graph g;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) g.edges.emplace_back(i, j);
    return g;
}

// Up to three parents per node among the earlier ones, and one node with every other as its parent.
Graph boundedParentsAndACollider(int n) {
    Graph g;
    for (int i = 1; i + 1 < n; ++i)
        for (int k = 0, parents = 1 + platform::random::nextInt(3); k < parents; ++k)
            g.edges.emplace_back(platform::random::nextInt(i), i);
    for (int i = 0; i + 1 < n; ++i) g.edges.emplace_back(i, n - 1);
    return g;
}

// Places the nodes as the layout system does (their coordinates times `scale`) and steps until the layout
// settles; returns the steps taken (0 when it never settled) and the ratio of the last to the first energy
// sum.
std::pair<int, double> settle(Graph& g, int nodes, ATPhysics& physics, double scale = 1.0, int limit = 2000) {
    for (int i = 0; i < nodes; ++i) {
        g.particles.push_back(particleAt(layoutRandomSpread() * scale));
        physics.addParticle(g.particles.back());
    }
    for (auto [a, b] : g.edges)
        physics.addSpring(std::make_shared<ATSpring>(g.particles[static_cast<std::size_t>(a)],
                                                     g.particles[static_cast<std::size_t>(b)], ATUserData{}));
    double first = 0.0;
    for (int step = 1; step <= limit; ++step) {
        const bool moving = physics.update();
        if (step == 1) first = physics.energy().sum;
        if (!moving) return {step, physics.energy().sum / first};
    }
    return {0, physics.energy().sum / first};
}

}  // namespace

TEST(Physics, LoneParticleStepsAsTheHandExampleSaysWithAndWithoutTheTree) {
    for (double theta : {0.0, 0.4}) {
        ATPhysics physics(0.02, 1000.0, 1000.0, 0.5);
        physics.setGravity(true);
        physics.setTheta(theta);
        auto p = particleAt({2, 0});
        physics.addParticle(p);
        EXPECT_FALSE(physics.update()) << "max - mean is 0: settled";
        EXPECT_NEAR(p->position().x, 1.9956, 1e-12) << "theta " << theta;
        EXPECT_EQ(p->position().y, 0.0);
        EXPECT_NEAR(physics.energy().sum, 0.0484, 1e-8);
        EXPECT_EQ(physics.energy().count, 1u);
        EXPECT_EQ(physics.bounds(), makeRect(1.9956, 0, 0, 0));
    }
}

TEST(Physics, SpeedIsCutToTheLimitAndSpringsPullTowardTheirRestLength) {
    ATPhysics physics(1.0, 1000.0, 600.0, 0.0);
    auto fast = particleAt({0, 0});
    physics.addParticle(fast);
    fast->applyForce({1200, 1600});  // speed 2000
    physics.updateVelocity(1.0);
    EXPECT_NEAR(fast->velocity().x, 600.0, 1e-3);
    EXPECT_NEAR(fast->velocity().y, 800.0, 1e-3);
    EXPECT_EQ(fast->force(), (ATPoint{0, 0}));

    ATPhysics springs;
    auto source = particleAt({0, 0});
    auto target = particleAt({3, 0});
    springs.addParticle(source);
    springs.addParticle(target);
    auto spring = std::make_shared<ATSpring>(source, target, ATUserData{});
    springs.addSpring(spring);
    EXPECT_EQ(source->connections(), 1u);
    springs.applySprings();
    EXPECT_EQ(source->force(), (ATPoint{1000, 0}));
    EXPECT_EQ(target->force(), (ATPoint{-1000, 0}));
    springs.removeSpring(spring);
    EXPECT_EQ(target->connections(), 0u);
    EXPECT_TRUE(springs.springs().empty());
}

TEST(Physics, EmptyLayoutHasSettledAndFixedParticlesStayButCount) {
    ATPhysics empty;
    EXPECT_FALSE(empty.update());
    EXPECT_EQ(empty.bounds(), ATRect{});
    EXPECT_EQ(empty.energy().mean, 0.0);

    ATPhysics physics = windowsPhysics();
    auto pinned = particleAt({1, 1}, true);
    auto free = particleAt({-1, 0.5});
    physics.addParticle(pinned);
    physics.addParticle(free);
    for (int i = 0; i < 20; ++i) physics.update();
    EXPECT_EQ(pinned->position(), (ATPoint{1, 1}));
    EXPECT_NE(free->position(), (ATPoint{-1, 0.5}));
    EXPECT_EQ(physics.energy().count, 2u);
    EXPECT_DOUBLE_EQ(physics.energy().mean, physics.energy().sum / 2);
}

TEST(Physics, RefusesMissingArgumentsAndNonPositiveTimeSteps) {
    platform::RecordingPreconditions recorded;
    ATPhysics physics;
    auto p = particleAt({3, 4});
    physics.addParticle(p);
    physics.addParticle(nullptr);
    physics.addSpring(nullptr);
    physics.eulerIntegrator(0.0);
    physics.updateVelocity(-1.0);
    physics.updatePosition(0.0);
    EXPECT_EQ(p->position(), (ATPoint{3, 4}));
    const std::vector<std::string> expected{"Invalid parameter not satisfying: particle != nil",
                                            "Invalid parameter not satisfying: spring != nil",
                                            "Invalid parameter not satisfying: deltaTime > 0.0",
                                            "Invalid parameter not satisfying: timestep > 0.0",
                                            "Invalid parameter not satisfying: timestep > 0.0"};
    EXPECT_EQ(recorded.reports(), expected);
}

// A layout placed far beyond the reach of single-precision lengths (its first step made every position
// NaN, and the layout reported that it had settled) is shrunk back and settles as a new one does.
TEST(Physics, LayoutsFarOutSettleWithFinitePositions) {
    for (double scale : {1e20, 1e30, 1e150, 1e300}) {
        SCOPED_TRACE(scale);
        platform::random::seed(3);
        Graph g = ring(30);
        ATPhysics physics = windowsPhysics();
        const auto [steps, ratio] = settle(g, 30, physics, scale);
        EXPECT_GT(steps, 1) << "never settled, or took its first step for settled";
        EXPECT_LT(ratio, 1e-4);
        for (const auto& p : g.particles)
            EXPECT_TRUE(std::isfinite(p->position().x) && std::isfinite(p->position().y));
    }
    // A particle whose position is not a number is placed anew.
    platform::random::seed(3);
    Graph g = ring(10);
    ATPhysics physics = windowsPhysics();
    g.particles.push_back(particleAt({std::nan(""), 0.0}));
    physics.addParticle(g.particles.back());
    const auto [steps, ratio] = settle(g, 10, physics);
    EXPECT_GT(steps, 1);
    for (const auto& p : g.particles)
        EXPECT_TRUE(std::isfinite(p->position().x) && std::isfinite(p->position().y));
}

TEST(Physics, RingsAndTreesSettleAndOneSeedGivesOneLayout) {
    struct Case {
        const char* name;
        Graph (*make)(int);
    };
    for (const Case& c : {Case{"ring", ring}, Case{"random tree", randomTree}}) {
        SCOPED_TRACE(c.name);
        std::vector<ATPoint> first;
        for (int run = 0; run < 2; ++run) {
            platform::random::seed(1);
            Graph g = c.make(50);
            ATPhysics physics = windowsPhysics();
            const auto [steps, ratio] = settle(g, 50, physics);
            EXPECT_GT(steps, 0) << "never settled";
            EXPECT_LT(ratio, 1e-4);
            std::vector<ATPoint> positions;
            for (const auto& p : g.particles) {
                positions.push_back(p->position());
                EXPECT_TRUE(std::isfinite(p->position().x) && std::isfinite(p->position().y));
            }
            if (run == 0)
                first = positions;
            else
                EXPECT_EQ(positions, first);
        }
    }
}

// Every network a structure search can give comes to rest: a node held by many springs (the class of a
// naive Bayes network of 22 attributes or more) swung ever wider on a full step, every node at the speed
// limit for 20,000 steps and more; stars of 12 to 22 nodes settled in some hundred.
TEST(Physics, EveryNetworkASearchCanGiveComesToRest) {
    struct Case {
        const char* name;
        Graph (*make)(int);
        std::vector<int> sizes;
    };
    const Case cases[] = {{"star", star, {2, 12, 22, 23, 30, 60, 120, 200}},
                          {"tree-augmented star", augmentedStar, {23, 60, 200}},
                          {"complete", complete, {5, 12, 24, 40}},
                          {"bounded parents and a collider", boundedParentsAndACollider, {30, 100, 200}}};
    for (const Case& c : cases)
        for (const int n : c.sizes) {
            SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(n));
            platform::random::seed(7);
            Graph g = c.make(n);
            ATPhysics physics = windowsPhysics();
            EXPECT_GT(settle(g, n, physics, 1.0, 5000).first, 0) << "never settled";
            for (const auto& p : g.particles)
                EXPECT_TRUE(std::isfinite(p->position().x) && std::isfinite(p->position().y));
        }
}
