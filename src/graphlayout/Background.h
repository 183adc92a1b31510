#pragma once
// Backgrounds: the region of a word cloud that a word must stay inside.

#include "graphlayout/Collidable.h"

namespace norvatek {

class Background {
public:
    virtual ~Background() = default;
    virtual bool isInBounds(const Collidable&) const { return false; }
};

// The circle of radius r inscribed in the square from (0, 0) to (2r, 2r): a word is inside when its four
// corners are.
class CircleBackground : public Background {
public:
    explicit CircleBackground(long radius) : m_Radius(radius) {}
    bool inCircle(long x, long y) const {
        return (x - m_Radius) * (x - m_Radius) + (y - m_Radius) * (y - m_Radius) <= m_Radius * m_Radius;
    }
    bool isInBounds(const Collidable& collidable) const override;

private:
    long m_Radius;
};

// A rectangle; its far edges are strict, so a word exactly as wide as it does not fit.
class RectangleBackground : public Background {
public:
    explicit RectangleBackground(ATSize dimension, ATPoint position = {})
        : m_Position(position), m_Dimension(dimension) {}
    bool isInBounds(const Collidable& collidable) const override;

private:
    ATPoint m_Position;
    ATSize m_Dimension;
};

// The opaque pixels of a mask image: a word's opaque pixels may cover only opaque mask pixels.
class PixelBoundaryBackground : public RectangleBackground {
public:
    explicit PixelBoundaryBackground(const CloudImage& mask);
    bool isInBounds(const Collidable& collidable) const override;

private:
    CollisionRaster m_CollisionRaster;
};

}  // namespace norvatek
