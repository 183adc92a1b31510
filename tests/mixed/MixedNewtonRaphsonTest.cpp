// Newton-Raphson on the profiled likelihood: its derivatives against finite differences of the likelihood
// computed from the raw data, the fits against lme4, the final summaries and the iteration limit.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "MixedFitTestSupport.h"
#include "mixed/MixedFitInternal.h"
#include "numerics/Linpack.h"

namespace norvatek::mixedfit {
namespace {

using namespace test;
using Real = long double;

// Cholesky of the n x n symmetric a (column-major) in place; log det into logdet. Solves with it below.
void cholesky(std::vector<Real>& a, Int n, Real& logdet) {
    logdet = 0;
    for (Int j = 0; j < n; ++j) {
        Real d = a[j + j * n];
        for (Int k = 0; k < j; ++k) d -= a[j + k * n] * a[j + k * n];
        const Real l = std::sqrt(d);
        a[j + j * n] = l;
        logdet += 2 * std::log(l);
        for (Int i = j + 1; i < n; ++i) {
            Real v = a[i + j * n];
            for (Int k = 0; k < j; ++k) v -= a[i + k * n] * a[j + k * n];
            a[i + j * n] = v / l;
        }
    }
}
void solve(const std::vector<Real>& L, Int n, std::vector<Real>& b) {
    for (Int i = 0; i < n; ++i) {
        Real v = b[i];
        for (Int k = 0; k < i; ++k) v -= L[i + k * n] * b[k];
        b[i] = v / L[i + i * n];
    }
    for (Int i = n - 1; i >= 0; --i) {
        Real v = b[i];
        for (Int k = i + 1; k < n; ++k) v -= L[k + i * n] * b[k];
        b[i] = v / L[i + i * n];
    }
}

// L(beta, W) from the raw data: -1/2 sum log det V_i - (nu / 2) log wrss (- 1/2 log det X^T V^-1 X for
// REML), V_i = I + Z_i W^T W Z_i^T, theta = beta then the upper triangle of W by columns.
Real profiledL(const Problem& pr, const std::vector<Real>& theta, Int rml) {
    const Int p = pr.p, q = pr.q;
    std::vector<Real> W(q * q, 0), M(q * q, 0);
    for (Int b = 0, t = p; b < q; ++b)
        for (Int a = 0; a <= b; ++a) W[a + b * q] = theta[t++];
    for (Int c = 0; c < q; ++c)
        for (Int d = 0; d < q; ++d)
            for (Int k = 0; k < q; ++k) M[c + d * q] += W[k + c * q] * W[k + d * q];
    Real ldet = 0, wrss = 0;
    std::vector<Real> S(p * p, 0);
    Int row = 0;
    const auto X = [&](Int r, Int j) { return static_cast<Real>(pr.xz[r + (q + j) * pr.nobs]); };
    const auto Z = [&](Int r, Int j) { return static_cast<Real>(pr.xz[r + j * pr.nobs]); };
    for (Int ni : pr.nvec) {
        std::vector<Real> V(ni * ni, 0);
        for (Int r = 0; r < ni; ++r)
            for (Int s = 0; s < ni; ++s) {
                Real v = r == s ? 1 : 0;
                for (Int c = 0; c < q; ++c)
                    for (Int d = 0; d < q; ++d) v += Z(row + r, c) * M[c + d * q] * Z(row + s, d);
                V[r + s * ni] = v;
            }
        Real ld = 0;
        cholesky(V, ni, ld);
        ldet += ld;
        std::vector<Real> res(ni);
        for (Int r = 0; r < ni; ++r) {
            res[r] = pr.y[row + r];
            for (Int j = 0; j < p; ++j) res[r] -= X(row + r, j) * theta[j];
        }
        std::vector<Real> vr = res;
        solve(V, ni, vr);
        for (Int r = 0; r < ni; ++r) wrss += res[r] * vr[r];
        for (Int j = 0; j < p; ++j) {
            std::vector<Real> col(ni);
            for (Int r = 0; r < ni; ++r) col[r] = X(row + r, j);
            solve(V, ni, col);
            for (Int k = 0; k < p; ++k)
                for (Int r = 0; r < ni; ++r) S[k + j * p] += X(row + r, k) * col[r];
        }
        row += ni;
    }
    const Real nu = pr.nobs - (rml ? p : 0);
    Real L = -ldet / 2 - nu / 2 * std::log(wrss);
    if (rml) {
        Real lds = 0;
        cholesky(S, p, lds);
        L -= lds / 2;
    }
    return L;
}

// The fitter's gradient and Hessian of -L at W (and the weighted least-squares beta there).
struct Derivatives {
    std::vector<double> theta, grad, H;
    Int ncol = 0, npar = 0;
};

Derivatives derivatives(const Problem& pr, const std::vector<double>& W, Int rml) {
    const Int p = pr.p, q = pr.q, m = pr.m, qm = q * m, N = qm + p;
    Problem work = pr;
    MixedFitContext ctx;
    ctx.scratch.reset();
    ctx.sjob = 1;
    ctx.rml = rml;
    std::vector<double> varb = W, beta(p), bmat(qm), u(N), R12(qm * p), R22(m * p * p), R11(q * q * m), c1(qm),
                        c2(p * m), rsd(N), fg(N * p), qraux(p), stk(2 * q * q * m), store(m * q * q);
    double sigma = 1.0, rss = 0.0, ssq = 0.0, lglik = 0.0;
    Int info = 0;
    dstart(ctx, work.xz.data(), work.y.data(), p, q, m, work.nvec.data(), pr.nobs, varb.data(), sigma, beta.data(),
           bmat.data(), u.data(), rss, R12.data(), qm, R22.data(), m * p, R11.data(), c1.data(), c2.data(), info);
    EXPECT_EQ(info, 0);
    std::vector<double> Wc = W;
    dsetup(ctx, q, p, m, pr.nobs, R12.data(), qm, R22.data(), m * p, R11.data(), Wc.data(), q, sigma, rss, u.data(),
           c1.data(), rsd.data(), ssq, beta.data(), bmat.data(), lglik, stk.data(), store.data(), fg.data(),
           qraux.data(), 1, info);
    EXPECT_EQ(info, 0);
    Derivatives d;
    d.ncol = p + q * (q + 1) / 2;
    d.npar = p + q * q;
    d.grad.assign(d.npar, 0.0);
    d.H.assign(d.npar * d.npar, 0.0);
    plder(ctx, Wc.data(), q, R11.data(), stk.data(), fg.data(), qraux.data(), rsd.data(), ssq, rss, p, q, m, pr.nobs,
          d.grad.data(), d.H.data(), d.npar, info);
    EXPECT_EQ(info, 0);
    d.theta = beta;
    for (Int b = 0; b < q; ++b)
        for (Int a = 0; a <= b; ++a) d.theta.push_back(W[a + b * q]);
    return d;
}

TEST(MixedNewtonRaphson, DerivativesAreThoseOfTheProfiledLikelihood) {
    const struct {
        const char* name;
        Problem (*data)();
        std::vector<double> W;  // upper triangular, column-major
    } cases[] = {
        {"Rail, q 1", rail, {1.7}},
        {"sleepstudy, q 2", sleepstudy, {0.9, 0.0, 0.05, 0.22}},
        {"Machines, q 3", machines, {2.1, 0.0, 0.0, 1.3, 4.0, 0.0, 0.6, 0.9, 1.1}},
    };
    for (const auto& c : cases)
        for (Int rml : {0, 1}) {
            const Problem pr = c.data();
            const Derivatives d = derivatives(pr, c.W, rml);
            const std::string what = std::string(c.name) + (rml ? " REML" : " ML");
            const Int n = d.ncol;
            std::vector<Real> theta(d.theta.begin(), d.theta.end());
            std::vector<Real> h(n);
            for (Int k = 0; k < n; ++k) h[k] = 1e-3L * std::max<Real>(1, std::abs(theta[k]));
            // -L at theta + s_i h_i + s_j h_j, and Richardson-extrapolated central differences.
            const auto f = [&](Int i, Real si, Int j, Real sj, Real scale) {
                std::vector<Real> t = theta;
                if (i >= 0) t[i] += si * h[i] * scale;
                if (j >= 0) t[j] += sj * h[j] * scale;
                return -profiledL(pr, t, rml);
            };
            const auto gradAt = [&](Int i, Real s) { return (f(i, 1, -1, 0, s) - f(i, -1, -1, 0, s)) / (2 * h[i] * s); };
            const auto hessAt = [&](Int i, Int j, Real s) {
                if (i == j) return (f(i, 1, -1, 0, s) - 2 * f(-1, 0, -1, 0, s) + f(i, -1, -1, 0, s)) / (h[i] * h[i] * s * s);
                return (f(i, 1, j, 1, s) - f(i, 1, j, -1, s) - f(i, -1, j, 1, s) + f(i, -1, j, -1, s)) /
                       (4 * h[i] * h[j] * s * s);
            };
            double scale = 0.0;
            for (Int i = 0; i < n; ++i) scale = std::max(scale, std::abs(d.H[i + i * d.npar]));
            for (Int i = 0; i < n; ++i) {
                const Real g = (4 * gradAt(i, 0.5L) - gradAt(i, 1)) / 3;
                EXPECT_NEAR(d.grad[i], static_cast<double>(g), 1e-6 * std::max(1.0, std::abs(static_cast<double>(g))))
                    << what << " grad " << i;
                for (Int j = 0; j < n; ++j) {
                    const Real hij = (4 * hessAt(i, j, 0.5L) - hessAt(i, j, 1)) / 3;
                    EXPECT_NEAR(d.H[i + j * d.npar], static_cast<double>(hij), 1e-6 * scale)
                        << what << " H " << i << "," << j;
                }
            }
        }
}

// Covariance of the fixed effects from a fit: final_estimates on its R_beta and sigma^2.
std::vector<double> covarianceOfBeta(const Fit& f, Int p, Int q) {
    MixedFitContext ctx;
    std::vector<double> varb = f.varb, hess = f.hess, pmat(p * p), hinv(1);
    Int info = -1;
    final_estimates(ctx, f.gmat.data(), p, hess.data(), p + q * (q + 1) / 2, p, q, varb.data(), q, f.sigsqr,
                    hinv.data(), 1, pmat.data(), p, 0, info);
    EXPECT_EQ(info, 0);
    for (Int j = 0; j < p; ++j)
        for (Int i = j + 1; i < p; ++i) pmat[i + j * p] = pmat[j + i * p];  // covariances on both sides
    return pmat;
}

TEST(MixedNewtonRaphson, FitsMatchTheReference) {
    const struct {
        const char* tag;
        Problem (*data)();
    } datasets[] = {{"sleep", sleepstudy}, {"orth", orthodont}, {"rail", rail}, {"mach", machines}};
    for (const auto& ds : datasets)
        for (Int rml : {0, 1})
            for (Int nem : {0, 25}) {
                const Problem pr = ds.data();
                const std::string tag = std::string(ds.tag) + (rml ? "_reml" : "_ml");
                const std::string what = tag + " nem " + std::to_string(nem);
                const Fit f = run(pr, 50, rml, nullptr, 0, {}, 0.0, nem, 1);
                ASSERT_EQ(f.info, 0) << what << "\n" << f.out;
                const auto& vcov = lmeRef(tag + "_vcov");
                for (Int k = 0; k < pr.p; ++k)
                    EXPECT_NEAR(f.beta[k], lmeRef(tag + "_beta")[k], 1e-4 * std::sqrt(vcov[k + k * pr.p]))
                        << what << " beta " << k;
                expectRelative(f.varb, lmeRef(tag + "_D"), 1e-4, what + " D");
                expectRelative({f.sigsqr}, lmeRef(tag + "_sigma2"), 1e-4, what + " sigma2");
                expectRelative(f.bmat, lmeRef(tag + "_ranef"), 1e-4, what + " ranef");
                expectRelative(covarianceOfBeta(f, pr.p, pr.q), vcov, 1e-4, what + " vcov");
                const double nu = static_cast<double>(pr.nobs - (rml ? pr.p : 0));
                EXPECT_NEAR(f.lglik, lmeRef(tag + "_logLik")[0] + nu / 2.0 * std::log(2.0 * std::numbers::pi),
                            1e-6 * std::abs(f.lglik))
                    << what;
                if (nem > 0) {
                    EXPECT_EQ(f.maxit, 50 + nem) << what;
                }
            }
}

// Designs whose maximum-likelihood optimum puts a correlation of +-1 between the random intercept and slope
// (tests/fixtures/mixed/boundary_ml.R): the fit reaches the optimum, its deviance no larger than lme4's, or
// says that it did not converge. Before, design 1 (as most such designs) ended with code 13005, a trial
// factor judged singular on the way to the optimum, and design 32 was reported converged at a correlation
// of -0.97 with a deviance 4.7e-5 above the optimum's: along the nearly flat way to the boundary its steps
// did not shrink, which was taken for rounding. Design 90, flatter still, may end at its iteration limit.
TEST(MixedNewtonRaphson, AnOptimumAtACorrelationOfPlusOrMinusOne) {
    static const auto table = ::norvatek::test::readNamedRows("mixed/boundary_ml.txt");
    const struct {
        int seed;
        bool mustConverge;
    } cases[] = {{1, true}, {32, true}, {90, false}};
    for (const auto& c : cases)
        for (Int nem : {0, 25}) {
            const std::string tag = "boundary" + std::to_string(c.seed);
            const std::string what = tag + " nem " + std::to_string(nem);
            const auto& d = table.at(tag + "_data");
            const auto& ref = table.at(tag + "_ml");  // deviance, correlation
            std::vector<double> y, x, one;
            std::vector<Int> group;
            for (std::size_t r = 0; r + 2 < d.size(); r += 3) {
                y.push_back(d[r]);
                x.push_back(d[r + 1]);
                group.push_back(static_cast<Int>(d[r + 2]));
                one.push_back(1.0);
            }
            const Problem pr = Problem::make(y, group, {one, x}, {one, x});
            const Fit f = run(pr, 50, 0, nullptr, 0, {}, 0.0, nem, 1);
            if (!c.mustConverge && f.info == 13002) continue;  // the iteration limit, which the report states
            EXPECT_EQ(f.info, 0) << what << "\n" << f.out;
            if (f.info != 0) continue;
            const double deviance = -2.0 * f.lglik + static_cast<double>(pr.nobs) * std::log(2.0 * std::numbers::pi);
            EXPECT_LE(deviance, ref[0] + 1e-9 * ref[0]) << what;
            if (c.mustConverge) {
                EXPECT_NEAR(f.varb[2] / std::sqrt(f.varb[0] * f.varb[3]), ref[1], 1e-6) << what;
            }
        }
}

// The restricted-likelihood terms and the change of parameters are routines of their own: their failures
// reach the caller as plder's 10 + c and 20 + c, with the fitter's offsets on top (200, 3000, 10000).
TEST(MixedNewtonRaphson, RestrictedTermsAndChangeOfParametersHaveTheirOwnCodes) {
    const struct {
        const char* routine;
        bool release;
        Int rml;
        Int info;
        std::vector<std::string> lines;
    } cases[] = {
        {"plrml", false, 1, 13211, {"error in jdaloc in plrml: ", "error in plrml 1\n", "info from plder: 11\n"}},
        {"plrml", true, 1, 13212, {"error in plrml_:jdrel: ", "error in plrml 2\n", "info from plder: 12\n"}},
        {"plrml", false, 0, 0, {}},  // maximum likelihood has no restricted terms
        {"dwrtl", false, 0, 13221, {"error in jdaloc in dwrtl: ", "error in dwrtl1\n", "info from plder: 21\n"}},
        {"dwrtl", true, 1, 13222, {"error in dwrtl_: jdrel: ", "error in dwrtl2\n", "info from plder: 22\n"}},
    };
    for (const auto& c : cases) {
        MixedFitContext ctx;
        (c.release ? ctx.failReleaseIn : ctx.failAllocationIn) = c.routine;
        const Fit f = run(sleepstudy(), 50, c.rml, &ctx, 0, {}, 0.0, 0, 1);
        const std::string what = std::string(c.routine) + (c.release ? " release" : "") + " rml " + std::to_string(c.rml);
        EXPECT_EQ(f.info, c.info) << what << "\n" << f.out;
        for (const auto& line : c.lines) EXPECT_NE(f.out.find(line), std::string::npos) << what << ": " << line << "\n" << f.out;
    }
}

TEST(MixedNewtonRaphson, IterationLimitIsACodeOfItsOwn) {
    const Fit f = run(sleepstudy(), 1, 0, nullptr, 0, {}, 0.0, 0, 1);
    EXPECT_EQ(f.info, 13002) << f.out;
}

TEST(MixedNewtonRaphson, TheShiftOfTheHessianIsBoundedAndInTheUnitsOfEachParameter) {
    // H (2 x 2, leading dimension 3) and the work of the shift.
    struct Shift {
        std::vector<double> H, hess = std::vector<double>(4), wvec = std::vector<double>(3),
                               fv1 = std::vector<double>(3), fv2 = std::vector<double>(3), unit = std::vector<double>(2);
        double lamFirst = 0.0;
        detail::PositiveDefinite run() {
            return detail::makePositiveDefinite(H.data(), 3, 2, hess.data(), wvec.data(), fv1.data(), fv2.data(),
                                                unit.data(), lamFirst);
        }
    };
    // C A C with A = [2 1; 1 2] and C = diag(1, 1e-13): positive definite, and left as it is. A shift in
    // the units of the largest parameter (the eigenvalues of H itself, 1.5e-26 beside rounding of 4e-16)
    // took it for indefinite and swamped the small one.
    Shift spread{{2.0, 1e-13, 0.0, 1e-13, 2e-26, 0.0}};
    const std::vector<double> before = spread.H;
    EXPECT_EQ(spread.run(), detail::PositiveDefinite::Made);
    EXPECT_GT(spread.lamFirst, 0.0);
    EXPECT_EQ(spread.H, before);
    // Indefinite: shifted until the Cholesky factor exists; lamFirst is the eigenvalue before the shift.
    Shift indefinite{{1.0, 3e6, 0.0, 3e6, 1e12, 0.0}};
    EXPECT_EQ(indefinite.run(), detail::PositiveDefinite::Made);
    EXPECT_NEAR(indefinite.lamFirst, -2.0, 1e-12);
    EXPECT_EQ(linpack::dchdc(indefinite.H.data(), 3, 2, indefinite.fv1.data(), nullptr, 0), 2);
    // A Hessian that holds no numbers: said at once. Before, its shift never ended.
    Shift none{{1.0, NAN, 0.0, NAN, 1.0, 0.0}};
    EXPECT_EQ(none.run(), detail::PositiveDefinite::NoNumbers);
}

TEST(MixedFinal, CorrelationsAndTheInverseHessian) {
    MixedFitContext ctx;
    ctx.scratch.reset();  // the thread's store, as an earlier fit may have left it
    std::ostringstream out;
    ctx.out = &out;
    // q = 2 with a zero variance; p = 2 (npar 5); a Hessian that is singular to working precision: R' R
    // with R unit upper triangular, -1 above the diagonal, whose condition grows as 2^npar... here with
    // npar = 64 fixed effects.
    std::vector<double> varb = {4.0, 1.0, 1.0, 0.0};
    const std::vector<double> gmat = {2.0, 0.0, 1.0, 4.0};  // R_beta, column-major
    const Int big = 64;
    std::vector<double> hess(static_cast<std::size_t>(big * big));
    for (Int j = 0; j < big; ++j)
        for (Int i = 0; i < big; ++i) {
            double v = 0.0;  // (R' R)(i, j) = sum_k R(k, i) R(k, j)
            for (Int k = 0; k <= std::min(i, j); ++k) v += (k == i ? 1.0 : -1.0) * (k == j ? 1.0 : -1.0);
            hess[static_cast<std::size_t>(i + j * big)] = v;
        }
    std::vector<double> pmat(4), hinv(static_cast<std::size_t>(big * big));
    Int info = -1;
    final_estimates(ctx, gmat.data(), 2, hess.data(), big, 2, 2, varb.data(), 2, 2.0, hinv.data(), big, pmat.data(), 2,
                    1, info);
    EXPECT_EQ(info, 5);
    EXPECT_EQ(varb[1], 0.0);
    EXPECT_NE(out.str().find("Correlation between random effects: 2 and 1 is not defined\n"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Final Hessian is singular: \n"), std::string::npos);
    // sigma^2 (R^T R)^-1 with R = [2 1; 0 4]: R^T R = [4 2; 2 17], inverse / 64 * [17 -2; -2 4], times 2.
    EXPECT_DOUBLE_EQ(pmat[0], 2.0 * 17.0 / 64.0);
    EXPECT_DOUBLE_EQ(pmat[3], 2.0 * 4.0 / 64.0);
    EXPECT_DOUBLE_EQ(pmat[1], -2.0 / std::sqrt(17.0 * 4.0));  // the correlation below the diagonal
    EXPECT_DOUBLE_EQ(pmat[2], 2.0 * -2.0 / 64.0);             // the covariance above it

    // A Hessian far from 1 in some of its rows and columns is no singular one: the variance of a parameter in
    // small units is large. Before, diag(1, 1e-40, 1) was "singular".
    std::vector<double> spread = {1.0, 0.0, 0.0, 0.0, 1e-40, 0.0, 0.0, 0.0, 1.0}, hinv3(9);
    std::vector<double> varb2 = {4.0, 1.0, 1.0, 9.0};
    final_estimates(ctx, gmat.data(), 2, spread.data(), 3, 2, 1, varb2.data(), 2, 2.0, hinv3.data(), 3, pmat.data(), 2,
                    1, info);
    EXPECT_EQ(info, 0);
    EXPECT_DOUBLE_EQ(hinv3[4], 1e40);
    EXPECT_DOUBLE_EQ(hinv3[0], 1.0);

    // q = 1: no pair of random effects, nothing to say.
    std::ostringstream quiet;
    ctx.out = &quiet;
    std::vector<double> one = {3.0}, h1 = {2.0}, r1 = {1.0}, p1(1), hi1(1);
    final_estimates(ctx, r1.data(), 1, h1.data(), 1, 1, 1, one.data(), 1, 1.0, hi1.data(), 1, p1.data(), 1, 1, info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(quiet.str(), "");
    EXPECT_EQ(one[0], 3.0);
    EXPECT_DOUBLE_EQ(hi1[0], 0.5);
}

}  // namespace
}  // namespace norvatek::mixedfit
