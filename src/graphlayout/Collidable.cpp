/*
 * Tests two placed shapes against each other, either by position and size alone or by handing both
 * rasters to CollisionRaster::overlaps.
 */
#include "graphlayout/Collidable.h"

namespace norvatek {

bool RectangleCollisionChecker::collide(const Collidable& a, const Collidable& b) const {
    const ATPoint pa = a.getPosition();
    const ATPoint pb = b.getPosition();
    const ATSize da = a.getDimension();
    const ATSize db = b.getDimension();
    // Strict comparisons let shared edges count: with a at x 0 and width 10, b at x 10 still
    // collides.
    return !(pb.x > pa.x + da.width || pa.x > pb.x + db.width || pb.y > pa.y + da.height ||
             pa.y > pb.y + db.height);
}

bool RectanglePixelCollisionChecker::collide(const Collidable& a, const Collidable& b) const {
    const CollisionRaster* ra = a.getCollisionRaster();
    const CollisionRaster* rb = b.getCollisionRaster();
    // An item without a raster collides with nothing.
    if (!ra || !rb) return false;
    const ATPoint pa = a.getPosition();
    const ATPoint pb = b.getPosition();
    return CollisionRaster::overlaps(*ra, pa.x, pa.y, *rb, pb.x, pb.y);
}

ATSize RectanglePixelCollidable::getDimension() const {
    return m_CollisionRaster ? ATSize{m_CollisionRaster->width(), m_CollisionRaster->height()} : ATSize{};
}

}  // namespace norvatek
