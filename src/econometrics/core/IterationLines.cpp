/*
 * Builds the report text of iterative estimators and numbers in TeX form. print_iter_info writes
 * the header and criterion, then passes each parameter and gradient to print_iter_val, which pads
 * the columns and breaks the lines. tex_sprint_double goes through tex_sprint_double_digits, which
 * zeroes noise before it formats and hands exponents to tex_modify_exponent. The newline member
 * appends to the shared results text and uses its PRN only to choose the TeX, RTF or plain form.
 */
#include "econometrics/core/IterationLines.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "platform/CFormat.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {

void print_iter_val(double x, std::int64_t i, std::int64_t k, std::string& out) {
    out += na(x) ? fmt::sprintf("%-12s", "NA") : c_format("%#12.5g", x);
    // With k = 12 a break follows i = 5 but not i = 11, so the last value leaves no empty indented
    // line behind it.
    if (i != 0 && i % 6 == 5 && i < k - 1) out += fmt::sprintf("\n%12s", " ");
}

void print_iter_info(std::int64_t iter, double crit, int type, std::int64_t k, const double* b, const double* g,
                     double sl, std::string& out) {
    if (type == C_GMM) crit = -crit;
    out += iter < 0 ? std::string("\n--- FINAL VALUES: \n") : fmt::sprintf("%s %ld: ", "Iteration", iter);
    const char* name = type == C_LOGLIK ? "loglikelihood" : (type == C_GMM ? "GMM criterion" : "Criterion");
    // For GMM crit was negated above, so an NA may arrive with its sign flipped; both signs are
    // tested.
    out += na(crit) || na(-crit) ? fmt::sprintf("%s = NA", name) : fmt::sprintf("%s = %s", name, c_format("%#.12g", crit));
    if (sl > 0.0 && !na(sl)) out += fmt::sprintf(" (steplength = %g)", sl);
    out += "\n";
    if (b) {
        out += "Parameters: ";
        for (std::int64_t i = 0; i < k; ++i) print_iter_val(b[i], i, k, out);
        out += "\n";
    }
    if (g) {
        out += "Gradients:  ";
        double sum = 0.0;
        for (std::int64_t i = 0; i < k; ++i) {
            print_iter_val(g[i], i, k, out);
            // With b = {2, 1} and g = {0.5, 1} the norm is sqrt((1 + 1) / 2) = 1; without b every
            // term is 0.
            sum += std::fabs((b ? b[i] : 0.0) * g[i]);
        }
        out += fmt::sprintf(" (%s %.2e)\n", "norm", std::sqrt(sum / static_cast<double>(k)));
        if (iter >= 0) out += "\n";
    }
}

// Rewrites in place: 1.5e-07 becomes 1.5\textrm{e--07}, and text without an 'e' stays as it is.
std::string& tex_modify_exponent(std::string& text) {
    const auto e = text.find('e');
    if (e == std::string::npos) return text;
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
    text = text.substr(0, e) + fmt::sprintf("\\textrm{e%s%s}", negative ? "--" : "+", exponent);
    return text;
}

std::string tex_sprint_double_digits(double x, int digits, double unit) {
    if (na(x)) return " ";
    x = without_noise(x, unit);
    std::string text = x < 0.0 ? "$-$" + c_format("%#.*g", std::max(digits, 0), std::fabs(x))
                                   : c_format("%#.*g", std::max(digits, 0), x);
    if (text.find('e') != std::string::npos) tex_modify_exponent(text);
    return text;
}

std::string tex_sprint_double(double x, double unit) { return tex_sprint_double_digits(x, 6, unit); }

void VozazovStat_DIZO_utils::roziv_prn_newline(const PRN* prn) {
    if (tex_format(prn))
        *outputResults += "\\\\\n";
    else if (rtf_format(prn))
        *outputResults += "\\par\n";
    else
        *outputResults += "\n";
}

}  // namespace norvatek
