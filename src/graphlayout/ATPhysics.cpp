#include "graphlayout/ATPhysics.h"

#include "graphlayout/Messages.h"
#include "platform/Log.h"
#include "platform/Precondition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek {
namespace {

// Smallest and largest coordinates seen; the rectangle they span, or the zero rectangle for none.
struct Extent {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool any = false;

    void add(ATPoint p) {
        any = true;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    ATRect rect() const { return any ? makeRect(minX, minY, maxX - minX, maxY - minY) : ATRect{}; }
};

}  // namespace

ATPhysics::ATPhysics(double deltaTime, double stiffness, double repulsion, double friction)
    : deltaTime_(deltaTime), stiffness_(stiffness), repulsion_(repulsion), friction_(friction) {}

void ATPhysics::addParticle(std::shared_ptr<ATParticle> particle) {
    if (!platform::require(particle != nullptr, "particle != nil")) return;
    particle->setConnections(0);
    particles_.push_back(std::move(particle));
}

void ATPhysics::removeParticle(const std::shared_ptr<ATParticle>& particle) {
    if (!platform::require(particle != nullptr, "particle != nil")) return;
    std::erase(particles_, particle);
}

void ATPhysics::addSpring(std::shared_ptr<ATSpring> spring) {
    if (!platform::require(spring != nullptr, "spring != nil")) return;
    SpringEnds ends{spring->point1(), spring->point2()};
    if (!ends.point1 || !ends.point2) return;  // both ends of a spring are particles of a layout system
    ends.point1->setConnections(ends.point1->connections() + 1);
    ends.point2->setConnections(ends.point2->connections() + 1);
    springs_.push_back(std::move(spring));
    springEnds_.push_back(ends);
}

void ATPhysics::removeSpring(const std::shared_ptr<ATSpring>& spring) {
    if (!platform::require(spring != nullptr, "spring != nil")) return;
    for (std::size_t i = 0; i < springs_.size(); ++i) {
        if (springs_[i] != spring) continue;
        const SpringEnds ends = springEnds_[i];
        ends.point1->setConnections(ends.point1->connections() - 1);
        ends.point2->setConnections(ends.point2->connections() - 1);
        springs_.erase(springs_.begin() + static_cast<std::ptrdiff_t>(i));
        springEnds_.erase(springEnds_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

bool ATPhysics::update() {
    tendParticles();
    eulerIntegrator(deltaTime_);
    if (particles_.empty()) return false;
    return (energy_.max - energy_.mean) * 0.5 >= 0.05;
}

// Coordinates up to this size keep every length, force and speed of a step within the range of the
// single-precision lengths.
constexpr double kReach = 1e12;

void ATPhysics::bringWithinReach() {
    double largest = 0.0;
    bool lost = false;
    for (const auto& particle : particles_) {
        const ATPoint p = particle->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            lost = true;
        else
            largest = std::max({largest, std::abs(p.x), std::abs(p.y)});
    }
    if (largest > kReach) {
        // The layout keeps its shape, shrunk by a power of two to the square of side 2 around the origin
        // where the layout system places new nodes; from there it unfolds as a new layout does.
        const int exponent = std::ilogb(largest) + 1;
        for (const auto& particle : particles_) {
            const ATPoint p = particle->position();
            if (std::isfinite(p.x) && std::isfinite(p.y))
                particle->setPosition({std::ldexp(p.x, -exponent), std::ldexp(p.y, -exponent)});
        }
        platform::logInfo(graphlayoutmsg::kLayoutBeyondReach, largest);
    }
    if (!lost) return;
    // A particle without a place gets one as a new node does.
    for (const auto& particle : particles_) {
        const ATPoint p = particle->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) particle->setPosition(layoutRandomSpread());
    }
    platform::logInfo("{}", graphlayoutmsg::kParticleWithoutPlace);
}

void ATPhysics::tendParticles() {
    bringWithinReach();
    Extent extent;
    for (const auto& particle : particles_) {
        if (particle->tempMass() != 0.0) {
            if (std::abs(particle->mass() - particle->tempMass()) < 1.0) {
                particle->setMass(particle->tempMass());
                particle->setTempMass(0.0);
            } else {
                particle->setMass(particle->mass() * 0.98);
            }
        }
        particle->setVelocity({});
        particle->setStiffness(0.0);
        extent.add(particle->position());
    }
    bounds_ = extent.rect();
}

void ATPhysics::eulerIntegrator(double deltaTime) {
    if (!platform::require(deltaTime > 0.0, "deltaTime > 0.0")) return;
    if (repulsion_ > 0.0) {
        if (theta_ > 0.0)
            applyBarnesHutRepulsion();
        else
            applyBruteForceRepulsion();
    }
    if (stiffness_ > 0.0) applySprings();
    applyCenterDrift();
    if (gravity_) applyCenterGravity();
    updateVelocity(deltaTime);
    updatePosition(deltaTime);
}

void ATPhysics::applyBarnesHutRepulsion() {
    bhTree_.updateWithBounds(bounds_, theta_);
    for (const auto& particle : particles_) bhTree_.insertParticle(particle.get());
    for (const auto& particle : particles_) bhTree_.applyForces(particle.get(), repulsion_);
}

void ATPhysics::applyBruteForceRepulsion() {
    for (const auto& a : particles_) {
        for (const auto& b : particles_) {
            if (a == b) continue;
            const ATPoint d = a->position() - b->position();
            const double dist = singleLength(d);
            const double D = std::max(dist, 1.0);
            const ATPoint direction = dist > 0.0 ? d : layoutRandomDirection();
            a->applyForce(direction * (b->mass() * repulsion_) / (D * D));
            b->applyForce(-direction * (a->mass() * repulsion_) / (D * D));
        }
    }
}

void ATPhysics::applySprings() {
    for (std::size_t i = 0; i < springs_.size(); ++i) {
        const auto& spring = *springs_[i];
        ATParticle& source = *springEnds_[i].point1;
        ATParticle& target = *springEnds_[i].point2;
        const ATPoint d = target.position() - source.position();
        const double dist = singleLength(d);
        const double x = spring.length() - dist;
        const ATPoint direction = dist > 0.0 ? d / dist : layoutRandomDirection();
        const double k = spring.stiffness();
        source.applyForce(direction * (-0.5 * k * x));
        target.applyForce(direction * (0.5 * k * x));
        source.addStiffness(0.5 * k);
        target.addStiffness(0.5 * k);
    }
}

void ATPhysics::applyCenterDrift() {
    if (particles_.empty()) return;
    ATPoint sum;
    for (const auto& particle : particles_) sum += particle->position();
    const ATPoint drift = -(sum / static_cast<double>(particles_.size()));
    for (const auto& particle : particles_) particle->applyForce(drift);
}

void ATPhysics::applyCenterGravity() {
    for (const auto& particle : particles_)
        particle->applyForce(-particle->position() * (repulsion_ / 100.0));
}

void ATPhysics::updateVelocity(double timestep) {
    if (!platform::require(timestep > 0.0, "timestep > 0.0")) return;
    // A step moves a particle by its force times timestep^2 (1 - friction) (its velocity starts each step
    // at rest). A particle held by many springs (the class of a naive Bayes network of 22 attributes or
    // more) moved beyond the place where its springs balance, further each step, and the whole layout swung
    // at the speed limit for good. Its force is cut so that the step stays within half of what its springs
    // (and the pull to the centre) allow, which lets every layout come to rest; a particle of a few springs
    // steps as before.
    constexpr double kStableShare = 0.5;
    const double pull = gravity_ ? repulsion_ / 100.0 : 0.0;
    const double move = timestep * timestep * (1.0 - friction_);
    for (const auto& particle : particles_) {
        if (particle->isFixed()) {
            particle->setVelocity({});
            particle->setForce({});
            continue;
        }
        const double stiffness = particle->stiffness() + pull / particle->mass();
        const double damping = move * stiffness > kStableShare ? kStableShare / (move * stiffness) : 1.0;
        ATPoint velocity = (particle->velocity() + particle->force() * (timestep * damping)) * (1.0 - friction_);
        particle->setForce({});
        const double speed = singleLength(velocity);
        if (speed > speedLimit_) velocity = velocity * (speedLimit_ / speed);
        particle->setVelocity(velocity);
    }
}

void ATPhysics::updatePosition(double timestep) {
    if (!platform::require(timestep > 0.0, "timestep > 0.0")) return;
    ATEnergy energy;
    Extent extent;
    for (const auto& particle : particles_) {
        const ATPoint position = particle->position() + particle->velocity() * timestep;
        particle->setPosition(position);
        const double speed = singleLength(particle->velocity());
        const double e = speed * speed;
        energy.sum += e;
        energy.max = std::max(energy.max, e);
        ++energy.count;
        extent.add(position);
    }
    energy.mean = energy.count > 0 ? energy.sum / static_cast<double>(energy.count) : 0.0;
    energy_ = energy;
    bounds_ = extent.rect();
}

}  // namespace norvatek
