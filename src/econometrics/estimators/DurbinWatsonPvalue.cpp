// The exact p-value of the Durbin-Watson statistic: the eigenvalues of its quadratic form under the
// regression's residual projection, fed to Imhof's numerical inversion of the characteristic function of a
// weighted sum of chi-square(1) variables.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <queue>
#include <utility>

#include <fmt/printf.h>
#include <cblas.h>
#include <lapacke.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/VozazovStat_DIZO_qrregress.h"

namespace norvatek {

using estimator_pieces::at;

double VozazovStat_DIZO_qrregress::vecsum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

int VozazovStat_DIZO_qrregress::imhof_get_eigenvals(const std::vector<double>& m, std::int64_t n,
                                                    std::vector<double>& lambda) {
    std::vector<double> a = m;
    lambda.assign(at(n), 0.0);
    // Symmetric forms only (a quadratic form's matrix can always be taken symmetric): the lower triangle.
    const lapack_int info = LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'N', 'L', static_cast<lapack_int>(n), a.data(),
                                          static_cast<lapack_int>(n), lambda.data());
    return info == 0 ? 0 : 45;
}

double VozazovStat_DIZO_qrregress::imhof_bound(const std::vector<double>& lambda, double accuracy, int* err) {
    std::int64_t m = 0;
    double s = 0;
    for (double l : lambda)
        if (std::fabs(l) > 1e-4) {
            ++m;
            s += std::log(std::fabs(l));
        }
    if (lambda.empty() || m == 0) {
        *outputResults += "imhof_bound: got no non-zero eigenvalues\n";
        *err = E_DATA;
        return NA;
    }
    // The integrand beyond U is below 1 / (u^(1 + m/2) prod sqrt|lambda_i|), so the part of the probability
    // it carries is at most 1 / (pi h U^h prod sqrt|lambda_i|) with h = m / 2: U makes that the accuracy.
    const double h = static_cast<double>(m) / 2;
    const double bound = std::exp(-(std::log(std::numbers::pi * h) + s / 2 + std::log(accuracy)) / h) + 5 / h;
    if (bound < 0) {
        *outputResults += "imhof_bound: got negative result\n";
        *err = E_DATA;
        return NA;
    }
    return bound;
}

double VozazovStat_DIZO_qrregress::imhof_f(double u, const std::vector<double>& lambda, double x) {
    if (u == 0) return (vecsum(lambda) - x) / 2;
    double theta = -x * u, r = 0;
    for (double l : lambda) {
        theta += std::atan(l * u);
        r += std::log1p((l * u) * (l * u));
    }
    return std::sin(theta / 2) / (u * std::exp(r / 4));
}

namespace {

// Gauss-Kronrod 7-15 nodes and weights on [-1, 1] (the non-negative half; the rule is symmetric).
constexpr double kXgk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                            0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                            0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                            0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
constexpr double kWgk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                            0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                            0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                            0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kWg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                           0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

struct Panel {
    double a, b, value, error;
    bool operator<(const Panel& o) const { return error < o.error; }
};

template <typename F>
Panel kronrod(const F& f, double a, double b) {
    const double c = (a + b) / 2, h = (b - a) / 2;
    const double fc = f(c);
    double k = fc * kWgk[7], g = fc * kWg[3], size = std::fabs(fc) * kWgk[7];
    for (int j = 0; j < 7; ++j) {
        const double d = h * kXgk[j];
        const double f1 = f(c - d), f2 = f(c + d);
        k += kWgk[j] * (f1 + f2);
        size += kWgk[j] * (std::fabs(f1) + std::fabs(f2));
        if (j % 2 == 1) g += kWg[j / 2] * (f1 + f2);
    }
    // An error estimate below the rounding of the sum itself cannot be improved by halving.
    const double error = std::fabs((k - g) * h);
    return {a, b, k * h, error < 50 * 2.2e-16 * size * std::fabs(h) ? 0.0 : error};
}

// Globally adaptive Gauss-Kronrod over the given stretches: the stretch with the largest estimated error is
// halved until the sum of the estimates is within the target (or a fixed number of stretches is reached).
template <typename F>
double adaptive(const F& f, const std::vector<std::pair<double, double>>& stretches, double target) {
    std::priority_queue<Panel> queue;
    double error = 0;
    for (const auto& [a, b] : stretches) {
        const Panel p = kronrod(f, a, b);
        error += p.error;
        queue.push(p);
    }
    std::vector<Panel> done;
    const std::size_t maxPanels = std::max<std::size_t>(4000, 4 * stretches.size());
    while (error > target && !queue.empty() && queue.size() + done.size() < maxPanels) {
        const Panel worst = queue.top();
        queue.pop();
        if (worst.error == 0) {
            done.push_back(worst);
            continue;
        }
        const double c = (worst.a + worst.b) / 2;
        const Panel left = kronrod(f, worst.a, c), right = kronrod(f, c, worst.b);
        error += left.error + right.error - worst.error;
        queue.push(left);
        queue.push(right);
    }
    double value = 0;
    for (const Panel& d : done) value += d.value;
    while (!queue.empty()) {
        value += queue.top().value;
        queue.pop();
    }
    return value;
}

}  // namespace

double VozazovStat_DIZO_qrregress::imhof_integral(double x, const std::vector<double>& lambda, double bound,
                                                  double accuracy, int* err) {
    // The integrand changes over 1 / max |lambda| near 0 and decays as a power of u beyond: stretches that
    // double in length from that scale, each integrated adaptively to its share of the accuracy.
    double lmax = 0, logs = 0, m = 0;
    for (double l : lambda) {
        lmax = std::max(lmax, std::fabs(l));
        if (std::fabs(l) > 1e-4) {
            logs += std::log(std::fabs(l));
            m += 1;
        }
    }
    // With x != 0 the integrand swings with period 4 pi / |x| far out, and the rest beyond U is then within
    // twice the integrand's envelope over |x| / 2 (integrating by parts): a much nearer limit than the bound
    // on the envelope alone, and every stretch no longer than one swing.
    double period = 0;
    if (x != 0) {
        period = 4 * std::numbers::pi / std::fabs(x);
        const double swing = std::exp((std::log(8 / (std::fabs(x) * std::numbers::pi * accuracy)) - logs / 2) /
                                      (1 + m / 2));
        bound = std::min(bound, std::max(swing, period));
    }
    const auto f = [&](double u) { return imhof_f(u, lambda, x); };
    std::vector<std::pair<double, double>> stretches;
    double a = 0, b = std::min(bound, 1 / lmax);
    while (a < bound) {
        if (period > 0) b = std::min(b, a + period);
        stretches.emplace_back(a, b);
        a = b;
        b = std::min(bound, 2 * b);
    }
    // The probability is 0.5 - I / pi: the integral may be off by pi times the accuracy, half of it kept for
    // the truncation at the bound.
    const double I = adaptive(f, stretches, std::numbers::pi * accuracy / 2);
    double p = 0.5 - I / std::numbers::pi;
    const double zero = std::max(1e-14, accuracy);
    if (p > -zero && p < 0) p = 0;
    if (p <= -zero) {
        *outputResults += fmt::sprintf("n = %ld, Imhof integral gave negative value %g\n",
                                       static_cast<long>(stretches.size()), p);
        *outputResults += "Imhof integral gave negative value\n";
        *err = E_DATA;
        return NA;
    }
    return p;
}

double VozazovStat_DIZO_qrregress::imhof(const std::vector<double>& m, std::int64_t rows, std::int64_t cols, double x,
                                         int* err) {
    *err = 0;
    std::vector<double> lambda;
    if (cols == 1) {
        lambda.assign(m.begin(), m.begin() + rows);
    } else if (rows == cols) {
        *err = imhof_get_eigenvals(m, rows, lambda);
    } else {
        *err = E_DATA;
    }
    if (*err) return NA;
    // Relative accuracy: a first pass to an absolute 1e-6, then again to a millionth of the smaller tail
    // (never below 1e-13, where the subtraction from 0.5 has no digits left), so that a p-value of 1e-6
    // has its first four digits right.
    double accuracy = 1e-6, p = NA;
    for (int pass = 0; pass < 4; ++pass) {
        const double bound = imhof_bound(lambda, accuracy, err);
        if (*err) return NA;
        p = imhof_integral(x, lambda, bound, accuracy, err);
        if (*err) return NA;
        // A mathematical function that failed shows as a number that is not finite.
        if (!std::isfinite(p)) {
            *outputResults += "imhof: the integral is not a number\n";
            *err = E_NO_CONVERGENCE;
            return NA;
        }
        const double tail = std::min(p, 1 - p);
        if (accuracy <= 1e-5 * tail || accuracy <= 1e-13) break;
        accuracy = std::max(1e-6 * tail, 1e-13);
    }
    return p;
}

double VozazovStat_DIZO_qrregress::dw_pval(const std::vector<double>& u, const std::vector<double>& X, std::int64_t n,
                                           std::int64_t k, double* pDW, int* err) {
    *err = 0;
    // The n x n forms grow as n^2 (and their eigenvalues as n^3): refuse what would not fit.
    if (n > kDwMaxObs) {
        *outputResults += fmt::sprintf("dw_pval: %ld observations exceed the limit of %ld for the exact p-value\n", n,
                                       kDwMaxObs);
        *err = E_INVALID_ARG;
        return NA;
    }
    // (X'X)^-1.
    std::vector<double> XX(at(k * k), 0.0);
    for (std::int64_t t = 0; t < n; ++t)
        for (std::int64_t i = 0; i < k; ++i)
            for (std::int64_t j = 0; j < k; ++j) XX[at(i * k + j)] += X[at(t * k + i)] * X[at(t * k + j)];
    if ((*err = static_cast<int>(invert_spd(XX, k).code()))) return NA;
    // M = I - X (X'X)^-1 X'.
    std::vector<double> XV(at(n * k), 0.0), M(at(n * n), 0.0);
    for (std::int64_t t = 0; t < n; ++t)
        for (std::int64_t j = 0; j < k; ++j)
            for (std::int64_t i = 0; i < k; ++i) XV[at(t * k + j)] += X[at(t * k + i)] * XX[at(i * k + j)];
    for (std::int64_t s = 0; s < n; ++s)
        for (std::int64_t t = 0; t < n; ++t) {
            double v = s == t ? 1.0 : 0.0;
            for (std::int64_t j = 0; j < k; ++j) v -= XV[at(s * k + j)] * X[at(t * k + j)];
            M[at(s * n + t)] = v;
        }
    // DW = u'Au / u'u with A the first-difference form.
    double uu = 0, uAu = 0;
    for (std::int64_t t = 0; t < n; ++t) {
        uu += u[at(t)] * u[at(t)];
        if (t > 0) uAu += (u[at(t)] - u[at(t - 1)]) * (u[at(t)] - u[at(t - 1)]);
    }
    const double DW = uAu / uu;
    // The eigenvalues of M A are those of the symmetric M A M: n - k of them non-zero and k zero, so the k
    // smallest (A is non-negative definite) are dropped, whatever order a solver returns them in.
    std::vector<double> MA(at(n * n), 0.0), MAM(at(n * n), 0.0);
    for (std::int64_t s = 0; s < n; ++s)
        for (std::int64_t t = 0; t < n; ++t) {
            // (M A)[s][t] = sum_r M[s][r] A[r][t]; A is tridiagonal.
            const double diag = (t == 0 || t == n - 1) ? 1.0 : 2.0;
            double v = M[at(s * n + t)] * diag;
            if (t > 0) v -= M[at(s * n + t - 1)];
            if (t < n - 1) v -= M[at(s * n + t + 1)];
            MA[at(s * n + t)] = v;
        }
    const auto N = static_cast<int>(n);
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, N, N, N, 1.0, MA.data(), N, M.data(), N, 0.0, MAM.data(), N);
    std::vector<double> E;
    if ((*err = imhof_get_eigenvals(MAM, n, E))) return NA;
    std::sort(E.begin(), E.end());
    std::vector<double> lambda(E.begin() + k, E.end());
    for (double& l : lambda) l -= DW;
    const double pv = imhof(lambda, static_cast<std::int64_t>(lambda.size()), 1, 0.0, err);
    if (*err == 0 && pDW) *pDW = DW;
    return pv;
}

int VozazovStat_DIZO_qrregress::qr_dw_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) {
    const auto X = make_data_X(model, dset);
    const auto u = estimated_residuals(model, dset);
    double DW = NA;
    int err = 0;
    const double pv = dw_pval(u, X, model.nobs, model.ncoeff, &DW, &err);
    if (err == 0) {
        model.dw = DW;
        roziv_model_set_double(model, "dw_pval", pv);
    }
    return err;
}

}  // namespace norvatek
