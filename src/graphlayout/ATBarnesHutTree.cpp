/*
 * Approximates repulsion with a quadtree kept as a pool of branches that refer to each other by
 * index. A caller starts a tree with updateWithBounds, inserts the particles, then asks
 * applyForces for each one; insertion builds up the mass sums that the force pass divides into
 * centres of mass. Both passes replace recursion with work queues that are members, so their
 * storage is kept between calls. The tree holds plain particle pointers, so the particles must
 * outlive its use.
 */
#include "graphlayout/ATBarnesHutTree.h"

#include "graphlayout/Messages.h"
#include "platform/Log.h"
#include "platform/Precondition.h"

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

// The square around `bounds`, centred on it; a side of 1 when the bounds have no extent.
ATRect rootCell(ATRect bounds) {
    // Bounds (0, 0) of size 10 by 4 give the square (0, -3) with side 10. An infinite side is
    // handed back as it is, and splittable then keeps the root from being divided.
    double side = std::max(bounds.width(), bounds.height());
    if (!std::isfinite(side)) return bounds;
    if (side <= 0.0) side = 1.0;
    const double cx = bounds.x() + bounds.width() / 2.0;
    const double cy = bounds.y() + bounds.height() / 2.0;
    return makeRect(cx - side / 2.0, cy - side / 2.0, side, side);
}

bool contains(const ATRect& r, ATPoint p) {
    return p.x >= r.x() && p.x <= r.x() + r.width() && p.y >= r.y() && p.y <= r.y() + r.height();
}

bool splittable(const ATRect& r) {
    return std::isfinite(r.width()) && std::isfinite(r.height()) && r.width() > 0.0 && r.height() > 0.0;
}

double clamp(double v, double lo, double hi) {
    return std::min(std::max(v, lo), hi);
}

}  // namespace

void ATBarnesHutBranch::reset() {
    bounds = ATRect{};
    mass = 0.0;
    position = ATPoint{};
    quads.fill(ATBarnesHutQuad{});
    // Clearing keeps the vector's capacity for the next tree that uses this branch.
    shared.clear();
    depth = 0;
}

void ATBarnesHutTree::updateWithBounds(ATRect bounds, double theta) {
    m_bounds = rootCell(bounds);
    m_theta = theta;
    // With the counter at zero the next branch handed out has index 0, which is where insertion,
    // the force pass and collectCells expect the root.
    m_counter = 0;
    const std::int32_t root = dequeueBranch();
    m_branches[static_cast<std::size_t>(root)].bounds = m_bounds;
}

// Hands out the next pooled branch, growing the pool only when it is used up. Growth may move the
// branches, so references to them must not be held across this call; indices stay valid.
std::int32_t ATBarnesHutTree::dequeueBranch() {
    if (m_counter < m_branches.size()) {
        m_branches[m_counter].reset();
    } else {
        m_branches.emplace_back();
    }
    return static_cast<std::int32_t>(m_counter++);
}

// Returns a quadrant code from 1 to 4, or 0 for a position that is not a number, which callers
// must catch before using code - 1 as an index. Points on a middle line go to the east or south
// side: in a cell at (0, 0) with side 8, (4, 2) gives 2 and (4, 4) gives 3. The point is not
// checked against the cell's outer edges.
int ATBarnesHutTree::whichQuad(const ATParticle& particle, const ATBarnesHutBranch& branch) {
    const ATPoint p = particle.position();
    if (std::isnan(p.x) || std::isnan(p.y)) return 0;
    const double relX = p.x - branch.bounds.x();
    const double relY = p.y - branch.bounds.y();
    const double halfW = branch.bounds.width() / 2.0;
    const double halfH = branch.bounds.height() / 2.0;
    if (relY < halfH) return relX < halfW ? 1 : 2;
    return relX < halfW ? 4 : 3;
}

// Walks down from the root, adding the particle's mass to each branch it passes, until it finds an
// empty quadrant. When a quadrant already holds a particle, that quadrant becomes a branch and
// both particles are placed again from there.
void ATBarnesHutTree::insertParticle(ATParticle* newParticle) {
    if (!platform::require(newParticle != nullptr, "newParticle != nil")) return;
    // Without an earlier updateWithBounds the default bounds are used, which gives a root of side
    // 1 centred on (0, 0).
    if (m_counter == 0) updateWithBounds(m_bounds, m_theta);
    m_insertQueue.clear();
    m_insertQueue.push_back(newParticle);
    std::size_t front = 0;
    std::int32_t current = 0;
    auto addMass = [this](std::int32_t b, double m, ATPoint p) {
        auto& branch = m_branches[static_cast<std::size_t>(b)];
        branch.mass += m;
        branch.position += p * m;
    };
    while (front < m_insertQueue.size()) {
        ATParticle* particle = m_insertQueue[front++];
        const double m = particle->mass();
        const ATPoint p = particle->position();
        const int code = whichQuad(*particle, m_branches[static_cast<std::size_t>(current)]);
        if (code == 0) {
            // A particle without a number for a position cannot be placed; its mass is left out too, so
            // that it does not spoil the centres of mass of the others.
            platform::logWarning("{}", graphlayoutmsg::kCouldNotSetQuad);
            continue;
        }
        ATBarnesHutQuad quad = m_branches[static_cast<std::size_t>(current)].quads[code - 1];
        if (quad.isEmpty()) {
            addMass(current, m, p);
            m_branches[static_cast<std::size_t>(current)].quads[code - 1].particle = particle;
            continue;
        }
        if (quad.branch >= 0) {
            addMass(current, m, p);
            current = quad.branch;
            // Stepping front back puts the particle in line again, so that the next round handles
            // it in the sub-branch.
            m_insertQueue[--front] = particle;
            continue;
        }
        const ATRect cell = m_branches[static_cast<std::size_t>(current)].bounds;
        if (cell.height() == 0.0 || cell.width() == 0.0)
            platform::logWarning("{}", graphlayoutmsg::kShouldNotBeZero);
        const int depth = m_branches[static_cast<std::size_t>(current)].depth;
        // Each level halves the side, so without a depth limit two nearly equal positions would
        // add a long chain of branches.
        if (depth >= kMaxDepth || !splittable(cell)) {
            addMass(current, m, p);
            m_branches[static_cast<std::size_t>(current)].shared.push_back(particle);
            continue;
        }
        ATParticle* old = quad.particle;
        const double sx = cell.width() / 2.0;
        const double sy = cell.height() / 2.0;
        const double bx = cell.x() + ((code == 2 || code == 3) ? sx : 0.0);
        const double by = cell.y() + ((code == 3 || code == 4) ? sy : 0.0);
        const std::int32_t created = dequeueBranch();
        {
            auto& branch = m_branches[static_cast<std::size_t>(created)];
            branch.bounds = makeRect(bx, by, sx, sy);
            branch.depth = depth + 1;
        }
        // Fetched by index again, since dequeueBranch may have moved the pool.
        auto& quadSlot = m_branches[static_cast<std::size_t>(current)].quads[code - 1];
        quadSlot.particle = nullptr;
        quadSlot.branch = created;
        // Only the new particle's mass is added, because the older one was counted here when it
        // was placed.
        addMass(current, m, p);
        if (old->position() == p) {
            // Two particles at one point: nudge the older one within the new cell so that they separate.
            const double ex = 0.08 * sx;
            const double ey = 0.08 * sy;
            const ATPoint o = old->position();
            const double rx = layoutRandom();
            const double ry = layoutRandom();
            // This moves the particle itself, not a copy in the tree. With sx at 8, ex is 0.64 and
            // x shifts by -0.32 up to just under 0.32 before the clamp.
            old->setPosition(
                {clamp(o.x - ex / 2.0 + rx * ex, bx, bx + sx), clamp(o.y - ey / 2.0 + ry * ey, by, by + sy)});
        }
        // The older particle waits at the back while the new one takes the next round. Both start
        // from the created branch, so current needs no reset between them.
        m_insertQueue.push_back(old);
        m_insertQueue[--front] = particle;
        current = created;
    }
}

// The offset is not normalised, so dividing by the squared distance leaves a force that falls off
// as 1 / distance. With mass 1 and repulsion 600, distance 2 gives 600 * 2 / 4 = 300. Below
// distance 1 the divisor stays 1, which keeps the force from growing without limit.
void ATBarnesHutTree::addBody(ATParticle& particle, ATPoint body, double mass, double repulsion) {
    const ATPoint d = particle.position() - body;
    const double dist = singleLength(d);
    const double D = std::max(dist, 1.0);
    const ATPoint direction = dist > 0.0 ? d : layoutRandomDirection();
    particle.applyForce(direction * (mass * repulsion) / (D * D));
}

void ATBarnesHutTree::applyForces(ATParticle* particle, double repulsion) {
    if (!platform::require(particle != nullptr, "particle != nil")) return;
    if (m_counter == 0) return;
    m_forceQueue.clear();
    m_forceQueue.push_back(ATBarnesHutQuad{nullptr, 0});
    const ATPoint here = particle->position();
    for (std::size_t front = 0; front < m_forceQueue.size(); ++front) {
        // Copied, because the push_back calls below may move the queue's elements.
        const ATBarnesHutQuad entry = m_forceQueue[front];
        if (entry.particle) {
            if (entry.particle != particle)
                addBody(*particle, entry.particle->position(), entry.particle->mass(), repulsion);
            continue;
        }
        if (entry.branch < 0) continue;
        const auto& branch = m_branches[static_cast<std::size_t>(entry.branch)];
        // A branch with no mass has no centre, and the division below would not give a usable
        // point.
        if (branch.mass == 0.0) continue;
        const ATPoint centre = branch.position / branch.mass;
        const double dist = singleLength(here - centre);
        const double size = static_cast<double>(
            std::sqrt(static_cast<float>(branch.bounds.width() * branch.bounds.height())));
        // With theta 0.4, a cell of side 10 whose centre of mass is 20 away has ratio 0.5 and is
        // opened; at 30 away the ratio is about 0.33 and it acts as one body.
        const double ratio = size / dist;
        const bool open =
            !(size > 0.0) || std::isnan(ratio) || ratio > m_theta || contains(branch.bounds, here);
        if (!open) {
            addBody(*particle, centre, branch.mass, repulsion);
            continue;
        }
        for (int code : {2, 1, 3, 4})
            if (!branch.quads[code - 1].isEmpty()) m_forceQueue.push_back(branch.quads[code - 1]);
        for (ATParticle* other : branch.shared) m_forceQueue.push_back(ATBarnesHutQuad{other, -1});
    }
}

std::vector<ATRect> ATBarnesHutTree::cellBounds() const {
    std::vector<ATRect> out;
    if (m_counter > 0) collectCells(0, out);
    return out;
}

// Recursion goes no deeper than kMaxDepth, since insertion does not split a branch at that depth.
void ATBarnesHutTree::collectCells(std::int32_t index, std::vector<ATRect>& out) const {
    const auto& branch = m_branches[static_cast<std::size_t>(index)];
    out.push_back(branch.bounds);
    for (int code : {3, 4, 2, 1})
        if (branch.quads[code - 1].branch >= 0) collectCells(branch.quads[code - 1].branch, out);
}

}  // namespace norvatek
