/*
 * Stores opacity as one bit per cell together with a bounding box that also serves as the
 * emptiness flag. Rasters are sized by resize, filled through setOpaque, directly or by way of
 * mask, and widened by dilate. Both overlaps and dilate read rows through window, which returns 64
 * cells from any starting column, so neither has to care about word boundaries. Every change to
 * the bits has to keep the box in step, because the loops visit only what lies inside it.
 */
#include "graphlayout/CollisionRaster.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

void CollisionRaster::resize(int columns, int rows) {
    m_columns = std::max(columns, 0);
    m_rows = std::max(rows, 0);
    // Rounds up to whole words: 65 columns take (65 + 63) / 64 = 2.
    m_wordsPerRow = (m_columns + 63) / 64;
    m_bits.assign(static_cast<std::size_t>(m_wordsPerRow) * m_rows, 0);
    // A minimum above the maximum marks the raster as empty.
    m_minX = m_minY = 1;
    m_maxX = m_maxY = 0;
}

CollisionRaster CollisionRaster::collisionRasterDim(double width, double height) {
    CollisionRaster r;
    r.m_width = width;
    r.m_height = height;
    r.resize(width > 0 ? static_cast<int>(std::ceil(width)) : 0,
             height > 0 ? static_cast<int>(std::ceil(height)) : 0);
    return r;
}

CollisionRaster CollisionRaster::collisionRasterImg(const CloudImage& image) {
    CollisionRaster r;
    if (image.isEmpty()) return r;
    r.m_width = image.pixelWidth;
    r.m_height = image.pixelHeight;
    r.resize(image.pixelWidth, image.pixelHeight);
    for (int y = 0; y < image.pixelHeight; ++y)
        for (int x = 0; x < image.pixelWidth; ++x)
            if (image.pixel(x, y) != 0) r.setOpaque(x, y);
    return r;
}

void CollisionRaster::setOpaque(int x, int y) {
    m_bits[index(y, x >> 6)] |= std::uint64_t{1} << (x & 63);
    // The box, not the bits, decides emptiness, so the first opaque cell must replace the inverted
    // box rather than be merged into it.
    if (isEmpty()) {
        m_minX = m_maxX = x;
        m_minY = m_maxY = y;
        return;
    }
    m_minX = std::min(m_minX, x);
    m_maxX = std::max(m_maxX, x);
    m_minY = std::min(m_minY, y);
    m_maxY = std::max(m_maxY, y);
}

std::uint64_t CollisionRaster::window(int row, int start) const {
    if (row < 0 || row >= m_rows || start >= m_columns || start <= -64) return 0;
    auto word = [&](int w) -> std::uint64_t {
        return w >= 0 && w < m_wordsPerRow ? m_bits[index(row, w)] : 0;
    };
    // A negative start begins in the imaginary word -1, which reads as 0. For start -1 the shift
    // is 63, and column 0 lands in bit 1 of the result.
    const int w = start >= 0 ? start / 64 : -1;
    const int shift = start - w * 64;  // 0..63
    std::uint64_t bits = word(w) >> shift;
    // Skipped at shift 0, since shifting a 64-bit value by 64 is undefined.
    if (shift) bits |= word(w + 1) << (64 - shift);
    return bits;
}

void CollisionRaster::mask(const CollisionRaster& source, double x, double y) {
    if (source.isEmpty()) return;
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    for (int sy = source.m_minY; sy <= source.m_maxY; ++sy) {
        const int ty = y0 + sy;
        if (ty < 0 || ty >= m_rows) continue;
        for (int sx = source.m_minX; sx <= source.m_maxX; ++sx) {
            const int tx = x0 + sx;
            if (tx >= 0 && tx < m_columns && !source.isTransparent(sx, sy)) setOpaque(tx, ty);
        }
    }
}

bool CollisionRaster::overlaps(const CollisionRaster& a, double ax, double ay, const CollisionRaster& b,
                               double bx, double by) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const int pax = static_cast<int>(std::floor(ax));
    const int pay = static_cast<int>(std::floor(ay));
    const int pbx = static_cast<int>(std::floor(bx));
    const int pby = static_cast<int>(std::floor(by));
    // Only the common part of the two bounding boxes can hold a shared opaque cell.
    const int x0 = std::max(pax + a.m_minX, pbx + b.m_minX);
    // Boxes that do not meet give x1 < x0 or y1 < y0, and the loops never run.
    const int x1 = std::min(pax + a.m_maxX, pbx + b.m_maxX);
    const int y0 = std::max(pay + a.m_minY, pby + b.m_minY);
    const int y1 = std::min(pay + a.m_maxY, pby + b.m_maxY);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; x += 64) {
            std::uint64_t both = a.window(y - pay, x - pax) & b.window(y - pby, x - pbx);
            const int span = x1 - x + 1;
            // Drops cells past x1 in the last step: x 10 and x1 12 give span 3 and keep the low
            // three bits.
            if (span < 64) both &= (std::uint64_t{1} << span) - 1;
            if (both) return true;
        }
    }
    return false;
}

void CollisionRaster::dilate(int padding) {
    if (padding < 1 || isEmpty()) return;
    // Grow each row sideways, then take every row within the padding above and below.
    std::vector<std::uint64_t> wide(m_bits.size(), 0);
    for (int y = m_minY; y <= m_maxY; ++y)
        for (int w = 0; w < m_wordsPerRow; ++w) {
            std::uint64_t bits = 0;
            // Bit i of this window is the cell dx columns from cell i, so the union marks every
            // cell with an opaque neighbour in reach.
            for (int dx = -padding; dx <= padding; ++dx) bits |= window(y, w * 64 + dx);
            wide[index(y, w)] = bits;
        }
    // With 70 columns the last word keeps its low 6 bits; stray bits beyond them would grow back
    // into the raster on a later dilate.
    const std::uint64_t lastMask =
        (m_columns % 64) ? (std::uint64_t{1} << (m_columns % 64)) - 1 : ~std::uint64_t{0};
    const int top = std::max(0, m_minY - padding);
    const int bottom = std::min(m_rows - 1, m_maxY + padding);
    std::vector<std::uint64_t> grown(m_bits.size(), 0);
    for (int y = top; y <= bottom; ++y)
        for (int w = 0; w < m_wordsPerRow; ++w) {
            std::uint64_t bits = 0;
            for (int dy = -padding; dy <= padding; ++dy) {
                const int from = y + dy;
                // Rows outside the old box hold nothing in wide.
                if (from >= m_minY && from <= m_maxY) bits |= wide[index(from, w)];
            }
            if (w == m_wordsPerRow - 1) bits &= lastMask;
            grown[index(y, w)] = bits;
        }
    m_bits = std::move(grown);
    m_minX = std::max(0, m_minX - padding);
    m_maxX = std::min(m_columns - 1, m_maxX + padding);
    m_minY = top;
    m_maxY = bottom;
}

}  // namespace norvatek
