// Analysis of variance. In a two-way design the residual sum of squares comes from the additive
// least-squares fit and the treatment sum of squares is adjusted for the blocks (block first, then
// treatment), so unbalanced designs get the sums of squares of the additive model; for balanced designs
// these equal the textbook differences SST - SSTr - SSB.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "data/core/Utilities.h"
#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_anova.h"
#include "platform/Index.h"

namespace norvatek {

namespace {
std::string lf(double x) { return fmt::sprintf("%lf", x); }
std::string pad(const std::string& s, long w) { return Utilities::padRight(s, w); }

// Sorting comes first because std::unique drops only neighbouring duplicates and level_of searches
// by bisection.
std::vector<double> distinct_sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Gives the position of x among the sorted distinct values: 3 in {1, 3, 7} is level 1. x must be
// one of them, since a value that is absent would silently get the position of the next larger
// one.
std::size_t level_of(const std::vector<double>& values, double x) {
    return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), x) - values.begin());
}

// Residual sum of squares of the additive fit y = mu + block_k + treatment_j by the normal equations
// (block and treatment effects of the first levels are 0); false when the design does not identify it.
bool additive_sse(const AnovaRecord& r, double* sse) {
    // Column 0 is the constant, then come nb - 1 block columns and nt - 1 treatment columns. With
    // nb = 3 and nt = 2, p is 4, blocks 1 and 2 use columns 1 and 2, and treatment 1 uses column
    // 3. Both counts must be at least 1, or the unsigned subtraction wraps.
    const std::size_t nb = at(r.nb), nt = at(r.nt), p = 1 + (nb - 1) + (nt - 1);
    std::vector<double> A(p * p, 0.0), c(p, 0.0);
    std::vector<std::size_t> cols;
    for (std::size_t i = 0; i < r.yvec.size(); ++i) {
        cols.assign(1, 0);
        if (r.blevel[i] > 0) cols.push_back(r.blevel[i]);
        if (r.tlevel[i] > 0) cols.push_back(nb - 1 + r.tlevel[i]);
        // Each row has ones in at most three columns, so X'X and X'y are built by adding to those
        // entries alone.
        for (auto a : cols) {
            c[a] += r.yvec[i];
            for (auto b : cols) A[a * p + b] += 1.0;
        }
    }
    // Cholesky of the (small) normal equations.
    for (std::size_t j = 0; j < p; ++j) {
        double d = A[j * p + j];
        for (std::size_t k = 0; k < j; ++k) d -= A[j * p + k] * A[j * p + k];
        // A pivot that vanishes against the column's own count means that the column depends on
        // earlier ones. With two blocks and two treatments that always coincide, two rows each,
        // the last pivot is 2 - 1 - 1 = 0. The test must come before the diagonal is overwritten
        // with the root.
        if (d <= 1e-10 * std::max(1.0, A[j * p + j])) return false;
        d = std::sqrt(d);
        A[j * p + j] = d;
        for (std::size_t i = j + 1; i < p; ++i) {
            double s = A[i * p + j];
            for (std::size_t k = 0; k < j; ++k) s -= A[i * p + k] * A[j * p + k];
            A[i * p + j] = s / d;
        }
    }
    // The factor L sits in the lower triangle of A. This loop solves L z = c, and the next one
    // solves L' b = z from the last row up, reading L' as A[k * p + i].
    std::vector<double> b(c);
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t k = 0; k < i; ++k) b[i] -= A[i * p + k] * b[k];
        b[i] /= A[i * p + i];
    }
    for (std::size_t i = p; i-- > 0;) {
        for (std::size_t k = i + 1; k < p; ++k) b[i] -= A[k * p + i] * b[k];
        b[i] /= A[i * p + i];
    }
    double s = 0;
    for (std::size_t i = 0; i < r.yvec.size(); ++i) {
        double fit = b[0];
        if (r.blevel[i] > 0) fit += b[r.blevel[i]];
        if (r.tlevel[i] > 0) fit += b[nb - 1 + r.tlevel[i]];
        s += (r.yvec[i] - fit) * (r.yvec[i] - fit);
    }
    *sse = s;
    return true;
}
}  // namespace

VozazovStat_DIZO_anova::VozazovStat_DIZO_anova(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)) {}

// The list holds the response, the treatment and, for a two-way design, the block. Complete rows
// are gathered into parallel vectors, values are turned into level numbers, and the sums of
// squares follow from those. The F test is recorded before anything is printed, and outputResults
// must be set before the call.
EngineError VozazovStat_DIZO_anova::dizo_anova(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                               std::int32_t opt) {
    if (list.size() < 2 || list.size() > 3) return E_DATA;
    AnovaRecord rec;
    std::int64_t t1 = dset.t1, t2 = dset.t2;
    list_adjust_sample(list, t1, t2, dset);
    if (t2 - t1 + 1 < 2) return E_TOO_FEW_OBS;
    const auto y = dset.series(list[0]);
    const auto x = dset.series(list[1]);
    const bool twoWay = list.size() == 3;
    std::span<const double> b;
    if (twoWay) b = dset.series(list[2]);
    std::string& out = *outputResults;
    if (!series_is_discrete(dset, list[1]) && !dizo_isdiscrete(t1, t2, x)) {
        out += "anova: the treatment variable must be discrete\n";
        return E_DATA;
    }
    if (twoWay && !series_is_discrete(dset, list[2]) && !dizo_isdiscrete(t1, t2, b)) {
        out += "anova: the block variable must be discrete\n";
        return E_DATA;
    }
    double ysum = 0;
    for (std::int64_t t = t1; t <= t2; ++t) {
        // A row with any value missing is left out of all the vectors at once, which keeps index i
        // the same observation in yvec, tvec and bvec.
        if (na(y[at(t)]) || na(x[at(t)]) || (twoWay && na(b[at(t)]))) continue;
        rec.tvec.push_back(x[at(t)]);
        if (twoWay) rec.bvec.push_back(b[at(t)]);
        rec.yvec.push_back(y[at(t)]);
        ysum += y[at(t)];
    }
    rec.n = static_cast<std::int64_t>(rec.yvec.size());
    // The count is checked again because the sample length tested above still included rows with
    // missing values.
    if (rec.n < 2) return E_TOO_FEW_OBS;
    rec.tvals = distinct_sorted(rec.tvec);
    // With a single level the treatment would have nt - 1 = 0 degrees of freedom, and its mean
    // square would divide by 0.
    if (rec.tvals.size() < 2) {
        out += "Insufficient observations\n";
        return E_DATA;
    }
    if (twoWay) {
        rec.bvals = distinct_sorted(rec.bvec);
        if (rec.bvals.size() < 2) {
            out += "Insufficient observations\n";
            return E_DATA;
        }
    }
    rec.nt = static_cast<std::int64_t>(rec.tvals.size());
    // nb stays 0 in a one-way design, and the methods below use that to tell the two designs
    // apart.
    rec.nb = static_cast<std::int64_t>(rec.bvals.size());
    rec.cmeans.assign(at(rec.nt), 0.0);
    rec.ccount.assign(at(rec.nt), 0);
    rec.rmeans.assign(at(rec.nb), 0.0);
    rec.rcount.assign(at(rec.nb), 0);

    const double ybar = ysum / static_cast<double>(rec.n);
    for (std::size_t i = 0; i < rec.yvec.size(); ++i) {
        rec.SST += (rec.yvec[i] - ybar) * (rec.yvec[i] - ybar);
        const auto j = level_of(rec.tvals, rec.tvec[i]);
        rec.tlevel.push_back(j);
        rec.cmeans[j] += rec.yvec[i];
        rec.ccount[j] += 1;
    }
    // cmeans held sums until here. No count is 0, because the levels were taken from these same
    // rows.
    for (std::size_t j = 0; j < rec.cmeans.size(); ++j) rec.cmeans[j] /= static_cast<double>(rec.ccount[j]);
    if (twoWay) {
        for (std::size_t i = 0; i < rec.yvec.size(); ++i) {
            const auto k = level_of(rec.bvals, rec.bvec[i]);
            rec.blevel.push_back(k);
            rec.rmeans[k] += rec.yvec[i];
            rec.rcount[k] += 1;
        }
        for (std::size_t k = 0; k < rec.rmeans.size(); ++k) {
            rec.rmeans[k] /= static_cast<double>(rec.rcount[k]);
            rec.SSB += (rec.rmeans[k] - ybar) * (rec.rmeans[k] - ybar) * static_cast<double>(rec.rcount[k]);
        }
        // additive_sse needs both blevel and tlevel filled, so it runs after the two level loops.
        if (!additive_sse(rec, &rec.SSE)) {
            out += "anova: treatments and blocks are confounded\n";
            return E_COLLINEAR;
        }
        rec.SSTr = rec.SST - rec.SSB - rec.SSE;
    } else {
        // For responses {1, 3} under one treatment and {5, 7} under another, the level means are 2
        // and 6 and the grand mean 4. SST is 20, SSE is 4 and SSTr is 16.
        for (std::size_t i = 0; i < rec.yvec.size(); ++i) {
            const double d = rec.yvec[i] - rec.cmeans[rec.tlevel[i]];
            rec.SSE += d * d;
        }
        rec.SSTr = rec.SST - rec.SSE;
    }
    anova_add_F_statv(rec);
    // This option bit silences the table only; the test result has been recorded by then.
    if (!(opt & 0x10000)) {
        out += "\n";
        out += fmt::sprintf("%s, response = %s, treatment = %s:", "Analysis of Variance", dset.name(list[0]),
                            dset.name(list[1]));
        print_anova(rec);
        if (!twoWay) {
            // The level table runs over the narrowed sample with the treatment and the response present.
            AnovaRecord means = rec;
            // The copy keeps the level values, means and counts of rec, and only the per-row
            // vectors are filled anew.
            means.yvec.clear();
            means.tlevel.clear();
            for (std::int64_t t = t1; t <= t2; ++t) {
                if (na(x[at(t)]) || na(y[at(t)])) continue;
                means.yvec.push_back(y[at(t)]);
                means.tlevel.push_back(level_of(rec.tvals, x[at(t)]));
            }
            anova_print_means(means, ybar);
        }
    }
    return E_OK;
}

void VozazovStat_DIZO_anova::anova_add_F_statv(AnovaRecord& rec) const {
    // Rows less the parameters of the fit: 12 rows with 3 treatments give 9, and 4 blocks as well
    // give 12 - 3 - 3 = 6. print_anova repeats this formula, so the two must change together.
    const std::int64_t dfe = rec.nb > 0 ? rec.n - rec.nt - (rec.nb - 1) : rec.n - rec.nt;
    const double mse = rec.SSE / static_cast<double>(dfe);
    // When the residual sum is 0 there is no ratio to form, and F and pval keep the values the
    // record started with. Otherwise SSTr = 16 on 1 degree of freedom and SSE = 4 on 2 give F = 16
    // / 2 = 8.
    if (mse > 0) {
        rec.F = (rec.SSTr / static_cast<double>(rec.nt - 1)) / mse;
        rec.pval = utils->zoridStat().snedecor_cdf_comp(rec.nt - 1, dfe, rec.F);
    }
    utils->record_test_result(rec.F, rec.pval, "");
}

int VozazovStat_DIZO_anova::print_anova(const AnovaRecord& rec) const {
    std::string& out = *outputResults;
    out += "\n\n" + std::string(21, ' ') + "Sum of squares" + std::string(7, ' ') + "df" + std::string(6, ' ') +
           "Mean square" + "\n\n";
    const std::int64_t dfe = rec.nb > 0 ? rec.n - rec.nt - (rec.nb - 1) : rec.n - rec.nt;
    // The mean square is derived here from ss and df, so a caller passes just those two.
    auto row = [&](const char* name, double ss, std::int64_t df) {
        out += "  " + pad(name, 16) + " " + pad(lf(ss), 16) + " " + pad(fmt::sprintf("%ld", df), 8) + " " +
               pad(lf(ss / static_cast<double>(df)), 16) + "\n";
    };
    row("Treatment", rec.SSTr, rec.nt - 1);
    if (rec.nb > 0) row("Block", rec.SSB, rec.nb - 1);
    row("Residual", rec.SSE, dfe);
    row("Total", rec.SST, rec.n - 1);
    out += "\n";
    const double msr = rec.SSTr / static_cast<double>(rec.nt - 1), mse = rec.SSE / static_cast<double>(dfe);
    if (na(rec.F)) {
        out += fmt::sprintf("  F(%ld, %ld) = %g / %g (%s)\n\n", rec.nt - 1, dfe, msr, mse, "undefined");
    } else {
        out += fmt::sprintf("  F(%ld, %ld) = %g / %g = %g ", rec.nt - 1, dfe, msr, mse, rec.F);
        // Four decimals would show a p-value this small as 0.0000 or 0.0001, so three significant
        // digits are printed instead.
        if (rec.pval < 0.0001)
            out += fmt::sprintf("[%s %.3g]\n\n", "p-value", rec.pval);
        else if (!na(rec.pval))
            out += fmt::sprintf("[%s %.4f]\n\n", "p-value", rec.pval);
    }
    return 0;
}

int VozazovStat_DIZO_anova::anova_print_means(const AnovaRecord& rec, double ybar) const {
    std::vector<double> ss(at(rec.nt), 0.0);
    // Squares are summed within each level about that level's own mean, so cmeans must already
    // hold means, not sums.
    for (std::size_t i = 0; i < rec.yvec.size(); ++i) {
        const auto j = rec.tlevel[i];
        ss[j] += (rec.yvec[i] - rec.cmeans[j]) * (rec.yvec[i] - rec.cmeans[j]);
    }
    std::string& out = *outputResults;
    out += " " + pad("Level", 8) + " " + pad("n", 6) + " " + pad("mean", 10) + " " + pad("std. dev", 12) + "\n";
    for (std::size_t j = 0; j < at(rec.nt); ++j) {
        // One observation has no spread to estimate, and its divisor would be 0. Responses {1, 3}
        // give sqrt(2 / 1), about 1.414.
        const std::string sd = rec.ccount[j] < 2 ? std::string("NA")
                                                 : lf(std::sqrt(ss[j] / static_cast<double>(rec.ccount[j] - 1)));
        out += " " + pad(lf(rec.tvals[j]), 8) + " " + pad(fmt::sprintf("%ld", rec.ccount[j]), 6) + " " +
               pad(lf(rec.cmeans[j]), 10) + " " + pad(sd, 12) + "\n";
    }
    out += fmt::sprintf("\n  %s = %g\n\n", "Grand mean", ybar);
    return 0;
}

}  // namespace norvatek

#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {

int VozazovStat_DIZO_estimate::anova(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt, PRN*) {
    VozazovStat_DIZO_anova analysis(m_context);
    // Must be set before dizo_anova runs, which dereferences it; the analysis thus writes into
    // this object's own output.
    analysis.outputResults = outputResults;
    return static_cast<int>(analysis.dizo_anova(list, dset, opt).code());
}

}  // namespace norvatek
