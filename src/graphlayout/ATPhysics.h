#pragma once
// The simulation core of the force-directed layout: repulsion between all particles (through the
// Barnes-Hut tree, or pairwise when theta is 0 or less), spring forces along the edges, a drift toward the
// particles' centre, an optional pull toward the origin, then an Euler step with friction and a speed limit.
// Velocity does not carry over between steps, so the step is a damped descent on the forces.
//
// Everything here runs on the kernel's physics queue.

#include "graphlayout/ATBarnesHutTree.h"
#include "graphlayout/ATEdge.h"
#include "graphlayout/ATEnergy.h"

#include <memory>
#include <vector>

namespace norvatek {

class ATPhysics {
public:
    ATPhysics() = default;
    // initWithDeltaTime:stiffness:repulsion:friction:
    ATPhysics(double deltaTime, double stiffness, double repulsion, double friction);

    void addParticle(std::shared_ptr<ATParticle> particle);
    void removeParticle(const std::shared_ptr<ATParticle>& particle);
    void addSpring(std::shared_ptr<ATSpring> spring);
    void removeSpring(const std::shared_ptr<ATSpring>& spring);

    // One step; true while the layout is still moving: half the gap between the largest and the mean
    // particle energy is at least 0.05. A physics without particles has settled.
    bool update();

    // The parts of a step, in the order `update` runs them.
    void tendParticles();
    // Shrinks a layout whose coordinates lie beyond the reach of its lengths back around the origin, and
    // places a particle whose position is not a number anew.
    void bringWithinReach();
    void eulerIntegrator(double deltaTime);
    void applyBruteForceRepulsion();
    void applyBarnesHutRepulsion();
    void applySprings();
    void applyCenterDrift();
    void applyCenterGravity();
    void updateVelocity(double timestep);
    void updatePosition(double timestep);

    const std::vector<std::shared_ptr<ATParticle>>& particles() const { return particles_; }
    const std::vector<std::shared_ptr<ATSpring>>& springs() const { return springs_; }
    const ATEnergy& energy() const { return energy_; }
    const ATBarnesHutTree& bhTree() const { return bhTree_; }

    ATRect bounds() const { return bounds_; }
    void setBounds(ATRect bounds) { bounds_ = bounds; }
    double speedLimit() const { return speedLimit_; }
    void setSpeedLimit(double v) { speedLimit_ = v; }
    double deltaTime() const { return deltaTime_; }
    void setDeltaTime(double v) { deltaTime_ = v; }
    double stiffness() const { return stiffness_; }
    void setStiffness(double v) { stiffness_ = v; }
    double repulsion() const { return repulsion_; }
    void setRepulsion(double v) { repulsion_ = v; }
    double friction() const { return friction_; }
    void setFriction(double v) { friction_ = v; }
    bool gravity() const { return gravity_; }
    void setGravity(bool v) { gravity_ = v; }
    double theta() const { return theta_; }
    void setTheta(double v) { theta_ = v; }

private:
    struct SpringEnds {
        ATParticle* point1;
        ATParticle* point2;
    };

    std::vector<std::shared_ptr<ATParticle>> particles_;
    std::vector<std::shared_ptr<ATSpring>> springs_;
    std::vector<SpringEnds> springEnds_;
    ATEnergy energy_;
    ATRect bounds_ = makeRect(-1.0, -1.0, 2.0, 2.0);
    double speedLimit_ = 1000.0;
    double deltaTime_ = 0.02;
    double stiffness_ = 1000.0;
    double repulsion_ = 600.0;
    double friction_ = 0.3;
    bool gravity_ = false;
    double theta_ = 0.4;
    ATBarnesHutTree bhTree_;
};

}  // namespace norvatek
