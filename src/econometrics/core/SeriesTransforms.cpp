/*
 * Computes derived series from existing ones, mostly over the sample t1..t2 of the dataset. The
 * get_ functions look a series up by number, while the _series functions take its values directly;
 * both write into a vector the caller supplies, which testvec can prepare. Panel data lie in
 * blocks of pd rows, so t / pd is the unit of row t, and lags, deviations and running sums stay
 * within it. Missing input does not make a transform fail: it returns 0 and the position becomes
 * NA or keeps its content.
 */
#include "econometrics/core/SeriesTransforms.h"

#include <algorithm>
#include <cmath>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "platform/Index.h"

namespace norvatek {
namespace {


// The test on pd also protects the divisions by pd that follow a true result.
bool isPanelData(const VozazovStat_DIZO_dataset& dset) { return dset.structure == STACKED_TIME_SERIES && dset.pd > 0; }

// set_obs stores an epoch day in sd0 for a dated start, so a large sd0 is taken to mean real
// dates.
bool datedDaily(const VozazovStat_DIZO_dataset& dset) {
    return dset.structure == TIME_SERIES && (dset.pd == 5 || dset.pd == 6 || dset.pd == 7) && dset.sd0 > 10000.0;
}

// Writes f(t) at t1..t2 of the dataset's sample.
template <typename F>
void overSample(const VozazovStat_DIZO_dataset& dset, std::span<double> out, F f) {
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) out[at(t)] = f(t);
}

}  // namespace

std::vector<double> testvec(std::int64_t n) {
    if (n <= 0) return {};
    return std::vector<double>(at(n), NA);
}

// Both bounds are updated even when 35 is returned. With NA, 2, NA, 4, NA over 0..4 they become
// 1..3, and the gap at 2 gives 35. A range that is all NA shrinks to its last position and also
// gives 35.
int series_adjust_sample(std::span<const double> x, std::int64_t& t1, std::int64_t& t2) {
    std::int64_t first = t1;
    std::int64_t last = t2;
    while (first < last && na(x[at(first)])) ++first;
    while (last > first && na(x[at(last)])) --last;
    t1 = first;
    t2 = last;
    return first_missing_index(x, first, last) >= 0 ? 35 : 0;
}

std::int64_t first_missing_index(std::span<const double> x, std::int64_t t1, std::int64_t t2) {
    for (std::int64_t t = t1; t <= t2; ++t)
        if (na(x[at(t)])) return t;
    return -1;
}

// Fills the whole length, not just the sample. A negative lag is a lead: at t = 5, lag 1 reads
// position 4 and lag -2 reads position 7. Positions whose source lies outside the series stay NA.
int get_lag(std::int64_t v, std::int64_t lag, std::span<double> xlag, const VozazovStat_DIZO_dataset& dset) {
    const auto x = dset.series(v);
    const std::int64_t n = dset.n;
    std::fill(xlag.begin(), xlag.begin() + static_cast<std::ptrdiff_t>(n), NA);
    const bool daily = datedDaily(dset);
    const bool panel = !daily && isPanelData(dset);
    for (std::int64_t t = std::max<std::int64_t>(lag, 0); t < n; ++t) {
        const std::int64_t s = t - lag;
        if (s < 0 || s >= n) continue;
        // A source in another unit is not used: with pd 4, lag 1 at t = 4 would read row 3 of the
        // unit before.
        if (panel && s / dset.pd != t / dset.pd) continue;
        double value = x[at(s)];
        // lag < t means that s is above 0, so there is an earlier day to fall back on.
        if (daily && lag < t) {
            // A holiday (a missing day) takes the last working day before it, at most six days back.
            for (std::int64_t step = 1, back = s - 1; na(value) && step <= 6 && back >= 0; ++step, --back)
                value = x[at(back)];
        }
        xlag[at(t)] = value;
    }
    return 0;
}

int get_log(std::int64_t v, std::span<double> logvec, const VozazovStat_DIZO_dataset& dset) {
    const auto x = dset.series(v);
    overSample(dset, logvec, [&](std::int64_t t) { return !na(x[at(t)]) && x[at(t)] > 0 ? std::log(x[at(t)]) : NA; });
    return 0;
}

int get_diff(std::int64_t v, std::span<double> diffvec, std::int64_t ci, const VozazovStat_DIZO_dataset& dset) {
    const auto x = dset.series(v);
    const std::int64_t k = ci == CI_SEASONAL_DIFF ? dset.pd : 1;
    const bool panel = isPanelData(dset);
    // Starting at k or later keeps t - k from going negative. The earlier value may lie before t1.
    for (std::int64_t t = std::max(dset.t1, k); t <= dset.t2; ++t) {
        if (panel && panel_unit_first_obs(t, dset)) continue;
        const double now = x[at(t)];
        const double before = x[at(t - k)];
        if (na(now) || na(before)) continue;
        if (ci == CI_LOG_DIFF) {
            if (now > 0 && before > 0) diffvec[at(t)] = std::log(now) - std::log(before);
        } else {
            diffvec[at(t)] = now - before;
        }
    }
    return 0;
}

int get_orthdev(std::int64_t v, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset) {
    return orthdev_series(dset.series(v), xvec, dset);
}

int get_xpx(std::int64_t vi, std::int64_t vj, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset) {
    const auto a = dset.series(vi);
    const auto b = dset.series(vj);
    overSample(dset, xvec, [&](std::int64_t t) { return na(a[at(t)]) || na(b[at(t)]) ? NA : a[at(t)] * b[at(t)]; });
    return 0;
}

int get_inverse(std::int64_t v, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset) {
    const auto x = dset.series(v);
    overSample(dset, xvec, [&](std::int64_t t) { return na(x[at(t)]) || x[at(t)] == 0.0 ? NA : 1.0 / x[at(t)]; });
    return 0;
}

int get_discdum(std::int64_t v, double value, std::span<double> xvec, const VozazovStat_DIZO_dataset& dset) {
    const auto x = dset.series(v);
    overSample(dset, xvec, [&](std::int64_t t) { return na(x[at(t)]) ? NA : (x[at(t)] == value ? 1.0 : 0.0); });
    return 0;
}

// Subtracts from each value the mean of the later present values, then scales by sqrt(j / (j +
// 1)), where j is their number. For 1, 3, 5 the first result is (1 - 4) * sqrt(2/3), about -2.449,
// stored at position 1.
int orthdev_series(std::span<const double> x, std::span<double> y, const VozazovStat_DIZO_dataset& dset) {
    const bool panel = isPanelData(dset);
    for (std::int64_t t = dset.t1; t < dset.t2; ++t) {
        if (na(x[at(t)])) continue;
        // The last row of the unit of t, cut at t2: with pd 4 and t = 5 it is 7. That row has no
        // later value and writes nothing, so t + 1 never falls in the next unit.
        const std::int64_t end = panel ? std::min(dset.t2, (t / dset.pd + 1) * dset.pd - 1) : dset.t2;
        double sum = 0.0;
        std::int64_t j = 0;
        for (std::int64_t s = t + 1; s <= end; ++s) {
            if (na(x[at(s)])) continue;
            sum += x[at(s)];
            ++j;
        }
        if (j > 0) {
            const double jd = static_cast<double>(j);
            y[at(t + 1)] = (x[at(t)] - sum / jd) * std::sqrt(jd / (jd + 1.0));
        }
    }
    return 0;
}

// Works like get_diff, but on given values and with its own operation codes.
int diff_series(std::span<const double> x, std::span<double> y, std::int64_t f, const VozazovStat_DIZO_dataset& dset) {
    const std::int64_t k = f == 281 ? dset.pd : 1;
    const bool panel = isPanelData(dset);
    for (std::int64_t t = std::max(dset.t1, k); t <= dset.t2; ++t) {
        if (panel && t % dset.pd == 0) continue;
        const double now = x[at(t)];
        const double before = x[at(t - k)];
        if (na(now) || na(before)) continue;
        if (f == 280) {
            if (now > 0 && before > 0) y[at(t)] = std::log(now) - std::log(before);
        } else {
            y[at(t)] = now - before;
        }
    }
    return 0;
}

int boxcox_series(std::span<const double> x, std::span<double> y, double lambda, const VozazovStat_DIZO_dataset& dset) {
    overSample(dset, y, [&](std::int64_t t) {
        const double value = x[at(t)];
        if (na(value)) return NA;
        // Zero needs its own case because the formula below divides by lambda; the logarithm is
        // its limit.
        if (lambda == 0.0) return value > 0 ? std::log(value) : NA;
        // A negative value to a fractional power has no real result, and a power beyond the double range
        // none either: both are missing, as everywhere in the engine, never a NaN counted as a value.
        const double y = (std::pow(value, lambda) - 1.0) / lambda;
        return std::isfinite(y) ? y : NA;
    });
    return 0;
}

int fracdiff_series(std::span<const double> x, std::span<double> y, double d, int diff, std::int64_t obs,
                    const VozazovStat_DIZO_dataset& dset) {
    std::int64_t t1 = dset.t1;
    std::int64_t t2 = obs >= 0 ? obs : dset.t2;
    if (series_adjust_sample(x, t1, t2) != 0) {
        const auto missing = first_missing_index(x, t1, t2);
        if (missing > 0 && missing < t2) t2 = missing;
    }
    const std::int64_t length = t2 - t1 + 1;
    // First weight of the expansion of (1 - L)^d, negated for the inverse filter. Each next weight
    // is the last times (k - d) / (k + 1): d = 0.4 gives -0.4, -0.12, -0.064.
    double phi = diff ? -d : d;
    if (obs < 0) {
        for (std::int64_t t = 0; t < t1; ++t) y[at(t)] = NA;
        for (std::int64_t t = t1; t <= t2; ++t) y[at(t)] = diff ? x[at(t)] : 0.0;
        for (std::int64_t k = 1; k <= length && std::fabs(phi) > 1.0e-12; ++k) {
            // Reads x while y is being changed, so the two must not share storage. With d = 1 the
            // second weight is 0 and the loop ends after one pass, leaving a plain first
            // difference.
            for (std::int64_t t = t1 + k; t <= t2; ++t) y[at(t)] += phi * x[at(t - k)];
            phi *= (static_cast<double>(k) - d) / static_cast<double>(k + 1);
        }
        return 0;
    }
    std::fill(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(dset.n), NA);
    // There is no earlier value to weight, so the inverse filter leaves NA here.
    if (t1 == obs) {
        if (diff) y[at(obs)] = x[at(obs)];
        return 0;
    }
    y[at(obs)] = diff ? x[at(obs)] : 0.0;
    for (std::int64_t k = 1; k <= obs - t1 && std::fabs(phi) > 1.0e-12; ++k) {
        y[at(obs)] += phi * x[at(obs - k)];
        phi *= (static_cast<double>(k) - d) / static_cast<double>(k + 1);
    }
    return 0;
}

int cum_series(std::span<const double> x, std::span<double> y, const VozazovStat_DIZO_dataset& dset) {
    std::int64_t s = dset.t1;
    while (s <= dset.t2 && na(x[at(s)])) ++s;
    if (s > dset.t2 || s == dset.t2) return 0;
    y[at(s)] = x[at(s)];
    if (!isPanelData(dset)) {
        for (std::int64_t t = s + 1; t <= dset.t2; ++t) {
            // The first gap ends the sum: 1, 2, NA, 4 gives 1 and 3, and the rest keeps its
            // content.
            if (na(x[at(t)])) break;
            y[at(t)] = y[at(t - 1)] + x[at(t)];
        }
        return 0;
    }
    for (std::int64_t t = s + 1; t <= dset.t2; ++t) {
        if (t % dset.pd == 0) {
            // A new unit: its sums start at its first present value.
            while (t <= dset.t2 && na(x[at(t)])) ++t;
            if (t > dset.t2) break;
            y[at(t)] = x[at(t)];
            continue;
        }
        // A gap stops the sum until the next unit. This relies on y holding NA beforehand, since
        // old numbers there would be added in.
        if (!na(y[at(t - 1)]) && !na(x[at(t)])) y[at(t)] = y[at(t - 1)] + x[at(t)];
    }
    return 0;
}

}  // namespace norvatek
