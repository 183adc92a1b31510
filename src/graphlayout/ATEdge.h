#pragma once
// Directed graph edges of the force-directed layout and their simulated counterparts, the springs.
//
// Edges are numbered -1, -2, -3, ... in creation order across all layouts (node numbers are positive, so
// the two never meet); a decoded edge keeps its archived number and moves the counter past it.

#include "graphlayout/ATNode.h"

#include <cstdint>
#include <memory>

namespace norvatek {

class ATEdge : public platform::Codable {
public:
    // Takes the next edge number.
    ATEdge();
    // initWithSource:target:length:
    ATEdge(std::shared_ptr<ATNode> source, std::shared_ptr<ATNode> target, double length);
    // initWithSource:target:userData:
    ATEdge(std::shared_ptr<ATNode> source, std::shared_ptr<ATNode> target, ATUserData userData);
    // Used when decoding: draws no number from the counter.
    explicit ATEdge(ATNode::Decoding) {}
    ATEdge(const ATEdge&) = delete;
    ATEdge& operator=(const ATEdge&) = delete;

    const std::shared_ptr<ATNode>& source() const { return source_; }
    const std::shared_ptr<ATNode>& target() const { return target_; }
    double length() const { return length_; }
    void setLength(double length) { length_ = length; }
    std::int64_t index() const { return index_; }
    const ATUserData& userData() const { return userData_; }
    void setUserData(ATUserData data) { userData_ = std::move(data); }

    // The distance of the node from the line through source and target, in single precision; the
    // distance from the source when both ends coincide. A missing node is measured at (0, 0).
    double distanceToNode(const ATNode* node) const;

    static std::int64_t nextIndex();
    static void setNextIndex(std::int64_t index);

    std::string className() const override { return "ATEdge"; }
    // Keys "source", "target", "length" (single precision), "index", "data".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<ATNode> source_;
    std::shared_ptr<ATNode> target_;
    double length_ = 1.0;
    std::int64_t index_ = 0;
    ATUserData userData_;
};

// An edge the physics pulls on. Every spring pulls with stiffness 1000, decoded ones included.
class ATSpring : public ATEdge {
public:
    using ATEdge::ATEdge;
    static constexpr double kStiffness = 1000.0;

    double stiffness() const { return stiffness_; }
    // The two ends as particles (null for an end that is a plain node).
    ATParticle* point1() const { return dynamic_cast<ATParticle*>(source_.get()); }
    ATParticle* point2() const { return dynamic_cast<ATParticle*>(target_.get()); }
    double distanceToParticle(const ATParticle* particle) const;

    std::string className() const override { return "ATSpring"; }

private:
    double stiffness_ = kStiffness;
};

}  // namespace norvatek
