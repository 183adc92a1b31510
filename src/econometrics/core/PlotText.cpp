// Plots described as text in the command language of a plotting program: the frequency plot of a
// variable with a fitted normal or gamma density, and inline data blocks of series with bands.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "platform/DecimalSeparator.h"
#include "platform/Index.h"

namespace norvatek {

namespace {
}  // namespace

// The code number picks the wording: 1 gives a chi-square with 2 degrees of freedom, 10 a z
// statistic, and other codes an empty string. Code 1 with the value 5.991 and p-value 0.05 becomes
// "Chi-square(2) = 5.991 [0.0500]".
std::string print_freq_test_label(int teststat, double v, double pv) {
    if (teststat == 1) return fmt::sprintf("%s(2) = %.3f [%.4f]", "Chi-square", v, pv);
    if (teststat == 10) return fmt::sprintf("z = %.3f [%.4f]", v, pv);
    return {};
}

// A comma parts the two parameters, or a blank where the comma is already the decimal separator:
// 1.5 and 2 give "N(1.5,2)" or "N(1.5 2)". plot_freq passes mean and standard deviation for the
// normal, shape and scale for the gamma.
std::string print_freq_dist_label(int dist, double x, double y) {
    const char separator = platform::decimalSeparator() == "," ? ' ' : ',';
    if (dist == D_NORMAL) return fmt::sprintf("N(%.5g%c%.5g)", x, separator, y);
    if (dist == D_GAMMA) return fmt::sprintf("gamma(%.5g%c%.5g)", x, separator, y);
    return {};
}

// Smallest gap between neighbouring midpoints, which plot_freq takes as the bar width of a
// discrete variable: midpoints 1, 2 and 5 give 1. The midpoints must ascend, or a gap turns
// negative. With fewer than two the largest double comes back, so plot_freq deals with a single
// bin before it calls this.
double minskip(const FreqDist_& freq) {
    double skip = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < freq.midpt.size(); ++i) skip = std::min(skip, freq.midpt[i] - freq.midpt[i - 1]);
    return skip;
}

// The factor lambda turns counts into plotted heights. Equal counts get a narrow range around
// their common height, as 5 with lambda 0.05 gives 0.2475 to 0.2525; otherwise the axis starts at
// 0 and leaves a tenth of headroom, so counts 2 and 8 with lambda 0.1 give 0 to 0.88.
void VozazovStat_DIZO_utils::maybe_set_yrange(const FreqDist_& freq, double lambda) {
    double ymin = 1e200, ymax = -1e200;
    for (auto count : freq.f) {
        ymin = std::min(ymin, static_cast<double>(count));
        ymax = std::max(ymax, static_cast<double>(count));
    }
    if (ymin == ymax)
        *outputResults += fmt::sprintf("set yrange [%.10g:%.10g]\n", 0.99 * lambda * ymax, 1.01 * lambda * ymax);
    else
        *outputResults += fmt::sprintf("set yrange [0.0:%.10g]\n", 1.1 * lambda * ymax);
}

// Appends the script in the order the plotting program needs: parameters and settings first, then
// the plot command that uses them, then the inline rows it reads. No bins leave the output
// untouched, while a single bin leaves a message in it; both return E_DATA.
EngineError VozazovStat_DIZO_utils::plot_freq(const FreqDist_& freq, int dist) {
    std::string& out = *outputResults;
    const std::int64_t K = freq.numbins;
    if (K == 0) return E_DATA;
    if (K == 1) {
        out += fmt::sprintf("'%s' is a constant", freq.varname);
        return E_DATA;
    }
    const auto& m = freq.midpt;
    // Continuous bins are taken to be equally wide, so the distance between two end points stands
    // for all of them. K is at least 2 here, which keeps the index K - 2 valid.
    const double w = freq.discrete ? minskip(freq) : freq.endpt[at(K - 1)] - freq.endpt[at(K - 2)];
    const double xbar = freq.xbar, s = freq.sdx;
    double lambda = 0, from = 0, to = 0;
    if (dist == D_NONE) {
        // Without a fitted density the heights are shares of the sample: a count of 5 among 20
        // observations is drawn at 0.25.
        lambda = 1.0 / static_cast<double>(freq.n);
        out += fmt::sprintf("set xrange [%.10g:%.10g]\n", m[0] - w, m[at(K - 1)] + w);
        maybe_set_yrange(freq, lambda);
        out += "set nokey\n";
    } else {
        if (dist == D_NORMAL) {
            out += "# literal lines = 4\n";
            out += fmt::sprintf("sigma = %g\n", s);
            out += fmt::sprintf("mu = %g\n", xbar);
            // The curve is shown for 3.3 standard deviations each side of the mean, and further if
            // the outer bars need it. Mean 10 and deviation 2 give 3.4 to 16.6.
            from = std::min(xbar - 3.3 * s, m[0] - w);
            to = std::max(xbar + 3.3 * s, m[at(K - 1)] + w);
            if (!na(freq.test)) {
                out += "set label \"Test statistic for normality:\" at graph .03, graph .97 front\n";
                const double pv = zoridStat().chisq_cdf_comp(2.0, freq.test);
                out += fmt::sprintf("set label '%s' at graph .03, graph .93 front\n",
                                    print_freq_test_label(1, freq.test, pv));
            }
        } else if (dist == D_GAMMA) {
            // Moment estimates: the mean of a gamma is alpha * beta and its variance alpha *
            // beta^2. Mean 6 and deviation 3 give beta 9 / 6 = 1.5 and alpha 6 / 1.5 = 4.
            const double beta = s * s / xbar;
            const double alpha = xbar / beta;
            out += "# literal lines = 4\n";
            out += fmt::sprintf("beta = %g\n", beta);
            out += fmt::sprintf("alpha = %g\n", alpha);
            from = 0;
            to = xbar + 4.0 * s;
            if (!na(freq.test)) {
                out += fmt::sprintf("set label '%s:' at graph .03, graph .97 front\n", "Test statistic for gamma");
                out += fmt::sprintf("set label '%s' at graph .03, graph .93 front\n",
                                    print_freq_test_label(10, freq.test, zoridStat().normal_pvalue_2(freq.test)));
            }
        }
        // Dividing by the width as well makes the bar areas add up to 1, so that bars and density
        // curve share one scale. With 50 observations and width 2, a count of 10 is drawn at 0.1.
        lambda = 1.0 / (static_cast<double>(freq.n) * w);
        out += fmt::sprintf("set xrange [%.10g:%.10g]\n", std::min(from, m[0]), std::max(to, m[at(K - 1)]));
        out += "set key right top\n";
    }
    out += fmt::sprintf("set xlabel '%s'\n", freq.varname);
    out += fmt::sprintf("set ylabel '%s'\n", dist == D_NONE ? "Relative frequency" : "Density");
    // A NaN bin width ends up here; the settings appended so far stay in the output.
    if (std::isnan(lambda)) return E_FAILED;
    std::string style = "w impulses linewidth 3";
    if (!freq.discrete) {
        out += "set style fill solid 0.6\n";
        style = "w boxes";
    }
    if (dist == D_NONE) {
        out += fmt::sprintf("plot '-' using 1:2 %s\n", style);
    } else if (dist == D_NORMAL) {
        const std::string label = print_freq_dist_label(D_NORMAL, xbar, s);
        out += "plot \\\n";
        out += "'-' using 1:2 title \"" + freq.varname + "\" " + style + ", \\\n";
        // The formula refers to the sigma and mu assigned earlier in the script, so those names
        // must match.
        out += " 1.0/(sqrt(2.0*pi)*sigma)*exp(-.5*((x-mu)/sigma)**2) title \"" + label + "\" w lines\n";
    } else if (dist == D_GAMMA) {
        const double beta = s * s / xbar;
        const std::string label = print_freq_dist_label(D_GAMMA, xbar / beta, beta);
        out += "plot \\\n";
        out += fmt::sprintf("'-' using 1:2 title '%s' %s, \\\n x**(alpha-1.0)*exp(-x/beta)/(exp(lgamma(alpha))*"
                            "(beta**alpha)) title ",
                            freq.varname, style);
        out += "\"" + label + "\" w lines\n";
    }
    for (std::int64_t i = 0; i < K; ++i)
        out += fmt::sprintf("%.10g %.10g\n", m[at(i)], lambda * static_cast<double>(freq.f[at(i)]));
    // A lone "e" ends the inline data of the '-' plot.
    out += "e\n";
    return E_OK;
}

namespace {
// Observation and x value of position i of a data block.
std::pair<std::int64_t, double> block_point(std::span<const double> x, const std::int64_t* order, std::int64_t t0,
                                            std::int64_t i) {
    // The order array is indexed from the start of the block, not from t0, and x becomes the rank
    // 1, 2, 3 and so on; the x series is then not read.
    if (order) return {order[i], static_cast<double>(i + 1)};
    return {t0 + i, x[at(t0 + i)]};
}
}  // namespace

// Each position from t0 to t2 gets a row, so the x axis keeps its full length. Observations before
// t1 and missing ones show "?" for y: t0 = 0, t1 = 2, t2 = 4 without an order array gives five
// rows, the first two with "?".
void VozazovStat_DIZO_utils::print_y_data(std::span<const double> x, std::span<const double> y,
                                          const std::int64_t* order, std::int64_t t0, std::int64_t t1,
                                          std::int64_t t2) {
    std::string& out = *outputResults;
    for (std::int64_t i = 0; i <= t2 - t0; ++i) {
        const auto [t, xv] = block_point(x, order, t0, i);
        if (t >= t1 && !na(y[at(t)]))
            out += fmt::sprintf("%.10g %.10g\n", xv, y[at(t)]);
        else
            out += fmt::sprintf("%.10g ?\n", xv);
    }
    out += "e\n";
}

// The mode picks the columns after x. For y = 10 and e = 2, mode 1 writes 8 and 12, mode 2 the
// lower bound 8, mode 3 the upper bound 12, and other modes the centre and half-width, 10 and 2.
void VozazovStat_DIZO_utils::print_confband_data(std::span<const double> x, std::span<const double> y,
                                                 std::span<const double> e, const std::int64_t* order,
                                                 std::int64_t t0, std::int64_t t1, std::int64_t t2, int mode) {
    std::string& out = *outputResults;
    for (std::int64_t i = 0; i <= t2 - t0; ++i) {
        const auto [t, xv] = block_point(x, order, t0, i);
        if (t >= t1 && !na(y[at(t)]) && !na(e[at(t)])) {
            const double yt = y[at(t)], et = e[at(t)];
            if (mode == 1)
                out += fmt::sprintf("%.10g %.10g %.10g\n", xv, yt - et, yt + et);
            else if (mode == 2)
                out += fmt::sprintf("%.10g %.10g\n", xv, yt - et);
            else if (mode == 3)
                out += fmt::sprintf("%.10g %.10g\n", xv, yt + et);
            else
                out += fmt::sprintf("%.10g %.10g %.10g\n", xv, yt, et);
        } else {
            // A gap row needs as many columns as the full rows of its mode: two for modes 2 and 3,
            // otherwise three.
            out += fmt::sprintf(mode == 2 || mode == 3 ? "%.10g ?\n" : "%.10g ? ?\n", xv);
        }
    }
    out += "e\n";
}

// Writes one bound per call, at y minus (mode 2) or plus (mode 3) tval standard errors: y = 5, se
// = 0.5 and tval = 2 give 4 or 6. Rows follow the order array and are not sorted here; without
// that array only the closing "e" is written.
void VozazovStat_DIZO_utils::print_x_confband_data(std::span<const double> x, std::span<const double> y,
                                                   std::span<const double> se, const std::int64_t* order, double tval,
                                                   std::int64_t t1, std::int64_t t2, int mode) {
    std::string& out = *outputResults;
    for (std::int64_t i = 0; i <= t2 - t1 && order; ++i) {
        const auto t = order[i];
        if (!na(y[at(t)]) && !na(se[at(t)])) {
            if (mode == 3)
                out += fmt::sprintf("%.10g %.10g\n", x[at(t)], y[at(t)] + tval * se[at(t)]);
            else if (mode == 2)
                out += fmt::sprintf("%.10g %.10g\n", x[at(t)], y[at(t)] - tval * se[at(t)]);
        } else if (!na(x[at(t)])) {
            out += fmt::sprintf("%.10g ?\n", x[at(t)]);
        }
    }
    out += "e\n";
}

}  // namespace norvatek
