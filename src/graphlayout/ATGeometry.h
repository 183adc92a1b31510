#pragma once
// Points, sizes and rectangles of the force-directed layout, and the two numeric habits the layout shares:
// lengths taken in single precision and uniform draws from 32 random bits.

#include "platform/Random.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace norvatek {

struct ATPoint {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const ATPoint&) const = default;
    ATPoint operator+(ATPoint o) const { return {x + o.x, y + o.y}; }
    ATPoint operator-(ATPoint o) const { return {x - o.x, y - o.y}; }
    ATPoint operator*(double s) const { return {x * s, y * s}; }
    ATPoint operator/(double s) const { return {x / s, y / s}; }
    ATPoint operator-() const { return {-x, -y}; }
    ATPoint& operator+=(ATPoint o) {
        x += o.x;
        y += o.y;
        return *this;
    }
};

struct ATSize {
    double width = 0.0;
    double height = 0.0;

    bool operator==(const ATSize&) const = default;
};

struct ATRect {
    ATPoint origin;
    ATSize size;

    bool operator==(const ATRect&) const = default;
    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // A rectangle with no width or no height is empty: it switches the view mappings off.
    bool isEmpty() const { return size.width == 0.0 || size.height == 0.0; }
};

inline ATRect makeRect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

// Insets kept free inside a view rectangle, in the order top, left, bottom, right.
struct ATEdgeInsets {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;

    bool operator==(const ATEdgeInsets&) const = default;
};

// The length of (dx, dy) as the layout measures it: the squared length rounded to single precision, its
// root taken in single precision and widened again. Distances, stop rules and hit tests all use it. A
// length whose square lies beyond single precision is measured in double (it came out infinite, and a
// direction divided by it not a number).
inline double singleLength(double dx, double dy) {
    const double squared = dx * dx + dy * dy;
    if (squared > static_cast<double>(std::numeric_limits<float>::max())) return std::hypot(dx, dy);
    return static_cast<double>(std::sqrt(static_cast<float>(squared)));
}
inline double singleLength(ATPoint p) {
    return singleLength(p.x, p.y);
}

// The nearest single-precision value: archives keep some layout values in single precision.
inline double roundedToSingle(double value) {
    return static_cast<double>(static_cast<float>(value));
}

// Uniform in [0, 1): a 32-bit draw of the platform generator divided by 2^32.
inline double layoutRandom() {
    return static_cast<double>(platform::random::nextUInt64() >> 32) * 0x1.0p-32;
}

// Uniform in [-1, 1) on both axes.
inline ATPoint layoutRandomSpread() {
    const double rx = layoutRandom();
    const double ry = layoutRandom();
    return {2.0 * rx - 1.0, 2.0 * ry - 1.0};
}

// A random direction of unit length, used where two points coincide.
inline ATPoint layoutRandomDirection() {
    for (;;) {
        const ATPoint d = layoutRandomSpread();
        const double length = singleLength(d);
        if (length > 0.0) return d / length;
    }
}

}  // namespace norvatek
