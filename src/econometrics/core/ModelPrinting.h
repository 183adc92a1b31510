#pragma once
// The text report of an estimated model: heading, coefficient table, statistics block, model-specific
// lines and attached tests, in plain text, RTF, TeX or CSV as the print sink says. Every operation
// appends to the output text of the model it prints (`outputResults`), which the run points at its
// report text; p-values come from the model's utility object (or the thread's default one).

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/IterationLines.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

namespace norvatek {

class Matrix;
class ZoridStatDistributions;
struct VozazovStat_DIZO_dataset;

// The distribution object of the model's utility object, or the calling thread's default one.
const ZoridStatDistributions& report_distributions(const VozazovStat_DIZO_model& pmod);

// ---- Driver -------------------------------------------------------------------------------------------------
// Print options the driver reads.
inline constexpr std::int32_t OPT_PRINT_VCV = 0x4000;
inline constexpr std::int32_t OPT_PRINT_QUIET = 0x10000;
inline constexpr std::int32_t OPT_PRINT_SIMPLE = 0x40000;
inline constexpr std::int32_t OPT_PRINT_ANOVA = 0x200000;

// Prints the whole report. 0, or the coefficient printer's nonzero code (the model's errcode then 36).
EngineError printmodel(VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                       PRN* prn);

// ---- Heading ------------------------------------------------------------------------------------------------
void print_model_heading(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                         const PRN* prn);
std::string estimator_string(const VozazovStat_DIZO_model& pmod, const PRN* prn);
std::string simple_estimator_string(std::int64_t ci, const PRN* prn);
void print_aux_string(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void godfrey_test_string(const VozazovStat_DIZO_model& pmod, std::int64_t ci, std::int64_t order, const PRN* prn);
void maybe_print_T(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, std::string_view start,
                   const PRN* prn);
std::string make_obs_sep(std::string_view obs, bool tex);
void arma_extra_info(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_arma_depvar(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void print_intreg_depvar(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
std::optional<std::string> heckit_selvar_name(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset);
// "$\Delta$name" for a name "d_name"; the buffer unchanged otherwise.
void tex_vecm_depvar_name(std::string& buffer, std::string_view vname);
void tex_dpd_depvar_name(std::string& buffer, std::string_view vname);
void print_extra_list(const VozazovStat_DIZO_model& pmod, std::string_view title, const RozivList& list,
                      const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void print_model_zerolist(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void print_model_droplist(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void print_ivreg_droplist(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void print_ivreg_instruments(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                             const PRN* prn);
void maybe_print_lad_warning(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void maybe_print_hessian_warning(const VozazovStat_DIZO_model& pmod, const PRN* prn);

// ---- Statistics block -----------------------------------------------------------------------------------------
// The 14 rows of the block; a value of NA is an absent row.
struct MiddleTable {
    std::array<std::string, 14> labels;
    std::array<double, 14> values{};
    std::int64_t minus = 0;  // 0 "-", 1 U+2212, 2 TeX "$-$"
    std::int64_t width = 0;
    std::array<std::int64_t, 14> ints{};
    std::int64_t translated = 0;
    char delimiter = ',';
    std::int64_t fifteen = 0;
    std::string rowFormat = "%-20s%s   %-20s%s\n";
};
// code 0 the ordinary block, 1 without the dependent variable's rows, 2 the original-data SSR pair only.
void print_middle_table(const VozazovStat_DIZO_model& pmod, const PRN* prn, int code);
void alternate_stats_message(const VozazovStat_DIZO_model& pmod, int i, const PRN* prn);
void middle_table_row(const VozazovStat_DIZO_model& pmod, MiddleTable& mt, int j, const PRN* prn);
// Nine characters for ordinary values (a sign position and eight).
std::string print_eight(const MiddleTable& mt, int i);
std::string print_fifteen(double x, std::int64_t minus);
std::string mtab_numstart(bool d7, std::int64_t minus, double x);
std::string print_csv(double x);
void middletab_prepare_format(MiddleTable& mt, int i);
void set_mtab_string_width(const VozazovStat_DIZO_model& pmod, MiddleTable& mt);
double durbins_h(const VozazovStat_DIZO_model& pmod);
bool string_is_translated(std::string_view label);
void maybe_remedy_translations(const std::vector<std::string>& labels, std::int64_t n);

// ---- Covariance lines and attached tests ----------------------------------------------------------------------
void print_model_vcv_info(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void hc_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN* prn);
void hac_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN* prn);
void ml_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN* prn);
void panel_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const PRN* prn);
void cluster_vcv_line(const VozazovStat_DIZO_model& pmod, const VCVInfo_& vi, const VozazovStat_DIZO_dataset& dset,
                      const PRN* prn);
void rq_vcv_line(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void beck_katz_failed_line(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void dpd_asy_vcv_line(const VozazovStat_DIZO_model& pmod, const PRN* prn);
bool any_tests(const VozazovStat_DIZO_model& pmod);
void print_model_tests(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void maybe_print_weak_insts_test(const VozazovStat_DIZO_model& pmod, const PRN* prn);
// The Stock-Yogo tables for n endogenous regressors and K2 excluded instruments: bias (p1) and size
// (p2) for TSLS, size (p2) alone with option 0x800 (LIML).
void get_stock_yogo_critvals(std::int64_t n, std::int64_t K2, std::int32_t opt, std::shared_ptr<Matrix>* p1,
                             std::shared_ptr<Matrix>* p2);
void plain_print_sy_vals(const VozazovStat_DIZO_model& pmod, const Matrix& cvals, int kind, std::int32_t opt, double g,
                         const PRN* prn);
void print_whites_results(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_bp_results(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_HET_1_results(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void addconst_message(const VozazovStat_DIZO_model& pmod, const PRN* prn);

// ---- Model-specific lines ----------------------------------------------------------------------------------------
void print_intreg_info(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void rsqline(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void ssrline(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void rssline(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_model_stats_table(const VozazovStat_DIZO_model& pmod, std::span<const double> stats,
                             std::span<const std::string> names, const PRN* prn);
void print_liml_equation_data(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_panel_AR_test(const VozazovStat_DIZO_model& pmod, double z, std::int64_t order, const PRN* prn);
void print_model_chi2_test(const VozazovStat_DIZO_model& pmod, double x, int j, const PRN* prn);
int GMM_crit_line(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_GMM_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_DPD_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_overdisp_test(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_duration_alpha(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_probit_rho(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void panel_variance_lines(const VozazovStat_DIZO_model& pmod, const PRN* prn);
std::int64_t least_significant_coeff(const VozazovStat_DIZO_model& pmod);
void pval_max_line(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);
void maybe_print_jll(const VozazovStat_DIZO_model& pmod, int lldig, const PRN* prn);
void print_model_iter_info(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void aux_print_info_criteria(const VozazovStat_DIZO_model& pmod, const PRN* prn);
int outcovmx(VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);

// ---- Logit, probit and Heckit statistics -------------------------------------------------------------------------
void logit_probit_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void plain_print_act_pred(const VozazovStat_DIZO_model& pmod, std::span<const std::int64_t> ap, const PRN* prn);
std::int64_t limdep_df(const VozazovStat_DIZO_model& pmod);
void print_heckit_stats(const VozazovStat_DIZO_model& pmod, const PRN* prn);

// ---- Coefficient tables ------------------------------------------------------------------------------------------
// Whether the ratio column is a z (the model's "dfcorr" item and command); true without a model.
bool use_zscore(const VozazovStat_DIZO_model* pmod);
// The CSV and RTF column header; 0.
int alt_print_coeff_table_start(const VozazovStat_DIZO_model* pmod, std::int64_t ci, const PRN* prn,
                                std::string& out);
void print_coeff_table_end(const VozazovStat_DIZO_model* pmod, const PRN* prn, std::string& out);

// One cell of a plain table, aligned on its decimal separator.
struct printval {
    std::string s;
    std::int64_t lw = 0;  // characters before the separator
    std::int64_t rw = 0;  // characters from the separator on
    double x = NA;
};
std::vector<std::vector<printval>> allocate_printvals(std::int64_t n, std::int64_t m);
// 0 without coefficients; otherwise the code of the table printer that applies.
EngineError plain_print_coefficients(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                     const PRN* prn);
// 0; 36 for a coefficient that is NA or not finite; 2 when AR or ARCH terms are missing.
EngineError plain_print_coeffs(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                               const PRN* prn);
void get_number_dims(printval& val, std::int64_t* lmax, std::int64_t* rmax);
void print_padded_head(std::string_view heading, std::int64_t w, std::string& out);
void print_padded_value(const printval& val, std::int64_t w, std::int64_t lmax, std::int64_t addoff,
                        std::string& out);
void figure_colsep(std::int64_t namelen, std::int64_t ncols, std::span<const std::int64_t> w, std::int64_t* colsep);
std::int64_t print_sep_row(std::int64_t namelen, std::int64_t ncols, std::span<const std::int64_t> w,
                           std::int64_t colsep, std::string& out);
void put_asts(double x, std::string& out);
const char* get_col_heading(const std::array<const char*, 7>& headings, int j, bool slope, bool intervals);
std::string mn_logit_coeffsep(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                              std::int64_t k);
void print_count_offset(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, std::int64_t namelen,
                        std::int64_t colsep, std::int64_t w, std::int64_t lmax, std::int64_t addoff, const PRN* prn);
void print_coeff_separator(const std::string* s, std::int64_t n, const PRN* prn, std::string& out);
void print_coeff_left_string(std::string_view s, const PRN* prn, std::string& out);

// ---- Number texts of the tables ----------------------------------------------------------------------------------
// The unit of a coefficient's figures (estimate, limits, slope): its standard error, else the estimate itself.
inline double coefficient_unit(double b, double se) {
    return !na(se) && std::isfinite(se) && se > 0 ? se : std::fabs(b);
}

// x with `digits` significant digits (-4: the p-value form), noise cut against `unit`; numbers other than
// p-values are echoed into the model's output text in fixed notation.
std::string roziv_sprint_fullwidth_double(const VozazovStat_DIZO_model& pmod, double x, int digits, const PRN* prn,
                                          double unit = 1.0);
std::string& roziv_fix_exponent(std::string& text);
std::string& cut_extra_zero(std::string& text, int digits);
std::string& cut_trailing_point(std::string& text);
std::string print_pval_str(double x);

// ---- Quantile regression over several tau ---------------------------------------------------------------------------
EngineError print_rq_sequence(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                              const PRN* prn);
EngineError alt_print_rq_sequence(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                  const PRN* prn);

// ---- RTF, TeX and CSV tables ------------------------------------------------------------------------------------------
// 1 when a coefficient was NA or not finite, or for a quantile-regression sequence; else 0.
EngineError alt_print_coefficients(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                   const PRN* prn);
EngineError prepare_model_coeff(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                std::int64_t i, std::int64_t adfnum, model_coeff_& mc, const PRN* prn);
void alt_print_coeff(const model_coeff_& mc, const PRN* prn, std::string& out);
std::string rtf_print_double(double x, double unit = 1.0);
void alt_print_count_offset(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset, const PRN* prn);

// ---- Tables from arrays and matrices -----------------------------------------------------------------------------------
EngineError print_coeffs(const VozazovStat_DIZO_model& pmod, std::span<const double> b,
                         std::span<const double> se, std::span<const std::string> names, std::int64_t nc,
                         std::int64_t df, std::int64_t ci, const PRN* prn);
EngineError plain_print_aux_coeffs(const VozazovStat_DIZO_model& pmod, std::span<const double> b,
                                   std::span<const double> se, std::span<const std::string> names,
                                   std::int64_t nc, std::int64_t df, std::int64_t ci, const PRN* prn);
EngineError alt_print_aux_coeffs(const VozazovStat_DIZO_model& pmod, std::span<const double> b,
                                 std::span<const double> se, std::span<const std::string> names,
                                 std::int64_t nc, std::int64_t df, std::int64_t ci, const PRN* prn);
// Rows of `coeffs`: estimate and standard error; rows of `adds`: one extra statistic each; `names` holds
// the names of both, separated by commas or blanks. 0, or 2 for too few names.
EngineError print_model_from_matrices(const VozazovStat_DIZO_model& pmod, const Matrix& coeffs,
                                      const Matrix* adds, std::string_view names, PRN* prn);

// ---- High-precision OLS, AR and ARCH terms, ARMA roots, analysis of variance ---------------------------------------------
EngineError plain_print_mp_coeffs(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                  const PRN* prn);
// The model's coefficients followed by its AR (ARCH) terms; 2 when the terms are missing.
EngineError get_ar_data(const VozazovStat_DIZO_model& pmod, std::vector<double>* pb, std::vector<double>* pse,
                        std::int64_t* pk, std::int64_t* dfd);
EngineError get_arch_data(const VozazovStat_DIZO_model& pmod, std::vector<double>* pb,
                          std::vector<double>* pse, std::int64_t* pk);
void print_ar_sum(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void alt_print_rho_terms(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_rho(const VozazovStat_DIZO_model& pmod, const ARINFO& arinfo, std::int64_t c, std::int64_t dfd,
               const PRN* prn);
void alt_print_arch_terms(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void print_arma_roots(const VozazovStat_DIZO_model& pmod, const PRN* prn);
void root_start(const VozazovStat_DIZO_model& pmod, std::string_view label, const PRN* prn);
void print_root(const VozazovStat_DIZO_model& pmod, double re, double im, double mod, double fr, std::int64_t i,
                bool hline, const PRN* prn);
// 0 when the table was printed; 8 for a model that is not OLS with a constant and both sums of squares.
EngineError ols_print_anova(const VozazovStat_DIZO_model& pmod, const PRN* prn);

}  // namespace norvatek
