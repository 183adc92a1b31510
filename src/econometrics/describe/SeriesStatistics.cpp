// Statistics of one or two series over an inclusive observation range. Values equal to NA are skipped;
// a NaN is a value like any other and spreads into the result.

#include <cmath>

#include "econometrics/core/SeriesTransforms.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// Two-pass mean of x[t] times `unit` over the observations where keep(t): the first pass's rounding is
// corrected by the mean of the deviations from it.
template <class Keep>
double two_pass_mean(std::int64_t t1, std::int64_t t2, std::span<const double> x, Keep keep,
                     std::int64_t* count, double unit = 1.0) {
    std::int64_t n = 0;
    double sum = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (keep(t)) {
            sum += x[at(t)] * unit;
            ++n;
        }
    if (count) *count = n;
    if (n == 0) return NA;
    const double m0 = sum / static_cast<double>(n);
    double d = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (keep(t)) d += x[at(t)] * unit - m0;
    return m0 + d / static_cast<double>(n);
}

// The variance of x[t] over the observations where keep(t) (divided by their count when asy, else by one
// less), of x taken in units near 1: times *unit, a power of two (dizo_unit), which makes the scaling
// exact. The squares of values near 1e160 would overflow a double and those near 1e-160 underflow it
// where the standard deviation does neither. NA when there is no observation.
template <class Keep>
double variance_in_units(std::int64_t t1, std::int64_t t2, std::span<const double> x, Keep keep, bool asy,
                         double* unit) {
    *unit = dizo_unit(t1, t2, x);
    std::int64_t n = 0;
    const double m = two_pass_mean(t1, t2, x, keep, &n, *unit);
    if (na(m)) return NA;
    double s = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (keep(t)) s += (x[at(t)] * *unit - m) * (x[at(t)] * *unit - m);
    const double v = asy ? s / static_cast<double>(n) : n < 2 ? 0.0 : s / static_cast<double>(n - 1);
    return v >= 0 ? v : NA;  // a NaN fails the comparison too
}

// Complete pairs of x and y over t1..t2: their count and the sums of x times ux and y times uy.
struct Pairs {
    std::int64_t k = 0;
    double sx = 0, sy = 0;
};
Pairs complete_pairs(std::int64_t t1, std::int64_t t2, std::span<const double> x, std::span<const double> y,
                     double ux = 1.0, double uy = 1.0) {
    Pairs p;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[at(t)]) && !na(y[at(t)])) {
            ++p.k;
            p.sx += x[at(t)] * ux;
            p.sy += y[at(t)] * uy;
        }
    return p;
}
}  // namespace

VozazovStat_DIZO_describe::VozazovStat_DIZO_describe(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)) {}

std::int64_t VozazovStat_DIZO_describe::good_obs(Series x, std::int64_t n, double* first) const {
    if (first) *first = NA;
    std::int64_t good = n;
    bool found = false;
    for (std::int64_t t = 0; t < n; ++t) {
        if (na(x[at(t)])) {
            --good;
        } else if (!found) {
            found = true;
            if (first) *first = x[at(t)];
        }
    }
    return good;
}

std::int64_t VozazovStat_DIZO_describe::dizo_minmax(std::int64_t t1, std::int64_t t2, Series x, double* min,
                                                    double* max) const {
    double lo = NA, hi = NA;
    std::int64_t n = 0;
    for (std::int64_t t = t1; t <= t2; ++t) {
        const double v = x[at(t)];
        if (na(v)) continue;
        if (n++ == 0) {
            lo = hi = v;
        } else {
            if (v > hi) hi = v;
            if (v < lo) lo = v;
        }
    }
    if (min) *min = lo;
    if (max) *max = hi;
    return n;
}

double VozazovStat_DIZO_describe::dizo_min(std::int64_t t1, std::int64_t t2, Series x) const {
    double lo = NA;
    dizo_minmax(t1, t2, x, &lo, nullptr);
    return lo;
}

double VozazovStat_DIZO_describe::dizo_max(std::int64_t t1, std::int64_t t2, Series x) const {
    double hi = NA;
    dizo_minmax(t1, t2, x, nullptr, &hi);
    return hi;
}

double VozazovStat_DIZO_describe::dizo_sum(std::int64_t t1, std::int64_t t2, Series x) const {
    double sum = 0;
    std::int64_t n = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[at(t)])) {
            sum += x[at(t)];
            ++n;
        }
    return n == 0 ? NA : sum;
}

double VozazovStat_DIZO_describe::dizo_mean(std::int64_t t1, std::int64_t t2, Series x) const {
    // In units near 1, so that the sum of values near 1e308 does not overflow.
    const double unit = dizo_unit(t1, t2, x);
    const double m = two_pass_mean(
        t1, t2, x, [&](std::int64_t t) { return !na(x[at(t)]); }, nullptr, unit);
    return na(m) ? NA : m / unit;
}

int VozazovStat_DIZO_describe::eval_ytest(double y, std::int32_t op, double test) {
    switch (op) {
    case OP_NEQ: return y != test;
    case OP_GTE: return y >= test;
    case OP_LTE: return y <= test;
    case OP_LT: return y < test;
    case OP_EQ: return y == test;
    case OP_GT: return y > test;
    default: return 0;
    }
}

double VozazovStat_DIZO_describe::dizo_restricted_mean(std::int64_t t1, std::int64_t t2, Series x, Series y,
                                                       std::int32_t yop, double yval) const {
    return two_pass_mean(
        t1, t2, x, [&](std::int64_t t) { return !na(x[at(t)]) && eval_ytest(y[at(t)], yop, yval); }, nullptr);
}

double VozazovStat_DIZO_describe::dizo_sst(std::int64_t t1, std::int64_t t2, Series x) const {
    if (t2 < t1) return NA;
    const double m = dizo_mean(t1, t2, x);
    if (na(m)) return NA;
    double s = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[at(t)])) s += (x[at(t)] - m) * (x[at(t)] - m);
    return s;
}

double VozazovStat_DIZO_describe::real_dizo_variance(std::int64_t t1, std::int64_t t2, Series x,
                                                     std::int64_t asy) const {
    if (t2 < t1) return NA;
    double unit = 1.0;
    const double v = variance_in_units(
        t1, t2, x, [&](std::int64_t t) { return !na(x[at(t)]); }, asy != 0, &unit);
    return na(v) ? NA : v / unit / unit;
}

double VozazovStat_DIZO_describe::dizo_variance(std::int64_t t1, std::int64_t t2, Series x) const {
    return real_dizo_variance(t1, t2, x, 0);
}

double VozazovStat_DIZO_describe::dizo_restricted_variance(std::int64_t t1, std::int64_t t2, Series x, Series y,
                                                           std::int32_t yop, double yval) const {
    auto keep = [&](std::int64_t t) { return !na(x[at(t)]) && eval_ytest(y[at(t)], yop, yval); };
    double unit = 1.0;
    const double v = variance_in_units(t1, t2, x, keep, false, &unit);
    return na(v) ? NA : v / unit / unit;
}

double VozazovStat_DIZO_describe::dizo_stddev(std::int64_t t1, std::int64_t t2, Series x) const {
    if (t2 < t1) return NA;
    double unit = 1.0;
    const double v = variance_in_units(
        t1, t2, x, [&](std::int64_t t) { return !na(x[at(t)]); }, false, &unit);
    return na(v) ? NA : std::sqrt(v) / unit;
}

double VozazovStat_DIZO_describe::dizo_restricted_stddev(std::int64_t t1, std::int64_t t2, Series x, Series y,
                                                         std::int32_t yop, double yval) const {
    auto keep = [&](std::int64_t t) { return !na(x[at(t)]) && eval_ytest(y[at(t)], yop, yval); };
    double unit = 1.0;
    const double v = variance_in_units(t1, t2, x, keep, false, &unit);
    return na(v) ? NA : std::sqrt(v) / unit;
}

double VozazovStat_DIZO_describe::dizo_long_run_variance(std::int64_t t1, std::int64_t t2, Series x,
                                                         std::int64_t m) const {
    if (series_adjust_sample(x, t1, t2) != 0) return NA;
    const std::int64_t n = t2 - t1 + 1;
    if (n < 2) return NA;
    if (m < 0) m = static_cast<std::int64_t>(std::exp(std::log(static_cast<double>(n)) / 3.0));
    double xbar = 0;
    for (std::int64_t t = t1; t <= t2; ++t) xbar += x[at(t)];
    xbar /= static_cast<double>(n);
    double s2 = 0;
    for (std::int64_t t = t1; t <= t2; ++t) s2 += (x[at(t)] - xbar) * (x[at(t)] - xbar);
    for (std::int64_t i = 1; i <= m; ++i) {
        const double w = 1.0 - static_cast<double>(i) / static_cast<double>(m + 1);
        for (std::int64_t t = t1; t <= t2 - i; ++t) s2 += 2.0 * w * (x[at(t)] - xbar) * (x[at(t + i)] - xbar);
    }
    return s2 / static_cast<double>(n);
}

namespace {
// Population moments of the standardised values: sum of z^power / n; NA for a (near) constant series.
double standard_moment(std::int64_t t1, std::int64_t t2, std::span<const double> x, int power) {
    // In units near 1, so that the cut-off on the variance is relative to the data's size.
    auto present = [&](std::int64_t t) { return !na(x[at(t)]); };
    double unit = 1.0;
    const double v = variance_in_units(t1, t2, x, present, true, &unit);
    if (na(v) || !(v > 1e-36)) return NA;
    std::int64_t n = 0;
    const double m = two_pass_mean(t1, t2, x, present, &n, unit);
    const double sd = std::sqrt(v);
    double s = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (present(t)) s += std::pow((x[at(t)] * unit - m) / sd, power);
    return s / static_cast<double>(n);
}
}  // namespace

double VozazovStat_DIZO_describe::dizo_skewness(std::int64_t t1, std::int64_t t2, Series x) const {
    return standard_moment(t1, t2, x, 3);
}

double VozazovStat_DIZO_describe::dizo_kurtosis(std::int64_t t1, std::int64_t t2, Series x) const {
    const double m4 = standard_moment(t1, t2, x, 4);
    return na(m4) ? NA : m4 - 3.0;
}

double VozazovStat_DIZO_describe::dizo_covar(std::int64_t t1, std::int64_t t2, Series x, Series y,
                                             std::int64_t* missing) const {
    if (t2 < t1) return NA;
    const Pairs p = complete_pairs(t1, t2, x, y);
    if (p.k < 2) return NA;
    const double mx = p.sx / static_cast<double>(p.k), my = p.sy / static_cast<double>(p.k);
    double sxy = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[at(t)]) && !na(y[at(t)])) sxy += (x[at(t)] - mx) * (y[at(t)] - my);
    if (missing) *missing = (t2 - t1 + 1) - p.k;
    return sxy / static_cast<double>(p.k - 1);
}

double VozazovStat_DIZO_describe::dizo_corr(std::int64_t t1, std::int64_t t2, Series x, Series y,
                                            std::int64_t* missing) const {
    if (t2 < t1) return NA;
    if (dizo_isconst(t1, t2, x) || dizo_isconst(t1, t2, y)) return NA;
    // Each series in units near 1 (dizo_unit, exact): the product of the sums of squares of series near
    // 1e80 overflowed and gave a correlation of 0, and those of series near 1e-80 underflowed.
    const double ux = dizo_unit(t1, t2, x), uy = dizo_unit(t1, t2, y);
    const Pairs p = complete_pairs(t1, t2, x, y, ux, uy);
    if (p.k < 2) return NA;
    const double mx = p.sx / static_cast<double>(p.k), my = p.sy / static_cast<double>(p.k);
    double sxx = 0, syy = 0, sxy = 0;
    for (std::int64_t t = t1; t <= t2; ++t) {
        if (na(x[at(t)]) || na(y[at(t)])) continue;
        const double dx = x[at(t)] * ux - mx, dy = y[at(t)] * uy - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    if (missing) *missing = (t2 - t1 + 1) - p.k;
    if (sxy == 0) return 0.0;
    const double d = sxx * syy;
    return d > 0 ? sxy / std::sqrt(d) : NA;
}

double VozazovStat_DIZO_describe::dizo_corr_rsq(std::int64_t t1, std::int64_t t2, Series x, Series y) const {
    const double r = dizo_corr(t1, t2, x, y, nullptr);
    return na(r) ? NA : r * r;
}

std::vector<double> VozazovStat_DIZO_describe::missingMarked(Series x) {
    std::vector<double> out(x.begin(), x.end());
    for (double& v : out)
        if (!std::isfinite(v)) v = NA;
    return out;
}

}  // namespace norvatek
