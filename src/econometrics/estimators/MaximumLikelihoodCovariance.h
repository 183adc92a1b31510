#pragma once
// The covariance step the maximum-likelihood estimators share: the inverse negative Hessian as the
// covariance, or with flag r the sandwich around the outer product of the score rows (clustered with c).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/EngineContext.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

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

}  // namespace norvatek
