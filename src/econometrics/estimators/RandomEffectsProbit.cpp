// Random-effects probit on a panel: the unit effect is integrated out of each unit's likelihood by
// Gauss-Hermite quadrature; the start values come from a pooled probit.

#include <cmath>
#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/Messages.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "matrix/Matrix.h"
#include "matrix/Maximisers.h"
#include "numerics/NumericsError.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
// A change of an estimate or of the log-likelihood that the report's six significant digits show.
constexpr double kPrintedDigits = 5e-6;
}  // namespace

VozazovStat_DIZO_reprobit::VozazovStat_DIZO_reprobit(const ZoridStatDistributions& z) : m_z(z) {}

// The list holds the dependent variable first and the regressors after it, so its length equals
// the parameter count: with three regressors npar is 4, three coefficients plus ln(sigma_u^2).
reprob_container VozazovStat_DIZO_reprobit::rep_container_new(const RozivList& list) {
    reprob_container C;
    C.list = list;
    C.depvar = list[0];
    C.npar = static_cast<std::int64_t>(list.size());
    C.ll = NA;
    return C;
}

// Counts the usable observations of each unit in stacked order. A unit with none gets no entry, so
// N covers contributing units only. With T = 3 and rows 3 to 5 missing out of 0 to 8, unit_obs is
// {3, 3} and N is 2.
int VozazovStat_DIZO_reprobit::reprobit_obs_accounts(reprob_container& C, const VozazovStat_DIZO_model& pmod,
                                                     const VozazovStat_DIZO_dataset& dset) {
    C.nobs = pmod.nobs;
    C.T = std::max<std::int64_t>(1, dset.pd);
    C.unit_obs.clear();
    std::int64_t prev = -1;
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t) {
        // A missing residual marks a row outside the pooled probit's sample. rep_container_fill
        // skips rows by the same test, which keeps y and X in step with unit_obs.
        if (na(pmod.uhat[at(t)])) continue;
        const std::int64_t unit = t / C.T;
        if (C.unit_obs.empty() || unit != prev)
            C.unit_obs.push_back(1);
        else
            ++C.unit_obs.back();
        prev = unit;
    }
    C.N = static_cast<std::int64_t>(C.unit_obs.size());
    C.Tmax = 0;
    for (auto n : C.unit_obs) C.Tmax = std::max(C.Tmax, n);
    return 0;
}

// Takes rho0 from products of neighbouring residuals within a unit, then the unit variance that
// goes with it when the error variance is 1. For rho0 = 0.2, s2 is 0.25 and the last element of
// theta is ln 0.25, about -1.386. C.T must already be set.
EngineError VozazovStat_DIZO_reprobit::params_init_from_pooled(const VozazovStat_DIZO_model& pmod,
                                                               reprob_container& C,
                                                               std::vector<double>& theta) {
    if (C.npar != pmod.ncoeff + 1) {
        platform::logInfo("{}", fmt::sprintf("What??? %ld vs %ld\n", pmod.ncoeff, C.npar - 1));
        return E_NONCONFORMABLE;
    }
    double num = 0.0, den = 0.0, prev = 0.0;
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t) {
        const double u = pmod.uhat[at(t)];
        // Where t / C.T steps up a new unit begins, and prev restarts so that no product joins two
        // units. A gap inside a unit leaves prev alone, so the next usable residual is paired with
        // the last one before the gap.
        if (t == 0 ? C.T == 1 : t / C.T > (t - 1) / C.T) {
            prev = na(u) ? 0.0 : u;
        } else if (!na(u)) {
            num += u * prev;
            den += u * u;
            prev = u;
        }
    }
    platform::logInfo("{}", fmt::sprintf("num = %g, den = %g\n", num, den));
    // A zero or negative num would give a variance without a finite logarithm, so a small positive
    // rho0 replaces it. This also covers den = 0, where num is zero too.
    const double rho0 = num > 0 ? num / den : 0.001;
    const double s2 = rho0 / (1.0 - rho0);
    platform::logInfo("{}", fmt::sprintf("Initial rho = %g (sigma2_a = %g)\n", rho0, s2));
    const std::int64_t k = C.npar - 1;
    theta.assign(at(C.npar), 0.0);
    C.beta.assign(at(k), 0.0);
    for (std::int64_t j = 0; j < k; ++j) theta[at(j)] = C.beta[at(j)] = pmod.coeff[at(j)] / (1.0 - rho0);
    // Here C.scale holds the log variance; update_ndx_prob replaces it with sigma_u before the
    // likelihood or the score reads it.
    theta[at(k)] = C.scale = std::log(s2);
    return E_OK;
}

EngineError VozazovStat_DIZO_reprobit::rep_container_fill(reprob_container& C,
                                                          const VozazovStat_DIZO_model& pmod,
                                                          const VozazovStat_DIZO_dataset& dset,
                                                          std::int64_t qp, std::vector<double>& theta) {
    // The accounts come first because the start values need C.T; set_quadrature comes last because
    // it sizes R and P from nobs and N.
    if (const int err = reprobit_obs_accounts(C, pmod, dset)) return EngineError::fromStored(err);
    C.qp = qp;
    const std::int64_t k = C.npar - 1;
    if (const auto err = params_init_from_pooled(pmod, C, theta)) return err;
    C.y.clear();
    C.X.clear();
    const auto dep = dset.series(C.depvar);
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t) {
        if (na(pmod.uhat[at(t)])) continue;
        C.y.push_back(dep[at(t)] == 0.0 ? 0.0 : 1.0);
        // X is stored row by row, so regressor j of row r sits at r * k + j. The list index is
        // shifted by one to pass over the dependent variable.
        for (std::int64_t j = 0; j < k; ++j) C.X.push_back(dset.series(C.list[at(j + 1)])[at(t)]);
    }
    C.nobs = static_cast<std::int64_t>(C.y.size());
    C.ndx.assign(at(C.nobs), 0.0);
    C.lik.assign(at(C.N), 0.0);
    return set_quadrature(C, qp);
}

// The container changes only after the rule has been obtained, so a failure leaves the former rule
// usable.
EngineError VozazovStat_DIZO_reprobit::set_quadrature(reprob_container& C, std::int64_t qp) {
    Matrix m;
    long err = 0;
    auto gh = m.gauss_hermite_matrix_new(static_cast<long>(qp), &err);
    if (err || !gh) return err ? EngineError::fromStored(err) : EngineError(E_ALLOC);
    C.qp = qp;
    C.R.assign(at(C.nobs * qp), 0.0);
    C.P.assign(at(C.N * qp), 0.0);
    C.nodes.resize(at(qp));
    C.wts.resize(at(qp));
    for (std::int64_t j = 0; j < qp; ++j) {
        // The likelihood multiplies the nodes by sigma_u and nothing else, so sigma_u is the unit
        // effect's standard deviation only if the rule is scaled for the standard normal density.
        C.nodes[at(j)] = gh->get(static_cast<long>(j), 0);
        C.wts[at(j)] = gh->get(static_cast<long>(j), 1);
    }
    return E_OK;
}

// Unpacks theta, coefficients first and ln(sigma_u^2) last. The likelihood and the score both call
// it first, so neither depends on the parameters the other left in the container.
void VozazovStat_DIZO_reprobit::update_ndx_prob(reprob_container& C, const std::vector<double>& theta) {
    const std::int64_t k = C.npar - 1;
    for (std::int64_t j = 0; j < k; ++j) C.beta[at(j)] = theta[at(j)];
    for (std::int64_t r = 0; r < C.nobs; ++r) {
        double s = 0.0;
        for (std::int64_t j = 0; j < k; ++j) s += C.X[at(r * k + j)] * C.beta[at(j)];
        C.ndx[at(r)] = s;
    }
    // A log variance of -1.386 gives sigma_u = 0.5. The log form lets the maximiser search the
    // whole real line while sigma_u stays positive.
    C.scale = std::exp(0.5 * theta[at(k)]);
}

// At each node the unit effect is fixed, so the unit's outcomes are independent and their
// probabilities multiply; the weighted sum over nodes is the unit's likelihood. C is working
// storage: each call overwrites its index, scale, P, lik and ll.
double VozazovStat_DIZO_reprobit::reprobit_loglik(const std::vector<double>& theta, reprob_container& C) const {
    update_ndx_prob(C, theta);
    const std::int64_t qp = C.qp;
    std::int64_t s = 0;
    double ll = 0.0;
    for (std::int64_t i = 0; i < C.N; ++i) {
        const std::int64_t n = C.unit_obs[at(i)];
        double lik = 0.0;
        for (std::int64_t j = 0; j < qp; ++j) {
            double P = 1.0;
            // No factor exceeds 1, so once the product is below 1e-30 the remaining ones could
            // only shrink it and are skipped.
            for (std::int64_t l = s; l < s + n && P >= 1e-30; ++l) {
                // The sign q serves both outcomes through the symmetry of the normal distribution:
                // for y = 0 and an argument of 0.5, normal_cdf(-0.5) = 0.309, which is 1 - 0.691.
                const double q = C.y[at(l)] != 0.0 ? 1.0 : -1.0;
                P *= m_z.normal_cdf(q * (C.scale * C.nodes[at(j)] + C.ndx[at(l)]));
            }
            C.P[at(i * qp + j)] = P;
            lik += C.wts[at(j)] * P;
        }
        C.lik[at(i)] = lik;
        ll += std::log(lik);
        s += n;
    }
    // A unit likelihood that underflows to zero has a log of minus infinity; the total then
    // becomes NA, which reprobit_maximise tests for at the final point.
    C.ll = std::isfinite(ll) ? ll : NA;
    return C.ll;
}

// Analytic gradient of reprobit_loglik: each node's summed row derivatives are averaged with
// weight times P over the unit's likelihood. g must arrive with npar elements, since it is filled
// but not resized.
EngineError VozazovStat_DIZO_reprobit::reprobit_score(const std::vector<double>& theta,
                                                      std::vector<double>& g, reprob_container& C) const {
    update_ndx_prob(C, theta);
    const std::int64_t qp = C.qp, k = C.npar - 1;
    std::fill(g.begin(), g.end(), 0.0);
    std::vector<double> qi(at(qp));
    std::int64_t s = 0;
    for (std::int64_t i = 0; i < C.N; ++i) {
        const std::int64_t n = C.unit_obs[at(i)];
        double lik = 0.0;
        for (std::int64_t j = 0; j < qp; ++j) {
            double P = 1.0;
            for (std::int64_t l = s; l < s + n; ++l) {
                const double q = C.y[at(l)] != 0.0 ? 1.0 : -1.0;
                const double z = q * (C.ndx[at(l)] + C.scale * C.nodes[at(j)]);
                // The row's derivative of ln normal_cdf(z) with respect to its index, with q
                // restoring the sign for y = 0.
                C.R[at(l * qp + j)] = q * m_z.invmills(-z);
                P *= m_z.normal_cdf(z);
            }
            C.P[at(i * qp + j)] = P;
            lik += C.wts[at(j)] * P;
        }
        C.lik[at(i)] = lik;
        // The last pass, p = k, is the variance parameter: sigma_u times the node takes the place
        // of a regressor.
        for (std::int64_t p = 0; p <= k; ++p) {
            double sum = 0.0;
            for (std::int64_t j = 0; j < qp; ++j) {
                double r = 0.0;
                for (std::int64_t l = s; l < s + n; ++l)
                    r += C.R[at(l * qp + j)] * (p < k ? C.X[at(l * k + p)] : C.scale * C.nodes[at(j)]);
                qi[at(j)] = r * C.P[at(i * qp + j)] / lik;
                sum += C.wts[at(j)] * qi[at(j)];
            }
            // d sigma_u / d ln sigma_u^2 = sigma_u / 2; sigma_u is already in the node term.
            g[at(p)] += p < k ? sum : 0.5 * sum;
        }
        s += n;
    }
    // A unit likelihood of zero shows up here, because the division by lik then gives 0 / 0.
    for (double x : g)
        if (!std::isfinite(x)) return E_NAN;
    return E_OK;
}

// The pooled probit lacks one parameter, the unit variance, hence one degree of freedom. An LR of
// 3.84 gives a p-value of about 0.05.
int VozazovStat_DIZO_reprobit::add_rho_LR_test(VozazovStat_DIZO_model& model, double LR) const {
    ModelTest_ test = model_test_new(24);
    test.teststat = 7;
    test.dfn = 1;
    test.value = LR;
    test.pvalue = m_z.chisq_cdf_comp(1, LR);
    maybe_add_test_to_model(model, test);
    return 0;
}

// ---- The run ------------------------------------------------------------------------------------------------------

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::reprobit_model(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                 std::int32_t opt) {
    // Units are found by row position as t / T, which needs each unit's periods to lie together.
    if (dset.structure != STACKED_TIME_SERIES) {
        VozazovStat_DIZO_model model;
        roziv_model_init(model, &dset);
        model.errcode = E_PERIODICITY;
        return model;
    }
    auto model = reprobit_estimate(list, dset, opt);
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.set_model_id(model);
    return model;
}

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::reprobit_estimate(const RozivList& list,
                                                                    VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    // This model supplies more than start values: its residuals fix the sample, its lnL is the
    // restricted value in the LR test, and it is the object returned, with the random-effects
    // results written over it.
    VozazovStat_DIZO_model pmod = binary_probit(list, dset, 0x808001);
    if (pmod.errcode) {
        *outputResults += fmt::sprintf("reprobit_estimate: error %ld in initial probit\n", pmod.errcode);
        return pmod;
    }
    std::int64_t qp = 32;
    if (opt & 0x40) {
        VozazovStat_DIZO_options options(m_context);
        std::int64_t oerr = 0;
        const std::int64_t v = options.get_optval_int(pmod.ci, 0x40, &oerr);
        // A count outside 3 to 100 is ignored without a message: 200 leaves the rule at 32 points.
        if (v >= 3 && v <= 100) qp = v;
    }
    VozazovStat_DIZO_reprobit rep(zoridStat());
    reprob_container C = VozazovStat_DIZO_reprobit::rep_container_new(list);
    std::vector<double> theta;
    EngineError err = rep.rep_container_fill(C, pmod, dset, qp, theta);
    // The unit effect is told from the observation's own error only by a unit's several observations.
    if (!err && C.Tmax < 2) {
        *outputResults += econmsg::kReprobitSingleObservations;
        err = E_DATA;
    }
    if (!err) err = reprobit_maximise(rep, C, theta);
    if (!err) check_quadrature(rep, C, theta);
    if (!err) err = transcribe_reprobit(pmod, C, rep, theta, dset);
    if (err && pmod.errcode == 0) pmod.errcode = err.code();

    return pmod;
}

EngineError VozazovStat_DIZO_discrete::reprobit_maximise(const VozazovStat_DIZO_reprobit& rep,
                                                         reprob_container& C, std::vector<double>& theta) {
    const MaximiserObjective f = [&](const std::vector<double>& b) { return rep.reprobit_loglik(b, C); };
    // The gradient callback returns nothing, so its error leaves through gerr. Each call
    // overwrites it: only the last gradient evaluated decides, and a failure at an earlier trial
    // point is forgotten.
    EngineError gerr;
    const MaximiserGradient g = [&](const std::vector<double>& b, std::vector<double>& grad, long,
                                    const MaximiserObjective&) { gerr = rep.reprobit_score(b, grad, C); };
    EngineError err;
    try {
        const long r = optM == 2 ? newton_raphson_max(theta, static_cast<long>(C.npar), false, f, g)
                                 : BFGS_max(theta, static_cast<long>(C.npar), false, f, g);
        err = r != 0 ? EngineError(E_NO_CONVERGENCE) : gerr;
    } catch (const NumericsError&) {
        err = E_NO_CONVERGENCE;
    }
    // The likelihood at the final point, whatever the maximiser evaluated last.
    if (!err && na(rep.reprobit_loglik(theta, C))) err = E_NAN;
    return err;
}

void VozazovStat_DIZO_discrete::check_quadrature(const VozazovStat_DIZO_reprobit& rep, reprob_container& C,
                                                 const std::vector<double>& theta) {
    // A fixed rule integrates a unit's likelihood well only while the unit effect is not too wide for its
    // nodes; a large sigma_u can leave the maximum of the rule's likelihood far from the likelihood's own.
    // The estimates are maximised again with twice the points, from the rule's answer: where they move
    // beyond the digits the report prints, the report says so instead of letting the answer pass as
    // converged. The model keeps the answer of the rule asked for.
    const std::int64_t qp = C.qp, more = 2 * qp;
    // Saved because the second maximisation works in the same container and overwrites C.ll.
    const double ll = C.ll;
    std::vector<double> finer = theta;
    EngineError err = VozazovStat_DIZO_reprobit::set_quadrature(C, more);
    if (!err) err = reprobit_maximise(rep, C, finer);
    const double llFiner = C.ll;
    // A finer rule that cannot be set up or maximised counts as a move, so the user is told in
    // that case too.
    bool moved = static_cast<bool>(err);
    // The tolerance is relative above 1 in size and absolute below: a log-likelihood of -1234.5
    // may shift by about 0.0062, a coefficient of 0.5 by 0.000005.
    for (std::size_t i = 0; i < theta.size() && !moved; ++i)
        moved = std::fabs(finer[i] - theta[i]) > kPrintedDigits * std::max(std::fabs(theta[i]), 1.0);
    moved = moved || std::fabs(llFiner - ll) > kPrintedDigits * std::max(std::fabs(ll), 1.0);
    // Puts back the requested rule and recomputes C.ll and the unit likelihoods at theta, since
    // transcribe_reprobit reads them from the container next.
    VozazovStat_DIZO_reprobit::set_quadrature(C, qp);
    rep.reprobit_loglik(theta, C);
    if (!moved) return;
    const std::size_t k = theta.size() - 1;
    if (err)
        *outputResults += fmt::sprintf(econmsg::kReprobitQuadratureUnchecked, qp, more);
    else
        *outputResults +=
            fmt::sprintf(econmsg::kReprobitQuadratureMoves, more, finer[k], llFiner, qp, theta[k], ll);
    platform::setMessage(fmt::sprintf(econmsg::kReprobitQuadratureStatus, qp));
}

EngineError VozazovStat_DIZO_discrete::transcribe_reprobit(VozazovStat_DIZO_model& pmod, reprob_container& C,
                                                           const VozazovStat_DIZO_reprobit& rep,
                                                           std::vector<double>& theta,
                                                           const VozazovStat_DIZO_dataset& dset) {
    const std::int64_t k = pmod.ncoeff, npar = C.npar;
    CritFunc cf = [&](std::vector<double>& b) { return rep.reprobit_loglik(b, C); };
    GradFunc gf = [&](std::vector<double>& b, std::vector<double>& g, const CritFunc&) {
        return rep.reprobit_score(b, g, C);
    };
    int herr = 0;
    // The Hessian routine is handed callbacks that can overwrite C.ll at shifted parameters, so
    // the value at the maximum is kept and put back.
    const double ll = C.ll;
    auto H = bfgs->hessian_inverse_from_score(theta, npar, gf, cf, &herr);
    if (herr) return EngineError::fromStored(herr);
    C.ll = ll;
    Matrix V(static_cast<long>(npar), static_cast<long>(npar));
    for (std::int64_t i = 0; i < npar; ++i)
        for (std::int64_t j = 0; j < npar; ++j) V.set(static_cast<long>(i), static_cast<long>(j), H[at(i * npar + j)]);
    roziv_model_allocate_param_names(pmod, npar);
    for (std::int64_t i = 0; i < k; ++i) roziv_model_set_param_name(pmod, i, dset.name(C.list[at(i + 1)]).c_str());
    roziv_model_set_param_name(pmod, k, "ln(sigma_u^2)");
    if (const auto err = roziv_model_write_coeffs(pmod, theta, npar)) return err;
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.utils = utils;
    if (const auto err = modelling.roziv_model_add_hessian_vcv(pmod, V)) return err;
    pmod.rsq = pmod.adjrsq = NA;
    // This has to precede the assignment to pmod.lnL, which still holds the pooled value. With -95
    // here against -100 pooled, LR is 10.
    rep.add_rho_LR_test(pmod, 2.0 * (C.ll - pmod.lnL));
    pmod.lnL = C.ll;
    mle_criteria(pmod, 1);
    pmod.sigma = std::exp(0.5 * theta[at(k)]);
    // The share of the unit effect in the total variance, with the observation's own error
    // variance set to 1: sigma = 0.5 gives 1 - 1 / 1.25 = 0.2.
    pmod.rho = 1.0 - 1.0 / (pmod.sigma * pmod.sigma + 1.0);
    // Fitted values at the final coefficients.
    VozazovStat_DIZO_reprobit::update_ndx_prob(C, theta);
    bin_info bin;
    bin.ci = CI_PROBIT;
    bin.k = k;
    bin.T = C.nobs;
    bin.y = C.y;
    // The index holds the regressors' part alone, so the fitted values are taken at a unit effect
    // of zero.
    bin.Xb = C.ndx;
    binary_model_hatvars(pmod, bin, DC_OPT_E);
    // nobs is a valid starting bound because no unit can have more rows than the whole sample.
    std::int64_t tmin = C.nobs;
    for (auto n : C.unit_obs) tmin = std::min(tmin, n);
    roziv_model_set_int(pmod, "n_included_units", C.N);
    roziv_model_set_int(pmod, "Tmin", tmin);
    roziv_model_set_int(pmod, "Tmax", C.Tmax);
    pmod.opt |= DC_OPT_E;
    return E_OK;
}

}  // namespace norvatek
