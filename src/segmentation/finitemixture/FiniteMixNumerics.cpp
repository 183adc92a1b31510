/*
 * Supplies random draws, difference-quotient derivatives and two iterative solvers that work on
 * caller-supplied functions. Both solvers turn derivative information into a step direction, let
 * lnsrch choose how far to go along it under the shared rule set, and then test for convergence.
 * The minimiser refreshes its gradient after an accepted step and builds up an inverse Hessian.
 * The equation solver computes a full Jacobian at the start and on a restart, and otherwise
 * corrects its QR factors from the last step. Both give up through numericsFail after 200 passes.
 */
#include "segmentation/finitemixture/FiniteMixNumerics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "numerics/LineSearch.h"
#include "numerics/NumericsError.h"
#include "numerics/QRdcmp.h"
#include "platform/Random.h"

namespace norvatek::fm {

namespace {

// About 2.2e-16; the solvers' step and rounding tests are multiples of it.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The solvers' line search takes its first cut from the quadratic model as it comes (it may exceed half
// the step by a hair), and when it gets stuck it hands back the last trial value with the old point.
constexpr LineSearchRules kLineSearch{.capQuadraticCut = false, .oldValueWhenStuck = false};

double norm(const NumVector<double>& v) {
    double sum = 0.0;
    for (long i = 0; i < v.size(); ++i) sum += v[i] * v[i];
    return std::sqrt(sum);
}

// The half makes the gradient of this merit function exactly J'F, which is what broydn accumulates
// in g for the line search.
double halfSquaredNorm(const NumVector<double>& v) {
    return 0.5 * norm(v) * norm(v);
}

}  // namespace

void seedUniform(long seedX, long seedY, long seedZ) {
    // Three 21-bit fields: the seeds of the options (whole numbers of a few digits) never collide.
    const auto field = [](long s) { return static_cast<std::uint64_t>(s) & 0x1FFFFFu; };
    // The fields sit at bits 42, 21 and 0, so the order of the seeds matters: 1, 2, 3 packs to
    // 2^42 + 2^22 + 3. A seed outside 0 to 2097151 is reduced to its low 21 bits, so 2097152 acts
    // as 0.
    platform::random::seed((field(seedX) << 42) | (field(seedY) << 21) | field(seedZ));
}

// Zero is redrawn, so a caller may take the logarithm of the result; a redraw uses up one more
// value of the sequence.
double uniform() {
    for (;;) {
        const double u = platform::random::nextDouble();
        if (u > 0.0) return u;
    }
}

// Costs one call of f per coordinate. x is a copy, so shifting it leaves the caller's point alone.
NumVector<double> forwardGradient(const Function& f, NumVector<double> x, double fx) {
    NumVector<double> g(x.size());
    for (long j = 0; j < x.size(); ++j) {
        const double kept = x[j];
        double h = 1e-8 * std::abs(kept);
        if (h == 0.0) h = 1e-8;
        x[j] = kept + h;
        // The sum above is rounded, so the step is read back as the difference actually stored;
        // dividing by the nominal h would add that rounding to the quotient.
        h = x[j] - kept;
        g[j] = (f(x) - fx) / h;
        x[j] = kept;
    }
    return g;
}

// Fills one column per call of F: column j holds the change of all the components when x[j] moves.
// F must return at least as many values as x has, and fx must belong to the unshifted x.
zoridMatrix<double> forwardJacobian(const VectorFunction& F, NumVector<double> x,
                                    const NumVector<double>& fx) {
    const long n = x.size();
    zoridMatrix<double> jacobian(n, n);
    for (long j = 0; j < n; ++j) {
        const double kept = x[j];
        double h = 1e-8 * std::abs(kept);
        if (h == 0.0) h = 1e-8;
        x[j] = kept + h;
        h = x[j] - kept;
        const NumVector<double> shifted = F(x);
        x[j] = kept;
        for (long i = 0; i < n; ++i) jacobian[i][j] = (shifted[i] - fx[i]) / h;
    }
    return jacobian;
}

// Starts from the identity as inverse Hessian, so the first direction is plain steepest descent;
// later directions are -H g. It ends on a negligible step or a small scaled gradient.
void dfpmin(NumVector<double>& p, double gtol, int& iterations, double& fret, const Function& func) {
    constexpr int ITMAX = 200;
    constexpr double TOLX = 4.0 * kEpsilon, STPMX = 100.0;
    const long n = p.size();
    double fp = func(p);
    NumVector<double> g = forwardGradient(func, p, fp);
    zoridMatrix<double> hessin(n, n, 0.0);
    NumVector<double> xi(n), pnew(n), dg(n), hdg(n);
    for (long i = 0; i < n; ++i) {
        hessin[i][i] = 1.0;
        xi[i] = -g[i];
    }
    // Caps a step at 100 times the larger of |p| and n, so a start at the origin can still move:
    // with n = 2 and p = 0 the cap is 200.
    const double stpmax = STPMX * std::max(norm(p), static_cast<double>(n));
    for (int its = 0; its < ITMAX; ++its) {
        // Zero-based: a run that ends in its first pass reports 0.
        iterations = its;
        bool check = false;
        // check is not read here. A stuck search returns the old point, so xi becomes zero and the
        // step test below ends the run.
        lnsrch(p, fp, g, xi, pnew, fret, stpmax, check, func, kLineSearch);
        fp = fret;
        for (long i = 0; i < n; ++i) {
            xi[i] = pnew[i] - p[i];
            p[i] = pnew[i];
        }
        double test = 0.0;
        for (long i = 0; i < n; ++i) test = std::max(test, std::abs(xi[i]) / std::max(std::abs(p[i]), 1.0));
        if (test < TOLX) return;
        for (long i = 0; i < n; ++i) dg[i] = g[i];
        g = forwardGradient(func, p, fp);
        test = 0.0;
        // The floor of 1 keeps the scaling usable for a minimum near zero or negative: fret = -50
        // gives den = 1.
        const double den = std::max(fret, 1.0);
        for (long i = 0; i < n; ++i)
            test = std::max(test, std::abs(g[i]) * std::max(std::abs(p[i]), 1.0) / den);
        if (test < gtol) return;
        for (long i = 0; i < n; ++i) dg[i] = g[i] - dg[i];
        for (long i = 0; i < n; ++i) {
            hdg[i] = 0.0;
            for (long j = 0; j < n; ++j) hdg[i] += hessin[i][j] * dg[j];
        }
        double fac = 0.0, fae = 0.0, sumdg = 0.0, sumxi = 0.0;
        for (long i = 0; i < n; ++i) {
            fac += dg[i] * xi[i];
            fae += dg[i] * hdg[i];
            sumdg += dg[i] * dg[i];
            sumxi += xi[i] * xi[i];
        }
        // The update is made only with clearly positive curvature along the step, which keeps
        // hessin positive definite. With an unchanged gradient both sides are 0, so the divisions
        // by fac and fae are skipped too.
        if (fac > std::sqrt(kEpsilon * sumdg * sumxi)) {
            fac = 1.0 / fac;
            const double fad = 1.0 / fae;
            // dg is reused here for the extra vector that distinguishes the BFGS update from DFP;
            // the gradient difference is no longer needed.
            for (long i = 0; i < n; ++i) dg[i] = fac * xi[i] - fad * hdg[i];
            for (long i = 0; i < n; ++i)
                for (long j = i; j < n; ++j) {
                    hessin[i][j] += fac * xi[i] * xi[j] - fad * hdg[i] * hdg[j] + fae * dg[i] * dg[j];
                    hessin[j][i] = hessin[i][j];
                }
        }
        for (long i = 0; i < n; ++i) {
            xi[i] = 0.0;
            for (long j = 0; j < n; ++j) xi[i] -= hessin[i][j] * g[j];
        }
    }
    numericsFail("too many iterations in dfpmin:Broyden-Fletcher-Goldfarb-Shanno");
}

// Keeps a QR factorisation of the approximate Jacobian across passes. check stays true on return
// when the line search stalled right after a fresh Jacobian, or where the scaled gradient of the
// merit function was below TOLMIN.
void broydn(NumVector<double>& x, bool& check, const VectorFunction& F) {
    constexpr int MAXITS = 200;
    constexpr double TOLF = 1e-8, TOLMIN = 1e-12, STPMX = 100.0;
    const long n = x.size();
    NumVector<double> fvec = F(x);
    // The merit function keeps the last F(x), as the solver reads it after the line search.
    const Function merit = [&](const NumVector<double>& point) {
        fvec = F(point);
        return halfSquaredNorm(fvec);
    };
    double f = halfSquaredNorm(fvec);
    double test = 0.0;
    for (long i = 0; i < n; ++i) test = std::max(test, std::abs(fvec[i]));
    // The start must pass a test 100 times stricter (1e-10) than a later iterate to be accepted
    // without a step.
    if (test < 0.01 * TOLF) {
        check = false;
        return;
    }
    const double stpmax = STPMX * std::max(norm(x), static_cast<double>(n));
    bool restart = true;
    std::unique_ptr<QRdcmp> qr;
    NumVector<double> xold(n), fvcold(n), g(n), p(n), s(n), t(n), w(n);
    for (int its = 1; its <= MAXITS; ++its) {
        if (restart) {
            qr = std::make_unique<QRdcmp>(forwardJacobian(F, x, fvec));
            if (qr->sing) numericsFail("singular Jacobian in broydn");
        } else {
            // Broyden's rank-one correction: t = R s, then w = (F - Fold) - Q t, the part of the
            // change in F that the current factors fail to predict.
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
                w[i] = fvec[i] - fvcold[i] - sum;
                // Components at rounding level are zeroed so that noise does not enter the
                // factors; if all are, the factors stay as they are.
                if (std::abs(w[i]) >= kEpsilon * (std::abs(fvec[i]) + std::abs(fvcold[i])))
                    skip = false;
                else
                    w[i] = 0.0;
            }
            if (!skip) {
                qr->qtmult(w, t);
                double den = 0.0;
                for (long i = 0; i < n; ++i) den += s[i] * s[i];
                for (long i = 0; i < n; ++i) s[i] /= den;
                qr->update(t, s);
                if (qr->sing) numericsFail("singular update in broydn");
            }
        }
        qr->qtmult(fvec, p);
        for (long i = 0; i < n; ++i) p[i] = -p[i];
        for (long i = n - 1; i >= 0; --i) {
            double sum = 0.0;
            for (long j = 0; j <= i; ++j) sum -= qr->r[j][i] * p[j];
            g[i] = sum;
        }
        // Saved before the line search, because merit overwrites fvec at each trial point.
        for (long i = 0; i < n; ++i) {
            xold[i] = x[i];
            fvcold[i] = fvec[i];
        }
        const double fold = f;
        NumVector<double> step(n);
        qr->rsolve(p, step);
        for (long i = 0; i < n; ++i) p[i] = step[i];
        lnsrch(xold, fold, g, p, x, f, stpmax, check, merit, kLineSearch);
        test = 0.0;
        for (long i = 0; i < n; ++i) test = std::max(test, std::abs(fvec[i]));
        if (test < TOLF) {
            check = false;
            return;
        }
        if (check) {
            // With a fresh Jacobian a stall cannot be blamed on stale factors, so the run ends;
            // otherwise the Jacobian is rebuilt and the search tried again.
            if (restart) return;
            test = 0.0;
            const double den = std::max(f, 0.5 * n);
            for (long i = 0; i < n; ++i)
                test = std::max(test, std::abs(g[i]) * std::max(std::abs(x[i]), 1.0) / den);
            if (test < TOLMIN) return;
            restart = true;
        } else {
            restart = false;
            test = 0.0;
            for (long i = 0; i < n; ++i)
                test = std::max(test, std::abs(x[i] - xold[i]) / std::max(std::abs(x[i]), 1.0));
            if (test < kEpsilon) return;
        }
    }
    numericsFail("MAXITS exceeded in broydn");
}

}  // namespace norvatek::fm
