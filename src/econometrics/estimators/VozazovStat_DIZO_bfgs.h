#pragma once
// The likelihood maximisers of the econometrics engine: BFGS with a backtracking line search, Newton-Raphson
// with step halving and a Hessian fix-up, numerical gradients (central differences, Richardson
// extrapolation), numerical Hessians and their inverses. The criterion is maximised; callbacks capture
// whatever work record they need.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"

namespace norvatek {

class VozazovStat_DIZO_utils;
class Matrix;

// The criterion at b (b may be changed and restored by the caller's derivatives), or NA.
using CritFunc = std::function<double(std::vector<double>& b)>;
// A derivative callback: it answers an EngineError.
template <class... Args>
class EngineCallback {
public:
    EngineCallback() = default;
    EngineCallback(std::nullptr_t) {}
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, EngineCallback> && std::is_invocable_r_v<EngineError, F&, Args...>)
        EngineCallback(F f) : m_f(std::move(f)) {}
    EngineError operator()(Args... args) const { return m_f(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(m_f); }

private:
    std::function<EngineError(Args...)> m_f;
};

// Fills g[0..n-1] at b; E_OK or an error code.
using GradFunc = EngineCallback<std::vector<double>&, std::vector<double>&, const CritFunc&>;
// Fills the n x n row-major negative Hessian at b; E_OK or an error code.
using HessFunc = EngineCallback<std::vector<double>&, std::vector<double>&>;

inline constexpr std::int32_t MAX_OPT_Q = 0x10000;   // quiet
inline constexpr std::int32_t MAX_OPT_V = 0x200000;  // verbose

class VozazovStat_DIZO_bfgs {
public:
    // Becomes the context's current maximiser (the one the plain numeric_gradient reaches).
    explicit VozazovStat_DIZO_bfgs(EngineContext& context = EngineContext::current());
    ~VozazovStat_DIZO_bfgs();
    VozazovStat_DIZO_bfgs(const VozazovStat_DIZO_bfgs&) = delete;
    VozazovStat_DIZO_bfgs& operator=(const VozazovStat_DIZO_bfgs&) = delete;

    std::shared_ptr<VozazovStat_DIZO_utils> utilsClass;
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    bool richardson = false;
    // A typical size of each parameter (empty: 1 for all). BFGS and Newton-Raphson work on b / scale, so
    // that their steps, their tolerances on the gradient and the Hessian's fix-ups mean the same in every
    // unit of the data: a slope on a regressor in days moves in steps 365 times smaller than one in years.
    std::vector<double> parameterScale;

    void BFGS_defaults(std::int64_t* maxit, double* tol, std::int64_t ci);
    // b holds the start values and receives the last point of the line search.
    EngineError BFGS_max(std::vector<double>& b, std::int64_t n, std::int64_t maxit, double reltol,
                         std::int64_t* fncount, std::int64_t* grcount, const CritFunc& cfunc, int crittype,
                         const GradFunc& gradfunc, const Matrix* H, std::int32_t opt);
    // b keeps its start values on an error.
    EngineError newton_raphson_max(std::vector<double>& b, std::int64_t n, std::int64_t maxit, double crittol,
                                   double gradtol, std::int64_t* itercount, int crittype,
                                   const CritFunc& cfunc, const GradFunc& gradfunc, const HessFunc& hessfunc,
                                   std::int32_t opt);

    // Newton steps from the point a maximiser stopped at, until no estimate changes by more than 1e-8 of
    // its size (or of its standard error, for one near 0): the tolerance of a quasi-Newton stop leaves the
    // estimates short of the optimum in their 4th to 6th digit. The negative Hessian comes from `hessfunc`,
    // or else from differences of the score; where it is not positive definite (no maximum there) the steps
    // go uphill on it with its diagonal raised. E_OK (b at the optimum, *steps the steps taken) or
    // E_NO_CONVERGENCE when the steps find no better point than b while the score is not small, or do not
    // settle.
    EngineError newton_polish(std::vector<double>& b, std::int64_t n, const CritFunc& cfunc,
                              const GradFunc& gradfunc, const HessFunc& hessfunc, std::int64_t* steps);
    // The end of a quasi-Newton or Newton run: from where it stopped, successful or stopped by its
    // tolerances (error 33), Newton steps to the optimum; an error of another kind is kept.
    EngineError continue_to_optimum(EngineError stopped, std::vector<double>& b, std::int64_t n,
                                    const CritFunc& cfunc, const GradFunc& gradfunc, const HessFunc& hessfunc,
                                    std::int64_t* steps);

    EngineError hessian_from_score(std::vector<double>& b, std::vector<double>& H, const GradFunc& gradfunc,
                                   const CritFunc& cfunc);
    // Empty with *err set on failure.
    std::vector<double> hessian_inverse_from_score(std::vector<double>& b, std::int64_t n, const GradFunc& gradfunc,
                                                   const CritFunc& cfunc, int* err);
    EngineError numerical_hessian(std::vector<double>& b, std::vector<double>& H, const CritFunc& func);
    std::vector<double> numerical_hessian_inverse(std::vector<double>& b, std::int64_t n, const CritFunc& func,
                                                  int* err);
    EngineError NR_fallback_hessian(std::vector<double>& b, std::vector<double>& H, const GradFunc& gradfunc,
                                    const CritFunc& cfunc);
    EngineError simple_gradient(std::vector<double>& b, std::vector<double>& g, const CritFunc& func,
                                bool* redo);
    EngineError richardson_gradient(std::vector<double>& b, std::vector<double>& g, const CritFunc& func);
    EngineError numeric_gradient(std::vector<double>& b, std::vector<double>& g, const CritFunc& func);
    // H (n x n, the negative Hessian) becomes its inverse, or a diagonal substitute; always E_OK.
    EngineError NR_invert_hessian(std::vector<double>& H, const std::vector<double>& Hcpy);
    EngineError optim_get_user_values(std::vector<double>& b, std::int64_t n, std::int64_t* maxit,
                                      double* reltol, double* gradmax, std::int32_t opt);

private:
    EngineError BFGS_run(std::vector<double>& b, std::int64_t n, std::int64_t maxit, double reltol,
                         double gradmax, std::int64_t* fncount, std::int64_t* grcount, const CritFunc& cfunc,
                         int crittype, const GradFunc& gradfunc, const Matrix* H, std::int32_t opt);
    EngineError newton_raphson_run(std::vector<double>& b, std::int64_t n, std::int64_t maxit, double crittol,
                                   double gradtol, std::int64_t* itercount, int crittype, const CritFunc& cfunc,
                                   const GradFunc& gradfunc, const HessFunc& hessfunc, std::int32_t opt);
    // The iteration report of a run on scaled parameters shows them (and the gradient) in their own units.
    void report_iteration(std::int64_t iter, double f, int crittype, std::int64_t n, const std::vector<double>& b,
                          const std::vector<double>& g, double steplen, std::string& out) const;
    // Whether parameterScale applies to n parameters.
    bool scaled(std::int64_t n) const;

    EngineContext& m_context;
    std::vector<double> m_displayScale;
};

// A maximiser's parameterScale for the fits of one estimation, cleared again when the estimation ends, so
// that the next one of the same estimator object starts without it.
class ParameterScaleScope {
public:
    ParameterScaleScope(VozazovStat_DIZO_bfgs& bfgs, std::vector<double> scale) : m_bfgs(bfgs) {
        m_bfgs.parameterScale = std::move(scale);
    }
    ~ParameterScaleScope() { m_bfgs.parameterScale.clear(); }
    ParameterScaleScope(const ParameterScaleScope&) = delete;
    ParameterScaleScope& operator=(const ParameterScaleScope&) = delete;

private:
    VozazovStat_DIZO_bfgs& m_bfgs;
};

// The default gradient callback: the context's current maximiser's numerical gradient.
EngineError numeric_gradient(std::vector<double>& b, std::vector<double>& g, const CritFunc& func);

// In-place inverse of a symmetric positive definite n x n row-major matrix; E_NOT_POSITIVE_DEFINITE when
// it is not.
EngineError invert_spd(std::vector<double>& A, std::int64_t n);

}  // namespace norvatek
