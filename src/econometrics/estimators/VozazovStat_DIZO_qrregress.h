#pragma once
// Least squares by the QR decomposition of the regressor matrix: the route for robust covariances and
// for collinear regressors (redundant ones are dropped), with the classical, heteroskedasticity-
// consistent (HC0-HC3), HAC and cluster-robust covariances. Messages go to `outputResults`.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/estimators/AliasedColumns.h"

namespace norvatek {

class Matrix;
struct VozazovStat_DIZO_dataset;
class VozazovStat_DIZO_utils;

class VozazovStat_DIZO_qrregress {
public:
    explicit VozazovStat_DIZO_qrregress(EngineContext& context = EngineContext::current());

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::shared_ptr<VozazovStat_DIZO_utils> utils;

    // Estimates the model (list, sample, mask, weight and rho as the least-squares run set them); the
    // error code, also stored in the model.
    EngineError roziv_qr_regress(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset,
                                 std::int32_t opt);

    // Rows of the estimated observations: the (transformed) regressors into Q (T x k), each shifted by its
    // entry of `shift` when given, the dependent variable into y (T x 1) when given, and the transformed
    // constant into z when given.
    void get_model_data(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, Matrix& Q,
                        Matrix* y, std::span<const double> shift = {}, std::vector<double>* z = nullptr) const;
    // Q (filled by fill_model_data) <- the orthonormal factor, R <- the inverse of the triangular factor of
    // the regressors; 3 when a regressor is aliased with those kept before it (estimator_pieces::
    // aliased_columns), the aliased positions kept for drop_redundant_vars.
    EngineError QR_decomp_plus(const std::shared_ptr<Matrix>& Q, const std::shared_ptr<Matrix>& R, long* rank,
                               int* warn) const;
    // Takes the aliased regressors that the last decomposition found out of the model's list.
    void drop_redundant_vars(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    void get_resids_and_SSR(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                            std::span<const double> fit, std::int64_t fulln) const;
    double qr_get_tss(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int64_t* ifc,
                      bool* yconst) const;
    void qr_compute_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, std::int64_t n,
                          std::int32_t opt) const;
    // flag 0 classical (times sigma^2), 1 robust (as it is), 2 (X'X)^-1 with "vcv_xpx".
    EngineError qr_make_vcv(VozazovStat_DIZO_model& model, const Matrix& v, int flag) const;
    EngineError qr_make_regular_vcv(VozazovStat_DIZO_model& model, const Matrix& v, std::int32_t opt) const;
    // The regressors of the estimated observations (nobs x ncoeff), weighted, never quasi-differenced.
    std::vector<double> make_data_X(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) const;
    // The rows of make_data_X handed to `take` a block at a time (row-major, with the index of the block's
    // first row); answers the count of rows.
    std::int64_t regressor_row_blocks(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                      const std::function<void(std::span<const double>, std::int64_t)>& take) const;
    // The residuals of the estimated observations, in the rows of make_data_X.
    std::vector<double> estimated_residuals(const VozazovStat_DIZO_model& model,
                                            const VozazovStat_DIZO_dataset& dset) const;

    // ---- The exact Durbin-Watson p-value (Imhof's method) ----
    // Sets `dw` and "dw_pval" on success; the error code otherwise (the model keeps its statistic).
    int qr_dw_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);
    // u: n residuals; X: n x k row-major regressors. P(DW <= the statistic) under independent normal errors;
    // NA with *err set. Above kDwMaxObs observations the n x n matrices are refused (error 18).
    double dw_pval(const std::vector<double>& u, const std::vector<double>& X, std::int64_t n, std::int64_t k,
                   double* pDW, int* err);
    static constexpr std::int64_t kDwMaxObs = 2000;
    // P(sum lambda_i z_i^2 <= x) to a relative accuracy of 1e-5 of the smaller tail (absolute 1e-13 at
    // least): lambda a column of eigenvalues, or a square matrix (rows x cols, row-major) whose eigenvalues
    // are taken; NA with *err set.
    double imhof(const std::vector<double>& m, std::int64_t rows, std::int64_t cols, double x, int* err);
    static int imhof_get_eigenvals(const std::vector<double>& m, std::int64_t n, std::vector<double>& lambda);
    // The upper limit of integration beyond which the rest of the probability is below `accuracy`.
    double imhof_bound(const std::vector<double>& lambda, double accuracy, int* err);
    // P(sum lambda_i z_i^2 <= x) to within `accuracy`, integrating up to `bound`.
    double imhof_integral(double x, const std::vector<double>& lambda, double bound, double accuracy, int* err);
    static double imhof_f(double u, const std::vector<double>& lambda, double x);
    static double vecsum(const std::vector<double>& v);

    // ---- Robust covariances ----
    EngineError qr_make_hac(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                            const Matrix& XTXi);
    // Sum over lags of the weighted autocovariances of the scores X_t u_t (k x k, row-major).
    std::vector<double> HAC_XOX(std::span<const double> u, std::span<const double> X, std::int64_t k,
                                VCVInfo_* vi, int* err);
    static double hac_weight(std::int64_t kern, std::int64_t h, std::int64_t i);
    static double qs_hac_weight(double bt, std::int64_t i);
    int newey_west_bandwidth(std::span<const double> f, std::int64_t T, std::int64_t m, std::int64_t kern,
                             std::int64_t* h, double* bt) const;
    std::int64_t get_hac_lag(std::int64_t T) const;
    bool data_based_hac_bandwidth() const;
    static std::vector<double> prewhiten_uhat(std::span<const double> u, std::int64_t T, double* pa);
    // Q: the orthonormal factor of the regressors X = Q R, Rinv: R^-1.
    EngineError qr_make_hccme(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                              const Matrix& Q, const Matrix& Rinv);
    // R (k x n, row-major) = X' diag(d) for the n x k row-major X: R(i, j) = X(j, i) d(j).
    static void do_X_prime_diag(std::span<const double> X, std::int64_t n, std::int64_t k,
                                std::span<const double> d, std::vector<double>& R);
    // B (k x k, row-major) += A X for A = X' diag(d) (k x n) of the same n x k X, summed over the rows in
    // order.
    static void add_product(const std::vector<double>& A, std::span<const double> X, std::int64_t n, std::int64_t k,
                            std::vector<double>& B);
    EngineError qr_make_cluster_vcv(VozazovStat_DIZO_model& model, std::int64_t ci,
                                    const VozazovStat_DIZO_dataset& dset, const Matrix& XX, std::int32_t opt);
    std::int64_t cval_count(const VozazovStat_DIZO_model& model, double cvi, std::span<const double> cZ) const;
    std::int64_t cval_count_max(const VozazovStat_DIZO_model& model, std::span<const double> cvals,
                                std::span<const double> cZ) const;

private:
    // Q and y of the model, the regressors after the constant about their means (m_origins), the
    // transformed constant in m_constantColumn.
    void fill_model_data(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset, Matrix& Q,
                         Matrix& y);

    EngineContext& m_context;
    estimator_pieces::ColumnOrigins m_origins;
    std::vector<double> m_constantColumn;
    // Positions of the regressors the latest decomposition found aliased.
    mutable std::vector<std::int64_t> m_aliased;
};

}  // namespace norvatek
