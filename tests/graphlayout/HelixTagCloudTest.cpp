/*
 * Checks the spiral layout of the tag cloud: where positions start, how counts become font sizes
 * and colours, and that labels keep apart. BoxRasterizer makes sizes predictable, and real text is
 * used only for the large overlap check. The view keeps its spiral position between
 * getNextPosition() calls, and each generateTagViews() call must begin the spiral afresh.
 */
#include "graphlayout/CloudTestSupport.h"
#include "graphlayout/QtTextRasterizer.h"
#include "graphlayout/ZoridTagCloudView.h"

#include <gtest/gtest.h>

using namespace norvatek;
using norvatek::testing::BoxRasterizer;

TEST(HelixTagCloud, TheSpiralStartsFiveRightOfTheCentreAndEachLayoutStartsItAgain) {
    ZoridTagCloudView helix;
    helix.setSize({400, 400});
    const ATPoint expected[] = {{5, 0}, {6, 2}, {7, 5}, {5, 9}, {2, 13}};
    for (const ATPoint& offset : expected) EXPECT_EQ(helix.getNextPosition(), (offset + ATPoint{200, 200}));

    BoxRasterizer boxes;
    helix.setRasterizer(&boxes);
    helix.setTagDict({{"alpha", 4}});
    // The five calls above have moved the spiral on, yet the only label is still centred at x =
    // 200 + 5, as is the one from the second layout.
    const auto first = helix.generateTagViews(400);
    const auto again = helix.generateTagViews(400);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].frame, again[0].frame);
    EXPECT_DOUBLE_EQ(first[0].frame.x() + first[0].frame.width() / 2, 205.0);

    helix.setTagDict({});
    EXPECT_TRUE(helix.generateTagViews(400).empty());
}

TEST(HelixTagCloud, CountsBecomeStrictlyFallingAndSetTheFontSizes) {
    BoxRasterizer boxes;
    ZoridTagCloudView helix;
    helix.setRasterizer(&boxes);
    helix.setSize({600, 600});
    // The tie at 5 is broken by raising one count to 6. The sizes fit 14 + 14 * (count - 3) / 4
    // rounded down: 24.5 gives 24, then 21 and 14.
    helix.setTagDict({{"a", 5}, {"b", 5}, {"c", 3}});
    helix.setWordLists({{"c"}, {"b"}, {}, {}});
    const auto labels = helix.generateTagViews(600);
    ASSERT_EQ(labels.size(), 3u);
    const double sizes[] = {24, 21, 14};  // counts 6, 5, 3 over a span of 4
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(labels[i].font.size, sizes[i]) << labels[i].text;
    using namespace cloudcolors;
    EXPECT_EQ(labels[0].foreground, green) << "a word in no list that comes first";
    EXPECT_EQ(labels[1].foreground, red);
    EXPECT_EQ(labels[2].foreground, green);

    // A lone word has no spread of counts to scale by; it takes 24, not the 14 of the smallest
    // word above.
    helix.setTagDict({{"only", 9}});
    EXPECT_EQ(helix.generateTagViews(600)[0].font.size, 24);
}

TEST(HelixTagCloud, ATooWideWordShrinksToTheFloorAndLabelsNeverOverlap) {
    BoxRasterizer boxes;
    ZoridTagCloudView helix;
    helix.setRasterizer(&boxes);
    helix.setSize({100, 100});
    // In boxes, 80 characters at size s are 40 * s wide, so a view 100 wide would need size 2.5.
    // Shrinking stops at the floor instead, and the word still gets its label.
    helix.setTagDict({{std::string(80, 'w'), 10}, {"x", 1}});
    const auto narrow = helix.generateTagViews(100);
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_EQ(narrow[0].font.size, ZoridTagCloudView::kFontFloor);

    QtTextRasterizer text;
    helix.setRasterizer(&text);
    helix.setSize({500, 500});
    const auto counts = norvatek::testing::wordCountTable();
    helix.setTagDict(counts);
    const auto labels = helix.generateTagViews(500);
    ASSERT_EQ(labels.size(), counts.size());
    // Compares each label with the earlier ones only, which covers each pair once.
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            ASSERT_FALSE(ZoridTagCloudView::checkIntersectionWithView(labels[i].frame, {labels[j]}))
                << labels[i].text << " and " << labels[j].text;
}
