// The block of summary statistics under the coefficient table: two columns of labelled values, rows chosen
// by the kind of model, every value in the same nine-character field.

#include <cmath>

#include "distributions/ZoridStatDistributions.h"
#include "platform/CFormat.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/ReportHelpers.h"

namespace norvatek {

using namespace report;

namespace {

// Positions matter: print_middle_table fills the values in this same order, the helpers below
// address slots by number, and slots print in pairs (0 with 1, up to 12 with 13). Moving a label
// means moving its value and every index that refers to it.
constexpr const char* kDefaultLabels[14] = {
    "Mean dependent var", "S.D. dependent var", "Sum squared resid", "S.E. of regression",
    "R-squared",          "Adjusted R-squared", "F-statistic",       "P-value(F)",
    "Log-likelihood",     "Akaike criterion",   "Schwarz criterion", "Hannan-Quinn",
    "rho",                "Durbin-Watson"};

// Both ends are included. An NA in an even slot removes the whole printed pair, so the ranges used
// here start at an even slot and end at an odd one.
void drop(MiddleTable& mt, int from, int to) {
    for (int i = from; i <= to; ++i) mt.values[at(i)] = NA;
}

void keep_only(MiddleTable& mt, int from, int to) {
    for (int i = 0; i < 14; ++i)
        if (i < from || i > to) mt.values[at(i)] = NA;
}

// Slot 6 already holds the F statistic when this runs, so the F branch sets only its label and the
// p-value. The chi-square is used only when F is NA, and then has to replace both labels and both
// values.
void overall_test_rows(const VozazovStat_DIZO_model& pmod, MiddleTable& mt, bool tex) {
    if (pmod.aux == 16 || pmod.aux == 8) {
        mt.values[6] = mt.values[7] = NA;
    } else if (!na(pmod.fstt)) {
        mt.labels[6] = fmt::sprintf(tex ? "$F(%ld, %ld)$" : "F(%ld, %ld)", pmod.dfn, pmod.dfd);
        mt.values[7] = report_distributions(pmod).snedecor_cdf_comp(pmod.dfn, pmod.dfd, pmod.fstt);
    } else if (!na(pmod.chisq)) {
        mt.labels[6] = fmt::sprintf("%s(%ld)", "Chi-square", pmod.dfn);
        mt.values[6] = pmod.chisq;
        mt.labels[7] = "p-value";
        mt.values[7] = report_distributions(pmod).chisq_cdf_comp(static_cast<double>(pmod.dfn), pmod.chisq);
    } else {
        mt.values[6] = mt.values[7] = NA;
    }
}

// In the uncentered case slot 4 keeps the model's rsq under a new label, while slot 5 gives up the
// adjusted value for the centered one. The McFadden case changes only the label of slot 4.
void rsquared_labels(const VozazovStat_DIZO_model& pmod, MiddleTable& mt, bool tex) {
    if (int_item(pmod, "uncentered")) {
        mt.labels[4] = tex ? "Uncentered $R^2$" : "Uncentered R-squared";
        mt.labels[5] = tex ? "Centered $R^2$" : "Centered R-squared";
        mt.values[5] = double_item(pmod, "centered-R2");
    } else if (binary_choice(pmod) || pmod.ci == CI_NEGBIN || pmod.ci == CI_POISSON) {
        mt.labels[4] = tex ? "McFadden $R^2$" : "McFadden R-squared";
    }
}

// Rows by command; false when the general rules (Durbin's h, censored models) still apply.
bool rows_by_command(const VozazovStat_DIZO_model& pmod, MiddleTable& mt, bool tex) {
    // The first match decides. The aux 14 case with method 3 and restricted 0 must stand before
    // the plain aux 14 one, which would drop slots 8 and 9 too.
    const auto ci = pmod.ci;
    if (ci == CI_ARELLANO_BOND || ci == CI_DYNAMIC_PANEL) {
        keep_only(mt, 2, 3);
    } else if (ci == CI_IV && (pmod.opt & 0x40)) {
        keep_only(mt, 0, 1);
    } else if (pmod.aux == 14 && int_item(pmod, "method") == 3 && int_item(pmod, "restricted") == 0) {
        drop(mt, 4, 7);
        drop(mt, 10, 13);
        mt.labels[9] = "Smallest eigenvalue";
        // Slot 9 is printed beside slot 8, so this value appears only when the log-likelihood is
        // not NA.
        mt.values[9] = double_item(pmod, "lmin");
    } else if (pmod.aux == 14) {
        drop(mt, 6, 13);
    } else if (ci == CI_LAD) {
        mt.labels[0] = "Median depend. var";
        mt.values[0] = double_item(pmod, "ymedian");
        mt.labels[2] = "Sum absolute resid";
        mt.values[2] = double_item(pmod, "ladsum");
        // Slot 2 now shows the absolute sum, so the squared sum moves to slot 3 and displaces the
        // standard error of the regression.
        mt.labels[3] = "Sum squared resid";
        mt.values[3] = pmod.ess;
        drop(mt, 4, 7);
        drop(mt, 12, 13);
    } else if (ci == CI_LOGIT || ci == CI_PROBIT || ci == CI_BIPROBIT) {
        drop(mt, 2, 3);
        drop(mt, 6, 7);
        drop(mt, 12, 13);
    } else if (ci == CI_ARMA) {
        mt.labels[2] = "Mean of innovations";
        mt.values[2] = double_item(pmod, "mean_error");
        // Only the label changes: the value is still the sigma that print_middle_table put in slot
        // 3.
        mt.labels[3] = "S.D. of innovations";
        drop(mt, 4, 7);
        drop(mt, 12, 13);
    } else if (ci == CI_HECKIT) {
        mt.labels[2] = tex ? "$\\hat{\\sigma}$" : "sigma";
        mt.labels[3] = tex ? "$\\hat{\\rho}$" : "rho";
        mt.values[2] = pmod.sigma;
        mt.values[3] = pmod.rho;
        drop(mt, 4, 7);
        drop(mt, 12, 13);
    } else if ((ci == CI_PANEL && (pmod.opt & 0x400000) && int_item(pmod, "iters")) || ci == CI_GARCH) {
        drop(mt, 2, 7);
        drop(mt, 12, 13);
    } else if (ci == CI_MLE) {
        keep_only(mt, 8, 11);
    } else if (ci != CI_OLS_VARIANT) {
        // CI_OLS_VARIANT does not come here: it keeps its default rows and returns true, which
        // also skips general_rows.
        return false;
    }
    return true;
}

void general_rows(const VozazovStat_DIZO_model& pmod, MiddleTable& mt, bool tex) {
    if (pmod.aux != 16 && !na(pmod.rho) && int_item(pmod, "ldepvar") != 0) {
        const double h = durbins_h(pmod);
        // When h cannot be computed, the Durbin-Watson statistic stays in slot 13. The row prints
        // either way, because rho in slot 12 was found present above.
        if (!na(h)) {
            mt.labels[13] = tex ? "Durbin's $h$" : "Durbin's h";
            mt.values[13] = h;
        }
        return;
    }
    if (pmod.ci == CI_TOBIT || pmod.ci == CI_INTREG) {
        drop(mt, 0, 5);
        drop(mt, 12, 13);
    }
}

}  // namespace

// ---- Numbers ------------------------------------------------------------------------------------------------

std::string mtab_numstart(bool d7, std::int64_t minus, double x) {
    // Written as a negated test so that NaN, like zero and positive values, takes the blank that
    // stands in for a sign.
    if (!(x < 0)) return " ";
    if (minus == 2) return "$-$";
    if (minus == 1) return d7 ? " \xE2\x88\x92" : "\xE2\x88\x92";
    return d7 ? " -" : "-";
}

// Apart from the early returns, the text is a sign from mtab_numstart followed by eight characters
// of digits, which makes the nine-character field.
std::string print_eight(const MiddleTable& mt, int i) {
    const double x = mt.values[at(i)];
    if (mt.ints[at(i)]) return fmt::sprintf("%9ld", static_cast<std::int64_t>(x));
    if (na(x)) return fmt::sprintf("%9s", "NA");
    if (i == 4 || i == 5) return fmt::sprintf("%9.6f", x);
    // A seven-digit negative would be padded by the %8.*f below, leaving a gap between sign and
    // digits. Here the blank goes before the sign instead: -1234567 gives " -1234567".
    const bool d7 = x > -1.0e8 && x < -999999;
    std::string text = mtab_numstart(d7, mt.minus, x);
    const double a = std::fabs(x);
    if (d7) {
        text += fmt::sprintf("%.0f", a);
    } else if (a < 1.0e-5 || a > 99999999) {
        std::string num = c_format("%#.3g", a);
        // The exponent's sign is searched from the end; its distance from the end tells how many
        // exponent digits follow.
        const auto sign = num.rfind(a >= 1 ? '+' : '-');
        if (sign == std::string::npos) {
            // Zero lands here: it is below 1e-5 but formats as 0.00 with no exponent, so it is
            // written as 0.000000 to fill the eight characters.
            num = fmt::sprintf("%8.6f", a);
        } else if (num.size() - sign == 4) {
            // a three-digit exponent: drop a leading zero, or give up a digit of the mantissa
            if (num[sign + 1] == '0')
                num.erase(sign + 1, 1);
            else
                num = c_format("%#.2g", a);
        }
        text += num;
    } else if (a < 10) {
        text += fmt::sprintf("%8.6f", a);
    } else {
        const double lg = std::log10(a);
        // n is the number of digits before the point. An exact power of ten needs one more than
        // its logarithm: 100 has lg = 2, so n = 3 and four decimals give 100.0000, while 1234.5
        // has n = 4 and gives 1234.500. The cap at 7 keeps the precision from going negative.
        std::int64_t n = static_cast<std::int64_t>(std::ceil(lg));
        if (lg == std::floor(lg)) ++n;
        text += fmt::sprintf("%8.*f", static_cast<int>(7 - std::min<std::int64_t>(n, 7)), a);
    }
    return text;
}

std::string print_fifteen(double x, std::int64_t minus) {
    if (na(x)) return " NA";
    if (minus == 1) return x < 0 ? fmt::sprintf("\xE2\x88\x92%.15E", -x) : fmt::sprintf("% .15E", x);
    if (minus == 2) {
        std::string text = x < 0 ? fmt::sprintf("$-$%.15E", -x) : fmt::sprintf("%.15E", x);
        // TeX sets a double hyphen as a dash, so E-05 becomes E--05; positive exponents are left
        // alone.
        if (const auto e = text.find("E-"); e != std::string::npos) text.insert(e + 1, "-");
        return text;
    }
    return fmt::sprintf("% .15E", x);
}

std::string print_csv(double x) { return na(x) ? std::string("NA") : fmt::sprintf("%.15g", x); }

// Computes rho * sqrt(T / (1 - T * s * s)) with s the standard error of the lagged dependent
// variable's coefficient. With 101 observations, s = 0.05 and rho = 0.2, T is 100 and h = 0.2 *
// sqrt(100 / 0.75), about 2.31.
double durbins_h(const VozazovStat_DIZO_model& pmod) {
    const double T = static_cast<double>(pmod.nobs - 1);
    // "ldepvar" is the lagged dependent variable's position in the list, whose element 0 is the dependent
    // variable: its coefficient is the one before. (A list with a count in front would put it two before;
    // ours has none, and position - 2 read the constant's standard error.)
    const auto k = int_item(pmod, "ldepvar") - 1;
    const double s = k >= 0 && at(k) < pmod.sderr.size() ? pmod.sderr[at(k)] : NA;
    // Once T * s * s reaches 1 the root has no finite real value, so the caller gets NA and keeps
    // its other statistic.
    if (na(s) || pmod.ess <= 0 || s * T * s >= 1 || na(pmod.rho)) return NA;
    const double h = pmod.rho * std::sqrt(T / (1 - T * s * s));
    return std::isfinite(h) ? h : NA;
}

bool string_is_translated(std::string_view label) { return label == "Hannan-Quinn" || label == "rho"; }

void maybe_remedy_translations(const std::vector<std::string>& labels, std::int64_t n) {
    // The labels carry no translations here: each check answers for itself and nothing is changed.
    for (std::int64_t i = 0; i < n && at(i) < labels.size(); ++i)
        if (i <= 4 || (i >= 9 && i <= 11)) (void)string_is_translated(labels[at(i)]);
}

// ---- Layout -------------------------------------------------------------------------------------------------

void middletab_prepare_format(MiddleTable& mt, int i) {
    const std::int64_t w = mt.width;
    // The label field is at least 20 wide. A width of 21 gives 22 in the compact layout, so even
    // the widest label is followed by a blank; the wide layout from 23 on has its own two blanks
    // instead.
    std::int64_t N = w < 20 ? 20 : (mt.fifteen || w <= 22 ? w + 1 : w);
    std::int64_t N1 = N, N2 = N;
    if (mt.translated) {
        // keep multi-byte labels aligned: the field counts bytes
        N1 += static_cast<std::int64_t>(mt.labels[at(i)].size()) - char_len(mt.labels[at(i)]);
        N2 += static_cast<std::int64_t>(mt.labels[at(i + 1)].size()) - char_len(mt.labels[at(i + 1)]);
    }
    // This call writes a format, not a row: the doubled percent signs survive as single ones for
    // middle_table_row. The compact form puts two statistics on a line, the other form one.
    mt.rowFormat = !mt.fifteen && w <= 22 ? fmt::sprintf("%%-%lds%%s   %%-%lds%%s\n", N1, N2)
                                          : fmt::sprintf("  %%-%lds  %%s\n  %%-%lds  %%s\n", N1, N2);
}

void set_mtab_string_width(const VozazovStat_DIZO_model& pmod, MiddleTable& mt) {
    std::size_t widest = 0;
    std::int64_t wi = -1;
    for (int i = 0; i < 14; i += 2) {
        // Pairs that will not be printed must not widen the column, so the slots have to be final
        // before this runs.
        if (na(mt.values[at(i)])) continue;
        for (int j : {i, i + 1})
            if (mt.labels[at(j)].size() > widest) {
                widest = mt.labels[at(j)].size();
                wi = j;
            }
    }
    mt.width = static_cast<std::int64_t>(widest);
    if (mt.width > 22) {
        printf(out(pmod),
               "Can't make compact model stats table -- the max\n length translated string is %ld chars, "
               "should be < 23\n",
               mt.width);
        // wi is a real slot here, since a width above 22 means that some label was recorded.
        printf(out(pmod), "offending string: '%s' ->\n '%s'\n", mt.labels[at(wi)], mt.labels[at(wi)]);
    }
}

// Prints slots j and j + 1, so j must be even. Fifteen-digit values are too wide for two pairs
// abreast: TeX and RTF then give each statistic a row of its own, and plain text takes the
// one-per-line format.
void middle_table_row(const VozazovStat_DIZO_model& pmod, MiddleTable& mt, int j, const PRN* prn) {
    std::string& text = out(pmod);
    const auto& l1 = mt.labels[at(j)];
    const auto& l2 = mt.labels[at(j + 1)];
    auto value = [&](int i) { return mt.fifteen ? print_fifteen(mt.values[at(i)], mt.minus) : print_eight(mt, i); };
    if (tex_format(prn)) {
        printf(text, mt.fifteen ? "%s & %s \\\\\n%s & %s \\\\\n" : "%s & %s & %s & %s \\\\\n", l1, value(j), l2,
               value(j + 1));
    } else if (rtf_format(prn)) {
        if (mt.fifteen) {
            for (int i : {j, j + 1}) {
                piece(text, "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx2500\\cellx6000\n");
                printf(text, "\\intbl\\ql %s\\cell\\qr %s\\cell\\intbl\\row\n", mt.labels[at(i)], value(i));
            }
        } else {
            // The five \cellx stops must match the five \cell marks of the row below; the third
            // cell is empty and separates the two pairs.
            piece(text, "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx2500\\cellx3800\\cellx4200\\cellx6700"
                        "\\cellx8000\n");
            printf(text, "\\intbl\\ql %s\\cell\\qr %s\\cell \\qc \\cell\\ql %s\\cell\\qr %s\\cell\\intbl\\row\n", l1,
                   value(j), l2, value(j + 1));
        }
    } else if (csv_format(prn)) {
        printf(text, "\"%s\"%c%s%c\"%s\"%c%s\n", l1, mt.delimiter, print_csv(mt.values[at(j)]), mt.delimiter, l2,
               mt.delimiter, print_csv(mt.values[at(j + 1)]));
    } else {
        // Padding depends on the byte lengths of this pair's labels, so the format is rebuilt for
        // each row; otherwise the one already held in mt serves.
        if (mt.translated || mt.fifteen) middletab_prepare_format(mt, j);
        text += fmt::sprintf(mt.rowFormat, l1, value(j), l2, value(j + 1));
    }
}

void alternate_stats_message(const VozazovStat_DIZO_model& pmod, int i, const PRN* prn) {
    static constexpr const char* messages[] = {
        "Statistics based on the original data", "Statistics based on the weighted data",
        "Statistics based on the rho-differenced data", "Statistics based on the transformed data"};
    // The bounds are those of the messages array; any other index prints nothing.
    if (i < 0 || i > 3) return;
    const char* format = tex_format(prn)   ? "\\vspace{1em}%s:\n\n"
                         : csv_format(prn) ? "\"%s\"\n"
                         : rtf_format(prn) ? "\\par \\qc\n%s:\n\n"
                                           : "%s:\n\n";
    printf(out(pmod), format, messages[i]);
}

void print_middle_table(const VozazovStat_DIZO_model& pmod, const PRN* prn, int code) {
    const bool tex = tex_format(prn), rtf = rtf_format(prn), csv = csv_format(prn);
    MiddleTable mt;
    for (int i = 0; i < 14; ++i) mt.labels[at(i)] = kDefaultLabels[i];
    // Same order as kDefaultLabels. Slot 7 starts as NA because the p-value is computed later, in
    // overall_test_rows.
    mt.values = {pmod.ybar, pmod.sdy,          pmod.ess,          pmod.sigma,        pmod.rsq,
                 pmod.adjrsq, pmod.fstt,       NA,                pmod.lnL,          pmod.criterion[0],
                 pmod.criterion[1], pmod.criterion[2], pmod.rho, pmod.dw};
    mt.fifteen = pmod.ci == CI_HIGH_PRECISION_OLS ? 1 : 0;
    if (tex) {
        mt.minus = 2;
        // The TeX labels are set before the model rules run, so that labels such as the McFadden
        // one can still replace them.
        mt.labels[4] = "$R^2$";
        mt.labels[5] = "Adjusted $R^2$";
        mt.labels[7] = "P-value($F$)";
        mt.labels[11] = "Hannan--Quinn";
        mt.labels[12] = "$\\hat{\\rho}$";
        mt.labels[13] = "Durbin--Watson";
    } else if (!rtf && roziv_print_has_minus(prn)) {
        mt.minus = 1;
    }
    // The order counts: the test and R-squared rows are filled first, then the command rules may
    // drop or relabel them, and general_rows runs only when no command rule applied.
    overall_test_rows(pmod, mt, tex);
    rsquared_labels(pmod, mt, tex);
    if (!rows_by_command(pmod, mt, tex)) general_rows(pmod, mt, tex);
    // Applied last so that it overrides the rules above. Code 2 leaves only slots 0 to 3, with the
    // residual statistics taken from the "_orig" items; code 1 leaves out the mean and deviation
    // of the dependent variable.
    if (code == 2) {
        mt.values[2] = double_item(pmod, "ess_orig");
        mt.values[3] = double_item(pmod, "sigma_orig");
        drop(mt, 4, 13);
    } else if (code == 1) {
        drop(mt, 0, 1);
    }

    std::string& text = out(pmod);
    if (tex) {
        piece(text, "\\vspace{1ex}\n");
        // The column count must agree with middle_table_row: two cells per line for fifteen
        // digits, four otherwise.
        piece(text, mt.fifteen ? "\\begin{tabular}{lr}\n" : "\\begin{tabular}{lrlr}\n");
    } else if (rtf) {
        piece(text, "\\par\n{");
    } else if (csv) {
        mt.delimiter = prn_delim(prn);
    } else if (mt.translated) {
        set_mtab_string_width(pmod, mt);
    }
    // Only the left slot decides: an NA there hides its right neighbour too, while an NA on the
    // right alone is printed as "NA".
    for (int i = 0; i < 14; i += 2)
        if (!na(mt.values[at(i)])) middle_table_row(pmod, mt, i, prn);
    // Closes the tabular environment or the RTF brace opened before the loop, even when no row was
    // printed.
    if (tex)
        piece(text, "\\end{tabular}\n\n");
    else if (rtf)
        piece(text, "}\n\n");
    else
        text += " \n";
}

}  // namespace norvatek
