// Benchmarks of the square decompositions at 1000 x 1000 (the QR factors at 600 x 600 too): the matrix family's QR
// (factors alone, and a solve with one right-hand side) and the eigenvalue, LU and singular value decomposition
// objects (the generated 1000 x 1000 matrix has rank 997). Rank-deficient inputs besides: the singular value object
// on 2000 x 1000 whose last 100 columns repeat the first 100 (rank 900 at most), and the eigenvalue object on X'X
// of that matrix. The inputs come from the formula of matrix_bench.cpp; bench/matrix_decompositions_peer.py times
// the same work in numpy/scipy on the same data in one run and prints both. Each also shows the first run of a
// fresh process (first_ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "matrix/EigenvalueDecomposition.h"
#include "matrix/LUDecomposition.h"
#include "matrix/Matrix.h"
#include "matrix/SingularValueDecomposition.h"

#include "first_run.h"

namespace {

using norvatek::Matrix;
using norvatek::MatrixPtr;
namespace bench = norvatek::bench;

double element(long i, long j, long salt) {
    return static_cast<double>((i * 7919 + j * 104729 + i * j * 31 + salt * 17) % 1000) / 1000.0 - 0.5;
}

Matrix generated(long rows, long cols, long salt) {
    Matrix m(rows, cols);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) m.set(i, j, element(i, j, salt));
    return m;
}

// A + A', the symmetric input of the eigenvalue decomposition.
Matrix symmetric(long n) {
    const Matrix a = generated(n, n, 1);
    return a.plus(a.transpose());
}

// M <- Q and R of A (M holds A on entry; the copy is part of the work, as a caller keeps its A).
void BM_SquareQrFactors(benchmark::State& state) {
    const long n = state.range(0);
    const Matrix a = generated(n, n, 1);
    Matrix service;
    for (auto _ : state) {
        auto m = std::make_shared<Matrix>(a);
        auto r = std::make_shared<Matrix>(n, n);
        benchmark::DoNotOptimize(service.matrix_QR_decomp(m, r));
    }
    bench::reportFirstRun(state, "BM_SquareQrFactors/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_SquareQrFactors)->Arg(600)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

// B <- the solution of A x = b through QR.
void BM_SquareQrSolve(benchmark::State& state) {
    const long n = state.range(0);
    const auto a = std::make_shared<Matrix>(generated(n, n, 1));
    const Matrix b = generated(n, 1, 2);
    Matrix service;
    for (auto _ : state) {
        auto x = std::make_shared<Matrix>(b);
        benchmark::DoNotOptimize(service.QR_solve(a, x, n, n));
    }
    bench::reportFirstRun(state, "BM_SquareQrSolve/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_SquareQrSolve)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

void BM_ObjectSymmetricEigen(benchmark::State& state) {
    const Matrix a = symmetric(state.range(0));
    norvatek::EigenvalueDecomposition eig;
    for (auto _ : state) {
        eig.eigenvalueDecomposition(a);
        benchmark::DoNotOptimize(eig.getRealEigenvalues().data());
    }
    bench::reportFirstRun(state, "BM_ObjectSymmetricEigen/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_ObjectSymmetricEigen)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

void BM_ObjectLu(benchmark::State& state) {
    const Matrix a = generated(state.range(0), state.range(0), 1);
    norvatek::LUDecomposition lu;
    for (auto _ : state) {
        lu.luDecomposition(a);
        benchmark::DoNotOptimize(lu.det());
    }
    bench::reportFirstRun(state, "BM_ObjectLu/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_ObjectLu)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

void BM_ObjectSvd1000(benchmark::State& state) {
    const Matrix a = generated(state.range(0), state.range(0), 1);
    norvatek::SingularValueDecomposition svd;
    for (auto _ : state) {
        svd.singularValueDecomposition(a);
        benchmark::DoNotOptimize(svd.getSingularValues().data());
    }
    bench::reportFirstRun(state, "BM_ObjectSvd1000/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_ObjectSvd1000)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

// 2000 x 1000, its columns 900 to 999 those of 0 to 99 again.
Matrix repeatedColumns() {
    Matrix x = generated(2000, 1000, 1);
    for (long i = 0; i < 2000; ++i)
        for (long j = 900; j < 1000; ++j) x.set(i, j, x.get(i, j - 900));
    return x;
}

void BM_ObjectSvdRank900(benchmark::State& state) {
    const Matrix a = repeatedColumns();
    norvatek::SingularValueDecomposition svd;
    for (auto _ : state) {
        svd.singularValueDecomposition(a);
        benchmark::DoNotOptimize(svd.getSingularValues().data());
    }
    bench::reportFirstRun(state, "BM_ObjectSvdRank900");
}
BENCHMARK(BM_ObjectSvdRank900)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

void BM_ObjectEigenGramRank900(benchmark::State& state) {
    const Matrix x = repeatedColumns();
    Matrix gram = x.transpose().timesMatrix(x);
    for (long i = 0; i < 1000; ++i)  // exactly symmetric, as the product leaves it only up to rounding
        for (long j = 0; j < i; ++j) gram.set(i, j, gram.get(j, i));
    norvatek::EigenvalueDecomposition eig;
    for (auto _ : state) {
        eig.eigenvalueDecomposition(gram);
        benchmark::DoNotOptimize(eig.getRealEigenvalues().data());
    }
    bench::reportFirstRun(state, "BM_ObjectEigenGramRank900");
}
BENCHMARK(BM_ObjectEigenGramRank900)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

}  // namespace
