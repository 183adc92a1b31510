#pragma once
// The context a model fit runs on: the labels and response name its report uses and the output text it
// appends its report and messages to. One object serves one fit on one thread. The LINPACK and EISPACK
// routines the fits call (numerics/Linpack.h, numerics/Eispack.h) keep no state, so they are called
// directly rather than through handles. The quantile-regression solvers run as operations of the context
// (numerics/QuantileSimplex.cpp, numerics/QuantileInteriorPoint.cpp; their helpers and exit codes are in
// numerics/QuantileKernels.h), so that their messages go where the fit's do.

#include <fmt/printf.h>

#include <cstdint>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class FitLib {
public:
    FitLib() = default;

    // One label per fixed effect, in the order of the coefficients, and one per random effect.
    std::vector<std::string> fixedLabels;
    std::vector<std::string> randomLabels;
    std::string responseName;
    // The caller's output text; may be null (the quantile-regression fits run without one).
    std::shared_ptr<std::string> output;

    // Appends text to the output. Without an output text the message goes to the system log instead, so
    // that a fit's error messages are never lost; the fit goes on either way.
    void append(std::string_view text);

    // append(fmt::sprintf(format, args...)), for the printf-style texts of the fits.
    template <typename... Args>
    void appendFormat(const char* format, const Args&... args) {
        append(fmt::sprintf(format, args...));
    }

    // ---- Quantile regression: min sum rho_tau(y_i - x_i b) --------------------------------------------
    // The Barrodale-Roberts simplex with rank-inversion confidence intervals. x: n x p, row-major. Work
    // arrays: s (n), wa ((n + 5)(p + 4)), wb (n), sol ((p + 3) x 2), dsol (n x 2; its first column the rank
    // scores), h (p x 2). qn (p): scales of the rank test. ci and tnmat (4 x p, row-major) receive the
    // interval end points and their statistics when ci1 is non-zero (they may be null otherwise). Appends
    // the iteration-limit line. Returns RQBR_OK, RQBR_NONUNIQUE, RQBR_PREMATURE or RQBR_MAXIT.
    int rqbr(std::int64_t n, std::int64_t p, const double* x, const double* y, double tau, double tol, double* coeff,
             double* resid, std::int64_t* s, double* wa, double* wb, double* sol, double* dsol, std::int64_t* h,
             const double* qn, double cutoff, double* ci, double* tnmat, double big, std::int64_t rmax,
             std::int64_t ci1);
    // The Frisch-Newton interior point on the dual. a: the p x n regressors as p runs of n values; y: the
    // response (n); rhs: tau A 1 (p); d, u: n values (u = 1); wn: at least 9 n values (its first n the
    // residuals on return, from tau at the start); wp: at least p (p + 3) values (its first p the
    // coefficients on return); nit: iterations, corrector steps, n. Splits the work arrays for lpfnb and
    // returns its result: 0, RQFN_NO_CONVERGENCE after 50 iterations with the gap above eps, or the code of
    // a failed solve.
    int rqfnb(std::int64_t n, std::int64_t p, const double* a, const double* y, const double* rhs, double* d,
              double* u, double beta, double eps, double* wn, double* wp, std::int64_t* nit, std::int64_t* info);
    // The iteration itself on the split vectors (x, s, z, w, dx, ds, dz, dw, dr: n values; y, dy, rhs: p;
    // ada: p x p), with c the response and b the right-hand side.
    int lpfnb(std::int64_t n, std::int64_t p, const double* a, const double* c, const double* b, double* d, double* u,
              double beta, double eps, double* x, double* s, double* y, double* z, double* w, double* dx, double* ds,
              double* dy, double* dz, double* dw, double* dr, double* rhs, double* ada, std::int64_t* nit,
              std::int64_t* info);
    // b <- (A D A')^-1 b for A as p runs of n values; ada (p x p) receives A D A' (or its Cholesky factor).
    // 0, or the code of the failed fallback solve.
    int stepy(std::int64_t n, std::int64_t p, const double* a, const double* d, double* b, double* ada,
              std::int64_t* info);
};

}  // namespace norvatek
