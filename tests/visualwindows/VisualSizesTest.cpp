// The visual windows' sizes without a window: clouds by kind and canvas width, tag fonts by index and the
// network's nodes by name length.

#include "visualwindows/VisualSizes.h"

#include <gtest/gtest.h>

using namespace norvatek::visual;

TEST(VisualSizes, CloudsByKindAndCanvasWidth) {
    EXPECT_EQ(cloudKindNamed("Circular"), CloudKind::Circular);
    EXPECT_EQ(cloudKindNamed("Rectangular"), CloudKind::Rectangular);
    EXPECT_EQ(cloudKindNamed("Helix"), CloudKind::Helix);
    EXPECT_EQ(cloudKindNamed("circular"), std::nullopt);
    struct Case {
        CloudKind kind;
        double width, side;
    };
    for (const Case& c : {Case{CloudKind::Circular, 800, 600}, Case{CloudKind::Rectangular, 800, 450},
                          Case{CloudKind::Circular, 300, 300}, Case{CloudKind::Helix, 800, 800}})
        EXPECT_EQ(cloudSide(c.kind, c.width), c.side) << c.width;
}

TEST(VisualSizes, TagFontsRepeatEverySevenAndNodesGrowWithTheirNames) {
    EXPECT_EQ(tagPointSize(0), 34);
    EXPECT_EQ(tagPointSize(6), 10);
    EXPECT_EQ(tagPointSize(7), 34);
    EXPECT_EQ(tagPointSize(-1), 10);

    EXPECT_EQ(rootRadius(3), 10.0);
    EXPECT_EQ(rootRadius(12), 12.0);
    EXPECT_EQ(sphereRadius(1, 0), 1.0);
    EXPECT_EQ(sphereRadius(9, 0), 3.0);  // a long name stops growing the sphere
    EXPECT_EQ(sphereRadius(9, 4), 4.0);
    EXPECT_EQ(planeWidth(9, 0), 10.0);
    EXPECT_EQ(planeWidth(2, 8), 8.0);
}
