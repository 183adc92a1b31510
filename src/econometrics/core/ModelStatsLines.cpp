// Lines that belong to particular estimators: censoring counts, over-identification and specification
// tests, overdispersion, variance components, the weakest regressor, iteration counts; and the
// classification statistics of logit, probit and Heckit models.

#include <cmath>

#include "data/core/Utilities.h"
#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/IterationLines.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/ReportHelpers.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {

using namespace report;

// ---- Tobit and interval regression ---------------------------------------------------------------------------

void print_intreg_info(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    // One routine serves both estimators, and everything that differs between them (labels, extra
    // counts, limit notes) is settled before any text is written, so the format branches below
    // stay common to both.
    const bool intreg = pmod.ci == CI_INTREG;
    const auto nl = int_item(pmod, "n_left"), nr = int_item(pmod, "n_right");
    // For Tobit these two counts are set to -1. The later tests for nb >= 0 && np >= 0 rely on
    // that to leave out the bounded and point lines, while an interval regression with a count of
    // zero still prints them.
    const std::int64_t nb = intreg ? int_item(pmod, "n_both") : -1;
    const std::int64_t np = intreg ? int_item(pmod, "n_point") : -1;
    const char* leftLabel = intreg ? "Left-unbounded observations" : "Left-censored observations";
    const char* rightLabel = intreg ? "Right-unbounded observations" : "Right-censored observations";
    const bool tex = tex_format(prn);
    std::string leftNote, rightNote;
    if (!intreg) {
        const auto y = pmod.list.empty() ? 0 : pmod.list[0];
        // The first list entry is used as the dependent variable's number. An empty list or a
        // number outside the dataset must not reach dset.name, so such a number yields an empty
        // name and the note keeps just the relation and the limit.
        const std::string yname = y >= 0 && y < dset.v ? dset.name(y) : std::string();
        if (pmod.opt & 0x800)
            leftNote = fmt::sprintf(tex ? " (%s $\\le$ %g)" : " (%s <= %g)", yname, double_item(pmod, "llimit"));
        const double rl = double_item(pmod, "rlimit");
        // The right-hand note has stricter conditions than the left one: besides its option bit,
        // it needs at least one right-censored observation and a limit that is not missing. The
        // left note depends on its bit alone, so it can appear beside a count of zero.
        if (nr > 0 && (pmod.opt & 0x1000) && !na(rl))
            rightNote = fmt::sprintf(tex ? " (%s $\\ge$ %g)" : " (%s >= %g)", yname, rl);
    }
    ensure_vsep(prn, out(pmod));
    std::string& text = out(pmod);
    const double se = double_item(pmod, "se_sigma");
    // The CSV rows carry bare values at 15 significant digits. Neither the standard error of sigma
    // nor the censoring-limit notes are written here, so each row keeps one label and one value.
    if (csv_format(prn)) {
        const char d = prn_delim(prn);
        printf(text, "sigma%c%.15g\n", d, pmod.sigma);
        printf(text, "\"%s\"%c%ld\n", leftLabel, d, nl);
        printf(text, "\"%s\"%c%ld\n", rightLabel, d, nr);
        if (nb >= 0 && np >= 0) {
            printf(text, "\"%s\"%c%ld\n", "Bounded observations", d, nb);
            printf(text, "\"%s\"%c%ld\n", "Point observations", d, np);
        }
    } else {
        // The count lines differ between RTF, TeX and plain text only in their frame.
        const bool rtf = rtf_format(prn);
        // The first template takes a third argument, the limit note, which is empty for interval
        // regression; the second takes a label and a count. Arguments and templates must be
        // changed together, because the format strings are chosen at run time.
        const char* censored = rtf ? "\t%s: %ld%s\n" : tex ? "%s: %ld%s \\\\\n" : "%s: %ld%s\n";
        const char* counted = rtf ? "\t%s: %ld\n" : tex ? "%s: %ld \\\\\n" : "%s: %ld\n";
        if (rtf)
            printf(text, "\t%s = %g", "sigma", pmod.sigma);
        else if (tex)
            printf(text, "$\\hat{\\sigma}$ = %g", pmod.sigma);
        else
            printf(text, "%s = %.*g", "sigma", 6, pmod.sigma);
        // This continues the sigma line begun above, which is why none of the three variants ends
        // in a line break. A missing standard error just drops the parenthesis, and the line is
        // closed afterwards.
        if (!na(se)) printf(text, " (%g)", se);
        if (tex)
            piece(text, " \\\\\n");
        else
            text += " \n";
        printf(text, censored, leftLabel, nl, leftNote);
        printf(text, censored, rightLabel, nr, rightNote);
        if (nb >= 0 && np >= 0) {
            printf(text, counted, "Bounded observations", nb);
            printf(text, counted, "Point observations", np);
        }
        if (!rtf && !tex) text += " \n";
    }
}

// ---- Auxiliary-regression lines --------------------------------------------------------------------------------

namespace {
// This gives significant digits for the %.*g conversions of the sums of squares and the GMM
// criterion. High-precision OLS gets 12 because its results are meant to be read beyond the usual
// 6.
int digits_of(const VozazovStat_DIZO_model& pmod) { return pmod.ci == CI_HIGH_PRECISION_OLS ? 12 : 6; }
}  // namespace

void rsqline(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    if (!plain_format(prn) || na(pmod.rsq)) return;
    // Here the 12 or 6 digits are decimal places, not significant digits as in digits_of, since %f
    // is used: 0.5 prints as 0.500000 in the ordinary case.
    printf(out(pmod), pmod.ci == CI_HIGH_PRECISION_OLS ? "  %s = %.12f\n" : "  %s = %f\n",
           "Unadjusted R-squared", pmod.rsq);
}

void ssrline(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    if (!plain_format(prn) || na(pmod.ess)) return;
    printf(out(pmod), "  %s = %.*g\n", "Sum of squared residuals", digits_of(pmod), pmod.ess);
}

void rssline(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    if (!plain_format(prn) || na(pmod.ess) || na(pmod.tss)) return;
    // The field ess holds the residual sum of squares, as ssrline prints it, so the explained part
    // is the difference. With tss = 100 and ess = 30 the line shows 70. Both values must be
    // present.
    printf(out(pmod), "  %s = %.*g\n", "Explained sum of squares", digits_of(pmod), pmod.tss - pmod.ess);
}

void print_model_stats_table(const VozazovStat_DIZO_model& pmod, std::span<const double> stats,
                             std::span<const std::string> names, const PRN* prn) {
    std::string& text = out(pmod);
    // Names and values are paired by index, and the shorter of the two spans sets the count.
    // Surplus entries in the longer one are ignored, and empty input leaves only the surrounding
    // frame, if the format has one.
    const std::size_t n = std::min(stats.size(), names.size());
    if (plain_format(prn)) {
        text += "\n";
        for (std::size_t i = 0; i < n; ++i) printf(text, " %s = %s\n", names[i], plain_print_double(6, stats[i]));
    } else if (tex_format(prn)) {
        text += "\\medskip\n\n";
        text += "\\begin{tabular}{lr@{.}l}\n";
        for (std::size_t i = 0; i < n; ++i) printf(text, " %s & %s \\\\\n", names[i], tex_sprint_double(stats[i]));
        text += "\\end{tabular}";
    } else if (rtf_format(prn)) {
        for (std::size_t i = 0; i < n; ++i) printf(text, " RTFTAB %s = %g\n", names[i], stats[i]);
    } else if (csv_format(prn)) {
        for (std::size_t i = 0; i < n; ++i) printf(text, "\"%s\"%c%.15g\n", names[i], prn_delim(prn), stats[i]);
    }
}

// Nothing is written, not even the separator, when the eigenvalue is missing, because both the
// first line and the likelihood-ratio test are built on it.
void print_liml_equation_data(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const double lmin = double_item(pmod, "lmin");
    if (na(lmin)) return;
    std::string& text = out(pmod);
    const bool tex = tex_format(prn);
    ensure_vsep(prn, text);
    // A nonzero aux suppresses just the eigenvalue line; the over-identification result below is
    // still reported.
    if (pmod.aux == 0) printf(text, tex ? "%s = %g\\\\\n" : "%s = %g\n", "Smallest eigenvalue", lmin);
    const auto idf = double_item(pmod, "idf");
    // The degrees of freedom steer three outcomes. A positive k gives the test, zero gives the
    // remark that the equation is just identified, and a missing value becomes -1 so that neither
    // is printed.
    const std::int64_t k = na(idf) ? -1 : static_cast<std::int64_t>(idf);
    if (k > 0) {
        // The statistic is the sample size times the natural log of the smallest eigenvalue. With
        // 100 observations and lmin = 1.05 it is 100 * 0.04879, about 4.88, and lmin = 1 gives 0.
        // Its p-value is the upper chi-square tail with k degrees of freedom.
        const double LR = static_cast<double>(pmod.nobs) * std::log(lmin);
        const double p = report_distributions(pmod).chisq_cdf_comp(static_cast<double>(k), LR);
        if (tex) {
            printf(text, "%s: $\\chi^2(%ld)$ = %g [%.4f] \\\\\n", "LR over-identification test", k, LR, p);
        } else {
            printf(text, "%s: ", "LR over-identification test ");
            printf(text, "%s(%ld) = %g [%.4f]\n\n", "Chi-square ", k, LR, p);
        }
    } else if (k == 0) {
        printf(text, "%s\n\n", "Equation is just identified ");
    }
}

// Prints one serial-correlation test with a two-sided normal p-value. The TeX form contains a
// column separator, so it has to be called inside the two-column table that print_DPD_stats opens.
// A missing z still yields a line, marked NA.
void print_panel_AR_test(const VozazovStat_DIZO_model& pmod, double z, std::int64_t order, const PRN* prn) {
    std::string& text = out(pmod);
    const bool tex = tex_format(prn);
    printf(text, "Test for AR(%ld) errors:", order);
    if (!na(z)) {
        const double p = report_distributions(pmod).normal_pvalue_2(z);
        if (tex)
            printf(text, " & $z$ = %s [%.4f]", tex_sprint_double_digits(z, 4), p);
        else
            printf(text, " z = %g [%.4f]", z, p);
    } else {
        piece(text, tex ? " & $z$ = NA" : " z = NA");
    }
    newline(prn, text);
}

// Shared printer for the chi-square tests of several estimators. The index j picks both the label
// and the item holding the degrees of freedom, so the two arrays must keep the same order and
// length. Callers pass 0 for Sargan, 1 for Wald, 2 for the time dummies, 3 for J and 4 for
// overdispersion.
void print_model_chi2_test(const VozazovStat_DIZO_model& pmod, double x, int j, const PRN* prn) {
    static constexpr const char* names[] = {"Sargan over-identification test", "Wald (joint) test",
                                            "Wald (time dummies)", "J test", "Overdispersion test"};
    static constexpr const char* dfKeys[] = {"sargan_df", "wald_df", "wald_time_df", "J_df", nullptr};
    if (j < 0 || j > 4) return;
    const bool tex = tex_format(prn);
    const char* name = tex && j == 0 ? "Sargan test" : names[j];
    // The overdispersion test has no stored degrees of freedom; its null key selects the fixed
    // value 1.
    std::int64_t df = dfKeys[j] ? int_item(pmod, dfKeys[j]) : 1;
    std::string& text = out(pmod);
    if (!na(x)) {
        const double p = report_distributions(pmod).chisq_cdf_comp(static_cast<double>(df), x);
        // Leaving here, before anything has been appended, avoids a label without a result when
        // the p-value cannot be obtained.
        if (na(p)) return;
        if (tex) {
            printf(text, "%s: ", name);
            printf(text, " $\\chi^2(%ld)$ = %g [%.4f]", df, x, p);
        } else {
            // GMM output, and IV output with this option bit, is indented by two spaces in plain
            // text so that the test lines up with the criterion line from GMM_crit_line.
            if (plain_format(prn) && (pmod.ci == CI_GMM || (pmod.ci == CI_IV && (pmod.opt & 0x40))))
                piece(text, "  ");
            printf(text, "%s: ", name);
            printf(text, "%s(%ld) = %g [%.4f]", "Chi-square", df, x, p);
        }
        // A missing statistic is reported as NA for the Sargan and joint Wald tests alone, which
        // print_DPD_stats requests without checking. For the other three indices a missing value
        // leaves no trace.
        newline(prn, text);
    } else if (j == 0 || j == 1) {
        // A negative count would look odd inside the parentheses, so the NA line shows 0 instead.
        if (df < 0) df = 0;
        printf(text, "%s: ", name);
        if (tex)
            printf(text, " $\\chi^2(%ld)$ = NA", df);
        else
            printf(text, "%s(%ld) = NA", "Chi-square", df);
        newline(prn, text);
    }
}

int GMM_crit_line(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    // For these models ess carries the minimised criterion rather than a sum of squares. TQ scales
    // it by the sample size: 200 observations with Q = 0.015 give TQ = 3. The CSV row holds Q
    // without TQ.
    const double Q = pmod.ess;
    const double TQ = static_cast<double>(pmod.nobs) * Q;
    std::string& text = out(pmod);
    if (plain_format(prn)) {
        const int d = digits_of(pmod);
        printf(text, "  %s: Q = %.*g (TQ = %.*g)\n", "GMM criterion", d, Q, d, TQ);
    } else if (rtf_format(prn)) {
        printf(text, "\t%s: Q = %g (TQ = %g)\n", "GMM criterion", Q, TQ);
    } else if (tex_format(prn)) {
        printf(text, "%s, $Q$ = %s ($TQ$ = %s)\\\\\n", "GMM criterion", tex_sprint_double(Q), tex_sprint_double(TQ));
    } else if (csv_format(prn)) {
        printf(text, "\"%s\"%c%.15g\n", "GMM criterion", prn_delim(prn), Q);
    }
    return 0;
}

void print_GMM_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    ensure_vsep(prn, out(pmod));
    GMM_crit_line(pmod, prn);
    const double J = double_item(pmod, "J_test");
    // The J statistic is optional, and the criterion line stands by itself without it. Index 3
    // makes print_model_chi2_test read its degrees of freedom from J_df.
    if (!na(J)) print_model_chi2_test(pmod, J, 3, prn);
    if (!tex_format(prn)) newline(prn, out(pmod));
}

void print_DPD_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    std::string& text = out(pmod);
    const bool tex = tex_format(prn);
    ensure_vsep(prn, text);
    // The table must be opened before the first line and closed after the last, since the helpers
    // called in between append their rows to this same string.
    if (tex) piece(text, "\\begin{tabular}{ll}\n");
    const double ninst = double_item(pmod, "ninst");
    // The instrument count is stored as a double, so it is tested for missing before the cast;
    // converting a NaN to an integer would be undefined. Zero or less is not printed.
    if (!na(ninst) && static_cast<std::int64_t>(ninst) > 0) {
        printf(text, "Number of instruments = %ld", static_cast<std::int64_t>(ninst));
        newline(prn, text);
    }
    print_panel_AR_test(pmod, double_item(pmod, "AR1"), 1, prn);
    print_panel_AR_test(pmod, double_item(pmod, "AR2"), 2, prn);
    print_model_chi2_test(pmod, double_item(pmod, "sargan"), 0, prn);
    print_model_chi2_test(pmod, double_item(pmod, "wald"), 1, prn);
    const double wt = double_item(pmod, "wald_time");
    // The time-dummy test exists just for some specifications, so unlike the four lines above it
    // has no NA form.
    if (!na(wt)) print_model_chi2_test(pmod, wt, 2, prn);
    if (tex)
        piece(text, "\\end{tabular}\n");
    else
        newline(prn, text);
}

void print_overdisp_test(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const double x = double_item(pmod, "overdisp");
    if (na(x)) return;
    ensure_vsep(prn, out(pmod));
    print_model_chi2_test(pmod, x, 4, prn);
    if (!tex_format(prn)) newline(prn, out(pmod));
}

void print_duration_alpha(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    // The last coefficient is read below, so the model needs at least one. The option bit marks
    // the models whose final parameter is a scale worth inverting, and the line exists in plain
    // text alone.
    if (!(pmod.opt & 0x400000) || !plain_format(prn) || pmod.ncoeff < 1) return;
    const double c = pmod.coeff[at(pmod.ncoeff - 1)];
    const double s = pmod.sderr[at(pmod.ncoeff - 1)];
    ensure_vsep(prn, out(pmod));
    // The standard error follows from the delta method: the derivative of 1/c has absolute value
    // 1/c^2. With c = 0.5 and s = 0.05 the line shows 1/sigma = 2 with a standard error of 0.05 /
    // 0.25 = 0.2.
    printf(out(pmod), "1/sigma = %g (%g)\n", 1.0 / c, s / (c * c));
    newline(prn, out(pmod));
}

void print_probit_rho(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    std::string& text = out(pmod);
    const bool tex = tex_format(prn);
    ensure_vsep(prn, text);
    if (pmod.ci == CI_PROBIT && (pmod.opt & 0x10))
        printf(text, tex ? "$\\hat{\\sigma_u}$ = %.5f\n" : "sigma_u = %g\n", pmod.sigma);
    // In TeX a negative rho is printed as a math-mode minus followed by the absolute value,
    // because a bare hyphen outside math would be set as a hyphen. The other formats let %g write
    // the sign.
    if (tex && pmod.rho < 0)
        printf(text, "$\\hat{\\rho}$ = $-$%.5f\n", std::fabs(pmod.rho));
    else
        printf(text, tex ? "$\\hat{\\rho}$ = %.5f\n" : "rho = %g\n", pmod.rho);
    newline(prn, text);
}

void panel_variance_lines(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const double w = double_item(pmod, "within-variance");
    const double b = double_item(pmod, "between-variance");
    // The two variances are reported as a pair or not at all. Theta is optional and is checked
    // separately in each format.
    if (na(w) || na(b)) return;
    const double theta = double_item(pmod, "gls-theta");
    std::string& text = out(pmod);
    ensure_vsep(prn, text);
    if (plain_format(prn)) {
        printf(text, "%s = %g\n", "'Within' variance", w);
        printf(text, "%s = %g\n", "'Between' variance", b);
        if (!na(theta)) printf(text, "%s = %g\n", "theta used for quasi-demeaning", theta);
        text += " \n";
    } else if (tex_format(prn)) {
        printf(text, "$\\hat{\\sigma}^2_{\\varepsilon}$ = %s \\\\\n", tex_sprint_double(w));
        printf(text, "$\\hat{\\sigma}^2_u$ = %s \\\\\n", tex_sprint_double(b));
        if (!na(theta)) printf(text, "$\\theta$ = %s \\\\\n", tex_sprint_double(theta));
    } else if (rtf_format(prn)) {
        printf(text, "\t%s = %g", "'Within' variance", w);
        printf(text, "\t%s = %g", "'Between' variance", b);
        if (!na(theta)) printf(text, "\t%s = %g", "theta used for quasi-demeaning", theta);
    } else if (csv_format(prn)) {
        const char d = prn_delim(prn);
        printf(text, "\"%s\"%c%.15g\n", "'Within' variance", d, w);
        printf(text, "\"%s\"%c%.15g\n", "'Between' variance", d, b);
        if (!na(theta)) printf(text, "\"%s\"%c%.15g\n", "theta used for quasi-demeaning", d, theta);
    }
}

// ---- The weakest regressor ---------------------------------------------------------------------------------------

std::int64_t least_significant_coeff(const VozazovStat_DIZO_model& pmod) {
    // Returns the variable number of the weakest regressor, or 0 when there is nothing to report.
    // A list with a separator is refused because coefficient positions would no longer map simply
    // onto list positions.
    if (dizo_list_separator_position(pmod.list) > 0) return 0;
    // The search starts at 3.2, so coefficients with a larger |t| are never candidates and k stays
    // -1 if none falls below it. The smallest |t| also has the largest p-value, since the same
    // distribution and degrees of freedom apply throughout, so one p-value is enough.
    double tmin = 3.2;
    std::int64_t k = -1;
    // Starting at ifc skips the constant when the model has one. The loop also stops at the end of
    // sderr, in case fewer standard errors than coefficients are stored.
    for (std::int64_t i = pmod.ifc; i < pmod.ncoeff && at(i) < pmod.sderr.size(); ++i) {
        const double se = pmod.sderr[at(i)];
        // A missing, zero or negative standard error gives no usable t-ratio, and the negated
        // comparison rejects such a coefficient before the division.
        if (na(se) || !(se > 0)) continue;
        const double t = std::fabs(pmod.coeff[at(i)] / se);
        if (t < tmin) {
            tmin = t;
            k = i;
        }
    }
    if (k < 0) return 0;
    const double p = coeff_pval(report_distributions(pmod), pmod.ci, tmin, pmod.dfd);
    // The variable is named only if its p-value exceeds 0.10. For example, |t| values of 2.5, 0.8
    // and 1.4 select the second, whose p-value is well above that limit. List entry 0 is the
    // dependent variable, so coefficient k belongs to entry k + 1, which must exist.
    if (na(p) || !(p > 0.10) || k + 1 >= count(pmod.list)) return 0;
    return pmod.list[at(k + 1)];
}

void pval_max_line(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN*) {
    // At least three regressors besides the constant are required: a model with ncoeff = 3
    // including a constant leaves 2 and prints nothing.
    if (pmod.ncoeff - pmod.ifc <= 2) return;
    const auto k = least_significant_coeff(pmod);
    if (k == 0) return;
    const std::string name = k > 0 && k < dset.v ? dset.name(k) : std::string();
    const std::string line = pmod.ifc ? fmt::sprintf("Excluding the constant, p-value was highest for variable %ld (%s)", k, name)
                                      : fmt::sprintf("P-value was highest for variable %ld (%s)", k, name);
    printf(out(pmod), "%s\n\n", line);
}

void maybe_print_jll(const VozazovStat_DIZO_model& pmod, int lldig, const PRN*) {
    const double jll = double_item(pmod, "jll");
    if (na(jll)) return;
    const std::string* parent = roziv_model_get_string(&pmod, "log-parent");
    const std::string label = fmt::sprintf("Log-likelihood for %s", parent ? *parent : std::string());
    // A digit count below 1 asks for the short form, in parentheses and with the default
    // precision. Otherwise lldig sets the precision and a blank line follows.
    if (lldig < 1)
        printf(out(pmod), "  (%s = %s)\n", label,
               plain_print_double(pmod.ci == CI_HIGH_PRECISION_OLS ? 12 : 6, jll));
    else
        printf(out(pmod), "%s = %s\n\n", label, plain_print_double(lldig, jll));
}

void print_model_iter_info(const VozazovStat_DIZO_model& pmod, const PRN*) {
    std::string& text = out(pmod);
    const auto iters = int_item(pmod, "iters");
    // The iteration count takes precedence; function and gradient evaluations are reported only
    // when no iteration was recorded.
    if (iters >= 1) {
        text += " \n";
        printf(text, "Convergence achieved after %ld iterations\n", iters);
    } else if (const auto fn = int_item(pmod, "fncount"); fn > 0) {
        text += " \n";
        printf(text, "Function evaluations: %ld\n", fn);
        printf(text, "Evaluations of gradient: %ld\n", int_item(pmod, "grcount"));
    }
}

void aux_print_info_criteria(const VozazovStat_DIZO_model& pmod, const PRN*) {
    static constexpr const char* names[] = {"AIC", "BIC", "HQC"};
    std::string& text = out(pmod);
    int printed = 0;
    for (int i = 0; i < 3; ++i) {
        if (na(pmod.criterion[at(i)])) continue;
        // The counter places a space between entries but not before the first, even if AIC is
        // missing. It also decides whether the closing blank line is needed.
        if (printed++ > 0) text += " ";
        printf(text, "  %s: %g", names[i], pmod.criterion[at(i)]);
    }
    if (printed > 0) piece(text, "\n\n");
}

int outcovmx(VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN*) {
    // The helper object takes over the model's own context and utilities when present and falls
    // back to the current context otherwise. The result is 0 when a matrix was obtained and 13
    // when not.
    VozazovStat_DIZO_modelling modelling(pmod.utils ? pmod.utils->context() : EngineContext::current());
    if (pmod.utils) modelling.utils = pmod.utils;
    // The covariance is worked out (and kept by the model) but, as the report has always done, not printed.
    return modelling.roziv_model_get_vcv(pmod, &dset) ? 0 : 13;
}

// ---- Logit, probit and Heckit -----------------------------------------------------------------------------------

std::int64_t limdep_df(const VozazovStat_DIZO_model& pmod) {
    const auto df = int_item(pmod, "lr_df");
    // A stored value of 0 counts as not set, and the model's numerator degrees of freedom are used
    // instead.
    return df != 0 ? df : pmod.dfn;
}

void plain_print_act_pred(const VozazovStat_DIZO_model& pmod, std::span<const std::int64_t> ap, const PRN*) {
    // The four counts are the table read row by row: actual 0 predicted 0, actual 0 predicted 1,
    // then the same for actual 1. Fewer than four cannot fill it, so nothing is printed.
    if (ap.size() < 4) return;
    std::string& text = out(pmod);
    std::int64_t largest = 0;
    for (std::size_t i = 0; i < 4; ++i) largest = std::max(largest, ap[i]);
    // The column width is the number of digits in the largest count: 40, 5, 12 and 103 give W = 3.
    // The column headings are padded to the same width as the cells.
    const long W = static_cast<long>(fmt::format("{}", largest).size());
    const std::int64_t L = char_len("Actual");
    auto cell = [&](std::int64_t v) { return Utilities::padRight(fmt::sprintf("%ld", v), W); };
    bufspace(L + 5, text);
    piece(text, "Predicted");
    text += " \n";
    bufspace(L + 6, text);
    printf(text, "%s  %s", Utilities::padRight(fmt::sprintf("%d", 0), W), Utilities::padRight(fmt::sprintf("%d", 1), W));
    text += " \n";
    // Each row is labelled with its actual outcome, which puts the counts under the predicted ones.
    bufspace(2, text);
    piece(text, "Actual");
    printf(text, " %d %s  %s", 0, cell(ap[0]), cell(ap[1]));
    text += " \n";
    bufspace(L + 3, text);
    printf(text, " %d %s  %s", 1, cell(ap[2]), cell(ap[3]));
    text += " \n";
}

void logit_probit_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    // Multinomial and ordered models are kept apart from binary ones because the 2 by 2 table and
    // f(beta'x) have a meaning for two outcomes only.
    const bool binary = !(pmod.opt & 0x1000) && int_item(pmod, "ordered") == 0;
    const bool slopes = binary && !(pmod.opt & 0x8000);
    // Zero doubles as the sign that there is no likelihood-ratio test: a missing chi-square gives
    // d = 0, which skips both the p-value and the test line in each format.
    const std::int64_t d = na(pmod.chisq) ? 0 : limdep_df(pmod);
    const auto* ap = ints_item(pmod, "discrete_act_pred");
    std::int64_t C = 0;
    if (binary)
        C = ap && ap->size() >= 4 ? (*ap)[0] + (*ap)[3] : 0;
    else
        C = int_item(pmod, "correct");
    const double pc = pmod.nobs > 0 ? 100.0 * static_cast<double>(C) / static_cast<double>(pmod.nobs) : NA;
    const double fXb = double_item(pmod, "fXb");
    const double p = d != 0 ? report_distributions(pmod).chisq_cdf_comp(static_cast<double>(d), pmod.chisq) : NA;
    std::string& text = out(pmod);
    ensure_vsep(prn, text);
    const char* correctText = "Number of cases 'correctly predicted'";
    if (plain_format(prn)) {
        if (C >= 1) printf(text, "%s = %ld (%.1f%%)\n", correctText, C, pc);
        if (binary && !na(fXb)) printf(text, "f(beta'x) %s = %.3f\n", "at mean of independent vars", fXb);
        if (d != 0)
            printf(text, "%s: %s(%ld) = %g [%.4f]\n", "Likelihood ratio test", "Chi-square", d, pmod.chisq, p);
        text += " \n";
        if (ap) plain_print_act_pred(pmod, *ap, prn);
    } else if (rtf_format(prn)) {
        text += " \n";
        if (slopes) printf(text, "\\par {\\super *}%s\n", "Evaluated at the mean");
        if (C >= 1) printf(text, "\\par %s = %ld (%.1f%%)\n", correctText, C, pc);
        if (binary) printf(text, "\\par f(beta'x) %s = %.3f\n", "at mean of independent vars", fXb);
        if (d != 0)
            printf(text, "\\par %s: %s(%ld) = %g [%.4f]\n", "Likelihood ratio test", "Chi-square", d, pmod.chisq, p);
        text += " \n";
    } else if (tex_format(prn)) {
        if (slopes) printf(text, "\\begin{center}\n$^*$%s\n\\end{center}\n", "Evaluated at the mean");
        // The raggedright block is opened only when at least one of its two lines will be written,
        // so no empty environment is left in the document.
        if (d != 0 || C >= 1) {
            piece(text, "\\vspace{1em}\n\\begin{raggedright}\n");
            if (C >= 1)
                printf(text, "%s = %ld (%.1f %s)\\\\\n", "Number of cases `correctly predicted'", C, pc, "percent");
            if (d != 0)
                printf(text, "%s: $\\chi^2(%ld)$ = %.3f [%.4f]\\\\\n", "Likelihood ratio test", d, pmod.chisq, p);
            piece(text, "\\end{raggedright}\n");
        }
    }
}

void print_heckit_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const auto T = int_item(pmod, "totobs");
    // The model's nobs covers the uncensored cases, so the rest of the total is censored: 500 in
    // total with nobs = 320 gives 180, or 36.0 percent. A total of zero gives NA rather than a
    // division by zero.
    const auto censored = T - pmod.nobs;
    const double pc = T > 0 ? 100.0 * static_cast<double>(censored) / static_cast<double>(T) : NA;
    std::string& text = out(pmod);
    ensure_vsep(prn, text);
    if (plain_format(prn)) {
        printf(text, "%s: %ld\n", "Total observations", T);
        printf(text, "%s: %ld (%.1f%%)\n", "Censored observations", censored, pc);
        text += " \n";
    } else if (rtf_format(prn)) {
        printf(text, "\t%s: %ld\n", "Total observations", T);
        printf(text, "\t%s: %ld (%.1f%%)\n", "Censored observations", censored, pc);
    } else if (tex_format(prn)) {
        printf(text, "%s: %ld \\\\\n", "Total observations", T);
        printf(text, "%s: %ld (%.1f\\%%) \\\\\n", "Censored observations", censored, pc);
    }
}

}  // namespace norvatek
