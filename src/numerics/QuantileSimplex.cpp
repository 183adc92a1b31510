// The Barrodale-Roberts simplex for regression quantiles, with rank-inversion confidence intervals.
//
// The tableau has one row per observation and four bookkeeping rows below them (marginal costs, the cost
// part of the observations below the fit, the cost part of all observations, the column labels); one
// column per free coefficient of the current problem and four bookkeeping columns (right-hand side, the
// response, the held coefficient's regressor, the row labels). A row holds a basic variable: a coefficient
// (label 1..q) or the positive or negative part of an observation's residual (label q + i + 1, negated for
// the negative part: the observation lies below the fit). A column holds a non-basic variable at zero: a
// coefficient not yet in the basis or an observation the fit passes through. Costs are scaled by 2: the
// positive part of a residual costs 2 tau, the negative part 2 (1 - tau).

#include "numerics/QuantileKernels.h"

#include "numerics/FitLib.h"
#include "numerics/SmallestRatioOrder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/printf.h>

namespace norvatek {

namespace {

struct Tableau {
    std::int64_t n = 0, q = 0, width = 0;
    double* wa = nullptr;
    // Bookkeeping rows and columns.
    std::int64_t costRow() const { return n; }
    std::int64_t belowRow() const { return n + 1; }
    std::int64_t allRow() const { return n + 2; }
    std::int64_t labelRow() const { return n + 3; }
    std::int64_t rhsCol() const { return q; }
    std::int64_t yCol() const { return q + 1; }
    std::int64_t xjCol() const { return q + 2; }
    std::int64_t labelCol() const { return q + 3; }
    double& at(std::int64_t r, std::int64_t c) const { return wa[r * width + c]; }
    double rowLabel(std::int64_t r) const { return at(r, labelCol()); }
    double colLabel(std::int64_t c) const { return at(labelRow(), c); }
    bool isParameterLabel(double label) const { return std::fabs(label) <= static_cast<double>(q); }
    // 0-based observation of an observation label.
    std::int64_t observation(double label) const { return static_cast<std::int64_t>(std::fabs(label)) - q - 1; }
};

// The simplex state of one problem: which parameter columns were set aside, the solve counter.
struct Solver {
    Tableau T;
    double tau = 0.5, tol = 0.0;
    std::vector<char> setAside;  // by column
    std::int64_t rcount = 0, rmax = 0;
    double status = 1;
    double lastMax = 0;
    double* wb = nullptr;
    std::int64_t* sIdx = nullptr;
    SmallestRatioOrder order;

    void pivot(std::int64_t r, std::int64_t c) {
        const double p = T.at(r, c);
        const std::int64_t last = T.xjCol();
        for (std::int64_t j = 0; j <= last; ++j)
            if (j != c && !(j < T.q && setAside[static_cast<std::size_t>(j)])) T.at(r, j) /= p;
        for (std::int64_t i = 0; i <= T.allRow(); ++i) {
            if (i == r) continue;
            const double f = T.at(i, c);
            if (f == 0) continue;
            for (std::int64_t j = 0; j <= last; ++j)
                if (j != c && !(j < T.q && setAside[static_cast<std::size_t>(j)])) T.at(i, j) -= f * T.at(r, j);
            T.at(i, c) = -f / p;
        }
        T.at(r, c) = 1 / p;
        std::swap(T.at(r, T.labelCol()), T.at(T.labelRow(), c));
    }

    // The observation of row r moves to the other side of the fit.
    void flipRow(std::int64_t r) {
        const std::int64_t last = T.labelCol();
        if (!T.isParameterLabel(T.rowLabel(r)))
            for (std::int64_t j = 0; j <= T.xjCol(); ++j) {
                T.at(T.costRow(), j) -= 2 * T.at(r, j);
                T.at(T.belowRow(), j) -= 2 * T.at(r, j);
            }
        for (std::int64_t j = 0; j <= last; ++j) T.at(r, j) = -T.at(r, j);
    }

    // The ratio test with vertex passing on entering column c; false when no row qualifies. The candidate
    // rows are taken by smallest ratio (SmallestRatioOrder says which among equals). A scan of the list per row
    // taken serves a step that passes few vertices; one that passes many (a least-absolute-deviation fit on
    // 200,000 rows spent most of its time in these scans) goes on in the heap, which takes the same rows.
    bool ratioTest(std::int64_t c) {
        std::int64_t k = 0;
        bool ordered = true;  // no NaN ratio, which the heap cannot order
        for (std::int64_t i = 0; i < T.n; ++i) {
            if (T.isParameterLabel(T.rowLabel(i))) continue;
            const double e = T.at(i, c);
            if (e > tol) {
                sIdx[k] = i;
                wb[k] = T.at(i, T.rhsCol()) / e;
                ordered = ordered && !std::isnan(wb[k]);
                ++k;
            }
        }
        // Row r takes the pivot, or its observation passes to the other side of the fit.
        const auto pivotsOn = [&](std::int64_t r) {
            if (tol >= T.at(T.costRow(), c) - 2 * T.at(r, c)) {
                pivot(r, c);
                return true;
            }
            flipRow(r);
            return false;
        };
        constexpr int kScans = 16;
        for (int scan = 0; k > 0 && (scan < kScans || !ordered); ++scan) {
            std::int64_t best = 0;
            for (std::int64_t m = 1; m < k; ++m)
                if (wb[m] < wb[best]) best = m;
            const std::int64_t r = sIdx[best];
            sIdx[best] = sIdx[k - 1];
            wb[best] = wb[k - 1];
            --k;
            if (pivotsOn(r)) return true;
        }
        if (k == 0) return false;
        order.start(wb, k);
        while (order.size() > 0) {
            if (pivotsOn(order.take(sIdx))) return true;
        }
        return false;
    }

    // Stage 1: every coefficient column into the basis (or set aside when no row can take it).
    void stage1() {
        std::vector<char> handled(static_cast<std::size_t>(T.q), 0);
        for (std::int64_t pass = 0; pass < T.q; ++pass) {
            std::int64_t c = -1;
            double best = -1;
            for (std::int64_t j = 0; j < T.q; ++j) {
                if (handled[static_cast<std::size_t>(j)]) continue;
                const double m = std::fabs(T.at(T.costRow(), j));
                if (m > best) {
                    best = m;
                    c = j;
                }
            }
            handled[static_cast<std::size_t>(c)] = 1;
            if (T.at(T.costRow(), c) < 0)
                for (std::int64_t i = 0; i <= T.labelRow(); ++i) T.at(i, c) = -T.at(i, c);
            if (!ratioTest(c)) setAside[static_cast<std::size_t>(c)] = 1;
        }
    }

    // Stage 2 to an optimum; the exit code.
    int stage2() {
        for (;;) {
            std::int64_t c = -1;
            double best = 0;
            for (std::int64_t j = 0; j < T.q; ++j) {
                if (setAside[static_cast<std::size_t>(j)] || T.isParameterLabel(T.colLabel(j))) continue;
                const double d = T.at(T.costRow(), j);
                double gain = 0;
                if (d >= 0)
                    gain = d;
                else if (d <= -2)
                    gain = -2 - d;
                else
                    continue;
                if (c < 0 || gain > best) {
                    best = gain;
                    c = j;
                }
            }
            lastMax = best;
            if (c < 0 || best <= tol) return 0;
            if (T.at(T.costRow(), c) <= 0) {
                for (std::int64_t i = 0; i <= T.labelRow(); ++i) T.at(i, c) = -T.at(i, c);
                T.at(T.costRow(), c) -= 2;
                T.at(T.belowRow(), c) -= 2;
            }
            if (!ratioTest(c)) {
                status = 2;
                return RQBR_PREMATURE;
            }
        }
    }

    // Stage 2 and the optimum's bookkeeping; the exit code.
    int solve(FitLib& lib) {
        if (const int code = stage2()) return code;
        if (rcount >= rmax) {
            lib.appendFormat("max=%g, tol=%g, rcount=%ld: stopping\n", lastMax, tol, rcount);
            return RQBR_MAXIT;
        }
        ++rcount;
        status = 1;
        const bool anyAside = std::any_of(setAside.begin(), setAside.end(), [](char a) { return a != 0; });
        if (!anyAside)
            for (std::int64_t j = 0; j < T.q; ++j) {
                if (T.isParameterLabel(T.colLabel(j))) continue;
                const double m = std::fabs(T.at(T.costRow(), j));
                if (m < tol || std::fabs(m - 2) < tol) {
                    status = 0;
                    return RQBR_NONUNIQUE;
                }
            }
        return RQBR_OK;
    }

    // Regression rank scores of the current optimum.
    void rankScores(double* a) const {
        for (std::int64_t i = 0; i < T.n; ++i) {
            const double label = T.rowLabel(i);
            if (!T.isParameterLabel(label)) a[T.observation(label)] = label > 0 ? 1.0 : 0.0;
        }
        for (std::int64_t j = 0; j < T.q; ++j) {
            const double label = T.colLabel(j);
            if (T.isParameterLabel(label)) continue;
            const double v = 1 + T.at(T.costRow(), j) / 2;
            a[T.observation(label)] = label > 0 ? v : 1 - v;
        }
    }
};

// Builds the tableau of the problem without regressor `held` (-1: the main fit) at trial value b.
void build(Solver& S, std::int64_t n, std::int64_t p, const double* x, const double* y, std::int64_t held, double b) {
    Tableau& T = S.T;
    T.q = held < 0 ? p : p - 1;
    std::fill(T.wa, T.wa + (n + 5) * T.width, 0.0);
    S.setAside.assign(static_cast<std::size_t>(T.q), 0);
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t c = 0;
        for (std::int64_t j = 0; j < p; ++j)
            if (j != held) T.at(i, c++) = x[i * p + j];
        const double xj = held < 0 ? 0.0 : x[i * p + held];
        T.at(i, T.yCol()) = y[i];
        T.at(i, T.xjCol()) = xj;
        T.at(i, T.rhsCol()) = y[i] - xj * b;
        T.at(i, T.labelCol()) = static_cast<double>(T.q + i + 1);
        if (T.at(i, T.rhsCol()) < 0)
            for (std::int64_t m = 0; m <= T.labelCol(); ++m) T.at(i, m) = -T.at(i, m);
    }
    for (std::int64_t c = 0; c < T.q; ++c) {
        T.at(T.labelRow(), c) = static_cast<double>(c + 1);
        double below = 0, all = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            const double orig = T.rowLabel(i) < 0 ? -T.at(i, c) : T.at(i, c);
            all += orig;
            if (T.rowLabel(i) < 0) below += orig;
        }
        T.at(T.belowRow(), c) = -2 * below;
        T.at(T.allRow(), c) = 2 * all;
        T.at(T.costRow(), c) = S.tau * T.at(T.allRow(), c) + T.at(T.belowRow(), c);
        if (held < 0) T.at(n + 4, c) = all / static_cast<double>(n);
    }
}

// Moves the held coefficient to b: right-hand sides from the response and the held regressor; observations
// whose residual changed sign move to the other side.
void moveTo(Solver& S, double b) {
    Tableau& T = S.T;
    for (std::int64_t i = 0; i < T.n; ++i) {
        T.at(i, T.rhsCol()) = T.at(i, T.yCol()) - b * T.at(i, T.xjCol());
        if (T.at(i, T.rhsCol()) < 0) S.flipRow(i);
    }
}

// Rank-test statistic of the held coefficient j at the current optimum.
double rankStatistic(const Solver& S, std::int64_t n, std::int64_t p, const double* x, std::int64_t j, double qnj,
                     double* a) {
    S.rankScores(a);
    double T = 0;
    for (std::int64_t i = 0; i < n; ++i) T += (a[i] - (1 - S.tau)) * x[i * p + j];
    return T / std::sqrt(qnj * S.tau * (1 - S.tau));
}

// The next breakpoint of the held coefficient above (up) or below b; +-big when there is none.
double breakpoint(const Solver& S, double b, bool up, double big) {
    const Tableau& T = S.T;
    double best = up ? big : -big;
    for (std::int64_t i = 0; i < T.n; ++i) {
        if (T.isParameterLabel(T.rowLabel(i))) continue;
        const double xj = T.at(i, T.xjCol());
        if (xj == 0) continue;
        const double at = T.at(i, T.yCol()) / xj;
        if (up && at > b && at < best) best = at;
        if (!up && at < b && at > best) best = at;
    }
    return best;
}

}  // namespace

int FitLib::rqbr(std::int64_t n, std::int64_t p, const double* x, const double* y, double tau, double tol,
                 double* coeff, double* resid, std::int64_t* s, double* wa, double* wb, double* sol, double* dsol,
                 std::int64_t* h, const double* qn, double cutoff, double* ci, double* tnmat, double big,
                 std::int64_t rmax, std::int64_t ci1) {
    Solver S;
    S.T.n = n;
    S.T.width = p + 4;
    S.T.wa = wa;
    S.tau = tau;
    S.tol = tol;
    S.rmax = rmax;
    S.wb = wb;
    S.sIdx = s;
    std::fill(coeff, coeff + p, 0.0);
    std::fill(resid, resid + n, 0.0);

    // The main fit.
    build(S, n, p, x, y, -1, 0.0);
    S.stage1();
    int code = S.solve(*this);
    if (code == RQBR_PREMATURE || code == RQBR_MAXIT) return code;
    const int fitCode = code;
    const Tableau& T = S.T;
    for (std::int64_t i = 0; i < n; ++i) {
        const double label = T.rowLabel(i);
        const double value = label < 0 ? -T.at(i, T.rhsCol()) : T.at(i, T.rhsCol());
        if (T.isParameterLabel(label))
            coeff[static_cast<std::int64_t>(std::fabs(label)) - 1] = value;
        else
            resid[T.observation(label)] = value;
    }
    std::fill(h, h + 2 * p, 0);
    for (std::int64_t j = 0, k = 0; j < T.q && k < p; ++j)
        if (!T.isParameterLabel(T.colLabel(j))) h[k++] = T.observation(T.colLabel(j)) + 1;
    S.rankScores(dsol);
    for (std::int64_t i = 0; i < n; ++i) dsol[n + i] = dsol[i];
    for (std::int64_t j = 0; j < p; ++j) sol[j] = coeff[j];
    sol[p] = tau;
    sol[p + 1] = S.status;
    sol[p + 2] = static_cast<double>(S.rcount);
    for (std::int64_t j = 0; j < p + 3; ++j) sol[p + 3 + j] = sol[j];
    wa[(n + 1) * S.T.width + p] = S.status;
    if (ci1 == 0) return fitCode;
    // A restricted solve that may be non-unique makes the whole call say so.
    int result = fitCode;

    // Confidence intervals by rank inversion, one coefficient at a time, upwards then downwards.
    auto CI = [&](std::int64_t r, std::int64_t j) -> double& { return ci[r * p + j]; };
    auto TN = [&](std::int64_t r, std::int64_t j) -> double& { return tnmat[r * p + j]; };
    std::vector<double> scores(static_cast<std::size_t>(n));
    for (std::int64_t j = 0; j < p; ++j) {
        const double bhat = coeff[j];
        for (const bool up : {true, false}) {
            const std::int64_t inner = up ? 2 : 1, outer = up ? 3 : 0;
            const double sign = up ? 1.0 : -1.0;
            CI(inner, j) = bhat;
            TN(inner, j) = 0;
            double b = bhat + sign * tol;
            Solver R = S;
            build(R, n, p, x, y, j, b);
            R.stage1();
            for (bool first = true;; first = false) {
                if (!first) moveTo(R, b);
                code = R.solve(*this);
                S.rcount = R.rcount;
                if (code == RQBR_PREMATURE || code == RQBR_MAXIT) return code;
                if (code == RQBR_NONUNIQUE) result = code;
                const double stat = rankStatistic(R, n, p, x, j, qn[j], scores.data());
                if (std::fabs(stat) >= cutoff) {
                    CI(outer, j) = b - sign * tol;
                    TN(outer, j) = stat;
                    break;
                }
                CI(inner, j) = b - sign * tol;
                TN(inner, j) = stat;
                const double next = breakpoint(R, b, up, big);
                const bool open = up ? !(next + tol < big - tol) : !(next - tol > tol - big);
                if (open) {
                    CI(inner, j) = CI(outer, j) = sign * big;
                    TN(inner, j) = TN(outer, j) = stat;
                    break;
                }
                b = next + sign * tol;
            }
        }
    }
    return result;
}

}  // namespace norvatek
