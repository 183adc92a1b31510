// The bivariate probit by maximum likelihood.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DataMatrices.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/MaximumLikelihoodCovariance.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_negbin.h"
#include "matrix/Matrix.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
constexpr double kSqrt2Pi = 2.5066282746310007;
constexpr double k2Pi = 6.283185307179586;

// Standard normal density, about 0.3989 at z = 0. It supplies the marginal density factor in the
// lambda terms of row_quantities.
double phi(double z) { return std::exp(-z * z / 2) / kSqrt2Pi; }

// The quantities of one observation at the current indices.
struct Row {
    // q1 and q2 are the outcome signs (+1 or -1), t and u the signed indices, r the signed
    // correlation, P the probability of the observed pair. v and w are each index standardised
    // conditionally on the other. lambda1, lambda2 and F are the derivatives of log P with respect
    // to t, u and the transformed correlation arho.
    double q1, q2, t, u, r, P, v, w, lambda1, lambda2, F;
};
}  // namespace

// utils is held by shared pointer because bp_do_maxlik hands the same instance to the optimiser
// and biprobit_vcv passes it on to the covariance helpers.
VozazovStat_DIZO_negbin::VozazovStat_DIZO_negbin(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)),
      bfgs(std::make_unique<VozazovStat_DIZO_bfgs>(context)),
      m_context(context) {
    use_context_settings(*utils);
    install_least_squares_vcv();
}

const ZoridStatDistributions& VozazovStat_DIZO_negbin::zoridStat() const { return utils->zoridStat(); }

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::biprobit_model(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                 std::int32_t opt) {
    VozazovStat_DIZO_negbin bp(m_context);
    bp.outputResults = outputResults;
    return bp.biprobit_estimate(list, dset, opt);
}

// ---- Set-up ---------------------------------------------------------------------------------------------------

RozivList VozazovStat_DIZO_negbin::prelim_list(const RozivList& list) {
    // Flattens the two-equation list into one regression list: the separator goes, and a variable
    // keeps only its first position. For example {1, 2, 0, 3, LISTSEP, 0, 4} becomes {1, 2, 0, 3,
    // 4}, so a regressor shared by both equations enters once.
    RozivList out;
    for (std::int64_t v : list)
        if (v != LISTSEP && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
}

// Regresses the first dependent variable on everything else in the list, the second dependent
// variable included. The coefficients are not kept as results: the model supplies the sample range
// t1 to t2 and the residuals whose NA entries mark unusable observations, and it becomes the shell
// that biprobit_fill_model later overwrites.
VozazovStat_DIZO_model VozazovStat_DIZO_negbin::bp_preliminary_ols(const RozivList& list,
                                                                   VozazovStat_DIZO_dataset& dset) {
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    VozazovStat_DIZO_model model = ols.lsq(prelim_list(list), dset, CI_OLS, LSQ_A);
    // A record of regressors dropped here would describe the auxiliary regression, not the probit
    // equations, so it must not travel with the returned model.
    roziv_model_destroy_data_item(model, "droplist");
    if (model.errcode == 0) model.ci = CI_BIPROBIT;
    return model;
}

// Splits the list into the two dependent variables and the regressors of each equation. With {5,
// 6, 0, 7, LISTSEP, 0, 8} the separator is at index 4, so X1list is {0, 7}, X2list is {0, 8}, k1 =
// k2 = 2 and npar = 5. The two dependent variables must come first.
EngineError VozazovStat_DIZO_negbin::bp_base_info(bp_container& bp) {
    const auto n = static_cast<std::int64_t>(bp.list.size());
    bp.depvar1 = bp.list[0];
    bp.depvar2 = bp.list[1];
    const std::int64_t sep = dizo_list_separator_position(bp.list);
    if (sep > 0) {
        bp.X1list.assign(bp.list.begin() + 2, bp.list.begin() + sep);
        bp.X2list.assign(bp.list.begin() + sep + 1, bp.list.end());
    } else {
        // Without a separator both equations use the same regressors.
        bp.X1list.assign(bp.list.begin() + 2, bp.list.end());
        bp.X2list = bp.X1list;
    }
    (void)n;
    bp.k1 = static_cast<std::int64_t>(bp.X1list.size());
    bp.k2 = static_cast<std::int64_t>(bp.X2list.size());
    // The extra parameter is arho, the inverse hyperbolic tangent of the correlation. It occupies
    // the last slot of every parameter vector, score row and Hessian here.
    bp.npar = bp.k1 + bp.k2 + 1;
    return E_OK;
}

// Fits a separate probit to each equation to get starting values for beta and gama, the
// log-likelihood of the independent case, and the mask of observations to leave out. The mask is
// indexed from t1, so entry j refers to observation t1 + j, whereas the residuals are indexed by
// the full dataset position.
EngineError VozazovStat_DIZO_negbin::biprobit_first_pass(bp_container& bp, VozazovStat_DIZO_model& pmod,
                                                         VozazovStat_DIZO_dataset& dset, bool verbose) {
    const std::int64_t T = bp.t2 - bp.t1 + 1;
    RozivList list1{bp.depvar1}, list2{bp.depvar2};
    list1.insert(list1.end(), bp.X1list.begin(), bp.X1list.end());
    list2.insert(list2.end(), bp.X2list.begin(), bp.X2list.end());
    bp.beta.assign(at(bp.k1), 0.0);
    bp.gama.assign(at(bp.k2), 0.0);
    bp.mask.assign(at(T), 0);
    std::int32_t popt = 0x8001;
    if (verbose) {
        *outputResults += "\n";
        popt |= BP_OPT_V;
    }
    VozazovStat_DIZO_ddset ddset(m_context);
    const VozazovStat_DIZO_model* reference = &pmod;
    VozazovStat_DIZO_model first;
    for (int eq = 0; eq < 2; ++eq) {
        // The first probit takes its missing-value pattern from the preliminary regression, the
        // second from the first probit, so exclusions carry forward from one equation to the next.
        ddset.set_reference_missmask_from_model(reference);
        VozazovStat_DIZO_discrete probit(m_context);
        probit.createParameters();
        probit.outputResults = outputResults;
        VozazovStat_DIZO_model m = probit.binary_probit(eq == 0 ? list1 : list2, dset, popt);
        // The reference mask lives in the shared context. Clearing it before the error check keeps
        // it from affecting later estimations even when this probit fails.
        m_context.referenceMissmask.reset();
        if (m.errcode) return EngineError::fromStored(m.errcode);
        if (verbose) {
            m.aux = 23;
            m.outputResults = outputResults;
            PRN prn;
            prn.format = PRN_FORMAT_TXT;
            printmodel(m, dset, 0, &prn);
        }
        // With zero correlation the joint probability factors into the two marginals, so the sum
        // of the two log-likelihoods is the restricted value that the independence test compares
        // against.
        bp.ll0 = eq == 0 ? m.lnL : bp.ll0 + m.lnL;
        auto& coeff = eq == 0 ? bp.beta : bp.gama;
        for (std::size_t i = 0; i < coeff.size(); ++i) coeff[i] = m.coeff[i];
        for (std::int64_t j = 0; j < T; ++j)
            if (at(bp.t1 + j) >= m.uhat.size() || na(m.uhat[at(bp.t1 + j)])) bp.mask[at(j)] = 1;
        // m dies at the end of the iteration, so the model is copied to an outer variable before
        // reference is pointed at it.
        if (eq == 0) {
            first = m;
            reference = &first;
        }
    }
    // Starts the search at zero correlation, the point where the two separate probits are the
    // joint model.
    bp.arho = 0;
    return E_OK;
}

// Packs the unmasked observations into dense arrays and sizes the work space. From here on,
// observation index i counts kept rows only: with mask {0, 1, 0, 0, 1}, nobs is 3 and i = 0, 1, 2
// stand for j = 0, 2, 3. The outcomes are appended, so the container must arrive with s1 and s2
// empty.
EngineError VozazovStat_DIZO_negbin::bp_cont_fill_data(bp_container& bp,
                                                       const VozazovStat_DIZO_dataset& dset) {
    const std::int64_t T = bp.t2 - bp.t1 + 1;
    bp.nobs = T - std::count(bp.mask.begin(), bp.mask.end(), 1);
    if (bp.nobs <= 0) return E_DATA;
    for (std::int64_t j = 0; j < T; ++j) {
        if (bp.mask[at(j)]) continue;
        const std::int64_t t = bp.t1 + j;
        // Only an exact 1 counts as a success; another value, such as 2, is stored as 0.
        bp.s1.push_back(dset.value(bp.depvar1, t) == 1 ? 1 : 0);
        bp.s2.push_back(dset.value(bp.depvar2, t) == 1 ? 1 : 0);
    }
    // The regressors of the kept observations, row by row as the subset matrices hold them.
    std::int64_t err = 0;
    const auto X1 = matrix_data_subset_masked(bp.X1list, dset, bp.t1, bp.t2, bp.mask.data(), &err);
    if (!X1) return EngineError::fromStored(err);
    const auto X2 = matrix_data_subset_masked(bp.X2list, dset, bp.t1, bp.t2, bp.mask.data(), &err);
    if (!X2) return EngineError::fromStored(err);
    bp.reg1 = X1->elements();
    bp.reg2 = X2->elements();
    bp.fitted1.assign(at(bp.nobs), 0.0);
    bp.fitted2.assign(at(bp.nobs), 0.0);
    bp.score.assign(at(bp.nobs * bp.npar), 0.0);
    bp.sscore.assign(at(bp.npar), 0.0);
    return E_OK;
}

// The order matters: the variable lists size the first pass, and the first pass builds the mask
// that decides which rows are packed.
EngineError VozazovStat_DIZO_negbin::bp_container_fill(bp_container& bp, VozazovStat_DIZO_model& pmod,
                                                       VozazovStat_DIZO_dataset& dset, bool verbose) {
    bp.t1 = pmod.t1;
    bp.t2 = pmod.t2;
    if (const auto err = bp_base_info(bp)) return err;
    if (const auto err = biprobit_first_pass(bp, pmod, dset, verbose)) return err;
    return bp_cont_fill_data(bp, dset);
}

// Lays the parameters out as beta, gama, arho, the order that biprob_prelim reads back.
std::vector<double> VozazovStat_DIZO_negbin::make_bp_theta(const bp_container& bp) {
    std::vector<double> theta = bp.beta;
    theta.insert(theta.end(), bp.gama.begin(), bp.gama.end());
    theta.push_back(bp.arho);
    return theta;
}

// ---- Likelihood ---------------------------------------------------------------------------------------------

int VozazovStat_DIZO_negbin::biprob_prelim(const std::vector<double>& theta, bp_container& bp) {
    // Loads a trial parameter vector into the container and recomputes both linear indices. The
    // likelihood and score functions go through here first, so the container reflects the last
    // point evaluated, not necessarily the best one. On failure it returns before writing
    // anything, which leaves the previous point intact.
    const double alpha = theta[at(bp.npar - 1)];
    // At 18 the correlation tanh(alpha) is about 1 - 4.6e-16, only a few representable steps from
    // 1, where the bivariate normal degenerates. Larger magnitudes are refused.
    if (std::fabs(alpha) > 18) return 1;
    std::copy(theta.begin(), theta.begin() + bp.k1, bp.beta.begin());
    std::copy(theta.begin() + bp.k1, theta.begin() + bp.k1 + bp.k2, bp.gama.begin());
    bp.arho = alpha;
    for (std::int64_t i = 0; i < bp.nobs; ++i) {
        double a = 0, b = 0;
        for (std::int64_t j = 0; j < bp.k1; ++j) a += bp.reg1[at(i * bp.k1 + j)] * bp.beta[at(j)];
        for (std::int64_t j = 0; j < bp.k2; ++j) b += bp.reg2[at(i * bp.k2 + j)] * bp.gama[at(j)];
        bp.fitted1[at(i)] = a;
        bp.fitted2[at(i)] = b;
    }
    return 0;
}

namespace {
// Builds the terms shared by the score and Hessian from the indices and arho in the container, so
// biprob_prelim must have run for the wanted parameters. With arho = 0, both indices 0 and both
// outcomes 1, P = 0.25, lambda1 = 0.3989 * 0.5 / 0.25 = 0.798 and F = 1 / (6.283 * 0.25) = 0.637.
Row row_quantities(const bp_container& bp, std::int64_t i, const ZoridStatDistributions& z) {
    Row q{};
    // cosh(arho) equals 1 / sqrt(1 - rho^2), the scale that standardises one index given the
    // other, so no division by 1 - rho^2 is needed.
    const double rho = std::tanh(bp.arho), c = std::cosh(bp.arho);
    q.q1 = bp.s1[at(i)] ? 1.0 : -1.0;
    q.q2 = bp.s2[at(i)] ? 1.0 : -1.0;
    q.t = q.q1 * bp.fitted1[at(i)];
    q.u = q.q2 * bp.fitted2[at(i)];
    // Flipping the sign of one variable flips the correlation, so one call to the bivariate
    // distribution covers all four outcome pairs. For outcomes (1, 0) it evaluates P at (-rho, a,
    // -b).
    q.r = q.q1 * q.q2 * rho;
    q.P = z.bvnorm_cdf(q.r, q.t, q.u);
    q.v = c * (q.u - q.r * q.t);
    q.w = c * (q.t - q.r * q.u);
    q.lambda1 = phi(q.t) * z.normal_cdf(q.v) / q.P;
    q.lambda2 = phi(q.u) * z.normal_cdf(q.w) / q.P;
    // The bivariate density carries a factor c and the derivative of tanh(arho) is 1 / c^2, which
    // together leave the single c in the denominator.
    q.F = q.q1 * q.q2 * std::exp(-(q.v * q.v + q.t * q.t) / 2) / (k2Pi * c * q.P);
    return q;
}
}  // namespace

// Sums the log probability of each observed outcome pair and records the total in bp.ll. An arho
// out of range gives NA and leaves bp.ll as it was.
double VozazovStat_DIZO_negbin::biprob_loglik(const std::vector<double>& theta, bp_container& bp) const {
    if (biprob_prelim(theta, bp) != 0) return NA;
    double ll = 0;
    const double rho = std::tanh(bp.arho);
    for (std::int64_t i = 0; i < bp.nobs; ++i) {
        const double q1 = bp.s1[at(i)] ? 1.0 : -1.0, q2 = bp.s2[at(i)] ? 1.0 : -1.0;
        const double P = zoridStat().bvnorm_cdf(q1 * q2 * rho, q1 * bp.fitted1[at(i)], q2 * bp.fitted2[at(i)]);
        ll += std::log(P);
    }
    // A probability that underflows to 0 makes the sum minus infinity; this and NaN are both
    // turned into NA.
    bp.ll = std::isfinite(ll) ? ll : NA;
    return bp.ll;
}

// Fills bp.score with one row of npar derivatives per observation and bp.sscore with their column
// sums. g may be null when the caller wants only the container's copy, as the Hessian and
// covariance code do.
EngineError VozazovStat_DIZO_negbin::biprob_score(const std::vector<double>& theta, std::vector<double>* g,
                                                  bp_container& bp) const {
    if (const int err = biprob_prelim(theta, bp)) return EngineError::fromStored(err);
    const std::int64_t np = bp.npar;
    std::fill(bp.sscore.begin(), bp.sscore.end(), 0.0);
    for (std::int64_t i = 0; i < bp.nobs; ++i) {
        const Row q = row_quantities(bp, i, zoridStat());
        double* row = &bp.score[at(i * np)];
        // The chain rule through t = q1 * index brings in the sign q1 and the regressor.
        for (std::int64_t j = 0; j < bp.k1; ++j) row[j] = q.q1 * q.lambda1 * bp.reg1[at(i * bp.k1 + j)];
        for (std::int64_t j = 0; j < bp.k2; ++j) row[bp.k1 + j] = q.q2 * q.lambda2 * bp.reg2[at(i * bp.k2 + j)];
        row[np - 1] = q.F;
        for (std::int64_t j = 0; j < np; ++j) bp.sscore[at(j)] += row[j];
    }
    if (g && np > 0)
        for (std::int64_t j = 0; j < np; ++j) (*g)[at(j)] = bp.sscore[at(j)];
    return E_OK;
}

// Computes the negative of the log-likelihood's second derivative matrix. For each observation
// that is the outer product of its score row minus the second derivative of P divided by P; the
// first loop adds the former and the blocks H11 to H23 and d collect the latter. The negated form
// is what biprobit_hessian_inverse needs, as it inverts H as a positive definite matrix.
EngineError VozazovStat_DIZO_negbin::biprobit_hessian(const std::vector<double>& theta,
                                                      std::vector<double>& H, bp_container& bp) const {
    if (const auto err = biprob_score(theta, nullptr, bp)) return err;
    const std::int64_t np = bp.npar, k1 = bp.k1, k2 = bp.k2, a = np - 1;
    H.assign(at(np * np), 0.0);
    for (std::int64_t i = 0; i < bp.nobs; ++i)
        for (std::int64_t j = 0; j < np; ++j)
            for (std::int64_t l = 0; l < np; ++l) H[at(j * np + l)] += bp.score[at(i * np + j)] * bp.score[at(i * np + l)];
    const double c = std::cosh(bp.arho), s = std::sinh(bp.arho);
    std::vector<double> H11(at(k1 * k1), 0.0), H12(at(k1 * k2), 0.0), H13(at(k1), 0.0), H22(at(k2 * k2), 0.0),
        H23(at(k2), 0.0);
    double d = 0;
    for (std::int64_t i = 0; i < bp.nobs; ++i) {
        const Row q = row_quantities(bp, i, zoridStat());
        const double* x1 = &bp.reg1[at(i * k1)];
        const double* x2 = &bp.reg2[at(i * k2)];
        // The c * s * F part comes from differentiating the conditional probability inside lambda;
        // it vanishes at zero correlation, leaving -t * lambda1 and -u * lambda2.
        const double f11 = -(q.t * q.lambda1 + c * s * q.F), f22 = -(q.u * q.lambda2 + c * s * q.F);
        for (std::int64_t j = 0; j < k1; ++j) {
            for (std::int64_t l = 0; l < k1; ++l) H11[at(j * k1 + l)] += f11 * x1[j] * x1[l];
            for (std::int64_t l = 0; l < k2; ++l) H12[at(j * k2 + l)] += c * c * q.F * x1[j] * x2[l];
            H13[at(j)] += -q.q1 * c * q.w * q.F * x1[j];
        }
        for (std::int64_t j = 0; j < k2; ++j) {
            for (std::int64_t l = 0; l < k2; ++l) H22[at(j * k2 + l)] += f22 * x2[j] * x2[l];
            H23[at(j)] += -q.q2 * c * q.v * q.F * x2[j];
        }
        // Second derivative with respect to arho over P, equal to F * (q1 * q2 * v * w -
        // tanh(arho)).
        d += (q.q1 * q.q2 * c * q.v * q.w - s) * q.F / c;
    }
    for (std::int64_t j = 0; j < k1; ++j) {
        for (std::int64_t l = 0; l < k1; ++l) H[at(j * np + l)] -= H11[at(j * k1 + l)];
        for (std::int64_t l = 0; l < k2; ++l) {
            H[at(j * np + k1 + l)] -= H12[at(j * k2 + l)];
            // Cross blocks are accumulated once and written to both triangles so that H stays
            // symmetric. With k1 = 2 and k2 = 3, H12 fills rows 0 to 1 and columns 2 to 4, and its
            // mirror image the reverse.
            H[at((k1 + l) * np + j)] -= H12[at(j * k2 + l)];
        }
        H[at(j * np + a)] -= H13[at(j)];
        H[at(a * np + j)] -= H13[at(j)];
    }
    for (std::int64_t j = 0; j < k2; ++j) {
        for (std::int64_t l = 0; l < k2; ++l) H[at((k1 + j) * np + k1 + l)] -= H22[at(j * k2 + l)];
        H[at((k1 + j) * np + a)] -= H23[at(j)];
        H[at(a * np + k1 + j)] -= H23[at(j)];
    }
    H[at(a * np + a)] -= d;
    return E_OK;
}

std::vector<double> VozazovStat_DIZO_negbin::biprobit_hessian_inverse(const std::vector<double>& theta,
                                                                      bp_container& bp, int* err) const {
    std::vector<double> H;
    *err = static_cast<int>(biprobit_hessian(theta, H, bp).code());
    if (*err == 0) *err = static_cast<int>(invert_spd(H, bp.npar).code());
    // A failure in either step yields an empty vector, so a partly processed matrix never reaches
    // the caller.
    if (*err) H.clear();
    return H;
}

// ---- Estimation -----------------------------------------------------------------------------------------------

EngineError VozazovStat_DIZO_negbin::bp_do_maxlik(bp_container& bp, std::int32_t opt) {
    std::vector<double> theta = make_bp_theta(bp);
    bfgs->utilsClass = utils;
    bfgs->outputResults = outputResults;
    CritFunc loglik = [&](std::vector<double>& b) { return biprob_loglik(b, bp); };
    GradFunc score = [&](std::vector<double>& b, std::vector<double>& g, const CritFunc&) {
        return biprob_score(b, &g, bp);
    };
    HessFunc hessian = [&](std::vector<double>& b, std::vector<double>& H) {
        return biprobit_hessian(b, H, bp);
    };
    EngineError err;
    if (optM == 1) {
        std::int64_t fn = 0, gr = 0;
        err = bfgs->BFGS_max(theta, bp.npar, 1000, 1e-6, &fn, &gr, loglik, 0, score, nullptr, opt & BP_OPT_V);
    } else {
        std::int64_t iters = 0;
        err = bfgs->newton_raphson_max(theta, bp.npar, 1000, 1e-6, 1e-5, &iters, 0, loglik, score, hessian, opt);
    }
    // The container holds the values at the final point.
    if (!err && na(biprob_loglik(theta, bp))) err = E_NAN;
    return err;
}

// Attaches the covariance matrix at the parameters held in the container. With BP_OPT_G it rests
// on the outer product of the score rows alone and no Hessian is computed; otherwise the inverse
// Hessian and the scores go to the general maximum likelihood helper.
EngineError VozazovStat_DIZO_negbin::biprobit_vcv(VozazovStat_DIZO_model& pmod, bp_container& bp,
                                                  const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    const std::vector<double> theta = make_bp_theta(bp);
    if (const auto err = biprob_score(theta, nullptr, bp)) return err;
    const std::int64_t np = bp.npar;
    if (opt & BP_OPT_G) {
        Matrix G(static_cast<long>(bp.nobs), static_cast<long>(np));
        for (std::int64_t i = 0; i < bp.nobs; ++i)
            for (std::int64_t j = 0; j < np; ++j) G.set(static_cast<long>(i), static_cast<long>(j), bp.score[at(i * np + j)]);
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.utils = utils;
        return modelling.roziv_model_add_OPG_vcv(pmod, G);
    }
    int err = 0;
    const auto Hinv = biprobit_hessian_inverse(theta, bp, &err);
    if (err) return EngineError::fromStored(err);
    return EngineError::fromStored(add_ml_covariance(
        m_context, utils, outputResults, pmod, CI_BIPROBIT, Hinv, np, bp.nobs, [&] { return bp.score; }, dset,
        opt));
}

// Stores two matrices with one row per observation from t1 to t2. bp_uhat holds the derivatives of
// the log-likelihood with respect to each equation's index; bp_yhat holds either the two indices
// (BP_OPT_X) or the four joint probabilities.
int VozazovStat_DIZO_negbin::bp_add_hat_matrices(VozazovStat_DIZO_model& pmod, bp_container& bp,
                                                 std::int32_t opt) const {
    const std::int64_t T = bp.t2 - bp.t1 + 1;
    const bool indices = opt & BP_OPT_X;
    auto uh = std::make_shared<Matrix>(static_cast<long>(T), 2L, std::nan(""));
    auto yh = std::make_shared<Matrix>(static_cast<long>(T), indices ? 2L : 4L, std::nan(""));
    const double rho = std::tanh(bp.arho);
    const auto& z = zoridStat();
    // Rows without a used observation (a residual of NA, or left out by a single-equation probit) stay NaN.
    for (std::int64_t j = 0, i = 0; j < T; ++j) {
        if (bp.mask[at(j)]) continue;
        const std::int64_t t = bp.t1 + j;
        // pmod.uhat still holds the residuals of the preliminary regression, since
        // biprobit_fill_model does not replace them.
        const bool used = at(t) < pmod.uhat.size() && !na(pmod.uhat[at(t)]);
        if (used) {
            const double a = bp.fitted1[at(i)], b = bp.fitted2[at(i)];
            const long r = static_cast<long>(j);
            if (indices) {
                yh->set(r, 0, a);
                yh->set(r, 1, b);
            } else {
                // Columns are the probabilities of outcomes (1,1), (1,0), (0,1) and (0,0), which
                // sum to 1 across the row. With zero indices and zero correlation each is 0.25.
                yh->set(r, 0, z.bvnorm_cdf(rho, a, b));
                yh->set(r, 1, z.bvnorm_cdf(-rho, a, -b));
                yh->set(r, 2, z.bvnorm_cdf(-rho, -a, b));
                yh->set(r, 3, z.bvnorm_cdf(rho, -a, -b));
            }
            const Row q = row_quantities(bp, i, z);
            uh->set(r, 0, q.q1 * q.lambda1);
            uh->set(r, 1, q.q2 * q.lambda2);
        }
        // Advances for each unmasked row, used or not, because the fitted arrays are packed by the
        // mask alone. Skipping it for an unused row would shift the values of the rows after it.
        ++i;
    }
    roziv_model_set_matrix_as_data(pmod, "bp_uhat", uh);
    roziv_model_set_matrix_as_data(pmod, "bp_yhat", yh);
    return 0;
}

// Likelihood ratio test of zero correlation, with one degree of freedom for the single restriction
// arho = 0. Log-likelihoods of -100 joint and -103 separate give LR = 6 and a p-value of about
// 0.014.
int VozazovStat_DIZO_negbin::add_indep_LR_test(VozazovStat_DIZO_model& pmod, double LR) const {
    ModelTest_ test = model_test_new(23);
    test.teststat = 7;
    test.dfn = 1;
    test.value = LR;
    test.pvalue = zoridStat().chisq_cdf_comp(1.0, LR);
    maybe_add_test_to_model(pmod, test);
    return 0;
}

// Turns the preliminary regression model into the bivariate probit result, reading the final point
// from the container. It must follow a successful bp_do_maxlik; an error from the covariance step
// ends it before the fitted matrices and the test are added.
EngineError VozazovStat_DIZO_negbin::biprobit_fill_model(VozazovStat_DIZO_model& pmod, bp_container& bp,
                                                         const VozazovStat_DIZO_dataset& dset,
                                                         std::int32_t opt) {
    const std::int64_t k = bp.k1 + bp.k2;
    // Only the regression coefficients are counted; the correlation is reported through pmod.rho,
    // although sderr below has room for npar entries.
    pmod.ncoeff = k;
    roziv_model_allocate_param_names(pmod, k);
    std::vector<double> b(at(k));
    for (std::int64_t i = 0; i < bp.k1; ++i) {
        roziv_model_set_param_name(pmod, i, dset.name(bp.X1list[at(i)]).c_str());
        b[at(i)] = bp.beta[at(i)];
    }
    for (std::int64_t i = 0; i < bp.k2; ++i) {
        roziv_model_set_param_name(pmod, bp.k1 + i, dset.name(bp.X2list[at(i)]).c_str());
        b[at(bp.k1 + i)] = bp.gama[at(i)];
    }
    roziv_model_write_coeffs(pmod, b, k);
    pmod.sderr.assign(at(bp.npar), NA);
    // These statistics belong to the linear regression and have no meaning for this model, so they
    // are blanked.
    pmod.adjrsq = pmod.rsq = pmod.sdy = pmod.ybar = pmod.sigma = pmod.fstt = NA;
    pmod.yhat.clear();
    pmod.lnL = bp.ll;
    mle_criteria(pmod, 1);
    pmod.rho = std::tanh(bp.arho);
    pmod.list = bp.list;
    pmod.t1 = bp.t1;
    pmod.t2 = bp.t2;
    pmod.nobs = bp.nobs;
    // The second equation's coefficients begin at position k1, where its dependent variable's name
    // serves as the heading.
    roziv_model_set_coeff_separator(pmod, dset.name(bp.depvar2).c_str(), bp.k1);
    if (const auto err = biprobit_vcv(pmod, bp, dset, opt)) return err;
    if (const int err = bp_add_hat_matrices(pmod, bp, opt)) return EngineError::fromStored(err);
    return EngineError::fromStored(add_indep_LR_test(pmod, 2 * (bp.ll - bp.ll0)));
}

// Runs the whole estimation: list check, preliminary regression, container set-up, maximisation,
// then filling the model. Each stage relies on the one before, and the first failure is returned
// in errcode.
VozazovStat_DIZO_model VozazovStat_DIZO_negbin::biprobit_estimate(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                                  std::int32_t opt) {
    const bool sep = dizo_list_separator_position(list) > 0;
    // The shortest lists are two dependent variables and one shared regressor (3 entries), or two
    // dependent variables, one regressor, the separator and one regressor (5 entries).
    if (list.size() < 3 || (sep && list.size() < 5)) {
        VozazovStat_DIZO_model model;
        roziv_model_init(model, nullptr);
        model.errcode = E_ARGS;
        return model;
    }
    bp_container bp;
    bp.list = list;
    VozazovStat_DIZO_model model = bp_preliminary_ols(list, dset);
    if (model.errcode) return model;
    model.errcode = bp_container_fill(bp, model, dset, (opt & BP_OPT_V) != 0).code();
    if (model.errcode) return model;
    // BP_OPT_C implies BP_OPT_R; setting it here lets both the optimiser and the covariance step
    // see the combined options.
    if (opt & BP_OPT_C) opt |= BP_OPT_R;
    model.errcode = bp_do_maxlik(bp, opt).code();
    if (model.errcode == 0) model.errcode = biprobit_fill_model(model, bp, dset, opt).code();
    return model;
}

}  // namespace norvatek
