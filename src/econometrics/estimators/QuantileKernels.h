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
// symmetric rank-one update and the positive-definite solve follow the reference BLAS and LAPACK routines
// of those names; invalid arguments are reported to the log, never by ending the process.

#include <cstdint>
#include <string>

namespace norvatek {

// Exit codes of the simplex.
inline constexpr int RQBR_OK = 0;
inline constexpr int RQBR_NONUNIQUE = 1;
inline constexpr int RQBR_PREMATURE = 2;
inline constexpr int RQBR_MAXIT = 3;

// The simplex fit. x: n x p, row-major (x[i p + j] is regressor j of observation i). Work arrays: s (n),
// wa ((n + 5)(p + 4)), wb (n), sol ((p + 3) x 2), dsol (n x 2; its first column the rank scores), h (p x 2).
// qn (p): scales of the rank test. ci and tnmat (4 x p, row-major) receive the interval end points and
// their statistics when ci1 is non-zero (they may be null otherwise). `messages` gets the iteration-limit
// line. Returns one of the exit codes.
int rqbr(std::int64_t n, std::int64_t p, const double* x, const double* y, double tau, double tol, double* coeff,
         double* resid, std::int64_t* s, double* wa, double* wb, double* sol, double* dsol, std::int64_t* h,
         const double* qn, double cutoff, double* ci, double* tnmat, double big, std::int64_t rmax,
         std::int64_t ci1, std::string* messages = nullptr);

// A Frisch-Newton iteration that ends without reaching the tolerance.
inline constexpr int RQFN_NO_CONVERGENCE = 33;

// The interior-point fit. a: the p x n regressors as p runs of n values; y: the response (n); rhs: tau A 1
// (p); d, u: n values (u = 1); wn: at least 9 n values (its first n the residuals on return, from tau at
// the start); wp: at least p (p + 3) values (its first p the coefficients on return); nit: iterations,
// corrector steps, n. Returns 0, RQFN_NO_CONVERGENCE after 50 iterations with the gap above eps, or the
// code of a failed solve.
int rqfnb(std::int64_t n, std::int64_t p, const double* a, const double* y, const double* rhs, double* d, double* u,
          double beta, double eps, double* wn, double* wp, std::int64_t* nit, std::int64_t* info,
          std::string* messages = nullptr);

// a := alpha x x' + a on the "U" or "L" triangle of the column-major n x n a (leading dimension lda).
void DSYR(const char* uplo, std::int64_t n, double alpha, const double* x, std::int64_t incx, double* a,
          std::int64_t lda);
// Solves a X = b for the symmetric positive-definite column-major a; info 0, the order of the first leading
// minor that is not positive definite, or minus the position of an invalid argument.
void DPOSV(const char* uplo, std::int64_t n, std::int64_t nrhs, double* a, std::int64_t lda, double* b,
           std::int64_t ldb, std::int64_t* info);
// b <- (A D A')^-1 b for A as p runs of n values; ada (p x p) receives A D A' (or its Cholesky factor).
// 0, or the code of the failed fallback solve.
int stepy(std::int64_t n, std::int64_t p, const double* a, const double* d, double* b, double* ada,
          std::int64_t* info, std::string* messages = nullptr);
// Machine constants: 1 the epsilon, 2 the smallest safe number, 3 its reciprocal.
double DMACH(int job);
// The report of an invalid argument (to the log).
void XERBLA(const char* routine, std::int64_t parameter);

}  // namespace norvatek
