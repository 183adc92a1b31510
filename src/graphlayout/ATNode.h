#pragma once
// Graph nodes of the force-directed layout and their simulated counterparts, the particles.
//
// Nodes are numbered 1, 2, 3, ... in creation order across all layouts of the process; a decoded node
// keeps its archived number and moves the counter past it. The position and the fixed flag may be read on
// any thread (the interface reads them while the physics queue moves the particle); they are written by
// the physics queue once the particle has been handed to it, and drags reach it through the kernel.

#include "graphlayout/ATGeometry.h"
#include "platform/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace norvatek {

// The caller's data attached to a node or an edge; shared, never copied.
using ATUserData = std::shared_ptr<nlohmann::ordered_json>;

class ATNode : public platform::Codable {
public:
    // Takes the next node number.
    ATNode();
    // initWithName:userData:
    ATNode(std::string name, ATUserData userData);
    // initWithName:mass:position:fixed:
    ATNode(std::string name, double mass, ATPoint position, bool fixed);
    // Used when decoding: draws no number from the counter.
    struct Decoding {};
    explicit ATNode(Decoding) {}
    ATNode(const ATNode&) = delete;
    ATNode& operator=(const ATNode&) = delete;

    const std::string& name() const { return name_; }
    double mass() const { return mass_; }
    void setMass(double mass) { mass_ = mass; }
    ATPoint position() const {
        return {positionX_.load(std::memory_order_relaxed), positionY_.load(std::memory_order_relaxed)};
    }
    void setPosition(ATPoint p) {
        positionX_.store(p.x, std::memory_order_relaxed);
        positionY_.store(p.y, std::memory_order_relaxed);
    }
    bool isFixed() const { return fixed_.load(std::memory_order_relaxed); }
    void setFixed(bool fixed) { fixed_.store(fixed, std::memory_order_relaxed); }
    std::int64_t index() const { return index_; }
    const ATUserData& userData() const { return userData_; }
    void setUserData(ATUserData data) { userData_ = std::move(data); }

    // The number the next new node takes; tests reset it.
    static std::int64_t nextIndex();
    static void setNextIndex(std::int64_t index);

    std::string className() const override { return "ATNode"; }
    // Keys "name", "mass" (single precision), "position", "fixed", "index", "data".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::string name_;
    double mass_ = 1.0;
    std::atomic<double> positionX_{0.0};
    std::atomic<double> positionY_{0.0};
    std::atomic<bool> fixed_{false};
    std::int64_t index_ = 0;
    ATUserData userData_;
};

// A node the physics moves. Velocity, force, resting mass and spring count belong to the physics queue.
class ATParticle : public ATNode {
public:
    using ATNode::ATNode;
    // initWithVelocity:force:tempMass:
    ATParticle(ATPoint velocity, ATPoint force, double tempMass);

    ATPoint velocity() const { return velocity_; }
    void setVelocity(ATPoint v) { velocity_ = v; }
    ATPoint force() const { return force_; }
    void setForce(ATPoint f) { force_ = f; }
    double tempMass() const { return tempMass_; }
    void setTempMass(double m) { tempMass_ = m; }
    std::uint64_t connections() const { return connections_; }
    void setConnections(std::uint64_t c) { connections_ = c; }

    // Adds f divided by the particle's current mass to the accumulated force.
    void applyForce(ATPoint f) {
        force_.x += f.x / mass_;
        force_.y += f.y / mass_;
    }
    // The stiffness of the springs pulling on the particle in this step, divided by its mass, as its
    // force is: how far a force moves it before it overshoots.
    double stiffness() const { return stiffness_; }
    void setStiffness(double k) { stiffness_ = k; }
    void addStiffness(double k) { stiffness_ += k / mass_; }

    std::string className() const override { return "ATParticle"; }

private:
    ATPoint velocity_;
    ATPoint force_;
    double tempMass_ = 0.0;
    std::uint64_t connections_ = 0;
    double stiffness_ = 0.0;
};

}  // namespace norvatek
