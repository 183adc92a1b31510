/*
 * Works out where annotations, their resize handle and their line and quad points lie, and
 * converts between page space and the page as shown. The functions share no state and need no
 * order of calls. Handle placement, resizing and both point conversions each branch on the
 * rotation in degrees, and these cases must agree with one another. The rectangle conversions send
 * two opposite corners through the point conversions and rebuild a rectangle from them.
 */
#include "handbookwindows/AnnotationGeometry.h"

#include <algorithm>
#include <cmath>

namespace norvatek::handbook {

PageRect PageRect::united(const PageRect& other) const {
    const double left = std::min(x, other.x);
    const double bottom = std::min(y, other.y);
    const double right = std::max(x + width, other.x + other.width);
    const double top = std::max(y + height, other.y + other.height);
    return {left, bottom, right - left, top - bottom};
}

// The handle sits at the corner that appears at the lower right once the page is turned. At 90
// degrees shown x grows with page y and shown y, which runs down, grows with page x, so that
// corner has the largest x and y.
PageRect resizeThumbForRect(const PageRect& b, int rotation) {
    constexpr double size = 8;
    switch (rotation) {
        case 0: return {b.x + b.width - size, b.y, size, size};
        case 90: return {b.x + b.width - size, b.y + b.height - size, size, size};
        case 180: return {b.x, b.y + b.height - size, size, size};
        default: return {b.x, b.y, size, size};
    }
}

PageRect integralRect(const PageRect& r) {
    if (r.isEmpty()) return {};
    const double left = std::floor(r.x);
    const double bottom = std::floor(r.y);
    return {left, bottom, std::ceil(r.x + r.width) - left, std::ceil(r.y + r.height) - bottom};
}

// The edges at the handle move and the opposite ones stay: at rotation 0, {10, 10, 100, 50}
// dragged by (5, -10) gives {10, 0, 105, 60}. A drag past the opposite edge leaves no area, so
// integralRect returns the empty rectangle.
PageRect resizedBounds(const PageRect& w, double dx, double dy, int rotation) {
    PageRect r = w;
    switch (rotation) {
        case 0: r = {w.x, w.y + dy, w.width + dx, w.height - dy}; break;
        case 90: r = {w.x, w.y, w.width + dx, w.height + dy}; break;
        case 180: r = {w.x + dx, w.y, w.width - dx, w.height + dy}; break;
        case 270: r = {w.x + dx, w.y + dy, w.width - dx, w.height - dy}; break;
        default: break;
    }
    return integralRect(r);
}

PageRect movedBounds(const PageRect& current, const PageRect& was, PagePoint p, PagePoint clickDelta,
                     const PageRect& pageBox) {
    if (!pageBox.contains(p)) return was;
    return {std::round(p.x - clickDelta.x), std::round(p.y - clickDelta.y), current.width, current.height};
}

bool canCreateAnnotation(int tag) {
    return tag >= static_cast<int>(AnnotationTag::ButtonWidget) && tag <= static_cast<int>(AnnotationTag::TextWidget);
}

PageRect newAnnotationBounds(int tag, const std::optional<PageRect>& selectionBounds,
                             const std::optional<PageRect>& pageBox) {
    PageRect r;
    if (selectionBounds) {
        r = *selectionBounds;
    } else {
        const PagePoint origin = pageBox ? PagePoint{pageBox->x, pageBox->y} : PagePoint{};
        r = {origin.x + 20, origin.y + 20, 200, 80};
    }
    // Only the size is replaced, so a note made from a selection keeps the selection's lower left
    // corner.
    if (tag == static_cast<int>(AnnotationTag::TextNote)) {
        r.width = 20;
        r.height = 20;
    }
    return r;
}

std::array<PagePoint, 2> lineEndPoints(double width, double height, std::optional<double> borderWidth) {
    // A border of 2 gives ceil(4.4) = 5, so the line ends lie 5 units inside the bounds.
    const double inset = borderWidth ? std::ceil(*borderWidth * 2.2) : 1.0;
    return {PagePoint{inset, inset}, PagePoint{width - inset, height - inset}};
}

std::array<PagePoint, 4> markupQuadPoints(double width, double height) {
    return {PagePoint{0, height}, PagePoint{width, height}, PagePoint{0, 0}, PagePoint{width, 0}};
}

PageRect repaintRect(const PageRect& v, double scale) {
    const double left = std::floor(v.x) - scale;
    const double bottom = std::floor(v.y) - scale;
    return {left, bottom, std::ceil(v.x + v.width) + scale - left, std::ceil(v.y + v.height) + scale - bottom};
}

// The page as shown is the page turned clockwise by its rotation; shown coordinates run from the top left.
PagePoint shownFromPageSpace(PagePoint p, double w, double h, int rotation) {
    // At 90 and 270 degrees the shown width is the page's height, so x is divided by h. On a 600 x
    // 800 page at 90 degrees, (600, 0) becomes (0, 1), the lower left as shown.
    switch (rotation) {
        case 90: return {p.y / h, p.x / w};
        case 180: return {(w - p.x) / w, p.y / h};
        case 270: return {(h - p.y) / h, (w - p.x) / w};
        default: return {p.x / w, (h - p.y) / h};
    }
}

PagePoint pageSpaceFromShown(PagePoint s, double w, double h, int rotation) {
    switch (rotation) {
        case 90: return {s.y * w, s.x * h};
        case 180: return {w - s.x * w, s.y * h};
        case 270: return {w - s.y * w, h - s.x * h};
        default: return {s.x * w, h - s.y * h};
    }
}

namespace {
// Turning the page changes which corner is the lowest, so the two points may come in any order.
PageRect boundingBox(PagePoint a, PagePoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}
}  // namespace

PageRect shownRectFromPageSpace(const PageRect& r, double w, double h, int rotation) {
    return boundingBox(shownFromPageSpace({r.x, r.y}, w, h, rotation),
                       shownFromPageSpace({r.x + r.width, r.y + r.height}, w, h, rotation));
}

PageRect pageSpaceRectFromShown(const PageRect& s, double w, double h, int rotation) {
    return boundingBox(pageSpaceFromShown({s.x, s.y}, w, h, rotation),
                       pageSpaceFromShown({s.x + s.width, s.y + s.height}, w, h, rotation));
}

}  // namespace norvatek::handbook
