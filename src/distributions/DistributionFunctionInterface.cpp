// The distribution functions the estimators and the Tukey comparison ask the distribution object for:
// thin calls into the p-value layer (one per call, discarded after it), the distribution records and
// the special functions, with one convention: NA for arguments out of range or a library error, never
// an alert. A few bridges to the rank-1 update and the Cholesky solve serve the interior-point kernels.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "distributions/Messages.h"
#include "distributions/ZoridStatDistributions.h"
#include "matrix/Matrix.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "numerics/AppliedStatistics.h"
#include "numerics/ClassicalTests.h"
#include "numerics/DistributionObjects.h"
#include "numerics/FitLib.h"
#include "numerics/NumericsError.h"
#include "numerics/PValueCalculator.h"
#include "numerics/QuantileKernels.h"
#include "numerics/specfun.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

// Econometrics error codes of a failed solve.
constexpr int kDataError = 2;
// dposv stores this in info when the solve throws, and stepy_ returns it. It is a fixed code,
// unlike LAPACK's info, which gives the order of the failing leading minor.
constexpr int kNotPositiveDefinite = 45;

// Each wrapper gets its own temporary, so nothing held in a calculator can carry over from one
// call to the next.
PValueCalculator calculator() {
    return {};
}

// Anything not starting with L or l counts as upper, including a null pointer and an empty string.
// The cast is needed because toupper is undefined for negative char values.
bool upperTriangle(const char* uplo) {
    return uplo == nullptr || std::toupper(static_cast<unsigned char>(uplo[0])) != 'L';
}

}  // namespace

// ---- Normal
// ------------------------------------------------------------------------------------------------

double ZoridStatDistributions::normal_cdf(double z) const {
    return calculator().normal_cdf(z);
}
double ZoridStatDistributions::normal_pdf(double z) const {
    return calculator().normal_pdf(z);
}
double ZoridStatDistributions::log_normal_pdf(double z) const {
    return calculator().log_normal_pdf(z);
}
double ZoridStatDistributions::normal_cdf_comp(double z) const {
    return calculator().normal_cdf_comp(z);
}
double ZoridStatDistributions::normal_cdf_inverse(double p) const {
    return calculator().normal_cdf_inverse(p);
}
double ZoridStatDistributions::normal_critval(double a) const {
    return calculator().normal_critval(a);
}
double ZoridStatDistributions::normal_pvalue_1(double z) const {
    return calculator().normal_pvalue_1(z);
}
double ZoridStatDistributions::normal_pvalue_2(double z) const {
    return calculator().normal_pvalue_2(z);
}
int ZoridStatDistributions::normal_pdf_array(double* x, long n) const {
    return calculator().normal_pdf_array(x, n);
}

// Reports bad arguments by throwing NumericsError instead of returning NA, and writes quant only
// on the last line, so a refused call leaves the caller's value as it was.
void ZoridStatDistributions::normalQuantile(double mean, double sd, double pval, double& quant) const {
    const Normaldist checked(mean, sd);  // refuses sd <= 0 with its own text
    // Written as a negated range test so that a NaN pval is refused too. The ends 0 and 1 are
    // excluded because their quantiles are infinite.
    if (!(pval > 0.0 && pval < 1.0)) numericsFail(distmsg::kBadPNormal);
    // Solves 0.5 erfc(-(x - mu) / (sqrt(2) sig)) = pval for x. At pval 0.5 inverfc(1) is 0 and the
    // result is the mean; at 0.975 inverfc(1.95) is about -1.386, giving the mean plus 1.96 sd.
    quant = checked.mu - std::numbers::sqrt2 * checked.sig * inverfc(2.0 * pval);
}

double ZoridStatDistributions::invmills(double x) const {
    return calculator().invmills(x);
}
double ZoridStatDistributions::bvnorm_cdf(double rho, double a, double b) const {
    return calculator().bvnorm_cdf(rho, a, b);
}

// ---- Student t
// ---------------------------------------------------------------------------------------------

double ZoridStatDistributions::student_cdf(long df, double t) const {
    // The calculator takes real degrees of freedom while this interface takes whole ones, hence
    // the cast here and in the wrappers below that have a long df.
    return calculator().student_cdf(static_cast<double>(df), t);
}
double ZoridStatDistributions::student_pdf(double df, double t) const {
    return calculator().student_pdf(df, t);
}
int ZoridStatDistributions::student_pdf_array(double df, double* x, double count) const {
    // The count arrives as a double. It is tested before the cast because converting NaN or
    // infinity to long is undefined; those and negative counts become 0, and 10.7 becomes 10.
    const long n = std::isfinite(count) && count > 0.0 ? static_cast<long>(count) : 0;
    return calculator().student_pdf_array(x, n, df);
}
// Despite its name this returns the calculator's student_cdf_comp, a tail probability and not a
// density.
double ZoridStatDistributions::student_pdf_comp(long df, double t) const {
    return calculator().student_cdf_comp(static_cast<double>(df), t);
}
double ZoridStatDistributions::student_cdf_inverse(long df, double p) const {
    return calculator().student_cdf_inverse(static_cast<double>(df), p);
}
double ZoridStatDistributions::student_critval(long df, double a) const {
    return calculator().student_critval(static_cast<double>(df), a);
}
double ZoridStatDistributions::student_pvalue_1(long df, double t) const {
    return calculator().student_pvalue_1(static_cast<double>(df), t);
}
double ZoridStatDistributions::student_pvalue_2(long df, double t) const {
    return calculator().student_pvalue_2(static_cast<double>(df), t);
}
double ZoridStatDistributions::tcrit95(long df) const {
    return calculator().tcrit95(df);
}
double ZoridStatDistributions::rhocrit95(long n) const {
    return calculator().rhocrit95(n);
}
// Goes straight to the Applied Statistics routine for the probability integral of the studentized
// range, past the calculator. q is the range statistic and size the number of means compared.
double ZoridStatDistributions::studentMultipleSample(double q, double df, double size) const {
    return as::prtrng(q, df, size);
}

// ---- Binomial
// ----------------------------------------------------------------------------------------------

double ZoridStatDistributions::binomial_cdf(double p, long n, long k) const {
    // The argument order changes here: p comes first in this interface and last in the calculator.
    // Numbers convert implicitly between long and double, so a mix-up would compile and merely
    // truncate p to 0 or 1.
    return calculator().binomial_cdf(n, k, p);
}
double ZoridStatDistributions::binomial_cdf_comp(double p, long n, long k) const {
    return calculator().binomial_cdf_comp(n, k, p);
}
double ZoridStatDistributions::binomial_pmf(double p, long n, long k) const {
    return calculator().binomial_pmf(n, k, p);
}
int ZoridStatDistributions::binomial_pmf_array(double p, long n, double* x, long count) const {
    return calculator().binomial_pmf_array(n, x, count, p);
}
// Already in the calculator's order, unlike the binomial functions above.
double ZoridStatDistributions::binomial_cdf_inverse(long n, long k, double probability) const {
    return calculator().binomial_cdf_inverse(n, k, probability);
}
// Here p goes second, between n and a, and not last as in the cdf and pmf calls.
double ZoridStatDistributions::binomial_critval(double p, long n, double a) const {
    return calculator().binomial_critval(n, p, a);
}

// ---- Chi-square
// --------------------------------------------------------------------------------------------

// Through the chi-square record (the regularized incomplete gamma functions at df/2, x/2); the right
// tail is Q itself, so small p-values keep their digits.
double ZoridStatDistributions::chisq_cdf(double df, double x) const {
    // The negated comparisons also reject NaN, and the tests against NA keep a missing-value
    // marker from being used as a number. x = 0 is allowed, df = 0 is not.
    if (!(df > 0.0) || !(x >= 0.0) || df == NA || x == NA) return NA;
    try {
        // The record is local, so its work state is not shared between calls. It is built inside
        // the try so that a NumericsError from the constructor ends as NA just like one from cdf;
        // other exceptions pass through.
        Chisqdist record(df);
        return record.cdf(x);
    } catch (const NumericsError&) {
        return NA;
    }
}
double ZoridStatDistributions::chisq_cdf_comp(double df, double x) const {
    if (!(df > 0.0) || !(x >= 0.0) || df == NA || x == NA) return NA;
    try {
        Chisqdist record(df);
        // With df = 2 the tail is exp(-x/2), so x = 100 gives about 1.9e-22, where 1 - chisq_cdf
        // would round to 0.
        return record.gammq(0.5 * df, 0.5 * x);
    } catch (const NumericsError&) {
        return NA;
    }
}
// df is whole from here on, while the two functions above take a real one. A fractional df passed
// to these is cut silently, 2.7 to 2.
double ZoridStatDistributions::chisq_pdf(long df, double x) const {
    return calculator().chisq_pdf(df, x);
}
int ZoridStatDistributions::chisq_pdf_array(long df, double* x, long n) const {
    return calculator().chisq_pdf_array(df, x, n);
}
double ZoridStatDistributions::chisq_critval(long df, double a) const {
    return calculator().chisq_critval(df, a);
}
double ZoridStatDistributions::chisq_cdf_inverse(long df, double p) const {
    return calculator().chisq_cdf_inverse(df, p);
}

// ---- F
// -----------------------------------------------------------------------------------------------------

double ZoridStatDistributions::snedecor_cdf(long dfn, long dfd, double x) const {
    // Both degrees of freedom are long, so the compiler cannot notice a swap. Every wrapper in
    // this group keeps dfn before dfd, as the calculator does.
    return calculator().snedecor_cdf(dfn, dfd, x);
}
double ZoridStatDistributions::snedecor_cdf_comp(long dfn, long dfd, double x) const {
    return calculator().snedecor_cdf_comp(dfn, dfd, x);
}
double ZoridStatDistributions::snedecor_critval(long dfn, long dfd, double a) const {
    return calculator().snedecor_critval(dfn, dfd, a);
}
double ZoridStatDistributions::snedecor_cdf_inverse(long dfn, long dfd, double p) const {
    return calculator().snedecor_cdf_inverse(dfn, dfd, p);
}
double ZoridStatDistributions::snedecor_pdf(long dfn, long dfd, double x) const {
    return calculator().snedecor_pdf(dfn, dfd, x);
}
int ZoridStatDistributions::snedecor_pdf_array(long dfn, long dfd, double* x, long n) const {
    return calculator().snedecor_pdf_array(dfn, dfd, x, n);
}
double ZoridStatDistributions::Binv(double p, double q) const {
    return calculator().Binv(p, q);
}

// ---- Gamma
// -------------------------------------------------------------------------------------------------

double ZoridStatDistributions::gamma_cdf(double s1, double s2, double x, int control) const {
    // control moves from last place to first. It is an int among doubles, so passing the arguments
    // straight through would compile with control and s1 exchanged by conversion.
    return calculator().gamma_cdf(control, s1, s2, x);
}
double ZoridStatDistributions::gamma_cdf_comp(double s1, double s2, double x, int control) const {
    return calculator().gamma_cdf_comp(control, s1, s2, x);
}
double ZoridStatDistributions::gamma_cdf_inverse(double shape, double scale, double p) const {
    return calculator().gamma_cdf_inverse(shape, scale, p);
}
double ZoridStatDistributions::gamma_pdf(double shape, double scale, double x) const {
    return calculator().gamma_pdf(shape, scale, x);
}
// The array form puts the buffer and its length before the parameters, the reverse of this
// interface.
int ZoridStatDistributions::gamma_pdf_array(double shape, double scale, double* x, long n) const {
    return calculator().gamma_pdf_array(x, n, shape, scale);
}

// ---- Poisson
// -----------------------------------------------------------------------------------------------

double ZoridStatDistributions::poisson_cdf(double lambda, long k) const {
    // lambda and k change places for the cdf, its complement and the pmf. Left in this interface's
    // order, lambda 2.5 would be converted to a count of 2 without an error.
    return calculator().poisson_cdf(k, lambda);
}
double ZoridStatDistributions::poisson_cdf_comp(double lambda, long k) const {
    return calculator().poisson_cdf_comp(k, lambda);
}
double ZoridStatDistributions::poisson_pmf(double lambda, long k) const {
    return calculator().poisson_pmf(k, lambda);
}
int ZoridStatDistributions::poisson_pmf_array(double lambda, double* x, long n) const {
    return calculator().poisson_pmf_array(x, n, lambda);
}
// No swap here: lambda is first on both sides.
double ZoridStatDistributions::poisson_critval(double lambda, double a) const {
    return calculator().poisson_critval(lambda, a);
}
double ZoridStatDistributions::poisson_cdf_inverse(long k, double p) const {
    return calculator().poisson_cdf_inverse(k, p);
}

// ---- Weibull
// -----------------------------------------------------------------------------------------------

double ZoridStatDistributions::weibull_cdf(double k, double l, double x) const {
    // k and l are both double and keep their order in all the Weibull calls; only the array form
    // moves x and n to the front.
    return calculator().weibull_cdf(k, l, x);
}
double ZoridStatDistributions::weibull_cdf_comp(double k, double l, double x) const {
    return calculator().weibull_cdf_comp(k, l, x);
}
double ZoridStatDistributions::weibull_critval(double k, double l, double p) const {
    return calculator().weibull_critval(k, l, p);
}
double ZoridStatDistributions::weibull_pdf(double k, double l, double x) const {
    return calculator().weibull_pdf(k, l, x);
}
int ZoridStatDistributions::weibull_pdf_array(double k, double l, double* x, long n) const {
    return calculator().weibull_pdf_array(x, n, k, l);
}

// ---- Generalized error distribution
// -------------------------------------------------------------------------

double ZoridStatDistributions::GED_pdf(double nu, double x) const {
    return calculator().GED_pdf(nu, x);
}
// nu goes last here, whereas the scalar GED functions take it first.
int ZoridStatDistributions::GED_pdf_array(double nu, double* x, long n) const {
    return calculator().GED_pdf_array(x, n, nu);
}
double ZoridStatDistributions::GED_cdf(double nu, double x) const {
    return calculator().GED_cdf(nu, x);
}
double ZoridStatDistributions::GED_cdf_comp(double nu, double x) const {
    return calculator().GED_cdf_comp(nu, x);
}
double ZoridStatDistributions::GED_cdf_inverse(double nu, double p) const {
    return calculator().GED_cdf_inverse(nu, p);
}

// ---- Other functions
// ---------------------------------------------------------------------------------------

double ZoridStatDistributions::log_x_factorial(double x) const {
    return calculator().log_x_factorial(x);
}

// Digamma function for x > 0. The recurrence psi(x) = psi(x + 1) - 1/x raises x to at least 8.5,
// where a short asymptotic series is accurate. For x <= 0 or NaN the flag is 1 and the result 0.
double digamma(double x, long& flag) {
    flag = x > 0.0 ? 0 : 1;
    if (flag) return 0.0;
    // Near zero the function is -1/x less Euler's constant; the first term left out is about 1.6
    // x, tiny beside 1/x. This also spares the recurrence for such x.
    if (x <= 1e-5) return -0.5772156649 - 1.0 / x;
    double s = 0.0;
    // s collects the reciprocals that the shift takes off. For x = 1 eight steps lead to x = 9 and
    // s = -2.71786.
    while (x < 8.5) {
        s -= 1.0 / x;
        x += 1.0;
    }
    const double r = 1.0 / x;
    const double r2 = r * r;
    // Continuing with x = 9: log 9 = 2.19722, less 2.71786, less 1/18, less about 0.00103, gives
    // -0.57722, the known value at 1.
    return std::log(x) + s - r / 2.0 - r2 * (0.08333333333 - r2 * (0.0083333333333 - r2 * 0.003968253968));
}

// The qualified name is required because the member hides the free function of the same name. err
// may be null, but then a refused x cannot be told from a true value of 0, which the function
// takes near x = 1.46.
double ZoridStatDistributions::digamma(double x, int* err) const {
    long flag = 0;
    const double value = norvatek::digamma(x, flag);
    if (err) *err = static_cast<int>(flag);
    return value;
}

// There is no try block here, so a NumericsError from betai reaches the caller and is not turned
// into NA.
double ZoridStatDistributions::calculateBetai(double a, double b, double x) const {
    return betai(a, b, x);
}

// The library routine wants a NumVector, so the span is copied first. The results are, in order,
// mean, average deviation, standard deviation, variance, skewness and kurtosis.
void ZoridStatDistributions::moment(std::span<const double> values, double& aave, double& aadev,
                                    double& asdev, double& avrnce, double& askew, double& acurt) const {
    NumVector<double> data(static_cast<long>(values.size()));
    std::copy(values.begin(), values.end(), data.begin());
    norvatek::moment(data, aave, aadev, asdev, avrnce, askew, acurt);
}

// Same results without the copy, for callers that already hold a NumVector.
void ZoridStatDistributions::moment(const NumVector<double>& values, double& aave, double& aadev,
                                    double& asdev, double& avrnce, double& askew, double& acurt) const {
    norvatek::moment(values, aave, aadev, asdev, avrnce, askew, acurt);
}

// ---- Bridges of the interior-point kernels
// ------------------------------------------------------------------

int ZoridStatDistributions::dsyr(const char* uplo, long n, double alpha, const double* x, long incx,
                                 double* a, long lda) const {
    DSYR(uplo, n, alpha, x, incx, a, lda);
    return 0;
}

// Solves a x = b for a symmetric positive definite a, with the solution replacing b and the
// Cholesky factor replacing the named triangle. The return value is 0 even when the solve fails,
// so callers have to look at info.
int ZoridStatDistributions::dposv(const char* uplo, long /*n*/, long /*nrhs*/, double* a, long lda, double* b,
                                  long /*ldb*/, long& info) const {
    // Every caller passes lda = ldb = n and one right-hand side, so lda is the order.
    const long order = lda;
    const bool upper = upperTriangle(uplo);
    // Only the named triangle holds the matrix; mirror it into a full symmetric one.
    Matrix full(order, order), rhs(order, 1), factor(order, order);
    for (long j = 0; j < order; ++j)
        for (long i = 0; i <= j; ++i) {
            // Storage is by columns, so entry (i, j) is at i + j * order and its mirror image at j
            // + i * order. For order 3, i = 0 and j = 2 the upper form reads a[6] and the lower
            // form a[2].
            const double value = upper ? a[i + j * order] : a[j + i * order];
            full.set(i, j, value);
            full.set(j, i, value);
        }
    for (long i = 0; i < order; ++i) rhs.set(i, 0, b[i]);
    try {
        const Matrix solution =
            ZoridStatLinearAlgebra::shared().cholesky_Solve(full.A(), rhs.A(), order, factor.A());
        // a and b are written only after the solve has returned, so when it throws both still hold
        // the caller's input.
        for (long i = 0; i < order; ++i) b[i] = solution.get(i, 0);
        // The factor L (or L' for the upper triangle) replaces the given triangle.
        for (long j = 0; j < order; ++j)
            for (long i = 0; i <= j; ++i) (upper ? a[i + j * order] : a[j + i * order]) = factor.get(j, i);
        info = 0;
    } catch (const NumericsError&) {
        info = kNotPositiveDefinite;
    }
    return 0;
}

// Builds ada as the sum of d[j] times the outer product of column j of a, which is p x n by
// columns, then solves ada x = b in place. With p = 1, a = (1, 2) and d = (3, 1), ada is 3 + 4 = 7
// and b = 14 becomes 2.
int ZoridStatDistributions::stepy_(long n, long p, const double* a, const double* d, double* b, double* ada,
                                   long& info) const {
    // Needed because the updates below accumulate into ada.
    std::fill(ada, ada + p * p, 0.0);
    // Only the upper triangle is filled, so the solve that follows must name the same one.
    for (long j = 0; j < n; ++j) dsyr("U", p, d[j], a + j * p, 1, ada, p);
    dposv("U", p, 1, ada, p, b, p, info);
    if (info == 0) return 0;
    platform::logWarning(distmsg::kStepyLog, info);
    return info < 1 ? kDataError : kNotPositiveDefinite;
}

// Hands the call to a FitLib made for it alone. Neighbouring arguments often share a type, so
// their order must match lib.rqbr exactly; the compiler would not catch two exchanged pointers.
// The result and work arrays belong to the caller.
int ZoridStatDistributions::rqbr_(std::int64_t n, std::int64_t p, const double* x, const double* y, double tau,
                                  double tol, double* coeff, double* resid, std::int64_t* s, double* wa, double* wb,
                                  double* sol, double* dsol, std::int64_t* h, const double* qn, double cutoff,
                                  double* ci, double* tnmat, double big, std::int64_t rmax, std::int64_t ci1) const {
    FitLib lib;
    return lib.rqbr(n, p, x, y, tau, tol, coeff, resid, s, wa, wb, sol, dsol, h, qn, cutoff, ci, tnmat, big, rmax,
                    ci1);
}

// The counts are std::int64_t because long has only 32 bits on some platforms, Windows among them.
// nit and info are passed by pointer and left to the kernel.
int ZoridStatDistributions::rqfnb_(std::int64_t n, std::int64_t p, const double* a, const double* y,
                                   const double* rhs, double* d, double* u, double beta, double eps, double* wn,
                                   double* wp, std::int64_t* nit, std::int64_t* info) const {
    FitLib lib;
    return lib.rqfnb(n, p, a, y, rhs, d, u, beta, eps, wn, wp, nit, info);
}

// Takes each work vector as its own argument, where rqfnb_ passes the two blocks wn and wp. ada is
// the last of them, just before nit and info.
int ZoridStatDistributions::lpfnb_(std::int64_t n, std::int64_t p, const double* a, const double* c, const double* b,
                                   double* d, double* u, double beta, double eps, double* x, double* s, double* y,
                                   double* z, double* w, double* dx, double* ds, double* dy, double* dz, double* dw,
                                   double* dr, double* rhs, double* ada, std::int64_t* nit, std::int64_t* info) const {
    FitLib lib;
    return lib.lpfnb(n, p, a, c, b, d, u, beta, eps, x, s, y, z, w, dx, ds, dy, dz, dw, dr, rhs, ada, nit, info);
}

}  // namespace norvatek
