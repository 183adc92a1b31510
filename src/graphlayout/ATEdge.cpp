/*
 * Gives edges their numbers, measures how far a node lies from an edge, and archives edges.
 * Construction draws from one process-wide counter, and decoding pushes that counter down so that
 * new edges do not reuse an archived number.
 */
#include "graphlayout/ATEdge.h"

#include "platform/KeyedArchive.h"
#include "platform/Precondition.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace norvatek {
namespace {

// Holds the number the next edge will get. Drawing is one atomic step, so edges made on several
// threads at once get different numbers.
std::atomic<std::int64_t> g_nextEdgeIndex{-1};

}  // namespace

ATEdge::ATEdge() : index_(g_nextEdgeIndex.fetch_sub(1)) {}

ATEdge::ATEdge(std::shared_ptr<ATNode> source, std::shared_ptr<ATNode> target, double length) : ATEdge() {
    source_ = std::move(source);
    target_ = std::move(target);
    length_ = length;
}

ATEdge::ATEdge(std::shared_ptr<ATNode> source, std::shared_ptr<ATNode> target, ATUserData userData)
    : ATEdge() {
    source_ = std::move(source);
    target_ = std::move(target);
    userData_ = std::move(userData);
}

std::int64_t ATEdge::nextIndex() {
    return g_nextEdgeIndex.load();
}
void ATEdge::setNextIndex(std::int64_t index) {
    g_nextEdgeIndex.store(index);
}

double ATEdge::distanceToNode(const ATNode* node) const {
    const bool given = platform::require(node != nullptr, "node != nil");
    const ATPoint p = given ? node->position() : ATPoint{};
    const ATPoint s = source_ ? source_->position() : ATPoint{};
    const ATPoint t = target_ ? target_->position() : ATPoint{};
    const double dx = t.x - s.x;
    const double dy = t.y - s.y;
    const double length = singleLength(dx, dy);
    // For an edge from (0, 0) to (4, 0), a node at (2, 3) gives |2 * 0 - 3 * 4| / 4 = 3. A node at
    // (10, 3) also gives 3, since the line does not stop at the ends.
    if (length == 0.0) return singleLength(p - s);
    // The perpendicular distance: the cross product of the edge direction with the offset from the source.
    return std::abs((p.x - s.x) * dy - (p.y - s.y) * dx) / length;
}

double ATSpring::distanceToParticle(const ATParticle* particle) const {
    if (!platform::require(particle != nullptr, "particle != nil")) return distanceToNode(nullptr);
    return distanceToNode(particle);
}

void ATEdge::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(source_.get(), "source");
    coder.encodeObject(target_.get(), "target");
    coder.encodeDouble(roundedToSingle(length_), "length");
    coder.encodeInt(index_, "index");
    if (userData_) coder.encodeJson(*userData_, "data");
}

void ATEdge::initWithCoder(platform::KeyedUnarchiver& coder) {
    source_ = coder.decodeObjectOfClass<ATNode>("source");
    target_ = coder.decodeObjectOfClass<ATNode>("target");
    length_ = roundedToSingle(coder.decodeDouble("length"));
    index_ = coder.decodeInt("index");
    // A missing or null value leaves the user data as it was.
    if (coder.containsValueForKey("data")) {
        auto data = coder.decodeJson("data");
        if (!data.is_null()) userData_ = std::make_shared<nlohmann::ordered_json>(std::move(data));
    }
    // The counter is only ever lowered here: at -3, decoding index -7 moves it to -8, while
    // decoding -2 leaves it alone. A failed exchange reloads next, so the test is repeated against
    // the current value.
    std::int64_t next = g_nextEdgeIndex.load();
    while (next > index_ - 1 && !g_nextEdgeIndex.compare_exchange_weak(next, index_ - 1)) {
    }
}

}  // namespace norvatek
