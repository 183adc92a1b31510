// The table of coefficient confidence intervals and the lines that describe the dataset's sample.

#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/CFormat.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "platform/Index.h"

namespace norvatek {

namespace {
// Formats confidence intervals for a model's coefficients and the lines that describe a sample.
// text_print_model_confints writes a heading and one row per coefficient to outputResults, from
// limits already computed in CoeffIntervals_. The sample printers append to the string they are
// given instead. pad measures with utf8Length rather than bytes, so accented text does not upset
// the columns.
std::string pad(std::string s, std::size_t width) {
    const auto len = static_cast<std::size_t>(utf8Length(s));
    if (len < width) s.append(width - len, ' ');
    return s;
}
}  // namespace

void VozazovStat_DIZO_describe::text_print_model_confints(const CoeffIntervals_& cf) {
    print_confints_heading(cf);
    for (std::int64_t i = 0; i < cf.ncoeff; ++i) print_coeff_interval(cf, i);
    *outputResults += "\n";
}

void VozazovStat_DIZO_describe::print_confints_heading(const CoeffIntervals_& cf) {
    // Asymptotic intervals quote a normal critical value, the others a t value with its degrees of
    // freedom. An alpha of 0.05 shows as 0.025, the share in one tail, and as a 95% interval
    // below.
    if (cf.asy)
        *outputResults += fmt::sprintf("z(%g) = %.4f\n\n", cf.alpha / 2, cf.t);
    else
        *outputResults += fmt::sprintf("t(%ld, %g) = %.3f\n\n", cf.df, cf.alpha / 2, cf.t);
    *outputResults += fmt::sprintf("      VARIABLE         COEFFICIENT      %g%% CONFIDENCE INTERVAL\n\n",
                                   100 * (1 - cf.alpha));
}

void VozazovStat_DIZO_describe::print_coeff_interval(const CoeffIntervals_& cf, std::int64_t i) {
    const std::string& name = cf.names[at(i)];
    // Names of 17 or more characters are cut to 15 and marked with a tilde.
    if (utf8Length(name) >= 17)
        *outputResults += utf8Truncate(name, 15) + "~ " + "   ";
    else
        *outputResults += fmt::sprintf("%14s ", name) + "     ";
    // maxerr is the half-width: a coefficient of 2 with 0.5 gives the limits 1.5 and 2.5. A NaN in
    // either is printed as undefined.
    const double b = cf.coeff[at(i)], h = cf.maxerr[at(i)];
    *outputResults += std::isnan(b) ? pad("undefined", 16) : c_format("%lf", b);
    *outputResults += std::isnan(h) ? pad("undefined", 10) : c_format(" %#12.6g %#12.6g", b - h, b + h);
    *outputResults += "\n";
}

void VozazovStat_DIZO_describe::print_sample_obs(const VozazovStat_DIZO_dataset& dset, std::string& out) {
    out += fmt::sprintf("%s: %s - %s", "Current sample", ntodate(dset.t1, dset), ntodate(dset.t2, dset));
    // Both ends belong to the sample, hence the + 1. Missing values are counted too, unlike in
    // print_var_smpl.
    out += fmt::sprintf(" (n = %ld)\n", dset.t2 - dset.t1 + 1);
}

void VozazovStat_DIZO_describe::print_smpl(const VozazovStat_DIZO_dataset& dset, std::int64_t fulln,
                                           std::string& out) {
    if (dset.v == 0) return;
    // A non-zero fulln is the size of the full data set, reported apart from the dset.n
    // observations at hand. This branch returns without the closing blank line.
    if (fulln && dset.structure != STACKED_TIME_SERIES) {
        out += fmt::sprintf("Full data set: %ld observations\n", fulln);
        if (dset.t2 - dset.t1 + 1 < dset.n)
            print_sample_obs(dset, out);
        else
            out += fmt::sprintf("Current sample: %ld observations\n", dset.n);
        return;
    }
    // With a non-zero fulln, only stacked time series get this far.
    if (fulln) {
        out += fmt::sprintf("=Full data set: %ld observations\n", fulln);
        print_sample_obs(dset, out);
    } else {
        out += fmt::sprintf("%s: %s - %s (n = %ld)\n", "Full data range", dset.stobs, dset.endobs, dset.n);
        // The sample line is added only if the sample is narrower than the data range.
        if (dset.t1 > 0 || dset.t2 < dset.n - 1) print_sample_obs(dset, out);
    }
    out += "\n";
}

void VozazovStat_DIZO_describe::print_var_smpl(std::int64_t v, const VozazovStat_DIZO_dataset& dset,
                                               std::string& out) {
    if (dset.t1 > 0 || dset.t2 < dset.n - 1)
        out += fmt::sprintf("%s:  %s - %s", "Current sample", ntodate(dset.t1, dset), ntodate(dset.t2, dset));
    else
        out += fmt::sprintf("%s: %s - %s", "Full data range", dset.stobs, dset.endobs);
    const auto x = dset.series(v);
    std::int64_t n = 0;
    // Counts the values this series really has: a sample of 100 observations with 4 missing prints
    // n = 96.
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
        if (!na(x[at(t)])) ++n;
    out += fmt::sprintf(" (n = %ld)\n", n);
}

}  // namespace norvatek
