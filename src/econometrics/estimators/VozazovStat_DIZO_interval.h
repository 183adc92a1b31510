#pragma once
// Interval regression and tobit. A latent y* = x'b + e, e ~ N(0, sigma^2), is seen only through a lower
// bound, an upper bound, both, or its exact value per observation; tobit is the case whose bounds come
// from censoring limits. The parameters are b and log(sigma); least squares on the midpoints (or on the
// censored dependent) fixes the sample and the start, then Newton-Raphson with the analytical negative
// Hessian (or BFGS for tobit on request) maximises the likelihood. The record gets the covariance of b,
// "se_sigma" by the delta method, generalized residuals, the counts of each kind of observation, a
// conditional-moment normality test and the Wald statistic of the slopes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/estimators/ParameterOrigins.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
class VozazovStat_DIZO_utils;
class ZoridStatDistributions;

// Option letters of the interval runs.
inline constexpr std::int32_t IV_OPT_C = 0x4;       // cluster (implies robust)
inline constexpr std::int32_t IV_OPT_L = 0x800;     // record the lower limit (tobit)
inline constexpr std::int32_t IV_OPT_M = 0x1000;    // record the upper limit (tobit)
inline constexpr std::int32_t IV_OPT_R = 0x20000;   // robust
inline constexpr std::int32_t IV_OPT_T = 0x80000;   // a tobit run
inline constexpr std::int32_t IV_OPT_V = 0x200000;  // verbose

// Kinds of observation: y* <= hi, lo <= y* <= hi, y* >= lo, y* = lo.
enum IntervalObsType : std::int64_t { INT_LOW = 0, INT_MID = 1, INT_HIGH = 2, INT_POINT = 3 };

// The work record of one estimation; the row arrays hold the values of the last parameters evaluated.
struct int_container {
    std::int64_t hiv = 0, lov = 0;
    double ll = NA;
    std::vector<double> hi, lo;
    std::vector<std::int64_t> obstype;
    std::array<std::int64_t, 4> typecount{};
    std::vector<double> X;  // nobs x nx, row-major
    RozivList list;
    std::int64_t t1 = 0, t2 = 0, nobs = 0, nx = 0, k = 0;
    std::vector<double> theta;
    std::vector<double> ndx, uhat, dP, f0, f1;
    std::vector<double> G;  // nobs x k score contributions, row-major
    std::vector<double> g;
    // The regressors' origins when X holds them about their means: the covariance is taken to them.
    const estimator_pieces::ParameterOrigins* origins = nullptr;
    double x(std::int64_t j, std::int64_t m) const { return X[static_cast<std::size_t>(j * nx + m)]; }
};

class VozazovStat_DIZO_interval {
public:
    explicit VozazovStat_DIZO_interval(EngineContext& context = EngineContext::current());

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::unique_ptr<VozazovStat_DIZO_bfgs> bfgs;
    std::int32_t optM = 0;  // 1 BFGS, anything else Newton-Raphson

    const ZoridStatDistributions& zoridStat() const;

    // ---- Drivers ----
    // Interval list: lower-bound series, upper-bound series, then the regressors.
    VozazovStat_DIZO_model interval_estimate(RozivList list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    // Tobit list: the dependent, then the regressors. A lower limit of -infinity and an upper limit of NA
    // censor nothing on their side.
    VozazovStat_DIZO_model tobit_via_intreg(const RozivList& list, double llim, double rlim,
                                            VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError create_midpoint_y(const RozivList& list, VozazovStat_DIZO_dataset& dset, RozivList& newlist);
    static void maybe_reposition_const(RozivList& list, const VozazovStat_DIZO_dataset& dset);
    EngineError tobit_add_lo_hi(const VozazovStat_DIZO_model& model, double llim, double rlim,
                                VozazovStat_DIZO_dataset& dset, RozivList& newlist);
    // Resets the library settings; the iteration limit from them (1000, or 600 for commands 46 and 75,
    // when unset) and the tolerance 1e-7. The ordered and negative binomial fits use it too.
    static void BFGS_defaults(VozazovStat_DIZO_utils& utils, std::int64_t* maxit, double* tol, std::int64_t ci);
    EngineError do_interval(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                            VozazovStat_DIZO_model& model, std::int32_t opt);
    EngineError fill_intreg_model(int_container& IC, VozazovStat_DIZO_model& model, std::int64_t fncount,
                                  std::int64_t grcount, const VozazovStat_DIZO_dataset& dset,
                                  std::int32_t opt);

    // ---- Likelihood ----
    static int_container int_container_new(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                           const VozazovStat_DIZO_model& model);
    void loglik_prelim(const std::vector<double>& theta, int_container& IC) const;
    // Fills G and g as well.
    double interval_loglik(const std::vector<double>& theta, int_container& IC) const;
    static int interval_score(std::vector<double>& s, const int_container& IC);
    // The k x k row-major negative Hessian.
    int interval_hessian(const std::vector<double>& theta, std::vector<double>& V, int_container& IC) const;
    std::vector<double> interval_hessian_inverse(const std::vector<double>& theta, int_container& IC, int* err) const;
    EngineError intreg_model_add_vcv(VozazovStat_DIZO_model& model, int_container& IC,
                                     const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                     double* lnsigma_var);
    static void interval_trim_vcv(VozazovStat_DIZO_model& model, std::int64_t nx);
    void int_compute_gresids(int_container& IC) const;
    // The nobs x (k + 2) moment rows.
    std::vector<double> cond_moments(const int_container& IC, double* sm3, double* sm4) const;
    int intreg_normtest(const int_container& IC, double* teststat) const;
    static double chisq_overall_test(const VozazovStat_DIZO_model& model);

private:
    EngineContext& m_context;
};

}  // namespace norvatek
