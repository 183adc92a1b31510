// Tables of particular model kinds: quantile regression over several tau, high-precision OLS, AR and
// ARCH terms, the roots of ARMA polynomials, and the analysis of variance of an OLS fit.

#include <algorithm>
#include <cmath>
#include <complex>

#include "data/core/Utilities.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/CFormat.h"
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

// ---- Quantile regression over several tau -------------------------------------------------------------------------

namespace {

// The name is empty when the list is too short or the series number lies outside the dataset, so
// the row is still printed.
std::string coefficient_series_name(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                    std::int64_t i) {
    if (i + 1 >= count(pmod.list)) return {};
    const auto v = pmod.list[at(i + 1)];
    return v >= 0 && v < dset.v ? dset.name(v) : std::string();
}

// One line of a coefficient at one tau.
std::string rq_line(const Matrix& seq, double tau, long row) {
    const double b = seq.get(row, 0), x1 = seq.get(row, 1);
    // Three columns hold the coefficient and its two interval bounds. Otherwise the second column
    // is a standard error, and the last figure is the t-ratio computed from it.
    const double x2 = seq.getColumnDimension() == 3 ? seq.get(row, 2) : b / x1;
    return fmt::sprintf("%s  %s %s %s\n", fmt::sprintf("%lf", tau), c_format("%#12.6g", b), c_format("%#12.6g", x1), c_format("%#12.6g", x2));
}

}  // namespace

// Prints one block per coefficient with one line per tau. A model without either matrix prints
// nothing and still gives E_OK, unlike alt_print_rq_sequence, which returns E_DATA.
EngineError print_rq_sequence(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                              const PRN*) {
    const auto tauvec = roziv_model_get_matrix(&pmod, "rq_tauvec");
    const auto seqPtr = roziv_model_get_matrix(&pmod, "rq_sequence");
    if (!tauvec || !seqPtr) return E_OK;
    const Matrix tau = tauvec->copy();
    const Matrix seq = seqPtr->copy();
    const long ntau = tau.getRowDimension();
    const bool intervals = seq.getColumnDimension() == 3;
    // The name column is at least 8 wide and grows to the longest series name in the list, so the
    // widths must be known before the heading is written.
    std::int64_t N = 8;
    for (std::int64_t i = 1; i < count(pmod.list); ++i) {
        const auto v = pmod.list[at(i)];
        if (v >= 0 && v < dset.v) N = std::max(N, char_len(dset.name(v)));
    }
    std::int64_t T = 5;
    for (long j = 0; j < ntau; ++j) T = std::max<std::int64_t>(T, fmt::sprintf("%g", tau.get(j, 0)).size());

    std::string& text = out(pmod);
    bufspace(N + 4, text);
    printf(text, "  %s  ", Utilities::padRight("tau", N));
    const char* headings[] = {"coefficient", intervals ? "lower" : "std. error", intervals ? "upper" : "t-ratio"};
    for (int h = 0; h < 3; ++h) {
        // The spaces are what the heading lacks of its column width, which aligns it right:
        // "coefficient" has 11 characters and gets 2 of the 13.
        bufspace((h == 0 ? 13 : 12) - static_cast<std::int64_t>(std::string_view(headings[h]).size()), text);
        piece(text, headings[h]);
        bufspace(2, text);
    }
    text += " \n";
    piece(text, "  ");
    text.append(at(N + 42 + T), '-');
    text += " \n";
    for (std::int64_t i = 0; i < pmod.ncoeff; ++i) {
        printf(text, "  %s  ", Utilities::padRight(coefficient_series_name(pmod, dset, i), N));
        for (long j = 0; j < ntau; ++j) {
            // The name stands only on the first line of a block. Later lines are indented by its
            // width plus the two spaces on either side.
            if (j > 0) bufspace(N + 4, text);
            // The rows of one coefficient are consecutive, one per tau: with 3 taus, coefficient 2
            // at tau 1 is row 2 * 3 + 1 = 7.
            text += Utilities::padRight(rq_line(seq, tau.get(j, 0), static_cast<long>(i) * ntau + j), 4 * T - 8);
        }
        if (i < pmod.ncoeff - 1) text += " \n";
    }
    return E_OK;
}

// Prints the same figures from the same row order without a heading, with names padded to a fixed
// 8 and no indent on later lines.
EngineError alt_print_rq_sequence(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                  const PRN*) {
    const auto tau = roziv_model_get_matrix(&pmod, "rq_tauvec");
    const auto seq = roziv_model_get_matrix(&pmod, "rq_sequence");
    if (!tau || !seq) return E_DATA;
    const long ntau = tau->getRowDimension();
    std::string& text = out(pmod);
    for (std::int64_t i = 0; i < pmod.ncoeff; ++i) {
        printf(text, "  %s  ", Utilities::padRight(coefficient_series_name(pmod, dset, i), 8));
        for (long j = 0; j < ntau; ++j)
            text += Utilities::padRight(rq_line(*seq, tau->get(j, 0), static_cast<long>(i) * ntau + j), 12);
        if (i < pmod.ncoeff - 1) text += " \n";
    }
    return E_OK;
}

// ---- High-precision OLS ---------------------------------------------------------------------------------------------

EngineError plain_print_mp_coeffs(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                  const PRN* prn) {
    const std::int64_t minus = roziv_print_has_minus(prn) ? 1 : 0;
    auto vals = allocate_printvals(pmod.ncoeff, 2);
    std::vector<std::string> names(at(pmod.ncoeff));
    std::int64_t N = 8;
    // The first pass only collects figures and names. A coefficient that is missing or not finite
    // therefore ends the function before any text is written, and the widest name is known before
    // the heading.
    for (std::int64_t i = 0; i < pmod.ncoeff; ++i) {
        const double b = pmod.coeff[at(i)];
        if (na(b) || !std::isfinite(b)) return E_NAN;
        // A standard error that the model does not hold counts as missing instead of being read
        // past the end.
        const double se = at(i) < pmod.sderr.size() ? pmod.sderr[at(i)] : NA;
        vals[at(i)][0] = printval{print_fifteen(b, minus), 2, 19, b};
        vals[at(i)][1] = printval{print_fifteen(se, minus), 2, 19, se};
        names[at(i)] = roziv_model_get_param_name(&pmod, &dset, i);
        N = std::max(N, char_len(names[at(i)]));
    }
    const std::array<std::int64_t, 2> w{21, 21};
    std::int64_t colsep = 2;
    // The separation depends on the name width and may be changed by this call, so it comes before
    // any spacing that uses colsep.
    figure_colsep(N, 2, w, &colsep);
    std::string& text = out(pmod);
    bufspace(N + colsep + 2, text);
    for (const char* heading : {"coefficient", "std. error"}) {
        // The heading, the rule and the values use the same width of 21, which must be changed
        // together to keep the columns aligned.
        print_padded_head(heading, 21, text);
        bufspace(colsep, text);
    }
    print_sep_row(N, 2, w, colsep, text);
    for (std::int64_t i = 0; i < pmod.ncoeff; ++i) {
        printf(text, "  %s  ", Utilities::padRight(names[at(i)], N));
        bufspace(colsep, text);
        print_padded_value(vals[at(i)][0], 21, 2, 0, text);
        bufspace(colsep, text);
        print_padded_value(vals[at(i)][1], 21, 2, 0, text);
        text += " \n";
    }
    return E_OK;
}

// ---- AR and ARCH terms --------------------------------------------------------------------------------------------

EngineError get_ar_data(const VozazovStat_DIZO_model& pmod, std::vector<double>* pb, std::vector<double>* pse,
                        std::int64_t* pk, std::int64_t* dfd) {
    // Joins the regression coefficients and the AR terms into one list for the caller. On E_DATA
    // none of the outputs has been written.
    const auto& ar = pmod.arinfo;
    if (!ar || ar->arlist.empty()) return E_DATA;
    // Entry 0 of arlist is the number of terms and the lags follow it, so k terms need k + 1
    // entries there and k each in rho and sderr.
    const std::int64_t k = ar->arlist[0];
    if (k < 0 || count(ar->arlist) < k + 1 || static_cast<std::int64_t>(ar->rho.size()) < k ||
        static_cast<std::int64_t>(ar->sderr.size()) < k)
        return E_DATA;
    // The regression part comes first: 3 coefficients and 2 AR terms give 5 values, with the AR
    // terms at positions 3 and 4. Both model vectors must hold at least ncoeff values.
    std::vector<double> b(pmod.coeff.begin(), pmod.coeff.begin() + static_cast<std::ptrdiff_t>(pmod.ncoeff));
    std::vector<double> se(pmod.sderr.begin(), pmod.sderr.begin() + static_cast<std::ptrdiff_t>(pmod.ncoeff));
    b.insert(b.end(), ar->rho.begin(), ar->rho.begin() + k);
    se.insert(se.end(), ar->sderr.begin(), ar->sderr.begin() + k);
    // With two or more terms the degrees of freedom are restated for the AR regression: dfd 40, 3
    // coefficients and 2 terms give 41. With fewer terms *dfd keeps what the caller put there, so
    // it must be set beforehand; a null pointer is allowed.
    if (k >= 2 && dfd) *dfd = pmod.dfd + pmod.ncoeff - k;
    *pb = std::move(b);
    *pse = std::move(se);
    *pk = k;
    return E_OK;
}

// Appends the ARCH terms to the regression coefficients in the same way as get_ar_data. Order q
// means q + 1 terms, numbered 0 to q, and that count goes to *pk.
EngineError get_arch_data(const VozazovStat_DIZO_model& pmod, std::vector<double>* pb,
                          std::vector<double>* pse, std::int64_t* pk) {
    const auto* ac = doubles_item(pmod, "arch_coeff");
    const auto* as = doubles_item(pmod, "arch_sderr");
    const auto q = int_item(pmod, "arch_order");
    // Both items must hold every term before the copies below take q + 1 values from each. Failure
    // leaves the outputs unwritten.
    if (!ac || !as || q <= 0 || static_cast<std::int64_t>(ac->size()) < q + 1 ||
        static_cast<std::int64_t>(as->size()) < q + 1)
        return E_DATA;
    std::vector<double> b(pmod.coeff.begin(), pmod.coeff.begin() + static_cast<std::ptrdiff_t>(pmod.ncoeff));
    std::vector<double> se(pmod.sderr.begin(), pmod.sderr.begin() + static_cast<std::ptrdiff_t>(pmod.ncoeff));
    b.insert(b.end(), ac->begin(), ac->begin() + q + 1);
    se.insert(se.end(), as->begin(), as->begin() + q + 1);
    *pb = std::move(b);
    *pse = std::move(se);
    *pk = q + 1;
    return E_OK;
}

void print_ar_sum(const VozazovStat_DIZO_model& pmod, const PRN*) {
    const auto& ar = pmod.arinfo;
    // A sum is of use only for two or more terms, so a single one prints nothing.
    if (!ar || ar->arlist.empty() || ar->arlist[0] < 2) return;
    double sum = 0;
    for (std::int64_t i = 0; i < ar->arlist[0] && at(i) < ar->rho.size(); ++i) sum += ar->rho[at(i)];
    printf(out(pmod), "\n%s = %s\n", "Sum of AR coefficients", c_format("%#.6g", sum));
}

// Writes one AR term as a table row in TeX or RTF; with any other format no text is added. The
// index c counts from 0 and is not checked here, so the caller makes sure that it fits all three
// lists.
void print_rho(const VozazovStat_DIZO_model& pmod, const ARINFO& arinfo, std::int64_t c, std::int64_t dfd,
               const PRN* prn) {
    const double b = arinfo.rho[at(c)], s = arinfo.sderr[at(c)];
    // One unit from the coefficient and its standard error is used to format both figures.
    const double unit = coefficient_unit(b, s);
    const double t = b / s;
    const double p = report_distributions(pmod).student_pvalue_2(dfd, t);
    // The lags start at entry 1, after the count, hence the shift by one.
    const auto lag = arinfo.arlist[at(c + 1)];
    std::string& text = out(pmod);
    if (tex_format(prn)) {
        const std::string name = fmt::sprintf("$\\hat{u}_{t-%ld}$", lag);
        printf(text, "%s &\n  %s &\n    %s &\n      %s &\n        %s \\\\\n", name, tex_sprint_double(b, unit),
               tex_sprint_double(s, unit), fmt::sprintf("%.4f", t), fmt::sprintf("%.4f", p));
    } else if (rtf_format(prn)) {
        // The six \cellx values are the right edges for the label, two figures, t, p and the
        // stars. Adding a cell needs another edge here.
        piece(text, "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx1900\\cellx3300\\cellx4700\\cellx6100"
                    "\\cellx7500\\cellx8000\n\\intbl");
        printf(text, "\\ql u(-%ld)\\cell", lag);
        text += rtf_print_double(b, unit);
        text += rtf_print_double(s, unit);
        printf(text, " \\qc %.4f\\cell", t);
        printf(text, " \\qc %s\\cell", print_pval_str(p));
        // The limits are strict and tested from the smallest up: 0.03 gets two stars, and exactly
        // 0.05 gets one.
        piece(text, p < 0.01 ? " \\ql ***\\cell" : p < 0.05 ? " \\ql **\\cell" : p < 0.1 ? " \\ql *\\cell" : " \\ql \\cell");
        piece(text, " \\intbl \\row\n");
    }
}

void alt_print_rho_terms(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const auto& ar = pmod.arinfo;
    if (!ar || ar->arlist.empty()) return;
    const std::int64_t n = ar->arlist[0];
    // print_rho indexes these lists without checking, so a short list ends the whole output here,
    // before the first row.
    if (static_cast<std::int64_t>(ar->rho.size()) < n || static_cast<std::int64_t>(ar->sderr.size()) < n ||
        count(ar->arlist) < n + 1)
        return;
    // Same degrees of freedom as in get_ar_data: the model's own for one term, adjusted for the
    // number of terms from two on.
    const std::int64_t dfd = pmod.dfd + (n >= 2 ? pmod.ncoeff - n : 0);
    for (std::int64_t c = 0; c < n; ++c) print_rho(pmod, *ar, c, dfd, prn);
}

void alt_print_arch_terms(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const auto* ac = doubles_item(pmod, "arch_coeff");
    const auto* as = doubles_item(pmod, "arch_sderr");
    const auto q = int_item(pmod, "arch_order");
    // The same check as in get_arch_data, but incomplete data here simply print nothing.
    if (!ac || !as || q <= 0 || static_cast<std::int64_t>(ac->size()) < q + 1 ||
        static_cast<std::int64_t>(as->size()) < q + 1)
        return;
    std::string& text = out(pmod);
    newline(prn, text);
    const auto& z = report_distributions(pmod);
    model_coeff_ mc;
    for (std::int64_t i = 0; i <= q; ++i) {
        // The one record is reused for all terms, so it is reset each time to keep nothing from
        // the term before.
        model_coeff_init(mc);
        mc.values[0] = (*ac)[at(i)];
        mc.values[1] = (*as)[at(i)];
        mc.values[2] = mc.values[0] / mc.values[1];
        // The degrees of freedom are the observations less the q + 1 ARCH terms: 100 observations
        // with order 2 leave 97.
        mc.values[3] = z.student_pvalue_2(pmod.nobs - (q + 1), mc.values[2]);
        mc.name = fmt::sprintf(tex_format(prn) ? "$\\alpha_%ld$" : "alpha(%ld)", i);
        alt_print_coeff(mc, prn, text);
    }
}

// ---- ARMA roots -----------------------------------------------------------------------------------------------------

void root_start(const VozazovStat_DIZO_model& pmod, std::string_view label, const PRN* prn) {
    std::string& text = out(pmod);
    if (plain_format(prn)) {
        printf(text, "  %s\n", label);
    } else if (tex_format(prn)) {
        printf(text, "%s \\\\ \n", label);
    } else if (rtf_format(prn)) {
        piece(text, "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx500\\cellx1500\\cellx2900\\cellx4300"
                    "\\cellx5700\\cellx7100\n\\intbl");
        // The label fills the first of six cells. The other five are empty but must be there to
        // match the six edges above.
        printf(text, "\\ql %s\\cell\\ql \\cell\\ql \\cell\\ql \\cell\\ql \\cell \\ql\\cell \\intbl \\row\n", label);
    }
}

void print_root(const VozazovStat_DIZO_model& pmod, double re, double im, double mod, double fr, std::int64_t i,
                bool hline, const PRN* prn) {
    std::string& text = out(pmod);
    if (plain_format(prn)) {
        printf(text, "%8s%3ld%17.4f%11.4f%11.4f%11.4f\n", "Root", i, re, im, mod, fr);
    } else if (tex_format(prn)) {
        printf(text, "& %s & %ld & $%.4f$ & $%.4f$ & $%.4f$ & $%.4f$ \\\\ ", "Root", i, re, im, mod, fr);
        // The rule belongs under the last root of the table only; print_arma_roots decides which
        // one that is.
        piece(text, hline ? "\\hline\n" : " \n");
    } else if (rtf_format(prn)) {
        piece(text, "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx500\\cellx1500\\cellx2900\\cellx4300"
                    "\\cellx5700\\cellx7100\n\\intbl");
        // The first cell is empty because that column holds the group labels written by
        // root_start.
        printf(text, "\\ql \\cell \\ql %s %ld \\cell \\qr %.4f\\cell \\qr %.4f\\cell \\qr %.4f\\cell \\qr %.4f\\cell "
                     "\\intbl \\row\n",
               "Root", i, re, im, mod, fr);
    }
}

void print_arma_roots(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const auto* item = roziv_model_get_item(&pmod, "roots");
    // Gives null when the item is absent or holds another type, and then nothing is printed, not
    // even the heading.
    const auto* roots = item ? std::get_if<std::vector<std::complex<double>>>(&item->value) : nullptr;
    if (!roots) return;
    const std::int64_t p = arma_model_nonseasonal_AR_order(pmod);
    const std::int64_t q = arma_model_nonseasonal_MA_order(pmod);
    const std::int64_t P = int_item(pmod, "arma_P"), Q = int_item(pmod, "arma_Q");
    const char* dashes = "  -----------------------------------------------------------";
    std::string& text = out(pmod);
    if (plain_format(prn)) {
        printf(text, "%s\n%s\n", "                        Real  Imaginary   Modulus  Frequency", dashes);
    } else if (tex_format(prn)) {
        piece(text, "\n\\vspace{1em}\n\n");
        piece(text, "\\begin{tabular}{llrrrrr}\n");
        printf(text, "& & & %s & %s & %s & %s \\\\ \\hline\n", "Real", "Imaginary", "Modulus", "Frequency");
    } else if (rtf_format(prn)) {
        piece(text, "\n\\par\n{\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx500\\cellx1500\\cellx2900"
                    "\\cellx4300\\cellx5700\\cellx7100\n\\intbl");
        printf(text,
               "\\qr \\cell \\qc \\cell  \\qc {\\i %s}\\cell \\qc {\\i %s}\\cell \\qc {\\i %s}\\cell \\qc {\\i %s}"
               "\\cell \\intbl \\row\n",
               "Real", "Imaginary", "Modulus", "Frequency");
    }
    // The order of the groups must match the order of the roots in the vector, which is read
    // straight through. laterRoots tells whether a later group has roots: with p = 2, q = 1 and no
    // seasonal terms it is true for AR and false for MA, so the closing rule follows the MA root.
    const struct {
        std::int64_t n;
        const char* label;
        bool laterRoots;
    } groups[] = {{p, "AR", q + P + Q > 0}, {P, "AR (seasonal)", q + Q > 0}, {q, "MA", Q > 0}, {Q, "MA (seasonal)", false}};
    // Runs on across the groups, so each group starts where the one before stopped.
    std::size_t next = 0;
    for (const auto& g : groups) {
        if (g.n <= 0) continue;
        root_start(pmod, g.label, prn);
        // The second condition guards against orders that promise more roots than the vector
        // holds.
        for (std::int64_t k = 1; k <= g.n && next < roots->size(); ++k, ++next) {
            const double re = (*roots)[next].real(), im = (*roots)[next].imag();
            const double mod = im != 0 ? std::sqrt(re * re + im * im) : std::fabs(re);
            // The angle of the root as a share of a full turn of 2 pi, between -0.5 and 0.5: the
            // root -1 gives 0.5 and the root i gives 0.25.
            const double fr = std::atan2(im, re) / 6.283185307179586;
            print_root(pmod, re, im, mod, fr, k, k == g.n && !g.laterRoots, prn);
        }
    }
    // Each format closes what its heading opened: the dashed rule, the tabular environment or the
    // RTF group.
    if (plain_format(prn))
        printf(text, "%s\n\n", dashes);
    else if (tex_format(prn))
        piece(text, "\\end{tabular}\n");
    else if (rtf_format(prn))
        piece(text, "}\n");
}

// ---- Analysis of variance ------------------------------------------------------------------------------------------

EngineError ols_print_anova(const VozazovStat_DIZO_model& pmod, const PRN*) {
    // The table needs an OLS fit with a constant and both sums of squares. Anything else is
    // refused before text is written.
    if (pmod.ci != CI_OLS || !pmod.ifc || na(pmod.ess) || na(pmod.tss)) return E_NOT_FOR_ESTIMATOR;
    // ess is the residual sum of squares here, so the regression part is the rest of the total.
    // Without regressors it is set to exactly 0, which leaves no rounding remainder.
    const double ssr = pmod.dfn != 0 ? pmod.tss - pmod.ess : 0.0;
    // With dfn 0 this is 0 / 0, a NaN. It is never printed, because both the row and the F line
    // below test dfn first.
    const double msr = ssr / static_cast<double>(pmod.dfn);
    const double mse = pmod.ess / static_cast<double>(pmod.dfd);
    std::string& text = out(pmod);
    auto field = [](const std::string& s, long w) { return Utilities::padRight(s, w); };
    auto lf = [](double x) { return fmt::sprintf("%lf", x); };
    printf(text, "%s:\n\n", "Analysis of Variance");
    bufspace(21, text);
    piece(text, "Sum of squares");
    bufspace(7, text);
    piece(text, "df");
    bufspace(6, text);
    piece(text, "Mean square");
    piece(text, "\n\n");
    // The gap fills each label up to 16 characters, as in 10 + 6 for "Regression" and 5 + 11 for
    // "Total". A changed label needs a changed gap.
    auto row = [&](const char* label, std::int64_t gap, double ss, std::int64_t df, const std::string& ms) {
        bufspace(2, text);
        piece(text, label);
        bufspace(gap, text);
        printf(text, "%s  %s %s", field(lf(ss), 16), field(fmt::sprintf("%ld", df), 8), field(ms, 16));
        text += "\n";
    };
    row("Regression", 6, ssr, pmod.dfn, pmod.dfn == 0 ? std::string("undefined") : lf(msr));
    row("Residual", 8, pmod.ess, pmod.dfd, lf(mse));
    row("Total", 11, pmod.tss, pmod.nobs, lf(pmod.tss / static_cast<double>(pmod.nobs - 1)));
    // The share of the total that the regression explains: a total of 200 with a residual of 50
    // gives 150 / 200 = 0.75.
    printf(text, "\n  R^2 = %s / %s = %s\n", field(lf(ssr), 16), field(lf(pmod.tss), 8),
           field(Utilities::doubleToString(ssr / pmod.tss, 16, 6), 16));
    if (pmod.dfn == 0) {
        printf(text, "  F(%ld, %ld) %s\n\n", std::int64_t{0}, pmod.dfd, "undefined");
    } else if (ssr != 0 && pmod.ess != 0) {
        const double F = msr / mse;
        const double p = report_distributions(pmod).snedecor_cdf_comp(pmod.dfn, pmod.dfd, F);
        printf(text, "  F(%ld, %ld) = %g / %g = %g ", pmod.dfn, pmod.dfd, msr, mse, F);
        // Below 0.0001 four decimals could show only zeros or a rounded 0.0001, so three
        // significant digits are used instead.
        if (!na(p)) printf(text, p < 0.0001 ? "[%s %.3g]\n\n" : "[%s %.4f]\n\n", "p-value", p);
    } else {
        printf(text, "  F(%ld, %ld) = %g / %g (%s)\n\n", pmod.dfn, pmod.dfd, msr, mse, "undefined");
    }
    return E_OK;
}

}  // namespace norvatek
