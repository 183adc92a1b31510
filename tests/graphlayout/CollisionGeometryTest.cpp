/*
 * Checks the geometry that keeps cloud words apart and inside their background, from plain
 * rectangles through pixel rasters to rendered text. Box stands in for a word wherever only place,
 * size and opaque cells matter, so results can be worked out by hand. The word-wide raster
 * operations are compared with slow cell-by-cell loops on random rasters, and the last tests draw
 * real text with QtTextRasterizer.
 */
#include "graphlayout/Background.h"
#include "graphlayout/Padder.h"
#include "graphlayout/QtTextRasterizer.h"
#include "graphlayout/Word.h"
#include "platform/Random.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace norvatek;

namespace {

// A collidable of a given place and size, opaque all over.
class Box : public Collidable {
public:
    // Raster cells start out transparent, so each one is set here. Cells are numbered from the
    // box's own corner, not from its position.
    Box(ATPoint p, ATSize d)
        : m_p(p), m_d(d), m_raster(CollisionRaster::collisionRasterDim(d.width, d.height)) {
        for (int y = 0; y < m_raster.rows(); ++y)
            for (int x = 0; x < m_raster.columns(); ++x) m_raster.setOpaque(x, y);
    }
    ATPoint getPosition() const override { return m_p; }
    ATSize getDimension() const override { return m_d; }
    const CollisionRaster* getCollisionRaster() const override { return &m_raster; }
    // Lets a test change the opaque cells after construction; position and dimension stay as they
    // were.
    CollisionRaster& raster() { return m_raster; }

private:
    ATPoint m_p;
    ATSize m_d;
    CollisionRaster m_raster;
};

// Each cell is opaque with a chance of about density. The draws come from the shared random
// stream, so a caller that wants repeatable rasters seeds it first.
CollisionRaster randomRaster(int w, int h, double density) {
    auto r = CollisionRaster::collisionRasterDim(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (platform::random::nextDouble() < density) r.setOpaque(x, y);
    return r;
}

}  // namespace

TEST(CollisionGeometry, RectanglesTouchingCollideAndCirclesTestTheCorners) {
    const RectangleCollisionChecker rectangles;
    struct Case {
        ATPoint other;
        bool collide;
    };
    // Both boxes are 10 wide, so at x = 10 their edges meet and that already counts as a
    // collision. At 10.5 a gap of half a unit separates them.
    for (const Case& c :
         {Case{{10, 0}, true}, Case{{10.5, 0}, false}, Case{{5, 5}, true}, Case{{0, -10.5}, false}})
        EXPECT_EQ(rectangles.collide(Box({0, 0}, {10, 10}), Box(c.other, {10, 10})), c.collide)
            << c.other.x << "," << c.other.y;

    // The expected results fit a circle centred on (100, 100): the corner (30, 30) is about 99
    // away and just inside the radius, while (0, 0) is about 141 away and outside.
    const CircleBackground circle(100);
    EXPECT_TRUE(circle.isInBounds(Box({30, 30}, {20, 10})));
    EXPECT_FALSE(circle.isInBounds(Box({0, 0}, {1, 1})));
    // The right edge may not reach the limit: 0 + 400 is refused in a square 400 wide, and 399 is
    // accepted.
    const RectangleBackground square({400, 400});
    EXPECT_FALSE(square.isInBounds(Box({0, 0}, {400, 10})));
    EXPECT_TRUE(square.isInBounds(Box({0, 0}, {399, 10})));
}

TEST(CollisionGeometry, PixelOverlapNeedsACellOpaqueInBoth) {
    // In shared coordinates a covers cells 0 to 7 and b cells 4 to 11, so they have the square
    // from 4 to 7 in common.
    Box a({0, 0}, {8, 8});
    Box b({4, 4}, {8, 8});
    const RectanglePixelCollisionChecker pixels;
    EXPECT_TRUE(pixels.collide(a, b));
    // Clear a's lower right quarter, where b lies: no shared opaque cell is left.
    a.raster() = CollisionRaster::collisionRasterDim(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x < 4 || y < 4) a.raster().setOpaque(x, y);
    EXPECT_FALSE(pixels.collide(a, b));
    // Cell (7, 7) of a lies on cell (3, 3) of b, and a single shared cell is enough for a
    // collision.
    a.raster().setOpaque(7, 7);
    EXPECT_TRUE(pixels.collide(a, b));
}

TEST(CollisionGeometry, WordWideOverlapAndPaddingAgreeWithACellByCellCount) {
    // Rasters wider than one 64-bit word at offsets on both sides of word boundaries.
    platform::random::seed(21);
    for (int trial = 0; trial < 200; ++trial) {
        // Widths run from 70 to 159 for a and from 40 to 169 for b, so rows span one to three
        // 64-bit words. With only 3 percent of cells opaque, overlapping rectangles often share no
        // opaque cell, and both answers get exercised.
        const auto a = randomRaster(70 + trial % 90, 9, 0.03);
        const auto b = randomRaster(40 + trial % 130, 7, 0.03);
        const int bx = static_cast<int>(platform::random::nextInt(200)) - 60;
        const int by = static_cast<int>(platform::random::nextInt(12)) - 4;
        bool expected = false;
        for (int y = 0; y < b.rows(); ++y)
            for (int x = 0; x < b.columns(); ++x) {
                // Raster a sits at the origin, so cell (x, y) of b falls on (bx + x, by + y) of a.
                // Cells that land outside a count as transparent.
                const int ax = bx + x;
                const int ay = by + y;
                if (ax >= 0 && ay >= 0 && ax < a.columns() && ay < a.rows() && !a.isTransparent(ax, ay) &&
                    !b.isTransparent(x, y))
                    expected = true;
            }
        ASSERT_EQ(CollisionRaster::overlaps(a, 0, 0, b, bx, by), expected) << "trial " << trial;
    }
    for (int padding : {1, 2, 5}) {
        const auto original = randomRaster(150, 20, 0.01);
        // Dilation changes the raster in place, so the untouched original is kept for the
        // reference loop to read.
        auto grown = original;
        grown.dilate(padding);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 150; ++x) {
                // A cell must be opaque exactly when the original has an opaque cell at most
                // padding away in both x and y. Padding 2 thus looks at a 5 by 5 window. The range
                // check also means that ink at the end of one row must not spill into the start of
                // the next.
                bool near = false;
                for (int dy = -padding; dy <= padding; ++dy)
                    for (int dx = -padding; dx <= padding; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < 150 && ny < 20 && !original.isTransparent(nx, ny))
                            near = true;
                    }
                ASSERT_EQ(!grown.isTransparent(x, y), near) << x << "," << y << " padding " << padding;
            }
    }
}

TEST(CollisionGeometry, MaskClipsToTheTargetAndPixelPaddingTakesTheEightNeighbours) {
    auto target = CollisionRaster::collisionRasterDim(400, 20);
    auto source = CollisionRaster::collisionRasterDim(10, 1);
    for (int x = 0; x < 10; ++x) source.setOpaque(x, 0);
    // The source is 10 cells wide and starts at 395, so its first five cells land on columns 395
    // to 399 and the other five are dropped.
    target.mask(source, 395, 0);
    int opaque = 0;
    for (int x = 0; x < 400; ++x) opaque += target.isTransparent(x, 0) ? 0 : 1;
    EXPECT_EQ(opaque, 5);
    EXPECT_FALSE(target.isTransparent(399, 0));

    auto one = CollisionRaster::collisionRasterDim(5, 5);
    one.setOpaque(2, 2);
    one.dilate(1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(one.isTransparent(x, y), std::abs(x - 2) > 1 || std::abs(y - 2) > 1) << x << "," << y;
    // From a corner the ink can only grow inwards: (1, 1) is a diagonal neighbour and fills, while
    // (2, 2) is two cells away and stays clear.
    auto corner = CollisionRaster::collisionRasterDim(3, 3);
    corner.setOpaque(0, 0);
    corner.dilate(1);
    EXPECT_FALSE(corner.isTransparent(1, 1));
    EXPECT_TRUE(corner.isTransparent(2, 2));

    // A width of 0.9 leaves no whole pixel, so the image is empty and its raster has no columns.
    // Masking with it must change nothing: cell (0, 0) is still clear, as the earlier mask began
    // at column 395.
    const CloudImage thin = CloudImage::blank(0.9, 10);
    EXPECT_TRUE(thin.isEmpty());
    auto empty = CollisionRaster::collisionRasterImg(thin);
    EXPECT_EQ(empty.columns(), 0);
    target.mask(empty, 0, 0);
    EXPECT_TRUE(target.isTransparent(0, 0));
}

TEST(CollisionGeometry, TextImagesRotateOnTheirCanvasesAndWordsShowTheirText) {
    QtTextRasterizer rasterizer;
    CloudImage box = CloudImage::blank(100, 20);
    std::fill(box.pixels.begin(), box.pixels.end(), 0xff00ff00u);
    struct Case {
        float degrees;
        int width, height;
    };
    // At 45 degrees the canvas is a square with a side of 100 + 20 = 120. Quarter turns swap the
    // sides exactly, and whole turns drop out: 450 acts as 90, and 720 as 0.
    for (const Case& c : {Case{45, 120, 120}, Case{450, 20, 100}, Case{90, 20, 100}, Case{-180, 100, 20},
                          Case{720, 100, 20}}) {
        const CloudImage turned = rasterizer.imageRotated(box, c.degrees);
        EXPECT_EQ(turned.pixelWidth, c.width) << c.degrees;
        EXPECT_EQ(turned.pixelHeight, c.height) << c.degrees;
    }
    EXPECT_EQ(rasterizer.imageRotated(box, 720).pixels, box.pixels);
    // A quarter turn keeps every pixel of the box.
    const CloudImage quarter = rasterizer.imageRotated(box, 90);
    EXPECT_EQ(std::count(quarter.pixels.begin(), quarter.pixels.end(), 0u), 0);
    ImageRotation rotation(rasterizer);
    EXPECT_EQ(rotation.rotate(box, 0.0).pixels, box.pixels);
    EXPECT_EQ(rotation.rotate90(box).pixels, quarter.pixels);

    Word word("cloud", cloudcolors::green, CloudFont{"Helvetica", 20, true, true},
              std::make_shared<RectanglePixelCollisionChecker>(), rasterizer);
    double w = 0;
    double h = 0;
    rasterizer.measure("cloud", CloudFont{"Helvetica", 20, true, true}, w, h);
    // The word takes the measured size with its fraction cut off, not rounded.
    EXPECT_EQ(word.getDimension().width, std::trunc(w));
    EXPECT_EQ(word.getDimension().height, std::trunc(h));
    // The faint background makes the whole box opaque to collisions.
    const auto* raster = word.getCollisionRaster();
    EXPECT_FALSE(raster->isTransparent(0, 0));
    EXPECT_EQ(word.toString().substr(0, 26), " WordRectangle{ word=cloud");

    // Padding changes the word itself, so the old size is saved first. A margin of 2 on each side
    // adds 4 to the width and to the height.
    const ATSize before = word.getDimension();
    RectanglePadder().pad(word, 2);
    EXPECT_EQ(word.getDimension().width, before.width + 4);
    EXPECT_EQ(word.getDimension().height, before.height + 4);
    EXPECT_TRUE(word.getCollisionRaster()->isTransparent(0, 0))
        << "the text keeps its place inside the margin";
}

TEST(CollisionGeometry, AMaskImageAdmitsOnlyWordsOverItsOpaquePixels) {
    // Pixels are stored row by row, 100 to a row. Columns 0 to 59 become opaque, so a box from x =
    // 30 that is 40 wide crosses into the clear part at 60.
    CloudImage mask = CloudImage::blank(100, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) mask.pixels[static_cast<std::size_t>(y) * 100 + x] = 0xff000000u;
    const PixelBoundaryBackground shape(mask);
    EXPECT_TRUE(shape.isInBounds(Box({10, 10}, {40, 20})));
    EXPECT_FALSE(shape.isInBounds(Box({30, 10}, {40, 20}))) << "reaches the clear right part";
    EXPECT_FALSE(shape.isInBounds(Box({10, 40}, {20, 20}))) << "leaves the image";
}

// A word's image holds all the ink of its text: the same text drawn with room on every side puts no more
// ink down. A slanted last letter drew beyond the advance it was measured by ("awfu|" in italics), and
// a first letter that starts left of its origin lost its left edge.
TEST(CollisionGeometry, AWordsImageHoldsAllTheInkOfItsText) {
    QtTextRasterizer rasterizer;
    // Adds up alpha rather than counting pixels, so the soft edges of letters count in proportion.
    const auto inkOf = [](const QImage& image) {
        long sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    for (const char* text : {"awful", "cloud", "staff", "jolly", "Wolf"})
        for (const bool bold : {false, true})
            for (const double size : {10.0, 22.0, 34.0}) {
                const CloudFont font{"Helvetica", size, bold, true};
                // The clear background adds no alpha, which leaves only the letters in the sum.
                const CloudImage image = rasterizer.imageWithString(text, font, cloudcolors::black, cloudcolors::clear);
                ASSERT_FALSE(image.isEmpty()) << text;
                // The text again, drawn at the same scale in the middle of a canvas three times as large.
                QImage roomy(image.pixelWidth * 3, image.pixelHeight * 3, QImage::Format_ARGB32);
                // 2835 dots per metre is about 72 per inch, so one point covers one pixel. At
                // another resolution the same point size would draw larger or smaller letters and
                // the sums could not be compared.
                roomy.setDotsPerMeterX(2835);
                roomy.setDotsPerMeterY(2835);
                roomy.fill(Qt::transparent);
                {
                    // The painter lives in its own block so that it has finished with the image
                    // before the pixels are read.
                    QPainter painter(&roomy);
                    QFont f(QStringLiteral("Helvetica"));
                    f.setPointSizeF(size);
                    f.setBold(bold);
                    f.setItalic(true);
                    painter.setFont(f);
                    painter.setPen(Qt::black);
                    // drawText places the baseline, so the ascent is added to put the top of the
                    // line one image height down. That leaves a whole image's width and height of
                    // room around the text for overhanging ink.
                    painter.drawText(QPointF(image.pixelWidth, image.pixelHeight + QFontMetricsF(f, &roomy).ascent()),
                                     QString::fromLatin1(text));
                }
                const long whole = inkOf(roomy);
                const long kept = inkOf(QtTextRasterizer::toQImage(image));
                // Half a percent is allowed for differences in edge smoothing. Only lost ink fails
                // the test.
                EXPECT_GE(static_cast<double>(kept), 0.995 * static_cast<double>(whole))
                    << text << (bold ? " bold" : "") << " italic " << size;
            }
}
