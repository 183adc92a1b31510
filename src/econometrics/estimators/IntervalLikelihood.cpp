// The likelihood of interval regression: row quantities, log-likelihood with its score rows, the analytical
// negative Hessian, the covariance of the estimates, generalized residuals, the conditional-moment test of
// normality and the Wald test of the slopes.

#include <cmath>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/MaximumLikelihoodCovariance.h"
#include "econometrics/estimators/VozazovStat_DIZO_interval.h"
#include "matrix/Matrix.h"

namespace norvatek {

using estimator_pieces::at;

// Builds the working state of one fit; the likelihood, Hessian, residual and test methods below
// read and overwrite this container rather than take rows as arguments. The sample is that of the
// least-squares model: rows where model.uhat is NA are skipped, and X is stored row by row with nx
// columns. list must hold the two bounds and then the regressors that kept a coefficient, in the
// order of model.coeff, since column m is read from list[m + 2].
int_container VozazovStat_DIZO_interval::int_container_new(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                           const VozazovStat_DIZO_model& model) {
    int_container IC;
    IC.lov = list[0];
    IC.hiv = list[1];
    IC.t1 = model.t1;
    IC.t2 = model.t2;
    IC.nobs = model.nobs;
    IC.nx = model.ncoeff;
    IC.k = IC.nx + 1;
    const auto n = at(IC.nobs);
    IC.hi.reserve(n);
    IC.lo.reserve(n);
    IC.obstype.reserve(n);
    IC.X.reserve(n * at(IC.nx));
    const auto lo = dset.series(IC.lov), hi = dset.series(IC.hiv);
    for (std::int64_t t = IC.t1; t <= IC.t2; ++t) {
        if (na(model.uhat[at(t)])) continue;
        const double l = lo[at(t)], h = hi[at(t)];
        IC.lo.push_back(l);
        IC.hi.push_back(h);
        // The order of the tests matters: (NA, 5) is INT_LOW, (3, NA) INT_HIGH, (4, 4) INT_POINT
        // and (2, 6) INT_MID. The type decides which of z0, z1, f0 and f1 mean anything for the
        // row later on.
        IC.obstype.push_back(na(l) ? INT_LOW : na(h) ? INT_HIGH : l == h ? INT_POINT : INT_MID);
        for (std::int64_t m = 0; m < IC.nx; ++m) IC.X.push_back(dset.value(list[at(m + 2)], t));
    }
    // The rows actually read: the least-squares sample is exactly these rows.
    IC.nobs = static_cast<std::int64_t>(IC.lo.size());
    IC.list = {IC.lov, IC.hiv};
    for (std::int64_t m = 1; m <= IC.nx; ++m) IC.list.push_back(model.list[at(m)]);
    // theta starts at the least-squares coefficients with log(sigma) as its last element, index k
    // - 1. Working in the logarithm lets the maximisers take any real step while exp() keeps sigma
    // positive.
    IC.theta.assign(model.coeff.begin(), model.coeff.begin() + IC.nx);
    IC.theta.push_back(std::log(model.sigma));
    for (auto* v : {&IC.ndx, &IC.uhat, &IC.dP, &IC.f0, &IC.f1}) v->assign(at(IC.nobs), 0.0);
    IC.G.assign(at(IC.nobs * IC.k), 0.0);
    IC.g.assign(at(IC.k), 0.0);
    return IC;
}

namespace {
struct RowZ {
    double z0 = 0, z1 = 0;
};
// Standardised distances of the bounds from the fitted mean in IC.ndx, so loglik_prelim must have
// stored ndx for the same theta. With a missing bound the matching z has no meaning, and callers
// pick the usable one by obstype. On a point row z0 equals z1.
RowZ row_z(const int_container& IC, std::int64_t j, double sigma) {
    return {(IC.lo[at(j)] - IC.ndx[at(j)]) / sigma, (IC.hi[at(j)] - IC.ndx[at(j)]) / sigma};
}
}  // namespace

// Refreshes ndx, dP, f0 and f1 for every row at theta, but leaves the scores G and g alone. f0 and
// f1 are normal densities at the bounds divided by the row's probability: with INT_LOW and z1 = 0,
// dP = 0.5 and f1 = 0.3989 / 0.5 = 0.798. The side without a bound keeps 0.
void VozazovStat_DIZO_interval::loglik_prelim(const std::vector<double>& theta, int_container& IC) const {
    const auto& z = zoridStat();
    const double sigma = std::exp(theta[at(IC.k - 1)]);
    for (std::int64_t j = 0; j < IC.nobs; ++j) {
        double xb = 0;
        for (std::int64_t m = 0; m < IC.nx; ++m) xb += IC.x(j, m) * theta[at(m)];
        IC.ndx[at(j)] = xb;
        const auto [z0, z1] = row_z(IC, j, sigma);
        double dP = 0, f0 = 0, f1 = 0;
        switch (IC.obstype[at(j)]) {
            case INT_LOW:
                dP = z.normal_cdf(z1);
                f1 = z.normal_pdf(z1) / dP;
                break;
            case INT_MID:
                dP = z.normal_cdf(z1) - z.normal_cdf(z0);
                f0 = z.normal_pdf(z0) / dP;
                f1 = z.normal_pdf(z1) / dP;
                break;
            case INT_HIGH:
                // The upper tail is asked for directly: 1 - cdf would round to 0 from about z =
                // 8.3 on, and the row would lose its likelihood.
                dP = z.normal_cdf_comp(z0);
                f0 = z.normal_pdf(z0) / dP;
                break;
            default:
                // An exact observation contributes a density, not a probability, so dP may exceed
                // 1 here; dividing by sigma turns the density of z into that of y. f0 and f1 stay
                // 0, and later code must treat points separately.
                dP = z.normal_pdf(z0) / sigma;
                break;
        }
        IC.dP[at(j)] = dP;
        IC.f0[at(j)] = f0;
        IC.f1[at(j)] = f1;
    }
}

// Log-likelihood at theta, with the score rows left in G and their column sums in g. Both belong
// to the last theta passed here, so interval_score and the users of G depend on which point was
// evaluated last.
double VozazovStat_DIZO_interval::interval_loglik(const std::vector<double>& theta, int_container& IC) const {
    const double sigma = std::exp(theta[at(IC.k - 1)]);
    std::fill(IC.g.begin(), IC.g.end(), 0.0);
    loglik_prelim(theta, IC);
    double ll = 0;
    for (std::int64_t j = 0; j < IC.nobs; ++j) {
        const auto [z0, z1] = row_z(IC, j, sigma);
        const double f0 = IC.f0[at(j)], f1 = IC.f1[at(j)];
        // a is the derivative of the row's log-likelihood in its mean and s the one in log(sigma).
        // For a point with z0 = 2 and sigma = 1, a = 2 and s = 2 * 2 - 1 = 3. The chain rule then
        // gives x * a for the slopes.
        double a = 0, s = 0;
        switch (IC.obstype[at(j)]) {
            case INT_LOW: a = -f1 / sigma, s = -z1 * f1; break;
            case INT_MID: a = (f0 - f1) / sigma, s = z0 * f0 - z1 * f1; break;
            case INT_HIGH: a = f0 / sigma, s = z0 * f0; break;
            default: a = z0 / sigma, s = z0 * z0 - 1; break;
        }
        for (std::int64_t m = 0; m < IC.nx; ++m) {
            const double gm = IC.x(j, m) * a;
            IC.G[at(j * IC.k + m)] = gm;
            IC.g[at(m)] += gm;
        }
        IC.G[at(j * IC.k + IC.k - 1)] = s;
        IC.g[at(IC.k - 1)] += s;
        ll += std::log(IC.dP[at(j)]);
    }
    // A row of probability 0 makes the point worse than any other; the maximisers read NA as that.
    return std::isfinite(ll) ? ll : NA;
}

// Copies the gradient that interval_loglik summed; it computes nothing itself. Call
// interval_loglik at the wanted point first, as interval_hessian does not renew g.
int VozazovStat_DIZO_interval::interval_score(std::vector<double>& s, const int_container& IC) {
    for (std::int64_t i = 0; i < IC.k; ++i) s[at(i)] = IC.g[at(i)];
    return 0;
}

namespace {
// Row j's terms of the negative Hessian in (beta, log sigma): q weighs x x' (never negative: each row's
// likelihood is log-concave in its mean), c the cross entry x c, and v the log-sigma entry.
struct RowTerms {
    double q = 0, c = 0, v = 0;
};
// Needs ndx, f0 and f1 from loglik_prelim at the same sigma. Check value: INT_LOW with z1 = 0 and
// sigma = 1 has f1 = 0.798, gb = -0.798, h = 0 and t = 0.798, hence q = 0.637, c = -0.798 and v =
// 0.
RowTerms row_terms(const int_container& IC, std::int64_t j, double sigma) {
    const auto [z0, z1] = row_z(IC, j, sigma);
    const double f0 = IC.f0[at(j)], f1 = IC.f1[at(j)];
    RowTerms r;
    // Points have closed forms and must leave early, because their f0 and f1 are 0 and the general
    // formulas below would give q = 0. With z0 = 2 and sigma = 1 the terms are q = 1, c = 4, v =
    // 8.
    if (IC.obstype[at(j)] == INT_POINT) {
        r.q = 1 / (sigma * sigma);
        r.c = 2 * z0 / sigma;
        r.v = 2 * z0 * z0;
        return r;
    }
    double gb = 0, h = 0, t = 0;
    switch (IC.obstype[at(j)]) {
        case INT_LOW: gb = -f1 / sigma, h = z1 * gb, t = (z1 * z1 - 1) * gb; break;
        case INT_MID:
            gb = (f0 - f1) / sigma;
            h = (z0 * f0 - z1 * f1) / sigma;
            t = (f0 * (z0 * z0 - 1) - f1 * (z1 * z1 - 1)) / sigma;
            break;
        default: gb = f0 / sigma, h = z0 * gb, t = (z0 * z0 - 1) * gb; break;
    }
    r.q = gb * gb - h / sigma;
    r.c = gb * h * sigma - t;
    // The second derivative in log(sigma) is e^2 (e = sigma h, minus the score term) less the third-order
    // terms; e (e + 1) would add the score term once more.
    const double e = sigma * h;
    // The absent bound is left out by type, not by relying on its f being 0: its z comes from a
    // missing value, and 0 times a NaN or an infinity is NaN.
    const double lower = IC.obstype[at(j)] == INT_LOW ? 0.0 : f0 * (z0 * z0 - 1) * z0;
    const double upper = IC.obstype[at(j)] == INT_HIGH ? 0.0 : f1 * (z1 * z1 - 1) * z1;
    r.v = e * e - (lower - upper);
    return r;
}
}  // namespace

// Fills V with the k by k negative Hessian, row by row, log(sigma) last. It reruns loglik_prelim,
// so it may be called at any theta without a likelihood call before it; the row quantities then
// belong to this theta while G and g still belong to the last interval_loglik.
int VozazovStat_DIZO_interval::interval_hessian(const std::vector<double>& theta, std::vector<double>& V,
                                               int_container& IC) const {
    const std::int64_t k = IC.k, nx = IC.nx;
    const double sigma = std::exp(theta[at(k - 1)]);
    loglik_prelim(theta, IC);
    V.assign(at(k * k), 0.0);
    double vss = 0;
    for (std::int64_t j = 0; j < IC.nobs; ++j) {
        const RowTerms r = row_terms(IC, j, sigma);
        vss += r.v;
        for (std::int64_t m = 0; m < nx; ++m) {
            const double xm = IC.x(j, m);
            // Sums go to the upper triangle alone; the loop at the end mirrors them once all rows
            // are in.
            for (std::int64_t mm = m; mm < nx; ++mm) V[at(m * k + mm)] += xm * IC.x(j, mm) * r.q;
            V[at(m * k + k - 1)] += xm * r.c;
        }
    }
    V[at(k * k - 1)] = vss;
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = 0; j < i; ++j) V[at(i * k + j)] = V[at(j * k + i)];
    return 0;
}

std::vector<double> VozazovStat_DIZO_interval::interval_hessian_inverse(const std::vector<double>& theta,
                                                                        int_container& IC, int* err) const {
    // The block of the slopes from the rows sqrt(q) x by orthogonal reduction, log sigma through its
    // complement: nearly collinear regressors keep the digits of their standard errors.
    const std::int64_t k = IC.k, nx = IC.nx;
    const double sigma = std::exp(theta[at(k - 1)]);
    loglik_prelim(theta, IC);
    std::vector<double> rows(at(IC.nobs * nx)), C(at(nx), 0.0), D(1, 0.0), V;
    for (std::int64_t j = 0; j < IC.nobs; ++j) {
        const RowTerms r = row_terms(IC, j, sigma);
        // Rounding can push q slightly below 0 although it cannot be negative in theory; such a
        // row gets weight 0 instead of a NaN that would spoil the whole reduction.
        const double w = r.q > 0 ? std::sqrt(r.q) : 0.0;
        for (std::int64_t m = 0; m < nx; ++m) {
            rows[at(j * nx + m)] = w * IC.x(j, m);
            C[at(m)] += IC.x(j, m) * r.c;
        }
        D[0] += r.v;
    }
    *err = static_cast<int>(information_inverse(rows, IC.nobs, nx, C, D, 1, V, IC.origins).code());
    // On failure the caller gets an empty matrix along with the code, never a partly filled one.
    if (*err) V.clear();
    return V;
}

// Requires that IC.G was filled by interval_loglik at IC.theta. The variance of log(sigma) is read
// out before the trim, which removes it from the model for good.
EngineError VozazovStat_DIZO_interval::intreg_model_add_vcv(VozazovStat_DIZO_model& model, int_container& IC,
                                                            const VozazovStat_DIZO_dataset& dset,
                                                            std::int32_t opt, double* lnsigma_var) {
    const std::int64_t k = IC.k;
    int err = 0;
    const auto Hinv = interval_hessian_inverse(IC.theta, IC, &err);
    if (err) return EngineError::fromStored(err);
    err = add_ml_covariance(m_context, utils, outputResults, model, model.ci, Hinv, k, IC.nobs,
                            [&] {
                                // The copy is made when the callable is invoked, and IC.G itself
                                // stays in the columns of the fit, because cond_moments reads it
                                // afterwards.
                                auto G = IC.G;
                                if (IC.origins) IC.origins->to_given_columns(G, IC.nobs, k);
                                return G;
                            },
                            dset, opt);
    if (err) return EngineError::fromStored(err);
    *lnsigma_var = roziv_model_get_vcv_element(model, k - 1, k - 1, k);
    interval_trim_vcv(model, IC.nx);
    return E_OK;
}

// Keeps the slopes' part of the packed covariance. With nx = 2 the stored upper triangle of the 3
// by 3 matrix has six elements, of which (0,0), (0,1) and (1,1) remain. The result is gathered in
// a separate vector because the old one is read with dimension k until the loop ends.
void VozazovStat_DIZO_interval::interval_trim_vcv(VozazovStat_DIZO_model& model, std::int64_t nx) {
    const std::int64_t k = nx + 1;
    std::vector<double> trimmed;
    trimmed.reserve(at(nx * (nx + 1) / 2));
    for (std::int64_t i = 0; i < nx; ++i)
        for (std::int64_t j = i; j < nx; ++j) trimmed.push_back(roziv_model_get_vcv_element(model, i, j, k));
    model.vcv = std::move(trimmed);
    model.sderr.resize(at(nx));
}

// The residual is the expected error given the interval, sigma times a difference of f's; an
// INT_HIGH row with z0 = 0 and sigma = 2 gets 0.798 * 2 = 1.596. Points get the plain residual.
// f0, f1 and ndx must stem from IC.theta.
void VozazovStat_DIZO_interval::int_compute_gresids(int_container& IC) const {
    const double sigma = std::exp(IC.theta[at(IC.k - 1)]);
    for (std::int64_t j = 0; j < IC.nobs; ++j) {
        const double f0 = IC.f0[at(j)], f1 = IC.f1[at(j)];
        switch (IC.obstype[at(j)]) {
            case INT_LOW: IC.uhat[at(j)] = -f1 * sigma; break;
            case INT_MID: IC.uhat[at(j)] = (f0 - f1) * sigma; break;
            case INT_HIGH: IC.uhat[at(j)] = f0 * sigma; break;
            default: IC.uhat[at(j)] = IC.lo[at(j)] - IC.ndx[at(j)]; break;
        }
    }
}

// Returns nobs rows of k + 2 columns: the score row, then the third moment and the fourth moment
// less 3 of the standardised error given its interval. Under normality both have mean 0 over the
// sample. int_compute_gresids must have run, since points take their error from IC.uhat. An
// INT_HIGH row with z0 = 0 gives m3 = 0.798 * 2 = 1.596 and m4 = 0.
std::vector<double> VozazovStat_DIZO_interval::cond_moments(const int_container& IC, double* sm3, double* sm4) const {
    const std::int64_t k = IC.k, w = k + 2;
    const double sigma = std::exp(IC.theta[at(k - 1)]);
    std::vector<double> M(at(IC.nobs * w), 0.0);
    *sm3 = *sm4 = 0;
    for (std::int64_t j = 0; j < IC.nobs; ++j) {
        const auto [z0, z1] = row_z(IC, j, sigma);
        const double f0 = IC.f0[at(j)], f1 = IC.f1[at(j)];
        double m3 = 0, m4 = 0;
        switch (IC.obstype[at(j)]) {
            case INT_LOW:
                m3 = -f1 * (2 + z1 * z1);
                m4 = -z1 * f1 * (3 + z1 * z1);
                break;
            case INT_MID:
                m3 = f0 * (2 + z0 * z0) - f1 * (2 + z1 * z1);
                m4 = z0 * f0 * (3 + z0 * z0) - z1 * f1 * (3 + z1 * z1);
                break;
            case INT_HIGH:
                m3 = f0 * (2 + z0 * z0);
                m4 = z0 * f0 * (3 + z0 * z0);
                break;
            default: {
                const double u = IC.uhat[at(j)] / sigma;
                m3 = u * u * u;
                m4 = u * u * u * u - 3;
                break;
            }
        }
        for (std::int64_t m = 0; m < k; ++m) M[at(j * w + m)] = IC.G[at(j * k + m)];
        M[at(j * w + k)] = m3;
        M[at(j * w + k + 1)] = m4;
        *sm3 += m3;
        *sm4 += m4;
    }
    return M;
}

// Computes v' (M'M)^-1 v, where v holds the column sums of M. The score sums are taken as 0, which
// holds at the optimum alone, so the test is meaningful after a converged fit. An invertible
// recombination of the score columns leaves the last 2 x 2 block of the inverse unchanged, so
// scores on centred regressors serve as well.
int VozazovStat_DIZO_interval::intreg_normtest(const int_container& IC, double* teststat) const {
    double sm3 = 0, sm4 = 0;
    const auto M = cond_moments(IC, &sm3, &sm4);
    const std::int64_t w = IC.k + 2;
    std::vector<double> A(at(w * w), 0.0);
    for (std::int64_t j = 0; j < IC.nobs; ++j)
        for (std::int64_t a = 0; a < w; ++a)
            for (std::int64_t b = a; b < w; ++b) A[at(a * w + b)] += M[at(j * w + a)] * M[at(j * w + b)];
    for (std::int64_t a = 0; a < w; ++a)
        for (std::int64_t b = 0; b < a; ++b) A[at(a * w + b)] = A[at(b * w + a)];
    // The inverse replaces A. A singular matrix, for instance from fewer rows than the k + 2
    // columns, yields NA and a nonzero code, on which do_interval leaves out the test.
    if (const auto err = invert_spd(A, w)) {
        *teststat = NA;
        return static_cast<int>(err.code());
    }
    // v = (0, ..., 0, sm3, sm4): only the last 2 x 2 block of the inverse counts.
    const double a33 = A[at((w - 2) * w + w - 2)], a34 = A[at((w - 2) * w + w - 1)], a44 = A[at(w * w - 1)];
    *teststat = sm3 * sm3 * a33 + 2 * sm3 * sm4 * a34 + sm4 * sm4 * a44;
    return std::isfinite(*teststat) ? 0 : 36;
}

// Wald statistic b' V^-1 b for all coefficients but the first, so the constant must stand first;
// the caller checks model.ifc. The covariance must already be trimmed to nx, or the packed
// elements would be read at wrong places. With one slope of 2 and variance 0.25 the result is 4 /
// 0.25 = 16.
double VozazovStat_DIZO_interval::chisq_overall_test(const VozazovStat_DIZO_model& model) {
    const std::int64_t nx = model.ncoeff, d = nx - 1;
    if (d < 1 || model.vcv.empty()) return NA;
    std::vector<double> V(at(d * d));
    for (std::int64_t i = 0; i < d; ++i)
        for (std::int64_t j = 0; j < d; ++j) V[at(i * d + j)] = roziv_model_get_vcv_element(model, i + 1, j + 1, nx);
    // V now holds its own inverse, used directly in the quadratic form.
    if (invert_spd(V, d) != 0) return NA;
    double w = 0;
    for (std::int64_t i = 0; i < d; ++i)
        for (std::int64_t j = 0; j < d; ++j) w += model.coeff[at(i + 1)] * V[at(i * d + j)] * model.coeff[at(j + 1)];
    return w;
}

}  // namespace norvatek
