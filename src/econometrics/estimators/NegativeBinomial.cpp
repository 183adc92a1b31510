// Negative binomial regression by maximum likelihood from the Poisson estimates: b and alpha, Newton-Raphson
// on the analytical score or BFGS with the outer product of the score as its first curvature.

#include <cmath>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/MaximumLikelihoodCovariance.h"
#include "econometrics/estimators/ParameterOrigins.h"
#include "econometrics/estimators/VozazovStat_DIZO_interval.h"
#include "econometrics/estimators/VozazovStat_DIZO_poisson.h"
#include "matrix/Matrix.h"

namespace norvatek {

using estimator_pieces::at;

// Fits a negative binomial regression starting from a Poisson model's coefficients, with the
// dispersion alpha as the last parameter. The used observations are packed into a negbin_info, the
// regressors are centred, and BFGS or Newton-Raphson maximises the likelihood. That struct is
// shared state: each evaluation overwrites the means mu, the score also the rows G, and both
// record the point in theta. The covariance step therefore evaluates the score at the estimates
// again before using the rows. Results are written to the model in centred terms, and the
// coefficients are converted to the given regressors at the end.
int VozazovStat_DIZO_poisson::negbin_init(negbin_info& nb, const VozazovStat_DIZO_model& model,
                                          const VozazovStat_DIZO_dataset& dset, const offset_info* offset,
                                          std::int32_t opt, std::string* prn) const {
    // Type 1 has variance mu (1 + alpha), type 2 has mu + alpha mu^2. With mu = 4 and alpha = 0.5
    // these are 6 and 12.
    nb.type = (opt & CNT_OPT_M) ? 1 : 2;
    nb.k = model.ncoeff;
    nb.T = model.nobs;
    const auto T = at(nb.T), k = at(nb.k);
    nb.y.reserve(T);
    nb.X.reserve(T * k);
    const auto y = dset.series(model.list[0]);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        // Observations with an NA residual are left out, so row s of the packed arrays is the s-th
        // used observation and not dataset row s.
        if (na(model.uhat[at(t)])) continue;
        nb.y.push_back(y[at(t)]);
        if (offset) nb.offset.push_back(offset->off[at(t)]);
        for (std::int64_t i = 0; i < nb.k; ++i) nb.X.push_back(dset.value(model.list[at(i + 1)], t));
    }
    // The count of packed rows replaces nobs before the work arrays are sized by it.
    nb.T = static_cast<std::int64_t>(nb.y.size());
    nb.mu.assign(at(nb.T), 0.0);
    nb.llt.assign(at(nb.T), 0.0);
    nb.G.assign(at(nb.T) * (k + 1), 0.0);
    // k coefficients from the Poisson fit, then alpha = 1. This order, alpha at index k, is relied
    // on throughout.
    nb.theta.assign(model.coeff.begin(), model.coeff.begin() + nb.k);
    nb.theta.push_back(1.0);
    nb.ll = NA;
    nb.prn = (opt & CNT_OPT_V) ? prn : nullptr;
    return 0;
}

// Sets mu_t to exp(x_t'b), times the offset if there is one: the offset is a factor of the mean,
// not a term added to the index. An exponential that underflows to 0 or overflows gives E_NAN,
// since the likelihood and score take logs of mu or divide by it. On failure the means of the
// earlier rows have already been replaced.
EngineError VozazovStat_DIZO_poisson::negbin_update_mu(negbin_info& nb, const std::vector<double>& theta) {
    for (std::int64_t t = 0; t < nb.T; ++t) {
        double xb = 0;
        for (std::int64_t i = 0; i < nb.k; ++i) xb += nb.X[at(t * nb.k + i)] * theta[at(i)];
        double mu = std::exp(xb);
        if (mu == 0 || !std::isfinite(mu)) return E_NAN;
        if (!nb.offset.empty()) mu *= nb.offset[at(t)];
        nb.mu[at(t)] = mu;
    }
    return E_OK;
}

// Log-likelihood in terms of psi, which is 1 / alpha for type 2 and mu / alpha for type 1. With
// psi = 1, mu = 1 and y = 2, r is 0.5 and the gamma terms cancel, leaving 3 log 0.5 = -2.079. The
// single terms stay in llt and the sum in ll; a sum that is not finite becomes NA.
double VozazovStat_DIZO_poisson::negbin_loglik(const std::vector<double>& theta, negbin_info& nb) const {
    const double alpha = theta[at(nb.k)];
    // A dispersion at or below 0 has no likelihood: the maximiser backs off from it.
    if (!(alpha > 0) || negbin_update_mu(nb, theta) != 0) return NA;
    nb.theta = theta;
    double ll = 0, psi = 1 / alpha, lgpsi = std::lgamma(psi);
    for (std::int64_t t = 0; t < nb.T; ++t) {
        const double mu = nb.mu[at(t)], y = nb.y[at(t)];
        // For type 1 psi varies with the mean and is recomputed for each observation; for type 2
        // the values set before the loop hold for all.
        if (nb.type == 1) {
            psi = mu / alpha;
            lgpsi = std::lgamma(psi);
        }
        const double r = psi / (mu + psi);
        // log1p(-r) is the log of mu / (mu + psi), and keeps its digits when r is small.
        const double l = std::lgamma(y + psi) - lgpsi - std::lgamma(y + 1) + psi * std::log(r) + y * std::log1p(-r);
        nb.llt[at(t)] = l;
        ll += l;
    }
    nb.ll = std::isfinite(ll) ? ll : NA;
    return nb.ll;
}

// Analytical score by the chain rule through mu and psi. Each observation's contributions go to
// its row of G, and their sums to g when one is given; a null g just refreshes the rows. For y =
// 2, mu = 1 and alpha = 1 in type 2, the constant gets 2 - 3/2 = 0.5 and alpha gets -(1.5 - log 2
// - 0.5) = -0.307.
EngineError VozazovStat_DIZO_poisson::negbin_score(const std::vector<double>& theta, std::vector<double>* g,
                                                   negbin_info& nb) const {
    const std::int64_t k = nb.k, np = k + 1;
    const double alpha = theta[at(k)];
    nb.theta = theta;
    if (negbin_update_mu(nb, theta) != 0) return E_NAN;
    if (g) std::fill(g->begin(), g->begin() + np, 0.0);
    const auto& z = zoridStat();
    double psi = 1 / alpha, dg = z.digamma(psi, nullptr), dpsi = -1 / (alpha * alpha), c = 0;
    // c is the derivative of psi with respect to mu: 1 / alpha for type 1, and 0 for type 2, where
    // psi does not depend on the mean.
    if (nb.type == 1) c = 1 / alpha;
    for (std::int64_t t = 0; t < nb.T; ++t) {
        const double mu = nb.mu[at(t)], y = nb.y[at(t)];
        if (nb.type == 1) {
            psi = mu / alpha;
            dg = z.digamma(psi, nullptr);
            // dpsi is the derivative of psi with respect to alpha, here with mu in place of the 1
            // used for type 2.
            dpsi = -mu / (alpha * alpha);
        }
        // d is the derivative of the log-likelihood term with respect to psi, mu held fixed.
        const double d = z.digamma(y + psi, nullptr) - dg - std::log(mu / psi + 1) - (y - mu) / (mu + psi);
        // The bracket is the derivative with respect to mu at fixed psi; c * d adds the part that
        // reaches mu through psi.
        const double r = c * d + (y / mu - (y + psi) / (mu + psi));
        double* Gt = &nb.G[at(t * np)];
        for (std::int64_t i = 0; i < k; ++i) Gt[i] = mu * nb.X[at(t * k + i)] * r;
        Gt[k] = dpsi * d;
        if (g)
            for (std::int64_t i = 0; i < np; ++i) (*g)[at(i)] += Gt[i];
    }
    return E_OK;
}

// Inverts G'G, the outer product of the score rows, as the first curvature for BFGS. The score is
// taken at nb.theta first because G would otherwise be unset or belong to another point. An empty
// result means that the score failed or the matrix could not be inverted, and BFGS is then started
// without a matrix.
std::vector<double> VozazovStat_DIZO_poisson::negbin_init_H(negbin_info& nb) const {
    const std::int64_t np = nb.k + 1;
    if (negbin_score(nb.theta, nullptr, nb) != 0) return {};
    std::vector<double> GG(at(np * np), 0.0);
    for (std::int64_t t = 0; t < nb.T; ++t)
        for (std::int64_t i = 0; i < np; ++i)
            for (std::int64_t j = 0; j < np; ++j) GG[at(i * np + j)] += nb.G[at(t * np + i)] * nb.G[at(t * np + j)];
    if (invert_spd(GG, np) != 0) return {};
    return GG;
}

// Runs the fit on a model that holds the Poisson estimates and overwrites it with the results. The
// return value is model.errcode, 0 on success.
int VozazovStat_DIZO_poisson::do_negbin(VozazovStat_DIZO_model& model, const offset_info* offset,
                                        VozazovStat_DIZO_dataset& dset, std::int32_t opt, std::string* prn) {
    negbin_info nb;
    constexpr std::int64_t maxit = 100;
    EngineError err = EngineError::fromStored(negbin_init(nb, model, dset, offset, opt, prn));
    const std::int64_t np = nb.k + 1;
    // The fit on the regressors about their means: a regressor counted from 1000 moved the standard errors
    // in their fourth digit.
    const auto origins = estimator_pieces::ParameterOrigins::about_constant(
        nb.X, nb.T, nb.k, estimator_pieces::ParameterOrigins::constant_position(model.list));
    // The Poisson coefficients refer to the regressors as given, so they are converted to match
    // the centred X before the first evaluation.
    origins.to_centred(nb.theta);
    nb.origins = &origins;
    bfgs->utilsClass = utils;
    bfgs->outputResults = outputResults;
    CritFunc loglik = [&](std::vector<double>& b) { return negbin_loglik(b, nb); };
    GradFunc score = [&](std::vector<double>& b, std::vector<double>& g, const CritFunc&) {
        return negbin_score(b, &g, nb);
    };
    std::int64_t fncount = 0, grcount = 0, polish = 0;
    // The coefficients move in units of 1 over their regressors' sizes, the dispersion in its own.
    auto units = estimator_pieces::slope_units(nb.X, nb.T, nb.k);
    // slope_units covers the k coefficients; the added element gives alpha a unit of 1.
    units.resize(at(np), 1.0);
    const ParameterScaleScope scaled(*bfgs, units);
    if (!err) {
        if (optM == 2) {
            err = bfgs->newton_raphson_max(nb.theta, np, maxit, 1.0e-7, 1.0e-7, &fncount, 0, loglik, score, nullptr,
                                           opt & CNT_OPT_V);
            // Newton-Raphson's tolerances are on the criterion's gain: the point must be the optimum too.
            err = bfgs->continue_to_optimum(err, nb.theta, np, loglik, score, nullptr, &polish);
            // On this route fncount holds the iterations, and grcount stays 0, which is how
            // transcribe_negbin_results tells the two routes apart.
            fncount += polish;
        } else {
            const auto H0 = negbin_init_H(nb);
            Matrix H;
            if (!H0.empty()) {
                H = Matrix(static_cast<long>(np), static_cast<long>(np));
                for (std::int64_t i = 0; i < np; ++i)
                    for (std::int64_t j = 0; j < np; ++j)
                        H.set(static_cast<long>(i), static_cast<long>(j), H0[at(i * np + j)]);
            }
            std::int64_t bmaxit = 0;
            double tol = 0;
            VozazovStat_DIZO_interval::BFGS_defaults(*utils, &bmaxit, &tol, CI_NEGBIN);
            // The matrix is passed only if negbin_init_H produced one.
            err = bfgs->BFGS_max(nb.theta, np, bmaxit, tol, &fncount, &grcount, loglik, 0, score,
                                 H0.empty() ? nullptr : &H, opt & CNT_OPT_V);
            // BFGS stops at a tolerance on the criterion, or short of its gradient bound: Newton steps take
            // the estimates on to the optimum.
            err = bfgs->continue_to_optimum(err, nb.theta, np, loglik, score, nullptr, &polish);
        }
    }
    if (!err) err = transcribe_negbin_results(model, nb, dset, offset, fncount, grcount, opt);
    // Has to follow the transcription: the means and lnL are computed from centred coefficients,
    // and the covariance is converted on its own through nb.origins.
    if (!err) origins.to_given(model.coeff);
    // The iterations shown are the total: BFGS steps and the Newton steps after them.
    if (!err && grcount > 0) roziv_model_set_int(model, "iters", grcount - 1 + polish);
    // An error code already stored in the model is kept in preference to this one.
    if (err && model.errcode == 0) model.errcode = err.code();
    return static_cast<int>(model.errcode);
}

// Adds the covariance by one of two routes. With CNT_OPT_G it comes from the outer product of the
// score rows alone; otherwise the Hessian is obtained numerically from the score, inverted and
// passed to the shared covariance step.
EngineError VozazovStat_DIZO_poisson::negbin_model_add_vcv(VozazovStat_DIZO_model& model, negbin_info& nb,
                                                           const VozazovStat_DIZO_dataset& dset,
                                                           std::int32_t opt) {
    const std::int64_t np = nb.k + 1;
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.utils = utils;
    modelling.outputResults = outputResults;
    // The score rows at the estimates, whatever point was evaluated last.
    if (negbin_score(nb.theta, nullptr, nb) != 0) return E_NAN;
    if (opt & CNT_OPT_G) {
        // A copy is converted, so nb.G stays in centred terms like nb.theta and nb.X.
        auto rows = nb.G;
        if (nb.origins) nb.origins->to_given_columns(rows, nb.T, np);
        Matrix G(static_cast<long>(nb.T), static_cast<long>(np));
        for (std::int64_t t = 0; t < nb.T; ++t)
            for (std::int64_t j = 0; j < np; ++j) G.set(static_cast<long>(t), static_cast<long>(j), rows[at(t * np + j)]);
        return modelling.roziv_model_add_OPG_vcv(model, G);
    }
    GradFunc score = [&](std::vector<double>& b, std::vector<double>& g, const CritFunc&) {
        return negbin_score(b, &g, nb);
    };
    // The score keeps the point it was last given: after the Hessian's probes, the estimate is put back
    // and the score rows of the sandwich are taken there (they were the last probe's).
    const std::vector<double> estimate = nb.theta;
    std::vector<double> theta = estimate;
    int err = 0;
    std::vector<double> H;
    if (nb.origins) {
        // The curvature of the fit about the regressors' means, its inverse taken to them as given.
        err = static_cast<int>(bfgs->hessian_from_score(theta, H, score, nullptr).code());
        if (!err) err = static_cast<int>(nb.origins->given_inverse(H, np).code());
    } else {
        H = bfgs->hessian_inverse_from_score(theta, np, score, nullptr, &err);
    }
    if (err) return EngineError::fromStored(err);
    // Brings theta, mu and G back to the estimates together; negbin_loglik in the caller then
    // reads the right nb.theta.
    if (negbin_score(estimate, nullptr, nb)) return E_NAN;
    return EngineError::fromStored(add_ml_covariance(
        m_context, utils, outputResults, model, model.ci, H, np, nb.T,
        [&] {
            // Evaluated only for a sandwich. The rows are converted because H already refers to
            // the given regressors.
            auto G = nb.G;
            if (nb.origins) nb.origins->to_given_columns(G, nb.T, np);
            return G;
        },
        dset, opt));
}

// Turns the Poisson model into the negative binomial one: counts, fitted values, names,
// coefficients, covariance and criteria. An error on the way leaves the model partly rewritten,
// and do_negbin then stores the code.
EngineError VozazovStat_DIZO_poisson::transcribe_negbin_results(
    VozazovStat_DIZO_model& model, negbin_info& nb, const VozazovStat_DIZO_dataset& dset,
    const offset_info* offset, std::int64_t fncount, std::int64_t grcount, std::int32_t opt) {
    const std::int64_t k = nb.k;
    model.ci = CI_NEGBIN;
    // No gradient count means Newton-Raphson ran, and fncount is its number of iterations rather
    // than of function evaluations.
    if (grcount < 1) {
        roziv_model_set_int(model, "iters", fncount);
    } else {
        roziv_model_set_int(model, "fncount", fncount);
        roziv_model_set_int(model, "grcount", grcount);
    }
    if (offset) roziv_model_set_int(model, "offset_var", offset->v);
    // The means at the estimates.
    if (negbin_update_mu(nb, nb.theta) != 0) return E_NAN;
    std::int64_t s = 0;
    for (std::int64_t t = model.t1; t <= model.t2 && s < nb.T; ++t) {
        // The Poisson fit's NA entries mark the unused observations; s advances only over the
        // others, in the order negbin_init packed them.
        if (na(model.yhat[at(t)])) continue;
        model.yhat[at(t)] = nb.mu[at(s)];
        model.uhat[at(t)] = nb.y[at(s)] - model.yhat[at(t)];
        ++s;
    }
    if (roziv_model_allocate_param_names(model, k + 1) == 0) {
        for (std::int64_t i = 0; i < k; ++i)
            roziv_model_set_param_name(model, i, dset.name(model.list[at(i + 1)]).c_str());
        roziv_model_set_param_name(model, k, "alpha");
    }
    // alpha is one more estimated parameter, taken from the residual degrees of freedom.
    model.dfd -= 1;
    model.dfn += 1;
    if (const auto err = roziv_model_write_coeffs(model, nb.theta, k + 1)) return err;
    // Sized for alpha as well, with NA standing until the covariance step supplies the errors.
    model.sderr.assign(at(k + 1), NA);
    if (const auto err = negbin_model_add_vcv(model, nb, dset, opt)) return err;

    // Follows the covariance step, which has put nb.theta back to the estimates after its probes.
    model.lnL = negbin_loglik(nb.theta, nb);
    mle_criteria(model, 0);
    // Statistics of the earlier fit that are not computed for this model are blanked, so no
    // Poisson values remain.
    model.chisq = model.fstt = model.adjrsq = model.rsq = model.ess = model.sigma = NA;
    if (opt & CNT_OPT_M) model.opt |= CNT_OPT_M;
    return E_OK;
}

}  // namespace norvatek
