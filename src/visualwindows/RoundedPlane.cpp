#include "visualwindows/RoundedPlane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace norvatek::visual {

RoundedPlaneMesh roundedPlane(double width, double height, double cornerRadius, int stepsPerCorner) {
    const double halfWidth = std::max(width, 0.0) / 2;
    const double halfHeight = std::max(height, 0.0) / 2;
    const double radius = std::clamp(cornerRadius, 0.0, std::min(halfWidth, halfHeight));
    const int steps = std::max(stepsPerCorner, 1);
    // Points closer than this are one: the arcs' ends meet where a side is all arc, up to rounding.
    const double tolerance = 1e-6 * std::max({halfWidth, halfHeight, 1e-30});
    const auto same = [tolerance](const std::array<float, 2>& a, const std::array<float, 2>& b) {
        return std::hypot(a[0] - b[0], a[1] - b[1]) <= tolerance;
    };
    RoundedPlaneMesh mesh;
    mesh.points.push_back({0.0f, 0.0f});
    // The corners' arc centres, counter-clockwise from the top right; each arc turns a quarter from the
    // angle its corner starts at.
    const std::array<std::array<double, 2>, 4> centres{{{halfWidth - radius, halfHeight - radius},
                                                        {-(halfWidth - radius), halfHeight - radius},
                                                        {-(halfWidth - radius), -(halfHeight - radius)},
                                                        {halfWidth - radius, -(halfHeight - radius)}}};
    for (int corner = 0; corner < 4; ++corner)
        for (int step = 0; step <= steps; ++step) {
            const double angle = (corner + static_cast<double>(step) / steps) * std::numbers::pi / 2;
            const std::array<float, 2> point{static_cast<float>(centres[corner][0] + radius * std::cos(angle)),
                                             static_cast<float>(centres[corner][1] + radius * std::sin(angle))};
            // Sharp corners, and arcs that meet, repeat a point: it is kept once.
            if (mesh.points.size() > 1 && same(mesh.points.back(), point)) continue;
            mesh.points.push_back(point);
        }
    if (mesh.points.size() > 2 && same(mesh.points.back(), mesh.points[1])) mesh.points.pop_back();
    const auto outline = static_cast<std::uint32_t>(mesh.points.size() - 1);
    for (std::uint32_t i = 1; i <= outline; ++i) {
        mesh.triangles.push_back(0);
        mesh.triangles.push_back(i);
        mesh.triangles.push_back(i == outline ? 1 : i + 1);
    }
    return mesh;
}

}  // namespace norvatek::visual
