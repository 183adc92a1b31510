// The coefficient table for RTF, TeX and CSV reports (one gathered row per coefficient), and coefficient
// tables printed from plain arrays or matrices rather than from a model record.

#include <algorithm>
#include <cmath>

#include "data/core/Utilities.h"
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

// Fields of a gathered row.
enum { ESTIMATE, STDERR, TRATIO, PVALUE, SLOPE, LOWER, UPPER };
// Positions in the ints array of a row. DF_PVALUE decides whether a missing p-value reads
// "unknown" or "undefined".
enum { SHOW_PVALUE, DF_PVALUE, MULTI };

// Each cellx number is a column's right edge, so this header declares six cells. A row with a
// known p-value fills them in order: name, estimate, standard error, ratio, p-value, asterisks. A
// new column needs both an edge here and a cell in rtf_print_coeff.
constexpr const char* kRtfRowSix =
    "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx1900\\cellx3300\\cellx4700\\cellx6100\\cellx7500\\cellx8000\n"
    "\\intbl";
// Four cells for a row that carries limits: name, estimate, lower, upper.
constexpr const char* kRtfRowFour =
    "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx1900\\cellx3300\\cellx4700\\cellx6100\n\\intbl";

// Infinities are rejected along with missing values, so an overflowed estimate is treated as one
// that was never obtained.
bool finite_value(double x) { return !na(x) && std::isfinite(x); }

// The bounds are strict: p = 0.05 gets one asterisk, p = 0.049 two. A cell is written even when p
// is 0.1 or more, because the row header has declared a place for it.
void rtf_asterisks(double p, std::string& text) {
    piece(text, p < 0.01 ? " \\ql ***\\cell" : p < 0.05 ? " \\ql **\\cell" : p < 0.1 ? " \\ql *\\cell" : " \\ql \\cell");
}

// The fields that are present choose the columns: limits first, otherwise standard error and
// ratio, followed by a slope or a p-value. Missing fields are printed as words, so a failed
// estimate needs no separate path in the caller.
void rtf_print_coeff(const model_coeff_& mc, std::string& text) {
    const auto& v = mc.values;
    const bool limits = !na(v[LOWER]) && !na(v[UPPER]);
    const double unit = coefficient_unit(v[ESTIMATE], v[STDERR]);
    piece(text, !na(v[LOWER]) ? kRtfRowFour : kRtfRowSix);
    printf(text, "\\ql %s\\cell", mc.name);
    text += na(v[ESTIMATE]) ? fmt::sprintf(" \\qc %s\\cell", "undefined") : rtf_print_double(v[ESTIMATE], unit);
    if (limits) {
        text += rtf_print_double(v[LOWER], unit);
        text += rtf_print_double(v[UPPER], unit);
    } else if (!na(v[STDERR])) {
        text += rtf_print_double(v[STDERR], unit);
        text += na(v[TRATIO]) ? fmt::sprintf(" \\qc %s\\cell", "undefined") : fmt::sprintf(" \\qc %.4f\\cell", v[TRATIO]);
        // A slope takes the place of the p-value, and no asterisks follow it because they are
        // drawn from PVALUE alone.
        if (!na(v[SLOPE])) {
            text += rtf_print_double(v[SLOPE], unit);
        } else if (mc.ints[SHOW_PVALUE]) {
            if (!na(v[PVALUE])) {
                printf(text, " \\qc %s\\cell", print_pval_str(v[PVALUE]));
                rtf_asterisks(v[PVALUE], text);
            } else {
                printf(text, " \\qc %s\\cell", mc.ints[DF_PVALUE] ? "unknown" : "undefined");
            }
        }
    } else {
        for (int i = 0; i < 3; ++i) printf(text, " \\qc %s\\cell", "undefined");
    }
    piece(text, " \\intbl \\row\n");
}

// Numbers go out with up to 15 significant digits and without the unit-based rounding step of the
// RTF and TeX rows, so a program reading the file gets nearly the full double. Words are quoted.
void csv_print_coeff(const model_coeff_& mc, char d, std::string& text) {
    const auto& v = mc.values;
    printf(text, "\"%s\"", mc.name);
    auto number = [&](double x) {
        if (na(x))
            printf(text, "%c\"%s\"", d, "undefined");
        else
            printf(text, "%c%.15g", d, x);
    };
    number(v[ESTIMATE]);
    // This branch and the next one end the row themselves and must return, or the newline at the
    // bottom would add an empty line.
    if (!na(v[LOWER]) && !na(v[UPPER])) {
        printf(text, "%c%.15g", d, v[LOWER]);
        printf(text, "%c%.15g\n", d, v[UPPER]);
        return;
    }
    if (na(v[STDERR])) {
        printf(text, "%c\"%s\"\n", d, "undefined");
        return;
    }
    printf(text, "%c%.15g", d, v[STDERR]);
    number(v[TRATIO]);
    if (!na(v[SLOPE]))
        printf(text, "%c%.15g", d, v[SLOPE]);
    else if (mc.ints[SHOW_PVALUE]) {
        if (na(v[PVALUE]))
            printf(text, "%c\"%s\"", d, mc.ints[DF_PVALUE] ? "unknown" : "undefined");
        else
            printf(text, "%c%.15g", d, v[PVALUE]);
    }
    text += " \n";
}

// The TeX row holds what the RTF row holds, as cells of a tabular.
void tex_print_coeff(const model_coeff_& mc, std::string& text) {
    const auto& v = mc.values;
    std::string name;
    // A name such as log_y becomes log\_y. Left bare, the underscore would be an error outside
    // math mode, and a percent sign would comment out the rest of the row together with its
    // ending.
    for (char c : mc.name) {
        if (c == '_' || c == '%' || c == '&' || c == '#' || c == '$') name += '\\';
        name += c;
    }
    const double unit = coefficient_unit(v[ESTIMATE], v[STDERR]);
    auto number = [unit](double x) { return na(x) ? std::string("undefined") : tex_sprint_double(x, unit); };
    std::vector<std::string> cells{name, number(v[ESTIMATE])};
    if (!na(v[LOWER]) && !na(v[UPPER])) {
        cells.push_back(number(v[LOWER]));
        cells.push_back(number(v[UPPER]));
    } else if (!na(v[STDERR])) {
        cells.push_back(number(v[STDERR]));
        cells.push_back(na(v[TRATIO]) ? std::string("undefined") : fmt::sprintf("%.4f", v[TRATIO]));
        if (!na(v[SLOPE]))
            cells.push_back(number(v[SLOPE]));
        else if (mc.ints[SHOW_PVALUE])
            cells.push_back(na(v[PVALUE]) ? std::string(mc.ints[DF_PVALUE] ? "unknown" : "undefined")
                                          : fmt::sprintf("%.4f", v[PVALUE]));
    } else {
        // Without a standard error the ratio and p-value cannot exist either, so the three columns
        // are filled together.
        cells.insert(cells.end(), 3, "undefined");
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += " & ";
        text += cells[i];
    }
    text += " \\\\\n";
}

}  // namespace

// Six significant digits, not six decimals: a value of 1234567.8 that without_noise leaves
// unchanged prints as 1.23457e+06. The result is a complete centred cell, ready to be appended to
// a row.
std::string rtf_print_double(double x, double unit) {
    x = without_noise(x, unit);
    return fmt::sprintf(" \\qc %s\\cell", fmt::sprintf("%.*g", 6, x));
}

// A printer in none of these three formats gets no output, so plain tables have to be sent
// elsewhere, as print_coeffs does.
void alt_print_coeff(const model_coeff_& mc, const PRN* prn, std::string& text) {
    if (rtf_format(prn))
        rtf_print_coeff(mc, text);
    else if (tex_format(prn))
        tex_print_coeff(mc, text);
    else if (csv_format(prn))
        csv_print_coeff(mc, prn_delim(prn), text);
}

// An absent or non-finite estimate gives E_FAILED, but the row still holds the name and whatever
// else was found, so the caller can print it and go on.
EngineError prepare_model_coeff(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                std::int64_t i, std::int64_t adfnum, model_coeff_& mc, const PRN*) {
    // The caller passes the same record for each coefficient; without this reset, a slope or limit
    // of the previous one would carry over.
    model_coeff_init(mc);
    // Binary choice models show p-values only when the 0x8000 bit of opt is set; otherwise the
    // column is left for slopes.
    mc.ints[SHOW_PVALUE] = binary_choice(pmod) ? ((pmod.opt & 0x8000) ? 1 : 0) : 1;
    mc.name = utf8Truncate(roziv_model_get_param_name(&pmod, &dset, i), 31);
    EngineError err;
    const double b = at(i) < pmod.coeff.size() ? pmod.coeff[at(i)] : NA;
    const double se = at(i) < pmod.sderr.size() ? pmod.sderr[at(i)] : NA;
    if (finite_value(b))
        mc.values[ESTIMATE] = b;
    else
        err = E_FAILED;
    if (finite_value(se)) mc.values[STDERR] = se;
    // A zero standard error would mean a division by zero, so the ratio stays missing and, through
    // the test further down, the p-value too.
    if (!na(mc.values[ESTIMATE]) && !na(mc.values[STDERR]) && mc.values[STDERR] > 0) {
        const double t = mc.values[ESTIMATE] / mc.values[STDERR];
        // The quotient can overflow even when both operands are finite, as 1e200 / 1e-200 does.
        if (std::isfinite(t)) mc.values[TRATIO] = t;
    }
    if (mc.ints[SHOW_PVALUE] && !na(mc.values[TRATIO])) {
        // The caller passes -1 when no row is special, which no i can equal. For the special row
        // the p-value is read from the model instead of being computed from the ratio.
        if (i == adfnum) {
            mc.values[PVALUE] = double_item(pmod, "dfpval");
            mc.ints[DF_PVALUE] = 1;
        } else {
            mc.values[PVALUE] = coeff_pval(report_distributions(pmod), pmod.ci, mc.values[TRATIO], pmod.dfd);
        }
    }
    if (!na(mc.values[ESTIMATE]) && !mc.ints[SHOW_PVALUE]) {
        const auto* slopes = doubles_item(pmod, "slopes");
        // The dependent variable takes list position 0, so coefficient i belongs to position i +
        // 1, where an entry of 0 marks the constant. With the list 4, 0, 7, coefficient 0 is the
        // constant and gets no slope, while coefficient 1 reads slopes[1]: the constant keeps its
        // place in the slopes array.
        const bool constant = i + 1 < count(pmod.list) && pmod.list[at(i + 1)] == 0;
        if (!constant && slopes && at(i) < slopes->size()) mc.values[SLOPE] = (*slopes)[at(i)];
    }
    mc.ints[MULTI] = pmod.ci == CI_HIGH_PRECISION_OLS ? 1 : 0;
    return err;
}

// The offset has a fixed coefficient of 1.0 and no entry in coeff, so it is written as text once
// the ordinary rows are done. An index of 0 or less means there is no offset.
void alt_print_count_offset(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    const auto v = int_item(pmod, "offset_var");
    if (v <= 0) return;
    const std::string t = fmt::sprintf("log(%s)", v < dset.v ? dset.name(v) : std::string());
    std::string& text = out(pmod);
    if (plain_format(prn)) {
        printf(text, "\n  %-13s         1.0\n", t);
    } else if (rtf_format(prn)) {
        piece(text, kRtfRowSix);
        printf(text, "\\ql %s\\cell\\qc 1.0\\cell", t);
        piece(text, "\\qc \\cell\\qc \\cell \\qc \\cell \\intbl \\row\n");
    } else if (tex_format(prn)) {
        printf(text, "{\\rm %s} & \\multicolumn{1}{c}{1.0} \\\\\n", t);
    }
}

// A bad coefficient does not stop the table: its row is printed with "undefined", the others
// follow, and E_FAILED is returned at the end.
EngineError alt_print_coefficients(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                   const PRN* prn) {
    std::string& text = out(pmod);
    // Refused before the table start is written, so that no half-open table is left in the output.
    if (roziv_model_get_item(&pmod, "rq_sequence")) {
        piece(text, "Sorry, not implemented yet!\n");
        return E_FAILED;
    }
    const std::int64_t width = alt_print_coeff_table_start(&pmod, pmod.ci, prn, text);
    const std::int64_t n = pmod.ci == CI_PANEL ? count(pmod.list) - 1 : pmod.ncoeff;
    std::string septext;
    std::int64_t seppos = -1;
    bool hasSepText = false;
    // A separator supplied with the model wins. The GARCH fallback counts back four entries from
    // the end of the list: a list of 7 gives seppos 3, so the line stands above the fourth
    // coefficient. Without either, seppos stays -1 and matches no row.
    if (roziv_model_get_coeff_separator(pmod, &septext, &seppos))
        hasSepText = true;
    else if (pmod.ci == CI_GARCH && count(pmod.list) > 4)
        seppos = count(pmod.list) - 4;
    const auto intervals = pmod.ci == CI_LAD ? roziv_model_get_matrix(&pmod, "coeff_intervals") : nullptr;
    const std::int64_t adfnum = pmod.aux == 9 || pmod.aux == 10 ? int_item(pmod, "dfnum") : -1;
    // In a bivariate probit the dependent variable's name heads the first equation, and septext
    // heads the second when the loop reaches seppos.
    if (pmod.ci == CI_BIPROBIT) print_coeff_left_string(roziv_model_get_depvar_name(pmod, dset), prn, text);

    EngineError err;
    model_coeff_ mc;
    for (std::int64_t i = 0; i < n; ++i) {
        if (prepare_model_coeff(pmod, dset, i, adfnum, mc, prn)) err = E_FAILED;
        if (i == seppos) {
            if (pmod.ci == CI_BIPROBIT)
                print_coeff_left_string(septext, prn, text);
            else
                print_coeff_separator(hasSepText ? &septext : nullptr, width, prn, text);
        }
        // The limits must be set after prepare_model_coeff, whose reset would wipe them out. The
        // standard error may still be present; the limits displace it because the row printers
        // test for them first.
        if (intervals && i < intervals->getRowDimension()) {
            mc.values[LOWER] = intervals->get(i, 0);
            mc.values[UPPER] = intervals->get(i, 1);
            mc.ints[SHOW_PVALUE] = 0;
        }
        alt_print_coeff(mc, prn, text);
    }
    if (pmod.ci == CI_NEGBIN || pmod.ci == CI_POISSON) alt_print_count_offset(pmod, dset, prn);
    if (pmod.ci == CI_AR) alt_print_rho_terms(pmod, prn);
    if (pmod.ci == CI_ARCH) alt_print_arch_terms(pmod, prn);
    return err;
}

// ---- Tables from arrays and matrices -------------------------------------------------------------------------------

EngineError print_coeffs(const VozazovStat_DIZO_model& pmod, std::span<const double> b,
                         std::span<const double> se, std::span<const std::string> names, std::int64_t nc,
                         std::int64_t df, std::int64_t ci, const PRN* prn) {
    return plain_format(prn) ? plain_print_aux_coeffs(pmod, b, se, names, nc, df, ci, prn)
                             : alt_print_aux_coeffs(pmod, b, se, names, nc, df, ci, prn);
}

// Works in two passes: the first formats the cells and measures them, the second prints. Printing
// cannot start earlier because the last row may still widen a column, and an E_NAN return
// therefore leaves the text untouched.
EngineError plain_print_aux_coeffs(const VozazovStat_DIZO_model& pmod, std::span<const double> b,
                                   std::span<const double> se, std::span<const std::string> names,
                                   std::int64_t nc, std::int64_t df, std::int64_t ci, const PRN* prn) {
    std::array<const char*, 4> headings{"coefficient", "std. error", ci == CI_MATRIX_TABLE ? "z" : "t-ratio",
                                        "p-value"};
    std::array<std::int64_t, 4> lmax{}, rmax{}, w{}, addoff{};
    auto vals = allocate_printvals(nc, 4);
    std::int64_t namelen = 8;
    const auto& z = report_distributions(pmod);
    for (std::int64_t i = 0; i < nc; ++i) {
        if (!finite_value(b[at(i)])) return E_NAN;
        double t = NA, p = NA;
        if (!na(se[at(i)]) && se[at(i)] > 0) {
            t = b[at(i)] / se[at(i)];
            p = coeff_pval(z, ci, t, df);
        }
        const double cells[4] = {b[at(i)], se[at(i)], t, p};
        const int digits[4] = {6, 6, 4, -4};
        const double unit = coefficient_unit(b[at(i)], se[at(i)]);
        const double units[4] = {unit, unit, 1.0, 1.0};
        for (std::size_t j = 0; j < 4; ++j) {
            auto& cell = vals[at(i)][j];
            cell.x = cells[j];
            cell.s = roziv_sprint_fullwidth_double(pmod, cells[j], digits[j], prn, units[j]);
            get_number_dims(cell, &lmax[j], &rmax[j]);
        }
        namelen = std::max(namelen, char_len(names[at(i)]));
    }
    for (std::size_t j = 0; j < 4; ++j) {
        w[j] = lmax[j] + rmax[j];
        const std::int64_t h = char_len(headings[j]);
        // "coefficient" has 11 characters; over numbers 7 wide, the column grows to 11 and the
        // figures shift by (11 - 7) / 2 = 2, to sit under the middle of the heading.
        if (h > w[j]) {
            addoff[j] = (h - w[j]) / 2;
            w[j] = h;
        }
    }
    std::int64_t colsep = 2;
    figure_colsep(namelen, 4, w, &colsep);
    std::string& text = out(pmod);
    bufspace(namelen + colsep + 2, text);
    for (std::size_t j = 0; j < 4; ++j) {
        if (j > 0) bufspace(colsep, text);
        print_padded_head(headings[j], w[j], text);
    }
    print_sep_row(namelen, 4, w, colsep, text);
    for (std::int64_t i = 0; i < nc; ++i) {
        printf(text, "  %s  ", Utilities::padRight(names[at(i)], namelen));
        bufspace(colsep, text);
        for (std::size_t j = 0; j < 4; ++j) {
            if (j > 0) bufspace(colsep, text);
            print_padded_value(vals[at(i)][j], w[j], lmax[j], addoff[j], text);
        }
        if (!na(vals[at(i)][3].x)) put_asts(vals[at(i)][3].x, text);
        text += " \n";
    }
    return E_OK;
}

EngineError alt_print_aux_coeffs(const VozazovStat_DIZO_model& pmod, std::span<const double> b,
                                 std::span<const double> se, std::span<const std::string> names,
                                 std::int64_t nc, std::int64_t df, std::int64_t ci, const PRN* prn) {
    // A pass of its own, so that a bad estimate in the last row is found before the table start
    // has been written.
    for (std::int64_t i = 0; i < nc; ++i)
        if (!finite_value(b[at(i)])) return E_NAN;
    std::string& text = out(pmod);
    alt_print_coeff_table_start(nullptr, ci, prn, text);
    model_coeff_ mc;
    model_coeff_init(mc);
    const auto& z = report_distributions(pmod);
    for (std::int64_t i = 0; i < nc; ++i) {
        mc.values[ESTIMATE] = b[at(i)];
        mc.values[STDERR] = se[at(i)];
        // Cleared for each row, since the record is reused: a row with a zero standard error would
        // otherwise print the ratio of the row above.
        mc.values[TRATIO] = mc.values[PVALUE] = NA;
        if (!na(se[at(i)]) && se[at(i)] > 0) {
            mc.values[TRATIO] = b[at(i)] / se[at(i)];
            mc.values[PVALUE] = coeff_pval(z, ci, mc.values[TRATIO], df);
        }
        mc.name = utf8Truncate(names[at(i)], 31);
        alt_print_coeff(mc, prn, text);
    }
    print_coeff_table_end(nullptr, prn, text);
    return E_OK;
}

// Column 0 of coeffs holds estimates and column 1, if there is one, standard errors. The names
// string lists the coefficient rows first and then the rows of adds, so its order must follow the
// matrices.
EngineError print_model_from_matrices(const VozazovStat_DIZO_model& pmod, const Matrix& coeffs,
                                      const Matrix* adds, std::string_view names, PRN* prn) {
    const std::int64_t k = coeffs.getRowDimension();
    const std::int64_t a = adds ? adds->getRowDimension() : 0;
    std::vector<std::string> parts;
    // One comma anywhere makes the comma the only separator: "const, log income" gives two names,
    // and the second keeps its inner space.
    const char separator = names.find(',') != std::string_view::npos ? ',' : ' ';
    std::size_t start = 0;
    // After the last piece, start moves one beyond names.size(), which ends the loop. Empty
    // pieces, as from doubled spaces, are dropped and do not count as names.
    while (start <= names.size()) {
        auto end = names.find(separator, start);
        if (end == std::string_view::npos) end = names.size();
        std::string_view part = names.substr(start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        if (!part.empty()) parts.emplace_back(part);
        start = end + 1;
    }
    std::string& text = out(pmod);
    // Surplus names are ignored. Too few must stop here, before the document start is written and
    // before the spans below take k and then a names from parts.
    if (static_cast<std::int64_t>(parts.size()) < k + a) {
        printf(text, "modprint: expected %ld names", k + a);
        return E_DATA;
    }
    if (plain_format(prn)) text += " \n";
    if (csv_format(prn)) set_csv_delim(prn);
    model_format_start(prn, text);
    std::vector<double> b(at(k)), se(at(k));
    for (std::int64_t i = 0; i < k; ++i) {
        b[at(i)] = coeffs.get(i, 0);
        // With a single column the standard errors are NA, which leaves ratios and p-values
        // missing as well.
        se[at(i)] = coeffs.getColumnDimension() > 1 ? coeffs.get(i, 1) : NA;
    }
    print_coeffs(pmod, b, se, std::span<const std::string>(parts).first(at(k)), k, 0, CI_MATRIX_TABLE, prn);
    if (a > 0) {
        std::vector<double> stats(at(a));
        for (std::int64_t i = 0; i < a; ++i) stats[at(i)] = adds->get(i, 0);
        print_model_stats_table(pmod, stats, std::span<const std::string>(parts).subspan(at(k), at(a)), prn);
    }
    if (plain_format(prn)) text += " \n";
    model_format_end(prn, text);
    return E_OK;
}

}  // namespace norvatek
