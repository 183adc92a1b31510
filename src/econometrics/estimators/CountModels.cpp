// Count models: the entry, the exposure series and Poisson regression by iteratively reweighted least
// squares with its statistics.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/IterationLines.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_poisson.h"
#include "matrix/Matrix.h"
#include "platform/StatusLine.h"

namespace norvatek {

using estimator_pieces::at;

// Fits a count dependent by maximum likelihood, starting from a least squares fit that supplies
// the sample, the regressor list and the arrays. count_model splits off the exposure series,
// checks the data and hands that model to count_data_estimate, which runs do_poisson and, for the
// negative binomial, goes on to do_negbin with the same model. During the iterations coeff and
// yhat hold the current iterate, while uhat only tells which observations are missing, until
// transcribe_poisson_results overwrites it. The statistics come last because the pseudo R-squared
// and the robust covariance read what the fit has stored.
VozazovStat_DIZO_poisson::VozazovStat_DIZO_poisson(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)),
      bfgs(std::make_unique<VozazovStat_DIZO_bfgs>(context)),
      m_context(context) {
    use_context_settings(*utils);
    install_least_squares_vcv();
}

void VozazovStat_DIZO_poisson::createParameters() { utils->createParameters(); }

const ZoridStatDistributions& VozazovStat_DIZO_poisson::zoridStat() const { return utils->zoridStat(); }

// ---- The entry --------------------------------------------------------------------------------------------------

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::count_model(const RozivList& list, std::int64_t ci,
                                                              VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    VozazovStat_DIZO_model model;
    roziv_model_init(model, &dset);
    RozivList copy = list;
    std::int64_t offvar = 0;
    const auto n = copy.size();
    // An exposure series travels at the end of the list behind a separator: {1, 0, 2, LISTSEP, 5}
    // gives offvar 5 and leaves {1, 0, 2} for the regressions. Without that tail offvar stays 0,
    // which count_data_estimate takes as no exposure.
    if (n >= 3 && copy[n - 2] == LISTSEP) {
        offvar = copy[n - 1];
        copy.resize(n - 2);
    }
    if (const auto err = check_series_list(copy, dset) ? E_UNKNOWN_VARIABLE : check_series(offvar, dset)) {
        model.errcode = err.code();
        return model;
    }
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    if (!list.empty() && ols.dependent_missing_everywhere(model, list[0], dset)) return model;
    if (list.empty() || !dizo_iscount(dset.t1, dset.t2, dset.series(list[0]))) {
        *outputResults += "the dependent variable must be count data\n";
        model.errcode = E_DATA;
        return model;
    }
    // This fit becomes the frame of the count model: its t1, t2, nobs, ybar, list and the missing
    // marks in uhat are read by the later stages, so it has to succeed before any likelihood work
    // starts.
    model = ols.lsq(copy, dset, CI_OLS, LSQ_A);
    model.outputResults = outputResults;
    // The negative binomial's dispersion is a parameter too.
    if (model.errcode ||
        ols.degenerate_sample(model, copy[0], dset, model.ncoeff + (ci == CI_NEGBIN ? 1 : 0)))
        return model;
    VozazovStat_DIZO_poisson poisson(m_context);
    poisson.createParameters();
    poisson.outputResults = outputResults;
    poisson.optM = optM;
    poisson.count_data_estimate(model, ci, offvar, dset, opt);
    return model;
}

EngineError VozazovStat_DIZO_poisson::count_data_estimate(VozazovStat_DIZO_model& model, std::int64_t ci,
                                                          std::int64_t offvar, VozazovStat_DIZO_dataset& dset,
                                                          std::int32_t opt) {
    offset_info offset;
    const offset_info* poff = nullptr;
    if (offvar > 0) {
        offset.v = offvar;
        offset.off = dset.series(offvar);
        if (const auto err = get_offset_info(model, offset)) {
            model.errcode = err.code();
            return err;
        }
        poff = &offset;
    }
    std::string* prn = (opt & CNT_OPT_V) ? outputResults.get() : nullptr;
    // CNT_OPT_C switches on CNT_OPT_R too, because overdispersion_test computes the robust
    // covariance only under CNT_OPT_R.
    const std::int32_t opt2 = (opt & CNT_OPT_C) ? opt | CNT_OPT_R : opt;
    if (ci == CI_NEGBIN) {
        // With CNT_OPT_A alone do_poisson stops at the coefficients and means and leaves out the
        // statistics and the covariance. The negative binomial is not tried when this first fit
        // fails.
        EngineError err = do_poisson(model, poff, dset, CNT_OPT_A, nullptr);
        if (!err) err = EngineError::fromStored(do_negbin(model, poff, dset, opt2, prn));
        return err;
    }
    return do_poisson(model, poff, dset, opt2, prn);
}

// Averages the exposure over the observations in use, those whose uhat is not NA, and returns
// E_MISSING for a missing value or E_DATA for a negative one. A mean of zero is refused as well,
// since do_poisson divides by it and takes its logarithm.
EngineError VozazovStat_DIZO_poisson::get_offset_info(const VozazovStat_DIZO_model& model,
                                                      offset_info& offset) const {
    double sum = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (na(model.uhat[at(t)])) continue;
        const double x = offset.off[at(t)];
        if (na(x) || std::isnan(x)) return E_MISSING;
        if (x < 0) return E_DATA;
        sum += x;
    }
    offset.mean = sum / static_cast<double>(model.nobs);
    return offset.mean == 0 ? E_DATA : E_OK;
}

// ---- Poisson by iteratively reweighted least squares -----------------------------------------------------------

EngineError VozazovStat_DIZO_poisson::do_poisson(VozazovStat_DIZO_model& model, const offset_info* offset,
                                                 VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                                 std::string*) {
    // Newton steps converge quadratically: a step of 1e-10 of a coefficient's size leaves the estimates, and
    // the weights of the covariance, at the optimum to every printed digit.
    constexpr double tol = 1.0e-10;
    constexpr std::int64_t maxit = 100;
    // The fit narrows the caller's sample to the model's and appends two scratch series, so the
    // old bounds and series count are kept for restoring the dataset. The loop is left by break,
    // not by return, so that the restoring lines run whether the fit converges, fails or is
    // canceled.
    const std::int64_t save_t1 = dset.t1, save_t2 = dset.t2, v0 = dset.v;
    dset.t1 = model.t1;
    dset.t2 = model.t2;
    VozazovStat_DIZO_model wmod;
    std::int64_t iter = 0;
    if (dataset_add_series(dset, 2) != 0) {
        model.errcode = E_ALLOC;
    } else {
        // The weighted regression takes its weight first and its dependent second. With v0 = 7 and
        // a model list {1, 0, 2} the list is {7, 8, 0, 2}; the regressors keep their order, so
        // coefficient i of the step belongs to coefficient i of the model.
        RozivList wlist{v0, v0 + 1};
        wlist.insert(wlist.end(), model.list.begin() + 1, model.list.end());
        const auto ys = dset.series(model.list[0]);
        const std::vector<double> y(ys.begin(), ys.end());
        auto wgt = dset.series(v0);
        auto dep = dset.series(v0 + 1);
        std::fill(model.coeff.begin(), model.coeff.end(), 0.0);
        // With ybar 4 and a mean exposure of 2 the first coefficient starts at log 4 - log 2 = log
        // 2. An observation with exposure 3 then starts below at a mean of 4 * 3 / 2 = 6, which
        // agrees with 3 * exp(log 2).
        model.coeff[0] = std::log(model.ybar) - (offset ? std::log(offset->mean) : 0.0);
        for (std::int64_t t = model.t1; t <= model.t2; ++t) {
            if (na(model.uhat[at(t)])) {
                wgt[at(t)] = dep[at(t)] = NA;
                continue;
            }
            const double mu = offset ? model.ybar * offset->off[at(t)] / offset->mean : model.ybar;
            model.yhat[at(t)] = mu;
            // Weight mu and response y / mu - 1 make the regression's coefficients the Newton step
            // (X'WX)^-1 X'(y - mu). For y = 6 and mu = 4 the response is 0.5, and times its weight
            // it gives back the residual 2.
            wgt[at(t)] = mu;
            dep[at(t)] = y[at(t)] / mu - 1;
        }
        *outputResults += "\n";
        VozazovStat_DIZO_estimate wls(m_context);
        wls.outputResults = outputResults;
        for (;;) {
            wmod = wls.lsq(wlist, dset, CI_WLS, LSQ_A);
            ++iter;
            // A weighted regression that had to drop a regressor as collinear has no step for it.
            if (wmod.errcode == 0 && wmod.ncoeff != model.ncoeff) wmod.errcode = E_COLLINEAR;
            if (wmod.errcode) {
                *outputResults += fmt::sprintf("poisson_estimate: lsq returned %ld\n", wmod.errcode);
                model.errcode = E_NO_CONVERGENCE;
                break;
            }
            const double before = poisson_ll(y, model.yhat, model.t1, model.t2);
            print_iter_info(iter, before, 0, 0, nullptr, nullptr, NA, *outputResults);
            // A full Newton step from the mean of y overshoots where a regressor is skewed (a lognormal one, or
            // one with heavy tails): the means of its largest values leave the range where the next weighted
            // regression can work ("lsq returned 3"). A step that does not raise the likelihood is halved.
            const double lambda = poisson_step_length(y, model, wmod, before);
            if (!(lambda > 0)) {
                *outputResults += "poisson_estimate: no step raises the likelihood\n";
                model.errcode = E_NO_CONVERGENCE;
                break;
            }
            for (std::int64_t i = 0; i < model.ncoeff; ++i) model.coeff[at(i)] += lambda * wmod.coeff[at(i)];
            // The step of every coefficient, the constant's too, against the coefficient and its standard
            // error: n R-squared of the step regression (the Part's test) does not see the constant's step
            // and stopped one step short, with standard errors from the weights before it.
            double crit = 0;
            for (std::int64_t i = 0; i < model.ncoeff; ++i) {
                // Dividing by sigma removes the regression's residual scale from the standard
                // error. Adding that error to the size keeps the ratio meaningful for a
                // coefficient near zero: a full step of 0.02 ending at 1.5 with error 0.5 scores
                // 0.01, far above tol.
                const double se = wmod.sigma > 0 ? wmod.sderr[at(i)] / wmod.sigma : 0.0;
                const double size = std::fabs(model.coeff[at(i)]) + (std::isfinite(se) ? se : 0.0);
                crit = std::max(crit, size > 0 ? lambda * std::fabs(wmod.coeff[at(i)]) / size : 0.0);
            }
            for (std::int64_t t = model.t1; t <= model.t2; ++t) {
                if (na(model.uhat[at(t)])) continue;
                // The means are multiplied, not rebuilt from the coefficients, which carries the
                // exposure along as a constant factor. A fitted step of 0.1 at full length takes a
                // mean of 4 to about 4.42.
                model.yhat[at(t)] *= std::exp(lambda * wmod.yhat[at(t)]);
                wgt[at(t)] = model.yhat[at(t)];
                dep[at(t)] = y[at(t)] / model.yhat[at(t)] - 1;
            }
            // A halved step is no sign of the optimum: the test of the step applies to full steps.
            if (lambda < 1) crit = std::max(crit, 2 * tol);
            if (crit <= tol) break;
            // Checked after the convergence test, so a fit that settles on the last permitted pass
            // still counts as converged.
            if (iter >= maxit) {
                model.errcode = E_NO_CONVERGENCE;
                break;
            }
            if (platform::pollStopRequest()) {
                model.errcode = E_CANCELED;
                break;
            }
        }
        // The order matters: the robust covariance, made inside the overdispersion test, starts
        // from the one that transcribe_poisson_results puts into the model.
        if (!(opt & CNT_OPT_A) && model.errcode == 0) {
            transcribe_poisson_results(model, wmod, y, iter, offset);
            overdispersion_test(model, dset, opt);
        }
    }
    if (dset.v > v0) dataset_drop_last_variables(dset, dset.v - v0);
    dset.t1 = save_t1;
    dset.t2 = save_t2;
    return EngineError::fromStored(model.errcode);
}

// Returns the longest of the lengths 1, 1/2, 1/4 and so on down to 2^-60 at which the likelihood
// does not fall by more than the slack, or 0 if none passes. For a likelihood of -500 the slack is
// about 5e-10. Trial means go into a copy, so the model changes only once the caller has a length.
// A trial whose likelihood is NA or not finite fails; if the starting one is NA, the first finite
// trial is taken.
double VozazovStat_DIZO_poisson::poisson_step_length(std::span<const double> y, const VozazovStat_DIZO_model& model,
                                                     const VozazovStat_DIZO_model& step, double before) const {
    // Near the optimum a step's gain is below the rounding of the log-likelihood's sum.
    const double slack = 1e-12 * (std::fabs(before) + 1);
    std::vector<double> mu(model.yhat.begin(), model.yhat.end());
    double lambda = 1;
    for (int halving = 0; halving <= 60; ++halving, lambda /= 2) {
        for (std::int64_t t = model.t1; t <= model.t2; ++t)
            if (!na(model.uhat[at(t)])) mu[at(t)] = model.yhat[at(t)] * std::exp(lambda * step.yhat[at(t)]);
        const double after = poisson_ll(y, mu, model.t1, model.t2);
        if (!na(after) && std::isfinite(after) && (na(before) || after >= before - slack)) return lambda;
    }
    return 0;
}

int VozazovStat_DIZO_poisson::transcribe_poisson_results(VozazovStat_DIZO_model& model, VozazovStat_DIZO_model& src,
                                                         std::span<const double> y, std::int64_t iter,
                                                         const offset_info* offset) {
    model.ci = CI_POISSON;
    roziv_model_set_int(model, "iters", iter);
    if (offset) roziv_model_set_int(model, "offset_var", offset->v);
    model.ess = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (na(model.yhat[at(t)])) {
            model.uhat[at(t)] = NA;
            continue;
        }
        model.uhat[at(t)] = y[at(t)] - model.yhat[at(t)];
        model.ess += model.uhat[at(t)] * model.uhat[at(t)];
    }
    model.sigma = std::sqrt(model.ess / static_cast<double>(model.dfd));
    // A Poisson variance is fixed by its mean, so the scale that the weighted regression estimated
    // is divided out: an error of 0.3 with sigma 1.5 becomes 0.2.
    for (std::int64_t i = 0; i < model.ncoeff; ++i) model.sderr[at(i)] = src.sderr[at(i)] / src.sigma;
    // Has to be set before add_pseudoR2, which compares it with the likelihood of the
    // constant-only model.
    model.lnL = poisson_ll(y, model.yhat, model.t1, model.t2);
    add_pseudoR2(model, y, offset);
    mle_criteria(model, 0);
    model.chisq = model.fstt = NA;
    // The last weighted regression's (X'WX)^-1 with sigma 1 is the covariance.
    VozazovStat_DIZO_estimate est(m_context);
    src.vcv.clear();
    if (est.makevcv(src, 1.0) != 0) return 1;
    model.vcv = std::move(src.vcv);
    src.vcv.clear();
    return 0;
}

// Sums y log(mu) - mu - log(y!) over the rows where both values are present. For y = 2 and mu = 3
// the term is 2.197 - 3 - 0.693 = -1.496. One factorial that cannot be had makes the whole sum NA,
// which poisson_step_length treats as a failed trial.
double VozazovStat_DIZO_poisson::poisson_ll(std::span<const double> y, std::span<const double> mu, std::int64_t t1,
                                            std::int64_t t2) const {
    double ll = 0;
    for (std::int64_t t = t1; t <= t2; ++t) {
        if (na(y[at(t)]) || na(mu[at(t)])) continue;
        const double lf = zoridStat().log_x_factorial(y[at(t)]);
        if (na(lf)) return NA;
        ll += y[at(t)] * std::log(mu[at(t)]) - mu[at(t)] - lf;
    }
    return ll;
}

void VozazovStat_DIZO_poisson::add_pseudoR2(VozazovStat_DIZO_model& model, std::span<const double> y,
                                            const offset_info* offset) const {
    VozazovStat_DIZO_describe describe(m_context);
    const double ybar = describe.dizo_mean(model.t1, model.t2, y);
    const double a = offset ? std::log(ybar / offset->mean) : std::log(ybar);
    double L0 = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (na(model.yhat[at(t)])) continue;
        const double lf = zoridStat().log_x_factorial(y[at(t)]);
        if (na(lf)) {
            L0 = NA;
            break;
        }
        // Only the total is the constant-only likelihood, not the single term, because ybar stands
        // in for both y and the row's mean. For y = {1, 3} the two terms add up to 4 log 2 - 4
        // before the factorials, the same as summing y log 2 - 2.
        L0 += ybar * (a - 1) - lf;
        // A zero count adds nothing here, and skipping it avoids 0 * log(0) where the exposure is
        // zero too.
        if (offset && y[at(t)] > 0) L0 += y[at(t)] * std::log(offset->off[at(t)]);
    }
    if (na(L0)) {
        model.rsq = model.adjrsq = NA;
        return;
    }
    model.rsq = 1 - model.lnL / L0;
    // The adjusted figure charges one unit of likelihood per coefficient: with lnL -80, L0 -100
    // and 3 coefficients, rsq is 0.2 and adjrsq 0.17.
    model.adjrsq = 1 - (model.lnL - static_cast<double>(model.ncoeff)) / L0;
}

// Builds one row per observation, holding the k score terms x * u and a last column u * u - y, and
// tests by regressing ones on them. G keeps the score terms alone for the robust covariance.
EngineError VozazovStat_DIZO_poisson::overdispersion_test(VozazovStat_DIZO_model& model,
                                                          const VozazovStat_DIZO_dataset& dset,
                                                          std::int32_t opt) {
    const std::int64_t k = model.ncoeff, m = k + 1;
    const auto y = dset.series(model.list[0]);
    std::vector<double> X, G;
    X.reserve(at(model.nobs * m));
    std::int64_t T = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (na(y[at(t)]) || na(model.yhat[at(t)])) continue;
        const double u = y[at(t)] - model.yhat[at(t)];
        for (std::int64_t i = 0; i < k; ++i) {
            X.push_back(dset.value(model.list[at(i + 1)], t) * u);
            G.push_back(X.back());
        }
        // Under a Poisson model the variance equals the mean, so this column averages zero; y = 5
        // against a mean of 2 gives 9 - 5 = 4, a sign of extra spread.
        X.push_back(u * u - y[at(t)]);
        ++T;
    }
    if (opt & CNT_OPT_R)
        if (const int err = poisson_robust_vcv(model, G, T, dset, opt)) return EngineError::fromStored(err);
    int err = 0;
    const double stat = ones_regression_stat(X, T, m, &err);
    if (err) return EngineError::fromStored(err);
    if (stat > 0) roziv_model_set_double(model, "overdisp", stat);
    return E_OK;
}

int VozazovStat_DIZO_poisson::poisson_robust_vcv(VozazovStat_DIZO_model& model, const std::vector<double>& G,
                                                 std::int64_t T, const VozazovStat_DIZO_dataset& dset,
                                                 std::int32_t opt) {
    std::int64_t err = 0;
    const auto V = vcv_matrix_from_model(model, nullptr, &err);
    if (!V) return static_cast<int>(err ? err : 13);
    const std::int64_t k = model.ncoeff;
    Matrix Gm(static_cast<long>(T), static_cast<long>(k));
    // G is stored row by row with k values per observation, so the score of coefficient j at row t
    // sits at t * k + j; with k = 3, row 2 begins at element 6.
    for (std::int64_t t = 0; t < T; ++t)
        for (std::int64_t j = 0; j < k; ++j) Gm.set(static_cast<long>(t), static_cast<long>(j), G[at(t * k + j)]);
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.utils = utils;
    modelling.outputResults = outputResults;
    return static_cast<int>(modelling.roziv_model_add_QML_vcv(model, CI_POISSON, *V, Gm, dset, opt).code());
}

}  // namespace norvatek
