#pragma once
// Quantile regression and least-absolute-deviation (median) regression on an estimated least-squares
// model: the interior-point fit with the iid or nid ("sandwich") covariance of Koenker and Bassett, the
// simplex fit with rank-inversion confidence intervals, several quantiles at once, and the LAD fit with a
// bootstrap covariance of 500 resamples.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
class VozazovStat_DIZO_utils;
class ZoridStatDistributions;

// Option letters of quantile regression.
inline constexpr std::int32_t RQ_OPT_I = 0x100;     // confidence intervals (simplex)
inline constexpr std::int32_t RQ_OPT_L = 0x800;     // no intervals
inline constexpr std::int32_t RQ_OPT_N = 0x2000;    // normal critical value
inline constexpr std::int32_t RQ_OPT_R = 0x20000;   // nid covariance / nid rank-test scales

// The simplex work record: arrays reused by every tau and every bootstrap replication.
struct br_info {
    std::int64_t warning = 0, rmax = 1000;
    std::int64_t n = 0, p = 0, n5 = 0, p3 = 0, p4 = 0, nsol = 2, ndsol = 2;
    double tau = 0.5, tol = 3.666857212021562e-11, big = 1.7976931348623156e306, cut = 0;
    std::vector<double> coeff, resid, wa, wb, qn, sol, dsol;
    std::vector<std::int64_t> s, h;
    bool intervals = false;
    std::vector<double> ci, tnmat;  // 4 x p, row-major
    double ciAt(std::int64_t r, std::int64_t j) const { return ci[static_cast<std::size_t>(r * p + j)]; }
    double tnAt(std::int64_t r, std::int64_t j) const { return tnmat[static_cast<std::size_t>(r * p + j)]; }
};

// The interior-point work record.
struct fn_info {
    std::int64_t n = 0, p = 0;
    double tau = 0.5, beta = 0.99995, eps = 1e-7;
    std::vector<double> rhs, d, u, wn, wp;
    std::array<std::int64_t, 3> nit{};
    std::int64_t info = 0;
};

class VozazovStat_DIZO_quantreg {
public:
    explicit VozazovStat_DIZO_quantreg(EngineContext& context = EngineContext::current());

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::shared_ptr<VozazovStat_DIZO_utils> utils;

    void createParameters();
    const ZoridStatDistributions& zoridStat() const;

    // ---- Drivers ----
    EngineError rq_driver(const std::vector<double>& tauvec, VozazovStat_DIZO_model& pmod,
                          VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError lad_driver(VozazovStat_DIZO_model& pmod, VozazovStat_DIZO_dataset& dset);
    EngineError check_user_tau(const std::vector<double>& tauvec);
    // y (n) and X, n x p row-major or, transposed, p x n (p runs of n).
    static void rq_make_matrices(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                 std::vector<double>& y, std::vector<double>& X, bool transposed);
    static void rq_transpose_X(std::vector<double>& X, std::int64_t rows, std::int64_t cols);

    // ---- Interior point ----
    EngineError rq_fit_fn(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t p,
                          const std::vector<double>& tauvec, std::int32_t opt, VozazovStat_DIZO_model& pmod);
    static void fn_info_alloc(fn_info& rq, std::int64_t n, std::int64_t p, double tau, std::int32_t opt);
    static void rq_workspace_init(fn_info& rq, std::int64_t n, std::int64_t p, const double* XT, double tau);
    int rq_call_FN(std::int64_t n, std::int64_t p, const double* XT, const double* y, fn_info& rq, double tau);
    // The interior point at tau, and where it fails the simplex: 0 with the coefficients in wp and the
    // residuals in wn, or the interior point's code when neither answers.
    int rq_solve(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t p, fn_info& rq, double tau);
    // A refit of the nid covariance at tau (tau -+ h): solved, moved to its vertex and checked as the main fit
    // is; b gets its p coefficients.
    EngineError rq_refit(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t p, fn_info& rq,
                         double tau, std::vector<double>& b);
    EngineError rq_fn_iid_VCV(VozazovStat_DIZO_model& pmod, const std::vector<double>& y,
                              const std::vector<double>& XT, std::int64_t p, double tau, fn_info& rq,
                              std::vector<double>* se);
    EngineError rq_fn_nid_VCV(VozazovStat_DIZO_model& pmod, const std::vector<double>& y,
                              const std::vector<double>& XT, std::int64_t p, double tau, fn_info& rq,
                              std::vector<double>* se);
    // V: p x p row-major.
    EngineError rq_write_variance(const std::vector<double>& V, std::int64_t p, VozazovStat_DIZO_model& pmod,
                                  std::vector<double>* se);
    // The inverse of the regressors' cross-product, for either orientation; empty with *err on failure.
    static std::vector<double> get_XTX_inverse(const std::vector<double>& X, std::int64_t rows, std::int64_t cols,
                                               int* err);
    double hs_bandwidth(double tau, std::int64_t n, int* err);
    EngineError get_ci_alpha(double* alpha);
    void bad_f_count(const std::vector<double>& f);

    // ---- Simplex ----
    EngineError rq_fit_br(const std::vector<double>& y, const std::vector<double>& X, std::int64_t p,
                          const std::vector<double>& tauvec, std::int32_t opt, VozazovStat_DIZO_model& pmod);
    int br_info_alloc(br_info& rq, std::int64_t n, std::int64_t p, double tau, double alpha, std::int32_t opt);
    // One simplex fit; `main_fit` is the fit that is reported (its non-unique warning is the model's), not a
    // bandwidth fit or a bootstrap replication.
    EngineError real_br_calc(const std::vector<double>& y, const std::vector<double>& X, double tau,
                             br_info& rq, bool calc_ci, bool main_fit);
    static EngineError make_iid_qn(const std::vector<double>& X, std::int64_t n, std::int64_t p,
                                   std::vector<double>& qn);
    // The rank-test scales without the iid assumption: each regressor's sum of squares left after a
    // regression on the others weighted by the local densities f_i = 2h / (x_i'(b(tau + h) - b(tau - h))).
    EngineError make_nid_qn(const std::vector<double>& y, const std::vector<double>& X, br_info& rq);
    EngineError rq_interpolate_intervals(br_info& rq);
    EngineError rq_attach_intervals(VozazovStat_DIZO_model& pmod, const br_info& rq, double alpha);

    // ---- Results ----
    void rq_transcribe_results(VozazovStat_DIZO_model& pmod, const std::vector<double>& y, double tau, const double* b,
                               const double* u, int stage);
    static double rq_loglik(const VozazovStat_DIZO_model& pmod, double tau);
    static int rq_attach_multi_results(VozazovStat_DIZO_model& pmod, const std::vector<double>& tauvec,
                                       const std::vector<double>& tbeta, std::int64_t cols, double alpha);
    static void correct_multi_tau_model(VozazovStat_DIZO_model& pmod);
    void write_tbeta_block_br(std::vector<double>& tbeta, std::int64_t nt, const br_info& rq, std::int64_t k) const;
    EngineError write_tbeta_block_fn(std::vector<double>& tbeta, std::int64_t nt, const double* x,
                                     std::int64_t p, std::int64_t k, std::int64_t j);

    // ---- Least absolute deviation ----
    // The median fit and its bootstrap; y and XT (p x n) in the scaled data's units, XT filled again by every
    // replication.
    EngineError lad_fit_br(VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                           std::vector<double>& y, std::vector<double>& XT);
    EngineError lad_bootstrap_vcv(VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                  std::vector<double>& y, std::vector<double>& XT, fn_info& fn, br_info& simplex);
    // One median fit, b (p) and residuals u (n): the simplex's optimum. The interior point finds it at a cost
    // that grows with n where the simplex's grows with n^2; its point, moved to the nearest vertex, stands
    // where the check shows it optimal with every share inside its range, that is the only optimum and so
    // the simplex's. Every other case (no convergence, a failed check, an optimum that may not be unique)
    // goes to the simplex (`simplex`, set up at its first use), which answers as it always did, its
    // non-unique warning counted for the model when `main_fit`.
    EngineError lad_solve(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t p, fn_info& fn,
                          br_info& simplex, bool main_fit, std::vector<double>& b, std::vector<double>& u);
    // The interior point's fit at tau on many observations (n at least 4 n^(2/3) sqrt(p)) from those near the
    // line alone: a fit on a sample of about n^(2/3) sqrt(p) of them, then on a band of as many around the
    // tau-quantile of its residuals with the observations below and above the band summed into one
    // observation each (whose part of the objective is theirs while each stays on its side). When every
    // observation left out stays on its side of the new fit, that fit is the optimum of all observations
    // (the summed ones can only fall below their parts elsewhere); else the band is doubled. True with b
    // (p values) so found; false where the observations are too few or the band reaches half of them.
    bool rq_fit_near(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t p, double tau,
                     std::vector<double>& b);
    static std::vector<std::int64_t> good_observations_array(const VozazovStat_DIZO_model& pmod);

    // The data in units in which y and every regressor have their largest value between 1 and 2 (powers of
    // 2, so the change of units is exact): the kernels' tolerances (3.67e-11, 1e-7) are absolute, and so the
    // fit and its intervals were not those of the data in other units (slopes 0 with SE 0 at X x 1e-12).
    // y and X (transposed or not) are changed in place; the results go back to the data's units as they are
    // written into the model.
    void rq_scale_data(std::vector<double>& y, std::vector<double>& X, std::int64_t n, std::int64_t p,
                       bool transposed);
    // The regressors after the constant (the list's 0) shifted to their means, before the change of units, for
    // the interior point's fit: a regressor counted from a far origin (a year, a timestamp) left the normal
    // matrices of the interior point and of the standard errors as ill-conditioned as its origin is far
    // (x + 1e6 moved the standard errors in their fourth digit, x + 1e9 was refused), where the slopes and
    // their covariance do not depend on the origin. The results go back to the regressors as given as they
    // are written into the model: the constant gives up the means times the slopes. The simplex's
    // rank-inversion intervals are not of that form and keep the data as given. LAD's fit and each of its
    // bootstrap's fits take the same origins.
    void rq_centre_data(const VozazovStat_DIZO_model& pmod, std::vector<double>& X, std::int64_t n, std::int64_t p,
                        bool transposed);
    // The interior point's solution (b, p values; u, the n residuals) moved to the vertex of the optimal set
    // it lies next to: the p observations with the smallest residuals fitted exactly, when that is no
    // worse. The interior point stops with those residuals near 1e-9 of the data's size rather than 0, and
    // the count of zero residuals that the iid sparsity starts from missed them.
    void rq_vertex(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t n, std::int64_t p,
                   double tau, double* b, double* u) const;
    // Whether the point with residuals u is optimal: at a vertex, the p observations fitted exactly must take shares in
    // [tau - 1, tau] that balance the signs of all other residuals (the dual's feasibility). Copies of a fitted
    // observation (the same regressors, a residual 0 or within `zeroCut` of it) count as that observation
    // with their number as its weight. Optimal, not optimal, or no verdict where the point has not exactly p
    // fitted observations with independent regressors. `unique`, when given, tells whether every share lies
    // inside its range (then no other point is as good).
    enum class Optimality { Optimal, NotOptimal, Unknown };
    Optimality rq_optimality(const std::vector<double>& XT, std::int64_t n, std::int64_t p, double tau,
                             const double* u, double zeroCut, bool* unique = nullptr) const;
    // The size below which a residual counts as 0: relative to the largest |y| (the scaled data have it
    // between 1 and 2), as the simplex's tolerance.
    static double rq_zero_cut(const std::vector<double>& y);
    // The interior point's solution checked for optimality and, where it fails the check (or gives no verdict,
    // on designs of up to 5000 observations), compared with the simplex's exact solution from the same data,
    // which replaces it when its objective is lower. E_NO_CONVERGENCE (with the reason in the output) when the solution fails the check and the
    // simplex gives no better one.
    EngineError rq_ensure_optimum(const std::vector<double>& y, const std::vector<double>& XT, std::int64_t n,
                                  std::int64_t p, double tau, double* b, double* u);

private:
    // The unit of coefficient j in the data's units over its unit in the scaled data.
    double coefficient_unit(std::int64_t j) const;
    // Coefficients (p of them) and their covariance (p x p, row by row), in the data's units, from the
    // centred regressors to those as given (rq_centre_data); nothing without centring.
    void to_given_origins(double* b, std::int64_t p) const;
    void to_given_origins(std::vector<double>& V, std::int64_t p) const;
    std::int64_t m_constant = -1;      // the constant's position among the coefficients when centred
    std::vector<double> m_xOrigin;     // per coefficient, the mean taken off its regressor (empty: none)
    double m_yScale = 1.0;
    std::vector<double> m_xScale;
    EngineContext& m_context;
};

}  // namespace norvatek
