// The Gini coefficient of a non-negative series and its Lorenz curve as plot-script text.

#include <algorithm>

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"

namespace norvatek {

// Computes the Gini coefficient by sorting the non-missing values and weighting them by rank.
// gini_coeff does the work and can hand back the Lorenz curve it builds on the way; dizo_gini
// returns the bare number, and gini prints a report, then passes the curve to lorenz_graph, which
// appends it as plot-script text. A negative value, an empty range or a sum of 0 ends in NA with
// an error code.
double VozazovStat_DIZO_describe::gini_coeff(Series x, std::int64_t t1, std::int64_t t2, std::vector<double>* lorenz,
                                             std::int64_t* err) {
    std::vector<double> v;
    v.reserve(t2 >= t1 ? static_cast<std::size_t>(t2 - t1 + 1) : 0);
    double S = 0;
    for (std::int64_t t = t1; t <= t2; ++t) {
        const double value = x[static_cast<std::size_t>(t)];
        if (na(value)) continue;
        if (value < 0) {
            *outputResults += "illegal negative value";
            if (err) *err = E_DATA;
            return NA;
        }
        v.push_back(value);
        S += value;
    }
    // The sum is a divisor below, so a series of zeros has no coefficient.
    if (S == 0 || v.empty()) {
        if (err) *err = E_DATA;
        return NA;
    }
    std::sort(v.begin(), v.end());
    const double n = static_cast<double>(v.size());
    double W = 0, cumulative = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // v[i] must enter both sums before it is overwritten by its cumulative share. For values 1
        // and 3, W = 1 + 6 = 7 and S = 4, so the result is 14 / 8 - 3 / 2 = 0.25 and the curve is
        // 0.25, 1.
        W += static_cast<double>(i + 1) * v[i];
        cumulative += v[i];
        v[i] = cumulative / S;
    }
    // The values are moved out, so v must not be read after this.
    if (lorenz) *lorenz = std::move(v);
    return 2.0 * W / (n * S) - (n + 1.0) / n;
}

double VozazovStat_DIZO_describe::dizo_gini(std::int64_t t1, std::int64_t t2, Series x) {
    std::int64_t err = 0;
    const double g = gini_coeff(x, t1, t2, nullptr, &err);
    // Any failure is folded into NA, since this form has no way to return a code.
    return err ? NA : g;
}

std::int64_t VozazovStat_DIZO_describe::gini(std::int64_t v, const VozazovStat_DIZO_dataset& dset, std::int32_t) {
    if (const auto unknown = check_series(v, dset)) return unknown.code();
    std::int64_t err = 0;
    std::vector<double> lz;
    const double G = gini_coeff(dset.series(v), dset.t1, dset.t2, &lz, &err);
    if (err) return err;
    const auto n = static_cast<std::int64_t>(lz.size());
    std::string& out = *outputResults;
    out += dset.name(v) + "\n";
    out += fmt::sprintf("Number of observations = %ld\n", n);
    // The curve has one point per value used, so a length below the sample span reveals missing
    // values.
    if (n < dset.t2 - dset.t1 + 1) out += "Warning: there were missing values\n";
    out += "\n";
    out += fmt::sprintf("%s = %g\n", "Sample Gini coefficient", G);
    // A single value says nothing about the population.
    const double population = n < 2 ? NA : G * static_cast<double>(n) / static_cast<double>(n - 1);
    if (na(population))
        out += fmt::sprintf("%s = %s\n", "Estimate of population value", "NA");
    else
        out += fmt::sprintf("%s = %g\n", "Estimate of population value", population);
    lorenz_graph(dset.name(v), lz);
    return 0;
}

int VozazovStat_DIZO_describe::lorenz_graph(const std::string& vname, const std::vector<double>& lz) {
    std::string& out = *outputResults;
    const auto N = lz.size();
    out += fmt::sprintf("set title '%s'\n", vname);
    out += fmt::sprintf("plot \\\n '-' using 1:2 title '%s' w lines, \\\n'-' using 1:2 notitle w lines\n Lorenz curve",
                        vname);
    // Long curves are thinned to roughly a thousand points: 5000 values are plotted in steps of 5.
    const std::size_t step = N > 4000 ? N / 1000 : 1;
    const double dN = static_cast<double>(N);
    for (std::size_t i = 0; i < N; i += step) out += fmt::sprintf("%g %g\n", static_cast<double>(i + 1) / dN, lz[i]);
    // A line with e ends an inline data block in gnuplot. The second block draws the diagonal of
    // perfect equality.
    out += "e\n";
    for (std::size_t j = 0; j < N; j += step) {
        const double f = static_cast<double>(j + 1) / dN;
        out += fmt::sprintf("%g %g\n", f, f);
    }
    out += "e\n";
    return 0;
}

}  // namespace norvatek
