/*
 * Renders words as images and searches a free place for each in a cloud of fixed size. The size
 * and mode are set first, then the dictionary that scales the fonts, and then build renders all
 * words and places them one at a time. A placed word is entered in the collision raster, the
 * picture and the optional view together, so later words are tested against what is already there.
 * The save methods encode a picture and pass it to one shared writer, which raises the alert on
 * failure.
 */
#include "graphlayout/WordCloud.h"

#include "graphlayout/Messages.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace norvatek {

namespace {

// An image of that size in one colour.
CloudImage filled(ATSize size, CloudColor color) {
    CloudImage image = CloudImage::blank(size.width, size.height);
    // Rounds a channel from the range 0 to 1 to a byte: 0.5 gives 127.5, which becomes 128.
    const auto channel = [](float value) { return static_cast<std::uint32_t>(std::lround(value * 255.0f)); };
    // Alpha sits in the top byte, then red, green and blue.
    const std::uint32_t pixel = channel(color.alpha) << 24 | channel(color.red) << 16 | channel(color.green) << 8 |
                                channel(color.blue);
    // A colour with no alpha is written as zero pixels, so its red, green and blue do not linger
    // in the image.
    std::fill(image.pixels.begin(), image.pixels.end(), color.alpha > 0 ? pixel : 0u);
    return image;
}

// Writes encoded image bytes whole; a failure (nothing to encode included) is reported in an alert.
bool writeEncoded(const std::optional<std::string>& bytes, const std::string& path) {
    // The writer returns a reason only when it fails, so missing bytes are given a reason of their
    // own and share the same alert below.
    const auto reason = bytes ? platform::writeTextFileAtomically(path, *bytes)
                              : std::optional<std::string>(graphlayoutmsg::kNoImage);
    if (!reason) return true;
    platform::alert(graphlayoutmsg::kSaveDataError, platform::stringWithFormat(graphlayoutmsg::kDataNotSaved, *reason));
    return false;
}

}  // namespace

std::string WordFrequency::toString() const {
    return fmt::format("WordFrequency [word={}, frequency={}]", m_Word, m_Frequency);
}

CloudFont cloudWordFont(double size) {
    return CloudFont{"Helvetica", size, true, true};
}

WordCloud::WordCloud(TextRasterizer& rasterizer) : m_rasterizer(rasterizer) {}

void WordCloud::wordCloud(ATSize dimension, int collisionMode) {
    m_CollisionMode = collisionMode;
    // Every mode other than 1 gets the rectangle padder and checker, but canPlace accepts only 0
    // and 1.
    if (collisionMode == 1) {
        m_Padder = std::make_shared<WordPixelPadder>();
        m_CollisionChecker = std::make_shared<RectanglePixelCollisionChecker>();
    } else {
        m_Padder = std::make_shared<RectanglePadder>();
        m_CollisionChecker = std::make_shared<RectangleCollisionChecker>();
    }
    m_Dimension = dimension;
    m_CollisionRaster = std::make_shared<CollisionRaster>(
        CollisionRaster::collisionRasterDim(dimension.width, dimension.height));
    // The collidable is given the same shared raster that place draws into. That is why build
    // assigns a new value into the raster instead of replacing the pointer.
    m_BackgroundCollidable = std::make_shared<RectanglePixelCollidable>(m_CollisionRaster, ATPoint{});
    // This replaces any background set before, so a custom shape must be set after this call.
    m_Background = std::make_shared<RectangleBackground>(dimension);
    m_BufferedImage = CloudImage::blank(dimension.width, dimension.height);
}

long WordCloud::maxFrequency(const std::map<std::string, long>& tagDictionary) {
    long best = 0;
    bool any = false;
    // The first entry is taken whatever its value, so frequencies of -5 and -2 give -2. An empty
    // dictionary gives 1, which leaves the font scale a range from 0 to 1.
    for (const auto& [word, frequency] : tagDictionary)
        if (!any || frequency > best) {
            best = frequency;
            any = true;
        }
    return any ? best : 1;
}

std::vector<std::shared_ptr<Word>> WordCloud::buildWords(const std::vector<WordFrequency>& words,
                                                         const ColorPalette& palette) {
    // The maximum comes from the stored dictionary, not from the list passed in, so the dictionary
    // has to be set before the build for the sizes to fit the words.
    const long max = maxFrequency(m_TagDictionary);
    std::vector<std::shared_ptr<Word>> out;
    out.reserve(words.size());
    for (const auto& entry : words) out.push_back(buildWord(entry, max, palette));
    return out;
}

std::shared_ptr<Word> WordCloud::buildWord(const WordFrequency& entry, long maxFrequency,
                                           const ColorPalette& palette) {
    const double size = m_FontScalar->scale(entry.m_Frequency, 0, maxFrequency);
    const CloudColor color = palette.sentimentNext(m_WordLists.colorIndex(entry.m_Word, 0));
    auto word =
        std::make_shared<Word>(entry.m_Word, color, cloudWordFont(size), m_CollisionChecker, m_rasterizer);
    // The angle is in radians and is turned into degrees for the rasterizer: half of pi becomes
    // 90. An angle of zero keeps the image as rendered.
    const double angle = m_AngleGenerator.randomNext();
    if (angle != 0.0 || std::isnan(angle))
        word->setBufferedImage(m_rasterizer.imageRotated(
            word->getBufferedImage(), static_cast<float>(angle * 180.0 / std::numbers::pi)));
    // Padding comes after the rotation, because setting the rotated image reads a fresh raster and
    // would drop anything added to the old one.
    if (m_Padding > 0) m_Padder->pad(*word, m_Padding);
    return word;
}

void WordCloud::build(const std::vector<WordFrequency>& words) {
    // The placer remembers words between calls; without the reset, the rectangles of the last
    // build would block this one.
    m_WordPlacer->reset();
    m_Skipped.clear();
    m_Placed.clear();
    m_Stopped = false;
    // Each build starts from a blank cloud.
    *m_CollisionRaster = CollisionRaster::collisionRasterDim(m_Dimension.width, m_Dimension.height);
    m_BufferedImage = CloudImage::blank(m_Dimension.width, m_Dimension.height);
    drawImageOver(m_BufferedImage, filled(m_Dimension, m_BackgroundColor), 0, 0);
    // All words are rendered before the first poll for a stop, so a stop request takes effect only
    // during placing.
    const auto built = buildWords(words, m_ColorPalette);
    const long n = static_cast<long>(words.size());
    for (long k = 1; k <= n; ++k) {
        if (platform::pollStopRequest()) {
            m_Stopped = true;
            break;
        }
        // Reports at words 1, 26, 51 and so on; k - 1 is the number already handled, so word 26
        // reports 25.
        if (k % 25 == 1) platform::setMessage(platform::stringWithFormat(graphlayoutmsg::kPlacingWords, k - 1, n));
        const auto& word = built[static_cast<std::size_t>(k - 1)];
        const ATPoint start = m_WordStartStrategy->getStartingPoint(m_Dimension, *word);
        if (place(word, start)) {
            platform::logDebug("placed: {} ( {} /{})", word->getWord(), k, n);
        } else {
            platform::logDebug("skipped: {} ({} / {}", word->getWord(), k, n);
            m_Skipped.push_back(word);
        }
    }
    // The last progress line counted only the words before it: the status line says how the build ended.
    if (!m_Stopped)
        platform::clearMessage(platform::stringWithFormat(graphlayoutmsg::kWordsPlaced,
                                                          static_cast<long>(m_Placed.size()), n));
    // Runs after a stopped build too, so the view gets its background colour either way.
    drawForegroundToBackground();
}

bool WordCloud::place(const std::shared_ptr<Word>& word, ATPoint start) {
    const long width = static_cast<long>(m_Dimension.width);
    const double height = m_Dimension.height;
    // Without width there is no column to search, and the word counts as skipped.
    if (width <= 0) return false;
    auto tryAt = [&](double x, double y) {
        if (y < 0 || y >= height) return false;
        // The position is set before the test because the bounds and collision checks read it from
        // the word. Coordinates are cut to whole pixels, and a failed search leaves the word at
        // the last point tried.
        word->setPosition({std::trunc(x), std::trunc(y)});
        return canPlace(word);
    };
    bool placed = false;
    // The radius grows by 2 and stays below the cloud's width: a width of 100 ends at radius 98.
    for (long r = 0; r < width && !placed; r += 2) {
        for (long j = -r; j <= r && !placed; ++j) {
            const double x = static_cast<double>(j) + start.x;
            if (x < 0 || x >= static_cast<double>(width)) continue;
            // For each column j this is the height of the circle above and below the start: radius
            // 10 and j = 6 give 8, so start.y + 8 is tried first, then start.y - 8. The first hit
            // ends the search with the word's position still on it.
            const auto m = static_cast<long>(std::sqrt(static_cast<double>(r * r - j * j)));
            placed = tryAt(x, start.y + static_cast<double>(m)) || tryAt(x, start.y - static_cast<double>(m));
        }
    }
    if (!placed) return false;
    const ATPoint p = word->getPosition();
    // Marks the word's cells as taken; in mode 1 this is what makes later words avoid it.
    m_CollisionRaster->mask(*word->getCollisionRaster(), p.x, p.y);
    m_Placed.push_back(word);
    drawImageOver(m_BufferedImage, word->getBufferedImage(), static_cast<int>(p.x), static_cast<int>(p.y));
    if (m_TagView) m_TagView->addImageView(word->getBufferedImage(), ATRect{p, word->getDimension()});
    return true;
}

bool WordCloud::canPlace(const std::shared_ptr<Word>& word) {
    if (!m_Background || !m_Background->isInBounds(*word)) return false;
    switch (m_CollisionMode) {
        case 1:
            return !m_BackgroundCollidable->collide(*word);
        case 0:
            // A true answer also records the word in the placer, so this must stay the last check:
            // a rejection after it would leave a rectangle behind for a word that is not there.
            return m_WordPlacer->place(word);
        default:
            return false;
    }
}

void WordCloud::drawForegroundToBackground() {
    if (m_TagView) m_TagView->setCloudBackgroundColor(m_BackgroundColor);
}

void WordCloud::writeToView() {
    if (m_TagView) m_TagView->display();
}

bool WordCloud::writeToFile(const std::string& path) const {
    return writeEncoded(m_rasterizer.encodedImage(m_BufferedImage, "PNG", -1), path);
}

bool WordCloud::writeToStreamAsPNG(const std::string& path) const {
    return writeToFile(path);
}

bool WordCloud::writeToStream(const void* /*outputStream*/, const std::string& location) const {
    platform::logInfo("Writing WordCloud image data to output stream");
    constexpr std::string_view kFileScheme = "file://";
    return writeToFile(location.starts_with(kFileScheme) ? location.substr(kFileScheme.size()) : location);
}

bool WordCloud::saveAsJpegWithName(const CloudImage& image) const {
    const auto bytes = m_rasterizer.encodedImage(image, "JPEG", 100);
    // With no panel set the path is empty and counts as cancelled: the method returns false
    // without an alert, even if the encoding above gave nothing.
    const auto path = m_savePanel ? m_savePanel() : std::nullopt;
    if (!path) return false;
    return writeEncoded(bytes, *path);
}

}  // namespace norvatek
