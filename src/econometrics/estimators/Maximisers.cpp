// BFGS and Newton-Raphson maximisation with numerical derivatives.

#include <cmath>
#include <fmt/format.h>
#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/IterationLines.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "matrix/Matrix.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"
#include "platform/Index.h"

namespace norvatek {

namespace {


// The criterion cannot be used: the engine's missing value or anything not finite.
inline bool bad(double x) { return na(x) || !std::isfinite(x); }

// One unusable element is enough to reject a whole gradient or Hessian before it enters a step.
bool broken(const std::vector<double>& v) {
    for (double x : v)
        if (bad(x)) return true;
    return false;
}

void syslog(const std::string& text) { platform::logInfo("{}", text); }

// Between iterations: the status line shows the count, and the stop button ends the maximisation ("The
// operation was canceled").
constexpr EngineErrorCode kStopped = E_CANCELED;
// Only reports the request and adds a line to the output; the caller has to set kStopped and leave
// its loop itself.
bool stop_requested(std::string& out, std::int64_t iter) {
    platform::setMessage(fmt::format("Maximising the likelihood: iteration {}", iter));
    if (!platform::pollStopRequest()) return false;
    out += "Stopped by the user.\n";
    return true;
}

// Richardson extrapolation of four successive halvings into d[0].
void extrapolate(double* d) {
    // Central differences have errors in h^2, h^4, h^6, so halving h divides them by 4, 16 and 64,
    // and each pass removes one term. If the true value is 2 and the error is h^2 starting at h =
    // 1, the inputs 3, 2.25, 2.0625, 2.015625 all become 2 in the first pass: (4 * 2.25 - 3) / 3 =
    // 2.
    double p = 4.0;
    for (int m = 1; m <= 3; ++m) {
        for (int k = 0; k <= 3 - m; ++k) d[k] = (p * d[k + 1] - d[k]) / (p - 1.0);
        p *= 4.0;
    }
}

}  // namespace

// Replaces the symmetric matrix A (n x n, row by row) by its inverse, reading only its lower
// triangle. A is written in the last loop alone, so it is unchanged when E_NOT_POSITIVE_DEFINITE
// comes back. For {4, 2; 2, 2} the factor is 2, 1, 1, its inverse 0.5, -0.5, 1, and the result
// {0.5, -0.5; -0.5, 1}.
EngineError invert_spd(std::vector<double>& A, std::int64_t n) {
    const auto N = at(n);
    // Cholesky factor L (lower) in place, then L^-1, then A^-1 = L^-T L^-1.
    std::vector<double> L(N * N, 0.0);
    for (std::size_t j = 0; j < N; ++j) {
        double d = A[j * N + j];
        for (std::size_t k = 0; k < j; ++k) d -= L[j * N + k] * L[j * N + k];
        // Written as a negation so that a NaN pivot fails too. For {1, 2; 2, 1} the second pivot
        // is 1 - 4 = -3 and the matrix is refused.
        if (!(d > 0.0) || !std::isfinite(d)) return E_NOT_POSITIVE_DEFINITE;
        const double ljj = std::sqrt(d);
        L[j * N + j] = ljj;
        for (std::size_t i = j + 1; i < N; ++i) {
            double s = A[i * N + j];
            for (std::size_t k = 0; k < j; ++k) s -= L[i * N + k] * L[j * N + k];
            L[i * N + j] = s / ljj;
        }
    }
    std::vector<double> Li(N * N, 0.0);
    for (std::size_t j = 0; j < N; ++j) {
        Li[j * N + j] = 1.0 / L[j * N + j];
        for (std::size_t i = j + 1; i < N; ++i) {
            double s = 0.0;
            for (std::size_t k = j; k < i; ++k) s -= L[i * N + k] * Li[k * N + j];
            Li[i * N + j] = s / L[i * N + i];
        }
    }
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            double s = 0.0;
            // The sum starts at k = i because the inverse factor is lower triangular: its rows
            // above i hold zeros in column i. Both halves of A are filled, so callers can read
            // either.
            for (std::size_t k = i; k < N; ++k) s += Li[k * N + i] * Li[k * N + j];
            A[i * N + j] = A[j * N + i] = s;
        }
    return E_OK;
}

// Registers this object as the context's current maximiser, which the free function
// numeric_gradient looks up to use the same derivative settings.
VozazovStat_DIZO_bfgs::VozazovStat_DIZO_bfgs(EngineContext& context)
    : utilsClass(std::make_shared<VozazovStat_DIZO_utils>(context)), m_context(context) {
    use_context_settings(*utilsClass);
    m_context.currentMaximiser = this;
}

VozazovStat_DIZO_bfgs::~VozazovStat_DIZO_bfgs() {
    // A maximiser built later may have taken the slot; clearing it unconditionally would
    // unregister that one.
    if (m_context.currentMaximiser == this) m_context.currentMaximiser = nullptr;
}

// Fills in the iteration limit and tolerance for a command. A user tolerance wins over the table
// below, and a limit that is not positive counts as not set. For CI_TOBIT with neither set, the
// result is 1000 iterations and 1.0e-10.
void VozazovStat_DIZO_bfgs::BFGS_defaults(std::int64_t* maxit, double* tol, std::int64_t ci) {
    *maxit = utilsClass->libset_get_int("bfgs_maxiter");
    *tol = utilsClass->libset_get_user_tolerance("bfgs_toler");
    const bool user_tol = !na(*tol);
    if (ci == CI_GMM || ci == CI_MLE) {
        if (*maxit <= 0) *maxit = 600;
        if (!user_tol) *tol = utilsClass->libset_get_double("bfgs_toler");
        return;
    }
    if (*maxit <= 0) *maxit = 1000;
    if (user_tol) return;
    switch (ci) {
        case CI_GARCH: *tol = 1.0e-13; break;
        case CI_HECKIT: *tol = 1.0e-9; break;
        case CI_TOBIT: *tol = 1.0e-10; break;
        // Other commands take the strictest common tolerance, as the fits listed with it.
        default: *tol = 1.0e-12; break;
    }
}

// Lets the user's settings override what the caller passed: starting values in b, then limit,
// tolerance and gradient bound. A null maxit ends it after the starting values, so reltol and
// gradmax may be null in that case only.
EngineError VozazovStat_DIZO_bfgs::optim_get_user_values(std::vector<double>& b, std::int64_t n,
                                                         std::int64_t* maxit, double* reltol, double* gradmax,
                                                         std::int32_t opt) {
    const std::int64_t nv = utilsClass->n_init_vals();
    if (nv > 0) {
        // Too few values leave b and the stored values untouched; with more than n, the first n
        // are taken.
        if (nv < n) {
            syslog(fmt::sprintf("Only %ld initial values given, but %ld are necessary\n", nv, n));
        } else {
            const auto& v = utilsClass->get_init_vals()->elements();
            for (std::int64_t i = 0; i < n; ++i) b[at(i)] = v[at(i)];
            if (opt & MAX_OPT_V) {
                std::string& out = *outputResults;
                out += "\n\n*** User-specified starting values:\n";
                for (std::int64_t i = 0; i < n; ++i) {
                    out += fmt::sprintf(" %12.6f", b[at(i)]);
                    if (i % 6 == 5) out += "\n";
                }
                out += "\n\n";
            }
            // The starting values serve one maximisation only; left in place, they would also
            // overwrite the start of the next one.
            utilsClass->free_init_vals();
        }
    }
    if (!maxit) return E_OK;
    const std::int64_t uit = utilsClass->libset_get_int("bfgs_maxiter");
    // Zero is a real setting here and makes BFGS_run stop after the first gradient; a negative
    // number means not set, and the caller's limit then stays unless it is negative too.
    if (uit >= 0)
        *maxit = uit;
    else if (*maxit < 0)
        *maxit = 600;
    const double utol = utilsClass->libset_get_user_tolerance("bfgs_toler");
    if (!na(utol)) {
        *reltol = utol;
        if (!(opt & MAX_OPT_Q)) syslog(fmt::sprintf("user-specified BFGS tolerance = %g\n", utol));
    } else if (*reltol == 0.0) {
        *reltol = utilsClass->libset_get_double("bfgs_toler");
    }
    *gradmax = utilsClass->libset_get_double("bfgs_maxgrad");
    return E_OK;
}

// Applies the user's settings and then runs BFGS_run, directly or in rescaled parameters when
// parameterScale is usable. Scaling gives parameters of very different size comparable steps: b =
// 0.0003 with D = 0.0001 is searched as u = 3. The caller's functions still see values in the
// units of b.
EngineError VozazovStat_DIZO_bfgs::BFGS_max(std::vector<double>& b, std::int64_t n, std::int64_t maxit,
                                            double reltol, std::int64_t* fncount, std::int64_t* grcount,
                                            const CritFunc& cfunc, int crittype, const GradFunc& gradfunc,
                                            const Matrix* H0, std::int32_t opt) {
    double gradmax = 0.0;
    optim_get_user_values(b, n, &maxit, &reltol, &gradmax, opt);
    if (!scaled(n))
        return BFGS_run(b, n, maxit, reltol, gradmax, fncount, grcount, cfunc, crittype, gradfunc, H0, opt);
    // b = D u: the criterion and its gradient of u, the initial curvature (an inverse Hessian) D^-1 H D^-1.
    const std::vector<double> D = parameterScale;
    const auto N = at(n);
    std::vector<double> u(N), y(N);
    for (std::size_t i = 0; i < N; ++i) u[i] = b[i] / D[i];
    const CritFunc cu = [&](std::vector<double>& v) {
        for (std::size_t i = 0; i < N; ++i) y[i] = D[i] * v[i];
        return cfunc(y);
    };
    // Left empty when the caller has no gradient, so BFGS_run differentiates cu numerically, in
    // the units of u.
    GradFunc gu;
    if (gradfunc)
        gu = [&](std::vector<double>& v, std::vector<double>& g, const CritFunc&) {
            std::vector<double> x(N);
            for (std::size_t i = 0; i < N; ++i) x[i] = D[i] * v[i];
            const auto e = gradfunc(x, g, cfunc);
            // Chain rule for b = D u: the derivative by u is the derivative by b times D. The
            // callback gets cfunc and not cu, because x is already in the units of b.
            for (std::size_t i = 0; i < N; ++i) g[i] *= D[i];
            return e;
        };
    std::unique_ptr<Matrix> Hu;
    // An H0 of another shape is not rescaled but handed on as it is, so that BFGS_run decides: no
    // rows means the identity, any other mismatch E_NONCONFORMABLE.
    if (H0 && H0->getRowDimension() == n && H0->getColumnDimension() == n) {
        Hu = std::make_unique<Matrix>(static_cast<long>(n), static_cast<long>(n));
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j < N; ++j)
                Hu->set(static_cast<long>(i), static_cast<long>(j),
                        H0->get(static_cast<long>(i), static_cast<long>(j)) / (D[i] * D[j]));
    }
    // Set only for the length of the run. It tells report_iteration to convert back to the units
    // of b, and hessian_from_score that the parameters are already scaled.
    m_displayScale = D;
    const auto err = BFGS_run(u, n, maxit, reltol, gradmax, fncount, grcount, cu, crittype, gu,
                              Hu ? Hu.get() : H0, opt);
    m_displayScale.clear();
    // Done whatever err is, since the run leaves its last point in u even when it stops early.
    for (std::size_t i = 0; i < N; ++i) b[i] = D[i] * u[i];
    return err;
}

// The scales apply only if there is exactly one per parameter and each is positive and finite,
// because the callers divide by them. The negated comparison also refuses NaN.
bool VozazovStat_DIZO_bfgs::scaled(std::int64_t n) const {
    if (parameterScale.size() != at(n)) return false;
    for (double d : parameterScale)
        if (!(d > 0) || !std::isfinite(d)) return false;
    return true;
}

// Prints an iteration in the caller's units. With a scale set, b and g belong to u, so values are
// multiplied by D and gradients divided by it, on copies that leave the search untouched.
void VozazovStat_DIZO_bfgs::report_iteration(std::int64_t iter, double f, int crittype, std::int64_t n,
                                             const std::vector<double>& b, const std::vector<double>& g,
                                             double steplen, std::string& out) const {
    if (m_displayScale.empty()) {
        print_iter_info(iter, f, crittype, n, b.data(), g.data(), steplen, out);
        return;
    }
    std::vector<double> bb(b), gg(g);
    for (std::size_t i = 0; i < bb.size() && i < m_displayScale.size(); ++i) {
        bb[i] *= m_displayScale[i];
        gg[i] /= m_displayScale[i];
    }
    print_iter_info(iter, f, crittype, n, bb.data(), gg.data(), steplen, out);
}

// Maximises cfunc from b, which is updated in place. Each pass takes the direction t = H g,
// shortens the step until it is accepted, then corrects H, the running approximation to the
// inverse of the negative Hessian. ilast holds the gradient count at which H was last reset; when
// it equals gcount, the next pass starts from the identity and so follows the plain gradient.
EngineError VozazovStat_DIZO_bfgs::BFGS_run(std::vector<double>& b, std::int64_t n, std::int64_t maxit,
                                            double reltol, double gradmax, std::int64_t* fncount,
                                            std::int64_t* grcount, const CritFunc& cfunc, int crittype,
                                            const GradFunc& gradfunc, const Matrix* H0, std::int32_t opt) {
    const GradFunc grad = gradfunc ? gradfunc
                                   : GradFunc([this](std::vector<double>& x, std::vector<double>& g,
                                                     const CritFunc& f) { return numeric_gradient(x, g, f); });
    const auto N = at(n);
    // Lower triangle of the curvature matrix, row i at i (i + 1) / 2.
    std::vector<double> H(N * (N + 1) / 2, 0.0);
    // Only i >= j is stored, so reading a full row takes two loops: h(i, j) up to the diagonal and
    // h(j, i) beyond it.
    auto h = [&](std::size_t i, std::size_t j) -> double& { return H[i * (i + 1) / 2 + j]; };
    auto identity = [&] {
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j <= i; ++j) h(i, j) = i == j ? 1.0 : 0.0;
    };
    if (H0 && H0->getRowDimension() > 0) {
        if (H0->getRowDimension() != n || H0->getColumnDimension() != n) return E_NONCONFORMABLE;
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j <= i; ++j) h(i, j) = H0->get(static_cast<long>(i), static_cast<long>(j));
    } else {
        identity();
    }
    std::string& out = *outputResults;
    double f = cfunc(b);
    // No step can be judged against an unusable start, so the run ends here with one function call
    // and no gradient counted.
    if (bad(f)) {
        out += "BFGS: initial value of objective function is not finite\n";
        if (fncount) *fncount = 1;
        if (grcount) *grcount = 0;
        return E_NAN;
    }
    std::vector<double> g(N, 0.0), t(N, 0.0), X(N, 0.0), c(N, 0.0);
    const double f0 = f;
    double fmax = f;
    grad(b, g, cfunc);
    if (maxit == 0) {
        if (fncount) *fncount = 1;
        if (grcount) *grcount = 1;
        return E_OK;
    }
    // At least 1, because the value is used as a divisor below. With 10, iterations 10, 20 and so
    // on are printed.
    std::int64_t verbskip = std::max<std::int64_t>(1, utilsClass->libset_get_int("bfgs_verbskip"));
    std::int64_t iter = 1, fcount = 1, gcount = 1, ilast = 1;
    double steplen = 0.0, gnacc = 0.0;
    EngineError err;
    std::int64_t ndelta = 0;
    do {
        if ((opt & MAX_OPT_V) && (verbskip == 1 || iter % verbskip == 0))
            report_iteration(iter, f, crittype, n, b, g, steplen, out);
        // At the first iteration ilast equals gcount as well, but there the start matrix, possibly
        // a given H0, has to survive.
        if (iter >= 2 && ilast == gcount) identity();
        X = b;
        c = g;
        double sumgrad = 0.0;
        gnacc = 0.0;
        for (std::size_t i = 0; i < N; ++i) {
            double s = 0.0;
            for (std::size_t j = 0; j <= i; ++j) s += h(i, j) * g[j];
            for (std::size_t j = i + 1; j < N; ++j) s += h(j, i) * g[j];
            t[i] = s;
            // The slope of the criterion along t. Only a positive value means that the direction
            // leads uphill; zero, negative and NaN values go to the branches at the end.
            sumgrad += s * g[i];
            gnacc += std::fabs(b[i] * g[i]);
        }
        if (sumgrad > 0.0) {
            // This engine's own search, not the cubic backtracking of numerics/LineSearch.h: the step is cut
            // by 0.2 until the criterion rises by 1e-7 of the slope times the step.
            steplen = 1.0;
            bool accepted = false;
            do {
                ndelta = n;
                for (std::size_t i = 0; i < N; ++i) {
                    b[i] = X[i] + steplen * t[i];
                    // A parameter counts as unmoved when its change vanishes in rounding next to
                    // 10. This is an absolute test that also works at zero; once no parameter
                    // moves, shortening the step further is pointless and the search ends.
                    if (X[i] + 10.0 == b[i] + 10.0) --ndelta;
                }
                if (ndelta > 0) {
                    f = cfunc(b);
                    ++fcount;
                    accepted = !bad(f) && f >= fmax - 1.0e-7 * sumgrad * steplen;
                    if (!accepted) steplen *= 0.2;
                }
            } while (!(ndelta == 0 || accepted));
            // Relative test of the gain: with fmax = -500 and reltol = 1e-12, a change of 5e-10 or
            // less is no progress.
            const bool progress = ndelta > 0 && std::fabs(fmax - f) > reltol * (std::fabs(fmax) + reltol);
            if (progress) {
                fmax = f;
                grad(b, g, cfunc);
                ++gcount;
                ++iter;
                double D1 = 0.0;
                for (std::size_t i = 0; i < N; ++i) {
                    t[i] *= steplen;
                    c[i] -= g[i];
                    // D1 is the step times the fall of the gradient along it, with c holding the
                    // old gradient minus the new one. It is positive where the criterion curves
                    // downwards, and only then does the update below keep H positive definite.
                    D1 += t[i] * c[i];
                }
                if (D1 > 0.0) {
                    double D2 = 0.0;
                    for (std::size_t i = 0; i < N; ++i) {
                        double s = 0.0;
                        for (std::size_t j = 0; j <= i; ++j) s += h(i, j) * c[j];
                        for (std::size_t j = i + 1; j < N; ++j) s += h(j, i) * c[j];
                        // X is reused for H c; the old point it held is no longer needed once the
                        // step is accepted.
                        X[i] = s;
                        D2 += s * c[i];
                    }
                    // The BFGS update of an inverse Hessian. With one parameter, H = 1, t = 0.5
                    // and c = 1 give D1 = 0.5 and D2 = 3, so H changes by (0.75 - 0.5 - 0.5) / 0.5
                    // = -0.5 to 0.5, which is exactly t / c.
                    D2 = 1.0 + D2 / D1;
                    for (std::size_t i = 0; i < N; ++i)
                        for (std::size_t j = 0; j <= i; ++j)
                            h(i, j) += (D2 * t[i] * t[j] - X[i] * t[j] - t[i] * X[j]) / D1;
                } else {
                    // Without downward curvature the update is skipped and the matrix marked for a
                    // reset to the identity.
                    ilast = gcount;
                }
            } else {
                if (!(std::fabs(fmax - f) > reltol * (std::fabs(fmax) + reltol)) && !bad(f)) fmax = f;
                // No progress with an updated H is not yet the end: the search is tried once more
                // from the identity. Only when that fails too does ndelta = 0 end the loop.
                if (ilast < gcount) {
                    ilast = gcount;
                    ndelta = n;
                } else {
                    ndelta = 0;
                }
            }
        } else if (sumgrad == 0.0) {
            syslog("gradient is exactly zero!\n");
            break;
        } else {
            // The direction does not lead uphill, or the slope is NaN. A matrix just reset cannot
            // be improved by another reset, so the loop ends; at the very first gradient this is
            // an error, E_NAN if the gradient holds a NaN.
            if (ilast == gcount) {
                ndelta = 0;
                if (gcount == 1) {
                    bool nan = false;
                    for (double x : g) nan = nan || std::isnan(x);
                    err = nan ? E_NAN : E_NO_CONVERGENCE;
                }
            } else {
                ilast = gcount;
                ndelta = n;
            }
        }
        // iter rises only with steps that made progress, so restarts do not use up the limit.
        if (iter >= maxit) break;
        // Forces a periodic reset so that errors do not pile up in H: with n = 3, once the
        // gradient count is 7 past the last reset.
        if (gcount - ilast > 2 * n) ilast = gcount;
        if (stop_requested(out, iter)) {
            err = kStopped;
            break;
        }
    } while (ndelta > 0 || ilast < gcount);

    // Built from b times g, which does not depend on the units: scaling divides b by D and
    // multiplies g by D. The order of the tests below matters, as the first that applies decides
    // the result.
    const double gradnorm = std::sqrt(gnacc / static_cast<double>(n));
    if (err == kStopped) {
        // Stopped: the counts and the last point are kept, nothing more is judged.
    } else if (iter >= maxit) {
        syslog(fmt::sprintf("stopped after %ld iterations\n", iter));
        err = E_NO_CONVERGENCE;
    } else if (gradnorm > gradmax) {
        err = E_NO_CONVERGENCE;
    } else if (gradnorm > 1.0) {
        out += fmt::sprintf("norm of gradient = %g\n", gradnorm);
    } else if (fmax < f0) {
        syslog(fmt::sprintf("failed to match initial value of objective function:\n f0=%.18g, fmax=%.18g\n", f0, fmax));
        err = E_NO_CONVERGENCE;
    }
    if (fncount) *fncount = fcount;
    if (grcount) *grcount = gcount;
    if (opt & MAX_OPT_V) {
        report_iteration(-1, f, crittype, n, b, g, steplen, out);
        out += "\n";
    }
    return err;
}

// Replaces H by a matrix usable for a Newton step and returns E_OK in every case, so the result
// needs no check. It tries the plain inverse first, then shrinks the off-diagonal elements, and at
// last falls back to a diagonal matrix. Hcpy must hold the same matrix as H on entry.
EngineError VozazovStat_DIZO_bfgs::NR_invert_hessian(std::vector<double>& H,
                                                     const std::vector<double>& Hcpy) {
    const auto N = static_cast<std::size_t>(std::llround(std::sqrt(static_cast<double>(H.size()))));
    EngineError err;
    // A diagonal element that is not clearly positive rules out a positive definite matrix, and
    // shrinking the off-diagonals cannot mend it, so this case goes straight to the diagonal
    // fallback.
    for (std::size_t i = 0; i < N; ++i)
        if (H[i * N + i] < 1.0e-28) {
            syslog(fmt::sprintf("NR_invert_hessian: non-positive diagonal (hii=%g)\n", H[i * N + i]));
            err = E_FAILED;
            break;
        }
    if (!err) {
        std::vector<double> A = H;
        err = invert_spd(A, static_cast<std::int64_t>(N));
        if (!err) {
            H = A;
            return E_OK;
        }
        if (err == 45) {
            double lambda = 1.0;
            std::int64_t round = 0;
            do {
                // The diagonal stays as it is, so the matrix moves towards a diagonal one. {1, 2;
                // 2, 1} becomes positive definite once 2 * lambda is below 1, in the fourth round
                // at 0.4096. The loop gives up after the eleventh round, at about 0.086.
                lambda *= 0.8;
                syslog(fmt::sprintf("newton hessian fixup: round %ld, lambda=%g\n", round, lambda));
                A = Hcpy;
                for (std::size_t i = 0; i < N; ++i)
                    for (std::size_t j = 0; j < i; ++j) {
                        A[i * N + j] *= lambda;
                        A[j * N + i] *= lambda;
                    }
                if (invert_spd(A, static_cast<std::int64_t>(N)) == 0) {
                    H = A;
                    return E_OK;
                }
                ++round;
            } while (lambda > 0.1);
            H = Hcpy;
        }
    }
    syslog(fmt::sprintf("newton hessian fixup: err = %ld -> desperation!\n", static_cast<long>(err.code())));
    // The step becomes the gradient, each element damped by its own curvature: a diagonal of -3
    // gives 1 / (3 + 1) = 0.25. The added 1 avoids a division by zero.
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) H[i * N + j] = i == j ? 1.0 / (std::fabs(Hcpy[i * N + i]) + 1.0) : 0.0;
    return E_OK;
}

// Counterpart of BFGS_max for Newton-Raphson. Only the user's starting values are taken over; the
// null pointers keep the BFGS limit and tolerance from replacing maxit, crittol and gradtol.
EngineError VozazovStat_DIZO_bfgs::newton_raphson_max(std::vector<double>& b, std::int64_t n,
                                                      std::int64_t maxit, double crittol, double gradtol,
                                                      std::int64_t* itercount, int crittype,
                                                      const CritFunc& cfunc, const GradFunc& gradfunc,
                                                      const HessFunc& hessfunc, std::int32_t opt) {
    optim_get_user_values(b, n, nullptr, nullptr, nullptr, opt);
    if (!scaled(n))
        return newton_raphson_run(b, n, maxit, crittol, gradtol, itercount, crittype, cfunc, gradfunc, hessfunc,
                                  opt);
    // b = D u: the criterion, gradient and negative Hessian of u.
    const std::vector<double> D = parameterScale;
    const auto N = at(n);
    std::vector<double> u(N), y(N);
    for (std::size_t i = 0; i < N; ++i) u[i] = b[i] / D[i];
    const auto toB = [&](const std::vector<double>& v) {
        std::vector<double> x(N);
        for (std::size_t i = 0; i < N; ++i) x[i] = D[i] * v[i];
        return x;
    };
    const CritFunc cu = [&](std::vector<double>& v) {
        for (std::size_t i = 0; i < N; ++i) y[i] = D[i] * v[i];
        return cfunc(y);
    };
    GradFunc gu;
    if (gradfunc)
        gu = [&](std::vector<double>& v, std::vector<double>& g, const CritFunc&) {
            auto x = toB(v);
            const auto e = gradfunc(x, g, cfunc);
            for (std::size_t i = 0; i < N; ++i) g[i] *= D[i];
            return e;
        };
    HessFunc hu;
    if (hessfunc)
        hu = [&](std::vector<double>& v, std::vector<double>& H) {
            auto x = toB(v);
            const auto e = hessfunc(x, H);
            // Second derivatives by u take both factors, D[i] * D[j]. A matrix of unexpected size
            // is left alone, because the indexing would run outside it.
            if (H.size() == N * N)
                for (std::size_t i = 0; i < N; ++i)
                    for (std::size_t j = 0; j < N; ++j) H[i * N + j] *= D[i] * D[j];
            return e;
        };
    m_displayScale = D;
    const auto err = newton_raphson_run(u, n, maxit, crittol, gradtol, itercount, crittype, cu, gu, hu, opt);
    m_displayScale.clear();
    for (std::size_t i = 0; i < N; ++i) b[i] = D[i] * u[i];
    return err;
}

// Maximises from b, with each step the inverse negative Hessian times the gradient. The work is
// done on bw, and b is written only on success, so after an error or a stop it still holds the
// start. g and H belong to the latest point and are refreshed together at the end of each step.
EngineError VozazovStat_DIZO_bfgs::newton_raphson_run(std::vector<double>& b, std::int64_t n, std::int64_t maxit,
                                                      double crittol, double gradtol, std::int64_t* itercount,
                                                      int crittype, const CritFunc& cfunc,
                                                      const GradFunc& gradfunc, const HessFunc& hessfunc,
                                                      std::int32_t opt) {
    std::string& out = *outputResults;
    const auto N = at(n);
    std::vector<double> bw = b, b0(N), g(N, 0.0), a(N, 0.0), H(N * N, 0.0), Hcpy;
    auto gradient = [&](std::vector<double>& x) {
        return gradfunc ? gradfunc(x, g, cfunc) : numeric_gradient(x, g, cfunc);
    };
    auto hessian = [&](std::vector<double>& x) {
        return hessfunc ? hessfunc(x, H) : NR_fallback_hessian(x, H, gradfunc, cfunc);
    };
    double f = cfunc(bw);
    if (bad(f)) {
        out += "Initial value of objective function is not finite\n";
        if (itercount) *itercount = 0;
        return E_NAN;
    }
    if (const auto e = gradient(bw)) return e;
    if (const auto e = hessian(bw)) return e;
    Hcpy = H;
    // From here H holds the inverse and Hcpy the matrix it came from; the loop expects an inverted
    // H at its top.
    NR_invert_hessian(H, Hcpy);
    std::int64_t iter = 0;
    int status = 2;
    EngineError err;
    double steplen = 1.0, gradnorm = 0.0;
    for (;;) {
        b0 = bw;
        const double f0 = f;
        if (broken(g)) {
            syslog("NA in gradient\n");
            err = E_NAN;
            break;
        }
        Hcpy = H;
        // Covers the starting Hessian, which nothing has checked before; those of later points are
        // tested before they are inverted.
        if (broken(Hcpy)) {
            syslog("NA in Hessian\n");
            err = E_NAN;
            break;
        }
        for (std::size_t i = 0; i < N; ++i) {
            double s = 0.0;
            for (std::size_t j = 0; j < N; ++j) s += Hcpy[i * N + j] * g[j];
            a[i] = s;
            bw[i] = b0[i] + a[i];
        }
        f = cfunc(bw);
        steplen = 1.0;
        // Step halving (not the backtracking of numerics/LineSearch.h): an unusable value keeps halving; a finite
        // worse one halves down to the smallest step.
        while (bad(f) || (f < f0 && steplen > 1.0e-6)) {
            steplen /= 2.0;
            // The criterion stayed unusable along the whole direction; leaving here keeps f bad,
            // which becomes E_NAN below.
            if (steplen < 1.0e-300) break;
            for (std::size_t i = 0; i < N; ++i) bw[i] = b0[i] + steplen * a[i];
            f = cfunc(bw);
        }
        ++iter;
        if (bad(f)) {
            err = E_NAN;
            break;
        }
        if (opt & MAX_OPT_V) report_iteration(iter, f, crittype, n, bw, g, steplen, out);
        if (const auto e = gradient(bw)) {
            err = e;
            break;
        }
        if (const auto e = hessian(bw)) {
            err = e;
            break;
        }
        // Tested before the inversion, since NR_invert_hessian would return its fallback for such
        // a matrix without reporting an error.
        if (broken(g) || broken(H)) {
            err = E_NAN;
            break;
        }
        Hcpy = H;
        NR_invert_hessian(H, Hcpy);
        gradnorm = 0.0;
        for (double x : g) gradnorm += x * x;
        gradnorm = std::sqrt(gradnorm);
        // Repeated halving ends at 2^-20, about 9.5e-7, so a step that still lowers the criterion
        // lands here. This has to precede the test on f - f0, which a fall would satisfy and so
        // pass for convergence.
        if (steplen < 1.0e-6) {
            status = 3;
            break;
        }
        if (iter - 1 >= maxit) {
            err = E_NO_CONVERGENCE;
            break;
        }
        if (gradnorm < gradtol) {
            status = 1;
            break;
        }
        if (f - f0 < crittol) {
            status = 2;
            break;
        }
        if (stop_requested(out, iter)) {
            err = kStopped;
            break;
        }
    }
    if (opt & MAX_OPT_V) {
        report_iteration(-1, f, crittype, n, bw, g, steplen, out);
        out += "\n";
    }
    if (itercount) *itercount = iter;
    if (err) return err;
    b = bw;
    if (status == 1)
        out += fmt::sprintf("Gradient within tolerance (%g)\n", gradtol);
    else if (status == 2)
        out += fmt::sprintf("Successive criterion values within tolerance (%g)\n", crittol);
    else if (gradnorm > 0.0)
        out += fmt::sprintf("Warning: couldn't improve criterion (gradient = %g)\n", gradnorm);
    else
        out += "Warning: couldn't improve criterion\n";
    return E_OK;
}

// Finishes a maximisation with damped Newton steps until the step is negligible beside the
// estimates. b moves in place with every accepted step and *steps counts them, so b can have
// changed even when an error is returned. Missing derivatives are replaced numerically: the
// gradient from the criterion, the Hessian from the gradient.
EngineError VozazovStat_DIZO_bfgs::newton_polish(std::vector<double>& b, std::int64_t n,
                                                 const CritFunc& cfunc, const GradFunc& gradfunc,
                                                 const HessFunc& hessfunc, std::int64_t* steps) {
    const auto N = at(n);
    *steps = 0;
    std::vector<double> g(N), H, x(N);
    const GradFunc grad = gradfunc ? gradfunc
                                   : GradFunc([this](std::vector<double>& v, std::vector<double>& s,
                                                     const CritFunc& f) { return numeric_gradient(v, s, f); });
    double f = cfunc(b);
    if (bad(f)) return E_NAN;
    bool flat = false;  // the last Newton step's predicted gain was within the criterion's rounding
    constexpr int kMaxSteps = 50;
    for (int step = 0; step < kMaxSteps; ++step) {
        if (const auto e = grad(b, g, cfunc)) return e;
        if (const auto e = hessfunc ? hessfunc(b, H) : hessian_from_score(b, H, grad, cfunc)) return e;
        if (broken(g) || broken(H)) return E_NAN;
        // d = H^-1 g, the Newton step for the negative Hessian H. Where H is not positive definite the point
        // is no maximum (BFGS can stop at such a point when its gradient bound is met far from the optimum):
        // the step is then taken on H with its diagonal raised until it is, a step uphill between Newton's
        // and the gradient's, and the test of convergence waits for a point where H itself is.
        std::vector<double> Hi = H;
        const bool newton = invert_spd(Hi, n) == 0;
        if (!newton) {
            syslog("newton_polish: the Hessian is not negative definite at the maximiser's point\n");
            bool regular = false;
            for (double lambda = 1e-3; lambda <= 1e8 && !regular; lambda *= 10) {
                Hi = H;
                // Each diagonal element is raised in proportion to its own size, so the correction
                // respects the units of the parameters; the floor 1e-300 lets a zero element grow
                // as well.
                for (std::size_t i = 0; i < N; ++i) Hi[i * N + i] += lambda * std::max(std::fabs(H[i * N + i]), 1e-300);
                regular = invert_spd(Hi, n) == 0;
            }
            if (!regular) return E_NO_CONVERGENCE;
        }
        std::vector<double> d(N, 0.0);
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = 0; j < N; ++j) d[i] += Hi[i * N + j] * g[j];
        // The change that counts: relative to the estimate, or to its standard error near 0.
        double change = 0, gain = 0;
        for (std::size_t i = 0; i < N; ++i) {
            // With b = 0, a standard error of 0.5 and d = 1e-9, the ratio is 2e-9 and counts as
            // converged. The standard error keeps the divisor away from zero.
            change = std::max(change, std::fabs(d[i]) / (std::fabs(b[i]) + std::sqrt(std::fabs(Hi[i * N + i]))));
            // Half of d times g is what the quadratic model predicts for a full Newton step, as
            // the curvature takes back half of the linear gain.
            gain += 0.5 * d[i] * g[i];
        }
        if (newton && change < 1e-8) return E_OK;
        // Close to the optimum the gain of a step is below the rounding of the criterion: a loss within that
        // rounding does not count against it.
        const double noise = 1e-13 * std::max(1.0, std::fabs(f));
        // Along a direction the data hardly determine (two regressors that differ by 1e-6 of their size),
        // the rounding of the score moves the Newton step by more than 1e-8 of the estimates while the
        // step's predicted gain stays below the rounding of the criterion: the point is the optimum to the
        // precision the data give, and the steps would only wander along that direction.
        flat = newton && gain <= noise;
        double t = 1, fx = NA;
        // Tries steps from 1 down to 2^-29 and keeps the first that loses no more than the noise;
        // t then goes no further.
        for (int halving = 0; halving < 30; ++halving, t /= 2) {
            for (std::size_t i = 0; i < N; ++i) x[i] = b[i] + t * d[i];
            fx = cfunc(x);
            if (!bad(fx) && fx >= f - noise) break;
        }
        // No step gains: b is the optimum to the precision of the criterion, unless the score says otherwise.
        if (bad(fx) || fx < f - noise) return newton && (change < 1e-4 || flat) ? E_OK : E_NO_CONVERGENCE;
        b = x;
        f = fx;
        ++*steps;
    }
    // After the last permitted step the point is accepted only if that step's predicted gain was
    // already within rounding.
    return flat ? E_OK : E_NO_CONVERGENCE;
}

EngineError VozazovStat_DIZO_bfgs::continue_to_optimum(EngineError stopped, std::vector<double>& b,
                                                       std::int64_t n, const CritFunc& cfunc,
                                                       const GradFunc& gradfunc, const HessFunc& hessfunc,
                                                       std::int64_t* steps) {
    *steps = 0;
    // Only a normal end or a failure to converge is worth continuing from. Other results, such as
    // a stop by the user or an unusable criterion, go back unchanged with b untouched.
    if (stopped && stopped != E_NO_CONVERGENCE) return stopped;
    return newton_polish(b, n, cfunc, gradfunc, hessfunc, steps);
}

// Central differences with a fixed step of 1e-8, two criterion calls per parameter. b is changed
// in place and restored on each way out. *redo means that g is incomplete although the result is
// E_OK, so the caller has to compute it anew.
EngineError VozazovStat_DIZO_bfgs::simple_gradient(std::vector<double>& b, std::vector<double>& g,
                                                   const CritFunc& func, bool* redo) {
    const double h = 1.0e-8;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double bi = b[i];
        b[i] = bi - h;
        // For parameters beyond about 1e6 in size the step falls below 1e-14 of the value and
        // nearly vanishes in rounding.
        if (bi != 0.0 && std::fabs((bi - b[i]) / bi) < 1.0e-14) {
            b[i] = bi;
            syslog("numerical gradient: switching to Richardson\n");
            if (redo) *redo = true;
            return E_OK;
        }
        const double f1 = func(b);
        b[i] = bi + h;
        const double f2 = func(b);
        b[i] = bi;
        if (bad(f1) || bad(f2)) return E_FAILED;
        g[i] = (f2 - f1) / (2.0 * h);
    }
    return E_OK;
}

// Slower but more accurate: eight criterion calls per parameter, at four step lengths, combined by
// extrapolate. The step is 1e-4 of the parameter, so it suits large values too; a negative one
// gives a negative h, whose sign cancels in the quotient.
EngineError VozazovStat_DIZO_bfgs::richardson_gradient(std::vector<double>& b, std::vector<double>& g,
                                                       const CritFunc& func) {
    double d[4];
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double bi = b[i];
        double h = bi == 0.0 ? 1.0e-4 : 1.0e-4 * bi;
        for (int k = 0; k < 4; ++k) {
            b[i] = bi - h;
            const double f1 = func(b);
            b[i] = bi + h;
            const double f2 = func(b);
            if (bad(f1) || bad(f2)) {
                b[i] = bi;
                return E_FAILED;
            }
            d[k] = (f2 - f1) / (2.0 * h);
            h /= 2.0;
        }
        b[i] = bi;
        extrapolate(d);
        g[i] = d[0];
    }
    return E_OK;
}

// Chooses the method: Richardson if the setting asks for it, otherwise simple differences, with
// the whole gradient done again by Richardson when those ask for it.
EngineError VozazovStat_DIZO_bfgs::numeric_gradient(std::vector<double>& b, std::vector<double>& g,
                                                    const CritFunc& func) {
    if (richardson) return richardson_gradient(b, g, func);
    bool redo = false;
    const EngineError err = simple_gradient(b, g, func, &redo);
    return redo ? richardson_gradient(b, g, func) : err;
}

// For code that has no maximiser at hand: it follows the settings of the one now registered, or
// uses a temporary object if there is none.
EngineError numeric_gradient(std::vector<double>& b, std::vector<double>& g, const CritFunc& func) {
    if (auto* current = EngineContext::current().currentMaximiser) return current->numeric_gradient(b, g, func);
    VozazovStat_DIZO_bfgs plain;
    return plain.numeric_gradient(b, g, func);
}

// Writes the negative Hessian, the sign invert_spd and the Newton steps need at a maximum, as
// central differences of the gradient. It costs two gradients per parameter, and b is restored
// even when one of them fails.
EngineError VozazovStat_DIZO_bfgs::hessian_from_score(std::vector<double>& b, std::vector<double>& H,
                                                      const GradFunc& gradfunc, const CritFunc& cfunc) {
    const std::size_t n = b.size();
    std::vector<double> splus(n), sminus(n);
    H.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        // The step is 1e-5 in the parameter's units (1 over its regressor's size when the fit set them; a
        // maximiser that works in those units already has them, m_displayScale): a fixed step was too long
        // for the slope of a regressor near 1e4 and lost in rounding near 1e-8.
        const bool inUnits = m_displayScale.empty() && i < parameterScale.size() && parameterScale[i] > 0 &&
                             std::isfinite(parameterScale[i]);
        // A scale of 1e-4 gives a step of 1e-9 in that parameter.
        const double eps = 1.0e-5 * (inUnits ? parameterScale[i] : 1.0);
        const double x = b[i];
        b[i] = x + eps;
        if (const auto e = gradfunc(b, splus, cfunc)) {
            b[i] = x;
            return e;
        }
        b[i] = x - eps;
        if (const auto e = gradfunc(b, sminus, cfunc)) {
            b[i] = x;
            return e;
        }
        b[i] = x;
        for (std::size_t j = 0; j < n; ++j) H[i * n + j] = -(splus[j] - sminus[j]) / (2.0 * eps);
    }
    // Row i comes from moving parameter i, so rounding makes the two halves differ slightly;
    // averaging them restores the symmetry that the inversion relies on.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) H[i * n + j] = H[j * n + i] = 0.5 * (H[i * n + j] + H[j * n + i]);
    return E_OK;
}

// Gives the inverse of the negative Hessian, at a maximum the usual estimate of the covariance
// matrix. On failure the result is empty and *err holds the code, so *err has to be read first.
std::vector<double> VozazovStat_DIZO_bfgs::hessian_inverse_from_score(std::vector<double>& b, std::int64_t n,
                                                                      const GradFunc& gradfunc,
                                                                      const CritFunc& cfunc, int* err) {
    std::vector<double> H(at(n) * at(n), 0.0);
    EngineError code = hessian_from_score(b, H, gradfunc, cfunc);
    if (!code) code = invert_spd(H, n);
    *err = static_cast<int>(code.code());
    if (code) {
        if (code == E_NOT_POSITIVE_DEFINITE) syslog("hessian_inverse_from_score: failed\n");
        return {};
    }
    return H;
}

// Writes the negative Hessian from criterion values alone. The diagonal comes first because the
// mixed derivatives subtract it. Every element is taken at four halved steps and extrapolated, and
// b is back at its entry value before any return.
EngineError VozazovStat_DIZO_bfgs::numerical_hessian(std::vector<double>& b, std::vector<double>& H,
                                                     const CritFunc& func) {
    const std::size_t n = b.size();
    H.assign(n * n, 0.0);
    if (n < 1) return E_OK;
    std::vector<double> h0(n), h(n), Hd(n), Hs(n * n, 0.0);
    // Steps are relative, 2e-4 for b = 2, with a fixed 1e-4 for values below 0.01 in size, where a
    // relative step would become too small or zero.
    for (std::size_t i = 0; i < n; ++i) h0[i] = std::fabs(b[i]) < 0.01 ? 1.0e-4 : 1.0e-4 * b[i];
    const double f0 = func(b);
    auto fail = [&](const std::string& line) {
        syslog(line);
        *outputResults += "Failed to compute numerical Hessian\n";
        return E_NAN;
    };
    double d[4];
    for (std::size_t i = 0; i < n; ++i) {
        h = h0;
        const double bi = b[i];
        for (int k = 0; k < 4; ++k) {
            b[i] = bi + h[i];
            const double f1 = func(b);
            b[i] = bi - h[i];
            const double f2 = func(b);
            b[i] = bi;
            if (bad(f1) || bad(f2))
                return fail(fmt::sprintf("numerical_hessian: 1st derivative: criterion = NA for theta[%ld] = %g\n",
                                         static_cast<long>(i), bi));
            d[k] = (f1 - 2.0 * f0 + f2) / (h[i] * h[i]);
            // The step is halved together with k, as extrapolate expects each entry to have half
            // the step of the one before.
            for (double& x : h) x /= 2.0;
        }
        extrapolate(d);
        Hd[i] = d[0];
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            double v = Hd[i];
            if (j != i) {
                h = h0;
                const double bi = b[i], bj = b[j];
                for (int k = 0; k < 4; ++k) {
                    b[i] = bi + h[i];
                    b[j] = bj + h[j];
                    const double f1 = func(b);
                    b[i] = bi - h[i];
                    b[j] = bj - h[j];
                    const double f2 = func(b);
                    b[i] = bi;
                    b[j] = bj;
                    if (bad(f1) || bad(f2))
                        return fail(fmt::sprintf(
                            "numerical_hessian: 2nd derivatives (%ld,%ld): objective function gave NA\n",
                            static_cast<long>(i), static_cast<long>(j)));
                    // Moving both parameters together mixes their own curvatures into the
                    // difference, so these are taken out. For f = -x^2 - xy - y^2 at 0 with both
                    // steps 1, f1 = f2 = -3 and both second derivatives are -2, giving (-6 + 2 +
                    // 2) / 2 = -1, the mixed derivative.
                    d[k] = (f1 - 2.0 * f0 + f2 - Hd[i] * h[i] * h[i] - Hd[j] * h[j] * h[j]) / (2.0 * h[i] * h[j]);
                    for (double& x : h) x /= 2.0;
                }
                extrapolate(d);
                v = d[0];
            }
            H[i * n + j] = H[j * n + i] = -v;
        }
    return E_OK;
}

// As hessian_inverse_from_score, but from the criterion alone: an empty result goes with a nonzero
// *err, here also when the matrix is not positive definite.
std::vector<double> VozazovStat_DIZO_bfgs::numerical_hessian_inverse(std::vector<double>& b, std::int64_t n,
                                                                     const CritFunc& func, int* err) {
    std::vector<double> H;
    *err = static_cast<int>(numerical_hessian(b, H, func).code());
    if (*err) return {};
    *err = static_cast<int>(invert_spd(H, n).code());
    if (*err) {
        syslog("numerical_hessian_inverse: failed\n");
        *outputResults += "Failed to compute numerical Hessian\n";
        return {};
    }
    return H;
}

// Differencing a known gradient once loses less precision than differencing the criterion twice,
// so the score is preferred whenever there is one. Both ways give the negative Hessian.
EngineError VozazovStat_DIZO_bfgs::NR_fallback_hessian(std::vector<double>& b, std::vector<double>& H,
                                                       const GradFunc& gradfunc, const CritFunc& cfunc) {
    return gradfunc ? hessian_from_score(b, H, gradfunc, cfunc) : numerical_hessian(b, H, cfunc);
}

}  // namespace norvatek
