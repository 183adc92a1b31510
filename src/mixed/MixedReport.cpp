/*
 * Formats the results of a fitted mixed-effects model as plain text: fixed effects, z-values with
 * standard errors, covariance matrices and per-unit random effects. Two report functions share the
 * small helpers for matrix access, label lookup and row printing. One appends to a string the
 * caller owns and names units by label; the other builds its own string and hands it to the
 * context in a single call at the end. Neither estimates anything: apart from z-values and square
 * roots, the numbers are printed as passed in.
 */
#include "mixed/MixedReport.h"

#include <fmt/printf.h>

#include <cmath>

namespace norvatek::mixedfit {

namespace {

// Column-major access: ld is the distance between the starts of neighbouring columns, so with ld =
// 3, row 1 of column 2 is a[7]. No bounds are checked.
double elementAt(const double* a, Int ld, Int i, Int j) { return a[i + j * ld]; }

// A label list shorter than the model yields empty text instead of an out-of-range read. Only the
// upper end is tested, so k must not be negative.
std::string nameOf(const std::vector<std::string>& names, Int k) {
    return k < static_cast<Int>(names.size()) ? names[static_cast<std::size_t>(k)] : std::string();
}

// z-value of a fixed effect: beta / se whenever the variance is positive.
double zValue(double beta, double variance) { return variance > 0.0 ? beta / std::sqrt(variance) : 0.0; }

// Rows of an n x n matrix: the first element with `first`, the others with `rest`, then a line end.
void rows(std::string& out, const double* a, Int ld, Int n, const char* first, const char* rest) {
    // With n = 0 nothing is printed. Column 0 is handled apart from the loop so that separators
    // can differ. ld may exceed n, which prints just the upper left n x n block of a larger
    // matrix.
    for (Int r = 0; r < n; ++r) {
        out += fmt::sprintf(first, elementAt(a, ld, r, 0));
        for (Int c = 1; c < n; ++c) out += fmt::sprintf(rest, elementAt(a, ld, r, c));
        out += "\n";
    }
}

}  // namespace

// Appends to out without clearing it, so earlier text stays in front. beta needs p values, and
// varb and pmat are packed q x q and p x p matrices.
void final_report(const FitLib& context, Int q, Int p, Int m, Int ncol, const double* varb, double sigsqr,
                  const double* beta, const double* bmat, const double* hinv, const double* pmat, Int nr,
                  const std::vector<std::string>& labels, std::string& out) {
    const auto& fixed = context.fixedLabels;
    const auto& random = context.randomLabels;
    out += " ";
    out += " ";
    out += " FINAL PARAMETER ESTIMATES \n";
    out += " ======================== \n";
    out += fmt::sprintf(" Mixed Effects Model for: %s\n", context.responseName);
    // The width counts tabs as single characters: this nine-character text gets eleven blanks in
    // front. Longer text is never cut.
    out += fmt::sprintf("%20s", "Effect \t\t");
    out += fmt::sprintf("* \t %20s", "\tEstimate\n");
    out += fmt::sprintf("%20s", "=========\t");
    out += fmt::sprintf("%20s", "\t=========\n");
    for (Int k = 0; k < p; ++k) out += fmt::sprintf("%20s \t\t * \t %f\n", nameOf(fixed, k), beta[k]);

    out += "\n\nAsymptotic z-values for testing fixed effects\n";
    out += "+++++++++++++++++++++++++++++++++++++++++++++\n";
    out += "  Effect            * \t\t  Estimate \t\t Standard Error\n";
    out += "+++++++++++          +++++++++++++\n";
    for (Int k = 0; k < p; ++k) {
        // The diagonal of pmat holds the variance of each beta. With beta = 1.5 and variance 0.25
        // the row shows 3.000000 and 0.500000.
        const double v = elementAt(pmat, p, k, k);
        out += fmt::sprintf("%20s               * \t\t %f \t\t %f\n", nameOf(fixed, k), zValue(beta[k], v),
                            std::sqrt(v));
    }

    out += "===========================================\n";
    out += " random effects variance/covariance matrix \n";
    out += " (sigma squared * D) \n";
    out += "+++++++++++++++++++++++++++++++++++++++++++\n";
    for (Int j = 0; j < q; ++j) out += fmt::sprintf("%s \t", nameOf(random, j));
    out += "\n";
    // sigsqr is not applied here, so varb must already be on the scale the heading names.
    rows(out, varb, q, q, "%f", "\t %f");

    out += "================================================\n";
    out += "\n\n";
    out += "  Conditional variance of observations (sigma squared)\n";
    out += "--conditional on known effects:\n";
    out += fmt::sprintf(" %f \n\n", sigsqr);
    out += "===============================================\n";
    out += "  Conditional variance  and correlation of beta--";
    out += "  conditional on known variance components\n";
    out += "++++Covariance above and Correlation below diagonal++++\n";
    out += "+++++++++++++++++++++++++++++++++++++++++++++\n";
    // Nothing is converted to correlations here; pmat must arrive with the mixed layout the
    // heading describes.
    rows(out, pmat, p, p, "%f ", " %f");
    out += "\n\n";

    // hinv is read only when nr is nonzero. Its columns are ncol apart although p of them are
    // printed: with ncol = 5, element (1, 1) is hinv[6].
    if (nr != 0) {
        out += " Upper left submatrix of the inverse Hessian\n";
        out += " (estimate of unconditional var/cov. matrix for beta. \n";
        out += " ++covariance above  and correlation below diagonal+++\n";
        out += "++++++++++++++++++++++++++++++++++++++++++++++\n";
        rows(out, hinv, ncol, p, "%f ", "% f");
    }

    // A single unit gets no random-effects section, and bmat and labels are then not read.
    if (m >= 2) {
        out += "\n";
        out += " Bayesian estimates of random effects, b_i;  i = 1,..,M, with M being the number of individuals or "
               "level 1 micro units\n";
        out += "    (row number i contains b_i)\n";
        out += fmt::sprintf("%40s", "++++++++++++++++++++++++++++++++++++++++++++\n");
        out += fmt::sprintf("%40s", "Individual( or Unit, including units derived from nested effects) \t Level 1 "
                                    "Micro-Unit \t Estimate \t \n");
        out += "Micro-Unit\t";
        for (Int j = 0; j < q; ++j) out += fmt::sprintf("%s   ", nameOf(random, j));
        out += fmt::sprintf("\n\t\t\t\t%20s", "+++++++++++++++++++++++++++\n");
        for (Int i = 1; i <= m; ++i) {
            out += fmt::sprintf("%3ld \t %8s \t ", static_cast<long>(i), nameOf(labels, i - 1));
            out += "\t";
            // Column i - 1 of bmat holds the q effects of unit i; with q = 2, the second effect of
            // unit 3 is bmat[5].
            for (Int j = 0; j < q; ++j) out += fmt::sprintf("%10.3f", elementAt(bmat, q, j, i - 1));
            out += "\n";
        }
    }
    out += "\n\n";
}

// The context is not const because the finished text is appended to it. Units are identified by
// number and by their value in v, not by a label.
void final_report_numbered(FitLib& context, Int q, Int p, Int m, Int ncol, const double* varb, double sigsqr,
                           const double* beta, const double* bmat, const double* hinv, const double* pmat, Int nr,
                           const double* v, const double* pairs) {
    const auto& fixed = context.fixedLabels;
    const auto& random = context.randomLabels;
    std::string out = " ";
    out += " FINAL PARAMETER ESTIMATES \n";
    out += " fixed effects (beta):\n";
    out += "Effect  \t Estimate\n";
    for (Int k = 0; k < p; ++k) out += fmt::sprintf("%s \t * \t %f\n", nameOf(fixed, k), beta[k]);
    out += "Asymptotic z-values for testing  fixed effects=0\n";
    out += "+++++++++++++++++++++++++++++++++++++++++++++++\n";
    out += "Effect \t   \t Estimate\t Standard Error";
    for (Int k = 0; k < p; ++k) {
        const double var = elementAt(pmat, p, k, k);
        out += fmt::sprintf("%s  \t * \t %f    \t %f\n", nameOf(fixed, k), zValue(beta[k], var), std::sqrt(var));
    }
    out += " random effects variance/covariance matrix \n";
    out += " (sigma squared * D)\n";
    for (Int j = 0; j < q; ++j) out += fmt::sprintf("%s \t", nameOf(random, j));
    out += "\n";
    rows(out, varb, q, q, "%f ", "\t %f");
    out += "  Conditional variance of observations (sigma squared)\n";
    out += "  conditional on known effects\n";
    out += fmt::sprintf(" %f \n", sigsqr);
    out += "  conditional variance of beta\n";
    out += "  conditional on known variance components\n";
    rows(out, pmat, p, p, "%f ", "% f");
    if (nr != 0) {
        out += " upper left submatrix of the inverse Hessian\n";
        out += " (estimate of unconditional var/cov. matrix for beta:\n";
        rows(out, hinv, ncol, p, "%f ", "% f");
    }
    out += " Bayesian estimates of random effects, b sub i;  i = 1,..,M\n";
    out += "    (row number i contains b sub i)\n";
    for (Int j = 0; j < q; ++j) out += fmt::sprintf("%s \t", nameOf(random, j));
    out += "\n";
    // Unlike the labelled report, this section has no minimum for m; with m = 0 only the headings
    // appear.
    for (Int i = 1; i <= m; ++i) {
        // pairs interleaves two values per unit, so it needs 2 * m entries: unit 3 uses pairs[4]
        // and pairs[5].
        out += fmt::sprintf("%ld \t %f \t %f \t %f\n", static_cast<long>(i), v[i - 1], pairs[2 * (i - 1)],
                            pairs[2 * (i - 1) + 1]);
        for (Int j = 0; j < q; ++j) out += fmt::sprintf("%f \t", elementAt(bmat, q, j, i - 1));
        out += "\n";
    }
    out += "\n";
    // Appending once at the end means that an exception during formatting leaves the context
    // without a partial report.
    context.append(out);
}

}  // namespace norvatek::mixedfit
