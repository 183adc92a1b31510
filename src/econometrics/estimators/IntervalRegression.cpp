// Interval regression and tobit: bounds and midpoints, the initial least squares, the maximisation and the
// model record; the discrete-choice entries and the duration precheck.

#include <cmath>
#include <limits>

#include <fmt/printf.h>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/Messages.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/ParameterOrigins.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_interval.h"

namespace norvatek {

using estimator_pieces::at;

// utils is held by shared pointer because do_interval hands the same object to the maximiser, so
// both work with the same settings.
VozazovStat_DIZO_interval::VozazovStat_DIZO_interval(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)),
      bfgs(std::make_unique<VozazovStat_DIZO_bfgs>(context)),
      m_context(context) {
    use_context_settings(*utils);
    install_least_squares_vcv();
}

const ZoridStatDistributions& VozazovStat_DIZO_interval::zoridStat() const { return utils->zoridStat(); }

// Iteration limit and tolerance for the maximisers. A configured bfgs_maxiter of 1 or more wins;
// anything lower means unset and gives 600 for CI_GMM and CI_MLE and 1000 otherwise, which is the
// case for the CI_INTREG passed by do_interval.
void VozazovStat_DIZO_interval::BFGS_defaults(VozazovStat_DIZO_utils& utils, std::int64_t* maxit, double* tol,
                                              std::int64_t ci) {
    utils.createParameters();
    *maxit = utils.libset_get_int("bfgs_maxiter");
    *tol = 1.0e-7;
    if (*maxit < 1) *maxit = (ci == CI_GMM || ci == CI_MLE) ? 600 : 1000;
}

// ---- Bounds ---------------------------------------------------------------------------------------------------

EngineError VozazovStat_DIZO_interval::create_midpoint_y(const RozivList& list,
                                                         VozazovStat_DIZO_dataset& dset, RozivList& newlist) {
    // Appends the midpoint series at the end of the dataset and returns in newlist the regression
    // of it on the regressors. The caller must drop the series again, also after E_DATA, which
    // leaves it in place partly filled.
    if (const auto err = dataset_add_series(dset, 1)) return err;
    const std::int64_t mid = dset.v - 1;
    auto y = dset.series(mid);
    const auto lo = dset.series(list[0]), hi = dset.series(list[1]);
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        const double l = lo[at(t)], h = hi[at(t)];
        // One missing bound makes the other stand in: (2, 6) gives 4, (NA, 5) gives 5 and (3, NA)
        // gives 3. With both missing, h is copied and the value stays NA, so the row counts as
        // missing for the least squares.
        if (na(l)) {
            y[at(t)] = h;
        } else if (na(h)) {
            y[at(t)] = l;
        } else if (l > h) {
            *outputResults += fmt::sprintf(" Obs %ld: lower bound (%g)  exceeds upper (%g)\n", t + 1, l, h);
            return E_DATA;
        } else {
            y[at(t)] = (l + h) / 2;
        }
    }
    newlist = {mid};
    newlist.insert(newlist.end(), list.begin() + 2, list.end());
    return E_OK;
}

// Moves the constant to index 2, right after the two bounds, keeping the order of the others: {lo,
// hi, x1, x2, const} has n = 4 and becomes {lo, hi, const, x1, x2}. chisq_overall_test relies on
// the constant being the first coefficient. The search starts at 3, since at index 2 there is
// nothing to move.
void VozazovStat_DIZO_interval::maybe_reposition_const(RozivList& list, const VozazovStat_DIZO_dataset& dset) {
    const std::int64_t n = dizo_list_const_pos(list, 3, dset);
    if (n <= 0) return;
    const std::int64_t c = list[at(n)];
    for (std::int64_t i = n; i > 2; --i) list[at(i)] = list[at(i - 1)];
    list[2] = c;
}

// Turns a censored variable into a pair of bounds, so that tobit becomes a case of interval
// regression. The two series are appended to the dataset and must be dropped by the caller once
// the fit no longer reads them.
EngineError VozazovStat_DIZO_interval::tobit_add_lo_hi(const VozazovStat_DIZO_model& model, double llim,
                                                       double rlim, VozazovStat_DIZO_dataset& dset,
                                                       RozivList& newlist) {
    if (const auto err = dataset_add_series(dset, 2)) return err;
    const std::int64_t lov = dset.v - 2, hiv = dset.v - 1;
    auto lo = dset.series(lov), hi = dset.series(hiv);
    const auto y = dset.series(model.list[0]);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        const double yt = y[at(t)];
        if (na(yt)) {
            // With limits 0 and 10, the value 4 gives (4, 4), 12 gives (10, NA) and -1 gives (NA,
            // 0). The comparison is strict, so an observation lying exactly on a limit counts as
            // censored.
            lo[at(t)] = hi[at(t)] = NA;
        } else if (yt > llim && yt < rlim) {
            lo[at(t)] = hi[at(t)] = yt;
        } else if (yt >= rlim) {
            lo[at(t)] = rlim;
            hi[at(t)] = NA;
        } else {
            lo[at(t)] = NA;
            hi[at(t)] = llim;
        }
    }
    newlist = {lov, hiv};
    // The regressors come from model.list, not from the user's list, so they match the
    // coefficients of the least squares one by one.
    newlist.insert(newlist.end(), model.list.begin() + 1, model.list.end());
    return E_OK;
}

// ---- Drivers --------------------------------------------------------------------------------------------------

VozazovStat_DIZO_model VozazovStat_DIZO_interval::interval_estimate(RozivList list, VozazovStat_DIZO_dataset& dset,
                                                                    std::int32_t opt) {
    VozazovStat_DIZO_model model;
    roziv_model_init(model, nullptr);
    if ((model.errcode = check_series_list(list, dset).code())) return model;
    if (list.size() > 3) maybe_reposition_const(list, dset);
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    // Bounds whose squares leave the range of doubles are named as the user knows them: the least squares
    // of the midpoints below would name the midpoint series, which has no name.
    if (list.size() >= 2) {
        VozazovStat_DIZO_model bounds;
        roziv_model_init(bounds, &dset);
        bounds.list = {list[0], list[1]};
        bounds.t1 = dset.t1;
        bounds.t2 = dset.t2;
        bounds.nobs = dset.t2 - dset.t1 + 1;
        if (ols.squares_beyond_range(bounds, dset)) {
            model.errcode = bounds.errcode;
            model.outputResults = outputResults;
            return model;
        }
    }
    RozivList ylist;
    // The count before any series is added; every exit after this point restores it.
    const std::int64_t v0 = dset.v;
    if (const auto err = create_midpoint_y(list, dset, ylist)) {
        // The midpoints are of no use after a refusal: the dataset gets back its series.
        if (dset.v > v0) dataset_drop_last_variables(dset, dset.v - v0);
        model.errcode = err.code();
        return model;
    }
    // The series is temporary and unnamed, so messages about it describe it by the two bounds.
    const std::string midpoint = fmt::format("(the midpoint of {} and {})", dset.name(list[0]), dset.name(list[1]));
    if (ols.dependent_missing_everywhere(model, ylist[0], dset, midpoint)) {
        dataset_drop_last_variables(dset, dset.v - v0);
        return model;
    }
    model = ols.lsq(ylist, dset, CI_OLS, LSQ_A);
    // Midpoints of one value lie in every interval: the likelihood grows without bound as sigma shrinks.
    const bool degenerate =
        model.errcode == 0 && (ols.too_few_observations(model, model.ncoeff + 1) ||
                               ols.constant_dependent(model, ylist[0], dset, midpoint));
    // The midpoints can go before the fit because do_interval reads the bounds themselves. Having
    // been added last, they leave the numbers of the other series as they were.
    dataset_drop_last_variables(dset, dset.v - v0);
    if (degenerate) return model;
    if (model.errcode) {
        *outputResults += "interval_estimate: initial OLS failed\n";
        return model;
    }
    // Keeps list in step with the model: int_container_new takes ncoeff regressors from list[2]
    // on, and a regressor that lost its coefficient would shift the later columns against theta.
    // The 2 skips the bounds.
    estimator_pieces::omit_dropped(list, model, 2);
    // IV_OPT_C brings IV_OPT_R with it, so the code further down finds both bits set.
    model.errcode = do_interval(list, dset, model, (opt & IV_OPT_C) ? opt | IV_OPT_R : opt).code();
    clear_model_xpx(model);
    return model;
}

// Fits least squares on the observed variable for starting values and sample, derives the bounds
// from the limits, and runs the same maximisation as interval regression. Refusals before
// tobit_add_lo_hi return at once as nothing has been added yet; after it, all paths run on to the
// end, where the added series are dropped.
VozazovStat_DIZO_model VozazovStat_DIZO_interval::tobit_via_intreg(const RozivList& list, double llim, double rlim,
                                                                   VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    const std::int64_t v0 = dset.v;
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    // Crossed limits, such as 10 on the left and 0 on the right, leave no uncensored range. The
    // test needs both limits to be present; a one-sided tobit passes.
    if (std::isfinite(llim) && !na(rlim) && llim > rlim) {
        VozazovStat_DIZO_model refused;
        roziv_model_init(refused, &dset);
        *outputResults += fmt::sprintf(econmsg::kTobitLimitsCrossed, llim, rlim);
        refused.errcode = E_DATA;
        return refused;
    }
    VozazovStat_DIZO_model model = ols.lsq(list, dset, CI_OLS, LSQ_A);
    model.outputResults = outputResults;
    // Sigma is a parameter too.
    if (model.errcode == 0 && ols.degenerate_sample(model, list[0], dset, model.ncoeff + 1)) return model;
    if (model.errcode) {
        *outputResults += "intreg: initial OLS failed\n";
        return model;
    }
    RozivList ilist;
    model.errcode = tobit_add_lo_hi(model, llim, rlim, dset, ilist).code();
    if (model.errcode == 0) {
        // Censored observations alone: the likelihood rises without end (or along a flat ridge) as the
        // coefficients and sigma move together.
        std::int64_t left = 0, right = 0, points = 0;
        // Counts over the rows the fit will use, by the same rule as int_container_new: lower
        // bound missing is left-censored, upper missing is right-censored, and the rest are
        // points, since tobit's bounds are otherwise equal.
        for (std::int64_t t = model.t1; t <= model.t2; ++t) {
            if (na(model.uhat[at(t)])) continue;
            const double lo = dset.value(ilist[0], t), hi = dset.value(ilist[1], t);
            if (na(lo))
                ++left;
            else if (na(hi))
                ++right;
            else
                ++points;
        }
        if (points == 0) {
            *outputResults += fmt::sprintf(econmsg::kTobitAllCensored, left, right);
            model.errcode = E_DATA;
        }
    }
    if (model.errcode == 0)
        model.errcode =
            do_interval(ilist, dset, model, ((opt & IV_OPT_C) ? opt | IV_OPT_R : opt) | IV_OPT_T).code();
    clear_model_xpx(model);
    if (model.errcode == 0) {
        // A side without a limit records none.
        if ((opt & IV_OPT_L) && std::isfinite(llim)) {
            // Recorded after a successful fit, and on a side where the caller's option asked for a
            // limit; infinite or missing limits are not stored.
            model.opt |= IV_OPT_L;
            roziv_model_set_double(model, "llimit", llim);
        }
        if (!na(rlim) && (opt & IV_OPT_M)) {
            model.opt |= IV_OPT_M;
            roziv_model_set_double(model, "rlimit", rlim);
        }
    }
    // Must wait until here, because do_interval reads the bounds from these series. They are the
    // last in the dataset, so dropping the surplus over v0 removes exactly them.
    if (dset.v > v0) dataset_drop_last_variables(dset, dset.v - v0);
    return model;
}

// Maximises the likelihood from the model's coefficients and sigma, then writes the result into
// the same model. All callbacks share the local container IC, so each evaluation overwrites its
// row quantities and scores.
EngineError VozazovStat_DIZO_interval::do_interval(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                   VozazovStat_DIZO_model& model, std::int32_t opt) {
    int_container IC = int_container_new(list, dset, model);
    // The fit on the regressors about their means: tobit's Newton steps lost their way on a 0/1 regressor
    // recoded 2019/2020.
    const auto origins = estimator_pieces::ParameterOrigins::about_constant(
        IC.X, IC.nobs, IC.nx, estimator_pieces::ParameterOrigins::constant_position(model.list));
    // The start must move with the regressors. With y = 1 + 0.5 x and x averaging 2000, the
    // constant about the mean is 1 + 0.5 * 2000 = 1001, while the slope and sigma stay the same.
    origins.to_centred(IC.theta);
    // IC holds a bare pointer to this local object, so the container must not be handed to
    // anything that outlives this call.
    IC.origins = &origins;
    std::int64_t maxit = 0;
    double tol = 0;
    BFGS_defaults(*utils, &maxit, &tol, CI_INTREG);
    bfgs->utilsClass = utils;
    bfgs->outputResults = outputResults;
    CritFunc loglik = [&](std::vector<double>& b) { return interval_loglik(b, IC); };
    // The score of the point asked for, whatever was evaluated last.
    GradFunc score = [&](std::vector<double>& b, std::vector<double>& g, const CritFunc&) {
        if (na(interval_loglik(b, IC))) return EngineError(E_NAN);
        return EngineError::fromStored(interval_score(g, IC));
    };
    // Needs no likelihood call first, as interval_hessian recomputes the row quantities at b by
    // itself.
    HessFunc hessian = [&](std::vector<double>& b, std::vector<double>& H) {
        return EngineError::fromStored(interval_hessian(b, H, IC));
    };
    // The maximisers move each coefficient in units of sigma over its regressor's size, and log sigma in its
    // own: the same steps and tolerances whatever the units of the data (dollars, days, 1e15).
    const double sigma = IC.k > 0 ? std::exp(IC.theta[at(IC.k - 1)]) : 1.0;
    auto units = estimator_pieces::slope_units(IC.X, IC.nobs, IC.nx);
    // An unusable starting sigma falls back to a factor of 1, so that no zero, infinite or NaN
    // unit reaches the maximiser.
    for (double& u : units) u *= std::isfinite(sigma) && sigma > 0 ? sigma : 1.0;
    units.push_back(1.0);
    // Has to be a named local declared before the maximisers run: a temporary would be destroyed
    // at the end of its own statement.
    const ParameterScaleScope scaled(*bfgs, units);
    std::int64_t fncount = 0, grcount = 0, polish = 0;
    EngineError err;
    // optM == 1 selects BFGS, any other value Newton-Raphson; both finish with
    // continue_to_optimum. The Newton branch leaves grcount at 0, which tells fill_intreg_model to
    // report fncount as the iterations, and so polish is added there. After BFGS the total is
    // grcount - 1 + polish: 12 gradients and 3 polishing steps are shown as 14.
    if (optM == 1) {
        err = bfgs->BFGS_max(IC.theta, IC.k, maxit, tol, &fncount, &grcount, loglik, 0, score, nullptr,
                             opt & IV_OPT_V);
        // BFGS stops at a tolerance on the criterion, or short of its gradient bound (on dollars its
        // gradient is large where the fit is still far off): Newton steps take the estimates on to the
        // optimum.
        err = bfgs->continue_to_optimum(err, IC.theta, IC.k, loglik, score, hessian, &polish);
    } else {
        err = bfgs->newton_raphson_max(IC.theta, IC.k, maxit, 1.0e-7, 1.0e-7, &fncount, 0, loglik, score, hessian,
                                       opt & IV_OPT_V);
        // Newton-Raphson's tolerances are on the gain of the criterion, which halved steps far from the
        // optimum also fail to improve: the point must be the optimum too.
        err = bfgs->continue_to_optimum(err, IC.theta, IC.k, loglik, score, hessian, &polish);
        fncount += polish;
    }
    if (err) return err;
    // This evaluation is more than a lookup of the value: the maximiser's last call may have been
    // at a rejected trial point, and the covariance, residuals and normality test read the rows
    // and scores left in IC. Do not evaluate another theta between here and intreg_normtest.
    IC.ll = interval_loglik(IC.theta, IC);
    if (na(IC.ll)) return E_NAN;
    err = fill_intreg_model(IC, model, fncount, grcount, dset, opt);
    // The iterations shown are the total: BFGS steps and the Newton steps after them.
    if (!err && grcount > 0) roziv_model_set_int(model, "iters", grcount - 1 + polish);
    // The test comes last because it needs the generalized residuals that fill_intreg_model
    // computes. Its failure leaves the statistic out and does not fail the fit.
    if (!err) {
        double X2 = NA;
        if (intreg_normtest(IC, &X2) == 0) {
            VozazovStat_DIZO_modelling modelling(m_context);
            modelling.roziv_model_add_normality_test(model, X2);
        }
    }
    return err;
}

// Replaces the least-squares results in model by those of the maximised likelihood. The order
// counts: the covariance is trimmed before the Wald test reads it, and the residuals are computed
// before they are copied to the observations.
EngineError VozazovStat_DIZO_interval::fill_intreg_model(int_container& IC, VozazovStat_DIZO_model& model,
                                                         std::int64_t fncount, std::int64_t grcount,
                                                         const VozazovStat_DIZO_dataset& dset,
                                                         std::int32_t opt) {
    const bool tobit = opt & IV_OPT_T;
    const std::int64_t nx = IC.nx, k = IC.k;
    model.ci = tobit ? CI_TOBIT : CI_INTREG;
    model.lnL = IC.ll;
    mle_criteria(model, 1);
    model.sigma = std::exp(IC.theta[at(k - 1)]);
    for (std::int64_t i = 0; i < nx; ++i) model.coeff[at(i)] = IC.theta[at(i)];
    // The model's coefficients are turned back to the regressors as given, while IC.theta stays in
    // the centred form that belongs to IC.X.
    if (IC.origins) IC.origins->to_given(model.coeff);
    double lnsigma_var = NA;
    if (const auto err = intreg_model_add_vcv(model, IC, dset, opt, &lnsigma_var)) {
        if (model.errcode == 0) model.errcode = err.code();
        return err;
    }
    // Delta method: the standard error of sigma is sigma times that of log(sigma). A variance of
    // 0.01 and sigma = 5 give sqrt(0.01 * 25) = 0.5.
    if (!na(lnsigma_var)) roziv_model_set_double(model, "se_sigma", std::sqrt(lnsigma_var * model.sigma * model.sigma));
    int_compute_gresids(IC);
    // j walks the container's rows while t walks the observations. The two stay aligned because
    // the same NA test on model.uhat chose the rows in int_container_new, so nothing may overwrite
    // those NAs before this loop. Each uhat is tested before it is replaced.
    std::int64_t j = 0;
    for (std::int64_t t = model.t1; t <= model.t2 && j < IC.nobs; ++t) {
        if (na(model.uhat[at(t)])) continue;
        IC.typecount[at(IC.obstype[at(j)])] += 1;
        model.uhat[at(t)] = IC.uhat[at(j)];
        model.yhat[at(t)] = IC.ndx[at(j)];
        ++j;
    }
    // These figures describe the least-squares fit that supplied the start and have no counterpart
    // here, so they are blanked rather than left to be printed.
    model.sdy = model.ybar = model.tss = model.ess = model.fstt = model.adjrsq = model.rsq = NA;
    if (grcount < 1) {
        roziv_model_set_int(model, "iters", fncount);
    } else {
        roziv_model_set_int(model, "fncount", fncount);
        roziv_model_set_int(model, "grcount", grcount);
    }
    // INT_LOW rows have no lower bound and so count as left-censored, INT_HIGH rows as
    // right-censored.
    roziv_model_set_int(model, "n_left", IC.typecount[INT_LOW]);
    roziv_model_set_int(model, "n_right", IC.typecount[INT_HIGH]);
    // Tobit skips the bound numbers, as its two bound series are dropped after the fit and the
    // numbers would point to nothing.
    if (!tobit) {
        roziv_model_set_int(model, "lovar", IC.lov);
        roziv_model_set_int(model, "hivar", IC.hiv);
        roziv_model_set_int(model, "n_both", IC.typecount[INT_MID]);
        roziv_model_set_int(model, "n_point", IC.typecount[INT_POINT]);
    }
    // Without a constant, coefficient 0 would be a slope and the test would leave it out; with the
    // constant alone there is no slope to test.
    model.chisq = (model.ifc && nx >= 2) ? chisq_overall_test(model) : NA;
    // The dependent variable on record is the midpoint series, which interval_estimate has already
    // dropped; 0 takes the place of its number.
    if (!tobit) model.list[0] = 0;
    // A fit that ends in an unusable number is a failure, never a printed model.
    bool finite = std::isfinite(model.lnL) && std::isfinite(model.sigma);
    for (std::int64_t i = 0; i < nx; ++i)
        finite = finite && std::isfinite(model.coeff[at(i)]) && std::isfinite(model.sderr[at(i)]) &&
                 !na(model.sderr[at(i)]);
    // Besides the returned code, the model itself carries the error, so a caller that looks at
    // either one sees the failure.
    if (!finite) model.errcode = E_NAN;
    return EngineError::fromStored(model.errcode);
}

// ---- The discrete-choice entries ----------------------------------------------------------------------------

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::interval_model(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                 std::int32_t opt) {
    VozazovStat_DIZO_interval interval(m_context);
    interval.outputResults = outputResults;
    return interval.interval_estimate(list, dset, opt);
}

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::tobit_model(const RozivList& list, double llim, double rlim,
                                                              VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    VozazovStat_DIZO_interval interval(m_context);
    interval.outputResults = outputResults;
    // Hands on the caller's choice of maximiser, which do_interval reads.
    interval.optM = optM;
    return interval.tobit_via_intreg(list, llim, rlim, dset, opt);
}

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::duration_model(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                 std::int32_t) {
    VozazovStat_DIZO_model model;
    roziv_model_init(model, &dset);
    std::int64_t censvar = 0;
    model.errcode = duration_precheck(list, dset, model, &censvar).code();
    return model;
}

// Checks the list and the data for a duration model and leaves a least-squares fit in pmod. The
// list may end in a separator and one censoring variable, whose number is returned through
// censvar; 0 means there is none.
EngineError VozazovStat_DIZO_discrete::duration_precheck(const RozivList& list,
                                                         VozazovStat_DIZO_dataset& dset,
                                                         VozazovStat_DIZO_model& pmod,
                                                         std::int64_t* censvar) {
    *censvar = 0;
    if (dizo_list_const_pos(list, 1, dset) <= 0) return E_NO_CONSTANT;
    const auto n = static_cast<std::int64_t>(list.size());
    const std::int64_t sep = dizo_list_separator_position(list);
    // The separator must be the last element but one. For {y, const, x, separator, c}, n = 5 and
    // the separator has to be at 3; two variables after it, or none, are refused.
    if (sep > 0 && sep != n - 2) return E_SYNTAX;
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    if (sep > 0) {
        const std::int64_t cv = list[at(n - 1)];
        if (dizo_isdummy(dset.t1, dset.t2, dset.series(cv)) == 0) {
            *outputResults += fmt::sprintf("The variable '%s' is not a 0/1 variable\n", dset.name(cv));
            return E_DATA;
        }
        // The censoring variable takes the separator's place, giving {y, const, x, c}. As a
        // regressor it takes part in the least squares, so its missing values count in the choice
        // of the sample.
        RozivList olist(list.begin(), list.end() - 1);
        olist[at(sep)] = cv;
        pmod = ols.lsq(olist, dset, CI_OLS, LSQ_A);
        if (pmod.errcode == 0) {
            // The censoring variable is no regressor of the duration model, so its coefficient is
            // taken out of the counts again. With 50 rows and 4 coefficients, ncoeff goes from 4
            // to 3 and dfd from 46 to 47.
            pmod.ncoeff -= 1;
            pmod.dfn -= 1;
            pmod.dfd += 1;
        }
        *censvar = cv;
    } else {
        pmod = ols.lsq(list, dset, CI_OLS, LSQ_A);
    }
    if (pmod.errcode) return EngineError::fromStored(pmod.errcode);
    EngineError err;
    const auto y = dset.series(list[0]);
    // Tests the rows of the least-squares sample alone; a zero duration is refused like a negative
    // one.
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t) {
        if (na(pmod.uhat[at(t)]) || y[at(t)] > 0) continue;
        *outputResults += "Durations must be positive\n";
        err = E_DATA;
    }
    return err;
}

}  // namespace norvatek
