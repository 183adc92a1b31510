// Multiple isotonic regression: two predictors, n = 300, the fit with its monotonicity test (100 noise
// projections), and one predictor, n = 300. bench/regression_isotonic_peer.sh does the same cone
// projections with scipy.optimize.nnls and the one-predictor fit with scikit-learn IsotonicRegression.
//
// Data: a_i = frac(0.618034 i) 10, b_i = frac(0.414214 i) 10, y_i = a_i + b_i + 3 sin(1.7 i) (i from 0);
// the one-predictor fit uses a alone.

#include "classifiers/regression/MultipleIsotonicRegression.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace norvatek;

void run(benchmark::State& state, long p) {
    const long n = state.range(0);
    Matrix X(n, p);
    Matrix Y(n, 1);
    for (long i = 0; i < n; ++i) {
        const double di = static_cast<double>(i);
        const double a = std::fmod(di * 0.6180339887498949, 1.0) * 10.0;
        const double b = std::fmod(di * 0.41421356237309515, 1.0) * 10.0;
        X.set(i, 0, a);
        if (p > 1) X.set(i, 1, b);
        Y.set(i, 0, a + (p > 1 ? b : 0.0) + 3.0 * std::sin(1.7 * di));
    }
    platform::random::seed(1);
    for (auto _ : state) {
        MultipleIsotonicRegression iso;
        iso.multiso(X, Y, X, false);
        benchmark::DoNotOptimize(iso.getIsotonicAnswer().pval);
    }
}

void BM_IsotonicTwoPredictors(benchmark::State& state) { run(state, 2); }
void BM_IsotonicOnePredictor(benchmark::State& state) { run(state, 1); }

}  // namespace

BENCHMARK(BM_IsotonicTwoPredictors)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsotonicOnePredictor)->Arg(300)->Unit(benchmark::kMillisecond);
