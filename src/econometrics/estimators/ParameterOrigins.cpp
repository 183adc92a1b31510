/*
 * Fits run on regressors shifted to their means, and this code does the shifting and carries
 * results back to the regressors as given. The two builders change X in place and record each
 * column's shift plus linear terms linking centred to given parameters. The other methods replay
 * those terms on parameters, derivative matrices or a finished model. A term's target is a
 * constant or cut point and its source a slope, so terms never feed one another and their order is
 * free.
 */
#include "econometrics/estimators/ParameterOrigins.h"

#include <cmath>
#include <span>

#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/AliasedColumns.h"
#include "platform/Index.h"

namespace norvatek::estimator_pieces {

namespace {
// Shifts column j of X (T x k) to its mean; the mean.
double shift_column(std::vector<double>& X, std::int64_t T, std::int64_t k, std::int64_t j) {
    std::vector<double> column(at(T));
    for (std::int64_t t = 0; t < T; ++t) column[at(t)] = X[at(t * k + j)];
    const double centre = centre_of(column);
    // Zero also tells the builders that nothing moved, so they add no term. Subtracting a
    // non-finite centre would spoil the whole column.
    if (!std::isfinite(centre) || centre == 0) return 0;
    for (std::int64_t t = 0; t < T; ++t) X[at(t * k + j)] -= centre;
    return centre;
}
}  // namespace

// The constant absorbs the shift: 2 + 3(x - 10) equals -28 + 3x, so the term adds -10 times the
// slope. Columns before the constant stay unshifted, and the terms repeat for each block of k
// parameters.
ParameterOrigins ParameterOrigins::about_constant(std::vector<double>& X, std::int64_t T, std::int64_t k,
                                                  std::int64_t constant, std::int64_t blocks) {
    ParameterOrigins origins;
    origins.m_shift.assign(at(k), 0.0);
    if (constant < 0) return origins;
    for (std::int64_t j = constant + 1; j < k; ++j) {
        const double centre = shift_column(X, T, k, j);
        origins.m_shift[at(j)] = centre;
        if (centre == 0) continue;
        for (std::int64_t b = 0; b < blocks; ++b) origins.m_terms.push_back({b * k + constant, b * k + j, -centre});
    }
    return origins;
}

// A cut enters as c - x'b, so the sign is opposite to the constant's: 1 - 3(x - 10) equals 31 -
// 3x, and every cut gains 10 times the slope.
ParameterOrigins ParameterOrigins::about_cut_points(std::vector<double>& X, std::int64_t T, std::int64_t k,
                                                    std::int64_t cuts) {
    ParameterOrigins origins;
    origins.m_shift.assign(at(k), 0.0);
    for (std::int64_t j = 0; j < k; ++j) {
        const double centre = shift_column(X, T, k, j);
        origins.m_shift[at(j)] = centre;
        if (centre == 0) continue;
        for (std::int64_t c = 0; c < cuts; ++c) origins.m_terms.push_back({k + c, j, centre});
    }
    return origins;
}

// Entry 0 is the dependent variable, hence the minus 1: {5, 7, 0} gives 1. The -1 for no constant
// makes about_constant shift nothing.
std::int64_t ParameterOrigins::constant_position(const RozivList& list) {
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list[i] == 0) return static_cast<std::int64_t>(i) - 1;
    return -1;
}

void ParameterOrigins::restore_regressors(std::vector<double>& X, std::int64_t T) const {
    const auto k = static_cast<std::int64_t>(m_shift.size());
    for (std::int64_t t = 0; t < T; ++t)
        for (std::int64_t j = 0; j < k; ++j) X[at(t * k + j)] += m_shift[at(j)];
}

// Derivatives transform inversely to parameters, hence the minus: with a term of -10, the slope's
// column gains 10 times the constant's.
void ParameterOrigins::to_given_columns(std::vector<double>& M, std::int64_t rows, std::int64_t cols) const {
    for (const Term& term : m_terms)
        for (std::int64_t r = 0; r < rows; ++r) M[at(r * cols + term.from)] -= term.by * M[at(r * cols + term.to)];
}

void ParameterOrigins::to_given_rows(std::vector<double>& M, std::int64_t, std::int64_t cols) const {
    for (const Term& term : m_terms)
        for (std::int64_t c = 0; c < cols; ++c) M[at(term.from * cols + c)] -= term.by * M[at(term.to * cols + c)];
}

// Factoring the centred H before shifting avoids forming the given Hessian, whose large origins
// would cost digits. S stays triangular only if each term's target precedes its source, as
// about_constant arranges.
EngineError ParameterOrigins::given_inverse(std::vector<double>& H, std::int64_t n) const {
    if (empty()) return invert_spd(H, n);
    // S upper triangular, S'S = H.
    std::vector<double> S(at(n * n), 0.0);
    for (std::int64_t j = 0; j < n; ++j) {
        double d = H[at(j * n + j)];
        for (std::int64_t l = 0; l < j; ++l) d -= S[at(l * n + j)] * S[at(l * n + j)];
        // Written negated so that a NaN pivot is refused too; H is still unchanged here.
        if (!(d > 0) || !std::isfinite(d)) return E_NOT_POSITIVE_DEFINITE;
        const double s = std::sqrt(d);
        S[at(j * n + j)] = s;
        for (std::int64_t m = j + 1; m < n; ++m) {
            double v = H[at(j * n + m)];
            for (std::int64_t l = 0; l < j; ++l) v -= S[at(l * n + j)] * S[at(l * n + m)];
            S[at(j * n + m)] = v / s;
        }
    }
    to_given_columns(S, n, n);
    // Ri = S^-1 (upper triangular), V = Ri Ri'.
    std::vector<double> Ri(at(n * n), 0.0);
    // Runs from the last row up because each row uses the rows of Ri below it.
    for (std::int64_t i = n; i-- > 0;) {
        Ri[at(i * n + i)] = 1 / S[at(i * n + i)];
        for (std::int64_t j = i + 1; j < n; ++j) {
            double v = 0;
            for (std::int64_t l = i + 1; l <= j; ++l) v += S[at(i * n + l)] * Ri[at(l * n + j)];
            Ri[at(i * n + j)] = -v / S[at(i * n + i)];
        }
    }
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = i; j < n; ++j) {
            double v = 0;
            for (std::int64_t l = j; l < n; ++l) v += Ri[at(i * n + l)] * Ri[at(j * n + l)];
            H[at(i * n + j)] = H[at(j * n + i)] = v;
        }
    return E_OK;
}

void ParameterOrigins::to_centred(std::vector<double>& theta) const {
    for (const Term& term : m_terms) theta[at(term.to)] -= term.by * theta[at(term.from)];
}

void ParameterOrigins::to_given(std::vector<double>& theta) const {
    for (const Term& term : m_terms) theta[at(term.to)] += term.by * theta[at(term.from)];
}

// Call once per fit, since a second call would shift again.
void ParameterOrigins::restore(VozazovStat_DIZO_model& model) const {
    if (empty()) return;
    to_given(model.coeff);
    // The order of the packed covariance: n (n + 1) / 2 values.
    const auto size = static_cast<std::int64_t>(model.vcv.size());
    // Six packed values give n = 3; five stop at n = 2, fail the check below and leave the
    // covariance alone, though the coefficients have already moved.
    std::int64_t n = 0;
    while ((n + 1) * (n + 2) / 2 <= size) ++n;
    if (n * (n + 1) / 2 != size || n == 0) return;
    std::vector<double> V(at(n * n));
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = 0; j < n; ++j) V[at(i * n + j)] = model.vcv[at(ijton(i, j, n))];
    // J V, then (J V) J': rows, then columns, `to` gaining `by` times `from`.
    for (const Term& term : m_terms)
        for (std::int64_t j = 0; j < n; ++j) V[at(term.to * n + j)] += term.by * V[at(term.from * n + j)];
    // With variances 4 and 1, no covariance and a term of -10, the constant's variance becomes 4 +
    // 100 = 104.
    for (const Term& term : m_terms)
        for (std::int64_t i = 0; i < n; ++i) V[at(i * n + term.to)] += term.by * V[at(i * n + term.from)];
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = i; j < n; ++j) model.vcv[at(ijton(i, j, n))] = V[at(i * n + j)];
    for (std::int64_t i = 0; i < n && at(i) < model.sderr.size(); ++i) {
        const double v = V[at(i * n + i)];
        model.sderr[at(i)] = v >= 0 ? std::sqrt(v) : NA;
    }
}

}  // namespace norvatek::estimator_pieces
