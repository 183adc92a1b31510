#pragma once
// The covariance step the maximum-likelihood estimators share: the inverse negative Hessian as the
// covariance, or with flag r the sandwich around the outer product of the score rows (clustered with c).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/estimators/ParameterOrigins.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
class VozazovStat_DIZO_utils;

// The T x k row-major score rows, asked for only for a sandwich.
using ScoreRows = std::function<std::vector<double>()>;

// Hinv: the k x k row-major inverse of the negative Hessian. 0 or the writer's error code.
int add_ml_covariance(EngineContext& context, const std::shared_ptr<VozazovStat_DIZO_utils>& utils,
                      const std::shared_ptr<std::string>& out, VozazovStat_DIZO_model& model, std::int64_t ci,
                      const std::vector<double>& Hinv, std::int64_t k, std::int64_t T, const ScoreRows& rows,
                      const VozazovStat_DIZO_dataset& dset, std::int32_t opt);

// The inverse of a negative Hessian whose block for the k coefficients of the regressors is the weighted
// Gram matrix sum_t q_t x_t x_t' (q_t >= 0), given by its T x k rows sqrt(q_t) x_t (row-major): the rows are
// reduced to a triangular factor by orthogonal reflections and the block's inverse is taken from that factor,
// as least squares does. Forming the Gram matrix first squares the condition of the regressors, and nearly
// collinear ones then lost digits of their standard errors. The m further parameters of the likelihood (a
// scale; none for a binary model) enter by their k x m cross block C and their m x m block D, through the
// complement of the Gram block. V: the (k + m) x (k + m) row-major inverse. E_NOT_POSITIVE_DEFINITE when
// the rows do not span k dimensions or the complement is not positive definite.
// With `origins`, the rows and C are those of regressors about their means, and V is taken to the regressors
// as given through the triangular factor (ParameterOrigins::to_given_columns).
EngineError information_inverse(const std::vector<double>& rows, std::int64_t T, std::int64_t k,
                                const std::vector<double>& C, const std::vector<double>& D, std::int64_t m,
                                std::vector<double>& V,
                                const estimator_pieces::ParameterOrigins* origins = nullptr);

}  // namespace norvatek
