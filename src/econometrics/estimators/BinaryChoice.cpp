// Binary logit and probit by maximum likelihood.

#include <cmath>
#include <fmt/format.h>
#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/ParameterOrigins.h"
#include "econometrics/estimators/MaximumLikelihoodCovariance.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "matrix/Matrix.h"

namespace norvatek {

using estimator_pieces::at;

VozazovStat_DIZO_discrete::VozazovStat_DIZO_discrete(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)),
      bfgs(std::make_unique<VozazovStat_DIZO_bfgs>(context)),
      m_context(context) {
    use_context_settings(*utils);
    install_least_squares_vcv();
}

// A context that already has settings keeps them; parameters are created when its stack is empty.
// Either way utils takes up the context's settings afterwards.
void VozazovStat_DIZO_discrete::createParameters() {
    if (m_context.settingsStack.empty()) utils->createParameters();
    use_context_settings(*utils);
}

const ZoridStatDistributions& VozazovStat_DIZO_discrete::zoridStat() const { return utils->zoridStat(); }

// ---- Links --------------------------------------------------------------------------------------------------

double VozazovStat_DIZO_discrete::logit(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// The density e^-x / (1 + e^-x)^2, which is 0.25 at x = 0. At x = -800 the exponential overflows
// and the quotient is inf / inf, so the NaN is replaced by the limit 0. A NaN argument fails x < 0
// and comes back as NaN.
double VozazovStat_DIZO_discrete::logit_pdf(double x) {
    const double e = std::exp(-x);
    const double d = e / ((1.0 + e) * (1.0 + e));
    return x < 0 && std::isnan(d) ? 0.0 : d;
}

double VozazovStat_DIZO_discrete::lp_cdf(double x, std::int64_t ci) const {
    if (ci == CI_LOGIT) return logit(x);
    if (ci == CI_PROBIT) return zoridStat().normal_cdf(x);
    return NA;
}

// Both far tails give an exact 0: on the right once e^-x is too small to change 1 (x above about
// 37), on the left once it overflows. A ci other than logit or probit gives NA.
double VozazovStat_DIZO_discrete::lp_pdf(double x, std::int64_t ci) const {
    if (ci == CI_LOGIT) {
        const double e = std::exp(-x);
        if (1.0 + e == 1.0 || !std::isfinite(e)) return 0.0;
        return ((1.0 + e) - 1.0) / ((1.0 + e) * (1.0 + e));
    }
    if (ci == CI_PROBIT) return zoridStat().normal_pdf(x);
    return NA;
}

// ---- Screening of perfect predictors --------------------------------------------------------------------------

std::optional<std::string> VozazovStat_DIZO_discrete::classifier_check(RozivList& list,
                                                                       const VozazovStat_DIZO_dataset& dset, int* err) {
    // Where one value of a 0/1 regressor settles y, its coefficient has no finite estimate, so the
    // rows concerned are masked and the regressor leaves the list. The mask has one character per
    // dataset observation, '1' for a row to leave out, and stays unset when nothing is dropped.
    std::optional<std::string> mask;
    const auto y = dset.series(list[0]);
    std::string& out = *outputResults;
    // There is no increment here: erasing moves the next entry to position i, so i advances only
    // where an entry is kept.
    for (std::size_t i = 1; i < list.size();) {
        const std::int64_t v = list[i];
        if (v == 0 || v == LISTSEP) {
            ++i;
            continue;
        }
        const auto x = dset.series(v);
        if (dizo_isdummy(dset.t1, dset.t2, x) < 1) {
            ++i;
            continue;
        }
        // The first digit is the regressor, the second y: c10 counts rows with x = 1 and y = 0.
        // Once the four cells are filled, neither value of x settles y and the scan can stop
        // early.
        std::int64_t c11 = 0, c10 = 0, c00 = 0, c01 = 0;
        bool predicts_nothing = false;
        for (std::int64_t t = dset.t1; t <= dset.t2 && !predicts_nothing; ++t) {
            const double d = x[at(t)], yv = y[at(t)];
            if (na(d) || na(yv)) continue;  // left out of the fit anyway
            if (d > 0)
                ++(yv > 0 ? c11 : c10);
            else
                ++(yv == 0 ? c00 : c01);
            predicts_nothing = c11 > 0 && c10 > 0 && c00 > 0 && c01 > 0;
        }
        if (predicts_nothing) {
            ++i;
            continue;
        }
        double drop;
        const std::string& name = dset.name(v);
        // With both outcomes present at x = 1, the pure group is x = 0. Say x = 1 has 5 successes
        // and 3 failures and x = 0 has 4 failures: x == 0 predicts failure, those 4 rows are
        // masked, and x, now constant in the rest, is removed.
        if (c10 > 0 && c11 > 0) {
            out += fmt::sprintf("Note: %s == 0 predicts %s perfectly\n", name, c01 > 0 ? "success" : "failure");
            drop = 0.0;
        } else {
            out += fmt::sprintf("Note: %s != 0 predicts %s perfectly\n", name, c11 > 0 ? "success" : "failure");
            drop = 1.0;
        }
        if (!mask) mask = std::string(at(dset.n), '0');
        std::int64_t dropped = 0;
        for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
            if (x[at(t)] == drop) {
                (*mask)[at(t)] = '1';
                ++dropped;
            }
        out += fmt::sprintf("%ld observations not used\n", dropped);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (err) *err = 0;
    return mask;
}

// ---- Likelihood and derivatives ---------------------------------------------------------------------------------

bool VozazovStat_DIZO_discrete::perfect_prediction_check(const bin_info& bin) {
    // True when a cut-off on Xb separates the outcomes. Zeros at -1 and 0.2 with ones at 0.5 and 2
    // are separated, since 0.2 < 0.5. A sample with a single outcome also counts, because the
    // other bound keeps its starting value.
    double m0 = -1e200, m1 = 1e200;
    for (std::int64_t t = 0; t < bin.T; ++t) {
        const double xb = bin.Xb[at(t)];
        if (bin.y[at(t)] == 0.0)
            m0 = std::max(m0, xb);
        else if (bin.y[at(t)] == 1.0)
            m1 = std::min(m1, xb);
    }
    return m0 < m1;
}

// Refreshes bin.Xb from theta first. The score, the Hessian and the fitted values read that array
// and take no theta, so this must have run at the point where they are wanted. NA means no usable
// likelihood; pp_err tells separation from a numerical failure and is not cleared here.
double VozazovStat_DIZO_discrete::binary_loglik(const std::vector<double>& theta, bin_info& bin) const {
    for (std::int64_t t = 0; t < bin.T; ++t) {
        double s = 0.0;
        for (std::int64_t j = 0; j < bin.k; ++j) s += bin.x(t, j) * theta[at(j)];
        bin.Xb[at(t)] = s;
    }
    if (perfect_prediction_check(bin)) {
        bin.pp_err = 1;
        return NA;
    }
    const auto& z = zoridStat();
    double ll = 0.0;
    for (std::int64_t t = 0; t < bin.T; ++t) {
        const double xb = bin.Xb[at(t)];
        const bool one = bin.y[at(t)] != 0.0;
        double p;
        if (bin.ci == CI_PROBIT)
            p = z.normal_cdf(one ? xb : -xb);
        else
            p = one ? logit(xb) : logit(-xb);  // 1 - F(x) = F(-x) keeps the small tail exact
        const double l = std::log(p);
        // A probability that underflows to 0 has a log of minus infinity; the whole point is then
        // reported as NA.
        if (!std::isfinite(l)) return NA;
        ll += l;
    }
    return ll;
}

namespace {
// The weight of observation t in the score: y - F for logit, the generalised residual for probit.
double score_weight(const VozazovStat_DIZO_discrete& d, const bin_info& bin, std::int64_t t) {
    const double xb = bin.Xb[at(t)];
    const bool one = bin.y[at(t)] != 0.0;
    if (bin.ci == CI_LOGIT) return bin.y[at(t)] - VozazovStat_DIZO_discrete::logit(xb);
    // At xb = 0 this is about 0.798 for y = 1 and -0.798 for y = 0, against 0.5 and -0.5 for
    // logit.
    return one ? d.zoridStat().invmills(-xb) : -d.zoridStat().invmills(xb);
}
}  // namespace

// The gradient of the log-likelihood, the sum of w_t x_t at the current bin.Xb. g must already
// have k entries, as it is filled and not resized.
EngineError VozazovStat_DIZO_discrete::binary_score(std::vector<double>& g, const bin_info& bin) const {
    std::fill(g.begin(), g.end(), 0.0);
    for (std::int64_t t = 0; t < bin.T; ++t) {
        const double w = score_weight(*this, bin, t);
        if (!std::isfinite(w)) return E_NAN;
        for (std::int64_t j = 0; j < bin.k; ++j) g[at(j)] += w * bin.x(t, j);
    }
    return E_OK;
}

// Stored row by row with k columns, one row per observation; the column sums equal the gradient
// from binary_score. The covariance step takes the rows, not their sum.
std::vector<double> VozazovStat_DIZO_discrete::binary_score_matrix(const bin_info& bin) const {
    std::vector<double> G(at(bin.T * bin.k));
    for (std::int64_t t = 0; t < bin.T; ++t) {
        const double w = score_weight(*this, bin, t);
        for (std::int64_t j = 0; j < bin.k; ++j) G[at(t * bin.k + j)] = w * bin.x(t, j);
    }
    return G;
}

namespace {
// The weight of observation t in the negative Hessian, sum_t w_t x_t x_t': p (1 - p) for logit,
// lambda (lambda + x'b) for probit (lambda the generalised residual).
double hessian_weight(const VozazovStat_DIZO_discrete& d, const bin_info& bin, std::int64_t t) {
    if (bin.ci == CI_LOGIT) {
        const double p = VozazovStat_DIZO_discrete::logit(bin.Xb[at(t)]);
        return p * (1.0 - p);
    }
    const double lambda = score_weight(d, bin, t);
    return (bin.Xb[at(t)] + lambda) * lambda;
}
}  // namespace

// H is the Hessian with its sign reversed. The lower triangle is summed and then mirrored, which
// saves work and makes H exactly symmetric.
int VozazovStat_DIZO_discrete::binary_hessian(std::vector<double>& H, const bin_info& bin) const {
    const std::int64_t k = bin.k;
    H.assign(at(k * k), 0.0);
    for (std::int64_t t = 0; t < bin.T; ++t) {
        const double w = hessian_weight(*this, bin, t);
        for (std::int64_t i = 0; i < k; ++i) {
            const double wi = w * bin.x(t, i);
            for (std::int64_t j = 0; j <= i; ++j) H[at(i * k + j)] += wi * bin.x(t, j);
        }
    }
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = 0; j < i; ++j) H[at(j * k + i)] = H[at(i * k + j)];
    return 0;
}

// ---- Completing the record -------------------------------------------------------------------------------------

int VozazovStat_DIZO_discrete::binary_variance_matrix(VozazovStat_DIZO_model& model, const bin_info& bin,
                                                      const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    const std::int64_t k = bin.k;
    // The information's inverse from the weighted rows sqrt(w_t) x_t, as least squares takes its own.
    std::vector<double> rows(at(bin.T * k)), H;
    for (std::int64_t t = 0; t < bin.T; ++t) {
        const double w = hessian_weight(*this, bin, t);
        // The cross product of these rows gives back the sum of w_t x_t x_t': a weight of 0.25
        // scales its row by 0.5. A weight that is NaN or not positive becomes a zero row, so no
        // NaN from the root can spread into the matrix.
        const double r = w > 0.0 ? std::sqrt(w) : 0.0;
        for (std::int64_t j = 0; j < k; ++j) rows[at(t * k + j)] = r * bin.x(t, j);
    }
    if (const auto err = information_inverse(rows, bin.T, k, {}, {}, 0, H, bin.origins))
        return static_cast<int>(err.code());
    return add_ml_covariance(m_context, utils, outputResults, model, bin.ci, H, k, bin.T,
                             [&] {
                                 // bin.X still holds the centred regressors at this stage, so the
                                 // score rows are converted to the given columns to go with H.
                                 auto G = binary_score_matrix(bin);
                                 if (bin.origins) bin.origins->to_given_columns(G, bin.T, k);
                                 return G;
                             },
                             dset, opt);
}

// Likelihood ratio against a constant-only model, whose log-likelihood L0 follows from the share
// of ones. With T = 100, M = 50 and lnL = -60, L0 is -69.31, chisq 18.63 and rsq 1 - 60 / 69.31 =
// 0.134. With a constant as the sole regressor there is nothing to test.
void VozazovStat_DIZO_discrete::binary_model_chisq(const bin_info& bin, VozazovStat_DIZO_model& model) {
    if (model.ncoeff == 1 && model.ifc) {
        model.chisq = NA;
        model.rsq = 0.0;
        model.adjrsq = NA;
        return;
    }
    std::int64_t m = 0;
    for (double v : bin.y) m += static_cast<std::int64_t>(v);
    const double T = static_cast<double>(bin.T), M = static_cast<double>(m);
    const double L0 = M * std::log(M / T) + (T - M) * std::log((T - M) / T);
    model.chisq = 2.0 * (model.lnL - L0);
    // A negative statistic means the model fits worse than a constant alone. A sample with a
    // single outcome gives 0 * log 0, a NaN, and ends here too.
    if (model.chisq < 0 || !std::isfinite(model.chisq)) {
        model.chisq = model.rsq = model.adjrsq = NA;
    } else {
        model.rsq = 1.0 - model.lnL / L0;
        model.adjrsq = 1.0 - (model.lnL - static_cast<double>(bin.k)) / L0;
    }
}

namespace {
std::vector<double> column_means(const bin_info& bin) {
    std::vector<double> xbar(at(bin.k), 0.0);
    for (std::int64_t t = 0; t < bin.T; ++t)
        for (std::int64_t j = 0; j < bin.k; ++j) xbar[at(j)] += bin.x(t, j);
    for (double& v : xbar) v /= static_cast<double>(bin.T);
    return xbar;
}
}  // namespace

// The change in probability when regressor j goes from 0 to 1 with the others at their means.
// Logit with s = 0 and b = 1 gives 0.731 - 0.5 = 0.231. The link is picked by model.ci, which has
// to be set first.
double VozazovStat_DIZO_discrete::dumslope(const VozazovStat_DIZO_model& model, const std::vector<double>& xbar,
                                           std::int64_t j) const {
    double s = 0.0;
    for (std::size_t i = 0; i < xbar.size(); ++i)
        if (i != at(j)) s += model.coeff[i] * xbar[i];
    const double b = model.coeff[at(j)];
    if (model.ci == CI_LOGIT) return logit(s + b) - logit(s);
    return zoridStat().normal_cdf(s + b) - zoridStat().normal_cdf(s);
}

double VozazovStat_DIZO_discrete::binary_model_fXb(const bin_info& bin) const {
    const auto xbar = column_means(bin);
    double s = 0.0;
    for (std::int64_t i = 0; i < bin.k; ++i) s += bin.theta[at(i)] * xbar[at(i)];
    return bin.ci == CI_LOGIT ? logit_pdf(s) : zoridStat().normal_pdf(s);
}

int VozazovStat_DIZO_discrete::binary_model_add_slopes(VozazovStat_DIZO_model& model, const bin_info& bin) const {
    const auto xbar = column_means(bin);
    double s = 0.0;
    for (std::int64_t i = 0; i < bin.k; ++i) s += model.coeff[at(i)] * xbar[at(i)];
    const double f = bin.ci == CI_LOGIT ? logit_pdf(s) : zoridStat().normal_pdf(s);
    roziv_model_set_double(model, "fXb", f);
    std::vector<double> slopes(at(bin.k));
    std::vector<double> col(at(bin.T));
    for (std::int64_t i = 0; i < bin.k; ++i) {
        // The constant has no slope; it is stored as 0 to keep the positions in step with coeff.
        if (model.list[at(i + 1)] == 0) {
            slopes[at(i)] = 0.0;
            continue;
        }
        for (std::int64_t t = 0; t < bin.T; ++t) col[at(t)] = bin.x(t, i);
        // A 0/1 regressor gets the discrete change, another one the derivative b * f: logit at s =
        // 0 has f = 0.25, so b = 0.8 gives a slope of 0.2.
        slopes[at(i)] = dizo_isdummy(0, bin.T - 1, col) ? dumslope(model, xbar, i) : model.coeff[at(i)] * f;
    }
    return roziv_model_set_data(model, "slopes", std::move(slopes), ITEM_TYPE_DOUBLE_ARRAY);
}

// t runs over the dataset and s over the packed rows of bin, so a masked t is skipped without
// moving s; otherwise the two would fall out of step. Rows outside the fit stay NA in the stored
// series.
void VozazovStat_DIZO_discrete::binary_model_hatvars(VozazovStat_DIZO_model& model, const bin_info& bin,
                                                     std::int32_t opt) const {
    std::vector<std::int64_t> act_pred(4, 0);
    std::vector<double> llt;
    if (!(opt & DC_OPT_E)) llt.assign(at(model.full_n), NA);
    model.yhat.assign(at(model.full_n), NA);
    model.uhat.assign(at(model.full_n), NA);
    const auto& z = zoridStat();
    std::int64_t s = 0;
    for (std::int64_t t = model.t1; t <= model.t2 && s < bin.T; ++t) {
        if (estimator_pieces::masked(model, t)) continue;
        const double xb = bin.Xb[at(s)];
        const int yv = static_cast<int>(bin.y[at(s)]);
        ++s;
        // The cell is 2 * actual + predicted, where predicted is 1 for xb > 0, that is, a
        // probability above one half. y = 1 with xb = -0.3 is counted in cell 2.
        ++act_pred[at(2 * yv + (xb > 0 ? 1 : 0))];
        double p;
        if (bin.ci == CI_LOGIT) {
            p = logit(xb);
            model.yhat[at(t)] = p;
            model.uhat[at(t)] = yv - p;
        } else {
            p = z.normal_cdf(xb);
            model.yhat[at(t)] = p;
            model.uhat[at(t)] = yv == 1 ? z.invmills(-xb) : -z.invmills(xb);
        }
        if (!llt.empty()) llt[at(t)] = yv == 1 ? std::log(p) : std::log(1.0 - p);
    }
    roziv_model_set_data(model, "discrete_act_pred", std::move(act_pred), ITEM_TYPE_INT_ARRAY);
    if (!(opt & DC_OPT_E)) roziv_model_set_data(model, "llt", std::move(llt), ITEM_TYPE_DOUBLE_ARRAY);
}

// T minus the residual sum of squares from regressing a column of ones on the rows. For rows 1,
// -1, 2 with m = 1, b is 2 / 6, the squared residuals sum to 7 / 3 and the result is 2 / 3. If the
// cross product cannot be inverted, *err is set and NA returned.
double ones_regression_stat(const std::vector<double>& rows, std::int64_t T, std::int64_t m, int* err) {
    std::vector<double> EE(at(m * m), 0.0), Ey(at(m), 0.0);
    for (std::int64_t r = 0; r < T; ++r) {
        const double* e = &rows[at(r * m)];
        for (std::int64_t i = 0; i < m; ++i) {
            Ey[at(i)] += e[i];
            for (std::int64_t j = 0; j < m; ++j) EE[at(i * m + j)] += e[i] * e[j];
        }
    }
    if ((*err = static_cast<int>(invert_spd(EE, m).code()))) return NA;
    std::vector<double> b(at(m), 0.0);
    for (std::int64_t i = 0; i < m; ++i)
        for (std::int64_t j = 0; j < m; ++j) b[at(i)] += EE[at(i * m + j)] * Ey[at(j)];
    double ssr = 0.0;
    for (std::int64_t r = 0; r < T; ++r) {
        double fit = 0.0;
        for (std::int64_t j = 0; j < m; ++j) fit += rows[at(r * m + j)] * b[at(j)];
        ssr += (1.0 - fit) * (1.0 - fit);
    }
    return static_cast<double>(T) - ssr;
}

// A score test: under normal errors the generalised residual is uncorrelated with the square and
// the cube of the index. It reads model.uhat, so binary_model_hatvars has to run first. A
// statistic that is not positive is left off the record.
int VozazovStat_DIZO_discrete::binary_probit_normtest(VozazovStat_DIZO_model& model, const bin_info& bin) const {
    const std::int64_t k = bin.k, m = k + 2;
    // The score terms and the two extra moments, regressed on a column of ones.
    std::vector<double> rows(at(bin.T * m));
    std::int64_t s = 0;
    for (std::int64_t t = model.t1; t <= model.t2 && s < bin.T; ++t) {
        if (estimator_pieces::masked(model, t)) continue;
        const double u = model.uhat[at(t)], xb = bin.Xb[at(s)];
        double* e = &rows[at(s * m)];
        for (std::int64_t j = 0; j < k; ++j) e[j] = bin.x(s, j) * u;
        e[k] = u * xb * xb;
        e[k + 1] = u * xb * xb * xb;
        ++s;
    }
    int err = 0;
    const double X2 = ones_regression_stat(rows, s, m, &err);
    if (err) return err;
    if (X2 > 0) {
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.utils = utils;
        modelling.roziv_model_add_normality_test(model, X2);
    }
    return 0;
}

// The order matters: the likelihood refreshes bin.Xb at the final estimates, the covariance and
// the fitted values read it, the normality test reads uhat, and the slopes come after the
// regressors are back in their given form.
int VozazovStat_DIZO_discrete::binary_model_finish(bin_info& bin, VozazovStat_DIZO_model& model,
                                                   const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                                   const estimator_pieces::ParameterOrigins* origins) {
    model.coeff = bin.theta;
    model.lnL = binary_loglik(model.coeff, bin);
    model.ci = bin.ci;
    binary_model_chisq(bin, model);
    model.errcode = binary_variance_matrix(model, bin, dset, opt);
    if (model.errcode == 0) {
        binary_model_hatvars(model, bin, opt);
        // The return code is dropped, so a test that cannot be computed does not fail the model.
        if (bin.ci == CI_PROBIT && !(opt & DC_OPT_X)) binary_probit_normtest(model, bin);
        if (origins) {
            // Coefficients, theta and regressors change over together, because the slopes multiply
            // one by the other. The covariance has already been formed with bin.origins, which is
            // cleared since the data are no longer centred.
            origins->to_given(model.coeff);
            origins->to_given(bin.theta);
            origins->restore_regressors(bin.X, bin.T);
            bin.origins = nullptr;
        }
        if (opt & DC_OPT_P) {
            roziv_model_set_double(model, "fXb", binary_model_fXb(bin));
            model.opt |= DC_OPT_P;
        } else {
            model.errcode = binary_model_add_slopes(model, bin);
        }
    }
    if (model.errcode == 0) {
        mle_criteria(model, 0);
        // An auxiliary fit gets the aux mark in place of a model number, so the counter is left
        // alone.
        if (opt & DC_OPT_A) {
            model.aux = 21;
        } else {
            VozazovStat_DIZO_modelling modelling(m_context);
            model.ID = modelling.model_count_plus();
        }
    }
    return static_cast<int>(model.errcode);
}

// ---- Estimation ------------------------------------------------------------------------------------------------

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::binary_logit(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                               std::int32_t opt) {
    return binary_model(CI_LOGIT, list, dset, opt);
}

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::binary_probit(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                std::int32_t opt) {
    return binary_model(CI_PROBIT, list, dset, opt);
}

// The list is checked and trimmed, perfect predictors are screened out, and OLS settles the rows,
// the regressors and the starting values. The packed data are then centred, fitted by
// Newton-Raphson and completed by binary_model_finish. Failure shows in errcode of the returned
// record.
VozazovStat_DIZO_model VozazovStat_DIZO_discrete::binary_model(std::int64_t ci, const RozivList& inlist,
                                                               VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    VozazovStat_DIZO_model model;
    roziv_model_init(model, &dset);
    std::string& out = *outputResults;
    if (const auto err = check_series_list(inlist, dset)) {
        model.errcode = err.code();
        return model;
    }
    if (inlist.empty() || dizo_isdummy(dset.t1, dset.t2, dset.series(inlist[0])) == 0) {
        out += fmt::sprintf(" %s is not a binary variable \n", inlist.empty() ? std::string() : dset.name(inlist[0]));
        model.errcode = E_DATA;
        return model;
    }
    const std::int64_t t1 = dset.t1, t2 = dset.t2;
    // list_adjust_sample narrows the bounds in dset itself, so they are put back on whichever
    // return is taken.
    struct RestoreSample {
        VozazovStat_DIZO_dataset& d;
        std::int64_t t1, t2;
        ~RestoreSample() {
            d.t1 = t1;
            d.t2 = t2;
        }
    } restore{dset, t1, t2};
    // A copy, because the trimming and the screening may change the list while the caller's stays
    // as given.
    RozivList list = inlist;
    list_adjust_sample(list, dset.t1, dset.t2, dset);
    int err = 0;
    auto mask = classifier_check(list, dset, &err);
    if (err) {
        model.errcode = err;
        return model;
    }
    if (mask) {
        // The mask reaches lsq through the context and not as an argument. It is reset right after
        // the fit, before the error check, so that a later estimate does not inherit it.
        VozazovStat_DIZO_ddset ddset(m_context);
        if (const int e = ddset.copy_to_reference_missmask(*mask)) {
            model.errcode = e;
            return model;
        }
    }
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    model = ols.lsq(list, dset, CI_OLS, LSQ_A);
    m_context.referenceMissmask.reset();
    if (model.errcode) return model;
    // The sample asked for, before the rows without values at its ends were cut off: the heading counts
    // those among the rows left out.
    model.smpl = {t1, t2};

    bin_info bin;
    bin.ci = ci;
    bin.k = model.ncoeff;
    bin.T = model.nobs;
    bin.theta.resize(at(bin.k));
    // The OLS coefficients in units of the residual standard error serve as the start: 0.1 with a
    // sigma of 0.4 becomes 0.25.
    for (std::int64_t i = 0; i < bin.k; ++i) bin.theta[at(i)] = model.coeff[at(i)] / model.sigma;
    bin.y.reserve(at(bin.T));
    bin.X.reserve(at(bin.T * bin.k));
    const auto dep = dset.series(model.list[0]);
    std::int64_t s = 0;
    for (std::int64_t t = model.t1; t <= model.t2 && s < bin.T; ++t) {
        // A yhat of NA marks a row that OLS did not use, so y and X are packed from the rows it
        // fitted.
        if (na(model.yhat[at(t)])) continue;
        bin.y.push_back(dep[at(t)] != 0.0 ? 1.0 : 0.0);
        for (std::int64_t j = 0; j < bin.k; ++j) bin.X.push_back(dset.series(model.list[at(j + 1)])[at(t)]);
        ++s;
    }
    bin.T = s;
    bin.Xb.assign(at(bin.T), 0.0);
    // The fit on the regressors about their means (a year or a timestamp keeps its digits).
    const auto origins = estimator_pieces::ParameterOrigins::about_constant(
        bin.X, bin.T, bin.k, estimator_pieces::ParameterOrigins::constant_position(model.list));
    // The start has to move with the regressors, or theta and X would no longer describe the same
    // index. bin.origins points at a local object and must not outlive this function.
    origins.to_centred(bin.theta);
    bin.origins = &origins;

    bfgs->utilsClass = utils;
    bfgs->outputResults = outputResults;
    CritFunc loglik = [&](std::vector<double>& b) { return binary_loglik(b, bin); };
    // The score and the Hessian ignore the parameter vector they are given and use bin.Xb from the
    // latest loglik call. The criterion therefore has to be evaluated at a point before its
    // derivatives are asked for there.
    GradFunc score = [&](std::vector<double>&, std::vector<double>& g, const CritFunc&) {
        return binary_score(g, bin);
    };
    HessFunc hessian = [&](std::vector<double>&, std::vector<double>& H) {
        return EngineError::fromStored(binary_hessian(H, bin));
    };
    std::int64_t iters = 0;
    // Newton-Raphson moves each coefficient in units of 1 over its regressor's size: its gradient tolerance
    // and its Hessian fix-up then mean the same whatever the units of the regressors.
    const ParameterScaleScope scaled(*bfgs, estimator_pieces::slope_units(bin.X, bin.T, bin.k));
    EngineError fit = bfgs->newton_raphson_max(bin.theta, bin.k, 100, 1.0e-8, 1.0e-7, &iters, 0, loglik, score,
                                               hessian, opt & DC_OPT_V);
    // Newton-Raphson stops once the criterion gains less than 1e-8, which can be a step short of the optimum
    // in the sixth digit: Newton steps go on until the estimates change by less than 1e-8 relative.
    std::int64_t polish = 0;
    if (!fit && !bin.pp_err) fit = bfgs->continue_to_optimum(fit, bin.theta, bin.k, loglik, score, hessian, &polish);
    model.errcode = fit.code();
    // Separation makes loglik return NA; whatever code the optimiser made of that is replaced here
    // by E_NO_CONVERGENCE and a message of its own.
    if (bin.pp_err) {
        model.errcode = E_NO_CONVERGENCE;
        out += "Perfect prediction obtained: no MLE exists\n";
    }
    if (model.errcode == 0) {
        // DC_OPT_C brings DC_OPT_R with it. The return value can be ignored because the same code
        // stays in model.errcode.
        binary_model_finish(bin, model, dset, (opt & DC_OPT_C) ? opt | DC_OPT_R : opt, &origins);
        // A fit that ends in an unusable number is a failure, never a printed model.
        if (model.errcode == 0) {
            bool finite = std::isfinite(model.lnL) && !na(model.lnL);
            for (double b : model.coeff) finite = finite && std::isfinite(b);
            for (double se : model.sderr) finite = finite && std::isfinite(se) && !na(se);
            if (!finite) model.errcode = E_NAN;
        }
    }
    return model;
}

}  // namespace norvatek
