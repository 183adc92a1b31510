// Benchmarks of the econometric family's solves, inverses, eigenproblems and least squares. The inputs
// come from the formula of matrix_bench.cpp, so that bench/matrix_solver_peer.py times the same work in
// numpy on the same data and prints both in one run.

#include <benchmark/benchmark.h>

#include <memory>

#include "matrix/Matrix.h"

namespace {

using norvatek::Matrix;
using norvatek::MatrixPtr;

double element(long i, long j, long salt) {
    return static_cast<double>((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5;
}

MatrixPtr generated(long rows, long cols, long salt) {
    auto m = std::make_shared<Matrix>(rows, cols);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) m->set(i, j, element(i, j, salt));
    return m;
}

// G + G' + 2n I: symmetric and positive definite.
MatrixPtr symmetric(long n) {
    const auto g = generated(n, n, 5);
    auto s = std::make_shared<Matrix>(n, n);
    // Each off-diagonal sum is at most 1 in size, while the diagonal is at least 2n - 1. For n =
    // 500 that is 999 against at most 499 for the rest of the row, so the matrix is strictly
    // diagonally dominant, hence positive definite.
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) s->set(i, j, g->get(i, j) + g->get(j, i) + (i == j ? 2.0 * n : 0.0));
    return s;
}

void BM_SolverLuSolve(benchmark::State& state) {
    const long n = state.range(0);
    const auto a = generated(n, n, 1), b = generated(n, 1, 2);
    Matrix service;
    for (auto _ : state) {
        // x carries the right-hand side into the solve, so each pass gets a new copy and b stays
        // as generated. The copy is timed.
        auto x = std::make_shared<Matrix>(*b);
        benchmark::DoNotOptimize(service.LU_solve(a, x));
    }
}
BENCHMARK(BM_SolverLuSolve)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SolverSymmetricInverse(benchmark::State& state) {
    const long n = state.range(0);
    const auto s = symmetric(n);
    Matrix service;
    for (auto _ : state) {
        // The call works on the matrix it is given, so s is copied afresh for each pass; otherwise
        // a later pass could start from an earlier result.
        auto inverse = std::make_shared<Matrix>(*s);
        benchmark::DoNotOptimize(service.invert_symmetric_matrix(inverse));
    }
}
BENCHMARK(BM_SolverSymmetricInverse)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SolverEigenVectors(benchmark::State& state) {
    const long n = state.range(0);
    const auto s = symmetric(n);
    Matrix service;
    long err = 0;
    for (auto _ : state) {
        auto vectors = std::make_shared<Matrix>(*s);
        benchmark::DoNotOptimize(service.symm_matrix_eigenvals_descending(vectors, 1, &err));
    }
}
BENCHMARK(BM_SolverEigenVectors)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SolverSvd(benchmark::State& state) {
    const long n = state.range(0);
    const auto a = generated(n, n, 1);
    // These three start without a size and are shared by the passes, so a later pass is handed
    // whatever the previous one left in them.
    auto u = std::make_shared<Matrix>(), s = std::make_shared<Matrix>(), vt = std::make_shared<Matrix>();
    Matrix service;
    for (auto _ : state) benchmark::DoNotOptimize(service.matrix_SVD(a, u, s, vt));
}
BENCHMARK(BM_SolverSvd)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SolverOls(benchmark::State& state) {
    const auto x = generated(100000, 20, 4), y = generated(100000, 1, 6);
    // Column 0 becomes the constant term, before timing starts. As generated it would equal y less
    // 0.034, apart from wrapping, since salts 4 and 6 differ by 34 steps.
    for (long t = 0; t < 100000; ++t) x->set(t, 0, 1.0);
    auto b = std::make_shared<Matrix>(20, 1), vcv = std::make_shared<Matrix>(20, 20);
    Matrix service;
    double s2 = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(service.matrix_ols(y, x, b, vcv, nullptr, &s2));
}
BENCHMARK(BM_SolverOls)->Unit(benchmark::kMillisecond);

}  // namespace
