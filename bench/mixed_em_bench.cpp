// The mixed-effects fitter on 10^5 rows: 1,000 groups of 100, p = 5 fixed effects, q = 2 random effects
// (intercept and slope), by ML from the fitter's own starting values: 25 EM iterations, and 25 EM
// iterations followed by Newton-Raphson to convergence. bench/mixed_em_peers.sh fits the same data with
// lme4::lmer (to convergence) and nlme::lme (25 EM iterations, then its own optimizer), alternately with
// the fit to convergence here. Each shows the first run of a fresh process (first_ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "first_run.h"
#include "mixed/MixedFit.h"

namespace norvatek::mixedfit {
namespace {

constexpr Int kGroups = 1000, kPerGroup = 100, kRows = kGroups * kPerGroup, kP = 5, kQ = 2;

// The peer script builds the same columns with the same formulas (row i counts from 0).
struct Data {
    std::vector<double> xz, y;
    std::vector<Int> nvec = std::vector<Int>(kGroups, kPerGroup);
    Data() : xz(static_cast<std::size_t>(kRows * (kQ + kP))), y(static_cast<std::size_t>(kRows)) {
        auto col = [&](Int c) { return xz.data() + c * kRows; };
        for (Int i = 0; i < kRows; ++i) {
            const double g = static_cast<double>(i / kPerGroup);
            const double t = static_cast<double>(i % kPerGroup) / 10.0;
            const double di = static_cast<double>(i);
            col(0)[i] = 1.0;
            col(1)[i] = t;
            col(2)[i] = 1.0;
            col(3)[i] = t;
            double yi = 10.0 + 0.5 * t;
            for (Int k = 3; k <= 5; ++k) {
                const double x = std::sin(0.37 * di * static_cast<double>(k) + static_cast<double>(k));
                col(k + 1)[i] = x;
                yi += static_cast<double>(k) * x;
            }
            yi += 2.0 * std::sin(1.7 * g) + 0.3 * std::cos(2.3 * g) * t + std::sin(12.9898 * di) * 1.5;
            y[static_cast<std::size_t>(i)] = yi;
        }
    }
};

// One fit: maxit iterations, nr with nem EM iterations first.
void fit(benchmark::State& state, Int maxitIn, Int nem, Int nr) {
    const Data data;
    for (auto _ : state) {
        std::vector<double> xz = data.xz, y = data.y, varb(kQ * kQ), beta(kP), bmat(kQ * kGroups), gmat(kP * kP);
        const Int ncol = kP + kQ * (kQ + 1) / 2;
        std::vector<double> hess(static_cast<std::size_t>(ncol * ncol));
        double sigsqr = 0.0, lglik = 0.0, crit = 0.0;
        Int maxit = maxitIn, niter = 0, info = 0;
        MixedFitContext ctx;
        dmix(ctx, xz.data(), y.data(), kP, kQ, kGroups, data.nvec.data(), kRows, ncol, maxit, nem, varb.data(), sigsqr,
             beta.data(), bmat.data(), lglik, crit, hess.data(), gmat.data(), niter, nr, 1, 1, 0, 0, 0, info);
        if (info != 0) state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(lglik);
        state.counters["iterations"] = static_cast<double>(niter);
    }
}

void BM_Em25(benchmark::State& state) {
    fit(state, 25, 0, 0);
    bench::reportFirstRun(state, "BM_Em25");
}
void BM_Em25ThenNewtonRaphson(benchmark::State& state) {
    fit(state, 50, 25, 1);
    bench::reportFirstRun(state, "BM_Em25ThenNewtonRaphson");
}
BENCHMARK(BM_Em25)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(bench::onePassWhenFirst);
BENCHMARK(BM_Em25ThenNewtonRaphson)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Apply(bench::onePassWhenFirst);

}  // namespace
}  // namespace norvatek::mixedfit
