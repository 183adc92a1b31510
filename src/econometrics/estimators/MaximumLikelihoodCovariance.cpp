// The shared covariance step of the maximum-likelihood estimators.

#include "econometrics/estimators/MaximumLikelihoodCovariance.h"

#include <cmath>

#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "matrix/HouseholderQR.h"
#include "matrix/Matrix.h"

namespace norvatek {

namespace {
// Reads v as row-major, so entry (i, j) comes from v[i * cols + j]; v must hold at least rows *
// cols values, since the indexing is unchecked.
Matrix to_matrix(const std::vector<double>& v, std::int64_t rows, std::int64_t cols) {
    Matrix m(static_cast<long>(rows), static_cast<long>(cols));
    for (std::int64_t i = 0; i < rows; ++i)
        for (std::int64_t j = 0; j < cols; ++j)
            m.set(static_cast<long>(i), static_cast<long>(j), v[static_cast<std::size_t>(i * cols + j)]);
    return m;
}
}  // namespace

// Hinv is read as a k by k row-major matrix and handed on as V. The returned int is the code of
// whichever modelling call ran.
int add_ml_covariance(EngineContext& context, const std::shared_ptr<VozazovStat_DIZO_utils>& utils,
                      const std::shared_ptr<std::string>& out, VozazovStat_DIZO_model& model, std::int64_t ci,
                      const std::vector<double>& Hinv, std::int64_t k, std::int64_t T, const ScoreRows& rows,
                      const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    constexpr std::int32_t robust = 0x20000;
    const Matrix V = to_matrix(Hinv, k, k);
    VozazovStat_DIZO_modelling modelling(context);
    modelling.utils = utils;
    modelling.outputResults = out;
    // rows is called only on this branch, so the T by k score matrix is built only when the robust
    // bit is set in opt.
    if (opt & robust)
        return static_cast<int>(
            modelling.roziv_model_add_QML_vcv(model, ci, V, to_matrix(rows(), T, k), dset, opt).code());
    return static_cast<int>(modelling.roziv_model_add_hessian_vcv(model, V).code());
}

// Inverts the symmetric block matrix [[G, C], [C', D]] into V, where G is the sum of outer
// products of the T rows. G is never formed: its triangular factor is used instead, and the rest
// follows from the Schur complement. With G = 4, C = 2, D = 3: S = 2, Ri = 0.5, U = 1, Sc = 2, E =
// 0.5, giving V = [[0.375, -0.25], [-0.25, 0.5]].
EngineError information_inverse(const std::vector<double>& rows, std::int64_t T, std::int64_t k,
                                const std::vector<double>& Cgiven, const std::vector<double>& D, std::int64_t m,
                                std::vector<double>& V, const estimator_pieces::ParameterOrigins* origins) {
    const auto K = static_cast<std::size_t>(k), M = static_cast<std::size_t>(m), N = K + M;
    // With no score columns the matrix is just D, so V is inverted in place.
    if (K == 0) {
        V = D;
        return invert_spd(V, m);
    }
    // S (upper triangular) with S'S = sum of the rows' outer products; its inverse Ri by rows.
    RowReduction reduction(static_cast<long>(k));
    for (std::int64_t t = 0; t < T; ++t) {
        double* r = reduction.nextRow();
        for (std::size_t j = 0; j < K; ++j) r[j] = rows[static_cast<std::size_t>(t) * K + j];
    }
    std::vector<double> S = reduction.factor();
    std::vector<double> C = Cgiven;
    // S and C must move to the same parameter order, or the products of Ri and C below would pair
    // different parameters.
    if (origins) {
        origins->to_given_columns(S, k, k);
        if (m > 0) origins->to_given_rows(C, k, m);
    }
    std::vector<double> Ri(K * K, 0.0);
    for (std::size_t jj = K; jj-- > 0;) {
        const double d = S[jj * K + jj];
        // The negated comparison also catches NaN. Returning here leaves V as the caller passed
        // it.
        if (!(std::fabs(d) > 0.0) || !std::isfinite(d)) return E_NOT_POSITIVE_DEFINITE;
        Ri[jj * K + jj] = 1.0 / d;
        for (std::size_t j = jj + 1; j < K; ++j) {
            double s = 0.0;
            for (std::size_t l = jj + 1; l <= j; ++l) s += S[jj * K + l] * Ri[l * K + j];
            Ri[jj * K + j] = -s / d;
        }
    }
    V.assign(N * N, 0.0);
    // The Gram block's inverse Ri Ri'.
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t j = i; j < K; ++j) {
            double s = 0.0;
            // Starts at j because row j of Ri is zero left of the diagonal.
            for (std::size_t l = j; l < K; ++l) s += Ri[i * K + l] * Ri[j * K + l];
            V[i * N + j] = V[j * N + i] = s;
        }
    if (M == 0) return E_OK;
    // U = Ri' C; the complement Sc = D - U'U; E = Ri U = (Gram)^-1 C.
    std::vector<double> U(K * M, 0.0), E(K * M, 0.0), Sc(M * M);
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t c = 0; c < M; ++c) {
            double s = 0.0;
            // Column i of Ri is zero below row i, so the sum stops there.
            for (std::size_t l = 0; l <= i; ++l) s += Ri[l * K + i] * C[l * M + c];
            U[i * M + c] = s;
        }
    for (std::size_t a = 0; a < M; ++a)
        for (std::size_t b = 0; b < M; ++b) {
            double s = D[a * M + b];
            for (std::size_t i = 0; i < K; ++i) s -= U[i * M + a] * U[i * M + b];
            Sc[a * M + b] = s;
        }
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t c = 0; c < M; ++c) {
            double s = 0.0;
            for (std::size_t l = i; l < K; ++l) s += Ri[i * K + l] * U[l * M + c];
            E[i * M + c] = s;
        }
    // From here on Sc holds its own inverse. On failure V already contains the G block's inverse,
    // so its contents must not be used.
    if (const auto err = invert_spd(Sc, m)) return err;
    // [[G^-1 + E Sc^-1 E', -E Sc^-1], [-Sc^-1 E', Sc^-1]].
    std::vector<double> ESi(K * M, 0.0);
    for (std::size_t i = 0; i < K; ++i)
        for (std::size_t b = 0; b < M; ++b) {
            double s = 0.0;
            for (std::size_t a = 0; a < M; ++a) s += E[i * M + a] * Sc[a * M + b];
            ESi[i * M + b] = s;
        }
    for (std::size_t i = 0; i < K; ++i) {
        for (std::size_t j = i; j < K; ++j) {
            double s = 0.0;
            for (std::size_t b = 0; b < M; ++b) s += ESi[i * M + b] * E[j * M + b];
            // Adds to the inverse of G stored earlier, then mirrors the result to keep V exactly
            // symmetric.
            V[i * N + j] += s;
            V[j * N + i] = V[i * N + j];
        }
        for (std::size_t b = 0; b < M; ++b) V[i * N + K + b] = V[(K + b) * N + i] = -ESi[i * M + b];
    }
    for (std::size_t a = 0; a < M; ++a)
        for (std::size_t b = 0; b < M; ++b) V[(K + a) * N + K + b] = Sc[a * M + b];
    return E_OK;
}

}  // namespace norvatek
