#pragma once
// The things a word cloud tests for collisions: a word's image and raster at a position, and a whole
// raster at a position (the cloud). Checkers decide whether two collide, padders widen a word's collision
// shape, backgrounds say whether a word lies inside the cloud's shape.

#include "graphlayout/ATGeometry.h"
#include "graphlayout/CollisionRaster.h"

#include <memory>
#include <string>

namespace norvatek {

class CollisionChecker;

class Collidable {
public:
    virtual ~Collidable() = default;
    virtual bool collide(const Collidable&) const { return false; }
    virtual ATPoint getPosition() const { return {}; }
    virtual ATSize getDimension() const { return {}; }
    virtual const CollisionRaster* getCollisionRaster() const { return nullptr; }
};

class CollisionChecker {
public:
    virtual ~CollisionChecker() = default;
    virtual bool collide(const Collidable&, const Collidable&) const { return false; }
};

// Rectangles collide unless one lies wholly beside the other; rectangles that touch collide.
class RectangleCollisionChecker : public CollisionChecker {
public:
    bool collide(const Collidable& a, const Collidable& b) const override;
};

// Collide when some cell is opaque in both rasters where they overlap.
class RectanglePixelCollisionChecker : public CollisionChecker {
public:
    bool collide(const Collidable& a, const Collidable& b) const override;
};

// A raster at a position: the cloud's raster, against which words are tested.
class RectanglePixelCollidable : public Collidable {
public:
    RectanglePixelCollidable(std::shared_ptr<const CollisionRaster> raster, ATPoint position)
        : m_CollisionRaster(std::move(raster)), m_Position(position) {}
    bool collide(const Collidable& other) const override { return m_checker.collide(*this, other); }
    ATPoint getPosition() const override { return m_Position; }
    ATSize getDimension() const override;
    const CollisionRaster* getCollisionRaster() const override { return m_CollisionRaster.get(); }

private:
    std::shared_ptr<const CollisionRaster> m_CollisionRaster;
    ATPoint m_Position;
    RectanglePixelCollisionChecker m_checker;
};

}  // namespace norvatek
