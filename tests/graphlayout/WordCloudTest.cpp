/*
 * Builds word clouds in a square with rectangle collisions and in a circle with pixel collisions,
 * and checks where the words land, their size and colour, their distance from each other and the
 * files written. A shared helper configures each cloud from a list of counts; a test then
 * overrides single settings and calls build, which sorts the words into placed and skipped ones.
 * Most tests draw words as plain boxes, whose sizes can be worked out by hand, and one uses real
 * text. Repeatable layouts come from a fixed start at the centre or from seeding the shared random
 * generator before the build.
 */
#include "graphlayout/CloudTestSupport.h"
#include "graphlayout/LayoutTestSupport.h"
#include "graphlayout/WordCloud.h"
#include "data/TempFolder.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <set>

using namespace norvatek;
using norvatek::testing::BoxRasterizer;

namespace {

// The count table by falling counts.
std::vector<WordFrequency> countTable() {
    std::vector<WordFrequency> out;
    for (const auto& [word, count] : norvatek::testing::wordCountTable()) out.push_back({word, count});
    // A stable sort keeps words of equal count in the order of the table, so that the input is the
    // same on each run. Tests below rely on the falling counts as well.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.compareTo(b) < 0; });
    return out;
}

// A word listed twice keeps the count of its last entry.
std::map<std::string, long> dictionaryOf(const std::vector<WordFrequency>& words) {
    std::map<std::string, long> out;
    for (const auto& w : words) out[w.m_Word] = w.m_Frequency;
    return out;
}

// A cloud set up as the windows set it up: a circle (mode 1) or a square (mode 0) of that size.
void setUp(WordCloud& cloud, double size, int mode, const std::vector<WordFrequency>& words) {
    // The two overloads do different things: this one sets size and collision mode, the one at the
    // end hands over the counts. Tests that want another padding or font scalar must set it after
    // this helper, which would overwrite it.
    cloud.wordCloud(ATSize{size, size}, mode);
    cloud.setPadding(0);
    // The circle is given by its radius, half the side, so it touches the edges of the square: a
    // size of 600 gives a radius of 300.
    if (mode == 1)
        cloud.setBackground(std::make_shared<CircleBackground>(static_cast<long>(size * 0.5)));
    else
        cloud.setBackground(std::make_shared<RectangleBackground>(ATSize{size, size}));
    cloud.setFontScalar(std::make_shared<SqrtFontScalar>(10, 40));
    cloud.wordCloud(dictionaryOf(words));
}

// The position is the upper left corner of the word, not its middle.
ATRect frameOf(const Word& w) {
    return {w.getPosition(), w.getDimension()};
}

// The comparisons are strict, so boxes that only touch do not overlap: one from x = 0 to 60 and
// another starting at 60 are apart.
bool rectanglesOverlap(const ATRect& a, const ATRect& b) {
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
           b.y() < a.y() + a.height();
}

}  // namespace

TEST(WordCloud, ACentredWordStandsAtItsStartAndATooWideOneIsSkipped) {
    BoxRasterizer boxes;
    WordCloud cloud(boxes);
    const std::vector<WordFrequency> words{{"centre", 10}, {"averyveryverylongword", 10}};
    setUp(cloud, 200, 0, words);
    // Equal smallest and largest sizes put both words at 20, whatever their counts, which makes
    // the box widths predictable.
    cloud.setFontScalar(std::make_shared<LinearFontScalar>(20, 20));
    cloud.setWordStartStrategy(std::make_shared<CenterWordStart>());
    norvatek::testing::LogCapture log;
    platform::setLogLevel(platform::LogLevel::Debug);
    cloud.build(words);
    // The log level is shared by the whole program, so it is put back before an assertion can
    // leave the test early.
    platform::setLogLevel(platform::LogLevel::Info);
    ASSERT_EQ(cloud.placedWords().size(), 1u);
    // 6 characters at 20: a box of 60 x 20, centred in 200 x 200.
    EXPECT_EQ(cloud.placedWords()[0]->getPosition(), (ATPoint{70, 90}));
    // At 10 per character the 21 characters need a width of 210, more than the 200 there are, so
    // no position can hold the word.
    ASSERT_EQ(cloud.getSkipped().size(), 1u);
    EXPECT_EQ(cloud.getSkipped()[0]->getWord(), "averyveryverylongword");
    // The capture compares whole lines, so spaces and brackets must match exactly.
    EXPECT_EQ(log.count("placed: centre ( 1 /2)"), 1);
    EXPECT_EQ(log.count("skipped: averyveryverylongword (2 / 2"), 1);
}

TEST(WordCloud, RectangleModeRefusesOverlapsAndARebuildStartsBlank) {
    BoxRasterizer boxes;
    const std::vector<WordFrequency> words{{"first", 10}, {"second", 10}, {"third", 10}};
    for (int mode : {0, 1}) {
        WordCloud cloud(boxes);
        setUp(cloud, 300, mode, words);
        // All three words start at the same point, so the second and third collide at once and
        // have to be moved away.
        cloud.setWordStartStrategy(std::make_shared<CenterWordStart>());
        cloud.build(words);
        ASSERT_EQ(cloud.placedWords().size(), 3u);
        // A copy, not a reference: the rebuild below would otherwise change the list it is
        // compared with.
        const auto first = cloud.placedWords();
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(rectanglesOverlap(frameOf(*first[i]), frameOf(*first[j]))) << "mode " << mode;
        // The same words again land where they did: the cloud starts blank.
        cloud.build(words);
        // No seed is set between the builds. Had the first words stayed on the canvas, they would
        // block their own places and push the new ones elsewhere.
        ASSERT_EQ(cloud.placedWords().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(cloud.placedWords()[i]->getPosition(), first[i]->getPosition()) << "mode " << mode;
    }
    // Mode 2 is neither of the two shapes used above: nothing is placed, and all three words are
    // reported as skipped.
    WordCloud cloud(boxes);
    cloud.wordCloud(ATSize{300, 300}, 2);
    cloud.build(words);
    EXPECT_TRUE(cloud.placedWords().empty());
    EXPECT_EQ(cloud.getSkipped().size(), 3u);
}

TEST(WordCloud, WordsCountedZeroOrBelowStandAtTheSmallestFont) {
    BoxRasterizer boxes;
    // Two inputs for which a square root scale has no natural value: a largest count of 0, where a
    // share of it would be 0 / 0, and a count of -3, which has no real root.
    const std::vector<std::vector<WordFrequency>> dictionaries{{{"nothing", 0}, {"none", 0}},
                                                               {{"many", 9}, {"few", 1}, {"owed", -3}}};
    for (const auto& words : dictionaries) {
        WordCloud cloud(boxes);
        setUp(cloud, 300, 1, words);
        cloud.setWordStartStrategy(std::make_shared<CenterWordStart>());
        cloud.build(words);
        ASSERT_EQ(cloud.placedWords().size(), words.size());
        for (const auto& word : cloud.placedWords()) {
            // Boxes are as high as their font size, so the smallest font of 10 shows as a height
            // of 10. The words with positive counts are not checked here.
            if (dictionaryOf(words).at(word->getWord()) <= 0) {
                EXPECT_EQ(word->getDimension().height, 10.0) << word->getWord();
            }
        }
    }
}

TEST(WordCloud, ColoursFollowTheWordListsPositiveFirst) {
    BoxRasterizer boxes;
    WordCloud cloud(boxes);
    const std::vector<WordFrequency> words{{"good", 5}, {"bad", 5}, {"both", 5},
                                           {"acme", 5}, {"dow", 5}, {"other", 5}};
    setUp(cloud, 400, 0, words);
    cloud.setWordLists({{"good", "both"}, {"bad", "both"}, {"acme"}, {"dow"}});
    const auto built = cloud.buildWords(words, ColorPalette::standard());
    using namespace cloudcolors;
    // The word in both the first and the second list gets the colour of the first, green rather
    // than red. A word in none of the lists is green too.
    const std::vector<CloudColor> expected{green, red, green, yellow, blue, green};
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(built[i]->getColor(), expected[i]) << words[i].m_Word;
    // The largest count of an empty list is 1, not 0, so dividing by it stays defined.
    EXPECT_EQ(WordCloud::maxFrequency({}), 1);
}

TEST(WordCloud, TwoHundredWordsFitWithoutOverlapInBothShapesAndOneSeedGivesOneCloud) {
    QtTextRasterizer text;
    const auto words = countTable();
    ASSERT_EQ(words.size(), 200u);
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode == 1 ? "circle, pixels" : "square, rectangles");
        std::vector<ATPoint> firstRun;
        for (int run = 0; run < 2; ++run) {
            // Seeded anew before each run and before the cloud is made, so both runs draw the same
            // random numbers from the start.
            platform::random::seed(17);
            WordCloud cloud(text);
            setUp(cloud, 600, mode, words);
            cloud.build(words);
            const auto& placed = cloud.placedWords();
            EXPECT_GT(placed.size(), 100u);
            // No word may get lost: each is either placed or skipped. How many fit depends on the
            // fonts of the machine, so the line above asks only for more than half.
            EXPECT_EQ(placed.size() + cloud.getSkipped().size(), 200u);
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const ATRect r = frameOf(*placed[i]);
                if (mode == 1) {
                    // The radius must match the one the helper derives from the size of 600.
                    EXPECT_TRUE(CircleBackground(300).isInBounds(*placed[i])) << placed[i]->getWord();
                } else {
                    EXPECT_TRUE(r.x() >= 0 && r.y() >= 0 && r.x() + r.width() < 600 &&
                                r.y() + r.height() < 600);
                }
                for (std::size_t j = 0; j < i; ++j) {
                    // In the circle the frames of two words may overlap as long as their visible
                    // pixels do not, so the rasters are compared at their positions. In the square
                    // the frames themselves must be apart.
                    const bool clash = mode == 1 ? CollisionRaster::overlaps(
                                                       *placed[i]->getCollisionRaster(), r.x(), r.y(),
                                                       *placed[j]->getCollisionRaster(),
                                                       placed[j]->getPosition().x, placed[j]->getPosition().y)
                                                 : rectanglesOverlap(r, frameOf(*placed[j]));
                    // Stops at the first clash, since 200 words have up to 19,900 pairs that could
                    // each report one.
                    ASSERT_FALSE(clash) << placed[i]->getWord() << " and " << placed[j]->getWord();
                }
            }
            // Larger counts never get smaller type: the words come in falling counts.
            std::vector<std::shared_ptr<Word>> all = cloud.buildWords(words, ColorPalette::standard());
            // Built from the full list rather than taken from the placed words, so index i is the
            // same word in both lists and skipped ones are covered too.
            for (std::size_t i = 1; i < all.size(); ++i)
                EXPECT_LE(all[i]->getDimension().height, all[i - 1]->getDimension().height)
                    << words[i].m_Word;
            std::vector<ATPoint> positions;
            for (const auto& w : placed) positions.push_back(w->getPosition());
            // The first run only records its positions; the second is held against them, in order
            // and without tolerance.
            if (run == 0)
                firstRun = positions;
            else
                EXPECT_EQ(positions, firstRun);
        }
    }
}

// Every placed word keeps the padding from every other in both shapes: no visible pixel of one lies within
// the padding (in the maximum norm) of a visible pixel of another. Upright words in the circle were placed
// box against box, the padding lost inside their images.
TEST(WordCloud, EveryWordKeepsItsPaddingFromEveryOther) {
    BoxRasterizer boxes;
    const auto words = countTable();
    constexpr int kPadding = 2;
    constexpr int kSide = 600;
    for (int mode : {1, 0})
        for (std::uint64_t seed : {1u, 22u, 24u}) {
            SCOPED_TRACE((mode == 1 ? "circle, pixels, seed " : "square, rectangles, seed ") + std::to_string(seed));
            platform::random::seed(seed);
            WordCloud cloud(boxes);
            setUp(cloud, kSide, mode, words);
            // Must follow the helper, which sets the padding to 0.
            cloud.setPadding(kPadding);
            cloud.build(words);
            const auto& placed = cloud.placedWords();
            ASSERT_GT(placed.size(), 50u);
            // One cell for each pixel of the canvas, holding the index of the word visible there,
            // or -1 for none.
            std::vector<int> owner(static_cast<std::size_t>(kSide) * kSide, -1);
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const CloudImage& image = placed[i]->getBufferedImage();
                const int x0 = static_cast<int>(placed[i]->getPosition().x);
                const int y0 = static_cast<int>(placed[i]->getPosition().y);
                // A pixel counts as visible when its top byte is not 0; pixels beyond the canvas
                // are dropped. Where two words share a pixel the later one takes it, but the pair
                // is still found through neighbouring pixels of the earlier word.
                for (int y = 0; y < image.pixelHeight; ++y)
                    for (int x = 0; x < image.pixelWidth; ++x)
                        if (image.pixel(x, y) >> 24 != 0 && x0 + x >= 0 && x0 + x < kSide && y0 + y >= 0 &&
                            y0 + y < kSide)
                            owner[static_cast<std::size_t>(y0 + y) * kSide + (x0 + x)] = static_cast<int>(i);
            }
            // Each close pair is seen from both sides and at many pixels. Storing the smaller
            // index first in a set leaves one entry for it.
            std::set<std::pair<int, int>> near;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const int mine = owner[static_cast<std::size_t>(y) * kSide + x];
                    if (mine < 0) continue;
                    // Looks at the 5 x 5 cells around the pixel. With a padding of 2, pixels at x
                    // = 10 and x = 12 in one row are too close, while 10 and 13 are far enough
                    // apart.
                    for (int dy = -kPadding; dy <= kPadding; ++dy)
                        for (int dx = -kPadding; dx <= kPadding; ++dx) {
                            const int ox = x + dx, oy = y + dy;
                            // Without this check a column of -1 would read the last cell of the
                            // row above, and cells outside the grid could be read.
                            if (ox < 0 || oy < 0 || ox >= kSide || oy >= kSide) continue;
                            const int other = owner[static_cast<std::size_t>(oy) * kSide + ox];
                            if (other >= 0 && other != mine) near.emplace(std::min(mine, other), std::max(mine, other));
                        }
                }
            // These failures do not end the test, so all close pairs of a seed are listed
            // together.
            for (const auto& [a, b] : near)
                ADD_FAILURE() << placed[static_cast<std::size_t>(a)]->getWord() << " is within " << kPadding
                              << " px of " << placed[static_cast<std::size_t>(b)]->getWord();
        }
}

TEST(WordCloud, AFinishedBuildSaysSoAndItsPictureIsSavedWhole) {
    BoxRasterizer boxes;
    const auto words = countTable();
    WordCloud cloud(boxes);
    setUp(cloud, 450, 1, words);  // pixel collisions: no two words share a pixel
    cloud.setBackgroundColor(cloudcolors::white);
    cloud.setWordStartStrategy(std::make_shared<CenterWordStart>());
    cloud.build(words);
    // Progress came in steps of 25 words; the last one ("175 of 200") does not outlive the build.
    EXPECT_EQ(platform::currentStatusMessage(),
              "Word cloud built: " + std::to_string(cloud.placedWords().size()) + " of 200 words placed.");

    norvatek::testing::TempFolder folder;
    const std::string png = folder.path("cloud.png");
    ASSERT_TRUE(cloud.writeToFile(png));
    const QImage saved(QString::fromStdString(png));
    ASSERT_EQ(saved.width(), 450);
    ASSERT_EQ(saved.height(), 450);
    // The background where no word stands, a word's faint black box over it where the first word stands.
    const ATPoint first = cloud.placedWords().front()->getPosition();
    // The last pixel lies in a corner outside the circle of radius 225, where no word can stand.
    EXPECT_EQ(saved.pixelColor(449, 449), QColor(Qt::white));
    // One pixel in from the corner is inside the box. Black at a fifth of full opacity leaves 255
    // * 0.8 = 204 of the white; a second box on top would leave about 163.
    EXPECT_EQ(saved.pixelColor(static_cast<int>(first.x) + 1, static_cast<int>(first.y) + 1), QColor(204, 204, 204));

    norvatek::testing::LogCapture log;
    // Without a stream the picture goes to the file named by the URL, and it must match the first
    // file byte for byte.
    ASSERT_TRUE(cloud.writeToStream(nullptr, "file://" + folder.path("stream.png")));
    EXPECT_EQ(log.count("Writing WordCloud image data to output stream"), 1);
    EXPECT_EQ(norvatek::testing::TempFolder::read(folder.path("stream.png")), norvatek::testing::TempFolder::read(png));

    // JPEG where the panel says; a cancelled panel writes nothing.
    std::optional<std::string> chosen = folder.path("word.jpg");
    // The panel holds the variable by reference, so setting it to nothing further down turns the
    // same panel into a cancelled one.
    cloud.setSavePanel([&] { return chosen; });
    ASSERT_TRUE(cloud.saveAsJpegWithName(cloud.placedWords().front()->getBufferedImage()));
    EXPECT_EQ(QImage(QString::fromStdString(*chosen)).size(),
              QImage(QtTextRasterizer::toQImage(cloud.placedWords().front()->getBufferedImage())).size());
    chosen = std::nullopt;
    EXPECT_FALSE(cloud.saveAsJpegWithName(cloud.getBufferedImage()));

    // A place that cannot be written: an alert, and the picture saved before stays as it was.
    platform::RecordingAlerts alerts;
    // The path treats the saved picture as a folder. As it is a plain file, nothing can be created
    // beneath it, and the write has to fail.
    EXPECT_FALSE(cloud.writeToFile(png + "/inside-a-file.png"));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Save Data Error!");
    EXPECT_TRUE(alerts.last().informativeText.starts_with("The data was not saved: "));
    // Reading the earlier picture at its full size shows that the failed attempt did not cut it
    // short or replace it.
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(450, 450));
}
