// How the standard errors were computed (one line from the covariance information), the tests attached
// to a model with the weak-instrument diagnostics, and the results of the heteroskedasticity tests that
// are printed as auxiliary regressions.

#include <cmath>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/CriticalTables.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/IterationLines.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/ReportHelpers.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"

namespace norvatek {

using namespace report;

namespace {
// Returns null both when the item is absent and when it holds another type, so the caller needs a
// single test. The pointer refers to storage inside the model's item and must not outlive it.
const VCVInfo_* vcv_info(const VozazovStat_DIZO_model& pmod) {
    const auto* item = roziv_model_get_item(&pmod, "vcv_info");
    return item ? std::get_if<VCVInfo_>(&item->value) : nullptr;
}

// " text" (CSV: the text between double quotes), then " \n".
void quoted_line(const PRN* prn, std::string& text, const char* s) {
    if (csv_format(prn))
        printf(text, " \"%s\"", s);
    else
        piece(text, s);
    text += " \n";
}
}  // namespace

void hc_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN* prn) {
    std::string& text = out(pmod);
    const char* robust = "Heteroskedasticity-robust standard errors";
    // The stored code 4 stands for the jackknife form and is shown as HC3; other codes are shown
    // as their own number. So 4 gives "HC3 (jackknife)" and 2 gives "variant HC2". The empty
    // strings fill slots to keep both calls on one format.
    if (vi.vmin == 4)
        printf(text, "%s, %s%sHC%ld%s", robust, "", "", std::int64_t{3}, " (jackknife)");
    else
        printf(text, "%s, %s%sHC%ld%s", robust, "variant", " ", vi.vmin, "");
    if (rtf_format(prn))
        piece(text, "\\par\n");
    else
        text += " \n";
}

void hac_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN*) {
    static constexpr const char* kernels[] = {"Bartlett kernel", "Parzen kernel", "QS kernel"};
    std::string& text = out(pmod);
    // With the QS kernel the bandwidth is a real number taken from bw, while the other kernels use
    // the integer lag order. The conversions differ accordingly, %.2f against %ld.
    if (vi.vmin == 2)
        printf(text, "HAC standard errors, bandwidth %.2f", vi.bw);
    else
        printf(text, "HAC standard errors, bandwidth %ld", vi.order);
    // The parenthesis is left open here so that the prewhitening remark can follow the kernel
    // name, as in "(Bartlett kernel, prewhitened)"; the last call closes it.
    if (vi.vmin >= 0 && vi.vmin <= 2) printf(text, " (%s", kernels[vi.vmin]);
    if (vi.flags) printf(text, ", %s", "prewhitened");
    piece(text, ")\n");
}

void ml_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN* prn) {
    const char* s = nullptr;
    switch (vi.vmin) {
    case 1: s = "Standard errors based on Hessian"; break;
    case 2: s = "Standard errors based on Information Matrix"; break;
    case 3: s = "Standard errors based on Outer Products matrix"; break;
    case 4: s = "QML standard errors"; break;
    case 5:
        // The doubled hyphen is TeX's notation for an en dash between two names.
        s = tex_format(prn) ? "Bollerslev--Wooldridge standard errors" : "Bollerslev-Wooldridge standard errors";
        break;
    case 6: s = "Warning: could not compute standard errors"; break;
    // An unrecognised code returns before anything is written, so s is never null at the print
    // call.
    default: return;
    }
    printf(out(pmod), csv_format(prn) ? "\"%s\"\n" : "%s\n", s);
}

void panel_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN* prn) {
    // Only codes 0 and 1 produce a line; others are passed over silently.
    if (vi.vmin == 1)
        quoted_line(prn, out(pmod), tex_format(prn) ? "Beck--Katz standard errors" : "Beck-Katz standard errors");
    else if (vi.vmin == 0)
        quoted_line(prn, out(pmod), "Robust (HAC) standard errors");
}

void cluster_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const VozazovStat_DIZO_dataset& dset,
                      const PRN* prn) {
    const std::string s =
        vi.vmin > 0 && vi.vmin < dset.v
            ? fmt::sprintf("Standard errors clustered by %ld values of %s", int_item(pmod, "n_clusters"),
                           dset.name(vi.vmin))
            : std::string("Clustered standard errors");
    quoted_line(prn, out(pmod), s.c_str());
}

void rq_vcv_line(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    // The level of the intervals: of several quantiles' table, else of the one quantile's.
    double a = double_item(pmod, "rq_alpha");
    // The value is the tail probability left outside the interval, so a = 0.1 is announced as 90
    // percent. If neither item is present, no intervals were made and the line describes the
    // standard errors instead.
    if (na(a)) a = double_item(pmod, "qr_alpha");
    const bool robust = int_item(pmod, "rq_nid") != 0;
    std::string s;
    if (!na(a))
        s = fmt::sprintf(robust ? "With robust %g percent confidence intervals" : "With %g percent confidence intervals",
                         (1.0 - a) * 100.0);
    else
        s = robust ? "Robust (sandwich) standard errors" : "Asymptotic standard errors assuming IID errors";
    std::string& text = out(pmod);
    printf(text, csv_format(prn) ? "\"%s\"\n" : "%s\n", s);
    newline(prn, text);
}

void beck_katz_failed_line(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    if (!plain_format(prn)) return;
    piece(out(pmod), "Could not compute Beck-Katz standard errors");
    out(pmod) += " \n";
}

void dpd_asy_vcv_line(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    quoted_line(prn, out(pmod), "Asymptotic standard errors");
}

void print_model_vcv_info(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    // The order of these tests matters, because the first match is the only line printed. Quantile
    // regression, a failed Beck-Katz computation and asymptotic panel errors are recorded as plain
    // items and must win over any covariance record the model also carries.
    if (pmod.ci == CI_LAD && int_item(pmod, "rq")) {
        rq_vcv_line(pmod, prn);
    } else if (int_item(pmod, "panel_bk_failed")) {
        beck_katz_failed_line(pmod, prn);
    } else if ((pmod.ci == CI_DYNAMIC_PANEL || pmod.ci == CI_ARELLANO_BOND) && int_item(pmod, "asy")) {
        dpd_asy_vcv_line(pmod, prn);
    } else if (const auto* vi = vcv_info(pmod)) {
        // The major code picks the family and the chosen printer reads the minor code, whose
        // meaning therefore differs from case to case. Codes without a case print nothing.
        switch (vi->vmaj) {
        case 1: hc_vcv_line(pmod, *vi, prn); break;
        case 2: hac_vcv_line(pmod, *vi, prn); break;
        case 3: ml_vcv_line(pmod, *vi, prn); break;
        case 4: panel_vcv_line(pmod, *vi, prn); break;
        case 6: cluster_vcv_line(pmod, *vi, dset, prn); break;
        default: break;
        }
    }
}

// ---- Attached tests ---------------------------------------------------------------------------------------------

bool any_tests(const VozazovStat_DIZO_model& pmod) {
    // An IV model can have first-stage diagnostics without a single attached test, so the item is
    // checked as well; otherwise the caller would take the model to have nothing for
    // print_model_tests to show.
    return pmod.ntests() > 0 || (pmod.ci == CI_IV && int_item(pmod, "stage1-dfn") != 0);
}

void print_model_tests(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    std::string& text = out(pmod);
    const bool tex = tex_format(prn);
    // The test printer of the modelling object writes into this model's report.
    VozazovStat_DIZO_modelling modelling(pmod.utils ? pmod.utils->context() : EngineContext::current());
    // Sharing the results object keeps the order right: the output of the test printer lands
    // between the TeX wrapper pieces that this function appends to the same report.
    modelling.outputResults = pmod.outputResults;
    if (pmod.utils) modelling.utils = pmod.utils;
    if (tex) piece(text, "\\vspace{1em}\n\\begin{raggedright}\n");
    for (std::int64_t i = 0; i < pmod.ntests(); ++i) {
        modelling.roziv_model_test_print(pmod, i, prn);
        if (tex) piece(text, "\\vspace{1ex}\n");
    }
    // The weak-instrument section comes after the attached tests and still inside the raggedright
    // block. It returns without output when the model has no such statistics.
    maybe_print_weak_insts_test(pmod, prn);
    if (tex) piece(text, "\\end{raggedright}\n");
}

void maybe_print_weak_insts_test(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const double F = double_item(pmod, "stage1-F");
    const double g = double_item(pmod, "gmin");
    // Either statistic is enough for the heading. If both exist, the first-stage F is shown and
    // the Cragg-Donald eigenvalue is not; the eigenvalue serves when F is missing.
    if (na(F) && na(g)) return;
    std::string& text = out(pmod);
    const bool tex = tex_format(prn);
    const bool rtf = rtf_format(prn);
    printf(text, tex ? "%s -- \\\\\n" : rtf ? "%s - \\par\n" : "%s - \n", "Weak instrument test");
    if (!na(F)) {
        const auto dfn = int_item(pmod, "stage1-dfn"), dfd = int_item(pmod, "stage1-dfd");
        if (tex)
            printf(text, "\\quad First-stage $F(%ld, %ld)$ = %s \\\\\n", dfn, dfd, tex_sprint_double(F));
        else if (rtf)
            printf(text, "  %s (%ld, %ld) = %g\n", "First-stage F-statistic", dfn, dfd, F);
        else
            printf(text, "  %s (%ld, %ld) = %.*g\n", "First-stage F-statistic", dfn, dfd, 6, F);
    } else if (tex) {
        printf(text, "\\quad  %s = %s \\\\\n", "Cragg--Donald minimum eigenvalue", tex_sprint_double(g));
    } else if (rtf) {
        printf(text, "  %s = %g\n", "Cragg-Donald minimum eigenvalue", g);
    } else {
        printf(text, "  %s = %.*g\n", "Cragg-Donald minimum eigenvalue", 6, g);
    }
    // The threshold of 10 is the usual rule of thumb for the first-stage F, so the hint is not
    // given with the eigenvalue.
    if (!na(F) && plain_format(prn)) printf(text, "  %s\n\n", "A value < 10 may indicate weak instruments");
}

void get_stock_yogo_critvals(std::int64_t n, std::int64_t K2, std::int32_t opt, std::shared_ptr<Matrix>* p1,
                             std::shared_ptr<Matrix>* p2) {
    // This option bit selects LIML, which has a size table but no bias table. In that case *p1 is
    // left untouched, so the caller should start with an empty pointer. For TSLS p1 receives the
    // bias table and p2 the size table; a null argument skips that lookup.
    if (opt & 0x800) {
        if (p2) *p2 = stock_yogo_lookup(n, K2, 3);
    } else {
        if (p1) *p1 = stock_yogo_lookup(n, K2, 1);
        if (p2) *p2 = stock_yogo_lookup(n, K2, 2);
    }
}

void plain_print_sy_vals(const VozazovStat_DIZO_model& pmod, const Matrix& cvals, int kind, std::int32_t opt, double g,
                         const PRN*) {
    std::string& text = out(pmod);
    piece(text, "  ");
    if (kind == 1)
        piece(text, "Critical values for TSLS bias relative to OLS:\n");
    else
        piece(text, (opt & 0x800) ? "Critical values for desired LIML maximal size, when running\n"
                                    "  tests at a nominal 5% significance level:\n"
                                  : "Critical values for desired TSLS maximal size, when running\n"
                                    "  tests at a nominal 5% significance level:\n");
    const long ncols = cvals.getColumnDimension();
    printf(text, "\n%9s", kind == 1 ? "bias" : "size");
    // Row 0 of the matrix holds the levels as fractions and row 1 the critical values. Eight
    // characters plus the percent sign match the width of 9 used for the values below, which keeps
    // the columns aligned.
    for (long j = 0; j < ncols; ++j) printf(text, "%8g%%", 100.0 * cvals.get(0, j));
    printf(text, "\n%9s", "value");
    long first = -1;
    for (long j = 0; j < ncols; ++j) {
        printf(text, "%9.2f", cvals.get(1, j));
        // This remembers the leftmost column whose critical value the statistic g exceeds. The
        // reading below assumes that critical values fall from left to right as the tolerated bias
        // or size grows.
        if (first < 0 && cvals.get(1, j) < g) first = j;
    }
    piece(text, "\n\n  ");
    if (ncols > 0 && g > cvals.get(1, 0)) {
        printf(text, kind == 1 ? "Relative bias is probably less than %g%%" : "Maximal size is probably less than %g%%",
               100.0 * cvals.get(0, 0));
    } else if (ncols > 0) {
        // Take levels of 5, 10 and 20 percent with critical values 14, 9 and 6. A g of 15 passes
        // the first and gives "less than 5%". A g of 10 passes only from the second column, so the
        // column before it gives "may exceed 5%". A g of 4 passes none, and the last column gives
        // "may exceed 20%".
        const long j = first > 0 ? first - 1 : ncols - 1;
        printf(text, kind == 1 ? "Relative bias may exceed %g%%" : "Maximal size may exceed %g%%",
               100.0 * cvals.get(0, j));
    }
    piece(text, "\n\n");
}

// ---- Heteroskedasticity tests printed as auxiliary regressions ----------------------------------------------------

namespace {
void chisq_pvalue_line(const VozazovStat_DIZO_model& pmod, std::int64_t df, double X, const PRN* prn) {
    // The p-value is the upper tail, since large values of the statistic speak against
    // homoskedasticity. This line completes the sentence begun by the caller, whose text ends in a
    // comma.
    const double p = report_distributions(pmod).chisq_cdf_comp(static_cast<double>(df), X);
    if (tex_format(prn))
        printf(out(pmod), "%s = $P$($\\chi^2(%ld)$ > %f) = %f\n\n", "with p-value", df, X, p);
    else
        printf(out(pmod), "%s = P(%s(%ld) > %f) = %f\n\n", "with p-value", "Chi-square", df, X, p);
}
}  // namespace

void print_whites_results(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    // The model passed in must be the auxiliary regression, not the original one. The statistic is
    // its sample size times its R-squared: 100 observations with R-squared 0.08 give 8. The
    // degrees of freedom leave out the constant, so six coefficients give 5.
    const double X = static_cast<double>(pmod.nobs) * pmod.rsq;
    const std::int64_t df = pmod.ncoeff - 1;
    if (rtf_format(prn))
        printf(out(pmod), "\\par \\ql\n%s: TR{\\super 2} = %f,\n", "Test statistic", X);
    else if (tex_format(prn))
        printf(out(pmod), "\n%s: $TR^2$ = %f,\n", "Test statistic", X);
    else
        printf(out(pmod), "\n%s: TR^2 = %f,\n", "Test statistic", X);
    chisq_pvalue_line(pmod, df, X, prn);
}

void print_bp_results(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const double X = double_item(pmod, "BPLM");
    // Unlike White's statistic this one is read from a stored item, so it can be missing, and then
    // neither the statistic nor the p-value line appears.
    if (na(X)) return;
    const std::int64_t df = pmod.ncoeff - 1;
    printf(out(pmod), rtf_format(prn) ? "\\par \\ql\n%s: LM = %f,\n" : "\n%s: LM = %f,\n", "Test statistic", X);
    chisq_pvalue_line(pmod, df, X, prn);
}

void print_HET_1_results(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    // The test uses the second coefficient, the one after the constant, so both arrays must reach
    // index 1.
    if (pmod.coeff.size() < 2 || pmod.sderr.size() < 2) return;
    const double b = pmod.coeff[1], s = pmod.sderr[1];
    const double z = std::fabs(b) / s;
    // Two-sided p-value from the normal distribution: z = 1.96 gives about 0.05. Taking the
    // absolute value first lets one upper tail be doubled whatever the sign of the coefficient.
    const double p = 2.0 * (1.0 - report_distributions(pmod).normal_cdf(z));
    if (rtf_format(prn))
        printf(out(pmod), "\\par \\ql\n%s: HET_1 = %f,\n", "Test statistic", z);
    else
        printf(out(pmod), "\n%s: HET_1 = |%f| / %f = %f,\n", "Test statistic", b, s, z);
    printf(out(pmod), "%s = 2 * P(z > %f) = %.3g\n\n", "with p-value", z, p);
}

void addconst_message(const VozazovStat_DIZO_model& pmod, const PRN*) {
    if (int_item(pmod, "addconst") == 0) return;
    printf(out(pmod), "\n\n%s\n",
           "WARNING: The constant was present among the regressors but not among the\n"
           "instruments, so it has been automatically added to the instrument list.\n"
           "This behavior may change in future versions, so you may want to adjust your\n"
           "scripts accordingly.\n");
}

}  // namespace norvatek
