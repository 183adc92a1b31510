// Order statistics of a series: quantiles by Hoare's selection on a copy of the valid values, with
// interpolation at position (n + 1)p - 1 between two neighbouring ranks, and a sorted copy of a series.
// A NaN is a value that orders after every number, so selection and sorting stay well defined.

#include <algorithm>
#include <cmath>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include <fmt/printf.h>
#include "platform/Index.h"

namespace norvatek {

namespace {

// Ascending with NaN last: a strict weak order over all doubles.
bool before(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }

// Position of the p-quantile among n ascending values; false when either neighbour falls outside.
struct QuantilePosition {
    std::int64_t nl = 0, nh = 0;
    double frac = 0;
};
// Fills q with the zero-based ranks around the quantile and the weight of the upper one. For n = 4
// and p = 0.5, N = 5 * 0.5 - 1 = 1.5, so nl = 1, nh = 2 and frac = 0.5. q is written even when the
// result is false, so callers must test the result before using the ranks.
bool quantile_position(std::int64_t n, double p, QuantilePosition* q) {
    const double N = static_cast<double>(n + 1) * p - 1.0;
    q->nl = static_cast<std::int64_t>(std::floor(N));
    q->nh = static_cast<std::int64_t>(std::ceil(N));
    q->frac = N - static_cast<double>(q->nl);
    // nl is at most one below nh, so nh > 0 also guarantees nl >= 0, and both ranks can index an
    // array of n values.
    return q->nh > 0 && q->nh < n;
}
}  // namespace

// Returns the value of rank k (zero-based) and reorders a in place. On return nothing in 0..k-1
// orders after a[k] and nothing in k+1..n-1 orders before it; find_hoare_inexact relies on this
// split. k must lie in 0..n-1.
double VozazovStat_DIZO_describe::find_hoare(std::vector<double>& a, std::int64_t n, std::int64_t k) {
    if (n < 2) return a[at(k)];
    std::int64_t L = 0, R = n - 1;
    while (L < R) {
        // The pivot is copied because the swaps below may move a[k] while the scans still compare
        // against it.
        const double w = a[at(k)];
        std::int64_t i = L, j = R;
        while (i <= j) {
            while (before(a[at(i)], w)) ++i;
            while (before(w, a[at(j)])) --j;
            if (i <= j) {
                std::swap(a[at(i)], a[at(j)]);
                ++i;
                --j;
            }
        }
        // After a pass L..j holds nothing above w and i..R nothing below it. The side containing k
        // is kept; when k falls between j and i both tests fire, L passes R and the loop ends with
        // a[k] in place.
        if (j < k) L = i;
        if (i > k) R = j;
    }
    return a[at(k)];
}

// Interpolates between neighbouring ranks nl and nh = nl + 1 with a single selection: one rank
// comes from find_hoare, the other from a scan of the side that the selection has split off. xmin
// and xmax are the extremes of a and only seed those scans.
double VozazovStat_DIZO_describe::find_hoare_inexact(std::vector<double>& a, double P, double xmin, double xmax,
                                                     double frac, std::int64_t n, std::int64_t nl, std::int64_t nh) {
    double lo, hi;
    if (P < 0.5) {
        // After selecting rank nh, positions 0..nh-1 hold the nh smallest values; the largest is rank nl.
        hi = find_hoare(a, n, nh);
        lo = xmin;
        for (std::int64_t i = 0; i < nh; ++i)
            if (before(lo, a[at(i)])) lo = a[at(i)];
    } else {
        // With rank nl in place, positions nh..n-1 hold the larger values, and the smallest of
        // them is rank nh.
        lo = find_hoare(a, n, nl);
        hi = xmax;
        for (std::int64_t i = nh; i < n; ++i)
            if (before(a[at(i)], hi)) hi = a[at(i)];
    }
    return lo + frac * (hi - lo);
}

// Returns NA and sets *err to 2 on failure. On success *err is left untouched, so the caller must
// set it to 0 beforehand.
double VozazovStat_DIZO_describe::dizo_quantile(std::int64_t t1, std::int64_t t2, Series x, double p,
                                                std::int32_t opt, std::int64_t* err) {
    auto fail = [&](std::int64_t code) {
        if (err) *err = code;
        return NA;
    };
    // Written as a negated range test so that a NaN p is refused too.
    if (!(p > 0 && p < 1)) return fail(2);
    double xmin = NA, xmax = NA;
    const std::int64_t n = dizo_minmax(t1, t2, x, &xmin, &xmax);
    if (n == 0) return fail(2);
    QuantilePosition q;
    if (!quantile_position(n, p, &q)) {
        // Bit 0x10000 of opt silences this message but not the error.
        if (!(opt & 0x10000)) *outputResults += fmt::sprintf("n = %ld: not enough data for %g quantile\n", n, p);
        return fail(2);
    }
    // Selection reorders its input, so it runs on a copy. The copy keeps the same values that
    // dizo_minmax counted, hence its size is n.
    std::vector<double> work;
    work.reserve(at(n));
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[at(t)])) work.push_back(x[at(t)]);
    // A whole position needs no interpolation: n = 3 and p = 0.5 give N = 1, the middle value.
    if (q.nl == q.nh) return find_hoare(work, n, q.nl);
    return find_hoare_inexact(work, p, xmin, xmax, q.frac, n, q.nl, q.nh);
}

double VozazovStat_DIZO_describe::dizo_median(std::int64_t t1, std::int64_t t2, Series x) {
    std::int64_t err = 0;
    return dizo_quantile(t1, t2, x, 0.5, 0, &err);
}

// Replaces each probability in p by its quantile and reorders x in place. Unlike dizo_quantile it
// does not filter NA out of x, so the first n values must already be valid ones.
EngineError VozazovStat_DIZO_describe::dizo_array_quantiles(std::vector<double>& x, std::int64_t n,
                                                            std::vector<double>& p, std::int64_t k) {
    if (n <= 0 || k <= 0) return E_DATA;
    EngineError code;
    bool have_range = false;
    double xmin = NA, xmax = NA;
    for (std::int64_t i = 0; i < k; ++i) {
        const double pi = p[at(i)];
        // A bad probability yields NA for its own entry, and the remaining ones are still
        // computed.
        if (!(pi > 0 && pi < 1)) {
            p[at(i)] = NA;
            code = E_FAILED;
            continue;
        }
        QuantilePosition q;
        if (!quantile_position(n, pi, &q)) {
            p[at(i)] = NA;
        } else if (q.nl == q.nh) {
            p[at(i)] = find_hoare(x, n, q.nl);
        } else {
            // The range is found at most once, when the first interpolation needs it. Reordering
            // by earlier selections does not change it.
            if (!have_range) {
                xmin = xmax = x[0];
                for (std::int64_t t = 1; t < n; ++t) {
                    if (before(x[at(t)], xmin)) xmin = x[at(t)];
                    if (before(xmax, x[at(t)])) xmax = x[at(t)];
                }
                have_range = true;
            }
            p[at(i)] = find_hoare_inexact(x, pi, xmin, xmax, q.frac, n, q.nl, q.nh);
        }
    }
    return code;
}

double VozazovStat_DIZO_describe::dizo_array_quantile(std::vector<double>& x, std::int64_t n, double p) {
    std::vector<double> one{p};
    dizo_array_quantiles(x, n, one, 1);
    return one[0];
}

// On entry *n is the least number of valid values accepted, on success it becomes the number
// returned. A failure gives an empty vector and a code in err.
std::vector<double> VozazovStat_DIZO_describe::dizo_sorted_series(std::int64_t v, const VozazovStat_DIZO_dataset& dset,
                                                                  std::int32_t opt, std::int64_t* n,
                                                                  std::int64_t* err) {
    std::int64_t minimum = *n;
    if (minimum <= 0) *n = minimum = 1;
    const auto x = dset.series(v);
    std::int64_t count = 0;
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        if (!na(x[at(t)])) {
            // Bit 0x1000 of opt turns the first missing value into an error; without it missing
            // values are skipped.
            ++count;
        } else if (opt & 0x1000) {
            if (err) *err = E_MISSING;
            return {};
        }
    }
    if (count < minimum) {
        *outputResults += "Insufficient data\n";
        if (err) *err = E_DATA;
        return {};
    }
    std::vector<double> out;
    out.reserve(at(count));
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
        if (!na(x[at(t)])) out.push_back(x[at(t)]);
    std::sort(out.begin(), out.end(), before);
    *n = count;
    return out;
}

}  // namespace norvatek
