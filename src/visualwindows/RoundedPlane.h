#pragma once
// The outline and triangles of a flat rectangle with rounded corners: the word planes of the 3-D network.
// The plane lies in the x-y plane, centred on the origin and facing +z; each corner is a quarter circle of
// the corner radius (at most half the shorter side, where the two arcs of a short side meet in a half
// circle), drawn with a number of straight steps.

#include <array>
#include <cstdint>
#include <vector>

namespace norvatek::visual {

struct RoundedPlaneMesh {
    // Point 0 is the centre; the outline follows counter-clockwise from the right edge's top end.
    std::vector<std::array<float, 2>> points;
    // A fan of triangles from the centre, each counter-clockwise seen from +z.
    std::vector<std::uint32_t> triangles;
};

// `stepsPerCorner` at least 1; a corner radius beyond half the shorter side is taken as half of it, one
// below 0 as 0 (sharp corners).
RoundedPlaneMesh roundedPlane(double width, double height, double cornerRadius, int stepsPerCorner = 8);

}  // namespace norvatek::visual
