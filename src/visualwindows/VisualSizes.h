#pragma once
// The sizes the visual windows draw at, without their widgets: the word cloud of each kind on a canvas,
// the tag fonts by index and the nodes of the 3-D network. The widgets are in src/app/visual; the layouts
// themselves are computed in src/graphlayout.

#include <cstddef>
#include <optional>
#include <string_view>

namespace norvatek::visual {

// The clouds the text pane asks for by name: "Circular", "Rectangular" or "Helix"; nothing for another.
enum class CloudKind { Circular, Rectangular, Helix };
std::optional<CloudKind> cloudKindNamed(std::string_view name);
// The side of the cloud on a canvas of that width: the width, but at most 600 for a circular cloud and
// 450 for a square one.
double cloudSide(CloudKind kind, double canvasWidth);

// The point size of the tag font of an index: 34, 30, ... 10, repeating every seven (negative indices
// count back from the end).
int tagPointSize(long index);

// The network's root sphere: radius max(10, number of names).
double rootRadius(std::size_t names);
// A node of a name of that many characters: a sphere of radius max(min(length + 1, 6) / 2, the entry's
// radius), or a plane of width max(length + 1, the entry's radius).
double sphereRadius(int nameLength, double entryRadius);
double planeWidth(int nameLength, double entryRadius);

}  // namespace norvatek::visual
