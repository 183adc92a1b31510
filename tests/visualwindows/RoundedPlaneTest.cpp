// The rounded planes of the 3-D network: the outline keeps within the rectangle, leaves its corners out by
// the rounding, and the triangles cover exactly the rounded shape, facing +z.

#include "visualwindows/RoundedPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace norvatek::visual;

namespace {

// Twice the signed area of a triangle of the mesh: positive when counter-clockwise seen from +z.
double twiceArea(const RoundedPlaneMesh& m, std::size_t t) {
    const auto& a = m.points[m.triangles[t]];
    const auto& b = m.points[m.triangles[t + 1]];
    const auto& c = m.points[m.triangles[t + 2]];
    return (double(b[0]) - a[0]) * (double(c[1]) - a[1]) - (double(b[1]) - a[1]) * (double(c[0]) - a[0]);
}

}  // namespace

TEST(RoundedPlane, TheShapeIsTheRectangleLessItsRoundedCorners) {
    struct Case {
        double width, height, radius;
    };
    // The network's planes: 5 high, corner radius half the shorter side; and other roundings.
    for (const Case c : {Case{2, 5, 1}, Case{6, 5, 2.5}, Case{12, 5, 2.5}, Case{4, 3, 0.5}, Case{4, 3, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " r " + std::to_string(c.radius));
        const int steps = 64;
        const RoundedPlaneMesh m = roundedPlane(c.width, c.height, c.radius, steps);
        ASSERT_EQ(m.triangles.size() % 3, 0u);
        ASSERT_EQ(m.triangles.size() / 3, m.points.size() - 1) << "a fan around the centre";
        double area = 0;
        for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
            EXPECT_GT(twiceArea(m, t), 0.0) << "triangle " << t / 3;
            area += twiceArea(m, t) / 2;
        }
        // The polygon of the arcs falls short of them by a little; the rectangle's area less its corners.
        const double rounded = c.width * c.height - (4 - std::numbers::pi) * c.radius * c.radius;
        EXPECT_NEAR(area, rounded, 1e-3 * c.width * c.height);
        float left = 0, right = 0, bottom = 0, top = 0;
        for (const auto& p : m.points) {
            left = std::min(left, p[0]), right = std::max(right, p[0]);
            bottom = std::min(bottom, p[1]), top = std::max(top, p[1]);
            // Nothing in a corner's cut-off part: beyond the arc's centre on both axes, no farther than r.
            const double cx = std::abs(p[0]) - (c.width / 2 - c.radius);
            const double cy = std::abs(p[1]) - (c.height / 2 - c.radius);
            if (cx > 0 && cy > 0) {
                EXPECT_LE(std::hypot(cx, cy), c.radius + 1e-5);
            }
        }
        EXPECT_NEAR(right - left, c.width, 1e-5);
        EXPECT_NEAR(top - bottom, c.height, 1e-5);
    }
}

TEST(RoundedPlane, ARadiusBeyondHalfTheShorterSideIsHalfOfIt) {
    const RoundedPlaneMesh wide = roundedPlane(6, 2, 5, 16);
    const RoundedPlaneMesh stadium = roundedPlane(6, 2, 1, 16);
    ASSERT_EQ(wide.points.size(), stadium.points.size());
    for (std::size_t i = 0; i < wide.points.size(); ++i) EXPECT_EQ(wide.points[i], stadium.points[i]);
    // The two arcs of each short side meet: no point is repeated.
    for (std::size_t i = 2; i < stadium.points.size(); ++i)
        EXPECT_GT(std::hypot(stadium.points[i][0] - stadium.points[i - 1][0],
                             stadium.points[i][1] - stadium.points[i - 1][1]),
                  1e-4);
}
