#pragma once
// The distribution explorer's charts without their widgets: the eight plots by identifier, the value a
// plot answers for a record, the density chart's y range and the whole numbers labelled on the x axis.
// The explorer pane (app/explorer) draws from these.

#include "distributions/ZoridStatDistributions.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace norvatek::explorer {

// A plot: the density or mass (cumulative or not) over its points; an "...UnderCurve" plot repeats it
// inside the interval [low, high] and is 0 outside.
struct PlotKind {
    const char* identifier;
    bool cumulative;
    bool underCurve;
};

// The plot of that identifier ("ProbabilityDensity", "MassDensityUnderCurve", ...), or null.
const PlotKind* plotKindNamed(std::string_view identifier);

// Field 0 of a record is its x, any other field its y (0 outside [low, high] for an "...UnderCurve"
// plot); nothing for a record beyond the points.
std::optional<double> plotValue(const PlotKind& kind, const std::vector<ChartPoint>& points, int field,
                                int recordIndex, double low, double high);

// The y range of the density charts over the finite y of the points: from the lowest (raised to 0 when
// above it) to the highest (lowered to 3 when above it); nothing without a finite point.
struct YRange {
    double low;
    double high;
};
std::optional<YRange> densityYRange(const std::vector<ChartPoint>& points);

// The whole numbers labelled on an x axis over [low, high]: every one from the integer part of low to
// that of high when they are at most kMostAxisLabels, else the multiples of the smallest step of 1, 2
// or 5 times a power of ten that keeps them within that count.
inline constexpr std::size_t kMostAxisLabels = 21;
std::vector<double> axisWholeNumbers(double low, double high);

}  // namespace norvatek::explorer
