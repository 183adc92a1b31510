#pragma once
// The word clouds' text images and rotations drawn with Qt's raster engine. Sizes are in points, one
// point a pixel: fonts are measured and drawn on a 72 dpi surface. Needs a running QGuiApplication for
// its fonts.

#include "graphlayout/CloudImage.h"

class QImage;

namespace norvatek {

class QtTextRasterizer : public TextRasterizer {
public:
    void measure(const std::string& text, const CloudFont& font, double& width, double& height) override;
    CloudImage imageWithString(const std::string& text, const CloudFont& font, CloudColor foreground,
                               CloudColor background) override;
    CloudImage imageRotated(const CloudImage& image, float degrees) override;
    std::optional<std::string> encodedImage(const CloudImage& image, const std::string& format, int quality) override;

    // Conversions between the cloud's images and Qt's.
    static QImage toQImage(const CloudImage& image);
    static CloudImage fromQImage(const QImage& image, double width, double height);
};

}  // namespace norvatek
