// Frequency distributions of a series: distinct values with their counts, or equal-width bins, with the
// mean, standard deviation and optionally the Doornik-Hansen statistic.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"
#include "platform/Index.h"

namespace norvatek {

namespace {
// Turns the sample t1..t2 of one series into a FreqDist of midpoints and counts. get_freq is the
// entry: it hands discrete series to get_discrete_freq, which counts distinct values, and gives
// the others equal-width bins, taking range and width from freq_setup, moments from freq_dist_stat
// and storage from freq_add_arrays. freqdist_matrix sends a copied range down the same path and
// returns midpoints and counts as two columns. Failure is a null result, with the code stored if
// the caller passed err.
constexpr std::int32_t OPT_GAMMA = 0x4000, OPT_NORMAL = 0x1000000, OPT_SILENT = 0x40000, OPT_MATRIX = 0x800000,
                       OPT_DISCRETE = 0x8;

std::string short_name(const std::string& name) { return utf8Truncate(name, 31); }
}  // namespace

std::unique_ptr<FreqDist> VozazovStat_DIZO_describe::freq_new() { return std::make_unique<FreqDist>(); }

int VozazovStat_DIZO_describe::freq_add_arrays(FreqDist& f, std::int64_t n) {
    // n bins need n + 1 edges, while distinct values need none, so the discrete flag has to be set
    // before this call.
    if (!f.discrete) f.edges.assign(at(n + 1), 0.0);
    f.midpoints.assign(at(n), 0.0);
    f.counts.assign(at(n), 0);
    f.nbins = n;
    return 0;
}

EngineError VozazovStat_DIZO_describe::freq_setup(std::int64_t v, const VozazovStat_DIZO_dataset& dset,
                                                  std::int64_t* pn, double* pxmax, double* pxmin,
                                                  std::int64_t* nbins, double* binwidth) {
    double xmin = NA, xmax = NA;
    const std::int64_t n = dizo_minmax(dset.t1, dset.t2, dset.series(v), &xmin, &xmax);
    // Binning asks for at least 8 values; the discrete path accepts 3.
    if (n < 8) {
        *outputResults += fmt::sprintf("Insufficient data to build frequency distribution for variable %s",
                                       dset.name(v));
        return E_TOO_FEW_OBS;
    }
    // A constant series would give a bin width of 0.
    if (xmax - xmin == 0) {
        *outputResults += fmt::sprintf("%s is a constant", dset.name(v));
        return E_DATA;
    }
    std::int64_t k = *nbins;
    // A count of 0 or less means choose from n: 15 values give 5 bins, 49 give 7, 100 give 10 and
    // 900 give 29, before the step to an odd count below.
    if (k <= 0) {
        if (n < 16)
            k = 5;
        else if (n < 50)
            k = 7;
        else if (n > 850)
            k = 29;
        else
            k = std::min<std::int64_t>(static_cast<std::int64_t>(std::sqrt(static_cast<double>(n))), 99);
    }
    // An odd count puts a bin in the centre of the range. The width divides by k - 1 because
    // get_freq lets half a bin stick out at both ends: a range of 0 to 10 with k = 5 gives a width
    // of 2.5 and midpoints 0, 2.5, 5, 7.5 and 10.
    if (k % 2 == 0) ++k;
    *pn = n;
    *pxmax = xmax;
    *pxmin = xmin;
    *nbins = k;
    *binwidth = (xmax - xmin) / static_cast<double>(k - 1);
    return E_OK;
}

void VozazovStat_DIZO_describe::freq_dist_stat(FreqDist& f, Series x, std::int32_t opt, std::int64_t k) const {
    f.test = NA;
    f.dist = 0;
    double skew = 0, kurt = 0;
    dizo_moments(f.t1, f.t2, x, &f.mean, &f.sd, &skew, &kurt, k);
    // With 7 values or fewer dist stays 0 and test stays NA, which the report reads as no test. If
    // both distribution options are set, gamma wins.
    if (f.n > 7) {
        if (opt & OPT_GAMMA) {
            f.dist = 3;
        } else if (opt & OPT_NORMAL) {
            f.test = doornik_chisq(skew, kurt, f.n);
            f.dist = 2;
        }
    }
}

std::unique_ptr<FreqDist> VozazovStat_DIZO_describe::get_discrete_freq(std::int64_t v,
                                                                       const VozazovStat_DIZO_dataset& dset,
                                                                       std::int32_t opt, std::int64_t* err) {
    const auto x = dset.series(v);
    auto f = freq_new();
    f->t1 = dset.t1;
    f->t2 = dset.t2;
    std::vector<double> sorted;
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
        if (!na(x[at(t)])) sorted.push_back(x[at(t)]);
    f->n = static_cast<std::int64_t>(sorted.size());
    if (f->n < 3) {
        *outputResults += fmt::sprintf("Insufficient data to build frequency distribution for variable %s",
                                       dset.name(v));
        if (err) *err = E_TOO_FEW_OBS;
        return nullptr;
    }
    f->name = short_name(dset.name(v));
    // Set before freq_add_arrays, which then leaves the edges unallocated.
    f->discrete = 1;
    std::sort(sorted.begin(), sorted.end(), [](double a, double b) {
        return !std::isnan(a) && (std::isnan(b) || a < b);
    });
    const std::int64_t distinct = count_distinct_values(sorted);
    // The full moments and the test need 10 or more distinct values and no matrix option.
    // Otherwise just the mean and standard deviation are filled in, and these only if a
    // distribution was asked for.
    if (!(opt & OPT_MATRIX) && distinct >= 10) {
        freq_dist_stat(*f, x, opt, 1);
    } else if (opt & (OPT_GAMMA | OPT_NORMAL)) {
        f->mean = dizo_mean(f->t1, f->t2, x);
        f->sd = dizo_stddev(f->t1, f->t2, x);
    }
    freq_add_arrays(*f, distinct);
    std::int64_t j = -1;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Sorting has made equal values neighbours, so a change of value opens the next slot: 3,
        // 3, 5 gives midpoints 3 and 5 with counts 2 and 1.
        if (i == 0 || sorted[i] != sorted[i - 1]) {
            ++j;
            f->midpoints[at(j)] = sorted[i];
        }
        ++f->counts[at(j)];
    }
    return f;
}

std::unique_ptr<FreqDist> VozazovStat_DIZO_describe::get_freq(std::int64_t v, const VozazovStat_DIZO_dataset& dset,
                                                              double fmin, double fwid, std::int64_t nbins,
                                                              std::int64_t params, std::int32_t opt,
                                                              std::int64_t* err) {
    if (const auto unknown = check_series(v, dset)) {
        if (err) *err = unknown.code();
        return nullptr;
    }
    const auto x = dset.series(v);
    // Any one of three signs sends the series to the discrete path: its own mark, the caller's
    // option or the look of its values. The caller's fmin, fwid and nbins are then ignored.
    if (series_is_discrete(dset, v) || (opt & OPT_DISCRETE) || dizo_isdiscrete(dset.t1, dset.t2, x))
        return get_discrete_freq(v, dset, opt, err);
    auto f = freq_new();
    std::int64_t n = 0, k = nbins;
    double xmax = NA, xmin = NA, w = NA;
    if (const auto code = freq_setup(v, dset, &n, &xmax, &xmin, &k, &w)) {
        if (err) *err = code.code();
        return nullptr;
    }
    // Start and width count as given only together; with one of them NA the automatic bins are
    // used.
    const bool user = !na(fmin) && !na(fwid);
    if (user) {
        // Enough bins to reach the maximum: fmin 0, width 5 and maximum 12 give 2.4, rounded up to
        // 3. The negated test below also refuses a NaN, and the limit of 5000 bounds the
        // allocation.
        const double bins = std::ceil((xmax - fmin) / fwid);
        if (!(bins >= 1 && bins <= 5000)) {
            if (err) *err = E_INVALID_ARG;
            return nullptr;
        }
        k = static_cast<std::int64_t>(bins);
        w = fwid;
    }
    f->t1 = dset.t1;
    f->t2 = dset.t2;
    f->n = n;
    f->name = short_name(dset.name(v));
    freq_dist_stat(*f, x, opt, params);
    // A silent call wants the moments and the test, so it gets a result without bins.
    if (opt & OPT_SILENT) return f;
    freq_add_arrays(*f, k);
    auto& e = f->edges;
    if (user) {
        e[0] = fmin;
        e[at(k)] = fmin + static_cast<double>(k) * w;
    } else {
        // Starting half a width below the minimum makes the minimum the first midpoint.
        e[0] = xmin - w / 2;
        // Positive data should not show a negative first edge, so the bins shift to start at 0.
        // With a range of 1 to 21 and k = 5 the width is 5, the first edge moves from -1.5 to 0
        // and the last becomes 25, still above the maximum.
        if (xmin > 0 && e[0] < 0) {
            e[0] = 0;
            e[at(k)] = xmax - xmin + w;
        } else {
            e[at(k)] = xmax + w / 2;
        }
    }
    // Edges are built by adding the width step by step; the last edge keeps the value set above.
    for (std::int64_t i = 0; i < k; ++i) {
        if (i >= 1) e[at(i)] = e[at(i - 1)] + w;
        f->midpoints[at(i)] = e[at(i)] + w / 2;
    }
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        const double value = x[at(t)];
        if (na(value)) continue;
        // The end bins are open: values below the caller's fmin fall into the first bin, and
        // values at or above the last edge into the last.
        if (k == 1 || value < e[1]) {
            ++f->counts[0];
        } else if (value >= e[at(k)]) {
            ++f->counts[at(k - 1)];
        } else {
            // The first edge above the value closes its bin.
            const auto up = std::upper_bound(e.begin() + 1, e.begin() + k, value);
            // Bins include their left edge. With edges 0, 5, 10, 15 the value 5 finds the edge 10
            // at index 2 and is counted in bin 1.
            ++f->counts[static_cast<std::size_t>(up - e.begin()) - 1];
        }
    }
    return f;
}

std::shared_ptr<Matrix> VozazovStat_DIZO_describe::freqdist_matrix(Series x, std::int64_t t1, std::int64_t t2,
                                                                   std::int64_t* err) {
    // An error already stored by an earlier step ends the call at once and is kept.
    if (err && *err) return nullptr;
    auto aux = create_auxiliary_dataset(1, t2 - t1 + 1, 0);
    if (!aux) {
        if (err) *err = E_ALLOC;
        return nullptr;
    }
    // The auxiliary dataset holds just this range, so x[t1] becomes its observation 0.
    std::copy(x.begin() + static_cast<std::ptrdiff_t>(t1), x.begin() + static_cast<std::ptrdiff_t>(t2 + 1),
              aux->Z[0].begin());
    // The NA bounds and a bin count of 0 ask for automatic bins.
    auto f = get_freq(0, *aux, NA, NA, 0, 1, 0, err);
    if (!f) return nullptr;
    auto M = std::make_shared<Matrix>(static_cast<long>(f->nbins), 2);
    for (std::int64_t i = 0; i < f->nbins; ++i) {
        M->set(static_cast<long>(i), 0, f->midpoints[at(i)]);
        M->set(static_cast<long>(i), 1, static_cast<double>(f->counts[at(i)]));
    }
    return M;
}

}  // namespace norvatek
