// Autocorrelation and partial autocorrelation functions with the Ljung-Box statistic, the cross-correlation
// function, their report tables and plots.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/SeriesTransforms.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_ascii.h"
#include "matrix/Matrix.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// Measures how a series correlates with its own past, or with the lags and leads of a second
// series, and writes a text table plus an ASCII plot or a gnuplot script. For one series, corrgram
// settles the sample and lag order, fills a vector from dizo_acf lag by lag, derives the partial
// values from that vector with get_pacf, and accumulates the Ljung-Box statistic while printing.
// For two series, xcorrgram checks the data and hands windows starting at index 0 to real_xcf_vec.
// acf_vec and xcf_vec do the same computations but return matrices, reporting failure through err
// and a null result. Text is appended to the shared outputResults string, so the order of calls is
// the order of the report.
constexpr std::int32_t CG_ASCII = 0x1, CG_SCRIPT = 0x40, CG_QUIET = 0x10000, CG_RESID = 0x20000;
// Multipliers of 1/sqrt(T), in the rising order that stars relies on. With T = 100 the bands are
// 0.165, 0.196 and 0.258; the plots draw the middle one.
constexpr double kBand[3] = {1.65, 1.96, 2.58};

// Tests the widest band first, so a value gets the mark of the highest band it exceeds; a value
// equal to a band does not pass it. With padded set, each result is four characters wide, which
// keeps the columns to the right aligned.
const char* stars(double r, const double* pm, bool padded) {
    const double a = std::fabs(r);
    if (a > pm[2]) return " ***";
    if (a > pm[1]) return padded ? " ** " : " **";
    if (a > pm[0]) return padded ? " *  " : " *";
    return padded ? "    " : "";
}
}  // namespace

std::string VozazovStat_DIZO_describe::series_get_graph_name(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    return dset.name(i);
}

// Truncates 10*log10(T) and caps it at T/5, which binds in short samples. T = 50 gives min(16, 10)
// = 10 and T = 200 gives min(23, 40) = 23. T below 5 gives 0, so callers must still check for an
// order of at least 1.
std::int64_t VozazovStat_DIZO_describe::auto_acf_order(std::int64_t T) {
    const auto p = static_cast<std::int64_t>(10.0 * std::log10(static_cast<double>(T)));
    return std::min(p, T / 5);
}

// Divides the lag-k cross products by the sum of squares over the whole range, using one mean for
// both factors. For 1, 2, 3, 4 with mean 2.5 and k = 1 this is (0.75 - 0.25 + 0.75) / 5 = 0.25. A
// missing value anywhere in the range gives NA. The series must not be constant, or the
// denominator is zero; callers test that first.
double VozazovStat_DIZO_describe::dizo_acf(std::int64_t k, std::int64_t t1, std::int64_t t2, Series y,
                                           double ybar) const {
    if (t2 < t1) return NA;
    // The deviations in units near 1 (dizo_unit, exact): their products near 1e+-155 left the range of
    // doubles, and the ratio came out as NaN (or 0 / 0).
    const double unit = dizo_unit(t1, t2, y);
    // Both terms are scaled before the subtraction. The factor enters numerator and denominator
    // squared and cancels in the ratio.
    const auto deviation = [&](std::int64_t t) { return y[at(t)] * unit - ybar * unit; };
    double num = 0, den = 0;
    std::int64_t count = 0;
    for (std::int64_t t = t1; t <= t2; ++t) {
        if (na(y[at(t)])) return NA;
        // The first k observations have no partner inside the range, yet they still count in den
        // below.
        if (t - k >= t1) {
            if (na(y[at(t - k)])) return NA;
            num += deviation(t - k) * deviation(t);
            ++count;
        }
        den += deviation(t) * deviation(t);
    }
    // No pair exists when k reaches the length of the range, and NA says so instead of a
    // misleading 0.
    return count == 0 ? NA : num / den;
}

// Durbin-Levinson recursion: row i of phi holds the coefficients of an autoregression of order i,
// and its last one is the partial autocorrelation at lag i. With acf 0.5, 0.25 the second value is
// (0.25 - 0.5 * 0.5) / (1 - 0.5 * 0.5) = 0, as expected of a first-order process. acf must hold at
// least m values, lag 1 first. For m below 1, pacf is left as it was.
int VozazovStat_DIZO_describe::get_pacf(std::vector<double>& pacf, const std::vector<double>& acf, std::int64_t m) {
    if (m < 1) return 0;
    pacf.assign(at(m), 0.0);
    // phi[i][j], 1-based in both indices.
    std::vector<double> phi(at((m + 1) * (m + 1)), 0.0);
    // Row and column 0 stay unused, hence the (m + 1) squared storage, which grows quadratically
    // with the lag order.
    auto P = [&](std::int64_t i, std::int64_t j) -> double& { return phi[at(i * (m + 1) + j)]; };
    auto r = [&](std::int64_t j) { return acf[at(j - 1)]; };
    pacf[0] = P(1, 1) = r(1);
    for (std::int64_t i = 2; i <= m; ++i) {
        double num = r(i), den = 1;
        for (std::int64_t j = 1; j < i; ++j) {
            num -= P(i - 1, j) * r(i - j);
            den -= P(i - 1, j) * r(j);
        }
        pacf[at(i - 1)] = P(i, i) = num / den;
        // Needs P(i, i) from the line above and the complete previous row; the next pass reads the
        // row built here.
        for (std::int64_t j = 1; j < i; ++j) P(i, j) = P(i - 1, j) - P(i, i) * P(i - 1, i - j);
    }
    return 0;
}

// Computes Q = n(n + 2) times the sum of r_k squared / (n - k) for lags 1 to m. Failure is
// reported through err together with an NA result. The range is taken as given, without trimming,
// so a missing value inside it ends in an error.
double VozazovStat_DIZO_describe::ljung_box(std::int64_t m, std::int64_t t1, std::int64_t t2, Series y,
                                            std::int64_t* err) {
    *err = 0;
    const std::int64_t T = t2 - t1 + 1;
    if (T <= 0 || dizo_isconst(t1, t2, y)) {
        *err = E_DATA;
        return NA;
    }
    if (m < 1) {
        *outputResults += fmt::sprintf("Invalid lag order %ld", m);
        *err = E_DATA;
        return NA;
    }
    const double ybar = dizo_mean(t1, t2, y);
    if (na(ybar)) {
        *err = E_DATA;
        return NA;
    }
    const double n = static_cast<double>(T);
    double sum = 0;
    for (std::int64_t k = 1; k <= m; ++k) {
        const double r = dizo_acf(k, t1, t2, y, ybar);
        // Also stops a lag order that is too long: at k = T dizo_acf has no pairs and returns NA,
        // so the division by n - k = 0 below is not reached.
        if (na(r)) {
            *err = E_MISSING;
            return NA;
        }
        sum += r * r / (n - static_cast<double>(k));
    }
    return n * (n + 2) * sum;
}

// Returns one row per lag, lag 1 in row 0, with the autocorrelation in column 0 and the partial
// one in column 1. With a dataset, missing values at both ends of its sample are trimmed and the
// order can be defaulted or reduced; without one, all n values are used and the order must already
// be valid. err is written on failure and not cleared on success, so the caller sets it to 0
// beforehand.
std::shared_ptr<Matrix> VozazovStat_DIZO_describe::acf_vec(Series x, std::int64_t order,
                                                           const VozazovStat_DIZO_dataset* dset, std::int64_t n,
                                                           std::int64_t* err) {
    std::int64_t t1 = 0, t2 = n - 1;
    if (dset) {
        t1 = dset->t1;
        t2 = dset->t2;
        while (t1 <= t2 && na(x[at(t1)])) ++t1;
        while (t2 >= t1 && na(x[at(t2)])) --t2;
    }
    const std::int64_t T = t2 - t1 + 1;
    if (T < 4) {
        *err = E_TOO_FEW_OBS;
        return nullptr;
    }
    // After the trimming, a missing value found here lies inside the sample, where dropping it
    // would shift the lags.
    for (std::int64_t t = t1; t <= t2; ++t)
        if (na(x[at(t)])) {
            *err = E_MISSING;
            return nullptr;
        }
    if (dizo_isconst(t1, t2, x)) {
        *outputResults += "Argument is a constant";
        *err = E_DATA;
        return nullptr;
    }
    const double xbar = dizo_mean(t1, t2, x);
    if (na(xbar)) {
        *err = E_DATA;
        return nullptr;
    }
    if (dset) {
        // Order 0 asks for the default. With T = 4 the default is itself 0, which the range check
        // below turns into E_DATA.
        if (order == 0) order = auto_acf_order(T);
        if (order > T - dset->pd) order = std::min(order, T - 1);
    }
    if (order < 1 || order > T) {
        *err = E_DATA;
        return nullptr;
    }
    std::vector<double> acf(at(order)), pacf;
    for (std::int64_t k = 1; k <= order; ++k) acf[at(k - 1)] = dizo_acf(k, t1, t2, x, xbar);
    if (const int e = get_pacf(pacf, acf, order)) {
        *err = e;
        return nullptr;
    }
    auto m = std::make_shared<Matrix>(static_cast<long>(order), 2L);
    for (std::int64_t k = 0; k < order; ++k) {
        m->set(static_cast<long>(k), 0, acf[at(k)]);
        m->set(static_cast<long>(k), 1, pacf[at(k)]);
    }
    return m;
}

void VozazovStat_DIZO_describe::corrgm_min_max(const std::vector<double>& acf, const std::vector<double>* pacf,
                                               std::int64_t m, double pm, double* ymin, double* ymax) {
    *ymax = std::min(1.0, 1.2 * pm);
    *ymin = std::max(-1.0, -1.2 * pm);
    auto widen = [&](double r) {
        if (r > *ymax)
            *ymax = r;
        else if (r < *ymin)
            *ymin = r;
    };
    for (std::int64_t k = 0; k < m; ++k) {
        widen(acf[at(k)]);
        if (pacf) widen((*pacf)[at(k)]);
    }
    *ymax = *ymax > 0.5 ? 1.0 : 1.2 * *ymax;
    *ymin = *ymin < -0.5 ? -1.0 : 1.2 * *ymin;
    // The wider side is mirrored onto the other, so zero stays in the middle of the plot.
    if (*ymax < std::fabs(*ymin))
        *ymax = -*ymin;
    else if (*ymax > std::fabs(*ymin))
        *ymin = -*ymax;
}

// Appends a gnuplot script with inline data: one panel for the autocorrelations, or two stacked
// panels when pacf is given. pm is the half-width of the band drawn on both sides of zero.
EngineError VozazovStat_DIZO_describe::corrgram_graph(const std::string& vname,
                                                      const std::vector<double>& acf, std::int64_t m,
                                                      const std::vector<double>* pacf, double pm,
                                                      std::int32_t opt) {
    std::string& out = *outputResults;
    const std::string L = fmt::sprintf("%.2f/T^%.1f", 1.96, 0.5);
    double ymin = 0, ymax = 0;
    corrgm_min_max(acf, pacf, m, pm, &ymin, &ymax);
    // Shared by both panels. The '-' source makes gnuplot read the points that follow the command
    // up to a line holding just e, so the data must come directly after this text.
    const std::string plot =
        fmt::sprintf("plot \\\n '-' using 1:2 notitle w impulses lw 5, \\\n %g title '+- %s' lt 2, \\\n %g notitle lt 2\n",
                     pm, L, -pm);
    // Multiplot mode keeps the second plot from replacing the first. It is closed by the unset at
    // the end, under the same condition.
    if (pacf) out += "set size 1.0,1.0\nset multiplot\nset size 1.0,0.48\n";
    out += "set xzeroaxis\n";
    out += fmt::sprintf("set xlabel '%s'\n", "lag");
    out += fmt::sprintf("set yrange [%.2f:%.2f]\n", ymin, ymax);
    if (pacf) out += "set origin 0.0,0.50\n";
    out += (opt & CG_RESID) ? fmt::sprintf("set title '%s'\n", "Residual ACF")
                            : fmt::sprintf("set title '%s %s'\n", "ACF for", vname);
    // One extra unit on the right keeps the last impulse off the border.
    out += fmt::sprintf("set xrange [0:%ld]\n", m + 1);
    out += plot;
    for (std::int64_t k = 1; k <= m; ++k) out += fmt::sprintf("%ld %.16g\n", k, acf[at(k - 1)]);
    out += "e\n";
    if (pacf) {
        out += "set origin 0.0,0.0\n";
        out += (opt & CG_RESID) ? fmt::sprintf("set title '%s'\n", "Residual PACF")
                                : fmt::sprintf("set title '%s %s'\n", "PACF for", vname);
        out += fmt::sprintf("set xrange [0:%ld]\n", m + 1);
        out += plot;
        for (std::int64_t k = 1; k <= m; ++k) out += fmt::sprintf("%ld %.16g\n", k, (*pacf)[at(k - 1)]);
        out += "e\n";
        out += "unset multiplot\n";
    }
    return E_OK;
}

// Builds the lag axis 1 to m and lets the plotter write into the same report string, which keeps
// the plot in sequence with the table.
int VozazovStat_DIZO_describe::corrgm_ascii_plot(const std::string& vname, const std::vector<double>& acf,
                                                 std::int64_t m) {
    std::vector<double> x(at(m));
    for (std::int64_t k = 0; k < m; ++k) x[at(k)] = static_cast<double>(k + 1);
    *outputResults += fmt::sprintf("\n\n%s\n\n", "Correlogram");
    VozazovStat_DIZO_ascii plot(utils->context());
    plot.outputResults = outputResults;
    plot.graphyx(acf, x, m, vname, "lag");
    return 0;
}

// Prints the table of autocorrelations, partial values and running Q statistics for series v, then
// appends a plot script unless opt selects ASCII or quiet output. nparam is subtracted from the
// degrees of freedom of the test. The dataset is constant here and its sample limits are copied,
// so narrowing the sample does not affect the caller.
EngineError VozazovStat_DIZO_describe::corrgram(std::int64_t v, std::int64_t order, std::int64_t nparam,
                                                const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    std::string& out = *outputResults;
    if (const auto err = check_series(v, dset)) return err;
    // The vector must stay alive as long as y, which is a view of it.
    const std::vector<double> values = missingMarked(dset.series(v));
    const Series y = values;
    if (order < 0) {
        out += fmt::sprintf("Invalid lag order %ld", order);
        return E_DATA;
    }
    std::int64_t t1 = dset.t1, t2 = dset.t2;
    if (const auto err = EngineError::fromStored(series_adjust_sample(y, t1, t2))) return err;
    const std::int64_t T = t2 - t1 + 1;
    if (T < 4) return E_TOO_FEW_OBS;
    const std::string vname = series_get_graph_name(dset, v);
    if (dizo_isconst(t1, t2, y)) {
        out += fmt::sprintf("%s is a constant", dset.name(v));
        return E_DATA;
    }
    const double ybar = dizo_mean(t1, t2, y);
    if (na(ybar)) return E_DATA;
    if (order == 0) order = auto_acf_order(T);
    // An order above T - pd is cut to T - 1, the last lag that still has a pair. With T = 20 and
    // pd = 4, order 18 stays and order 25 becomes 19.
    if (order > T - dset.pd) order = std::min(order, T - 1);
    // Without a lag there is nothing to correlate (a series of 4 observations has default order 0).
    if (order < 1) return E_TOO_FEW_OBS;
    std::vector<double> acf(at(order)), pacf;
    for (std::int64_t k = 1; k <= order; ++k) acf[at(k - 1)] = dizo_acf(k, t1, t2, y, ybar);
    // When both are requested the script wins, so the ASCII plot is skipped and the test at the
    // end lets the graph through.
    if ((opt & CG_ASCII) && (opt & CG_SCRIPT)) opt &= ~CG_ASCII;
    if ((opt & CG_ASCII) && !(opt & CG_QUIET)) corrgm_ascii_plot(vname, acf, order);
    if (opt & CG_RESID)
        out += fmt::sprintf("\n%s\n\n", "Residual autocorrelation function");
    else
        out += "\n" + fmt::sprintf("Autocorrelation function for %s", vname) + "\n\n";
    double pm[3];
    // The cap matters for short samples: with T = 16 the bands are 0.4125, 0.49 and 0.5 instead of
    // 0.645. With T = 10 all three are 0.5, so a coefficient gets either three stars or none.
    for (int i = 0; i < 3; ++i) pm[i] = std::min(0.5, kBand[i] / std::sqrt(static_cast<double>(T)));
    const int perr = get_pacf(pacf, acf, order);
    out += "  LAG      ACF          PACF         Q-stat. [p-value]\n\n";
    const double n = static_cast<double>(T);
    double Q = 0, pval = NA;
    const auto& z = utils->zoridStat();
    for (std::int64_t k = 1; k <= order; ++k) {
        const double r = acf[at(k - 1)];
        // A lag without a value prints its number alone and adds nothing to Q.
        if (na(r)) {
            out += fmt::sprintf("%5ld\n", k);
            continue;
        }
        out += fmt::sprintf("%5ld%9.4f ", k, r);
        out += stars(r, pm, true);
        out += fmt::sprintf("%9.4f", pacf[at(k - 1)]);
        out += stars(pacf[at(k - 1)], pm, true);
        // Q is cumulative: each row shows the joint statistic for lags 1 to k, the same sum that
        // ljung_box computes.
        Q += n * (n + 2) * r * r / (n - static_cast<double>(k));
        out += fmt::sprintf("%12.4f", Q);
        // Fitted parameters use up degrees of freedom. With nparam = 2, lags 1 and 2 show no
        // p-value and lag 3 is tested with 1 degree of freedom.
        if (k > nparam) {
            pval = z.chisq_cdf_comp(static_cast<double>(k - nparam), Q);
            out += na(pval) ? std::string("  [   NA]") : fmt::sprintf("  [%5.3f]", pval);
        }
        out += "\n ";
    }
    out += "\n";
    // Records the values of the last lag printed; the p-value is still NA if the order does not
    // exceed nparam.
    utils->record_test_result(Q, pval, "Ljung-Box");
    if (!(opt & (CG_ASCII | CG_QUIET))) return corrgram_graph(vname, acf, order, perr ? nullptr : &pacf, pm[1], opt);
    return EngineError::fromStored(perr);
}

// ---- Cross-correlation -------------------------------------------------------------------------------------------

double VozazovStat_DIZO_describe::dizo_xcf(std::int64_t k, std::int64_t t1, std::int64_t t2, Series x, Series y,
                                           double xbar, double ybar) const {
    // Each series in units near 1 (dizo_unit, exact), as for the autocorrelations.
    const double ux = dizo_unit(t1, t2, x), uy = dizo_unit(t1, t2, y);
    double num = 0, sxx = 0, syy = 0;
    for (std::int64_t t = t1; t <= t2; ++t) {
        if (na(x[at(t)]) || na(y[at(t)])) return NA;
        const double dx = x[at(t)] * ux - xbar * ux, dy = y[at(t)] * uy - ybar * uy;
        // A positive k pairs x[t] with y[t - k], a negative one with the later y[t + |k|]; the two
        // conditions keep that partner inside the range. A lag with no partners leaves num at 0,
        // unlike dizo_acf, which returns NA.
        if ((k >= 0 && t - k >= t1) || (k < 0 && t - k <= t2)) num += (y[at(t - k)] * uy - ybar * uy) * dx;
        sxx += dx * dx;
        syy += dy * dy;
    }
    // Both sums cover the full range whatever the lag, so all lags share one denominator. A
    // constant series would make it zero, which xcf_data_check rules out beforehand.
    return num / (std::sqrt(sxx) * std::sqrt(syy));
}

// Examines the first T values of each view, which may be longer. badvar is written just for a
// constant series, as 1 for x or 2 for y, so callers zero it first and use it to tell which series
// to name.
EngineError VozazovStat_DIZO_describe::xcf_data_check(Series x, Series y, std::int64_t T, int* badvar) {
    if (T < 5) return E_TOO_FEW_OBS;
    for (std::int64_t i = 0; i < T; ++i)
        if (na(x[at(i)]) || na(y[at(i)])) return E_MISSING;
    if (std::all_of(x.begin(), x.begin() + T, [&](double v) { return v == x[0]; })) {
        *badvar = 1;
        return E_DATA;
    }
    if (std::all_of(y.begin(), y.begin() + T, [&](double v) { return v == y[0]; })) {
        *badvar = 2;
        return E_DATA;
    }
    return E_OK;
}

// Returns 2p + 1 rows, row i for lag i - p: with p = 3, row 0 is lag -3 and row 3 is lag 0. The
// views must start at the first observation of the sample and have passed xcf_data_check.
std::shared_ptr<Matrix> VozazovStat_DIZO_describe::real_xcf_vec(Series x, Series y, std::int64_t p, std::int64_t T,
                                                                std::int64_t* err) {
    const double xbar = dizo_mean(0, T - 1, x), ybar = dizo_mean(0, T - 1, y);
    if (na(xbar) || na(ybar)) {
        *err = E_DATA;
        return nullptr;
    }
    auto m = std::make_shared<Matrix>(static_cast<long>(2 * p + 1), 1L);
    for (std::int64_t i = 0; i <= 2 * p; ++i) m->set(static_cast<long>(i), 0, dizo_xcf(i - p, 0, T - 1, x, y, xbar, ybar));
    return m;
}

// Checked, matrix-returning form of the cross-correlations. err must be 0 on entry: a nonzero
// value skips the work and gives a null result.
std::shared_ptr<Matrix> VozazovStat_DIZO_describe::xcf_vec(Series x, Series y, std::int64_t p,
                                                           const VozazovStat_DIZO_dataset* dset, std::int64_t n,
                                                           std::int64_t* err) {
    if (p < 1) *err = E_DATA;
    std::int64_t t1 = 0, t2 = n - 1;
    if (*err == 0 && dset) {
        auto first = [&](Series s) {
            std::int64_t t = dset->t1;
            while (t <= dset->t2 && na(s[at(t)])) ++t;
            return t;
        };
        auto last = [&](Series s) {
            std::int64_t t = dset->t2;
            while (t >= dset->t1 && na(s[at(t)])) --t;
            return t;
        };
        // The window runs from the later start to the earlier end, so both series have values at
        // its edges. Gaps inside it are caught by xcf_data_check.
        t1 = std::max(first(x), first(y));
        t2 = std::min(last(x), last(y));
        // With 40 common observations and pd = 4, p = 18 passes (36 against 36) and p = 19 fails.
        // As p is at least 1, an empty or negative window fails too, before subspan uses its
        // length.
        if (t2 - t1 + 1 - dset->pd < 2 * p) *err = E_DATA;
    } else if (*err == 0 && n < 2 * p) {
        *err = E_DATA;
    }
    if (*err) return nullptr;
    const std::int64_t T = t2 - t1 + 1;
    const Series xs = x.subspan(at(t1), at(T)), ys = y.subspan(at(t1), at(T));
    int badvar = 0;
    if (const EngineError e = xcf_data_check(xs, ys, T, &badvar)) {
        if (e == E_DATA && badvar) *outputResults += fmt::sprintf("Argument %ld is a constant", badvar);
        *err = e.code();
        return nullptr;
    }
    return real_xcf_vec(xs, ys, p, T, err);
}

// Appends a gnuplot script for lags -m to m. When no coefficient is negative, the space below zero
// is nearly all dropped and just the upper band is drawn.
EngineError VozazovStat_DIZO_describe::xcorrgm_graph(const std::string& xname, const std::string& yname,
                                                     const std::vector<double>& xcf, std::int64_t m,
                                                     const double* pm, bool allpos) {
    std::string& out = *outputResults;
    const std::string L = fmt::sprintf("%.2f/T^%.1f", 1.96, 0.5);
    out += "set xzeroaxis\n";
    out += "set yzeroaxis\n";
    out += fmt::sprintf("set xlabel '%s'\n", "lag");
    out += allpos ? "set yrange [-0.1:1.1]\n" : "set yrange [-1.1:1.1]\n";
    out += fmt::sprintf("set title '%s'\n", fmt::sprintf("Correlations of %s and lagged %s", xname, yname));
    out += fmt::sprintf("set xrange [%ld:%ld]\n", -(m + 1), m + 1);
    if (allpos)
        out += fmt::sprintf("plot \\\n '-' using 1:2 notitle w impulses lw 5, \\\n %g title '%s' lt 2\n", pm[1], L);
    else
        out += fmt::sprintf(
            "plot \\\n '-' using 1:2 notitle w impulses lw 5, \\\n %g title '+- %s' lt 2, \\\n %g notitle lt 2\n", pm[1],
            L, -pm[1]);
    // xcf starts at lag -m, so lag k sits at index k + m.
    for (std::int64_t k = -m; k <= m; ++k) out += fmt::sprintf("%ld %g\n", k, xcf[at(k + m)]);
    out += "e\n";
    return E_OK;
}

int VozazovStat_DIZO_describe::xcorrgm_ascii_plot(const std::vector<double>& xcf, std::int64_t m) {
    std::vector<double> x(at(2 * m + 1));
    for (std::int64_t k = -m; k <= m; ++k) x[at(k + m)] = static_cast<double>(k);
    *outputResults += fmt::sprintf("\n\n%s\n\n", "Cross-correlogram");
    VozazovStat_DIZO_ascii plot(utils->context());
    plot.outputResults = outputResults;
    plot.graphyx(xcf, x, 2 * m + 1, "", "lag");
    return 0;
}

// Prints the cross-correlations of list[0] with lagged list[1], then the plot chosen by opt. The
// list must name exactly two series, and the sample is narrowed in local copies of the limits.
EngineError VozazovStat_DIZO_describe::xcorrgram(const RozivList& list, std::int64_t order,
                                                 const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    std::string& out = *outputResults;
    if (order < 0) {
        out += fmt::sprintf("Invalid lag order %ld", order);
        return E_DATA;
    }
    if (list.size() != 2) return E_DATA;
    if (const auto err = check_series_list(list, dset)) return err;
    const auto x = dset.series(list[0]), y = dset.series(list[1]);
    std::int64_t t1 = dset.t1, t2 = dset.t2;
    if (const auto err = list_adjust_sample(list, t1, t2, dset)) return err;
    const std::int64_t T = t2 - t1 + 1;
    // These views run to the end of the series, past the sample, so T has to accompany them in the
    // calls below.
    const Series xs = x.subspan(at(t1)), ys = y.subspan(at(t1));
    int badvar = 0;
    if (const EngineError err = xcf_data_check(xs, ys, T, &badvar)) {
        if (err == E_DATA && badvar) out += fmt::sprintf("%s is a constant", dset.name(list[at(badvar - 1)]));
        return err;
    }
    // The default is halved because lags run in both directions: T = 100 gives 10. For T from 5 to
    // 9 it is 0 and the table holds lag 0 alone. An oversized request is cut so that both sides
    // fit: T = 40, pd = 1 and order 25 give 19.
    if (order == 0)
        order = auto_acf_order(T) / 2;
    else if (2 * order > T - dset.pd)
        order = (T - 1) / 2;
    std::int64_t err = 0;
    const auto m = real_xcf_vec(xs, ys, order, T, &err);
    if (err) return EngineError::fromStored(err);
    std::vector<double> xcf(at(2 * order + 1));
    for (std::int64_t i = 0; i <= 2 * order; ++i) xcf[at(i)] = m->get(static_cast<long>(i), 0);
    if ((opt & CG_ASCII) && !(opt & CG_QUIET)) xcorrgm_ascii_plot(xcf, order);
    double pm[3];
    // Not capped at 0.5 as in corrgram, so in very short samples the bands can be wider here.
    for (int i = 0; i < 3; ++i) pm[i] = kBand[i] / std::sqrt(static_cast<double>(T));
    out += "\n";
    out += fmt::sprintf("Cross-correlation function for %s and %s", dset.name(list[0]), dset.name(list[1]));
    out += "\n\n";
    out += "  LAG      XCF";
    out += "\n\n";
    for (std::int64_t i = 0; i <= 2 * order; ++i) {
        out += fmt::sprintf("%5ld%9.4f", i - order, xcf[at(i)]);
        out += stars(xcf[at(i)], pm, false);
        out += "\n";
    }
    out += "\n";
    if (!(opt & (CG_ASCII | CG_QUIET))) {
        const bool allpos = std::none_of(xcf.begin(), xcf.end(), [](double r) { return r < 0; });
        return xcorrgm_graph(dset.name(list[0]), dset.name(list[1]), xcf, order, pm, allpos);
    }
    return E_OK;
}

}  // namespace norvatek
