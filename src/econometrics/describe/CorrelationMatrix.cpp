// Correlation (or covariance) matrix of a list of series, pairwise or over complete rows, and its report.

#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/GeneratedSeries.h"
#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/Records.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "numerics/PValueCalculator.h"
#include "platform/CFormat.h"
#include "platform/Index.h"

namespace norvatek {

namespace {
// Builds a packed symmetric matrix of correlations or covariances for a list of series and writes
// it as report text. dizo_corrmx drives the path: corrlist checks and prunes the list, allocates
// the matrix record, and has one of two routines fill it, pairwise by default or over complete
// rows on request; print_corrmat then renders the result. Filling and printing share one layout,
// the upper triangle stored by rows, so the first index given to packed must not exceed the
// second. For m = 3 the pairs (0,0), (0,2), (1,1) and (2,2) sit at 0, 2, 3 and 5.
std::size_t packed(std::int64_t i, std::int64_t j, std::int64_t m) { return at(i * m - i * (i + 1) / 2 + j); }
constexpr std::int32_t OPT_UNIFORM = 0x100000;
// The same bit as OPT_C in the option table, so a caller passing that flag here gets covariances.
constexpr std::int32_t OPT_COVARIANCE = 0x4;

// The 5% critical correlation for n observations; two observations leave no degree of freedom, and the
// value NA (not the digits of the engine's missing-value constant).
std::string critical_value_line(std::int64_t n) {
    PValueCalculator pvc;
    const double r = pvc.rhocrit95(n);
    return na(r) ? fmt::sprintf("5%% critical value (two-tailed) = NA for n = %ld", n)
                 : fmt::sprintf("5%% critical value (two-tailed) = %.4f for n = %ld", r, n);
}
}  // namespace

// Returns null on failure, with the code in err when err is given. Success leaves err untouched,
// so the caller has to initialise it. The caller's own list is edited: constant series are removed
// from it, even when the call then fails.
std::unique_ptr<VMatrix> VozazovStat_DIZO_describe::corrlist(RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                             std::int32_t opt, std::int64_t* err) {
    if (const auto unknown = check_series_list(list, dset)) {
        if (err) *err = unknown.code();
        return nullptr;
    }
    // The index advances only when nothing is erased, because an erase moves the next member into
    // the current position.
    for (std::size_t i = 0; i < list.size();) {
        if (dizo_isconst(dset.t1, dset.t2, dset.series(list[i])))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (list.size() < 2) {
        *outputResults += " corr: needs at least two non-constant arguments";
        if (err) *err = E_DATA;
        return nullptr;
    }
    auto v = vmatrix_new();
    const auto m = static_cast<std::int64_t>(list.size());
    v->dim = m;
    // One cell for each pair with i <= j, diagonal included: 3 series need 6 cells, 4 need 10.
    v->vec.assign(at(m * (m + 1) / 2), 0.0);
    v->list = list;
    v->t1 = dset.t1;
    v->t2 = dset.t2;
    const int flag = (opt & OPT_COVARIANCE) ? 1 : 0;
    const EngineError code =
        (opt & OPT_UNIFORM) ? uniform_corrcov_matrix(*v, dset, flag) : max_corrcov_matrix(*v, dset, flag);
    if (code) {
        if (err) *err = code.code();
        return nullptr;
    }
    for (auto s : list) v->names.push_back(dset.name(s));
    v->ci = flag ? CI_NONE : CI_CORR;
    return v;
}

// Each pair uses whatever observations it has, so cells may rest on different sample sizes. The
// loop tracks the smallest and largest of these sizes to decide whether a single n can stand for
// the whole matrix.
EngineError VozazovStat_DIZO_describe::max_corrcov_matrix(VMatrix& v, const VozazovStat_DIZO_dataset& dset,
                                                          int flag) const {
    const std::int64_t m = v.dim, T = v.t2 - v.t1 + 1;
    std::int64_t nmin = T, nmax = 0;
    for (std::int64_t i = 0; i < m; ++i)
        for (std::int64_t j = i; j < m; ++j) {
            if (!flag && i == j) {
                v.vec[packed(i, j, m)] = 1.0;
                continue;
            }
            std::int64_t s = 0;
            const auto x = dset.series(v.list[at(i)]), y = dset.series(v.list[at(j)]);
            v.vec[packed(i, j, m)] = flag ? dizo_covar(v.t1, v.t2, x, y, &s) : dizo_corr(v.t1, v.t2, x, y, &s);
            // s is the number of observations the pair lost, so T - s is its usable count. A pair
            // with none left does not lower nmin.
            if (s == 0) {
                nmax = T;
            } else {
                const std::int64_t c = T - s;
                if (c > 0 && c < nmin) nmin = c;
                if (c >= nmax) nmax = c;
                v.missing = 1;
            }
        }
    // One n is reported only if the pair sizes differ by less than 10% of the largest, and then it
    // is the smallest. With sizes 95 to 100 the ratio is 0.05 and n = 95; with 85 to 100 it is
    // 0.15 and n = 0, which makes print_corrmat omit the critical value. Testing nmax first avoids
    // dividing by zero.
    if (v.missing)
        v.n = (nmax > 0 && static_cast<double>(nmax - nmin) / static_cast<double>(nmax) < 0.1) ? nmin : 0;
    else
        v.n = T;
    return E_OK;
}

// Works in two passes, since deviations need the final means: the first picks the complete rows
// and averages them, the second accumulates cross products over those same rows. The scale factors
// cancel in a correlation, but would not in a covariance, which therefore keeps units of 1.
EngineError VozazovStat_DIZO_describe::uniform_corrcov_matrix(VMatrix& v,
                                                              const VozazovStat_DIZO_dataset& dset,
                                                              int flag) const {
    const std::int64_t m = v.dim;
    std::vector<std::span<const double>> x;
    for (std::int64_t i = 0; i < m; ++i) x.push_back(dset.series(v.list[at(i)]));
    std::vector<double> mean(at(m), 0.0), ss(at(m), 0.0), d(at(m)), unit(at(m), 1.0);
    // Correlations take each series in units near 1 (dizo_unit, exact): the product of the sums of squares
    // of series near 1e80 overflowed (a correlation of 0) and those of series near 1e-80 underflowed.
    if (!flag)
        for (std::int64_t i = 0; i < m; ++i) unit[at(i)] = dizo_unit(v.t1, v.t2, x[at(i)]);
    // Indexed from v.t1, not from the start of the series.
    std::vector<char> used(at(v.t2 - v.t1 + 1), 0);
    std::int64_t N = 0;
    for (std::int64_t t = v.t1; t <= v.t2; ++t) {
        bool complete = true;
        for (std::int64_t i = 0; i < m && complete; ++i) complete = !na(x[at(i)][at(t)]);
        if (!complete) {
            v.missing = 1;
            continue;
        }
        used[at(t - v.t1)] = 1;
        for (std::int64_t i = 0; i < m; ++i) mean[at(i)] += x[at(i)][at(t)] * unit[at(i)];
        ++N;
    }
    // Also keeps the divisor N - 1 below from being zero.
    if (N < 2) return E_MISSING;
    for (auto& s : mean) s /= static_cast<double>(N);
    std::fill(v.vec.begin(), v.vec.end(), 0.0);
    for (std::int64_t t = v.t1; t <= v.t2; ++t) {
        if (!used[at(t - v.t1)]) continue;
        for (std::int64_t i = 0; i < m; ++i) d[at(i)] = x[at(i)][at(t)] * unit[at(i)] - mean[at(i)];
        for (std::int64_t i = 0; i < m; ++i) {
            if (!flag) ss[at(i)] += d[at(i)] * d[at(i)];
            // Covariances need the diagonal cell as well; for correlations ss holds those sums of
            // squares and the diagonal is set to 1 afterwards.
            for (std::int64_t j = flag ? i : i + 1; j < m; ++j) v.vec[packed(i, j, m)] += d[at(i)] * d[at(j)];
        }
    }
    for (std::int64_t i = 0; i < m; ++i)
        for (std::int64_t j = i; j < m; ++j) {
            double& e = v.vec[packed(i, j, m)];
            if (flag)
                e /= static_cast<double>(N - 1);
            else if (i == j)
                e = 1.0;
            else if (ss[at(i)] != 0.0 && ss[at(j)] != 0.0)
                e /= std::sqrt(ss[at(i)] * ss[at(j)]);
            else
                e = NA;
        }
    v.n = N;
    return E_OK;
}

void VozazovStat_DIZO_describe::printcorr(const VMatrix& v) {
    // With two series the packed cells are (0,0), (0,1), (1,1), so index 1 is the only
    // off-diagonal one.
    const double r = v.vec[1];
    *outputResults += fmt::sprintf("\ncorr(%s, %s)", v.names[0], v.names[1]);
    if (na(r)) {
        *outputResults += fmt::sprintf(": %s\n\n", "undefined");
        return;
    }
    *outputResults += fmt::sprintf(" = %.8f\n", r);
    PValueCalculator pvc;
    // At |r| = 1 the t formula would divide by zero, so the critical value is printed instead.
    // Otherwise r = 0.6 with n = 18 gives df = 16, 16 / 0.64 = 25 and t = 0.6 * 5 = 3.
    if (std::fabs(r) < 1.0) {
        const double df = static_cast<double>(v.n - 2);
        const double t = r * std::sqrt(df / (1.0 - r * r));
        *outputResults += "Under the null hypothesis of no correlation:\n ";
        *outputResults += fmt::sprintf("t(%ld) = %g, with two-tailed p-value %.4f\n", v.n - 2, t,
                                       pvc.student_pvalue_2(df, t));
        *outputResults += "\n";
    } else {
        *outputResults += critical_value_line(v.n) + "\n\n";
    }
}

void VozazovStat_DIZO_describe::print_corrmat(const VMatrix& v, const VozazovStat_DIZO_dataset& dset) {
    if (v.dim == 2) {
        printcorr(v);
        return;
    }
    *outputResults += "\n";
    output_line(fmt::sprintf("%s, using the observations %s - %s", "Correlation Coefficients", ntodate(v.t1, dset),
                             ntodate(v.t2, dset)),
                0);
    if (v.missing) output_line("(missing values were skipped)", 1);
    // n is 0 when the pairwise sample sizes were too uneven to share one critical value.
    if (v.n > 0) {
        output_line(critical_value_line(v.n), 1);
    }
    // The entries: the lower triangle, one row per series, names as the row and column labels.
    const std::int64_t m = v.dim;
    std::int64_t longest = 0;
    for (const auto& name : v.names) longest = std::max(longest, utf8Length(name));
    // The label column is the longest name plus one, held between 10 and 18: a longest name of 5
    // gives 10, 12 gives 13, 25 gives 18.
    const std::int64_t W = std::max<std::int64_t>(10, std::min<std::int64_t>(longest, 17) + 1);
    *outputResults += std::string(at(W), ' ');
    for (std::int64_t j = 0; j < m; ++j) *outputResults += fmt::sprintf(" %14s", maybe_trim_varname(v.names[at(j)]));
    *outputResults += "\n";
    for (std::int64_t i = 0; i < m; ++i) {
        summary_print_varname(v.names[at(i)], W);
        for (std::int64_t j = 0; j <= i; ++j) {
            // The indices are swapped because the printed lower triangle has j <= i, while storage
            // wants the smaller index first.
            const double e = v.vec[packed(j, i, m)];
            if (na(e))
                printf15(NA);
            else
                *outputResults += c_format(" %14.4f", e);
        }
        *outputResults += "\n";
    }
    *outputResults += "\n";
}

// An empty list succeeds and prints nothing. Constant series dropped by corrlist are gone from the
// caller's list afterwards.
EngineError VozazovStat_DIZO_describe::dizo_corrmx(RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                   std::int32_t opt) {
    if (list.empty()) return E_OK;
    std::int64_t err = 0;
    auto v = corrlist(list, dset, opt, &err);
    if (!v) return EngineError::fromStored(err);
    print_corrmat(*v, dset);
    return E_OK;
}

}  // namespace norvatek
