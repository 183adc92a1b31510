// Statistics that complete a least-squares model: the dependent variable's mean and deviation, degrees of
// freedom, R-squared forms with the test for an effective constant, Durbin-Watson and residual
// autocorrelation, weighted and AR(1) statistics, the log-parent likelihood; and the screening of zero
// regressors and lagged dependent variables.

#include <cctype>
#include <cmath>
#include <limits>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/printf.h>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/Messages.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {

using namespace estimator_pieces;

namespace {

// The largest magnitude of the values that are not NA (0 when there is none; NaN never counts).
double largest_magnitude(std::span<const double> values) {
    const double* x = values.data();
    const std::size_t n = values.size();
    std::size_t t = 0;
    double result = 0;
#if defined(__SSE2__)
    // Four values a step, two to a register. The maximum keeps its first operand's lane unless the second
    // is larger, so that NaN never replaces a value.
    const __m128d missing = _mm_set1_pd(NA), sign = _mm_set1_pd(-0.0);
    __m128d largestA = _mm_setzero_pd(), largestB = _mm_setzero_pd();
    for (; t + 4 <= n; t += 4) {
        // The andnot clears the sign bit in an ordinary lane and every bit in a lane equal to NA,
        // so -3 becomes 3 and NA becomes 0, which cannot raise a maximum.
        const __m128d a = _mm_loadu_pd(x + t), b = _mm_loadu_pd(x + t + 2);
        const __m128d magnitudeA = _mm_andnot_pd(_mm_or_pd(sign, _mm_cmpeq_pd(a, missing)), a);
        const __m128d magnitudeB = _mm_andnot_pd(_mm_or_pd(sign, _mm_cmpeq_pd(b, missing)), b);
        // The running maximum has to stay the second operand: the instruction returns its second
        // operand when either one is NaN, so swapping them would let a NaN in.
        largestA = _mm_max_pd(magnitudeA, largestA);
        largestB = _mm_max_pd(magnitudeB, largestB);
    }
    double lanes[4];
    _mm_storeu_pd(lanes, largestA);
    _mm_storeu_pd(lanes + 2, largestB);
    for (const double lane : lanes) result = std::max(result, lane);
#endif
    // Takes the values left over after the steps of four, or all of them without SSE2. Here too
    // the order of arguments matters: std::max returns its first argument when the comparison with
    // a NaN fails.
    for (; t < n; ++t)
        if (!na(x[t])) result = std::max(result, std::fabs(x[t]));
    return result;
}

}  // namespace

// Works in three passes: a first mean, a correction of that mean, then the squared deviations from
// it. The divisor is model.nobs and not a count made here, so nobs must already equal the number
// of observations that used() accepts.
void VozazovStat_DIZO_estimate::model_depvar_stats(VozazovStat_DIZO_model& model,
                                                   const VozazovStat_DIZO_dataset& dset) const {
    model.ybar = NA;
    model.sdy = NA;
    if (model.nobs <= 0) return;
    const auto y = dset.series(model.list[0]);
    // A weighted fit's observations of zero weight are not among its nobs, whatever the weights are.
    const bool weighted = model.ci == CI_WLS && model.nwt;
    auto used = [&](std::int64_t t) {
        return !masked(model, t) && !(weighted && dset.value(model.nwt, t) == 0.0);
    };
    const auto n = static_cast<double>(model.nobs);
    double sum = 0, magnitude = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (used(t)) {
            sum += y[at(t)];
            magnitude += std::fabs(y[at(t)]);
        }
    // The deviations from an exact mean sum to zero, so what they sum to here is rounding error;
    // the second pass adds its average back to the mean.
    double ybar = sum / n;
    double d = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (used(t)) d += y[at(t)] - ybar;
    ybar += d / n;
    // What is left of a mean of zero after rounding, measured against the size of the values themselves.
    if (std::fabs(ybar) < 5e-15 * magnitude / n) ybar = 0;
    // The deviations are taken only after the mean has been corrected and perhaps set to 0, so
    // that sdy agrees with the ybar that is stored.
    double s = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (used(t)) s += (y[at(t)] - ybar) * (y[at(t)] - ybar);
    model.ybar = ybar;
    if (model.nobs >= 2) {
        // A NaN sum fails the test q >= 0 and gives NA instead of a NaN deviation. A single
        // observation has no n - 1 to divide by and gets 0 below.
        const double q = s / (n - 1);
        model.sdy = q >= 0 ? std::sqrt(q) : NA;
    } else {
        model.sdy = 0;
    }
}

// The first list entry is the dependent variable and the rest are regressors. With 4 entries, 20
// observations and ifc 1, ncoeff is 3, dfd is 17 and dfn is 2. A return of 1 means that errcode is
// set and dfn has not been updated.
int VozazovStat_DIZO_estimate::get_model_df(VozazovStat_DIZO_model& model) {
    model.ncoeff = static_cast<std::int64_t>(model.list.size()) - 1;
    model.dfd = model.nobs - model.ncoeff;
    // A fit with as many coefficients as observations passes through every point: no error is left to
    // measure, and its standard errors would be zeros.
    if (model.ncoeff > 0 && too_few_observations(model, model.ncoeff)) return 1;
    model.dfn = model.ncoeff - model.ifc;
    return 0;
}

// True stops the estimation: the message is written and errcode set here, so callers only pass the
// result on. Equality counts as too few, so 5 observations for 5 parameters fail and 6 pass.
bool VozazovStat_DIZO_estimate::too_few_observations(VozazovStat_DIZO_model& model, std::int64_t nparams) {
    if (model.nobs > nparams) return false;
    *outputResults +=
        fmt::sprintf(model.nobs < nparams ? econmsg::kFewerObsThanParameters : econmsg::kObsEqualParameters,
                     model.nobs, nparams);
    model.errcode = E_DEGREES_OF_FREEDOM;
    return true;
}

// Compares each usable value with the first one exactly, without a tolerance, so a series that
// varies only in its last digit is not constant. A single usable observation does count as
// constant.
bool VozazovStat_DIZO_estimate::constant_dependent(VozazovStat_DIZO_model& model, std::int64_t yno,
                                                   const VozazovStat_DIZO_dataset& dset,
                                                   const std::string& name) {
    const auto y = dset.series(yno);
    // NA marks that no usable value has been met yet; the loop skips NA values, so first cannot
    // return to that state.
    double first = NA;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (masked(model, t) || na(y[at(t)]) || (model.nwt && dset.value(model.nwt, t) == 0.0)) continue;
        if (na(first))
            first = y[at(t)];
        else if (y[at(t)] != first)
            return false;
    }
    if (na(first)) return false;  // no observation: the sample checks say so
    *outputResults += fmt::sprintf(econmsg::kConstantDependent, name, first);
    model.errcode = E_DATA;
    return true;
}

// Tests whether sums of squares can be held in a double. Up to n values no larger than high have
// squares that sum to at most the largest double; the square of a value under low is no longer a
// normal number. For 100 observations high is about 1.3e153, and low is about 1.5e-154 whatever
// the sample.
bool VozazovStat_DIZO_estimate::squares_beyond_range(VozazovStat_DIZO_model& model,
                                                     const VozazovStat_DIZO_dataset& dset) {
    const double n = static_cast<double>(std::max<std::int64_t>(model.nobs, 1));
    const double high = std::sqrt(std::numeric_limits<double>::max() / n);
    const double low = std::sqrt(std::numeric_limits<double>::min());
    // The series of the list (not the constant or the list separator) and their largest magnitudes.
    RozivList members;
    for (const auto v : model.list)
        if (v > 0) members.push_back(v);
    std::vector<double> largest(members.size(), 0.0);
    // The quick route reads plain values over the whole range, so it serves only a sample without
    // a mask or weights; the other route tests each observation.
    if (!model.missmask && !model.nwt && model.t1 <= model.t2) {
        // Series still in the rows they were given in have theirs from one pass over the rows; the others
        // are read a stretch of observations at a time.
        RozivList owned;
        std::vector<std::size_t> place;
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (const auto* facts = dset.row_facts(members[m], model.t1, model.t2)) {
                largest[m] = facts->largest;
            } else {
                owned.push_back(members[m]);
                // Remembers where the series stands in members, because owned holds only some of
                // them and its positions differ.
                place.push_back(m);
            }
        }
        // All the owned series advance together through one buffer of 512 values each, so memory
        // does not grow with the sample. A range of 1000 observations is read as 512 and then 488.
        constexpr std::int64_t kStretch = 512;
        std::vector<double> room(owned.size() * at(kStretch));
        std::vector<const double*> views(owned.size());
        for (std::int64_t t = model.t1; t <= model.t2 && !owned.empty(); t += kStretch) {
            const std::int64_t count = std::min(kStretch, model.t2 - t + 1);
            dset.values(owned, t, count, room.data(), views.data());
            for (std::size_t m = 0; m < owned.size(); ++m)
                largest[place[m]] = std::max(largest[place[m]], largest_magnitude({views[m], at(count)}));
        }
    } else {
        for (std::size_t m = 0; m < members.size(); ++m) {
            const auto x = dset.series(members[m]);
            for (std::int64_t t = model.t1; t <= model.t2; ++t) {
                if (masked(model, t) || na(x[at(t)])) continue;
                // A weighted fit squares x times the root of its weight, so that product is what
                // must stay in range: a value of 3 with weight 4 counts as 6, and a zero weight
                // makes it 0.
                const double root = model.nwt ? std::sqrt(dset.value(model.nwt, t)) : 1.0;
                largest[m] = std::max(largest[m], std::fabs(x[at(t)]) * root);
            }
        }
    }
    for (std::size_t m = 0; m < members.size(); ++m) {
        // A largest magnitude of 0 passes, since a series of zeros loses nothing when squared. An
        // infinite one is above high and is reported. The first series out of range ends the
        // check, so one message is written at most.
        if (largest[m] == 0 || (largest[m] <= high && largest[m] >= low)) continue;
        *outputResults += fmt::sprintf(econmsg::kSquaresBeyondRange, dset.name(members[m]), largest[m],
                                       largest[m] > high ? "exceeds" : "falls below");
        model.errcode = E_DATA;
        return true;
    }
    return false;
}

// Looks at the results as squares_beyond_range looks at the data. A coefficient must be finite,
// and the square of its standard error must be finite and either exactly 0 or a normal number: a
// standard error of 1e-160 fails, because its square, 1e-320, has lost digits.
bool VozazovStat_DIZO_estimate::estimates_beyond_range(VozazovStat_DIZO_model& model,
                                                       const VozazovStat_DIZO_dataset& dset) {
    // Coefficient i belongs to list entry i + 1, after the dependent variable. A coefficient
    // without a stored standard error is judged on its own value, with 0 standing in for the
    // error.
    for (std::size_t i = 0; i < model.coeff.size() && i + 1 < model.list.size(); ++i) {
        const double b = model.coeff[i], se = i < model.sderr.size() ? model.sderr[i] : 0.0;
        const double variance = se * se;
        if (std::isfinite(b) && std::isfinite(variance) &&
            (se == 0 || variance >= std::numeric_limits<double>::min()))
            continue;
        *outputResults += fmt::sprintf(econmsg::kEstimateBeyondRange, dset.name(model.list[i + 1]));
        model.errcode = E_DATA;
        return true;
    }
    return false;
}

// Reads the range of the dataset, not that of the model, so it does not depend on model.t1 and
// model.t2 having been set. A series number outside the dataset or an empty range gives false and
// no message.
bool VozazovStat_DIZO_estimate::dependent_missing_everywhere(VozazovStat_DIZO_model& model, std::int64_t yno,
                                                             const VozazovStat_DIZO_dataset& dset,
                                                             const std::string& name) {
    if (yno < 0 || yno >= dset.v || dset.t1 > dset.t2) return false;
    const auto y = dset.series(yno);
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
        if (!na(y[at(t)])) return false;
    *outputResults += fmt::sprintf(econmsg::kDependentAllMissing, name.empty() ? dset.name(yno) : name);
    model.errcode = E_MISSING;
    return true;
}

bool VozazovStat_DIZO_estimate::degenerate_sample(VozazovStat_DIZO_model& model, std::int64_t yno,
                                                  const VozazovStat_DIZO_dataset& dset,
                                                  std::int64_t nparams) {
    // The order decides which error is reported: the second test runs only if the first passes, so
    // a sample that fails both gets the message and errcode for too few observations.
    return too_few_observations(model, nparams) || constant_dependent(model, yno, dset, dset.name(yno));
}

// Regressors that add up to a constant, such as a full set of group dummies, make the residuals
// sum to zero, so the fitted values and y have equal sums. The test compares those sums over the
// observations that have a fitted value.
bool VozazovStat_DIZO_estimate::check_for_effective_const(VozazovStat_DIZO_model& model,
                                                          const VozazovStat_DIZO_dataset& dset) const {
    const auto y = dset.series(model.list[0]);
    double A = 0, B = 0, scale = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (na(model.yhat[at(t)])) continue;
        A += model.yhat[at(t)];
        B += y[at(t)];
        scale += std::fabs(y[at(t)]);
    }
    // Relative to the sum of y; a dependent variable summing to 0 is measured against the sum of |y|.
    const double denominator = B != 0 ? std::fabs(B) : scale;
    if (denominator > 0 && std::fabs(A - B) / denominator < 9e-16) {
        roziv_model_set_int(model, "effconst", 1);
        // The constant contained in the regressors is not a slope to be tested, so dfn gives up
        // one, just as get_model_df subtracts ifc.
        model.dfn -= 1;
        return true;
    }
    // The flag is left from an earlier result that no longer holds, so both it and the degree of
    // freedom taken with it are put back.
    if (roziv_model_get_int(&model, "effconst")) {
        roziv_model_set_int(model, "effconst", 0);
        model.dfn += 1;
    }
    return false;
}

// Needs ess, tss, nobs, dfd and yhat to be filled in. Where *ifc is 0, the test for an effective
// constant may turn it to 1, and the caller sees that change. With ess 20, tss 100, 21
// observations and dfd 18, rsq is 0.8 and adjrsq is 1 - 20 * 20 / (18 * 100), about 0.78.
void VozazovStat_DIZO_estimate::compute_r_squared(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                                  std::int64_t* ifc) const {
    // Written as a negated comparison so that a NaN tss returns here as well as a zero or negative
    // one.
    if (!(model.tss > 0)) return;
    model.rsq = 1.0 - model.ess / model.tss;
    if (*ifc == 0) *ifc = check_for_effective_const(model, dset) ? 1 : 0;
    if (model.dfd > 0) {
        const auto n1 = static_cast<double>(model.nobs - 1), dfd = static_cast<double>(model.dfd);
        if (*ifc) {
            model.adjrsq = 1.0 - n1 * model.ess / (dfd * model.tss);
        } else {
            // Without a constant the reported form measures ess against the sum of squares of y
            // itself, not around its mean. The centered value is stored first because rsq is
            // overwritten just below.
            roziv_model_set_double(model, "centered-R2", model.rsq);
            const auto y = dset.series(model.list[0]);
            double S = 0;
            for (std::int64_t t = model.t1; t <= model.t2; ++t)
                if (!na(model.yhat[at(t)])) S += y[at(t)] * y[at(t)];
            model.rsq = 1.0 - model.ess / S;
            model.adjrsq = 1.0 - n1 * (1.0 - model.rsq) / dfd;
        }
    }
    // Only rsq is raised to 0; adjrsq and the stored centered value may stay negative.
    if (model.rsq < 0) model.rsq = 0;
}

// For a dependent variable with the same value at every observation: the first value stands for
// all, and nobs * y0 * y0 is the sum of squares. With 10 observations of 2 and ess 8, rsq is 1 - 8
// / 40 = 0.8. A y0 of zero or less leaves the model as it was.
void VozazovStat_DIZO_estimate::uncentered_r_squared(VozazovStat_DIZO_model& model,
                                                     const VozazovStat_DIZO_dataset& dset) const {
    const double y0 = dset.value(model.list[0], model.t1);
    if (y0 > 0) {
        model.rsq = 1.0 - model.ess / (static_cast<double>(model.nobs) * y0 * y0);
        roziv_model_set_int(model, "uncentered", 1);
    }
}

// Squared differences of neighbouring residuals over their sum of squares. Residuals 1, -1, 1, -1
// give 12 / 4 = 3, above the value near 2 that uncorrelated residuals give. The order only moves
// the start; the difference is always between t and t - 1.
double VozazovStat_DIZO_estimate::dwstat(std::int64_t order, const VozazovStat_DIZO_model& model,
                                         const VozazovStat_DIZO_dataset& dset) const {
    if (model.ess <= 0) return NA;
    const auto& u = model.uhat;
    const bool weighted = model.nwt != 0;
    double num = 0, den = model.ess;
    if (weighted) {
        // A weighted fit has its denominator summed from the residuals in uhat instead of taken
        // from ess. This first residual has no earlier partner in the loop, so it is added on its
        // own.
        const double u0 = u[at(model.t1 + order - 1)];
        den = na(u0) ? 0.0 : u0 * u0;
    }
    for (std::int64_t t = model.t1 + order; t <= model.t2; ++t) {
        if (na(u[at(t)]) || na(u[at(t - 1)])) continue;
        if (weighted && (dset.value(model.nwt, t) == 0 || dset.value(model.nwt, t - 1) == 0)) continue;
        num += (u[at(t)] - u[at(t - 1)]) * (u[at(t)] - u[at(t - 1)]);
        if (weighted) den += u[at(t)] * u[at(t)];
    }
    return num / den;
}

// The slope of a regression, without constant, of each residual on the one before. It can leave
// the range from -1 to 1 in a short sample: residuals 1, 2, 4 give 10 / 5 = 2, and then altrho
// supplies a correlation instead.
double VozazovStat_DIZO_estimate::rhohat(std::int64_t order, std::int64_t t1, std::int64_t t2,
                                         std::span<const double> uhat) const {
    double a = 0, b = 0;
    for (std::int64_t t = t1 + order; t <= t2; ++t) {
        if (na(uhat[at(t)]) || na(uhat[at(t - 1)])) continue;
        a += uhat[at(t)] * uhat[at(t - 1)];
        b += uhat[at(t - 1)] * uhat[at(t - 1)];
    }
    // With lagged residuals all near zero the ratio would be noise or a division by zero, so there
    // is no estimate.
    if (b < kEpsilon) return NA;
    const double rho = a / b;
    return rho > 1.0 || rho < -1.0 ? altrho(order, t1, t2, uhat) : rho;
}

double VozazovStat_DIZO_estimate::altrho(std::int64_t order, std::int64_t t1, std::int64_t t2,
                                         std::span<const double> uhat) const {
    std::vector<double> ut, u1;
    for (std::int64_t t = t1 + order; t <= t2; ++t) {
        // Both members of a pair are kept or dropped together, so the two vectors stay aligned.
        // The test on t comes first because observation 0 has no predecessor to read.
        if (t <= 0 || na(uhat[at(t)]) || na(uhat[at(t - 1)])) continue;
        ut.push_back(uhat[at(t)]);
        u1.push_back(uhat[at(t - 1)]);
    }
    VozazovStat_DIZO_describe describe(m_context);
    // The pairs have been packed from index 0, so the range passed is that of the vectors and not
    // t1 to t2.
    return describe.dizo_corr(0, static_cast<std::int64_t>(ut.size()) - 1, ut, u1, nullptr);
}

// W is the weighted sum of squares of y around its weighted mean and takes the place of tss. With
// W 100, ess 20, dfn 2, dfd 18 and 21 observations, F is 18 * 80 / (2 * 20) = 36, rsq is 0.8 and
// adjrsq about 0.78. The degrees of freedom must be final before the call.
void VozazovStat_DIZO_estimate::get_wls_stats(VozazovStat_DIZO_model& model,
                                              const VozazovStat_DIZO_dataset& dset) const {
    const auto y = dset.series(model.list[0]);
    const auto w = dset.series(model.nwt);
    // The observations of zero weight are already out of nobs and dfd (the least-squares run counts only
    // positive weights).
    double sw = 0, swy = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        if (masked(model, t)) continue;
        sw += w[at(t)];
        swy += w[at(t)] * y[at(t)];
    }
    const double m = swy / sw;
    double W = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (!masked(model, t) && w[at(t)] != 0) W += w[at(t)] * (y[at(t)] - m) * (y[at(t)] - m);
    const auto dfd = static_cast<double>(model.dfd), dfn = static_cast<double>(model.dfn);
    // With robust standard errors the QR route has the F of the Wald test on that covariance: the classical
    // F beside robust standard errors would contradict them.
    if (!(model.opt & LSQ_R)) model.fstt = dfd * (W - model.ess) / (dfn * model.ess);
    model.rsq = 1.0 - model.ess / W;
    model.adjrsq = 1.0 - static_cast<double>(model.nobs - 1) * (1.0 - model.rsq) / dfd;
}

// Takes fitted values and residuals from the weighted scale back to that of y by dividing by the
// root of the weight: at weight 4 a residual of 3 becomes 1.5. It works in place, so a second call
// would divide again.
void VozazovStat_DIZO_estimate::fix_wls_values(VozazovStat_DIZO_model& model,
                                               const VozazovStat_DIZO_dataset& dset) const {
    const auto w = dset.series(model.nwt);
    if (!roziv_model_get_int(&model, "wt_dummy")) {
        double E = 0;
        for (std::int64_t t = model.t1; t <= model.t2; ++t) {
            if (masked(model, t)) continue;
            if (w[at(t)] != 0) {
                const double root = std::sqrt(w[at(t)]);
                model.yhat[at(t)] /= root;
                model.uhat[at(t)] /= root;
                E += model.uhat[at(t)] * model.uhat[at(t)];
            } else {
                // No division can recover a value at zero weight. NA also makes later loops over
                // uhat and yhat pass the observation by.
                model.yhat[at(t)] = model.uhat[at(t)] = NA;
            }
        }
        roziv_model_set_double(model, "ess_orig", E);
        roziv_model_set_double(model, "sigma_orig", std::sqrt(E / static_cast<double>(model.dfd)));
    } else {
        // With wt_dummy set there is no rescaling, and ess_orig and sigma_orig are not stored;
        // only the observations of zero weight are blanked.
        for (std::int64_t t = model.t1; t <= model.t2; ++t)
            if (w[at(t)] == 0) model.yhat[at(t)] = model.uhat[at(t)] = NA;
    }
}

// Recomputes the residuals from the original data with the final coefficients and rho, each
// observation less rho times the one before. Returns true on failure, with errcode set. No
// observation is skipped, so the range must have no gaps.
bool VozazovStat_DIZO_estimate::compute_ar_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                                 double rho) const {
    if (roziv_model_add_arinfo(model, 1) != 0) {
        model.errcode = E_ALLOC;
        return true;
    }
    model.arinfo->arlist = {1, 1};
    model.arinfo->rho = {rho};
    roziv_model_set_double(model, "rho_in", rho);
    const bool pwe = (model.opt & LSQ_P) != 0;
    // The first observation has no predecessor in the sample; with LSQ_P it is kept and scaled by
    // this factor instead, 0.8 for a rho of 0.6.
    const double pw1 = pwe ? std::sqrt(1.0 - rho * rho) : 0.0;
    const auto y = dset.series(model.list[0]);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        double u = 0;
        if (t == model.t1 && pwe) {
            u = pw1 * y[at(t)];
            for (std::int64_t j = 0; j < model.ncoeff; ++j) {
                const auto v = model.list[at(j + 1)];
                u -= model.coeff[at(j)] * pw1 * (v == 0 ? 1.0 : dset.value(v, t));
            }
        } else {
            // Reads observation t - 1 even at t1 when LSQ_P is not set, so the sample must then
            // start at 1 or later.
            u = y[at(t)] - rho * y[at(t - 1)];
            for (std::int64_t j = 0; j < model.ncoeff; ++j) {
                const auto v = model.list[at(j + 1)];
                u -= model.coeff[at(j)] * (dset.value(v, t) - rho * dset.value(v, t - 1));
            }
        }
        model.uhat[at(t)] = u;
        // Subtracting u from the untransformed y leaves fitted values on the scale of y, which is
        // what the R-squared below compares them with.
        model.yhat[at(t)] = y[at(t)] - u;
    }
    VozazovStat_DIZO_describe describe(m_context);
    model.rsq = describe.dizo_corr_rsq(model.t1, model.t2, y, model.yhat);
    // t2 - t1 is the number of observations less one, as the range has no gaps.
    model.adjrsq = 1.0 - static_cast<double>(model.t2 - model.t1) * (1.0 - model.rsq) / static_cast<double>(model.dfd);
    return false;
}

std::int64_t VozazovStat_DIZO_estimate::lagged_depvar_check(VozazovStat_DIZO_model& model,
                                                            const VozazovStat_DIZO_dataset& dset) const {
    // Position 0 holds the dependent variable, so 0 can mean that no lag was found. A 0 is stored
    // only over an earlier position; a model that never had a lag gets no entry.
    const std::int64_t pos = lagdepvar(model.list, dset);
    if (pos != 0)
        roziv_model_set_int(model, "ldepvar", pos);
    else if (roziv_model_get_int(&model, "ldepvar"))
        roziv_model_set_int(model, "ldepvar", 0);
    return pos;
}

void VozazovStat_DIZO_estimate::maybe_shift_ldepvar(VozazovStat_DIZO_model& model,
                                                    const VozazovStat_DIZO_dataset& dset) const {
    // Dropping regressors moves the later positions, so a stored one is looked up again. Models
    // without a stored position skip the comparison of the data.
    if (roziv_model_get_int(&model, "ldepvar")) lagged_depvar_check(model, dset);
}

// When y is the log of another series, the likelihood for that series subtracts the sum of y, the
// log of the change of variable. An lnL of -10 with y summing to 5 gives a jll of -15. Only
// observations with a residual are counted.
void VozazovStat_DIZO_estimate::log_depvar_ll(VozazovStat_DIZO_model& model,
                                              const VozazovStat_DIZO_dataset& dset) const {
    std::string parent;
    if (!series_is_log(dset, model.list[0], &parent)) return;
    const auto y = dset.series(model.list[0]);
    double jll = model.lnL;
    for (std::size_t t = 0; t < model.uhat.size(); ++t)
        if (!na(model.uhat[t])) jll -= y[t];
    roziv_model_set_double(model, "jll", jll);
    roziv_model_set_string_as_data(model, "log-parent", parent);
}

// ---- Screening of the regressors ---------------------------------------------------------------------------------

// A regressor is zero only when every value is: a column of values near 1e-150 has a scale of its own, and
// whether it adds to the others is for the collinearity tests, which measure it against its own length.
int VozazovStat_DIZO_estimate::modelvar_iszero(const VozazovStat_DIZO_model& model, std::span<const double> x) const {
    // An empty or fully masked sample gives 1, and a NaN counts as a value that is not zero.
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (!masked(model, t) && x[at(t)] != 0.0) return 0;
    return 1;
}

namespace {
// modelvar_iszero for series v, read a stretch at a time (a series still in the rows it was given in is read
// from there): most regressors show a value that is not 0 in their first observations.
bool all_zero(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int64_t v) {
    constexpr std::int64_t kStretch = 512;
    double room[kStretch];
    for (std::int64_t t0 = model.t1; t0 <= model.t2; t0 += kStretch) {
        const auto x = dset.values(v, t0, std::min(kStretch, model.t2 - t0 + 1), room);
        for (std::size_t r = 0; r < x.size(); ++r)
            if (!masked(model, t0 + static_cast<std::int64_t>(r)) && x[r] != 0.0) return false;
    }
    return true;
}
}  // namespace

// The first pass drops regressors that are zero throughout the sample, the second those that are
// nonzero only where the weight is zero and so add nothing to a weighted fit. For CI_WLS the entry
// at position 1 is left alone as well as the one at 0.
void VozazovStat_DIZO_estimate::omitzero(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                         std::int32_t opt) {
    auto dropped = std::make_shared<RozivList>();
    const std::int64_t first = model.ci == CI_WLS ? 2 : 1;
    // Runs from the end so that an erase does not move the entries still to be visited. The
    // dropped list is therefore in reverse: with 5 and 7 dropped from 1, 5, 6, 7 it holds 7, 5.
    for (auto i = static_cast<std::int64_t>(model.list.size()) - 1; i >= first; --i) {
        const auto v = model.list[at(i)];
        if (v == LISTSEP || !all_zero(model, dset, v)) continue;
        dropped->push_back(v);
        *outputResults += fmt::format("Deleting var {} ({}) at list pos {}: all zero\n", v, dset.name(v), i);
        model.list.erase(model.list.begin() + i);
    }
    if (model.nwt) {
        const auto w = dset.series(model.nwt);
        for (auto i = static_cast<std::int64_t>(model.list.size()) - 1; i >= first; --i) {
            const auto v = model.list[at(i)];
            if (v == LISTSEP) continue;
            const auto x = dset.series(v);
            bool zero = true;
            for (std::int64_t t = model.t1; t <= model.t2 && zero; ++t)
                if (!masked(model, t) && x[at(t)] != 0.0 && w[at(t)] != 0.0) zero = false;
            if (!zero) continue;
            dropped->push_back(v);
            model.list.erase(model.list.begin() + i);
        }
    }
    if (!(opt & LSQ_A) && !dropped->empty()) roziv_model_set_list_as_data(model, "zerolist", dropped);
}

// Finds the first regressor that is the dependent variable one period earlier and returns its list
// position, or 0. The name only selects candidates, a match being settled by the data, so a second
// lag such as y_2 normally fails. Entries after the list separator are not searched.
std::int64_t VozazovStat_DIZO_estimate::lagdepvar(const RozivList& list, const VozazovStat_DIZO_dataset& dset) const {
    if (list.empty()) return 0;
    const std::string& yname = dset.name(list[0]);
    const auto y = dset.series(list[0]);
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i] == LISTSEP) break;
        const std::string& name = dset.name(list[i]);
        // The last underscore is used, so that a name with underscores of its own, such as a_b_1,
        // is split before the lag number.
        const auto underscore = name.rfind('_');
        if (underscore == std::string::npos || underscore + 1 >= name.size() ||
            !std::isdigit(static_cast<unsigned char>(name[underscore + 1])))
            continue;
        // Compares only as many characters as stand before the underscore, so gdp_1 passes for gdp
        // and for gdpreal alike; the values decide between them.
        if (yname.compare(0, underscore, name, 0, underscore) != 0) continue;
        const auto x = dset.series(list[i]);
        bool same = true;
        // Stops one short of t2 because x is read at t + 1. The equality is exact, as a lag is a
        // copy of the same values.
        for (std::int64_t t = dset.t1; t < dset.t2 && same; ++t) same = y[at(t)] == x[at(t + 1)];
        if (same) return static_cast<std::int64_t>(i);
    }
    return 0;
}

}  // namespace norvatek
