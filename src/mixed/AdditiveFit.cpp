#include "mixed/AdditiveFit.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mixed/CoxScoring.h"
#include "mixed/FamiliesAndLinks.h"
#include "mixed/Messages.h"
#include "mixed/SplineSmoother.h"
#include "numerics/Linpack.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"

namespace norvatek::additive {

namespace {

// The single-precision 0.167 of the starting means.
constexpr double kZeroStart = 0.16699999570846558;
// The halvings of one step that may bring its means back among those the family admits (2^-60 of the
// step is below the rounding of the predictor it started from).
constexpr int kMostHalvings = 60;

// Whether the means are ones the family admits and give a deviance: finite, and positive for the gamma
// family.
// Whether every finite mean is one the family admits, where the link does not keep it there itself: a gamma
// mean is positive, so is a Poisson mean under a link other than the logarithm, and a binomial mean lies
// between 0 and 1 under a link other than the logit (the deviance would score a mean of 1.3 as one of
// 1 - 1e-10).
bool meansAdmitted(Int n, const double* mu, const std::string& family, const std::string& link) {
    const bool positive = family == "gamma" || (family == "poisson" && link != "logarithmic");
    const bool probability = family == "binomial" && link != "logit";
    for (Int i = 0; i < n; ++i) {
        if (!std::isfinite(mu[i])) continue;
        if ((positive || probability) && !(mu[i] > 0.0)) return false;
        if (probability && !(mu[i] < 1.0)) return false;
    }
    return true;
}

bool validFit(Int n, const double* mu, double deviance, const std::string& family, const std::string& link) {
    if (!std::isfinite(deviance)) return false;
    for (Int i = 0; i < n; ++i)
        if (!std::isfinite(mu[i])) return false;
    return meansAdmitted(n, mu, family, link);
}

// What a family's means must be, as the refusal of a fit that cannot keep them there says it.
const char* admittedMeans(const std::string& family) {
    return family == "binomial" ? "the interval (0, 1)" : "the positive numbers";
}

// A model without smooth terms is a maximum-likelihood fit: besides the deviance tolerance its iterations
// go on until no coefficient moves by more than this share of its size and standard error.
constexpr double kCoefficientsSettled = 1e-8;

inline double& el(double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }
inline double el(const double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }

}  // namespace

namespace {

// The standard error of each coefficient of the last weighted least-squares fit (0 for an aliased
// column): the diagonal of (R'R)^-1 from its decomposition, times the scale estimate of the family (the
// deviance over the residual degrees of freedom where the family has one, else 1).
std::vector<double> standardErrors(Int n, Int p, const ScoringArrays& a, double deviance,
                                   const std::string& family) {
    const BackfitArrays& b = a.b;
    const Int rank = b.rank;
    std::vector<double> se(static_cast<std::size_t>(p), 0.0);
    std::vector<double> Rinv(static_cast<std::size_t>(std::max<Int>(rank * rank, 1)), 0.0);
    for (Int j = 1; j <= rank; ++j) el(Rinv.data(), rank, j, j) = 1.0;
    Int info = 0;
    upper_tri_inverse(b.qr, n, rank, Rinv.data(), rank, rank, info);
    if (info != 0) return se;
    Int rows = 0;
    for (Int i = 0; i < n; ++i)
        if (a.ww[i] > 0.0) ++rows;
    const double scale = (family == "gaussian" || family == "gamma") && rows > rank
                             ? deviance / static_cast<double>(rows - rank)
                             : 1.0;
    for (Int j = 1; j <= rank; ++j) {
        double v = 0.0;
        for (Int l = j; l <= rank; ++l) v += el(Rinv.data(), rank, j, l) * el(Rinv.data(), rank, j, l);
        se[static_cast<std::size_t>(b.jpvt[j - 1] - 1)] = std::sqrt(scale) * std::sqrt(v);
    }
    return se;
}

}  // namespace

void RoleMap::set(const std::string& label, Role role) {
    for (auto& [k, v] : m_entries)
        if (k == label) {
            v = std::move(role);
            return;
        }
    m_entries.emplace_back(label, std::move(role));
}

const Role* RoleMap::find(const std::string& label) const {
    for (const auto& [k, v] : m_entries)
        if (k == label) return &v;
    return nullptr;
}

double weighted_msd(Int n, const double* a, const double* b, const double* w) {
    double sw = 0.0, s = 0.0;
    for (Int i = 0; i < n; ++i) {
        sw += w[i];
        s += w[i] * (a[i] - b[i]) * (a[i] - b[i]);
    }
    return sw > 0.0 ? s / sw : 0.0;
}

Int backfit_factor_size(Int q, const Int* nu) {
    Int size = 0;
    for (Int j = 0; j < q; ++j) size += nu[j] + 1;
    return size;
}

Int backfit_work_size(Int n, Int p, Int q, const Int* nu) {
    Int smoother = 0;
    for (Int j = 0; j < q; ++j) smoother = std::max(smoother, spline_work_size(n, nu[j]));
    return 6 * n + 2 * p + smoother;
}

void backfit(AdditiveFitContext& ctx, Int n, Int p, Int q, BackfitArrays& a, double tol, Int maxit, Int& iters) {
    if (q == 0) maxit = 1;
    double* r = a.work;  // partial residual
    double* old = r + n;
    double* sw = old + n;
    double* isw = sw + n;
    double* ssum = isw + n;
    double* fit = ssum + n;
    double* pivotWork = fit + n;
    double* smootherWork = pivotWork + 2 * p;
    bool zeroWeight = false;
    for (Int i = 0; i < n; ++i) {
        if (a.ww[i] > 0.0) {
            sw[i] = std::sqrt(a.ww[i]);
            isw[i] = 1.0 / sw[i];
        } else {
            sw[i] = isw[i] = 0.0;
            zeroWeight = true;
        }
    }
    if (a.rank == 0) {
        for (Int k = 1; k <= p; ++k)
            for (Int i = 1; i <= n; ++i) el(a.qr, n, i, k) = el(a.X, n, i, k) * sw[i - 1];
        qr_limited_pivot(a.qr, n, n, p, a.qraux, a.jpvt, pivotWork, a.rank, kAliasedColumnShare);
        if (a.rank < p)
            platform::logMessage(platform::LogLevel::Warning,
                                 fmt::sprintf("%s \n Numerical rank is  %4ld  rather than  %4ld  and estimates are "
                                              "aliased.",
                                              "WARNING: design matrix is ill-conditioned", static_cast<long>(a.rank),
                                              static_cast<long>(p)));
    }
    for (Int i = 0; i < n; ++i) {
        ssum[i] = 0.0;
        for (Int j = 0; j < q; ++j) ssum[i] += a.S[i + j * n];
    }
    std::vector<double> coef(static_cast<std::size_t>(std::max<Int>(p, 1)), 0.0);
    iters = 0;
    double crit = 0.0;
    do {
        ++iters;
        for (Int i = 0; i < n; ++i) r[i] = (a.z[i] - ssum[i]) * sw[i];
        std::fill(coef.begin(), coef.end(), 0.0);
        if (a.rank > 0) {
            linpack::dqrsl(a.qr, n, n, a.rank, a.qraux, r, nullptr, old, coef.data(), nullptr, fit, 101);
            for (Int i = 0; i < n; ++i) a.linfit[i] = fit[i] * isw[i];
        } else {
            std::fill(a.linfit, a.linfit + n, 0.0);
        }
        double rss = 0.0;
        double* factors = a.factors;
        for (Int j = 0; j < q; ++j) {
            double* s = a.S + j * n;
            std::copy(s, s + n, old);
            for (Int i = 0; i < n; ++i) r[i] = a.z[i] - a.linfit[i] - ssum[i] + s[i];
            double c = 0.0;
            const Int code = spline_smoother(a.X + (a.termvar[j] - 1) * n, r, a.ww, n, a.match + j * n, a.nu[j],
                                             a.spar[j], a.df[j], s, c, factors, smootherWork, ctx.bspline);
            if (code != 0) std::fill(s, s + n, 0.0);
            factors += a.nu[j] + 1;
            for (Int i = 0; i < n; ++i) {
                ssum[i] += s[i] - old[i];
                a.linfit[i] += c;
            }
            rss += weighted_msd(n, old, s, a.ww);
        }
        double denominator = 0.0;
        for (Int i = 0; i < n; ++i) denominator += a.ww[i] * ssum[i] * ssum[i];
        crit = denominator > 0.0 ? std::sqrt(rss / denominator) : 0.0;
    } while (crit > tol && iters < maxit && !platform::pollStopRequest());

    // Coefficients back in the column order of X; aliased columns get 0.
    for (Int k = 0; k < p; ++k) a.beta[k] = 0.0;
    for (Int k = 1; k <= a.rank; ++k) a.beta[a.jpvt[k - 1] - 1] = coef[static_cast<std::size_t>(k - 1)];
    if (zeroWeight)
        for (Int i = 0; i < n; ++i)
            if (a.ww[i] <= 0.0) {
                double v = 0.0;
                for (Int k = 1; k <= p; ++k) v += el(a.X, n, i + 1, k) * a.beta[k - 1];
                a.linfit[i] = v;
            }
    for (Int i = 0; i < n; ++i) a.eta[i] = a.linfit[i] + ssum[i];
}

void upper_tri_inverse(const double* T, Int ldt, Int k, double* B, Int ldb, Int ncolB, Int& info) {
    info = 0;
    for (Int c = 1; c <= ncolB; ++c)
        for (Int j = k; j >= 1; --j) {
            const double d = el(T, ldt, j, j);
            if (d == 0.0) {
                info = j;
                return;
            }
            double v = el(B, ldb, j, c);
            for (Int l = j + 1; l <= k; ++l) v -= el(T, ldt, j, l) * el(B, ldb, l, c);
            el(B, ldb, j, c) = v / d;
        }
}

namespace {

// cov, the scale estimate and the pointwise variance factors of the smooth terms after the last sweep.
void fit_covariance(Int n, Int p, Int q, ScoringArrays& a, double* var, double& scale) {
    BackfitArrays& b = a.b;
    const Int rank = b.rank;
    std::vector<double> Rinv(static_cast<std::size_t>(std::max<Int>(rank * rank, 1)), 0.0);
    for (Int j = 1; j <= rank; ++j) el(Rinv.data(), rank, j, j) = 1.0;
    Int info = 0;
    upper_tri_inverse(b.qr, n, rank, Rinv.data(), rank, rank, info);
    std::fill(a.cov, a.cov + p * p, 0.0);
    for (Int j = 1; j <= rank; ++j)
        for (Int k = 1; k <= rank; ++k) {
            double c = 0.0;
            for (Int l = std::max(j, k); l <= rank; ++l) c += el(Rinv.data(), rank, j, l) * el(Rinv.data(), rank, k, l);
            el(a.cov, p, b.jpvt[j - 1], b.jpvt[k - 1]) = c;
        }
    double m = static_cast<double>(n - rank);
    for (Int i = 0; i < n; ++i)
        if (a.ww[i] == 0.0) m -= 1.0;
    for (Int j = 0; j < q; ++j) m -= b.df[j] - 1.0;
    scale = weighted_msd(n, a.z, b.eta, a.ww) * static_cast<double>(n) / m;
    const double* factors = b.factors;
    for (Int k = 0; k < q; ++k) {
        const Int v = b.termvar[k];
        const double* x = b.X + (v - 1) * n;
        double sw = 0.0, swx = 0.0;
        for (Int i = 0; i < n; ++i) {
            sw += a.ww[i];
            swx += a.ww[i] * x[i];
        }
        const double xbar = sw > 0.0 ? swx / sw : 0.0;
        const Int nu = b.nu[k];
        for (Int i = 0; i < n; ++i) {
            const Int g = b.match[i + k * n];
            const double f = g >= 1 && g <= nu ? factors[g - 1] : 0.0;
            var[i + k * n] = (x[i] - xbar) * (x[i] - xbar) * el(a.cov, p, v, v) + f;
        }
        factors += nu + 1;
    }
}

// ---- The Poisson model with the identity link -----------------------------------------------------------
//
// Its log likelihood, sum w (y log mu - mu) with mu = X beta, is concave, and its optimum may lie where a
// mean of a zero count is 0: the likelihood is defined there (a zero count adds -mu), though no Poisson mean
// may be negative. Scoring weighs such a row by 1 / mu, which grows without bound as the mean nears 0: its
// steps cross to negative means and are shortened again and again, or hold a mean near 0 where the optimum
// has it positive. Newton's method on the likelihood itself (whose curvature a zero count does not add to)
// reaches the optimum: a mean of a zero count that a step would take below 0 stays at 0 from then on (its
// row a constraint on the steps), and leaves it again when the likelihood rises that way.

// Dense p x p (or p x m) work in column-major vectors.
struct Dense {
    Int rows, cols;
    std::vector<double> v;
    Dense(Int r, Int c) : rows(r), cols(c), v(static_cast<std::size_t>(std::max<Int>(r * c, 1)), 0.0) {}
    double& operator()(Int i, Int j) { return v[static_cast<std::size_t>(i + j * rows)]; }
    double operator()(Int i, Int j) const { return v[static_cast<std::size_t>(i + j * rows)]; }
};

// An orthonormal basis of R^p (the columns of Q): its first r columns span the rows `held` of X (n x p,
// column-major), the others their null space N. Answers r; a row dependent on those before it adds nothing.
Int splitBasis(const double* X, Int n, Int p, const std::vector<Int>& held, Dense& Q) {
    Q = Dense(p, p);
    Int r = 0;
    std::vector<double> v(static_cast<std::size_t>(p));
    double* u = v.data();
    const auto add = [&](double length) {
        for (int pass = 0; pass < 2; ++pass)  // twice, so that the basis stays orthogonal to rounding
            for (Int c = 0; c < r; ++c) {
                double d = 0.0;
                for (Int j = 0; j < p; ++j) d += Q(j, c) * u[j];
                for (Int j = 0; j < p; ++j) u[j] -= d * Q(j, c);
            }
        double norm = 0.0;
        for (Int j = 0; j < p; ++j) norm += u[j] * u[j];
        norm = std::sqrt(norm);
        if (!(norm > 1e-10 * length) || r >= p) return;
        for (Int j = 0; j < p; ++j) Q(j, r) = u[j] / norm;
        ++r;
    };
    for (const Int i : held) {
        double length = 0.0;
        for (Int j = 0; j < p; ++j) {
            u[j] = X[i + j * n];
            length += u[j] * u[j];
        }
        add(std::sqrt(length));
    }
    const Int spanned = r;
    for (Int e = 0; e < p && r < p; ++e) {
        std::fill(v.begin(), v.end(), 0.0);
        u[e] = 1.0;
        add(1.0);
    }
    return spanned;
}

// N^T S N for the symmetric p x p S and the columns r.. of Q.
Dense reduced(const Dense& S, const Dense& Q, Int r) {
    const Int p = S.rows, m = p - r;
    Dense out(m, m);
    for (Int c = 0; c < m; ++c)
        for (Int d = 0; d < m; ++d) {
            double v = 0.0;
            for (Int i = 0; i < p; ++i)
                for (Int j = 0; j < p; ++j) v += Q(i, r + c) * S(i, j) * Q(j, r + d);
            out(c, d) = v;
        }
    return out;
}

// Solves M Y = B in place for the symmetric positive definite M (Cholesky); false when M is not positive
// definite.
bool choleskySolve(Dense M, Dense& B) {
    const Int m = M.rows;
    for (Int j = 0; j < m; ++j) {
        double d = M(j, j);
        for (Int l = 0; l < j; ++l) d -= M(j, l) * M(j, l);
        if (!(d > 0.0)) return false;
        M(j, j) = d = std::sqrt(d);
        for (Int i = j + 1; i < m; ++i) {
            double v = M(i, j);
            for (Int l = 0; l < j; ++l) v -= M(i, l) * M(j, l);
            M(i, j) = v / d;
        }
    }
    for (Int c = 0; c < B.cols; ++c) {
        for (Int i = 0; i < m; ++i) {
            for (Int l = 0; l < i; ++l) B(i, c) -= M(i, l) * B(l, c);
            B(i, c) /= M(i, i);
        }
        for (Int i = m - 1; i >= 0; --i) {
            for (Int l = i + 1; l < m; ++l) B(i, c) -= M(l, i) * B(l, c);
            B(i, c) /= M(i, i);
        }
    }
    return true;
}

// The optimum of the Poisson likelihood with the identity link: beta, the means (eta = mu), their covariance
// (the expected information of the rows whose means are positive, on the coefficients that keep the means
// held at 0 there: the limit of scoring's as those means near 0) and the deviance. It starts from the mean
// count on the intercept (the last column) when `fromMean`, else from the coefficients in b.beta. False,
// with nothing changed, when that start has a mean below 0 (or of 0 for a positive count) or the
// likelihood has no curvature to go by. meansAtZero: the number of means at 0.
bool poissonIdentityOptimum(Int n, Int p, ScoringArrays& a, bool fromMean, double& deviance, Int& iterations,
                            Int& meansAtZero) {
    BackfitArrays& b = a.b;
    std::vector<Int> rows;  // the rows that count
    for (Int i = 0; i < n; ++i)
        if (a.w[i] > 0.0) rows.push_back(i);
    const auto contains = [](const std::vector<Int>& list, Int i) {
        return std::find(list.begin(), list.end(), i) != list.end();
    };
    // Each column in units of a power of two near its largest value, scaled back exactly at the end.
    std::vector<double> unitOf(static_cast<std::size_t>(p), 1.0), Xs(static_cast<std::size_t>(n * p));
    double* unit = unitOf.data();
    double* X = Xs.data();
    for (Int j = 0; j < p; ++j) {
        double largest = 0.0;
        for (Int i = 0; i < n; ++i) largest = std::max(largest, std::abs(b.X[i + j * n]));
        if (largest > 0.0 && std::isfinite(largest)) unit[j] = std::exp2(-std::ilogb(largest));
        for (Int i = 0; i < n; ++i) X[i + j * n] = b.X[i + j * n] * unit[j];
    }
    std::vector<double> beta(static_cast<std::size_t>(p), 0.0), mu(static_cast<std::size_t>(n)),
        g(static_cast<std::size_t>(p)), d(static_cast<std::size_t>(p)), trial(static_cast<std::size_t>(p)),
        muTrial(static_cast<std::size_t>(n));
    if (fromMean) {
        double sw = 0.0, swy = 0.0;
        for (const Int i : rows) {
            sw += a.w[i];
            swy += a.w[i] * a.y[i];
        }
        const double constant = X[(p - 1) * n];
        if (!(sw > 0.0) || constant == 0.0) return false;
        beta.back() = swy / sw / constant;
    } else {
        for (Int j = 0; j < p; ++j) beta[static_cast<std::size_t>(j)] = b.beta[j] / unit[j];
    }
    const auto means = [&](const std::vector<double>& coef, std::vector<double>& m) {
        for (Int i = 0; i < n; ++i) {
            double v = 0.0;
            for (Int j = 0; j < p; ++j) v += X[i + j * n] * coef[static_cast<std::size_t>(j)];
            m[static_cast<std::size_t>(i)] = v;
        }
    };
    // The log likelihood less the terms of y alone; -inf where the mean of a positive count is not positive.
    const auto loglik = [&](const std::vector<double>& m) {
        double l = 0.0;
        for (const Int i : rows) {
            const double mi = m[static_cast<std::size_t>(i)], yi = a.y[i];
            if (yi > 0.0 && !(mi > 0.0)) return -HUGE_VAL;
            l += a.w[i] * ((yi > 0.0 ? yi * std::log(mi) : 0.0) - mi);
        }
        return l;
    };
    const auto row = [&](Int i, const std::vector<double>& v) {
        double s = 0.0;
        for (Int j = 0; j < p; ++j) s += X[i + j * n] * v[static_cast<std::size_t>(j)];
        return s;
    };
    double total = 0.0;  // the size of the likelihood's gradient terms
    for (const Int i : rows) total += a.w[i] * (1.0 + a.y[i]);
    means(beta, mu);
    double l = loglik(mu);
    for (const Int i : rows)
        if (mu[static_cast<std::size_t>(i)] < 0.0) return false;
    if (!std::isfinite(l)) return false;

    std::vector<Int> held;  // rows of zero counts whose means are held at 0
    Dense Q(p, p), H(p, p);
    bool done = false;
    Int it = 0;
    for (; it < 100 * (p + 1) && !done; ++it) {
        // The gradient and the negative Hessian.
        std::fill(g.begin(), g.end(), 0.0);
        H = Dense(p, p);
        for (const Int i : rows) {
            const double mi = mu[static_cast<std::size_t>(i)], yi = a.y[i], wi = a.w[i];
            const double gi = yi > 0.0 ? wi * (yi / mi - 1.0) : -wi;
            const double hi = yi > 0.0 ? wi * (yi / mi) / mi : 0.0;
            for (Int j = 0; j < p; ++j) {
                g[static_cast<std::size_t>(j)] += gi * X[i + j * n];
                for (Int k = 0; k < p; ++k) H(j, k) += hi * X[i + j * n] * X[i + k * n];
            }
        }
        // The Newton step within the null space N of the held rows: d = N (N'HN)^-1 N'g.
        const Int r = splitBasis(X, n, p, held, Q);
        const Int m = p - r;
        Dense step(m, 1);
        for (Int c = 0; c < m; ++c)
            for (Int j = 0; j < p; ++j) step(c, 0) += Q(j, r + c) * g[static_cast<std::size_t>(j)];
        const Dense reducedGradient = step;
        if (m > 0 && !choleskySolve(reduced(H, Q, r), step)) return false;
        double decrement = 0.0;
        for (Int c = 0; c < m; ++c) decrement += reducedGradient(c, 0) * step(c, 0);
        for (Int j = 0; j < p; ++j) {
            double v = 0.0;
            for (Int c = 0; c < m; ++c) v += Q(j, r + c) * step(c, 0);
            d[static_cast<std::size_t>(j)] = v;
        }
        if (!(decrement > 1e-13 * std::max(1.0, std::abs(l)))) {
            // The optimum with these means held: each must still be pressed towards 0 by the likelihood
            // (its gradient, beyond the other held rows, pointing below 0), else the one pressed least is let
            // go. The gradient's share along row h beyond the others has the sign of -(its multiplier).
            Int release = -1;
            double strongest = 1e-9 * total;
            for (std::size_t h = 0; h < held.size(); ++h) {
                std::vector<Int> others(held);
                others.erase(others.begin() + static_cast<std::ptrdiff_t>(h));
                Dense Qo(p, p);
                const Int ro = splitBasis(X, n, p, others, Qo);
                double along = 0.0, rowAlong = 0.0;
                for (Int c = ro; c < p; ++c) {
                    double gc = 0.0, xc = 0.0;
                    for (Int j = 0; j < p; ++j) {
                        gc += Qo(j, c) * g[static_cast<std::size_t>(j)];
                        xc += Qo(j, c) * X[held[h] + j * n];
                    }
                    along += gc * xc;
                    rowAlong += xc * xc;
                }
                const double pull = rowAlong > 0.0 ? along / std::sqrt(rowAlong) : 0.0;  // > 0: wants mu up
                if (pull > strongest) {
                    strongest = pull;
                    release = static_cast<Int>(h);
                }
            }
            if (release < 0) {
                done = true;
                break;
            }
            held.erase(held.begin() + release);
            continue;
        }
        // The longest step that keeps every mean at or above 0 (a row the held ones already hold, which the
        // step leaves as it is to rounding, does not count); a zero count's mean that it brings to 0 is held.
        double tmax = 1.0, dnorm = 0.0;
        for (const double v : d) dnorm += v * v;
        dnorm = std::sqrt(dnorm);
        Int blocking = -1;
        for (const Int i : rows) {
            if (contains(held, i)) continue;
            double length = 0.0;
            for (Int j = 0; j < p; ++j) length += X[i + j * n] * X[i + j * n];
            const double s = row(i, d), room = std::max(mu[static_cast<std::size_t>(i)], 0.0);
            if (s < -1e-12 * std::sqrt(length) * dnorm && -s * tmax > room) {
                tmax = room / -s;
                blocking = i;
            }
        }
        const bool toZeroCount = blocking >= 0 && !(a.y[blocking] > 0.0);
        double t =
            blocking >= 0 && !toZeroCount ? 0.5 * tmax : tmax;  // a positive count's mean stays above 0
        bool accepted = false;
        for (int halving = 0; halving < 60 && t > 0.0 && !accepted; ++halving, t *= 0.5) {
            for (Int j = 0; j < p; ++j) {
                const auto k = static_cast<std::size_t>(j);
                trial[k] = beta[k] + t * d[k];
            }
            means(trial, muTrial);
            const double lt = loglik(muTrial);
            if (!(lt >= l + 1e-4 * t * decrement)) continue;
            accepted = true;
            if (toZeroCount && t == tmax) held.push_back(blocking);
            beta.swap(trial);
            mu.swap(muTrial);
            l = lt;
        }
        if (accepted) continue;
        if (toZeroCount && tmax == 0.0) {
            held.push_back(blocking);  // already at 0: held there from now on
            continue;
        }
        done = true;  // no step raises the likelihood beyond its rounding
    }
    if (!done) return false;

    // The expected information of the rows whose means are positive, on the coefficients that keep the held
    // means at 0 (variance 0 along the held rows). A row the held ones determine (a zero count at the x of a
    // held one) has its mean at 0 too, to the rounding of the predictor: its weight 1 / mu, near 1e16, would
    // only add that rounding to the information.
    const Int r = splitBasis(X, n, p, held, Q);
    const Int m = p - r;
    std::vector<bool> atZero(static_cast<std::size_t>(n), false);
    for (const Int i : rows) {
        if (a.y[i] > 0.0) continue;
        double free = 0.0, length = 0.0;
        for (Int c = 0; c < p; ++c) {
            double v = 0.0;
            for (Int j = 0; j < p; ++j) v += Q(j, c) * X[i + j * n];
            length += v * v;
            if (c >= r) free += v * v;
        }
        atZero[static_cast<std::size_t>(i)] =
            !(free > 1e-20 * length) || !(mu[static_cast<std::size_t>(i)] > 0.0);
    }
    Dense F(p, p);
    for (const Int i : rows) {
        if (atZero[static_cast<std::size_t>(i)]) continue;
        const double weight = a.w[i] / mu[static_cast<std::size_t>(i)];
        for (Int j = 0; j < p; ++j)
            for (Int k = 0; k < p; ++k) F(j, k) += weight * X[i + j * n] * X[i + k * n];
    }
    // N (N'FN)^-1 N'.
    Dense Nt(m, p);
    for (Int j = 0; j < p; ++j)
        for (Int c = 0; c < m; ++c) Nt(c, j) = Q(j, r + c);
    if (m > 0 && !choleskySolve(reduced(F, Q, r), Nt)) return false;
    for (Int j = 0; j < p; ++j)
        for (Int k = 0; k < p; ++k) {
            double v = 0.0;
            for (Int c = 0; c < m; ++c) v += Q(j, r + c) * Nt(c, k);
            a.cov[j + k * p] = v * unit[j] * unit[k];
        }
    for (Int j = 0; j < p; ++j) b.beta[j] = beta[static_cast<std::size_t>(j)] * unit[j];
    // A mean held at 0 is 0 to the rounding of the predictor: 0 it is.
    for (Int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        b.eta[i] = b.linfit[i] = a.mu[i] = atZero[k] ? 0.0 : mu[k];
    }
    meansAtZero = static_cast<Int>(std::count(atZero.begin(), atZero.end(), true));
    deviance = family_deviance(n, a.mu, a.y, a.w, a.den, "poisson");
    iterations = it + 1;
    return true;
}

}  // namespace

ScoringResult local_scoring(AdditiveFitContext& ctx, Int n, Int p, Int q, ScoringArrays& a, Int maxit, Int bfmaxit,
                            double tol, double bftol) {
    const std::string& family = ctx.family;
    const std::string& link = ctx.link;
    BackfitArrays& b = a.b;
    const bool cox = family == "cox";
    if (family == "gaussian" && link == "identity") maxit = 1;

    // Risk-set bookkeeping of the proportional-hazards model.
    std::vector<Int> start, deaths, mark;
    std::vector<double> dtime, etasum, expeta, risk, C, D, score, info;
    Int k = 0;
    ScoringResult res;
    if (cox) {
        start.resize(static_cast<std::size_t>(n));
        deaths.resize(static_cast<std::size_t>(n));
        mark.resize(static_cast<std::size_t>(n));
        dtime.resize(static_cast<std::size_t>(n));
        etasum.resize(static_cast<std::size_t>(n));
        for (auto* v : {&expeta, &risk, &C, &D, &score, &info}) v->resize(static_cast<std::size_t>(n));
        cox_setup(n, q, a.y, b.S, b.eta, a.mu, k, a.delta, start.data(), deaths.data(), dtime.data());
        res.dev0 = cox_deviance(n, k, b.eta, start.data(), a.delta, deaths.data(), etasum.data(), expeta.data());
    } else {
        double swy = 0.0, swd = 0.0;
        for (Int i = 0; i < n; ++i) {
            swy += a.w[i] * a.den[i] * a.y[i];
            swd += a.w[i] * a.den[i];
        }
        std::fill(a.mu, a.mu + n, swd > 0.0 ? swy / swd : 0.0);
        res.dev0 = family_deviance(n, a.mu, a.y, a.w, a.den, family);
        for (Int i = 0; i < n; ++i) {
            if (link == "logit")
                a.mu[i] = (a.den[i] * a.y[i] + 0.5 - a.y[i]) / a.den[i];
            else if (family == "binomial")  // inside (0, 1) under every other link
                a.mu[i] = (a.den[i] * a.y[i] + 0.5) / (a.den[i] + 1.0);
            else if ((link == "logarithmic" || link == "inverse" || family == "poisson") && a.y[i] == 0.0)
                a.mu[i] = a.y[i] + kZeroStart;
            else
                a.mu[i] = a.y[i];
            b.eta[i] = link_value(a.mu[i], link);
            for (Int j = 0; j < q; ++j) b.S[i + j * n] = j == 0 ? b.eta[i] : 0.0;
        }
    }
    res.dev = res.dev0;
    // The Poisson model with the identity link and no smooth term: Newton's method on its likelihood from
    // the mean count (see poissonIdentityOptimum), where scoring's first step from the counts themselves
    // often leaves the admitted means, and halving it mixed a predictor that is no line into the fit.
    const bool poissonIdentity = family == "poisson" && link == "identity" && q == 0 && p > 0;
    if (poissonIdentity && ctx.intercept) {
        Int its = 0;
        if (poissonIdentityOptimum(n, p, a, true, res.dev, its, res.meansAtZero)) {
            res.iter = its;
            res.converged = true;
            res.scale = 1.0;
            return res;
        }
    }
    // One weighted least-squares fit is the whole of a Gaussian model with the identity link.
    const bool oneStep = maxit == 1 && family == "gaussian" && link == "identity";
    std::vector<double> previous(static_cast<std::size_t>(p));
    // The predictor before each iteration, for the halving of a step that leaves the family's means.
    std::vector<double> etaBefore(static_cast<std::size_t>(n)), linfitBefore(static_cast<std::size_t>(n)),
        sBefore(static_cast<std::size_t>(n * q));
    for (;;) {
        if (platform::pollStopRequest()) {
            res.stopped = true;
            return res;
        }
        platform::setMessage(fmt::sprintf(mixedmsg::kScoringIterationStatus, static_cast<long>(res.iter + 1),
                                          static_cast<long>(maxit)));
        const double devold = res.dev;
        if (cox) {
            cox_working(a.z, a.ww, n, k, deaths.data(), b.eta, mark.data(), start.data(), a.delta, risk.data(), C.data(),
                        D.data(), score.data(), info.data());
        } else {
            for (Int i = 0; i < n; ++i) {
                a.z[i] = working_response(b.eta[i], a.y[i], a.mu[i], link);
                a.ww[i] = working_weight(a.w[i], a.mu[i], a.den[i], family, link);
            }
        }
        b.z = a.z;
        b.ww = a.ww;
        b.rank = 0;
        for (Int j = 0; j < p; ++j) b.jpvt[j] = j + 1;
        Int iters = 0;
        std::copy(b.beta, b.beta + p, previous.begin());
        std::copy(b.eta, b.eta + n, etaBefore.begin());
        std::copy(b.linfit, b.linfit + n, linfitBefore.begin());
        std::copy(b.S, b.S + n * q, sBefore.begin());
        backfit(ctx, n, p, q, b, bftol, bfmaxit, iters);
        res.bfiter += iters;
        if (platform::stopRequested()) {
            res.stopped = true;
            return res;
        }
        inverse_link(n, b.eta, a.mu, link);
        res.dev = cox ? cox_deviance(n, k, b.eta, start.data(), a.delta, deaths.data(), etasum.data(), expeta.data())
                      : family_deviance(n, a.mu, a.y, a.w, a.den, family);
        // A step that leaves the means the family admits (a gamma mean that is not positive, a predictor of
        // 0 under the inverse link) is halved towards the predictor it started from, as often as needed.
        bool halved = false;
        for (int halving = 0; !cox && !validFit(n, a.mu, res.dev, family, link) && halving < kMostHalvings;
             ++halving) {
            halved = true;
            const auto halve = [](double* now, const double* before, Int count) {
                for (Int i = 0; i < count; ++i) now[i] = 0.5 * (now[i] + before[i]);
            };
            halve(b.eta, etaBefore.data(), n);
            halve(b.linfit, linfitBefore.data(), n);
            halve(b.S, sBefore.data(), n * q);
            halve(b.beta, previous.data(), p);
            inverse_link(n, b.eta, a.mu, link);
            res.dev = family_deviance(n, a.mu, a.y, a.w, a.den, family);
        }
        // Means the family does not admit however short the step (a deviance or means beyond the arithmetic
        // are said after the fit).
        if (!cox && !meansAdmitted(n, a.mu, family, link)) {
            res.invalidMeans = admittedMeans(family);
            return res;
        }
        ++res.iter;
        platform::logMessage(platform::LogLevel::Info,
                             fmt::sprintf(" outer loop of local scoring: iteration=  %3ld   deviance= %10.5f\n",
                                          static_cast<long>(res.iter), res.dev));
        // Each coefficient against its own size and standard error: measured against the largest
        // coefficient, a slope in small units (or beside an intercept far from 0) was taken for settled while
        // it still moved in its 6th digit. The first iteration starts from no coefficients: its move says
        // nothing.
        bool settled = q > 0 || res.iter > 1;
        if (q == 0 && settled) {
            const std::vector<double> se = standardErrors(n, p, a, res.dev, family);
            for (Int j = 0; j < p && settled; ++j)
                settled = !(std::abs(b.beta[j] - previous[static_cast<std::size_t>(j)]) >
                            kCoefficientsSettled * (std::abs(b.beta[j]) + se[static_cast<std::size_t>(j)]));
        }
        // A step shortened to keep the means where the family admits them has not reached the likelihood's
        // maximum, however little the deviance then moves: the line through the data leaves those means.
        res.converged = oneStep || (!(std::abs((devold - res.dev) / devold) > tol) && settled && !halved);
        if (res.converged || res.iter >= maxit) break;
    }
    fit_covariance(n, p, q, a, a.var, res.scale);
    // Without an intercept to start from, from where scoring ended, if its means are admitted.
    if (poissonIdentity) {
        Int polish = 0;
        if (poissonIdentityOptimum(n, p, a, false, res.dev, polish, res.meansAtZero)) {
            res.converged = true;
            res.iter += polish;
        }
    }
    return res;
}

}  // namespace norvatek::additive
