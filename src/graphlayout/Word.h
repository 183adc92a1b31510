#pragma once
// A word of a cloud: its text rendered in its colour and font on a faint black background, the collision
// raster read from that image, and where it stands. Its size is its image's size in whole pixels.

#include "graphlayout/Collidable.h"

namespace norvatek {

class Word : public Collidable {
public:
    // word:color:fontMetrics:collisionChecker:
    Word(std::string text, CloudColor color, const CloudFont& font,
         std::shared_ptr<const CollisionChecker> checker, TextRasterizer& rasterizer);

    const std::string& getWord() const { return m_Word; }
    CloudColor getColor() const { return m_Color; }
    const CloudImage& getBufferedImage() const { return m_BufferedImage; }
    // Keeps the image and reads a new raster from it.
    void setBufferedImage(CloudImage image);
    ATPoint getPosition() const override { return m_Position; }
    void setPosition(ATPoint p) { m_Position = p; }
    ATSize getDimension() const override { return {m_CollisionRaster.width(), m_CollisionRaster.height()}; }
    const CollisionRaster* getCollisionRaster() const override { return &m_CollisionRaster; }
    CollisionRaster& collisionRaster() { return m_CollisionRaster; }
    bool collide(const Collidable& other) const override;
    // Copies this word's opaque cells into the target raster at its position.
    void draw(CollisionRaster& target) const { target.mask(m_CollisionRaster, m_Position.x, m_Position.y); }
    std::string toString() const;

private:
    std::string m_Word;
    CloudColor m_Color;
    ATPoint m_Position;
    CloudImage m_BufferedImage;
    CollisionRaster m_CollisionRaster;
    std::shared_ptr<const CollisionChecker> m_CollisionChecker;
};

}  // namespace norvatek
