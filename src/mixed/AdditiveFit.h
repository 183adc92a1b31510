#pragma once
// The generalized additive and linear model fitter (Hastie and Tibshirani, "Generalized Additive Models",
// Chapman and Hall 1990): local scoring, an iteratively reweighted backfitting of linear columns and
// cubic smoothing-spline terms under a family and link, or the proportional-hazards model.
//
// The model columns X (n x p, column-major) hold the linear columns, the factor indicators, the variables
// of the smooth terms and, last, the intercept column when one is fitted. Arrays hold their elements from
// the first one; term and column numbers (termvar, jpvt, match) count from 1, as the descriptions do.
// Missing values of the fitter's input are marked by kMissingCode, not by NaN.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "matrix/LimitedPivotQR.h"
#include "mixed/BSplines.h"
#include "mixed/ScratchVector.h"

namespace norvatek::additive {

using Int = std::int64_t;

inline constexpr double kMissingCode = 99999.0;

// Role of a column of the model data: "response", "predictor", "factor", "denominator", "weight" or
// "censor", and its degrees of freedom (a predictor: 1 linear, 2 or more smooth, 0 left out; a factor:
// the model columns it makes).
struct Role {
    std::string mode;
    Int df = 0;
};
// The roles by column label, in the order the front filled them.
class RoleMap {
public:
    void set(const std::string& label, Role role);
    const Role* find(const std::string& label) const;
    const std::vector<std::pair<std::string, Role>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, Role>> m_entries;
};

// The numbers of a finished fit, for callers that want more than the report.
struct AdditiveResult {
    std::vector<double> eta, mu, beta, cov, spar, df;  // cov p x p unscaled; df achieved, in the roles' scale
    double dev0 = 0.0, dev = 0.0, scale = 0.0;
    Int iter = 0;
    bool converged = true;  // false when the outer iterations reached their limit first
};

// What every routine of one fit reads: the control values, the family, the link and the intercept request,
// the work store and the B-spline state remembered between calls. Trace lines of the outer iterations go
// to the system log.
struct AdditiveFitContext {
    Int maxIteration1 = 0;     // outer iterations of local scoring
    Int maxIteration2 = 0;     // backfitting sweeps per call
    double threshold1 = 0.0;   // local scoring tolerance
    double threshold2 = 0.0;   // backfitting tolerance
    std::string family, link;
    bool intercept = false;
    mixedfit::ScratchVector* scratch = &mixedfit::ScratchVector::current();
    // Raise the store's capacity to the fit before reserving (off: the capacity is a hard limit).
    bool growScratch = true;
    BsplineState bspline;
    // Filled at the end of a fit when not null.
    AdditiveResult* result = nullptr;
    // Set when a refusal of the fit has shown its alert: the run then shows no second one.
    bool alerted = false;
};

// ---- Backfitting and weighted least squares --------------------------------------------------------

// Sum w (a - b)^2 / sum w, 0 when sum w <= 0.
double weighted_msd(Int n, const double* a, const double* b, const double* w);
// The least-squares decomposition that keeps the earlier of two aliased columns (matrix/LimitedPivotQR.h).
using ::norvatek::aliased_columns;
using ::norvatek::qr_limited_pivot;
using ::norvatek::qr_move_column;

// The backfitting state of one outer iteration.
struct BackfitArrays {
    const double* X = nullptr;  // n x p
    const double* z = nullptr;
    const double* ww = nullptr;
    const Int* termvar = nullptr;  // q
    double* spar = nullptr;        // q
    double* df = nullptr;          // q
    const Int* match = nullptr;    // n x q
    const Int* nu = nullptr;       // q
    double* linfit = nullptr;      // n
    double* S = nullptr;           // n x q
    double* eta = nullptr;         // n
    double* beta = nullptr;        // p
    double* factors = nullptr;     // per term, the variance factors of its nu + 1 distinct values, term after term
    double* qr = nullptr;          // n x p
    double* qraux = nullptr;       // p
    Int* jpvt = nullptr;           // p
    Int rank = 0;
    double* work = nullptr;  // backfit_work_size(n, p, nu) doubles
};
// Doubles of work backfit needs, and the room of the variance factors (sum of nu + 1).
Int backfit_work_size(Int n, Int p, Int q, const Int* nu);
Int backfit_factor_size(Int q, const Int* nu);
// Sweeps until the smooth functions settle (crit <= tol) or maxit sweeps; iters out.
void backfit(AdditiveFitContext& ctx, Int n, Int p, Int q, BackfitArrays& a, double tol, Int maxit, Int& iters);

// ---- Local scoring -----------------------------------------------------------------------------------

struct ScoringResult {
    double dev0 = 0.0, dev = 0.0, scale = 0.0;
    Int iter = 0, bfiter = 0;
    // False when the iteration limit came first: the deviance was still moving by more than the tolerance,
    // or (a model without smooth terms) the coefficients by more than 1e-8 of their size.
    bool converged = true;
    bool stopped = false;  // the user asked to stop: the outputs are those of the last finished iteration
    // What the family's means must be, when a step could not be brought back there however far it was
    // shortened: no fit.
    const char* invalidMeans = nullptr;
    // The Poisson model with the identity link: the fitted means at 0 (zero counts whose means the optimum
    // puts at the edge of those the family admits). The coefficients' covariance is then that with these
    // means held at 0, and a variance may be 0.
    Int meansAtZero = 0;
};
// Everything local scoring reads and writes; the Cox arrays are used for the family "cox" only.
struct ScoringArrays {
    BackfitArrays b;
    const double* y = nullptr;
    const double* w = nullptr;
    const double* den = nullptr;
    double* z = nullptr;
    double* ww = nullptr;
    double* mu = nullptr;
    double* cov = nullptr;  // p x p
    double* var = nullptr;  // n x q: the pointwise variance factor of each smooth term
    const Int* delta = nullptr;  // Cox: event indicators, observations sorted by time
};
// The fit; maxit becomes 1 for "gaussian" with "identity". Writes the result and every array.
ScoringResult local_scoring(AdditiveFitContext& ctx, Int n, Int p, Int q, ScoringArrays& a, Int maxit, Int bfmaxit,
                            double tol, double bftol);
// Solves T X = B in place for the upper triangular k x k T; info 0 or the first zero diagonal.
void upper_tri_inverse(const double* T, Int ldt, Int k, double* B, Int ldb, Int ncolB, Int& info);

}  // namespace norvatek::additive
