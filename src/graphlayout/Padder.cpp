#include "graphlayout/Padder.h"

namespace norvatek {

void RectanglePadder::pad(Word& word, long padding) const {
    if (padding <= 0) return;
    const CloudImage& old = word.getBufferedImage();
    CloudImage grown = CloudImage::blank(static_cast<int>(old.width + 2 * padding),
                                         static_cast<int>(old.height + 2 * padding));
    const int p = static_cast<int>(padding);
    for (int y = 0; y < old.pixelHeight; ++y)
        for (int x = 0; x < old.pixelWidth; ++x)
            if (x + p < grown.pixelWidth && y + p < grown.pixelHeight)
                grown.pixels[static_cast<std::size_t>(y + p) * grown.pixelWidth + (x + p)] = old.pixel(x, y);
    word.setBufferedImage(std::move(grown));
}

void WordPixelPadder::pad(Word& word, long padding) const {
    if (padding < 1) return;
    word.collisionRaster().dilate(static_cast<int>(padding));
}

}  // namespace norvatek
