// Quantile regression and least-absolute-deviation regression: drivers, covariances, intervals, results.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/AliasedColumns.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_quantreg.h"
#include "matrix/Matrix.h"
#include "numerics/QuantileKernels.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
// Catches the NA marker as well as infinities and NaN, so a result can be tested once before it is
// stored.
bool unusable(double x) { return na(x) || !std::isfinite(x); }
}  // namespace

VozazovStat_DIZO_quantreg::VozazovStat_DIZO_quantreg(EngineContext& context)
    : utils(std::make_shared<VozazovStat_DIZO_utils>(context)), m_context(context) {
    use_context_settings(*utils);
}

void VozazovStat_DIZO_quantreg::createParameters() { utils->createParameters(); }

const ZoridStatDistributions& VozazovStat_DIZO_quantreg::zoridStat() const { return utils->zoridStat(); }

// ---- Entries --------------------------------------------------------------------------------------------------

VozazovStat_DIZO_model VozazovStat_DIZO_estimate::quantreg(const std::vector<double>& tauvec, const RozivList& list,
                                                           VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    // Least squares runs first because it settles the sample, the list after any dropped
    // regressors, and the coefficient count. The quantile fit then takes its observations from the
    // non-NA residuals and writes its own results over this model, so a failure here ends the run.
    VozazovStat_DIZO_model model = lsq(list, dset, CI_OLS, LSQ_A | LSQ_M | (opt & LSQ_R));
    if (model.errcode || degenerate_sample(model, model.list[0], dset, model.ncoeff)) return model;
    VozazovStat_DIZO_quantreg rq(m_context);
    rq.outputResults = outputResults;
    if (rq.rq_driver(tauvec, model, dset, opt) == 0) {
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.set_model_id(model);
    }
    return model;
}

VozazovStat_DIZO_model VozazovStat_DIZO_estimate::lad(const RozivList& list, VozazovStat_DIZO_dataset& dset) {
    // As in quantreg, the least-squares model supplies the sample, the regressor list and the
    // arrays that lad_driver fills; an identifier is given only when the driver succeeds.
    VozazovStat_DIZO_model model = lsq(list, dset, CI_OLS, LSQ_A);
    if (model.errcode || degenerate_sample(model, model.list[0], dset, model.ncoeff)) return model;
    VozazovStat_DIZO_quantreg rq(m_context);
    rq.outputResults = outputResults;
    if (rq.lad_driver(model, dset) == 0) {
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.set_model_id(model);
    }
    return model;
}

// ---- Drivers ------------------------------------------------------------------------------------------------

EngineError VozazovStat_DIZO_quantreg::check_user_tau(const std::vector<double>& tauvec) {
    if (tauvec.empty()) return E_DATA;
    EngineError err;
    // The loop does not stop at the first bad value, so the message appears once for each quantile
    // out of range.
    for (double t : tauvec)
        if (t < 0.01 || t > 0.99) {
            *outputResults += " quantreg: tau must be >= .01 and <= .99\n";
            err = E_DATA;
        }
    return err;
}

// Copies the sample into dense arrays, leaving out observations whose least-squares residual is
// NA. Transposed, regressor j is a run of n values starting at j n, as the interior point wants
// it; otherwise observation s is a row of p values, as the simplex wants it. With n = 100 and p =
// 3, value (s = 4, j = 2) is at 204 or at 14.
void VozazovStat_DIZO_quantreg::rq_make_matrices(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                                 std::vector<double>& y, std::vector<double>& X, bool transposed) {
    const std::int64_t n = pmod.nobs, p = pmod.ncoeff;
    y.assign(at(n), 0.0);
    X.assign(at(n * p), 0.0);
    std::int64_t s = 0;
    // The bound on s keeps the writes inside arrays sized by nobs.
    for (std::int64_t t = pmod.t1; t <= pmod.t2 && s < n; ++t) {
        if (na(pmod.uhat[at(t)])) continue;
        y[at(s)] = dset.value(pmod.list[0], t);
        for (std::int64_t j = 0; j < p; ++j) {
            const double v = dset.value(pmod.list[at(j + 1)], t);
            X[at(transposed ? j * n + s : s * p + j)] = v;
        }
        ++s;
    }
}

// `rows` and `cols` describe the array as it comes in. Called with (p, n) it turns runs of
// regressors into rows of observations, and with (n, p) the reverse.
void VozazovStat_DIZO_quantreg::rq_transpose_X(std::vector<double>& X, std::int64_t rows, std::int64_t cols) {
    std::vector<double> T(X.size());
    for (std::int64_t i = 0; i < rows; ++i)
        for (std::int64_t j = 0; j < cols; ++j) T[at(j * rows + i)] = X[at(i * cols + j)];
    X = std::move(T);
}

namespace {
// The power of 2 at or below the largest |value| (1 for values all 0).
double power_of_two_scale(double largest) {
    if (!(largest > 0) || !std::isfinite(largest)) return 1.0;
    int e = 0;
    // frexp writes the value as a fraction in [0.5, 1) times 2^e, so 2^(e - 1) is the power at or
    // below it: 10 has e = 4 and a scale of 8, which leaves 1.25. Dividing by a power of 2 changes
    // only the exponent, so short of underflow the scaling adds no rounding.
    std::frexp(largest, &e);
    return std::ldexp(1.0, e - 1);
}
}  // namespace

// Brings the largest |y| and the largest absolute value of each regressor into [1, 2), so that the
// solvers' fixed tolerances mean the same for data in any unit. The scales stay in m_yScale and
// m_xScale, which coefficient_unit and the bootstrap read later. Centring has to come before this
// step, as the origins are kept in the data's own units.
void VozazovStat_DIZO_quantreg::rq_scale_data(std::vector<double>& y, std::vector<double>& X, std::int64_t n,
                                              std::int64_t p, bool transposed) {
    double ymax = 0;
    for (double v : y) ymax = std::max(ymax, std::fabs(v));
    m_yScale = power_of_two_scale(ymax);
    for (double& v : y) v /= m_yScale;
    m_xScale.assign(at(p), 1.0);
    auto x = [&](std::int64_t i, std::int64_t j) -> double& { return X[at(transposed ? j * n + i : i * p + j)]; };
    for (std::int64_t j = 0; j < p; ++j) {
        double largest = 0;
        for (std::int64_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(x(i, j)));
        m_xScale[at(j)] = power_of_two_scale(largest);
        for (std::int64_t i = 0; i < n; ++i) x(i, j) /= m_xScale[at(j)];
    }
}

// Shifts the regressors only when the list has a constant (series 0), since the constant is what
// absorbs the shift afterwards; without one m_xOrigin stays empty and later steps leave the
// results alone. The origins are in the data's units, so this must run before rq_scale_data.
void VozazovStat_DIZO_quantreg::rq_centre_data(const VozazovStat_DIZO_model& pmod, std::vector<double>& X,
                                               std::int64_t n, std::int64_t p, bool transposed) {
    m_constant = -1;
    m_xOrigin.clear();
    for (std::int64_t j = 0; j < p && at(j + 1) < pmod.list.size(); ++j)
        if (pmod.list[at(j + 1)] == 0) m_constant = j;
    if (m_constant < 0 || n < 1) return;
    m_xOrigin.assign(at(p), 0.0);
    auto x = [&](std::int64_t i, std::int64_t j) -> double& { return X[at(transposed ? j * n + i : i * p + j)]; };
    std::vector<double> column(at(n));
    for (std::int64_t j = 0; j < p; ++j) {
        if (j == m_constant) continue;
        for (std::int64_t i = 0; i < n; ++i) column[at(i)] = x(i, j);
        const double origin = estimator_pieces::centre_of(column);
        // A column without a finite centre keeps an origin of 0 and its values as they are.
        if (!std::isfinite(origin)) continue;
        m_xOrigin[at(j)] = origin;
        for (std::int64_t i = 0; i < n; ++i) x(i, j) -= origin;
    }
}

// Expects coefficients already multiplied by coefficient_unit. A fit of 2 + 3 (x - 10) has the
// constant 2 - 10 * 3 = -28 for x as given; the slopes do not change.
void VozazovStat_DIZO_quantreg::to_given_origins(double* b, std::int64_t p) const {
    if (m_xOrigin.empty() || m_constant < 0 || m_constant >= p) return;
    for (std::int64_t j = 0; j < p; ++j)
        if (j != m_constant) b[m_constant] -= m_xOrigin[at(j)] * b[j];
}

void VozazovStat_DIZO_quantreg::to_given_origins(std::vector<double>& V, std::int64_t p) const {
    if (m_xOrigin.empty() || m_constant < 0 || m_constant >= p) return;
    // V = A V A', A the identity with -origin_j at (constant, j): the constant's row, then its column.
    const std::int64_t c = m_constant;
    // The second loop works on the row this one has just updated, which is how the constant's
    // variance gets its quadratic term. With variances 1 and 0.5, no covariance and an origin of
    // 10, the row's covariance becomes -5, and the second loop then brings the constant's variance
    // to 1 + 10 * 5 = 51.
    for (std::int64_t k = 0; k < p; ++k)
        for (std::int64_t j = 0; j < p; ++j)
            if (j != c) V[at(c * p + k)] -= m_xOrigin[at(j)] * V[at(j * p + k)];
    for (std::int64_t k = 0; k < p; ++k)
        for (std::int64_t j = 0; j < p; ++j)
            if (j != c) V[at(k * p + c)] -= m_xOrigin[at(j)] * V[at(k * p + j)];
}

// The factor that takes a coefficient of the scaled data to the data's units. With a y scale of 8
// and an x scale of 4, y / 8 = 3 (x / 4) means y = 6 x, so the factor is 2.
double VozazovStat_DIZO_quantreg::coefficient_unit(std::int64_t j) const {
    return m_yScale / (at(j) < m_xScale.size() ? m_xScale[at(j)] : 1.0);
}

// Moves an interior-point solution onto the exact vertex next to it: picks the p observations
// nearest the fit with independent regressors, solves for the coefficients that pass through them,
// and keeps the result if its objective is no worse. Each early return leaves b and u as they came
// in, so callers can go on with the interior point's values and need no return code.
void VozazovStat_DIZO_quantreg::rq_vertex(const std::vector<double>& y, const std::vector<double>& XT,
                                          std::int64_t n, std::int64_t p, double tau, double* b, double* u) const {
    if (n < p || p < 1) return;
    auto x = [&](std::int64_t i, std::int64_t j) { return XT[at(j * n + i)]; };
    // The observations by |u|, smallest first, ties in their order. The basis nearly always lies among the
    // first few, so only those are put in order at first, the rest when the basis is not complete there:
    // the same order as a sort of every residual, at the cost of a pass.
    const auto closer = [&](std::int64_t a, std::int64_t c) {
        const double fa = std::fabs(u[a]), fc = std::fabs(u[c]);
        return fa < fc || (fa == fc && a < c);
    };
    std::vector<std::int64_t> order(at(n));
    std::iota(order.begin(), order.end(), 0);
    // For three regressors this puts the 28 smallest residuals in order; the rest are sorted only
    // if the search runs past them.
    std::int64_t ordered = std::min<std::int64_t>(n, 4 * p + 16);
    std::partial_sort(order.begin(), order.begin() + ordered, order.end(), closer);
    // The basis: observations in that order whose regressors are independent of those taken (by their rest
    // after the ones before, twice orthogonalised).
    std::vector<std::int64_t> basis;
    std::vector<double> Q;  // orthonormal rows of the basis, p values each
    std::vector<double> r(at(p));
    for (std::int64_t idx = 0; idx < n && static_cast<std::int64_t>(basis.size()) < p; ++idx) {
        if (idx == ordered) {
            std::sort(order.begin() + ordered, order.end(), closer);
            ordered = n;
        }
        const std::int64_t i = order[at(idx)];
        double length = 0;
        for (std::int64_t j = 0; j < p; ++j) {
            r[at(j)] = x(i, j);
            length += r[at(j)] * r[at(j)];
        }
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t q = 0; q < basis.size(); ++q) {
                double dot = 0;
                for (std::int64_t j = 0; j < p; ++j) dot += Q[q * at(p) + at(j)] * r[at(j)];
                for (std::int64_t j = 0; j < p; ++j) r[at(j)] -= dot * Q[q * at(p) + at(j)];
            }
        double rest = 0;
        for (double v : r) rest += v * v;
        // The squares are compared, so a row counts as dependent when what is left of it is at
        // most 1e-8 of its length. Written as a negation, the test also turns away a row of zeros
        // and one with NaN.
        if (!(rest > 1e-16 * length)) continue;
        for (double& v : r) v /= std::sqrt(rest);
        Q.insert(Q.end(), r.begin(), r.end());
        basis.push_back(i);
    }
    if (static_cast<std::int64_t>(basis.size()) < p) return;
    // The exact fit of the basis: A b = c by elimination with partial pivoting.
    std::vector<double> A(at(p * p)), c(at(p)), bv(at(p));
    for (std::int64_t a = 0; a < p; ++a) {
        for (std::int64_t j = 0; j < p; ++j) A[at(a * p + j)] = x(basis[at(a)], j);
        c[at(a)] = y[at(basis[at(a)])];
    }
    for (std::int64_t col = 0; col < p; ++col) {
        std::int64_t best = col;
        for (std::int64_t a = col + 1; a < p; ++a)
            if (std::fabs(A[at(a * p + col)]) > std::fabs(A[at(best * p + col)])) best = a;
        // Leaves b and u untouched when no pivot is left, as a division by it would spoil the
        // solution.
        if (A[at(best * p + col)] == 0) return;
        for (std::int64_t j = 0; j < p; ++j) std::swap(A[at(col * p + j)], A[at(best * p + j)]);
        std::swap(c[at(col)], c[at(best)]);
        for (std::int64_t a = col + 1; a < p; ++a) {
            const double f = A[at(a * p + col)] / A[at(col * p + col)];
            for (std::int64_t j = col; j < p; ++j) A[at(a * p + j)] -= f * A[at(col * p + j)];
            c[at(a)] -= f * c[at(col)];
        }
    }
    for (std::int64_t a = p - 1; a >= 0; --a) {
        double v = c[at(a)];
        for (std::int64_t j = a + 1; j < p; ++j) v -= A[at(a * p + j)] * bv[at(j)];
        bv[at(a)] = v / A[at(a * p + a)];
    }
    std::vector<double> uv(at(n));
    double before = 0, after = 0;
    // The objective's loss for one residual: at tau = 0.25 a residual of 4 costs 1 and one of -4
    // costs 3.
    const auto check = [tau](double e) { return e * (e < 0 ? tau - 1 : tau); };
    for (std::int64_t i = 0; i < n; ++i) {
        double fit = 0;
        for (std::int64_t j = 0; j < p; ++j) fit += x(i, j) * bv[at(j)];
        uv[at(i)] = y[at(i)] - fit;
        before += check(u[i]);
        after += check(uv[at(i)]);
    }
    // The residuals of the basis are set to exactly 0 because rq_optimality finds the fitted
    // observations by comparing with 0.0; the rounding left by the elimination would hide them. It
    // is done after the sum, so the objective is measured on the residuals as computed.
    for (const auto i : basis) uv[at(i)] = 0;
    // The interior point's objective is at or above the optimum: a vertex that does not beat it (beyond
    // rounding) is not the optimum, and the interior point's solution stays.
    if (!std::isfinite(after) || after > before * (1 + 1e-13)) return;
    std::copy(bv.begin(), bv.end(), b);
    std::copy(uv.begin(), uv.end(), u);
}

// Checks the first-order condition of the quantile problem at a vertex: the fitted observations
// must be able to balance the pull of all others with shares inside their allowed range. It
// answers Unknown when there are not exactly p distinct fitted rows or their system is close to
// singular. `unique`, if given, is true only when every share lies strictly inside its range.
VozazovStat_DIZO_quantreg::Optimality VozazovStat_DIZO_quantreg::rq_optimality(const std::vector<double>& XT,
                                                                                std::int64_t n, std::int64_t p,
                                                                                double tau, const double* u,
                                                                                double zeroCut, bool* unique) const {
    auto x = [&](std::int64_t i, std::int64_t j) { return XT[at(j * n + i)]; };
    if (unique) *unique = false;
    std::vector<std::int64_t> zero;
    for (std::int64_t i = 0; i < n; ++i)
        if (u[i] == 0.0) zero.push_back(i);
    // An observation written twice (a duplicated row, a bootstrap draw taken again) lies on the fit with its
    // twin: its residual is that of the other copy before it was set to 0, a rounding away from it. The
    // copies of one fitted observation are one observation of their combined weight, whose share may lie
    // anywhere in [w (tau - 1), w tau].
    const auto sameRow = [&](std::int64_t a, std::int64_t c) {
        for (std::int64_t j = 0; j < p; ++j)
            if (x(a, j) != x(c, j)) return false;
        return true;
    };
    std::vector<std::int64_t> basis;  // one of each set of copies among the fitted observations
    std::vector<double> weight;
    for (const std::int64_t i : zero) {
        std::size_t h = 0;
        while (h < basis.size() && !sameRow(basis[h], i)) ++h;
        if (h == basis.size()) {
            // A further distinct row on the fit makes more than p of them; the shares are then not
            // determined by a square system, so no verdict is given.
            if (static_cast<std::int64_t>(basis.size()) == p) return Optimality::Unknown;
            basis.push_back(i);
            weight.push_back(0);
        }
        weight[h] += 1;
    }
    if (static_cast<std::int64_t>(basis.size()) != p) return Optimality::Unknown;
    std::vector<double> g(at(p), 0.0);  // the sum of psi_tau(u_i) x_i over the other observations
    for (std::int64_t i = 0; i < n; ++i) {
        if (u[i] == 0.0) continue;
        // A residual this small counts as fitted only if its regressors equal those of a basis
        // row. Any other small residual is a real one and keeps its sign in the sum below.
        if (std::fabs(u[i]) <= zeroCut) {
            std::size_t h = 0;
            while (h < basis.size() && !sameRow(basis[h], i)) ++h;
            if (h < basis.size()) {
                weight[h] += 1;
                continue;
            }
        }
        const double psi = u[i] < 0 ? tau - 1 : tau;
        for (std::int64_t j = 0; j < p; ++j) g[at(j)] += psi * x(i, j);
    }
    // Shares a of the exactly fitted observations: sum_h a_h x_h = -g, by elimination with partial pivoting on
    // the p x p system whose column h is x_h.
    std::vector<double> A(at(p * p)), a(at(p));
    for (std::int64_t r = 0; r < p; ++r) {
        for (std::int64_t h = 0; h < p; ++h) A[at(r * p + h)] = x(basis[at(h)], r);
        // With a constant alone, tau = 0.5 and y = 1, 2, 3 fitted at 2, the others cancel and the
        // share is 0, inside [-0.5, 0.5]: optimal and unique. With y = 1, 2, 3, 4 fitted at 2 the
        // sum is 0.5 and the share -0.5, at the end of the range: optimal, but 3 would serve as
        // well.
        a[at(r)] = -g[at(r)];
    }
    double scale = 0;
    for (double v : A) scale = std::max(scale, std::fabs(v));
    for (std::int64_t col = 0; col < p; ++col) {
        std::int64_t best = col;
        for (std::int64_t r = col + 1; r < p; ++r)
            if (std::fabs(A[at(r * p + col)]) > std::fabs(A[at(best * p + col)])) best = r;
        // The pivot is judged against the largest entry of the system, and the negated test also
        // stops on NaN.
        if (!(std::fabs(A[at(best * p + col)]) > 1e-12 * scale)) return Optimality::Unknown;
        for (std::int64_t j = 0; j < p; ++j) std::swap(A[at(col * p + j)], A[at(best * p + j)]);
        std::swap(a[at(col)], a[at(best)]);
        for (std::int64_t r = col + 1; r < p; ++r) {
            const double f = A[at(r * p + col)] / A[at(col * p + col)];
            for (std::int64_t j = col; j < p; ++j) A[at(r * p + j)] -= f * A[at(col * p + j)];
            a[at(r)] -= f * a[at(col)];
        }
    }
    for (std::int64_t r = p - 1; r >= 0; --r) {
        double v = a[at(r)];
        for (std::int64_t j = r + 1; j < p; ++j) v -= A[at(r * p + j)] * a[at(j)];
        a[at(r)] = v / A[at(r * p + r)];
    }
    // The shares are sums of n terms of size 1 at most: rounding reaches them at about n times the unit.
    const double slack = 1e-10 * static_cast<double>(n);
    bool inside = true;
    for (std::int64_t h = 0; h < p; ++h) {
        // The range grows with the number of copies: an observation present twice at tau = 0.25
        // may take a share from -1.5 to 0.5.
        const double v = a[at(h)], w = weight[at(h)];
        if (!(v >= w * (tau - 1) - slack && v <= w * tau + slack)) return Optimality::NotOptimal;
        // A share at an end of its range lets that observation leave the fit at no cost: another vertex
        // is as good, and the optimum may not be unique.
        inside = inside && v > w * (tau - 1) + slack && v < w * tau - slack;
    }
    if (unique) *unique = inside;
    return Optimality::Optimal;
}

double VozazovStat_DIZO_quantreg::rq_zero_cut(const std::vector<double>& y) {
    double ymax = 0;
    for (double v : y) ymax = std::max(ymax, std::fabs(v));
    // A cut relative to the largest |y|, with the same factor as the tolerance br_info_alloc gives
    // the simplex, so that both solvers agree on which residuals count as zero.
    return 3.666857212021562e-11 * ymax;
}

// Takes a solution that rq_vertex has already worked on, in the scaled units, and may overwrite b
// and u with the simplex's. It fails only when the point was shown not to be optimal and the
// simplex gave no usable answer.
EngineError VozazovStat_DIZO_quantreg::rq_ensure_optimum(const std::vector<double>& y, const std::vector<double>& XT,
                                                         std::int64_t n, std::int64_t p, double tau, double* b,
                                                         double* u) {
    const Optimality verdict = rq_optimality(XT, n, p, tau, u, rq_zero_cut(y), nullptr);
    // Without a verdict (ties: more zero residuals than regressors) the simplex settles it where the design
    // is small enough for its cost; a point shown not to be optimal always goes to it.
    constexpr std::int64_t kSimplexCheckRows = 5000;
    // A sample with fewer observations than regressors, or no regressors, is passed without a
    // check, as the simplex could not settle it either.
    if (verdict == Optimality::Optimal || n < p || p < 1) return E_OK;
    if (verdict == Optimality::Unknown && n > kSimplexCheckRows) return E_OK;
    const auto check = [tau](double e) { return e * (e < 0 ? tau - 1 : tau); };
    double ours = 0;
    for (std::int64_t i = 0; i < n; ++i) ours += check(u[i]);
    std::vector<double> X = XT;
    // The interior point's layout has runs of regressors, the simplex reads rows of observations,
    // so a transposed copy is made and XT stays usable for the caller.
    rq_transpose_X(X, p, n);
    br_info simplex;
    br_info_alloc(simplex, n, p, tau, 0.0, RQ_OPT_L);
    const bool solved = !real_br_calc(y, X, tau, simplex, false, false);
    double theirs = 0;
    for (std::int64_t i = 0; solved && i < n; ++i) theirs += check(simplex.resid[at(i)]);
    // A point that failed the check is handed to the simplex, whose exact solution stands in its place as it
    // does where the interior point fails; without a verdict the simplex's stands where it is lower.
    if (solved && std::isfinite(theirs) && (verdict == Optimality::NotOptimal || theirs < ours)) {
        platform::logInfo("quantile regression at tau = {}: the simplex's solution ({:.17g}) replaces the interior "
                          "point's ({:.17g})",
                          tau, theirs, ours);
        std::copy(simplex.coeff.begin(), simplex.coeff.end(), b);
        std::copy(simplex.resid.begin(), simplex.resid.end(), u);
        return E_OK;
    }
    if (verdict == Optimality::Unknown) return E_OK;
    *outputResults += fmt::sprintf("rqfn: the solution at tau = %g is not optimal\n", tau);
    return E_NO_CONVERGENCE;
}

// Chooses the solver by what is asked for. Without intervals the interior point does everything on
// centred data. Intervals need the simplex, and for a single quantile the interior point runs
// first to supply the standard errors. The origins of an earlier run are cleared at the start,
// since the interval routes do not centre and would otherwise apply stale ones.
EngineError VozazovStat_DIZO_quantreg::rq_driver(const std::vector<double>& tauvec,
                                                 VozazovStat_DIZO_model& pmod, VozazovStat_DIZO_dataset& dset,
                                                 std::int32_t opt) {
    std::vector<double> y, X;
    const std::int64_t n = pmod.nobs, p = pmod.ncoeff;
    m_constant = -1;
    m_xOrigin.clear();
    EngineError err = check_user_tau(tauvec);
    const bool intervals = opt & RQ_OPT_I;
    if (!err && intervals && pmod.list.size() <= 2) {
        *outputResults += "quantreg: can't do confidence intervals with only one regressor\n";
        err = E_DATA;
    }
    if (!err) {
        if (intervals && tauvec.size() == 1) {
            rq_make_matrices(pmod, dset, y, X, true);
            rq_scale_data(y, X, n, p, true);
            // The interior point stores coefficients, standard errors and covariance in the model;
            // the simplex then replaces the coefficients and residuals and adds the intervals,
            // leaving the standard errors in place (stage 1 of rq_transcribe_results).
            err = rq_fit_fn(y, X, p, tauvec, opt, pmod);
            if (!err) {
                rq_transpose_X(X, p, n);
                err = rq_fit_br(y, X, p, tauvec, opt, pmod);
            }
        } else {
            rq_make_matrices(pmod, dset, y, X, !intervals);
            // Only the route without intervals is centred: rq_attach_intervals and
            // write_tbeta_block_br change units but do not move the constant back to the given
            // origins.
            if (!intervals) rq_centre_data(pmod, X, n, p, true);
            rq_scale_data(y, X, n, p, !intervals);
            err = intervals ? rq_fit_br(y, X, p, tauvec, opt, pmod) : rq_fit_fn(y, X, p, tauvec, opt, pmod);
        }
    }
    if (!err) {
        roziv_model_add_y_median(pmod, dset.series(pmod.list[0]));
        pmod.ci = CI_LAD;
        roziv_model_set_int(pmod, "rq", 1);
        if (opt & RQ_OPT_R) {
            roziv_model_set_int(pmod, "rq_nid", 1);
            pmod.opt |= RQ_OPT_R;
        }
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.roziv_model_set_vcv_info(pmod, 5, (opt & RQ_OPT_R) ? 1 : 0);
        return E_OK;
    }
    // An error code already set deeper down is kept; only an unset one is filled in.
    if (pmod.errcode == 0) pmod.errcode = err.code();
    return err;
}

// The origins and scales set here remain in force for the whole run, as lad_bootstrap_vcv applies
// them to every resample. y and XT are also the bootstrap's work arrays, so they no longer hold
// the sample when lad_fit_br returns.
EngineError VozazovStat_DIZO_quantreg::lad_driver(VozazovStat_DIZO_model& pmod,
                                                  VozazovStat_DIZO_dataset& dset) {
    std::vector<double> y, XT;
    m_constant = -1;
    m_xOrigin.clear();
    rq_make_matrices(pmod, dset, y, XT, true);
    rq_centre_data(pmod, XT, pmod.nobs, pmod.ncoeff, true);
    rq_scale_data(y, XT, pmod.nobs, pmod.ncoeff, true);
    const auto err = lad_fit_br(pmod, dset, y, XT);
    if (!err) {
        roziv_model_add_y_median(pmod, dset.series(pmod.list[0]));
        pmod.ci = CI_LAD;
    } else if (pmod.errcode == 0) {
        pmod.errcode = err.code();
    }
    return err;
}

// ---- Interior point ----------------------------------------------------------------------------------------

void VozazovStat_DIZO_quantreg::fn_info_alloc(fn_info& rq, std::int64_t n, std::int64_t p, double tau,
                                              std::int32_t opt) {
    // The iid covariance re-fits a two-parameter model in the same workspace.
    const std::int64_t pp = (p == 1 && !(opt & RQ_OPT_R)) ? 2 : p;
    rq.n = n;
    rq.p = p;
    rq.tau = tau;
    rq.beta = 0.99995;
    rq.eps = 1e-7;
    rq.rhs.assign(at(pp), 0.0);
    rq.d.assign(at(n), 0.0);
    rq.u.assign(at(n), 0.0);
    rq.wn.assign(at(10 * n), 0.0);
    // The kernel asks for at least p (p + 3) values here and 9 n in wn; both get a little more.
    // For p = 3 that is 21 against 18.
    rq.wp.assign(at(pp * (pp + 4)), 0.0);
}

void VozazovStat_DIZO_quantreg::rq_workspace_init(fn_info& rq, std::int64_t n, std::int64_t p, const double* XT,
                                                  double tau) {
    for (std::int64_t i = 0; i < p; ++i) {
        double s = 0;
        for (std::int64_t j = 0; j < n; ++j) s += XT[i * n + j];
        rq.rhs[at(i)] = tau * s;
    }
    // The kernel works in these arrays and returns its results in them, so they are set afresh
    // before each call; a second fit started from the first one's leftovers would not begin at its
    // proper starting point.
    std::fill(rq.d.begin(), rq.d.begin() + n, 1.0);
    std::fill(rq.u.begin(), rq.u.begin() + n, 1.0);
    std::fill(rq.wn.begin(), rq.wn.begin() + n, tau);
    std::fill(rq.wn.begin() + n, rq.wn.begin() + 10 * n, 0.0);
}

int VozazovStat_DIZO_quantreg::rq_call_FN(std::int64_t n, std::int64_t p, const double* XT, const double* y,
                                          fn_info& rq, double tau) {
    rq_workspace_init(rq, n, p, XT, tau);
    const int ret = zoridStat().rqfnb_(n, p, XT, y, rq.rhs.data(), rq.d.data(), rq.u.data(), rq.beta, rq.eps,
                                       rq.wn.data(), rq.wp.data(), rq.nit.data(), &rq.info);
    if (ret == 0 || ret == RQFN_NO_CONVERGENCE) return ret;
    // A failed solve inside the kernel (its own code, in the log) is an error of the engine's table: not a
    // number in the data, or a cross-product that cannot be solved.
    const bool finite = std::all_of(y, y + n, [](double v) { return std::isfinite(v); }) &&
                        std::all_of(XT, XT + n * p, [](double v) { return std::isfinite(v); });
    platform::logWarning("rqfnb: failed solve, code {}", ret);
    return finite ? 45 : 36;
}

// Whichever solver answers, the coefficients end up in the first p values of rq.wp and the
// residuals in the first n of rq.wn, so callers need not know which one it was. A non-zero return
// is the interior point's code and means that the simplex failed as well.
int VozazovStat_DIZO_quantreg::rq_solve(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t p,
                                        fn_info& rq, double tau) {
    const std::int64_t n = static_cast<std::int64_t>(y.size());
    const int ret = rq_call_FN(n, p, XT.data(), y.data(), rq, tau);
    if (ret == 0) return 0;
    // The interior point failed (no convergence, or a solve it could not make): the simplex answers the
    // same problem exactly, and its solution stands in the interior point's place.
    std::vector<double> X = XT;
    rq_transpose_X(X, p, n);
    br_info simplex;
    br_info_alloc(simplex, n, p, tau, 0.0, RQ_OPT_L);
    std::string quiet;
    std::swap(quiet, *outputResults);  // the simplex's own complaints stand only if it fails too
    const bool solved = !real_br_calc(y, X, tau, simplex, false, false);
    std::swap(quiet, *outputResults);
    if (!solved) return ret;
    platform::logInfo("quantile regression at tau = {}: the interior point failed (code {}), the simplex answers", tau,
                      ret);
    std::copy(simplex.coeff.begin(), simplex.coeff.end(), rq.wp.begin());
    std::copy(simplex.resid.begin(), simplex.resid.end(), rq.wn.begin());
    return 0;
}

// Uses the same workspace as the main fit and overwrites its coefficients and residuals, so the
// main results must have been copied out before. The coefficients are returned in b, as the next
// refit will overwrite rq.wp again.
EngineError VozazovStat_DIZO_quantreg::rq_refit(const std::vector<double>& y, const std::vector<double>& XT,
                                                std::int64_t p, fn_info& rq, double tau, std::vector<double>& b) {
    const std::int64_t n = static_cast<std::int64_t>(y.size());
    if (const int ret = rq_solve(y, XT, p, rq, tau)) return EngineError::fromStored(ret);
    // At the vertex of its optimal set, as the main fit is: an observation both refits pass through then has
    // the same fitted value in both (the interior point left 1e-10 there, and a weight of 2h over it).
    rq_vertex(y, XT, n, p, tau, rq.wp.data(), rq.wn.data());
    if (const auto err = rq_ensure_optimum(y, XT, n, p, tau, rq.wp.data(), rq.wn.data())) return err;
    b.assign(rq.wp.begin(), rq.wp.begin() + p);
    return E_OK;
}

double VozazovStat_DIZO_quantreg::hs_bandwidth(double tau, std::int64_t n, int* err) {
    const auto& z = zoridStat();
    const double x0 = z.normal_cdf_inverse(tau), f0 = z.normal_pdf(x0);
    // The Hall-Sheather rule for a 95 percent level. The bandwidth shrinks with the cube root of
    // n: at the median with 100 observations it is 0.2154 * 1.566 * 0.620, about 0.209.
    const double h = std::pow(static_cast<double>(n), -1.0 / 3) * std::pow(z.normal_cdf_inverse(0.975), 2.0 / 3) *
                     std::pow(1.5 * f0 * f0 / (2 * x0 * x0 + 1), 1.0 / 3);
    // The range is checked only for a caller that passes `err`; rq_fn_nid_VCV passes null and
    // shortens the bandwidth itself.
    if (err) {
        if (tau + h > 1) {
            *outputResults += "Hall-Sheather bandwidth is out of bounds; hs_bandwidth: tau + h > 1\n";
            *err = E_DATA;
        } else if (tau - h < 0) {
            *outputResults += "Hall-Sheather bandwidth is out of bounds; hs_bandwidth: tau - h < 0\n";
            *err = E_DATA;
        }
    }
    return h;
}

std::vector<double> VozazovStat_DIZO_quantreg::get_XTX_inverse(const std::vector<double>& X, std::int64_t rows,
                                                               std::int64_t cols, int* err) {
    // k x k cross-product of the short side: X'X for n x p, XT XT' for p x n.
    const bool tall = rows >= cols;
    const std::int64_t k = tall ? cols : rows, m = tall ? rows : cols;
    std::vector<double> A(at(k * k), 0.0);
    for (std::int64_t a = 0; a < k; ++a)
        for (std::int64_t b = a; b < k; ++b) {
            double s = 0;
            for (std::int64_t t = 0; t < m; ++t)
                s += tall ? X[at(t * cols + a)] * X[at(t * cols + b)] : X[at(a * cols + t)] * X[at(b * cols + t)];
            // The matrix is symmetric, so only pairs with b at or after a are summed and both
            // halves are written.
            A[at(a * k + b)] = A[at(b * k + a)] = s;
        }
    *err = static_cast<int>(invert_spd(A, k).code());
    // A failed inversion returns an empty matrix, so the caller must look at *err before indexing
    // the result.
    if (*err) A.clear();
    return A;
}

EngineError VozazovStat_DIZO_quantreg::rq_write_variance(const std::vector<double>& Vscaled, std::int64_t p,
                                                         VozazovStat_DIZO_model& pmod,
                                                         std::vector<double>* se) {
    // The covariance in the data's units.
    std::vector<double> V = Vscaled;
    // Units first, origins second: to_given_origins multiplies by origins in the data's units and
    // would mix scales if it ran on the scaled covariance.
    for (std::int64_t i = 0; i < p; ++i)
        for (std::int64_t j = 0; j < p; ++j) V[at(i * p + j)] *= coefficient_unit(i) * coefficient_unit(j);
    to_given_origins(V, p);
    // With several quantiles only the standard errors are wanted, one vector per quantile, and the
    // model's covariance is not touched. With a single one the full matrix goes into the model.
    if (se) {
        for (std::int64_t i = 0; i < p; ++i) {
            const double v = V[at(i * p + i)];
            (*se)[at(i)] = (unusable(v) || v < 0) ? NA : std::sqrt(v);
        }
        return E_OK;
    }
    Matrix M(static_cast<long>(p), static_cast<long>(p));
    for (std::int64_t i = 0; i < p; ++i)
        for (std::int64_t j = 0; j < p; ++j) M.set(static_cast<long>(i), static_cast<long>(j), V[at(i * p + j)]);
    return roziv_model_write_vcv(pmod, &M);
}

// The covariance for errors with the same distribution at every observation: s^2 tau (1 - tau)
// (X'X)^-1, where s, the sparsity, is the slope of the sorted residuals near zero. It reads the
// residuals of the main fit from rq.wn, so it must run before anything else uses that workspace.
EngineError VozazovStat_DIZO_quantreg::rq_fn_iid_VCV(VozazovStat_DIZO_model& pmod,
                                                     const std::vector<double>& y,
                                                     const std::vector<double>& XT, std::int64_t p,
                                                     double tau, fn_info& rq, std::vector<double>* se) {
    const std::int64_t n = static_cast<std::int64_t>(y.size());
    int err = 0;
    auto V = get_XTX_inverse(XT, p, n, &err);
    if (err) return EngineError::fromStored(err);
    int herr = 0;
    const double h = hs_bandwidth(tau, n, &herr);
    // The window takes about n h residuals but never fewer than p + 2: with n = 100, p = 3 and h =
    // 0.209 it is 21 + 1 = 22.
    std::int64_t m = std::max<std::int64_t>(p + 1, static_cast<std::int64_t>(std::ceil(static_cast<double>(n) * h))) + 1;
    // The observations the fit passes through: the vertex next to the interior point's solution fits them
    // exactly (rq_vertex), so the zero tolerance finds them (and ties); it is relative to the largest |y|,
    // which the scaled data have between 1 and 2.
    const double tol = rq_zero_cut(y);
    std::vector<double> resid(rq.wn.begin(), rq.wn.begin() + n);
    // The pz residuals on the fit are exact zeros of the vertex and say nothing about the spread,
    // so the window starts after them.
    const std::int64_t pz = std::count_if(resid.begin(), resid.end(), [&](double u) { return std::fabs(u) < tol; });
    if (herr) return EngineError::fromStored(herr);
    // Only the n residual rows exist: the window of sorted residuals stops at the last one.
    m = std::min(m, n - pz);
    // A line through two points fits them exactly whatever the spread, so at least three residuals
    // are required.
    if (m < 3) {
        *outputResults += "rq_fn_iid_VCV: too few non-zero residuals for the sparsity\n";
        return E_DATA;
    }
    std::vector<double> sorted = resid;
    // Sorting by size puts the zeros in front; the m residuals after them are the nearest to the
    // fit. They are then put in order by value, negative ones first, to be paired with their
    // ranks.
    std::stable_sort(sorted.begin(), sorted.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    std::vector<double> u(sorted.begin() + pz, sorted.begin() + pz + m);
    std::sort(u.begin(), u.end());
    // The sparsity: the slope of the median regression of those residuals on their ranks over n - p, fitted
    // by the simplex. Its few points often have no unique median line, and the interior point's (the
    // centre of the optimal set) is not the vertex that peers report (mtcars mpg ~ wt + hp at tau 0.25: a
    // slope of 5.34 where summary(rq, se = "iid") takes 6.00).
    std::vector<double> R(at(2 * m));
    for (std::int64_t k = 0; k < m; ++k) {
        R[at(2 * k)] = 1;
        // With pz = 3, n = 100 and p = 3 the ranks run 4/97, 5/97 and so on. Only the slope is
        // used, so where they start matters to the intercept alone.
        R[at(2 * k + 1)] = static_cast<double>(pz + k + 1) / static_cast<double>(n - p);
    }
    br_info sparsity;
    br_info_alloc(sparsity, m, 2, 0.5, 0.0, RQ_OPT_L);
    if (const auto e = real_br_calc(u, R, 0.5, sparsity, false, false)) {
        platform::logWarning("{}", fmt::sprintf("rq_fn_iid_VCV: the sparsity's fit failed with %ld\n", e.code()));
        return e;
    }
    const double s = sparsity.coeff[1];
    // With a sparsity of 2 at the median the factor is 4 * 0.25 = 1.
    for (double& v : V) v *= s * s * tau * (1 - tau);
    return rq_write_variance(V, p, pmod, se);
}

void VozazovStat_DIZO_quantreg::bad_f_count(const std::vector<double>& f) {
    // Only reports, without changing the values. It is called on the fitted differences and again
    // on the densities made from them, where a count means observations that get no weight.
    const auto bad = std::count_if(f.begin(), f.end(), [](double v) { return v <= 0; });
    if (bad > 0)
        *outputResults += fmt::sprintf("Warning: %g percent of fi's <= 0\n",
                                       100.0 * static_cast<double>(bad) / static_cast<double>(f.size()));
}

// The covariance when the error density may differ between observations: tau (1 - tau) F^-1 X'X
// F^-1, with F the cross-product weighted by each observation's density. The densities come from
// two further fits at tau - h and tau + h. Those overwrite rq, so the main fit's results must be
// in the model or the table already.
EngineError VozazovStat_DIZO_quantreg::rq_fn_nid_VCV(VozazovStat_DIZO_model& pmod,
                                                     const std::vector<double>& y,
                                                     const std::vector<double>& XT, std::int64_t p,
                                                     double tau, fn_info& rq, std::vector<double>* se) {
    const std::int64_t n = static_cast<std::int64_t>(y.size());
    // A bandwidth that takes tau - h or tau + h out of (0, 1) is halved until both lie inside, as the
    // peers do (the refits at tau 0.1 or 0.9 on 32 rows were refused).
    double h = hs_bandwidth(tau, n, nullptr);
    while (tau - h <= 0 || tau + h >= 1) h /= 2;
    std::vector<double> b, below;
    if (const auto err = rq_refit(y, XT, p, rq, tau + h, b)) {
        *outputResults += fmt::sprintf("tau + h: info = %ld\n", rq.info);
        return err;
    }
    if (const auto err = rq_refit(y, XT, p, rq, tau - h, below)) {
        *outputResults += fmt::sprintf("tau - h: info = %ld\n", rq.info);
        return err;
    }
    // From here b is the difference of the two coefficient vectors, and its product with a row of
    // X is the distance between the two fitted quantiles at that observation.
    for (std::int64_t i = 0; i < p; ++i) b[at(i)] -= below[at(i)];
    // The cut below which a fitted difference counts as none, relative to the data (the largest |y|, which
    // the scaled data have between 1 and 2), as the zero residuals of the iid sparsity are.
    const double tol = rq_zero_cut(y);
    std::vector<double> f(at(n), 0.0);
    for (std::int64_t j = 0; j < n; ++j)
        for (std::int64_t i = 0; i < p; ++i) f[at(j)] += XT[at(i * n + j)] * b[at(i)];
    bad_f_count(f);
    // The density is the probability between the two quantiles over their distance: h = 0.1 and a
    // distance of 0.5 give 0.4. Where the fits cross, the distance is negative and the density is
    // set to 0, which takes the observation out of F.
    for (double& fi : f) fi = std::max(0.0, 2 * h / (fi - tol));
    std::vector<double> F(at(p * p), 0.0), XX(at(p * p), 0.0);
    for (std::int64_t a = 0; a < p; ++a)
        for (std::int64_t c = 0; c < p; ++c)
            for (std::int64_t j = 0; j < n; ++j) {
                const double prod = XT[at(a * n + j)] * XT[at(c * n + j)];
                F[at(a * p + c)] += f[at(j)] * prod;
                XX[at(a * p + c)] += prod;
            }
    bad_f_count(f);
    // A singular weighted cross-product leaves the covariance unusable rather than made up.
    if (invert_spd(F, p) != 0) {
        *outputResults += "rq_fn_nid_VCV: the density-weighted cross-product is singular\n";
        return E_NOT_POSITIVE_DEFINITE;
    }
    std::vector<double> FX(at(p * p), 0.0), V(at(p * p), 0.0);
    for (std::int64_t a = 0; a < p; ++a)
        for (std::int64_t c = 0; c < p; ++c)
            for (std::int64_t k = 0; k < p; ++k) FX[at(a * p + c)] += F[at(a * p + k)] * XX[at(k * p + c)];
    for (std::int64_t a = 0; a < p; ++a)
        for (std::int64_t c = 0; c < p; ++c) {
            double s = 0;
            for (std::int64_t k = 0; k < p; ++k) s += FX[at(a * p + k)] * F[at(k * p + c)];
            V[at(a * p + c)] = s * tau * (1 - tau);
        }
    return rq_write_variance(V, p, pmod, se);
}

// Solves for each quantile in turn, reusing one workspace. A single quantile is written straight
// into the model. Several are gathered in a table of p * ntau rows with the coefficient and its
// standard error, which is attached only if every quantile succeeded.
EngineError VozazovStat_DIZO_quantreg::rq_fit_fn(const std::vector<double>& y, const std::vector<double>& XT,
                                                 std::int64_t p, const std::vector<double>& tauvec,
                                                 std::int32_t opt, VozazovStat_DIZO_model& pmod) {
    const std::int64_t n = static_cast<std::int64_t>(y.size()), ntau = static_cast<std::int64_t>(tauvec.size());
    fn_info rq;
    fn_info_alloc(rq, n, p, tauvec[0], opt);
    std::vector<double> tbeta, se;
    if (ntau > 1) {
        tbeta.assign(at(p * ntau * 2), 0.0);
        se.assign(at(p), 0.0);
    }
    EngineError err;
    for (std::int64_t i = 0; i < ntau && !err; ++i) {
        const double tau = tauvec[at(i)];
        platform::setMessage(fmt::format("Quantile regression: tau = {}", tau));
        if (const int ret = rq_solve(y, XT, p, rq, tau)) {
            if (ret == RQFN_NO_CONVERGENCE)
                *outputResults += fmt::sprintf("rqfn: no convergence in %ld iterations\n", rq.nit[0]);
            else
                *outputResults += fmt::sprintf("rqfn gave info = %ld\n", rq.info);
            err = EngineError::fromStored(ret);
            break;
        }
        // The vertex step sets the residuals of the fitted observations to exact zeros, which the
        // check after it and the zero count of the iid covariance depend on.
        rq_vertex(y, XT, n, p, tau, rq.wp.data(), rq.wn.data());
        // The interior point stops at a duality gap of 1e-7, which on some designs lies above the optimum with
        // coefficients far from it: the solution is checked, and replaced by the simplex's where it fails.
        if ((err = rq_ensure_optimum(y, XT, n, p, tau, rq.wp.data(), rq.wn.data()))) break;
        // The results leave the workspace before the covariance is computed, because the refits of
        // the nid covariance overwrite it. For a single quantile rq_transcribe_results also sets
        // the standard errors to NA, which the covariance step then replaces.
        if (ntau == 1)
            rq_transcribe_results(pmod, y, tau, rq.wp.data(), rq.wn.data(), 0);
        else
            write_tbeta_block_fn(tbeta, ntau, rq.wp.data(), p, i, 0);
        err = (opt & RQ_OPT_R) ? rq_fn_nid_VCV(pmod, y, XT, p, tau, rq, ntau > 1 ? &se : nullptr)
                               : rq_fn_iid_VCV(pmod, y, XT, p, tau, rq, ntau > 1 ? &se : nullptr);
        if (ntau > 1 && !err) write_tbeta_block_fn(tbeta, ntau, se.data(), p, i, 1);
    }
    if (ntau > 1 && !err) rq_attach_multi_results(pmod, tauvec, tbeta, 2, 0.0);
    return err;
}

// ---- Simplex ---------------------------------------------------------------------------------------------------

EngineError VozazovStat_DIZO_quantreg::get_ci_alpha(double* alpha) {
    // The level may be given as a percentage or a fraction: 95 and 0.95 both give an alpha of
    // 0.05, and no level given means 0.1. Values from just above 0.999 to 1 fit neither reading
    // and are refused.
    VozazovStat_DIZO_options options(m_context);
    const double x = options.get_optval_double(CI_QUANTREG, RQ_OPT_I);
    if (na(x)) {
        *alpha = 0.1;
    } else if (x > 1 && x < 100) {
        *alpha = 1 - x / 100;
    } else if (x >= 0.1 && x <= 0.999) {
        *alpha = 1 - x;
    } else {
        *outputResults += "Confidence level out of bounds\n";
        return E_DATA;
    }
    return E_OK;
}

// Sizes the work arrays for the simplex and fixes its tolerances and limits. The record can serve
// many fits of the same n and p, but a change of either needs a new call. `alpha` matters only
// when intervals are wanted, that is without RQ_OPT_L.
int VozazovStat_DIZO_quantreg::br_info_alloc(br_info& rq, std::int64_t n, std::int64_t p, double tau, double alpha,
                                             std::int32_t opt) {
    rq.n = n;
    rq.p = p;
    rq.n5 = n + 5;
    rq.p3 = p + 3;
    rq.p4 = p + 4;
    rq.coeff.assign(at(p), 0.0);
    rq.resid.assign(at(n), 0.0);
    rq.wa.assign(at((n + 5) * (p + 4)), 0.0);
    rq.wb.assign(at(n), 0.0);
    rq.qn.assign(at(p), 0.0);
    rq.sol.assign(at((p + 3) * 2), 0.0);
    rq.dsol.assign(at(n * 2), 0.0);
    rq.s.assign(at(n), 0);
    rq.h.assign(at(p * 2), 0);
    // Without intervals ci and tnmat are not sized here, and real_br_calc then passes null
    // pointers to the kernel in their place.
    rq.intervals = !(opt & RQ_OPT_L);
    if (rq.intervals) {
        rq.ci.assign(at(4 * p), 0.0);
        rq.tnmat.assign(at(4 * p), 0.0);
    }
    rq.warning = 0;
    rq.tau = tau;
    rq.tol = 3.666857212021562e-11;
    rq.big = 1.7976931348623156e306;
    rq.rmax = utils->libset_get_int("rq_maxiter");
    const auto& z = zoridStat();
    // The critical value at which the kernel stops moving a coefficient. For alpha = 0.1 the
    // normal one is about 1.645; the Student one with n - p degrees of freedom is larger, so its
    // intervals are wider.
    if (!rq.intervals)
        rq.cut = 0;
    else if (opt & RQ_OPT_N)
        rq.cut = z.normal_cdf_inverse(1 - alpha / 2);
    else
        rq.cut = z.student_cdf_inverse(n - p, 1 - alpha / 2);
    return 0;
}

// Runs the simplex on y and X, with X as rows of observations, the transpose of what the interior
// point takes. Their sizes must be those the record was allocated for. Coefficients and residuals
// are left in rq.coeff and rq.resid, overwriting the last fit. A solution that may not be unique
// still counts as a success.
EngineError VozazovStat_DIZO_quantreg::real_br_calc(const std::vector<double>& y,
                                                    const std::vector<double>& X, double tau, br_info& rq,
                                                    bool calc_ci, bool main_fit) {
    const bool ci = calc_ci && rq.intervals;
    const int code = zoridStat().rqbr_(rq.n, rq.p, X.data(), y.data(), tau, rq.tol, rq.coeff.data(), rq.resid.data(),
                                       rq.s.data(), rq.wa.data(), rq.wb.data(), rq.sol.data(), rq.dsol.data(),
                                       rq.h.data(), rq.qn.data(), rq.cut, ci ? rq.ci.data() : nullptr,
                                       ci ? rq.tnmat.data() : nullptr, rq.big, rq.rmax, ci ? 1 : 0);
    switch (code) {
        case RQBR_MAXIT:
            *outputResults += fmt::sprintf("Maximum number of iterations (%ld) exceeded\n", rq.rmax);
            return E_NO_CONVERGENCE;
        case RQBR_PREMATURE:
            *outputResults += "Premature end: conditioning problem in X?\n";
            return E_NO_CONVERGENCE;
        case RQBR_NONUNIQUE:
            // Only the fit that is reported says so; the bandwidth fits and bootstrap replications are
            // working steps, noted in the log.
            if (main_fit) {
                rq.warning = 1;
                *outputResults += "Warning: solution may be non-unique\n";
            } else {
                platform::logInfo("quantile regression at tau = {}: solution may be non-unique", tau);
            }
            return E_OK;
        default:
            return E_OK;
    }
}

EngineError VozazovStat_DIZO_quantreg::make_iid_qn(const std::vector<double>& X, std::int64_t n,
                                                   std::int64_t p, std::vector<double>& qn) {
    int err = 0;
    const auto V = get_XTX_inverse(X, n, p, &err);
    if (err) return EngineError::fromStored(err);
    // The inverse of a diagonal element of (X'X)^-1 is the residual sum of squares of that
    // regressor on the others, the same quantity make_nid_qn computes with weights.
    for (std::int64_t i = 0; i < p; ++i) qn[at(i)] = 1 / V[at(i * p + i)];
    return E_OK;
}

EngineError VozazovStat_DIZO_quantreg::make_nid_qn(const std::vector<double>& y, const std::vector<double>& X,
                                                   br_info& rq) {
    const std::int64_t n = rq.n, p = rq.p;
    const double tau = rq.tau;
    int err = 0;
    // The bandwidth is used as it is, so a quantile too near 0 or 1 for the sample size ends the
    // run with the message of hs_bandwidth.
    const double h = hs_bandwidth(tau, n, &err);
    if (err) return EngineError::fromStored(err);
    // Fits at tau + h and tau - h in the record's own work arrays (the main fit follows and overwrites them).
    std::vector<double> diff(at(p));
    for (const double t : {tau + h, tau - h}) {
        if (const auto e = real_br_calc(y, X, t, rq, false, false)) return e;
        // Adds the fit at tau + h and subtracts the one at tau - h, so after both passes diff is
        // the distance between the two sets of coefficients.
        for (std::int64_t j = 0; j < p; ++j) diff[at(j)] += (t > tau ? 1 : -1) * rq.coeff[at(j)];
    }
    const double eps = rq.tol;
    std::vector<double> f(at(n));
    for (std::int64_t i = 0; i < n; ++i) {
        double dy = 0;
        for (std::int64_t j = 0; j < p; ++j) dy += X[at(i * p + j)] * diff[at(j)];
        // The floor keeps each weight positive where the two fits cross or meet, so that every
        // observation still counts in the weighted cross-product below.
        f[at(i)] = std::max(eps, 2 * h / (dy - eps));
    }
    // Each regressor on the others by f-weighted least squares; its scale is the residual sum of squares.
    for (std::int64_t j = 0; j < p; ++j) {
        const std::int64_t k = p - 1;
        std::vector<double> A(at(k * k), 0.0), c(at(k), 0.0);
        // Numbers the regressors other than j from 0 by stepping over j: with p = 3 and j = 1, m =
        // 0 and 1 stand for columns 0 and 2.
        auto other = [&](std::int64_t i, std::int64_t m) { return X[at(i * p + (m < j ? m : m + 1))]; };
        for (std::int64_t i = 0; i < n; ++i)
            for (std::int64_t a = 0; a < k; ++a) {
                c[at(a)] += f[at(i)] * other(i, a) * X[at(i * p + j)];
                for (std::int64_t b = 0; b < k; ++b) A[at(a * k + b)] += f[at(i)] * other(i, a) * other(i, b);
            }
        // With a single regressor there are no others to project on, and its scale is simply its
        // sum of squares.
        if (k > 0 && invert_spd(A, k) != 0) return E_NOT_POSITIVE_DEFINITE;
        std::vector<double> beta(at(k), 0.0);
        for (std::int64_t a = 0; a < k; ++a)
            for (std::int64_t b = 0; b < k; ++b) beta[at(a)] += A[at(a * k + b)] * c[at(b)];
        double ss = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            double e = X[at(i * p + j)];
            for (std::int64_t a = 0; a < k; ++a) e -= beta[at(a)] * other(i, a);
            ss += e * e;
        }
        rq.qn[at(j)] = ss;
    }
    return E_OK;
}

// The test statistic moves in steps, so the kernel returns the points on both sides of the
// critical value: rows 1 and 2 just inside it, rows 0 and 3 just outside. Interpolating between
// them gives the end points. With a cut of 1.8, an inner point of 2.0 at 1.5 and an outer one of
// 1.0 at 2.5, the lower end is 2.0 - 0.3 * 1 / 1 = 1.7.
EngineError VozazovStat_DIZO_quantreg::rq_interpolate_intervals(br_info& rq) {
    const double cut = rq.cut;
    for (std::int64_t j = 0; j < rq.p; ++j) {
        const double lower = rq.ciAt(1, j) - (cut - std::fabs(rq.tnAt(1, j))) *
                                                 std::fabs(rq.ciAt(0, j) - rq.ciAt(1, j)) /
                                                 std::fabs(rq.tnAt(0, j) - rq.tnAt(1, j));
        const double upper = rq.ciAt(2, j) + (cut - std::fabs(rq.tnAt(2, j))) *
                                                 std::fabs(rq.ciAt(3, j) - rq.ciAt(2, j)) /
                                                 std::fabs(rq.tnAt(3, j) - rq.tnAt(2, j));
        // Two equal statistics on one side divide by 0, and the resulting infinity or NaN is
        // caught here with the kernel's numbers written to the report.
        if (unusable(lower) || unusable(upper)) {
            *outputResults += fmt::sprintf("rq_interpolate_intervals: coeff %ld: low = %g, high = %g\n", j, lower, upper);
            Matrix ci(4, static_cast<long>(rq.p)), tn(4, static_cast<long>(rq.p));
            for (long r = 0; r < 4; ++r)
                for (long c = 0; c < rq.p; ++c) {
                    ci.set(r, c, rq.ciAt(r, c));
                    tn.set(r, c, rq.tnAt(r, c));
                }
            *outputResults += fmt::sprintf("rq->ci: %s\n", ci.toString());
            *outputResults += fmt::sprintf("rq->tnmat: %s\n", tn.toString());
            *outputResults += "Couldn't calculate confidence intervals for this model\n";
            return E_NAN;
        }
        // The end points replace the inner rows, which is where rq_attach_intervals and
        // write_tbeta_block_br read them. The function must therefore run once per fit and before
        // either of them.
        rq.ci[at(1 * rq.p + j)] = lower;
        rq.ci[at(2 * rq.p + j)] = upper;
    }
    return E_OK;
}

EngineError VozazovStat_DIZO_quantreg::rq_attach_intervals(VozazovStat_DIZO_model& pmod, const br_info& rq,
                                                           double alpha) {
    auto m = std::make_shared<Matrix>(static_cast<long>(rq.p), 2L);
    for (std::int64_t j = 0; j < rq.p; ++j) {
        const double lo = rq.ciAt(1, j) * coefficient_unit(j), hi = rq.ciAt(2, j) * coefficient_unit(j);
        // Two end points of exactly 0 are taken as a sign that the interval was not computed.
        if (unusable(lo) || unusable(hi) || (lo == 0 && hi == 0)) return E_NO_CONVERGENCE;
        m->set(static_cast<long>(j), 0, lo);
        m->set(static_cast<long>(j), 1, hi);
    }
    roziv_model_set_matrix_as_data(pmod, "coeff_intervals", m);
    roziv_model_set_double(pmod, "qr_alpha", alpha);
    return E_OK;
}

// Expects X as rows of observations. One record serves all quantiles, and its warning is not reset
// between them, so a possibly non-unique solution at one quantile marks the whole model.
EngineError VozazovStat_DIZO_quantreg::rq_fit_br(const std::vector<double>& y, const std::vector<double>& X,
                                                 std::int64_t p, const std::vector<double>& tauvec,
                                                 std::int32_t opt, VozazovStat_DIZO_model& pmod) {
    const std::int64_t n = static_cast<std::int64_t>(y.size()), ntau = static_cast<std::int64_t>(tauvec.size());
    double alpha = 0;
    if (const auto err = get_ci_alpha(&alpha)) return err;
    br_info rq;
    br_info_alloc(rq, n, p, tauvec[0], alpha, opt);
    std::vector<double> tbeta;
    if (ntau > 1) tbeta.assign(at(p * ntau * 3), 0.0);
    EngineError err;
    for (std::int64_t i = 0; i < ntau && !err; ++i) {
        rq.tau = tauvec[at(i)];
        platform::setMessage(fmt::format("Quantile regression: tau = {}", rq.tau));
        // The scales of the rank test must be in rq.qn before the fit that uses them. The nid
        // version runs two fits in the same record, so the main fit has to come after it.
        err = (opt & RQ_OPT_R) ? make_nid_qn(y, X, rq) : make_iid_qn(X, n, p, rq.qn);
        if (!err) err = real_br_calc(y, X, rq.tau, rq, true, true);
        if (!err && rq.intervals) err = rq_interpolate_intervals(rq);
        if (err) break;
        if (ntau == 1) {
            if (rq.intervals) err = rq_attach_intervals(pmod, rq, alpha);
            // Stage 1 stores coefficients and residuals but keeps the standard errors that the
            // interior point left in the model.
            if (!err) rq_transcribe_results(pmod, y, rq.tau, rq.coeff.data(), rq.resid.data(), 1);
        } else {
            write_tbeta_block_br(tbeta, ntau, rq, i);
        }
    }
    if (!err && rq.warning) roziv_model_set_int(pmod, "nonunique", 1);
    if (ntau > 1 && !err) rq_attach_multi_results(pmod, tauvec, tbeta, 3, alpha);
    return err;
}

// ---- Results -------------------------------------------------------------------------------------------------

void VozazovStat_DIZO_quantreg::rq_transcribe_results(VozazovStat_DIZO_model& pmod, const std::vector<double>& y,
                                                      double tau, const double* b, const double* u, int stage) {
    // The stage says which caller is writing: 0 is the interior point, which also records tau; 1
    // is the simplex after it, which leaves the standard errors alone; 2 is the
    // least-absolute-deviation fit, whose standard errors are NA until the bootstrap fills them.
    if (stage == 0) roziv_model_set_double(pmod, "tau", tau);
    // b, u and y are in the scaled data's units.
    for (std::int64_t i = 0; i < pmod.ncoeff; ++i) {
        pmod.coeff[at(i)] = b[i] * coefficient_unit(i);
        if (stage != 1) pmod.sderr[at(i)] = NA;
    }
    // Moves the constant only after all coefficients are in the data's units, as the origins are.
    to_given_origins(pmod.coeff.data(), pmod.ncoeff);
    pmod.ess = 0;
    double sum = 0;
    std::int64_t s = 0;
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t) {
        // Follows the NA pattern left by least squares: u and y are dense, so s advances only on
        // observations that were in the fit.
        if (na(pmod.yhat[at(t)])) continue;
        const double e = u[s] * m_yScale;
        pmod.uhat[at(t)] = e;
        // The fitted value comes from y less the residual and not from the coefficients, so fit
        // and residual add up to y, and centring has no effect on it.
        pmod.yhat[at(t)] = y[at(s)] * m_yScale - e;
        sum += std::fabs(e);
        pmod.ess += e * e;
        ++s;
    }
    roziv_model_set_double(pmod, "ladsum", sum);
    pmod.rsq = pmod.adjrsq = pmod.chisq = pmod.fstt = NA;
    pmod.sigma = sum / static_cast<double>(pmod.nobs);
    // rq_loglik reads the residuals stored in the model, so the loop above must have replaced the
    // least-squares ones.
    pmod.lnL = rq_loglik(pmod, tau);
    mle_criteria(pmod, 0);
}

double VozazovStat_DIZO_quantreg::rq_loglik(const VozazovStat_DIZO_model& pmod, double tau) {
    double R = 0;
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t) {
        const double u = pmod.uhat[at(t)];
        if (na(u)) continue;
        R += u * (u < 0 ? tau - 1 : tau);
    }
    const double n = static_cast<double>(pmod.nobs);
    // The log-likelihood of an asymmetric Laplace distribution with its scale set to the mean loss
    // R / n. For tau = 0.5 and residuals -1, 0, 1, 2, R is 2 and the result 4 * (log 0.25 - 1 -
    // log 0.5), about -6.77.
    return n * (std::log(tau * (1 - tau)) - 1 - std::log(R / n));
}

// With several quantiles there is no single set of residuals or one likelihood, so what the
// least-squares run left in these fields is removed and cannot be read as belonging to a quantile
// fit.
void VozazovStat_DIZO_quantreg::correct_multi_tau_model(VozazovStat_DIZO_model& pmod) {
    pmod.lnL = pmod.ess = pmod.sigma = pmod.rsq = pmod.adjrsq = pmod.fstt = NA;
    pmod.criterion = {NA, NA, NA};
    pmod.uhat.clear();
    pmod.yhat.clear();
    pmod.xpx.clear();
    pmod.vcv.clear();
}

int VozazovStat_DIZO_quantreg::rq_attach_multi_results(VozazovStat_DIZO_model& pmod, const std::vector<double>& tauvec,
                                                       const std::vector<double>& tbeta, std::int64_t cols,
                                                       double alpha) {
    auto taus = std::make_shared<Matrix>(static_cast<long>(tauvec.size()), 1L);
    for (std::size_t i = 0; i < tauvec.size(); ++i) taus->set(static_cast<long>(i), 0, tauvec[i]);
    // The table has one row per coefficient and quantile; the number of columns is 2 from the
    // interior point and 3 from the simplex, so the rows follow from the size.
    const auto rows = static_cast<long>(tbeta.size() / at(cols));
    auto table = std::make_shared<Matrix>(rows, static_cast<long>(cols));
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < cols; ++c) table->set(r, c, tbeta[at(r * cols + c)]);
    roziv_model_set_matrix_as_data(pmod, "rq_tauvec", taus);
    roziv_model_set_matrix_as_data(pmod, "rq_sequence", table);
    // The interior point passes an alpha of 0, as its table has standard errors and no intervals.
    if (alpha > 0) roziv_model_set_double(pmod, "rq_alpha", alpha);
    correct_multi_tau_model(pmod);
    return 0;
}

void VozazovStat_DIZO_quantreg::write_tbeta_block_br(std::vector<double>& tbeta, std::int64_t nt, const br_info& rq,
                                                     std::int64_t k) const {
    for (std::int64_t j = 0; j < rq.p; ++j) {
        // All quantiles of one coefficient stand together: with three quantiles, coefficient 1 at
        // quantile index 2 goes to row 2 + 1 * 3 = 5.
        const std::int64_t row = k + j * nt;
        const double unit = coefficient_unit(j);
        tbeta[at(row * 3)] = rq.coeff[at(j)] * unit;
        tbeta[at(row * 3 + 1)] = rq.intervals ? rq.ciAt(1, j) * unit : NA;
        tbeta[at(row * 3 + 2)] = rq.intervals ? rq.ciAt(2, j) * unit : NA;
    }
}

EngineError VozazovStat_DIZO_quantreg::write_tbeta_block_fn(std::vector<double>& tbeta, std::int64_t nt,
                                                            const double* x, std::int64_t p, std::int64_t k,
                                                            std::int64_t j) {
    // Coefficients (column 0) in the scaled data's units; standard errors (column 1) already in the data's.
    std::vector<double> given(x, x + p);
    // The constant can be moved to the given origins only when all slopes are known, so the whole
    // vector is converted first and stored afterwards. rq_write_variance has already done both
    // steps for the standard errors.
    if (j == 0) {
        for (std::int64_t i = 0; i < p; ++i) given[at(i)] *= coefficient_unit(i);
        to_given_origins(given.data(), p);
    }
    for (std::int64_t i = 0; i < p; ++i) {
        const double v = given[at(i)];
        if (unusable(v)) {
            *outputResults += fmt::sprintf("write_tbeta_block_fn: x[%ld] = %g\n", i, v);
            return E_NAN;
        }
        // The same row order as write_tbeta_block_br, with two columns: with three quantiles, i =
        // 1 and k = 2 give row 5 and element 10 for the coefficient, 11 for its error.
        tbeta[at((k + i * nt) * 2 + j)] = v;
    }
    return E_OK;
}

// ---- Least absolute deviation --------------------------------------------------------------------------------

bool VozazovStat_DIZO_quantreg::rq_fit_near(const std::vector<double>& y, const std::vector<double>& XT,
                                            std::int64_t p, double tau, std::vector<double>& b) {
    const std::int64_t n = static_cast<std::int64_t>(y.size());
    // The size of the first subsample, sqrt(p) n^(2/3). For p = 4 and n = 500 it is 126, and four
    // times that exceeds n, so the shortcut is declined; for n = 8000 it is about 800 and the
    // shortcut is tried.
    auto m = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(p)) *
                                                 std::pow(static_cast<double>(n), 2.0 / 3.0)));
    if (p < 1 || 4 * m > n) return false;
    const auto x = [&](std::int64_t i, std::int64_t j) { return XT[at(j * n + i)]; };
    // The interior point on the observations `rows` and, when given, the two sums of the observations below
    // and above them: b gets its coefficients.
    std::vector<double> ys, XTs;
    fn_info nearFit;
    const auto solve = [&](const std::vector<std::int64_t>& rows, const std::vector<double>* below,
                           const std::vector<double>* above) {
        const auto k = static_cast<std::int64_t>(rows.size()) + (below ? 1 : 0) + (above ? 1 : 0);
        ys.assign(at(k), 0.0);
        XTs.assign(at(k * p), 0.0);
        std::int64_t r = 0;
        for (const std::int64_t i : rows) {
            ys[at(r)] = y[at(i)];
            for (std::int64_t j = 0; j < p; ++j) XTs[at(j * k + r)] = x(i, j);
            ++r;
        }
        for (const auto* sums : {below, above})
            if (sums) {
                // An observation that stays on one side of the fit enters the optimum only through
                // its sign, so all those below can be added up into one row without changing the
                // solution, and likewise those above.
                ys[at(r)] = (*sums)[at(p)];
                for (std::int64_t j = 0; j < p; ++j) XTs[at(j * k + r)] = (*sums)[at(j)];
                ++r;
            }
        fn_info_alloc(nearFit, k, p, tau, RQ_OPT_R);
        // The interior point is called without the simplex behind it: a failure only means that
        // this shortcut is given up, and lad_solve goes on to the full problem.
        if (rq_call_FN(k, p, XTs.data(), ys.data(), nearFit, tau) != 0) return false;
        b.assign(nearFit.wp.begin(), nearFit.wp.begin() + p);
        return true;
    };
    std::vector<std::int64_t> rows;
    // Evenly spaced rows over the whole sample: n = 1000 and m = 200 take 0, 5, 10 and so on.
    for (std::int64_t i = 0; i < m; ++i) rows.push_back(i * n / m);
    if (!solve(rows, nullptr, nullptr)) return false;
    std::vector<double> r(at(n)), sorted(at(n)), below(at(p + 1)), above(at(p + 1));
    // Each round takes its residuals from the last fit and doubles the band when the guess of
    // sides was wrong. Once the band would pass half the sample there is little left to save, and
    // the function returns false.
    for (std::int64_t band = m; 2 * band <= n; band *= 2) {
        for (std::int64_t i = 0; i < n; ++i) {
            double fit = 0;
            for (std::int64_t j = 0; j < p; ++j) fit += x(i, j) * b[at(j)];
            r[at(i)] = y[at(i)] - fit;
        }
        // The band: about `band` residuals around the tau-quantile of the residuals of the last fit.
        sorted = r;
        const double centre = tau * static_cast<double>(n);
        // At the median of 8000 observations a band of 800 runs from rank 3600 to rank 4400; near
        // the ends of the sample the ranks are held inside it.
        const auto loRank = static_cast<std::int64_t>(std::max(0.0, centre - static_cast<double>(band) / 2));
        const auto hiRank =
            static_cast<std::int64_t>(std::min(static_cast<double>(n - 1), centre + static_cast<double>(band) / 2));
        std::nth_element(sorted.begin(), sorted.begin() + loRank, sorted.end());
        const double lo = sorted[at(loRank)];
        // Only the part from loRank on is partitioned again, as the smaller values are already in
        // front of it. `lo` has been read before, since this call may move that element.
        std::nth_element(sorted.begin() + loRank, sorted.begin() + hiRank, sorted.end());
        const double hi = sorted[at(hiRank)];
        rows.clear();
        std::fill(below.begin(), below.end(), 0.0);
        std::fill(above.begin(), above.end(), 0.0);
        bool anyBelow = false, anyAbove = false;
        for (std::int64_t i = 0; i < n; ++i) {
            // Residuals equal to an end of the band stay in it, so ties at the edge are fitted
            // individually and not summed.
            std::vector<double>* sums = r[at(i)] < lo ? &below : r[at(i)] > hi ? &above : nullptr;
            if (!sums) {
                rows.push_back(i);
                continue;
            }
            (sums == &below ? anyBelow : anyAbove) = true;
            for (std::int64_t j = 0; j < p; ++j) (*sums)[at(j)] += x(i, j);
            (*sums)[at(p)] += y[at(i)];
        }
        if (static_cast<std::int64_t>(rows.size()) < p ||
            !solve(rows, anyBelow ? &below : nullptr, anyAbove ? &above : nullptr))
            return false;
        // Every observation left out must lie on its side of the new fit; else the band is widened.
        bool kept = true;
        for (std::int64_t i = 0; i < n && kept; ++i) {
            // r still holds the residuals of the fit before, which tell on which side an
            // observation was summed, while b is already the new fit.
            const double before = r[at(i)];
            if (!(before < lo || before > hi)) continue;
            double fit = 0;
            for (std::int64_t j = 0; j < p; ++j) fit += x(i, j) * b[at(j)];
            const double now = y[at(i)] - fit;
            kept = before < lo ? now <= 0 : now >= 0;
        }
        if (kept) return true;
    }
    return false;
}

// Tries the cheapest route first: the interior point on the observations near the line, then on
// all of them, then the simplex. The first two are accepted only when their vertex is shown to be
// the one optimum. y and XT are in scaled units, and so are b and u on return.
EngineError VozazovStat_DIZO_quantreg::lad_solve(const std::vector<double>& y, const std::vector<double>& XT,
                                                 std::int64_t p, fn_info& fn, br_info& simplex, bool main_fit,
                                                 std::vector<double>& b, std::vector<double>& u) {
    const std::int64_t n = static_cast<std::int64_t>(y.size());
    b.resize(at(p));
    u.resize(at(n));
    const auto vertexIsTheOptimum = [&] {
        rq_vertex(y, XT, n, p, 0.5, b.data(), u.data());
        bool unique = false;
        // Being optimal is not enough: with several optima the vertex reached would depend on the
        // route, so such cases go to the simplex, which also reports them.
        return rq_optimality(XT, n, p, 0.5, u.data(), rq_zero_cut(y), &unique) == Optimality::Optimal && unique;
    };
    // On many observations the interior point first fits those near the line alone.
    if (rq_fit_near(y, XT, p, 0.5, b)) {
        // The fit on the band knows only the residuals of its own rows, so those of the whole
        // sample are computed here before the vertex search, which orders observations by them.
        for (std::int64_t i = 0; i < n; ++i) {
            double fit = 0;
            for (std::int64_t j = 0; j < p; ++j) fit += XT[at(j * n + i)] * b[at(j)];
            u[at(i)] = y[at(i)] - fit;
        }
        if (vertexIsTheOptimum()) return E_OK;
    }
    if (n >= p && p >= 1 && rq_call_FN(n, p, XT.data(), y.data(), fn, 0.5) == 0) {
        std::copy(fn.wp.begin(), fn.wp.begin() + p, b.begin());
        std::copy(fn.wn.begin(), fn.wn.begin() + n, u.begin());
        if (vertexIsTheOptimum()) return E_OK;
    }
    // The simplex, with its own verdict on a solution that may not be unique, settles every other case.
    if (simplex.n != n || simplex.p != p) br_info_alloc(simplex, n, p, 0.5, 0.0, RQ_OPT_L);
    std::vector<double> X = XT;
    rq_transpose_X(X, p, n);
    if (const auto err = real_br_calc(y, X, 0.5, simplex, false, main_fit)) return err;
    std::copy(simplex.coeff.begin(), simplex.coeff.end(), b.begin());
    std::copy(simplex.resid.begin(), simplex.resid.end(), u.begin());
    return E_OK;
}

// The results are written to the model before the bootstrap, which overwrites y and XT with its
// resamples and would leave nothing to compute fitted values from.
EngineError VozazovStat_DIZO_quantreg::lad_fit_br(VozazovStat_DIZO_model& pmod,
                                                  const VozazovStat_DIZO_dataset& dset,
                                                  std::vector<double>& y, std::vector<double>& XT) {
    const std::int64_t n = static_cast<std::int64_t>(y.size()), p = pmod.ncoeff;
    fn_info fn;
    fn_info_alloc(fn, n, p, 0.5, RQ_OPT_R);
    br_info simplex;
    std::vector<double> b, u;
    EngineError err = lad_solve(y, XT, p, fn, simplex, true, b, u);
    if (!err) {
        rq_transcribe_results(pmod, y, 0.5, b.data(), u.data(), 2);
        // This reads the verdict on the main fit; replications run with main_fit false and do not
        // set the warning.
        if (simplex.warning) roziv_model_set_int(pmod, "nonunique", 1);
        err = lad_bootstrap_vcv(pmod, dset, y, XT, fn, simplex);
    }
    return err;
}

std::vector<std::int64_t> VozazovStat_DIZO_quantreg::good_observations_array(const VozazovStat_DIZO_model& pmod) {
    std::vector<std::int64_t> good;
    for (std::int64_t t = pmod.t1; t <= pmod.t2; ++t)
        if (!na(pmod.uhat[at(t)])) good.push_back(t);
    return good;
}

// Draws whole observations with replacement, refits each of the 500 resamples and takes the
// covariance of the coefficients over them. The model must already hold the main results, and its
// NA residuals mark the observations that may not be drawn. A single failed replication or a stop
// request ends the run with its error.
EngineError VozazovStat_DIZO_quantreg::lad_bootstrap_vcv(VozazovStat_DIZO_model& pmod,
                                                         const VozazovStat_DIZO_dataset& dset,
                                                         std::vector<double>& y, std::vector<double>& XT,
                                                         fn_info& fn, br_info& simplex) {
    constexpr std::int64_t reps = 500;
    const std::int64_t k = pmod.ncoeff, n = pmod.nobs;
    std::int64_t nelem = 0;
    if (const int err = roziv_model_new_vcv(pmod, &nelem)) return EngineError::fromStored(err);
    std::vector<double> B(at(k * reps)), mean(at(k), 0.0);
    // An empty vector means a sample without gaps, where an index counts straight from t1.
    const std::vector<std::int64_t> good = model_has_missing_obs(pmod) ? good_observations_array(pmod)
                                                                      : std::vector<std::int64_t>{};
    // The resamples come from a generator of the run's own, seeded by the engine's seed setting: the same
    // data give the same standard errors on every run (before, they changed from run to run with the
    // process's generator: 2.53179, then 2.57316).
    std::mt19937_64 generator(platform::random::mixBits(static_cast<std::uint64_t>(utils->state->seed)));
    std::vector<double> b, u;
    for (std::int64_t r = 0; r < reps; ++r) {
        // Draws of 31 bits, as floor(n v / 2^31): every usable observation equally likely.
        for (std::int64_t i = 0; i < n; ++i) {
            // The shift leaves the top 31 bits, so v is below 2^31 and the index below n: with n =
            // 100 and v = 2^30 it is 50.
            const auto v = static_cast<double>(generator() >> 33);
            const auto idx = static_cast<std::int64_t>(static_cast<double>(n) * v / 2147483648.0);
            const std::int64_t t = good.empty() ? pmod.t1 + idx : good[at(idx)];
            y[at(i)] = dset.value(pmod.list[0], t) / m_yScale;
            for (std::int64_t j = 0; j < k; ++j)
                XT[at(j * n + i)] = (dset.value(pmod.list[at(j + 1)], t) - (m_xOrigin.empty() ? 0.0 : m_xOrigin[at(j)])) /
                                    m_xScale[at(j)];
        }
        if (const auto err = lad_solve(y, XT, k, fn, simplex, false, b, u)) return err;
        // Each replication is brought to the data's units and origins before it is stored, so the
        // covariance below needs no conversion.
        for (std::int64_t j = 0; j < k; ++j) b[at(j)] *= coefficient_unit(j);
        to_given_origins(b.data(), k);
        for (std::int64_t j = 0; j < k; ++j) B[at(j * reps + r)] = b[at(j)];
        // Progress is shown and a stop request looked for on every tenth replication, starting
        // with the first.
        if (r % 10 == 0) {
            platform::setMessage(fmt::format("LAD bootstrap: replication {} of {}", r, reps));
            if (platform::pollStopRequest()) return E_CANCELED;
        }
    }
    for (std::int64_t j = 0; j < k; ++j) {
        for (std::int64_t r = 0; r < reps; ++r) mean[at(j)] += B[at(j * reps + r)];
        mean[at(j)] /= static_cast<double>(reps);
    }
    std::fill(pmod.vcv.begin(), pmod.vcv.end(), 0.0);
    for (std::int64_t c = 0; c < k; ++c) {
        double ss = 0;
        for (std::int64_t l = 0; l < reps; ++l) {
            const double dc = B[at(c * reps + l)] - mean[at(c)];
            ss += dc * dc;
            // Only m up to c is summed, the triangle that the packed covariance stores. This needs
            // all the means, which is why they are completed in a loop of their own.
            for (std::int64_t m = 0; m <= c; ++m)
                pmod.vcv[at(ijton(c, m, k))] += (B[at(m * reps + l)] - mean[at(m)]) * dc;
        }
        // Divides by the number of replications, not one less, as the covariance does below, so
        // each standard error is the root of its diagonal element.
        pmod.sderr[at(c)] = std::sqrt(ss / static_cast<double>(reps));
    }
    for (double& v : pmod.vcv) v /= static_cast<double>(reps);
    return E_OK;
}

}  // namespace norvatek
