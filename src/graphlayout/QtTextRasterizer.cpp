#include "graphlayout/QtTextRasterizer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace norvatek {
namespace {

constexpr int kDotsPerMeterAt72Dpi = 2835;  // 72 / 0.0254

// A surface of 72 dpi, so that a font of size s is s pixels high.
QImage surface(int width, int height) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
    image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
    image.fill(Qt::transparent);
    return image;
}

QFont qtFont(const CloudFont& font) {
    QFont f(QString::fromStdString(font.family));
    f.setPointSizeF(font.size > 0 ? font.size : 0.01);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

QColor qtColor(CloudColor c) {
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

}  // namespace

QImage QtTextRasterizer::toQImage(const CloudImage& image) {
    QImage out = surface(image.pixelWidth, image.pixelHeight);
    if (image.isEmpty()) return out;
    for (int y = 0; y < image.pixelHeight; ++y)
        std::memcpy(out.scanLine(y), image.pixels.data() + static_cast<std::size_t>(y) * image.pixelWidth,
                    static_cast<std::size_t>(image.pixelWidth) * 4);
    return out;
}

std::optional<std::string> QtTextRasterizer::encodedImage(const CloudImage& image, const std::string& format,
                                                         int quality) {
    if (image.isEmpty()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: the picture is laid on white first, as a viewer shows it.
    QImage picture = toQImage(image);
    if (format == "JPEG") {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, picture);
        picture = flat;
    }
    if (!picture.save(&buffer, format.c_str(), quality)) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

CloudImage QtTextRasterizer::fromQImage(const QImage& source, double width, double height) {
    CloudImage out = CloudImage::blank(width, height);
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.pixelHeight && y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < out.pixelWidth && x < image.width(); ++x)
            out.pixels[static_cast<std::size_t>(y) * out.pixelWidth + x] =
                qAlpha(line[x]) == 0 ? 0u : line[x];
    }
    return out;
}

namespace {

// How far the ink of the text reaches left of its origin (0 or more), the width that holds both its
// advance and its ink, and the height that holds the line and the ink below the baseline: a slanted or
// bold last letter draws beyond the advance ("awful" in italics lost the right edge of its "l"), some
// first letters start left of the origin, and an image is as many whole pixels as its size holds, so a
// line 37.98 px high lost the last row of a descender ("jolly" in italics) unless the height is rounded up.
struct InkExtent {
    double left = 0.0, width = 0.0, height = 0.0;
};

InkExtent inkExtent(const QString& text, const QFontMetricsF& metrics) {
    const double advance = metrics.horizontalAdvance(text);
    if (text.isEmpty()) return {0.0, advance, metrics.height()};
    const QRectF ink = metrics.boundingRect(text);
    const double left = std::max(0.0, -ink.left());
    return {left, left + std::max(advance, std::ceil(ink.right())),
            std::ceil(std::max(metrics.height(), metrics.ascent() + ink.bottom()))};
}

}  // namespace

void QtTextRasterizer::measure(const std::string& text, const CloudFont& font, double& width,
                               double& height) {
    const QImage device = surface(1, 1);
    const QFontMetricsF metrics(qtFont(font), &device);
    const InkExtent extent = inkExtent(QString::fromStdString(text), metrics);
    width = extent.width;
    height = extent.height;
}

CloudImage QtTextRasterizer::imageWithString(const std::string& text, const CloudFont& font,
                                             CloudColor foreground, CloudColor background) {
    double width = 0;
    double height = 0;
    measure(text, font, width, height);
    CloudImage blank = CloudImage::blank(width, height);
    if (blank.isEmpty()) return blank;
    QImage image = surface(blank.pixelWidth, blank.pixelHeight);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(0, 0, width, height), qtColor(background));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = qtFont(font);
        painter.setFont(f);
        painter.setPen(qtColor(foreground));
        const QFontMetricsF metrics(f, &image);
        const QString string = QString::fromStdString(text);
        painter.drawText(QPointF(inkExtent(string, metrics).left, metrics.ascent()), string);
    }
    return fromQImage(image, width, height);
}

CloudImage QtTextRasterizer::imageRotated(const CloudImage& image, float degrees) {
    double canvasWidth = 0;
    double canvasHeight = 0;
    float reduced = 0;
    if (!rotatedCanvasSize(image.width, image.height, degrees, canvasWidth, canvasHeight, reduced))
        return image;
    CloudImage blank = CloudImage::blank(canvasWidth, canvasHeight);
    if (blank.isEmpty()) return blank;
    QImage canvas = surface(blank.pixelWidth, blank.pixelHeight);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Counter-clockwise on the page, as the angle means on a y-up canvas.
        painter.translate(canvasWidth / 2, canvasHeight / 2);
        painter.rotate(-reduced);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(-image.width / 2, -image.height / 2), toQImage(image),
                          QRectF(0, 0, image.pixelWidth, image.pixelHeight));
    }
    return fromQImage(canvas, canvasWidth, canvasHeight);
}

}  // namespace norvatek
