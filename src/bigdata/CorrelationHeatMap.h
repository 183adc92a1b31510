#pragma once
// The heat-map chart of a correlation matrix, as a description that a plotting layer can draw: an XY graph
// titled "Correlation matrix heat map" with the attribute names as the labels of both axes (reversed on
// the y axis), white text and lines. The builder sets up the graph, its plot space and its two axes; the
// matrix's values feed no plot of it.

#include <cstdint>
#include <string>
#include <vector>

namespace norvatek {

struct ChartTextStyle {
    std::string color;
    double fontSize = 0;
};

struct ChartLineStyle {
    std::string color;
    double width = 0;
};

struct ChartRange {
    double location = 0;
    double length = 0;
};

struct ChartAxis {
    std::string title;
    double titleLocation = 0;  // where along the axis the title stands
    double titleOffset = 0;
    double majorIntervalLength = 0;
    double orthogonalCoordinate = 0;  // where the axis crosses the other one
    long minorTicksPerInterval = 0;
    double majorTickLength = 0;
    bool majorTickLines = true;
    bool minorTickLines = true;
    ChartLineStyle axisLine;
    ChartTextStyle labelStyle;
    double labelRotation = 0;  // radians
    bool automaticLabels = true;
    std::vector<std::string> labels;  // the custom labels, in axis order
};

struct HeatMapChart {
    double width = 0;  // the hosting view's frame
    double height = 0;
    std::string title;
    ChartTextStyle textStyle;
    ChartLineStyle lineStyle;
    ChartRange xRange;
    ChartRange yRange;
    ChartAxis x;
    ChartAxis y;
    // Counts the requests to reload the data, as a drawing layer would see them.
    std::uint64_t reloads = 0;
};

}  // namespace norvatek
