/*
 * Searches for the parameters at which a caller's objective has its maximum, by two routes that
 * share the line search lnsrch. Each entry point copies the first npar parameters into a working
 * vector, wraps the two callbacks in an adapter and runs its solver on that copy. broydn drives
 * the gradient to zero by shrinking half its squared length; dfpmin minimises the negated
 * objective. The result is copied back only after a solver has succeeded, so a thrown error leaves
 * the caller's vector alone.
 */
#include "matrix/Maximisers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "matrix/Matrix.h"
#include "matrix/Messages.h"
#include "numerics/LineSearch.h"
#include "numerics/NumVector.h"
#include "numerics/NumericsError.h"
#include "numerics/QRdcmp.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

namespace {

constexpr double kMachineEps = 2.220446049250313e-16;
constexpr long kMaxIterations = 200;
constexpr double kMaxStepScale = 100.0;  // STPMX
constexpr double kInfinity = std::numeric_limits<double>::infinity();

using Vec = NumVector<double>;

// The callbacks take a std::vector, so each evaluation gets a fresh copy holding exactly npar
// values, even when the caller's own vector is longer.
std::vector<double> toParams(const Vec& x) {
    return std::vector<double>(x.begin(), x.end());
}

double maxAbs(const Vec& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

double dot(const Vec& a, const Vec& b) {
    double s = 0.0;
    for (long i = 0; i < a.count(); ++i) s += a[i] * b[i];
    return s;
}

// Largest relative change |a - b| / max(|a|, 1) over the components.
double relativeStep(const Vec& a, const Vec& b) {
    double test = 0.0;
    // The floor of 1 makes the test absolute for small components: 1000 against 999 gives 0.001,
    // while 0.5 against 0.4 gives 0.1.
    for (long i = 0; i < a.count(); ++i) test = std::max(test, std::fabs(a[i] - b[i]) / std::max(std::fabs(a[i]), 1.0));
    return test;
}

// Cap on the step length handed to lnsrch. The component count keeps it positive at the origin:
// (3, 4) gives 100 * 5 = 500, (0, 0) gives 100 * 2 = 200.
double maxStep(const Vec& x) {
    return kMaxStepScale * std::max(std::sqrt(dot(x, x)), static_cast<double>(x.count()));
}

// ---- Newton method: Broyden's method on the gradient -------------------------------------------------------

class GradientRoot {
public:
    // Holds the callbacks by reference, so both must outlive this object. The objective is only
    // passed on to gradfunc, never evaluated here.
    GradientRoot(long n, const MaximiserObjective& func, const MaximiserGradient& gradfunc)
        : n_(n), func_(func), gradfunc_(gradfunc), grad_(static_cast<std::size_t>(n)) {}

    // F(x): the gradient of the objective.
    Vec score(const Vec& x) {
        // The buffer is reused between calls; clearing it keeps a callback that adds into its
        // entries from building on the previous point.
        std::fill(grad_.begin(), grad_.end(), 0.0);
        gradfunc_(toParams(x), grad_, n_, func_);
        Vec out(n_);
        std::copy_n(grad_.begin(), n_, out.begin());
        return out;
    }
    // 1/2 |F(x)|^2, keeping F(x) in fvec.
    double sumSquares(const Vec& x) {
        fvec = score(x);
        return n_ > 0 ? 0.5 * dot(fvec, fvec) : 0.0;
    }
    // Forward differences against fvec, so sumSquares must last have been called at this same x,
    // or fvec restored to its value there. Costs n further gradient calls, which go through score
    // and leave fvec intact.
    zoridMatrix<double> jacobian(const Vec& x) {
        zoridMatrix<double> J(n_, n_);
        Vec xh(x);
        for (long j = 0; j < n_; ++j) {
            double h = 1e-8 * std::fabs(x[j]);
            if (h == 0.0) h = 1e-8;
            xh[j] = x[j] + h;
            // Takes back the step that was really made: x[j] + h is rounded, and dividing by the
            // intended h would add that error to the quotient.
            h = xh[j] - x[j];
            const Vec f = score(xh);
            xh[j] = x[j];
            for (long i = 0; i < n_; ++i) J[i][j] = (f[i] - fvec[i]) / h;
        }
        return J;
    }

    // F at the latest point given to sumSquares. Trial points of the line search overwrite it too.
    Vec fvec;

private:
    long n_;
    const MaximiserObjective& func_;
    const MaximiserGradient& gradfunc_;
    std::vector<double> grad_;
};

// Returns check: false when F vanished or x stopped moving, true when the line search failed.
bool broydn(Vec& x, GradientRoot& F) {
    constexpr double kTolf = 1e-8, kTolx = kMachineEps, kTolmin = 1e-12;
    const long n = x.count();
    double f = F.sumSquares(x);
    // The starting point must pass a limit 100 times tighter than later iterates: a largest
    // component of 5e-9 still iterates here but would end the loop below.
    if (maxAbs(F.fvec) < 0.01 * kTolf) return false;
    const double stpmax = maxStep(x);
    bool restart = true, check = false;
    std::optional<QRdcmp> qr;
    Vec xold(n), fvcold(n), g(n), p(n), s(n), t(n), w(n);
    double fold = 0.0;
    const auto phi = [&F](const Vec& xx) { return F.sumSquares(xx); };
    for (long its = 0; its < kMaxIterations; ++its) {
        if (restart) {
            qr.emplace(F.jacobian(x));
            if (qr->sing) numericsFail(matrixmsg::kSingularJacobian);
        } else {
            // Secant update: t becomes R*s, and w the part of the change in F that the current Q*R
            // fails to predict for the step s.
            for (long i = 0; i < n; ++i) s[i] = x[i] - xold[i];
            for (long i = 0; i < n; ++i) {
                double sum = 0.0;
                for (long j = i; j < n; ++j) sum += qr->r[i][j] * s[j];
                t[i] = sum;
            }
            bool skip = true;
            for (long i = 0; i < n; ++i) {
                double sum = 0.0;
                for (long j = 0; j < n; ++j) sum += qr->qt[j][i] * t[j];
                w[i] = F.fvec[i] - fvcold[i] - sum;
                // Differences at rounding level are noise and are zeroed; if no component stands
                // out, the factors stay as they are.
                if (std::fabs(w[i]) >= kMachineEps * (std::fabs(F.fvec[i]) + std::fabs(fvcold[i])))
                    skip = false;
                else
                    w[i] = 0.0;
            }
            if (!skip) {
                qr->qtmult(w, t);
                // Cannot be zero: this branch follows only an accepted step that passed the kTolx
                // test, so some component of x moved.
                const double den = dot(s, s);
                for (double& v : s) v /= den;
                qr->update(t, s);
                if (qr->sing) numericsFail(matrixmsg::kSingularUpdate);
            }
        }
        for (long i = 0; i < n; ++i) {
            double sum = 0.0;
            for (long j = 0; j < n; ++j) sum += qr->qt[i][j] * F.fvec[j];
            p[i] = -sum;
        }
        // g = R^T * Q^T * F, the gradient of half the squared length of F. It needs p while that
        // still holds -Q^T * F, hence before rsolve overwrites p with the Newton step.
        for (long i = n - 1; i >= 0; --i) {
            double sum = 0.0;
            for (long j = 0; j <= i; ++j) sum -= qr->r[j][i] * p[j];
            g[i] = sum;
        }
        xold = x;
        fvcold = F.fvec;
        fold = f;
        qr->rsolve(p, p);
        lnsrch(xold, fold, g, p, x, f, stpmax, check, phi);
        // A step that was given up leaves x at xold, whose F is fvcold.
        if (check) F.fvec = fvcold;
        if (maxAbs(F.fvec) < kTolf) return false;
        if (check) {
            // With a freshly computed Jacobian there is nothing better to try, so the failure is
            // final. With an updated one, the Jacobian is recomputed first.
            if (restart) return true;
            const double den = std::max(f, 0.5 * n);
            double test = 0.0;
            for (long i = 0; i < n; ++i) test = std::max(test, std::fabs(g[i]) * std::max(std::fabs(x[i]), 1.0) / den);
            // A vanishing g while F is not zero marks a stationary point of the squared length
            // that is no root; restarting there would not help.
            if (test < kTolmin) return true;
            restart = true;
        } else {
            restart = false;
            if (relativeStep(x, xold) < kTolx) return false;
        }
    }
    numericsFail(matrixmsg::kMaxitsBroydn);
}

// ---- BFGS on the negated objective -------------------------------------------------------------------------

class NegatedObjective {
public:
    NegatedObjective(long n, const MaximiserObjective& func, const MaximiserGradient& gradfunc)
        : n_(n), func_(func), gradfunc_(gradfunc), grad_(static_cast<std::size_t>(n)) {}

    // -func; NA (the econometric callbacks' mark of a failed evaluation) and non-finite values are +inf.
    double value(const Vec& x) {
        const double f = func_(toParams(x));
        return f == NADBL || !std::isfinite(f) ? kInfinity : -f;
    }
    void gradient(const Vec& x, Vec& g) {
        std::fill(grad_.begin(), grad_.end(), 0.0);
        gradfunc_(toParams(x), grad_, n_, func_);
        for (long i = 0; i < n_; ++i) g[i] = -grad_[i];
    }

private:
    long n_;
    const MaximiserObjective& func_;
    const MaximiserGradient& gradfunc_;
    std::vector<double> grad_;
};

// Minimises phi from p and leaves the final point in p. H approximates the inverse Hessian;
// starting as the identity, it makes the first direction plain steepest descent.
void dfpmin(Vec& p, NegatedObjective& phi) {
    constexpr double kGtol = 1e-13, kTolx = 4 * kMachineEps;
    const long n = p.count();
    Vec g(n), dg(n), hdg(n), pnew(n), xi(n);
    double fp = phi.value(p);
    phi.gradient(p, g);
    zoridMatrix<double> H(n, n, 0.0);
    for (long i = 0; i < n; ++i) {
        H[i][i] = 1.0;
        xi[i] = -g[i];
    }
    const double stpmax = maxStep(p);
    const auto value = [&phi](const Vec& x) { return phi.value(x); };
    for (long its = 0; its < kMaxIterations; ++its) {
        double fret = 0.0;
        bool check = false;
        lnsrch(p, fp, g, xi, pnew, fret, stpmax, check, value);
        fp = fret;
        for (long i = 0; i < n; ++i) {
            // xi turns from the proposed direction into the step actually taken, which the update
            // of H needs. A line search that gave up leaves a zero step, so the test below ends
            // the loop without reading check.
            xi[i] = pnew[i] - p[i];
            p[i] = pnew[i];
        }
        double test = 0.0;
        for (long i = 0; i < n; ++i) test = std::max(test, std::fabs(xi[i]) / std::max(std::fabs(p[i]), 1.0));
        if (test < kTolx) return;
        dg = g;
        phi.gradient(p, g);
        // Scales the gradient test by the function value, with 1 as the floor: a negated objective
        // of 120 divides by 120, one of -5 by 1.
        const double den = std::max(fret, 1.0);
        test = 0.0;
        for (long i = 0; i < n; ++i) test = std::max(test, std::fabs(g[i]) * std::max(std::fabs(p[i]), 1.0) / den);
        if (test < kGtol) return;
        for (long i = 0; i < n; ++i) dg[i] = g[i] - dg[i];
        for (long i = 0; i < n; ++i) {
            hdg[i] = 0.0;
            for (long j = 0; j < n; ++j) hdg[i] += H[i][j] * dg[j];
        }
        double fac = dot(dg, xi), fae = dot(dg, hdg);
        const double sumdg = dot(dg, dg), sumxi = dot(xi, xi);
        // Updates H only when step and gradient change have a clearly positive product, which
        // keeps H positive definite and the next direction downhill. Otherwise the old H serves
        // again.
        if (fac > std::sqrt(kMachineEps * sumdg * sumxi)) {
            fac = 1.0 / fac;
            const double fad = 1.0 / fae;
            // dg is reused for the vector of the extra term that sets BFGS apart from DFP. In one
            // dimension with H = 1, xi = 2 and dg = 4, this vector is 0 and H becomes 1 + 0.5 - 1
            // = 0.5, which is xi / dg.
            for (long i = 0; i < n; ++i) dg[i] = fac * xi[i] - fad * hdg[i];
            for (long i = 0; i < n; ++i)
                for (long j = i; j < n; ++j) {
                    H[i][j] += fac * xi[i] * xi[j] - fad * hdg[i] * hdg[j] + fae * dg[i] * dg[j];
                    H[j][i] = H[i][j];
                }
        }
        for (long i = 0; i < n; ++i) {
            xi[i] = 0.0;
            for (long j = 0; j < n; ++j) xi[i] -= H[i][j] * g[j];
        }
    }
    numericsFail(matrixmsg::kTooManyIterationsDfpmin);
}

// Entries beyond npar are ignored, and writeBack leaves them unchanged. The size check here is
// also what keeps writeBack within bounds.
Vec startingPoint(const std::vector<double>& params, long npar) {
    if (static_cast<long>(params.size()) < npar) throw std::invalid_argument("fewer parameters than npar");
    Vec x(npar);
    for (long i = 0; i < npar; ++i) x[i] = params[i];
    return x;
}

void writeBack(const Vec& x, std::vector<double>& params) {
    for (long i = 0; i < x.count(); ++i) params[i] = x[i];
}

}  // namespace

long newton_raphson_max(std::vector<double>& params, long npar, bool /*check*/, const MaximiserObjective& func,
                        const MaximiserGradient& gradfunc) {
    // A negative count is treated as 0; the gradient is then empty, broydn stops at its first test
    // and the result is 0.
    npar = std::max(npar, 0L);
    Vec x = startingPoint(params, npar);
    GradientRoot F(npar, func, gradfunc);
    if (broydn(x, F)) return 1;
    writeBack(x, params);
    return 0;
}

long BFGS_max(std::vector<double>& params, long npar, bool /*check*/, const MaximiserObjective& func,
              const MaximiserGradient& gradfunc) {
    npar = std::max(npar, 0L);
    Vec x = startingPoint(params, npar);
    NegatedObjective phi(npar, func, gradfunc);
    // Returns only on convergence and throws when the iterations run out, so 0 is the sole return
    // value here.
    dfpmin(x, phi);
    writeBack(x, params);
    return 0;
}

}  // namespace norvatek
