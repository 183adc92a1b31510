// Tests attached to a model: records, de-duplication and printing.

#include <fmt/printf.h>

#include <cmath>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {
namespace {

// descrip may hold one "%s" slot, which the heading printer fills in. A null H0 means the test
// prints no null hypothesis line.
struct TestKind {
    std::int64_t type;
    const char* descrip;
    const char* H0;
};

// The rows are found by their type value, not by position, so their order is free. The type values
// must stay unique, because the search stops at the first match.
constexpr TestKind kTestKinds[] = {
    {0, "Test for addition of variables", "parameters are zero for the variables"},
    {1, "Test for ARCH of order %s", "no ARCH effect is present"},
    {2, "LM test for autocorrelation up to order %s", "no autocorrelation"},
    {3, "Chow test for structural break at observation %s", "no structural break"},
    {21, "Chow test for structural difference with respect to %s", "no structural difference"},
    {4, "CUSUM test for parameter stability", "no change in parameters"},
    {5, "QLR test for structural break", "no structural break"},
    {6, "Likelihood ratio test for groupwise heteroskedasticity", "the units have a common error variance"},
    {7, "Non-linearity test (logs)", "relationship is linear"},
    {8, "Test for normality of residual", "error is normally distributed"},
    {9, "Test for omission of variables", "parameters are zero for the variables"},
    {10, "RESET test for specification", "specification is adequate"},
    {11, "Non-linearity test (squares)", "relationship is linear"},
    {12, "White's test for heteroskedasticity", "heteroskedasticity not present"},
    {20, "Breusch-Pagan test for heteroskedasticity", "heteroskedasticity not present"},
    {13, "Sargan over-identification test", "all instruments are valid"},
    {14, "Hausman test", "OLS estimates are consistent"},
    {15, "Hausman test", "GLS estimates are consistent"},
    {16, "Test for differing group intercepts", "The groups have a common intercept"},
    {17, "Breusch-Pagan test", "Variance of the unit-specific error = 0"},
    {18, "Wald test for joint significance of time dummies", nullptr},
    {19, "Pesaran-Taylor test for heteroskedasticity", "heteroskedasticity not present"},
    {22, "Test of common factor restriction", "restriction is acceptable"},
    {23, "Test of independence", "rho = 0"},
    {24, "LR test for rho = 0", nullptr},
};

// Returns a pointer into the static table, so it stays valid for the whole run. An unknown type
// gives null, and callers must check for that.
const TestKind* kindOf(std::int64_t type) {
    for (const auto& kind : kTestKinds)
        if (kind.type == type) return &kind;
    return nullptr;
}

// An empty result tells the printer to leave out the p-value line. "NA" is used when the statistic
// exists but its p-value does not.
std::string plainPvalue(const ModelTest_& test) {
    if (na(test.value)) return {};
    return na(test.pvalue) ? std::string("NA") : fmt::sprintf("%g", test.pvalue);
}

}  // namespace

// Only the type is filled in here. The caller must also set teststat before attaching the record,
// since maybe_add_test_to_model drops a record whose teststat is 0.
ModelTest_ model_test_new(std::int64_t type) {
    ModelTest_ test;
    test.type = type;
    return test;
}

// Compares by relative difference, dividing by the lesser of the two numbers. If one of them is
// zero, the absolute size of the other is used instead, which avoids dividing by zero and makes
// two zeros equal.
int testvals_differ(double x, double y) {
    double reldiff;
    if (x == 0.0)
        reldiff = std::fabs(y);
    else if (y == 0.0)
        reldiff = std::fabs(x);
    else if (x > y)
        reldiff = std::fabs((x - y) / y);
    else
        reldiff = std::fabs((y - x) / x);
    // For 2 and 2.000000001 the ratio is 5e-10, so they differ. For 2 and 2.00000000001 it is
    // 5e-12, so they count as equal.
    return reldiff > 1.0e-10 ? 1 : 0;
}

// Two absent parameters are equal, and one present against one absent differs. After the first
// check both sides are in the same state, so testing s alone is enough before both are
// dereferenced.
int test_params_differ(const std::optional<std::string>& s, const std::optional<std::string>& t) {
    if (s.has_value() != t.has_value()) return 1;
    return s && *s != *t ? 1 : 0;
}

// Identity rests on type, order, teststat, param and value. Records that differ only in p-value,
// degrees of freedom or opt count as the same test.
int model_tests_differ(const ModelTest_& a, const ModelTest_& b) {
    if (a.type != b.type || a.order != b.order || a.teststat != b.teststat) return 1;
    if (test_params_differ(a.param, b.param)) return 1;
    return testvals_differ(a.value, b.value);
}

// Works on a copy, so the caller's record keeps its param as it was. The return value is 0 on
// every path, which maybe_add_test_to_model reads as success.
int real_add_test_to_model(VozazovStat_DIZO_model& model, const ModelTest_& test) {
    ModelTest_ copy = test;
    if (copy.param && copy.param->empty()) copy.param.reset();
    model.tests.push_back(std::move(copy));
    return 0;
}

// Returns 1 when the record was attached, and 0 when it has no statistic kind or an equal one is
// already on the model. The earlier record is kept in that case, not replaced.
int maybe_add_test_to_model(VozazovStat_DIZO_model& model, const ModelTest_& test) {
    if (test.teststat == 0) return 0;
    for (const auto& attached : model.tests)
        if (!model_tests_differ(attached, test)) return 0;
    return real_add_test_to_model(model, test) == 0 ? 1 : 0;
}

void roziv_model_destroy_tests(VozazovStat_DIZO_model& model) { model.tests.clear(); }

// The teststat code, not the test type, picks the wording. A code without a case gives an empty
// string, and the TeX forms put the symbol in math mode.
std::string get_test_stat_string(const ModelTest_& test, const PRN* prn) {
    const bool tex = tex_format(prn);
    switch (test.teststat) {
    case 1:
        // The 2 degrees of freedom are part of the text here and dfn is not read. This fits
        // roziv_model_add_normality_test, which pairs teststat 1 with dfn 2.
        return tex ? fmt::sprintf("$\\chi^2(2)$ = %g", test.value) : fmt::sprintf("%s(2) = %g", "Chi-square", test.value);
    case 2:
        return fmt::sprintf("LM = %g", test.value);
    case 3:
    case 6:
        return tex ? fmt::sprintf("$F(%ld, %ld)$ = %g", test.dfn, test.dfd, test.value)
                   : fmt::sprintf("F(%ld, %ld) = %g", test.dfn, test.dfd, test.value);
    case 4:
        return fmt::sprintf("LMF = %g", test.value);
    case 5:
        return tex ? fmt::sprintf("Harvey--Collier $t(%ld)$ = %g", test.dfn, test.value)
                   : fmt::sprintf("Harvey-Collier t(%ld) = %g", test.dfn, test.value);
    case 9: {
        // param is optional, so an absent one prints as empty text instead of being dereferenced.
        const std::string param = test.param.value_or("");
        return tex ? fmt::sprintf("max $\\chi^2(%ld)$ = %g (%s)", test.dfn, test.value, param)
                   : fmt::sprintf("chi-square(%ld) = %g at observation %s", test.dfn, test.value, param);
    }
    case 10:
        return tex ? fmt::sprintf("$z$ = %g", test.value) : fmt::sprintf("z = %g", test.value);
    case 7:
    case 8:
    case 11:
        // A statistic that could not be computed still gets a line, marked as failed. No p-value
        // follows it, since get_test_pval_string returns an empty string for these codes when the
        // value is NA.
        if (na(test.value))
            return tex ? fmt::sprintf("$\\chi^2(%ld)$ = NA (%s)", test.dfn, "failed")
                       : fmt::sprintf("%s(%ld) = NA (%s)", "Chi-square", test.dfn, "failed");
        return tex ? fmt::sprintf("$\\chi^2(%ld)$ = %g", test.dfn, test.value)
                   : fmt::sprintf("%s(%ld) = %g", "Chi-square", test.dfn, test.value);
    default:
        return {};
    }
}

// Some codes give a bare number and others a full probability statement: teststat 3 with dfn 2,
// dfd 30, value 4.5 and p-value 0.02 gives "P(F(2, 30) > 4.5) = 0.02". Code 11 has no case here,
// so its empty result lets the printer fall back to a critical value.
std::string get_test_pval_string(const ModelTest_& test, const PRN* prn) {
    const bool tex = tex_format(prn);
    switch (test.teststat) {
    case 1:
    case 7:
    case 8:
    case 9:
    case 10:
        return plainPvalue(test);
    case 2:
        return tex ? fmt::sprintf("$P$($\\chi^2(%ld) >$ %g) = %g", test.dfn, test.value, test.pvalue)
                   : fmt::sprintf("P(%s(%ld) > %g) = %g", "Chi-square", test.dfn, test.value, test.pvalue);
    case 3:
    case 6:
        return tex ? fmt::sprintf("$P$($F(%ld, %ld) >$ %g) = %g", test.dfn, test.dfd, test.value, test.pvalue)
                   : fmt::sprintf("P(F(%ld, %ld) > %g) = %g", test.dfn, test.dfd, test.value, test.pvalue);
    // The statistic is labelled LMF in get_test_stat_string, but its p-value is stated against an
    // F distribution with dfn and dfd.
    case 4:
        return tex ? fmt::sprintf("$P$($F(%ld, %ld) >$ %g) = %g", test.dfn, test.dfd, test.value, test.pvalue)
                   : fmt::sprintf("P(F(%ld,%ld) > %g) = %g", test.dfn, test.dfd, test.value, test.pvalue);
    case 5:
        return tex ? fmt::sprintf("$P$($t_{%ld} >$ %g) = %g", test.dfn, test.value, test.pvalue)
                   : fmt::sprintf("P(t(%ld) > %g) = %g", test.dfn, test.value, test.pvalue);
    default:
        return {};
    }
}

// Returns 0 even when an equal test was already attached, because the result of
// maybe_add_test_to_model is not passed on.
int VozazovStat_DIZO_modelling::roziv_model_add_normality_test(VozazovStat_DIZO_model& model, double X2) const {
    ModelTest_ test = model_test_new(8);
    test.teststat = 1;
    test.dfn = 2;
    test.value = X2;
    // The first argument must agree with dfn above and with the "(2)" that is printed for teststat
    // 1.
    test.pvalue = utils->zoridStat().chisq_cdf_comp(2, X2);
    maybe_add_test_to_model(model, test);
    return 0;
}

// Uses the first record of type 8, recording its numbers before printing it. If the model has
// none, nothing is recorded or printed and E_STAT_NOT_AVAILABLE is returned.
EngineError VozazovStat_DIZO_modelling::roziv_model_get_normality_test(const VozazovStat_DIZO_model& model,
                                                                       const PRN* prn) {
    for (std::int64_t i = 0; i < model.ntests(); ++i) {
        const auto& test = model.tests[static_cast<std::size_t>(i)];
        if (test.type != 8) continue;
        utils->record_test_result(test.value, test.pvalue, "Normality");
        roziv_model_test_print(model, i, prn);
        return E_OK;
    }
    return E_STAT_NOT_AVAILABLE;
}

// An index out of range is ignored silently. roziv_model_print_last_test depends on this, as it
// passes -1 for a model without tests.
void VozazovStat_DIZO_modelling::roziv_model_test_print(const VozazovStat_DIZO_model& model, std::int64_t i,
                                                        const PRN* prn) {
    if (i >= 0 && i < model.ntests()) roziv_model_test_print_direct(model.tests[static_cast<std::size_t>(i)], 1, prn);
}

void VozazovStat_DIZO_modelling::roziv_model_print_last_test(const VozazovStat_DIZO_model& model, const PRN* prn) {
    roziv_model_test_print(model, model.ntests() - 1, prn);
}

// The meaning of an opt bit depends on the test type: 0x20000 marks the robust variant for type 20
// but squares only for type 10. At most one note is added, so for type 10 the bit 0x20000 wins
// over 0x4.
void VozazovStat_DIZO_modelling::print_test_opt(const ModelTest_& test, const PRN*) {
    std::string& out = *outputResults;
    if (test.type == 20 && (test.opt & 0x20000))
        out += fmt::sprintf(" (%s)", "robust variant");
    else if (test.type == 12 && (test.opt & 0x800000))
        out += fmt::sprintf(" (%s)", "squares only");
    else if (test.type == 10 && (test.opt & 0x20000))
        out += " squares only";
    else if (test.type == 10 && (test.opt & 0x4))
        out += fmt::sprintf(" (%s)", "cubes only");
}

// Returns 1 and prints nothing for a type missing from the table, otherwise 0.
int VozazovStat_DIZO_modelling::roziv_test_print_heading(const ModelTest_& test, const PRN* prn) {
    const auto* kind = kindOf(test.type);
    if (!kind) return 1;
    // Type 6 covers two tests that share a null hypothesis, and teststat 8 selects the wording of
    // the second.
    const char* descrip = test.type == 6 && test.teststat == 8 ? "Distribution free Wald test for heteroskedasticity"
                                                                : kind->descrip;
    std::optional<std::string> value;
    // A positive order takes precedence over param, and param is used only for the two Chow tests.
    // With type 2 and order 4 the heading ends in "up to order 4".
    if (test.order > 0)
        value = fmt::format("{}", test.order);
    else if ((test.type == 3 || test.type == 21) && test.param)
        value = *test.param;
    const std::string text(descrip);
    const auto slot = text.find("%s");
    // The slot is filled by cutting the text around it, so the description never serves as a
    // format string. The 2 skips the characters of "%s".
    if (value && slot != std::string::npos)
        *outputResults += text.substr(0, slot) + *value + text.substr(slot + 2);
    else
        *outputResults += text;
    if (test.opt != 0) print_test_opt(test, prn);
    return 0;
}

// Prints the names held in param, which are separated by single spaces. In plain format "x1 x2"
// becomes two indented lines, one per name. Returns 1 with no output if there are no names or the
// format is not plain, TeX or RTF.
int VozazovStat_DIZO_modelling::print_add_omit_varnames(const ModelTest_& test, const PRN* prn) {
    if (!test.param || test.param->empty()) return 1;
    const char* sep = plain_format(prn) ? "\n    " : tex_format(prn) ? "\\\\\n \\qquad " : rtf_format(prn) ? "\\par\n    " : nullptr;
    if (!sep) return 1;
    std::string& out = *outputResults;
    out += sep;
    for (char c : *test.param) {
        if (c == ' ')
            out += sep;
        else
            out += c;
    }
    return 0;
}

// Returns early for an unknown type or a null H0, and then the dash and the variable names are
// left out too.
void VozazovStat_DIZO_modelling::roziv_test_print_h_0(const ModelTest_& test, int heading, const PRN* prn) {
    const auto* kind = kindOf(test.type);
    if (!kind || !kind->H0) return;
    std::string& out = *outputResults;
    const std::string h0(kind->H0);
    // The dash joins this text to the heading already written, so it is added only when there was
    // one.
    if (heading) out += tex_format(prn) ? " --" : " -";
    if (plain_format(prn)) {
        out += fmt::sprintf("\n  %s: ", "Null hypothesis") + fmt::sprintf(" %s", h0);
    } else if (tex_format(prn)) {
        out += fmt::sprintf("\\\\\n\\quad %s: ", "Null hypothesis");
        // The match is on the exact table text, so a change to the wording of that row would lose
        // the Greek letter in TeX.
        out += h0 == "rho = 0" ? std::string("$\\rho = 0$") : fmt::sprintf(" %s", h0);
    } else if (rtf_format(prn)) {
        out += fmt::sprintf("\\par\n %s: ", "Null hypothesis") + fmt::sprintf(" %s", h0);
    }
    // For these two types the hypothesis ends in "for the variables", and the names complete the
    // sentence.
    if (test.type == 0 || test.type == 9) print_add_omit_varnames(test, prn);
}

// Appends heading, null hypothesis, statistic and then p-value or critical value to outputResults.
// The pieces must stay in this order, because each supplies the line breaks that the next one
// expects.
void VozazovStat_DIZO_modelling::roziv_model_test_print_direct(const ModelTest_& test, int heading, const PRN* prn) {
    std::string& out = *outputResults;
    if (rtf_format(prn)) out += "\\par \\ql ";
    if (heading) roziv_test_print_heading(test, prn);
    roziv_test_print_h_0(test, heading, prn);
    const char* label = test.teststat == 8 || test.teststat == 10 ? "Asymptotic test statistic" : "Test statistic";
    const std::string stat = get_test_stat_string(test, prn);
    if (tex_format(prn))
        out += fmt::sprintf("\\\\\n\\quad %s: %s\\\\\n", label, stat);
    else if (rtf_format(prn))
        out += fmt::sprintf("\\par\n %s: %s\\par\n", label, stat);
    else
        out += fmt::sprintf("\n  %s: %s\n", label, stat);
    const std::string pval = get_test_pval_string(test, prn);
    // An empty p-value string is the signal to try the critical value, which needs both crit and
    // alpha to be available.
    if (!pval.empty()) {
        const char* plabel = test.teststat == 9 ? "with asymptotic p-value" : "with p-value";
        if (tex_format(prn))
            out += fmt::sprintf("\\quad %s = %s\\\\\n", plabel, pval);
        else if (rtf_format(prn))
            out += fmt::sprintf(" %s = %s\\par\n\n", plabel, pval);
        else
            out += fmt::sprintf("  %s = %s\n\n", plabel, pval);
    } else if (!na(test.crit) && !na(test.alpha)) {
        // alpha is a fraction, so 0.05 is shown as "5 percent critical value".
        const std::string clabel = fmt::sprintf("%g percent critical value", 100.0 * test.alpha);
        if (tex_format(prn))
            out += fmt::sprintf("\\quad (%s = %.2f)\\\\\n", clabel, test.crit);
        else if (rtf_format(prn))
            out += fmt::sprintf(" (%s = %.2f)\\par\n\n", clabel, test.crit);
        else
            out += fmt::sprintf("  (%s = %.2f)\n\n", clabel, test.crit);
    } else {
        // The statistic line has already ended, so this adds the blank line that otherwise follows
        // the p-value in plain text.
        out += "\n";
    }
}

}  // namespace norvatek
