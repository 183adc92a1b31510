/*
 * Compares the repulsion computed by a Barnes-Hut tree with the exact sum over pairs. The helpers
 * build particles from points, get their bounds from ATPhysics, fill a tree inside those bounds
 * and collect the force on each particle. The tree has to be given its bounds first, then the
 * particles, and only then be asked for forces. It receives raw pointers, so the vector of shared
 * pointers must outlive its use. The later tests cover layouts that strain the subdivision: lines,
 * coincident points and points too close to part.
 */
#include "graphlayout/ATBarnesHutTree.h"
#include "graphlayout/ATPhysics.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace norvatek;

namespace {

using Particles = std::vector<std::shared_ptr<ATParticle>>;

// Each particle has mass 1.0, so the mass at the tree's root equals the number of particles
// inserted.
Particles particlesAt(const std::vector<ATPoint>& points) {
    Particles out;
    for (ATPoint p : points) out.push_back(std::make_shared<ATParticle>("p", 1.0, p, false));
    return out;
}

// For a draw u from 0 to 1, 2u - 1 lies between -1 and 1, which centres the square on the origin.
// The generator is shared, so the caller has to seed it first for a repeatable layout. Braces fix
// the order of evaluation: x is drawn before y.
Particles randomParticles(std::size_t n, double halfWidth) {
    std::vector<ATPoint> points;
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({(2 * platform::random::nextDouble() - 1) * halfWidth,
                          (2 * platform::random::nextDouble() - 1) * halfWidth});
    return particlesAt(points);
}

ATRect boundsOf(const Particles& particles) {
    ATPhysics physics;
    for (const auto& p : particles) physics.addParticle(p);
    physics.tendParticles();
    return physics.bounds();
}

// The force of the tree on every particle.
std::vector<ATPoint> treeForces(const Particles& particles, double theta, double repulsion = 1000.0) {
    ATBarnesHutTree tree;
    tree.updateWithBounds(boundsOf(particles), theta);
    // The tree is filled completely before the first force is read, since a half-filled one would
    // leave bodies out. Inserting can move particles that share a point, so positions may differ
    // from those passed in.
    for (const auto& p : particles) tree.insertParticle(p.get());
    std::vector<ATPoint> out;
    for (const auto& p : particles) {
        // Cleared first, so that the value read back is the force from this call alone.
        p->setForce({});
        tree.applyForces(p.get(), repulsion);
        out.push_back(p->force());
    }
    return out;
}

// The pairwise repulsion of the physics (theta 0), which counts each pair twice.
std::vector<ATPoint> pairwiseForces(const Particles& particles, double repulsion = 1000.0) {
    ATPhysics physics;
    physics.setRepulsion(repulsion);
    for (const auto& p : particles) {
        physics.addParticle(p);
        // The same particles may still carry the force from a tree run, which must not be mixed
        // into the pairwise sum.
        p->setForce({});
    }
    physics.applyBruteForceRepulsion();
    std::vector<ATPoint> out;
    for (const auto& p : particles) out.push_back(p->force());
    return out;
}

double length(ATPoint p) {
    return std::hypot(p.x, p.y);
}

}  // namespace

TEST(BarnesHutTree, TwoParticlesRepelAsTheHandExampleSays) {
    auto particles = particlesAt({{-1, -1}, {1, 1}});
    ATBarnesHutTree tree;
    tree.updateWithBounds(makeRect(-1, -1, 2, 2), 0.4);
    for (const auto& p : particles) tree.insertParticle(p.get());
    ASSERT_NE(tree.root(), nullptr);
    EXPECT_EQ(tree.root()->mass, 2.0);
    EXPECT_EQ(tree.root()->position, (ATPoint{0, 0}));
    // The offset from the other particle is (-2, -2), of length 2.828. A push of 1000 / 2.828 =
    // 353.6 in that direction has components of -250.
    tree.applyForces(particles[0].get(), 1000.0);
    EXPECT_NEAR(particles[0]->force().x, -250.0, 1e-4);
    EXPECT_NEAR(particles[0]->force().y, -250.0, 1e-4);
}

TEST(BarnesHutTree, AtThetaZeroEveryParticleActsOnItsOwnAndGivesHalfThePairwiseForce) {
    platform::random::seed(11);
    auto particles = randomParticles(60, 3.0);
    const auto tree = treeForces(particles, 0.0);
    const auto pairs = pairwiseForces(particles);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        // The tolerance is relative to the length of the whole force, so a component that happens
        // to be near zero is not held to an impossibly small error.
        EXPECT_NEAR(tree[i].x, pairs[i].x / 2, 1e-9 * length(pairs[i]));
        EXPECT_NEAR(tree[i].y, pairs[i].y / 2, 1e-9 * length(pairs[i]));
    }
}

TEST(BarnesHutTree, ApproximationErrorIsSmallAtTheWindowsTheta) {
    // Spread wide, so that most pairs are farther apart than 1 and the far field is not exact.
    for (double halfWidth : {1.0, 100.0}) {
        platform::random::seed(5);
        auto particles = randomParticles(10000, halfWidth);
        const auto tree = treeForces(particles, 0.4);
        const auto pairs = pairwiseForces(particles);
        std::vector<double> errors;
        for (std::size_t i = 0; i < particles.size(); ++i) {
            // The pairwise sum counts each pair twice, so half of it is the value the tree should
            // approach.
            const ATPoint exact = pairs[i] / 2;
            errors.push_back(length(tree[i] - exact) / length(exact));
        }
        std::sort(errors.begin(), errors.end());
        // With 10000 sorted errors, index 5000 is the median and index 9500 the 95th percentile.
        // The worst five percent are left unchecked, as single particles whose pushes nearly
        // cancel can have a large relative error.
        EXPECT_LE(errors[errors.size() / 2], 0.01) << "median at half-width " << halfWidth;
        EXPECT_LE(errors[errors.size() * 95 / 100], 0.03) << "95th percentile at half-width " << halfWidth;
    }
}

TEST(BarnesHutTree, DegenerateLayoutsInsertAndNeverRepelAParticleFromItself) {
    struct Case {
        const char* name;
        std::vector<ATPoint> points;
    };
    const Case cases[] = {
        {"one particle", {{2, 0}}},
        {"horizontal line", {{-2, 1}, {0, 1}, {2, 1}}},
        {"vertical line", {{5, -1}, {5, 0}, {5, 1}}},
        {"one point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding inside the loop keeps the random draws of one case independent of the cases
        // before it.
        platform::random::seed(3);
        auto particles = particlesAt(c.points);
        const auto forces = treeForces(particles, 0.4);
        ATPoint total;
        double scale = 0.0;
        for (ATPoint f : forces) {
            EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y));
            total += f;
            scale += length(f);
        }
        // Repulsion between distinct particles cancels in sum; a particle pushed by itself would not.
        EXPECT_LE(length(total), 1e-4 * scale + 1e-9);
    }
    // A lone particle feels nothing, also when the tree would treat its own cell as a body.
    auto lone = particlesAt({{2, 0}});
    EXPECT_EQ(treeForces(lone, 0.4).front(), (ATPoint{0, 0}));
    EXPECT_EQ(treeForces(lone, 5.0).front(), (ATPoint{0, 0}));
    // On a line the particles at the ends are pushed outwards, the middle one not at all.
    auto line = particlesAt({{-2, 1}, {0, 1}, {2, 1}});
    const auto forces = treeForces(line, 0.4);
    EXPECT_LT(forces[0].x, 0.0);
    // The neighbours sit 2 away on either side, so their pushes are equal and opposite.
    EXPECT_NEAR(forces[1].x, 0.0, 1e-9);
    EXPECT_GT(forces[2].x, 0.0);
}

TEST(BarnesHutTree, CoincidentParticlesAreSeparatedWithinTheirCellAndBranchesAreReused) {
    platform::random::seed(9);
    auto particles = particlesAt({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    ATBarnesHutTree tree;
    tree.updateWithBounds(boundsOf(particles), 0.4);
    for (const auto& p : particles) tree.insertParticle(p.get());
    EXPECT_EQ(tree.root()->mass, 5.0);
    const ATRect root = tree.bounds();
    // The five points have no extent of their own, yet the root cell is 1 wide, which leaves room
    // to subdivide and to move the particles apart.
    EXPECT_EQ(root.width(), 1.0);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        // Read after insertion, because inserting has moved the particles. They must remain inside
        // the root cell, and no two may still share a position.
        const ATPoint p = particles[i]->position();
        EXPECT_TRUE(p.x >= root.x() && p.x <= root.x() + root.width() && p.y >= root.y() &&
                    p.y <= root.y() + root.height());
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(p, particles[j]->position());
    }
    const std::size_t pool = tree.poolSize();
    // Setting the bounds again empties the tree for a second filling. The branches of the first
    // round are taken up again, so the pool must not grow.
    tree.updateWithBounds(boundsOf(particles), 0.4);
    for (const auto& p : particles) tree.insertParticle(p.get());
    EXPECT_EQ(tree.poolSize(), pool);
}

TEST(BarnesHutTree, ParticlesThatCannotBeSeparatedShareADeepCell) {
    // Positions one unit in the last place apart: halving cells runs out of precision before they part.
    const double x = 1.0;
    const double next = std::nextafter(x, 2.0);
    auto particles = particlesAt({{x, x}, {next, next}, {x, next}});
    ATBarnesHutTree tree;
    // Cells start 1e6 wide while the points differ by about 2.2e-16, which would take some 72
    // halvings to separate. Insertion has to end anyway, and the root mass of 3 shows that no
    // particle was dropped.
    tree.updateWithBounds(makeRect(0, 0, 1e6, 1e6), 0.4);
    for (const auto& p : particles) tree.insertParticle(p.get());
    EXPECT_EQ(tree.root()->mass, 3.0);
    for (const auto& p : particles) {
        p->setForce({});
        tree.applyForces(p.get(), 1000.0);
        // The distances are close to zero, so an unguarded division could give an infinity or a
        // NaN here.
        EXPECT_TRUE(std::isfinite(p->force().x) && std::isfinite(p->force().y));
    }
}
