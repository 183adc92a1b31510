/*
 * Pins down how a word cloud picks font sizes, angles and colours. Scalers map a count within a
 * range to a size between two limits, while angle generators and palettes hand out one value per
 * call and start over at the end of their list. Both keep their place between calls, so the order
 * of calls matters.
 */
#include "graphlayout/CloudStyle.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace norvatek;

TEST(CloudStyle, FontScalersMapFrequencyToSize) {
    struct Case {
        const FontScalar& scalar;
        long value, max;
        double size;
    };
    const SqrtFontScalar sqrt10to40(10, 40);
    const LinearFontScalar linear10to40(10, 40);
    for (const Case& c :
         {Case{sqrt10to40, 25, 100, 25.0}, Case{sqrt10to40, 100, 100, 40.0}, Case{sqrt10to40, 0, 100, 10.0},
          Case{linear10to40, 50, 100, 25.0}, Case{linear10to40, 100, 100, 40.0}})
        EXPECT_DOUBLE_EQ(c.scalar.scale(c.value, 0, c.max), c.size) << c.value << " of " << c.max;
    // Log scaling compares ratios: 100 is one factor of 10 above 10 and one below 1000, so it lies
    // halfway and gets 10 + 30 / 2 = 25.
    EXPECT_DOUBLE_EQ(LogFontScalar(10, 40).scale(100, 10, 1000), 25.0);
}

// Counts of 0 everywhere, or below 0, size their words at the smallest font (they gave sizes that are not
// numbers, and a word of such a size took the process down when drawn).
TEST(CloudStyle, CountsOfZeroOrBelowTakeTheSmallestFont) {
    struct Case {
        const FontScalar& scalar;
        long value, min, max;
        double size;
    };
    const SqrtFontScalar sqrt10to40(10, 40);
    const LinearFontScalar linear10to40(10, 40);
    const LogFontScalar log10to40(10, 40);
    // A range of no width would divide zero by zero, and a bound of 0 has no logarithm, nor one of
    // -4 a real square root. The top of such a range must still get 40.
    for (const Case& c :
         {Case{sqrt10to40, 0, 0, 0, 10.0}, Case{linear10to40, 0, 0, 0, 10.0}, Case{log10to40, 0, 0, 0, 10.0},
          Case{sqrt10to40, -4, 0, 100, 10.0}, Case{sqrt10to40, -4, 0, -1, 10.0},
          Case{linear10to40, -4, 0, 100, 10.0}, Case{log10to40, -4, 0, 100, 10.0},
          Case{log10to40, 100, 0, 100, 40.0}, Case{sqrt10to40, 100, -4, 100, 40.0}})
        EXPECT_DOUBLE_EQ(c.scalar.scale(c.value, c.min, c.max), c.size)
            << c.value << " in " << c.min << ".." << c.max;
}

TEST(CloudStyle, AngleGeneratorsGiveTheirAnglesInTurnOrZero) {
    constexpr double pi = std::numbers::pi;
    auto three = AngleGenerator::angleGenerator();
    for (double expected : {pi / 2, 0.0, -pi / 2, pi / 2}) EXPECT_DOUBLE_EQ(three.next(), expected);

    // Both ends are included, so four angles lie 90 / 3 = 30 degrees apart. They come out from the
    // top down, in radians: 90, 60, 30, 0.
    const auto steps = AngleGenerator::angleGenerator(0.0, 90.0, 4).thetas();
    ASSERT_EQ(steps.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(steps[i], (90.0 - 30.0 * double(i)) * pi / 180, 1e-15);

    AngleGenerator plain;
    EXPECT_EQ(plain.next(), 0.0);
    EXPECT_EQ(plain.randomNext(), 0.0);
    EXPECT_DOUBLE_EQ(AngleGenerator::angleGenerator(45).next(), pi / 4);
}

TEST(CloudStyle, PalettesCycleAndWrapTheirIndex) {
    ColorPalette palette = ColorPalette::standard();
    const auto colors = palette.getColors();
    ASSERT_EQ(colors.size(), 7u);
    // The eighth call, i = 7, must give the first colour again.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(palette.next(), colors[i % 7]);
    EXPECT_EQ(palette.sentimentNext(6), cloudcolors::blue);
    EXPECT_EQ(palette.sentimentNext(7), cloudcolors::green) << "past the end wraps";
    ColorPalette clear;
    clear.colorPalette(2);
    EXPECT_EQ(clear.getColors(), (std::vector<CloudColor>{cloudcolors::clear, cloudcolors::clear}));
}
