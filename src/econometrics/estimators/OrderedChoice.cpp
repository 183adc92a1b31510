// Ordered logit and probit by maximum likelihood over slopes and increasing cut points.

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/AliasedColumns.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_interval.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "matrix/Matrix.h"
#include "platform/Log.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
// Cut points from the cumulative shares of the categories, by the link's own quantile, so that with no
// regressors they are the maximum-likelihood cuts.
void cut_points_init(op_container& OC, std::int64_t offset, const ZoridStatDistributions& z) {
    std::vector<double> count(at(OC.ymax + 1), 0.0);
    for (auto y : OC.y) count[at(y)] += 1.0;
    double p = 0.0;
    for (std::int64_t i = 0; i < OC.ymax; ++i) {
        p += count[at(i)] / static_cast<double>(OC.nobs);
        OC.theta[at(offset + i)] = OC.ci == CI_LOGIT ? std::log(p / (1.0 - p)) : z.normal_cdf_inverse(p);
    }
}

void star_from_theta(const op_container& OC, std::vector<double>& star) {
    star = OC.theta;
    for (std::int64_t i = OC.nx + 1; i < OC.k; ++i) star[at(i)] = std::log(OC.theta[at(i)] - OC.theta[at(i - 1)]);
}

void theta_from_star(op_container& OC, const std::vector<double>& star) {
    for (std::int64_t i = 0; i < OC.k; ++i)
        OC.theta[at(i)] = i <= OC.nx ? star[at(i)] : std::exp(star[at(i)]) + OC.theta[at(i - 1)];
}
}  // namespace

EngineError VozazovStat_DIZO_discrete::ordered_depvar_check(std::int64_t v,
                                                            const VozazovStat_DIZO_dataset& dset) {
    if (series_is_discrete(dset, v) || dizo_is_oprobit_ok(dset.t1, dset.t2, dset.series(v))) return E_OK;
    *outputResults += fmt::sprintf("The variable '%s' is not discrete\n", dset.name(v));
    return E_DATA;
}

RozivList VozazovStat_DIZO_discrete::list_purge_const(RozivList& list, VozazovStat_DIZO_dataset& dset) {
    const std::int64_t dep = list[0];
    RozivList purged;
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i] == 0) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (list.size() < 3) return purged;
    // The rows: those of the constant regressed on the regressors.
    list[0] = 0;
    VozazovStat_DIZO_estimate ols(m_context);
    const auto aux = ols.lsq(list, dset, CI_OLS, LSQ_A);
    list[0] = dep;
    if (aux.errcode) return purged;
    std::vector<std::vector<double>> columns(list.size());
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::int64_t t = aux.t1; t <= aux.t2; ++t)
            if (!na(aux.uhat[at(t)])) columns[i].push_back(dset.value(list[i], t));
    // A regressor makes up the constant with the regressors kept before it when it is aliased with them and
    // the constant, but not with them alone, each judged on its spread about its mean: a timestamp or a year
    // is no constant however far its origin (an absolute bound on the error sum of squares of the constant
    // regressed on the regressors, 1e-6, purged a timestamp spanning an hour and a regressor counted from
    // 1000). One aliased with the kept regressors alone is left to least squares; the first stays.
    std::vector<std::span<const double>> kept;
    RozivList out{dep};
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::span<const double> x = columns[i];
        if (i == 1 || !estimator_pieces::aliased_with(kept, x, true)) {
            kept.push_back(x);
            out.push_back(list[i]);
        } else if (!estimator_pieces::aliased_with(kept, x, false)) {
            purged.push_back(list[i]);
        } else {
            out.push_back(list[i]);
        }
    }
    list = out;
    return purged;
}

double VozazovStat_DIZO_discrete::category_probability(double z0, double z1, bool lower, bool upper,
                                                       std::int64_t ci) const {
    if (!upper) return lp_cdf(-z0, ci);  // the upper tail exactly
    if (ci != CI_PROBIT) return lp_cdf(z1, ci) - (lower ? lp_cdf(z0, ci) : 0.0);
    // The normal probability between the bounds from the tail they lie in: above 0 as a difference of upper
    // tails, so that a category far in the upper tail keeps its digits (1 - F cancels there; the trapezoid
    // that stood in for it past 6 was far off for a wide category).
    const auto& z = zoridStat();
    if (!lower) return z.normal_cdf(z1);
    if (z0 > 0) return z.normal_cdf(-z0) - z.normal_cdf(-z1);
    return z.normal_cdf(z1) - z.normal_cdf(z0);
}

int VozazovStat_DIZO_discrete::op_compute_probs(op_container& OC) const {
    const std::int64_t nx = OC.nx, M = OC.ymax;
    std::fill(OC.g.begin(), OC.g.end(), 0.0);
    for (std::int64_t s = 0; s < OC.nobs; ++s) {
        const std::int64_t y = OC.y[at(s)];
        // Only the bounds this observation has: none is carried over from another row.
        const bool lower = y > 0, upper = y < M;
        const double z0 = lower ? OC.theta[at(nx + y - 1)] + OC.ndx[at(s)] : 0.0;
        const double z1 = upper ? OC.theta[at(nx + y)] + OC.ndx[at(s)] : 0.0;
        const double dP = category_probability(z0, z1, lower, upper, OC.ci);
        if (!(dP > 1e-15)) return 1;
        OC.dP[at(s)] = dP;
        // The ratios of density to probability with a probability free of cancellation in either tail: a
        // bound at or past 6 took -z for the ratio, which for the lowest category (probability F(z1) near
        // 1, ratio near 0) pointed the score the wrong way, and BFGS stalled short of the optimum.
        const double m0 = lower ? lp_pdf(z0, OC.ci) / dP : 0.0;
        const double m1 = upper ? lp_pdf(z1, OC.ci) / dP : 0.0;
        const double d = m1 - m0;
        double* G = &OC.G[at(s * OC.k)];
        for (std::int64_t i = 0; i < nx; ++i) {
            G[i] = -d * OC.X[at(s * nx + i)];
            OC.g[at(i)] += G[i];
        }
        for (std::int64_t i = nx; i < OC.k; ++i) G[i] = 0.0;
        if (lower) {
            G[nx + y - 1] = -m0;
            OC.g[at(nx + y - 1)] -= m0;
        }
        if (upper) {
            G[nx + y] = m1;
            OC.g[at(nx + y)] += m1;
        }
    }
    return 0;
}

double VozazovStat_DIZO_discrete::op_loglik(op_container& OC) const {
    for (std::int64_t s = 0; s < OC.nobs; ++s) {
        double xb = 0.0;
        for (std::int64_t i = 0; i < OC.nx; ++i) xb += OC.theta[at(i)] * OC.X[at(s * OC.nx + i)];
        OC.ndx[at(s)] = -xb;
    }
    if (op_compute_probs(OC)) return NA;
    double ll = 0.0;
    for (std::int64_t s = 0; s < OC.nobs; ++s) ll += std::log(OC.dP[at(s)]);
    return ll;
}

double VozazovStat_DIZO_discrete::ordered_model_prediction(const VozazovStat_DIZO_model& model, double Xb) const {
    const std::int64_t nx = roziv_model_get_int(&model, "nx");
    const std::int64_t M = model.ncoeff - nx;
    std::int64_t best = 0;
    double pmax = lp_cdf(model.coeff[at(nx)] - Xb, model.ci);
    for (std::int64_t j = 1; j <= M; ++j) {
        const double lo = lp_cdf(model.coeff[at(nx + j - 1)] - Xb, model.ci);
        const double p = j < M ? lp_cdf(model.coeff[at(nx + j)] - Xb, model.ci) - lo : 1.0 - lo;
        if (p > pmax) {
            pmax = p;
            best = j;
        }
    }
    return static_cast<double>(best);
}

double VozazovStat_DIZO_discrete::op_gen_resid(const op_container& OC, std::int64_t s) const {
    // m0 - m1, the ratios of density to probability at the two bounds (as the score takes them): -z at a
    // bound past 6 was far from the ratio for the lowest category.
    const std::int64_t y = OC.y[at(s)], nx = OC.nx, M = OC.ymax;
    const double m0 = y > 0 ? lp_pdf(OC.theta[at(nx + y - 1)] + OC.ndx[at(s)], OC.ci) / OC.dP[at(s)] : 0.0;
    const double m1 = y < M ? lp_pdf(OC.theta[at(nx + y)] + OC.ndx[at(s)], OC.ci) / OC.dP[at(s)] : 0.0;
    return m0 - m1;
}

// The density's derivative f'(z): f (1 - 2F) for the logistic, -z f for the normal.
double VozazovStat_DIZO_discrete::lp_pdf_slope(double z, std::int64_t ci) const {
    const double f = lp_pdf(z, ci);
    return ci == CI_LOGIT ? f * (1.0 - 2.0 * lp_cdf(z, ci)) : -z * f;
}

void VozazovStat_DIZO_discrete::ordered_negative_hessian(const op_container& OC, std::vector<double>& H) const {
    const std::int64_t k = OC.k, nx = OC.nx, M = OC.ymax;
    H.assign(at(k * k), 0.0);
    for (std::int64_t s = 0; s < OC.nobs; ++s) {
        const std::int64_t y = OC.y[at(s)];
        const bool lower = y > 0, upper = y < M;
        const double P = OC.dP[at(s)];
        // log P as a function of the two bounds z0 = c_(y-1) - x'b and z1 = c_y - x'b: its negative second
        // derivatives a00, a11 and a01 (a bound the category lacks contributes nothing).
        double a00 = 0.0, a11 = 0.0, a01 = 0.0, m0 = 0.0, m1 = 0.0;
        if (lower) {
            const double z0 = OC.theta[at(nx + y - 1)] + OC.ndx[at(s)];
            m0 = lp_pdf(z0, OC.ci) / P;
            a00 = m0 * m0 + lp_pdf_slope(z0, OC.ci) / P;
        }
        if (upper) {
            const double z1 = OC.theta[at(nx + y)] + OC.ndx[at(s)];
            m1 = lp_pdf(z1, OC.ci) / P;
            a11 = m1 * m1 - lp_pdf_slope(z1, OC.ci) / P;
        }
        if (lower && upper) a01 = -m0 * m1;
        // Both bounds move with -x'b; z1 with c_y, z0 with c_(y-1).
        const double q = a00 + a11 + 2.0 * a01;
        const double* x = OC.X.data() + s * nx;
        for (std::int64_t i = 0; i < nx; ++i)
            for (std::int64_t j = 0; j <= i; ++j) H[at(i * k + j)] += q * x[i] * x[j];
        const std::int64_t c0 = nx + y - 1, c1 = nx + y;
        if (lower) {
            for (std::int64_t i = 0; i < nx; ++i) H[at(c0 * k + i)] -= (a00 + a01) * x[i];
            H[at(c0 * k + c0)] += a00;
        }
        if (upper) {
            for (std::int64_t i = 0; i < nx; ++i) H[at(c1 * k + i)] -= (a11 + a01) * x[i];
            H[at(c1 * k + c1)] += a11;
        }
        if (lower && upper) H[at(c1 * k + c0)] += a01;
    }
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = 0; j < i; ++j) H[at(j * k + i)] = H[at(i * k + j)];
}

namespace {
// Regressors that make up a constant do what the cut points do: exactly collinear with them, they were
// purged, and the model lists them among the omitted as least squares lists what it drops.
void record_purged(const RozivList& purged, VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) {
    if (purged.empty()) return;
    auto dropped = roziv_model_get_list(&model, "droplist");
    if (!dropped) dropped = std::make_shared<RozivList>();
    for (const auto v : purged) {
        platform::logInfo("drop redundant variable {} ({})", v, dset.name(v));
        dropped->push_back(v);
    }
    roziv_model_set_list_as_data(model, "droplist", dropped);
}
}  // namespace

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::ordered_logit(RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                std::int32_t opt) {
    return ordered_estimate(list, dset, CI_LOGIT, opt);
}

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::ordered_probit(RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                 std::int32_t opt) {
    return ordered_estimate(list, dset, CI_PROBIT, opt);
}

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::ordered_estimate(RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                   std::int64_t ci, std::int32_t opt) {
    VozazovStat_DIZO_model model;
    roziv_model_init(model, &dset);
    if ((model.errcode = check_series_list(list, dset).code())) return model;
    {
        VozazovStat_DIZO_estimate ols(m_context);
        ols.outputResults = outputResults;
        if (ols.dependent_missing_everywhere(model, list[0], dset)) return model;
    }
    if ((model.errcode = ordered_depvar_check(list[0], dset).code())) return model;
    const RozivList purged = list_purge_const(list, dset);
    RozivList oplist = list;
    oplist.push_back(list[0]);
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    model = ols.lsq(oplist, dset, CI_OLS, LSQ_A);
    if (model.errcode == 0 && ols.constant_dependent(model, list[0], dset, dset.name(list[0]))) return model;
    if (model.errcode) {
        *outputResults += "ordered_estimate: initial OLS failed\n";
        return model;
    }
    estimator_pieces::omit_dropped(list, model);
    record_purged(purged, model, dset);
    // Categories recoded to 0..M over the sample (the dataset keeps its own values).
    const auto yser = dset.series(list[0]);
    std::vector<double> values;
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (!na(model.uhat[at(t)])) values.push_back(yser[at(t)]);
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> codes;  // rewritten value of each distinct value
    std::vector<double> distinct;
    for (double v : sorted) {
        if (!distinct.empty() && v == distinct.back()) continue;
        // The smallest value becomes 0; a later value keeps itself when it equals the previous rewritten
        // value or that plus 1, else it becomes the previous rewritten value plus 1.
        double code = 0.0;
        if (!distinct.empty()) code = v == codes.back() || v == codes.back() + 1 ? v : codes.back() + 1;
        distinct.push_back(v);
        codes.push_back(code);
    }
    op_container OC;
    OC.ci = ci;
    OC.opt = opt;
    OC.nobs = static_cast<std::int64_t>(values.size());
    OC.nx = static_cast<std::int64_t>(list.size()) - 1;
    for (double v : values)
        OC.y.push_back(static_cast<std::int64_t>(codes[at(std::lower_bound(distinct.begin(), distinct.end(), v) -
                                                          distinct.begin())]));
    OC.ymax = static_cast<std::int64_t>(codes.back());
    OC.k = OC.nx + OC.ymax;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (na(model.uhat[at(t)])) continue;
        for (std::int64_t i = 0; i < OC.nx; ++i) OC.X.push_back(dset.series(list[at(i + 1)])[at(t)]);
    }
    // The fit on the regressors about their means: the cut points take the means times the slopes, and a
    // year or a timestamp keeps its digits.
    const auto origins = estimator_pieces::ParameterOrigins::about_cut_points(OC.X, OC.nobs, OC.nx, OC.ymax);
    OC.theta.assign(at(OC.k), 0.0001);
    {
        // The slopes start at 1e-4 in units of 1 over their regressors' sizes: 1e-4 itself put the index
        // of regressors near 1e8 where no category has a probability.
        const auto start = estimator_pieces::slope_units(OC.X, OC.nobs, OC.nx);
        for (std::int64_t i = 0; i < OC.nx; ++i) OC.theta[at(i)] *= start[at(i)];
    }
    OC.ndx.assign(at(OC.nobs), 0.0);
    OC.dP.assign(at(OC.nobs), 0.0);
    OC.G.assign(at(OC.nobs * OC.k), 0.0);
    OC.g.assign(at(OC.k), 0.0);
    clear_model_xpx(model);
    if (OC.ymax < 1) {
        model.errcode = E_DATA;
        return model;
    }
    if (ols.too_few_observations(model, OC.k)) return model;
    {
        // Normal-quantile start cuts, as the peers of this fit start.
        const std::int64_t ci0 = OC.ci;
        OC.ci = CI_PROBIT;
        cut_points_init(OC, OC.nx, zoridStat());
        OC.ci = ci0;
    }
    const std::vector<double> start = OC.theta;
    std::vector<double> star;
    star_from_theta(OC, star);
    bfgs->utilsClass = utils;
    bfgs->outputResults = outputResults;
    CritFunc loglik = [&](std::vector<double>& b) {
        theta_from_star(OC, b);
        return op_loglik(OC);
    };
    GradFunc score = [&](std::vector<double>& b, std::vector<double>& s, const CritFunc&) {
        theta_from_star(OC, b);
        op_loglik(OC);
        for (std::int64_t i = 0; i < OC.k; ++i) s[at(i)] = OC.g[at(i)];
        for (std::int64_t i = OC.nx; i < OC.k; ++i) {
            for (std::int64_t j = i + 1; j < OC.k; ++j) s[at(i)] += OC.g[at(j)];
            if (i > OC.nx) s[at(i)] *= std::exp(b[at(i)]);
        }
        return E_OK;
    };
    std::int64_t fn = 0, gr = 0, maxit = 0;
    double tol = 0;
    // The interval fit's defaults: the library settings reset, their iteration limit, tolerance 1e-7.
    VozazovStat_DIZO_interval::BFGS_defaults(*utils, &maxit, &tol, ci);
    // The slopes move in units of 1 over their regressors' sizes, the cut points in the index's own.
    auto units = estimator_pieces::slope_units(OC.X, OC.nobs, OC.nx);
    units.resize(at(OC.k), 1.0);
    const ParameterScaleScope scaled(*bfgs, units);
    model.errcode =
        bfgs->BFGS_max(star, OC.k, maxit, tol, &fn, &gr, loglik, 0, score, nullptr, opt & DC_OPT_V).code();
    // BFGS stops at a tolerance on the criterion, or short of its gradient bound: Newton steps (on
    // differences of the score) take the estimates on to the optimum.
    std::int64_t polish = 0;
    model.errcode =
        bfgs->continue_to_optimum(EngineError::fromStored(model.errcode), star, OC.k, loglik, score, nullptr, &polish)
            .code();
    // The negative Hessian in the natural parameters, in closed form (E_DATA where the likelihood cannot be
    // evaluated): differences of the score with one step for every parameter lost the fourth to sixth digit
    // of the standard errors on designs of moderate condition.
    const auto negative_hessian = [&](std::vector<double>& H) -> EngineError {
        if (na(op_loglik(OC))) return E_DATA;
        ordered_negative_hessian(OC, H);
        return E_OK;
    };
    std::vector<double> H;
    if (model.errcode == 0 || model.errcode == E_NO_CONVERGENCE) {
        theta_from_star(OC, star);
        const auto reached = OC.theta;
        // Categories that the regressors separate: the likelihood has no maximum, and BFGS stops where its
        // steps no longer gain (before, "Convergence achieved" at a log-likelihood of -1e-10).
        std::vector<double> H0;
        OC.theta = start;
        const bool startCurved = !negative_hessian(H0);
        OC.theta = reached;
        const auto err = negative_hessian(H);
        const double ratio = startCurved && !err ? estimator_pieces::least_curvature_ratio(H, H0, OC.k) : NA;
        if (!na(ratio) && ratio < estimator_pieces::kSeparatedCurvature) {
            *outputResults += "Perfect prediction obtained: no MLE exists\n";
            model.errcode = E_NO_CONVERGENCE;
        } else if (model.errcode == 0) {
            model.errcode = err.code();
        }
    }
    if (model.errcode == 0) {
        const std::int64_t k = OC.k;
        // The fitted values, residuals and score rows at the estimates, not at the last probe.
        const double lnL = op_loglik(OC);
        if (model.errcode == 0 && (model.errcode = invert_spd(H, k).code()))
            *outputResults += "ordered_hessian_inverse: inversion failed\n";
        if (model.errcode == 0) {
            Matrix V(static_cast<long>(k), static_cast<long>(k));
            for (std::int64_t i = 0; i < k; ++i)
                for (std::int64_t j = 0; j < k; ++j) V.set(static_cast<long>(i), static_cast<long>(j), H[at(i * k + j)]);
            VozazovStat_DIZO_modelling modelling(m_context);
            modelling.utils = utils;
            if (opt & DC_OPT_R) {
                Matrix Gm(static_cast<long>(OC.nobs), static_cast<long>(k));
                for (std::int64_t s = 0; s < OC.nobs; ++s)
                    for (std::int64_t j = 0; j < k; ++j)
                        Gm.set(static_cast<long>(s), static_cast<long>(j), OC.G[at(s * k + j)]);
                model.errcode = modelling.roziv_model_add_QML_vcv(model, ci, V, Gm, dset, opt).code();
            } else {
                model.errcode = modelling.roziv_model_add_hessian_vcv(model, V).code();
            }
        }
        if (model.errcode == 0) {
            model.ci = ci;
            roziv_model_set_int(model, "ordered", 1);
            roziv_model_set_int(model, "nx", OC.nx);
            if (gr < 1) {
                roziv_model_set_int(model, "iters", fn);
            } else {
                roziv_model_set_int(model, "fncount", fn);
                roziv_model_set_int(model, "grcount", gr);
                roziv_model_set_int(model, "iters", gr - 1 + polish);
            }
            model.ncoeff = k;
            model.coeff = OC.theta;
            if (ci == CI_PROBIT) {
                // Conditional-moment test of normality: the score rows and the third and fourth moments.
                const std::int64_t w = k + 2, nx = OC.nx, M = OC.ymax;
                std::vector<double> rows(at(OC.nobs * w));
                for (std::int64_t s = 0; s < OC.nobs; ++s) {
                    const std::int64_t y = OC.y[at(s)];
                    double* e = &rows[at(s * w)];
                    for (std::int64_t j = 0; j < k; ++j) e[j] = OC.G[at(s * k + j)];
                    const double m0 = y > 0 ? -OC.G[at(s * k + nx + y - 1)] : 0.0;
                    const double z0 = y > 0 ? OC.theta[at(nx + y - 1)] + OC.ndx[at(s)] : 0.0;
                    const double m1 = y < M ? OC.G[at(s * k + nx + y)] : 0.0;
                    const double z1 = y < M ? OC.theta[at(nx + y)] + OC.ndx[at(s)] : 0.0;
                    e[k] = z0 * z0 * m0 - z1 * z1 * m1 + 2.0 * (m0 - m1);
                    e[k + 1] = z0 * z0 * z0 * m0 - z1 * z1 * z1 * m1 + 3.0 * (z0 * m0 - z1 * m1);
                }
                int terr = 0;
                const double X2 = ones_regression_stat(rows, OC.nobs, w, &terr);
                if (terr == 0 && X2 > 0) {
                    VozazovStat_DIZO_modelling tests(m_context);
                    tests.utils = utils;
                    tests.roziv_model_add_normality_test(model, X2);
                }
            }
            std::int64_t s = 0, correct = 0;
            for (std::int64_t t = model.t1; t <= model.t2; ++t) {
                if (na(model.uhat[at(t)])) continue;
                const double xb = -OC.ndx[at(s)];
                model.yhat[at(t)] = xb;
                if (ordered_model_prediction(model, xb) == static_cast<double>(OC.y[at(s)])) ++correct;
                model.uhat[at(t)] = op_gen_resid(OC, s);
                ++s;
            }
            // The estimates as the regressors were given: the cut points take back the means times the
            // slopes, and so does the index x'b.
            origins.restore(model);
            const double indexShift = k > OC.nx ? model.coeff[at(OC.nx)] - OC.theta[at(OC.nx)] : 0.0;
            for (std::int64_t t = model.t1; t <= model.t2; ++t)
                if (!na(model.uhat[at(t)])) model.yhat[at(t)] += indexShift;
            roziv_model_set_int(model, "correct", correct);
            model.lnL = lnL;
            mle_criteria(model, 0);
            model.rsq = model.adjrsq = NA;
            roziv_model_allocate_param_names(model, k);
            for (std::int64_t i = 0; i < OC.nx; ++i)
                roziv_model_set_param_name(model, i, dset.name(list[at(i + 1)]).c_str());
            for (std::int64_t i = OC.nx; i < k; ++i)
                roziv_model_set_param_name(model, i, fmt::sprintf("cut%ld", i - OC.nx + 1).c_str());
            for (std::int64_t i = static_cast<std::int64_t>(model.list.size()) - 1; i >= 1; --i)
                if (in_dizo_list(&list, model.list[at(i)]) == 0)
                    model.list.erase(model.list.begin() + static_cast<std::ptrdiff_t>(i));
            if (OC.nx > 0) {
                // The constant-only model: its maximum-likelihood cuts, by the link's own quantile.
                op_container null = OC;
                null.nx = 0;
                null.k = OC.ymax;
                null.X.clear();
                null.theta.assign(at(null.k), 0.0);
                null.G.assign(at(null.nobs * null.k), 0.0);
                null.g.assign(at(null.k), 0.0);
                cut_points_init(null, 0, zoridStat());
                const double L0 = op_loglik(null);
                if (!na(L0) && L0 <= model.lnL) {
                    model.chisq = 2.0 * (model.lnL - L0);
                    roziv_model_set_int(model, "lr_df", OC.nx);
                }
                roziv_model_set_coeff_separator(model, nullptr, OC.nx);
            }
        }
    }
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.set_model_id(model);
    return model;
}

}  // namespace norvatek
