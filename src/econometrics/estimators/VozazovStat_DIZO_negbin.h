#pragma once
// The bivariate probit: two binary equations whose latent errors are jointly standard normal with
// correlation rho = tanh(alpha). Start values from the two single-equation probits; Newton-Raphson with the
// analytical Hessian (or BFGS); the covariance from the Hessian, the outer product of the score or the
// sandwich; the likelihood-ratio test of rho = 0. (The class keeps the engine's name for it.)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
class VozazovStat_DIZO_utils;
class ZoridStatDistributions;

// Option letters of the bivariate probit.
inline constexpr std::int32_t BP_OPT_C = 0x4;       // cluster (implies robust)
inline constexpr std::int32_t BP_OPT_G = 0x40;      // outer product of the score
inline constexpr std::int32_t BP_OPT_R = 0x20000;   // robust
inline constexpr std::int32_t BP_OPT_V = 0x200000;  // verbose
inline constexpr std::int32_t BP_OPT_X = 0x800000;  // save the indices instead of the cell probabilities

// The work record of one estimation; rows are the observations both probits used, in order.
struct bp_container {
    RozivList list;
    std::int64_t t1 = 0, t2 = 0;
    double ll0 = NA, ll = NA;
    std::vector<double> score;   // nobs x npar
    std::vector<double> sscore;  // npar
    std::int64_t nobs = 0, k1 = 0, k2 = 0, npar = 0;
    std::vector<char> mask;      // t2 - t1 + 1; 1: left out by a single-equation probit
    std::int64_t depvar1 = 0, depvar2 = 0;
    RozivList X1list, X2list;
    std::vector<int> s1, s2;
    std::vector<double> reg1, reg2;  // nobs x k1, nobs x k2
    std::vector<double> fitted1, fitted2;
    std::vector<double> beta, gama;
    double arho = 0;
};

class VozazovStat_DIZO_negbin {
public:
    explicit VozazovStat_DIZO_negbin(EngineContext& context = EngineContext::current());

    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::unique_ptr<VozazovStat_DIZO_bfgs> bfgs;
    std::int32_t optM = 0;  // 1 BFGS, anything else Newton-Raphson

    const ZoridStatDistributions& zoridStat() const;

    // List: y1, y2, the regressors of both equations, or y1, y2, x1..., LISTSEP, x2....
    VozazovStat_DIZO_model biprobit_estimate(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    VozazovStat_DIZO_model bp_preliminary_ols(const RozivList& list, VozazovStat_DIZO_dataset& dset);
    static RozivList prelim_list(const RozivList& list);
    EngineError bp_container_fill(bp_container& bp, VozazovStat_DIZO_model& pmod,
                                  VozazovStat_DIZO_dataset& dset, bool verbose);
    static EngineError bp_base_info(bp_container& bp);
    EngineError biprobit_first_pass(bp_container& bp, VozazovStat_DIZO_model& pmod,
                                    VozazovStat_DIZO_dataset& dset, bool verbose);
    static EngineError bp_cont_fill_data(bp_container& bp, const VozazovStat_DIZO_dataset& dset);
    static std::vector<double> make_bp_theta(const bp_container& bp);

    // ---- Likelihood ----
    // 1 when |alpha| > 18.
    static int biprob_prelim(const std::vector<double>& theta, bp_container& bp);
    double biprob_loglik(const std::vector<double>& theta, bp_container& bp) const;
    EngineError biprob_score(const std::vector<double>& theta, std::vector<double>* g,
                             bp_container& bp) const;
    // The npar x npar row-major negative Hessian (score rows of the same theta included).
    EngineError biprobit_hessian(const std::vector<double>& theta, std::vector<double>& H,
                                 bp_container& bp) const;
    std::vector<double> biprobit_hessian_inverse(const std::vector<double>& theta, bp_container& bp, int* err) const;

    EngineError bp_do_maxlik(bp_container& bp, std::int32_t opt);
    EngineError biprobit_vcv(VozazovStat_DIZO_model& pmod, bp_container& bp,
                             const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    int bp_add_hat_matrices(VozazovStat_DIZO_model& pmod, bp_container& bp, std::int32_t opt) const;
    int add_indep_LR_test(VozazovStat_DIZO_model& pmod, double LR) const;
    EngineError biprobit_fill_model(VozazovStat_DIZO_model& pmod, bp_container& bp,
                                    const VozazovStat_DIZO_dataset& dset, std::int32_t opt);

private:
    EngineContext& m_context;
};

}  // namespace norvatek
