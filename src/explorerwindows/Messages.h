#pragma once
// The texts the distribution explorer shows.

namespace norvatek::explorermsg {

// Low end of the interval above its high end.
inline constexpr const char* kBadInputTitle = "Bad Imput values";
inline constexpr const char* kBadInputText = "Low input Value must be less than Upper input value";
inline constexpr const char* kOk = "Ok";
// The fields of the interval and of the plotted range, as a field that holds no number is named.
inline constexpr const char* kLowField = "Low x";
inline constexpr const char* kHighField = "High x";
inline constexpr const char* kPlotFromField = "Plot from";
inline constexpr const char* kPlotToField = "Plot to";

// printf-style formats.
inline constexpr const char* kProbabilityLine = "P( %.3f <= X<= %.3f) = %.3f";
inline constexpr const char* kFormHeading = "Input Parameters for: %1";
inline constexpr const char* kDistributionLabel = "%1 Distribution";

// Graph, axis and plot titles.
inline constexpr const char* kVariableX = "Variable X";
inline constexpr const char* kProbabilityDensity = "Probability Density";
inline constexpr const char* kCumulativeDensity = "Cumulative Density";
inline constexpr const char* kMassDensity = "Mass Density";
inline constexpr const char* kCumulativeMass = "Cumulative Mass";

}  // namespace norvatek::explorermsg
