// Series type tests, distinct-value counts and the least-squares information criteria.

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {
namespace {

// Visits the present values of x at t1..t2; stops early when the visitor returns false.
template <typename Visit>
void forPresent(std::int64_t t1, std::int64_t t2, std::span<const double> x, Visit visit) {
    // Converting the size to a signed type before subtracting 1 makes the last index -1 for an
    // empty span, so the loop does not run. An unsigned subtraction would wrap round to a huge
    // index.
    const std::int64_t last = std::min<std::int64_t>(t2, static_cast<std::int64_t>(x.size()) - 1);
    for (std::int64_t t = std::max<std::int64_t>(t1, 0); t <= last; ++t) {
        const double value = x[static_cast<std::size_t>(t)];
        if (!na(value) && !visit(value)) return;
    }
}

}  // namespace

// Returns the number of ones, not just a yes: 0, 1, 1 gives 2. The result is 0 when a third value
// occurs or when no zero is present, so a series of ones alone is not a dummy.
std::int64_t dizo_isdummy(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    std::int64_t ones = 0;
    bool zero = false;
    bool other = false;
    forPresent(t1, t2, x, [&](double value) {
        if (value == 1.0) {
            ++ones;
        } else if (value == 0.0) {
            zero = true;
        } else {
            other = true;
            return false;
        }
        return true;
    });
    return !other && zero ? ones : 0;
}

// Tests the sum of squares against DBL_EPSILON, about 2.2e-16, so a few values near 1e-9 still
// pass as zero. A range with no present values passes too.
std::int64_t dizo_iszero(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    double sumsq = 0.0;
    forPresent(t1, t2, x, [&](double value) {
        sumsq += value * value;
        return true;
    });
    return sumsq < DBL_EPSILON ? 1 : 0;
}

std::int64_t dizo_isconst(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    // A constant needs two present values: one value alone (or none) says nothing.
    std::int64_t present = 0;
    // The first present value becomes the reference for the later ones. The comparison is <= so
    // that a series of zeros, whose tolerance is itself 0, still counts as constant.
    double reference = NA;
    bool constant = true;
    forPresent(t1, t2, x, [&](double value) {
        if (present++ == 0) {
            reference = value;
            return true;
        }
        // Within DBL_EPSILON relative to the larger magnitude, so that a series is constant or not in any
        // units: an absolute DBL_EPSILON made mpg in units of 1e18 a constant.
        return constant = std::fabs(value - reference) <=
                          DBL_EPSILON * std::max(std::fabs(value), std::fabs(reference));
    });
    return present >= 2 && constant ? 1 : 0;
}

// Finds a power of two that brings the largest finite magnitude into [1, 2). For 10, ilogb is 3,
// the factor is 1/8 and 10 scales to 1.25. Multiplying by a power of two does not round unless the
// result underflows.
double dizo_unit(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    double largest = 0.0;
    forPresent(t1, t2, x, [&](double value) {
        if (std::isfinite(value)) largest = std::max(largest, std::fabs(value));
        return true;
    });
    // With only zeros or no finite values there is no usable exponent, so the factor stays 1.
    return largest > 0.0 ? std::exp2(-std::ilogb(largest)) : 1.0;
}

std::int64_t dizo_isunits(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    bool units = true;
    // The assignment inside the return both records the verdict and ends the scan at the first
    // failure. With no present values the flag stays true and the result is 1.
    forPresent(t1, t2, x, [&](double value) { return units = value == 1.0; });
    return units ? 1 : 0;
}

std::int64_t dizo_isint(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    bool whole = true;
    forPresent(t1, t2, x, [&](double value) { return whole = value == std::floor(value); });
    return whole ? 1 : 0;
}

// Needs non-negative whole numbers with at least one above 1, which keeps 0/1 series out: 0, 1, 1
// gives 0 and 0, 1, 2 gives 1.
std::int64_t dizo_iscount(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    bool counts = true;
    bool aboveOne = false;
    forPresent(t1, t2, x, [&](double value) {
        counts = value >= 0.0 && value == std::trunc(value);
        if (value > 1.0) aboveOne = true;
        return counts;
    });
    return counts && aboveOne ? 1 : 0;
}

// Zeros pass unless strict is non-zero. A range with no present values counts as positive.
std::int64_t dizo_ispositive(std::int64_t t1, std::int64_t t2, std::span<const double> x, int strict) {
    bool positive = true;
    forPresent(t1, t2, x, [&](double value) { return positive = strict ? value > 0.0 : value >= 0.0; });
    return positive ? 1 : 0;
}

// Unlike dizo_isint, this also requires at least one present value, so an all-missing range gives
// 0.
std::int64_t dizo_is_oprobit_ok(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    bool ok = true;
    bool any = false;
    forPresent(t1, t2, x, [&](double value) {
        any = true;
        return ok = value >= 0.0 && value == std::floor(value);
    });
    return ok && any ? 1 : 0;
}

// Stops at the 33rd distinct value, so a result of 33 means "more than 32" and the array of 33
// cannot overflow. The ratio is distinct values over values scanned: 1, 2, 1, 2 gives 2 and 0.5.
// After an early stop it covers only the part scanned so far.
std::int64_t few_vals(std::int64_t t1, std::int64_t t2, std::span<const double> x, double* ratio) {
    std::array<double, 33> seen{};
    std::int64_t distinct = 0;
    std::int64_t scanned = 0;
    forPresent(t1, t2, x, [&](double value) {
        ++scanned;
        const auto end = seen.begin() + distinct;
        if (std::find(seen.begin(), end, value) != end) return true;
        seen[static_cast<std::size_t>(distinct++)] = value;
        return distinct < 33;
    });
    if (ratio) *ratio = scanned > 0 ? static_cast<double>(distinct) / static_cast<double>(scanned) : 0.0;
    return distinct;
}

// Returns 0 for not discrete, 2 for fewer than five distinct values and 1 otherwise. Present
// values must be multiples of 0.25 within the 32-bit integer range.
std::int64_t dizo_isdiscrete(std::int64_t t1, std::int64_t t2, std::span<const double> x) {
    bool candidate = true;
    std::int64_t present = 0;
    forPresent(t1, t2, x, [&](double value) {
        const double fraction = value - std::floor(value);
        if (value > 2147483647.0 || value < -2147483648.0 ||
            (fraction != 0.0 && fraction != 0.25 && fraction != 0.5 && fraction != 0.75))
            return candidate = false;
        ++present;
        return true;
    });
    if (!candidate || present == 0) return 0;
    double ratio = 0.0;
    const auto distinct = few_vals(t1, t2, x, &ratio);
    if (distinct > 32) return 0;
    // Here distinct is at most 32, so few_vals has scanned the whole range and the ratio is
    // complete. For example, 32 distinct among 34 values is about 0.94 and is refused, while 32
    // among 40 is 0.8 and passes.
    if (distinct > 30 && ratio > 0.9) return 0;
    return distinct < 5 ? 2 : 1;
}

// Counts the places where neighbours differ, so equal values must already be adjacent. An empty
// span gives 1, like a single value.
std::int64_t count_distinct_values(std::span<const double> sorted) {
    if (sorted.size() < 2) return 1;
    std::int64_t count = 1;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] != sorted[i - 1]) ++count;
    return count;
}

std::int64_t count_distinct_int_values(std::span<const std::int64_t> sorted) {
    if (sorted.size() < 2) return 1;
    std::int64_t count = 1;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] != sorted[i - 1]) ++count;
    return count;
}

// Moves the first m distinct values of a sorted array to its front: 1, 1, 2, 2, 3 with m = 3
// becomes 1, 2, 3, 2, 3. The write index never passes the read index, so the values still to be
// compared are intact. A return of 1 means the array was left as it was.
int rearrange_id_array(std::span<double> sorted, std::int64_t m) {
    const auto n = static_cast<std::int64_t>(sorted.size());
    if (m == 1 || m >= n) return 1;
    std::int64_t next = 1;
    for (std::int64_t i = 1; i < n && next < m; ++i)
        if (sorted[static_cast<std::size_t>(i)] != sorted[static_cast<std::size_t>(i - 1)])
            sorted[static_cast<std::size_t>(next++)] = sorted[static_cast<std::size_t>(i)];
    return 0;
}

// NaN compares as equal to everything here, which is not a consistent ordering, so NaN values
// should be removed before sorting with it.
int dizo_compare_doubles_utils(double a, double b) { return a > b ? 1 : (a < b ? -1 : 0); }

int dizo_inverse_compare_doubles(double a, double b) { return -dizo_compare_doubles_utils(a, b); }

int dizo_compare_ints(std::int64_t a, std::int64_t b) { return a > b ? 1 : (a < b ? -1 : 0); }

int dizo_calculate_criteria(double ess, std::int64_t n, std::int64_t k, double* ll, double* aic, double* bic,
                            double* hqc) {
    auto fail = [&] {
        *ll = *aic = *bic = *hqc = NA;
        return 1;
    };
    // Written as a negated condition so that a NaN ess fails as well. Together k > 0 and k < n
    // force n >= 2, which keeps log(log(n)) finite below.
    if (!(k < n && ess > 0.0 && k > 0 && !na(ess))) return fail();
    const double nd = static_cast<double>(n);
    const double kd = static_cast<double>(k);
    double loglik = -0.5 * nd * std::log(ess);
    if (!std::isfinite(loglik)) return fail();
    loglik -= 0.5 * nd * (2.837877066409345 - std::log(nd));
    const double m = -2.0 * loglik;
    *ll = loglik;
    *aic = m + 2.0 * kd;
    *bic = m + kd * std::log(nd);
    *hqc = m + 2.0 * kd * std::log(std::log(nd));
    return 0;
}

}  // namespace norvatek
