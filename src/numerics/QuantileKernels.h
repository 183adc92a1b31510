#pragma once
// The two solvers of the quantile-regression problem min sum rho_tau(y_i - x_i b), rho_tau(u) = tau u for
// u >= 0 and (tau - 1) u below:
// - the Barrodale-Roberts simplex in the form adapted to regression quantiles (Koenker and d'Orey, Applied
//   Statistics algorithm 229), with confidence intervals by inverting the regression rank-score test
//   (Koenker 1994): each coefficient is moved away from its estimate from one breakpoint of the restricted
//   problem to the next until the test statistic reaches the critical value;
// - the Frisch-Newton interior-point method on the dual linear programme (Portnoy and Koenker 1997) with a
//   Mehrotra predictor-corrector step.
// Every array belongs to the caller and is reused across calls; nothing is allocated per iteration. The
// solvers themselves run on a fit context (FitLib::rqbr, FitLib::rqfnb, FitLib::lpfnb), which collects their
// messages. The symmetric rank-one update and the positive-definite solve follow the reference BLAS and
// LAPACK routines of those names; invalid arguments are reported to the log, never by ending the process.

#include <cstdint>

namespace norvatek {

// Exit codes of the simplex.
inline constexpr int RQBR_OK = 0;
inline constexpr int RQBR_NONUNIQUE = 1;
inline constexpr int RQBR_PREMATURE = 2;
inline constexpr int RQBR_MAXIT = 3;

// A Frisch-Newton iteration that ends without reaching the tolerance.
inline constexpr int RQFN_NO_CONVERGENCE = 33;

// a := alpha x x' + a on the "U" or "L" triangle of the column-major n x n a (leading dimension lda).
void DSYR(const char* uplo, std::int64_t n, double alpha, const double* x, std::int64_t incx, double* a,
          std::int64_t lda);
// Solves a X = b for the symmetric positive-definite column-major a; info 0, the order of the first leading
// minor that is not positive definite, or minus the position of an invalid argument.
void DPOSV(const char* uplo, std::int64_t n, std::int64_t nrhs, double* a, std::int64_t lda, double* b,
           std::int64_t ldb, std::int64_t* info);
// Machine constants: 1 the epsilon, 2 the smallest safe number, 3 its reciprocal.
double DMACH(int job);
// The report of an invalid argument (to the log).
void XERBLA(const char* routine, std::int64_t parameter);

}  // namespace norvatek
