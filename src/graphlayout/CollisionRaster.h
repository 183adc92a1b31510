#pragma once
// The collision raster of the word clouds: which pixels of a word, or of the whole cloud, are opaque.
// Cells are addressed (x, y) = (column, row) with row 0 at the top. Each row is a run of 64-bit words, one
// bit per cell, and the raster keeps the bounding box of its opaque cells, so that overlap tests compare
// 64 cells at a time and skip what cannot meet.

#include "graphlayout/CloudImage.h"

#include <cstdint>
#include <vector>

namespace norvatek {

class CollisionRaster {
public:
    CollisionRaster() = default;
    // collisionRasterDim: a clear raster of ceil(width) x ceil(height) cells (none for sizes of 0 or below).
    static CollisionRaster collisionRasterDim(double width, double height);
    // collisionRasterImg: the image's pixel size; a cell is opaque where the pixel is not the clear colour.
    static CollisionRaster collisionRasterImg(const CloudImage& image);

    double width() const { return m_width; }
    double height() const { return m_height; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    bool isTransparent(int x, int y) const { return (m_bits[index(y, x >> 6)] >> (x & 63) & 1u) == 0; }
    void setOpaque(int x, int y);
    bool isEmpty() const { return m_maxX < m_minX; }

    // Copies the source's opaque cells to the cells at `point` (truncated); cells beyond this raster are
    // dropped.
    void mask(const CollisionRaster& source, double x, double y);
    // True when some cell is opaque both in a (placed at its position) and in b (placed at its).
    static bool overlaps(const CollisionRaster& a, double ax, double ay, const CollisionRaster& b, double bx,
                         double by);
    // Makes opaque every transparent cell within `padding` cells (in the maximum norm) of an opaque one.
    void dilate(int padding);

    // Bounding box of the opaque cells (min > max when there are none).
    int minX() const { return m_minX; }
    int minY() const { return m_minY; }
    int maxX() const { return m_maxX; }
    int maxY() const { return m_maxY; }

private:
    std::size_t index(int row, int word) const {
        return static_cast<std::size_t>(row) * m_wordsPerRow + word;
    }
    // 64 cells of a row from column `start` on (cells outside the raster read as transparent).
    std::uint64_t window(int row, int start) const;
    void resize(int columns, int rows);

    double m_width = 0.0;
    double m_height = 0.0;
    int m_columns = 0;
    int m_rows = 0;
    int m_wordsPerRow = 0;
    std::vector<std::uint64_t> m_bits;
    int m_minX = 1, m_minY = 1, m_maxX = 0, m_maxY = 0;
};

}  // namespace norvatek
