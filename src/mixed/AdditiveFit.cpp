#include "mixed/AdditiveFit.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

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
// go on until no coefficient moves by more than this share of the coefficients' size.
constexpr double kCoefficientsSettled = 1e-8;

inline double& el(double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }
inline double el(const double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }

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
        double moved = 0.0, size = 0.0;
        for (Int j = 0; j < p; ++j) {
            moved = std::max(moved, std::abs(b.beta[j] - previous[static_cast<std::size_t>(j)]));
            size = std::max(size, std::abs(b.beta[j]));
        }
        // The first iteration starts from no coefficients: its move says nothing.
        const bool settled = q > 0 || (res.iter > 1 && !(moved > kCoefficientsSettled * size));
        // A step shortened to keep the means where the family admits them has not reached the likelihood's
        // maximum, however little the deviance then moves: the line through the data leaves those means.
        res.converged = oneStep || (!(std::abs((devold - res.dev) / devold) > tol) && settled && !halved);
        if (res.converged || res.iter >= maxit) break;
    }
    fit_covariance(n, p, q, a, a.var, res.scale);
    return res;
}

}  // namespace norvatek::additive
