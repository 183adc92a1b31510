#pragma once
// Pictures of the word clouds: colours, fonts and RGBA images, and the rasterizer that turns text into
// images and rotates them. The cloud logic works on these types alone; QtTextRasterizer renders them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

// A colour with red, green, blue and alpha in [0, 1].
struct CloudColor {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;

    bool operator==(const CloudColor&) const = default;
    bool isClear() const { return red == 0.0f && green == 0.0f && blue == 0.0f && alpha == 0.0f; }
};

namespace cloudcolors {
inline constexpr CloudColor clear{0, 0, 0, 0};
inline constexpr CloudColor black{0, 0, 0, 1};
inline constexpr CloudColor white{1, 1, 1, 1};
inline constexpr CloudColor green{0, 1, 0, 1};
inline constexpr CloudColor yellow{1, 1, 0, 1};
inline constexpr CloudColor purple{0.5f, 0, 0.5f, 1};
inline constexpr CloudColor orange{1, 0.5f, 0, 1};
inline constexpr CloudColor red{1, 0, 0, 1};
inline constexpr CloudColor blue{0, 0, 1, 1};
inline constexpr CloudColor brown{0.6f, 0.4f, 0.2f, 1};
}  // namespace cloudcolors

struct CloudFont {
    std::string family = "Helvetica";
    double size = 12.0;
    bool bold = false;
    bool italic = false;

    bool operator==(const CloudFont&) const = default;
};

// An image with a size in points and whole pixels (the truncated size), row 0 at the top. Pixels are
// non-premultiplied RGBA, 0xAARRGGBB; a pixel is transparent when it is 0 (the clear colour).
struct CloudImage {
    double width = 0.0;
    double height = 0.0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<std::uint32_t> pixels;

    bool isEmpty() const { return pixelWidth < 1 || pixelHeight < 1; }
    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * pixelWidth + x]; }
    // A blank image of that size in points.
    static CloudImage blank(double width, double height);
};

// Text to images and image rotation, as the word clouds need them.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // The drawing size of one line of text in the font.
    virtual void measure(const std::string& text, const CloudFont& font, double& width, double& height) = 0;
    // The text on the background colour, on an image of exactly the text's drawing size.
    virtual CloudImage imageWithString(const std::string& text, const CloudFont& font, CloudColor foreground,
                                       CloudColor background) = 0;
    // The image turned by `degrees` (counter-clockwise) about its centre on a new canvas: the image itself
    // for a whole number of turns, width and height swapped for a quarter turn, the same size for a half
    // turn, else a square of side max(width, height) + 20.
    virtual CloudImage imageRotated(const CloudImage& image, float degrees) = 0;
    // The image encoded as a file of `format` ("PNG" or "JPEG"; quality 0 to 100 for JPEG), or nothing when
    // it cannot be encoded.
    virtual std::optional<std::string> encodedImage(const CloudImage& image, const std::string& format,
                                                    int quality) = 0;
};

// `image` drawn over `target` with its top left corner at (x, y) (source over, non-premultiplied); the
// parts outside the target are dropped.
void drawImageOver(CloudImage& target, const CloudImage& image, int x, int y);

// The canvas size that a rotation by `degrees` uses, after reducing the angle to (-360, 360); false for a
// whole number of turns (no rotation).
bool rotatedCanvasSize(double width, double height, float degrees, double& canvasWidth, double& canvasHeight,
                       float& reducedDegrees);

// Rotations by radians, as one more way in.
class ImageRotation {
public:
    explicit ImageRotation(TextRasterizer& rasterizer) : m_rasterizer(rasterizer) {}
    CloudImage rotate(const CloudImage& image, double radians);
    CloudImage rotate90(const CloudImage& image);
    CloudImage rotateMinus90(const CloudImage& image);

private:
    TextRasterizer& m_rasterizer;
};

}  // namespace norvatek
