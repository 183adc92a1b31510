#pragma once
// The entry of the generalized additive and linear model fitter: from the model data (one column per
// label, each with its role) to the model columns, the fit by local scoring, the fit summary and the
// plotting tables, all written into one output text. The work arrays of a fit come from the scratch
// vector.

#include <cstdint>
#include <string>
#include <vector>

#include "mixed/AdditiveFit.h"

namespace norvatek::additive {

// Sizes of a fit's workspace for n observations, m data columns, p model columns and q smooth terms:
// the general work array, the doubles (G) and integers (I) the arrays take, and the two reservations
// (J integer-sized, then H double slots).
struct WorkspaceSizes {
    Int wlen = 0, G = 0, I = 0, J = 0, H = 0;
};
WorkspaceSizes additive_workspace(Int n, Int m, Int p, Int q);

// Everything one fit works on, as the set-up, the driver and the reports share it. Arrays point into the
// scratch vector; column and term numbers in them count from 1.
struct AdditiveState {
    Int n = 0, m = 0, p = 0, q = 0;
    const double* data = nullptr;  // n x m, missing values as kMissingCode
    double* X = nullptr;           // n x p model columns
    double *y = nullptr, *den = nullptr, *w = nullptr;
    double *spar = nullptr, *z = nullptr, *ww = nullptr, *mu = nullptr, *eta = nullptr, *beta = nullptr,
           *term_df = nullptr, *df = nullptr, *cov = nullptr, *var = nullptr, *S = nullptr, *linfit = nullptr,
           *qr = nullptr, *qraux = nullptr, *factors = nullptr, *work = nullptr;
    Int *perm = nullptr, *term_column = nullptr, *term_count = nullptr, *termvar = nullptr, *match = nullptr,
        *jpvt = nullptr, *censor_codes = nullptr, *column_role = nullptr, *term_type = nullptr, *sort_index = nullptr;
    Int modelColumns = 0, responseColumn = 0, denominatorColumn = 0;
    double tol = 0.0, bftol = 0.0;
    Int maxit = 0, bfmaxit = 0;
    ScoringResult fit;
    double interceptCoefficient = 0.0;
    // Labels of the data columns whose model column was left out as exactly collinear with earlier ones.
    std::vector<std::string> omitted;
    // Per model column: the level of its factor that an indicator column stands for (2 .. L), 0 for the
    // other columns. It goes with the column when an aliased column before it is left out.
    std::vector<Int> level;
};

// The labels of the fit: the data columns' labels, the term labels (rewritten per model column: "linear",
// two blanks for a smooth term, "Level k:" for the indicator of level k, "missing") and the report labels.
struct AdditiveLabels {
    std::vector<std::string> columns;
    std::vector<std::string> terms;
    std::vector<std::string> report;
};

// Result of a fit the user stopped (the report says so).
inline constexpr Int kFitStopped = -2;

// One fit: 0 when it ran to the end, -1 when it was refused (after its alert or message), kFitStopped. data is n x m
// column-major with missing values as kMissingCode.
Int additive_model_fit(AdditiveFitContext& ctx, const RoleMap& roles, Int n, Int m, Int p, Int q,
                       const double* data, AdditiveLabels& labels, std::string& output);

// The set-up: roles, response, weights, denominators, censoring codes and model columns; 0 or -1.
Int setup_model_input(AdditiveFitContext& ctx, const RoleMap& roles, AdditiveState& s, AdditiveLabels& labels,
                      std::string& output);

// Sorts x(a..b) (1-based) ascending and applies the same exchanges to index.
void quick_sort_with_index(double* x, Int* index, Int a, Int b);

// The fit summary (replacing nothing the set-up wrote) and the two plotting tables.
Int print_fit_summary(const AdditiveFitContext& ctx, AdditiveState& s, const AdditiveLabels& labels,
                      std::string& output);
void print_plotting_info(const AdditiveFitContext& ctx, const AdditiveState& s, const AdditiveLabels& labels,
                         std::string& output);
void print_plot_coordinates(const AdditiveFitContext& ctx, const AdditiveState& s, const AdditiveLabels& labels,
                            std::string& output);
// P(chi-square with df degrees of freedom <= x), for any df > 0.
double chi_square_cdf(double x, double df);

}  // namespace norvatek::additive
