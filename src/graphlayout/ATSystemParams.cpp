/*
 * Copies and archives the layout parameters one atomic field at a time. Each load and store is
 * atomic by itself but the set is not, so a copy taken during an edit on another thread can mix
 * old and new values. Copies keep full doubles, while archiving rounds to single precision on both
 * writing and reading.
 */
#include "graphlayout/ATSystemParams.h"

#include "graphlayout/ATGeometry.h"
#include "platform/KeyedArchive.h"

namespace norvatek {

// Atomics have no copy constructor, so the fields first take their defaults and the assignment
// then loads each one. A new field therefore has to be added to the assignment, and to both coder
// methods if it is to be archived.
ATSystemParams::ATSystemParams(const ATSystemParams& other) : platform::Codable(other) {
    *this = other;
}

ATSystemParams& ATSystemParams::operator=(const ATSystemParams& other) {
    repulsion = other.repulsion.load();
    stiffness = other.stiffness.load();
    friction = other.friction.load();
    deltaTime = other.deltaTime.load();
    gravity = other.gravity.load();
    precision = other.precision.load();
    timeout = other.timeout.load();
    return *this;
}

std::shared_ptr<ATSystemParams> ATSystemParams::copy() const {
    return std::make_shared<ATSystemParams>(*this);
}

void ATSystemParams::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDouble(roundedToSingle(repulsion), "repulsion");
    coder.encodeDouble(roundedToSingle(stiffness), "stiffness");
    coder.encodeDouble(roundedToSingle(friction), "friction");
    coder.encodeDouble(roundedToSingle(deltaTime), "deltaTime");
    coder.encodeDouble(roundedToSingle(precision), "precision");
    coder.encodeDouble(roundedToSingle(timeout), "timeout");
    coder.encodeBool(gravity, "gravity");
}

void ATSystemParams::initWithCoder(platform::KeyedUnarchiver& coder) {
    repulsion = roundedToSingle(coder.decodeDouble("repulsion"));
    stiffness = roundedToSingle(coder.decodeDouble("stiffness"));
    friction = roundedToSingle(coder.decodeDouble("friction"));
    deltaTime = roundedToSingle(coder.decodeDouble("deltaTime"));
    precision = roundedToSingle(coder.decodeDouble("precision"));
    timeout = roundedToSingle(coder.decodeDouble("timeout"));
    gravity = coder.decodeBool("gravity");
}

}  // namespace norvatek
