/*
 * Ties a word's picture to its collision raster: the constructor renders the text and hands the
 * image to the setter, which derives the raster. Collision tests are delegated to the shared
 * checker.
 */
#include "graphlayout/Word.h"

#include <fmt/format.h>

namespace norvatek {

Word::Word(std::string text, CloudColor color, const CloudFont& font,
           std::shared_ptr<const CollisionChecker> checker, TextRasterizer& rasterizer)
    : m_Word(std::move(text)), m_Color(color), m_CollisionChecker(std::move(checker)) {
    // The faint background makes the whole text box opaque to collisions, not only the glyphs.
    setBufferedImage(
        rasterizer.imageWithString(m_Word, font, color, CloudColor{0, 0, 0, static_cast<float>(0.2f)}));
}

void Word::setBufferedImage(CloudImage image) {
    m_BufferedImage = std::move(image);
    // The raster must follow each change of image, because getDimension and draw read the raster,
    // not the image.
    m_CollisionRaster = CollisionRaster::collisionRasterImg(m_BufferedImage);
}

bool Word::collide(const Collidable& other) const {
    // A word without a checker collides with nothing.
    return m_CollisionChecker && m_CollisionChecker->collide(*this, other);
}

std::string Word::toString() const {
    return fmt::format(
        " WordRectangle{{ word={} ,color= {} {} {} {}, x= {:f}, y={:f}, width = {:f}, height = {:f}}}",
        m_Word, m_Color.red, m_Color.green, m_Color.blue, m_Color.alpha, m_Position.x, m_Position.y,
        m_BufferedImage.width, m_BufferedImage.height);
}

}  // namespace norvatek
