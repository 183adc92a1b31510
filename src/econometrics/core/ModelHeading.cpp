// The lines that open a printed model: the model number or the title of an auxiliary regression, the
// sample, the dependent variable, the covariance line, lists of dropped variables and warnings.

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/ReportHelpers.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"

namespace norvatek {

using namespace report;

// ---- Estimator names ----------------------------------------------------------------------------------------

std::string simple_estimator_string(std::int64_t ci, const PRN* prn) {
    // LaTeX turns a doubled hyphen into an en dash, so the one name here that joins two people has
    // a separate TeX spelling. The other names read the same in each format.
    const bool tex = tex_format(prn);
    switch (ci) {
    case CI_AR: return "AR";
    case CI_ARELLANO_BOND: return tex ? "Arellano--Bond" : "Arellano-Bond";
    case CI_ARCH: return "WLS (ARCH)";
    case CI_BIPROBIT: return "Bivariate probit";
    case CI_DYNAMIC_PANEL: return "Dynamic panel";
    case CI_DURATION: return "Duration";
    case CI_GARCH: return "GARCH";
    case CI_GMM: return "GMM";
    case CI_HECKIT: return "Heckit";
    case CI_HETERO_CORRECTED: return "Heteroskedasticity-corrected";
    case CI_INTREG: return "Interval estimates";
    case CI_LAD: return "LAD";
    case CI_LOGISTIC: return "Logistic";
    case CI_LOGIT: return "Logit";
    case CI_MLE: return "ML";
    case CI_HIGH_PRECISION_OLS: return "High-Precision OLS";
    case CI_NEGBIN: return "Negative Binomial";
    case CI_NLS: return "NLS";
    case CI_OLS:
    case CI_OLS_VARIANT: return "OLS";
    case CI_POISSON: return "Poisson";
    case CI_PROBIT: return "Probit";
    case CI_TOBIT: return "Tobit";
    case CI_WLS: return "WLS";
    // An estimator code without a name yields a single space, not an empty string, and
    // estimator_string passes this on when its own switch has no answer either.
    default: return " ";
    }
}

namespace {
// The option bits are tested before the stored step count, so a model with bit 0x100 and step 2 is
// reported as iterated. Without those bits the step decides: 0 or 1 gives 1-step, 2 gives 2-step,
// and 3 or more gives iterated.
std::string gmm_name(const VozazovStat_DIZO_model& pmod) {
    const auto step = int_item(pmod, "step");
    if (pmod.opt & 0x80000) return "2-step GMM";
    if (pmod.opt & 0x100) return "Iterated GMM";
    if (step == 2) return "2-step GMM";
    if (step < 3) return "1-step GMM";
    return "Iterated GMM";
}
}  // namespace

// Refines the plain name by looking at option bits and stored items. Cases that find nothing more
// specific break out of the switch and end in simple_estimator_string, so a new estimator needs an
// entry here only if its name depends on how the model was fitted.
std::string estimator_string(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    const bool tex = tex_format(prn);
    const auto opt = pmod.opt;
    switch (pmod.ci) {
    case CI_AR1:
        // The tests run in order of precedence: bit 0x80 wins over 0x8000, and Cochrane-Orcutt is
        // the fallback when neither is set.
        if (opt & 0x80) return tex ? "Hildreth--Lu" : "Hildreth-Lu";
        if (opt & 0x8000) return tex ? "Prais--Winsten" : "Prais-Winsten";
        return tex ? "Cochrane--Orcutt" : "Cochrane-Orcutt";
    case CI_ARMA:
        // The armax item outranks differencing, so a differenced model with regressors is still
        // called ARMAX. Either a non-seasonal or a seasonal difference is enough for ARIMA.
        if (int_item(pmod, "armax")) return "ARMAX";
        return int_item(pmod, "arima_d") || int_item(pmod, "arima_D") ? "ARIMA" : "ARMA";
    case CI_OLS:
        if (int_item(pmod, "pooled")) return "Pooled OLS";
        if (int_item(pmod, "restricted")) return "Restricted OLS";
        // An OLS model that is neither pooled nor restricted leaves the switch here and gets its
        // name from the simple table.
        break;
    case CI_ARELLANO_BOND:
        return int_item(pmod, "step") == 2 ? "2-step Arellano-Bond" : "1-step Arellano-Bond";
    case CI_DYNAMIC_PANEL:
        return int_item(pmod, "step") == 2 ? "2-step dynamic panel" : "1-step dynamic panel";
    case CI_DURATION:
        if (opt & 0x10) return "Duration (exponential)";
        if (opt & 0x800) return "Duration (log-logistic)";
        if (opt & 0x1000000) return "Duration (log-normal)";
        return "Duration (Weibull)";
    case CI_GMM: return gmm_name(pmod);
    case CI_IV:
        // Bit 0x40 hands the choice to gmm_name, so the bits and step count tested there apply to
        // this estimator too. LIML and TSLS are considered only when that bit is clear.
        if (opt & 0x40) return gmm_name(pmod);
        return (opt & 0x800) ? "LIML" : "TSLS";
    case CI_HECKIT: return (opt & 0x80000) ? "Two-step Heckit" : "ML Heckit";
    case CI_LAD: return int_item(pmod, "rq") ? "Quantile estimates" : "LAD";
    case CI_LOGIT:
        if (int_item(pmod, "ordered")) return "Ordered Logit";
        if (int_item(pmod, "multinom")) return "Multinomial Logit";
        return "Logit";
    case CI_NEGBIN: return (opt & 0x1000) ? "Negative Binomial 1" : "Negative Binomial";
    case CI_PANEL:
        // The pooled item is checked before the option bits, so a pooled fit keeps that name
        // whatever else is set. A panel model with none of the tested bits is taken as
        // between-groups.
        if (int_item(pmod, "pooled")) return "Pooled OLS";
        if (opt & 0x20) return "Fixed-effects";
        if (opt & 0x100000) return "Random-effects (GLS)";
        // One option bit covers two names: a nonzero iteration count means the weights were
        // iterated to maximum likelihood, otherwise the fit is plain WLS. lines_after_vcv makes
        // the same split for its note on the weights.
        if (opt & 0x400000) return int_item(pmod, "iters") ? "Maximum Likelihood" : "WLS";
        return "Between-groups";
    case CI_PROBIT:
        if (opt & 0x10) return "Random-effects probit";
        if (int_item(pmod, "ordered")) return "Ordered Probit";
        return "Probit";
    default: break;
    }
    return simple_estimator_string(pmod.ci, prn);
}

// ---- Titles -------------------------------------------------------------------------------------------------

void print_aux_string(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    // Writes the opening delimiter, then the title, then the matching end of line. RTF gets no
    // opening delimiter, just a paragraph mark at the end.
    std::string& text = out(pmod);
    const bool tex = tex_format(prn);
    const bool csv = csv_format(prn);
    if (plain_format(prn) || tex)
        text += " \n";
    else if (csv)
        text += "\"";
    switch (pmod.aux) {
    case 1: piece(text, "Auxiliary regression for non-linearity test (squared terms)"); break;
    case 2: piece(text, "Auxiliary regression for non-linearity test (log terms)"); break;
    case 3: piece(text, "Augmented regression for Chow test"); break;
    case 4: piece(text, "Auxiliary regression for added variables"); break;
    case 7:
        piece(text, "White's test for heteroskedasticity");
        // The suffix marks the variant of White's test that leaves out cross products; the base
        // title stays the same so that both can be found by it.
        if (pmod.opt & 0x800000) printf(text, " (%s)", "squares only");
        break;
    case 8: piece(text, tex ? "Cointegrating regression -- " : "Cointegrating regression - "); break;
    case 9: piece(text, tex ? "Dickey--Fuller regression" : "Dickey-Fuller regression"); break;
    case 10: piece(text, tex ? "Augmented Dickey--Fuller regression" : "Augmented Dickey-Fuller regression"); break;
    case 11: piece(text, "KPSS regression"); break;
    case 13: piece(text, "Auxiliary regression for RESET specification test"); break;
    case 18: piece(text, "Groupwise heteroskedasticity"); break;
    case 19: piece(text, "Pesaran-Taylor test for heteroskedasticity"); break;
    case 20: piece(text, "Breusch-Pagan test for heteroskedasticity"); break;
    case 22: piece(text, "Augmented regression for common factor test"); break;
    // A code without a title returns before the closing delimiter is written. Code 23, which
    // title_line sends here, takes this path, so in plain text and LaTeX it contributes just the
    // leading line break.
    default: return;
    }
    if (plain_format(prn) || tex)
        text += " \n";
    else if (csv)
        piece(text, "\"\n");
    else if (rtf_format(prn))
        piece(text, "\\par\n");
}

void godfrey_test_string(const VozazovStat_DIZO_model& pmod, std::int64_t ci, std::int64_t order, const PRN*) {
    std::string& text = out(pmod);
    text += " \n";
    // Orders below 2, including 0, use the fixed first-order wording. Order 4, for instance,
    // prints "up to order 4". The estimator code picks between the Godfrey test for IV models and
    // Breusch-Godfrey for the rest.
    if (order < 2)
        piece(text, ci == CI_IV ? "Godfrey (1994) test for first-order autocorrelation"
                              : "Breusch-Godfrey test for first-order autocorrelation");
    else if (ci == CI_IV)
        printf(text, "Godfrey (1994) test for autocorrelation up to order %ld", order);
    else
        printf(text, "Breusch-Godfrey test for autocorrelation up to order %ld", order);
    text += " \n";
}

void maybe_print_T(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, std::string_view start,
                   const PRN* prn) {
    // Heckit models print no count here, because nobs alone does not describe their sample;
    // sample_info works with the totobs item for them instead.
    if (pmod.ci == CI_HECKIT) return;
    // A sample that starts at label "1" and has no gaps needs no separate count. If observations
    // are missing, the count is printed even then, since the range no longer tells how many rows
    // were used.
    if (start == "1" && !model_has_missing_obs(pmod)) return;
    const char* what = dset.structure == CROSS_SECTION ? "n" : "T";
    printf(out(pmod), tex_format(prn) ? " ($%s$ = %ld)" : " (%s = %ld)", what, pmod.nobs);
}

std::string make_obs_sep(std::string_view obs, bool tex) {
    // The separator between two observation labels must not be confused with the labels
    // themselves. A label such as 2020-01-15 already holds hyphens, so a colon is returned; a
    // label such as 2020 or 2020:1 gets a hyphen. LaTeX output takes an en dash regardless of the
    // label.
    if (tex) return "--";
    return obs.find('-') != std::string_view::npos ? ":" : "-";
}

void arma_extra_info(const VozazovStat_DIZO_model& pmod, const PRN*) {
    std::string& text = out(pmod);
    // The flags are tested in a fixed order, and that order matters when several are set. With 3
    // (bits 1 and 2) the text is X-12-ARIMA with exact ML; with 10 (bits 8 and 2) it is least
    // squares, because 8 is tested before 2. With no bits set the result is BHHH with conditional
    // ML.
    const auto flags = int_item(pmod, "arma_flags");
    auto method = [&](const char* how, const char* detail) {
        piece(text, how);
        piece(text, " (");
        piece(text, detail);
        piece(text, ")\n");
    };
    if (flags & 1)
        method("Estimated using X-12-ARIMA", (flags & 2) ? "exact ML" : "conditional ML");
    else if (flags & 8)
        method("Estimated using least squares", "= MLE");
    else if (flags & 2)
        method("Estimated using Kalman filter", "exact ML");
    else
        method((flags & 4) ? "Estimated using least squares" : "Estimated using BHHH method", "conditional ML");
}

void print_arma_depvar(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    // Builds the lag polynomial that was applied to the series as a prefix to its name. With d = 1
    // and D = 1 and a series y, plain output reads "(1-L)(1-Ls) y" and LaTeX reads
    // "$(1-L)(1-L^s)$y".
    const auto d = int_item(pmod, "arima_d");
    const auto D = int_item(pmod, "arima_D");
    const auto yno = roziv_model_get_depvar(pmod);
    // A variable number outside the dataset gives an empty name, which keeps the lookup within
    // range and still lets the line be printed.
    const std::string yname = yno >= 0 && yno < dset.v ? dset.name(yno) : std::string();
    std::string name;
    if (tex_format(prn)) {
        // The dollar signs must come in a pair around the whole polynomial, so the opening and the
        // closing one share the same condition.
        if (d > 0 || D > 0) name += "$";
        if (d == 1) name += "(1-L)";
        if (d == 2) name += "(1-L)^2";
        if (D == 1) name += "(1-L^s)";
        if (D == 2) name += "(1-L^s)^2";
        if (d > 0 || D > 0) name += "$";
    } else {
        if (d == 1) name += "(1-L)";
        if (d == 2) name += "(1-L)^2";
        if (D == 1) name += "(1-Ls)";
        if (D == 2) name += "(1-Ls)^2";
        if (!name.empty()) name += " ";
    }
    printf(out(pmod), "%s: %s\n", "Dependent variable", name + yname);
}

void print_intreg_depvar(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN*) {
    const auto lo = int_item(pmod, "lovar");
    const auto hi = int_item(pmod, "hivar");
    // Both limits have to be valid variable numbers before anything is written, so the line is
    // never left with just one of them.
    if (lo < 0 || hi < 0 || lo >= dset.v || hi >= dset.v) return;
    printf(out(pmod), "%s: %s", "Lower limit", dset.name(lo));
    printf(out(pmod), ", %s: %s", "Upper limit", dset.name(hi));
}

std::optional<std::string> heckit_selvar_name(const VozazovStat_DIZO_model& pmod,
                                              const VozazovStat_DIZO_dataset& dset) {
    const auto pos = dizo_list_separator_position(pmod.list);
    // The selection variable lies in the second part of the regression list. Without a separator,
    // or with nothing behind it, there is no such variable, and the caller leaves out the whole
    // line.
    if (pos <= 0 || pos >= count(pmod.list)) return std::nullopt;
    const auto v = pmod.list[at(pos)];
    if (v < 0 || v >= dset.v) return std::nullopt;
    return dset.name(v);
}

void tex_vecm_depvar_name(std::string& buffer, std::string_view vname) {
    // Only a name that starts with "d_" and has something after the prefix is rewritten: d_income
    // becomes a Delta followed by income, with at most 13 characters kept after the prefix. Any
    // other name leaves the buffer untouched, so the caller must have filled it beforehand.
    if (vname.size() > 2 && vname.substr(0, 2) == "d_")
        buffer = fmt::sprintf("$\\Delta$%s", std::string(vname.substr(2, 13)));
}

void tex_dpd_depvar_name(std::string& buffer, std::string_view vname) {
    // Unlike the VECM variant this looks for no prefix: the stored name is that of the level, and
    // the Delta is added to it in full and without conditions.
    buffer = fmt::sprintf("$\\Delta$%s", std::string(vname));
}

// ---- Variable lists -----------------------------------------------------------------------------------------

void print_extra_list(const VozazovStat_DIZO_model& pmod, std::string_view title, const RozivList& list,
                      const VozazovStat_DIZO_dataset& dset, const PRN*) {
    std::string& text = out(pmod);
    piece(text, title);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto v = list[i];
        // A number the dataset cannot resolve is printed as a number, so the reader still sees
        // that something was omitted.
        if (v >= 0 && v < dset.v)
            piece(text, dset.name(v));
        else
            printf(text, " %ld", v);
        // Breaks the line after each 69 entries, but not after the last one, because the closing
        // break below already ends the list. A list of 69 stays on one line; a list of 70 puts the
        // last entry on a second line.
        if ((i + 1) % 69 == 0 && i + 1 < list.size()) text += " \n";
    }
    text += " \n";
}

void print_model_zerolist(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    const auto list = roziv_model_get_list(&pmod, "zerolist");
    // Panel models with bit 0x2 set do not report their all-zero variables, even when the list is
    // present.
    if (!list || (pmod.ci == CI_PANEL && (pmod.opt & 0x2))) return;
    print_extra_list(pmod, "Omitted because all values were zero:", *list, dset, prn);
}

void print_model_droplist(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    const auto list = roziv_model_get_list(&pmod, "droplist");
    if (list) print_extra_list(pmod, "Omitted due to exact collinearity:", *list, dset, prn);
}

void print_ivreg_droplist(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN*) {
    // The items are written in a single run without the wrapping used by print_extra_list. An
    // absent list prints nothing at all, not even the caption.
    const auto list = roziv_model_get_list(&pmod, "inst_droplist");
    if (!list) return;
    std::string& text = out(pmod);
    piece(text, "Redundant instruments:");
    for (auto v : *list) {
        if (v >= 0 && v < dset.v)
            piece(text, dset.name(v));
        else
            printf(text, " %ld", v);
    }
    text += " \n";
}

void print_ivreg_instruments(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                             const PRN* prn) {
    std::string& text = out(pmod);
    auto printList = [&](const char* title, const RozivList& list, std::size_t from) {
        printf(text, "%s: ", title);
        std::int64_t printed = 0;
        for (std::size_t i = from; i < list.size(); ++i) {
            const auto v = list[i];
            if (v < 0 || v >= dset.v) {
                printf(text, "print_ivreg_instruments: bad varnum %ld\n", v);
                continue;
            }
            printf(text, "%s ", dset.name(v));
            // The wrap counts names that were really printed, and each format has its own way to
            // force a line break. Plain text also indents the continuation by two spaces.
            if (++printed % 64 == 0)
                piece(text, rtf_format(prn) ? "\\par\n" : tex_format(prn) ? "\\\\\n" : "\n  ");
        }
        if (printed == 0) piece(text, "none??");
        newline(prn, text);
    };
    // Auxiliary regressions skip the list of endogenous regressors but still show their
    // instruments.
    if (pmod.aux == 0) {
        if (const auto endo = roziv_model_get_list(&pmod, "endolist")) printList("Instrumented", *endo, 1);
    }
    // The instruments come from the part of the regression list behind the separator, so a list
    // without one prints no instrument line.
    const auto sep = dizo_list_separator_position(pmod.list);
    if (sep > 0) printList("Instruments", pmod.list, at(sep + 1));
}

void maybe_print_lad_warning(const VozazovStat_DIZO_model& pmod, const PRN*) {
    // Set (an integer) only when the simplex reported a non-unique solution.
    if (int_item(pmod, "nonunique") == 0) return;
    piece(out(pmod), "Warning: solution is probably not unique");
    out(pmod) += " \n";
}

void maybe_print_hessian_warning(const VozazovStat_DIZO_model& pmod, const PRN*) {
    // The item acts as a flag: any nonzero value triggers the warning. The heading asks for it
    // just for ARMA models.
    if (int_item(pmod, "hess-error") == 0) return;
    piece(out(pmod), "Warning: couldn't compute numerical Hessian");
    out(pmod) += " \n";
}

// ---- The heading --------------------------------------------------------------------------------------------

namespace {

void model_line(const VozazovStat_DIZO_model& pmod, std::int32_t opt, const PRN* prn, std::string& text) {
    const bool csv = csv_format(prn);
    // A simple printout or a negative ID suppresses both name and number. This test comes first,
    // so it also hides a name that the user has set.
    if ((opt & OPT_PRINT_SIMPLE) || pmod.ID < 0) {
        if (!csv) text += " \n";
    } else if (pmod.name) {
        // A name replaces the number. In formats other than CSV, a name of up to 8 bytes is
        // followed by text on the same line, while one of 9 or more gets a line of its own.
        if (csv)
            printf(text, "\"%s:\"\n", *pmod.name);
        else
            printf(text, pmod.name->size() < 9 ? "\n%s: " : "\n%s:\n", *pmod.name);
    } else if (csv) {
        // The opening quote is left unclosed on purpose: print_model_heading closes it after the
        // sample information, so that number and sample share one CSV field.
        printf(text, "\"%s %ld: ", "Model", pmod.ID);
    } else {
        printf(text, "\n%s %ld: ", "Model", pmod.ID);
    }
}

void title_line(const VozazovStat_DIZO_model& pmod, std::int32_t opt, const PRN* prn, std::string& text) {
    // The aux code decides what opens the heading; the default branch, an ordinary model, falls to
    // model_line.
    switch (pmod.aux) {
    case 5: godfrey_test_string(pmod, pmod.ci, int_item(pmod, "BG_order"), prn); break;
    case 6:
        text += " \n";
        printf(text, "Test for ARCH of order %ld", int_item(pmod, "arch_order"));
        text += " \n";
        break;
    // Here the ID counts from zero and is shifted for display, so ID 0 prints as "Equation 1". The
    // two codes below print the ID as it is stored.
    case 14: printf(text, "%s %ld: ", "Equation", pmod.ID + 1); break;
    case 15: printf(text, "\n%s %ld: ", "Equation", pmod.ID); break;
    case 16: printf(text, "%s %ld: ", "Equation", pmod.ID); break;
    case 21: text += " \n"; break;
    case 1: case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 11: case 13: case 18: case 19: case 20:
    case 22: case 23: print_aux_string(pmod, prn); break;
    default: model_line(pmod, opt, prn, text); break;
    }
}

void sample_info(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const std::string& startdate,
                 const PRN* prn, std::string& text) {
    if (pmod.aux == 14) {
        maybe_print_T(pmod, dset, startdate, prn);
    } else if (dset.structure == STACKED_TIME_SERIES) {
        printf(text, "%s, using %ld observations", estimator_string(pmod, prn), pmod.nobs);
        auto line = [&](const std::string& s) {
            newline(prn, text);
            text += s;
        };
        // Both bits are needed: 0x100000 is the one estimator_string reads as random effects, and
        // 0x2000 alone prints nothing.
        if ((pmod.opt & 0x2000) && (pmod.opt & 0x100000)) line("Using Nerlove's transformation");
        if (const auto units = int_item(pmod, "n_included_units"); units > 0)
            line(fmt::sprintf("Included %ld cross-sectional units", units));
        // Balanced panels print one length and unbalanced ones the range. With Tmin = Tmax = 8 the
        // text is "Time-series length = 8"; with 5 and 8 it gives both ends. Nonpositive values
        // mean there is nothing to report.
        const auto tmin = int_item(pmod, "Tmin"), tmax = int_item(pmod, "Tmax");
        if (tmin > 0 && tmax > 0)
            line(tmin == tmax ? fmt::sprintf("Time-series length = %ld", tmin)
                              : fmt::sprintf("Time-series length: minimum %ld, maximum %ld", tmin, tmax));
        if (pmod.ci == CI_DYNAMIC_PANEL) {
            if (pmod.opt & 0x800) {
                newline(prn, text);
                piece(text, "Including equations in levels");
            }
            if (pmod.opt & 0x800000) {
                newline(prn, text);
                piece(text, "H-matrix as per Ox/DPD");
            }
        }
    } else {
        // For Heckit the total count is used, so that rows without a selected outcome are not
        // reported as dropped.
        const std::int64_t used = pmod.ci == CI_HECKIT ? int_item(pmod, "totobs") : pmod.nobs;
        // Every row of the sample the fit was asked for that it left out: the range t1..t2 starts and ends at
        // the first and last usable row, and missing rows before and after it were not counted.
        const bool asked = pmod.smpl.t1 <= pmod.t1 && pmod.t2 <= pmod.smpl.t2;
        // If the requested range does not enclose the fitted one, the fitted range is used on its
        // own. Otherwise, with 0..99 requested, 2..97 fitted and 94 rows used, the result is 100 -
        // 94 = 6 dropped; the fitted range alone would give 2.
        const std::int64_t first = asked ? pmod.smpl.t1 : pmod.t1, last = asked ? pmod.smpl.t2 : pmod.t2;
        const std::int64_t dropped = (last - first + 1) - used;
        if (dropped > 0) {
            newline(prn, text);
            printf(text, "%s: %ld", "Missing or incomplete observations dropped", dropped);
        }
    }
}

// The dependent-variable line; false when nothing was printed.
bool depvar_line(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn,
                 std::string& text) {
    const bool tex = tex_format(prn);
    // The aux code is looked at before the estimator, because in these regressions the left-hand
    // side is a residual series that has no name in the dataset.
    switch (pmod.aux) {
    case 1: case 2: case 4:
        printf(text, "%s: %s", "Dependent variable", tex ? "$\\hat{u}$" : "uhat");
        return true;
    case 6:
        printf(text, "%s: %s", "Dependent variable", tex ? "$u_t^2$" : "ut^2");
        return true;
    case 7: case 19:
        printf(text, "%s: %s", "Dependent variable", tex ? "$\\hat{u}^2$" : "uhat^2");
        return true;
    case 20:
        printf(text, "%s: ", "Dependent variable");
        printf(text, (pmod.opt & 0x20000) ? "scaled %s (Koenker robust variant)" : "scaled %s",
               tex ? "$\\hat{u}^2$" : "uhat^2");
        return true;
    default: break;
    }
    switch (pmod.ci) {
    case CI_ARMA: print_arma_depvar(pmod, dset, prn); return true;
    case CI_BIPROBIT: return false;
    case CI_GMM: case CI_MLE: case CI_NLS:
        // A missing description of the dependent variable is reported as false, which tells the
        // heading not to add a line break for an absent line.
        if (!pmod.depvar) return false;
        printf(text, tex ? " \\verb!%s!" : " %s", *pmod.depvar);
        return true;
    case CI_INTREG: print_intreg_depvar(pmod, dset, prn); return true;
    default: break;
    }
    std::string name = roziv_model_get_depvar_name(pmod, dset);
    if (tex) {
        // The name is copied for the call because the callee assigns to name while it takes its
        // input as a view.
        if (pmod.aux == 16)
            tex_vecm_depvar_name(name, std::string(name));
        else if (pmod.ci == CI_DYNAMIC_PANEL || pmod.ci == CI_ARELLANO_BOND)
            tex_dpd_depvar_name(name, std::string(name));
    }
    // Equations of a system print the bare name, since it continues the "Equation n: " text that
    // title_line has left open.
    if (pmod.aux == 15 || pmod.aux == 16)
        piece(text, name);
    else
        printf(text, "%s: %s\n", "Dependent variable", name);
    return true;
}

void lines_before_vcv(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn,
                      std::string& text) {
    const bool tex = tex_format(prn);
    // The estimated rho exists only if AR details were attached and hold at least one term, so
    // both are checked before the first element is read.
    if (pmod.ci == CI_AR1 && pmod.arinfo && !pmod.arinfo->rho.empty()) {
        printf(text, tex ? "$\\rho$ = %g" : "rho = %g", pmod.arinfo->rho[0]);
        newline(prn, text);
    } else if (pmod.ci == CI_HECKIT) {
        if (const auto sel = heckit_selvar_name(pmod, dset)) {
            if (csv_format(prn))
                printf(text, "\"%s\": \"%s\"", "Selection variable", *sel);
            else
                printf(text, "%s: %s", "Selection variable", *sel);
            text += " \n";
        }
    } else if (pmod.ci == CI_LAD) {
        const double tau = double_item(pmod, "tau");
        // An unset tau is NA and prints nothing, so the quantile appears only for fits that stored
        // one.
        if (!na(tau)) {
            printf(text, tex ? "$\\tau$ = %g" : "tau = %g", tau);
            text += " \n";
            newline(prn, text);
        }
    } else if (pmod.ci == CI_IV) {
        const auto method = int_item(pmod, "method");
        // Methods 2 and 3 print no instrument list in the heading.
        if (method != 2 && method != 3) print_ivreg_instruments(pmod, dset, prn);
    }
}

void lines_after_vcv(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn,
                     std::string& text) {
    const bool tex = tex_format(prn);
    const bool csv = csv_format(prn);
    switch (pmod.ci) {
    case CI_AR1:
        if (tex) printf(text, "$\\hat{\\rho}$ = %g\n", double_item(pmod, "rho_in"));
        break;
    case CI_ARCH:
        if (csv)
            printf(text, " \"%s: %s\" \n", "Variable used as weight", "1/sigma");
        else
            printf(text, "%s: %s", "Variable used as weight", tex ? "$1/\\hat{\\sigma}_t$" : "1/sigma");
        break;
    case CI_LOGISTIC:
        // The stored maximum lmax is the numerator of the back-transformation. With lmax = 100 and
        // X*b = 0 the formula gives 100 / (1 + 1) = 50, half of the maximum.
        printf(text, tex ? "$\\hat{y} = %g / (1 + e^{-X\\hat{\\beta}})$\n" : "yhat = %g / (1 + exp(-X*b))\n",
               double_item(pmod, "lmax"));
        break;
    case CI_WLS:
        if (pmod.aux == 0) {
            // The weight variable is checked against the dataset before its name is read; an
            // invalid number gives an empty name and the line is still printed.
            const std::string wname = pmod.nwt >= 0 && pmod.nwt < dset.v ? dset.name(pmod.nwt) : std::string();
            if (csv)
                printf(text, " \"%s: %s\"", "Variable used as weight", wname);
            else
                printf(text, "%s: %s", "Variable used as weight", wname);
            text += " \n";
        }
        break;
    case CI_PANEL:
        if ((pmod.opt & 0x400000) && pmod.aux == 0) {
            if (tex) piece(text, "\\\\\n");
            printf(text, "%s\n",
                   int_item(pmod, "iters") ? "Allowing for groupwise heteroskedasticity"
                                           : "Weights based on per-unit error variances");
            text += " \n";
        }
        break;
    default: break;
    }
}

}  // namespace

void print_model_heading(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                         const PRN* prn) {
    std::string& text = out(pmod);
    const bool csv = csv_format(prn);
    // Codes 15 and 16 are equations of a system: they skip the sample information and its line
    // break, so that the dependent variable follows directly on the title.
    const bool ownLine = pmod.aux != 15 && pmod.aux != 16;
    std::string startdate;
    if (ownLine) startdate = ntodate(pmod.t1, dset);

    title_line(pmod, opt, prn, text);
    if (ownLine) sample_info(pmod, dset, startdate, prn, text);
    if (csv) text += "\"";
    if (ownLine) newline(prn, text);
    if (pmod.ci == CI_ARMA && plain_format(prn)) arma_extra_info(pmod, prn);
    // This quote and the one after depvar_line enclose the dependent variable as one CSV field.
    // Both are written even when the line turns out empty, which keeps the pair balanced.
    if (csv) text += "\"";
    const bool printed = depvar_line(pmod, dset, prn, text);
    if (csv) text += "\"";
    if (printed) newline(prn, text);

    // The three calls keep a fixed order around the covariance line. Each appends to the same
    // output string, so moving one of them changes the printed layout.
    lines_before_vcv(pmod, dset, prn, text);
    print_model_vcv_info(pmod, dset, prn);
    lines_after_vcv(pmod, dset, prn, text);

    // Dropped variables and warnings appear in plain text only; CSV, RTF and LaTeX headings go
    // without them.
    if (plain_format(prn)) {
        if (pmod.ci == CI_IV && roziv_model_get_list(&pmod, "inst_droplist"))
            print_ivreg_droplist(pmod, dset, prn);
        if (roziv_model_get_list(&pmod, "zerolist")) print_model_zerolist(pmod, dset, prn);
        if (roziv_model_get_list(&pmod, "droplist")) print_model_droplist(pmod, dset, prn);
        if (pmod.ci == CI_LAD) maybe_print_lad_warning(pmod, prn);
        if (pmod.ci == CI_ARMA) maybe_print_hessian_warning(pmod, prn);
    }
    // With a dummy as weight, rows of weight zero do not contribute, so nobs is shown as the
    // effective count. The note is left out when the model carries a mask of missing rows.
    if (!pmod.missmask && int_item(pmod, "wt_dummy") != 0)
        printf(text, "%s %ld\n", "Weight var is a dummy variable, effective obs =", pmod.nobs);
    if (rtf_format(prn))
        piece(text, "\\par\n");
    else
        text += " \n";
}

}  // namespace norvatek
