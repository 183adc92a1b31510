#pragma once
// The data of the workspace's two charts, computed from the current rows: the scattergram of X against
// Y (ranges clipped to mean +- 4 standard deviations) and the histogram of H (one bar per distinct value
// up to 20 of them, otherwise bins of the Freedman-Diaconis width, trimmed to the 5-95 % positions
// when that gives more than 10 bars), with relative frequencies. A window draws them.
//
// Missing values ("." or the text of a missing number, and infinite values) are not values: they take no part in ranges,
// bins or frequencies, and a row whose X or Y is missing is not drawn. When the interquartile range is
// 0 although there are more than 20 distinct values, Sturges' number of bins over [min, max] is used.

#include "workspace/RowTable.h"

#include <string>
#include <utility>
#include <vector>

namespace norvatek {

class WorkspaceChartData {
public:
    // Recomputes everything; false (after the alert "Error reading test or selected data") when a
    // variable has no values, leaving what the earlier steps set. Throws platform::StopRequestedError when
    // the stop button is pressed while a computation runs.
    bool updateCharts(const RowTable& rows, const std::string& x, const std::string& y, const std::string& h);

    double scatterValueXMin = 0, scatterValueXMax = 0, scatterValueYMin = 0, scatterValueYMax = 0;
    double histogramValueMin = 0, histogramValueMax = 0, histogramValueYMin = 0, histogramValueYMax = 0;
    double histogramBin = 1.0;
    double numberOfPoints = 0;
    std::vector<std::string> histogramLabels;
    std::vector<std::pair<double, double>> dataForHistogram;  // (bar index, relative frequency)
    std::vector<std::pair<double, double>> dataForScattergram;
    // The points drawn: of the scattergram's points inside the axis ranges, the first in each cell of a
    // kScatterGrid x kScatterGrid grid over the ranges. Cells are about a marker wide, so the picture
    // is the one all points would give, and drawing a million rows takes as long as a few thousand.
    static constexpr std::size_t kScatterGrid = 160;
    std::vector<std::pair<double, double>> drawnScattergram;
    // How many points fell into the cell of each drawn point, in the same order.
    std::vector<std::size_t> drawnCounts;

    // How the scattergram shows where its points crowd: a drawn point is as strong (light and pure in its
    // colour) as its cell is full, on kDensityLevels steps from kFaintest for a cell of one point to full
    // strength for the fullest cell, by the logarithm of the count, once some cell is crowded; the markers
    // are the smaller the more points are drawn. The colours are opaque: markers of neighbouring cells
    // overlap, and overlapping translucent markers add up to full strength across the whole cloud, where
    // opaque ones keep each cell's own.
    static constexpr int kDensityLevels = 16;
    // The count from which a cell counts as crowded; below it in every cell, all points are full strength.
    static constexpr std::size_t kCrowdedCell = 4;
    // The strength of a lone point among crowded cells: faint, yet clearly seen.
    static constexpr double kFaintest = 0.35;
    int densityLevel(std::size_t drawn) const;
    double markerSize() const;
    // The strength of the points of a density level, from kFaintest to 1.
    static double levelStrength(int level);

    // The top of the histogram's frequency axis: a little above its largest bar, rounded up to 1, 2 or 5
    // tenths, hundredths, ..., and never above 1.
    double histogramAxisTop() const;

    // The bars of `values`: upper edges and labels (histogramBin, numberOfPoints, the value range set).
    void bins(std::vector<double> values);

private:
    void thinScattergram();

    // The largest count of a cell of the drawn points.
    std::size_t m_fullestCell = 0;

    std::vector<double> m_edges;
};

}  // namespace norvatek
