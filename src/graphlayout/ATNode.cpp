/*
 * Gives nodes their numbers from one process-wide atomic counter and moves their fields to and
 * from a keyed archive. Constructors for new nodes go through the default one, which draws the
 * number, while decoding overwrites the number and then lifts the counter so that the next draw
 * lies past it.
 */
#include "graphlayout/ATNode.h"

#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace norvatek {
namespace {

std::atomic<std::int64_t> g_nextNodeIndex{1};

}  // namespace

ATNode::ATNode() : index_(g_nextNodeIndex.fetch_add(1)) {}

ATNode::ATNode(std::string name, ATUserData userData) : ATNode() {
    name_ = std::move(name);
    userData_ = std::move(userData);
}

ATNode::ATNode(std::string name, double mass, ATPoint position, bool fixed) : ATNode() {
    name_ = std::move(name);
    mass_ = mass;
    setPosition(position);
    setFixed(fixed);
}

std::int64_t ATNode::nextIndex() {
    return g_nextNodeIndex.load();
}
void ATNode::setNextIndex(std::int64_t index) {
    g_nextNodeIndex.store(index);
}

void ATNode::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(name_, "name");
    coder.encodeDouble(roundedToSingle(mass_), "mass");
    const ATPoint p = position();
    const std::vector<double> point{p.x, p.y};
    coder.encodeDoubles(point, "position");
    coder.encodeBool(isFixed(), "fixed");
    coder.encodeInt(index_, "index");
    if (userData_) coder.encodeJson(*userData_, "data");
}

void ATNode::initWithCoder(platform::KeyedUnarchiver& coder) {
    name_ = coder.decodeString("name");
    mass_ = roundedToSingle(coder.decodeDouble("mass"));
    const auto point = coder.decodeDoubles("position");
    // A stored list of any length but two leaves the position as it was.
    if (point.size() == 2) setPosition({point[0], point[1]});
    setFixed(coder.decodeBool("fixed"));
    index_ = coder.decodeInt("index");
    if (coder.containsValueForKey("data")) {
        auto data = coder.decodeJson("data");
        if (!data.is_null()) userData_ = std::make_shared<nlohmann::ordered_json>(std::move(data));
    }
    // A decoded node keeps its number; new nodes continue after it.
    std::int64_t next = g_nextNodeIndex.load();
    // A failed exchange reloads next, so the loop ends once the counter has passed index_, whoever
    // moved it: with the counter at 5, a decoded 9 lifts it to 10 and a decoded 3 leaves it alone.
    while (next < index_ + 1 && !g_nextNodeIndex.compare_exchange_weak(next, index_ + 1)) {
    }
}

ATParticle::ATParticle(ATPoint velocity, ATPoint force, double tempMass)
    : velocity_(velocity), force_(force), tempMass_(tempMass) {}

}  // namespace norvatek
