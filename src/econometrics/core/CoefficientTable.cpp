// The plain coefficient table: one row per coefficient with estimate, standard error, ratio and p-value
// (or slope, or interval limits), aligned on the decimal separator and starred by significance, after an
// echo block of every printed number; its number texts and the frame shared with the other formats.

#include <algorithm>
#include <cmath>

#include "data/core/Utilities.h"
#include "platform/CFormat.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/GeneratedSeries.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/ReportHelpers.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"
#include "platform/DecimalSeparator.h"

namespace norvatek {

using namespace report;

// ---- Number texts -------------------------------------------------------------------------------------------

std::string& roziv_fix_exponent(std::string& text) {
    // Shortens a three-digit exponent that starts with two zeros, so "1.5e+005" becomes "1.5e+05".
    // A two-digit "e+00" ends right after the match and is left alone, because the size test wants
    // one more character.
    auto p = text.find("+00");
    if (p == std::string::npos) p = text.find("-00");
    if (p != std::string::npos && p + 3 < text.size()) text.erase(p + 1, 1);
    return cut_trailing_point(text);
}

// Cuts text to the given count of significant digits without rounding. Leading minus, zeros and
// separators don't count: "0.0012340" with 3 digits has its first significant digit at index 4, so
// 7 characters stay and "0.00123" results. A separator after that digit earns one more place.
// Exponent forms are returned untouched, since cutting them would lose the exponent.
std::string& cut_extra_zero(std::string& text, int digits) {
    if (text.find_first_of("eE") != std::string::npos) return text;
    // For a text of zeros the search finds nothing; taking the size instead makes keep at least
    // the full length, so "0.00000" stays whole.
    const auto n = std::min(text.find_first_not_of("-.,0"), text.size());
    const std::size_t m = text.find_first_of(".,", n) != std::string::npos ? 1 : 0;
    const std::size_t keep = n + m + static_cast<std::size_t>(std::max(digits, 0));
    if (text.size() > keep) text.resize(keep);
    return text;
}

std::string& cut_trailing_point(std::string& text) {
    if (!text.empty() && (text.back() == '.' || text.back() == ',')) text.pop_back();
    return text;
}

// Makes the cell text of one number. Digits of -4 selects the p-value form; other values mean
// significant digits and also write the number to the model's output as a side effect. NA returns
// first, so neither NA cells nor p-values appear in the echo block.
std::string roziv_sprint_fullwidth_double(const VozazovStat_DIZO_model& pmod, double x, int digits, const PRN* prn,
                                          double unit) {
    if (na(x)) return "NA";
    std::string text;
    if (digits == -4) {
        // Four decimals serve p-values except tiny positive ones, which would read 0.0000:
        // 0.00001234 becomes "1.23e-05" instead. An exact zero stays "0.0000".
        if (!(x > 0 && x < 0.0001)) return fmt::sprintf("%.4f", x);
        text = c_format("%#.3g", x);
        digits = 3;
    } else {
        // The echo and the table cell are both made from this cleaned value, so they can't
        // disagree about what counts as noise.
        const double shown = without_noise(x, unit);
        printf(out(pmod), "  %s  ", Utilities::doubleToString(shown, digits, 2));
        // The # flag keeps trailing zeros, which holds the column at an even number of digits. It
        // also leaves a bare point on a number such as "123456.", which the next steps remove.
        text = c_format("%#.*g", std::max(digits, 0), shown);
    }
    roziv_fix_exponent(text);
    const std::string separator = platform::decimalSeparator();
    if (!separator.empty() && !text.empty() && text.back() == separator[0]) text.pop_back();
    cut_extra_zero(text, digits);
    // The longer minus comes last because cut_extra_zero counts bytes and skips just the ASCII
    // minus. From here on the text has more bytes than characters, so widths must be taken with
    // char_len.
    if (!text.empty() && text[0] == '-' && roziv_print_has_minus(prn)) text.replace(0, 1, "\xE2\x88\x92");
    return text;
}

// Below the smallest printable step the limit itself is shown, "<0.00001", rather than a row of
// zeros.
std::string print_pval_str(double x) { return x < 0.00001 ? fmt::sprintf("<%.5f", 0.00001) : fmt::sprintf("%.5f", x); }

// ---- Table frame --------------------------------------------------------------------------------------------

bool use_zscore(const VozazovStat_DIZO_model* pmod) {
    // With no model to ask, the ratio column is headed z.
    if (!pmod) return true;
    if (int_item(*pmod, "dfcorr") == 0) return false;
    switch (pmod->ci) {
    case CI_ARELLANO_BOND: case CI_ARMA: case CI_BIPROBIT: case CI_DYNAMIC_PANEL: case CI_DURATION:
    case CI_GARCH: case CI_GMM: case CI_HECKIT: case CI_INTREG: case CI_LOGIT: case CI_MLE: case CI_NEGBIN:
    case CI_POISSON: case CI_PROBIT: case CI_TOBIT: case CI_IV:
        return true;
    default:
        return false;
    }
}

namespace {

std::int64_t rq_columns(const VozazovStat_DIZO_model& pmod) {
    const auto m = roziv_model_get_matrix(&pmod, "rq_sequence");
    return m ? m->getColumnDimension() : 0;
}

}  // namespace

// Writes the heading row for CSV and RTF; in other formats the text is left unchanged. The return
// value is 0 on every path. With a null model the flags stay false and the ordinary four-column
// heading results.
int alt_print_coeff_table_start(const VozazovStat_DIZO_model* pmod, std::int64_t ci, const PRN* prn,
                                std::string& text) {
    const bool tex = tex_format(prn);
    const char* ratio = use_zscore(pmod) ? (tex ? "$z$" : "z") : (tex ? "$t$-ratio" : "t-ratio");
    bool slope = false, intervals = false, fifteen = false, estimate = false;
    std::int64_t q = 0;
    if (pmod) {
        // Binary-choice models show slopes in the last column unless option bit 0x8000 is set,
        // which brings the p-values back. plain_print_coeffs makes the same test, and the two must
        // stay in step.
        slope = binary_choice(*pmod) && !(pmod->opt & 0x8000);
        intervals = roziv_model_get_item(pmod, "coeff_intervals") != nullptr;
        q = rq_columns(*pmod);
        fifteen = ci == CI_HIGH_PRECISION_OLS;
        estimate = ci == CI_GMM || ci == CI_MLE || ci == CI_NLS;
    }
    if (csv_format(prn)) {
        const char d = prn_delim(prn);
        // The first matching case wins, so the order of the tests matters: the high-precision
        // layout comes before slopes, and slopes before the interval layouts.
        std::vector<const char*> fields;
        if (fifteen)
            fields = {"coefficient", "std. error"};
        else if (slope)
            fields = {"coefficient", "std. error", ratio, "slope at mean"};
        else if (estimate)
            fields = {"estimate", "std. error", ratio, "p-value"};
        else if (intervals)
            fields = {"coefficient", "lower", "upper"};
        else if (q == 3)
            fields = {"tau", "coefficient", "lower", "upper"};
        else if (q == 2)
            fields = {"coefficient", "std. error", ratio};
        else
            fields = {"coefficient", "std. error", ratio, "p-value"};
        // The delimiter goes before each field, which leaves an empty first cell above the
        // coefficient names.
        for (const char* f : fields) printf(text, "%c\"%s\"", d, f);
        text += "\n";
    } else if (rtf_format(prn)) {
        std::vector<const char*> labels{estimate ? "Estimate" : "Coefficient"};
        if (intervals) {
            labels.insert(labels.end(), {"Lower", "Upper"});
        } else if (q == 3) {
            labels.insert(labels.end(), {"tau", "Lower", "Upper"});
        } else {
            labels.push_back("Std. Error");
            if (!fifteen) labels.insert(labels.end(), {ratio, slope ? "Slope" : "p-value"});
        }
        // Each \cellx stop needs a cell in the row: four for intervals (name plus three), five for
        // slopes (name plus four) and six for the p-value layout, whose sixth is the blank cell
        // added after the labels.
        const char* row = intervals ? "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx1900\\cellx3300\\cellx4700"
                                      "\\cellx6100\n\\intbl"
                          : slope ? "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx1900\\cellx3300\\cellx4700"
                                    "\\cellx6100\\cellx8000\n\\intbl"
                                  : "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx1900\\cellx3300\\cellx4700"
                                    "\\cellx6100\\cellx7500\\cellx8000\n\\intbl";
        // This brace opens an RTF group that print_coeff_table_end closes, so the two calls must
        // be paired.
        text += "{";
        piece(text, row);
        printf(text, " \\qc {\\i %s}\\cell", " ");
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // In the slope layout the labels are coefficient, error, ratio and slope, so index 3
            // is the one that gets the superscript star.
            if (i == 3 && slope)
                printf(text, " \\qc {\\i %s{\\super *}}\\cell", labels[i]);
            else
                printf(text, " \\qc {\\i %s}\\cell", labels[i]);
        }
        if (!slope && !intervals) piece(text, " \\ql \\cell");
        piece(text, " \\intbl \\row\n");
    }
    return 0;
}

// Closes what alt_print_coeff_table_start opened: the RTF group gets its brace, plain and CSV
// tables a line end. The model may be null; it is needed just for the singularity warning of plain
// output.
void print_coeff_table_end(const VozazovStat_DIZO_model* pmod, const PRN* prn, std::string& text) {
    if (plain_format(prn) || csv_format(prn))
        text += " \n";
    else if (rtf_format(prn) && !tex_format(prn))
        piece(text, "}\n\n");
    if (pmod && plain_format(prn) && int_item(*pmod, "near-singular") != 0)
        printf(text, "%s\n\n", "Warning: data matrix close to singularity!");
}

// ---- Layout operations --------------------------------------------------------------------------------------

std::vector<std::vector<printval>> allocate_printvals(std::int64_t n, std::int64_t m) {
    // Negative sizes are taken as zero, since a negative count turned into an unsigned size would
    // ask for a huge allocation.
    return std::vector<std::vector<printval>>(at(std::max<std::int64_t>(n, 0)),
                                              std::vector<printval>(at(std::max<std::int64_t>(m, 0))));
}

// Trims the cell and measures it on both sides of the decimal separator, widening the column
// maxima passed in. The separator counts to the right: "-12.50" gives lw 3 and rw 3, while "120"
// or "NA" has rw 0 and so ends where the separators of other rows stand.
void get_number_dims(printval& val, std::int64_t* lmax, std::int64_t* rmax) {
    auto first = val.s.find_first_not_of(' ');
    // A cell of blanks keeps one blank, so it still has a width of 1.
    if (first == std::string::npos) first = val.s.empty() ? 0 : val.s.size() - 1;
    val.s.erase(0, first);
    while (val.s.size() > 1 && val.s.back() == ' ') val.s.pop_back();
    auto sep = val.s.find('.');
    // A comma is taken as the separator just when there is no point in the text.
    if (sep == std::string::npos) sep = val.s.find(',');
    if (sep == std::string::npos) {
        val.lw = char_len(val.s);
        val.rw = 0;
    } else {
        val.lw = char_len(std::string_view(val.s).substr(0, sep));
        val.rw = char_len(std::string_view(val.s).substr(sep));
    }
    if (lmax) *lmax = std::max(*lmax, val.lw);
    if (rmax) *rmax = std::max(*rmax, val.rw);
}

// Centres a heading in w characters; an odd spare blank goes to the right. A heading of 7 in a
// width of 12 gets 2 blanks before and 3 after.
void print_padded_head(std::string_view heading, std::int64_t w, std::string& text) {
    const std::int64_t h = char_len(heading);
    const std::int64_t before = (w - h) / 2;
    bufspace(before, text);
    piece(text, heading);
    bufspace(w - h - before, text);
}

// Places the separator at column lmax + addoff whatever the length of the number, and fills up to
// w. With w 9, lmax 3 and addoff 1, "-1.50" (lw 2, rw 3) gets 2 blanks on each side. The cell must
// have gone through get_number_dims first, or its widths don't match its text.
void print_padded_value(const printval& val, std::int64_t w, std::int64_t lmax, std::int64_t addoff,
                        std::string& text) {
    bufspace(lmax + addoff - val.lw, text);
    piece(text, val.s);
    bufspace(w - lmax - addoff - val.rw, text);
}

namespace {
std::int64_t table_width(std::int64_t namelen, std::int64_t ncols, std::span<const std::int64_t> w,
                         std::int64_t colsep) {
    std::int64_t total = namelen + ncols * colsep;
    for (std::int64_t j = 0; j < ncols; ++j) total += w[at(j)];
    return total;
}
}  // namespace

// Widens the gap between columns from 2 to 3 when the table stays under 66 characters; the added
// ncols is the one extra blank per column. A name width of 8 and four columns of 10 make 56, then
// 60, so the gap grows; with names of 18 it would be 70 and stays.
void figure_colsep(std::int64_t namelen, std::int64_t ncols, std::span<const std::int64_t> w, std::int64_t* colsep) {
    if (table_width(namelen, ncols, w, *colsep) + ncols < 66) *colsep = 3;
}

// Returns the number of dashes, which plain_print_coeffs hands on to print_coeff_separator as its
// n.
std::int64_t print_sep_row(std::int64_t namelen, std::int64_t ncols, std::span<const std::int64_t> w,
                           std::int64_t colsep, std::string& text) {
    const std::int64_t m = table_width(namelen, ncols, w, colsep);
    text += " \n";
    bufspace(2, text);
    text.append(at(std::max<std::int64_t>(m, 0)), '-');
    text += " \n";
    return m;
}

// The limits are strict: a p-value of exactly 0.05 gets one star and exactly 0.10 gets none.
void put_asts(double x, std::string& text) {
    if (x < 0.01)
        piece(text, " ***");
    else if (x < 0.05)
        piece(text, " **");
    else if (x < 0.10)
        piece(text, " *");
}

// Entries 0 to 3 are the standard columns and 4 to 6 their replacements: slope for column 3, lower
// and upper for columns 1 and 2. The order of the headings array is therefore fixed.
const char* get_col_heading(const std::array<const char*, 7>& headings, int j, bool slope, bool intervals) {
    if (slope && j == 3) return headings[4];
    if (intervals && j == 1) return headings[5];
    if (intervals && j == 2) return headings[6];
    return headings[at(j)];
}

std::string mn_logit_coeffsep(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                              std::int64_t k) {
    const auto yvals = roziv_model_get_matrix(&pmod, "yvals");
    const std::string name = roziv_model_get_depvar_name(pmod, dset);
    // The outcome value comes from row k of yvals, cut to an integer. Without such a row the block
    // number k itself stands in, so a title is produced either way.
    if (yvals && yvals->getRowDimension() > k && yvals->getColumnDimension() > 0)
        return fmt::sprintf("%s = %ld", name, static_cast<std::int64_t>(yvals->get(k, 0)));
    return fmt::sprintf("%s = %ld", name, k);
}

// The meaning of n depends on the format. In plain text n of 1 or more sets the title off with
// blank lines and 0 gives a simple indented line; in TeX it is the number of columns spanned; RTF
// and CSV ignore it. A null or empty s gives a separator without a title.
void print_coeff_separator(const std::string* s, std::int64_t n, const PRN* prn, std::string& text) {
    const bool hasText = s && !s->empty();
    if (plain_format(prn)) {
        if (hasText) {
            if (n >= 1) {
                printf(text, " %s \n  ", *s);
            } else {
                piece(text, "  ");
                piece(text, *s);
            }
            text += " \n";
        }
        if (n >= 1) text += " \n";
    } else if (tex_format(prn)) {
        if (hasText) {
            piece(text, "\\\\ [-8pt]\n");
            printf(text, "\\multicolumn{%ld}{c}{%s} \\\\[1ex]\n", n, *s);
        } else {
            piece(text, "\\\\ \n");
        }
    } else if (rtf_format(prn)) {
        piece(text, "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx8000\n\\intbl");
        if (hasText) printf(text, "\\qc %s", *s);
        piece(text, "\\cell\\intbl\\row\n");
    } else if (csv_format(prn)) {
        if (hasText)
            printf(text, "\n\"%s\"\n", *s);
        else
            text += " \n";
    }
}

// Like print_coeff_separator, but for a title at the left margin; plain_print_coeffs uses it for
// the equation names of a biprobit model.
void print_coeff_left_string(std::string_view s, const PRN* prn, std::string& text) {
    if (plain_format(prn)) {
        printf(text, " %s:\n", s);
    } else if (tex_format(prn)) {
        piece(text, "\\\\ [-8pt]\n");
        printf(text, "%s \\\\[1ex]\n", s);
    } else if (rtf_format(prn)) {
        piece(text, "\\trowd \\trqc \\trgaph30\\trleft-30\\trrh262\\cellx1900\\cellx3300\\cellx4700\\cellx6100"
                    "\\cellx7500\\cellx8000\n\\intbl");
        printf(text, "\\ql %s", s);
        piece(text, "\\cell\\intbl\\row\n");
    } else if (csv_format(prn)) {
        printf(text, "\n\"%s\"\n", s);
    }
}

// An offset enters a count model with its coefficient held at one, so its row shows 1.0 with no
// error, ratio or p-value. Widths and offsets are those of the first table column, which lines it
// up with the estimates.
void print_count_offset(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                        std::int64_t namelen, std::int64_t colsep, std::int64_t w, std::int64_t lmax,
                        std::int64_t addoff, const PRN*) {
    const std::int64_t v = int_item(pmod, "offset_var");
    if (v <= 0) return;
    std::string& text = out(pmod);
    const std::string name = fmt::sprintf("log(%s)", v < dset.v ? dset.name(v) : std::string());
    printf(text, "  %s  ", Utilities::padRight(name, namelen));
    const auto len = static_cast<std::int64_t>(name.size());
    // A name longer than the name column takes its excess out of the gap: 20 characters in a
    // column of 18 with a gap of 3 leave 1 blank, and the number keeps its place.
    bufspace(namelen < len ? colsep + namelen - len : colsep, text);
    printval one{fmt::sprintf("%.1f", 1.0), 1, 1, 1.0};
    print_padded_value(one, w, lmax, addoff, text);
    text += " \n";
}

// ---- The plain table ----------------------------------------------------------------------------------------

EngineError plain_print_coefficients(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                     const PRN* prn) {
    if (pmod.ncoeff <= 0 || pmod.coeff.empty()) return E_OK;
    // A quantile sequence is tested before the estimator code because it needs its own layout,
    // whichever command made the model.
    if (roziv_model_get_item(&pmod, "rq_sequence")) return print_rq_sequence(pmod, dset, prn);
    if (pmod.ci == CI_HIGH_PRECISION_OLS) return plain_print_mp_coeffs(pmod, dset, prn);
    return plain_print_coeffs(pmod, dset, prn);
}

namespace {

// Layout of the plain table by column: lmax and rmax are the widest parts left and right of the
// separator, w the final width, and addoff the shift that centres numbers under a wider heading.
struct PlainColumns {
    std::int64_t ncols = 4;
    std::array<std::int64_t, 4> lmax{}, rmax{}, w{}, addoff{};
};

// The p-value of a coefficient under the model's distribution.
double coefficient_pvalue(const VozazovStat_DIZO_model& pmod, double t, std::int64_t df) {
    return coeff_pval(report_distributions(pmod), pmod.ci, t, df);
}

}  // namespace

// Works in two passes. The first formats and measures every cell while the echo block is written;
// the second prints the table, since no column width is known before the last row has been
// measured.
EngineError plain_print_coeffs(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                               const PRN* prn) {
    std::vector<double> b(pmod.coeff), se(pmod.sderr);
    std::int64_t n = pmod.ncoeff;
    std::int64_t dfd = pmod.dfd;
    // These two models carry extra rows after the ordinary coefficients. The helpers get the local
    // copies, so the model itself is not changed, and k is the number of rows added; for AR the
    // degrees of freedom may change as well.
    if (pmod.ci == CI_AR || pmod.ci == CI_ARCH) {
        std::int64_t k = 0;
        const auto err =
            pmod.ci == CI_AR ? get_ar_data(pmod, &b, &se, &k, &dfd) : get_arch_data(pmod, &b, &se, &k);
        if (err) return err;
        n = pmod.ncoeff + k;
    }
    // Short vectors are filled with NA up to n, so the loops below can index every row; a missing
    // error then shows as NA.
    se.resize(std::max(se.size(), at(n)), NA);
    b.resize(std::max(b.size(), at(n)), NA);

    const auto intervalMatrix =
        pmod.ci == CI_LAD ? roziv_model_get_matrix(&pmod, "coeff_intervals") : nullptr;
    const bool intervals = intervalMatrix != nullptr;
    const bool slope = binary_choice(pmod) && !(pmod.opt & 0x8000);
    const auto* slopes = slope ? doubles_item(pmod, "slopes") : nullptr;
    PlainColumns cols;
    cols.ncols = intervals ? 3 : 4;
    std::array<const char*, 7> headings{"coefficient", "std. error", "t-ratio", "p-value", "slope", "lower", "upper"};
    if (use_zscore(&pmod)) headings[2] = "z";
    if (pmod.ci == CI_GMM || pmod.ci == CI_MLE || pmod.ci == CI_NLS) headings[0] = "estimate";

    // Names the one row whose p-value is read from the model's dfpval item instead of being
    // computed from the ratio. The -1 matches no row.
    const std::int64_t adfnum = pmod.aux == 9 || pmod.aux == 10 ? int_item(pmod, "dfnum") : -1;
    std::string septext;
    std::int64_t seppos = -1;
    bool hasSepText = false;
    // A separator stored in the model takes precedence. Otherwise AR and ARCH break before their
    // first added row and GARCH before its last parameters: a list count of 9 gives row 5. A
    // seppos of -1 means no break.
    if (roziv_model_get_coeff_separator(pmod, &septext, &seppos)) {
        hasSepText = true;
    } else if (pmod.ci == CI_AR || pmod.ci == CI_ARCH) {
        seppos = pmod.ncoeff;
    } else if (pmod.ci == CI_GARCH && count(pmod.list) > 4) {
        seppos = count(pmod.list) - 4;
    }
    const std::int64_t cblock =
        pmod.ci == CI_LOGIT && int_item(pmod, "multinom") ? int_item(pmod, "cblock") : 0;

    auto vals = allocate_printvals(n, cols.ncols);
    std::vector<std::string> names(at(n));
    std::int64_t namelen = 0;
    std::string& text = out(pmod);
    text += "All estimated statistics\n";
    // Formats a cell and updates its column's maxima in one step. The call also writes to the echo
    // block, so the order of calls below is the order of the echoed numbers.
    auto format = [&](printval& cell, double x, int digits, int j, double unit = 1.0) {
        cell.x = x;
        cell.s = roziv_sprint_fullwidth_double(pmod, x, digits, prn, unit);
        get_number_dims(cell, &cols.lmax[at(j)], &cols.rmax[at(j)]);
    };
    for (std::int64_t i = 0; i < n; ++i) {
        // A missing or infinite estimate stops the table; echo lines of the rows before it have
        // been written by then.
        if (na(b[at(i)]) || !std::isfinite(b[at(i)])) return E_NAN;
        names[at(i)] = roziv_model_get_param_name(&pmod, &dset, i);
        namelen = std::max(namelen, char_len(names[at(i)]));
        double t = NA, p = NA;
        const double sei = se[at(i)];
        // Without a positive standard error there is no ratio, so t and p keep NA and their cells
        // say so.
        if (!na(sei) && sei > 0) {
            t = b[at(i)] / sei;
            // In the slope layout p carries the slope from the model's slopes item, which is why
            // it is later printed with 6 digits and gets no stars.
            if (slope)
                p = slopes && at(i) < slopes->size() ? (*slopes)[at(i)] : coefficient_pvalue(pmod, t, dfd);
            else if (i == adfnum)
                p = double_item(pmod, "dfpval");
            else if (!intervals)
                p = coefficient_pvalue(pmod, t, dfd);
        }
        auto& row = vals[at(i)];
        const bool sigmaRow = pmod.ci == CI_DURATION && names[at(i)] == "sigma";
        // Estimate, error, limits and slope share this unit, so noise is judged on one scale
        // across the row; the ratio keeps the default of 1.0.
        const double unit = coefficient_unit(b[at(i)], sei);
        format(row[0], b[at(i)], 6, 0, unit);
        if (intervals) {
            format(row[1], intervalMatrix->get(i, 0), 6, 1, unit);
            format(row[2], intervalMatrix->get(i, 1), 6, 2, unit);
        } else {
            format(row[1], sei, 6, 1, unit);
            if (!sigmaRow) format(row[2], t, 4, 2);
            const bool constant = i + 1 < count(pmod.list) && pmod.list[at(i + 1)] == 0;
            // A slope has no meaning for the constant, and the sigma of a duration model is not
            // tested against zero, so their last cell stays blank.
            if (sigmaRow || (slope && constant)) {
                // an empty cell
            } else {
                format(row[3], p, slope ? 6 : -4, 3, slope ? unit : 1.0);
            }
        }
        text += "\n";
    }
    text += "===============================\n\n";

    // The name column is kept between 8 and 18 characters so that one long name can't push the
    // numbers off the page.
    namelen = std::clamp<std::int64_t>(namelen, 8, 18);
    for (std::int64_t j = 0; j < cols.ncols; ++j) {
        auto& w = cols.w[at(j)];
        w = cols.lmax[at(j)] + cols.rmax[at(j)];
        const std::int64_t h = char_len(get_col_heading(headings, static_cast<int>(j), slope, intervals));
        // A heading wider than its numbers sets the width: "coefficient" has 11 characters, so
        // numbers of width 7 move right by 2 and the column becomes 11 wide.
        if (h > w) {
            cols.addoff[at(j)] = (h - w) / 2;
            w = h;
        }
    }
    std::int64_t colsep = 2;
    figure_colsep(namelen, cols.ncols, cols.w, &colsep);

    bufspace(namelen + colsep + 2, text);
    for (std::int64_t j = 0; j < cols.ncols; ++j) {
        if (j > 0) bufspace(colsep, text);
        print_padded_head(get_col_heading(headings, static_cast<int>(j), slope, intervals), cols.w[at(j)], text);
    }
    const std::int64_t m = print_sep_row(namelen, cols.ncols, cols.w, colsep, text);
    // The first equation is named above the first row, the second where the loop reaches seppos.
    if (pmod.ci == CI_BIPROBIT) print_coeff_left_string(roziv_model_get_depvar_name(pmod, dset), prn, text);

    for (std::int64_t i = 0; i < n; ++i) {
        // A separator goes above row i, before its name is printed. Multinomial blocks start at
        // multiples of cblock, row 0 included: with cblock 3, row 0 is titled with outcome row 1
        // of yvals and row 3 with outcome row 2.
        if (i == seppos) {
            if (pmod.ci == CI_BIPROBIT) {
                text += " \n";
                print_coeff_left_string(septext, prn, text);
            } else {
                print_coeff_separator(hasSepText ? &septext : nullptr, m, prn, text);
            }
        } else if (cblock > 0 && i % cblock == 0) {
            const std::string block = mn_logit_coeffsep(pmod, dset, i / cblock + 1);
            print_coeff_separator(&block, 0, prn, text);
        }
        printf(text, "  %s  ", Utilities::padRight(maybe_trim_varname(names[at(i)]), namelen));
        bufspace(colsep, text);
        const auto& row = vals[at(i)];
        for (std::int64_t j = 0; j < cols.ncols; ++j) {
            if (j > 0) bufspace(colsep, text);
            print_padded_value(row[at(j)], cols.w[at(j)], cols.lmax[at(j)], cols.addoff[at(j)], text);
        }
        const auto& last = row[at(cols.ncols - 1)];
        // Stars need a p-value in the last column, which holds a slope or an upper limit in the
        // other two layouts.
        if (!slope && !intervals && !na(last.x)) put_asts(last.x, text);
        text += " \n";
    }
    if (pmod.ci == CI_POISSON || pmod.ci == CI_NEGBIN)
        print_count_offset(pmod, dset, namelen, colsep, cols.w[0], cols.lmax[0], cols.addoff[0], prn);
    if (pmod.ci == CI_AR) print_ar_sum(pmod, prn);
    return E_OK;
}

}  // namespace norvatek
