// Moments of a series, an array or a matrix row, and the Doornik-Hansen normality test: the two
// transforms of skewness and kurtosis to approximate standard normals, their chi-square, and the
// multivariate form on standardised, decorrelated residuals.

#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"
#include "numerics/PValueCalculator.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// The count and the sum of the values that are not NA, each times `unit`.
std::int64_t valid_sum(std::int64_t t1, std::int64_t t2, std::span<const double> x, double* sum,
                       double unit = 1.0) {
    // The caller must set *sum to zero first, because values are added to what it already holds.
    // The count returned is the divisor for the mean.
    std::int64_t n = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[at(t)])) {
            *sum += x[at(t)] * unit;
            ++n;
        }
    return n;
}

// Sums of the second, third and fourth powers of the deviations, left undivided so that each
// caller picks its own divisor (n, or n - k for a standard deviation).
struct CentralSums {
    double s2 = 0, s3 = 0, s4 = 0;
};
// Here n counts the slots to visit, not the valid values: get(i, &v) returns false for a slot to
// skip. The mean must be in the same units as the values get delivers.
template <class Get>
CentralSums central_sums(std::int64_t n, double mean, Get get) {
    CentralSums c;
    for (std::int64_t i = 0; i < n; ++i) {
        double v;
        if (!get(i, &v)) continue;
        const double d = v - mean, d2 = d * d;
        c.s2 += d2;
        c.s3 += d2 * d;
        c.s4 += d2 * d2;
    }
    return c;
}
}  // namespace

// Returns 0 when all four moments were worked out and 1 for a constant, empty or
// over-parameterised sample. Any output pointer may be null. Only std uses the divisor n - k; skew
// and kurt divide by n, and kurt is in excess of 3. For 1, 2, 3, 4 with k = 1 the mean is 2.5, std
// is sqrt(5 / 3) = 1.291, skew is 0 and kurt is 2.5625 / 1.5625 - 3 = -1.36.
int VozazovStat_DIZO_describe::dizo_moments(std::int64_t t1, std::int64_t t2, Series x, double* xbar, double* std,
                                           double* skew, double* kurt, std::int64_t k) const {
    while (t1 <= t2 && na(x[at(t1)])) ++t1;
    auto set = [](double* p, double v) {
        if (p) *p = v;
    };
    // An all-NA range has moved t1 past t2 by now, so it skips this test and ends in the n == 0
    // branch below. Otherwise x[t1] is a valid value and can stand for the whole constant series.
    if (t1 <= t2 && dizo_isconst(t1, t2, x)) {
        set(xbar, x[at(t1)]);
        set(std, 0);
        set(skew, NA);
        set(kurt, NA);
        return 1;
    }
    // The sums run on the values in units near 1 (a power of two, so exactly): the variance's cut-off 1e-36
    // is then relative to the data, and the fourth powers of values near 1e80 stay within doubles.
    const double unit = dizo_unit(t1, t2, x);
    double sum = 0;
    const std::int64_t n = valid_sum(t1, t2, x, &sum, unit);
    if (n == 0) {
        set(xbar, NA);
        set(std, NA);
        set(skew, 0);
        set(kurt, 0);
        return 1;
    }
    // This mean is in scaled units, as central_sums needs it; only the copy handed to the caller
    // is divided by unit.
    const double mean = sum / static_cast<double>(n);
    set(xbar, mean / unit);
    set(skew, 0);
    set(kurt, 0);
    const CentralSums c = central_sums(t2 - t1 + 1, mean, [&](std::int64_t i, double* v) {
        *v = x[at(t1 + i)];
        // NA is tested before scaling, since a scaled NA might no longer be recognised.
        if (na(*v)) return false;
        *v *= unit;
        return true;
    });
    const double dn = static_cast<double>(n);
    // With k greater than n the divisor is negative and so is var: the branch below then gives NA
    // for all but the mean.
    const double var = c.s2 / static_cast<double>(n - k);
    if (var < 0) {
        set(std, NA);
        set(skew, NA);
        set(kurt, NA);
        return 1;
    }
    set(std, var > 1e-36 ? std::sqrt(var) / unit : 0.0);
    // Skewness and kurtosis are ratios in which the unit cancels, so unlike the mean and std they
    // are not scaled back.
    if (var > 1e-36) {
        set(skew, (c.s3 / dn) / std::pow(c.s2 / dn, 1.5));
        set(kurt, (c.s4 / dn) / ((c.s2 / dn) * (c.s2 / dn)) - 3.0);
    } else {
        set(skew, NA);
        set(kurt, NA);
    }
    return 0;
}

// Population moments (divisor n) with excess kurtosis, the form doornik_chisq and the Jarque-Bera
// formula take. *pn is set on failure too. With fewer than three values *skew and *xkurt are left
// untouched, while a series without variance sets both to NA and returns E_FAILED.
EngineError VozazovStat_DIZO_describe::series_get_moments(std::int64_t t1, std::int64_t t2, Series x,
                                                          double* skew, double* xkurt, std::int64_t* pn) {
    if (t2 < t1) {
        if (pn) *pn = 0;
        return E_DATA;
    }
    const double unit = dizo_unit(t1, t2, x);
    double sum = 0;
    const std::int64_t n = valid_sum(t1, t2, x, &sum, unit);
    if (pn) *pn = n;
    if (n < 3) return E_DATA;
    const double dn = static_cast<double>(n);
    const CentralSums c = central_sums(t2 - t1 + 1, sum / dn, [&](std::int64_t i, double* v) {
        *v = x[at(t1 + i)];
        if (na(*v)) return false;
        *v *= unit;
        return true;
    });
    const double var = c.s2 / dn;
    if (var > 0) {
        *skew = (c.s3 / dn) / std::pow(var, 1.5);
        *xkurt = (c.s4 / dn) / (var * var) - 3.0;
        return E_OK;
    }
    *skew = *xkurt = NA;
    return E_FAILED;
}

// Works on one matrix row without any NA check, and returns the raw kurtosis: 1, 2, 3, 4 gives
// 1.64 here against -1.36 from the series versions. The result can therefore go to dh_b2_to_z2
// without adding 3. A variance that is zero or NaN fails the var > 0 test and gives NA and 1.
int VozazovStat_DIZO_describe::get_moments(const Matrix& M, std::int64_t row, double* skew, double* kurt) {
    const std::int64_t n = M.getColumnDimension();
    double sum = 0;
    for (std::int64_t j = 0; j < n; ++j) sum += M.get(static_cast<long>(row), static_cast<long>(j));
    const double dn = static_cast<double>(n);
    const CentralSums c = central_sums(n, sum / dn, [&](std::int64_t j, double* v) {
        *v = M.get(static_cast<long>(row), static_cast<long>(j));
        return true;
    });
    const double var = c.s2 / dn;
    if (var > 0) {
        *skew = (c.s3 / dn) / std::pow(var, 1.5);
        *kurt = (c.s4 / dn) / (var * var);
        return 0;
    }
    *skew = *kurt = NA;
    return 1;
}

// The logarithm in d needs w2 above 1, that is b above 3. For n = 7, b = 40320 / 13440 = 3 and the
// result is NaN; for n = 8, b = 62370 / 19890 = 3.14 and it is finite. Samples below 8 thus give
// no usable z1, and callers have to test for that.
double VozazovStat_DIZO_describe::dh_root_b1_to_z1(double rb1, double n) {
    const double b = 3.0 * (n * n + 27.0 * n - 70.0) * (n + 1.0) * (n + 3.0) /
                     ((n - 2.0) * (n + 5.0) * (n + 7.0) * (n + 9.0));
    const double w2 = -1.0 + std::sqrt(2.0 * (b - 1.0));
    const double d = 1.0 / std::sqrt(std::log(std::sqrt(w2)));
    const double y = rb1 * std::sqrt(((w2 - 1.0) / 2.0) * ((n + 1.0) * (n + 3.0)) / (6.0 * (n - 2.0)));
    // This is d times the inverse hyperbolic sine of y, so z1 keeps the sign of the skewness and
    // is 0 for a symmetric sample.
    return d * std::log(y + std::sqrt(y * y + 1.0));
}

// Takes the squared skewness b1 and the raw kurtosis b2, not the excess. The kurtosis is turned
// into a chi-square-like value with a shape alpha that depends on b1, then brought to a normal
// scale by the Wilson-Hilferty cube root. At n = 3, d is 0 and the divisions break down.
double VozazovStat_DIZO_describe::dh_b2_to_z2(double b1, double b2, double n) {
    const double d = (n - 3.0) * (n + 1.0) * (n * n + 15.0 * n - 4.0);
    const double a = (n - 2.0) * (n + 5.0) * (n + 7.0) * (n * n + 27.0 * n - 70.0) / (6.0 * d);
    const double c = (n - 7.0) * (n + 5.0) * (n + 7.0) * (n * n + 2.0 * n - 5.0) / (6.0 * d);
    const double k = (n + 5.0) * (n + 7.0) * (n * n * n + 37.0 * n * n + 11.0 * n - 313.0) / (12.0 * d);
    const double alpha = a + b1 * c;
    const double chi = 2.0 * k * (b2 - 1.0 - b1);
    double z = 1.0 / (9.0 * alpha) - 1.0;
    // In exact arithmetic b2 is at least 1 + b1, so chi is not negative; if rounding takes it to
    // zero or below, the cube-root term is left out.
    if (chi > 0) z += std::cbrt(chi / (2.0 * alpha));
    return std::sqrt(9.0 * alpha) * z;
}

// Expects excess kurtosis and adds the 3 back for dh_b2_to_z2. The sum of two squared normals is
// meant for a chi-square with 2 degrees of freedom.
double VozazovStat_DIZO_describe::doornik_chisq(double skew, double xkurt, std::int64_t n) {
    const double dn = static_cast<double>(n);
    const double z1 = dh_root_b1_to_z1(skew, dn);
    const double z2 = dh_b2_to_z2(skew * skew, xkurt + 3.0, dn);
    return z1 * z1 + z2 * z2;
}

// E has one row per observation and one column per variable; Sigma supplies the variances and
// correlations used to standardise. The text goes to *outputResults, and the statistic is recorded
// only when it could be computed.
EngineError VozazovStat_DIZO_describe::multivariate_normality_test(const std::shared_ptr<Matrix>& E,
                                                                   const std::shared_ptr<Matrix>& Sigma) {
    if (!E || !Sigma) return E_DATA;
    const long p = E->getColumnDimension(), n = E->getRowDimension();
    Matrix ops;
    auto S = std::make_shared<Matrix>(*Sigma);
    auto V = std::make_shared<Matrix>(p, 1);
    auto C = std::make_shared<Matrix>(p, p);
    // V holds the reciprocal standard deviations, used twice: to turn S into the correlation
    // matrix C, and further down to standardise the residuals.
    for (long i = 0; i < p && i < S->getRowDimension() && i < S->getColumnDimension(); ++i)
        V->set(i, 0, 1.0 / std::sqrt(S->get(i, i)));
    if (const long e = ops.matrix_diagonal_sandwich(V, S, C)) return EngineError::fromStored(e);
    *outputResults += "\n";
    *outputResults += "Residual correlation matrix, C:\n" + C->toString();
    long err = 0;
    // From here on C is read as the eigenvectors, one per column, which is why the correlation
    // matrix is printed before this call.
    const auto lambda = ops.symmetric_matrix_eigenvals(C, 1, &err);
    if (err) return EngineError::fromStored(err);
    if (!lambda) return E_FAILED;
    *outputResults += fmt::sprintf("%s\n\n", "Eigenvalues of C");
    for (long i = 0; i < p; ++i) *outputResults += fmt::sprintf(" %10g\n", lambda->get(i, 0));
    *outputResults += "\n";
    // C^(-1/2) = H C' with H the eigenvectors scaled by 1/sqrt(lambda).
    Matrix Hinv(p, p);
    // Column j is divided by the root of its own eigenvalue, so a singular correlation matrix,
    // with an eigenvalue of 0, cannot be inverted this way.
    for (long i = 0; i < p; ++i)
        for (long j = 0; j < p; ++j) Hinv.set(i, j, C->get(i, j) / std::sqrt(lambda->get(j, 0)));
    Matrix root(p, p);
    for (long i = 0; i < p; ++i)
        for (long j = 0; j < p; ++j) {
            double s = 0;
            // The indices (j, l) of C are swapped to multiply by its transpose; the product is the
            // symmetric inverse root.
            for (long l = 0; l < p; ++l) s += Hinv.get(i, l) * C->get(j, l);
            root.set(i, j, s);
        }
    // Standardised, centred residuals, one variable per row, then decorrelated.
    Matrix X(p, n), R(p, n);
    for (long i = 0; i < p; ++i) {
        double m = 0;
        for (long t = 0; t < n; ++t) m += E->get(t, i);
        m /= static_cast<double>(n);
        for (long t = 0; t < n; ++t) X.set(i, t, (E->get(t, i) - m) * V->get(i, 0));
    }
    for (long i = 0; i < p; ++i)
        for (long t = 0; t < n; ++t) {
            double s = 0;
            for (long l = 0; l < p; ++l) s += root.get(i, l) * X.get(l, t);
            R.set(i, t, s);
        }
    EngineError code;
    double X2 = 0;
    for (long j = 0; j < p; ++j) {
        double s = 0, k = 0;
        // The return value can be ignored because a row without variance is recognised by the NA
        // results tested next.
        get_moments(R, j, &s, &k);
        if (na(s) || na(k)) {
            code = E_FAILED;
            break;
        }
        const double z1 = dh_root_b1_to_z1(s, static_cast<double>(n));
        const double z2 = dh_b2_to_z2(s * s, k, static_cast<double>(n));
        // Each variable adds two squared normals, which gives the 2p degrees of freedom of the
        // p-value: 3 variables are tested against 6.
        X2 += z1 * z1 + z2 * z2;
    }
    // A sum that is not finite is neither printed as a statistic nor recorded.
    if (!code && std::isfinite(X2)) {
        PValueCalculator pvc;
        const double pv = pvc.chisq_cdf_comp(2.0 * static_cast<double>(p), X2);
        *outputResults += "Doornik-Hansen test";
        *outputResults += fmt::sprintf("\n %s(%ld) = %g [%.4f]\n\n", "Chi-square", 2 * p, X2, pv);
        utils->record_test_result(X2, pv, "Normality");
    } else {
        *outputResults += "Calculation of test statistic failed\n";
    }
    return code;
}

}  // namespace norvatek
