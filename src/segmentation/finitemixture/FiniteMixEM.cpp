#include "segmentation/finitemixture/FiniteMixEM.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iomanip>
#include <limits>

#include <fmt/format.h>

#include "distributions/ZoridStatDistributions.h"
#include "numerics/Cholesky.h"
#include "numerics/SVD.h"
#include "numerics/specfun.h"
#include "platform/StatusLine.h"
#include "segmentation/finitemixture/FiniteMixNumerics.h"

namespace norvatek::fm {

namespace {

// The engine's constants are single-precision values (the circle constant, the floors, the rate bounds of
// the acceleration); they stay as they are, since stored results and reports depend on them.
constexpr double kPi = 3.1415927410125732;
constexpr double kTiny = 1e-30;
constexpr double kRowFloor = 9.999999747378752e-05;
constexpr double kNuFloor = 9.999999747378752e-06;
constexpr double kNuCap = 300.0;
constexpr double kD0Floor = 1.0000000180025095e-35;
constexpr double kRateLow = 0.9900000095367432;
constexpr double kRateHigh = 1.0099999904632568;
const double kNoDeterminant = -std::numeric_limits<double>::infinity();

// The data's unit of volume as a power of two: the product over the variables of a power of two near each
// one's spread. The smallest component density that counts in the mixture is 1e-30 in these units: a
// density is a number per unit volume of the data, so an absolute floor dropped every entity of data in
// large units (and kept too much of data in small ones). For data whose spreads lie near 1 the unit is 1
// and the floor exactly 1e-30.
int unitExponent(const EmWorkspace& ws) {
    int exponent = 0;
    for (long a = 0; a < ws.p; ++a) {
        double mean = 0.0;
        for (long j = 0; j < ws.n; ++j) mean += ws.x[j * ws.p + a];
        mean /= static_cast<double>(std::max(1L, ws.n));
        double largest = 0.0;
        for (long j = 0; j < ws.n; ++j) largest = std::max(largest, std::abs(ws.x[j * ws.p + a] - mean));
        if (!(largest > 0.0) || !std::isfinite(largest)) continue;
        double squares = 0.0;  // on the deviations in units of the largest: no overflow or underflow
        for (long j = 0; j < ws.n; ++j) {
            const double d = (ws.x[j * ws.p + a] - mean) / largest;
            squares += d * d;
        }
        exponent += static_cast<int>(std::lround(
            std::log2(largest) + 0.5 * std::log2(squares / static_cast<double>(std::max(1L, ws.n)))));
    }
    return exponent;
}

bool estimatesNu(int dfOption) {
    return dfOption >= 2 && dfOption <= 4;
}

// Pools the g matrices into matrix 0 with the given weights and divisor, zeroing the off-diagonal
// elements for the equal diagonal structure, inverts it once and copies it to every component.
// Returns the largest nullity (-1 when the inversion failed).
long poolAndInvert(EmWorkspace& ws, int covariance, const std::vector<double>& weight, double divisor) {
    const long p = ws.p, g = ws.g, pp = p * p;
    std::vector<double> pooled(pp, 0.0);
    for (long i = 0; i < g; ++i)
        for (long e = 0; e < pp; ++e) pooled[e] += weight[i] * ws.sigma[i * pp + e];
    for (long e = 0; e < pp; ++e) {
        pooled[e] /= divisor;
        if (covariance == 3 && e / p != e % p) pooled[e] = 0.0;
    }
    std::copy(pooled.begin(), pooled.end(), ws.sigma.begin());
    const long nullity = invertCovariances(ws, 1);
    for (long i = 1; i < g; ++i) {
        std::copy_n(ws.sigma.begin(), pp, ws.sigma.begin() + i * pp);
        std::copy_n(ws.winv.begin(), pp, ws.winv.begin() + i * pp);
        ws.det[i] = ws.det[0];
        ws.logdet[i] = ws.logdet[0];
    }
    return nullity;
}

void zeroOffDiagonal(EmWorkspace& ws) {
    for (long i = 0; i < ws.g; ++i)
        for (long a = 0; a < ws.p; ++a)
            for (long b = 0; b < ws.p; ++b)
                if (a != b) ws.S(i, a, b) = 0.0;
}

// The covariance step shared by the M-step and the estimate from a grouping: pooled (structures 1, 3)
// or per component (2, 4). A singular matrix is an error (4): its pseudo-inverse leaves the determinant
// of an earlier matrix, which would make every later density wrong.
void covarianceStep(EmWorkspace& ws, int covariance, const std::vector<double>& weight, double divisor) {
    long nullity = 0;
    if (covariance == 1 || covariance == 3) {
        nullity = poolAndInvert(ws, covariance, weight, divisor);
    } else {
        if (covariance == 4) zeroOffDiagonal(ws);
        nullity = invertCovariances(ws, ws.g);
    }
    if (ws.error > 0) {
        ws.failed = true;
        return;
    }
    if (nullity > 0) {
        ws.failed = true;
        ws.error = 4;
    }
}

// The score of the degrees-of-freedom equation of component i at nu, from the previous value.
double nuScore(const EmWorkspace& ws, long i, double nu, double previous) {
    const double half = (previous + static_cast<double>(ws.p)) / 2.0;
    long flag = 0;
    const double constant =
        digamma(half, flag) - std::log(half) + std::log(nu / 2.0) - digamma(nu / 2.0, flag) + 1.0;
    double s = 0.0;
    for (long j = 0; j < ws.n; ++j) {
        const double t = ws.tau[j * ws.g + i];
        const double uji = ws.u[j * ws.g + i];
        s += t * (constant + std::log(uji) - uji);
    }
    return s;
}

}  // namespace

EmWorkspace::EmWorkspace(long n_, long p_, long g_)
    : n(n_),
      p(p_),
      g(g_),
      x(n * p, 0.0),
      w(n, 1.0),
      mu(g * p, 0.0),
      sigma(g * p * p, 0.0),
      winv(g * p * p, 0.0),
      det(g, 0.0),
      logdet(g, kNoDeterminant),
      pi(g, 0.0),
      nu(g, 0.0),
      tau(n * g, 0.0),
      u(n * g, 1.0),
      delta(n * g, 0.0),
      density(n * (g + 1), 0.0),
      labels(n, -1),
      userLabels(n, -1),
      L(1000, 0.0),
      A(1000, 0.0) {}

long invertCovariances(EmWorkspace& ws, long count) {
    const long p = ws.p;
    long largest = 0;
    for (long k = 0; k < count; ++k) {
        try {
            zoridMatrix<double> work(p, p), scaled(p, p);
            // The decomposition sees the matrix in units of a power of two near its largest element: its
            // products of two elements leave the range of doubles for data in units beyond 1e+-75, and the
            // nullity and the pseudo-inverse (scaled back below) do not depend on the unit.
            double element = 0.0;
            for (long a = 0; a < p; ++a)
                for (long b = 0; b < p; ++b) element = std::max(element, std::abs(ws.S(k, a, b)));
            // An even power, so that square roots scale exactly too.
            const int unit = element > 0.0 && std::isfinite(element) ? 2 * (std::ilogb(element) / 2) : 0;
            for (long a = 0; a < p; ++a)
                for (long b = 0; b < p; ++b) {
                    work[a][b] = ws.S(k, a, b);
                    scaled[a][b] = std::ldexp(ws.S(k, a, b), -unit);
                }
            SVD svd(scaled);
            const long nullity = svd.nullity();
            largest = std::max(largest, nullity);
            if (nullity > 0) {
                if (ws.log) {
                    *ws.log << "  Rank deficiency of information matrix is " << std::setw(3) << nullity
                            << "\n"
                            << "  Trying Penrose Moore pseudoinverse\n";
                }
                svd.pinv();
                for (long a = 0; a < p; ++a)
                    for (long b = 0; b < p; ++b) ws.W(k, a, b) = std::ldexp(svd.pinvwork[a][b], -unit);
                continue;
            }
            Cholesky chol(work);
            ws.error = 0;
            zoridMatrix<double> inverse;
            chol.inverse(inverse);
            for (long a = 0; a < p; ++a)
                for (long b = 0; b < p; ++b) ws.W(k, a, b) = inverse[a][b];
            // The densities read the logarithm: the determinant itself leaves the range of doubles for
            // data in very small or very large units (p = 4 variables in units of 1e-100 give 1e-800).
            ws.logdet[k] = chol.logdet();
            ws.det[k] = std::exp(ws.logdet[k]);
            if (ws.logdet[k] == kNoDeterminant) {
                if (ws.log) *ws.log << "  Determinant is equal to zero for grp " << std::setw(3) << k << "\n";
                ws.error = 5;
                return largest;
            }
        } catch (const std::exception&) {
            // A failed inversion would leave a stale inverse in use: the fit stops here with an error.
            ws.error = 1;
            ws.failed = true;
            return largest;
        }
    }
    return largest;
}

void invertForStructure(EmWorkspace& ws, int covariance) {
    const bool common = covariance == 1 || covariance == 3;
    invertCovariances(ws, common ? 1 : ws.g);
    if (!common || ws.error > 0) return;
    const long pp = ws.p * ws.p;
    for (long i = 1; i < ws.g; ++i) {
        std::copy_n(ws.winv.begin(), pp, ws.winv.begin() + i * pp);
        ws.det[i] = ws.det[0];
        ws.logdet[i] = ws.logdet[0];
    }
}

void updateMeansAndCovariances(EmWorkspace& ws, const std::vector<double>& sumTauU,
                               const std::vector<double>& sumTau) {
    const long n = ws.n, p = ws.p, g = ws.g;
    std::vector<double> diff(p);
    for (long i = 0; i < g; ++i) {
        for (long a = 0; a < p; ++a) {
            double s = 0.0;
            for (long j = 0; j < n; ++j) s += ws.X(j, a) * ws.Tau(j, i) * ws.U(j, i);
            ws.Mu(i, a) = sumTauU[i] == 0.0 ? kTiny : s / sumTauU[i];
        }
        for (long a = 0; a < p; ++a)
            for (long b = a; b < p; ++b) ws.S(i, a, b) = 0.0;
        for (long j = 0; j < n; ++j) {
            const double f = ws.Tau(j, i) * ws.U(j, i);
            if (f == 0.0) continue;
            for (long a = 0; a < p; ++a) diff[a] = ws.X(j, a) - ws.Mu(i, a);
            for (long a = 0; a < p; ++a)
                for (long b = a; b < p; ++b) ws.S(i, a, b) += f * diff[a] * diff[b];
        }
        for (long a = 0; a < p; ++a)
            for (long b = a; b < p; ++b) {
                ws.S(i, a, b) /= sumTau[i];
                ws.S(i, b, a) = ws.S(i, a, b);
            }
    }
}

void estimatesFromGrouping(EmWorkspace& ws, const EmControl& c, const std::vector<int>& labelsIn) {
    const long n = ws.n, g = ws.g;
    std::fill(ws.u.begin(), ws.u.end(), 1.0);
    std::vector<int> labels(labelsIn.begin(), labelsIn.begin() + n);
    if (c.partial)
        for (long j = 0; j < n; ++j)
            if (ws.userLabels[j] >= 0) labels[j] = ws.userLabels[j];
    double total = 0.0;
    std::vector<double> K(g, 0.0);
    std::fill(ws.tau.begin(), ws.tau.end(), 0.0);
    for (long j = 0; j < n; ++j) {
        total += ws.w[j];
        if (labels[j] >= 0 && labels[j] < g) {
            ws.Tau(j, labels[j]) = ws.w[j];
            K[labels[j]] += ws.w[j];
        }
    }
    for (long i = 0; i < g; ++i)
        if (K[i] == 0.0) {
            ws.error = 21;
            return;
        }
    for (long i = 0; i < g; ++i) ws.pi[i] = K[i] / total;
    updateMeansAndCovariances(ws, K, K);
    covarianceStep(ws, c.covariance, K, total - static_cast<double>(static_cast<float>(g)));
}

void eStep(EmWorkspace& ws, const EmControl& c, long k) {
    const long n = ws.n, p = ws.p, g = ws.g;
    for (long i = 0; i < g; ++i)
        if (ws.logdet[i] == kNoDeterminant) {
            ws.error = 5;
            return;
        }
    ws.L[k] = 0.0;
    const double halfP = static_cast<double>(static_cast<float>(p) / 2.0f);
    const int unit = unitExponent(ws);
    const double floor = std::ldexp(kTiny, -unit);
    const double floorLog = std::log(kTiny) - unit * std::log(2.0);
    // Densities are formed directly while the determinants are numbers of the double range; in data of
    // very small or very large units (4 variables in units of 1e-100 have determinants near 1e-800) they
    // are taken as logarithms, the mixture density as its largest term times a sum near 1.
    bool direct = true;
    for (long i = 0; i < g; ++i) direct = direct && std::isnormal(ws.det[i]) && ws.det[i] > 0.0;
    std::vector<double> f(g), lf(g), diff(p);
    std::vector<char> counted(g);
    const double noDensity = -std::numeric_limits<double>::infinity();
    for (long j = 0; j < n; ++j) {
        for (long i = 0; i < g; ++i) {
            for (long a = 0; a < p; ++a) diff[a] = ws.X(j, a) - ws.Mu(i, a);
            double d = 0.0;
            for (long a = 0; a < p; ++a) {
                double row = 0.0;
                for (long b = 0; b < p; ++b) row += diff[b] * ws.W(i, a, b);
                d += row * diff[a];
            }
            ws.Delta(j, i) = d;
            const double logdet = direct ? std::log(ws.det[i]) : ws.logdet[i];
            if (c.dfOption == 0) {
                if (direct) {
                    f[i] = d > 175.0
                               ? 0.0
                               : std::exp(-d / 2.0) / (std::pow(2.0 * kPi, halfP) * std::sqrt(ws.det[i]));
                } else {
                    lf[i] = d > 175.0 ? noDensity : -d / 2.0 - halfP * std::log(2.0 * kPi) - 0.5 * logdet;
                }
            } else {
                if (ws.nu[i] > kNuCap) {
                    ws.nu[i] = kNuCap;
                    ws.error = -53;
                }
                const double v = ws.nu[i];
                lf[i] = gammln((v + p) / 2.0) - gammln(v / 2.0) - halfP * std::log(kPi * v) - 0.5 * logdet -
                        (v + p) / 2.0 * std::log1p(d / v);
                if (direct) f[i] = std::exp(lf[i]);
            }
            ws.density[j * (g + 1) + i] = direct ? f[i] : std::exp(lf[i]);
            counted[i] = ws.pi[i] > kTiny && (direct ? f[i] > floor : lf[i] > floorLog);
        }
        double m = 0.0, logM = noDensity;
        if (direct) {
            for (long i = 0; i < g; ++i)
                if (counted[i]) m += ws.pi[i] * f[i];
            if (m > 0.0) logM = std::log(m);
        } else {
            double largest = noDensity;
            for (long i = 0; i < g; ++i)
                if (counted[i]) largest = std::max(largest, std::log(ws.pi[i]) + lf[i]);
            if (largest > noDensity) {
                double sum = 0.0;
                for (long i = 0; i < g; ++i)
                    if (counted[i]) sum += std::exp(std::log(ws.pi[i]) + lf[i] - largest);
                logM = largest + std::log(sum);
            }
            m = std::exp(logM);
        }
        ws.density[j * (g + 1) + g] = m;
        const int cl = c.partial ? ws.userLabels[j] : -1;
        if (cl >= 0) {
            for (long i = 0; i < g; ++i) ws.Tau(j, i) = i == cl ? 1.0 : 0.0;
            if (counted[cl])
                ws.L[k] += ws.w[j] * (direct ? std::log(f[cl] * ws.pi[cl]) : lf[cl] + std::log(ws.pi[cl]));
        } else if (logM == noDensity) {
            for (long i = 0; i < g; ++i) ws.Tau(j, i) = 0.0;
            ws.error = -111;
        } else {
            for (long i = 0; i < g; ++i) {
                if (!counted[i])
                    ws.Tau(j, i) = 0.0;
                else if (direct)
                    ws.Tau(j, i) = ws.w[j] * ws.pi[i] * f[i] / m;
                else
                    ws.Tau(j, i) = ws.w[j] * std::exp(std::log(ws.pi[i]) + lf[i] - logM);
            }
            ws.L[k] += ws.w[j] * logM;
        }
    }
}

void estimateNu(EmWorkspace& ws, const EmControl& c) {
    const long g = ws.g;
    const std::vector<double> previous = ws.nu;
    if (c.dfOption == 3) {
        // S(nu) decreases in nu: its root in [1e-5, 300] is the common value (a bound when S keeps its sign).
        auto S = [&](double v) {
            double s = 0.0;
            for (long i = 0; i < g; ++i) s += nuScore(ws, i, v, previous[0]);
            return s;
        };
        double lo = kNuFloor, hi = kNuCap;
        double value;
        if (S(hi) >= 0.0) {
            value = hi;
        } else if (S(lo) <= 0.0) {
            value = lo;
        } else {
            for (int it = 0; it < 200 && hi - lo > 1e-13 * hi; ++it) {
                const double mid = 0.5 * (lo + hi);
                (S(mid) > 0.0 ? lo : hi) = mid;
            }
            value = 0.5 * (lo + hi);
        }
        std::fill(ws.nu.begin(), ws.nu.end(), value);
        return;
    }
    NumVector<double> v(g);
    for (long i = 0; i < g; ++i) v[i] = ws.nu[i];
    VectorFunction F = [&](const NumVector<double>& t) {
        NumVector<double> r(g);
        bool below = false;
        for (long i = 0; i < g; ++i) {
            below = below || t[i] <= kNuFloor;
            r[i] = below ? 0.0 : nuScore(ws, i, t[i], previous[i]);
        }
        return r;
    };
    bool check = false;
    broydn(v, check, F);
    // A root at or below the floor (where the equations count as solved, being set to 0) or that is no
    // number is no degrees of freedom: the component keeps its value, as a step that cannot raise the
    // likelihood leaves it. Taken as it was, the next E-step failed with "bad arg in gammln".
    for (long i = 0; i < g; ++i)
        if (std::isfinite(v[i]) && v[i] > kNuFloor) ws.nu[i] = v[i];
}

void mStep(EmWorkspace& ws, const EmControl& c) {
    const long n = ws.n, p = ws.p, g = ws.g;
    std::vector<double> s(g, 0.0), t(g, 0.0);
    if (c.dfOption > 0) {
        for (long i = 0; i < g; ++i)
            for (long j = 0; j < n; ++j) {
                ws.U(j, i) = (p + ws.nu[i]) / (ws.nu[i] + ws.Delta(j, i));
                s[i] += ws.U(j, i) * ws.Tau(j, i);
                t[i] += ws.Tau(j, i);
            }
        if (estimatesNu(c.dfOption)) estimateNu(ws, c);
    } else {
        std::fill(ws.u.begin(), ws.u.end(), 1.0);
        for (long j = 0; j < n; ++j)
            for (long i = 0; i < g; ++i) t[i] += ws.Tau(j, i);
        s = t;
    }
    double total = 0.0;
    for (long j = 0; j < n; ++j) total += ws.w[j];
    for (long i = 0; i < g; ++i) {
        if (s[i] == 0.0) {
            ws.error = 22;
            ws.failed = true;
            return;
        }
        ws.pi[i] = t[i] / total;
    }
    updateMeansAndCovariances(ws, s, t);
    covarianceStep(ws, c.covariance, t, total);
}

// The degrees of freedom of a t whose kurtosis k = m/s is the mean kurtosis of the variables (m the mean
// fourth central moment, s the mean squared variance): (4k - 6)/(k - 3). A sum of squared variances over
// the variables against a mean fourth moment would divide k by p and give negative values; without excess
// kurtosis the component is as good as normal and takes the cap of 300.
void momentEstimatesOfNu(EmWorkspace& ws) {
    for (long i = 0; i < ws.g; ++i) {
        double s = 0.0, num = 0.0, den = 0.0;
        for (long a = 0; a < ws.p; ++a) s += ws.S(i, a, a) * ws.S(i, a, a) / static_cast<double>(ws.p);
        for (long j = 0; j < ws.n; ++j)
            for (long a = 0; a < ws.p; ++a) {
                const double d = ws.X(j, a) - ws.Mu(i, a);
                num += ws.Tau(j, i) * d * d * d * d;
                den += ws.Tau(j, i);
            }
        const double m = num / den;
        ws.nu[i] = 3.0 * s - m < 0.0 ? (6.0 * s - 4.0 * m) / (3.0 * s - m) : kNuCap;
    }
}

void stochasticAllocation(EmWorkspace& ws) {
    for (long j = 0; j < ws.n; ++j) {
        const double r = ws.uniform();
        long chosen = ws.g - 1;
        double run = 0.0;
        for (long i = 0; i + 1 < ws.g; ++i) {
            run += ws.Tau(j, i);
            if (run >= r) {
                chosen = i;
                break;
            }
        }
        for (long i = 0; i < ws.g; ++i) ws.Tau(j, i) = i == chosen ? 1.0 : 0.0;
    }
}

void impliedGrouping(EmWorkspace& ws, std::vector<double>& sums) {
    sums.assign(ws.g, 0.0);
    for (long j = 0; j < ws.n; ++j) {
        long best = 0;
        double rowSum = 0.0;
        for (long i = 0; i < ws.g; ++i) {
            rowSum += ws.Tau(j, i);
            if (ws.Tau(j, i) > ws.Tau(j, best)) best = i;
        }
        sums[best] += ws.Tau(j, best);
        ws.labels[j] = rowSum < kRowFloor ? -1 : static_cast<int>(best);
    }
}

std::string logLikelihoodField(double value) { return fmt::format("{:15.3f}", value); }

double runEM(EmWorkspace& ws, const EmControl& c) {
    const int cap = std::max(1, c.cap);
    ws.L.assign(cap, 0.0);
    ws.A.assign(cap, 0.0);
    // Option 4 starts from moment estimates, taken from the posteriors of the grouping that starts the fit,
    // unless the fit goes on from a start whose degrees of freedom are estimated already.
    if (c.dfOption == 4 && !c.nuFromStart) momentEstimatesOfNu(ws);
    std::fill(ws.tau.begin(), ws.tau.end(), 0.0);
    double latest = -10000000.0;
    double rate = 0.0;  // the Aitken rate starts afresh in every fit
    const bool traced = c.fitStage == 1 && ws.g != 1 && !c.spaceSaving && ws.log;
    const bool warned = traced && c.analysisMode == 2 && c.runPhase == 1;
    long k = 0;
    for (;; ++k) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        if (traced && c.runPhase == 1) {
            *ws.log << "  Determinants of component covariance matrices:\n";
            for (long i = 0; i < ws.g; ++i) *ws.log << ws.det[i] << " ";
            *ws.log << "\n";
        }
        eStep(ws, c, k);
        if (ws.error > 0) break;
        if (c.stochastic && ws.uniform) stochasticAllocation(ws);
        if (traced) {
            // The stream keeps its precision of 3 for what follows.
            *ws.log << std::setprecision(3) << "  After iteration " << std::setw(3) << k
                    << " the log likelihood = " << logLikelihoodField(ws.L[k]) << "\n";
            if (c.accelerate)
                *ws.log << "  Aitkins accelerated estimate= " << logLikelihoodField(latest) << "\n";
        }
        if (warned && ws.error == -53)
            *ws.log << "  Warning: Estimated Nu exceeds 300\n           (Nu set to equal 300)\n";
        if (warned && ws.error == -111)
            *ws.log << "  Warning: Some points have zero Likelihood\n         (will denote with -1 in "
                       "grouping)\n";
        bool stop = k >= cap - 1;
        // At the cap the fit has stopped short unless the relative test holds there too; one normal
        // component is fitted exactly by its first M-step.
        ws.capReached =
            stop && !(ws.g == 1 && c.dfOption == 0) &&
            !(k >= 10 && std::abs(c.tolerance * ws.L[k - 10]) >= std::abs(ws.L[k] - ws.L[k - 10]));
        if (!stop && k >= 10) {
            double a = c.tolerance * ws.L[k - 10];
            double d = ws.L[k] - ws.L[k - 10];
            if (std::abs(a) >= std::abs(d)) {
                ws.A[k] = 0.0;
                stop = true;
            } else if (c.accelerate) {
                const double d1 = ws.L[k] - ws.L[k - 1];
                const double d0 = ws.L[k - 1] - ws.L[k - 2];
                if (d0 < kD0Floor) {
                    latest = 0.0;
                } else {
                    rate = d1 / d0;
                }
                if (rate < kRateLow || rate > kRateHigh) {
                    ws.A[k] = d1 / (1.0 - rate) + ws.L[k - 1];
                    latest = ws.A[k];
                    if (ws.A[k] != 0.0) {
                        a = c.tolerance * ws.A[k - 10];
                        d = ws.A[k] - ws.A[k - 10];
                    }
                } else {
                    ws.A[k] = 0.0;
                    latest = 0.0;
                }
                if (std::abs(a) >= std::abs(d) && ws.A[k] >= ws.L[k]) {
                    ws.L[k] = ws.A[k];
                    stop = true;
                }
            }
        }
        if (stop) {
            if (ws.error == -111) ws.error = 0;
            break;
        }
        mStep(ws, c);
        if (ws.error > 0) break;
    }
    ws.iterations = static_cast<int>(k + 1);
    ws.finalLogLikelihood = (c.accelerate && ws.A[k] != 0.0 && ws.A[k] >= ws.L[k]) ? ws.A[k] : ws.L[k];
    std::vector<double> sums;
    impliedGrouping(ws, sums);
    return ws.finalLogLikelihood;
}

}  // namespace norvatek::fm
