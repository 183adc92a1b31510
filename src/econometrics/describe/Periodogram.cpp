// The spectral density (raw periodogram, or smoothed with a Bartlett lag window), its table and plot script,
// and the GPH log-periodogram test of fractional integration.
//
// The density at the N Fourier frequencies is sum over lags of cosines: N L terms, 5 10^11 for an unwindowed
// series of 10^6 observations. Both forms go through fast Fourier transforms instead: the raw periodogram
// is |Z(w_j)|^2 / T of the standardised series, the Bartlett form the cosine transform of the windowed
// autocorrelations, which come from the transform of the zero-padded series.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include <fftw3.h>
#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/SeriesTransforms.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "matrix/Matrix.h"
#include "platform/CFormat.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// PG_GPH_ALL and PG_GPH both ask for the GPH test, but only PG_GPH records its result. PG_FRACT is
// added by fractint and sends the shared code to the integration test instead of the table.
constexpr std::int32_t PG_GPH_ALL = 0x1, PG_GPH = 0x40, PG_DEGREES = 0x8, PG_FRACT = 0x20, PG_LOG = 0x800,
                       PG_BARTLETT = 0x4000, PG_QUIET = 0x10000, PG_RESID = 0x20000;

// The real discrete Fourier transform of n values: n / 2 + 1 complex coefficients sum_t v_t e^(-2 pi i k t / n).
std::vector<std::complex<double>> real_dft(std::vector<double> v) {
    // v is taken by value, so the transform works on its own copy. FFTW_ESTIMATE plans without
    // touching the arrays, which allows v to be filled before the plan is made; the cast relies on
    // std::complex<double> having the layout of fftw_complex.
    const int n = static_cast<int>(v.size());
    std::vector<std::complex<double>> out(at(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, v.data(), reinterpret_cast<fftw_complex*>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}
}  // namespace

// Rounds x times i up to a whole number, for axis limits: 13 with 0.5 gives 7.
std::int64_t VozazovStat_DIZO_describe::roundup_mod(std::int64_t i, double x) {
    return static_cast<std::int64_t>(std::ceil(x * static_cast<double>(i)));
}

// Default window length for the Bartlett form, otherwise the default number of frequencies for the
// GPH regression. T = 100 gives 2 * 10 = 20 in the first case and min(50, 15) - 1 = 14 in the
// second.
std::int64_t VozazovStat_DIZO_describe::auto_spectrum_order(std::int64_t T, std::int32_t opt) {
    if (opt & PG_BARTLETT) return static_cast<std::int64_t>(2 * std::sqrt(static_cast<double>(T)));
    return std::min(T / 2, static_cast<std::int64_t>(std::pow(static_cast<double>(T), 0.6))) - 1;
}

// Returns N + 1 values where entry j belongs to frequency 2 pi j / T; entry 0 stays 0 and is not
// part of the result. The series must not be constant, since it is divided by its standard
// deviation, and L must stay below T for the window's indexing.
std::vector<double> VozazovStat_DIZO_describe::pergm_compute_density(Series x, std::int64_t t1, std::int64_t t2,
                                                                     std::int64_t L, bool bartlett, std::int64_t* err) {
    const std::int64_t T = t2 - t1 + 1, N = T / 2;
    const double xbar = dizo_mean(t1, t2, x), s2 = real_dizo_variance(t1, t2, x, 1);
    const double s = std::sqrt(s2);
    std::vector<double> z(at(T));
    for (std::int64_t t = 0; t < T; ++t) z[at(t)] = (x[at(t1 + t)] - xbar) / s;
    std::vector<double> dens(at(N + 1), 0.0);
    // The transforms run on the standardised series, so the variance is multiplied back in here
    // along with the 1 / (2 pi) of the density.
    const double scale = s2 / (2 * std::numbers::pi);
    if (!bartlett || L >= T - 1) {
        // Every lag, unweighted: 1 + 2 sum c_k cos(w k) = |Z(w)|^2 / T.
        const auto Z = real_dft(z);
        // std::norm is the squared modulus, not the modulus.
        for (std::int64_t j = 1; j <= N; ++j) dens[at(j)] = scale * std::norm(Z[at(j)]) / static_cast<double>(T);
        if (!bartlett) return dens;
    }
    // Autocorrelations c_k = sum z_{t+k} z_t / T from the transform of the series padded to 2T.
    std::vector<double> padded(at(2 * T), 0.0);
    // The second half stays zero so that the circular products of the transform do not wrap round:
    // without the padding, lag k would also collect the products of lag T - k.
    std::copy(z.begin(), z.end(), padded.begin());
    const auto F = real_dft(padded);
    std::vector<double> power(F.size());
    for (std::size_t i = 0; i < F.size(); ++i) power[i] = std::norm(F[i]);
    // The inverse of a real spectrum: the autocovariance sums.
    std::vector<double> acov(at(2 * T));
    {
        // An FFTW complex-to-real transform may overwrite its input, so it gets an array of its
        // own.
        std::vector<std::complex<double>> in(F.size());
        for (std::size_t i = 0; i < F.size(); ++i) in[i] = power[i];
        fftw_plan plan = fftw_plan_dft_c2r_1d(static_cast<int>(2 * T), reinterpret_cast<fftw_complex*>(in.data()),
                                              acov.data(), FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);
    }
    // The windowed sequence b_0 = 1, b_k = b_(T-k) = w_k c_k (k = 1..L), and its cosine transform.
    std::vector<double> b(at(T), 0.0);
    b[0] = 1;
    for (std::int64_t k = 1; k <= L; ++k) {
        // FFTW transforms are not normalised, so a forward and inverse pair multiplies by the
        // length 2T. The first division undoes that, the second turns the sum of products into an
        // autocorrelation.
        const double c = acov[at(k)] / (2.0 * static_cast<double>(T)) / static_cast<double>(T);
        // The Bartlett weights fall in a straight line and would reach 0 at lag L + 1: L = 4 gives
        // 0.8, 0.6, 0.4 and 0.2.
        const double w = 1 - static_cast<double>(k) / static_cast<double>(L + 1);
        // Adding instead of assigning matters when k and T - k are the same slot, as with T = 12
        // and k = 6: both halves of the symmetric sum then land there.
        b[at(k)] += w * c;
        b[at(T - k)] += w * c;
    }
    const auto B = real_dft(b);
    // Since b is symmetric, the sine parts cancel and the real part is 1 + 2 sum w_k c_k cos(2 pi
    // j k / T).
    for (std::int64_t j = 1; j <= N; ++j) dens[at(j)] = scale * B[at(j)].real();
    (void)err;
    return dens;
}

// Writes one line per frequency j = 1..N and expects dens in the layout of pergm_compute_density.
// With T = 120, the line for j = 10 shows omega 0.52360, or 30.000 in degrees, and a period of
// 12.00.
void VozazovStat_DIZO_describe::pergm_print(const std::string& vname, const std::vector<double>& dens, std::int64_t T,
                                            std::int64_t L, std::int32_t opt) {
    std::string& out = *outputResults;
    const std::int64_t N = T / 2;
    out += (opt & PG_RESID) ? fmt::sprintf("\n%s\n", "Residual periodogram") : fmt::sprintf("\nPeriodogram for %s\n", vname);
    out += fmt::sprintf("Number of observations = %ld\n", T);
    out += (opt & PG_BARTLETT) ? fmt::sprintf("Using Bartlett lag window, length %ld\n\n", L) : std::string("\n");
    out += (opt & PG_LOG) ? " omega  scaled frequency  periods  log spectral density\n\n"
                          : " omega  scaled frequency  periods  spectral density\n\n";
    for (std::int64_t j = 1; j <= N; ++j) {
        const double periods = static_cast<double>(T) / static_cast<double>(j);
        if (opt & PG_DEGREES)
            out += fmt::sprintf(" %7.3f%8ld%16.2f", 360.0 * static_cast<double>(j) / static_cast<double>(T), j, periods);
        else
            out += fmt::sprintf(" %.5f%8ld%16.2f", 2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(T),
                                j, periods);
        // The logarithm is taken only for output; dens itself holds plain densities.
        const double d = (opt & PG_LOG) ? std::log(dens[at(j)]) : dens[at(j)];
        // The number is formatted first and padded afterwards; the # flag keeps trailing zeros, so
        // each value shows five significant digits.
        out += c_format("%16s\n", c_format("%#.5g", d).c_str());
    }
    out += "\n";
}

// Writes a gnuplot script with the data inline to *outputResults. The lower axis shows frequency
// in the unit chosen by opt, the upper one the matching periods.
EngineError VozazovStat_DIZO_describe::pergm_graph(const std::string& vname, std::int64_t T, std::int64_t L,
                                                   const std::vector<double>& dens, std::int32_t opt) {
    std::string& out = *outputResults;
    const std::int64_t N = T / 2;
    out += "set xtics nomirror\n";
    out += fmt::sprintf("set x2label '%s'\n", "periods");
    // The upper axis runs to 2T while the frequency axis covers j up to T / 2, a ratio of 4. Hence
    // the 4 * j of the tick positions: for T = 100, j = 10 stands at 40 of 200, the same place as
    // 10 of 50.
    out += fmt::sprintf("set x2range [0:%ld]\n", roundup_mod(T, 2.0));
    out += "set x2tics (";
    // Spaces the labels so that they do not crowd: T = 100 gives a step of 8 and labels at j = 1,
    // 9, ..., 49. The minimum of 1 keeps the loop moving when T is below 12.
    const std::int64_t step = std::max<std::int64_t>(1, T / 12);
    for (std::int64_t j = 1; j <= N; j += step)
        out += fmt::sprintf("\"%.1f\" %ld, ", static_cast<double>(T) / static_cast<double>(j), 4 * j);
    // Each label above ends in a comma, so an empty one at the right edge closes the list.
    out += fmt::sprintf("\"\" %ld)\n", 2 * T);
    out += fmt::sprintf("set xlabel '%s'\n", (opt & PG_RESID) ? "radians" : (opt & PG_DEGREES) ? "degrees"
                                                                                            : "scaled frequency");
    out += "set xzeroaxis\n";
    out += "set nokey\n";
    out += "set title '";
    out += (opt & PG_RESID) ? std::string("Residual spectrum") : fmt::sprintf("Spectrum of %s", vname);
    if (opt & PG_BARTLETT) out += " (" + fmt::sprintf("Bartlett window, length %ld", L) + ")";
    if (opt & PG_LOG) out += " (log scale)";
    out += "'\n";
    if (opt & PG_RESID)
        out += "set xrange [0:3.1416]\n";
    else if (opt & PG_DEGREES)
        out += "set xrange [0:180]\n";
    else
        out += fmt::sprintf("set xrange [0:%ld]\n", roundup_mod(T, 0.5));
    if (!(opt & PG_LOG)) {
        // Skips entry 0, which is not a frequency of the plot; the 1.2 leaves room above the
        // highest peak.
        const double top = *std::max_element(dens.begin() + 1, dens.end());
        out += fmt::sprintf("set yrange [0:%g]\n", 1.2 * top);
    }
    if (opt & PG_RESID) out += "set xtics (\"0\" 0, \"π/4\" pi/4, \"π/2\" pi/2, \"3π/4\" 3*pi/4, \"π\" pi)\n";
    out += "plot '-' using 1:2 w lines\n";
    for (std::int64_t j = 1; j <= N; ++j) {
        const double jd = static_cast<double>(j), nd = static_cast<double>(N);
        // The horizontal position has to match the xrange set above: j = N falls on pi, on 180, or
        // on N itself.
        const double xv = (opt & PG_RESID) ? jd * std::numbers::pi / nd : (opt & PG_DEGREES) ? 180 * jd / nd : jd;
        out += fmt::sprintf("%g %g\n", xv, (opt & PG_LOG) ? std::log(dens[at(j)]) : dens[at(j)]);
    }
    // A single e ends gnuplot's inline data.
    out += "e\n";
    return E_OK;
}

// Reads dens[1] to dens[m], so m must not exceed the highest frequency index. The slope of the
// regression estimates -d, hence the change of sign on output. *d and *se are not set on failure.
EngineError VozazovStat_DIZO_describe::fract_int_GPH(std::int64_t T, std::int64_t m,
                                                     const std::vector<double>& dens, double* d, double* se) {
    // Least squares of ln I_j on a constant and ln(4 sin^2(pi j / T)), j = 1..m.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    std::vector<double> xv(at(m)), yv(at(m));
    for (std::int64_t j = 1; j <= m; ++j) {
        const double s = std::sin(std::numbers::pi * static_cast<double>(j) / static_cast<double>(T));
        xv[at(j - 1)] = std::log(4 * s * s);
        yv[at(j - 1)] = std::log(dens[at(j)]);
        sx += xv[at(j - 1)];
        sy += yv[at(j - 1)];
    }
    const double md = static_cast<double>(m), xbar = sx / md, ybar = sy / md;
    for (std::int64_t j = 0; j < m; ++j) {
        sxx += (xv[at(j)] - xbar) * (xv[at(j)] - xbar);
        sxy += (xv[at(j)] - xbar) * (yv[at(j)] - ybar);
    }
    // Two parameters are fitted and the residual variance divides by m - 2, so fewer than three
    // points leave nothing to estimate it from. A regressor without spread would make the slope a
    // division by zero.
    if (m < 3 || sxx <= 0) return E_DATA;
    const double slope = sxy / sxx, icpt = ybar - slope * xbar;
    double ssr = 0;
    for (std::int64_t j = 0; j < m; ++j) {
        // The residuals need a second pass because they depend on the fitted slope and intercept.
        const double e = yv[at(j)] - icpt - slope * xv[at(j)];
        ssr += e * e;
    }
    *d = -slope;
    *se = std::sqrt(ssr / (md - 2) / sxx);
    return E_OK;
}

// Prints the heading, runs the GPH regression if it was asked for, and reports t = d / se for the
// hypothesis that d is 0.
EngineError VozazovStat_DIZO_describe::finalize_fractint(const std::vector<double>& dens, std::int64_t t1,
                                                         std::int64_t t2, std::int64_t width,
                                                         const std::string& vname, std::int32_t opt) {
    std::string& out = *outputResults;
    const std::int64_t T = t2 - t1 + 1, N = T / 2;
    // A given width is capped at the N available frequencies. Passing 0 as options selects the
    // power rule, not the Bartlett one; T = 12, the shortest sample let through, gives m = 3, just
    // enough for fract_int_GPH.
    const std::int64_t m = width > 0 ? std::min(width, N) : auto_spectrum_order(T, 0);
    if (!(opt & PG_QUIET)) out += fmt::sprintf("\n%s, T = %ld\n\n", vname, T);
    // Must come before the regression: without a GPH option the caller has computed no density and
    // dens is empty.
    if (!(opt & (PG_GPH_ALL | PG_GPH))) return E_OK;
    double d = 0, se = 0;
    if (const EngineError err = fract_int_GPH(T, m, dens, &d, &se)) return err;
    // A quiet run under PG_GPH_ALL would neither print nor record anything, so the p-value is not
    // worked out.
    if ((opt & PG_QUIET) && !(opt & PG_GPH)) return E_OK;
    // The degrees of freedom are the m points less the two fitted parameters.
    const double t = d / se, p = utils->zoridStat().student_pvalue_2(m - 2, t);
    if (opt & PG_GPH) utils->record_test_result(t, p, "fractional integration");
    if (!(opt & PG_QUIET))
        out += fmt::sprintf("%s (m = %ld)\n  %s = %g (%g)\n  %s: t(%ld) = %g, %s %.4f\n\n", "GPH test", m,
                            "Estimated degree of integration", d, se, "test statistic", m - 2, t, "with p-value", p);
    return E_OK;
}

// Shared path of the periodogram table, the matrix form and the integration test: fix the sample,
// compute the density if needed, then hand it to one of the three outputs. A pmat that is not null
// selects the matrix and suppresses the table and the test; vname may be null.
EngineError VozazovStat_DIZO_describe::pergm_or_fractint(Series x, std::int64_t t1, std::int64_t t2,
                                                         std::int64_t width, const std::string* vname,
                                                         std::int32_t opt, std::shared_ptr<Matrix>* pmat) {
    if (const auto err = EngineError::fromStored(series_adjust_sample(x, t1, t2))) return err;
    const std::int64_t T = t2 - t1 + 1, N = T / 2;
    if (T < 12) return E_TOO_FEW_OBS;
    // A constant series has a standard deviation of 0, by which pergm_compute_density would
    // divide.
    if (dizo_isconst(t1, t2, x)) {
        if (vname) *outputResults += fmt::sprintf("%s is a constant", *vname);
        return E_DATA;
    }
    const std::string name = vname ? *vname : std::string();
    std::vector<double> dens;
    std::int64_t L = T - 1;
    // False only for an integration request without a GPH option, where finalize_fractint returns
    // before it reads the density.
    const bool needDensity = !((opt & PG_FRACT) && !(opt & (PG_GPH_ALL | PG_GPH)));
    if (needDensity) {
        // A width of zero or less picks the automatic window length, and a larger one is capped at
        // T / 2. Without the Bartlett window L keeps T - 1, meaning all lags.
        if (opt & PG_BARTLETT) L = width <= 0 ? auto_spectrum_order(T, opt) : std::min(width, N);
        std::int64_t err = 0;
        dens = pergm_compute_density(x, t1, t2, L, (opt & PG_BARTLETT) != 0, &err);
        if (err) return EngineError::fromStored(err);
    }
    if (pmat) {
        // One row per frequency, with omega in radians in column 0 and the density in column 1;
        // row j - 1 holds frequency j.
        auto m = std::make_shared<Matrix>(static_cast<long>(N), 2L);
        for (std::int64_t j = 1; j <= N; ++j) {
            m->set(static_cast<long>(j - 1), 0, 2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(T));
            m->set(static_cast<long>(j - 1), 1, dens[at(j)]);
        }
        *pmat = m;
        return E_OK;
    }
    if (opt & PG_FRACT) return finalize_fractint(dens, t1, t2, width, name, opt);
    pergm_print(name, dens, T, L, opt);
    return E_OK;
}

EngineError VozazovStat_DIZO_describe::periodogram(std::int64_t v, std::int64_t width,
                                                   const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    if (const auto err = check_series(v, dset)) return err;
    const std::string name = dset.name(v);
    return pergm_or_fractint(dset.series(v), dset.t1, dset.t2, width, &name, opt, nullptr);
}

// The sign of width picks the method: negative gives the raw periodogram, zero the Bartlett form
// with automatic length, positive the Bartlett form with that length. Nothing is printed for a
// constant series because no name is passed. err must not be null.
std::shared_ptr<Matrix> VozazovStat_DIZO_describe::periodogram_func(Series x, std::int64_t t1, std::int64_t t2,
                                                                    std::int64_t width, std::int64_t* err) {
    std::shared_ptr<Matrix> m;
    *err = pergm_or_fractint(x, t1, t2, width, nullptr, width >= 0 ? PG_BARTLETT : 0, &m).code();
    return *err ? nullptr : m;
}

// Here order is the number of frequencies in the GPH regression, and zero or less selects the
// automatic choice. PG_GPH_ALL and PG_GPH cannot be given together.
EngineError VozazovStat_DIZO_describe::fractint(std::int64_t v, std::int64_t order,
                                                const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    if (const auto err = EngineError::fromStored(incompatible_options(opt, PG_GPH_ALL | PG_GPH))) return err;
    if (const auto err = check_series(v, dset)) return err;
    const std::string name = dset.name(v);
    return pergm_or_fractint(dset.series(v), dset.t1, dset.t2, order, &name, opt | PG_FRACT, nullptr);
}

}  // namespace norvatek
