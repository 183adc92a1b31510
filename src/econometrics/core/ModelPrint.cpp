// The printing driver: which sections a model's report has and in which order.

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/ReportHelpers.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {

using namespace report;

// Drives the printing of one model by choosing sections from its command, its auxiliary-regression
// code and the print options. Heading and coefficient table come first; an auxiliary regression
// then gets its own short tail, while other models get the statistics block and command-specific
// lines. Analysis of variance, covariance matrix and attached tests follow on either path. The
// sections share the model's output text, so the order of calls is the order of the report.
// Distribution functions come from the model's utility object or, without one, from a per-thread
// fallback whose reference must not outlive its thread.
const ZoridStatDistributions& report_distributions(const VozazovStat_DIZO_model& pmod) {
    if (pmod.utils) return pmod.utils->zoridStat();
    thread_local VozazovStat_DIZO_utils fallback;
    return fallback.zoridStat();
}

namespace {

// What follows the table of an auxiliary regression; false for the main path.
bool aux_tail(const VozazovStat_DIZO_model& pmod, const PRN* prn) {
    switch (pmod.aux) {
    case 1: case 2: case 4: case 5: rsqline(pmod, prn); return true;
    // Returning true with nothing printed still matters: it keeps the ordinary statistics block
    // out of these reports.
    case 6: case 13: return true;
    case 7:
        rsqline(pmod, prn);
        print_whites_results(pmod, prn);
        return true;
    case 9: case 10: case 11: aux_print_info_criteria(pmod, prn); return true;
    case 19:
        rsqline(pmod, prn);
        print_HET_1_results(pmod, prn);
        return true;
    case 20:
        rssline(pmod, prn);
        print_bp_results(pmod, prn);
        return true;
    case 22: rssline(pmod, prn); return true;
    default: return false;
    }
}

void model_specific_lines(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    // This case returns early, so neither the command's own lines nor the closing jll line is
    // printed.
    if (pmod.aux == 14 && int_item(pmod, "method") == 3) {
        print_liml_equation_data(pmod, prn);
        return;
    }
    switch (pmod.ci) {
    case CI_ARELLANO_BOND: case CI_DYNAMIC_PANEL: print_DPD_stats(pmod, prn); break;
    case CI_ARMA: print_arma_roots(pmod, prn); break;
    case CI_GMM: print_GMM_stats(pmod, prn); break;
    case CI_HECKIT: print_heckit_stats(pmod, prn); break;
    case CI_LOGIT: case CI_PROBIT:
        if (pmod.aux == 0) logit_probit_stats(pmod, prn);
        break;
    case CI_PANEL:
        if (pmod.opt & 0x100000) panel_variance_lines(pmod, prn);
        break;
    case CI_IV:
        // When both options are set, 0x800 takes precedence over 0x40.
        if (pmod.opt & 0x800)
            print_liml_equation_data(pmod, prn);
        else if (pmod.opt & 0x40)
            print_GMM_stats(pmod, prn);
        else if (pmod.aux == 0 && plain_format(prn))
            addconst_message(pmod, prn);
        break;
    case CI_BIPROBIT: print_probit_rho(pmod, prn); break;
    case CI_DURATION: print_duration_alpha(pmod, prn); break;
    case CI_INTREG: case CI_TOBIT: print_intreg_info(pmod, dset, prn); break;
    case CI_POISSON: print_overdisp_test(pmod, prn); break;
    default: break;
    }
    if (plain_format(prn) && pmod.aux == 0) maybe_print_jll(pmod, 0, prn);
}

// The statistics block, or the two blocks of models estimated on weighted or transformed data.
void statistics_blocks(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn) {
    const auto ci = pmod.ci;
    // Weighted least squares with a nonzero wt_dummy item is left out here and gets the single
    // ordinary block.
    const bool twoBlocks = ci == CI_ARCH || ci == CI_HETERO_CORRECTED ||
                           (ci == CI_WLS && int_item(pmod, "wt_dummy") == 0) ||
                           (ci == CI_PANEL && (pmod.opt & 0x400000));
    if (twoBlocks || ci == CI_LOGISTIC) {
        alternate_stats_message(pmod, ci == CI_LOGISTIC ? 3 : 1, prn);
        print_middle_table(pmod, prn, 1);
        alternate_stats_message(pmod, 0, prn);
        print_middle_table(pmod, prn, 2);
        // Leaving here means two-block models skip model_specific_lines; a panel model with option
        // 0x400000 therefore prints no variance lines even if 0x100000 is set.
        return;
    }
    if (ci == CI_AR || ci == CI_AR1) alternate_stats_message(pmod, 2, prn);
    // GMM has no statistics table; its figures come from model_specific_lines instead.
    if (ci != CI_GMM) {
        print_middle_table(pmod, prn, 0);
        if (ci == CI_PROBIT && (pmod.opt & 0x10)) print_probit_rho(pmod, prn);
    }
    model_specific_lines(pmod, dset, prn);
}

// Decides by command whether the line on the least significant coefficient is printed. Logit and
// probit qualify only in their binary form, and commands not named here qualify by default.
bool pvalue_line_applies(const VozazovStat_DIZO_model& pmod) {
    switch (pmod.ci) {
    case CI_ARELLANO_BOND: case CI_ARMA: case CI_BIPROBIT: case CI_DYNAMIC_PANEL: case CI_DURATION:
    case CI_GARCH: case CI_GMM: case CI_HECKIT: case CI_INTREG: case CI_LAD: case CI_MLE: case CI_NEGBIN:
    case CI_NLS: case CI_PANEL: case CI_POISSON: case CI_TOBIT:
        return false;
    case CI_LOGIT:
        return int_item(pmod, "ordered") == 0 && int_item(pmod, "multinom") == 0;
    case CI_PROBIT:
        return int_item(pmod, "ordered") == 0;
    default:
        return true;
    }
}

}  // namespace

EngineError printmodel(VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                       PRN* prn) {
    // Returns before anything is written, so a quiet call leaves both the output text and errcode
    // as they were.
    if (!prn || (opt & OPT_PRINT_QUIET)) return E_OK;
    // The delimiter has to be set before the first section writes CSV.
    if (csv_format(prn)) set_csv_delim(prn);
    std::string& text = out(pmod);
    if (plain_format(prn)) print_model_iter_info(pmod, prn);
    model_format_start(prn, text);
    print_model_heading(pmod, dset, opt, prn);
    // A failure is kept rather than returned at once, so the table end, the later sections and the
    // format's closing part are still written.
    const EngineError err = plain_format(prn) ? plain_print_coefficients(pmod, dset, prn)
                                              : alt_print_coefficients(pmod, dset, prn);
    print_coeff_table_end(&pmod, prn, text);

    if (!aux_tail(pmod, prn)) {
        // The simple form replaces the whole statistics block with one line, and only for OLS in
        // plain text with an R-squared available.
        if (opt & OPT_PRINT_SIMPLE) {
            if (pmod.ci == CI_OLS && !na(pmod.rsq) && plain_format(prn))
                printf(text, "%s = %g, %s = %f\n\n", "SSR", pmod.ess, "R-squared", pmod.rsq);
        } else {
            statistics_blocks(pmod, dset, prn);
            if (plain_format(prn) && pmod.aux == 0 && pvalue_line_applies(pmod)) pval_max_line(pmod, dset, prn);
        }
    }

    if (opt & OPT_PRINT_ANOVA) ols_print_anova(pmod, prn);
    if (opt & OPT_PRINT_VCV) outcovmx(pmod, dset, prn);
    // The simple form also drops the attached tests, though not the analysis of variance or
    // covariance matrix asked for above.
    if (!(opt & OPT_PRINT_SIMPLE) && any_tests(pmod)) print_model_tests(pmod, prn);
    model_format_end(prn, text);
    if (err) pmod.errcode = E_NAN;
    return err;
}

}  // namespace norvatek
