#pragma once
// Maximum-likelihood fits on regressors about their means. A regressor counted from a far origin (a year,
// a timestamp, x + 1000) makes the likelihood's curvature nearly singular along the constant: its inverse,
// the covariance, loses as many digits as the origin has over the spread (NEGBIN-2 standard errors moved in
// their fourth digit at x + 1000, ordered probit and multinomial logit lost the fifth of a timestamp's), and
// Newton steps lose their way (tobit refused a 0/1 regressor recoded 2019/2020). The fit works on the
// regressors less their means, where each parameter has its own scale, and its estimates and covariance are
// then taken back to the regressors as given: the slopes are the same, and the constant (or each cut point,
// in a model whose cut points take its place) absorbs the means times the slopes.

#include <cstdint>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

namespace norvatek::estimator_pieces {

// The map from the parameters of the fit on centred regressors to those of the regressors as given:
// theta[to] += by * theta_c[from] for each term, every other parameter as it is. No parameter is both a
// `to` and a `from`, so the map is J = I + B with B B = 0, and its inverse is I - B.
class ParameterOrigins {
public:
    struct Term {
        std::int64_t to, from;
        double by;
    };

    // The regressors of X (T x k, row by row) after the constant (at position `constant`) shifted to their
    // means, for a fit with `blocks` blocks of k coefficients (one per outcome of a multinomial logit, one
    // otherwise) starting at position 0. Nothing moves without a constant. Every `to` (a constant) then
    // comes before its `from`s, so that a triangular factor of the curvature stays triangular when it is
    // taken to the regressors as given (to_given_columns).
    static ParameterOrigins about_constant(std::vector<double>& X, std::int64_t T, std::int64_t k,
                                           std::int64_t constant, std::int64_t blocks = 1);
    // Every regressor of X (T x k) shifted to its mean, for a fit whose `cuts` cut points (at positions k
    // onward) take the constant's place: each cut point absorbs the means times the slopes.
    static ParameterOrigins about_cut_points(std::vector<double>& X, std::int64_t T, std::int64_t k,
                                             std::int64_t cuts);
    // The constant's position among the regressors of a least-squares model's list, -1 when it has none.
    static std::int64_t constant_position(const RozivList& list);

    bool empty() const { return m_terms.empty(); }
    // The regressors of X (T x k, as shifted) back to their values as given.
    void restore_regressors(std::vector<double>& X, std::int64_t T) const;
    // Parameters of the regressors as given into those of the centred ones (start values), and back.
    void to_centred(std::vector<double>& theta) const;
    void to_given(std::vector<double>& theta) const;
    // The model's coefficients, packed covariance and standard errors, estimated on the centred regressors,
    // into those of the regressors as given: V = J V J'. (Where the covariance along a direction the data
    // hardly determine is large, V J' loses digits the constant's variance does not have: a fit with a
    // constant takes its covariance as given by given_inverse and its coefficients by to_given.)
    void restore(VozazovStat_DIZO_model& model) const;
    // A matrix whose columns belong to the parameters (a triangular factor S of the curvature, the rows of
    // the score) from the centred parameters to those as given: M K, K = J^-1 (column `from` less `by`
    // times column `to`); `rows` rows of `cols` values, row by row.
    void to_given_columns(std::vector<double>& M, std::int64_t rows, std::int64_t cols) const;
    // A matrix whose rows belong to the parameters (a cross block of the curvature): K' M.
    void to_given_rows(std::vector<double>& M, std::int64_t rows, std::int64_t cols) const;
    // H (n x n, row by row, the negative Hessian in the centred parameters) replaced by the covariance of
    // the parameters as given: the Cholesky factor S of H taken to them (S K, still triangular), then
    // (S K)^-1 (S K)^-T. E_NOT_POSITIVE_DEFINITE when H is not positive definite. Without terms, H's inverse.
    EngineError given_inverse(std::vector<double>& H, std::int64_t n) const;

private:
    std::vector<Term> m_terms;
    std::vector<double> m_shift;  // per regressor, the mean taken off it (0 for none)
};

}  // namespace norvatek::estimator_pieces
