#pragma once
// The quadtree that approximates the pairwise repulsion of the layout (Barnes and Hut, "A hierarchical
// O(N log N) force-calculation algorithm", Nature 324, 1986). Rebuilt over the particles every step; a
// cell seen from far enough away acts as one body at its centre of mass. Branches are pooled and handed
// out again from the start at every rebuild, so a settled layout allocates nothing.
//
// The root cell is the square around the given bounds (a side of 1 when they have no extent), so that
// particles on one line or at one point still split into cells. A cell that holds the particle whose
// force is sought, has no extent or no finite measure is always opened, so a particle never repels itself.
// Particles that cannot be separated within kMaxDepth levels share their cell.

#include "graphlayout/ATNode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace norvatek {

// One quadrant of a branch: empty, one particle or a sub-branch (an index into the tree's pool).
struct ATBarnesHutQuad {
    ATParticle* particle = nullptr;
    std::int32_t branch = -1;

    bool isEmpty() const { return !particle && branch < 0; }
};

struct ATBarnesHutBranch {
    ATRect bounds;
    double mass = 0.0;
    // Sum of mass times position of the particles below; the centre of mass is position / mass.
    ATPoint position;
    // Quadrant codes: 1 nw, 2 ne, 3 se, 4 sw (north is the smaller y, west the smaller x).
    std::array<ATBarnesHutQuad, 4> quads;
    // Particles that could not be separated from the ones in this cell.
    std::vector<ATParticle*> shared;
    int depth = 0;

    void reset();
};

class ATBarnesHutTree {
public:
    static constexpr int kMaxDepth = 48;

    // Starts a new tree over the given bounds; branches of earlier trees are reused.
    void updateWithBounds(ATRect bounds, double theta);
    void insertParticle(ATParticle* particle);
    // Adds the repulsion of every other particle in the tree, far groups approximated, to the particle.
    void applyForces(ATParticle* particle, double repulsion);

    // The root branch of the current tree, or null before the first rebuild.
    const ATBarnesHutBranch* root() const { return m_counter > 0 ? &m_branches[0] : nullptr; }
    const ATBarnesHutBranch& branch(std::int32_t index) const {
        return m_branches[static_cast<std::size_t>(index)];
    }
    ATRect bounds() const { return m_bounds; }
    double theta() const { return m_theta; }
    std::size_t branchCounter() const { return m_counter; }
    std::size_t poolSize() const { return m_branches.size(); }

    // The cells of the current tree in drawing order: a branch, then its quadrants se, sw, ne, nw.
    std::vector<ATRect> cellBounds() const;

private:
    std::int32_t dequeueBranch();
    static int whichQuad(const ATParticle& particle, const ATBarnesHutBranch& branch);
    void addBody(ATParticle& particle, ATPoint body, double mass, double repulsion);
    void collectCells(std::int32_t index, std::vector<ATRect>& out) const;

    std::vector<ATBarnesHutBranch> m_branches;
    std::size_t m_counter = 0;
    ATRect m_bounds;
    double m_theta = 0.4;
    std::vector<ATParticle*> m_insertQueue;
    std::vector<ATBarnesHutQuad> m_forceQueue;
};

}  // namespace norvatek
