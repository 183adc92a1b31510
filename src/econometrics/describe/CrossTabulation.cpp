// Cross-tabulation of discrete series: joint counts, the table with totals and percentages, Pearson's
// chi-square test and, for 2 x 2 tables, Fisher's exact test.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "matrix/Matrix.h"
#include "platform/Index.h"
#include "platform/Log.h"

namespace norvatek {

namespace {

// Counts how often each pair of values of two discrete series occurs together, prints the counts
// or percentages with totals, and tests the two for independence. crosstab and single_crosstab
// select the variables, get_xtab builds an Xtab from sorted pairs of values, and print_xtab
// formats it and accumulates the chi-square statistic in the same pass. An Xtab is filled in
// stages: the sample first, then the array sizes, then the category values and counts. Errors
// travel back through err next to a null table, while text goes to the shared outputResults.
constexpr std::int32_t XT_COLUMN = 0x4, XT_ROW = 0x20000, XT_ZEROS = 0x1000000;
}  // namespace

// Sets the sample fields alone; the table has no usable cells until xtab_allocate_arrays has run.
std::unique_ptr<Xtab> VozazovStat_DIZO_describe::xtab_new(std::int64_t n, std::int64_t t1, std::int64_t t2) {
    auto tab = std::make_unique<Xtab>();
    tab->n = n;
    tab->t1 = t1;
    tab->t2 = t2;
    return tab;
}

// Zeroes all totals and counts, which get_xtab then raises by one per pair. Calling it again
// discards what was counted.
int VozazovStat_DIZO_describe::xtab_allocate_arrays(Xtab& tab, std::int64_t rows, std::int64_t cols) {
    tab.rows = rows;
    tab.cols = cols;
    tab.rowvals.assign(at(rows), 0.0);
    tab.colvals.assign(at(cols), 0.0);
    tab.rowtotals.assign(at(rows), 0);
    tab.coltotals.assign(at(cols), 0);
    tab.counts.assign(at(rows), std::vector<std::int64_t>(at(cols), 0));
    return 0;
}

// Orders pairs by row value, then by column value. The single pass in get_xtab depends on exactly
// this order.
int VozazovStat_DIZO_describe::compare_xtab_rows(const double* a, const double* b) {
    if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
    if (a[1] != b[1]) return a[1] < b[1] ? -1 : 1;
    return 0;
}

// Builds the table from observations where both series have a value. The categories come from a
// separate frequency count of each variable, so a category can end with a total of 0 if its
// partner is missing each time. Returns null with err set when no complete pair exists.
std::unique_ptr<Xtab> VozazovStat_DIZO_describe::get_xtab(std::int64_t rvarno, std::int64_t cvarno,
                                                         const VozazovStat_DIZO_dataset& dset, std::int64_t* err) {
    const std::int64_t t1 = dset.t1, t2 = dset.t2;
    const auto r = dset.series(rvarno), c = dset.series(cvarno);
    std::int64_t n = 0;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(r[at(t)]) && !na(c[at(t)])) ++n;
    if (n == 0) {
        platform::logInfo("{}", "All values invalid!\n");
        *err = E_MISSING;
        return nullptr;
    }
    auto tab = xtab_new(n, t1, t2);
    // Observations lost because either value is missing: a sample of 10 with 7 complete pairs
    // gives 3.
    tab->missing = (t2 - t1 + 1) - n;
    tab->rowname = dset.name(rvarno);
    tab->colname = dset.name(cvarno);
    auto rf = get_freq(rvarno, dset, NA, NA, 0, 0, 0x800008, err);
    if (!rf) return nullptr;
    auto cf = get_freq(cvarno, dset, NA, NA, 0, 0, 0x800008, err);
    if (!cf) return nullptr;
    xtab_allocate_arrays(*tab, rf->nbins, cf->nbins);
    // Used as sorted lists of distinct values: the walk below moves forward through them and
    // expects to find each value of the pairs.
    tab->rowvals = rf->midpoints;
    tab->colvals = cf->midpoints;
    std::vector<std::array<double, 2>> pairs;
    pairs.reserve(at(n));
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(r[at(t)]) && !na(c[at(t)])) pairs.push_back({r[at(t)], c[at(t)]});
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return compare_xtab_rows(a.data(), b.data()) < 0; });
    std::int64_t i = 0, j = 0;
    for (const auto& p : pairs) {
        // A new row value restarts the column search, since column values begin again from the
        // lowest. With rows 1, 2 and columns 0, 5, the pairs (1,0), (1,5), (2,0) move j to 1 and
        // then back to 0. Without the reset the last pair would be counted under column 5.
        while (p[0] > tab->rowvals[at(i)]) {
            ++i;
            j = 0;
        }
        while (p[1] > tab->colvals[at(j)]) ++j;
        tab->counts[at(i)][at(j)] += 1;
        tab->rowtotals[at(i)] += 1;
        tab->coltotals[at(j)] += 1;
    }
    return tab;
}

// Copies the cell counts without totals or category values; a null table gives a null matrix.
std::shared_ptr<Matrix> VozazovStat_DIZO_describe::xtab_to_matrix(const Xtab* tab) {
    if (!tab) return nullptr;
    auto m = std::make_shared<Matrix>(static_cast<long>(tab->rows), static_cast<long>(tab->cols));
    for (std::int64_t i = 0; i < tab->rows; ++i)
        for (std::int64_t j = 0; j < tab->cols; ++j)
            m->set(static_cast<long>(i), static_cast<long>(j), static_cast<double>(tab->counts[at(i)][at(j)]));
    return m;
}

// Prints the table and, in the same loops, sums (c - e) squared / e over the cells for Pearson's
// test. A 2 x 2 table also gets Fisher's exact test, even if the chi-square test could not be
// computed.
void VozazovStat_DIZO_describe::print_xtab(const Xtab& tab, std::int32_t opt) {
    std::string& out = *outputResults;
    if (!tab.rowname.empty() && !tab.colname.empty()) {
        out += "\n";
        out += fmt::sprintf("Cross-tabulation of %s (rows) against %s (columns)", tab.rowname, tab.colname);
        out += "\n\n       ";
    } else {
        out += "\n       ";
    }
    for (std::int64_t j = 0; j < tab.cols; ++j) out += fmt::sprintf("[%4g]", tab.colvals[at(j)]);
    out += fmt::sprintf("  %s\n  \n", "TOT.");
    const double n = static_cast<double>(tab.n);
    double X2 = 0;
    std::int64_t k5 = 0;
    for (std::int64_t i = 0; i < tab.rows; ++i) {
        // An empty row is neither printed nor tested; its expected counts would be 0 and would
        // void the statistic.
        if (tab.rowtotals[at(i)] <= 0) continue;
        out += fmt::sprintf("[%4g] ", tab.rowvals[at(i)]);
        for (std::int64_t j = 0; j < tab.cols; ++j) {
            const std::int64_t c = tab.counts[at(i)][at(j)];
            if (tab.coltotals[at(j)] > 0) {
                // Affects the display alone: a blank cell still adds its expected count to X2
                // below.
                if (c == 0 && !(opt & XT_ZEROS)) {
                    out += "      ";
                } else if (opt & (XT_COLUMN | XT_ROW)) {
                    // If both percentage flags are set, the column base is used.
                    const double base = (opt & XT_COLUMN) ? static_cast<double>(tab.coltotals[at(j)])
                                                          : static_cast<double>(tab.rowtotals[at(i)]);
                    out += fmt::sprintf("%5.1f%%", 100.0 * static_cast<double>(c) / base);
                } else {
                    out += fmt::sprintf("%5ld ", c);
                }
            }
            if (!na(X2)) {
                // Count expected under independence. With row total 30, column total 25 and n =
                // 50, e = 15, and an observed 20 adds 25 / 15 = 1.667.
                const double e = static_cast<double>(tab.coltotals[at(j)]) * static_cast<double>(tab.rowtotals[at(i)]) / n;
                if (e < 1e-7) {
                    // NA is final, because the test above skips all later cells. A column with
                    // total 0 leads here.
                    X2 = NA;
                } else {
                    X2 += (static_cast<double>(c) - e) * (static_cast<double>(c) - e) / e;
                    if (e >= 5) ++k5;
                }
            }
        }
        // With column percentages the margin shows each row's share of all pairs; the bottom line
        // does the same for columns under XT_ROW.
        if (opt & XT_COLUMN)
            out += fmt::sprintf("%5.1f%%\n", 100.0 * static_cast<double>(tab.rowtotals[at(i)]) / n);
        else
            out += fmt::sprintf("%6ld\n", tab.rowtotals[at(i)]);
    }
    out += "\n";
    out += "TOTAL  ";
    for (std::int64_t j = 0; j < tab.cols; ++j) {
        if (opt & XT_ROW)
            out += fmt::sprintf("%5.1f%%", 100.0 * static_cast<double>(tab.coltotals[at(j)]) / n);
        else
            out += fmt::sprintf("%5ld ", tab.coltotals[at(j)]);
    }
    out += fmt::sprintf("%6ld\n", tab.n);
    if (tab.missing > 0) out += "\n" + fmt::sprintf("%ld missing values", tab.missing) + "\n";
    if (na(X2)) {
        out += fmt::sprintf("Pearson chi-square test not computed: some expected frequencies were less\n than %g\n", 1e-7);
    } else {
        const std::int64_t df = (tab.rows - 1) * (tab.cols - 1);
        const double pv = utils->zoridStat().chisq_cdf_comp(static_cast<double>(df), X2);
        if (!na(pv)) {
            out += "\n" + fmt::sprintf("Pearson chi-square test = %g (%ld df, p-value = %g)", X2, df, pv) + "\n";
            // Share of cells with an expected count of at least 5. Three out of four is 0.75 and
            // triggers the warning.
            if (static_cast<double>(k5) / static_cast<double>(tab.rows * tab.cols) < 0.8)
                out += "Warning: Less than of 80% of cells had expected values of 5 or greater.\n";
        }
    }
    if (tab.rows == 2 && tab.cols == 2) {
        VozazovStat_DIZO_discrete discrete(utils->context());
        discrete.outputResults = outputResults;
        discrete.fishers_exact_test(tab);
    }
}

namespace {
// Accepts a series marked as discrete, or one whose values in the current sample pass the
// discreteness test, so the answer can change with the sample.
bool discrete_series(const VozazovStat_DIZO_dataset& dset, std::int64_t v) {
    return series_is_discrete(dset, v) || dizo_isdiscrete(dset.t1, dset.t2, dset.series(v)) != 0;
}
}  // namespace

// Prints a table for each pair of the discrete variables in the list, silently leaving out the
// others. The first failure ends the run, and tables already printed remain in the output.
EngineError VozazovStat_DIZO_describe::crosstab(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                std::int32_t opt) {
    if (list.size() < 2) return E_SYNTAX;
    if (const auto err = check_series_list(list, dset)) return err;
    // W[0] holds the number of variables and the variables follow from index 1. From the list 3,
    // 5, 8 with 5 not discrete, W becomes 2, 3, 8.
    RozivList W{static_cast<std::int64_t>(list.size())};
    for (std::int64_t v : list) {
        if (discrete_series(dset, v))
            W.push_back(v);
        else
            W[0] -= 1;
    }
    if (W[0] == 0 || W[0] == 1) {
        *outputResults += "xtab: variables must be discrete";
        return E_WRONG_TYPE;
    }
    for (std::int64_t i = 2; i <= W[0]; ++i)
        for (std::int64_t j = 1; j < i; ++j) {
            std::int64_t err = 0;
            // The earlier variable supplies the rows. Three variables give the pairs (1,2), (1,3)
            // and (2,3).
            auto tab = get_xtab(W[at(j)], W[at(i)], dset, &err);
            if (!tab) return EngineError::fromStored(err);
            print_xtab(*tab, opt);
        }
    return E_OK;
}

// Unlike crosstab, refuses the request if either variable is not discrete, and hands the printed
// table to the caller, who owns it. err is written by the checks here on failure and is not
// cleared on success.
std::unique_ptr<Xtab> VozazovStat_DIZO_describe::single_crosstab(const RozivList& list,
                                                                const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                                                std::int64_t* err) {
    if (list.size() != 2) {
        *err = E_DATA;
        return nullptr;
    }
    if (const auto unknown = check_series_list(list, dset)) {
        *err = unknown.code();
        return nullptr;
    }
    if (!discrete_series(dset, list[0]) || !discrete_series(dset, list[1])) {
        *err = E_WRONG_TYPE;
        return nullptr;
    }
    auto tab = get_xtab(list[0], list[1], dset, err);
    if (tab) print_xtab(*tab, opt);
    return tab;
}

}  // namespace norvatek
