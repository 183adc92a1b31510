// Robust coefficient covariances: HAC (Bartlett, Parzen, quadratic spectral kernels), HC0-HC3, cluster-
// robust, and the jackknife of the Cholesky route. The scores are formed from the residuals of the
// estimated observations, row for row with the regressor matrix, and X' diag(d) X is summed row by row
// over blocks of the regressors, never through a T x T matrix.

#include <cmath>
#include <numbers>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_qrregress.h"
#include "matrix/Matrix.h"

namespace norvatek {

using namespace estimator_pieces;

namespace {
// A B A' for the k x k A (a Matrix) and the row-major B.
Matrix diagonalSandwich(const Matrix& A, const std::vector<double>& B, std::int64_t k) {
    // AB holds A B row by row, so B needs at least k * k entries in the same row-major order.
    std::vector<double> AB(at(k * k), 0.0);
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t m = 0; m < k; ++m) {
            const double a = A.get(static_cast<long>(i), static_cast<long>(m));
            for (std::int64_t j = 0; j < k; ++j) AB[at(i * k + j)] += a * B[at(m * k + j)];
        }
    Matrix C(static_cast<long>(k), static_cast<long>(k), 0.0);
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = 0; j < k; ++j) {
            double s = 0;
            // Reading A(j, m) instead of A(m, j) multiplies by the transpose, so A need not be
            // symmetric. The HC route relies on this: it passes R^-1 and gets R^-1 B R^-T. For the
            // symmetric (X'X)^-1 it makes no difference.
            for (std::int64_t m = 0; m < k; ++m) s += AB[at(i * k + m)] * A.get(static_cast<long>(j), static_cast<long>(m));
            C.set(static_cast<long>(i), static_cast<long>(j), s);
        }
    return C;
}
}  // namespace

// ---- HAC ---------------------------------------------------------------------------------------------------------

double VozazovStat_DIZO_qrregress::hac_weight(std::int64_t kern, std::int64_t h, std::int64_t i) {
    // Dividing by h + 1 keeps the weight of the last lag above zero: with h = 3 the Bartlett
    // weights at lags 1, 2 and 3 are 0.75, 0.5 and 0.25.
    const double a = std::fabs(static_cast<double>(i)) / static_cast<double>(h + 1);
    // The two Parzen pieces meet at a = 0.5, where both give 0.25. With h = 3 the weights at lags
    // 1, 2 and 3 are 0.71875, 0.25 and 0.03125. A kern other than 1 falls through to Bartlett.
    if (kern == 1) return a <= 0.5 ? 1.0 - 6.0 * a * a + 6.0 * a * a * a : 2.0 * std::pow(1.0 - a, 3);
    return 1.0 - a;
}

// Lag 0 would be 0/0 here, so the caller has to give it weight 1 itself, as HAC_XOX does. There is
// no cut-off lag: at i = bt the weight is still about 0.138, and further out it swings around
// zero.
double VozazovStat_DIZO_qrregress::qs_hac_weight(double bt, std::int64_t i) {
    const double d = static_cast<double>(i) / bt;
    const double m = 6.0 * std::numbers::pi * d / 5.0;
    return 25.0 / (12.0 * std::numbers::pi * std::numbers::pi * d * d) * (std::sin(m) / m - std::cos(m));
}

// A user lag counts only from 0 to T - 3; a negative or larger one falls back to the rule based on
// the sample size.
std::int64_t VozazovStat_DIZO_qrregress::get_hac_lag(std::int64_t T) const {
    const auto& r = utils->state->ropts;
    if (r.user_lag >= 0 && r.user_lag < T - 2) return r.user_lag;
    const double t = static_cast<double>(T);
    // The cast drops the fraction. For T = 100 the first rule gives 4, and the second gives 0.75 *
    // 4.64 = 3.48, so 3.
    return static_cast<std::int64_t>(r.auto_lag == 1 ? 4.0 * std::pow(t / 100.0, 2.0 / 9.0) : 0.75 * std::cbrt(t));
}

bool VozazovStat_DIZO_qrregress::data_based_hac_bandwidth() const {
    const auto& s = *utils->state;
    // Only a user lag of exactly -1 leaves room for a data-based choice, so an explicit lag wins
    // over both auto_lag and the flag.
    return s.ropts.user_lag == -1 && (s.ropts.auto_lag == 2 || (s.flags & 0x40));
}

// Plug-in bandwidth: the autocovariances of the row sums of f (T rows, m columns) give a ratio s /
// s0, which is scaled by a kernel constant and a power of T. The real-valued result goes to bt and
// its whole part to h.
int VozazovStat_DIZO_qrregress::newey_west_bandwidth(std::span<const double> f, std::int64_t T, std::int64_t m,
                                                     std::int64_t kern, std::int64_t* h, double* bt) const {
    // The exponent sets how many autocovariances feed the ratio. For T = 100, n is 2 for Bartlett
    // (2.78), 2 for Parzen (2.09) and 1 for quadratic spectral (1.45).
    const double e = kern == 0 ? 2.0 / 9.0 : kern == 1 ? 0.16 : 0.08;
    const auto n = static_cast<std::int64_t>(std::pow(static_cast<double>(T), e));
    std::vector<double> fbar(at(T), 0.0), sigma(at(n + 1), 0.0);
    for (std::int64_t t = 0; t < T; ++t)
        for (std::int64_t j = 0; j < m; ++j) fbar[at(t)] += f[at(t * m + j)];
    for (std::int64_t j = 0; j <= n; ++j) {
        // The sum for lag j has T - j terms, yet it is divided by T below at every lag, the usual
        // choice that damps the distant autocovariances.
        for (std::int64_t t = j; t < T; ++t) sigma[at(j)] += fbar[at(t)] * fbar[at(t - j)];
        sigma[at(j)] /= static_cast<double>(T);
    }
    double s0 = sigma[0], s = 0;
    for (std::int64_t i = 1; i <= n; ++i) {
        s0 += 2.0 * sigma[at(i)];
        // Bartlett weights the autocovariances by the lag, the other kernels by its square. This
        // matches the 1, 2, 2 in v, so the two must change together.
        s += (kern == 0 ? 2.0 * static_cast<double>(i) : 2.0 * static_cast<double>(i * i)) * sigma[at(i)];
    }
    const double v[] = {1, 2, 2}, g[] = {1.4117, 2.6614, 1.3221};
    const auto kk = static_cast<std::size_t>(std::clamp<std::int64_t>(kern, 0, 2));
    // q is 1/3 for Bartlett and 1/5 for the other two. With s / s0 = 1 and T = 1000, Bartlett
    // gives 1.4117 * 10 = 14.117, hence h = 14. Squaring the ratio makes its sign irrelevant and
    // keeps the base of the power non-negative.
    const double q = 1.0 / (2.0 * v[kk] + 1.0);
    *bt = g[kk] * std::pow((s / s0) * (s / s0), q) * std::pow(static_cast<double>(T), q);
    *h = static_cast<std::int64_t>(std::floor(*bt));
    return 0;
}

// Builds the k x k middle matrix of the sandwich, S = G0 + sum of w(j) (Gj + Gj'), where Gj sums
// the products of scores j rows apart. X is row-major with one row for each entry of u. On an
// error the result is empty and vi is not filled in, so test err first.
std::vector<double> VozazovStat_DIZO_qrregress::HAC_XOX(std::span<const double> u, std::span<const double> X,
                                                        std::int64_t k, VCVInfo_* vi, int* err) {
    const auto T = static_cast<std::int64_t>(u.size());
    const std::int64_t kern = utils->libset_get_int("hac_kernel");
    std::int64_t p = 0;
    double bt = NA;
    if (data_based_hac_bandwidth()) {
        // The bandwidth is chosen from the residuals alone, passed as a single column, not from
        // the k score columns.
        if (const int e = newey_west_bandwidth(u, T, 1, kern, &p, &bt); e != 0) {
            *err = e;
            return {};
        }
    } else if (kern == 2) {
        // With a fixed quadratic spectral bandwidth each lag up to T - 1 enters, because that
        // kernel has no lag at which it stops.
        bt = utils->libset_get_double("qs_bandwidth");
        p = T - 1;
    } else {
        p = get_hac_lag(T);
    }
    std::vector<double> S(at(k * k), 0.0), G(at(k * k));
    // The test j < T matters because p can come from a bandwidth formula that is not bounded by
    // the sample length.
    for (std::int64_t j = 0; j <= p && j < T; ++j) {
        std::fill(G.begin(), G.end(), 0.0);
        for (std::int64_t t = j; t < T; ++t) {
            // The product of the two residuals is taken once per pair of rows and then spread over
            // the k x k regressor products.
            const double uu = u[at(t)] * u[at(t - j)];
            for (std::int64_t a = 0; a < k; ++a) {
                const double xa = X[at(t * k + a)] * uu;
                for (std::int64_t b = 0; b < k; ++b) G[at(a * k + b)] += xa * X[at((t - j) * k + b)];
            }
        }
        double w = 1.0;
        // Lag 0 keeps w = 1 and never reaches the weight functions.
        if (j > 0) w = kern == 2 ? qs_hac_weight(bt, j) : hac_weight(kern, p, j);
        // Gj alone is not symmetric. Adding its transpose for j > 0 counts the leads as well as
        // the lags and keeps S symmetric, while G0 is symmetric already and goes in once.
        for (std::int64_t a = 0; a < k; ++a)
            for (std::int64_t b = 0; b < k; ++b)
                S[at(a * k + b)] += j > 0 ? w * (G[at(a * k + b)] + G[at(b * k + a)]) : G[at(a * k + b)];
    }
    vi->vmaj = 2;
    vi->vmin = kern;
    vi->flags = 0;
    // A quadratic spectral result is described by its bandwidth and the others by their lag order;
    // the unused one of the two is set to 0 or NA.
    vi->order = kern == 2 ? 0 : p;
    vi->bw = kern == 2 ? bt : NA;
    return S;
}

EngineError VozazovStat_DIZO_qrregress::qr_make_hac(VozazovStat_DIZO_model& model,
                                                    const VozazovStat_DIZO_dataset& dset,
                                                    const Matrix& XTXi) {
    const auto X = make_data_X(model, dset);
    const auto u = estimated_residuals(model, dset);
    VCVInfo_ vi;
    int err = 0;
    const auto S = HAC_XOX(u, X, model.ncoeff, &vi, &err);
    if (err != 0) return EngineError::fromStored(err);
    const Matrix V = diagonalSandwich(XTXi, S, model.ncoeff);
    if (const auto verr = qr_make_vcv(model, V, 1)) return verr;

    // The kernel details are recorded only after qr_make_vcv has succeeded, so they are not
    // attached to a model whose matrix could not be stored.
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.roziv_model_set_full_vcv_info(model, vi.vmaj, vi.vmin, vi.order, vi.flags, vi.bw);
    return E_OK;
}

// Removes first-order autocorrelation: a is the slope of u(t) on u(t - 1) without a constant, and
// the result is u(t) - a u(t - 1). For u = 1, 2, 3 the slope 8/5 is cut to 0.97, leaving 1.03 and
// 1.06.
std::vector<double> VozazovStat_DIZO_qrregress::prewhiten_uhat(std::span<const double> u, std::int64_t T,
                                                               double* pa) {
    double num = 0, den = 0;
    for (std::int64_t t = 1; t < T; ++t) {
        num += u[at(t)] * u[at(t - 1)];
        den += u[at(t - 1)] * u[at(t - 1)];
    }
    double a = num / den;
    // The limit keeps 1 / (1 - a) below about 34, which would otherwise grow without bound as a
    // nears 1.
    if (std::fabs(a) > 0.97) a = a < 0 ? -0.97 : 0.97;
    // The first entry stays NA because it has no predecessor, so users of the result must start at
    // t = 1.
    std::vector<double> w(at(T), NA);
    for (std::int64_t t = 1; t < T; ++t) w[at(t)] = u[at(t)] - a * u[at(t - 1)];
    if (pa) *pa = a;
    return w;
}

// ---- Heteroskedasticity-consistent --------------------------------------------------------------------------------

EngineError VozazovStat_DIZO_qrregress::qr_make_hccme(VozazovStat_DIZO_model& model,
                                                      const VozazovStat_DIZO_dataset& dset, const Matrix& Q,
                                                      const Matrix& Rinv) {
    // The first entry of the list is not a regressor, hence the - 1.
    const std::int64_t T = model.nobs, k = static_cast<std::int64_t>(model.list.size()) - 1;
    auto d = estimated_residuals(model, dset);
    // Row t of Q is paired with entry t of d below, so the counts have to agree before any of them
    // is used.
    if (static_cast<std::int64_t>(d.size()) != T || model.ncoeff != k) return E_FAILED;
    for (auto& e : d) e *= e;
    const std::int64_t hc = utils->libset_get_int("hc_version");
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.roziv_model_set_vcv_info(model, 1, hc);
    for (std::int64_t t = 0; t < T; ++t) {
        if (hc == 1) {
            // HC1 scales by the degrees of freedom: T = 50 and k = 2 give 50/48. HC0 leaves the
            // squared residuals as they are.
            d[at(t)] *= static_cast<double>(T) / static_cast<double>(T - k);
        } else if (hc >= 2) {
            double h = 0;
            // The squared length of row t of Q is the leverage of observation t, the diagonal of
            // the hat matrix Q Q', so no inverse is needed here.
            for (std::int64_t i = 0; i < k; ++i) h += Q.get(static_cast<long>(t), static_cast<long>(i)) *
                                                      Q.get(static_cast<long>(t), static_cast<long>(i));
            // A leverage of 1 (an observation fitted exactly by its own dummy) keeps its plain residual.
            if (std::fabs(h - 1.0) < kEpsilon) continue;
            // With a squared residual of 4 and h = 0.2, HC2 gives 4 / 0.8 = 5 and HC3 gives 4 /
            // 0.64 = 6.25. Values of hc above 3 are treated as HC3.
            d[at(t)] /= hc == 2 ? 1.0 - h : (1.0 - h) * (1.0 - h);
        }
    }
    // (X'X)^-1 X' diag(d) X (X'X)^-1 = R^-1 (Q' diag(d) Q) R^-T for X = Q R: the middle from the orthonormal
    // rows of Q, summed over the observations in order. From the rows of X, a regressor counted from a far
    // origin (a timestamp) left the sandwich to cancel its origin's digits, down to negative variances.
    if (Q.getRowDimension() != T || Q.getColumnDimension() != k) return E_FAILED;
    // B has to start at zero because add_product adds to it; A gets its size in do_X_prime_diag.
    std::vector<double> B(at(k * k), 0.0), A;
    do_X_prime_diag(Q.elements(), T, k, d, A);
    add_product(A, Q.elements(), T, k, B);
    return qr_make_vcv(model, diagonalSandwich(Rinv, B, k), 1);
}

// Writes X' diag(d) into R as k rows of n, so the layout is turned round against X, which has n
// rows of k.
void VozazovStat_DIZO_qrregress::do_X_prime_diag(std::span<const double> X, std::int64_t n, std::int64_t k,
                                                 std::span<const double> d, std::vector<double>& R) {
    R.resize(at(k * n));
    for (std::int64_t j = 0; j < n; ++j) {
        const double* x = X.data() + j * k;
        for (std::int64_t i = 0; i < k; ++i) R[at(i * n + j)] = x[i] * d[at(j)];
    }
}

// Adds A X to B, with A laid out as do_X_prime_diag leaves it. B is not cleared, so several blocks
// can be summed into one matrix.
void VozazovStat_DIZO_qrregress::add_product(const std::vector<double>& A, std::span<const double> X, std::int64_t n,
                                             std::int64_t k, std::vector<double>& B) {
    for (std::int64_t t = 0; t < n; ++t) {
        const double* x = X.data() + t * k;
        for (std::int64_t a = 0; a < k; ++a) {
            const double xa = A[at(a * n + t)];
            double* row = B.data() + a * k;
            for (std::int64_t b = 0; b < k; ++b) row[b] += xa * x[b];
        }
    }
}

// ---- Cluster-robust -------------------------------------------------------------------------------------------------

std::int64_t VozazovStat_DIZO_qrregress::cval_count(const VozazovStat_DIZO_model& model, double cvi,
                                                    std::span<const double> cZ) const {
    // Exact comparison of doubles works here because the cluster values are copied from cZ itself
    // and not computed.
    std::int64_t n = 0;
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (!na(model.uhat[at(t)]) && cZ[at(t)] == cvi) ++n;
    return n;
}

std::int64_t VozazovStat_DIZO_qrregress::cval_count_max(const VozazovStat_DIZO_model& model,
                                                        std::span<const double> cvals,
                                                        std::span<const double> cZ) const {
    std::int64_t best = 0;
    for (double c : cvals) best = std::max(best, cval_count(model, c, cZ));
    return best;
}

// Sums the scores u(t) x(t) within each cluster, adds up the outer products of those sums and puts
// the result between two copies of XX.
EngineError VozazovStat_DIZO_qrregress::qr_make_cluster_vcv(VozazovStat_DIZO_model& model, std::int64_t ci,
                                                            const VozazovStat_DIZO_dataset& dset,
                                                            const Matrix& XX, std::int32_t) {
    if (model.ci != CI_OLS && model.ci != CI_IV) return E_NOT_FOR_ESTIMATOR;
    VozazovStat_DIZO_options options(m_context);
    const auto name = options.get_optval_string(ci, LSQ_C);
    if (!name) return E_SYNTAX;
    const std::int64_t cvar = current_series_index(&dset, *name);
    if (!(cvar > 0 && cvar < dset.v)) return E_UNKNOWN_VARIABLE;
    const auto cZ = dset.series(cvar);
    std::vector<double> cvals;
    for (std::int64_t t = model.t1; t < model.t1 + model.nobs && t < dset.n; ++t)
        if (!na(cZ[at(t)])) cvals.push_back(cZ[at(t)]);
    // std::unique drops only neighbouring duplicates, so the sort must come first: 2, 1, 2 becomes
    // 1, 2.
    std::sort(cvals.begin(), cvals.end());
    cvals.erase(std::unique(cvals.begin(), cvals.end()), cvals.end());
    // With a single cluster the factor M / (M - 1) below would divide by zero.
    if (cvals.size() < 2) return E_DATA;

    const std::int64_t k = model.ncoeff;
    const auto M = static_cast<std::int64_t>(cvals.size());
    std::vector<double> W(at(k * k), 0.0), s(at(k));
    std::int64_t valid = 0, total = 0;
    for (double c : cvals) {
        // Knowing the size in advance lets the scan below stop at the cluster's last member.
        const std::int64_t nc = cval_count(model, c, cZ);
        if (nc == 0) continue;
        std::fill(s.begin(), s.end(), 0.0);
        std::int64_t filled = 0;
        for (std::int64_t t = model.t1; t <= model.t2 && filled < nc; ++t) {
            if (na(model.uhat[at(t)]) || cZ[at(t)] != c) continue;
            for (std::int64_t j = 0; j < k; ++j) s[at(j)] += model.uhat[at(t)] * dset.value(model.list[at(j + 1)], t);
            ++filled;
        }
        // The outer product is taken of the cluster's total, which keeps the cross terms between
        // its members. Scores of 2 and -2 in one cluster add 0 here, where HC0 would add 4 + 4 =
        // 8.
        for (std::int64_t a = 0; a < k; ++a)
            for (std::int64_t b = 0; b < k; ++b) W[at(a * k + b)] += s[at(a)] * s[at(b)];
        total += filled;
        ++valid;
    }
    if (valid < 2) {
        *outputResults += "Invalid clustering variable\n";
        return E_DATA;
    }
    // A shortfall means that an estimated observation fell into no cluster, as when its cluster
    // value is missing.
    if (total < model.nobs) return E_MISSING;
    Matrix V = diagonalSandwich(XX, W, k);
    if (!(model.opt & LSQ_N)) {
        const auto N = static_cast<double>(model.nobs);
        // Small-sample factor, left out under LSQ_N. For N = 100, k = 3 and M = 10 it is 99/97 *
        // 10/9, about 1.134.
        const double f = (N - 1) / (N - static_cast<double>(k)) * static_cast<double>(M) / static_cast<double>(M - 1);
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) V.set(i, j, V.get(i, j) * f);
    }
    if (const auto err = roziv_model_write_vcv(model, &V)) return err;
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.roziv_model_set_vcv_info(model, 6, cvar);
    roziv_model_set_int(model, "n_clusters", M);
    return E_OK;
}

// ---- Jackknife ---------------------------------------------------------------------------------------------------------

EngineError VozazovStat_DIZO_estimate::jackknife_vcv(VozazovStat_DIZO_model& model,
                                                     const VozazovStat_DIZO_dataset& dset) {
    const std::int64_t T = model.nobs, k = model.ncoeff;
    model.vcv.clear();
    // A scale of 1 leaves the covariance without an error variance, which is the form the
    // leverages and P below need.
    if (makevcv(model, 1.0) != 0) return E_ALLOC;
    // Masked observations are left out, so s counts the estimated observations while rows[s] gives
    // their place in the dataset.
    std::vector<std::int64_t> rows;
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (!masked(model, t)) rows.push_back(t);
    const auto S = static_cast<std::int64_t>(rows.size());
    std::vector<double> P(at(k * S), 0.0), ustar(at(S)), st(at(k), 0.0);
    auto x = [&](std::int64_t j, std::int64_t t) { return dset.value(model.list[at(j + 1)], t); };
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t s = 0; s < S; ++s) {
            double v = 0;
            for (std::int64_t j = 0; j < k; ++j) v += model.vcv[at(ijton(i, j, k))] * x(j, rows[at(s)]);
            P[at(i * S + s)] = v;
        }
    for (std::int64_t s = 0; s < S; ++s) {
        double h = 0;
        for (std::int64_t i = 0; i < k; ++i) h += x(i, rows[at(s)]) * P[at(i * S + s)];
        const double u = model.uhat[at(rows[at(s)])];
        // u / (1 - h) is the error in predicting an observation from a fit without it: u = 2 and h
        // = 0.2 give 2.5. At h = 1 the division is impossible and the plain residual stays.
        ustar[at(s)] = std::fabs(h - 1.0) < kEpsilon ? u : u / (1.0 - h);
    }
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t s = 0; s < S; ++s) {
            // The sum has to be taken before P is scaled on the next line, or ustar would enter
            // twice. Afterwards column s of P is the shift in the coefficients from leaving out
            // observation s.
            st[at(i)] += P[at(i * S + s)] * ustar[at(s)];
            P[at(i * S + s)] *= ustar[at(s)];
        }
    const auto TT = static_cast<double>(T);
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = i; j < k; ++j) {
            double v = 0;
            for (std::int64_t s = 0; s < S; ++s) v += P[at(i * S + s)] * P[at(j * S + s)];
            // Centres the shifts on their mean before scaling. Shifts of 1, -1 and 2 with T = 3
            // give (6 - 4/3) * 2/3, about 3.11.
            v = (v - st[at(i)] * st[at(j)] / TT) * (TT - 1) / TT;
            // Overwriting the packed matrix in place is possible because P already holds
            // everything taken from its old contents.
            model.vcv[at(ijton(i, j, k))] = v;
            if (i == j) model.sderr[at(i)] = std::sqrt(v);
        }
    // The F statistic is recomputed from the model, so this has to follow the loop that stores the
    // new covariances.
    if (model.dfd > 0 && model.dfn > 1) {
        VozazovStat_DIZO_describe describe(m_context);
        model.fstt = describe.wald_omit_F(nullptr, model);
    }
    model.opt |= LSQ_R | LSQ_J;
    VozazovStat_DIZO_modelling modelling(m_context);
    modelling.roziv_model_set_vcv_info(model, 1, 4);
    return E_OK;
}

}  // namespace norvatek
