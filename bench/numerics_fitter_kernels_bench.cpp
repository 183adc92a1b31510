// Benchmarks of the fitter kernels: pivoted Householder QR with least squares, the symmetric eigenvalue
// driver, and the eigenvalue decomposition object. bench/numerics_fitter_kernels_peer.py times the same
// work in scipy on the same generated data.

#include <benchmark/benchmark.h>

#include <vector>

#include "matrix/EigenvalueDecomposition.h"
#include "numerics/Eispack.h"
#include "numerics/Linpack.h"

namespace {

using Int = norvatek::linpack::Int;

// Rows x cols filled row by row from s <- (1103515245 s + 12345) mod 2^31, element s / 2^31 - 0.5; the
// peer script uses the same sequence. Returned column-major.
std::vector<double> generated(long rows, long cols, unsigned long long seed) {
    std::vector<double> a(rows * cols);
    unsigned long long s = seed;
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) {
            s = (1103515245ULL * s + 12345ULL) % 2147483648ULL;
            a[i + j * rows] = static_cast<double>(s) / 2147483648.0 - 0.5;
        }
    return a;
}

// A + A^T of a generated n x n matrix, column-major.
std::vector<double> symmetric(long n, unsigned long long seed) {
    auto a = generated(n, n, seed);
    std::vector<double> s(n * n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) s[i + j * n] = a[i + j * n] + a[j + i * n];
    return s;
}

norvatek::Matrix toMatrix(const std::vector<double>& columnMajor, long n) {
    norvatek::Matrix m(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) m.set(i, j, columnMajor[i + j * n]);
    return m;
}

// dqrdc with column pivoting, then dqrsl for the coefficients and residuals (job 110), 10^4 x 20.
void BM_PivotedQrLeastSquares(benchmark::State& state) {
    constexpr Int n = 10000, p = 20;
    const auto x0 = generated(n, p, 11);
    const auto y0 = generated(n, 1, 12);
    std::vector<double> x, y, qraux(p), work(p), b(p);
    std::vector<Int> jpvt(p);
    for (auto _ : state) {
        x = x0;
        y = y0;
        std::fill(jpvt.begin(), jpvt.end(), 0);
        norvatek::linpack::dqrdc(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 1);
        norvatek::linpack::dqrsl(x.data(), n, n, p, qraux.data(), y.data(), nullptr, y.data(), b.data(),
                                 y.data(), nullptr, 110);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_PivotedQrLeastSquares)->Unit(benchmark::kMillisecond);

// rs, values only, 300 x 300.
void BM_SymmetricEigenvalues300(benchmark::State& state) {
    constexpr Int n = 300;
    const auto a0 = symmetric(n, 13);
    std::vector<double> a, w(n), fv1(n), fv2(n);
    for (auto _ : state) {
        a = a0;
        Int ierr = 0;
        norvatek::eispack::rs(n, n, a.data(), w.data(), 0, nullptr, fv1.data(), fv2.data(), ierr);
        benchmark::DoNotOptimize(w.data());
    }
}
BENCHMARK(BM_SymmetricEigenvalues300)->Unit(benchmark::kMillisecond);

void BM_EigenvalueDecompositionSymmetric500(benchmark::State& state) {
    const auto a = toMatrix(symmetric(500, 14), 500);
    for (auto _ : state) {
        norvatek::EigenvalueDecomposition eig;
        eig.eigenvalueDecomposition(a);
        benchmark::DoNotOptimize(eig.getRealEigenvalues().data());
    }
}
BENCHMARK(BM_EigenvalueDecompositionSymmetric500)->Unit(benchmark::kMillisecond);

void BM_EigenvalueDecompositionGeneral500(benchmark::State& state) {
    const auto a = toMatrix(generated(500, 500, 15), 500);
    for (auto _ : state) {
        norvatek::EigenvalueDecomposition eig;
        eig.eigenvalueDecomposition(a);
        benchmark::DoNotOptimize(eig.getRealEigenvalues().data());
    }
}
BENCHMARK(BM_EigenvalueDecompositionGeneral500)->Unit(benchmark::kMillisecond);

}  // namespace
