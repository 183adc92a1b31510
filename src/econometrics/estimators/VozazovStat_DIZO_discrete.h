#pragma once
// The discrete-choice estimators of the econometrics engine. One object serves one run: the dispatcher
// points `outputResults` at its report text, sets the maximisation method and calls an entry; the entry
// returns a model record whose `errcode` carries any failure.
//
// Binary logit and probit: dummy regressors that predict the outcome perfectly are dropped with the
// observations they predict, a linear probability fit gives the start values, Newton-Raphson with the
// analytical score and Hessian maximises the log-likelihood, and the record is completed with the
// covariance (Hessian, sandwich or clustered), the likelihood-ratio test, McFadden's R-squared, slopes at
// the means, fitted probabilities and generalised residuals, and for probit a normality test.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/estimators/ParameterOrigins.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
struct Xtab;
// The cross table the Fisher test reads: the cross tabulation's record (first row and column totals, the
// four cells of a 2 x 2 table and the number of pairs).
using cross_table = Xtab;
class VozazovStat_DIZO_utils;
class ZoridStatDistributions;

// Option letters of the discrete-choice runs.
inline constexpr std::int32_t DC_OPT_A = 0x1;
inline constexpr std::int32_t DC_OPT_C = 0x4;       // cluster
inline constexpr std::int32_t DC_OPT_E = 0x10;      // random effects; no per-observation log-likelihoods
inline constexpr std::int32_t DC_OPT_P = 0x8000;    // p-values instead of slopes
inline constexpr std::int32_t DC_OPT_R = 0x20000;   // robust
inline constexpr std::int32_t DC_OPT_V = 0x200000;  // verbose
inline constexpr std::int32_t DC_OPT_X = 0x800000;  // no normality test

// The work record of one binary fit.
struct bin_info {
    std::int64_t ci = 0;
    std::int64_t k = 0;
    std::int64_t T = 0;
    int pp_err = 0;
    std::vector<double> theta;
    std::vector<double> y;   // T outcomes, 0 or 1
    std::vector<double> X;   // T x k, row-major
    std::vector<double> Xb;  // the index at the latest log-likelihood evaluation
    // The regressors' origins when X holds them about their means: the covariance is taken to them.
    const estimator_pieces::ParameterOrigins* origins = nullptr;
    double x(std::int64_t t, std::int64_t j) const { return X[static_cast<std::size_t>(t * k + j)]; }
};

// The work record of one ordered fit: nx slopes, then M increasing cut points (k = nx + M).
struct op_container {
    std::int64_t ci = 0;
    std::int32_t opt = 0;
    std::vector<std::int64_t> y;   // recoded category of each sample observation
    std::vector<double> X;         // nobs x nx regressors
    std::int64_t ymax = 0;
    std::int64_t nobs = 0, nx = 0, k = 0;
    std::vector<double> theta;     // natural parameters
    std::vector<double> ndx, dP;   // -x'beta and the category probability at the latest evaluation
    std::vector<double> G;         // nobs x k score contributions
    std::vector<double> g;         // total score
};

// The work record of one multinomial logit: n non-reference outcomes, k regressors, theta outcome-major.
struct mnl_info {
    std::int64_t n = 0, k = 0, npar = 0, T = 0;
    std::vector<double> theta;
    std::vector<double> y;   // T outcomes 0..n
    std::vector<double> X;   // T x k
    std::vector<double> Xb;  // T x n, at the latest log-likelihood evaluation
    std::vector<double> P;   // T x n, at the latest score evaluation
    bool pp_err = false;     // some evaluated point predicted every outcome: no maximum exists
    // The regressors' origins when X holds them about their means: the covariance is taken to them.
    const estimator_pieces::ParameterOrigins* origins = nullptr;
};

// The work record of one random-effects probit: the sample observations of each unit consecutive.
struct reprob_container {
    RozivList list;
    std::int64_t depvar = 0;
    std::int64_t npar = 0;   // coefficients and ln sigma_u^2
    double ll = NA;          // at the last evaluation
    double scale = 0.0;      // sigma_u at the last evaluation
    std::int64_t N = 0;      // units
    std::int64_t T = 1;      // periods per unit in the dataset layout
    std::int64_t Tmax = 0;
    std::vector<std::int64_t> unit_obs;
    std::int64_t nobs = 0;
    std::int64_t qp = 0;
    std::vector<double> y, X, R, ndx, nodes, wts, P, lik, beta;
};

// The likelihood pieces of the random-effects probit.
class VozazovStat_DIZO_reprobit {
public:
    explicit VozazovStat_DIZO_reprobit(const ZoridStatDistributions& z);
    static reprob_container rep_container_new(const RozivList& list);
    static int reprobit_obs_accounts(reprob_container& C, const VozazovStat_DIZO_model& pmod,
                                     const VozazovStat_DIZO_dataset& dset);
    static EngineError params_init_from_pooled(const VozazovStat_DIZO_model& pmod, reprob_container& C,
                                               std::vector<double>& theta);
    EngineError rep_container_fill(reprob_container& C, const VozazovStat_DIZO_model& pmod,
                                   const VozazovStat_DIZO_dataset& dset, std::int64_t qp,
                                   std::vector<double>& theta);
    // The Gauss-Hermite rule of qp points into the container, with its work arrays.
    static EngineError set_quadrature(reprob_container& C, std::int64_t qp);
    static void update_ndx_prob(reprob_container& C, const std::vector<double>& theta);
    double reprobit_loglik(const std::vector<double>& theta, reprob_container& C) const;
    // The exact score of the log-likelihood (the ln sigma_u^2 component included); 0 or 36.
    EngineError reprobit_score(const std::vector<double>& theta, std::vector<double>& g,
                               reprob_container& C) const;
    int add_rho_LR_test(VozazovStat_DIZO_model& model, double LR) const;

private:
    const ZoridStatDistributions& m_z;
};

class VozazovStat_DIZO_discrete {
public:
    explicit VozazovStat_DIZO_discrete(EngineContext& context = EngineContext::current());

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::unique_ptr<VozazovStat_DIZO_bfgs> bfgs;
    std::int32_t optM = 0;  // 1 BFGS, 2 Newton-Raphson

    void createParameters();
    const ZoridStatDistributions& zoridStat() const;

    // ---- Binary logit and probit ----
    VozazovStat_DIZO_model binary_logit(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model binary_probit(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model binary_model(std::int64_t ci, const RozivList& inlist, VozazovStat_DIZO_dataset& dset,
                                        std::int32_t opt);

    double lp_cdf(double x, std::int64_t ci) const;
    double lp_pdf(double x, std::int64_t ci) const;
    static double logit(double x);
    static double logit_pdf(double x);

    // Drops from `list` the dummies that predict the outcome perfectly; the mask of the observations they
    // predict ('1' = left out), or none.
    std::optional<std::string> classifier_check(RozivList& list, const VozazovStat_DIZO_dataset& dset, int* err);
    static bool perfect_prediction_check(const bin_info& bin);
    double binary_loglik(const std::vector<double>& theta, bin_info& bin) const;
    EngineError binary_score(std::vector<double>& g, const bin_info& bin) const;
    int binary_hessian(std::vector<double>& H, const bin_info& bin) const;
    std::vector<double> binary_score_matrix(const bin_info& bin) const;
    int binary_variance_matrix(VozazovStat_DIZO_model& model, const bin_info& bin, const VozazovStat_DIZO_dataset& dset,
                               std::int32_t opt);
    static void binary_model_chisq(const bin_info& bin, VozazovStat_DIZO_model& model);
    int binary_probit_normtest(VozazovStat_DIZO_model& model, const bin_info& bin) const;
    double dumslope(const VozazovStat_DIZO_model& model, const std::vector<double>& xbar, std::int64_t j) const;
    int binary_model_add_slopes(VozazovStat_DIZO_model& model, const bin_info& bin) const;
    double binary_model_fXb(const bin_info& bin) const;
    void binary_model_hatvars(VozazovStat_DIZO_model& model, const bin_info& bin, std::int32_t opt) const;
    // With `origins`, the fit was made on regressors about their means: the covariance and the tests of
    // the fit are taken there, the estimates, the regressors and the slopes as given.
    int binary_model_finish(bin_info& bin, VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                            std::int32_t opt, const estimator_pieces::ParameterOrigins* origins = nullptr);

    // ---- Ordered logit and probit (categories recoded to 0..M; the constant purged) ----
    VozazovStat_DIZO_model ordered_logit(RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model ordered_probit(RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model ordered_estimate(RozivList& list, VozazovStat_DIZO_dataset& dset, std::int64_t ci,
                                            std::int32_t opt);
    EngineError ordered_depvar_check(std::int64_t v, const VozazovStat_DIZO_dataset& dset);
    // Removes the constant and any regressor that with the others makes up a constant; answers the latter.
    RozivList list_purge_const(RozivList& list, VozazovStat_DIZO_dataset& dset);
    double op_loglik(op_container& OC) const;
    // The probability of the category between the bounds z0 (when lower) and z1 (when upper).
    double category_probability(double z0, double z1, bool lower, bool upper, std::int64_t ci) const;
    int op_compute_probs(op_container& OC) const;
    double ordered_model_prediction(const VozazovStat_DIZO_model& model, double Xb) const;
    double op_gen_resid(const op_container& OC, std::int64_t s) const;
    // The k x k negative Hessian of the log-likelihood in the natural parameters at the point of the last
    // evaluation (its ndx and dP), row-major.
    void ordered_negative_hessian(const op_container& OC, std::vector<double>& H) const;
    // The derivative of the link's density.
    double lp_pdf_slope(double z, std::int64_t ci) const;

    // ---- Multinomial logit (outcomes recoded to 0..n, the lowest the reference) ----
    VozazovStat_DIZO_model multinomial_logit(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model mnl_model(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    // Number of distinct outcomes (0 on error, in the model's errcode); the values only when not 0..n.
    std::int64_t mn_value_count(std::span<const double> y, VozazovStat_DIZO_model& pmod,
                                std::vector<std::int64_t>& valcount, std::vector<std::int64_t>& yvals);
    static double mn_logit_loglik(const std::vector<double>& theta, mnl_info& mnl);
    static EngineError mn_logit_score(std::vector<double>& s, mnl_info& mnl);
    static int mnl_hessian(std::vector<double>& H, const mnl_info& mnl);
    // Whether the regressors separate outcomes at the maximiser's point (no finite maximum exists).
    bool mnl_separated(mnl_info& mnl);
    int mnl_add_variance_matrix(VozazovStat_DIZO_model& model, mnl_info& mnl, const VozazovStat_DIZO_dataset& dset,
                                std::int32_t opt);
    static void mn_logit_yhat(VozazovStat_DIZO_model& model, const mnl_info& mnl,
                              const std::vector<std::int64_t>& yvals);
    void mnl_finish(mnl_info& mnl, VozazovStat_DIZO_model& model, const std::vector<std::int64_t>& valcount,
                    const std::vector<std::int64_t>& yvals, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);

    // ---- Random-effects probit (a panel: structure 2, pd periods per unit) ----
    VozazovStat_DIZO_model reprobit_model(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model reprobit_estimate(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    // The likelihood maximised from theta (the estimates out) by the object's maximiser.
    EngineError reprobit_maximise(const VozazovStat_DIZO_reprobit& rep, reprob_container& C,
                                  std::vector<double>& theta);
    // Says in the report and on the status line when the estimates move with twice the points.
    void check_quadrature(const VozazovStat_DIZO_reprobit& rep, reprob_container& C,
                          const std::vector<double>& theta);
    EngineError transcribe_reprobit(VozazovStat_DIZO_model& pmod, reprob_container& C,
                                    const VozazovStat_DIZO_reprobit& rep, std::vector<double>& theta,
                                    const VozazovStat_DIZO_dataset& dset);

    // ---- Interval regression and tobit (the work goes to an interval object) ----
    // Interval list: lower-bound series, upper-bound series, then the regressors. Always Newton-Raphson.
    VozazovStat_DIZO_model interval_model(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    // A lower limit of -infinity or an upper limit of NA censors nothing on that side.
    VozazovStat_DIZO_model tobit_model(const RozivList& list, double llim, double rlim, VozazovStat_DIZO_dataset& dset,
                                       std::int32_t opt);
    // Checks the input of a duration model (the duration, the regressors with the constant, optionally the
    // separator and a 0/1 censoring series) and estimates nothing.
    VozazovStat_DIZO_model duration_model(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError duration_precheck(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                  VozazovStat_DIZO_model& pmod, std::int64_t* censvar);

    // ---- Count models (command 93 Poisson, 80 negative binomial; a list may end with LISTSEP and an exposure
    //      series) ----
    VozazovStat_DIZO_model count_model(const RozivList& list, std::int64_t ci, VozazovStat_DIZO_dataset& dset,
                                       std::int32_t opt);

    // ---- The logistic curve and Fisher's exact test ----
    // lmax NA: 1, 100 or 1.1 times the largest value, by the largest value.
    VozazovStat_DIZO_model logistic_model(const RozivList& list, double lmax, VozazovStat_DIZO_dataset& dset);
    int logistic_ymax_lmax(std::span<const double> y, const VozazovStat_DIZO_dataset& dset, double* ymax, double* lmax);
    double get_real_lmax(std::span<const double> y, const VozazovStat_DIZO_dataset& dset, double lmax);
    static EngineError make_logistic_depvar(VozazovStat_DIZO_dataset& dset, std::int64_t dv, double lmax);
    int rewrite_logistic_stats(const VozazovStat_DIZO_dataset& dset, VozazovStat_DIZO_model& pmod, std::int64_t dv,
                               double lmax);
    static double choose(double n, double k);
    static double table_prob(double a, double b, double c, double d, double n);
    // Left, right and two-sided p-values of a 2 x 2 table (capped at 1).
    static std::array<double, 3> fisher_tails(const cross_table& tab);
    // Appends the three lines to the output text; 2 (nothing printed) when the table is not 2 x 2.
    // 2 for a table that is not 2 x 2; the print sink is not used (the text goes to outputResults).
    EngineError fishers_exact_test(const cross_table& tab, PRN* prn = nullptr);

    // ---- Bivariate probit (the work goes to a VozazovStat_DIZO_negbin) ----
    VozazovStat_DIZO_model biprobit_model(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);

    EngineContext& context() { return m_context; }

private:
    EngineContext& m_context;
};

// T - SSR of the regression of a column of ones on the T x m row-major rows (a conditional-moment test
// statistic); NA with *err set when the cross-products are singular.
double ones_regression_stat(const std::vector<double>& rows, std::int64_t T, std::int64_t m, int* err);

// The dispatcher's LOGIT and PROBIT branch.
VozazovStat_DIZO_driver::Outcome discrete_choice_branch(VozazovStat_DIZO_driver::Run& run);
// The dispatcher's TOBIT and INTREG branches; a request without any limit (bound) is refused.
VozazovStat_DIZO_driver::Outcome tobit_branch(VozazovStat_DIZO_driver::Run& run);
VozazovStat_DIZO_driver::Outcome intreg_branch(VozazovStat_DIZO_driver::Run& run);
// The dispatcher's POISSON, NEGBIN-1, NEGBIN-2 and LOGISTIC branches (printed even after an error).
VozazovStat_DIZO_driver::Outcome count_branch(VozazovStat_DIZO_driver::Run& run);
VozazovStat_DIZO_driver::Outcome logistic_branch(VozazovStat_DIZO_driver::Run& run);

}  // namespace norvatek
