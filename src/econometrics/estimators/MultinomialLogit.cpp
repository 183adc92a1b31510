// Multinomial logit by maximum likelihood with the analytical score and Hessian.

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/MaximumLikelihoodCovariance.h"
#include "econometrics/estimators/ParameterOrigins.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "matrix/Matrix.h"

namespace norvatek {

using estimator_pieces::at;

// Fits the multinomial logit with the lowest outcome as base and one block of k coefficients for
// each other outcome. A least squares run fixes the sample and the regressor list, the outcomes
// are recoded to ranks 0..n, and the likelihood is maximised by BFGS or Newton-Raphson on centred
// regressors. The steps share one mnl_info: the log-likelihood writes the indices Xb, the score
// turns Xb into the probabilities P, and the Hessian reads P. They must therefore run in that
// order at the same coefficients. Covariance, fitted outcomes and test statistics are filled in
// centred terms first, and the coefficients go back to the given regressors last.
VozazovStat_DIZO_model VozazovStat_DIZO_discrete::multinomial_logit(const RozivList& list,
                                                                    VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    return mnl_model(list, dset, opt);
}

// Counts how often each distinct outcome occurs in the sample, in ascending order, and returns the
// number of distinct values. yvals is filled only when the values are not already 0, 1, 2, ...; an
// empty yvals tells the callers that rank and value coincide. For y = 1, 2, 2, 4 valcount is {1,
// 2, 1}, yvals is {1, 2, 4} and the result is 3. A non-integer value sets E_DATA and returns 0
// with both vectors empty.
std::int64_t VozazovStat_DIZO_discrete::mn_value_count(std::span<const double> y, VozazovStat_DIZO_model& pmod,
                                                       std::vector<std::int64_t>& valcount,
                                                       std::vector<std::int64_t>& yvals) {
    std::vector<double> v;
    v.reserve(at(pmod.nobs));
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t)
        if (!na(pmod.uhat[at(t)])) v.push_back(y[at(t)]);
    // Sorting puts equal values side by side, so one pass comparing neighbours finds every run and
    // every gap.
    std::sort(v.begin(), v.end());
    valcount.clear();
    yvals.clear();
    bool canonical = true;
    std::vector<std::int64_t> values;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != std::floor(v[i])) {
            *outputResults += "logit: the dependent variable must form a sequence of integers\n";
            pmod.errcode = E_DATA;
            valcount.clear();
            return 0;
        }
        if (i == 0 || v[i] != v[i - 1]) {
            // A gap such as 2 to 4 means the values cannot serve as ranks themselves.
            if (i > 0 && v[i] != v[i - 1] + 1) canonical = false;
            valcount.push_back(1);
            values.push_back(static_cast<std::int64_t>(v[i]));
        } else {
            ++valcount.back();
        }
    }
    // Values without gaps still need recoding when they start elsewhere than 0, as 1, 2, 3 do.
    if (!values.empty() && values[0] != 0) canonical = false;
    if (!canonical) yvals = values;
    return static_cast<std::int64_t>(valcount.size());
}

// Sums Xb of the observed outcome less log S over the observations, where S is 1 plus the
// exponentials of the n indices. With indices 0.5 and -1, S is 1 + 1.6487 + 0.3679 = 3.0166, and
// an observation with outcome 1 adds 0.5 - 1.1041 = -0.6041. Xb is overwritten on each call, so
// the score and the fitted outcomes see whichever coefficients were evaluated last. A sum that is
// not finite, as after an index near 710 overflows exp, comes back as NA.
double VozazovStat_DIZO_discrete::mn_logit_loglik(const std::vector<double>& theta, mnl_info& mnl) {
    const std::int64_t n = mnl.n, k = mnl.k;
    double ll = 0.0;
    bool all_predicted = true;
    for (std::int64_t t = 0; t < mnl.T; ++t) {
        // The base outcome has index 0, so its exp(0) = 1 starts the sum.
        double S = 1.0;
        for (std::int64_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (std::int64_t r = 0; r < k; ++r) s += mnl.X[at(t * k + r)] * theta[at(j * k + r)];
            mnl.Xb[at(t * n + j)] = s;
            S += std::exp(s);
        }
        ll -= std::log(S);
        const auto yt = static_cast<std::int64_t>(mnl.y[at(t)]);
        // Outcome yt owns column yt - 1, because the base has no column; for the base nothing is
        // added.
        if (yt > 0) ll += mnl.Xb[at(t * n + yt - 1)];
        // The observed outcome's index strictly above every other (the reference's is 0)?
        const double own = yt > 0 ? mnl.Xb[at(t * n + yt - 1)] : 0.0;
        // The comparisons are strict, so a tie is not a prediction. At all-zero coefficients each
        // index equals the base's 0 and nothing counts as predicted.
        bool predicted = yt == 0 || own > 0.0;
        for (std::int64_t j = 0; j < n && predicted; ++j)
            if (j != yt - 1) predicted = own > mnl.Xb[at(t * n + j)];
        all_predicted = all_predicted && predicted;
    }
    // Coefficients that predict every outcome separate the data: scaling them up raises the likelihood
    // towards 1 without end, so there is no maximum to find.
    if (all_predicted) {
        // Nothing here clears the flag again: one trial point that predicts every outcome already
        // proves that no maximum exists, wherever the maximiser goes next.
        mnl.pp_err = true;
        return NA;
    }
    return std::isfinite(ll) ? ll : NA;
}

// Gradient of the log-likelihood: for outcome j + 1 the regressors are weighted by the observed
// indicator less the fitted probability. With the probabilities 0.5465 and 0.1220 and observed
// outcome 1, the weights are 0.4535 and -0.1220. The coefficients are not an argument; Xb must
// come from mn_logit_loglik at the wanted point. s must already hold npar elements, since it is
// filled and not resized.
EngineError VozazovStat_DIZO_discrete::mn_logit_score(std::vector<double>& s, mnl_info& mnl) {
    const std::int64_t n = mnl.n, k = mnl.k;
    std::fill(s.begin(), s.end(), 0.0);
    for (std::int64_t t = 0; t < mnl.T; ++t) {
        double S = 1.0;
        for (std::int64_t j = 0; j < n; ++j) S += std::exp(mnl.Xb[at(t * n + j)]);
        const auto yt = static_cast<std::int64_t>(mnl.y[at(t)]);
        for (std::int64_t j = 0; j < n; ++j) {
            const double p = std::exp(mnl.Xb[at(t * n + j)]) / S;
            // Kept for mnl_hessian and the score rows of the covariance, which do not compute
            // probabilities themselves.
            mnl.P[at(t * n + j)] = p;
            const double w = (yt == j + 1 ? 1.0 : 0.0) - p;
            for (std::int64_t r = 0; r < k; ++r) s[at(j * k + r)] += mnl.X[at(t * k + r)] * w;
        }
    }
    // An overflowed exponential gives infinity over infinity, a NaN that ends up in the sums and
    // is reported here.
    for (double x : s)
        if (!std::isfinite(x)) return E_NAN;
    return E_OK;
}

// Builds the negative Hessian, so it can be inverted directly as a covariance. The k x k block for
// outcomes i and j is the sum over t of p_i (1{i = j} - p_j) x x'. With probabilities 0.5465 and
// 0.1220 the first diagonal weight is 0.5465 * 0.4535 = 0.2478 and the cross weight is -0.1220 *
// 0.5465 = -0.0667. Only P and X enter, so P has to belong to the point at which the curvature is
// wanted.
int VozazovStat_DIZO_discrete::mnl_hessian(std::vector<double>& H, const mnl_info& mnl) {
    const std::int64_t n = mnl.n, k = mnl.k, np = mnl.npar;
    H.assign(at(np * np), 0.0);
    for (std::int64_t t = 0; t < mnl.T; ++t) {
        const double* x = &mnl.X[at(t * k)];
        for (std::int64_t i = 0; i < n; ++i)
            for (std::int64_t j = 0; j <= i; ++j) {
                const double w = mnl.P[at(t * n + i)] * ((i == j ? 1.0 : 0.0) - mnl.P[at(t * n + j)]);
                for (std::int64_t r = 0; r < k; ++r)
                    for (std::int64_t c = 0; c < k; ++c) H[at((i * k + r) * np + j * k + c)] += w * x[r] * x[c];
            }
    }
    // Only blocks with j <= i were summed; the ones above the diagonal are their transposes.
    // Diagonal blocks are already complete, hence j < i.
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = 0; j < i; ++j)
            for (std::int64_t r = 0; r < k; ++r)
                for (std::int64_t c = 0; c < k; ++c)
                    H[at((j * k + c) * np + i * k + r)] = H[at((i * k + r) * np + j * k + c)];
    return 0;
}

// Inverts the negative Hessian in place and passes it to the shared covariance step. Xb and P must
// already be those of the estimates, because nothing is evaluated again here. A matrix that cannot
// be inverted returns its error code before anything is handed on.
int VozazovStat_DIZO_discrete::mnl_add_variance_matrix(VozazovStat_DIZO_model& model, mnl_info& mnl,
                                                       const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    const std::int64_t np = mnl.npar;
    std::vector<double> H;
    mnl_hessian(H, mnl);
    // With origins the inverse is also taken from the centred regressors to the given ones;
    // otherwise it is a plain inverse.
    if (const auto err = mnl.origins ? mnl.origins->given_inverse(H, np) : invert_spd(H, np))
        return static_cast<int>(err.code());
    // One row per observation with the same terms mn_logit_score adds up. It is a callback so that
    // the T x npar matrix is built only when a sandwich asks for it.
    const auto rows = [&] {
        const std::int64_t n = mnl.n, k = mnl.k;
        std::vector<double> G(at(mnl.T * np));
        for (std::int64_t t = 0; t < mnl.T; ++t) {
            const auto yt = static_cast<std::int64_t>(mnl.y[at(t)]);
            for (std::int64_t j = 0; j < n; ++j)
                for (std::int64_t r = 0; r < k; ++r)
                    G[at(t * np + j * k + r)] = mnl.X[at(t * k + r)] * ((yt == j + 1 ? 1.0 : 0.0) - mnl.P[at(t * n + j)]);
        }
        // The rows were formed from centred regressors, while H now refers to the given ones; both
        // must be in the same terms before they meet in the sandwich.
        if (mnl.origins) mnl.origins->to_given_columns(G, mnl.T, np);
        return G;
    };
    return add_ml_covariance(m_context, utils, outputResults, model, CI_LOGIT, H, np, mnl.T, rows, dset, opt);
}

// Predicts for each observation the outcome with the largest index and counts the hits. The
// residual becomes 0 for a hit and 1 for a miss, and the fitted value is the outcome in the
// dataset's own coding. Observations outside the sample keep their NA.
void VozazovStat_DIZO_discrete::mn_logit_yhat(VozazovStat_DIZO_model& model, const mnl_info& mnl,
                                              const std::vector<std::int64_t>& yvals) {
    std::int64_t s = 0, correct = 0;
    // t walks the dataset and s the packed rows of mnl, so s moves on only for observations that
    // were used.
    for (std::int64_t t = model.t1; t <= model.t2 && s < mnl.T; ++t) {
        if (na(model.uhat[at(t)])) continue;
        std::int64_t c = 0;
        // The search starts from the base outcome with its index 0. A tie keeps the lower outcome,
        // and if no index is positive the base is predicted.
        double best = 0.0;
        for (std::int64_t j = 0; j < mnl.n; ++j)
            if (mnl.Xb[at(s * mnl.n + j)] > best) {
                best = mnl.Xb[at(s * mnl.n + j)];
                c = j + 1;
            }
        const bool hit = c == static_cast<std::int64_t>(mnl.y[at(s)]);
        correct += hit ? 1 : 0;
        model.uhat[at(t)] = hit ? 0.0 : 1.0;
        model.yhat[at(t)] = static_cast<double>(yvals.empty() ? c : yvals[at(c)]);
        ++s;
    }
    roziv_model_set_int(model, "correct", correct);
}

// Fills the model from the finished fit, each stage running only if the one before left no error.
// theta is still in centred terms here, which is what the likelihood on the centred X needs; the
// caller converts model.coeff afterwards.
void VozazovStat_DIZO_discrete::mnl_finish(mnl_info& mnl, VozazovStat_DIZO_model& model,
                                           const std::vector<std::int64_t>& valcount,
                                           const std::vector<std::int64_t>& yvals,
                                           const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    model.errcode = roziv_model_write_coeffs(model, mnl.theta, mnl.npar).code();
    if (model.errcode == 0) model.errcode = mnl_add_variance_matrix(model, mnl, dset, opt);
    if (model.errcode == 0) {
        model.ci = CI_LOGIT;
        // Evaluated at the estimates, this also leaves Xb as mn_logit_yhat needs it below.
        model.lnL = mn_logit_loglik(mnl.theta, mnl);
        mle_criteria(model, 0);
        roziv_model_set_int(model, "multinom", mnl.n);
        roziv_model_set_int(model, "cblock", mnl.k);
        model.sigma = model.ess = model.adjrsq = model.rsq = model.fstt = NA;
        model.errcode = roziv_model_allocate_param_names(model, mnl.npar).code();
    }
    if (model.errcode == 0) {
        // The names repeat for every outcome block, matching the order of theta: block j, then
        // regressor r. The + 1 steps over the dependent variable at the head of the list.
        for (std::int64_t j = 0; j < mnl.n; ++j)
            for (std::int64_t r = 0; r < mnl.k; ++r)
                roziv_model_set_param_name(model, j * mnl.k + r, dset.name(model.list[at(r + 1)]).c_str());
        mn_logit_yhat(model, mnl, yvals);
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.set_model_id(model);
        // The base outcome is included, so there are n + 1 values in rank order.
        auto values = std::make_shared<Matrix>(static_cast<long>(mnl.n + 1), 1L);
        for (std::int64_t i = 0; i <= mnl.n; ++i)
            values->set(static_cast<long>(i), 0, static_cast<double>(yvals.empty() ? i : yvals[at(i)]));
        roziv_model_set_matrix_as_data(model, "yvals", values);
        // Log-likelihood of the model without slopes. With constants it reproduces the sample
        // shares: counts 30, 50 and 20 give 30 log 0.3 + 50 log 0.5 + 20 log 0.2 = -102.97.
        // Without constants every outcome is equally likely, giving 100 log(1/3) = -109.86.
        double L0 = 0.0;
        for (std::int64_t i = 0; i <= mnl.n; ++i) {
            const double c = static_cast<double>(valcount[at(i)]);
            const double q = model.ifc ? c / static_cast<double>(mnl.T) : 1.0 / static_cast<double>(mnl.n + 1);
            L0 += c * std::log(q);
        }
        model.chisq = 2.0 * (model.lnL - L0);
        // The n constants belong to the restricted model as well and are not tested: 6
        // coefficients with 2 constants leave 4.
        model.dfn = model.ifc ? model.ncoeff - mnl.n : model.ncoeff;
    }
    clear_model_xpx(model);
    model.opt |= DRIVER_OPT_M;
}

// Detects partial separation by comparing the curvature at the estimates with that at equal
// probabilities; a direction in which it has all but vanished has no finite optimum. If a
// likelihood, score, Hessian or ratio cannot be had, the answer is false and the maximiser's own
// result stands.
bool VozazovStat_DIZO_discrete::mnl_separated(mnl_info& mnl) {
    if (na(mn_logit_loglik(mnl.theta, mnl))) return false;
    std::vector<double> g(at(mnl.npar)), H, H0;
    // The score comes first because it refreshes P, which the Hessian reads.
    if (mn_logit_score(g, mnl) || mnl_hessian(H, mnl)) return false;
    // The curvature where every outcome is equally likely.
    mnl_info uniform = mnl;
    // The probabilities are replaced in a copy, so those in mnl remain at the estimates.
    std::fill(uniform.P.begin(), uniform.P.end(), 1.0 / static_cast<double>(mnl.n + 1));
    if (mnl_hessian(H0, uniform)) return false;
    const double ratio = estimator_pieces::least_curvature_ratio(H, H0, mnl.npar);
    return !na(ratio) && ratio < estimator_pieces::kSeparatedCurvature;
}

// Runs the whole fit and reports failure through errcode in the returned model.
VozazovStat_DIZO_model VozazovStat_DIZO_discrete::mnl_model(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                            std::int32_t opt) {
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    // The least squares fit supplies the regressor list, the sample range and the residuals, whose
    // NA marks an observation as unused in all the loops that follow.
    VozazovStat_DIZO_model model = ols.lsq(list, dset, CI_OLS, LSQ_A);
    if (model.errcode) return model;
    std::vector<std::int64_t> valcount, yvals;
    const auto y = dset.series(model.list[0]);
    const std::int64_t m = mn_value_count(y, model, valcount, yvals);
    if (model.errcode) return model;
    // One outcome is predicted perfectly by any coefficients: refused, as a binary logit is.
    if (m < 2) {
        *outputResults += "logit: the dependent variable takes a single value: no MLE exists\n";
        model.errcode = E_NO_CONVERGENCE;
        return model;
    }
    mnl_info mnl;
    mnl.n = m - 1;
    mnl.k = static_cast<std::int64_t>(model.list.size()) - 1;
    mnl.T = model.nobs;
    // Each regressor has a coefficient for every outcome but the base, so k * n parameters have to
    // be covered by the observations.
    if (ols.too_few_observations(model, mnl.k * mnl.n)) return model;
    mnl.npar = mnl.n * mnl.k;
    mnl.theta.assign(at(mnl.npar), 0.0);
    // Outcomes recoded to their rank among the distinct values (the dataset keeps its own values).
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (na(model.uhat[at(t)])) continue;
        const auto v = static_cast<std::int64_t>(y[at(t)]);
        // With yvals = {1, 2, 4} the value 4 becomes rank 2. The value is in the list by
        // construction, so lower_bound finds it exactly.
        mnl.y.push_back(yvals.empty() ? static_cast<double>(v)
                                      : static_cast<double>(std::lower_bound(yvals.begin(), yvals.end(), v) -
                                                            yvals.begin()));
        for (std::int64_t r = 0; r < mnl.k; ++r) mnl.X.push_back(dset.series(model.list[at(r + 1)])[at(t)]);
    }
    // From here T counts the rows actually packed, which is what Xb, P and the score rows are
    // sized by.
    mnl.T = static_cast<std::int64_t>(mnl.y.size());
    // The fit on the regressors about their means (a year or a timestamp keeps its digits); each outcome's
    // constant takes the means times its slopes.
    const auto origins = estimator_pieces::ParameterOrigins::about_constant(
        mnl.X, mnl.T, mnl.k, estimator_pieces::ParameterOrigins::constant_position(model.list), mnl.n);
    // Points to a local object, so mnl.origins is valid only within this call, which includes the
    // covariance step.
    mnl.origins = &origins;
    mnl.Xb.assign(at(mnl.T * mnl.n), 0.0);
    mnl.P.assign(at(mnl.T * mnl.n), 0.0);
    // Starts each constant at its value in a model without slopes, the log ratio of counts: 50
    // against 30 gives 0.511. Every distinct value occurs at least once, so the logs are finite.
    // The constant is taken to be the first regressor of each block.
    if (model.ifc)
        for (std::int64_t j = 1; j <= mnl.n; ++j)
            mnl.theta[at((j - 1) * mnl.k)] =
                std::log(static_cast<double>(valcount[at(j)])) - std::log(static_cast<double>(valcount[0]));

    bfgs->utilsClass = utils;
    bfgs->outputResults = outputResults;
    CritFunc loglik = [&](std::vector<double>& b) { return mn_logit_loglik(b, mnl); };
    GradFunc score = [&](std::vector<double>& b, std::vector<double>& g, const CritFunc&) {
        // The score reads the indices of the latest evaluation; a gradient asked for elsewhere makes its own.
        mn_logit_loglik(b, mnl);
        return mn_logit_score(g, mnl);
    };
    // The point is not used: the matrix comes from the P left by the latest score, which must have
    // been taken at the same coefficients.
    HessFunc hessian = [&](std::vector<double>&, std::vector<double>& H) {
        return EngineError::fromStored(mnl_hessian(H, mnl));
    };
    // Clustering implies a sandwich: both the maximiser and the covariance step see flag r with flag c.
    const std::int32_t vopt = (opt & DC_OPT_C) ? opt | DC_OPT_R : opt;
    std::int64_t iters = 0;
    // Each coefficient moves in units of 1 over its regressor's size, whatever the units of the data.
    std::vector<double> units;
    {
        const auto slope = estimator_pieces::slope_units(mnl.X, mnl.T, mnl.k);
        // theta stacks n blocks over the same regressors, so the k units are repeated once for
        // each block.
        for (std::int64_t j = 0; j < mnl.n; ++j) units.insert(units.end(), slope.begin(), slope.end());
    }
    const ParameterScaleScope scaled(*bfgs, units);
    if (optM == 1) {
        std::int64_t fn = 0, gr = 0, polish = 0;
        model.errcode =
            bfgs->BFGS_max(mnl.theta, mnl.npar, 1000, 0.0, &fn, &gr, loglik, 0, score, nullptr, vopt).code();
        // BFGS stops at a tolerance on the criterion, or short of its gradient bound: Newton steps take the
        // estimates on to the optimum.
        if (!mnl.pp_err)
            model.errcode = bfgs->continue_to_optimum(EngineError::fromStored(model.errcode), mnl.theta, mnl.npar,
                                                      loglik, score, hessian, &polish)
                                .code();
        // One gradient evaluation is not counted as a step: 12 evaluations and 3 Newton steps make
        // 11 + 3 = 14.
        iters = gr - 1 + polish;
    } else {
        const auto err = bfgs->newton_raphson_max(mnl.theta, mnl.npar, 1000, 1e-7, 1e-7, &iters, 0, loglik,
                                                  score, hessian, opt);
        // Newton-Raphson's tolerances are on the criterion's gain: the point must be the optimum too.
        std::int64_t polish = 0;
        // After perfect prediction there is no optimum to continue to, so the maximiser's code is
        // kept as it is.
        model.errcode = mnl.pp_err ? err.code()
                                   : bfgs->continue_to_optimum(err, mnl.theta, mnl.npar, loglik, score, hessian,
                                                               &polish)
                                         .code();
        iters += polish;
    }
    // Outcomes that the regressors separate (one from another, not every outcome at once): the maximiser
    // stops where its steps no longer gain, with coefficients and standard errors near 1e15.
    if (!mnl.pp_err && (model.errcode == 0 || model.errcode == E_NO_CONVERGENCE) && mnl_separated(mnl))
        mnl.pp_err = true;
    if (mnl.pp_err) {
        *outputResults += "Perfect prediction obtained: no MLE exists\n";
        // Replaces whatever the maximiser returned, a success included, so no estimates are
        // written below.
        model.errcode = E_NO_CONVERGENCE;
    }
    if (model.errcode == 0) {
        // Indices and probabilities at the estimates, whatever the maximiser evaluated last.
        mn_logit_loglik(mnl.theta, mnl);
        std::vector<double> g(at(mnl.npar));
        // Called for the probabilities it stores; the gradient itself is not used.
        mn_logit_score(g, mnl);
        mnl_finish(mnl, model, valcount, yvals, dset, vopt);
        // Done last, since the likelihood and fitted outcomes were computed from centred
        // coefficients. The covariance already refers to the given regressors.
        if (model.errcode == 0) origins.to_given(model.coeff);
        if (model.errcode == 0 && iters > 0) roziv_model_set_int(model, "iters", iters);
    }
    return model;
}

}  // namespace norvatek
