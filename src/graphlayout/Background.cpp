/*
 * Decides whether a placed word lies inside a cloud's region. The circle and the rectangle judge
 * the word's box alone; the mask runs the cheap rectangle test first and then compares pixels.
 */
#include "graphlayout/Background.h"

namespace norvatek {

bool CircleBackground::isInBounds(const Collidable& collidable) const {
    const ATPoint p = collidable.getPosition();
    const ATSize d = collidable.getDimension();
    const ATPoint corners[] = {
        {p.x, p.y}, {p.x + d.width, p.y}, {p.x, p.y + d.height}, {p.x + d.width, p.y + d.height}};
    // A circle is convex, so four corners inside put the whole box inside. Coordinates are
    // truncated first: with radius 10, corner (3.8, 3.2) is tested as (3, 3), giving 49 + 49 = 98
    // <= 100, which is inside.
    for (const ATPoint& c : corners)
        if (!inCircle(static_cast<long>(c.x), static_cast<long>(c.y))) return false;
    return true;
}

bool RectangleBackground::isInBounds(const Collidable& collidable) const {
    const ATPoint p = collidable.getPosition();
    const ATSize d = collidable.getDimension();
    return p.x >= m_Position.x && m_Position.x + m_Dimension.width > p.x + d.width && p.y >= m_Position.y &&
           m_Position.y + m_Dimension.height > p.y + d.height;
}

PixelBoundaryBackground::PixelBoundaryBackground(const CloudImage& mask)
    : RectangleBackground({mask.width, mask.height}),
      m_CollisionRaster(CollisionRaster::collisionRasterImg(mask)) {}

bool PixelBoundaryBackground::isInBounds(const Collidable& collidable) const {
    if (!RectangleBackground::isInBounds(collidable)) return false;
    const CollisionRaster* own = collidable.getCollisionRaster();
    // A word without a raster has no pixels to compare, so the box test decides.
    if (!own) return true;
    const ATPoint p = collidable.getPosition();
    const int px = static_cast<int>(p.x);
    const int py = static_cast<int>(p.y);
    for (int y = own->minY(); y <= own->maxY(); ++y) {
        for (int x = own->minX(); x <= own->maxX(); ++x) {
            if (own->isTransparent(x, y)) continue;
            const int mx = px + x;
            const int my = py + y;
            const bool outside =
                mx < 0 || my < 0 || mx >= m_CollisionRaster.columns() || my >= m_CollisionRaster.rows();
            // The range test comes first so that the mask is read only at valid positions. One
            // opaque pixel off the mask's opaque area rejects the word.
            if (outside || m_CollisionRaster.isTransparent(mx, my)) return false;
        }
    }
    return true;
}

}  // namespace norvatek
