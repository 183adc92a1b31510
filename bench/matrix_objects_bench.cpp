// Benchmarks of the singular value and LU decomposition objects at 500 x 500. The inputs come from the
// formula of matrix_bench.cpp, so that bench/matrix_objects_peer.py times the same work in numpy/scipy on
// the same data and prints both in one run.

#include <benchmark/benchmark.h>

#include "matrix/LUDecomposition.h"
#include "matrix/Matrix.h"
#include "matrix/SingularValueDecomposition.h"

namespace {

using norvatek::Matrix;

Matrix generated(long rows, long cols, long salt) {
    Matrix m(rows, cols);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j)
            m.set(i, j, static_cast<double>((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5);
    return m;
}

void BM_ObjectSvd(benchmark::State& state) {
    const Matrix a = generated(state.range(0), state.range(0), 1);
    norvatek::SingularValueDecomposition svd;
    for (auto _ : state) {
        svd.singularValueDecomposition(a);
        benchmark::DoNotOptimize(svd.getSingularValues().data());
    }
}
BENCHMARK(BM_ObjectSvd)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ObjectLuSolve(benchmark::State& state) {
    const Matrix a = generated(state.range(0), state.range(0), 1), b = generated(state.range(0), 1, 2);
    norvatek::LUDecomposition lu;
    for (auto _ : state) {
        lu.luDecomposition(a);
        benchmark::DoNotOptimize(lu.solve(b));
    }
}
BENCHMARK(BM_ObjectLuSolve)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
