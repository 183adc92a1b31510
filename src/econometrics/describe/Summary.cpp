// Summary statistics of a list of series over the sample (or over the observations a restriction
// series selects) and their text report.

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/GeneratedSeries.h"
#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "platform/CFormat.h"
#include "platform/Index.h"

namespace norvatek {

namespace {
constexpr double kTiny = 2.220446049250313e-16;
constexpr std::int32_t OPT_SIMPLE = 0x40000;
constexpr std::int32_t OPT_BY = 0x2;

// A mean of 0 and a spread of 0 are judged each against the other, to 2^-52, so that the figure is the same
// in any units: against an absolute 2^-52, every series in units of 1e-18 had a mean of 0.
double coefficient_of_variation(double mean, double sd) {
    // The exact test for 0 is needed besides the relative one: with mean and sd both 0 the strict
    // comparison is false.
    if (mean == 0.0 || std::fabs(mean) < kTiny * std::fabs(sd)) return NA;
    // A constant series gives 0 here. Otherwise the sign of the mean is dropped, so a mean of -4
    // with sd 1 gives 0.25.
    if (std::fabs(sd) < kTiny * std::fabs(mean)) return 0.0;
    return std::fabs(sd / mean);
}

// Pads on the right up to width as measured by utf8Length, not by bytes, so that names with
// multibyte characters still line up. A longer string is returned uncut.
std::string padded(std::string s, std::size_t width) {
    const auto len = static_cast<std::size_t>(utf8Length(s));
    if (len < width) s.append(width - len, ' ');
    return s;
}
}  // namespace

// Allocates one slot per listed series. Statistics start as NA, so whatever fill_entry leaves out,
// as in the simple form, reads as not available in the reports.
std::unique_ptr<Summary> VozazovStat_DIZO_describe::summary_new(const RozivList& list, std::int32_t opt) const {
    auto s = std::make_unique<Summary>();
    const std::size_t k = list.size();
    s->list = list;
    s->opt = opt;
    s->misscount.assign(k, 0);
    for (auto* a : {&s->mean, &s->median, &s->sd, &s->skew, &s->xkurt, &s->low, &s->high, &s->cv, &s->perc05,
                    &s->perc95, &s->iqr})
        a->assign(k, NA);
    return s;
}

void VozazovStat_DIZO_describe::free_summary(Summary& s) {
    s.list.clear();
    s.misscount.clear();
    for (auto* a :
         {&s.mean, &s.median, &s.sd, &s.skew, &s.xkurt, &s.low, &s.high, &s.cv, &s.perc05, &s.perc95, &s.iqr})
        a->clear();
}

// The list can be shorter than misscount, because build_summary drops series from the list without
// shrinking the arrays. Taking the smaller size keeps leftover slots out of the test.
bool VozazovStat_DIZO_describe::summary_has_missing_values(const Summary& s) {
    const std::size_t k = std::min(s.list.size(), s.misscount.size());
    for (std::size_t i = 0; i < k; ++i)
        if (s.misscount[i] > 0) return true;
    return false;
}

namespace {
// Fills entry i of the summary from the working series x over t1..t2; g valid values.
void fill_entry(VozazovStat_DIZO_describe& d, Summary& s, std::size_t i, std::int64_t t1, std::int64_t t2,
                std::span<const double> x) {
    // The simple form needs only minimum, maximum, mean and standard deviation; the other entries
    // stay NA.
    const bool simple = s.opt & OPT_SIMPLE;
    d.dizo_minmax(t1, t2, x, &s.low[i], &s.high[i]);
    if (simple) {
        d.dizo_moments(t1, t2, x, &s.mean[i], &s.sd[i], nullptr, nullptr, 1);
        return;
    }
    d.dizo_moments(t1, t2, x, &s.mean[i], &s.sd[i], &s.skew[i], &s.xkurt[i], 1);
    s.cv[i] = coefficient_of_variation(s.mean[i], s.sd[i]);
    s.median[i] = d.dizo_median(t1, t2, x);
    std::int64_t err = 0;
    // The tail percentiles need a longer sample, so their failure is silent. With 10 values, 11 *
    // 0.05 - 1 = -0.45 has no lower rank and 11 * 0.95 - 1 = 9.45 has no upper one, so both are
    // NA.
    s.perc05[i] = d.dizo_quantile(t1, t2, x, 0.05, 0x10000, &err);
    s.perc95[i] = d.dizo_quantile(t1, t2, x, 0.95, 0x10000, &err);
    const double q3 = d.dizo_quantile(t1, t2, x, 0.75, 0, &err);
    // The lower quartile is skipped once the upper one fails, which avoids a second message about
    // the same short sample.
    const double q1 = na(q3) ? NA : d.dizo_quantile(t1, t2, x, 0.25, 0, &err);
    // The lower quartile can fail alone: with 3 values q3 sits at position 2, but q1 falls at 4 *
    // 0.25 - 1 = 0, which quantile_position refuses.
    s.iqr[i] = na(q1) || na(q3) ? NA : q3 - q1;
}

// Computes the entries for the observations in t1..t2 that select(t) accepts. Each series is
// copied to a working array with NA at the rejected observations, so the statistics methods skip
// them without knowing about the restriction.
template <class Select>
std::unique_ptr<Summary> build_summary(VozazovStat_DIZO_describe& d, const RozivList& list,
                                       const VozazovStat_DIZO_dataset& dset, std::int32_t opt, Select select) {
    auto s = d.summary_new(list, opt);
    // Sized for the whole dataset, so that t indexes x and the dataset's series alike. It is
    // reused from one series to the next.
    std::vector<double> x(at(dset.n), NA);
    for (std::size_t i = 0; i < s->list.size();) {
        const std::int64_t vi = s->list[i];
        const auto z = dset.series(vi);
        std::int64_t considered = 0, g = 0;
        for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
            if (select(t)) {
                x[at(t)] = z[at(t)];
                ++considered;
                if (!na(z[at(t)])) ++g;
            } else {
                // Also overwrites what the previous series may have left here.
                x[at(t)] = NA;
            }
        }
        // Only selected observations count as missing; those the restriction excludes do not.
        s->misscount[i] = considered - g;
        // The summary carries a single count, the largest number of valid values among its series.
        s->n = std::max(s->n, g);
        if (g == 0) {
            *d.outputResults +=
                fmt::sprintf("Dropping %s: sample range contains no valid observations\n", dset.name(vi));
            // The index is not advanced after a drop, so the next series takes over this slot and
            // list and statistics stay aligned. With {3, 5, 7} and no valid values in 5, series 7
            // is written to slot 1 and slot 2 is left over past the end of the list.
            s->list.erase(s->list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        fill_entry(d, *s, i, dset.t1, dset.t2, x);
        // Tests the list as requested, not the shortened one: a panel list of several series gets
        // no within and between figures even if drops leave just one. Slot 0 is therefore the slot
        // just filled.
        if (dset.structure == STACKED_TIME_SERIES && list.size() == 1)
            panel_variance_info(x, &dset, s->mean[0], &s->sw, &s->sb);
        ++i;
    }
    return s;
}

// Whether a member of the list is not a series of the dataset; the code goes to err (when given).
bool unknown_series(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t* err) {
    // err is written only when a series is unknown, so a caller that reads it must start it at 0.
    const EngineError unknown = check_series_list(list, dset);
    if (unknown && err) *err = unknown.code();
    return static_cast<bool>(unknown);
}
}  // namespace

// Returns null if a member of the list is unknown. Every observation of the sample is selected, so
// misscount is the number of NA values in it.
std::unique_ptr<Summary> VozazovStat_DIZO_describe::get_summary(const RozivList& list,
                                                                const VozazovStat_DIZO_dataset& dset,
                                                                std::int32_t opt, std::int64_t* err) {
    if (unknown_series(list, dset, err)) return nullptr;
    return build_summary(*this, list, dset, opt, [](std::int64_t) { return true; });
}

// rv is indexed by dataset observation, like the series, and must reach as far as t2. An
// observation is used when its rv value is neither NA nor 0.
std::unique_ptr<Summary> VozazovStat_DIZO_describe::get_summary_restricted(
    const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::span<const double> rv, std::int32_t opt,
    std::int64_t* err) {
    if (unknown_series(list, dset, err)) return nullptr;
    return build_summary(*this, list, dset, opt,
                         [&](std::int64_t t) { return !na(rv[at(t)]) && rv[at(t)] != 0.0; });
}

// ---- Report ----

void VozazovStat_DIZO_describe::output_line(const std::string& line, int dblspc) {
    *outputResults += " " + line + "\n";
    // A nonzero dblspc adds a blank line after the text.
    if (dblspc) *outputResults += "\n";
}

void VozazovStat_DIZO_describe::prhdr(const std::string& heading, const VozazovStat_DIZO_dataset& dset, int missing) {
    *outputResults += "\n";
    output_line(fmt::sprintf("%s, using the observations %s - %s", heading, ntodate(dset.t1, dset),
                             ntodate(dset.t2, dset)),
                0);
    if (missing) output_line("(missing values were skipped)", 1);
}

// Writes a cell of 15 characters, a space and 14 for the value, matching the 15-wide headings of
// print_summary. The # flag keeps trailing zeros, so 100 prints as 100.00.
void VozazovStat_DIZO_describe::printf15(double x) {
    if (na(x))
        *outputResults += " " + padded("NA", 14);
    else
        *outputResults += c_format(" %#14.5g", x);
}

// A negative digits prints x as a whole number, a positive one sets the significant digits, and
// places (decimals) is looked at only when digits is 0. With both 0 the format is that of
// printf15.
void VozazovStat_DIZO_describe::summary_print_val(double x, std::int64_t digits, std::int64_t places) {
    *outputResults += " ";
    if (na(x)) {
        *outputResults += padded("NA", 14);
    } else if (digits < 0) {
        *outputResults += fmt::sprintf("%14ld", static_cast<long>(x));
    } else if (digits > 0) {
        *outputResults += c_format(fmt::sprintf("%%%s%ld.%ld%c", "#", digits + 9, digits, 'g').c_str(), x);
    } else if (places > 0) {
        *outputResults += c_format(fmt::sprintf("%%%ld.%ldf", places + 9, places).c_str(), x);
    } else {
        *outputResults += c_format("%#14.5g", x);
    }
}

void VozazovStat_DIZO_describe::summary_print_varname(const std::string& name, std::int64_t len) {
    *outputResults += padded(maybe_trim_varname(name), at(len));
}

// Reports slot 0 only, one statistic per line, so the list must not be empty.
void VozazovStat_DIZO_describe::print_summary_single(const Summary& s, std::int64_t digits, std::int64_t places,
                                                     const VozazovStat_DIZO_dataset& dset) {
    std::string indent = "    ";
    // With OPT_BY set the heading is left out and the lines keep the deeper indent.
    if (!(s.opt & OPT_BY)) {
        prhdr("Summary statistics", dset, 0);
        const std::string& name = dset.name(s.list[0]);
        std::string line;
        // A name that starts with a digit is reported as a column number, read by atoi from its
        // leading digits. The cast matters because isdigit is undefined for negative char values.
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
            const int column = std::atoi(name.c_str());
            if (const auto m = dataset_get_matrix_name(dset))
                line = fmt::sprintf("for column %d of %s (%ld valid observations)", column, *m, s.n);
            else
                line = fmt::sprintf("for column %d (%ld valid observations)", column, s.n);
        } else {
            line = fmt::sprintf("for the variable '%s' (%ld valid observations)", name, s.n);
        }
        output_line(line, 1);
        indent = "  ";
    }
    // labels, values and the bits of hidden share one index, 0 to 11; a row added or moved in one
    // must be changed in the others and in the mask below.
    static const char* const labels[] = {"Mean",           "Median",        "Minimum",        "Maximum",
                                         "Standard deviation", "C.V.",      "Skewness",       "Ex. kurtosis",
                                         "5% percentile",  "95% percentile", "Interquartile range", "Missing obs."};
    const double values[] = {s.mean[0], s.median[0], s.low[0],   s.high[0],   s.sd[0],     s.cv[0],
                             s.skew[0], s.xkurt[0],  s.perc05[0], s.perc95[0], s.iqr[0], 0.0};
    unsigned hidden = 0;
    // The percentile rows disappear only when both are NA; if just one is available, both rows are
    // printed.
    if (na(s.perc05[0]) && na(s.perc95[0])) hidden |= (1u << 8) | (1u << 9);
    // 0x7E2 sets bits 1 and 5 to 10: median, C.V., skewness, kurtosis, both percentiles and the
    // interquartile range. Those are the entries fill_entry leaves as NA in the simple form.
    if (s.opt & OPT_SIMPLE) hidden |= 0x7E2;
    std::size_t L = 0;
    // The label column is one wider than the longest visible label, so hidden rows do not widen
    // it: 20 in the full report, 19 in the simple one, where "Standard deviation" is the longest.
    for (unsigned r = 0; r < 12; ++r)
        if (!(hidden & (1u << r))) L = std::max(L, std::string_view(labels[r]).size());
    ++L;
    for (unsigned r = 0; r < 12; ++r) {
        if (hidden & (1u << r)) continue;
        *outputResults += indent + padded(labels[r], L);
        // The missing count is a whole number, printed through the negative digits case; its place
        // in values is only a filler.
        if (r == 11)
            summary_print_val(static_cast<double>(s.misscount[0]), -1, 0);
        else
            summary_print_val(values[r], digits, places);
        *outputResults += "\n";
    }
    if (!na(s.sw) && !na(s.sb)) {
        *outputResults += "\n" + indent + padded("Within s.d.", L);
        summary_print_val(s.sw, digits, places);
        *outputResults += "\n" + indent + padded("Between s.d.", L);
        summary_print_val(s.sb, digits, places);
    }
    *outputResults += "\n";
}

// One series gets the line-by-line report, several get tables with a row per series. An empty
// list, as when every series was dropped, prints nothing.
void VozazovStat_DIZO_describe::print_summary(const Summary& s, const VozazovStat_DIZO_dataset& dset) {
    if (s.list.empty()) return;
    if (s.list.size() == 1) {
        print_summary_single(s, 0, 0, dset);
        return;
    }
    const std::int64_t longest = max_namelen_in_list(s.list, dset);
    // At least 10 wide and always one wider than the longest name: 8 characters give 10, 12 give
    // 13.
    const std::int64_t W = longest < 9 ? 10 : longest + 1;
    auto header = [&](std::initializer_list<const char*> labels) {
        *outputResults += std::string(at(W), ' ');
        for (const char* l : labels) *outputResults += padded(l, 15);
        *outputResults += "\n";
    };
    // Prints the headings, then one line per series, on which row(i) writes the cells. The row
    // must write as many 15-wide cells as there are labels.
    auto table = [&](std::initializer_list<const char*> labels, auto row) {
        header(labels);
        for (std::size_t i = 0; i < s.list.size(); ++i) {
            summary_print_varname(dset.name(s.list[i]), W);
            row(i);
            *outputResults += "\n";
        }
        *outputResults += "\n";
    };
    *outputResults += "\n";
    if (s.opt & OPT_SIMPLE) {
        table({"Mean", "Minimum", "Maximum", "Std. Dev."}, [&](std::size_t i) {
            for (double v : {s.mean[i], s.low[i], s.high[i], s.sd[i]}) printf15(v);
        });
        return;
    }
    table({"Mean", "Median", "Minimum", "Maximum"}, [&](std::size_t i) {
        for (double v : {s.mean[i], s.median[i], s.low[i], s.high[i]}) printf15(v);
    });
    table({"Std. Dev.", "C.V.", "Skewness", "Ex. kurtosis"}, [&](std::size_t i) {
        for (double v : {s.sd[i], coefficient_of_variation(s.mean[i], s.sd[i]), s.skew[i], s.xkurt[i]}) printf15(v);
    });
    // The percentile columns show when any variable has both percentiles; a row without them prints NA
    // cells so that its later columns stay under their headings.
    bool percentiles = false;
    for (std::size_t i = 0; i < s.list.size(); ++i)
        percentiles = percentiles || (!na(s.perc05[i]) && !na(s.perc95[i]));
    auto last = [&](std::size_t i) {
        if (percentiles) {
            // A series with only one of the two percentiles shows NA for both here, unlike the
            // single-series report.
            const bool both = !na(s.perc05[i]) && !na(s.perc95[i]);
            printf15(both ? s.perc05[i] : NA);
            printf15(both ? s.perc95[i] : NA);
        }
        printf15(s.iqr[i]);
        *outputResults += fmt::sprintf("%15ld", s.misscount[i]);
    };
    if (percentiles)
        table({"5% perc.", "95% perc.", "IQ range", "Missing obs."}, last);
    else
        table({"IQ range", "Missing obs."}, last);
}

// Returns 0 for an empty list and otherwise the code from get_summary; nothing is printed if a
// series is unknown.
std::int64_t VozazovStat_DIZO_describe::list_summary(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                     std::int32_t opt) {
    if (list.empty()) return 0;
    std::int64_t err = 0;
    auto s = get_summary(list, dset, opt, &err);
    if (err == 0 && s) {
        print_summary(*s, dset);
        free_summary(*s);
    }
    return err;
}

}  // namespace norvatek
