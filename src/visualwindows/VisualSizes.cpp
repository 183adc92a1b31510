/*
 * Turns a cloud's kind, a tag's index or a name's length into drawing sizes, with no shared state.
 */
#include "visualwindows/VisualSizes.h"

#include <algorithm>

namespace norvatek::visual {

std::optional<CloudKind> cloudKindNamed(std::string_view name) {
    if (name == "Circular") return CloudKind::Circular;
    if (name == "Rectangular") return CloudKind::Rectangular;
    if (name == "Helix") return CloudKind::Helix;
    return std::nullopt;
}

double cloudSide(CloudKind kind, double canvasWidth) {
    switch (kind) {
        case CloudKind::Circular:
            return std::min(canvasWidth, 600.0);
        case CloudKind::Rectangular:
            return std::min(canvasWidth, 450.0);
        case CloudKind::Helix:
            break;
    }
    return canvasWidth;
}

int tagPointSize(long index) {
    constexpr int kSizes[] = {34, 30, 26, 22, 18, 14, 10};
    // A negative index leaves a negative remainder, so 7 is added first: -1 becomes 6, hence 10
    // points.
    return kSizes[((index % 7) + 7) % 7];
}

double rootRadius(std::size_t names) {
    return std::max(10.0, static_cast<double>(names));
}

double sphereRadius(int nameLength, double entryRadius) {
    // From 5 characters on the name's share stays at 3; only a larger entry radius goes beyond it.
    return std::max(std::min(nameLength + 1, 6) * 0.5, entryRadius);
}

double planeWidth(int nameLength, double entryRadius) {
    return std::max<double>(nameLength + 1, entryRadius);
}

}  // namespace norvatek::visual
