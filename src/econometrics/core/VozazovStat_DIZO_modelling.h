#pragma once
// The operations on model records that need state: the covariance writers (distribution functions,
// stored option parameters), test printing and the lifecycle checks (the message text), and the model
// counter (the engine context). Stateless operations are free functions declared beside them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "econometrics/core/EngineContext.h"
#include "econometrics/core/Records.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

namespace norvatek {

class VozazovStat_DIZO_utils;

class ZoridStatDistributions;

// Command indexes whose coefficient tests use the normal distribution.
bool use_zscore(std::int64_t ci);
// Two-sided p-value of a coefficient's ratio x: normal for those commands, else t(df); NA for NA.
double coeff_pval(const ZoridStatDistributions& z, std::int64_t ci, double x, std::int64_t df);

class VozazovStat_DIZO_modelling {
public:
    explicit VozazovStat_DIZO_modelling(EngineContext& context = EngineContext::current());

    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();

    // Computes a model's packed covariance sigma^2 (X'X)^-1 from its X'X; the least-squares module
    // installs it. Without it a model lacking a covariance has none to give.
    using MakeVcv = std::function<EngineError(VozazovStat_DIZO_model&, double sigma)>;
    static MakeVcv& makevcv();

    // ---- Covariance ----
    int roziv_model_set_full_vcv_info(VozazovStat_DIZO_model& model, std::int64_t vmaj, std::int64_t vmin,
                                      std::int64_t order, std::int64_t flags, double bw);
    int roziv_model_set_vcv_info(VozazovStat_DIZO_model& model, std::int64_t vmaj, std::int64_t vmin);
    std::unique_ptr<VMatrix> roziv_model_get_vcv(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset* dset);
    EngineError roziv_model_add_hessian_vcv(VozazovStat_DIZO_model& model, const Matrix& H);
    EngineError roziv_model_add_OPG_vcv(VozazovStat_DIZO_model& model, const Matrix& G);
    EngineError roziv_model_add_QML_vcv(VozazovStat_DIZO_model& model, std::int64_t ci, const Matrix& H,
                                        const Matrix& G, const VozazovStat_DIZO_dataset& dset,
                                        std::int32_t opt);
    EngineError model_make_clustered_GG(VozazovStat_DIZO_model& model, std::int64_t ci, const Matrix& G,
                                        Matrix& GG, const VozazovStat_DIZO_dataset& dset, std::int64_t* pcvar,
                                        std::int64_t* pnc);
    std::vector<double> make_cluster_vals(const VozazovStat_DIZO_model& model, std::int64_t cvar,
                                          const VozazovStat_DIZO_dataset& dset, std::int64_t* err);
    double coeff_pval(std::int64_t ci, double x, std::int64_t df) const;
    std::unique_ptr<CoeffIntervals_> roziv_model_get_coeff_intervals(const VozazovStat_DIZO_model& model,
                                                                     const VozazovStat_DIZO_dataset* dset) const;
    EngineError reset_coeff_intervals(CoeffIntervals_& cf, double alpha) const;

    // ---- Tests ----
    int roziv_model_add_normality_test(VozazovStat_DIZO_model& model, double X2) const;
    EngineError roziv_model_get_normality_test(const VozazovStat_DIZO_model& model, const PRN* prn);
    void roziv_model_test_print(const VozazovStat_DIZO_model& model, std::int64_t i, const PRN* prn);
    void roziv_model_print_last_test(const VozazovStat_DIZO_model& model, const PRN* prn);
    void roziv_model_test_print_direct(const ModelTest_& test, int heading, const PRN* prn);
    int roziv_test_print_heading(const ModelTest_& test, const PRN* prn);
    void roziv_test_print_h_0(const ModelTest_& test, int heading, const PRN* prn);
    int print_add_omit_varnames(const ModelTest_& test, const PRN* prn);
    void print_test_opt(const ModelTest_& test, const PRN* prn);

    // ---- Numbering and checks ----
    std::int64_t get_model_count() const { return m_context.modelCount; }
    void set_model_count(std::int64_t count) { m_context.modelCount = count; }
    std::int64_t model_count_plus() { return ++m_context.modelCount; }
    void model_count_minus() { --m_context.modelCount; }
    void set_model_id(VozazovStat_DIZO_model& model);
    int model_sample_problem(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
    int exact_fit_check(const VozazovStat_DIZO_model& model);

    // ---- Fitted line ----
    // Appends "yformula: ..." for a model of y on x simple enough to draw as a curve of x (a line, a
    // quadratic or a logistic curve); nothing otherwise.
    void roziv_model_get_fitted_formula(const VozazovStat_DIZO_model& model, std::int64_t xvar,
                                        const VozazovStat_DIZO_dataset& dset);

    // ---- Copies ----
    // The target becomes a deep copy of the source (its own output text and utility object stay).
    int copy_model(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source);
    std::unique_ptr<VozazovStat_DIZO_model> roziv_model_copy(const VozazovStat_DIZO_model& source);
    void swap_models(VozazovStat_DIZO_model&, VozazovStat_DIZO_model&) {}

    // ---- Text serialisation into the output text, texts escaped ----
    // The start of the model element (its attributes, up to the blank after the last); a whole model is
    // that start, then its tests and its data items.
    int roziv_model_serialize(const VozazovStat_DIZO_model& model, std::int64_t flags);
    int serialize_model_tests(const VozazovStat_DIZO_model& model);
    int serialize_test(const ModelTest_& test);
    int serialize_model_data_items(const VozazovStat_DIZO_model& model);
    void serialize_coeff_sep(const CoeffSep& sep);
    void serialize_vcv_info(const VCVInfo_& vi);

    // ---- Accessors by code (errors: 31 not available, 35 missing values, 18 bad argument, 13 memory) ----
    double roziv_model_get_scalar(const VozazovStat_DIZO_model* model, std::int64_t idx,
                                  const VozazovStat_DIZO_dataset* dset, std::int64_t* err);
    // The dataset's n values (NA outside the model's sample); empty on error.
    std::vector<double> roziv_model_get_series(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                               std::int64_t idx, std::int64_t* err);
    // Nothing happens when *err is already set.
    std::shared_ptr<Matrix> roziv_model_get_matrix(VozazovStat_DIZO_model& model, std::int64_t idx, std::int64_t* err);
    std::shared_ptr<Matrix> model_get_estvec(const VozazovStat_DIZO_model& model, std::int64_t idx, std::int64_t* err);
    std::shared_ptr<Matrix> model_get_hatvec(const VozazovStat_DIZO_model& model, std::int64_t idx, std::int64_t* err);
    std::shared_ptr<Matrix> model_get_special_vec(const VozazovStat_DIZO_model& model, std::int64_t idx,
                                                  std::int64_t* err);
    std::shared_ptr<Matrix> model_get_rhovec(const VozazovStat_DIZO_model& model, std::int64_t* err);
    std::shared_ptr<Matrix> model_get_intervals_matrix(const VozazovStat_DIZO_model& model, std::int64_t* err);
    std::shared_ptr<Matrix> model_get_special_test(const VozazovStat_DIZO_model& model, std::int64_t type,
                                                   std::int64_t* err);
    // The covariance of two coefficients named "a,b"; NA on any failure.
    double get_vcv_element(VozazovStat_DIZO_model& model, std::string_view s, const VozazovStat_DIZO_dataset* dset);
    double roziv_model_get_data_element(VozazovStat_DIZO_model* model, std::int64_t idx, std::string_view s,
                                        const VozazovStat_DIZO_dataset* dset, std::int64_t* err);
    // No model is kept between runs: none, and the flag 0.
    VozazovStat_DIZO_model* get_genr_model(std::int64_t* flag) const;
    VozazovStat_DIZO_model* get_last_model(std::int64_t* flag) const;

private:
    EngineContext& m_context;
};

// ---- Covariance, coefficients and names (stateless) ----------------------------------------------------------
std::int64_t roziv_model_get_vcv_type(const VozazovStat_DIZO_model& model);
std::int64_t roziv_model_get_cluster_var(const VozazovStat_DIZO_model& model);
int roziv_model_new_vcv(VozazovStat_DIZO_model& model, std::int64_t* nelem);
// E_OK (also for an absent or empty V), E_NONCONFORMABLE for a V that is not square, E_ALLOC without
// standard errors.
EngineError roziv_model_write_vcv(VozazovStat_DIZO_model& model, const Matrix* V);
double vcv_get_se(double x, int restricted);
double roziv_model_get_vcv_element(const VozazovStat_DIZO_model& model, std::int64_t i, std::int64_t j,
                                   std::int64_t np);
std::vector<double> copy_vcv_subset(const VozazovStat_DIZO_model& model);
EngineError roziv_model_write_coeffs(VozazovStat_DIZO_model& model, std::span<const double> b,
                                     std::int64_t k);
EngineError roziv_model_allocate_param_names(VozazovStat_DIZO_model& model, std::int64_t k);
// Names of 16 characters or more keep 14 and get "~".
EngineError roziv_model_set_param_name(VozazovStat_DIZO_model& model, std::int64_t i, const char* name);
void roziv_model_add_allocated_varnames(VozazovStat_DIZO_model& model, std::vector<std::string> names);
std::string roziv_model_get_param_name(const VozazovStat_DIZO_model* model, const VozazovStat_DIZO_dataset* dset,
                                       std::int64_t i);
std::string plain_ar_coeff_name(const VozazovStat_DIZO_model& model, std::int64_t i);
std::string make_cname(std::string_view orig);
std::int64_t roziv_model_get_param_number(const VozazovStat_DIZO_model* model, const VozazovStat_DIZO_dataset* dset,
                                          std::string_view name);

// ---- Tests (stateless) ------------------------------------------------------------------------------------------
ModelTest_ model_test_new(std::int64_t type);
int testvals_differ(double x, double y);
int test_params_differ(const std::optional<std::string>& s, const std::optional<std::string>& t);
int model_tests_differ(const ModelTest_& a, const ModelTest_& b);
int real_add_test_to_model(VozazovStat_DIZO_model& model, const ModelTest_& test);
// 1 when a copy was attached; identical tests and tests without a statistic are not attached.
int maybe_add_test_to_model(VozazovStat_DIZO_model& model, const ModelTest_& test);
void roziv_model_destroy_tests(VozazovStat_DIZO_model& model);
std::string get_test_stat_string(const ModelTest_& test, const PRN* prn);
std::string get_test_pval_string(const ModelTest_& test, const PRN* prn);

// ---- Lifecycle (stateless) ----------------------------------------------------------------------------------------
void roziv_model_init(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset* dset);
void model_stats_init(VozazovStat_DIZO_model& model);
void roziv_model_init_pointers(VozazovStat_DIZO_model& model);
void roziv_model_smpl_init(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
int roziv_model_allocate_storage(VozazovStat_DIZO_model& model);
void clear_model(VozazovStat_DIZO_model& model);
void clear_model_xpx(VozazovStat_DIZO_model& model);
int roziv_model_add_arinfo(VozazovStat_DIZO_model& model, std::int64_t nterms);
void clear_ar_info(VozazovStat_DIZO_model& model);
void impose_model_smpl(const VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset);
std::int64_t full_data_length(const VozazovStat_DIZO_dataset* dset);
std::int64_t get_submask_length(const SubsampleMask& mask);
int submask_match(const SubsampleMask* s1, const SubsampleMask* s2, std::int64_t n);
int mle_criteria(VozazovStat_DIZO_model& model, std::int64_t addk);
int ls_criteria(VozazovStat_DIZO_model& model);
EngineError roziv_model_add_y_median(VozazovStat_DIZO_model& model, std::span<const double> y);
void roziv_model_set_name(VozazovStat_DIZO_model& model, std::string_view name);
std::optional<std::string> roziv_model_get_name(const VozazovStat_DIZO_model* model);
std::int64_t highest_numbered_var_in_model(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);

// ---- Lists, dependent variable and ARMA lags ------------------------------------------------------------------------
int roziv_is_simple_OLS(const VozazovStat_DIZO_model& model);
int roziv_is_arima_model(const VozazovStat_DIZO_model& model);
std::int64_t ordered_model(const VozazovStat_DIZO_model& model);
std::int64_t roziv_model_get_depvar(const VozazovStat_DIZO_model& model);
std::string roziv_model_get_depvar_name(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
std::int64_t arma_depvar_pos(const VozazovStat_DIZO_model& model);
std::optional<RozivList> roziv_model_get_x_list(const VozazovStat_DIZO_model& model);
std::optional<RozivList> roziv_model_get_y_list(const VozazovStat_DIZO_model& model);
std::optional<RozivList> roziv_model_get_secondary_list(const VozazovStat_DIZO_model& model);
std::int64_t arma_model_nonseasonal_AR_order(const VozazovStat_DIZO_model& model);
std::int64_t arma_model_nonseasonal_MA_order(const VozazovStat_DIZO_model& model);
std::int64_t arma_model_max_AR_lag(const VozazovStat_DIZO_model& model);
std::int64_t arma_model_max_MA_lag(const VozazovStat_DIZO_model& model);
std::int64_t arma_included_lags(std::int64_t k, const char* mask);
std::int64_t arma_AR_lags(const VozazovStat_DIZO_model& model);
std::int64_t arma_MA_lags(const VozazovStat_DIZO_model& model);
std::int64_t arma_model_get_n_arma_coeffs(const VozazovStat_DIZO_model& model);
std::int64_t count_coeffs(std::int64_t p, const char* pmask, std::int64_t q, const char* qmask, std::int64_t P,
                          std::int64_t Q, std::int64_t r, std::int64_t ifc);
// c (room for pmax + d + D s + 1 values) <- c(L) (1 - L^s)^D (1 - L)^d.
int ar_coeff_integrate(std::vector<double>& c, std::int64_t d, std::int64_t D, std::int64_t s, std::int64_t pmax);
std::vector<std::int64_t> arima_delta_coeffs(std::int64_t d, std::int64_t D, std::int64_t s);
int roziv_model_add_arma_varnames(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                  std::int64_t yno, std::int64_t p, std::int64_t q, const char* pmask,
                                  const char* qmask, std::int64_t P, std::int64_t Q, std::int64_t r);
int roziv_model_add_panel_varnames(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                   const RozivList* ulist);
int xneq(double x, double y);
// 1 when regressor 2 of the list is the square of regressor 1 wherever the latter is present.
int model_is_quadratic(const VozazovStat_DIZO_model& model, const RozivList& xlist,
                       const VozazovStat_DIZO_dataset& dset);

// ---- Copies and compatibility (stateless) ------------------------------------------------------------------------
std::shared_ptr<ARINFO> copy_ar_info(const ARINFO& source);
int copy_model_params(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source);
int copy_model_tests(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source);
// An old settings key becomes an option bit of the model; other keys are stored as int items.
int roziv_model_set_int_compat(VozazovStat_DIZO_model& model, std::string_view key, std::int64_t ival);
void compat_compose_vcv_info(VozazovStat_DIZO_model& model);
// Entries 999 and 9999 that name no series become the list separator.
void maybe_convert_listsep(RozivList& list, const VozazovStat_DIZO_dataset& dset);
void model_list_to_string(const RozivList& list, std::string& buf);
std::shared_ptr<Matrix> data_list_to_matrix(const RozivList& list);

// ---- Coefficients and covariance as matrices ------------------------------------------------------------------------
// The covariance of the selected coefficients (mask of ncoeff bytes, nonzero = selected; all without
// one) as a full symmetric matrix; the packed covariance is made first when the model has none. Null
// with err 2 (nothing selected), or the covariance step's code.
std::shared_ptr<Matrix> vcv_matrix_from_model(VozazovStat_DIZO_model& model, const char* select, std::int64_t* err);
std::shared_ptr<Matrix> coeff_vector_from_model(const VozazovStat_DIZO_model& model, const char* select,
                                                std::int64_t* err);

// ---- Test command admissibility ---------------------------------------------------------------------------------------
int command_ok_for_model(std::int64_t test_ci, std::int32_t opt, std::int64_t model_ci);
int model_test_ok(std::int64_t test_ci, std::int32_t opt, const VozazovStat_DIZO_model& model,
                  const VozazovStat_DIZO_dataset* dset);

}  // namespace norvatek
