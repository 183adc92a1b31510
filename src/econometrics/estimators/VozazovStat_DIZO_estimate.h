#pragma once
// The least-squares estimator of the econometrics engine: ordinary, weighted and AR(1)-step least squares
// on a dataset record and a variable list (element 0 the dependent variable; for weighted least squares
// the weight, then the dependent), by a packed Cholesky decomposition of X'X, with the statistics that
// complete a least-squares model. Every message goes to the report text `outputResults`; failures are
// the model's `errcode`.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
struct PRN;
class VozazovStat_DIZO_utils;

// Option letters of a least-squares run.
inline constexpr std::int32_t LSQ_A = 0x1;       // auxiliary regression
inline constexpr std::int32_t LSQ_B = 0x2;
inline constexpr std::int32_t LSQ_C = 0x4;       // cluster
inline constexpr std::int32_t LSQ_H = 0x80;
inline constexpr std::int32_t LSQ_I = 0x100;
inline constexpr std::int32_t LSQ_J = 0x200;     // jackknife
inline constexpr std::int32_t LSQ_M = 0x1000;
inline constexpr std::int32_t LSQ_N = 0x2000;    // no degrees-of-freedom correction
inline constexpr std::int32_t LSQ_P = 0x8000;
inline constexpr std::int32_t LSQ_Q = 0x10000;
inline constexpr std::int32_t LSQ_R = 0x20000;   // robust
inline constexpr std::int32_t LSQ_T = 0x80000;
inline constexpr std::int32_t LSQ_U = 0x100000;  // null model allowed
inline constexpr std::int32_t LSQ_W = 0x400000;

class VozazovStat_DIZO_estimate {
public:
    explicit VozazovStat_DIZO_estimate(EngineContext& context = EngineContext::current());

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::shared_ptr<VozazovStat_DIZO_utils> utils;


    // ---- Runs ----
    VozazovStat_DIZO_model lsq(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int64_t ci,
                               std::int32_t opt);
    VozazovStat_DIZO_model ar1_lsq(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int64_t ci,
                                   std::int32_t opt, double rho);
    // Quantile regression at the given quantiles and median regression with a bootstrap covariance, each
    // from a least-squares fit of the list.
    VozazovStat_DIZO_model quantreg(const std::vector<double>& tauvec, const RozivList& list,
                                    VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model lad(const RozivList& list, VozazovStat_DIZO_dataset& dset);
    // ---- Autocorrelated errors ----
    // rho by Cochrane-Orcutt (flag p: Prais-Winsten), a Hildreth-Lu grid (flag h; with b no iteration after
    // it), flag q quiet, flag g the grid as plot text; NA with *err set on failure.
    double estimate_rho(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt, int* err);
    // Residuals of the untransformed data with the model's estimates; their first-order autocorrelation.
    double autores(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int32_t opt) const;
    int hilu_plot(const std::vector<double>& ess, const std::vector<double>& rho);
    VozazovStat_DIZO_model ar1_model(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    // Regression with AR errors at the lags before the separator, by generalized Cochrane-Orcutt.
    VozazovStat_DIZO_model ar_model(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    static std::int64_t ar_list_max(const RozivList& list);

    // ---- Heteroskedasticity ----
    VozazovStat_DIZO_model hsk_model(const RozivList& list, VozazovStat_DIZO_dataset& dset);
    EngineError get_hsk_weights(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset);
    // aux 1 squares, 2 logs, 7 squares and cross-products; element 0 is left to the caller.
    RozivList augment_regression_list(const RozivList& list, int aux, VozazovStat_DIZO_dataset& dset);
    static bool observation_is_dummied(const VozazovStat_DIZO_model& model, RozivList& list,
                                       const VozazovStat_DIZO_dataset& dset, std::int64_t s);
    // White's test, or Breusch-Pagan with flag b (Koenker's variant with r); q the short text, s attaches
    // the test, x squares only.
    EngineError whites_test(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    int get_whites_aux(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    double get_BP_LM(const VozazovStat_DIZO_model& model, const RozivList& list, VozazovStat_DIZO_model& aux,
                     VozazovStat_DIZO_dataset& dset, std::int32_t opt, int* err);
    EngineError tsls_hetero_test(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset,
                                 std::int32_t opt);
    void print_whites_test(double LM, std::int64_t df, double pval, std::int32_t opt);
    void print_HET_1(double z, double pval);

    // ---- ARCH ----
    EngineError arch_test(VozazovStat_DIZO_model& model, std::int64_t order,
                          const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError array_arch_test(std::span<const double> u, std::int64_t order, std::int32_t opt);
    EngineError real_arch_test(std::span<const double> u, std::int64_t T, std::int64_t order,
                               VozazovStat_DIZO_model* model, std::int32_t opt);
    void arch_test_save_or_print(const std::vector<double>& b, const std::vector<double>* V, std::int64_t T,
                                 std::int64_t order, double rsq, VozazovStat_DIZO_model* model, std::int32_t opt);
    void print_arch_regression(const std::vector<double>& b, const std::vector<double>& V, std::int64_t T,
                               std::int64_t order, std::int32_t opt);
    void arch_test_print_simple(std::int64_t order, double LM, double pval, std::int32_t opt);
    VozazovStat_DIZO_model arch_model(const RozivList& list, std::int64_t order, VozazovStat_DIZO_dataset& dset,
                                      std::int32_t opt);

    // Analysis of variance into this object's report text; its error code.
    int anova(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt, PRN* prn);
    static EngineError check_panel_options(std::int32_t opt);

    // ---- The Cholesky route ----
    EngineError dizo_choleski_regress(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset,
                                      double rho, bool pwe, std::int32_t opt);
    // Packed X'X (and X'y, y sum, y'y when xpy is given) over t1..t2; 0, 3 (a diagonal below the
    // machine epsilon) or 5 (y'y not positive).
    EngineError XTX_XTy(const RozivList& list, std::int64_t t1, std::int64_t t2,
                        const VozazovStat_DIZO_dataset& dset, std::int64_t nwt, double rho, bool pwe,
                        std::vector<double>& xpx, std::vector<double>* xpy, double* ysum, double* ypy,
                        const std::string* mask) const;
    void regress(VozazovStat_DIZO_model& model, std::vector<double>& xpy, double ysum, double ypy,
                 const VozazovStat_DIZO_dataset& dset, double rho, std::int32_t opt);
    EngineError cholbeta(VozazovStat_DIZO_model& model, std::vector<double>& xpy, double* rss);
    // The decomposition of cholbeta (X'X and X'y overwritten by the factor and the forward solution), with
    // the smallest pivot ratio in worst; 0, 3 or 36.
    EngineError cholesky_factor(VozazovStat_DIZO_model& model, std::vector<double>& xpy, double* worst);
    // The factor and forward solution of cholbeta from the model's transformed rows; 0, 3 or 5.
    EngineError reduce_rows(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, double rho,
                            bool pwe, std::vector<double>& xpy, double* ysum, double* ypy, double* residual);
    // The back substitution of cholbeta on a factor already made: the coefficients, and the explained sum
    // of squares in rss; 0 or 36.
    EngineError cholesky_solve(VozazovStat_DIZO_model& model, std::vector<double>& xpy, double* rss);
    // regress after the coefficients: sums of squares, sigma, R-squared, F and standard errors. residual is
    // the residual sum of squares of quasi-differenced rows when known (else NA).
    void regression_statistics(VozazovStat_DIZO_model& model, double rss, double ysum, double ypy,
                               const VozazovStat_DIZO_dataset& dset, double rho, std::int32_t opt,
                               double residual);
    static void diaginv(std::span<const double> xpx, std::span<double> diag, std::int64_t k);
    EngineError makevcv(VozazovStat_DIZO_model& model, double sigma);
    // Replaces the covariance by the jackknife (HC3a) estimate; its error code.
    EngineError jackknife_vcv(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
    EngineError ldepvar_std_errors(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset);
    EngineError transcribe_ld_vcv(VozazovStat_DIZO_model& target, VozazovStat_DIZO_model& source);
    int make_ess(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    int hatvar(VozazovStat_DIZO_model& model, std::int64_t n, const VozazovStat_DIZO_dataset& dset) const;
    // make_ess and hatvar in one pass over the regressors, with the same values, where both take every
    // observation of the sample at weight 1 (no mask, no weights, room for the fitted values); false, with
    // nothing done, elsewhere.
    bool residuals_and_fits(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    EngineError dizo_null_regress(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
    std::vector<double> dizo_XTX(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                 std::int64_t* err) const;
    bool check_weight_var(VozazovStat_DIZO_model& model, std::span<const double> w, std::int64_t* effobs);
    std::int64_t lsq_check_for_missing_obs(VozazovStat_DIZO_model& model, std::int32_t opts,
                                           const VozazovStat_DIZO_dataset& dset, std::int64_t* misst);
    bool depvar_zero(const VozazovStat_DIZO_model& model, std::int64_t yno, const VozazovStat_DIZO_dataset& dset) const;
    static void dropwt(RozivList& list);
    static std::int64_t model_missval_count(const VozazovStat_DIZO_model& model);
    static void model_free_storage(VozazovStat_DIZO_model& model);

    // ---- Statistics of a fitted model ----
    void model_depvar_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    int get_model_df(VozazovStat_DIZO_model& model);
    void compute_r_squared(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int64_t* ifc) const;
    void uncentered_r_squared(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    bool check_for_effective_const(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    double dwstat(std::int64_t order, const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    double rhohat(std::int64_t order, std::int64_t t1, std::int64_t t2, std::span<const double> uhat) const;
    double altrho(std::int64_t order, std::int64_t t1, std::int64_t t2, std::span<const double> uhat) const;
    void get_wls_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    void fix_wls_values(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    bool compute_ar_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, double rho) const;
    std::int64_t lagged_depvar_check(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    void maybe_shift_ldepvar(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    void log_depvar_ll(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;

    // ---- Samples that no fit can answer ----
    // Each refusal appends its reason to the report and sets the model's `errcode`; true when refused.
    // No more observations than parameters (error 4).
    bool too_few_observations(VozazovStat_DIZO_model& model, std::int64_t nparams);
    // Series `yno` takes one value over the model's sample, masked and zero-weight observations left out
    // (error 2); `name` is the series as the user knows it.
    bool constant_dependent(VozazovStat_DIZO_model& model, std::int64_t yno,
                            const VozazovStat_DIZO_dataset& dset, const std::string& name);
    // A series of the model's list (times the root of the weight) whose squares, summed over the sample,
    // overflow, or whose largest square is below the smallest normal double (error 2).
    bool squares_beyond_range(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
    // A coefficient, or its standard error squared, that is not a finite normal double (error 2).
    bool estimates_beyond_range(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
    // Series `yno` has no value (all NA) over the dataset's sample: no row is usable (error 35). Checked
    // before the checks of the dependent variable's kind, which an empty series would fail for no reason.
    bool dependent_missing_everywhere(VozazovStat_DIZO_model& model, std::int64_t yno,
                                      const VozazovStat_DIZO_dataset& dset, const std::string& name = {});
    // Both, for a fit of `nparams` parameters of series `yno` over a least-squares model's sample.
    bool degenerate_sample(VozazovStat_DIZO_model& model, std::int64_t yno,
                           const VozazovStat_DIZO_dataset& dset, std::int64_t nparams);

    // ---- Screening of the regressors ----
    int modelvar_iszero(const VozazovStat_DIZO_model& model, std::span<const double> x) const;
    void omitzero(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    std::int64_t lagdepvar(const RozivList& list, const VozazovStat_DIZO_dataset& dset) const;

    EngineContext& context() { return m_context; }

private:
    EngineContext& m_context;
};

// Points the utility object at the context's current settings record, making the defaults first when the
// context has none, so every estimator object of a run reads the same settings.
void use_context_settings(VozazovStat_DIZO_utils& utils);

// Installs the least-squares covariance maker as the model library's covariance hook (done by every
// estimator object; callers that only hold models may call it themselves).
void install_least_squares_vcv();

}  // namespace norvatek
