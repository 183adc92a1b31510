#pragma once
// Count models: Poisson regression by iteratively reweighted least squares (log-linear mean, optionally
// times an exposure series), with McFadden's pseudo R-squared, an overdispersion test and the sandwich
// covariance on request; and the negative binomial model (variance mu (1 + alpha), type 1, or
// mu + alpha mu^2, type 2) by maximum likelihood from the Poisson start.

#include <cstdint>
#include <memory>
#include <span>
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

// Option letters of the count runs.
inline constexpr std::int32_t CNT_OPT_A = 0x1;       // auxiliary (the negative binomial start)
inline constexpr std::int32_t CNT_OPT_C = 0x4;       // cluster (implies robust)
inline constexpr std::int32_t CNT_OPT_G = 0x40;      // outer product of the score
inline constexpr std::int32_t CNT_OPT_M = 0x1000;    // variance type 1
inline constexpr std::int32_t CNT_OPT_R = 0x20000;   // robust
inline constexpr std::int32_t CNT_OPT_V = 0x200000;  // verbose

// The exposure series: its values by observation and its mean over the estimation sample.
struct offset_info {
    std::int64_t v = 0;
    std::span<const double> off;
    double mean = NA;
};

// The work record of one negative binomial fit; rows are the sample observations in order.
struct negbin_info {
    std::int64_t type = 2;
    double ll = NA;
    std::int64_t k = 0, T = 0;
    std::vector<double> theta;  // b, then alpha
    std::vector<double> y, X, mu, llt, G, offset;  // X is T x k and G T x (k + 1), row-major
    std::string* prn = nullptr;
    // The regressors' origins when X holds them about their means: the covariance is taken to them.
    const estimator_pieces::ParameterOrigins* origins = nullptr;
};

class VozazovStat_DIZO_poisson {
public:
    explicit VozazovStat_DIZO_poisson(EngineContext& context = EngineContext::current());

    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::unique_ptr<VozazovStat_DIZO_bfgs> bfgs;
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::int32_t optM = 0;  // 2 Newton-Raphson, anything else BFGS (negative binomial)

    void createParameters();
    const ZoridStatDistributions& zoridStat() const;

    // The model record of the initial least squares, rewritten in place; its error code.
    EngineError count_data_estimate(VozazovStat_DIZO_model& model, std::int64_t ci, std::int64_t offvar,
                                    VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError get_offset_info(const VozazovStat_DIZO_model& model, offset_info& offset) const;

    // ---- Poisson ----
    EngineError do_poisson(VozazovStat_DIZO_model& model, const offset_info* offset,
                           VozazovStat_DIZO_dataset& dset, std::int32_t opt, std::string* prn);
    int transcribe_poisson_results(VozazovStat_DIZO_model& model, VozazovStat_DIZO_model& src,
                                   std::span<const double> y, std::int64_t iter, const offset_info* offset);
    double poisson_ll(std::span<const double> y, std::span<const double> mu, std::int64_t t1, std::int64_t t2) const;
    // The share of the Newton step `step` (its fitted values are the step of the log means) that raises the
    // log-likelihood from `before` at the model's means: 1, or the first of its halvings that does (within
    // the rounding of the sum); 0 when none of 60 does.
    double poisson_step_length(std::span<const double> y, const VozazovStat_DIZO_model& model,
                               const VozazovStat_DIZO_model& step, double before) const;
    void add_pseudoR2(VozazovStat_DIZO_model& model, std::span<const double> y, const offset_info* offset) const;
    EngineError overdispersion_test(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                    std::int32_t opt);
    // G: the T x k row-major score rows.
    int poisson_robust_vcv(VozazovStat_DIZO_model& model, const std::vector<double>& G, std::int64_t T,
                           const VozazovStat_DIZO_dataset& dset, std::int32_t opt);

    // ---- Negative binomial ----
    int do_negbin(VozazovStat_DIZO_model& model, const offset_info* offset, VozazovStat_DIZO_dataset& dset,
                  std::int32_t opt, std::string* prn);
    int negbin_init(negbin_info& nb, const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                    const offset_info* offset, std::int32_t opt, std::string* prn) const;
    static EngineError negbin_update_mu(negbin_info& nb, const std::vector<double>& theta);
    // NA for alpha <= 0 or any unusable term.
    double negbin_loglik(const std::vector<double>& theta, negbin_info& nb) const;
    // Fills G (and g when given) at theta.
    EngineError negbin_score(const std::vector<double>& theta, std::vector<double>* g, negbin_info& nb) const;
    // (G'G)^-1 at theta, or empty.
    std::vector<double> negbin_init_H(negbin_info& nb) const;
    EngineError negbin_model_add_vcv(VozazovStat_DIZO_model& model, negbin_info& nb,
                                     const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError transcribe_negbin_results(VozazovStat_DIZO_model& model, negbin_info& nb,
                                          const VozazovStat_DIZO_dataset& dset, const offset_info* offset,
                                          std::int64_t fncount, std::int64_t grcount, std::int32_t opt);

private:
    EngineContext& m_context;
};

}  // namespace norvatek
