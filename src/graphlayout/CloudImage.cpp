/*
 * Creates blank images, blends one image over another and works out canvas sizes and angles for
 * rotation. The turning of pixels itself is left to the rasterizer, to which ImageRotation passes
 * its radians converted to degrees.
 */
#include "graphlayout/CloudImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace norvatek {

CloudImage CloudImage::blank(double width, double height) {
    CloudImage image;
    image.width = width;
    image.height = height;
    // The point size keeps its fraction while the pixel size is truncated, so 12.9 points give 12
    // pixels. Sizes below 1, negative ones included, give 0 and an empty pixel buffer.
    image.pixelWidth = width >= 1 ? static_cast<int>(width) : 0;
    image.pixelHeight = height >= 1 ? static_cast<int>(height) : 0;
    image.pixels.assign(static_cast<std::size_t>(image.pixelWidth) * image.pixelHeight, 0);
    return image;
}

void drawImageOver(CloudImage& target, const CloudImage& image, int x, int y) {
    for (int row = 0; row < image.pixelHeight; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= target.pixelHeight) continue;
        for (int column = 0; column < image.pixelWidth; ++column) {
            const int tx = x + column;
            if (tx < 0 || tx >= target.pixelWidth) continue;
            const std::uint32_t s = image.pixel(column, row);
            std::uint32_t& d = target.pixels[static_cast<std::size_t>(ty) * target.pixelWidth + tx];
            const double sa = (s >> 24) / 255.0;
            const double da = (d >> 24) / 255.0;
            const double a = sa + da * (1 - sa);
            // Both pixels are fully transparent here, and the division by a below would be by
            // zero.
            if (a <= 0) {
                d = 0;
                continue;
            }
            std::uint32_t out = static_cast<std::uint32_t>(std::lround(a * 255)) << 24;
            for (int shift : {16, 8, 0}) {
                const double sc = ((s >> shift) & 0xFF) / 255.0;
                const double dc = ((d >> shift) & 0xFF) / 255.0;
                // Weights each colour by its alpha, then divides by the resulting alpha because
                // pixels are stored non-premultiplied. Red at alpha 128 over opaque white gives a
                // = 1 and green = 127/255, so the pixel becomes 0xFFFF7F7F.
                const double c = (sc * sa + dc * da * (1 - sa)) / a;
                out |= static_cast<std::uint32_t>(std::lround(c * 255)) << shift;
            }
            d = out;
        }
    }
}

bool rotatedCanvasSize(double width, double height, float degrees, double& canvasWidth, double& canvasHeight,
                       float& reducedDegrees) {
    // fmod keeps the sign, so -450 becomes -90, which is why both signs are tested below. On a
    // false return the canvas sizes stay unset. A 100 by 30 image gets 30 by 100 at 90 degrees and
    // 120 by 120 at 45.
    reducedDegrees = static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0));
    if (reducedDegrees == 0.0f) return false;
    const float a = reducedDegrees;
    if (a == -270.0f || a == -90.0f || a == 90.0f || a == 270.0f) {
        canvasWidth = height;
        canvasHeight = width;
    } else if (a == 180.0f || a == -180.0f) {
        canvasWidth = width;
        canvasHeight = height;
    } else {
        canvasWidth = canvasHeight = std::max(width, height) + 20.0;
    }
    return true;
}

CloudImage ImageRotation::rotate(const CloudImage& image, double radians) {
    if (radians == 0.0) return image;
    // Narrowing to float absorbs the rounding error of the conversion, so pi / 2 arrives as
    // exactly 90 and matches the equality tests for quarter turns.
    return m_rasterizer.imageRotated(image, static_cast<float>(radians * 180.0 / std::numbers::pi));
}

CloudImage ImageRotation::rotate90(const CloudImage& image) {
    return rotate(image, std::numbers::pi / 2);
}
CloudImage ImageRotation::rotateMinus90(const CloudImage& image) {
    return rotate(image, -std::numbers::pi / 2);
}

}  // namespace norvatek
