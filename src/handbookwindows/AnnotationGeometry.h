#pragma once
// The geometry of annotation editing in the PDF view, in page space: points of one page, y up, origin at
// the lower left of the page's box, before the page's rotation. Annotation bounds are always page-space
// rectangles. No Qt here, so the rules can be tested alone; the view converts to and from its pixels.

#include <array>
#include <optional>

namespace norvatek::handbook {

struct PagePoint {
    double x = 0;
    double y = 0;
    bool operator==(const PagePoint&) const = default;
};

struct PageRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PageRect&) const = default;

    // Left and bottom edges inside, right and top edges outside.
    bool contains(PagePoint p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    PageRect united(const PageRect& other) const;
};

// The 8 x 8 resize handle of `bounds` on a page rotated by `rotation` degrees.
PageRect resizeThumbForRect(const PageRect& bounds, int rotation);

// The smallest rectangle with whole-number edges that holds `r`; the empty rectangle at the origin when
// `r` has no area.
PageRect integralRect(const PageRect& r);

// Bounds after dragging the resize handle by (dx, dy) from `was`, on a page rotated by `rotation`.
PageRect resizedBounds(const PageRect& was, double dx, double dy, int rotation);

// Bounds after moving to pointer `p` with the click offset `clickDelta`: the origin rounded to whole
// units (half away from zero) with `current`'s size while `p` is on the page, else `was`.
PageRect movedBounds(const PageRect& current, const PageRect& was, PagePoint p, PagePoint clickDelta,
                     const PageRect& pageBox);

// The kinds of annotation that `newAnnotation` makes, by the tag of the menu item.
enum class AnnotationTag {
    ButtonWidget = 0,
    ChoiceWidget = 1,
    Circle = 2,
    FreeText = 3,
    Ink = 4,
    Line = 5,
    Link = 6,
    Markup = 7,
    Square = 8,
    Stamp = 9,
    TextNote = 10,
    TextWidget = 11,
};

// Whether the tag names a kind this system creates (all twelve of the menu).
bool canCreateAnnotation(int tag);

// Bounds of a new annotation: the selection's bounds when there is a selection, else the page box's
// origin + (20, 20) (or (20, 20) without a page) with size 200 x 80; a text note is always 20 x 20.
PageRect newAnnotationBounds(int tag, const std::optional<PageRect>& selectionBounds,
                             const std::optional<PageRect>& pageBox);

// End points of a line annotation, relative to its bounds: inset ceil(2.2 * border width) with a border,
// else 1.
std::array<PagePoint, 2> lineEndPoints(double width, double height, std::optional<double> borderWidth);

// The quadrilateral of a markup annotation, relative to its bounds: (0, h), (w, h), (0, 0), (w, 0).
std::array<PagePoint, 4> markupQuadPoints(double width, double height);

// The rectangle to repaint for a view-space rectangle at scale factor `scale`.
PageRect repaintRect(const PageRect& viewRect, double scale);

// A page-space point in the page as shown (rotated by `rotation`, origin top left, y down), normalized
// to 0..1 by the shown size, and back. `width` and `height` are the page's size before rotation.
PagePoint shownFromPageSpace(PagePoint p, double width, double height, int rotation);
PagePoint pageSpaceFromShown(PagePoint shown, double width, double height, int rotation);
// A page-space rectangle as a rectangle of the shown, normalized page, and back.
PageRect shownRectFromPageSpace(const PageRect& r, double width, double height, int rotation);
PageRect pageSpaceRectFromShown(const PageRect& shown, double width, double height, int rotation);

}  // namespace norvatek::handbook
