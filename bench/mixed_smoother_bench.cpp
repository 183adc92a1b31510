// Benchmark of the smoothing-spline term smoother: a target of 5 degrees of freedom on 10^5 distinct
// points. bench/mixed_smoother_peer.R times smooth.spline(df = 6) on the same data in R.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "mixed/SplineSmoother.h"

namespace {

using norvatek::additive::Int;

// x(i) = i / n, y(i) = sin(2 pi x) + a deterministic wobble, w(i) = 1 + (i mod 7) / 7: the formula of
// the peer script.
struct Term {
    static constexpr Int n = 100000;
    std::vector<double> x, y, w;
    std::vector<Int> match;
    Term() : x(n), y(n), w(n), match(n) {
        for (Int i = 0; i < n; ++i) {
            x[i] = static_cast<double>(i) / n;
            y[i] = std::sin(2 * M_PI * x[i]) + 0.3 * std::sin(97.0 * i);
            w[i] = 1.0 + static_cast<double>(i % 7) / 7.0;
            match[i] = i + 1;
        }
    }
};

void BM_SmootherTargetDf(benchmark::State& state) {
    const Term term;
    std::vector<double> s(Term::n), var(Term::n + 1),
        work(norvatek::additive::spline_work_size(Term::n, Term::n));
    for (auto _ : state) {
        double spar = 0.0, df = 5.0, c = 0.0;
        norvatek::additive::BsplineState splines;
        norvatek::additive::spline_smoother(term.x.data(), term.y.data(), term.w.data(), Term::n,
                                            term.match.data(), Term::n, spar, df, s.data(), c, var.data(),
                                            work.data(), splines);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_SmootherTargetDf)->Unit(benchmark::kMillisecond);

}  // namespace
