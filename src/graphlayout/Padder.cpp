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
    // The raster grows only inside the word's image, and the faint background of an upright word makes
    // every cell of it opaque: with no clear margin to grow into, words were placed box against box and
    // their letters touched ("slow" against "hat"). The image first gets a clear margin as wide as the
    // padding, which the dilated raster then fills around the word's own cells.
    RectanglePadder().pad(word, padding);
    word.collisionRaster().dilate(static_cast<int>(padding));
}

}  // namespace norvatek
