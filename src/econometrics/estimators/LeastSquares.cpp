// Ordinary, weighted and AR(1)-step least squares by a packed Cholesky factor of X'X, worked out from the
// rows by orthogonal reduction: the run with its sample and data checks, cross-products, decomposition,
// coefficients, sums of squares, standard errors and covariance, and the null model.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include <fmt/printf.h>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/AliasedColumns.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_qrregress.h"
#include "matrix/HouseholderQR.h"
#include "platform/Index.h"
#include "platform/Log.h"
#include "platform/Memory.h"

namespace norvatek {

namespace {
constexpr double kLsEpsilon = 2.220446049250313e-16;
// The bound of the Cholesky pivots of X'X (a rest under 1e-7 of a regressor's length): below it the factor
// is worked out from the rows, about the regressors' means, where aliased columns are decided.
constexpr double kCollinear = 1e-14;
// The pivot ratio below which the factor is worked out from the rows instead of from X'X.
constexpr double kReduceBelow = 1e-4;
std::int64_t listCount(const RozivList& list) { return static_cast<std::int64_t>(list.size()); }
bool isMasked(const std::string* mask, std::int64_t t) {
    return mask && at(t) < mask->size() && (*mask)[at(t)] == '1';
}
bool isMasked(const VozazovStat_DIZO_model& model, std::int64_t t) {
    return isMasked(model.missmask ? &*model.missmask : nullptr, t);
}
// Position of (i, j), i <= j, in a packed upper triangle of order k.
std::size_t pos(std::int64_t i, std::int64_t j, std::int64_t k) {
    return static_cast<std::size_t>(i * k - i * (i - 1) / 2 + (j - i));
}
bool time_series(const VozazovStat_DIZO_dataset& dset) {
    return dset.structure == TIME_SERIES || dset.structure == SPECIAL_TIME_SERIES;
}

using Pair = double __attribute__((vector_size(2 * sizeof(double))));

Pair loadPair(const double* from) {
    Pair v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

void storePair(double* to, const Pair& v) {
    std::memcpy(to, &v, sizeof v);
}

constexpr std::int64_t kBlockValues = 512;

// Calls work(first, count, room) for the observations t1..t2 in blocks of up to kBlockValues, in order,
// with room for kBlockValues values.
template <typename Work>
void forEachBlock(std::int64_t t1, std::int64_t t2, Work work) {
    double room[kBlockValues];
    for (std::int64_t t0 = t1; t0 <= t2; t0 += kBlockValues) work(t0, std::min(kBlockValues, t2 - t0 + 1), room);
}

// The fitted values and residuals of the sample t1..t2, every observation at weight 1, over the same blocks
// of observations a regressor at a time: each fit takes its terms from 0 up in the order of the
// coefficients. With `ess`, the residuals are also taken from y down in that order, and the sum of their
// squares is returned there (make_ess's value); the residual written is y - fit either way.
template <bool kWithEss>
void fitsOverBlocks(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, double* ess) {
    const std::int64_t k = model.ncoeff;
    const auto y = dset.series(model.list[0]);
    const auto members = std::span<const std::int64_t>(model.list).subspan(1, at(k));
    std::vector<double> room(at(k * kBlockValues)), fits(kWithEss ? kBlockValues : 0);
    std::vector<const double*> X(at(k));
    double sum = 0;
    forEachBlock(model.t1, model.t2, [&](std::int64_t t0, std::int64_t count, double* block) {
        double* e = kWithEss ? block : nullptr;
        double* fit = kWithEss ? fits.data() : block;
        if constexpr (kWithEss) std::copy_n(y.data() + t0, count, e);
        std::fill_n(fit, count, 0.0);
        dset.values(members, t0, count, room.data(), X.data());
        for (std::int64_t j = 0; j < k; ++j) {
            const double c = model.coeff[at(j)];
            const Pair cc = {c, c};
            const double* x = X[at(j)];
            std::int64_t r = 0;
            if constexpr (kWithEss) {
                for (; r + 2 <= count; r += 2) {
                    storePair(e + r, loadPair(e + r) - cc * loadPair(x + r));
                    storePair(fit + r, loadPair(fit + r) + cc * loadPair(x + r));
                }
                for (; r < count; ++r) {
                    e[r] -= c * x[r];
                    fit[r] += c * x[r];
                }
            } else {
                for (; r + 2 <= count; r += 2) storePair(fit + r, loadPair(fit + r) + cc * loadPair(x + r));
                for (; r < count; ++r) fit[r] += c * x[r];
            }
        }
        for (std::int64_t r = 0; r < count; ++r) {
            if constexpr (kWithEss) sum += e[r] * e[r];
            model.yhat[at(t0 + r)] = fit[r];
            model.uhat[at(t0 + r)] = y[at(t0 + r)] - fit[r];
        }
    });
    if constexpr (kWithEss) *ess = sum;
}

// X'X (the packed upper triangle, row by row) and X'y over the observations first..last that the mask
// keeps and whose weight (w, or 1 where w is empty) is not 0, each product weighted: every sum takes its
// terms in the order of the observations, as a pass one observation at a time gives them. The rows go
// through a block at a time, and eight sums stay in registers over the rows of a block, two to a vector.
// The regressors (series `members` of the dataset) are read a stretch of observations at a time.
void accumulate_cross_products(const VozazovStat_DIZO_dataset& dset, std::span<const std::int64_t> members,
                               std::span<const double> y, std::span<const double> w, std::int64_t first,
                               std::int64_t last, const std::string* mask, std::vector<double>& xpx,
                               std::vector<double>* xpy) {
    const auto k = static_cast<std::int64_t>(members.size());
    if (k == 0) return;
    // Observations per stretch, and room for the stretch of each regressor read from rows.
    const std::int64_t stretch = std::clamp<std::int64_t>(32768 / k, 16, 512);
    std::vector<double> stretchRoom(at(stretch * k));
    std::vector<const double*> X(at(k));
    const std::int64_t rows = std::clamp<std::int64_t>(8192 / k, 4, 64);
    std::vector<double> values(at(rows * k)), weighted(w.empty() ? 0 : at(rows * k)), ys(at(rows));
    // The factor of x_i in each product: x_i itself, or w x_i.
    const double* factors = w.empty() ? values.data() : weighted.data();
    std::int64_t count = 0;
    const auto addBlock = [&] {
        double* sums = xpx.data();
        for (std::int64_t i = 0; i < k; ++i) {
            std::int64_t j = i;
            for (; j + 8 <= k; j += 8, sums += 8) {
                Pair s0 = loadPair(sums), s1 = loadPair(sums + 2), s2 = loadPair(sums + 4),
                     s3 = loadPair(sums + 6);
                for (std::int64_t b = 0; b < count; ++b) {
                    const double f = factors[b * k + i];
                    const Pair factor = {f, f};
                    const double* x = values.data() + b * k + j;
                    s0 += factor * loadPair(x);
                    s1 += factor * loadPair(x + 2);
                    s2 += factor * loadPair(x + 4);
                    s3 += factor * loadPair(x + 6);
                }
                storePair(sums, s0);
                storePair(sums + 2, s1);
                storePair(sums + 4, s2);
                storePair(sums + 6, s3);
            }
            for (; j + 2 <= k; j += 2, sums += 2) {
                Pair s0 = loadPair(sums);
                for (std::int64_t b = 0; b < count; ++b) {
                    const double f = factors[b * k + i];
                    const Pair factor = {f, f};
                    s0 += factor * loadPair(values.data() + b * k + j);
                }
                storePair(sums, s0);
            }
            for (; j < k; ++j, ++sums) {
                double s0 = *sums;
                for (std::int64_t b = 0; b < count; ++b) s0 += factors[b * k + i] * values[at(b * k + j)];
                *sums = s0;
            }
            if (xpy) {
                double s0 = (*xpy)[at(i)];
                for (std::int64_t b = 0; b < count; ++b) s0 += factors[b * k + i] * ys[at(b)];
                (*xpy)[at(i)] = s0;
            }
        }
        count = 0;
    };
    std::int64_t stretchStart = first, stretchEnd = first;
    for (std::int64_t t = first; t <= last; ++t) {
        if (t == stretchEnd) {
            // X[i][t - stretchStart] is then value t of regressor i.
            const std::int64_t length = std::min(stretch, last - t + 1);
            dset.values(members, t, length, stretchRoom.data(), X.data());
            stretchStart = t;
            stretchEnd = t + length;
        }
        if (isMasked(mask, t)) continue;
        const double weight = w.empty() ? 1.0 : w[at(t)];
        if (weight == 0) continue;
        double* row = values.data() + count * k;
        for (std::int64_t i = 0; i < k; ++i) row[i] = X[at(i)][t - stretchStart];
        if (!w.empty())
            for (std::int64_t i = 0; i < k; ++i) weighted[at(count * k + i)] = weight * row[i];
        ys[at(count)] = y[at(t)];
        if (++count == rows) addBlock();
    }
    if (count > 0) addBlock();
}

// Zero columns are gone before the cross-products, and the scale check keeps every sum of squares a normal
// double: a diagonal of X'X (packed, order k) that is not positive is a column that vanishes after the
// transformation.
bool collinear_column(const std::vector<double>& xpx, std::int64_t k) {
    std::int64_t p = 0;
    for (std::int64_t i = 0; i < k; ++i) {
        if (!(xpx[at(p)] > 0)) return true;
        p += k - i;
    }
    return false;
}
}  // namespace

void install_least_squares_vcv() {
    auto& hook = VozazovStat_DIZO_modelling::makevcv();
    if (hook) return;
    hook = [](VozazovStat_DIZO_model& model, double sigma) {
        VozazovStat_DIZO_estimate estimator;
        estimator.outputResults = model.outputResults;
        return estimator.makevcv(model, sigma);
    };
}

void use_context_settings(VozazovStat_DIZO_utils& utils) {
    auto& stack = utils.context().settingsStack;
    if (stack.empty())
        utils.createParameters();
    else
        utils.state = stack.back();
}

VozazovStat_DIZO_estimate::VozazovStat_DIZO_estimate(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)), m_context(context) {
    use_context_settings(*utils);
    install_least_squares_vcv();
}


// ---- The run ------------------------------------------------------------------------------------------------------

VozazovStat_DIZO_model VozazovStat_DIZO_estimate::lsq(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                      std::int64_t ci, std::int32_t opt) {
    return ar1_lsq(list, dset, ci, opt, 0.0);
}

VozazovStat_DIZO_model VozazovStat_DIZO_estimate::ar1_lsq(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                          std::int64_t ci, std::int32_t opt, double rho) {
    VozazovStat_DIZO_model model;
    model.outputResults = outputResults;
    model.utils = utils;
    roziv_model_init(model, &dset);
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.outputResults = outputResults;
    VozazovStat_DIZO_ddset ddset(m_context);
    ddset.outputResults = outputResults;
    std::string& out = *outputResults;

    if (list.empty() || dset.Z.empty()) {
        out += fmt::sprintf("E_DATA: lsq: list = %p, dset = %p\n", static_cast<const void*>(&list),
                            static_cast<const void*>(&dset));
        model.errcode = E_DATA;
        return model;
    }
    if (ci == CI_AR1) {
        if (opt & LSQ_P)
            model.opt |= LSQ_P;
        else if (opt & LSQ_H)
            model.opt |= LSQ_H;
    }
    const bool nullModel = listCount(list) == 1 && ci == CI_OLS && (opt & LSQ_U);
    if ((listCount(list) == 1 && !nullModel) || dset.v == 1) {
        out += fmt::sprintf("E_DATA: lsq: list count = %lu, dset->v = %ld\n", list.size(), dset.v);
        model.errcode = E_DATA;
        return model;
    }
    model.list = list;
    model.t1 = dset.t1;
    model.t2 = dset.t2;
    model.full_n = dset.n;
    model.ci = ci;

    std::int64_t effobs = 0;
    auto finish = [&]() -> VozazovStat_DIZO_model {
        if (roziv_model_get_int(&model, "daily_repack")) ddset.undo_daily_repack(model, dset);
        if (!(opt & LSQ_A)) modelling.set_model_id(model);
        return std::move(model);
    };

    // Every member names a series before any is read: the weight check and the search for missing values
    // below read them all.
    if (const auto err = check_series_list(list, dset)) {
        model.errcode = err.code();
        return finish();
    }
    // A dependent variable without a value: the reason, before a search for missing values names a row.
    if (const auto yno = ci == CI_WLS && list.size() > 1 ? list[1] : list[0];
        yno > 0 && dependent_missing_everywhere(model, yno, dset))
        return finish();
    if (ci == CI_WLS) {
        const auto w = list[0];
        if (check_weight_var(model, dset.series(w), &effobs)) return finish();
        model.nwt = w;
    } else {
        model.nwt = 0;
    }
    if (opt & LSQ_C) opt |= LSQ_R;
    if (model.t1 < 0 || model.t2 >= dset.n) {
        model.errcode = E_DATA;
        return finish();
    }

    std::int64_t misst = 0;
    const std::int64_t missv = lsq_check_for_missing_obs(model, opt, dset, &misst);
    if (model.errcode != 0) return finish();
    if (missv != 0) {
        if (dset.structure == TIME_SERIES && (dset.pd == 5 || dset.pd == 6 || dset.pd == 7) && dset.sd0 > 10000) {
            if (ddset.repack_missing_daily_obs(model, dset) != 0) return model;
        } else {
            out += fmt::sprintf("Missing value encountered for variable %ld, obs %ld\n", missv, misst);
            model.errcode = E_DATA;
            return finish();
        }
    }
    if (ci == CI_WLS) dropwt(model.list);
    if (depvar_zero(model, model.list[0], dset)) {
        model.errcode = E_ZERO_DEPENDENT;
        return finish();
    }
    omitzero(model, dset, opt);
    model.ifc = reglist_check_for_const(model.list, dset) ? 1 : 0;
    std::int64_t ldv = 0;
    if (!(opt & LSQ_A)) ldv = lagged_depvar_check(model, dset);
    if (rho != 0 && !(opt & LSQ_P)) model.t1 += 1;

    model.ncoeff = listCount(model.list) - 1;
    if (ci == CI_WLS) {
        // The observations a weighted fit uses are those of positive weight, whatever the weights are: a
        // zero weight is an observation removed, for the degrees of freedom of sigma (before, a weight that
        // was not 0/1 kept the full count: S.E. of regression 3.24 where R lm gives 3.72) and for the test
        // of too few observations (a fit through 3 points of weight 2 printed t(0, 0.025) and SEs of 0).
        const auto w = dset.series(model.nwt);
        model.nobs = 0;
        for (std::int64_t t = model.t1; t <= model.t2; ++t)
            if (!isMasked(model, t) && w[at(t)] > 0) ++model.nobs;
    } else {
        model.nobs = model.t2 - model.t1 + 1;
        if (model.missmask) model.nobs -= model_missval_count(model);
    }
    if (get_model_df(model) != 0) return finish();
    // A dependent variable with one value leaves nothing to explain: the constant alone reproduces it. An
    // estimator's auxiliary regressions may have one (the constant regressed on the others, say).
    if (!(opt & LSQ_A) && !nullModel && (ci == CI_OLS || ci == CI_WLS) &&
        constant_dependent(model, model.list[0], dset, dset.name(model.list[0])))
        return finish();
    // Values whose squares leave the range of doubles: a fit of them would be zeros and infinities.
    if (squares_beyond_range(model, dset)) return finish();
    if (opt & LSQ_N) model.opt |= LSQ_N;
    if (time_series(dset)) opt |= LSQ_T;
    if (!((opt & LSQ_T) && ldv == 0)) opt &= ~LSQ_I;
    const bool jackknife = (opt & LSQ_J) || ((opt & LSQ_R) && utils->libset_get_int("hc_version") == 4);

    auto run_qr = [&]() {
        model.rho = rho;
        VozazovStat_DIZO_qrregress qr(m_context);
        qr.outputResults = outputResults;
        qr.roziv_qr_regress(model, dset, opt);
    };
    if (nullModel) {
        dizo_null_regress(model, dset);
    } else if ((opt & (LSQ_I | LSQ_Q | LSQ_R)) && !jackknife) {
        run_qr();
    } else {
        dizo_choleski_regress(model, dset, rho, (opt & LSQ_P) != 0, opt);
        if (model.errcode == E_COLLINEAR && !jackknife) {
            model.errcode = E_OK;
            run_qr();
        }
    }
    if (model.errcode != 0 || estimates_beyond_range(model, dset)) return finish();
    model_depvar_stats(model, dset);

    if (ci == CI_AR1) {
        if (compute_ar_stats(model, dset, rho)) return finish();
        if (ldv != 0 && ldepvar_std_errors(model, dset)) return finish();
        if ((opt & LSQ_H) && (opt & LSQ_B)) roziv_model_set_int(model, "no-corc", 1);
    }
    if (ci == CI_WLS) {
        get_wls_stats(model, dset);
        fix_wls_values(model, dset);
    }
    if ((opt & LSQ_T) && !(opt & LSQ_I) && !model.missmask) {
        model.rho = rhohat(1, model.t1, model.t2, model.uhat);
        model.dw = dwstat(1, model, dset);
    } else if (!(opt & LSQ_I)) {
        model.dw = NA;
        model.rho = NA;
    }
    if (model.ncoeff == 1 && model.ifc) {
        model.rsq = 0;
        model.adjrsq = 0;
        model.fstt = NA;
    }
    if (ci == CI_AR1) {
        model.lnL = NA;
        mle_criteria(model, 0);
    } else {
        ls_criteria(model);
    }
    if (!(opt & LSQ_A) && !na(model.lnL)) log_depvar_ll(model, dset);
    if (jackknife) model.errcode = jackknife_vcv(model, dset).code();
    return finish();
}

bool VozazovStat_DIZO_estimate::check_weight_var(VozazovStat_DIZO_model& model, std::span<const double> w,
                                                 std::int64_t* effobs) {
    bool positive = false;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        const double x = w[at(t)];
        if (na(x)) continue;
        if (x < 0) {
            *outputResults += fmt::sprintf("Error in the Data: %s\n", "Weight variable contains negative values");
            model.errcode = E_DATA;
            return true;
        }
        if (x > 0) positive = true;
    }
    if (!positive) {
        *outputResults += fmt::sprintf("Error in the Data: %s\n", "Weight variable is all zeros, aborting regression");
        model.errcode = E_DATA;
        return true;
    }
    *effobs = dizo_isdummy(model.t1, model.t2, w);
    if (*effobs != 0) roziv_model_set_int(model, "wt_dummy", 1);
    return false;
}

std::int64_t VozazovStat_DIZO_estimate::lsq_check_for_missing_obs(VozazovStat_DIZO_model& model, std::int32_t opts,
                                                                  const VozazovStat_DIZO_dataset& dset,
                                                                  std::int64_t* misst) {
    VozazovStat_DIZO_ddset ddset(m_context);
    ddset.outputResults = outputResults;
    if (ddset.reference_missmask_present()) {
        if (ddset.apply_reference_missmask(model) != 0) {
            model.errcode = E_ALLOC;
            return 1;
        }
        return 0;
    }
    const bool wantFirst = (opts & LSQ_M) || ((opts & LSQ_R) && time_series(dset));
    return ddset.model_adjust_sample(model, dset, wantFirst ? misst : nullptr);
}

bool VozazovStat_DIZO_estimate::depvar_zero(const VozazovStat_DIZO_model& model, std::int64_t yno,
                                            const VozazovStat_DIZO_dataset& dset) const {
    const auto y = dset.series(yno);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (isMasked(model, t)) continue;
        double x = y[at(t)];
        if (model.nwt) x *= dset.value(model.nwt, t);
        if (x != 0.0) return false;
    }
    return true;
}

void VozazovStat_DIZO_estimate::dropwt(RozivList& list) {
    if (!list.empty()) list.erase(list.begin());
}

std::int64_t VozazovStat_DIZO_estimate::model_missval_count(const VozazovStat_DIZO_model& model) {
    std::int64_t k = 0;
    if (model.missmask)
        for (std::int64_t t = model.t1; t <= model.t2; ++t) k += isMasked(model, t) ? 1 : 0;
    return k;
}

void VozazovStat_DIZO_estimate::model_free_storage(VozazovStat_DIZO_model& model) {
    model.xpx.clear();
    model.coeff.clear();
    model.sderr.clear();
}

EngineError VozazovStat_DIZO_estimate::check_panel_options(std::int32_t opt) {
    if ((opt & LSQ_N) && !(opt & LSQ_U)) return E_OPTIONS;
    if ((opt & LSQ_U) && (opt & LSQ_W)) return E_OPTIONS;
    if ((opt & LSQ_T) && !(opt & LSQ_W)) return E_OPTIONS;
    const int set = ((opt & LSQ_B) != 0) + ((opt & LSQ_P) != 0) + ((opt & LSQ_U) != 0);
    return set > 1 ? E_OPTIONS : E_OK;
}

// ---- The Cholesky route ---------------------------------------------------------------------------------------

EngineError VozazovStat_DIZO_estimate::dizo_choleski_regress(VozazovStat_DIZO_model& model,
                                                             VozazovStat_DIZO_dataset& dset, double rho,
                                                             bool pwe, std::int32_t opt) {
    const std::int64_t k = model.ncoeff;
    const std::int64_t nxpx = k * (k + 1) / 2;
    if (nxpx == 0) {
        *outputResults += "problem: nxpx = 0\n";
        model.errcode = E_DATA;
        return EngineError::fromStored(model.errcode);
    }
    std::vector<double> xpy(at(k), 0.0);
    model.xpx.assign(at(nxpx), 0.0);
    model.coeff.assign(at(k), 0.0);
    model.sderr.assign(at(k), 0.0);
    // Residuals and fitted values start as NA (a fit that fails leaves them so). New ones have their pages
    // together, on a few threads.
    std::vector<std::vector<double>*> fresh;
    for (auto* series : {&model.uhat, &model.yhat}) {
        if (series->empty())
            fresh.push_back(series);
        else
            std::fill(series->begin(), series->end(), NA);
    }
    platform::clearPopulated(fresh, at(model.full_n));
    for (auto* series : fresh) series->assign(at(model.full_n), NA);
    double ysum = 0, ypy = 0, residual = NA, worst = 1;
    auto err = XTX_XTy(model.list, model.t1, model.t2, dset, model.nwt, rho, pwe, model.xpx, &xpy, &ysum, &ypy,
                       model.missmask ? &*model.missmask : nullptr);
    if (!err) err = cholesky_factor(model, xpy, &worst);
    // The factor worked out from X'X keeps about 16 digits less the digits X'X squares away: with a pivot
    // ratio below 1e-4 that reaches the printed ones (and an identity among columns of different sizes can
    // pass the collinearity test in one order of them and not in another). The factor then comes from the
    // rows themselves, which keep the digits and decide collinearity the same way in every order.
    if ((!err && worst < kReduceBelow) || err == E_COLLINEAR)
        err = reduce_rows(model, dset, rho, pwe, xpy, &ysum, &ypy, &residual);
    if (err) {
        model.errcode = err.code();
        return err;
    }
    double rss = 0;
    if (const auto code = cholesky_solve(model, xpy, &rss)) {
        model.errcode = code.code();
        return code;
    }
    regression_statistics(model, rss, ysum, ypy, dset, rho, opt, residual);
    return EngineError::fromStored(model.errcode);
}

namespace {
// The rows of the fit as the cross-products take them: quasi-differenced (the Prais-Winsten first row
// scaled), or weighted by the square root of the weight, masked and zero-weight rows left out. Each
// regressor's values are first shifted by its entry of `shift`; `row` also gets the row of the constant,
// as the same transformation makes it of a 1.
template <typename Row>
void for_each_transformed_row(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                              double rho, bool pwe, std::span<const double> shift, Row row) {
    const std::int64_t k = model.ncoeff;
    const auto y = dset.series(model.list[0]);
    std::vector<std::span<const double>> X;
    for (std::int64_t i = 1; i <= k; ++i) X.push_back(dset.series(model.list[at(i)]));
    std::span<const double> w;
    if (model.nwt) w = dset.series(model.nwt);
    const std::string* mask = model.missmask ? &*model.missmask : nullptr;
    std::vector<double> x(at(k));
    const auto value = [&](std::int64_t i, std::int64_t t) { return X[at(i)][at(t)] - shift[at(i)]; };
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        double yt = y[at(t)], scale = 1.0;
        if (rho != 0) {
            if (pwe && t == model.t1) {
                scale = std::sqrt(1.0 - rho * rho);
                yt *= scale;
                for (std::int64_t i = 0; i < k; ++i) x[at(i)] = scale * value(i, t);
                row(x.data(), yt, scale, !isMasked(mask, t));
                continue;
            }
            yt -= rho * y[at(t - 1)];
            for (std::int64_t i = 0; i < k; ++i) x[at(i)] = value(i, t) - rho * value(i, t - 1);
            // The dependent's sums leave out masked rows; the quasi-differenced regressors take them all.
            row(x.data(), yt, 1.0 - rho, !isMasked(mask, t));
            continue;
        }
        if (isMasked(mask, t)) continue;
        if (!w.empty()) {
            if (w[at(t)] == 0) continue;
            scale = std::sqrt(w[at(t)]);
        }
        for (std::int64_t i = 0; i < k; ++i) x[at(i)] = scale * value(i, t);
        row(x.data(), scale * yt, scale, true);
    }
}
}  // namespace

// The Cholesky factor of X'X and the forward solution X'y, both in the packed form the decomposition
// leaves them in, computed from the rows by orthogonal reduction ([X y] = Q S) instead of from the
// cross-products: the factor of X'X formed from X'X has lost the digits that X'X squared away, so that
// nearly collinear regressors got coefficients wrong in their sixth digit, and an exact identity among
// columns of different sizes went through in some orders and not in others. The collinearity test is the
// same relative one, each column's rest after the columns before it against its length.
EngineError VozazovStat_DIZO_estimate::reduce_rows(VozazovStat_DIZO_model& model,
                                                   const VozazovStat_DIZO_dataset& dset, double rho, bool pwe,
                                                   std::vector<double>& xpy, double* ysum, double* ypy,
                                                   double* residual) {
    const std::int64_t k = model.ncoeff, k1 = k + 1;
    // The regressors after the constant are reduced about their means: a regressor counted from a far
    // origin keeps the digits of its spread, and the test of collinearity sees that spread.
    const estimator_pieces::ColumnOrigins origins = estimator_pieces::regressor_origins(model, dset);
    RowReduction rows(static_cast<long>(k1));
    std::vector<double> length2(at(k), 0.0), spread2(at(k), 0.0);
    double s = 0, ss = 0;
    bool any = false;
    for_each_transformed_row(model, dset, rho, pwe, origins.origin,
                             [&](const double* x, double yt, double one, bool countsForY) {
                                 double* r = rows.nextRow();
                                 for (std::int64_t i = 0; i < k; ++i) {
                                     r[i] = x[i];
                                     const double raw = x[i] + origins.origin[at(i)] * one;
                                     const double about = x[i] - (origins.centre[at(i)] - origins.origin[at(i)]) * one;
                                     length2[at(i)] += raw * raw;
                                     spread2[at(i)] += about * about;
                                 }
                                 r[k] = yt;
                                 any = true;
                                 if (countsForY) {
                                     s += yt;
                                     ss += yt * yt;
                                 }
                             });
    *ysum = s;
    *ypy = ss;
    // A dependent variable whose (transformed) sum of squares is not positive has nothing to fit.
    if (!(ss > 0) || !any) return E_ZERO_DEPENDENT;
    std::vector<double> S = rows.factor();
    std::vector<double> spread(at(k)), length(at(k)), columns(at(k * k));
    for (std::int64_t j = 0; j < k; ++j) {
        spread[at(j)] = std::sqrt(spread2[at(j)]);
        length[at(j)] = std::sqrt(length2[at(j)]);
        for (std::int64_t i = 0; i < k; ++i) columns[at(i * k + j)] = S[at(i * k1 + j)];
    }
    if (!estimator_pieces::aliased_columns(columns, k, spread, length).empty()) {
        platform::logInfo("cholbeta: a regressor is collinear with those before it");
        return E_COLLINEAR;
    }
    for (std::int64_t j = 0; j < k; ++j) {
        const double about = S[at(j * k1 + j)] / (spread[at(j)] > 0 ? spread[at(j)] : length[at(j)]);
        if (about * about < 1e-8) roziv_model_set_int(model, "near-singular", 1);
    }
    *residual = S[at(k * k1 + k)] * S[at(k * k1 + k)];
    origins.unshift_factor(S, k1);
    auto& a = model.xpx;
    a.assign(at(k * k1 / 2), 0.0);
    xpy.assign(at(k), 0.0);
    for (std::int64_t j = 0; j < k; ++j) {
        // The factor with a positive diagonal: the rows of S whose reflection left it negative change sign.
        const double sign = S[at(j * k1 + j)] < 0 ? -1.0 : 1.0;
        a[pos(j, j, k)] = 1.0 / (sign * S[at(j * k1 + j)]);
        for (std::int64_t m = j + 1; m < k; ++m) a[pos(j, m, k)] = sign * S[at(j * k1 + m)];
        xpy[at(j)] = sign * S[at(j * k1 + k)];
    }
    return E_OK;
}

EngineError VozazovStat_DIZO_estimate::XTX_XTy(const RozivList& list, std::int64_t t1, std::int64_t t2,
                                               const VozazovStat_DIZO_dataset& dset, std::int64_t nwt,
                                               double rho, bool pwe, std::vector<double>& xpx,
                                               std::vector<double>* xpy, double* ysum, double* ypy,
                                               const std::string* mask) const {
    const std::int64_t start = xpy ? 1 : 0;
    const std::int64_t k = listCount(list) - start;
    const auto y = dset.series(list[0]);
    const double pw1 = (rho != 0 && pwe) ? std::sqrt(1.0 - rho * rho) : 0.0;
    if (rho == 0 || !pwe) pwe = false;
    std::span<const double> w;
    if (nwt) w = dset.series(nwt);
    if (xpy) {
        double s = 0, ss = 0;
        for (std::int64_t t = t1; t <= t2; ++t) {
            if (isMasked(mask, t)) continue;
            double x = y[at(t)];
            if (pwe && t == t1)
                x = pw1 * y[at(t)];
            else if (rho != 0)
                x = y[at(t)] - rho * y[at(t - 1)];
            else if (nwt)
                x *= std::sqrt(w[at(t)]);
            s += x;
            ss += x * x;
        }
        *ysum = s;
        *ypy = ss;
        // A dependent variable whose (transformed) sum of squares is not positive has nothing to fit.
        if (ss <= 0) return E_ZERO_DEPENDENT;
        xpy->assign(at(k), 0.0);
    }
    xpx.assign(at(k * (k + 1) / 2), 0.0);
    if (rho == 0) {
        accumulate_cross_products(dset, std::span<const std::int64_t>(list).subspan(at(start)), y, w, t1, t2,
                                  mask, xpx, xpy);
        return collinear_column(xpx, k) ? E_COLLINEAR : E_OK;
    }
    std::vector<std::span<const double>> X;
    X.reserve(at(k));
    for (std::int64_t i = 0; i < k; ++i) X.push_back(dset.series(list[at(i + start)]));

    // Rows of the transformed data one observation at a time: one pass over the data for X'X and X'y.
    std::vector<double> row(at(k));
    std::int64_t first = t1;
    if (rho != 0 && pwe) {
        for (std::int64_t i = 0; i < k; ++i) row[at(i)] = pw1 * X[at(i)][at(t1)];
        std::int64_t p = 0;
        for (std::int64_t i = 0; i < k; ++i)
            for (std::int64_t j = i; j < k; ++j) xpx[at(p++)] += row[at(i)] * row[at(j)];
        if (xpy)
            for (std::int64_t i = 0; i < k; ++i) (*xpy)[at(i)] += row[at(i)] * pw1 * y[at(t1)];
        first = t1 + 1;
    }
    // Quasi-differenced rows (the weights take no part here).
    for (std::int64_t t = first; t <= t2; ++t) {
        for (std::int64_t i = 0; i < k; ++i) row[at(i)] = X[at(i)][at(t)] - rho * X[at(i)][at(t - 1)];
        const double yt = y[at(t)] - rho * y[at(t - 1)];
        std::int64_t p = 0;
        for (std::int64_t i = 0; i < k; ++i) {
            const double xi = row[at(i)];
            for (std::int64_t j = i; j < k; ++j) xpx[at(p++)] += xi * row[at(j)];
            if (xpy) (*xpy)[at(i)] += xi * yt;
        }
    }
    return collinear_column(xpx, k) ? E_COLLINEAR : E_OK;
}

void VozazovStat_DIZO_estimate::regress(VozazovStat_DIZO_model& model, std::vector<double>& xpy, double ysum,
                                        double ypy, const VozazovStat_DIZO_dataset& dset, double rho,
                                        std::int32_t opt) {
    double rss = 0;
    if (const auto code = cholbeta(model, xpy, &rss)) {
        model.errcode = code.code();
        return;
    }
    regression_statistics(model, rss, ysum, ypy, dset, rho, opt, NA);
}

void VozazovStat_DIZO_estimate::regression_statistics(VozazovStat_DIZO_model& model, double rss, double ysum,
                                                      double ypy, const VozazovStat_DIZO_dataset& dset,
                                                      double rho, std::int32_t opt, double residual) {
    const double zz = ysum * ysum / static_cast<double>(model.nobs);
    model.tss = ypy - zz;
    bool fitsWritten = false;
    if (rho != 0) {
        // The residual sum of squares of the quasi-differenced rows: the reduction's own when there is one,
        // which keeps the digits that y'y - rss cancels away.
        model.ess = na(residual) ? ypy - rss : residual;
    } else {
        fitsWritten = residuals_and_fits(model, dset);
        if (!fitsWritten) make_ess(model, dset);
        rss = ypy - model.ess;
    }
    // Rounding left of an exact fit, measured against the dependent variable's own sum of squares.
    if (std::fabs(model.ess) < 1e-22 * ypy) model.ess = 0;
    if (model.ess < 0) {
        *outputResults += fmt::sprintf("Error sum of squares (%g) is not > 0\n", model.ess);
        // A negative sum of squares is a numerical failure, not a fit: it leaves no fitted values.
        if (fitsWritten) {
            std::fill(model.uhat.begin(), model.uhat.end(), NA);
            std::fill(model.yhat.begin(), model.yhat.end(), NA);
        }
        model.errcode = E_SSR_NEGATIVE;
        return;
    }
    double sgmasq = 0;
    if (model.dfd != 0) {
        sgmasq = model.ess / static_cast<double>((model.opt & LSQ_N) ? model.nobs : model.dfd);
        model.sigma = std::sqrt(sgmasq);
    } else {
        model.sigma = 0;
        model.adjrsq = NA;
    }
    if (model.tss < kLsEpsilon * ypy) {
        model.rsq = NA;
        model.adjrsq = NA;
    }
    if (!fitsWritten) hatvar(model, model.full_n, dset);
    std::int64_t ifc = model.ifc;
    if (model.errcode == 0 && !(opt & LSQ_B)) {
        if (model.tss > 0)
            compute_r_squared(model, dset, &ifc);
        else if (model.tss == 0)
            uncentered_r_squared(model, dset);
    }
    if (sgmasq <= 0 || model.dfd == 0 || model.dfn == 0 || model.rsq == 1.0) {
        model.fstt = NA;
    } else {
        model.fstt = (rss - zz * static_cast<double>(ifc)) / (sgmasq * static_cast<double>(model.dfn));
        if (model.fstt < 0) model.fstt = 0;
    }
    std::vector<double> diag(at(model.ncoeff));
    diaginv(model.xpx, diag, model.ncoeff);
    for (std::int64_t i = 0; i < model.ncoeff; ++i)
        model.sderr[at(i)] = diag[at(i)] >= 0 ? std::sqrt(diag[at(i)]) * model.sigma : 0.0;
}

EngineError VozazovStat_DIZO_estimate::cholbeta(VozazovStat_DIZO_model& model, std::vector<double>& xpy,
                                                double* rss) {
    double worst = 1;
    if (const auto err = cholesky_factor(model, xpy, &worst)) {
        if (err == E_COLLINEAR && rss) *rss = -1;
        return err;
    }
    if (worst < 1e-8) roziv_model_set_int(model, "near-singular", 1);
    return cholesky_solve(model, xpy, rss);
}

EngineError VozazovStat_DIZO_estimate::cholesky_factor(VozazovStat_DIZO_model& model, std::vector<double>& xpy,
                                                       double* worst) {
    const std::int64_t k = model.ncoeff;
    auto& a = model.xpx;
    if (model.coeff.empty()) model.coeff.assign(at(k), 0.0);
    *worst = 1;
    if (a[0] <= 0.0) {
        *outputResults += fmt::sprintf("%s %d: xpx <= 0.0\n", "code/EconometricsTimeSeries/VozazovStat_DIZO_Estimate",
                                       __LINE__);
        return E_NAN;
    }
    const double g = 1.0 / std::sqrt(a[0]);
    a[0] = g;
    xpy[0] *= g;
    for (std::int64_t m = 1; m < k; ++m) a[pos(0, m, k)] *= g;
    for (std::int64_t j = 1; j < k; ++j) {
        double s = 0, e = 0;
        for (std::int64_t l = 0; l < j; ++l) {
            const double r = a[pos(l, j, k)];
            s += r * r;
            e += r * xpy[at(l)];
        }
        const double ajj = a[pos(j, j, k)];
        // The squared share of regressor j that the regressors before it leave unexplained: below 1e-14 (a
        // rest under 1e-7 of its length, whatever the units) the regressor may be collinear with them, or
        // counted from a far origin: the rows decide, about the regressors' means, and the QR route drops
        // what is aliased.
        const double test = (ajj - s) / ajj;
        if (!(test >= kCollinear)) {
            platform::logInfo("cholbeta: test[{}] = {:g}", j, test);
            return E_COLLINEAR;
        }
        *worst = std::min(*worst, test);
        const double d = 1.0 / std::sqrt(ajj - s);
        a[pos(j, j, k)] = d;
        xpy[at(j)] = (xpy[at(j)] - e) * d;
        for (std::int64_t m = j + 1; m < k; ++m) {
            double sum = 0;
            for (std::int64_t l = 0; l < j; ++l) sum += a[pos(l, j, k)] * a[pos(l, m, k)];
            a[pos(j, m, k)] = (a[pos(j, m, k)] - sum) * d;
        }
    }
    return E_OK;
}

EngineError VozazovStat_DIZO_estimate::cholesky_solve(VozazovStat_DIZO_model& model, std::vector<double>& xpy,
                                                      double* rss) {
    const std::int64_t k = model.ncoeff;
    const auto& a = model.xpx;
    std::vector<double> b(at(k), 0.0);
    if (rss) {
        double r = 0;
        for (std::int64_t i = 0; i < k; ++i) r += xpy[at(i)] * xpy[at(i)];
        *rss = r;
    }
    b[at(k - 1)] = xpy[at(k - 1)] * a[pos(k - 1, k - 1, k)];
    for (std::int64_t i = k - 2; i >= 0; --i) {
        double s = 0;
        for (std::int64_t j = i + 1; j < k; ++j) s += b[at(j)] * a[pos(i, j, k)];
        b[at(i)] = (xpy[at(i)] - s) * a[pos(i, i, k)];
    }
    for (std::int64_t i = 0; i < k; ++i)
        if (std::isnan(b[at(i)])) {
            *outputResults += fmt::sprintf("%s %d: coeff %ld is NaN\n",
                                           "code/EconometricsTimeSeries/VozazovStat_DIZO_Estimate", __LINE__, i);
            return E_NAN;
        }
    model.coeff = std::move(b);
    return E_OK;
}

void VozazovStat_DIZO_estimate::diaginv(std::span<const double> xpx, std::span<double> diag, std::int64_t k) {
    std::vector<double> t(at(k));
    for (std::int64_t l = 0; l < k - 1; ++l) {
        t[at(l)] = xpx[pos(l, l, k)];
        double ss = t[at(l)] * t[at(l)];
        for (std::int64_t i = l + 1; i < k; ++i) {
            double s = 0;
            for (std::int64_t j = l; j < i; ++j) s += t[at(j)] * xpx[pos(j, i, k)];
            t[at(i)] = -xpx[pos(i, i, k)] * s;
            ss += t[at(i)] * t[at(i)];
        }
        diag[at(l)] = ss;
    }
    if (k > 0) diag[at(k - 1)] = xpx[pos(k - 1, k - 1, k)] * xpx[pos(k - 1, k - 1, k)];
}

EngineError VozazovStat_DIZO_estimate::makevcv(VozazovStat_DIZO_model& model, double sigma) {
    if (!model.vcv.empty()) return E_OK;
    if (model.xpx.empty()) {
        *outputResults += "Variance Covariance Matrix error: x'x = NULL\n";
        return E_STAT_NOT_AVAILABLE;
    }
    const std::int64_t k = model.ncoeff;
    // The inverse factor R^-1 (upper triangular) row by row; (X'X)^-1 = R^-1 R^-T.
    std::vector<double> rinv(at(k * k), 0.0);
    for (std::int64_t l = 0; l < k; ++l) {
        double* t = &rinv[at(l * k)];
        t[l] = model.xpx[pos(l, l, k)];
        for (std::int64_t i = l + 1; i < k; ++i) {
            double s = 0;
            for (std::int64_t j = l; j < i; ++j) s += t[j] * model.xpx[pos(j, i, k)];
            t[i] = -model.xpx[pos(i, i, k)] * s;
        }
    }
    const bool scale = !(model.ci == CI_LOGIT || model.ci == CI_PROBIT || sigma == 1.0);
    const double s2 = sigma * sigma;
    model.vcv.assign(at(k * (k + 1) / 2), 0.0);
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = i; j < k; ++j) {
            double s = 0;
            for (std::int64_t m = j; m < k; ++m) s += rinv[at(i * k + m)] * rinv[at(j * k + m)];
            model.vcv[pos(i, j, k)] = scale ? s * s2 : s;
        }
    return E_OK;
}

int VozazovStat_DIZO_estimate::make_ess(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const {
    const auto y = dset.series(model.list[0]);
    const std::int64_t k = model.ncoeff;
    double ess = 0;
    if (!model.missmask && !model.nwt) {
        // Every observation counts: the residuals of a block of observations a regressor at a time, each
        // residual taking its terms in the same order as below, then their squares added in order.
        const auto members = std::span<const std::int64_t>(model.list).subspan(1, at(k));
        std::vector<double> room(at(k * kBlockValues));
        std::vector<const double*> X(at(k));
        forEachBlock(model.t1, model.t2, [&](std::int64_t t0, std::int64_t count, double* e) {
            std::copy_n(y.data() + t0, count, e);
            dset.values(members, t0, count, room.data(), X.data());
            for (std::int64_t j = 0; j < k; ++j) {
                const double c = model.coeff[at(j)];
                const Pair cc = {c, c};
                const double* x = X[at(j)];
                std::int64_t r = 0;
                for (; r + 2 <= count; r += 2) storePair(e + r, loadPair(e + r) - cc * loadPair(x + r));
                for (; r < count; ++r) e[r] -= c * x[r];
            }
            for (std::int64_t r = 0; r < count; ++r) ess += e[r] * e[r];
        });
        model.ess = ess;
        return 0;
    }
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (isMasked(model, t)) continue;
        double w = 1;
        if (model.nwt) {
            w = dset.value(model.nwt, t);
            if (w == 0) continue;
        }
        double e = y[at(t)];
        for (std::int64_t j = 1; j <= k; ++j) e -= model.coeff[at(j - 1)] * dset.value(model.list[at(j)], t);
        if (model.nwt) e *= std::sqrt(w);
        ess += e * e;
    }
    model.ess = ess;
    return 0;
}

bool VozazovStat_DIZO_estimate::residuals_and_fits(VozazovStat_DIZO_model& model,
                                                   const VozazovStat_DIZO_dataset& dset) const {
    const std::int64_t end = std::min<std::int64_t>(model.full_n, static_cast<std::int64_t>(model.uhat.size()));
    if (model.missmask || model.nwt || model.t2 >= end || model.yhat.size() < model.uhat.size()) return false;
    for (std::int64_t t = 0; t < end; ++t)
        if (t < model.t1 || t > model.t2) model.uhat[at(t)] = model.yhat[at(t)] = NA;
    // make_ess and hatvar over the same blocks of observations, each value with its own terms in its own
    // order: e from y down, the fit from 0 up.
    fitsOverBlocks<true>(model, dset, &model.ess);
    return true;
}

int VozazovStat_DIZO_estimate::hatvar(VozazovStat_DIZO_model& model, std::int64_t n,
                                      const VozazovStat_DIZO_dataset& dset) const {
    const std::int64_t k = model.ncoeff;
    const auto y = dset.series(model.list[0]);
    const std::int64_t end = std::min<std::int64_t>(n, static_cast<std::int64_t>(model.uhat.size()));
    // NA outside the sample and at masked observations; the sample's other observations are written below.
    for (std::int64_t t = 0; t < end; ++t)
        if (t < model.t1 || t > model.t2 || isMasked(model, t)) model.uhat[at(t)] = model.yhat[at(t)] = NA;
    if (!model.missmask && !model.nwt && model.t2 < end) {
        // Every observation of the sample counts, at weight 1: the fits of a block of observations a
        // regressor at a time, each fit taking its terms in the same order as below.
        fitsOverBlocks<false>(model, dset, nullptr);
        return 0;
    }
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (isMasked(model, t)) continue;
        const double root = model.nwt ? std::sqrt(dset.value(model.nwt, t)) : 1.0;
        double fit = 0;
        for (std::int64_t i = 0; i < k; ++i) fit += model.coeff[at(i)] * dset.value(model.list[at(i + 1)], t) * root;
        model.yhat[at(t)] = fit;
        model.uhat[at(t)] = y[at(t)] * root - fit;
    }
    return 0;
}

EngineError VozazovStat_DIZO_estimate::dizo_null_regress(VozazovStat_DIZO_model& model,
                                                         const VozazovStat_DIZO_dataset& dset) {
    model.uhat.assign(at(model.full_n), NA);
    model.yhat.assign(at(model.full_n), NA);
    model.nobs = 0;
    model.ifc = 0;
    model.ess = 0;
    model.rsq = 0;
    model.adjrsq = 0;
    const auto y = dset.series(model.list[0]);
    for (std::int64_t t = 0; t < model.full_n; ++t) {
        if (t < model.t1 || t > model.t2 || na(y[at(t)])) continue;
        model.uhat[at(t)] = y[at(t)];
        model.yhat[at(t)] = 0;
        model.ess += y[at(t)] * y[at(t)];
        model.nobs += 1;
    }
    if (model.ess != 0 && model.nobs < 2)
        model.errcode = E_DATA;
    else
        model.sigma = model.ess == 0 ? 0.0 : std::sqrt(model.ess / static_cast<double>(model.nobs - 1));
    return EngineError::fromStored(model.errcode);
}

std::vector<double> VozazovStat_DIZO_estimate::dizo_XTX(const VozazovStat_DIZO_model& model,
                                                        const VozazovStat_DIZO_dataset& dset, std::int64_t* err) const {
    const auto xlist = roziv_model_get_x_list(model);
    if (!xlist) {
        if (err) *err = E_DATA;
        return {};
    }
    double rho = roziv_model_get_double(&model, "rho_in");
    if (na(rho)) rho = 0;
    const bool pwe = model.ci == CI_AR1 && (model.opt & LSQ_P);
    std::vector<double> xpx;
    const auto code = XTX_XTy(*xlist, model.t1, model.t2, dset, model.nwt, rho, pwe, xpx, nullptr, nullptr,
                              nullptr, model.missmask ? &*model.missmask : nullptr);
    if (err) *err = code.code();
    return code ? std::vector<double>{} : xpx;
}

// ---- Standard errors of an AR(1) model with a lagged dependent variable -----------------------------------------

EngineError VozazovStat_DIZO_estimate::transcribe_ld_vcv(VozazovStat_DIZO_model& target,
                                                         VozazovStat_DIZO_model& source) {
    if (const auto code = makevcv(source, source.sigma)) return code;
    const std::int64_t k = target.ncoeff, ks = source.ncoeff;
    if (target.vcv.empty()) target.vcv.assign(at(k * (k + 1) / 2), 0.0);
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = i; j < k; ++j) target.vcv[at(ijton(i, j, k))] = source.vcv[at(ijton(i, j, ks))];
    return E_OK;
}

EngineError VozazovStat_DIZO_estimate::ldepvar_std_errors(VozazovStat_DIZO_model& model,
                                                          VozazovStat_DIZO_dataset& dset) {
    const double rho = roziv_model_get_double(&model, "rho_in");
    const std::int64_t t1 = dset.t1, t2 = dset.t2;
    const std::int64_t q = listCount(model.list) + 1 - model.ifc;
    const std::int64_t v0 = dset.v;
    if (dataset_add_series(dset, q) != 0) {
        model.errcode = E_ALLOC;
        return E_FAILED;
    }
    const std::int64_t n = dset.n;
    RozivList aux{v0};
    std::int64_t next = v0;
    series_set_name(dset, next, "eps");
    for (std::int64_t t = 0; t < n; ++t) dset.Z[at(next)][at(t)] = model.uhat[at(t)];
    ++next;
    for (std::size_t i = 1; i < model.list.size(); ++i) {
        const auto src = model.list[i];
        if (src == 0) {
            aux.push_back(0);
            continue;
        }
        series_set_name(dset, next, dset.name(src) + "_r");
        for (std::int64_t t = 0; t < n; ++t) {
            const double a = dset.value(src, t), b = t > 0 ? dset.value(src, t - 1) : NA;
            dset.Z[at(next)][at(t)] = t == 0 || na(a) || na(b) ? NA : a - rho * b;
        }
        aux.push_back(next++);
    }
    series_set_name(dset, next, "uhat_1");
    for (std::int64_t t = 0; t < n; ++t) {
        double u = NA;
        if (t > 0 && !na(dset.value(model.list[0], t - 1))) {
            u = dset.value(model.list[0], t - 1);
            for (std::size_t i = 1; i < model.list.size() && !na(u); ++i) {
                const double x = dset.value(model.list[i], t - 1);
                u = na(x) ? NA : u - model.coeff[i - 1] * x;
            }
        }
        dset.Z[at(next)][at(t)] = u;
    }
    aux.push_back(next);
    dset.t1 = model.t1;
    dset.t2 = model.t2;
    VozazovStat_DIZO_estimate auxiliary(m_context);
    auxiliary.outputResults = outputResults;
    auto amod = auxiliary.lsq(aux, dset, CI_OLS, LSQ_A);
    EngineError err = EngineError::fromStored(amod.errcode);
    if (!err) {
        for (std::int64_t i = 0; i < model.ncoeff; ++i) model.sderr[at(i)] = amod.sderr[at(i)];
        err = transcribe_ld_vcv(model, amod);
    }
    clear_model(amod);
    dataset_drop_last_variables(dset, q);
    dset.t1 = t1;
    dset.t2 = t2;
    if (err && model.errcode == 0) model.errcode = err.code();
    return err;
}

}  // namespace norvatek
