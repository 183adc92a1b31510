// The frequency command (options, distribution, report, plot) and the frequency report with its stars and
// its test against the normal or gamma distribution.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "data/core/Utilities.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/CFormat.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_ascii.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// Carries out the frequency command and writes its report. freqdist reads the bin options through
// check_freq_opts, builds the distribution with get_freq, then prints it with print_freq or, in
// silent mode, just records the test, and plots last. print_freq lays out distinct values or bins,
// then the missing observations and the test. print_freq_test and record_freq_test derive the
// p-value the same way from the FreqDist and pass it to utils; the first also prints it. All text
// is appended to the shared outputResults buffer.
constexpr std::int32_t FQ_GAMMA = 0x4000, FQ_NORMAL = 0x1000000, FQ_SILENT = 0x40000, FQ_NBINS = 0x2000,
                       FQ_MIN = 0x1000, FQ_BINWIDTH = 0x400000, FQ_QUIET = 0x10000;
}  // namespace

// The outputs are written only for options that are present, so the caller must initialise them:
// its 0 and NA values then mean automatic bins.
EngineError VozazovStat_DIZO_describe::check_freq_opts(std::int32_t opt, std::int64_t* n_bin, double* fmin,
                                                       double* fwid) {
    VozazovStat_DIZO_options options(utils->context());
    if (opt & FQ_NBINS) {
        // A bin count and a start with a width are two rival ways to fix the bins.
        if (opt & (FQ_MIN | FQ_BINWIDTH)) return E_OPTIONS;
        std::int64_t err = 0;
        const std::int64_t k = options.get_optval_int(CI_FREQ, FQ_NBINS, &err);
        if (err) return EngineError::fromStored(err);
        // The count is a request, not a promise: freq_setup raises an even one, so 10 becomes 11.
        if (k < 2 || k > 10000) return E_INVALID_ARG;
        *n_bin = k;
        return E_OK;
    }
    if (opt & FQ_MIN) {
        // Start and width must come as a pair; the width alone is refused further down.
        if (!(opt & FQ_BINWIDTH)) return E_ARGS;
        const double lo = options.get_optval_double(CI_FREQ, FQ_MIN);
        if (na(lo)) return E_ARGS;
        *fmin = lo;
        const double w = options.get_optval_double(CI_FREQ, FQ_BINWIDTH);
        if (na(w)) return E_ARGS;
        // get_freq divides by the width, so 0 or less cannot pass.
        if (w <= 0) return E_INVALID_ARG;
        *fwid = w;
        return E_OK;
    }
    if (opt & FQ_BINWIDTH) return E_ARGS;
    return E_OK;
}

EngineError VozazovStat_DIZO_describe::freqdist(std::int64_t v, const VozazovStat_DIZO_dataset& dset,
                                                std::int64_t* graph, std::int32_t opt) {
    double fmin = NA, fwid = NA;
    std::int64_t nbins = 0;
    EngineError err = check_freq_opts(opt, &nbins, &fmin, &fwid);
    // Holds the caller's plot request, dropped to 0 in silent or quiet mode.
    std::int64_t plot = (graph && !(opt & (FQ_SILENT | FQ_QUIET))) ? *graph : 0;
    if (!err) {
        std::int64_t stored = E_OK;
        auto f = get_freq(v, dset, fmin, fwid, nbins, 1, opt, &stored);
        err = EngineError::fromStored(stored);
        if (f) {
            // d is the distribution asked for, whereas f->dist is the one freq_dist_stat settled
            // on; with 7 values or fewer the latter stays 0.
            const int d = (opt & FQ_GAMMA) ? 3 : (opt & FQ_NORMAL) ? 2 : 0;
            if (opt & FQ_SILENT) {
                // Nothing is printed here, yet the test result still reaches utils.
                if (d != 0) record_freq_test(*f);
            } else {
                print_freq(f.get(), v, &dset);
            }
            // A single bin or value is not plotted. Clearing plot in the other branch lets *graph
            // tell the caller whether a plot was made.
            if (plot && f->nbins > 1) {
                FreqDist_ fd;
                fd.varname = f->name;
                fd.discrete = f->discrete;
                fd.dist = f->dist;
                fd.numbins = f->nbins;
                fd.xbar = f->mean;
                fd.sdx = f->sd;
                fd.midpt = f->midpoints;
                fd.endpt = f->edges;
                fd.f = f->counts;
                fd.test = f->test;
                fd.n = f->n;
                fd.t1 = f->t1;
                fd.t2 = f->t2;
                // Points utils at this object's output buffer before it is asked to plot.
                utils->outputResults = outputResults;
                if (utils->plot_freq(fd, d) != 0) {
                    *outputResults += "gnuplot command failed\n";
                    plot = 0;
                }
            } else {
                plot = 0;
            }
        }
    }
    // On an error the caller's flag is cleared too, so it does not expect a plot.
    if (graph) *graph = err ? 0 : plot;
    return err;
}

void VozazovStat_DIZO_describe::print_freq(const FreqDist* f, std::int64_t v, const VozazovStat_DIZO_dataset* dset) {
    if (!f) return;
    (void)v;
    (void)dset;
    std::string& out = *outputResults;
    // Observations are stored from 0 and shown from 1, hence the + 1 on both ends.
    out += fmt::sprintf("\nFrequency distribution for %s, obs %ld-%ld\n", f->name, f->t1 + 1, f->t2 + 1);
    // Without bins there is no table to print, at most a test.
    if (f->nbins == 0) {
        if (!na(f->test)) print_freq_test(*f);
        return;
    }
    const double n = static_cast<double>(f->n);
    double c = 0;
    if (f->discrete) {
        out += "\n          frequency    rel.     cum.\n\n";
        for (std::int64_t i = 0; i < f->nbins; ++i) {
            // The value is formatted first because its length decides the padding to 10 columns.
            const std::string label = fmt::sprintf("%4g", f->midpoints[at(i)]);
            out += label;
            VozazovStat_DIZO_ascii::bufspace(10 - static_cast<std::int64_t>(label.size()), out);
            out += fmt::sprintf("%6ld  ", f->counts[at(i)]);
            const double p = 100.0 * static_cast<double>(f->counts[at(i)]) / n;
            c += p;
            out += fmt::sprintf("  %6.2f%% %7.2f%% ", p, c);
            // About one star for every 2.8 percent, cut to a whole number: 25% gives 9 stars. A
            // single value holding 100% gets none.
            if (p < 100)
                for (int s = 0; s < static_cast<int>(0.36 * p); ++s) out += " *";
            out += "\n";
        }
    } else {
        out += fmt::sprintf("number of bins = %ld, mean = %g, sd = %g\n", f->nbins, f->mean, f->sd);
        out += "\n       interval          midpt   frequency    rel.     cum.\n\n";
        int P = 5;
        std::size_t L1 = 0, L2 = 0;
        // Finds the longest edge and midpoint as they will be printed with P significant digits.
        // It resets both lengths, so it can run again after P changes. The # in the format keeps
        // trailing zeros: 1.5 is measured as 1.5000.
        auto measure = [&] {
            L1 = L2 = 0;
            for (std::int64_t i = 0; i < f->nbins; ++i) {
                L1 = std::max(L1, c_format("%#.*g", P, f->edges[at(i)]).size());
                L2 = std::max(L2, c_format("%#.*g", P, f->midpoints[at(i)]).size());
            }
        };
        measure();
        // Edges longer than 10 characters cost one digit of precision, and the lengths must be
        // measured anew for the column widths below.
        if (L1 > 10) {
            P = 4;
            measure();
        }
        const int w1 = std::max(10, static_cast<int>(L1) + 1), w2 = std::max(10, static_cast<int>(L2) + 1);
        bool neg1 = false, neg2 = false;
        for (std::int64_t i = 0; i < f->nbins; ++i) {
            neg1 = neg1 || f->edges[at(i)] < 0;
            neg2 = neg2 || f->midpoints[at(i)] < 0;
        }
        // In a column that holds a negative number, positive ones get a leading space so that the
        // digits line up with those behind a minus sign.
        auto cell = [&](double x, bool neg) { return (neg && x > 0) ? " " + c_format("%#.*g", P, x) : c_format("%#.*g", P, x); };
        const std::int64_t K = f->nbins;
        for (std::int64_t i = 0; i < K; ++i) {
            if (i == 0)
                out += Utilities::padRight(" < ", w1 + 3);
            else if (i == K - 1)
                out += Utilities::padRight(" >= ", w1 + 3);
            else
                out += fmt::sprintf("%*s", w1, c_format("%#.*g", P, f->edges[at(i)])) + " - ";
            // The end rows show their inner edge, matching the open end bins of get_freq. Edges 0,
            // 5, 10, 15 print as < 5, then 5 - 10, then >= 10; the outer edges 0 and 15 do not
            // appear.
            const double right = (i == K - 1 && K > 1) ? f->edges[at(K - 1)] : f->edges[at(i + 1)];
            out += fmt::sprintf("%-*s", w1, cell(right, neg1));
            out += fmt::sprintf("%-*s", w2, cell(f->midpoints[at(i)], neg2));
            out += fmt::sprintf("%6ld  ", f->counts[at(i)]);
            const double p = 100.0 * static_cast<double>(f->counts[at(i)]) / n;
            c += p;
            out += fmt::sprintf("  %6.2f%% %7.2f%% ", p, c);
            // With one or two bins the bars are left out.
            if (K >= 3)
                for (int s = 0; s < static_cast<int>(0.36 * p); ++s) out += "*";
            out += "\n";
        }
    }
    // f->n counts used values, so the rest of the sample is missing: a span of 150 with 147 used
    // reports 3 (2.00%).
    const std::int64_t span = f->t2 - f->t1 + 1, m = span - f->n;
    if (m > 0)
        out += fmt::sprintf("\n%s = %ld (%5.2f%%)\n", "Missing observations", m,
                            100.0 * static_cast<double>(m) / static_cast<double>(span));
    if (na(f->test))
        out += "\n";
    else
        print_freq_test(*f);
}

void VozazovStat_DIZO_describe::print_freq_test(const FreqDist& f) {
    std::string& out = *outputResults;
    const auto& z = utils->zoridStat();
    double pv = NA;
    // dist picks the reference: 2 compares the statistic with a chi-square on 2 degrees of
    // freedom, 3 uses the two-sided normal p-value. With another value pv stays NA and nothing is
    // recorded.
    if (f.dist == 2) {
        pv = z.chisq_cdf_comp(2.0, f.test);
        out += "\nTest for null hypothesis of normal distribution:\n";
        out += fmt::sprintf("%s(2) = %.3f %s %.5f\n", "Chi-square", f.test, "with p-value", pv);
    } else if (f.dist == 3) {
        pv = z.normal_pvalue_2(f.test);
        out += fmt::sprintf("\n%s:\n", "Test for null hypothesis of gamma distribution");
        out += fmt::sprintf("z = %.3f %s %.5f\n", f.test, "with p-value", pv);
    }
    out += "\n";
    if (!na(pv)) utils->record_test_result(f.test, pv, f.dist == 2 ? "normality" : "gamma");
}

// The silent counterpart of print_freq_test. Its choice of distribution and the recorded names
// must stay in step with that method, or silent and printed runs would record different results.
void VozazovStat_DIZO_describe::record_freq_test(const FreqDist& f) {
    const auto& z = utils->zoridStat();
    double pv = NA;
    if (f.dist == 2)
        pv = z.chisq_cdf_comp(2.0, f.test);
    else if (f.dist == 3)
        pv = z.normal_pvalue_2(f.test);
    if (!na(pv)) utils->record_test_result(f.test, pv, f.dist == 2 ? "normality" : "gamma");
}

}  // namespace norvatek
