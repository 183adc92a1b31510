#pragma once
// A word cloud: every word becomes an image whose font size grows with its frequency and whose colour
// tells its sentiment group, and the images are placed one by one, in the order given (biggest first),
// inside a circle or a rectangle so that they do not collide. The search for a place sweeps circles of
// growing even radius around the word's start point. Mode 1 tests pixels against the cloud raster, mode 0
// rectangles through the word placer; any other mode places nothing.

#include "graphlayout/Background.h"
#include "graphlayout/CloudCanvas.h"
#include "graphlayout/CloudStyle.h"
#include "graphlayout/Padder.h"
#include "graphlayout/WordPlacer.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

struct WordFrequency {
    std::string m_Word;
    long m_Frequency = 0;

    // Descending frequency: the other's frequency minus this one's.
    long compareTo(const WordFrequency& other) const { return other.m_Frequency - m_Frequency; }
    std::string toString() const;
};

// The room the windows' clouds keep around each word, in pixels: without it neighbouring words touched
// and read as one ("whenstandard").
inline constexpr long kCloudWordPadding = 2;

class WordCloud {
public:
    explicit WordCloud(TextRasterizer& rasterizer);

    // wordCloud:collisionMode: the cloud's size, its mode, and the padder, checker and raster for it.
    void wordCloud(ATSize dimension, int collisionMode);
    // wordCloud: the words and their frequencies; the largest frequency sizes the fonts.
    void wordCloud(const std::map<std::string, long>& tagDictionary) { m_TagDictionary = tagDictionary; }

    void setCloudView(CloudCanvas* canvas) { m_TagView = canvas; }
    void setBackground(std::shared_ptr<Background> background) { m_Background = std::move(background); }
    void setBackgroundColor(CloudColor color) { m_BackgroundColor = color; }
    void setPadding(long padding) { m_Padding = padding; }
    void setColorPalette(ColorPalette palette) { m_ColorPalette = std::move(palette); }
    void setFontScalar(std::shared_ptr<FontScalar> scalar) { m_FontScalar = std::move(scalar); }
    void setAngleGenerator(AngleGenerator generator) { m_AngleGenerator = std::move(generator); }
    void setWordPlacer(std::shared_ptr<RectangleWordPlacer> placer) { m_WordPlacer = std::move(placer); }
    void setWordStartStrategy(std::shared_ptr<WordStartStrategy> strategy) {
        m_WordStartStrategy = std::move(strategy);
    }
    void setWordLists(SentimentWordLists lists) { m_WordLists = std::move(lists); }

    // Where the JPEG save writes: the path the user chose, or nothing when the choice was cancelled.
    void setSavePanel(std::function<std::optional<std::string>()> panel) { m_savePanel = std::move(panel); }

    CloudCanvas* getCloudView() const { return m_TagView; }
    // The picture of the cloud at its size: the background colour with every word of the last build drawn
    // where it was placed.
    const CloudImage& getBufferedImage() const { return m_BufferedImage; }
    const std::vector<std::shared_ptr<Word>>& getSkipped() const { return m_Skipped; }
    // The words placed by the last build, in placing order.
    const std::vector<std::shared_ptr<Word>>& placedWords() const { return m_Placed; }
    const CollisionRaster& collisionRaster() const { return *m_CollisionRaster; }
    ATSize dimension() const { return m_Dimension; }

    // Renders every word, then places them in order; a rebuild starts from a blank cloud. The status line
    // counts the words placed; the stop button ends the build after the word being placed, keeping the
    // words placed so far.
    void build(const std::vector<WordFrequency>& words);
    // True when the stop button ended the last build early.
    bool stopped() const { return m_Stopped; }
    void writeToView();

    // The picture as PNG at `path`, written whole (a temporary file beside it, then a rename): a failed
    // write leaves any earlier file as it was and is reported in an alert; false then.
    bool writeToFile(const std::string& path) const;
    bool writeToStreamAsPNG(const std::string& path) const;
    // Logs that the picture goes to a stream, then writes it to the file that the location names (a
    // "file://" location or a plain path); the first argument is not used.
    bool writeToStream(const void* outputStream, const std::string& location) const;
    // The image as JPEG (compression factor 1.0) where the save panel says, written whole; false when the
    // panel is cancelled or after the alert of a failed write.
    bool saveAsJpegWithName(const CloudImage& image) const;

    std::vector<std::shared_ptr<Word>> buildWords(const std::vector<WordFrequency>& words,
                                                  const ColorPalette& palette);
    std::shared_ptr<Word> buildWord(const WordFrequency& entry, long maxFrequency,
                                    const ColorPalette& palette);
    static long maxFrequency(const std::map<std::string, long>& tagDictionary);
    bool place(const std::shared_ptr<Word>& word, ATPoint start);
    bool canPlace(const std::shared_ptr<Word>& word);
    void drawForegroundToBackground();

private:
    TextRasterizer& m_rasterizer;
    ATSize m_Dimension;
    int m_CollisionMode = 0;
    std::shared_ptr<CollisionChecker> m_CollisionChecker = std::make_shared<RectangleCollisionChecker>();
    std::shared_ptr<CollisionRaster> m_CollisionRaster = std::make_shared<CollisionRaster>();
    std::shared_ptr<RectanglePixelCollidable> m_BackgroundCollidable;
    std::shared_ptr<Padder> m_Padder = std::make_shared<RectanglePadder>();
    std::vector<std::shared_ptr<Word>> m_Skipped;
    std::vector<std::shared_ptr<Word>> m_Placed;
    bool m_Stopped = false;
    long m_Padding = 0;
    std::shared_ptr<Background> m_Background;
    CloudColor m_BackgroundColor = cloudcolors::black;
    std::shared_ptr<FontScalar> m_FontScalar = std::make_shared<LinearFontScalar>(10, 40);
    AngleGenerator m_AngleGenerator;
    ColorPalette m_ColorPalette = ColorPalette::standard();
    std::shared_ptr<RectangleWordPlacer> m_WordPlacer = std::make_shared<RTreeWordPlacer>();
    std::shared_ptr<WordStartStrategy> m_WordStartStrategy = std::make_shared<RandomWordStart>();
    std::map<std::string, long> m_TagDictionary;
    CloudCanvas* m_TagView = nullptr;
    SentimentWordLists m_WordLists;
    CloudImage m_BufferedImage;
    std::function<std::optional<std::string>()> m_savePanel;
};

// The font of a cloud word: Helvetica, bold and italic, at the given size.
CloudFont cloudWordFont(double size);

}  // namespace norvatek
