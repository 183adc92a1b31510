// The shared covariance step of the maximum-likelihood estimators.

#include "econometrics/estimators/MaximumLikelihoodCovariance.h"

#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "matrix/Matrix.h"

namespace norvatek {

namespace {
Matrix to_matrix(const std::vector<double>& v, std::int64_t rows, std::int64_t cols) {
    Matrix m(static_cast<long>(rows), static_cast<long>(cols));
    for (std::int64_t i = 0; i < rows; ++i)
        for (std::int64_t j = 0; j < cols; ++j)
            m.set(static_cast<long>(i), static_cast<long>(j), v[static_cast<std::size_t>(i * cols + j)]);
    return m;
}
}  // namespace

int add_ml_covariance(EngineContext& context, const std::shared_ptr<VozazovStat_DIZO_utils>& utils,
                      const std::shared_ptr<std::string>& out, VozazovStat_DIZO_model& model, std::int64_t ci,
                      const std::vector<double>& Hinv, std::int64_t k, std::int64_t T, const ScoreRows& rows,
                      const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    constexpr std::int32_t robust = 0x20000;
    const Matrix V = to_matrix(Hinv, k, k);
    VozazovStat_DIZO_modelling modelling(context);
    modelling.utils = utils;
    modelling.outputResults = out;
    if (opt & robust)
        return static_cast<int>(
            modelling.roziv_model_add_QML_vcv(model, ci, V, to_matrix(rows(), T, k), dset, opt).code());
    return static_cast<int>(modelling.roziv_model_add_hessian_vcv(model, V).code());
}

}  // namespace norvatek
